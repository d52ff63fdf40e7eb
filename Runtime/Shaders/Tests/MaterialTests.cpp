// Materials over shader assets built by the runtime shader builder (programs made by the fake program
// maker on the recording device): the stored form, the saved set and the live sheet, colour spaces, keywords,
// state hashes, pass application and instancing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using Kavra::Material;

namespace
{
// The vertex program has a plain variant and one for MATERIAL_KEYWORD. The word "normal" in the
// second shows up as bit 2 of the chosen bindings' source mask, which is how the SetPass test
// tells the two apart.
const char* const kProgram = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" }"
                             " SubProgram \"gles \" { Keywords { \"MATERIAL_KEYWORD\" } \"!!GLES normal\" } }"
                             " Program \"fp\" { SubProgram \"gles \" { \"!!GLES vectors:1\" } }";

// The defaults matter to the tests: _Shininess is 0.75, so other values prove a saved one won.
// _Color and _Tint are stored in the same map but differ in type, which decides whether colour
// space conversion applies. The name is a parameter so that one test can hold several such
// shaders.
std::string LitShader(const char* name = "Test/Lit")
{
    return std::string("Shader \"") + name +
           "\" { Properties { _Color (\"Main\", Color) = (1, 0.5, 0.25, 1) _Tint (\"Tint\", Vector) = (0.5, 0.5, "
           "0.5, 0.5) _Shininess (\"Shine\", Range(0, 1)) = 0.75 _MainTex (\"Base\", 2D) = \"white\" {} }"
           " SubShader { Pass {" +
           kProgram + " } } }";
}

// Byte writer for expected stored forms.
struct ByteWriter
{
    // Numbers go out in the machine's own byte order, four bytes each, which keeps the data
    // aligned for the next text.
    void Int(int32_t value) { Raw(&value, 4); }
    void Float(float value) { Raw(&value, 4); }
    // Length, characters, then zeros up to a multiple of four. The padding is counted from the
    // start of the data, which works because each earlier entry ended on such a boundary. "B_KEY"
    // takes 4 + 5 + 3 = 12 bytes; an empty text is just its length.
    void Text(const std::string& text)
    {
        Int(int32_t(text.size()));
        Raw(text.data(), text.size());
        while (data.size() % 4 != 0)
            data.push_back(0);
    }
    void Raw(const void* bytes, size_t count)
    {
        const auto* begin = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), begin, begin + count);
    }
    std::vector<uint8_t> data;
};

// Gives each test a fresh object model with the shader system, the runtime shader builder and a
// recording device. Tests make a shader from source text with MakeShader, a material on it with
// MakeMaterial, and then compare the two places a value can live: the saved set, which is stored,
// and the sheet, which is applied. Keywords, the builder and the colour space hooks are
// process-wide, so TearDown puts them back for the next test.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterGraphicsClasses();
        RegisterShaderClasses();
        // Runs after the class registrations above, so that their callbacks are among those run.
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        Texture::ResetProcessState();
        Surfex::InitializeShaderSystem();
        // Drops the names an earlier test registered. The keyword limit test counts on the
        // built-ins being the only ones taken.
        CleanupShaderKeywords();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    }
    void TearDown() override
    {
        // The objects go first, while the shader builder and the static state they may refer to
        // are still there; only then is that state reset.
        objectmodeltest::StopObjectModel();
        Surfex::SetShaderBuilder(nullptr);
        Material::CleanupClass();
        GetGlobalShaderKeywords() = 0;
        CleanupShaderKeywords();
        // The shader assets' statics too (the error shader look-up is made once per start-up).
        Shader::Cleanup();
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
    }

    Shader* MakeShader(const std::string& text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString(text.c_str()));
        // The source text is the failure message, since a build that fails would otherwise show up
        // only as odd results later in the test. The shader is returned either way.
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << text;
        return shader;
    }
    Material* MakeMaterial(Shader* shader, const char* name = "M")
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(name);
        return material;
    }
    // Makes the given space the active one by way of the player settings. The settings object is a
    // stand-alone TextAsset: the reader ignores it and answers from s_Space, so only its presence
    // counts.
    void UseColorSpace(int space)
    {
        s_Space = space;
        if (m_Settings == nullptr)
            m_Settings = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        // The uninitialized space is produced by having no settings manager at all, not by a value
        // the reader returns.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings,
                               space == kUninitializedColorSpace ? nullptr : m_Settings);
        // Linear rendering is reported as supported, so the active space follows the requested
        // setting alone.
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return s_Space; });
        ASSERT_EQ(GetActiveColorSpace(), space);
    }
    static Vector4f SheetVector(Material& material, const char* name)
    {
        // Reads the sheet directly, not through the material's getters, so a converted colour is
        // seen as it will be applied. A missing name gives -99 in each component, which no test
        // expects, so the comparison fails instead of reading through null.
        const Vector4f* value = material.GetPropertySheet()->GetVector(ID(name));
        return value != nullptr ? *value : Vector4f(-99, -99, -99, -99);
    }

    // Static because the reader lambda captures nothing and so cannot reach the fixture.
    static inline int s_Space = kGammaColorSpace;
    Object* m_Settings = nullptr;
    // As members, the device and the maker exist before SetUp and are destroyed after TearDown, so
    // objects that go down with the object model still have their device.
    ShaderTestDevice device;
    Surfex::ScopedFakeProgramMaker maker;
};
} // namespace

