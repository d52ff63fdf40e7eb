#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/SampleData/SampleContent.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasShaders.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
using sampletest::RunHostInProcess;
using sampletest::SampleRunOptions;
using sampletest::WriteSampleBundle;
using SampleDataTest = sampletest::SampleRunTest;

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SampleDataTest, TwoGenerationsGiveIdenticalBytes)
{
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(sampledata::WriteSampleDataFolder(folder / "Again", error)) << error;
    objectmodeltest::StopObjectModel();
    for (const std::string& name : sampledata::SampleFileNames())
    {
        std::vector<char> first = ReadBytes(folder / ("Bundle/Data/" + name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == ReadBytes(folder / ("Again/" + name))) << name;
    }
}

TEST(SampleDataFolder, AFolderThatCannotBeMadeIsReportedAndNothingIsStarted)
{
    TemporaryFolder folder;
    std::ofstream(folder / "occupied") << "a file where the folder would go";
    std::string error;
    EXPECT_FALSE(sampledata::WriteSampleDataFolder(folder / "occupied/Data", error));
    EXPECT_EQ(error, "cannot make " + (folder / "occupied/Data"));
    EXPECT_FALSE(Object::IsClassRegistered(ClassID::GameObject));
}

// The log without the script manager's look-ups in the engine's managed image: the host's runtime has no
// such image until the managed engine API is built, so the manager's start reports every engine class and
// method it looks for. Everything else stays.
std::string WithoutEngineImageLookups(const ScopedLogCapture& log)
{
    std::string kept;
    for (const std::string& text : log.Texts())
    {
        bool lookup = text.rfind("Unable to find type [KavraEngine.dll]", 0) == 0 ||
                      (text.rfind("Unable to find method ", 0) == 0 &&
                       text.find(" in [KavraEngine.dll]") != std::string::npos) ||
                      (text.rfind("Managed Class ", 0) == 0 &&
                       text.find(" couldn't be found! This might lead to random crashes later on!") !=
                           std::string::npos);
        if (!lookup)
            kept += text;
    }
    return kept;
}

// The path under which the engine opens each file.
std::string EnginePath(const std::string& name)
{
    return name == "kavra default resources" ? "Library/kavra default resources" : name;
}

TEST_F(SampleDataTest, EveryFileOpensAndEveryObjectLoadsWithoutAMessage)
{
    const std::string data = folder / "Bundle/Data";
    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), options.bundle.c_str())) << log.All();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& name : sampledata::SampleFileNames())
    {
        SerializedFile* file = persistentManager.OpenSerializedFileByPath(EnginePath(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_FALSE(file->GetObjects().empty()) << name;
        std::vector<int32_t> pathIDs;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            pathIDs.push_back(entry.pathID);
        for (int32_t pathID : pathIDs)
        {
            int instanceID = persistentManager.InstanceIDForPathAndPathID(EnginePath(name), pathID);
            Object* object = DereferenceInstanceID(instanceID);
            ASSERT_NE(object, nullptr) << name << " path ID " << pathID;
            EXPECT_EQ(object->GetClassID(), file->GetClassID(pathID)) << name << " path ID " << pathID;
        }
    }
    // The built-in shaders load; no shader building is installed yet, so each says it cannot run. The
    // canvas's default shaders come first (mainData's script mapper lists them). Level 0 has the sign's
    // textured shader after its lit one, then the exhaust's; level 1 has a lit shader of its own (its
    // camera's floor).
    EXPECT_EQ(WithoutEngineImageLookups(log),
              "WARNING: Shader Unsupported: 'UI/Default' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'UI/Default Font' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Sample/Diffuse' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Sample/Unlit Texture' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Sample/Exhaust' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Sample/Diffuse' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/Internal-Clear' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/Internal-GUITextureClip' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/Internal-GUITextureClipText' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/Internal-GUITexture' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Hidden/Internal-GUITextureBlit' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'GUI/Text Shader' - Setting to default shader.\n"
              "WARNING: Shader Unsupported: 'Sprites/Default' - Setting to default shader.\n");

    // Level 0's preload data lists the script assets and the text asset of its shared-assets file.
    auto* preload = dynamic_cast<PreloadData*>(
        DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID("sharedassets0.assets", 1)));
    ASSERT_NE(preload, nullptr);
    std::vector<std::string> listed;
    for (const PPtr<Object>& asset : preload->m_Assets)
    {
        Object* object = asset.Get();
        if (auto* script = dynamic_cast<ScriptAsset*>(object))
            listed.push_back(std::string("script ") + script->GetScriptClassName().c_str());
        else if (auto* text = dynamic_cast<TextAsset*>(object))
            listed.push_back(std::string("text ") + text->GetName());
        else if (auto* clip = dynamic_cast<AnimationClip*>(object))
        {
            listed.push_back(std::string("clip ") + clip->GetName());
            // The clip the tool wrote: its curves and events, and the range they give.
            float start = -1.0f, stop = -1.0f;
            clip->GetRange(start, stop);
            EXPECT_EQ(start, sampledata::kSampleClipStart);
            EXPECT_EQ(stop, sampledata::kSampleClipStop);
            EXPECT_EQ(clip->GetLength(), sampledata::kSampleClipStop);
            ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
            EXPECT_EQ(clip->GetPositionCurves()[0].path, sampledata::kSampleClipPath);
            EXPECT_EQ(clip->GetRotationCurves().size(), 1u);
            EXPECT_EQ(clip->GetFloatCurves().size(), 1u);
            ASSERT_EQ(clip->GetEvents().size(), 2u);
            EXPECT_EQ(clip->GetEvents()[1].functionName, "OnFlagDone");
            EXPECT_NE(clip->GetMuscleClip(), nullptr);
        }
        else
            listed.push_back(object == nullptr ? "null" : "other");
    }
    EXPECT_EQ(listed,
              (std::vector<std::string>{"script CarSetup", "script LapCounter", "script RaceDirector",
                                        "script CrateWatcher", "script WakeRecorder", "text Credits",
                                        "clip Flag Wave"}));
    PlayerCleanup();
    // The loaded curve and gradient own native objects that their finalisers free.
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
}

