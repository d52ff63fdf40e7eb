#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Loading/LoadingServices.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Tests/PlayerLoop/BundleTestSupport.h"
#include "Runtime/Player/Tests/PlayerLoop/PlayerLoopTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"

using namespace playerlooptest;

namespace
{
std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    std::vector<std::string> messages;
    for (const std::string& text : log.Texts())
        messages.push_back(text.substr(0, text.find("\n \n(")));
    return messages;
}

std::vector<std::string> LevelMessages()
{
    std::vector<std::string> received;
    for (const std::string& event : Events())
        if (event.rfind("level ", 0) == 0)
            received.push_back(event);
    std::sort(received.begin(), received.end());
    return received;
}

// A scene component that records the level-loaded message it receives.
class LevelReceiver : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = 209;
    static constexpr const char* kClassName = "LevelReceiver";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LevelReceiver>(); }
    LevelReceiver(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(kClassID, EngineMessages::kLevelWasLoaded, &OnLevelWasLoaded,
                                           kMessageParamInt);
    }
    static void OnLevelWasLoaded(Object* receiver, int, MessageData& data)
    {
        Record(std::string("level ") + static_cast<LevelReceiver*>(receiver)->GetGameObject().GetName() +
               " " + std::to_string(data.GetInt()));
    }
};

// A stored asset, for the preload list.
class LevelAsset : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = 210;
    static constexpr const char* kClassName = "LevelAsset";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LevelAsset>(); }
    LevelAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

// Stand-ins of the rendering pipeline's classes under their IDs: a lightmap list reduced to a count.
class FakeLightmapSettings : public LevelGameManager
{
public:
    using Super = LevelGameManager;
    static constexpr int kClassID = ClassID::LightmapSettings;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<FakeLightmapSettings>(); }
    FakeLightmapSettings(MemoryLabel label, ObjectCreateMode mode) : LevelGameManager(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    int32_t mode = 0;
    int32_t count = 0;
};

class FakeRenderer : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = ClassID::Renderer;
    static constexpr bool kIsAbstract = false;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<FakeRenderer>(); }
    FakeRenderer(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    int32_t lightmapIndex = 255;
};

