#include "Tools/GameData/GameBundle.h"

#include "Game/App/Navigation/SceneId.h"
#include "Game/GameImage.h"
#include "Game/GameTexts.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/GameData/GameAppSettings.h"
#include "Tools/GameData/GameCar.h"
#include "Tools/GameData/GameLocalisation.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameMenuLevels.h"
#include "Tools/GameData/GameProfileSeed.h"
#include "Tools/GameData/GameResourcePaths.h"
#include "Tools/GameData/GameSounds.h"
#include "Tools/GameData/GameRaceScene.h"
#include "Tools/GameData/Scripts/GameBundleScripts.h"
#include "Tools/GameData/GameShaders.h"
#include "Tools/GameData/GameTrack.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/SampleData.h"

#include <map>
#include <set>

namespace gamebundle
{
namespace
{
using sampledata::SampleFile;

// The shared-assets file of each level holds its preload data at this path ID.
constexpr int32_t kPreloadDataPathID = 1;

// The level's scene path in the build settings: its name is the scene value's name.
std::string LevelPath(int32_t scene)
{
    return std::string("Assets/Scenes/") + game::texts::kSceneNames[scene] + ".scene";
}

// The script manager of the game's runs: the engine's, the kit's and the game's images.
ScriptManager* s_ScriptManager = nullptr;
// The objects of the resources file, made before the first file (mainData's resource manager refers to
// them) and kept until the last.
GameTrackObjects s_Track;
constexpr const char* kResourcesFile = "resources.assets";
// The write's levels (by scene value, in build order) and what it writes.
std::vector<int32_t> s_Levels;
GameBundleKind s_Kind = GameBundleKind::kRace;

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

void RegisterGameLayers()
{
    for (const GameLayer& layer : GameLayers())
        RegisterDefaultLayer(uint32_t(layer.index), layer.name);
}
int TouchControlLayerIndex()
{
    for (const GameLayer& layer : GameLayers())
        if (std::string(layer.name) == game::texts::kTouchControlLayer)
            return layer.index;
    return -1;
}

void FillGlobalManager(Object& manager)
{
    switch (manager.GetClassID())
    {
    case ClassID::BuildSettings:
    {
        DynamicArray<EngineString> levels;
        for (int32_t scene : s_Levels)
            levels.push_back(EngineString(LevelPath(scene).c_str()));
        auto& settings = static_cast<BuildSettings&>(manager);
        settings.SetLevels(levels);
        settings.SetVersion("4.7.2f1");
        break;
    }
    case ClassID::InputManager:
    {
        auto& input = static_cast<InputManager&>(manager);
        input.GetAxes().clear();
        for (const GameInput& entry : GameInputs())
        {
            InputAxis axis(entry.name);
            axis.SetupKeyAxis(KeyCodeFromName(entry.positive), KeyCodeFromName(entry.negative), 0, 0);
            // Keys reach full travel in a tenth of a second and fall back as fast.
            axis.m_Sensitivity = 10.0f;
            axis.m_Gravity = 10.0f;
            input.GetAxes().push_back(axis);
        }
        break;
    }
    case ClassID::QualitySettings:
    {
        // The game runs at the middle level with shadows within 60 m.
        auto& quality = static_cast<QualitySettings&>(manager);
        for (QualitySetting& level : quality.m_QualitySettings)
        {
            level.shadows = 1;
            level.shadowDistance = 60.0f;
        }
        quality.m_CurrentQuality = int(quality.m_QualitySettings.size() / 2);
        break;
    }
    case ClassID::PlayerSettings:
        // The game is held in landscape; the race-only bundle keeps the portrait phone its script touches.
        if (s_Kind == GameBundleKind::kGame)
            ApplyGameAppSettings(static_cast<PlayerSettings&>(manager));
        break;
    case ClassID::ResourceManager:
        // The resource paths are stored in lower case, as the loading looks them up.
        for (const auto& [path, object] : s_Track.resources)
            static_cast<ResourceManager&>(manager).AddResource(
                LowerCase(path), PPtr<Object>::FromInstanceID(object->GetInstanceID()));
        break;
    case ClassID::ScriptMapper:
        // The game's shaders, which it finds by name.
        for (const auto& [name, shader] : s_Track.shaders)
            static_cast<ScriptMapper&>(manager).AddShader(shader->GetInstanceID(), name.c_str());
        break;
    case ClassID::TagManager:
        // The tag manager stores the layers registered when it is written.
        RegisterGameLayers();
        break;
    case ClassID::PhysicsManager:
    {
        // The UI's controls (on the touch-control layer) are hit by the UI camera's rays only, never by the
        // car or anything else.
        auto& physics = static_cast<PhysicsManager&>(manager);
        const int touch = TouchControlLayerIndex();
        if (touch < 0)
            break;
        for (int layer = 0; layer < kLayerCount; ++layer)
        {
            const uint32_t mask = physics.GetLayerCollisionMatrix()[size_t(layer)] & ~(1u << uint32_t(touch));
            physics.SetLayerCollisionMask(layer, layer == touch ? 0u : mask);
        }
        break;
    }
    default:
        break;
    }
}

// The skybox material over its shader, kept with the resources file's objects (not a resource).
Object* MakeSkybox(GameTrackObjects& out)
{
    auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, "Sky"));
    material->SetName("Sky");
    material->SetShader(FindGameShader(out, kSkyboxShaderName));
    out.objects.push_back(material);
    return material;
}
Object* s_Skybox = nullptr;