// What the first frame finds in the CarSetup behaviour, as plain values.
struct SeenCarSetup
{
    bool found = false;
    int32_t number = 0;
    float mass = 0.0f;
    bool automatic = false;
    std::string driver;
    int32_t surface = -1;
    std::vector<float> spawnOffset;
    std::vector<float> paint;
    std::vector<int32_t> gearRatios;
    std::vector<float> lapTimes;
    bool seatIsTheNodesTransform = false;
    float tyrePressure = 0.0f;
    int32_t tyreCompound = 0;
    std::vector<std::pair<float, float>> torqueKeys;
    std::vector<std::pair<uint32_t, uint16_t>> trailColorKeys;
    std::vector<std::pair<uint8_t, uint16_t>> trailAlphaKeys;
};

GameObject* FindGameObject(const char* name)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
    for (Object* object : gameObjects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// The behaviour of the script class on the node's game object, or null.
ScriptBehaviour* FindBehaviour(const char* node, const char* className)
{
    GameObject* gameObject = FindGameObject(node);
    if (gameObject == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<ScriptBehaviour*>(&gameObject->GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetScriptAsset() != nullptr &&
            behaviour->GetScriptAsset()->GetScriptClassName() == className)
            return behaviour;
    }
    return nullptr;
}

SeenCarSetup ReadCarSetup()
{
    SeenCarSetup seen;
    ScriptBehaviour* behaviour = FindBehaviour(sampledata::kCarSetupNode, "CarSetup");
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return seen;
    auto* setup = static_cast<samplescripts::CarSetup*>(behaviour->GetInstance());
    seen.found = true;
    seen.number = setup->number;
    seen.mass = setup->mass;
    seen.automatic = setup->automatic;
    if (setup->driver)
        seen.driver = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(setup->driver.ptr));
    seen.surface = int32_t(setup->surface);
    seen.spawnOffset = {setup->spawnOffset.x, setup->spawnOffset.y, setup->spawnOffset.z};
    seen.paint = {setup->paint.r, setup->paint.g, setup->paint.b, setup->paint.a};
    if (setup->gearRatios)
        seen.gearRatios.assign(setup->gearRatios->Elements(),
                               setup->gearRatios->Elements() + setup->gearRatios->Length());
    if (setup->lapTimes)
        for (int32_t i = 0; i < setup->lapTimes->_size; ++i)
            seen.lapTimes.push_back(setup->lapTimes->_items->Elements()[i]);
    GameObject* seatNode = FindGameObject(sampledata::GetCarSetupValues().seatNode);
    seen.seatIsTheNodesTransform =
        setup->seat && seatNode != nullptr &&
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(setup->seat.ptr)) ==
            &seatNode->GetTransform();
    if (setup->tyres)
    {
        seen.tyrePressure = setup->tyres->pressure;
        seen.tyreCompound = setup->tyres->compound;
    }
    if (setup->torque && setup->torque->m_Ptr != nullptr)
    {
        const auto* curve = static_cast<const AnimationCurve*>(setup->torque->m_Ptr);
        for (int i = 0; i < curve->GetKeyCount(); ++i)
            seen.torqueKeys.emplace_back(curve->GetKey(i).time, curve->GetKey(i).value);
    }
    if (setup->trail && setup->trail->m_Ptr != nullptr)
    {
        const auto* gradient = static_cast<const Gradient*>(setup->trail->m_Ptr);
        for (int i = 0; i < gradient->m_NumColorKeys; ++i)
            seen.trailColorKeys.emplace_back((uint32_t(gradient->key[i].r) << 16) |
                                                 (uint32_t(gradient->key[i].g) << 8) | gradient->key[i].b,
                                             gradient->ctime[i]);
        for (int i = 0; i < gradient->m_NumAlphaKeys; ++i)
            seen.trailAlphaKeys.emplace_back(gradient->key[i].a, gradient->atime[i]);
    }
    return seen;
}

