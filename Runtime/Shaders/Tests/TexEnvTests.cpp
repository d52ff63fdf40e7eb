/*
 * Exercises TexEnv, the object that ties a texture to a shader property, through its own methods,
 * property sheets, the built-in texture slots and the device's lookup services. The fixture brings
 * the shader system up before each test and takes it down afterwards. A typical path assigns a
 * texture to a binding, then lets the binding fill a stage record and compares IDs, matrix and
 * flag bits. Textures keep a list of the bindings that use them, so several tests check both ends
 * of that link after assigning, copying and destroying. The default texture provider and the log
 * callback are process-wide, so whoever installs one must also put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace Surfex;

namespace
{
// Default textures with fixed IDs: 100 + dimension.
TextureID FixedDefaultTexture(int dimension)
{
    // The ID tells which dimension was asked for, so an expected 104 or 105 also proves what the
    // tested code passed in.
    return TextureID(100 + dimension);
}

// Gives each test a running shader system and a new property sheet. Setup goes base fixture,
// shader system, sheet, and teardown undoes these in reverse.
class TexEnvTest : public texturetest::TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        InitializeShaderSystem();
        sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early but still runs TearDown, so clearing the provider
        // here keeps FixedDefaultTexture from reaching the next test.
        SetDefaultTextureIDProvider(nullptr);
        // Null is a normal state: a test that shuts the shader system down itself has already
        // released the sheet and cleared the pointer.
        if (sheet != nullptr)
            sheet->Release();
        CleanupShaderSystem();
        TextureFixture::TearDown();
    }
    // Width and height differ by default, so code that swaps them fails the size checks.
    Texture2D* MakeTexture(int width = 8, int height = 4)
    {
        Texture2D* texture = NewTexture();
        // EXPECT rather than ASSERT, because the fatal form contains a plain return and compiles
        // only in functions that return void.
        EXPECT_TRUE(texture->InitImages(width, height, kTexFormatRGBA32, 0, 1));
        return texture;
    }
    // The declared default of the parsed texture property (the first property of the text).
    static TexturePropertyDefault Declared(const std::string& property)
    {
        // Going through the parser gives the tests the record that a real shader declaration
        // produces, not one filled in by hand.
        const std::string text = "Shader \"T\" { Properties { " + property + " } SubShader { Pass { } } }";
        ShaderErrors errors;
        auto shader = ParseShaderText(text.data(), text.size(), 8, errors);
        EXPECT_TRUE(shader && shader->properties.size() == 1) << text;
        // A failed parse has already been reported above; the empty declaration lets the test go
        // on without touching a null shader.
        return shader && !shader->properties.empty() ? shader->properties[0].textureDefault : TexturePropertyDefault();
    }
    // Held with one reference that TearDown releases; a test that releases it earlier must set
    // this to null.
    PropertySheet* sheet = nullptr;
};

// What the engine log received last: error number, file, line and mode.
struct LoggedEntry
{
    std::string message;
    // The starting values differ from the ones the test expects, so a callback that never ran
    // cannot pass.
    int errorNumber = -1;
    std::string file;
    int line = -1;
    uint32_t mode = 0;
    // Counts calls since the last reset, which exposes a message that is logged twice.
    int count = 0;
};
// At file scope because the log callback is a plain function without a user data argument. Reset
// it before each capture.
LoggedEntry s_Logged;
// Several arguments arrive as non-const references, so a callback could alter the entry; this one
// only reads them.
void RecordLogEntry(const char* message, EngineString&, EngineString&, int errorNumber, EngineString& file, int& line,
                    uint32_t mode, int)
{
    s_Logged.message = message;
    s_Logged.errorNumber = errorNumber;
    s_Logged.file = file.c_str();
    s_Logged.line = line;
    s_Logged.mode = mode;
    ++s_Logged.count;
}

// Returns, in list order, the index that each binding believes it has. A sound list gives 0, 1, 2
// and so on; anything else means a binding was moved without learning its new place.
std::vector<int> Indices(const Texture& texture)
{
    std::vector<int> indices;
    for (int i = 0; i < texture.GetTexEnvUserCount(); ++i)
        indices.push_back(texture.GetTexEnvUser(i)->GetUserIndex());
    return indices;
}
} // namespace

TEST_F(TexEnvTest, ConstructedFromTheParsedDeclaration)
{
    const TexEnv plain(Declared("_MainTex (\"Base\", 2D) = \"white\" { }"));
    EXPECT_EQ(plain.GetDeclaredDimension(), kTexDim2D);
    EXPECT_EQ(plain.GetDimension(), kTexDim2D);
    EXPECT_EQ(plain.GetDefaultNamePropertyID(), ShaderPropertyName::Init("white"));
    EXPECT_EQ(plain.GetMatrixPropertyID(), -1);
    EXPECT_TRUE(plain.IsIdentityMatrix());
    // A declaration brings a dimension and names but binds nothing: the ID is 0 and there is no
    // object.
    EXPECT_EQ(plain.GetTextureID(), 0u);
    EXPECT_EQ(plain.GetTexture(), nullptr);

    const TexEnv withMatrix(Declared("_Cube (\"Env\", CUBE) = \"\" { TexGen CubeReflect Matrix [_Rot] }"));
    EXPECT_EQ(withMatrix.GetDeclaredDimension(), kTexDimCube);
    EXPECT_EQ(withMatrix.GetMatrixPropertyID(), ShaderPropertyName::Init("_Rot"));
    // With a matrix property the real matrix is known only once a sheet is read, so the binding
    // may not claim identity even before that.
    EXPECT_FALSE(withMatrix.IsIdentityMatrix());
    EXPECT_NE(withMatrix.GetTexGen(), 0);
    EXPECT_EQ(withMatrix.GetDefaultNamePropertyID(), -1);
}

TEST_F(TexEnvTest, ScaleAndOffsetNearTheIdentityAreStoredExactly)
{
    TexEnv env;
    // Both values are 5e-7 away from 1, and EXPECT_EQ on floats is exact, so the setter has to
    // snap the stored value and not merely tolerate the difference.
    env.SetScale(1.0000005f, 0.9999995f);
    EXPECT_EQ(env.GetScaleX(), 1.0f);
    EXPECT_EQ(env.GetScaleY(), 1.0f);
    // Scale lies on the diagonal at elements 0 and 5; offsets lie at 12 and 13, the last column of
    // a column-major matrix.
    EXPECT_EQ(env.GetMatrix()[0], 1.0f);
    EXPECT_EQ(env.GetMatrix()[5], 1.0f);
    EXPECT_TRUE(env.IsIdentityMatrix());
    env.SetOffset(-5e-7f, 5e-7f);
    EXPECT_EQ(env.GetOffsetX(), 0.0f);
    EXPECT_EQ(env.GetOffsetY(), 0.0f);
    EXPECT_TRUE(env.IsIdentityMatrix());

    // Cleared for good.
    env.SetScale(2, 1);
    EXPECT_FALSE(env.IsIdentityMatrix());
    // The flag moves one way only. Returning to scale 1 restores element 0 but not the flag, so a
    // cleared flag does not prove that the matrix differs from the identity.
    env.SetScale(1, 1);
    EXPECT_FALSE(env.IsIdentityMatrix());
    EXPECT_EQ(env.GetMatrix()[0], 1.0f);

    // NaN is never "near the identity": stored, identity cleared, no trap.
    TexEnv nan;
    // Every ordered comparison with NaN is false. A test such as abs(x - 1) < eps therefore
    // rejects it, while the negated form, !(abs(x - 1) >= eps), would wrongly snap it to 1.
    nan.SetScale(std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_TRUE(std::isnan(nan.GetScaleX()));
    EXPECT_FALSE(nan.IsIdentityMatrix());
    TexEnv offset;
    offset.SetOffset(0.25f, 0);
    EXPECT_EQ(offset.GetMatrix()[12], 0.25f);
    EXPECT_FALSE(offset.IsIdentityMatrix());

    TexEnv component;
    // Component 3 is the y offset and lands in matrix element 13; an index beyond the four
    // components must leave the matrix alone.
    component.SetScaleOffsetComponent(3, 0.5f);
    component.SetScaleOffsetComponent(7, 9.0f); // ignored
    EXPECT_EQ(component.GetMatrix()[13], 0.5f);
    EXPECT_EQ(component.GetMatrix()[0], 1.0f);
    EXPECT_FALSE(component.IsIdentityMatrix());
}

// A binding's own texture ID comes first. Without one, the default name is looked up among the
// built-in textures and in the global sheet, and 0 is the answer when neither has a texture for
// it.
TEST_F(TexEnvTest, EffectiveTextureIDComesFromFourSources)
{
    Texture2D* own = MakeTexture();
    Texture2D* builtinTexture = MakeTexture();
    Texture2D* globalTexture = MakeTexture();
    ASSERT_TRUE(SetBuiltinTextureProperty(0, builtinTexture, nullptr, -1)); // slot 0: "white"
    GetGlobalPropertySheet()->SetTexture(ShaderPropertyName::Init("_GlobalDefault"), globalTexture);

    struct Case
    {
        const char* defaultName;
        bool assignOwn;
        TextureID expected;
    };
    const Case cases[] = {
        {"white", true, own->GetTextureID()},                    // its own ID wins
        {"", false, 0},                                           // no default name
        {"white", false, builtinTexture->GetTextureID()},         // a built-in texture binding
        {"_GlobalDefault", false, globalTexture->GetTextureID()}, // the global sheet's binding
        {"_NotAnywhere", false, 0},                               // nothing of that name
        {"kavra_Scale", false, 0},                                // a built-in vector names no texture
        {"glstate_matrix_mvp", false, 0},                         // nor does a built-in matrix
    };
    for (const Case& c : cases)
    {
        TexturePropertyDefault declared;
        declared.defaultTextureName = c.defaultName;
        TexEnv env(declared);
        // The second branch assigns ID 0 without an object, so whatever effective ID appears must
        // come from the default name.
        if (c.assignOwn)
            env.SetTexture(own);
        else
            env.SetTexture(0, kTexDim2D, nullptr, nullptr);
        EXPECT_EQ(env.GetEffectiveTextureID(), c.expected) << c.defaultName;
        // The binding's own ID stays 0 when a default steps in, which keeps a real assignment
        // distinguishable from a fallback.
        EXPECT_EQ(env.GetTextureID(), c.assignOwn ? own->GetTextureID() : 0u) << c.defaultName;
    }
    // Slot numbers beyond either end are refused through the return value.
    EXPECT_FALSE(SetBuiltinTextureProperty(14, own, nullptr, -1));
    EXPECT_FALSE(SetBuiltinTextureProperty(-1, own, nullptr, -1));
}

TEST_F(TexEnvTest, BuiltinTexturesTakeTheTexelVector)
{
    Texture2D* texture = MakeTexture(8, 4);
    float vector[4] = {0, 0, 0, 0};
    // One call fills two places: the caller's array and built-in vector 0. Both get texel size x
    // and y followed by width and height, here 8 and 4.
    ASSERT_TRUE(SetBuiltinTextureProperty(3, texture, vector, 0));
    EXPECT_EQ(vector[0], texture->GetTexelSizeX());
    EXPECT_EQ(vector[1], texture->GetTexelSizeY());
    EXPECT_EQ(vector[2], 8.0f);
    EXPECT_EQ(vector[3], 4.0f);
    const Vector4f& builtin = GetBuiltinShaderParamValues().GetVector(0);
    EXPECT_EQ(builtin.z, 8.0f);
    EXPECT_EQ(builtin.w, 4.0f);
    EXPECT_EQ(GetBuiltinTexEnv(3)->GetEffectiveTextureID(), texture->GetTextureID());
    // Pointer equality: the device reads the very binding that the shader system holds, so later
    // changes to the slot reach it without a copy.
    EXPECT_EQ(GetBuiltinTextureBinding(3), GetBuiltinTexEnv(3));
    // A vector index outside the table is ignored; null clears the slot.
    EXPECT_TRUE(SetBuiltinTextureProperty(3, texture, nullptr, 100000));
    // Clearing a slot also returns true; the result speaks for the slot number, not for the
    // presence of a texture.
    EXPECT_TRUE(SetBuiltinTextureProperty(3, nullptr, nullptr, -1));
    EXPECT_EQ(GetBuiltinTexEnv(3)->GetEffectiveTextureID(), 0u);
}

// A mismatch is reported twice, by a false return and by one logged error, yet the assignment
// still goes through. Callers must not read false as "nothing was bound".
TEST_F(TexEnvTest, DimensionMismatchIsLoggedAndTheTextureKept)
{
    Texture2D* texture = MakeTexture();
    struct Case
    {
        int declared;
        const char* message; // empty: silent
    };
    // The last two values lie above and below the named dimensions, so finding the name for the
    // message has to cope at both ends.
    const Case cases[] = {
        {kTexDimAny, ""},
        {kTexDim2D, ""},
        {kTexDimCube, "Error assigning 2D texture to cubemap texture property: Dimensions must match"},
        {kTexDim3D, "Error assigning 2D texture to 3D texture property: Dimensions must match"},
        {9, "Error assigning 2D texture to unknown texture property: Dimensions must match"},
        {-3, "Error assigning 2D texture to unknown texture property: Dimensions must match"},
    };
    for (const Case& c : cases)
    {
        // The constructor takes the current dimension first and the declared one second.
        TexEnv env(kTexDimNone, c.declared);
        ScopedLogCapture log;
        const LogPreprocessCallback previous = GetLogPreprocessCallback();
        // Installed for the single call under test and restored straight after, so no other
        // message can reach the record.
        SetLogPreprocessCallback(&RecordLogEntry);
        s_Logged = LoggedEntry();
        EXPECT_EQ(env.SetTexture(texture), c.message[0] == '\0') << c.declared;
        SetLogPreprocessCallback(previous);
        if (c.message[0] != '\0')
        {
            EXPECT_EQ(s_Logged.count, 1);
            EXPECT_EQ(s_Logged.message, c.message);
            EXPECT_EQ(s_Logged.errorNumber, 0);
            EXPECT_EQ(s_Logged.file, "");
            EXPECT_EQ(s_Logged.line, 137);
            EXPECT_EQ(s_Logged.mode, uint32_t(kLogError));
        }
        const auto entries = log.Entries();
        if (c.message[0] == '\0')
            EXPECT_TRUE(entries.empty()) << c.declared;
        else
        {
            ASSERT_EQ(entries.size(), 1u) << c.declared;
            EXPECT_EQ(entries[0].level, 0); // error mode
            // Only the first line is compared. If the text has no newline, find returns npos and
            // substr yields the whole text.
            EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n')), c.message);
        }
        EXPECT_EQ(env.GetTexture(), texture);
        EXPECT_EQ(env.GetEffectiveTextureID(), texture->GetTextureID());
        // The current dimension follows the texture that was assigned, whatever was declared.
        EXPECT_EQ(env.GetDimension(), kTexDim2D);
    }
}

TEST_F(TexEnvTest, StageRecordMatrixSources)
{
    const ShaderPropertyNameID rot = ShaderPropertyName::Init("_Rot");
    const ShaderPropertyNameID other = ShaderPropertyName::Init("_Other");
    // Read by columns, this is a quarter turn about z with translation (3, 4) in elements 12 and
    // 13. The second matrix is a uniform scale of 2, so element 0 (0 against 2) already tells them
    // apart.
    float rotMatrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    float otherMatrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    sheet->SetArray(rot, 16, rotMatrix);
    sheet->SetArray(other, 16, otherMatrix);
    Texture2D* texture = MakeTexture();

    // Own matrix: the identity flag follows the binding.
    TexEnv own;
    own.SetTexture(texture);
    TextureStageRecord record;
    own.FillStageRecord(2, -1, sheet, record);
    EXPECT_EQ(record.textureID, texture->GetTextureID());
    EXPECT_EQ(record.textureUnit, 2);
    // The flags word holds the dimension in the low four bits, the texgen mode from bit 4 upwards
    // and the identity flag at 0x100.
    EXPECT_EQ(record.flags, 0x100u | kTexDim2D);
    own.SetScale(2, 1);
    own.FillStageRecord(0, -1, sheet, record);
    EXPECT_EQ(record.matrix[0], 2.0f);
    EXPECT_EQ(record.flags & 0x100u, 0u);

    // The matrix property, and an override before it; neither keeps the identity flag.
    TexturePropertyDefault declared;
    declared.matrixName = "_Rot";
    TexEnv fromProperty(declared);
    fromProperty.SetTexture(texture);
    fromProperty.FillStageRecord(1, -1, sheet, record);
    EXPECT_TRUE(std::equal(rotMatrix, rotMatrix + 16, record.matrix));
    EXPECT_EQ(record.flags & 0x100u, 0u);
    // The second argument names a matrix property that takes precedence over the binding's own
    // one; -1 means no override.
    fromProperty.FillStageRecord(1, other, sheet, record);
    EXPECT_TRUE(std::equal(otherMatrix, otherMatrix + 16, record.matrix));
    TexEnv identity;
    identity.SetTexture(texture);
    // This binding's own matrix is the identity, yet the override replaces it, so the flag must
    // describe the matrix written to the record and not the one in the binding.
    identity.FillStageRecord(1, other, sheet, record);
    EXPECT_EQ(record.matrix[0], 2.0f);
    EXPECT_EQ(record.flags & 0x100u, 0u);
    // A missing matrix property is the identity.
    identity.FillStageRecord(1, ShaderPropertyName::Init("_Absent"), sheet, record);
    EXPECT_EQ(record.matrix[0], 1.0f);
    EXPECT_EQ(record.matrix[12], 0.0f);

    // The texture's UV scale scales the first row and clears the flag; texgen and bias go along.
    texture->SetUVScale(0.5f, 1.0f);
    texture->NotifyUVScaleChanged();
    texture->SetMipBias(-0.5f);
    TexEnv scaled;
    scaled.SetTexGenMode(3);
    scaled.SetTexture(texture);
    scaled.FillStageRecord(0, -1, sheet, record);
    EXPECT_EQ(record.matrix[0], 0.5f);
    EXPECT_EQ(record.matrix[5], 1.0f);
    // Worked through: element 0 becomes 1 * 0.5, so 0x100 is absent, and texgen mode 3 adds 3 << 4
    // = 48 to the dimension bits.
    EXPECT_EQ(record.flags, uint32_t(kTexDim2D | (3 << 4)));
    EXPECT_EQ(record.mipBias, -0.5f);
    EXPECT_EQ(record.reserved[0], 0u);
    EXPECT_EQ(record.reserved[1], 0u);
}

TEST_F(TexEnvTest, NothingBoundTakesTheDefaultTextureOfTheDeclaredDimension)
{
    SetDefaultTextureIDProvider(&FixedDefaultTexture);
    struct Case
    {
        int declared;
        int current;
        TextureID expectedID;
        int expectedDimension;
    };
    // Two rules meet here. The provider is asked for the declared dimension, so 3D gives 103. The
    // recorded dimension comes from the current one, where none and any turn into 2D and cube
    // stays. The last row therefore pairs the 3D default's ID with a 2D dimension.
    const Case cases[] = {
        {kTexDimAny, kTexDimAny, 105, kTexDim2D},
        {kTexDimAny, kTexDimNone, 105, kTexDim2D},
        {kTexDimCube, kTexDimCube, 104, kTexDimCube},
        {kTexDim3D, kTexDimNone, 103, kTexDim2D},
    };
    for (const Case& c : cases)
    {
        TexEnv env(c.current, c.declared);
        TextureStageRecord record;
        env.FillStageRecord(0, -1, sheet, record);
        EXPECT_EQ(record.textureID, c.expectedID) << c.declared;
        EXPECT_EQ(int(record.flags & 15u), c.expectedDimension) << c.declared;
        // The binding itself took the default.
        EXPECT_EQ(env.GetEffectiveTextureID(), c.expectedID);
        EXPECT_EQ(env.GetDimension(), c.expectedDimension);
    }
    // A sheet's lookup of a missing texture gets the provider's texture of the wanted dimension.
    int source = -1;
    // A miss still returns a binding that can be read; only the source value tells the caller that
    // the name was not found.
    EXPECT_EQ(sheet->LookupTexture(ShaderPropertyName::Init("_NoSuchTexture"), kTexDimCube, source)->textureID, 104u);
    EXPECT_EQ(source, kPropertySourceMissing);

    // Without a provider the default is 0.
    SetDefaultTextureIDProvider(nullptr);
    TexEnv none;
    TextureStageRecord record;
    // A null sheet is accepted here because there is neither a matrix property nor an override to
    // look up.
    none.FillStageRecord(0, -1, nullptr, record);
    EXPECT_EQ(record.textureID, 0u);
    EXPECT_EQ(record.flags & 0x100u, 0x100u);
}

TEST_F(TexEnvTest, RawTexturesLeaveTheList)
{
    Texture2D* texture = MakeTexture();
    // The array becomes the binding's scale and offset slot. It starts at 9 so that a stray write
    // of the later UV scale, 3, would show.
    float st[4] = {9, 9, 9, 9};
    TexEnv env;
    env.SetTexture(texture->GetTextureID(), kTexDim2D, texture, st);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    // A raw ID has no texture object behind it. The binding must leave the old texture's list, or
    // that texture would go on treating it as a user.
    env.BindRawTexture(4242, 0.5f, 2.0f);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    EXPECT_EQ(env.GetEffectiveTextureID(), 4242u);
    EXPECT_EQ(env.GetUVScaleX(), 0.5f);
    EXPECT_EQ(env.GetMipBias(), 0.0f);
    // The array belongs to the caller, so the pointer to it must not outlast the assignment it
    // came with.
    EXPECT_EQ(env.scaleOffsetSlot, nullptr);
    // Later UV notices have no vector to write into.
    env.SetUVScale(3, 3);
    EXPECT_EQ(st[0], 9.0f);
}

TEST_F(TexEnvTest, ListsChangeOnlyForAnotherTextureObject)
{
    Texture2D* texture = MakeTexture();
    TexEnv a, b, c;
    for (TexEnv* env : {&a, &b, &c})
        env->SetTexture(texture);
    EXPECT_EQ(Indices(*texture), (std::vector<int>{0, 1, 2}));
    // The same texture again, and a texture ID without an object, keep the list as it is.
    b.SetTexture(texture);
    // List membership depends on the texture object and not on the ID, so this form changes the ID
    // but leaves the link in place.
    a.SetTexture(0, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 3);
    EXPECT_EQ(a.GetTexture(), texture);
    {
        // A copy is a user in its own right: it joins the end of the list, at index 3 after 0, 1
        // and 2, and its destructor takes it off again.
        TexEnv copy(b);
        EXPECT_EQ(texture->GetTexEnvUserCount(), 4);
        EXPECT_EQ(copy.GetUserIndex(), 3);
        EXPECT_EQ(copy.GetTextureID(), texture->GetTextureID());
        EXPECT_EQ(copy.owner, nullptr);
    }
    EXPECT_EQ(texture->GetTexEnvUserCount(), 3);
    {
        // The middle one goes: the last moves into its place and learns its index.
        auto middle = std::make_unique<TexEnv>(b);
        EXPECT_EQ(Indices(*texture), (std::vector<int>{0, 1, 2, 3}));
        // Ended by hand to pick the moment of removal. The placement new must follow, because b is
        // a local whose destructor runs again at the end of the test.
        b.~TexEnv();
        new (&b) TexEnv();
        EXPECT_EQ(Indices(*texture), (std::vector<int>{0, 1, 2}));
        // The list was a, b, c, middle. Removing index 1 moves the last entry there, giving a,
        // middle, c: removal needs no shifting but does not keep the order.
        EXPECT_EQ(texture->GetTexEnvUser(1), middle.get());
        EXPECT_EQ(middle->GetUserIndex(), 1);
    }
    // The unique_ptr has now destroyed the binding at index 1, so c moved there from index 2.
    EXPECT_EQ(Indices(*texture), (std::vector<int>{0, 1}));
}

TEST_F(TexEnvTest, ATextureDestroyedUnderThreeBindings)
{
    Texture2D* texture = MakeTexture();
    // Heap objects let the test choose when each binding dies relative to the texture.
    auto a = std::make_unique<TexEnv>();
    auto b = std::make_unique<TexEnv>();
    auto c = std::make_unique<TexEnv>();
    for (TexEnv* env : {a.get(), b.get(), c.get()})
        env->SetTexture(texture);
    // The texture goes first, with three bindings still linked. Its destruction has to unlink each
    // of them and clear the object, the index and both IDs.
    DestroySingleObject(texture);
    for (TexEnv* env : {a.get(), b.get(), c.get()})
    {
        EXPECT_EQ(env->GetTexture(), nullptr);
        EXPECT_EQ(env->GetUserIndex(), -1);
        EXPECT_EQ(env->GetTextureID(), 0u);
        EXPECT_EQ(env->GetEffectiveTextureID(), 0u);
    }
    // Copies and destruction afterwards touch nothing of the texture (ASan would see it).
    TexEnv copy(*b);
    EXPECT_EQ(copy.GetTexture(), nullptr);
    a.reset();
    c.reset();
    b.reset();
}

TEST_F(TexEnvTest, RandomChurnMatchesAModelList)
{
    // The standard fixes the output of mt19937 for a given seed, and plain modulo avoids
    // library-dependent distributions, so a failing step can be repeated.
    std::mt19937 random(71);
    std::vector<Texture2D*> textures = {MakeTexture(), MakeTexture(), MakeTexture()};
    std::vector<std::unique_ptr<TexEnv>> envs;
    for (int step = 0; step < 3000; ++step)
    {
        const int action = int(random() % 5);
        // An empty list forces a creation, which keeps the modulo by envs.size() in the later
        // branches from dividing by zero.
        if (action == 0 || envs.empty())
            envs.push_back(std::make_unique<TexEnv>());
        else if (action == 1)
            envs.push_back(std::make_unique<TexEnv>(*envs[random() % envs.size()]));
        else if (action == 2)
            envs.erase(envs.begin() + std::ptrdiff_t(random() % envs.size()));
        else if (action == 3)
        {
            TexEnv& env = *envs[random() % envs.size()];
            // One value past the last texture stands for null: with three textures the range is 0
            // to 3, and 3 assigns nullptr.
            const size_t which = random() % (textures.size() + 1);
            env.SetTexture(which < textures.size() ? textures[which] : nullptr);
        }
        else if (!textures.empty() && random() % 20 == 0)
        {
            // Rare on purpose, about 3000 / 5 / 20 = 30 times in a run. A replacement is added at
            // once, so there are three textures at every check.
            const size_t which = random() % textures.size();
            DestroySingleObject(textures[which]);
            textures.erase(textures.begin() + std::ptrdiff_t(which));
            textures.push_back(MakeTexture());
        }
        // Model: each texture's list holds exactly the bindings linked to it, each at its own index.
        for (Texture2D* texture : textures)
        {
            int linked = 0;
            for (const auto& env : envs)
                if (env->GetTexture() == texture)
                {
                    ++linked;
                    // The range is asserted before the index is used to read the list.
                    ASSERT_GE(env->GetUserIndex(), 0);
                    ASSERT_LT(env->GetUserIndex(), texture->GetTexEnvUserCount());
                    ASSERT_EQ(texture->GetTexEnvUser(env->GetUserIndex()), env.get());
                }
            // Each linked binding was found at its own index, so no two share an entry. Equal
            // counts then rule out leftover entries for bindings that are gone or point elsewhere.
            ASSERT_EQ(linked, texture->GetTexEnvUserCount()) << "step " << step;
        }
    }
}

TEST_F(TexEnvTest, TheDevicesLookupsAnswerFromTheSheet)
{
    ITexEnvServices* services = GetTexEnvServices();
    ASSERT_NE(services, nullptr);
    const std::string text = "Shader \"S\" { SubShader { Pass { "
                             "SetTexture [_MainTex] { constantColor (0.25, 0.5, 0.75, 1) combine texture * constant } "
                             "SetTexture [white] { matrix [_Rot] combine previous } "
                             "SetTexture [_Missing] { constantColor [_Tint] combine previous } } } }";
    ShaderErrors errors;
    auto shader = ParseShaderText(text.data(), text.size(), 8, errors);
    ASSERT_TRUE(shader);
    ASSERT_TRUE(errors.GetErrors().empty());
    // This is a reference into the parsed shader, so shader has to stay alive for as long as
    // stages is used.
    const auto& stages = static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(0)).textureStages;
    ASSERT_EQ(stages.size(), 3u);

    Texture2D* texture = MakeTexture();
    Texture2D* builtinTexture = MakeTexture();
    // The sheet returns its own binding by reference, so the texgen mode set next is what the
    // lookups below find.
    TexEnv& mainBinding = sheet->SetTexture(ShaderPropertyName::Init("_MainTex"), texture);
    mainBinding.SetTexGenMode(2);
    ASSERT_TRUE(SetBuiltinTextureProperty(0, builtinTexture, nullptr, -1));
    float rot[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    sheet->SetArray(ShaderPropertyName::Init("_Rot"), 16, rot);
    sheet->SetVector(ShaderPropertyName::Init("_Tint"), Vector4f(1, 0, 1, 0));

    // The stage's texture property as the sheet resolves it.
    const BuiltinTextureBinding own = services->FindTexEnvProperty(&stages[0], sheet);
    EXPECT_EQ(own.textureID, texture->GetTextureID());
    EXPECT_EQ(own.dimension, kTexDim2D);
    TextureID id = 0;
    int texGen = 0;
    services->GetTexEnvTexGen(&stages[0], id, texGen, sheet);
    EXPECT_EQ(id, texture->GetTextureID());
    EXPECT_EQ(texGen, 2);
    // The sheet has nothing under this stage's name. Both outputs must be overwritten with -1 and
    // not keep the ID and the mode 2 from the call before.
    services->GetTexEnvTexGen(&stages[2], id, texGen, sheet);
    EXPECT_EQ(id, TextureID(-1));
    EXPECT_EQ(texGen, -1);

    // Stage records: a built-in texture name reads the device's binding, with the stage's matrix property.
    ResolvedTextureBinding resolved;
    services->ResolveTexEnv(&stages[1], 3, sheet, resolved);
    EXPECT_EQ(resolved.textureID, builtinTexture->GetTextureID());
    EXPECT_EQ(resolved.reserved[0], 3u); // the texture unit's word
    EXPECT_TRUE(std::equal(rot, rot + 16, resolved.matrix.m_Data));
    EXPECT_FALSE(resolved.IsIdentityMatrix());
    // The same result object is used again after the rotated stage, so its matrix and identity
    // state have to be rewritten in full.
    services->ResolveTexEnv(&stages[0], 0, sheet, resolved);
    EXPECT_EQ(resolved.textureID, texture->GetTextureID());
    EXPECT_EQ(resolved.GetTexGen(), 2);
    EXPECT_TRUE(resolved.IsIdentityMatrix());

    // Constant colours: literal components, or a whole vector property; none without a colour.
    const Vector4f literal = services->GetTexEnvConstantColor(&stages[0], sheet);
    EXPECT_EQ(literal.y, 0.5f);
    EXPECT_EQ(literal.z, 0.75f);
    const Vector4f tint = services->GetTexEnvConstantColor(&stages[2], sheet);
    EXPECT_EQ(tint.x, 1.0f);
    EXPECT_EQ(tint.z, 1.0f);
    EXPECT_EQ(services->GetTexEnvConstantColor(&stages[1], sheet).x, 0.0f);

    // 3D textures only where the device has them.
    GetGraphicsCaps().has3DTexture = false;
    // The capability is consulted at the time of the call: changing it after startup changes the
    // answer for 3D, while cube textures do not depend on it.
    EXPECT_FALSE(services->IsTexEnvValidForTexture(&stages[0], kTexDim3D));
    EXPECT_TRUE(services->IsTexEnvValidForTexture(&stages[0], kTexDimCube));
    GetGraphicsCaps().has3DTexture = true;
    EXPECT_TRUE(services->IsTexEnvValidForTexture(&stages[0], kTexDim3D));

    // Shutdown takes the look-ups and the device's built-in table away again.
    sheet->Release();
    sheet = nullptr;
    CleanupShaderSystem();
    EXPECT_EQ(GetTexEnvServices(), nullptr);
    EXPECT_EQ(GetBuiltinTextureBinding(0), nullptr);
    EXPECT_EQ(GetTexEnvNameLookupFunction(), nullptr);
    // TearDown will call CleanupShaderSystem again, so the system is started once more to give
    // that call its counterpart.
    InitializeShaderSystem();
}
