// The car materials and environment maps: the environment textures into the shared scene materials, the
// current texture falling back to the default, finish materials by shading flag (shared or copied), the
// detail materials, the swatch colour's three sources, the plain finish materials, the spare materials and
// the scene shader table; with materials of test shaders and textures registered as resources.

#include <string>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/Finishes.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace carmaterialtest
{
namespace
{
namespace ke = kavraengine;
using rigcartest::Raised;
using servicestest::S;
using vantor::Ref;

// Compares the channels with exact float equality. That works here because the colours are only
// set and read back, and the one that goes through a texture uses nothing but 0 and 1, which lose
// nothing in a pixel format.
bool SameColour(ke::Color a, ke::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// FinishShader spells the property out as _EnvMap, so this constant has to hold the same name.
// Otherwise EnvironmentOf would ask for a property the test shaders don't declare.
constexpr const char* kEnvironmentProperty = game::texts::kEnvironmentTextureProperty;

// A shader of the name declaring the environment texture and the listed further properties.
std::string FinishShader(const char* name, const char* properties)
{
    // The further properties are pasted into the Properties block as they are, so they must be
    // whole declarations; an empty string leaves just the environment texture. The programs are
    // bare stubs, enough for tests that read names and properties and never draw.
    return std::string("Shader \"") + name +
           "\" { Properties { _EnvMap (\"Environment\", 2D) = \"white\" {} " + properties +
           " } SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
           " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}

// With both colours declared, a material can show which of them wins when a swatch colour is asked
// for.
constexpr const char* kColourProperties =
    "_Color (\"Main\", Color) = (1, 1, 1, 1) _SwatchColor (\"Swatch\", Color) = (1, 1, 1, 1)";
// Leaves out the swatch colour, so a lookup has to go on to the main colour.
constexpr const char* kMainOnlyProperties = "_Color (\"Main\", Color) = (1, 1, 1, 1)";
// Declares neither colour. The swatch then has to come from the texture, and a plain rim material
// finds no main colour to copy.
constexpr const char* kTextureOnlyProperties = "_SwatchTex (\"Swatch\", 2D) = \"white\" {}";
// The same texture property declared as a cube, so that a cubemap can be set on it and reach the
// code that expects a 2D texture.
constexpr const char* kCubeSwatchProperties = "_SwatchTex (\"Swatch\", Cube) = \"\" {}";

// Gives each test a fresh set of registered shaders, its own lightmap settings and cleared
// environment textures. Tests then register materials under the paths the game code builds from
// its name constants, and compare the returned objects by pointer.
class CarMaterialTest : public servicestest::ServicesTest
{
protected:
    // The shaders are made here, before a test body runs, because AddMaterial finds its shader by
    // name.
    void SetUp() override
    {
        ServicesTest::SetUp();
        rendered.Begin();
        gametest::RenderedObjects::MakeShader("Test/Finish",
                                              FinishShader("Test/Finish", kColourProperties).c_str());
        gametest::RenderedObjects::MakeShader("Test/MainOnly",
                                              FinishShader("Test/MainOnly", kMainOnlyProperties).c_str());
        gametest::RenderedObjects::MakeShader(
            "Test/TextureOnly", FinishShader("Test/TextureOnly", kTextureOnlyProperties).c_str());
        gametest::RenderedObjects::MakeShader("Test/CubeSwatch",
                                              FinishShader("Test/CubeSwatch", kCubeSwatchProperties).c_str());
        gametest::RenderedObjects::MakeShader(
            game::texts::kPlainFinishShaderName,
            FinishShader(game::texts::kPlainFinishShaderName, kMainOnlyProperties).c_str());
        for (const char* name : game::texts::kSceneShaderNames)
            gametest::RenderedObjects::MakeShader(name, FinishShader(name, "").c_str());
        // ChooseSceneShader takes no lightmap argument, so the tests steer it through this manager
        // object, which is placed in the context's slot by hand.
        lightmaps = static_cast<LightmapSettings*>(
            ::Object::CreateByClassID(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
        // These are static fields that outlive a test. Without the reset, a texture left by an
        // earlier test could stand in for the unset case.
        game::EnvironmentMapState::defaultTexture = nullptr;
        game::EnvironmentMapState::currentTexture = nullptr;
    }
    void TearDown() override
    {
        game::EnvironmentMapState::defaultTexture = nullptr;
        game::EnvironmentMapState::currentTexture = nullptr;
        // The slot is emptied before the object is destroyed, so the context never points at a
        // destroyed manager.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        DestroySingleObject(lightmaps);
        ServicesTest::TearDown();
        rendered.End();
    }
    // A material of the shader registered at the path; its managed object.
    ke::Material* AddMaterial(const char* path, const char* shader = "Test/Finish")
    {
        Ref<ke::Material> material = vantor::New<ke::Material>();
        material->Construct(ke::Shader::Find(S(shader)));
        // The resource table takes the native object while the tests work with the managed one;
        // the instance ID leads from one to the other.
        AddResource(path, *::Object::LookupInstanceID(material->GetInstanceID()));
        return material.Get();
    }
    // The size hardly matters: textures made here are compared by identity and their pixels are
    // not read. The swatch test, which does read pixels, builds its own texture.
    ke::Texture2D* AddTexture(const char* path, int32_t width = 4, int32_t height = 4)
    {
        Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
        texture->Construct(width, height);
        AddResource(path, *::Object::LookupInstanceID(texture->GetInstanceID()));
        return texture.Get();
    }
    static ke::Texture* EnvironmentOf(ke::Material* material)
    {
        return material->GetTexture(S(kEnvironmentProperty));
    }
    // The key is only the last part of a resource path. Body and Rim put their own prefixes before
    // it, so one option can name both a body and a rim material.
    static game::BodyFinishOption* Finish(const char* key, int32_t shadingFlag)
    {
        Ref<game::BodyFinishOption> finish = game::BodyFinishOption::New();
        finish->key = S(key);
        finish->shadingFlag = shadingFlag;
        return finish.Get();
    }
    static std::string Body(const char* key) { return std::string(game::texts::kBodyFinishPrefix) + key; }
    static std::string Rim(const char* key) { return std::string(game::texts::kRimFinishPrefix) + key; }

    gametest::RenderedObjects rendered;
    LightmapSettings* lightmaps = nullptr;
};

TEST_F(CarMaterialTest, EnvironmentTexturesGoIntoTheSharedSceneMaterialsAndVariantsNowhere)
{
    ke::Material* shared[3];
    // The three materials are registered first because LoadAndApply isn't handed them; it has to
    // find them by these names.
    for (int i = 0; i < 3; ++i)
        shared[i] = AddMaterial(game::texts::kSharedSceneMaterialNames[i]);
    const std::string prefix = game::texts::kEnvironmentTexturePrefix;
    ke::Texture2D* sunny = AddTexture((prefix + "Sunny").c_str());
    ke::Texture2D* variant = AddTexture((prefix + "Sunny" + game::texts::kEnvironmentVariantSuffix).c_str());
    EXPECT_EQ(game::EnvironmentMaps::LoadAndApply(game::EnvironmentId::Sunny), sunny);
    for (ke::Material* material : shared)
        EXPECT_EQ(EnvironmentOf(material), sunny);
    // LoadVariant only returns its texture. The loop after it checks that the shared materials
    // still hold the one LoadAndApply put there.
    EXPECT_EQ(game::EnvironmentMaps::LoadVariant(game::EnvironmentId::Sunny), variant);
    for (ke::Material* material : shared)
        EXPECT_EQ(EnvironmentOf(material), sunny);
    // A missing environment texture and one of another class are errors of the game's data.
    EXPECT_EQ(Raised([] { game::EnvironmentMaps::LoadAndApply(game::EnvironmentId::Night); }),
              "NullReferenceException");
    // Something now exists at the plain Snow path, yet LoadVariant still raises the null error: it
    // looks at the path with the suffix and doesn't fall back to the one without.
    AddMaterial((prefix + "Snow").c_str());
    EXPECT_EQ(Raised([] { game::EnvironmentMaps::LoadVariant(game::EnvironmentId::Snow); }),
              "NullReferenceException");
    // Now the suffixed path is filled, but with a material. The lookup succeeds and the cast to a
    // texture fails, hence the different exception.
    AddMaterial((prefix + "Snow" + game::texts::kEnvironmentVariantSuffix).c_str());
    EXPECT_EQ(Raised([] { game::EnvironmentMaps::LoadVariant(game::EnvironmentId::Snow); }),
              "InvalidCastException");
}

TEST_F(CarMaterialTest, TheCurrentTextureFallsBackToTheDefaultWhenUnsetOrDestroyed)
{
    ke::Texture2D* fallback = AddTexture("Environments/Default");
    game::EnvironmentMapState::defaultTexture = fallback;
    // SetUp left the current texture null, so this is the unset case.
    EXPECT_EQ(game::EnvironmentMapState::GetCurrent(), fallback);
    Ref<ke::Texture2D> current = AddTexture("Environments/Current");
    game::EnvironmentMapState::SetCurrent(current.Get());
    EXPECT_EQ(game::EnvironmentMapState::GetCurrent(), current.Get());
    // Nothing resets the current texture here, and the local Ref still points at the managed
    // object. GetCurrent must therefore notice that the object was destroyed; a plain pointer test
    // against null would return the dead texture.
    ke::Object::DestroyImmediate(current.Get(), true);
    EXPECT_EQ(game::EnvironmentMapState::GetCurrent(), fallback);
}

TEST_F(CarMaterialTest, FinishesTakeTheTextureOfTheirShadingFlagSharedOrCopied)
{
    ke::Texture2D* fallback = AddTexture("Environments/Default");
    ke::Texture2D* current = AddTexture("Environments/Current");
    ke::Material* plainBody = AddMaterial(Body("Plain").c_str());
    ke::Material* shinyBody = AddMaterial(Body("Shiny").c_str());
    ke::Material* plainRim = AddMaterial(Rim("Plain").c_str());
    ke::Material* shinyRim = AddMaterial(Rim("Shiny").c_str());
    // A colour other than the shader's default white, so that the later colour comparison fails if
    // a copy starts from the bare shader instead of the material's values.
    shinyBody->SetColor(S("_Color"), ke::Color::Make(0.8f, 0.1f, 0.2f));
    // Flag 0 takes the first texture passed, the fallback, and flag 3 the second, the current one.
    const struct
    {
        const char* key;
        int32_t flag;
        ke::Material* body;
        ke::Material* rim;
        ke::Texture* expected;
    } rows[] = {{"Plain", 0, plainBody, plainRim, fallback}, {"Shiny", 3, shinyBody, shinyRim, current}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        Ref<game::BodyFinishOption> finish = Finish(row.key, row.flag);
        // Pointer equality shows that the shared load returns the registered material itself. The
        // environment texture is written into that object, so everyone who uses the material sees
        // the change.
        EXPECT_EQ(game::CarMaterials::LoadBodyFinishShared(finish.Get(), fallback, current, 2), row.body);
        EXPECT_EQ(EnvironmentOf(row.body), row.expected);
        EXPECT_EQ(game::CarMaterials::LoadRimFinishShared(nullptr, finish.Get(), fallback, current, 2),
                  row.rim);
        EXPECT_EQ(EnvironmentOf(row.rim), row.expected);
        // Copies: a new material each call, of the shared one's shader and values.
        Ref<ke::Material> first =
            game::CarMaterials::LoadBodyFinish(finish.Get(), fallback, current, 0, true);
        Ref<ke::Material> second =
            game::CarMaterials::LoadBodyFinish(finish.Get(), fallback, current, 0, true);
        // Both copies are held by a Ref while they are compared, so the second can't merely have
        // reused the first one's address.
        EXPECT_NE(first.Get(), row.body);
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(first->get_shader(), row.body->get_shader());
        EXPECT_EQ(EnvironmentOf(first.Get()), row.expected);
        EXPECT_TRUE(SameColour(first->GetMainColor(), row.body->GetMainColor()));
        Ref<ke::Material> rimCopy =
            game::CarMaterials::LoadRimFinish(nullptr, finish.Get(), fallback, current, 0, true);
        EXPECT_NE(rimCopy.Get(), row.rim);
        EXPECT_EQ(EnvironmentOf(rimCopy.Get()), row.expected);
    }
    // A finish whose material is missing.
    Ref<game::BodyFinishOption> missing = Finish("Missing", 0);
    EXPECT_EQ(Raised([&] { game::CarMaterials::LoadBodyFinishShared(missing.Get(), fallback, current, 0); }),
              "NullReferenceException");
}
TEST_F(CarMaterialTest, DetailMaterialsTakeTheirTextureAndCWithFlagZeroIsD)
{
    // The array follows the name table: A to E are indices 0 to 4.
    ke::Material* detail[5];
    for (int i = 0; i < 5; ++i)
        detail[i] = AddMaterial(game::texts::kDetailMaterialNames[i]);
    ke::Texture2D* texture = AddTexture("Environments/Default");
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialA(texture), detail[0]);
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialB(texture), detail[1]);
    // Flags 1 and 2 both give index 2, the C material; flag 0 gives index 3, the very object that
    // LoadDetailMaterialD returns.
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialC(texture, 1), detail[2]);
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialC(texture, 2), detail[2]);
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialC(texture, 0), detail[3]);
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialC(texture, 0),
              game::CarMaterials::LoadDetailMaterialD(texture));
    EXPECT_EQ(game::CarMaterials::LoadDetailMaterialE(texture), detail[4]);
    for (ke::Material* material : detail)
        EXPECT_EQ(EnvironmentOf(material), texture);
}