TEST_F(MaterialTest, StoredFormWritesNamesInByteOrderAndReadsTheFirstOfDuplicates)
{
    // Registered in the reverse of their byte order, so ID order and name order differ.
    const ShaderPropertyNameID zeta = ID("_StoredZeta");
    const ShaderPropertyNameID alpha = ID("_StoredAlpha");
    // If the IDs ascended in the same order as the names, a writer sorting by ID would pass too,
    // so the opposite order is asserted.
    ASSERT_LT(zeta, alpha);
    Material* material = Material::CreateFromCode();
    material->SetName("Stored");
    material->SetCustomRenderQueue(2450);
    material->SetShaderKeywords({EngineString("B_KEY"), EngineString("A")});
    KavraPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[FastPropertyName{zeta}] = 1.5f;
    saved.m_Floats[FastPropertyName{alpha}] = -2.0f;
    saved.m_Colors[FastPropertyName{zeta}] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    saved.m_Colors[FastPropertyName{alpha}] = ColorRGBAf(1, 2, 3, 4);
    KavraTexEnv texEnv;
    texEnv.m_Scale = Vector2f(2, 3);
    texEnv.m_Offset = Vector2f(0.25f, 0.5f);
    saved.m_TexEnvs[FastPropertyName{zeta}] = texEnv;

    ByteWriter expected;
    expected.Text("Stored");
    // An object reference is stored as two integers; both are 0 when nothing is referenced.
    expected.Int(0); // m_Shader
    expected.Int(0);
    // The keyword count, then the names in the order they were set: "B_KEY" stays ahead of "A",
    // whereas the maps below are sorted by name.
    expected.Int(2);
    expected.Text("B_KEY");
    expected.Text("A");
    expected.Int(2450);
    expected.Int(1); // m_TexEnvs
    expected.Text("_StoredZeta");
    // The value of a texture entry: the two integers of an empty reference, then scale x and y,
    // then offset x and y.
    expected.Int(0);
    expected.Int(0);
    for (float value : {2.0f, 3.0f, 0.25f, 0.5f})
        expected.Float(value);
    expected.Int(2); // m_Floats: "_StoredAlpha" before "_StoredZeta"
    expected.Text("_StoredAlpha");
    expected.Float(-2.0f);
    expected.Text("_StoredZeta");
    expected.Float(1.5f);
    expected.Int(2); // m_Colors
    expected.Text("_StoredAlpha");
    for (float value : {1.0f, 2.0f, 3.0f, 4.0f})
        expected.Float(value);
    expected.Text("_StoredZeta");
    for (float value : {0.1f, 0.2f, 0.3f, 0.4f})
        expected.Float(value);

    const std::vector<uint8_t> written = objectmodeltest::WriteStoredForm(*material);
    EXPECT_EQ(written, expected.data);

    // Read back and written again: the same bytes.
    Material* copy = Material::CreateFromCode();
    // The returned size is the number of bytes consumed, so the reader must stop exactly at the
    // end.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, written), written.size());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), written);
    EXPECT_EQ(copy->GetShaderKeywords().size(), 2u);
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2450);

    // A map naming a property twice keeps the first value; a name never seen before is registered.
    ByteWriter duplicate;
    duplicate.Text("Twice");
    // Two integers for the empty shader reference, a keyword count of 0, a queue of -1, no
    // textures, and then three floats of which two share a name.
    duplicate.Int(0);
    duplicate.Int(0);
    duplicate.Int(0);
    duplicate.Int(-1);
    duplicate.Int(0);
    duplicate.Int(3);
    duplicate.Text("_StoredTwice");
    duplicate.Float(7.0f);
    duplicate.Text("_StoredFresh");
    duplicate.Float(9.0f);
    duplicate.Text("_StoredTwice");
    duplicate.Float(8.0f);
    // No colours. The count is still needed, as the reader expects each of the three maps.
    duplicate.Int(0);
    Material* twice = Material::CreateFromCode();
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*twice, duplicate.data), duplicate.data.size());
    // Three entries were read but two remain, and the value is 7, not 8: a later duplicate is read
    // past without overwriting.
    ASSERT_EQ(twice->GetSavedProperties().m_Floats.size(), 2u);
    EXPECT_EQ(*twice->GetSavedProperties().FindFloat(ID("_StoredTwice")), 7.0f);
    EXPECT_EQ(*twice->GetSavedProperties().FindFloat(ID("_StoredFresh")), 9.0f);
}

// Field names and types do not appear in the stored bytes, so the byte comparison above cannot
// notice a renamed or retyped field. This test pins them down.
TEST_F(MaterialTest, TypeTreeNamesTheSavedMapsAndTheirFields)
{
    Material* material = Material::CreateFromCode();
    TypeTreeNode root;
    GenerateTypeTree(*material, root, kTransferNone);
    EXPECT_STREQ(root.m_Type.c_str(), "Material");
    EXPECT_EQ(root.m_Version, 3);
    std::vector<std::string> fields;
    for (const TypeTreeNode& child : root.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_Shader:PPtr<Shader>", "m_ShaderKeywords:vector",
                                                "m_CustomRenderQueue:int", "m_SavedProperties:KavraPropertySheet"}));
    // A map appears as an Array whose data is a pair of first and second. The paths descend
    // through those levels, down to the string inside the property name and the fields of a
    // texture entry.
    const std::pair<const char*, const char*> nodes[] = {
        {"m_SavedProperties.m_TexEnvs", "map"},
        {"m_SavedProperties.m_TexEnvs.Array.data", "pair"},
        {"m_SavedProperties.m_TexEnvs.Array.data.first", "FastPropertyName"},
        {"m_SavedProperties.m_TexEnvs.Array.data.first.name", "string"},
        {"m_SavedProperties.m_TexEnvs.Array.data.second", "KavraTexEnv"},
        {"m_SavedProperties.m_TexEnvs.Array.data.second.m_Texture", "PPtr<Texture>"},
        {"m_SavedProperties.m_TexEnvs.Array.data.second.m_Scale", "Vector2f"},
        {"m_SavedProperties.m_TexEnvs.Array.data.second.m_Offset", "Vector2f"},
        {"m_SavedProperties.m_Floats.Array.data.second", "float"},
        {"m_SavedProperties.m_Colors.Array.data.second", "ColorRGBA"},
    };
    for (const auto& [path, type] : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
        // ASSERT, because the node is read on the next line and a wrong path gives null.
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), type) << path;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_SavedProperties")->m_Version, 2);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_SavedProperties.m_TexEnvs.Array.data.second.m_Scale")->m_MetaFlag &
                  0x200000u,
              0u);
}