// Every object of the resources file, as the file refers to them.
void ReferToResources(SampleFile& file)
{
    for (size_t i = 0; i < s_Track.objects.size(); ++i)
        file.ReferTo(kResourcesFile, s_Track.objects[i]->GetInstanceID(), int32_t(i + 1));
}

// The level's render settings: the ambient light and the sky.
void AddRenderSettings(SampleFile& file)
{
    auto* settings = static_cast<RenderSettings*>(enginesetup::MakeInstance(ClassID::RenderSettings, ""));
    settings->SetAmbientLight(ColorRGBAf(kGameAmbientLight[0], kGameAmbientLight[1], kGameAmbientLight[2], 1.0f));
    settings->SetSkyboxMaterial(static_cast<Kavra::Material*>(s_Skybox));
    file.Add(*settings);
}

// The race level's scene objects, made with the resources and kept until the level is written.
std::vector<Object*> s_RaceScene;

// The harness's script assets, by class (kept with the resources file's objects).
std::map<std::string, ScriptAsset*> s_HarnessScripts;

void MakeHarnessScripts(GameTrackObjects& out)
{
    for (const char* name : gamebundlescripts::kScriptClassNames)
    {
        ScriptAsset* script = CreateScriptAssetForClass(
            FindScriptingClass(gamebundlescripts::kImageName, gamebundlescripts::kNamespace, name));
        script->SetName(name);
        s_HarnessScripts[name] = script;
        out.objects.insert(out.objects.begin(), script);
    }
}

// The harness behaviour of the level: the launcher in the boot level, the probe in the race, the exit where
// the race leaves for. The game has the probe alone: its menus lead into the race and back.
const char* HarnessScriptOf(int32_t scene)
{
    if (s_Kind == GameBundleKind::kGame)
        return scene == int32_t(game::SceneId::Race) ? "RaceProbe" : nullptr;
    if (scene == int32_t(game::SceneId::Boot))
        return "RaceLauncher";
    if (scene == int32_t(game::SceneId::Race))
        return "RaceProbe";
    if (scene == int32_t(game::SceneId::Results) || scene == int32_t(game::SceneId::MainMenu))
        return "RaceExit";
    return nullptr;
}

// The objects of the game's menu level being written.
std::vector<Object*> s_MenuLevel;

