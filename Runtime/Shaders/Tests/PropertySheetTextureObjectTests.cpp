/*
 * Follows texture objects through property sheets. A record that is given a texture joins that
 * texture's list of users and remembers its index there; through this list the texture passes on
 * changes of mip bias and UV scale, which the record writes to its binding or its companion vector
 * and which raise the sheet's change count. The tests check the list after setting, replacing,
 * clearing, copying, releasing and destroying, because an entry left behind would point at freed
 * memory. Sheets have to be released before the shader system and the texture fixture go down.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace Surfex;

namespace
{
// Texture objects set on property sheets: the texture's list of records, its notices and its going away.
class SheetTextureObjectTest : public texturetest::TextureFixture
{
protected:
    // The base fixture comes up first and goes down last, so textures can be made and used for as
    // long as the sheet lives.
    void SetUp() override
    {
        TextureFixture::SetUp();
        InitializeShaderSystem();
        sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    }
    void TearDown() override
    {
        // A test may release the sheet itself and must then set the pointer to null, or it would
        // be released twice.
        if (sheet != nullptr)
            sheet->Release();
        CleanupShaderSystem();
        TextureFixture::TearDown();
    }
    // A 2D texture of 8 x 4 texels.
    Texture2D* MakeTexture()
    {
        Texture2D* texture = NewTexture();
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // pointer.
        EXPECT_TRUE(texture->InitImages(8, 4, kTexFormatRGBA32, 0, 1));
        return texture;
    }
    // An absent vector comes back as -99 in each component, so a test fails on the comparison
    // instead of reading through null.
    Vector4f Vector(const char* name) const
    {
        const Vector4f* value = sheet->GetVector(ShaderPropertyName::Init(name));
        return value != nullptr ? *value : Vector4f(-99, -99, -99, -99);
    }
    PropertySheet* sheet = nullptr;
    // Initialised when the fixture is constructed, before SetUp, so the name is made before the
    // shader system starts.
    const ShaderPropertyNameID mainTex = ShaderPropertyName::Init("_MainTex");
};

// Compares with gtest's small float tolerance, since the values are products and quotients.
void ExpectVector(const Vector4f& value, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(value.x, x);
    EXPECT_FLOAT_EQ(value.y, y);
    EXPECT_FLOAT_EQ(value.z, z);
    EXPECT_FLOAT_EQ(value.w, w);
}
} // namespace

TEST_F(SheetTextureObjectTest, SettingATextureJoinsItsListAndFillsTheCompanions)
{
    Texture2D* first = MakeTexture();
    Texture2D* second = MakeTexture();
    first->SetUVScale(0.5f, 0.25f);
    first->SetMipBias(0.75f);
    // Scale and offset are set before there is any texture. The record keeps them and combines the
    // scale with the texture's UV scale later: 2 x 0.5 = 1 and 4 x 0.25 = 1.
    sheet->SetTextureScale(mainTex, 2, 4);
    sheet->SetTextureOffset(mainTex, 0.1f, 0.2f);

    TexEnv& record = sheet->SetTexture(mainTex, first);
    EXPECT_EQ(record.GetTexture(), first);
    EXPECT_EQ(record.GetTextureID(), first->GetTextureID());
    EXPECT_EQ(record.GetDimension(), kTexDim2D);
    EXPECT_EQ(record.GetMipBias(), 0.75f);
    ASSERT_EQ(first->GetTexEnvUserCount(), 1);
    // The index has to lead back to the same record, since it is the record's place in the
    // texture's list.
    EXPECT_EQ(first->GetTexEnvUser(record.GetUserIndex()), &record);
    ExpectVector(Vector("_MainTex_TexelSize"), 1.0f / 8, 1.0f / 4, 8, 4);
    ExpectVector(Vector("_MainTex_ST"), 1.0f, 1.0f, 0.1f, 0.2f);

    // Another texture: the record leaves the first list.
    EXPECT_EQ(&sheet->SetTexture(mainTex, second), &record);
    EXPECT_EQ(first->GetTexEnvUserCount(), 0);
    EXPECT_EQ(second->GetTexEnvUserCount(), 1);
    EXPECT_EQ(record.GetTexture(), second);
    // The second texture has a UV scale of 1, so the record's own 2 and 4 show again; the offset
    // never depended on the texture.
    ExpectVector(Vector("_MainTex_ST"), 2.0f, 4.0f, 0.1f, 0.2f);

    // The same texture again keeps one entry; null clears the assignment, and the record stays in the list
    // of the texture it showed (it leaves it for another texture object or when destroyed).
    sheet->SetTexture(mainTex, second);
    EXPECT_EQ(second->GetTexEnvUserCount(), 1);
    sheet->SetTexture(mainTex, nullptr);
    EXPECT_EQ(second->GetTexEnvUserCount(), 1);
    EXPECT_EQ(record.GetTexture(), second);
    // After null the ID and the dimension say that nothing is assigned, while GetTexture still
    // returns the old object. Testing that pointer alone would mislead.
    EXPECT_EQ(record.GetTextureID(), 0u);
    EXPECT_EQ(record.GetEffectiveTextureID(), 0u);
    EXPECT_EQ(record.GetDimension(), kTexDimNone);
    ExpectVector(Vector("_MainTex_TexelSize"), 1, 1, 1, 1);

    // A texture given by ID also leaves the list.
    sheet->SetTexture(mainTex, first);
    sheet->SetTextureWithID(mainTex, 42, 16, 16, 1.0f / 16, 1.0f / 16, 1, 1);
    EXPECT_EQ(first->GetTexEnvUserCount(), 0);
    EXPECT_EQ(record.GetTexture(), nullptr);
    EXPECT_EQ(record.GetTextureID(), 42u);
}

TEST_F(SheetTextureObjectTest, DimensionMismatchLogsBothErrorsAndKeepsTheTexture)
{
    Texture2D* texture = MakeTexture();
    struct Case
    {
        int declared;
        bool error;
    };
    for (const Case& c :
         {Case{kTexDimCube, true}, Case{kTexDim3D, true}, Case{kTexDim2D, false}, Case{kTexDimAny, false}})
    {
        SCOPED_TRACE(c.declared);
        // The declared dimension is what the texture is checked against, so it has to be set
        // before the assignment.
        sheet->GetOrCreateTextureEntry(mainTex).texEnv->SetDeclaredDimension(c.declared);
        // Opened anew for each case and after the declaration, so it counts the messages of this
        // one assignment.
        ScopedLogCapture log;
        TexEnv& record = sheet->SetTexture(mainTex, texture);
        // A mismatch is reported but does not stop the assignment.
        EXPECT_EQ(record.GetTexture(), texture);
        EXPECT_EQ(record.GetTextureID(), texture->GetTextureID());
        if (!c.error)
        {
            EXPECT_EQ(log.Count(), 0u);
            continue;
        }
        const std::string declared = GetTextureDimensionName(c.declared);
        // Stops the test on a wrong count, because the next checks index both messages. The first
        // names only the dimensions, the second the property as well.
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_NE(log.Texts()[0].find("Error assigning 2D texture to " + declared +
                                      " texture property: Dimensions must match"),
                  std::string::npos);
        EXPECT_NE(log.Texts()[1].find("Error assigning 2D texture to " + declared +
                                      " texture property '_MainTex': Dimensions must match"),
                  std::string::npos);
        sheet->SetTexture(mainTex, nullptr);
    }
    // One record took part in all four cases, and clearing does not take it off the list, so the
    // count is 1 and not 4 or 0.
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
}

TEST_F(SheetTextureObjectTest, ScaleAndOffsetWithTheTexture)
{
    Texture2D* texture = MakeTexture();
    texture->SetUVScale(0.5f, 0.5f);
    // 1 + 1e-7 is stored as the next float above 1. It and the tiny offset are snapped to exactly
    // 1 and 0, otherwise the matrix would not count as the identity.
    TexEnv& record = sheet->SetTextureWithScaleAndOffset(mainTex, texture, 1.0f + 1e-7f, 1.0f, 1e-7f, 0.0f);
    EXPECT_TRUE(record.IsIdentityMatrix());
    EXPECT_EQ(record.GetScaleX(), 1.0f);
    EXPECT_EQ(record.GetOffsetX(), 0.0f);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    ExpectVector(Vector("_MainTex_ST"), 0.5f, 0.5f, 0, 0);
    ExpectVector(Vector("_MainTex_TexelSize"), 1.0f / 8, 1.0f / 4, 8, 4);

    sheet->SetTextureWithScaleAndOffset(mainTex, texture, 3, 2, 0.25f, 0.5f);
    EXPECT_FALSE(record.IsIdentityMatrix());
    // Element 0 holds the x scale and element 13 the y offset. The matrix has the plain scale of
    // 3, while the _ST vector has it times the UV scale: 3 x 0.5 = 1.5.
    EXPECT_EQ(record.GetBinding().textureMatrix[0], 3.0f);
    EXPECT_EQ(record.GetBinding().textureMatrix[13], 0.5f);
    ExpectVector(Vector("_MainTex_ST"), 1.5f, 1.0f, 0.25f, 0.5f);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);

    sheet->SetTextureWithScaleAndOffset(mainTex, nullptr, 1, 1, 0, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    EXPECT_EQ(record.GetTextureID(), 0u);
    // Without a texture the old UV scale of 0.5 no longer applies, so a scale of 1 reads as 1.
    ExpectVector(Vector("_MainTex_ST"), 1, 1, 0, 0);
    ExpectVector(Vector("_MainTex_TexelSize"), 1, 1, 1, 1);
}

TEST_F(SheetTextureObjectTest, CopiesRegisterTheirOwnRecordsAndReleasingLeaves)
{
    Texture2D* texture = MakeTexture();
    sheet->SetTexture(mainTex, texture);
    PropertySheet* copy = KAVRA_NEW(PropertySheet, kMemShader)(*sheet);
    // The copy's record joins the list on its own; otherwise it would miss notices and the
    // texture's end.
    ASSERT_EQ(texture->GetTexEnvUserCount(), 2);
    TexEnv* copied = copy->FindTexEnv(mainTex);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, sheet->FindTexEnv(mainTex));
    EXPECT_EQ(copied->GetTexture(), texture);
    EXPECT_EQ(texture->GetTexEnvUser(copied->GetUserIndex()), copied);

    // The notice reaches the copy's own slot, not the source's.
    texture->SetUVScale(0.5f, 2.0f);
    // A new UV scale reaches the records only through this call, which is why the copy counts one
    // change and not two.
    texture->NotifyUVScaleChanged();
    const Vector4f* copyST = copy->GetVector(ShaderPropertyName::Init("_MainTex_ST"));
    ASSERT_NE(copyST, nullptr);
    ExpectVector(*copyST, 0.5f, 2.0f, 0, 0);
    EXPECT_EQ(copy->GetTexEnvChangeCount(), 1u);

    copy->Release();
    ASSERT_EQ(texture->GetTexEnvUserCount(), 1);
    // After one record has left, the other must still be found at the index it remembers.
    EXPECT_EQ(texture->GetTexEnvUser(0), sheet->FindTexEnv(mainTex));
    EXPECT_EQ(sheet->FindTexEnv(mainTex)->GetUserIndex(), 0);
    sheet->Release();
    // Keeps TearDown from releasing the sheet again.
    sheet = nullptr;
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    // Nothing of the released sheets is reached any more (a stale entry would be a use after free).
    texture->SetMipBias(1.0f);
    texture->NotifyUVScaleChanged();
}

TEST_F(SheetTextureObjectTest, ATextureDestroyedWhileReferencedDetachesTheRecords)
{
    Texture2D* texture = MakeTexture();
    // Read now, because the texture object is gone after the destroy call.
    const TextureID id = texture->GetTextureID();
    TexEnv& record = sheet->SetTexture(mainTex, texture);
    PropertySheet* copy = KAVRA_NEW(PropertySheet, kMemShader)(*sheet);
    DestroySingleObject(texture);
    EXPECT_EQ(record.GetTexture(), nullptr);
    // Index -1 marks a record that is in no list, so a later set or release has no old place to
    // clear.
    EXPECT_EQ(record.GetUserIndex(), -1);
    EXPECT_EQ(copy->FindTexEnv(mainTex)->GetTexture(), nullptr);
    // The freed ID is forgotten with the texture (it may name another texture later); the records go on
    // without it: set again, cleared and released without reaching it.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(record.GetTextureID(), 0u);
    EXPECT_EQ(record.GetEffectiveTextureID(), 0u);
    EXPECT_EQ(copy->FindTexEnv(mainTex)->GetTextureID(), 0u);
    Texture2D* other = MakeTexture();
    sheet->SetTexture(mainTex, other);
    // A detached record can join a new texture's list as usual.
    EXPECT_EQ(other->GetTexEnvUserCount(), 1);
    copy->SetTexture(mainTex, nullptr);
    copy->Release();
    // The copy never showed this texture, so its release must leave the list alone.
    EXPECT_EQ(other->GetTexEnvUserCount(), 1);
}

TEST_F(SheetTextureObjectTest, MipBiasAndUVScaleNoticesReachTheBinding)
{
    Texture2D* texture = MakeTexture();
    sheet->SetTextureWithScaleAndOffset(mainTex, texture, 2, 3, 0.5f, 0.25f);
    // Setting the texture may already have counted, so the test measures from here.
    const uint32_t before = sheet->GetTexEnvChangeCount();

    // The mip bias needs no separate notify call: the binding has the new value and the count
    // rises by one at once.
    texture->SetMipBias(-1.5f);
    int source = -1;
    const BuiltinTextureBinding* binding = sheet->LookupTexture(mainTex, kTexDim2D, source);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->textureID, texture->GetTextureID());
    EXPECT_EQ(binding->mipBias, -1.5f);
    EXPECT_EQ(sheet->GetTexEnvChangeCount(), before + 1);

    texture->SetUVScale(0.5f, 0.25f);
    texture->NotifyUVScaleChanged();
    const TexEnv& record = *sheet->FindTexEnv(mainTex);
    EXPECT_EQ(record.GetUVScaleX(), 0.5f);
    EXPECT_EQ(record.GetUVScaleY(), 0.25f);
    // 2 x 0.5 = 1 and 3 x 0.25 = 0.75, with the offset unchanged.
    ExpectVector(Vector("_MainTex_ST"), 1.0f, 0.75f, 0.5f, 0.25f);
    EXPECT_EQ(sheet->GetTexEnvChangeCount(), before + 2);

    // A record moved to another texture hears nothing more from the first.
    Texture2D* other = MakeTexture();
    sheet->SetTexture(mainTex, other);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    // Read after the move, so that only a notice from the old texture could raise it.
    const uint32_t moved = sheet->GetTexEnvChangeCount();
    texture->SetMipBias(2.0f);
    EXPECT_EQ(sheet->FindTexEnv(mainTex)->GetMipBias(), 0.0f);
    EXPECT_EQ(sheet->GetTexEnvChangeCount(), moved);
}

TEST_F(SheetTextureObjectTest, ARenderTextureReachesTheGlobalSheetThroughTheShaderSystemsHook)
{
    // Starting the shader system in SetUp installs the hook that the render texture calls.
    ASSERT_NE(GetRenderTextureShaderHooks(), nullptr);
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    const ShaderPropertyNameID grab = ShaderPropertyName::Init("_GrabTexture");
    PropertySheet* global = GetGlobalPropertySheet();
    ASSERT_NE(global, nullptr);
    // A scale set before is replaced by the identity.
    global->SetTextureScale(grab, 3, 3);
    texture->SetGlobalShaderProperty("_GrabTexture");
    const TexEnv* record = global->FindTexEnv(grab);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTexture(), texture);
    EXPECT_EQ(record->GetScaleX(), 1.0f);
    const float* matrix = record->GetMatrix();
    // In a 4 x 4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    // The shader system's shutdown takes the hook away: the call does nothing.
    CleanupShaderSystem();
    // The global sheet went with the shutdown, so `global` and `record` must not be used from here
    // on.
    EXPECT_EQ(GetRenderTextureShaderHooks(), nullptr);
    texture->SetGlobalShaderProperty("_GrabTexture");
    // Started again so that TearDown has a running system to shut down.
    InitializeShaderSystem();
}