TEST_F(MaterialTest, BuildingMergesOnlyMissingDefaultsAndNeverTheTextureCompanions)
{
    Shader* shader = MakeShader(LitShader());
    Material* material = Material::CreateFromCode();
    KavraPropertySheet& saved = material->GetSavedProperties();
    // Written into the saved set before there is a shader, as a load would leave it. The 0.25
    // differs from the shader's default of 0.75, so the check below can tell a kept value from a
    // merged one.
    saved.m_Floats[FastPropertyName{ID("_Shininess")}] = 0.25f;
    saved.m_Floats[FastPropertyName{ID("_NotDeclared")}] = 3.0f;
    // Setting the shader builds the properties: defaults for declared names missing from the saved
    // set are added to it, and the sheet is then filled from the saved values.
    material->SetShader(shader);

    EXPECT_EQ(*saved.FindFloat(ID("_Shininess")), 0.25f); // kept
    EXPECT_EQ(*saved.FindFloat(ID("_NotDeclared")), 3.0f); // kept, though the shader does not declare it
    ASSERT_NE(saved.FindColor(ID("_Color")), nullptr);
    EXPECT_EQ(saved.FindColor(ID("_Color"))->g, 0.5f);
    ASSERT_NE(saved.FindColor(ID("_Tint")), nullptr);
    ASSERT_NE(saved.FindTexEnv(ID("_MainTex")), nullptr);
    EXPECT_EQ(saved.FindTexEnv(ID("_MainTex"))->m_Scale.x, 1.0f);
    EXPECT_EQ(saved.FindColor(ID("_MainTex_ST")), nullptr);
    EXPECT_EQ(saved.FindColor(ID("_MainTex_TexelSize")), nullptr);
    // Exactly _Color and _Tint, as Vector properties share the colour map. The scale/offset and
    // texel size vectors exist only in the sheet; had one been merged, it would be stored with the
    // material.
    EXPECT_EQ(saved.m_Colors.size(), 2u);

    // The sheet took the saved values; the undeclared name stays out of it.
    EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.25f);
    EXPECT_FALSE(material->HasProperty(ID("_NotDeclared")));

    // Another shader declaring the undeclared name: the saved value applies; the first shader's values stay.
    Shader* other = MakeShader("Shader \"Test/Other\" { Properties { _NotDeclared (\"N\", Float) = 1 "
                               "_OtherOnly (\"O\", Float) = 4 } SubShader { Pass {" +
                               std::string(kProgram) + " } } }");
    // The shader's own default of 1 for _NotDeclared loses to the saved 3, while _OtherOnly has no
    // saved value and takes its default of 4. Values of the previous shader are not pruned, so
    // switching back finds them again.
    material->SetShader(other);
    EXPECT_EQ(material->GetFloat(ID("_NotDeclared")), 3.0f);
    EXPECT_EQ(*saved.FindFloat(ID("_OtherOnly")), 4.0f);
    EXPECT_EQ(*saved.FindFloat(ID("_Shininess")), 0.25f);
}

TEST_F(MaterialTest, SettersSaveOnlySavedNamesAndGettersHaveDefaults)
{
    Material* material = MakeMaterial(MakeShader(LitShader()));
    material->SetFloat(ID("_Shininess"), 0.5f);
    // No saved entry exists for this name, so the value reaches the sheet and nothing else. A
    // setter changes saved entries but does not create them.
    material->SetFloat(ID("_Transient"), 2.0f);
    EXPECT_EQ(*material->GetSavedProperties().FindFloat(ID("_Shininess")), 0.5f);
    EXPECT_EQ(material->GetSavedProperties().FindFloat(ID("_Transient")), nullptr);
    EXPECT_EQ(material->GetFloat(ID("_Transient")), 2.0f);
    material->SetTextureScale(ID("_MainTex"), Vector2f(2, 4));
    // The components follow the layout of the _ST vector: scale x, scale y, offset x, offset y.
    // Index 3 is therefore offset y and is found again in w.
    material->SetTextureScaleOffsetComponent(ID("_MainTex"), 3, 0.75f);
    EXPECT_EQ(material->GetSavedProperties().FindTexEnv(ID("_MainTex"))->m_Scale.y, 4.0f);
    EXPECT_EQ(material->GetSavedProperties().FindTexEnv(ID("_MainTex"))->m_Offset.y, 0.75f);
    EXPECT_EQ(material->GetTextureScale(ID("_MainTex")).x, 2.0f);
    EXPECT_EQ(SheetVector(*material, "_MainTex_ST").w, 0.75f);

    // The unsaved name is gone after a rebuild.
    material->BuildProperties();
    EXPECT_EQ(material->GetFloat(ID("_Transient")), 0.0f);
    EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.5f);

    // Defaults of absent names.
    const ColorRGBAf none = material->GetColor(ID("_Absent"));
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f);
    EXPECT_EQ(material->GetFloat(ID("_Absent")), 0.0f);
    EXPECT_EQ(material->GetTexture(ID("_Absent")), nullptr);
    // An absent texture property reports a scale of 1, which leaves coordinates as they are, while
    // the other getters fall back to zero or null.
    EXPECT_EQ(material->GetTextureScale(ID("_Absent")).x, 1.0f);
    EXPECT_EQ(material->GetTextureScale(ID("_Absent")).y, 1.0f);

    // Render queue: 0 is a queue; negative gives the shader's.
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(material->GetRenderQueue(), 0);
    material->SetCustomRenderQueue(-5);
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    EXPECT_EQ(material->GetPassCount(), 1);
}