template <class TransferFunction> void FakeLightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(mode, "m_LightmapsMode");
    transfer.Transfer(count, "m_Count");
}
template <class TransferFunction> void FakeRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(lightmapIndex, "m_LightmapIndex");
}
IMPLEMENT_OBJECT_SERIALIZE(FakeLightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(FakeRenderer)

// The loading thread's joins and leaves of the script runtime; a leave counts as its own only on the
// thread that joined.
std::atomic<int> s_ThreadsAttached{0};
std::atomic<int> s_ThreadsDetached{0};
std::atomic<int> s_DetachedOnAttachedThread{0};
thread_local bool t_Attached = false;

const LoadingHooks& LightmapHooks()
{
    static LoadingHooks hooks;
    hooks.attachThread = [](void*)
    {
        t_Attached = true;
        ++s_ThreadsAttached;
    };
    hooks.detachThread = []
    {
        if (t_Attached)
            ++s_DetachedOnAttachedThread;
        ++s_ThreadsDetached;
    };
    return hooks;
}

const LightmapLoadingHooks& FakeLightmapLoadingHooks()
{
    static LightmapLoadingHooks hooks;
    hooks.getLightmapsMode = [](Object& settings)
    { return int(static_cast<FakeLightmapSettings&>(settings).mode); };
    hooks.getLightmapCount = [](Object& settings)
    { return int(static_cast<FakeLightmapSettings&>(settings).count); };
    hooks.appendLightmaps = [](Object& current, Object& loaded) {
        static_cast<FakeLightmapSettings&>(current).count += static_cast<FakeLightmapSettings&>(loaded).count;
    };
    hooks.getLightmapIndex = [](Object& renderer)
    { return int(static_cast<FakeRenderer&>(renderer).lightmapIndex); };
    hooks.setLightmapIndex = [](Object& renderer, int index)
    { static_cast<FakeRenderer&>(renderer).lightmapIndex = index > 255 ? 255 : index; };
    return hooks;
}

void RegisterLevelTestClasses()
{
    bundletest::RegisterGraphicsSettingsStandIn();
    RegisterClassCallbacks(LevelReceiver::kClassID, &LevelReceiver::RegisterClass,
                           &LevelReceiver::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacksOf<LevelAsset>();
    RegisterClassCallbacksOf<FakeLightmapSettings>();
    RegisterClassCallbacksOf<FakeRenderer>();
}

// Builds stored objects for one file: game objects with their components, in path-ID order.
class SceneWriter
{
public:
    ~SceneWriter()
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }

    template <class T> T& Add()
    {
        T* object =
            static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(object);
        m_Writer.AddObject(m_NextPathID++, *object);
        return *object;
    }
    GameObject& AddGameObject(const char* name)
    {
        GameObject& gameObject = Add<GameObject>();
        gameObject.SetName(name);
        gameObject.AppendComponentRecord(Add<Transform>());
        return gameObject;
    }
    void Write(const std::string& path)
    {
        ActivateGameObjects();
        ASSERT_TRUE(m_Writer.WriteToFile(path.c_str()));
    }
    std::vector<uint8_t> Bytes()
    {
        ActivateGameObjects();
        return m_Writer.WriteToBytes();
    }

private:
    // Stored active, so that the loaded objects are.
    void ActivateGameObjects()
    {
        for (Object* object : m_Made)
            if (object->GetClassID() == ClassID::GameObject)
                static_cast<GameObject*>(object)->SetActive(true);
    }

    SerializedFileWriter m_Writer;
    std::vector<Object*> m_Made;
    int m_NextPathID = 1;
};

std::vector<uint8_t> s_MemoryLevel;

void WriteLevels(const std::string& data)
{
    {
        // "First": a receiver; its shared assets preload one asset.
        SceneWriter level;
        level.AddGameObject("A").AppendComponentRecord(level.Add<LevelReceiver>());
        level.Write(data + "/level0");
        SceneWriter assets;
        PreloadData& preload = assets.Add<PreloadData>();
        LevelAsset& asset = assets.Add<LevelAsset>();
        asset.SetName("Preloaded");
        preload.m_Assets.push_back(PPtr<Object>(&asset));
        assets.Write(data + "/sharedassets1.assets");
    }
    {
        // "Second": four renderers, lightmaps of another mode, and a global manager that a level file
        // never brings; its shared assets hold no PreloadData at path ID 1.
        SceneWriter level;
        FakeLightmapSettings& lightmaps = level.Add<FakeLightmapSettings>();
        lightmaps.mode = 1;
        lightmaps.count = 2;
        for (int index : {0, 3, 254, 255})
        {
            GameObject& gameObject = level.AddGameObject(("R" + std::to_string(index)).c_str());
            FakeRenderer& renderer = level.Add<FakeRenderer>();
            renderer.lightmapIndex = index;
            gameObject.AppendComponentRecord(renderer);
        }
        level.AddGameObject("B");
        level.Add<TimeManager>();
        level.Write(data + "/level1");
        SceneWriter assets;
        assets.Add<LevelAsset>().SetName("NotAPreloadList");
        assets.Write(data + "/sharedassets2.assets");
    }
    {
        // "Broken": not a serialized file. "Mem": a level held in memory.
        FILE* file = fopen((data + "/level2").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs("not a serialized file", file);
        fclose(file);
        SceneWriter level;
        level.AddGameObject("M").AppendComponentRecord(level.Add<LevelReceiver>());
        s_MemoryLevel = level.Bytes();
    }
}

class LevelLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        AddStartupClassList(&RegisterLevelTestClasses);
        fakes = std::make_unique<InstalledFakes>();
        SetLoadingServices(&GetPlayerLoadingServices());
        SetLoadingHooks(&LightmapHooks());
        SetLightmapLoadingHooks(&FakeLightmapLoadingHooks());
        s_ThreadsAttached = 0;
        s_ThreadsDetached = 0;
        s_DetachedOnAttachedThread = 0;
        PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());

        bundletest::BundleContents contents;
        contents.levels = {"Assets/Main.kavra", "Assets/First.kavra", "Assets/Second.kavra",
                           "Assets/Broken.kavra", "Assets/Missing.kavra"};
        contents.writeMoreFiles = &WriteLevels;
        bundletest::WriteTestBundle(DataFolder(), &RegisterLevelTestClasses, contents);
        ScopedLogCapture quiet;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder().c_str(), folder.Path().c_str()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        PlayerLoadFirstLevel();
        Events().clear();
    }

    void TearDown() override
    {
        PlayerCleanup();
        SetLoadingHooks(nullptr);
        SetLightmapLoadingHooks(nullptr);
        PlayerPrefs::SetStorePath("");
        fakes.reset();
        ResetComponentRequirementTable();
        objectmodeltest::StopObjectModel();
        GetPlayerState().pauseState = 0;
    }

    std::string DataFolder() const { return folder / "Data"; }

    // A synchronous load: queued with must-complete-next-frame and completed by the next frame's step.
    PreloadLevelOperation* LoadNow(const std::string& name, int index, bool additive)
    {
        PreloadLevelOperation* operation = LoadLevelAsync(name, index, additive, true);
        if (operation == nullptr)
            return nullptr;
        GetLoadingServices()->UpdatePreloading();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
        return operation;
    }

    static GameObject* Find(const char* name)
    {
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    static int CountOf(int classID) { return Object::FindAllDerivedObjects(classID, nullptr, false); }

    TemporaryFolder folder;
    std::unique_ptr<InstalledFakes> fakes;
};

