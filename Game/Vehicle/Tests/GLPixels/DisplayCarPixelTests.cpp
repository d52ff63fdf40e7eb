// The display car in pixels: a roster car built for display with its body and rim finishes loaded by the
// car materials (the environment texture the finish's shading flag chooses), seen from the front by a
// camera that draws the car layer only, on the 64 x 64 target. The finish shader is the fixture's lit
// shader with the environment texture added: albedo x (2 x the device ambient + the test light x N . L)
// + half the environment texture's colour. The model is a unit cube painted as the body and a smaller cube
// beside it that keeps its own unlit grey.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarBuilder.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarModel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace displaycarpixeltest
{
namespace
{
namespace ke = kavraengine;
using pixeltest::Rgb;
using vantor::Ref;

// Albedo (0.75, 0.5, 0.25) lit by the ambient 0.2 + 0.6 head-on: (0.6, 0.4, 0.2); the environment texture
// (0, 0, 0.8) adds 0.4 of blue, the default (black) nothing.
const ColorRGBAf kPaint(0.75f, 0.5f, 0.25f, 1.0f);
const ColorRGBAf kEnvironment(0.0f, 0.0f, 0.8f, 1.0f);
const Rgb kLitPaint{153, 102, 51};
const Rgb kLitPaintWithEnvironment{153, 102, 153};
const Rgb kShellGrey{64, 64, 64};

// Every occurrence of `from` in text replaced; a text without one fails the test (the fixture's shader
// changed under this one).
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The fixture's lit shader under another name, with the environment texture's colour at the centre of the
// texture added at half strength.
std::string CarPaintShaderText(const char* name)
{
    std::string text = pixeltest::LitAlwaysShaderText();
    text = ReplaceAll(text, "\"Test/LitAlways\"", std::string("\"") + name + "\"");
    text = ReplaceAll(text, "uniform lowp vec4 glstate_lightmodel_ambient;\n",
                      "uniform lowp vec4 glstate_lightmodel_ambient;\nuniform lowp sampler2D _EnvMap;\n");
    text = ReplaceAll(text, "vec4(_Color.rgb * light, 1.0)",
                      "vec4(_Color.rgb * light + 0.5 * texture2D(_EnvMap, vec2(0.5, 0.5)).rgb, 1.0)");
    return ReplaceAll(text, "= (0,0,0,0) }", "= (0,0,0,0) _EnvMap (\"Environment\", 2D) = \"black\" {} }");
}

std::string Utf8(vantor::ManagedString* text)
{
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof buffer);
}

vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

template <class T> T* Wrap(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

class DisplayCarPixels : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        RegisterClassCallbacksOf<ResourceManager>();
    }

    void SetUp() override
    {
        gametest::StartRuntimeOnce();
        CameraPixelTest::SetUp();
        if (HasFatalFailure() || !IsStarted())
            return;
        gametest::InstallGameOverPixelScene();
        gametest::RegisterRaceLayers();
        resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, CreateManagerFromCode(ClassID::ScriptMapper));
        game::GameGlobals::EnsureInitialized();

        paintShader = MakeShader(CarPaintShaderText("Test/CarPaint"));
        // The rims' blur disc takes a material of this shader (not drawn: the disc is off while still).
        GetScriptMapperPtr()->AddShader(MakeShader(CarPaintShaderText(game::texts::kRimBlurShader))->GetInstanceID(),
                                        game::texts::kRimBlurShader);
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));

        Ref<game::CarEntry> entry = game::ContentDatabase::GetRoster()->At(0);
        name = Utf8(entry->GetName());
        car = game::ContentDatabase::CreateGarageCar(S(name.c_str()));
        kit = game::CarBodyKit::GetAll()->At(0);
        savedKitPrefab = kit->bodyPrefabPath;
        kit->bodyPrefabPath = S("Rims/TestRim");
        savedShading = Ref<game::FinishOption>(car->bodyFinish)->shadingFlag;

        gametest::RigCar::AddWheelPartResources([this](const char* path, ::Object& object)
                                                { AddResource(path, object); });
        AddModelPrefab(Utf8(Ref<game::CarInfo>(entry->carInfo)->GetModelPath()).c_str());
        AddResource((std::string(game::texts::kBodyFinishPrefix) + Utf8(car->bodyFinish->GetKey())).c_str(),
                    *PaintMaterial(kPaint));
        AddResource((std::string(game::texts::kRimFinishPrefix) + Utf8(car->rimFinish->GetKey())).c_str(),
                    *PaintMaterial(ColorRGBAf(0.2f, 0.2f, 0.9f, 1.0f)));
        defaultTexture = Wrap<ke::Texture>(MakeTexture(ColorRGBAf(0, 0, 0, 1)));
        environment = Wrap<ke::Texture>(MakeTexture(kEnvironment));
        game::EnvironmentMapState::defaultTexture = defaultTexture;
        game::EnvironmentMapState::SetCurrent(environment.Get());

        // From the front, a little above the body, drawing the car layer only (the prefabs and the
        // wheels are on others).
        camera = &MakeCamera("Showroom", Vector3f(0.0f, 1.0f, -3.5f), Quaternionf::identity(),
                             pixeltest::kBackground);
        camera->SetCullingMask(1u << gametest::kCarLayerIndex);
    }

    void TearDown() override
    {
        if (IsStarted())
        {
            if (kit)
                kit->bodyPrefabPath = savedKitPrefab;
            if (car)
                Ref<game::FinishOption>(car->bodyFinish)->shadingFlag = savedShading;
            kit = nullptr;
            savedKitPrefab = nullptr;
            car = nullptr;
            defaultTexture = nullptr;
            environment = nullptr;
            game::EnvironmentMapState::defaultTexture = nullptr;
            game::EnvironmentMapState::currentTexture = nullptr;
            DestroyEveryGameObjectHierarchy();
            for (int pass = 0; pass < 3; ++pass)
            {
                vantor::CollectGarbage();
                vantor::RunPendingFinalizers();
            }
            SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        }
        SetComponentScriptingHooks(nullptr);
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }

    void AddResource(const char* path, ::Object& object)
    {
        // The container holds its paths in lower case, as the build writes them.
        std::string lower(path);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        resources->AddResource(lower, PPtr<::Object>(&object));
    }

    Kavra::Material* PaintMaterial(const ColorRGBAf& albedo)
    {
        Kavra::Material* material = MakeMaterial(paintShader, albedo);
        material->SetColor(ShaderPropertyName::Init("_TestLightDir"), ColorRGBAf(0, 0, -1, 0));
        material->SetColor(ShaderPropertyName::Init("_TestLightColor"), ColorRGBAf(0.6f, 0.6f, 0.6f, 1));
        return material;
    }

    // A 4 x 4 texture of one colour, point-sampled with clamped edges.
    static Texture2D& MakeTexture(const ColorRGBAf& color)
    {
        auto* texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = texture->GetRawImageData();
        const float channels[4] = {color.r, color.g, color.b, color.a};
        for (size_t i = 0; i < 16 * 4; ++i)
            texels[i] = uint8_t(std::lround(channels[i % 4] * 255.0f));
        texture->UploadImageData(true);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->ApplySettings();
        return *texture;
    }

    // The car model: a display flag and a body offset on its root, the body paint part (a unit cube
    // 0.5 above the root) and the shell (a 0.6 cube to its right in an unlit grey).
    void AddModelPrefab(const char* path)
    {
        ::GameObject& model = *CreateGameObjectWithComponents("DisplayModelPrefab", "Transform", nullptr);
        model.GetTransform().SetPosition(Vector3f(0.0f, -100.0f, 0.0f));
        Ref<ke::GameObject> managed = Wrap<ke::GameObject>(model);
        managed->AddComponent<game::DisplayFlagComponent>();
        managed->AddComponent<game::BodyModelOffset>();
        ::GameObject& body =
            MakeMeshObject(game::texts::kBodyPaintChildName, MakeCube(1.0f), PaintMaterial(kPaint),
                           Vector3f(0, 0, 0), Quaternionf::identity())
                .GetGameObject();
        body.GetTransform().SetParent(&model.GetTransform());
        body.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.5f, 0.0f));
        Kavra::Material* grey = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()),
                                             ColorRGBAf(64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1));
        ::GameObject& shell =
            MakeMeshObject("Shell", MakeCube(0.6f), grey, Vector3f(0, 0, 0), Quaternionf::identity())
                .GetGameObject();
        shell.GetTransform().SetParent(&model.GetTransform());
        shell.GetTransform().SetLocalPosition(Vector3f(1.1f, 0.5f, 0.0f));
        AddResource(path, model);
    }

    // The display car with the finishes as the display stage loads them (private copies).
    game::CarModel* BuildDisplayCar()
    {
        Ref<game::GarageCar> owned = car;
        Ref<ke::Material> body = game::CarMaterials::LoadBodyFinish(
            owned->bodyFinish.Get(), defaultTexture.Get(), game::EnvironmentMapState::GetCurrent(), 0, true);
        Ref<ke::Material> rim =
            game::CarMaterials::LoadRimFinish(kit.Get(), owned->rimFinish.Get(), defaultTexture.Get(),
                                              game::EnvironmentMapState::GetCurrent(), 0, true);
        return game::CarBuilder::BuildDisplayCar(owned.Get(), S(name.c_str()), kit->GetPrefabName(),
                                                 S(name.c_str()), body.Get(), rim.Get());
    }

    // The screen rectangle of the front face (toward the camera) of a cube of side 2 x half about the
    // part's centre, less `inset` pixels at each edge.
    pixeltest::PixelRect FrontFace(ke::Component* part, float half, int inset) const
    {
        const ke::Vector3 c = Ref<ke::Transform>(Ref<ke::Component>(part)->GetTransform())->get_position();
        std::vector<Vector3f> corners;
        for (float x : {-half, half})
            for (float y : {-half, half})
                corners.emplace_back(c.x + x, c.y + y, c.z - half);
        pixeltest::PixelRect r = ProjectedRect(*camera, corners);
        return pixeltest::PixelRect{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset};
    }

    ResourceManager* resources = nullptr;
    Shader* paintShader = nullptr;
    Camera* camera = nullptr;
    std::string name;
    Ref<game::GarageCar> car;
    Ref<game::CarBodyKit> kit;
    Ref<vantor::ManagedString> savedKitPrefab;
    int32_t savedShading = 0;
    Ref<ke::Texture> defaultTexture;
    Ref<ke::Texture> environment;
};