TEST_F(MaterialTest, ColoursAreConvertedOnlyForColourPropertiesInLinearSpace)
{
    Shader* shader = MakeShader(LitShader());
    // About 0.214, checked at the end of the test, so a conversion that returned its input could
    // not pass unnoticed.
    const float half = GammaToLinearSpace(0.5f);
    for (int space : {kUninitializedColorSpace, kGammaColorSpace, kLinearColorSpace})
    {
        UseColorSpace(space);
        const bool linear = space == kLinearColorSpace;
        // A new material for each space, because the sheet holds values converted when they were
        // set and does not follow a later change of space.
        Material* material = MakeMaterial(shader);
        // Blue is above 1 to reach the part of the curve for bright values, and alpha is 0.5 so
        // that converting it by mistake would show.
        material->SetColor(ID("_Color"), ColorRGBAf(0.5f, 0.5f, 2.0f, 0.5f));
        material->SetColor(ID("_Tint"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));

        // The saved set keeps the colour as it was given, in gamma space, whatever space is
        // active. A stored material therefore does not depend on the project's setting.
        const ColorRGBAf saved = *material->GetSavedProperties().FindColor(ID("_Color"));
        EXPECT_EQ(saved.r, 0.5f) << space;
        EXPECT_EQ(saved.b, 2.0f) << space;
        const Vector4f sheet = SheetVector(*material, "_Color");
        EXPECT_EQ(sheet.x, linear ? half : 0.5f) << space;
        // Above 1 a plain power of 2.4 is expected: 2 becomes about 5.28 in the sheet.
        EXPECT_EQ(sheet.z, linear ? std::pow(2.0f, 2.4f) : 2.0f) << space;
        EXPECT_EQ(sheet.w, 0.5f) << space; // alpha never
        EXPECT_EQ(SheetVector(*material, "_Tint").x, 0.5f) << space; // not a colour property
        // The getter hands back gamma values. In linear space they have been converted there and
        // back, hence the tolerance; alpha was not converted and is compared exactly.
        const ColorRGBAf back = material->GetColor(ID("_Color"));
        EXPECT_NEAR(back.r, 0.5f, 1e-4f) << space;
        EXPECT_NEAR(back.b, 2.0f, 1e-3f) << space;
        EXPECT_EQ(back.a, 0.5f) << space;

        // One component, alpha included, is converted.
        material->SetColorComponent(ID("_Color"), 3, 0.5f);
        // Here the single-component setter differs from SetColor: in linear space alpha 0.5
        // becomes about 0.214 in the sheet, where SetColor left it at 0.5. The saved alpha is 0.5
        // in both cases.
        EXPECT_EQ(SheetVector(*material, "_Color").w, linear ? half : 0.5f) << space;
        EXPECT_EQ(material->GetSavedProperties().FindColor(ID("_Color"))->a, 0.5f) << space;
        material->SetColorComponent(ID("_Color"), 4, 9.0f); // ignored
        EXPECT_EQ(material->GetSavedProperties().FindColor(ID("_Color"))->a, 0.5f) << space;

        // A rebuild applies the saved gamma colour the same way.
        material->SetColor(ID("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        // Loading rebuilds the sheet from the saved colour and goes the way of SetColor: the
        // colour channels are converted and alpha is left alone.
        material->OnAfterLoad(0);
        EXPECT_EQ(SheetVector(*material, "_Color").y, linear ? half : 0.5f) << space;
        EXPECT_EQ(SheetVector(*material, "_Color").w, 0.5f) << space;
    }
    EXPECT_NEAR(half, 0.214f, 1e-3f);
}

TEST_F(MaterialTest, SetPassAddsTheKeywordsForTheCallAndRestoresThemAlsoOnUnwind)
{
    Shader* shader = MakeShader(LitShader());
    Material* material = MakeMaterial(shader);
    material->EnableKeyword(EngineString("MATERIAL_KEYWORD"));
    const ShaderKeywordSet materialSet = material->GetShaderKeywordSet();
    ASSERT_NE(materialSet, 0u);
    // A global keyword that differs from the material's, so the union during the call can be told
    // from either set alone.
    const ShaderKeywordSet global = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    GetGlobalShaderKeywords() = global;

    // Forgets the calls made while shader and material were built, so the counts below belong to
    // this SetPass.
    device.ClearCalls();
    const VertexChannelBindings* chosen = material->SetPass(0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(CountCalls(device, "SetFFLighting"), 1u);
    // The keyword variant ("normal") was chosen: the material's keywords were in the set.
    EXPECT_EQ(chosen->GetSourceMask() & 2u, 2u);
    // The call must leave the global set as it found it; leftover bits would select the wrong
    // variants for the next material drawn.
    EXPECT_EQ(GetGlobalShaderKeywords(), global);
    EXPECT_GT(device.GetCalls().size(), 0u);

    // Without the keyword the plain variant.
    Material* plain = MakeMaterial(shader);
    chosen = plain->SetPass(0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetSourceMask() & 2u, 0u);

    // A device that throws while the pass is applied: the global set is put back all the same.
    class ThrowingDevice : public ShaderTestDevice
    {
    public:
        // Applying a pass makes exactly one SetFFLighting call, as counted above, so throwing here
        // stops the work midway, with the material's keywords added.
        void SetFFLighting(bool, bool, int) override
        {
            seen = GetGlobalShaderKeywords();
            throw std::runtime_error("device lost");
        }
        ShaderKeywordSet seen = 0;
    };
    // Nothing hands this device to the material: constructing it is enough for the following
    // SetPass calls to reach it.
    ThrowingDevice throwing;
    EXPECT_THROW(material->SetPass(0), std::runtime_error);
    // Taken at the moment of the throw, this shows that the keywords really were added. Without
    // it, the restore check below would also pass if SetPass had never touched the global set.
    EXPECT_EQ(throwing.seen, global | materialSet);
    EXPECT_EQ(GetGlobalShaderKeywords(), global);
    // The variant with an explicit shader has to put the set back in the same way. A restore
    // written as a plain statement after the device call would be jumped over by the exception.
    EXPECT_THROW(material->SetPassWithShader(0, shader, 0), std::runtime_error);
    EXPECT_EQ(GetGlobalShaderKeywords(), global);
}

TEST_F(MaterialTest, KeywordsPastTheRegistryGetNoBit)
{
    Material* material = Material::CreateFromCode();
    // 19 built-ins: 45 more fill the 64 indices.
    std::vector<EngineString> names;
    // 64 - 19 = 45 names, which take indices 19 to 63.
    for (int i = 0; i < kMaxShaderKeywords - kBuiltinShaderKeywordCount; ++i)
        names.push_back(EngineString(("FILL_" + std::to_string(i)).c_str()));
    material->SetShaderKeywords(names);
    // All bits from 19 up to 63, and none of the built-in ones below.
    EXPECT_EQ(material->GetShaderKeywordSet(), ~ShaderKeywordSet(0) << kBuiltinShaderKeywordCount);

    ScopedLogCapture log;
    material->SetShaderKeywords({EngineString("ONE_TOO_MANY")});
    // A full registry answers with the limit, 64, which is no valid index. Shifting 1 by 64 is
    // undefined in C++ and on common processors gives 1, the bit of "SPOT", so the set must leave
    // such a name out before shifting.
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), kMaxShaderKeywords);
    EXPECT_EQ(material->GetShaderKeywordSet(), 0u); // not bit 0 ("SPOT")
    material->EnableKeyword(EngineString("SPOT"));
    EXPECT_EQ(material->GetShaderKeywordSet(), 1u);
    // Already present: nothing changes.
    material->EnableKeyword(EngineString("SPOT"));
    // The name without a bit still counts as one of the material's keywords, next to a single
    // "SPOT". The list and the bit set can differ in this way.
    EXPECT_EQ(material->GetShaderKeywords().size(), 2u);
}

TEST_F(MaterialTest, StateHashFollowsTheStatePropertiesAndMakesStateObjectsPerKey)
{
    const ShaderPropertyNameID cutoff = ID("_Cutoff");
    // The culling mode is the one device state that names a property.
    Shader* shader =
        MakeShader("Shader \"Test/Cut\" { Properties { _Cutoff (\"C\", Float) = 0.5 _Other (\"O\", "
                   "Float) = 1 } SubShader { Pass { Cull [_Cutoff]" +
                   std::string(kProgram) + " } } }");
    const Surfex::PassState* state = Surfex::FirstPass(*shader->GetRuntimeShader()).GetState();
    Material* material = MakeMaterial(shader);
    const uint32_t first = material->GetStateHash();
    EXPECT_NE(first, 0u);
    // The key of the device state made last. Asking for a material's state hash can append a state
    // to the shared pass, so the list is read afresh at each call.
    auto lastKey = [state] { return uint32_t(state->GetDeviceStatesAt(state->GetDeviceStateCount() - 1).key); };
    // Makes sure the last entry is not the only one the pass has, so the key compared below was
    // made for this material.
    ASSERT_GT(state->GetDeviceStateCount(), 1u);
    EXPECT_EQ(lastKey(), first);

    const size_t made = state->GetDeviceStateCount();
    // A value the pass state does not refer to must not change the hash, or each such edit would
    // create another device state.
    material->SetFloat(ID("_Other"), 7.0f); // not a state property
    EXPECT_EQ(material->GetStateHash(), first);
    EXPECT_EQ(state->GetDeviceStateCount(), made);

    material->SetFloat(cutoff, 0.25f);
    const uint32_t second = material->GetStateHash();
    EXPECT_NE(second, first);
    EXPECT_EQ(lastKey(), second);
    material->SetFloat(cutoff, 0.5f);
    // Going back to 0.5 gives the first hash again: it depends on the current values, not on the
    // order of changes.
    EXPECT_EQ(material->GetStateHash(), first);

    // The state key reaches the pass.
    device.ClearCalls();
    material->SetPass(0);
    EXPECT_EQ(CountCalls(device, "SetFFLighting"), 1u);

    // No state properties: 0.
    Material* plain = MakeMaterial(MakeShader(LitShader("Test/Plain")));
    // A hash of 0 stands for "no state depends on properties", which is why the first check in
    // this test expects a value other than 0.
    EXPECT_EQ(plain->GetStateHash(), 0u);
}

TEST_F(MaterialTest, ShadowHashesComeFromTheShadowPassesAndFollowTheirProperties)
{
    // The shadow caster pass has a vertex program that uses _V0, and nothing in the shader uses
    // _Unused. There is no collector pass, so its hash must stay 0.
    Shader* shader = MakeShader(
        "Shader \"Test/Shadow\" { Properties { _V0 (\"V\", Vector) = (1, 2, 3, 4) _Unused (\"U\", Float) = 1 }"
        " SubShader { Pass {" +
        std::string(kProgram) +
        " } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram \"gles \" { \"!!GLES "
        "vectors:1\" } } Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    ASSERT_NE(shader->GetShaderShadowCasterPass(), nullptr);
    Material* material = MakeMaterial(shader);
    const uint32_t caster = material->GetShadowCasterHash();
    EXPECT_NE(caster, 0u);
    EXPECT_EQ(material->GetShadowCollectorHash(), 0u);

    material->SetFloat(ID("_Unused"), 5.0f);
    EXPECT_EQ(material->GetShadowCasterHash(), caster);
    // Vector properties are set through SetColor. This one feeds the caster's program, so the hash
    // has to change with it; otherwise a cached shadow state would be used with outdated values.
    material->SetColor(ID("_V0"), ColorRGBAf(9, 9, 9, 9));
    EXPECT_NE(material->GetShadowCasterHash(), caster);

    // The keyword set is part of the key.
    const uint32_t before = material->GetShadowCasterHash();
    // The caster pass has no variant for this keyword, yet the hash changes, so the set itself
    // goes into the key, not the variant it selects.
    material->EnableKeyword(EngineString("MATERIAL_KEYWORD"));
    EXPECT_NE(material->GetShadowCasterHash(), before);
    EXPECT_NE(material->SetShadowCasterPass(0), nullptr);
    // A pass the shader does not have is reported as null, matching the collector hash of 0.
    EXPECT_EQ(material->SetShadowCollectorPass(0), nullptr);
}

TEST_F(MaterialTest, InstancesCopySheetKeywordsAndHashesAndBelongToTheirOwner)
{
    Shader* shader = MakeShader(LitShader());
    Material* source = MakeMaterial(shader, "Car Paint");
    source->SetCustomRenderQueue(3000);
    source->EnableKeyword(EngineString("MATERIAL_KEYWORD"));
    source->SetFloat(ID("_Shininess"), 0.125f);
    // Not a saved name, so it exists in the sheet alone. An instance rebuilt from the saved set
    // would lose it, which makes it the proof that the sheet is copied.
    source->SetFloat(ID("_SheetOnly"), 6.0f);
    // The owner can be any object; a TextAsset serves because only its instance ID is compared.
    Object* owner = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);

    Material* instance = Material::GetInstantiatedMaterial(source, owner, false);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance, source);
    EXPECT_STREQ(instance->GetName(), "Car Paint (Instance)");
    EXPECT_EQ(instance->GetOwnerInstanceID(), owner->GetInstanceID());
    EXPECT_EQ(instance->GetShaderPPtr(), source->GetShaderPPtr());
    EXPECT_EQ(instance->GetCustomRenderQueue(), 3000);
    EXPECT_EQ(instance->GetShaderKeywords(), source->GetShaderKeywords());
    EXPECT_EQ(instance->GetShaderKeywordSet(), source->GetShaderKeywordSet());
    EXPECT_EQ(instance->GetShadowCasterHash(), source->GetShadowCasterHash());
    EXPECT_EQ(instance->GetStateHash(), source->GetStateHash());
    EXPECT_EQ(*instance->GetSavedProperties().FindFloat(ID("_Shininess")), 0.125f);
    ASSERT_NE(instance->GetPropertySheetIfBuilt(), nullptr);
    EXPECT_NE(instance->GetPropertySheetIfBuilt(), source->GetPropertySheetIfBuilt());
    // The copied sheet must point to the instance, since texture notices travel through the sheet
    // to its owner. If it kept the source as owner, the wrong material would be marked changed.
    EXPECT_EQ(instance->GetPropertySheetIfBuilt()->GetOwner(), instance);
    EXPECT_EQ(instance->GetFloat(ID("_SheetOnly")), 6.0f); // the sheet itself was copied

    // Changing the instance leaves the source alone.
    instance->SetFloat(ID("_Shininess"), 0.875f);
    EXPECT_EQ(source->GetFloat(ID("_Shininess")), 0.125f);

    // The same owner gets the same instance; another owner an instance of the instance.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, owner, false), instance);
    Object* second = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    // A different owner must not share the instance, so a copy of it is made and the suffix is
    // added a second time.
    Material* again = Material::GetInstantiatedMaterial(instance, second, false);
    EXPECT_STREQ(again->GetName(), "Car Paint (Instance) (Instance)");
    // A shared material and a null owner: the material itself.
    EXPECT_EQ(Material::GetInstantiatedMaterial(source, nullptr, false), source);
}