int s_Updates = 0;
std::string s_LevelOneFile;
bool s_EveryManagerLoaded = false;
// The names of the shaders the script mapper answers for the canvas's default shader names.
std::vector<std::string> s_CanvasShaderNames;
SeenCarSetup s_CarSetup;
// A strong handle on the counting behaviour's script instance: its count stays readable after the run.
uint64_t s_CounterHandle = 0;
void RecordFrame()
{
    if (s_Updates++ > 0)
        return;
    s_CarSetup = ReadCarSetup();
    if (ScriptBehaviour* counter = FindBehaviour(sampledata::kLapCounterNode, "LapCounter"))
        if (counter->GetInstance() != nullptr)
            s_CounterHandle = ScriptingGCHandleNew(counter->GetInstance());
    s_LevelOneFile = GetBuildSettings().GetLevelFileName(1).c_str();
    for (const char* name : {UI::kDefaultCanvasShaderName, UI::kDefaultCanvasFontShaderName})
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Object* shader =
            mapper != nullptr ? Object::LookupInstanceID(mapper->FindShaderInstanceID(name)) : nullptr;
        s_CanvasShaderNames.push_back(shader != nullptr && shader->IsDerivedFrom(ClassID::Shader)
                                          ? static_cast<Shader*>(shader)->GetScriptClassName().c_str()
                                          : "(none)");
    }
    // Every global manager class the host registers came from mainData, none made from code.
    s_EveryManagerLoaded = true;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int classID = Object::StringToClassID(ManagerContext::GetSlotClassName(slot));
        if (classID == -1 || !Object::IsClassRegistered(classID))
            continue;
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr || !manager->IsPersistent())
            s_EveryManagerLoaded = false;
    }
}

// The lines of the log after the engine-image look-ups are left out: each must begin with its prefix,
// in order, and no other line may be there (no manager made from code, nothing corrupt, no managed
// exception).
void ExpectLinesBeginningWith(const ScopedLogCapture& log, const std::vector<std::string>& prefixes)
{
    std::string rest = WithoutEngineImageLookups(log);
    // The sample bundle has no Info.plist: the view layer's warning (with its source trailer) comes first.
    const std::string noInfo = "Info.plist is missing in ";
    ASSERT_EQ(rest.rfind(noInfo, 0), 0u) << rest;
    rest.erase(0, rest.find("\n\n") + 2);
    std::vector<std::string> lines;
    for (size_t start = 0; start < rest.size();)
    {
        size_t end = rest.find('\n', start);
        end = end == std::string::npos ? rest.size() : end + 1;
        lines.push_back(rest.substr(start, end - start));
        start = end;
    }
    ASSERT_EQ(lines.size(), prefixes.size()) << rest;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << rest;
}

// The main display asks for its size before the engine starts.
const char* const kResolutionLine = "Requesting Resolution: 750x1334\n";
const char* const kVersionLine = "Initialize engine version: 4.7.2f1 (3c19e40b85d2)\n";
// The built-in error shader is loaded at start-up and built; without a GPU nothing runs its fixed-function
// pass, so the pass, then the sub-shader, then the shader are reported as unsupported.
const char* const kErrorShaderLines[] = {
    "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - Pass '' has no shader programs "
    "(Fixed-Function "
    "not supported)\n",
    "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - Setting to default shader.\n"};
// The UI kit builds its shader once graphics are up; without a GPU it has no program to run either.
const char* const kUiKitShaderLines[] = {
    "WARNING: Shader Unsupported: 'Hidden/KavraUiKit' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'Hidden/KavraUiKit' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Hidden/KavraUiKit' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Hidden/KavraUiKit' - Setting to default shader.\n"};
// The default sprite material, loaded once after engine initialisation, builds its fixed-function shader
// the same way.
const char* const kSpriteShaderLines[] = {
    "WARNING: Shader Unsupported: 'Sprites/Default' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'Sprites/Default' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Sprites/Default' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Sprites/Default' - Setting to default shader.\n"};
// The canvas's default shaders are listed in the script mapper and load with it: GLSL only, replaced
// without a GPU.
const char* const kCanvasShaderLines[] = {
    "WARNING: Shader Unsupported: 'UI/Default' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'UI/Default' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'UI/Default' - All passes removed\n",
    "WARNING: Shader Unsupported: 'UI/Default' - Setting to default shader.\n"};
const char* const kCanvasFontShaderLines[] = {
    "WARNING: Shader Unsupported: 'UI/Default Font' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'UI/Default Font' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'UI/Default Font' - All passes removed\n",
    "WARNING: Shader Unsupported: 'UI/Default Font' - Setting to default shader.\n"};
// The lit scene's shader has only GLSL programs: without a GPU its base pass is refused the same way and
// removed; its shadow-caster pass is refused too but stays (shadow passes are looked up, not drawn in
// order), so the sub-shader keeps a pass and the shader is not replaced.
const char* const kLitShaderLines[] = {
    "WARNING: Shader Unsupported: 'Sample/Diffuse' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'Sample/Diffuse' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Sample/Diffuse' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n"};
// The sign's textured shader has one GLSL pass, refused and removed without a GPU: the shader is replaced.
const char* const kSignShaderLines[] = {
    "WARNING: Shader Unsupported: 'Sample/Unlit Texture' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'Sample/Unlit Texture' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Sample/Unlit Texture' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Sample/Unlit Texture' - Setting to default shader.\n"};
// The exhaust's particle shader has one GLSL pass, refused and removed without a GPU: replaced.
const char* const kExhaustShaderLines[] = {
    "WARNING: Shader Unsupported: 'Sample/Exhaust' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'Sample/Exhaust' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Sample/Exhaust' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Sample/Exhaust' - Setting to default shader.\n"};