TEST_F(CarMaterialTest, MissingDetailMaterialsAndOnesOfAnotherClassRaise)
{
    // The texture sits at B's path and A's path stays empty. A therefore fails on a null result
    // and B on the cast.
    ke::Texture2D* texture = AddTexture(game::texts::kDetailMaterialNames[1]);
    EXPECT_EQ(Raised([&] { game::CarMaterials::LoadDetailMaterialA(texture); }), "NullReferenceException");
    EXPECT_EQ(Raised([&] { game::CarMaterials::LoadDetailMaterialB(texture); }), "InvalidCastException");
}

TEST_F(CarMaterialTest, TheSwatchColourComesFromTheSwatchThenTheMainColourThenTheSwatchTexture)
{
    // The two colours differ in every channel, so taking the wrong source can't pass unnoticed.
    const ke::Color swatch = ke::Color::Make(0.1f, 0.2f, 0.3f);
    const ke::Color main = ke::Color::Make(0.7f, 0.6f, 0.5f);
    ke::Material* both = AddMaterial(Body("Both").c_str());
    both->SetColor(S(game::texts::kSwatchColorProperty), swatch);
    both->SetColor(S("_Color"), main);
    ke::Material* mainOnly = AddMaterial(Body("MainOnly").c_str(), "Test/MainOnly");
    mainOnly->SetColor(S("_Color"), main);
    // 64 rows: the pixel is read at row 57 (57.6 truncated), column 5.
    ke::Material* textured = AddMaterial(Body("Textured").c_str(), "Test/TextureOnly");
    Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
    texture->Construct(8, 64);
    // Blackens rows 55 to 59 and columns 4 to 6 around the pixel that will be read. An error of
    // one column or up to two rows then gives black instead of red; rounding 57.6 up to row 58,
    // for example, would be caught.
    for (int32_t y = 55; y < 60; ++y)
        for (int32_t x = 4; x < 7; ++x)
            texture->SetPixel(x, y, ke::Color::Make(0.0f, 0.0f, 0.0f));
    const ke::Color row57 = ke::Color::Make(1.0f, 0.0f, 0.0f);
    texture->SetPixel(5, 57, row57);
    texture->Apply();
    textured->SetTexture(S(game::texts::kSwatchTextureProperty), texture.Get());
    Ref<game::BodyFinishOption> finish = Finish("Both", 0);
    EXPECT_TRUE(SameColour(game::CarMaterials::GetFinishSwatchColor(finish.Get()), swatch));
    finish = Finish("MainOnly", 0);
    EXPECT_TRUE(SameColour(game::CarMaterials::GetFinishSwatchColor(finish.Get()), main));
    finish = Finish("Textured", 0);
    EXPECT_TRUE(SameColour(game::CarMaterials::GetFinishSwatchColor(finish.Get()), row57));
    // A swatch texture that is not a plain 2D texture, and none at all.
    Ref<ke::Cubemap> cube = vantor::New<ke::Cubemap>();
    cube->Construct(4, ke::TextureFormat::ARGB32, false);
    ke::Material* cubed = AddMaterial(Body("Cubed").c_str(), "Test/CubeSwatch");
    cubed->SetTexture(S(game::texts::kSwatchTextureProperty), cube.Get());
    AddMaterial(Body("Bare").c_str(), "Test/TextureOnly");
    finish = Finish("Cubed", 0);
    // Makes sure the cubemap really arrived in the property. Had it been refused, the lookup would
    // find no texture and the next check would fail with the wrong exception.
    ASSERT_EQ(cubed->GetTexture(S(game::texts::kSwatchTextureProperty)), cube.Get());
    EXPECT_EQ(Raised([&] { game::CarMaterials::GetFinishSwatchColor(finish.Get()); }),
              "InvalidCastException");
    // The Bare material declares the texture property but was never given a texture. The shader's
    // "white" default doesn't count as one, so the read ends in a null error.
    finish = Finish("Bare", 0);
    EXPECT_EQ(Raised([&] { game::CarMaterials::GetFinishSwatchColor(finish.Get()); }),
              "NullReferenceException");
}