TEST_F(MaterialTest, DefaultAndPlaceholderMaterials)
{
    auto* mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
    // The mapper has to be in the manager context and know "Diffuse" before the first request,
    // because the default material's shader comes from there.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader* diffuse = MakeShader(LitShader("Diffuse"));
    mapper->AddShader(diffuse->GetInstanceID(), "Diffuse");

    Material* defaultMaterial = Material::GetDefaultMaterial();
    ASSERT_NE(defaultMaterial, nullptr);
    EXPECT_EQ(defaultMaterial->GetShaderPPtr().GetInstanceID(), diffuse->GetInstanceID());
    EXPECT_EQ(defaultMaterial->GetHideFlags(), Material::kHideAndDontSave);
    EXPECT_STREQ(defaultMaterial->GetName(), "Diffuse");
    // The second request returns the same object, so the material is made once and kept.
    EXPECT_EQ(Material::GetDefaultMaterial(), defaultMaterial);

    // A null material instantiates the default material.
    Object* owner = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    Material* instance = Material::GetInstantiatedMaterial(nullptr, owner, true);
    EXPECT_STREQ(instance->GetName(), "Diffuse (Instance)");

    // Destroyed: made again.
    const int oldID = defaultMaterial->GetInstanceID();
    DestroySingleObject(defaultMaterial);
    Material* remade = Material::GetDefaultMaterial();
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade->GetInstanceID(), oldID);

    Material* placeholder = Material::GetPlaceholderMaterial();
    ASSERT_NE(placeholder, nullptr);
    // The placeholder has no shader reference at all, unlike the default material, so it can be
    // made without a mapper entry.
    EXPECT_EQ(placeholder->GetShaderPPtr().GetInstanceID(), 0);
    EXPECT_EQ(placeholder->GetHideFlags(), Material::kHideAndDontSave);
    EXPECT_EQ(Material::GetPlaceholderMaterial(), placeholder);
}