TEST_F(LevelLoadingTest, TheLoadingThreadLeavesTheScriptRuntimeBeforeItEnds)
{
    // The first level's load started the thread; it stays for later loads.
    EXPECT_EQ(s_ThreadsAttached.load(), 1);
    EXPECT_EQ(s_ThreadsDetached.load(), 0);
    GetLoadingServices()->StopPreloadManager();
    EXPECT_EQ(s_ThreadsDetached.load(), 1);
    EXPECT_EQ(s_DetachedOnAttachedThread.load(), 1);
}

TEST_F(LevelLoadingTest, SingleAndAdditiveLoadsKeepProtectedObjects)
{
    EXPECT_EQ(GetLoadedLevelName(), "Main");
    EXPECT_EQ(GetLoadedLevelState().loadedLevelIndex, 0);

    // Protected: a child (its whole hierarchy from the root stays) and a root registered twice. An
    // object destroyed before the load leaves the list.
    GameObject* old = CreateGameObjectWithComponents("Old", "Transform", nullptr);
    GameObject* keeper = CreateGameObjectWithComponents("Keeper", "Transform", "LevelReceiver", nullptr);
    GameObject* child = CreateGameObjectWithComponents("KeeperChild", "Transform", nullptr);
    GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    GameObject* leaf = CreateGameObjectWithComponents("Leaf", "Transform", nullptr);
    GameObject* gone = CreateGameObjectWithComponents("Gone", "Transform", nullptr);
    ASSERT_TRUE(child->GetTransform().SetParent(keeper->GetTransformPtr()));
    ASSERT_TRUE(leaf->GetTransform().SetParent(root->GetTransformPtr()));
    const int oldID = old->GetInstanceID();
    DontDestroyOnLoad(gone);
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(leaf);
    DestroyObjectImmediateChecked(gone, false);

    ScopedLogCapture log;
    ASSERT_NE(LoadNow("First", -1, false), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(oldID), nullptr);
    for (const char* name : {"Keeper", "KeeperChild", "Root", "Leaf", "A"})
    {
        GameObject* gameObject = Find(name);
        ASSERT_NE(gameObject, nullptr) << name;
        EXPECT_EQ(gameObject->GetHideFlags() & kDontSave, 0) << name;
    }
    EXPECT_EQ(GetLoadedLevelState().dontDestroyList.size(), 3u);
    EXPECT_EQ(LevelMessages(), (std::vector<std::string>{"level A 1", "level Keeper 1"}));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_TRUE(std::regex_match(log.Texts()[0], std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n")))
        << log.Texts()[0];
    EXPECT_EQ(GetLoadedLevelName(), "First");
    EXPECT_EQ(GetLoadedLevelState().loadedLevelIndex, 1);
    // The shared-asset file's preload list was loaded before the scene.
    std::vector<Object*> assets;
    Object::FindAllDerivedObjects(LevelAsset::kClassID, &assets, false);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_STREQ(assets[0]->GetName(), "Preloaded");

    // Additive, into a level with five lightmaps: renderers shift by 5 below 254, the loaded settings go,
    // the global manager in the file stays unread, nothing is unloaded or told.
    auto* current =
        static_cast<FakeLightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
    ASSERT_NE(current, nullptr);
    current->count = 5;
    Events().clear();
    log.Clear();
    ASSERT_NE(LoadNow("", 2, true), nullptr);
    EXPECT_NE(Find("A"), nullptr);
    EXPECT_NE(Find("B"), nullptr);
    EXPECT_TRUE(LevelMessages().empty());
    EXPECT_EQ(GetLoadedLevelState().loadedLevelIndex, 1);
    EXPECT_EQ(Messages(log),
              std::vector<std::string>{"The loaded level has a different lightmaps mode than the "
                                       "current one. Current: Single Lightmaps. Loaded: Dual "
                                       "Lightmaps. Will use: Single Lightmaps."});
    EXPECT_EQ(current->count, 7);
    EXPECT_EQ(CountOf(ClassID::LightmapSettings), 1);
    EXPECT_EQ(CountOf(ClassID::TimeManager), 1);
    for (const auto& [name, index] :
         std::vector<std::pair<const char*, int>>{{"R0", 5}, {"R3", 8}, {"R254", 254}, {"R255", 255}})
    {
        GameObject* gameObject = Find(name);
        ASSERT_NE(gameObject, nullptr) << name;
        auto* renderer = static_cast<FakeRenderer*>(gameObject->FindComponentExactClass(ClassID::Renderer));
        ASSERT_NE(renderer, nullptr) << name;
        EXPECT_EQ(renderer->lightmapIndex, index) << name;
    }
}

TEST_F(LevelLoadingTest, MissingBrokenAndMemoryLevels)
{
    // Outside the build settings, or listed without a file: the error, no operation.
    for (const auto& [name, index, shown] :
         std::vector<std::tuple<const char*, int, int>>{{"Nowhere", -1, -1}, {"Missing", -1, 4}, {"", 9, 9}})
    {
        ScopedLogCapture log;
        EXPECT_EQ(LoadLevelAsync(name, index, false, true), nullptr);
        EXPECT_EQ(Messages(log),
                  std::vector<std::string>{
                      std::string("Level '") + name + "' (" + std::to_string(shown) +
                      ") couldn't be loaded because it has not been added to the build settings.\nTo "
                      "add a level to the build settings use the menu File->Build Settings..."});
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    }

    // A scene file that does not open: the operation still completes and the previous level is gone.
    GameObject* old = CreateGameObjectWithComponents("Old", "Transform", nullptr);
    const int oldID = old->GetInstanceID();
    {
        ScopedLogCapture quiet;
        Events().clear();
        ASSERT_NE(LoadNow("Broken", -1, false), nullptr);
    }
    // The single load's steps reach the other subsystems in order.
    std::vector<std::string> steps;
    for (const std::string& event : Events())
        if (event != "shaders.UpdateProceduralMaterials")
            steps.push_back(event);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "shell.HideScreenKeyboard", "audio.PauseVideoTextures",
                         "gui.FlushTextGenerationCache", "textures.GarbageCollectTemporaryRenderTextures 0",
                         "particles.BeginUpdateAll", "particles.EndUpdateAll",
                         "particles.UpdateAllLegacyParticleSystems", "rendering.UpdateAllRenderers"}));
    Events().clear();
    EXPECT_EQ(Object::LookupInstanceID(oldID), nullptr);
    EXPECT_EQ(GetLoadedLevelName(), "Broken");

    // A level held in memory, loaded by name.
    std::vector<uint8_t> bytes = s_MemoryLevel;
    bytes.resize(102400, 0);
    uint8_t* blocks[] = {bytes.data()};
    ASSERT_TRUE(GetPersistentManager().OpenSerializedFileFromMemory("BuildPlayer-Mem", blocks, 0,
                                                                    s_MemoryLevel.size()));
    EXPECT_TRUE(IsLevelInMemoryFile("Mem"));
    {
        ScopedLogCapture quiet;
        ASSERT_NE(LoadNow("Mem", -1, false), nullptr);
    }
    EXPECT_NE(Find("M"), nullptr);
    EXPECT_EQ(LevelMessages(), std::vector<std::string>{"level M -1"});
    EXPECT_EQ(GetLoadedLevelName(), "Mem");
    EXPECT_EQ(GetLoadedLevelState().loadedLevelIndex, -1);
    EXPECT_TRUE(GetLoadedLevelState().loadedByName);
    GetPersistentManager().CloseSerializedFile("BuildPlayer-Mem");
}
} // namespace