// One root object named after the level's scene with the level's harness behaviour, after the level's
// render settings; a menu level of the game holds its scene's objects instead.
void AddLevelRoot(SampleFile& file, int32_t scene)
{
    AddRenderSettings(file);
    if (s_Kind == GameBundleKind::kGame && scene != int32_t(game::SceneId::Race))
    {
        for (Object* object : s_MenuLevel)
            file.Add(*object);
        return;
    }
    GameObject* root = CreateGameObjectWithComponents(game::texts::kSceneNames[scene], "Transform", nullptr);
    // The UI root, under which the screen fader puts its overlay.
    GameObject* uiRoot = CreateGameObjectWithComponents(game::texts::kUiRootName, "Transform", nullptr);
    uiRoot->GetTransform().SetParent(&root->GetTransform());
    if (const char* harness = HarnessScriptOf(scene))
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(s_HarnessScripts.at(harness)->GetInstanceID());
        root->AttachComponent(*behaviour);
    }
    for (GameObject* object : {root, uiRoot})
    {
        file.Add(*object);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            file.Add(object->GetComponentAtIndex(i));
    }
    if (scene == int32_t(game::SceneId::Race))
        for (Object* object : s_RaceScene)
            file.Add(*object);
}

// "mainData": every global manager class the host registers, then level 0's scene.
void AddGameMainData(SampleFile& file)
{
    ReferToResources(file);
    for (const ClassTableEntry& entry : kEngineClassTable)
    {
        if (entry.isAbstract || !Object::IsClassRegistered(entry.classID) ||
            !Object::IsDerivedFromClassID(entry.classID, ClassID::GlobalGameManager))
            continue;
        Object* manager = entry.classID == ClassID::ScriptManager
                              ? s_ScriptManager
                              : enginesetup::MakeInstance(entry.classID, entry.name);
        FillGlobalManager(*manager);
        file.Add(*manager);
    }
    AddLevelRoot(file, s_Levels.front());
}

void AddLevelSharedAssets(SampleFile& file)
{
    auto* preload = static_cast<PreloadData*>(enginesetup::MakeInstance(ClassID::PreloadData, ""));
    file.Add(*preload, kPreloadDataPathID);
}

enum class FileKind
{
    kScene,
    kSharedAssets,
    kBuiltinResources,
    kResources,
};

struct FileContent
{
    std::string name;
    size_t level; // index into GameLevelScenes
    FileKind kind;
};

// mainData and sharedassets0 for level 0; then for level n its scene file "level<n-1>" and
// "sharedassets<n>.assets", as the build settings name them; last the built-in resources (the engine's
// font, shaders and textures), as the sample bundle has them.
std::vector<FileContent> Files(size_t levelCount)
{
    std::vector<FileContent> files = {{"mainData", 0, FileKind::kScene},
                                      {"sharedassets0.assets", 0, FileKind::kSharedAssets}};
    for (size_t level = 1; level < levelCount; ++level)
    {
        files.push_back({"level" + std::to_string(level - 1), level, FileKind::kScene});
        files.push_back({"sharedassets" + std::to_string(level) + ".assets", level, FileKind::kSharedAssets});
    }
    files.push_back({kResourcesFile, 0, FileKind::kResources});
    files.push_back({"kavra default resources", 0, FileKind::kBuiltinResources});
    return files;
}

void AddFile(SampleFile& file, const FileContent& content)
{
    if (content.kind == FileKind::kSharedAssets)
        AddLevelSharedAssets(file);
    else if (content.kind == FileKind::kResources)
        for (Object* object : s_Track.objects)
            file.Add(*object);
    else if (content.kind == FileKind::kBuiltinResources)
        sampledata::AddBuiltinResources(file);
    else if (content.level == 0)
        AddGameMainData(file);
    else
    {
        ReferToResources(file);
        AddLevelRoot(file, s_Levels[content.level]);
    }
}