// Level 0's GUITexture builds its sheet on load over the built-in GUI texture shader, whose one GLSL pass
// is refused without a GPU: replaced.
const char* const kGUITextureShaderLines[] = {
    "WARNING: Shader Unsupported: 'Hidden/Internal-GUITexture' - Pass '' has no shader programs "
    "(Fixed-Function not supported)\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-GUITexture' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-GUITexture' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-GUITexture' - Setting to default shader.\n"};
// The title text mesh draws with the built-in font's material, whose shader has one GLSL pass: replaced
// without a GPU.
const char* const kFontShaderLines[] = {
    "WARNING: Shader Unsupported: 'GUI/Text Shader' - Pass '' has no shader programs (Fixed-Function not "
    "supported)\n",
    "WARNING: Shader Unsupported: 'GUI/Text Shader' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'GUI/Text Shader' - All passes removed\n",
    "WARNING: Shader Unsupported: 'GUI/Text Shader' - Setting to default shader.\n"};
// The lit scene's camera clears through the built-in clear shader, built on its first use.
const char* const kClearShaderLines[] = {
    "WARNING: Shader Unsupported: 'Hidden/Internal-Clear' - Pass '' has no shader programs (Fixed-Function "
    "not supported)\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-Clear' - Pass '' removed.\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-Clear' - All passes removed\n",
    "WARNING: Shader Unsupported: 'Hidden/Internal-Clear' - Setting to default shader.\n"};

TEST_F(SampleDataTest, TheHostRunsItsFramesOnTheSampleBundle)
{
    // Fewer frames than the director waits before its first level load. The log is the engine's and the
    // scripts': run without a GPU, so that no device start-up report stands in it.
    options.frames = 50;
    options.extra = {"--api", "none"};
    s_Updates = 0;
    s_LevelOneFile.clear();
    s_EveryManagerLoaded = false;
    s_CanvasShaderNames.clear();
    s_CarSetup = SeenCarSetup();
    s_CounterHandle = 0;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &RecordFrame;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_EQ(KavraFramesRun(), 50);
    // The link's frames and the two of the game UI's start.
    EXPECT_EQ(s_Updates, 52);
    EXPECT_TRUE(s_EveryManagerLoaded);
    EXPECT_EQ(s_CanvasShaderNames, (std::vector<std::string>{"UI/Default", "UI/Default Font"}));
    // The build settings name the second level's file as the bundle holds it.
    EXPECT_EQ(s_LevelOneFile, sampledata::SampleFileNames()[2]);
    ExpectLinesBeginningWith(log, {kResolutionLine,       kVersionLine,
                                   kErrorShaderLines[0],  kErrorShaderLines[1],
                                   kErrorShaderLines[2],  kErrorShaderLines[3],
                                   kUiKitShaderLines[0],  kUiKitShaderLines[1],
                                   kUiKitShaderLines[2],  kUiKitShaderLines[3],
                                   kSpriteShaderLines[0], kSpriteShaderLines[1],
                                   kSpriteShaderLines[2], kSpriteShaderLines[3],
                                   kCanvasShaderLines[0], kCanvasShaderLines[1],
                                   kCanvasShaderLines[2], kCanvasShaderLines[3],
                                   kCanvasFontShaderLines[0], kCanvasFontShaderLines[1],
                                   kCanvasFontShaderLines[2], kCanvasFontShaderLines[3],
                                   kLitShaderLines[0],    kLitShaderLines[1],
                                   kLitShaderLines[2],    kSignShaderLines[0],
                                   kSignShaderLines[1],   kSignShaderLines[2],
                                   kSignShaderLines[3],   kExhaustShaderLines[0],
                                   kExhaustShaderLines[1], kExhaustShaderLines[2],
                                   kExhaustShaderLines[3], kGUITextureShaderLines[0],
                                   kGUITextureShaderLines[1], kGUITextureShaderLines[2],
                                   kGUITextureShaderLines[3],
                                   // The unused-asset pass of the level's start released the canvas's
                                   // shaders (the script mapper holds no asset); looked up by name on the
                                   // first frame, they load again.
                                   kCanvasShaderLines[0], kCanvasShaderLines[1],
                                   kCanvasShaderLines[2], kCanvasShaderLines[3],
                                   kCanvasFontShaderLines[0], kCanvasFontShaderLines[1],
                                   kCanvasFontShaderLines[2], kCanvasFontShaderLines[3],
                                   kFontShaderLines[0],
                                   kFontShaderLines[1],   kFontShaderLines[2],
                                   kFontShaderLines[3],   kClearShaderLines[0],
                                   kClearShaderLines[1],  kClearShaderLines[2],
                                   kClearShaderLines[3],  "kavra-player: 50 frames, 1 level loaded, ",
                                   "kavra-player: levels: Paddock\n"});

    // The behaviours hold what the tool wrote.
    const sampledata::CarSetupValues& wrote = sampledata::GetCarSetupValues();
    const SeenCarSetup& seen = s_CarSetup;
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.number, wrote.number);
    EXPECT_EQ(seen.mass, wrote.mass);
    EXPECT_EQ(seen.automatic, wrote.automatic);
    EXPECT_EQ(seen.driver, wrote.driver);
    EXPECT_EQ(seen.surface, wrote.surface);
    EXPECT_EQ(seen.spawnOffset, std::vector<float>(wrote.spawnOffset, wrote.spawnOffset + 3));
    EXPECT_EQ(seen.paint, std::vector<float>(wrote.paint, wrote.paint + 4));
    EXPECT_EQ(seen.gearRatios, wrote.gearRatios);
    EXPECT_EQ(seen.lapTimes, wrote.lapTimes);
    EXPECT_TRUE(seen.seatIsTheNodesTransform);
    EXPECT_EQ(seen.tyrePressure, wrote.tyrePressure);
    EXPECT_EQ(seen.tyreCompound, wrote.tyreCompound);
    EXPECT_EQ(seen.torqueKeys, wrote.torqueKeys);
    EXPECT_EQ(seen.trailColorKeys, wrote.trailColorKeys);
    EXPECT_EQ(seen.trailAlphaKeys, wrote.trailAlphaKeys);

    // The counting behaviour ran its Update once in every frame.
    ASSERT_NE(s_CounterHandle, 0u);
    auto* counter = static_cast<samplescripts::LapCounter*>(ScriptingGCHandleGetTarget(s_CounterHandle));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->updates, 52);
    ScriptingGCHandleFree(s_CounterHandle);
    s_CounterHandle = 0;
}