TEST_F(DisplayCarPixels, TheBodyShowsItsFinishLitWithTheEnvironmentItsShadingFlagChooses)
{
    ASSERT_TRUE(IsStarted());
    const struct
    {
        int32_t shadingFlag;
        Rgb body;
    } rows[] = {{1, kLitPaintWithEnvironment}, {0, kLitPaint}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.shadingFlag);
        Ref<game::FinishOption>(car->bodyFinish)->shadingFlag = row.shadingFlag;
        Ref<game::CarModel> model;
        const std::string raised = [&]
        {
            try
            {
                model = BuildDisplayCar();
            }
            catch (const vantor::ManagedException& e)
            {
                return std::string(e.GetObject()->klass->name);
            }
            return std::string("(nothing raised)");
        }();
        ASSERT_EQ(raised, "(nothing raised)");
        ASSERT_NE(model->paintPart.Get(), nullptr);
        RenderFrame();
        const pixeltest::Image image = ReadBackBuffer();
        const pixeltest::PixelRect body = FrontFace(model->paintPart.Get(), 0.5f, 2);
        ASSERT_GT(body.x1 - body.x0, 8);
        ASSERT_GT(body.y1 - body.y0, 8);
        ExpectRegion(image, body, row.body, 3);
        // The shell keeps its own material; around the car the background shows.
        Ref<ke::Transform> shell = Ref<ke::GameObject>(model->body)->get_transform()->Find(S("Shell"));
        ASSERT_NE(shell.Get(), nullptr);
        ExpectRegion(image, FrontFace(shell.Get(), 0.3f, 1), kShellGrey, 3);
        for (const auto& corner : {std::pair{1, 1}, std::pair{62, 1}, std::pair{1, 62}, std::pair{62, 62}})
            ExpectPixel(image, corner.first, corner.second, pixeltest::kBackgroundBytes, 1);
        ExpectPixel(image, (body.x0 + body.x1) / 2, body.y1 + 6, pixeltest::kBackgroundBytes, 1);
        ke::Object::DestroyImmediate(Ref<ke::GameObject>(model->root).Get());
    }
}
} // namespace
} // namespace displaycarpixeltest