// The game's menus: every scene value has its builder, the showrooms' environments, finishes and car
// models are resources, and each menu level is made once before the files (its behaviours' script assets go to the resources, which every
// file refers to from the first on) and again as its file is written.
bool PrepareMenuLevels(std::set<int>& shared, std::string& error)
{
    if (!CheckMenuSceneEntries(MenuSceneEntries(), error))
        return false;
    MakeShowroomResources(s_Track);
    for (Object* object : s_Track.objects)
        shared.insert(object->GetInstanceID());
    for (int32_t scene : s_Levels)
    {
        if (scene == int32_t(game::SceneId::Race))
            continue;
        std::vector<Object*> level;
        if (!MakeMenuLevel(scene, s_Track, level, error))
            return false;
        for (Object* object : s_Track.objects)
            shared.insert(object->GetInstanceID());
        enginesetup::DestroyObjectsExcept(shared);
    }
    // The kit's event camera reads the touches before any screen's update.
    if (ScriptAsset* camera = FindScriptForClass(vantor::ClassOf<uikit::UICamera>()))
        camera->SetExecutionOrder(uikit::kUICameraExecutionOrder);
    ClearMenuButtonPlaces();
    return true;
}

// The menu level of the scene file about to be written (none for the race and the other files).
bool MakeMenuLevelOf(const FileContent& content, std::string& error)
{
    s_MenuLevel.clear();
    if (s_Kind != GameBundleKind::kGame || content.kind != FileKind::kScene ||
        s_Levels[content.level] == int32_t(game::SceneId::Race))
        return true;
    const size_t resourceCount = s_Track.objects.size();
    if (!MakeMenuLevel(s_Levels[content.level], s_Track, s_MenuLevel, error))
        return false;
    if (s_Track.objects.size() != resourceCount)
    {
        error = std::string("the level of scene ") + game::texts::kSceneNames[s_Levels[content.level]] +
                " uses a script the first making did not";
        return false;
    }
    return true;
}

} // namespace

const std::vector<std::string>& GameFileNames()
{
    static const std::vector<std::string> s_Names = GameFileNamesFor(GameLevelScenes().size());
    return s_Names;
}

std::vector<std::string> GameFileNamesFor(size_t levelCount)
{
    std::vector<std::string> names;
    for (const FileContent& content : Files(levelCount))
        names.push_back(content.name);
    return names;
}

std::vector<int32_t> GameLevelScenesOf(const GameBundleOptions& options)
{
    if (options.kind == GameBundleKind::kRace)
        return GameLevelScenes();
    std::vector<int32_t> scenes;
    if (options.firstScene >= 0)
        scenes.push_back(options.firstScene);
    for (int32_t scene = 0; scene < game::kSceneCount; ++scene)
        if (scene != options.firstScene)
            scenes.push_back(scene);
    return scenes;
}

const std::vector<int32_t>& GameLevelScenes()
{
    static const std::vector<int32_t> s_Scenes = {int32_t(game::SceneId::Boot), int32_t(game::SceneId::Race),
                                                  int32_t(game::SceneId::Results),
                                                  int32_t(game::SceneId::MainMenu)};
    return s_Scenes;
}

const std::vector<GameLayer>& GameLayers()
{
    // The car's three layers and the barrier keep the numbers the game's tests give them.
    static const std::vector<GameLayer> s_Layers = {
        {8, game::texts::kCarLayer},
        {9, game::texts::kWheelLayer},
        {10, game::texts::kFrozenCarLayer},
        {11, game::texts::kGroundLayerNames[1]},
        {12, game::texts::kTrackBarrierMarker},
        {13, game::texts::kGroundLayerNames[2]},
        {14, game::texts::kGroundLayerNames[3]},
        {15, game::texts::kTouchControlLayer},
    };
    return s_Layers;
}

const std::vector<GameInput>& GameInputs()
{
    namespace texts = game::texts;
    static const std::vector<GameInput> s_Inputs = {
        {texts::kSteerAxis, "right", "left"}, {texts::kShiftUpButton, "a", ""},
        {texts::kShiftDownButton, "z", ""},   {texts::kHandbrakeButton, "space", ""},
        {texts::kSpareInput, "", ""},         {texts::kThrottleAxis, "up", ""},
        {texts::kBrakeAxis, "down", ""},
    };
    return s_Inputs;
}

bool WriteGameDataFolder(const std::string& dataFolder, std::string& error)
{
    return WriteGameDataFolder(dataFolder, GameBundleOptions(), error);
}