TEST_F(MaterialTest, AnUnresolvableShaderLeavesTheHashesAtZeroAndNothingDereferenced)
{
    // No built-in error shader in this test: nothing can stand in.
    Shader* shader = MakeShader(LitShader());
    const int shaderID = shader->GetInstanceID();
    // Only the ID remains, so the stored form below refers to an object that no longer exists.
    DestroySingleObject(shader);
    Material* material = Material::CreateFromCode();
    ByteWriter stored;
    stored.Text("Lost");
    stored.Int(shaderID);
    stored.Int(0);
    // The rest of the form: no keywords, a queue of -1 at i == 1, and empty texture, float and
    // colour maps.
    for (int i = 0; i < 5; ++i)
        stored.Int(i == 1 ? -1 : 0);
    ASSERT_EQ(objectmodeltest::ReadStoredForm(*material, stored.data), stored.data.size());
    material->OnAfterLoad(0);
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(material->GetShadowCasterHash(), 0u);
    EXPECT_EQ(material->GetShadowCollectorHash(), 0u);
    EXPECT_EQ(material->GetStateHash(), 0u);
    // The rest holds only without an error shader. With one, the material would get a sheet and
    // passes from it.
    if (Shader::GetErrorShader() == nullptr)
    {
        EXPECT_EQ(material->GetPropertySheet(), nullptr);
        EXPECT_EQ(material->SetPass(0), nullptr);
        EXPECT_EQ(material->SetShadowCasterPass(0), nullptr);
        EXPECT_EQ(material->GetPassCount(), 0);
        // Without a shader to ask, the queue falls back to the same 2000 that a shader without a
        // queue gives.
        EXPECT_EQ(material->GetRenderQueue(), 2000);
        EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.0f);
        material->SetFloat(ID("_Shininess"), 1.0f); // no sheet: nothing to set, nothing fails
        material->SetTexture(ID("_MainTex"), nullptr);
        EXPECT_EQ(material->GetTag("RenderType", false, "none"), EngineString("none"));
    }
    // Written again it keeps the reference as stored.
    const std::vector<uint8_t> written = objectmodeltest::WriteStoredForm(*material);
    int32_t storedShader = 0;
    // "Lost" takes 4 bytes of length and 4 characters with no padding, so the shader reference
    // starts at byte 8. The original ID is still there although GetShader falls back to the error
    // shader, so saving a material does not lose a reference that may resolve later.
    std::memcpy(&storedShader, written.data() + 8, 4);
    EXPECT_EQ(storedShader, shaderID);
}

TEST_F(MaterialTest, SetShaderNullKeepsTheSheetAndTheSavedValues)
{
    Shader* shader = MakeShader(LitShader());
    Material* material = MakeMaterial(shader);
    material->SetFloat(ID("_Shininess"), 0.3f);
    Surfex::PropertySheet* sheet = material->GetPropertySheetIfBuilt();
    const uint32_t hash = material->GetStateHash();
    // Only the reference is cleared. No rebuild follows, so the sheet is the same object, compared
    // by address, and the values and state hash stay readable.
    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), 0);
    EXPECT_EQ(material->GetPropertySheetIfBuilt(), sheet);
    EXPECT_EQ(material->GetStateHash(), hash);
    EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.3f);
    EXPECT_EQ(*material->GetSavedProperties().FindFloat(ID("_Shininess")), 0.3f);
}

TEST_F(MaterialTest, ResetKeepsShaderAndKeywordsAndRefillsTheDefaultsOnly)
{
    Shader* shader = MakeShader(LitShader());
    Material* material = MakeMaterial(shader);
    material->EnableKeyword(EngineString("MATERIAL_KEYWORD"));
    material->SetCustomRenderQueue(10);
    material->SetFloat(ID("_Shininess"), 0.1f);
    // Put straight into the saved set, because SetFloat would not create an entry for an
    // undeclared name.
    material->GetSavedProperties().m_Floats[FastPropertyName{ID("_Stray")}] = 1.0f;
    // Empties the saved set and merges the shader's defaults again: _Shininess returns to 0.75,
    // _Stray has no default and disappears, and the queue goes back to -1, "use the shader's".
    // Shader and keywords are what Reset keeps.
    material->Reset();
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), shader->GetInstanceID());
    EXPECT_EQ(material->GetShaderKeywords().size(), 1u);
    EXPECT_NE(material->GetShaderKeywordSet(), 0u);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(*material->GetSavedProperties().FindFloat(ID("_Shininess")), 0.75f);
    EXPECT_EQ(material->GetSavedProperties().FindFloat(ID("_Stray")), nullptr);
}