// Level 1 asked for by index in frame 1, as scripts ask for it (to be complete in the next frame, as a
// load that is not asynchronous); what the frame after its completion finds.
struct LevelOneRun
{
    PreloadLevelOperation* operation = nullptr;
    int frame = 0;
    int loadedAtFrame = 0;
    int levelIndex = -1;
    bool garageFound = false;
    bool paddockGone = false;
    std::string notes;
};
LevelOneRun s_LevelOne;

void LoadLevelOneAndWatch()
{
    LevelOneRun& run = s_LevelOne;
    if (++run.frame == 1)
    {
        run.operation = LoadLevelAsync("", 1, false, true);
        return;
    }
    if (run.operation == nullptr || !run.operation->IsDone())
        return;
    run.operation->Release();
    run.operation = nullptr;
    run.loadedAtFrame = run.frame;
    run.levelIndex = GetLoadedLevelState().loadedLevelIndex;
    run.garageFound =
        FindGameObject("Garage") != nullptr && FindGameObject("Lift") != nullptr &&
        FindGameObject("Workbench") != nullptr &&
        FindGameObject("Lift")->GetTransform().GetParent() == &FindGameObject("Garage")->GetTransform();
    run.paddockGone =
        FindGameObject("Paddock") == nullptr && FindGameObject(sampledata::kCarSetupNode) == nullptr;
    std::vector<Object*> texts;
    Object::FindAllDerivedObjects(ClassID::TextAsset, &texts, false);
    for (Object* text : texts)
        if (std::string(static_cast<TextAsset*>(text)->GetName()) == "Garage Notes")
            run.notes = static_cast<TextAsset*>(text)->GetScript().c_str();
}

TEST_F(SampleDataTest, LevelOneLoadsThroughTheLevelLoadingInPlaceOfLevelZero)
{
    options.frames = 30;
    // The log is the engine's and the scripts' (no device start-up report).
    options.extra = {"--api", "none"};
    s_LevelOne = LevelOneRun();
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &LoadLevelOneAndWatch;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_GT(s_LevelOne.loadedAtFrame, 1) << log.All();
    EXPECT_EQ(s_LevelOne.levelIndex, 1);
    EXPECT_TRUE(s_LevelOne.garageFound);
    EXPECT_TRUE(s_LevelOne.paddockGone);
    // Nothing in level 1 refers to its notes, so the unused-asset pass that ends the load releases them
    // together with the level 0 files.
    EXPECT_EQ(s_LevelOne.notes, "");
    // A single load prints the unload time of the level it replaces and the unload summary; the files
    // released are the level 0 files and the built-in resource file the error shader came from; the unused
    // assets include the canvas's two shaders, which only the script mapper lists, and the exhaust's shader
    // and material.
    ExpectLinesBeginningWith(
        log, {kResolutionLine, kVersionLine, kErrorShaderLines[0], kErrorShaderLines[1], kErrorShaderLines[2],
              kErrorShaderLines[3], kUiKitShaderLines[0], kUiKitShaderLines[1], kUiKitShaderLines[2],
              kUiKitShaderLines[3], kSpriteShaderLines[0], kSpriteShaderLines[1], kSpriteShaderLines[2],
              kSpriteShaderLines[3], kCanvasShaderLines[0], kCanvasShaderLines[1], kCanvasShaderLines[2],
              kCanvasShaderLines[3], kCanvasFontShaderLines[0], kCanvasFontShaderLines[1],
              kCanvasFontShaderLines[2], kCanvasFontShaderLines[3], kLitShaderLines[0], kLitShaderLines[1],
              kLitShaderLines[2], kSignShaderLines[0], kSignShaderLines[1], kSignShaderLines[2],
              kSignShaderLines[3], kExhaustShaderLines[0], kExhaustShaderLines[1], kExhaustShaderLines[2],
              kExhaustShaderLines[3], kGUITextureShaderLines[0], kGUITextureShaderLines[1],
              kGUITextureShaderLines[2], kGUITextureShaderLines[3], "UnloadTime: ",
              // Level 1's own lit shader (its camera's floor).
              kLitShaderLines[0], kLitShaderLines[1], kLitShaderLines[2], "Unloading 3 Unused Serialized files", "\n",
              "Unloading 23 unused Assets", "Total: ", "\n",
              // Level 1's camera clears through the built-in clear shader.
              kClearShaderLines[0], kClearShaderLines[1], kClearShaderLines[2], kClearShaderLines[3],
              "kavra-player: 30 frames, ", "kavra-player: levels: Paddock, Garage\n"});
}

