/*
 * Builds the default garage car's objects in memory and hands them to the caller's track
 * collection. GetDefaultCarPaths turns the managed car into resource paths, and MakeGameCar makes
 * textures, materials and prefabs at those paths. CarMaker gathers the new objects in two private
 * lists while resource entries go straight into the output. The prefab builders call back through
 * hooks that lead to the same CarMaker. The car shader has to be set before the first material,
 * and HandOver comes last because it moves the gathered lists into the output.
 */
#include "Tools/GameData/GameCar.h"

#include <cstring>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameImage.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/CarPrefabs.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/GameData/GameShaders.h"

namespace gamebundle
{
namespace
{
// A null string gives an empty one, which lets MakeGameCar test for a missing path with empty().
// The result owns its text, since the buffer ends with the call.
std::string Utf8(vantor::ManagedString* text)
{
    char buffer[256];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : std::string();
}

// Holds the output by reference, so that output must outlive the maker. Objects stay in the
// private lists until HandOver.
class CarMaker
{
public:
    explicit CarMaker(GameTrackObjects& out) : m_Out(out) {}

    // There is no check for duplicates: an object kept twice is listed twice.
    void Keep(Object& object) { m_Made.push_back(&object); }
    // Gives the object a path but does not list it; the object also has to go through Keep or
    // KeepTree.
    void Resource(const std::string& path, Object& object) { m_Out.resources.emplace_back(path, &object); }

    // The caller has to keep the material, unlike a texture, which TextureNamed keeps itself.
    // Colour must point to three floats; alpha is fixed at 1.
    Kavra::Material& MaterialNamed(const char* name, const float* colour)
    {
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, name));
        material->SetName(name);
        material->SetShader(m_CarShader);
        // Stored as the material's saved colour; the player fills the property sheet from it on load.
        material->GetSavedProperties().m_Colors[FastPropertyName{ShaderPropertyName::Init("_Color")}] =
            ColorRGBAf(colour[0], colour[1], colour[2], 1.0f);
        return *material;
    }

    // A small plain texture of one colour.
    Texture2D& TextureNamed(const char* name, const uint8_t (&rgb)[3])
    {
        auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, name));
        texture->SetName(name);
        // 4 x 4 texels of 4 bytes make 64 bytes, which the 16 steps of the loop below fill
        // exactly.
        texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1);
        uint8_t* texels = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
        {
            // Texel 5, for example, takes its colour at bytes 20 to 22 and its opaque alpha at
            // byte 23.
            std::memcpy(texels + 4 * i, rgb, 3);
            texels[4 * i + 3] = 255;
        }
        Keep(*texture);
        return *texture;
    }

    // The behaviour as loading attaches one: its script set, then attached to the game object; its managed
    // instance.
    vantor::Object* Script(GameObject& target, const char* className)
    {
        ScriptingClassPtr klass = FindScriptingClass(game::kGameImageName, "", className);
        // An existing script for the class is reused, so several behaviours of one class share one
        // asset and m_Scripts receives just those created here.
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
        {
            script = CreateScriptAssetForClass(klass);
            script->SetName(className);
            m_Scripts.push_back(script);
        }
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(script->GetInstanceID());
        target.AttachComponent(*behaviour);
        return static_cast<vantor::Object*>(behaviour->GetInstance());
    }

    // Each prefab root with its objects below it, each game object with its components in order.
    void KeepTree(GameObject& root)
    {
        // Depth first: a root with components A and B and a child with component C is listed as
        // root, A, B, child, C. The walk sees the tree as it is now, so call it once the tree is
        // complete.
        Keep(root);
        for (int i = 0; i < root.GetComponentCount(); ++i)
            Keep(root.GetComponentAtIndex(i));
        Transform& transform = root.GetTransform();
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            KeepTree(transform.GetChild(i).GetGameObject());
    }

    // The new script assets at the front of what the file holds, the rest after what is there.
    void HandOver()
    {
        // With T already in the output, scripts S1 and S2 and a made object M, the result is S1,
        // S2, T, M. The lists are not cleared, so a second call would insert them again.
        m_Out.objects.insert(m_Out.objects.begin(), m_Scripts.begin(), m_Scripts.end());
        m_Out.objects.insert(m_Out.objects.end(), m_Made.begin(), m_Made.end());
    }

    // Set by MakeGameCar before any material is made, as MaterialNamed gives it to each one.
    Shader* m_CarShader = nullptr;

private:
    GameTrackObjects& m_Out;
    std::vector<Object*> m_Scripts;
    std::vector<Object*> m_Made;
};