bool WriteGameDataFolder(const std::string& dataFolder, const GameBundleOptions& options, std::string& error)
{
    if (options.kind == GameBundleKind::kGame && (options.firstScene < -1 || options.firstScene >= game::kSceneCount))
    {
        error = "no scene " + std::to_string(options.firstScene) + " to start with (the scenes are 0-" +
                std::to_string(game::kSceneCount - 1) + ")";
        return false;
    }
    if (!CreateDirectoryRecursive(dataFolder.c_str()))
    {
        error = "cannot make " + dataFolder;
        return false;
    }
    if (!game::HandOverGameImage() || !gamebundlescripts::HandOverGameBundleImage())
    {
        error = "cannot hand the game's image over";
        return false;
    }
    if (!sampledata::StartBundleScripting(dataFolder, error))
        return false;
    sampledata::StartBundleClasses();
    s_ScriptManager =
        sampledata::MakeBundleScriptManager(
        {"KavraEngine.dll", uikit::kImageName, game::kGameImageName, gamebundlescripts::kImageName});
    std::set<int> shared = {s_ScriptManager->GetInstanceID()};
    // The race scene puts its pedals on the touch-control layer.
    RegisterGameLayers();
    MakeGameShaders(s_Track);
    MakeGameTrack(s_Track);
    MakeSecondGameTrack(s_Track);
    MakeGameCar(s_Track);
    // The game's race level is landscape, under the kit's UI root as the menus are; the race-only bundle's
    // is the portrait phone its script touches.
    MakeGameRaceScene(s_Track, s_RaceScene, gametest::StadiumGeometry(GameTrackShape()).centre.front(),
                      options.kind == GameBundleKind::kGame ? RaceSceneScreen::kLandscapeUi
                                                            : RaceSceneScreen::kPortraitPixels);
    s_Skybox = MakeSkybox(s_Track);
    MakeHarnessScripts(s_Track);
    AddGameMenuAssets(s_Track);
    bool written = AddGameTextAssets(s_Track, error);
    AddGameSoundClips(s_Track);
    AddMissingMenuPrefabs(s_Track);
    written = written && CheckResourcePaths(GameFixedResourcePaths(), s_Track.resources, error);
    for (Object* object : s_Track.objects)
        shared.insert(object->GetInstanceID());
    for (Object* object : s_RaceScene)
        shared.insert(object->GetInstanceID());
    s_Kind = options.kind;
    s_Levels = GameLevelScenesOf(options);
    written = written && (s_Kind != GameBundleKind::kGame || PrepareMenuLevels(shared, error));
    // The showrooms' resources came on: no path is claimed twice.
    written = written && CheckResourcePaths(GameFixedResourcePaths(), s_Track.resources, error);
    for (const FileContent& content : Files(s_Levels.size()))
    {
        if (!written)
            break;
        if (!MakeMenuLevelOf(content, error))
        {
            written = false;
            break;
        }
        SampleFile file(content.name);
        AddFile(file, content);
        const std::string path = dataFolder + "/" + file.GetName();
        written = file.GetWriter().WriteToFile(path.c_str());
        enginesetup::DestroyObjectsExcept(shared);
        if (!written)
        {
            error = "cannot write " + path;
            break;
        }
    }
    // The game is held in landscape; the race-only bundle keeps the default portrait phone, whose screen its
    // scripted race touches.
    if (written && s_Kind == GameBundleKind::kGame)
        written = WriteSeededPreferences(SeededPreferencesFolder(dataFolder) + "/" + kSeededPreferencesFile, error) &&
                  WriteGameInfoPlist(BundleFolderOf(dataFolder), error);
    s_ScriptManager = nullptr;
    s_Skybox = nullptr;
    s_HarnessScripts.clear();
    s_RaceScene.clear();
    s_MenuLevel.clear();
    s_Levels.clear();
    s_Kind = GameBundleKind::kRace;
    s_Track = GameTrackObjects();
    ForgetGameMenuAssets();
    sampledata::StopBundleClasses();
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
    return written;
}
} // namespace gamebundle