// The garage level asked for by name through the scripts' application calls in frame 1, with a level that
// is not in the build asked for first; what the frames up to the load's completion find.
struct ScriptLevelRun
{
    uint64_t handle = 0;
    int frame = 0;
    int loadedAtFrame = 0;
    bool missingGaveNull = false;
    std::string nameBefore;
    std::string nameAfter;
    bool garageFound = false;
};
ScriptLevelRun s_ScriptLevel;

std::string ManagedText(vantor::ManagedString* text)
{
    char buffer[256];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : "(null)";
}

void LoadGarageFromScriptsAndWatch()
{
    ScriptLevelRun& run = s_ScriptLevel;
    if (++run.frame == 1)
    {
        run.nameBefore = ManagedText(kavraengine::Application::get_loadedLevelName());
        run.missingGaveNull = kavraengine::Application::LoadLevelAsync(vantor::StringNew("Pit Lane"), -1,
                                                                       false, true) == nullptr;
        vantor::Object* operation =
            kavraengine::Application::LoadLevelAsync(vantor::StringNew("Garage"), -1, false, true);
        run.handle = operation != nullptr ? ScriptingGCHandleNew(operation) : 0;
        return;
    }
    if (run.frame == 2)
        kavraengine::Application::LoadLevelByName(vantor::StringNew("Pit Stop"));
    if (run.handle == 0 || run.loadedAtFrame != 0)
        return;
    auto* operation =
        static_cast<AsyncOperation*>(ScriptingObjectGetTrackedRecord(ScriptingGCHandleGetTarget(run.handle)));
    if (operation == nullptr || !operation->IsDone())
        return;
    run.loadedAtFrame = run.frame;
    run.nameAfter = ManagedText(kavraengine::Application::get_loadedLevelName());
    run.garageFound = FindGameObject("Garage") != nullptr && FindGameObject("Paddock") == nullptr;
    ScriptingGCHandleFree(run.handle);
    run.handle = 0;
}

TEST_F(SampleDataTest, ScriptsLoadALevelByNameAndAnswerNullForOneOutsideTheBuild)
{
    options.frames = 30;
    s_ScriptLevel = ScriptLevelRun();
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &LoadGarageFromScriptsAndWatch;
    ScopedLogCapture log;
    // The levels outside the build make the run's status 3.
    EXPECT_EQ(RunHostInProcess(options, folder), 3) << log.All();
    EXPECT_TRUE(s_ScriptLevel.missingGaveNull);
    EXPECT_NE(log.All().find("Level 'Pit Lane' (-1) couldn't be loaded because it has not been added to the "
                             "build settings."),
              std::string::npos)
        << log.All();
    EXPECT_NE(log.All().find("Level 'Pit Stop' (-1) couldn't be loaded"), std::string::npos) << log.All();
    EXPECT_GT(s_ScriptLevel.loadedAtFrame, 1) << log.All();
    EXPECT_EQ(s_ScriptLevel.nameBefore, "Paddock");
    EXPECT_EQ(s_ScriptLevel.nameAfter, "Garage");
    EXPECT_TRUE(s_ScriptLevel.garageFound);
}

// What level 0's pit wall animation had done by frame 20: its playing state's sample time, the flag's
// local position and the clip's position curve at that time.
struct FlagRun
{
    bool found = false;
    bool playing = false;
    float sampleTime = -1.0f;
    Vector3f flagPosition;
    Vector3f clipPosition;
};
FlagRun s_Flag;
int s_FlagFrames = 0;

void WatchTheFlag()
{
    // Before this frame's animation update: the flag holds the mix at the state's current sample time.
    if (++s_FlagFrames != 20)
        return;
    GameObject* wall = FindGameObject(sampledata::kSampleClipRootNode);
    GameObject* flag = FindGameObject(sampledata::kSampleClipPath);
    if (wall == nullptr || flag == nullptr)
        return;
    auto* animation = static_cast<Animation*>(wall->FindComponentExactClass(ClassID::Animation));
    AnimationState* state = animation != nullptr ? animation->GetState(sampledata::kSampleClipName) : nullptr;
    if (state == nullptr || state->GetClip() == nullptr)
        return;
    s_Flag.found = true;
    s_Flag.playing = animation->IsPlaying(sampledata::kSampleClipName);
    s_Flag.sampleTime = state->GetSampleTime();
    s_Flag.flagPosition = flag->GetTransform().GetLocalPosition();
    s_Flag.clipPosition = state->GetClip()->GetPositionCurves()[0].curve.EvaluateClamp(s_Flag.sampleTime);
}