TEST_F(MaterialTest, SavedTexturesThatDoNotResolveApplyAsNoTexture)
{
    Shader* shader = MakeShader(LitShader());
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitImages(8, 4, kTexFormatRGBA32, 0, 1));
    Material* material = MakeMaterial(shader);
    material->SetTexture(ID("_MainTex"), texture);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), texture);
    EXPECT_EQ(material->GetPropertySheet()->FindTexEnv(ID("_MainTex"))->GetTexture(), texture);
    // The z component carries the width, 8. The image is 8 x 4 so that width and height cannot be
    // confused.
    EXPECT_EQ(SheetVector(*material, "_MainTex_TexelSize").z, 8.0f);

    // The texture goes away: the saved reference stays, resolves to nothing and is applied as no texture.
    const int textureID = texture->GetInstanceID();
    // Set before the texture is destroyed, to show that the offset outlives it: it is read back
    // from the rebuilt sheet below.
    material->SetTextureOffset(ID("_MainTex"), Vector2f(0.5f, 0.25f));
    DestroySingleObject(texture);
    material->BuildProperties();
    // The saved reference keeps the dead ID, so the texture would be found again if an object with
    // that ID came back.
    EXPECT_EQ(material->GetSavedProperties().FindTexEnv(ID("_MainTex"))->m_Texture.GetInstanceID(), textureID);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), nullptr);
    const Surfex::TexEnv* record = material->GetPropertySheet()->FindTexEnv(ID("_MainTex"));
    // The record stays in the sheet with a null texture and is not dropped.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTexture(), nullptr);
    EXPECT_EQ(SheetVector(*material, "_MainTex_ST").z, 0.5f);

    // A reference to an object of another class: null as well (with the reference error).
    Material* other = MakeMaterial(shader);
    // This ID does resolve, but to a Material. Using it as a Texture unchecked would read the
    // wrong type, so the class is compared and the result is null.
    material->GetSavedProperties().FindTexEnv(ID("_MainTex"))->m_Texture.SetInstanceID(other->GetInstanceID());
    ScopedLogCapture log;
    material->BuildProperties();
    EXPECT_EQ(material->GetPropertySheet()->FindTexEnv(ID("_MainTex"))->GetTexture(), nullptr);
}

TEST_F(MaterialTest, TextureNoticesThroughTheSheetMarkThePropertiesChanged)
{
    Shader* shader = MakeShader(LitShader());
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitImages(8, 8, kTexFormatRGBA32, 0, 1));
    Material* material = MakeMaterial(shader);
    material->SetTexture(ID("_MainTex"), texture);
    // Applying a pass clears the changed mark, which gives the checks below a known start.
    material->SetPass(0);
    EXPECT_FALSE(material->ArePropertiesChanged());
    texture->SetUVScale(0.5f, 0.5f);
    // The notice reaches the material indirectly: the texture tells the sheets that use it, and
    // the sheet tells its owner.
    texture->NotifyUVScaleChanged();
    EXPECT_TRUE(material->ArePropertiesChanged());
    material->SetPass(0);
    EXPECT_FALSE(material->ArePropertiesChanged());
    // The shader does not declare _Data; setting it marks the material all the same.
    material->SetBuffer(ID("_Data"), 77);
    EXPECT_TRUE(material->ArePropertiesChanged());
    Material::ClearAllCachedPasses();
    EXPECT_FALSE(material->ArePropertiesChanged());
}

TEST_F(MaterialTest, CopiesOfMaterials)
{
    Shader* shader = MakeShader(LitShader());
    Material* source = MakeMaterial(shader, "Source");
    source->EnableKeyword(EngineString("MATERIAL_KEYWORD"));
    source->SetCustomRenderQueue(2500);
    source->SetFloat(ID("_Shininess"), 0.2f);
    // Name, shader and values are taken over, while keywords and the custom queue start out empty
    // and at -1. GetInstantiatedMaterial differs, as it keeps both.
    Material* copy = Material::CreateMaterialCopy(*source, 0);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetShaderPPtr(), source->GetShaderPPtr());
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);
    EXPECT_EQ(copy->GetFloat(ID("_Shininess")), 0.2f);

    Material* target = MakeMaterial(MakeShader(LitShader("Test/Target")));
    source->SetFloat(ID("_SheetOnly"), 3.0f);
    // Replaces the target's sheet and saved values but leaves its shader alone. _SheetOnly arrives
    // too, so the sheet itself is copied and then owned by the target.
    target->CopyPropertiesFrom(*source);
    EXPECT_EQ(target->GetFloat(ID("_SheetOnly")), 3.0f);
    EXPECT_EQ(*target->GetSavedProperties().FindFloat(ID("_Shininess")), 0.2f);
    EXPECT_NE(target->GetShaderPPtr(), source->GetShaderPPtr());
    EXPECT_EQ(target->GetPropertySheetIfBuilt()->GetOwner(), target);
    EXPECT_GT(target->GetMemoryFootprint(), 0);
}

namespace
{
// The state a search of the object registry by class would find: every registered material, with its flag.
std::vector<std::pair<Material*, bool>> RegisteredMaterialsChanged()
{
    // Searches the object registry, not the list the clear works from, so a material missing from
    // that list would still be found with its mark set.
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::Material, &found, true);
    std::vector<std::pair<Material*, bool>> out;
    for (Object* object : found)
        out.emplace_back(static_cast<Material*>(object), static_cast<Material*>(object)->ArePropertiesChanged());
    return out;
}

// One row of the table of changes. The apply member is a plain function pointer, so the lambdas
// cannot capture and receive what they need as arguments.
struct CachedPassChange
{
    const char* what;
    void (*apply)(Material& material, Material& other, Texture2D& texture);
    // Decides both expectations in the loop: whether the changed material is marked, and whether
    // any material is held for the next clear.
    bool leavesStateCached = true; // false: the change clears the state itself
};

// Covers direct setters, the notice from outside, and the releases and rebuilds of the sheet. A
// new way of changing a material's properties belongs here, as one that failed to register with
// the clear would keep stale state.
const CachedPassChange kCachedPassChanges[] = {
    {"a float", [](Material& m, Material&, Texture2D&) { m.SetFloat(ID("_Shininess"), 0.5f); }},
    {"a colour", [](Material& m, Material&, Texture2D&) { m.SetColor(ID("_Color"), ColorRGBAf(0, 1, 0, 1)); }},
    {"a colour component", [](Material& m, Material&, Texture2D&) { m.SetColorComponent(ID("_Color"), 2, 0.5f); }},
    {"a matrix",
     [](Material& m, Material&, Texture2D&)
     {
         const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         m.SetMatrix(ID("_Frame"), identity);
     }},
    {"a texture", [](Material& m, Material&, Texture2D& t) { m.SetTexture(ID("_MainTex"), &t); }},
    {"a texture offset", [](Material& m, Material&, Texture2D&) { m.SetTextureOffset(ID("_MainTex"), {0.5f, 0}); }},
    {"a buffer", [](Material& m, Material&, Texture2D&) { m.SetBuffer(ID("_Data"), 77); }},
    {"the texture's notice through the sheet",
     [](Material&, Material&, Texture2D& t)
     {
         t.SetUVScale(0.5f, 0.25f);
         t.NotifyUVScaleChanged();
     }},
    {"the sheet released", [](Material& m, Material&, Texture2D&) { m.ReleasePropertySheet(); }},
    {"the sheet rebuilt", [](Material& m, Material&, Texture2D&) { m.BuildProperties(); }},
    {"the shader set again", [](Material& m, Material&, Texture2D&) { m.SetShader(m.GetShader()); }, false},
    {"properties copied", [](Material& m, Material& other, Texture2D&) { m.CopyPropertiesFrom(other); }},
    {"loaded again", [](Material& m, Material&, Texture2D&) { m.OnAfterLoad(0); }},
};
} // namespace