TEST_F(CarMaterialTest, PlainMaterialsTakeTheFinishColourAndRimsFallBackToWhite)
{
    const ke::Color red = ke::Color::Make(0.9f, 0.1f, 0.1f);
    AddMaterial(Body("Red").c_str())->SetColor(S("_Color"), red);
    AddMaterial(Rim("Red").c_str())->SetColor(S("_Color"), red);
    AddMaterial(Rim("Texture").c_str(), "Test/TextureOnly");
    Ref<game::BodyFinishOption> finish = Finish("Red", 0);
    Ref<ke::Material> body = game::CarMaterials::CreatePlainBodyMaterial(finish.Get());
    // The registered finish uses Test/Finish, but the result has the plain shader: only the colour
    // is carried over from the finish.
    EXPECT_EQ(servicestest::Utf8(body->get_shader()->get_name()), game::texts::kPlainFinishShaderName);
    EXPECT_TRUE(SameColour(body->GetMainColor(), red));
    // A new material is made on each call, so changing one result doesn't touch another.
    EXPECT_NE(body.Get(), game::CarMaterials::CreatePlainBodyMaterial(finish.Get()));
    Ref<ke::Material> rim = game::CarMaterials::CreatePlainRimMaterial(finish.Get());
    EXPECT_TRUE(SameColour(rim->GetMainColor(), red));
    // A rim material without a main colour, and none at all: white.
    for (const char* key : {"Texture", "Missing"})
    {
        // "Texture" has a rim material whose shader lacks _Color, and "Missing" has no material at
        // all. Neither raises; the rim simply becomes white.
        finish = Finish(key, 0);
        rim = game::CarMaterials::CreatePlainRimMaterial(finish.Get());
        EXPECT_TRUE(SameColour(rim->GetMainColor(), ke::Color::White())) << key;
    }
    // The plain shader has a main colour, so the body finish's material must exist.
    finish = Finish("Missing", 0);
    // Unlike the rim, the body has no white fallback: a missing finish material raises.
    EXPECT_EQ(Raised([&] { game::CarMaterials::CreatePlainBodyMaterial(finish.Get()); }),
              "NullReferenceException");
}