constexpr float kGrey[3] = {0.5f, 0.5f, 0.52f};
constexpr float kDark[3] = {0.08f, 0.08f, 0.09f};
constexpr float kSilver[3] = {0.75f, 0.76f, 0.78f};
} // namespace

DefaultCarPaths GetDefaultCarPaths()
{
    vantor::Ref<game::GarageCar> car = game::GarageCar::CreateDefaultCar();
    DefaultCarPaths paths;
    paths.model = Utf8(vantor::Ref<game::CarInfo>(car->carInfo)->GetModelPath());
    vantor::Ref<game::CarBodyKit> kit = car->bodyKit;
    // The kit's body prefab path serves as the rim prefab here, and its decal path as the rim's
    // blur texture.
    paths.rim = Utf8(kit->GetBodyPrefabPath());
    paths.rimBlur = Utf8(kit->GetDecalPath());
    paths.bodyFinish = game::texts::kBodyFinishPrefix + Utf8(car->bodyFinish->GetKey());
    paths.rimFinish = game::texts::kRimFinishPrefix + Utf8(car->rimFinish->GetKey());
    return paths;
}

std::vector<std::string> GameEnvironmentTexturePaths()
{
    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack1();
    const std::string texture =
        game::texts::kEnvironmentTexturePrefix + Utf8(game::EnvironmentIdText(track->GetEnvironmentId()));
    // The variant's path is the first path with the suffix added, so both follow the track's
    // environment.
    return {texture, texture + game::texts::kEnvironmentVariantSuffix};
}

void MakeGameCar(GameTrackObjects& out)
{
    namespace texts = game::texts;
    CarMaker make(out);
    make.m_CarShader = FindGameShader(out, texts::kBodyShaderHigh);
    const DefaultCarPaths paths = GetDefaultCarPaths();
    const uint8_t sky[3] = {150, 190, 235};
    for (const std::string& path : GameEnvironmentTexturePaths())
        make.Resource(path, make.TextureNamed(path.c_str(), sky));
    // A kit with an empty blur path gets no texture and no resource entry.
    if (!paths.rimBlur.empty())
        make.Resource(paths.rimBlur, make.TextureNamed(paths.rimBlur.c_str(), {180, 180, 185}));

    // The material's name is its whole resource path. It is both kept and registered, so it
    // reaches the object list and can be found by path.
    const auto resourceMaterial = [&](const std::string& path, const float* colour)
    {
        Kavra::Material& material = make.MaterialNamed(path.c_str(), colour);
        make.Keep(material);
        make.Resource(path, material);
    };
    resourceMaterial(paths.bodyFinish, kGameCarPaint);
    resourceMaterial(paths.rimFinish, kSilver);
    for (const char* path : texts::kDetailMaterialNames)
        resourceMaterial(path, kDark);
    for (const char* path : texts::kSpareMaterialNames)
        resourceMaterial(path, kGrey);
    for (const char* path : texts::kSharedSceneMaterialNames)
        resourceMaterial(path, kSilver);

    // The hooks capture make and roots by reference, so they may be called only while this
    // function runs.
    gametest::CarPrefabHooks hooks;
    hooks.addScript = [&](GameObject& target, const char* className) { return make.Script(target, className); };
    std::vector<GameObject*> roots;
    hooks.addResource = [&](const char* path, Object& object)
    {
        make.Resource(path, object);
        // The root is just noted here, because the builder may still add components or children to
        // it. The cast requires that the builders register nothing but game objects.
        roots.push_back(static_cast<GameObject*>(&object));
    };
    // The material named "Rubber" is dark and the others are grey. It is not kept here; keepAsset
    // is the hook that lists an asset.
    hooks.makeMaterial = [&](const char* name) -> Object&
    { return make.MaterialNamed(name, std::strcmp(name, "Rubber") == 0 ? kDark : kGrey); };
    hooks.keepAsset = [&](Object& asset) { make.Keep(asset); };
    gametest::MakeWheelPartPrefabs(hooks, paths.rim.c_str());
    gametest::CarPrefabOptions options;
    options.position = Vector3f(0.0f, 0.0f, 0.0f);
    options.raceRig = true;
    options.carShapedBody = true;
    gametest::MakeCarPrefabs(hooks, paths.model.c_str(), options);
    // Both builders have returned, so the walk takes in whatever they added to a root after
    // registering it.
    for (GameObject* root : roots)
        make.KeepTree(*root);
    make.HandOver();
}
} // namespace gamebundle