// The per-render clear (Shader::ReleasePendingShaders) visits only the materials that took cached pass state
// since their last clear; what it leaves is what clearing every registered material left: no material with
// its properties changed, each other value as it was.
TEST_F(MaterialTest, ThePerRenderClearLeavesEveryMaterialClearedWhateverChangedIt)
{
    Shader* shader = MakeShader(LitShader());
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitImages(8, 8, kTexFormatRGBA32, 0, 1));
    for (const CachedPassChange& change : kCachedPassChanges)
    {
        // Names the row in failure messages, since every row runs the same checks.
        SCOPED_TRACE(change.what);
        Material* changed = MakeMaterial(shader, "Changed");
        Material* other = MakeMaterial(shader, "Other");
        Material* quiet = MakeMaterial(shader, "Quiet");
        // The quiet material has no texture and hears nothing of the texture's notices.
        for (Material* material : {changed, other})
            material->SetTexture(ID("_MainTex"), texture);
        for (Material* material : {changed, other, quiet})
            material->SetPass(0); // the pass clears a changed material's state
        // The pass takes a material off the list as well as clearing its mark, so each row starts
        // from an empty list.
        ASSERT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);

        change.apply(*changed, *other, *texture);
        EXPECT_EQ(changed->ArePropertiesChanged(), change.leavesStateCached);
        EXPECT_FALSE(quiet->ArePropertiesChanged());
        // At least one rather than exactly one: the other material uses the same texture, so a
        // notice from it marks both.
        EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses() >= 1u, change.leavesStateCached);
        // Read after the change and before the clear, so the comparisons below show that the clear
        // itself alters neither hash nor sheet.
        const uint32_t stateHash = changed->GetStateHash();
        const Surfex::PropertySheet* sheet = changed->GetPropertySheetIfBuilt();

        Material::ClearAllCachedPasses();
        for (const auto& [material, isChanged] : RegisteredMaterialsChanged())
            EXPECT_FALSE(isChanged) << material->GetName();
        EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);
        EXPECT_EQ(changed->GetStateHash(), stateHash);
        EXPECT_EQ(changed->GetPropertySheetIfBuilt(), sheet);
        // The next change is seen again, and a pass clears it as before.
        changed->SetFloat(ID("_Shininess"), 0.25f);
        // A cleared material must be able to join the list again. If it still counted as listed,
        // this change would be missed by the next clear.
        EXPECT_TRUE(changed->ArePropertiesChanged());
        changed->SetPass(0);
        EXPECT_FALSE(changed->ArePropertiesChanged());
        EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);
        // The rows share the shader and the texture but not materials, so no earlier material
        // hears the next row's notices.
        for (Material* material : {changed, other, quiet})
            DestroySingleObject(material);
    }
}

TEST_F(MaterialTest, MaterialsMadeAndDestroyedBetweenRendersLeaveNothingBehindInThePerRenderClear)
{
    Shader* shader = MakeShader(LitShader());
    // Empties the list first, so the counts below are those of this test's materials.
    Material::ClearAllCachedPasses();
    std::vector<Material*> materials;
    for (int i = 0; i < 5; ++i)
        materials.push_back(MakeMaterial(shader)); // a new sheet marks the properties changed
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 5u);
    // Destroyed first, in the middle and last of the list: the others keep their places.
    for (size_t index : {size_t(0), size_t(2), size_t(4)})
        DestroySingleObject(materials[index]);
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 2u);
    Material* late = MakeMaterial(shader, "Late");
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 3u);
    Material::ClearAllCachedPasses();
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);
    // The two survivors and the late one were all reached, so removing the others did not lose or
    // skip an entry.
    for (Material* material : {materials[1], materials[3], late})
        EXPECT_FALSE(material->ArePropertiesChanged());

    // A material destroyed while its sheet lives on elsewhere: the sheet's later texture notices no longer
    // reach it.
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitImages(8, 8, kTexFormatRGBA32, 0, 1));
    late->SetTexture(ID("_MainTex"), texture);
    Surfex::PropertySheet* kept = late->GetPropertySheetIfBuilt();
    // The extra reference keeps the sheet alive after its material is gone; the Release at the end
    // of this part balances it.
    kept->AddRef();
    DestroySingleObject(late);
    // A destroyed material has to detach itself from its sheet, since the notice below would
    // otherwise follow a dangling owner pointer.
    EXPECT_EQ(kept->GetOwner(), nullptr);
    const uint32_t before = kept->GetTexEnvChangeCount();
    texture->SetUVScale(0.5f, 0.5f);
    texture->NotifyUVScaleChanged();
    // The sheet still listens to the texture and counts the notice, yet with no owner there is
    // nothing to mark, so the list stays empty.
    EXPECT_EQ(kept->GetTexEnvChangeCount(), before + 1);
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);
    kept->Release();

    // A material not in the object registry (still being read elsewhere) is left as a search of the registry
    // would leave it, and cleared once it is registered.
    constexpr int kUnregisteredID = 7002;
    // Created the way a loading thread does it, with an explicit ID. The object is not in the
    // registry until RegisterLoadedObject is called below.
    auto* reading = static_cast<Material*>(
        Object::CreateByClassID(ClassID::Material, kUnregisteredID, kMemBaseObject, kCreateObjectFromNonMainThread));
    ASSERT_NE(reading, nullptr);
    reading->SetShader(shader);
    reading->SetFloat(ID("_Shininess"), 0.5f);
    ASSERT_TRUE(reading->ArePropertiesChanged());
    Material::ClearAllCachedPasses();
    // The clear passes over an unregistered material but keeps it on the list. Dropping the entry
    // would leave the mark set for good, since no later clear would visit it.
    EXPECT_TRUE(reading->ArePropertiesChanged());
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 1u);
    ASSERT_TRUE(Object::RegisterLoadedObject(reading));
    // Now that it is registered, the entry kept from before is enough for the clear to reach it,
    // without any further change to the material.
    Material::ClearAllCachedPasses();
    EXPECT_FALSE(reading->ArePropertiesChanged());
    EXPECT_EQ(Material::CountMaterialsHoldingCachedPasses(), 0u);
}