TEST_F(SampleDataTest, ThePitWallPlaysTheSampleClipFromTheStart)
{
    options.frames = 30;
    options.extra = {"--api", "none"};
    s_Flag = FlagRun();
    s_FlagFrames = 0;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &WatchTheFlag;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_Flag.found) << log.All();
    EXPECT_TRUE(s_Flag.playing);
    EXPECT_GT(s_Flag.sampleTime, 0.1f);
    EXPECT_LT(s_Flag.sampleTime, 1.0f);
    // Between the first two keys the flag has risen above its start, to the clip's value.
    EXPECT_GT(s_Flag.flagPosition.y, 1.0f);
    EXPECT_NEAR(s_Flag.flagPosition.x, s_Flag.clipPosition.x, 1e-5f);
    EXPECT_NEAR(s_Flag.flagPosition.y, s_Flag.clipPosition.y, 1e-5f);
    EXPECT_NEAR(s_Flag.flagPosition.z, s_Flag.clipPosition.z, 1e-5f);
}

int s_FramesBeforeQuit = 0;

void QuitInFrameThree()
{
    if (++s_FramesBeforeQuit == 3)
        kavraengine::Application::Quit();
}

TEST_F(SampleDataTest, AScriptsQuitEndsTheRunAfterItsFrame)
{
    options.frames = 30;
    s_FramesBeforeQuit = 0;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &QuitInFrameThree;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_EQ(s_FramesBeforeQuit, 3) << log.All();
}

// The sample's input script, as the README shows it.
const std::string kSampleInput = std::string(KAVRA_SOURCE_DIR) + "/Tools/SampleData/SampleInput.script";

// What the scripts of the sample did, read from their behaviours at set frames of a run.
struct TourRun
{
    int frame = 0;
    int lapCounterHonks = -1; // frame 30 (1 s): after the director's honk
    int crateHits = -1;       // frame 55: the crate has landed, level 0 is still in
    int cratePasses = -1;
    std::string crateLandedOn; // what its collision and trigger messages carried
    bool crateGroundBelow = false;
    std::string cratePassedThrough;
    int directors = 0; // the last frame
    samplescripts::RaceDirector seen{};
    bool directorFound = false;
    std::string loadedLevel;
    bool garageAdded = false;
    bool paddockBack = false;
};
TourRun s_Tour;
int s_TourFrames = 0;

void WatchTheTour()
{
    TourRun& run = s_Tour;
    ++run.frame;
    if (run.frame == 30)
        if (ScriptBehaviour* counter = FindBehaviour(sampledata::kLapCounterNode, "LapCounter"))
            run.lapCounterHonks = static_cast<samplescripts::LapCounter*>(counter->GetInstance())->honks;
    if (run.frame == 55)
        if (ScriptBehaviour* crate = FindBehaviour(sampledata::kCrateNode, "CrateWatcher"))
        {
            run.crateHits = static_cast<samplescripts::CrateWatcher*>(crate->GetInstance())->hits;
            const auto* watcher = static_cast<samplescripts::CrateWatcher*>(crate->GetInstance());
            run.cratePasses = watcher->passes;
            run.crateLandedOn = ManagedText(watcher->landedOn.Get());
            run.crateGroundBelow = watcher->groundBelow;
            run.cratePassedThrough = ManagedText(watcher->passedThrough.Get());
        }
    if (run.frame != s_TourFrames)
        return;
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjects(ClassID::ScriptBehaviour, &behaviours, false);
    for (Object* object : behaviours)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        if (behaviour->GetScriptAsset() == nullptr ||
            behaviour->GetScriptAsset()->GetScriptClassName() != "RaceDirector")
            continue;
        ++run.directors;
        run.directorFound = true;
        run.seen = *static_cast<samplescripts::RaceDirector*>(behaviour->GetInstance());
    }
    run.loadedLevel = ManagedText(kavraengine::Application::get_loadedLevelName());
    run.garageAdded = FindGameObject("Garage") != nullptr;
    run.paddockBack = FindGameObject("Paddock") != nullptr;
}

