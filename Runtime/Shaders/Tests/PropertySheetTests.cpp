/*
 * Pins down where a property sheet finds a value and what it answers when it has none. A lookup of
 * a named value asks the sheet's own maps, then the global sheet, and ends at a default; it
 * reports the place through `source`, which the tests check next to the value or its address.
 * Textures tie two maps together, since a record keeps its scale, offset and texel size in
 * companion vectors of the same sheet. The shader system must run first, because starting it makes
 * the global sheet. Further tests cover copies, memory figures, the device's parameter writer and
 * a repeated start and stop.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
// A sheet made and released around each test, with the shader system running.
class PropertySheetTest : public ::testing::Test
{
protected:
    // The system starts before the sheet is made, so the global sheet is there for every lookup a
    // test does.
    void SetUp() override
    {
        InitializeShaderSystem();
        sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    }
    // Undoes SetUp in reverse. A test that makes a second sheet releases that one itself.
    void TearDown() override
    {
        sheet->Release();
        CleanupShaderSystem();
    }
    PropertySheet* sheet = nullptr;
    // Dereferences without a check, so it may be called only between start and shutdown, while the
    // global sheet exists.
    PropertySheet& Global() { return *GetGlobalPropertySheet(); }
};

// Element i holds first + i, so a value gives away its position: Sequence(16, 100) ends in 115.
std::vector<float> Sequence(int count, float first)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + float(i));
    return values;
}
} // namespace

TEST_F(PropertySheetTest, FloatAndVectorSources)
{
    const ShaderPropertyNameID a = ID("_SheetA");
    const ShaderPropertyNameID b = ID("_SheetB");
    const ShaderPropertyNameID builtin = ID(GetBuiltinVectorName(2));
    // The rest of the test relies on this ID lying in the tagged range, since that range is what
    // sends a lookup to the device's values.
    ASSERT_GE(uint32_t(builtin), kShaderPropertyBuiltinVectorTag);
    Global().SetFloat(a, 3.0f);
    Global().SetVectorFloats(b, 1, 2, 3, 4);
    GetBuiltinShaderParamValues().vectors[2] = Vector4f(9, 8, 7, 6);

    struct Case
    {
        ShaderPropertyNameID name;
        int source;
        float value;
    };
    int source = -1;
    // One row per outcome. A float lookup of a built-in vector yields its x, here 9. The unnamed
    // ID and a missing name both give 0, so only the source tells them apart. The last ID carries
    // the built-in tag and still has to come back as missing, so the tag alone does not promise a
    // value.
    const Case floats[] = {{a, kPropertySourceGlobal, 3.0f},
                           {-1, kPropertySourceUnnamed, 0.0f},
                           {builtin, kPropertySourceBuiltin, 9.0f},
                           {ID("_SheetMissing"), kPropertySourceMissing, 0.0f},
                           {int32_t(kShaderPropertyBuiltinVectorTag | 0x3FFFFFF0u), kPropertySourceMissing, 0.0f}};
    for (const Case& c : floats)
    {
        // The lookup writes `source` as it runs, which is why the source is compared in a
        // statement of its own afterwards.
        EXPECT_EQ(*sheet->LookupFloat(c.name, source), c.value) << c.name;
        EXPECT_EQ(source, c.source) << c.name;
    }
    // The sheet's own 5 now hides the global 3 under the same name.
    sheet->SetFloat(a, 5.0f);
    EXPECT_EQ(*sheet->LookupFloat(a, source), 5.0f);
    EXPECT_EQ(source, kPropertySourceSheet);

    EXPECT_EQ(sheet->LookupVector(b, source)->w, 4.0f);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(sheet->LookupVector(builtin, source)->y, 8.0f);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    // Writing one component of a vector the sheet lacks creates it from zeros, not from the global
    // (1, 2, 3, 4): z becomes 11 and x reads 0. From then on the sheet's vector hides the global
    // one as a whole.
    sheet->SetVectorComponent(b, 2, 11.0f);
    EXPECT_EQ(sheet->LookupVector(b, source)->z, 11.0f);
    EXPECT_EQ(sheet->LookupVector(b, source)->x, 0.0f);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(sheet->LookupVector(-1, source)->x, 0.0f);
    EXPECT_EQ(source, kPropertySourceUnnamed);
}

TEST_F(PropertySheetTest, MatrixRuleAndArrays)
{
    const ShaderPropertyNameID m = ID("_SheetMatrix");
    const std::vector<float> nine = Sequence(9, 1.0f);
    // Nine floats are too few for a matrix. A request for exactly 16 passes over them and ends at
    // the identity, while requests of other sizes accept them.
    sheet->SetArray(m, 9, nine.data());
    int count = 0, source = -1;
    const float* values = sheet->LookupFloatArray(m, 16, count, source);
    EXPECT_EQ(source, kPropertySourceMissing);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.0f); // identity

    // The count returned is the smaller of what is asked and what is stored: 20 asked gives 9, and
    // 4 asked gives 4.
    values = sheet->LookupFloatArray(m, 20, count, source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(values[8], 9.0f);

    values = sheet->LookupFloatArray(m, 4, count, source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(count, 4);

    const std::vector<float> sixteen = Sequence(16, 100.0f);
    // With 16 floats in the global sheet the matrix request has a full answer there, although the
    // sheet still holds its nine under the same name.
    Global().SetArray(m, 16, sixteen.data());
    values = sheet->LookupFloatArray(m, 16, count, source);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(values[15], 115.0f);
    // The fallback has 16 floats whatever was asked, here 30, so a caller has to go by `count` and
    // not by its own request.
    sheet->LookupFloatArray(-1, 30, count, source);
    EXPECT_EQ(source, kPropertySourceUnnamed);
    EXPECT_EQ(count, 16);

    // In place while it fits, moved to the end when it grows.
    const ShaderPropertyNameID n = ID("_SheetArray");
    // A fresh sheet has an empty float buffer, so the first array lands at offset 0 and the
    // offsets below can be stated exactly.
    PropertySheet* other = KAVRA_NEW(PropertySheet, kMemShader)();
    other->SetArray(n, 16, sixteen.data());
    const std::vector<float> four = Sequence(4, 50.0f);
    other->SetArray(n, 4, four.data());
    int stored = 0;
    // Four floats fit in the place of the sixteen, so the array keeps its offset and only its
    // stored length shrinks.
    EXPECT_EQ(other->GetArray(n, stored), other->GetFloatBuffer().data());
    EXPECT_EQ(stored, 4);
    const std::vector<float> big = Sequence(32, 0.0f);
    other->SetArray(n, 32, big.data());
    // 32 floats do not fit in the old place, so they go behind it at offset 16. The old 16 floats
    // are not reclaimed, which makes the buffer 16 + 32 = 48 long.
    EXPECT_EQ(other->GetArray(n, stored), other->GetFloatBuffer().data() + 16);
    EXPECT_EQ(stored, 32);
    EXPECT_EQ(other->GetFloatBuffer().size(), 48u);
    other->Release();
}

TEST_F(PropertySheetTest, MemoryUsageAfterMixedSets)
{
    // The figure for a sheet with nothing set; the sum further down builds on it.
    EXPECT_EQ(sheet->GetMemoryUsage(), 344u);
    sheet->SetFloat(ID("_MemF"), 1);
    sheet->AddColorProperty(ID("_MemC"));
    sheet->SetVectorFloats(ID("_MemV"), 1, 2, 3, 4);
    const std::vector<float> six = Sequence(6, 0);
    sheet->SetArray(ID("_MemA"), 6, six.data());
    sheet->SetBuffer(ID("_MemB"), 77);
    // A texture entry brings its two companion vectors.
    sheet->SetTextureWithID(ID("_MemT"), 5, 64, 32, 1.0f / 64, 1.0f / 32, 1, 1);
    // The additions are 16 + 60 + 24 + 28 + 6 = 134, which makes 478 in total. The check is exact,
    // so a change in what an entry takes up has to be followed here.
    EXPECT_EQ(sheet->GetMemoryUsage(), 344u + 8 * 2 + 20 * 3 + 12 * 2 + 28 * 1 + 6);
    EXPECT_TRUE(sheet->HasProperty(ID("_MemB")));
    // Marking a name as a color stores no value, so the name is known as a color and yet does not
    // count as a property of the sheet.
    EXPECT_FALSE(sheet->HasProperty(ID("_MemC")));
    EXPECT_TRUE(sheet->IsColorProperty(ID("_MemC")));
    int source = -1;
    EXPECT_EQ(*sheet->LookupBuffer(ID("_MemB"), source), 77u);
    EXPECT_EQ(source, kPropertySourceSheet);
    // Buffer 0 means no buffer: after this the sheet's own entry no longer answers and the lookup
    // ends as missing.
    sheet->SetBuffer(ID("_MemB"), 0);
    sheet->LookupBuffer(ID("_MemB"), source);
    EXPECT_EQ(source, kPropertySourceMissing);
}

TEST_F(PropertySheetTest, TexturesCompanionsAndLookups)
{
    const ShaderPropertyNameID tex = ID("_SheetTex");
    // The numbers after the ID are width, height, their reciprocals and the UV scale. `record`,
    // `st` and `texel` are held for the rest of the test, so later sets must change these objects
    // in place and not replace them.
    TexEnv& record = sheet->SetTextureWithID(tex, 42, 128, 64, 1.0f / 128, 1.0f / 64, 0.5f, 1.0f);
    const Vector4f* st = sheet->GetVector(ID("_SheetTex_ST"));
    const Vector4f* texel = sheet->GetVector(ID("_SheetTex_TexelSize"));
    EXPECT_EQ(st->x, 0.5f);
    EXPECT_EQ(st->y, 1.0f);
    EXPECT_EQ(texel->z, 128.0f);
    EXPECT_EQ(texel->w, 64.0f);
    EXPECT_EQ(record.GetDimension(), kTexDim2D);

    sheet->SetTextureScale(tex, 2, 2);
    EXPECT_EQ(st->x, 1.0f); // UV scale 0.5 × 2
    EXPECT_EQ(st->y, 2.0f);
    EXPECT_FALSE(record.IsIdentityMatrix());
    // The offset goes to z and w as given. The UV scale of 0.5 applies to the scale only, so 0.25
    // stays 0.25.
    sheet->SetTextureOffset(tex, 0.25f, 0.0000001f);
    EXPECT_EQ(st->z, 0.25f);
    // Components count through the _ST vector as x scale, y scale, x offset, y offset, so 3 is the
    // y offset.
    sheet->SetTextureScaleOffsetComponent(tex, 3, 0.75f);
    EXPECT_EQ(st->w, 0.75f);

    // Writing the companion vector is writing the slot the record keeps.
    sheet->SetVectorFloats(ID("_SheetTex_ST"), 3, 3, 3, 3);
    // `scaleOffset` points at the _ST vector itself, so there is no second copy that could fall
    // out of step.
    EXPECT_EQ(sheet->FindTextureEntry(tex)->scaleOffset[0], 3.0f);

    int source = -1;
    const BuiltinTextureBinding* binding = sheet->LookupTexture(tex, kTexDim2D, source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(binding->textureID, 42u);
    sheet->LookupTexture(tex, kTexDimAny, source);
    EXPECT_EQ(source, kPropertySourceSheet);
    // A 2D texture is not handed to a cube request. The default record of the requested dimension
    // answers instead, so the binding has the dimension the caller asked for.
    binding = sheet->LookupTexture(tex, kTexDimCube, source);
    EXPECT_EQ(source, kPropertySourceMissing);
    EXPECT_EQ(binding, &GetDefaultTexEnv(kTexDimCube).GetBinding());
    EXPECT_EQ(binding->dimension, kTexDimCube);
    // Unlike floats, vectors and arrays, a texture lookup reports the unnamed ID as missing.
    sheet->LookupTexture(-1, kTexDim3D, source);
    EXPECT_EQ(source, kPropertySourceMissing);

    // Without a texture the global sheet's record of the default texture name serves.
    const ShaderPropertyNameID white = ID("_SheetWhite");
    Global().SetTextureWithID(white, 7, 4, 4, 0.25f, 0.25f, 1, 1);
    sheet->SetTextureWithID(tex, 0, 0, 0, 0, 0, 1, 1);
    // With texture ID 0 the texel size becomes ones, even though zeros were passed in.
    EXPECT_EQ(texel->x, 1.0f);
    EXPECT_EQ(texel->w, 1.0f);
    record.SetDefaultNamePropertyID(white);
    binding = sheet->LookupTexture(tex, kTexDim2D, source);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(binding->textureID, 7u);
    // … or the global sheet's record of the property itself.
    record.SetDefaultNamePropertyID(-1);
    // With the default name cleared, texture 7 is out of play, and the global record under the
    // property's own name gives 9.
    Global().SetTextureWithID(tex, 9, 4, 4, 0.25f, 0.25f, 1, 1);
    EXPECT_EQ(sheet->LookupTexture(tex, kTexDim2D, source)->textureID, 9u);
    EXPECT_EQ(source, kPropertySourceGlobal);

    int dimension = 0, texGen = 0;
    // The sheet's own record decides here, even without a texture: the answer is no dimension,
    // although the global sheet holds a 2D texture under this name. Only a name without a record
    // yields -1 for both results.
    sheet->LookupTextureInfo(tex, dimension, texGen);
    EXPECT_EQ(dimension, kTexDimNone);
    sheet->LookupTextureInfo(ID("_SheetNoTexture"), dimension, texGen);
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
}

TEST_F(PropertySheetTest, CopiesTakeTheirOwnRecordsAndNoOwner)
{
    const ShaderPropertyNameID tex = ID("_CopyTex");
    // An owner is set on the source so that its absence on the copy means something.
    sheet->SetOwner(this);
    sheet->SetTextureWithID(tex, 3, 8, 8, 0.125f, 0.125f, 1, 1);
    sheet->SetTextureOffset(tex, 0.5f, 0.5f);
    sheet->SetFloat(ID("_CopyF"), 2);
    PropertySheet* copy = KAVRA_NEW(PropertySheet, kMemShader)(*sheet);
    // The copy starts with a count of its own and therefore needs its own Release at the end.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    const PropertySheet::TextureEntry* entry = copy->FindTextureEntry(tex);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->texEnv.get(), sheet->FindTextureEntry(tex)->texEnv.get());
    // The record's link back and its slot pointers have to be set anew for the copy. Taken over
    // unchanged, they would lead into the source sheet, and a write through the copy would land
    // there.
    EXPECT_EQ(entry->texEnv->owner, copy);
    EXPECT_EQ(entry->scaleOffset, copy->GetVector(ID("_CopyTex_ST"))->GetPtr() + 0);
    EXPECT_EQ(entry->scaleOffset[2], 0.5f);
    EXPECT_EQ(entry->texelSize[0], 0.125f);
    // Moving the source's offset to 0 leaves the copy's 0.5 alone, which shows that the two slots
    // are separate.
    sheet->SetTextureOffset(tex, 0.0f, 0.0f);
    EXPECT_EQ(entry->scaleOffset[2], 0.5f);
    copy->Release();
}

// Every way a value enters a sheet (set, component write, texture companions, copies), in random order and
// with repeated names: each sheet and global answer is the map's own entry (same address), and names never set
// are missing, whatever the order the names were made in.
TEST_F(PropertySheetTest, LookupsAnswerFromTheMapsAfterMixedInsertions)
{
    // A fixed seed gives the same steps on every run, so a failure can be repeated.
    std::mt19937 random(20261219u);
    std::vector<ShaderPropertyNameID> names;
    for (int i = 0; i < 90; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "_Mixed%d", int(random() % 1000));
        names.push_back(ID(text));
    }
    // A built-in name takes part too, so the maps also hold entries under a tagged ID.
    names.push_back(ID(GetBuiltinVectorName(1)));
    PropertySheet* copy = nullptr;
    for (int step = 0; step < 300; ++step)
    {
        const ShaderPropertyNameID name = names[random() % names.size()];
        // About one step in four writes to the global sheet, which leaves names set in both
        // sheets, in one or in neither.
        PropertySheet& target = random() % 4 == 0 ? Global() : *sheet;
        switch (random() % 5)
        {
        case 0: target.SetFloat(name, float(step)); break;
        case 1: target.SetVectorFloats(name, float(step), 1, 2, 3); break;
        case 2: target.SetVectorComponent(name, int(random() % 4), float(step)); break;
        // Starting at step + 1 keeps the ID from being 0. A record with ID 0 has no texture, and
        // the lookup would pass it over, against what the checks below expect.
        case 3: target.SetTextureWithID(name, TextureID(step + 1), 4, 4, 0.25f, 0.25f, 1, 1); break;
        default: break;
        }
        // Step 150's own write is already in the copy; the 149 steps after it reach only the
        // source and the global sheet, so the two sheets drift apart.
        if (step == 150)
            copy = KAVRA_NEW(PropertySheet, kMemShader)(*sheet);
    }
    ASSERT_NE(copy, nullptr);
    copy->SetFloat(names[0], 5.0f);
    copy->SetTextureWithID(names[1], 77, 4, 4, 0.25f, 0.25f, 1, 1);

    // The names and their texture companions, which enter through the texture setters.
    std::vector<ShaderPropertyNameID> probes;
    // Companions are probed for each name whether or not it received a texture, so those that were
    // never made have to be reported as absent.
    for (ShaderPropertyNameID name : names)
    {
        char companion[64];
        probes.push_back(name);
        std::snprintf(companion, sizeof(companion), "%s_ST", ShaderPropertyName::GetName(name));
        probes.push_back(ID(companion));
        std::snprintf(companion, sizeof(companion), "%s_TexelSize", ShaderPropertyName::GetName(name));
        probes.push_back(ID(companion));
    }
    // Also the yardstick for the plain getters: whatever they return for this name is what they
    // must return for any other absent one.
    const ShaderPropertyNameID unset = ID("_MixedNeverSet");
    probes.push_back(unset);
    // A value stored under the unnamed ID is still found by the plain getters.
    sheet->SetFloat(-1, 4.0f);
    // The copy was made earlier and lacks these two values, so the same probe must find them in
    // `sheet` and nothing in `copy`.
    sheet->SetVectorFloats(-1, 4, 3, 2, 1);
    probes.push_back(-1);
    for (PropertySheet* subject : {sheet, copy})
    {
        for (ShaderPropertyNameID name : probes)
        {
            SCOPED_TRACE(name);
            const auto& floats = subject->GetFloats();
            const auto& vectors = subject->GetVectors();
            const auto& textures = subject->GetTextures();
            const auto ownFloat = floats.find(name);
            const auto ownVector = vectors.find(name);
            const auto ownTexture = textures.find(name);
            const auto globalFloat = Global().GetFloats().find(name);
            const auto globalVector = Global().GetVectors().find(name);
            // Addresses are compared, not values: the copy holds many values equal to the
            // source's, and only the address shows whose map answered.
            EXPECT_EQ(subject->GetFloat(name), ownFloat != floats.end() ? &ownFloat->second : subject->GetFloat(unset));
            EXPECT_EQ(subject->GetVector(name),
                      ownVector != vectors.end() ? &ownVector->second : subject->GetVector(unset));
            EXPECT_EQ(subject->FindTextureEntry(name), ownTexture != textures.end() ? &ownTexture->second : nullptr);
            EXPECT_EQ(subject->FindTexEnv(name), ownTexture != textures.end() ? ownTexture->second.texEnv.get() : nullptr);
            // Built-in names answer from the device's values first (pinned above).
            if (name == -1 || uint32_t(name) >= kShaderPropertyBuiltinVectorTag)
                continue;

            int source = -1;
            const float* f = subject->LookupFloat(name, source);
            // The order under test is own entry, then global entry, then missing. For a missing
            // name only the source is checked.
            if (ownFloat != floats.end())
                EXPECT_TRUE(f == &ownFloat->second && source == kPropertySourceSheet);
            else if (globalFloat != Global().GetFloats().end())
                EXPECT_TRUE(f == &globalFloat->second && source == kPropertySourceGlobal);
            else
                EXPECT_EQ(source, kPropertySourceMissing);

            const Vector4f* v = subject->LookupVector(name, source);
            if (ownVector != vectors.end())
                EXPECT_TRUE(v == &ownVector->second && source == kPropertySourceSheet);
            else if (globalVector != Global().GetVectors().end())
                EXPECT_TRUE(v == &globalVector->second && source == kPropertySourceGlobal);
            else
                EXPECT_EQ(source, kPropertySourceMissing);
            // Every texture here was set by a nonzero ID and is 2D, so a record that exists also
            // answers, and neither the dimension rule nor a default name interferes.
            const BuiltinTextureBinding* binding = subject->LookupTexture(name, kTexDim2D, source);
            if (ownTexture != textures.end())
                EXPECT_TRUE(binding == &ownTexture->second.texEnv->GetBinding() && source == kPropertySourceSheet);
            else if (const TexEnv* global = Global().FindTexEnv(name))
                EXPECT_TRUE(binding == &global->GetBinding() && source == kPropertySourceGlobal);
            else
                EXPECT_EQ(source, kPropertySourceMissing);
        }
    }
    copy->Release();
}

TEST_F(PropertySheetTest, TheDeviceParameterWriterReadsARealSheet)
{
    sheet->SetVectorFloats(ID("_WriterColor"), 1, 2, 3, 4);
    Global().SetVectorFloats(ID("_WriterGlobal"), 5, 6, 7, 8);
    const std::vector<float> matrix = Sequence(16, 10.0f);
    sheet->SetArray(ID("_WriterMatrix"), 16, matrix.data());

    GpuProgramParameters params;
    // One value for each route: a vector from the sheet, a vector found only in the global sheet,
    // and a 4 x 4 matrix from the sheet's float array.
    params.AddVectorParam(0, 0, 4, "_WriterColor", -1, nullptr);
    params.AddVectorParam(1, 0, 4, "_WriterGlobal", -1, nullptr);
    params.AddMatrixParam(2, 0, "_WriterMatrix", 4, 4, -1, nullptr);
    // Filled with zeros, and none of the values searched for is all zero, so a match can come only
    // from what the writer put there.
    std::vector<uint8_t> buffer(params.GetBufferSize() + 8, 0);
    uint8_t* end = params.PrepareValues(*sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    // The search below takes its length from `end`. An end before the start would turn into a huge
    // unsigned size.
    ASSERT_GT(end, buffer.data());
    // Values in name order: find each written vector in the buffer.
    auto contains = [&](const float* values, size_t count) {
        // Tries each 4-byte position and stops where the value would no longer fit, so the compare
        // stays within the written bytes.
        for (size_t at = 0; at + count * 4 <= size_t(end - buffer.data()); at += 4)
            if (std::memcmp(buffer.data() + at, values, count * 4) == 0)
                return true;
        return false;
    };
    const float own[4] = {1, 2, 3, 4};
    const float global[4] = {5, 6, 7, 8};
    EXPECT_TRUE(contains(own, 4));
    EXPECT_TRUE(contains(global, 4));
    // All 16 floats must lie in one run and in the stored order, 10 to 25.
    EXPECT_TRUE(contains(matrix.data(), 16));
}

// Does without the fixture because it has to see the state before the start. The second round
// shows that a shutdown leaves things so that a new start works, and the first check also needs
// earlier tests to have shut the system down.
TEST(ShaderSystemSheet, GlobalSheetRoundTripTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(GetGlobalPropertySheet(), nullptr);
        InitializeShaderSystem();
        ASSERT_NE(GetGlobalPropertySheet(), nullptr);
        GetGlobalPropertySheet()->SetFloat(ShaderPropertyName::Init("_RoundTrip"), 1.0f);
        for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        {
            // Each default record has its own index as both actual and declared dimension, and no
            // texture.
            EXPECT_EQ(GetDefaultTexEnv(dimension).GetDimension(), dimension);
            EXPECT_EQ(GetDefaultTexEnv(dimension).GetDeclaredDimension(), dimension);
            EXPECT_EQ(GetDefaultTexEnv(dimension).GetTextureID(), 0u);
        }
        CleanupShaderSystem();
        EXPECT_EQ(GetGlobalPropertySheet(), nullptr);
    }
    // Asked after the shutdown, so the dimension names do not depend on a running system.
    EXPECT_STREQ(GetTextureDimensionName(4), "cubemap");
    EXPECT_STREQ(GetTextureDimensionName(0), "NONE");
}