TEST_F(CarMaterialTest, SpareMaterialsAreNullWhenMissingOrOfAnotherClass)
{
    EXPECT_EQ(game::CarMaterials::LoadSpareMaterialA(), nullptr);
    // A texture at the material's path gives null here, where the detail materials raise
    // InvalidCastException. Callers of the spare loaders have to expect null for both reasons.
    AddTexture(game::texts::kSpareMaterialNames[0]);
    EXPECT_EQ(game::CarMaterials::LoadSpareMaterialA(), nullptr);
    ke::Material* spare = AddMaterial(game::texts::kSpareMaterialNames[1]);
    EXPECT_EQ(game::CarMaterials::LoadSpareMaterialB(), spare);
}

TEST_F(CarMaterialTest, SceneShadersByMarkerLevelAndLightmaps)
{
    ke::Material* plain = AddMaterial("Track/Road");
    plain->set_name(S("Road"));
    ke::Material* marked = AddMaterial("Track/Hills");
    // The marker goes into the material's name, not its resource path, because the choice is made
    // from the material object alone.
    marked->set_name(S(("Hills" + std::string(game::texts::kSceneShaderMarker)).c_str()));
    // Unmarked materials take shader 3 at level 0 whatever the lightmaps; at the other levels
    // listed they take 1 with lightmaps and 2 without. Marked ones take 6 except at level 2, where
    // lightmaps decide between 4 and 5. So a marked material at level 2 without lightmaps gets 5,
    // and at level 1 gets 6. Level -1 behaves like an ordinary level other than 0 and 2.
    const struct
    {
        bool marked;
        int32_t level;
        bool lightmap;
        int shader; // 1-6
    } rows[] = {{false, 0, true, 3},  {false, 0, false, 3},  {false, 1, true, 1}, {false, 2, false, 2},
                {false, -1, true, 1}, {false, -1, false, 2}, {true, 0, true, 6},  {true, 1, false, 6},
                {true, -1, true, 6},  {true, 2, true, 4},    {true, 2, false, 5}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.marked << " level " << row.level << " lightmap " << row.lightmap);
        // One blank entry is enough to count as having lightmaps. Passing a count of 0 clears what
        // the previous row set, so the rows don't depend on their order.
        const LightmapData entry{};
        lightmaps->SetLightmaps(&entry, row.lightmap ? 1 : 0);
        ke::Shader* shader = game::CarMaterials::ChooseSceneShader(row.marked ? marked : plain, row.level);
        ASSERT_NE(shader, nullptr);
        // The table numbers the shaders from 1 and the name array starts at 0.
        EXPECT_EQ(servicestest::Utf8(shader->get_name()), game::texts::kSceneShaderNames[row.shader - 1]);
    }
}
} // namespace
} // namespace carmaterialtest