TEST_F(SampleDataTest, TheDirectorToursTheLevelsAndTheScriptsSeeEveryPart)
{
    options.frames = 300;
    options.extra = {"--script", kSampleInput};
    s_Tour = TourRun();
    s_TourFrames = 300 + 2;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &WatchTheTour;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 0) << log.All();
    const TourRun& run = s_Tour;
    EXPECT_EQ(run.lapCounterHonks, 1);
    EXPECT_EQ(run.crateHits, 1);
    EXPECT_EQ(run.cratePasses, 1);
    // The messages carried the real collision and collider: the crate landed on the ground, which a 2D
    // ray cast down from it finds too, after passing through the gate's trigger.
    EXPECT_EQ(run.crateLandedOn, "Ground");
    EXPECT_TRUE(run.crateGroundBelow);
    EXPECT_EQ(run.cratePassedThrough, "Gate");
    // The director of level 0 survived both loads; the one loaded with level 0 again removed itself.
    EXPECT_EQ(run.directors, 1);
    ASSERT_TRUE(run.directorFound);
    const samplescripts::RaceDirector& director = run.seen;
    EXPECT_EQ(director.stage, 3);
    EXPECT_EQ(director.laps, sampledata::GetRaceDirectorValues().laps);
    EXPECT_TRUE(director.preferencesReadBack);
    EXPECT_TRUE(director.resourceLoaded);
    EXPECT_EQ(director.honks, 1);
    EXPECT_EQ(director.taps, 1);
    EXPECT_TRUE(director.tilted);
    // Every frame's Update from the first frame after its Start; the fixed steps of 10 s at the default
    // 0.02 s.
    EXPECT_EQ(director.updates, 301);
    EXPECT_GE(director.fixedSteps, 490);
    // Level 0 is the loaded level with level 1 added to it.
    EXPECT_EQ(run.loadedLevel, "Paddock");
    EXPECT_TRUE(run.paddockBack);
    EXPECT_TRUE(run.garageAdded);
    EXPECT_NE(log.All().find("kavra-player: 300 frames, 4 levels loaded, "), std::string::npos) << log.All();
    EXPECT_NE(log.All().find(", 2 collisions, 2 triggers, 0 script exceptions\n"), std::string::npos)
        << log.All();
}

// Scripts asking for levels that are not there, in frame 1; a script raising on a rolled-over device.
void AskForMissingLevels()
{
    if (++s_FramesBeforeQuit != 1)
        return;
    kavraengine::Application::LoadLevel(7);
    EXPECT_EQ(kavraengine::Application::LoadLevelAsync(vantor::StringNew("Pit Lane"), -1, false, false),
              nullptr);
}

TEST_F(SampleDataTest, MissingLevelsAreReportedTheRunGoesOnAndItsStatusSaysSo)
{
    options.frames = 20;
    s_FramesBeforeQuit = 0;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &AskForMissingLevels;
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 3) << log.All();
    EXPECT_EQ(s_FramesBeforeQuit, 22);
    for (const char* line :
         {"Level '' (7) couldn't be loaded because it has not been added to the build settings.",
          "Level 'Pit Lane' (-1) couldn't be loaded because it has not been added to the build "
          "settings.",
          "kavra-player: 20 frames, 1 level loaded, ",
          ", 0 script exceptions\nkavra-player: 2 level loads failed\n"})
        EXPECT_NE(log.All().find(line), std::string::npos) << line << "\n" << log.All();
}

TEST_F(SampleDataTest, AScriptThatRaisesIsLoggedTheRunGoesOnAndItsStatusSaysSo)
{
    shelltest::WriteFile(folder / "rolled.script", "@0.5s tilt 89\n");
    options.frames = 60;
    options.extra = {"--script", folder / "rolled.script"};
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 3) << log.All();
    EXPECT_NE(log.All().find("InvalidOperationException: The car rolled over"), std::string::npos)
        << log.All();
    EXPECT_NE(log.All().find("kavra-player: 60 frames, 1 level loaded, "), std::string::npos) << log.All();
    EXPECT_NE(log.All().find(", 1 script exception\n"), std::string::npos) << log.All();
}

TEST_F(SampleDataTest, AnInputLineTheParserRefusesStopsTheProgramBeforeTheEngine)
{
    shelltest::WriteFile(folder / "bad.script", "@1.0s tap 0 160\n");
    options.frames = 60;
    options.extra = {"--script", folder / "bad.script"};
    ScopedLogCapture log;
    EXPECT_EQ(RunHostInProcess(options, folder), 2) << log.All();
    EXPECT_EQ(log.All().find("kavra-player:"), std::string::npos) << log.All();
}

// The build's bundle as `make run` runs it, with the sample's input script: the summary's numbers are
// pinned, so that a regression anywhere from loading to scripts and 2D physics shows here.
TEST(SampleBundleProgram, TheBuildsBundleRunsToAZeroExitWithItsPinnedSummary)
{
    TemporaryFolder preferences;
    std::string command = std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + KAVRA_SAMPLE_BUNDLE +
                          " --frames 600 --script " + kSampleInput + " --preferences " + preferences.Path() +
                          " --home " + preferences.Path() +
                          // Standard output is a pipe: the console goes to the platform log (standard error)
                          // too.
                          " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The objects include the built-in error shader, loaded at start-up, the built-in font with its
    // texture, which the start-up hands to the installed text services, and the font's material and shader
    // that level 0's title text draws with, level 0's hum clip and the pit wall's animation clip, and the
    // built-in GUI texture shader that level 0's GUITexture draws with.
    const std::string summary = "kavra-player: 600 frames, 4 levels loaded, 31 objects, 2 collisions, 2 "
                                "triggers, 0 script exceptions\n";
    size_t first = output.find(summary);
    ASSERT_NE(first, std::string::npos) << output;
    // The levels by name as the director loaded them: level 0, level 1, level 0 again, level 1 added.
    const std::string levels = "kavra-player: levels: Paddock, Garage, Paddock, Garage\n";
    EXPECT_EQ(output.compare(first + summary.size(), levels.size(), levels), 0) << output;
    EXPECT_EQ(output.find("kavra-player:", first + summary.size() + 1), std::string::npos) << output;
}
} // namespace
