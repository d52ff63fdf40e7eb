/*
 * Tests the table of manager slots: how it is filled from a main data file, from objects already
 * loaded or by creating managers from code, and how slots become empty again. The fixture puts a
 * persistent manager double in place of real files, so a test describes a file as pairs of class
 * and instance ID, calls a load, check or reset function, and reads the slots back. Scene resets
 * also take an awake queue double that records the calls made on it. Several tests compare exact
 * error or log text, so rewording a message breaks them.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"

using namespace objecttest;

namespace
{
// The after-load queue's manager list, played by a vector.
class AwakeQueueDouble : public IAwakeQueue
{
public:
    // Records the call, then wakes the listed objects whatever the list index is. Objects are held
    // by ID and looked up at this moment, so one destroyed since it was queued is skipped.
    void AwakeList(int listIndex, int awakeMode) override
    {
        calls.push_back({listIndex, awakeMode});
        for (int id : managers)
            if (Object* object = Object::LookupInstanceID(id))
                object->OnAfterLoad(awakeMode);
    }
    void ClearList(int listIndex) override
    {
        // The index is kept for the test to check, and the IDs are dropped so that a second awake
        // finds nothing to do.
        cleared.push_back(listIndex);
        managers.clear();
    }

    std::vector<int> managers;
    std::vector<std::pair<int, int>> calls;
    std::vector<int> cleared;
};

class ManagerContextTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The interface points into this fixture object, and gtest builds a new fixture for each
        // test, so it has to be set again every time and starts without files.
        SetPersistentManagerInterface(&m_Files);
    }

    // A main data file with the five preloaded settings managers and the given extra managers.
    void AddMainData(std::vector<PersistentManagerDouble::StoredObject> extra, bool withBuildSettings = true)
    {
        // Each entry is a class and its instance ID. The TextAsset is no manager: it is there to
        // show that preloading picks out its classes and does not load the whole file.
        std::vector<PersistentManagerDouble::StoredObject> objects = {{ClassID::PlayerSettings, 2},
                                                                      {ClassID::InputManager, 4},
                                                                      {ClassID::GraphicsSettings, 8},
                                                                      {ClassID::QualitySettings, 10},
                                                                      {ClassID::TextAsset, 12}};
        // Leaving this entry out also leaves ID 6 out of the file, which gives the preload a gap
        // to fail on.
        if (withBuildSettings)
            objects.push_back({ClassID::BuildSettings, 6});
        objects.insert(objects.end(), extra.begin(), extra.end());
        m_Files.AddFile("mainData", objects);
    }

    PersistentManagerDouble m_Files;
};
} // namespace

TEST_F(ManagerContextTest, ClassIDsFollowTheRegistry)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kPlayerSettings], ClassID::PlayerSettings);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kTagManager], ClassID::TagManager);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kTimeManager], ClassID::TimeManager);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kRenderSettings], ClassID::RenderSettings);
    // Classes this build does not register.
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kAudioManager], -1);
    // A slot whose class is not registered holds -1 as its class ID but still has a name, as the
    // lookup of slot 21 shows below.
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings], -1);
    EXPECT_STREQ(ManagerContext::GetSlotClassName(ManagerContext::kMasterServerInterface),
                 "MasterServerInterface");
    EXPECT_STREQ(ManagerContext::GetSlotClassName(21), "NavMeshSettings");
    // Slots run from 0 to 21. With 17 of the 22 global, five are left over.
    EXPECT_EQ(ManagerContext::kGlobalManagerCount, 17);
    EXPECT_EQ(ManagerContext::kManagerCount, 22);
    EXPECT_TRUE(IsInPlayMode());
}

TEST_F(ManagerContextTest, PreloadFillsTheFiveSettingsSlots)
{
    AddMainData({});
    EXPECT_STREQ(PreloadGlobalManagers("mainData").c_str(), "");
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings)->GetInstanceID(), 2);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager)->GetInstanceID(), 4);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kBuildSettings)->GetInstanceID(), 6);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kGraphicsSettings).GetInstanceID(), 8);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kQualitySettings)->GetInstanceID(), 10);
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kTagManager));
    // Only the five were loaded.
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 5);
}

TEST_F(ManagerContextTest, PreloadFailsAtTheFirstMissingManager)
{
    AddMainData({}, false);
    // The preload stops at the first gap and reports its position. Here i=2 means that positions 0
    // and 1 were loaded; GraphicsSettings is in the file with ID 8 but is never reached, so its
    // slot stays empty too.
    EXPECT_STREQ(PreloadGlobalManagers("mainData").c_str(),
                 "Could..... not preload global game manager #10   i=2");
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kBuildSettings));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kGraphicsSettings));

    EXPECT_STREQ(PreloadGlobalManagers("noSuchFile").c_str(),
                 "Could..... not preload global game manager #0   i=0");
    // Having no persistent manager at all gives the same error as an unknown file, at position 0,
    // and not a crash.
    SetPersistentManagerInterface(nullptr);
    EXPECT_STREQ(PreloadGlobalManagers("mainData").c_str(),
                 "Could..... not preload global game manager #0   i=0");
}

TEST_F(ManagerContextTest, LoadingCreatesAbsentManagersFromCode)
{
    AddMainData({{ClassID::TimeManager, 14}, {ClassID::PhysicsManager, 16}});
    ScopedLogCapture capture;
    EXPECT_STREQ(PlayerLoadGlobalManagers("mainData").c_str(), "");
    // The core list's DelayedCallManager is absent from the file as well.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Loading manager failed, creating from code 78\n",
                                                         "Loading manager failed, creating from code 98\n"}));

    // The cast gives null both for an empty slot and for an object of another type, so the assert
    // below covers the two cases.
    auto* tagManager = dynamic_cast<TagManagerDouble*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
    ASSERT_NE(tagManager, nullptr);
    // Objects from the file have the positive IDs listed there, while one created from code gets a
    // negative ID. It is also reset once, gets one after-load call with mode 0 and is named after
    // its class.
    EXPECT_LT(tagManager->GetInstanceID(), 0);
    EXPECT_EQ(tagManager->resetCount, 1);
    EXPECT_EQ(tagManager->afterLoadModes, (std::vector<int>{0}));
    EXPECT_EQ(tagManager->name, "TagManager");
    EXPECT_EQ(tagManager->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager)->GetInstanceID(), 14);
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kAudioManager));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kScriptManager));
    // The low IDs are reserved once the managers stand.
    EXPECT_EQ(m_Files.reserveCalls, 1);
    // New objects take IDs beyond the reserved ones, so this number holds only if the reservation
    // ran before this call.
    EXPECT_EQ(Create(ClassID::TagManager)->GetInstanceID(), -10002);
}

TEST_F(ManagerContextTest, DuplicatedGlobalManagersFailTheLoad)
{
    AddMainData({{ClassID::TimeManager, 14}, {ClassID::TagManager, 18}, {ClassID::PhysicsManager, 20}});
    // This instance is alive before the load brings in ID 14, which makes two of the class.
    Create(ClassID::TimeManager);
    EXPECT_STREQ(PlayerLoadGlobalManagers("mainData").c_str(),
                 "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
    // The slot is left empty when there is no single candidate, yet TagManager is still filled, so
    // one duplicate does not stop the other slots. The ID reservation comes after the check and is
    // not reached.
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kTimeManager));
    EXPECT_TRUE(IsManagerInContext(ManagerContext::kTagManager));
    EXPECT_EQ(m_Files.reserveCalls, 0);
}

TEST_F(ManagerContextTest, CheckReportsMissingAndDuplicatedInSlotOrder)
{
    Create(ClassID::TimeManager);
    Create(ClassID::TimeManager);
    Create(ClassID::RenderSettings);
    Create(ClassID::RenderSettings);
    Create(ClassID::SceneSettings);
    // Each problem adds its own piece to one string, starting with a space. Unregistered classes
    // such as AudioManager are left out although their slots are empty, and so are the two
    // RenderSettings, since only global slots are reported.
    EXPECT_STREQ(CheckGlobalManagers().c_str(),
                 " Missing PlayerSettings Missing InputManager Missing TagManager Missing GraphicsSettings"
                 " Too many instances of TimeManager Missing DelayedCallManager Missing PhysicsManager "
                 "Missing BuildSettings"
                 " Missing QualitySettings");
    // Level slots with several candidates stay empty without a word; single ones are filled.
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kRenderSettings));
    EXPECT_TRUE(IsManagerInContext(ManagerContext::kSceneSettings));
}

TEST_F(ManagerContextTest, ASubclassSatisfiesTheCheckButNotTheSceneReset)
{
    // The only physics object is of a derived class. The check accepts it, but the scene reset
    // wants the exact class and puts a new PhysicsManager in the slot instead.
    Object* subclass = Create(PhysicsManagerSubclass::kClassID);
    ASSERT_NE(subclass, nullptr);
    CheckGlobalManagers();
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPhysicsManager), subclass);

    AwakeQueueDouble queue;
    ResetManagerContextFromLoaded(queue);
    Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager);
    ASSERT_NE(physics, nullptr);
    EXPECT_NE(physics, subclass);
    EXPECT_EQ(physics->GetCachedClassID(), ClassID::PhysicsManager);
    EXPECT_STREQ(physics->GetName(), "PhysicsManager");
}

TEST_F(ManagerContextTest, SceneResetAwakesManagersAndCreatesMissingLevelManagers)
{
    Object* sceneSettings = Create(ClassID::SceneSettings);
    AwakeQueueDouble queue;
    // Only this object is queued, so its single after-load call with mode 3 must have come through
    // the queue.
    queue.managers = {sceneSettings->GetInstanceID()};
    ResetManagerContextFromLoaded(queue);

    // One awake of list 0 with mode 3, followed by a clear of the same list, is all the reset asks
    // of the queue.
    EXPECT_EQ(queue.calls, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(queue.cleared, (std::vector<int>{0}));
    EXPECT_EQ(static_cast<SceneSettingsDouble*>(sceneSettings)->afterLoadModes, (std::vector<int>{3}));
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kSceneSettings), sceneSettings);

    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(renderSettings, nullptr);
    EXPECT_STREQ(renderSettings->GetName(), "RenderSettings");
    EXPECT_EQ(renderSettings->GetCachedClassID(), ClassID::RenderSettings);
    // Classes absent from the build stay empty.
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kHaloManager));
}

TEST_F(ManagerContextTest, SeveralManagersOfOneClassAfterASceneLoad)
{
    Object* first = Create(ClassID::TimeManager);
    Object* second = Create(ClassID::TimeManager);
    AwakeQueueDouble queue;
    ScopedLogCapture capture;
    ResetManagerContextFromLoaded(queue);
    EXPECT_TRUE(HasLogEntry(capture, "Multiple managers are loaded of type: TimeManager"));
    EXPECT_EQ(capture.Entries()[0].level, 0);
    Object* chosen = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    // The object at the lower address wins, not the one created first, so the expected value is
    // worked out from the pointers.
    EXPECT_EQ(chosen, std::min(first, second));
    // The other one stays loaded, out of the table.
    EXPECT_NE(Object::LookupInstanceID(first->GetInstanceID()), nullptr);
    EXPECT_NE(Object::LookupInstanceID(second->GetInstanceID()), nullptr);
}

TEST_F(ManagerContextTest, LevelManagersAreDestroyedAndClearTheirSlots)
{
    AwakeQueueDouble queue;
    // A global manager is present to show that destroying the level managers leaves it alone.
    Create(ClassID::TimeManager);
    ResetManagerContextFromLoaded(queue);
    Object* sceneSettings = GetManagerPtrFromContext(ManagerContext::kSceneSettings);
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_TRUE(sceneSettings && renderSettings);
    // A manager held by two slots is still destroyed once.
    SetManagerPtrInContext(ManagerContext::kHaloManager, renderSettings);

    DynamicArray<int> ids;
    CollectLevelGameManagerIDs(ids);
    // IDs are collected slot by slot without removing repeats: RenderSettings sits in two slots
    // and is listed twice, giving three IDs for two objects. TimeManager is not among them.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], sceneSettings->GetInstanceID());
    EXPECT_EQ(ids[1], renderSettings->GetInstanceID());
    EXPECT_EQ(ids[2], renderSettings->GetInstanceID());

    // The ID is saved first because the pointer must not be used once the object is destroyed.
    int renderID = renderSettings->GetInstanceID();
    DestroyLevelGameManagers();
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kSceneSettings));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kRenderSettings));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kHaloManager));
    EXPECT_EQ(Object::LookupInstanceID(renderID), nullptr);
    EXPECT_TRUE(IsManagerInContext(ManagerContext::kTimeManager));
}

TEST_F(ManagerContextTest, DestroyingAManagerClearsItsSlot)
{
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kScriptManager));
    Object* timeManager = Create(ClassID::TimeManager);
    // No call below empties the slot by hand; destroying the object has to do it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, timeManager);
    EXPECT_TRUE(IsManagerInContext(ManagerContext::kTimeManager));
    DestroySingleObject(timeManager);
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kTimeManager));
}

namespace
{
// The destroy hook is a plain function and cannot capture anything, so it reaches the running
// test's vector through this pointer. It must be set before the hook is called.
std::vector<int>* s_Destroyed = nullptr;
void RecordingDestroy(Object* object, bool)
{
    // The ID is read before the object goes away, and the hook then has to destroy the object
    // itself.
    s_Destroyed->push_back(object->GetInstanceID());
    DestroySingleObject(object);
}
} // namespace

TEST_F(ManagerContextTest, LevelManagersGoThroughTheGuardedDestroy)
{
    std::vector<int> destroyed;
    s_Destroyed = &destroyed;
    SetDestroyObjectImmediateFunction(&RecordingDestroy);
    AwakeQueueDouble queue;
    ResetManagerContextFromLoaded(queue);
    int sceneID = GetManagerPtrFromContext(ManagerContext::kSceneSettings)->GetInstanceID();
    int renderID = GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID();
    DestroyLevelGameManagers();
    // Both managers must pass through the installed function, once each and in slot order.
    EXPECT_EQ(destroyed, (std::vector<int>{sceneID, renderID}));
    s_Destroyed = nullptr;
}
