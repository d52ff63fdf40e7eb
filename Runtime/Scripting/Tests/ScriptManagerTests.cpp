/*
 * Checks how a script manager ties native engine objects to managed classes, wrappers and script
 * assets, using small test images as assemblies. The fixture makes a manager, gives it assembly
 * names and calls OnAfterLoad(0), which resolves the names to images and fills the class tables
 * that the look-ups and wrapper functions read. Manager slot, manager record, log callback and
 * hooks are process-wide, so the cases check what a start puts there and what destruction takes
 * back. Later groups cover tracked records, the stored byte form, resource look-up by path and the
 * hooks handed to the loading code.
 */
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingResources.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"
#include "Runtime/Scripting/Tests/WrapperTestImage.h"

using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;
using wrappertest::WrapperTestClass;

namespace stest
{
namespace
{
// Starts nothing by itself: a case picks the moment of the start, because several of them check
// the state before a manager exists or before it has started.
class ScriptManagerTest : public ScriptClassesTest
{
protected:
    void RegisterMoreClasses() override { cachetest::RegisterEngineClassStandIns(); }
    void SetUp() override
    {
        ScriptClassesTest::SetUp();
        // Both are globals that outlive a case. A throw flag left set would make the catcher raise
        // during the next case's start, and an old count would spoil the checks for exactly one
        // call.
        wrappertest::g_CatcherCalls = 0;
        wrappertest::g_CatcherThrows = false;
    }

    // A script manager over the given assemblies, started as after loading.
    ScriptManager* Start(std::vector<EngineString> names)
    {
        // The names must be in place before OnAfterLoad, because that call resolves them to images
        // in the order given.
        ScriptManager* manager = Make<ScriptManager>();
        manager->SetAssemblyNames(names);
        manager->OnAfterLoad(0);
        return manager;
    }
    // With a single assembly, image 0 is also the one that the engine class look-ups read.
    ScriptManager* StartOverWrapperImage() { return Start({"WrapperTestEngine.dll"}); }

    template <class T> T* MakeNamed()
    {
        T* object = Make<T>();
        object->Reset();
        return object;
    }
};

TEST_F(ScriptManagerTest, TheManagerSitsInSlotFive)
{
    // Making the manager is enough to fill the slot, with no start needed, and destroying it
    // empties the slot again. Cases that need a second manager therefore destroy the first one
    // before making it.
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
    ScriptManager* manager = Make<ScriptManager>();
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kScriptManager), manager);
    EXPECT_EQ(GetScriptingManagerPtr(), manager);
    EXPECT_EQ(GetScriptManagerPtr(), manager);
    DestroySingleObject(manager);
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
}

TEST_F(ScriptManagerTest, StartAlignsImagesWithNamesAndSkipsUnknownOnes)
{
    // A name resolves with or without its ".dll" ending. The empty and the unknown name keep their
    // places as null images, so an image's index stays equal to the position of its name:
    // "CacheTestEngine" is the fourth name and has index 3.
    ScriptManager* manager = Start({"WrapperTestEngine.dll", "", "Missing.dll", "CacheTestEngine"});
    const std::vector<ScriptingImagePtr>& images = GetScriptManagerRecord().images;
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0], ScriptingFindAssemblyImage("WrapperTestEngine"));
    EXPECT_EQ(images[1], nullptr);
    EXPECT_EQ(images[2], nullptr);
    EXPECT_EQ(images[3], ScriptingFindAssemblyImage("CacheTestEngine"));
    EXPECT_EQ(manager->GetAssemblyIndex(images[3]), 3);
    EXPECT_EQ(manager->GetAssemblyIndex(ScriptingFindAssemblyImage("KavraEngine")), -1);
    EXPECT_EQ(manager->GetAssemblyImage(0), images[0]);
    // A class only the later assembly has is still found past the gaps.
    EXPECT_EQ(manager->FindClass("Game", "BadCar"), cachetest::CacheTestClass("Game", "BadCar"));
}

TEST_F(ScriptManagerTest, ClassLookUpsPreferTheCoreLibraryThenTheFirstAssembly)
{
    // Both test images contain KavraEngine.Object, so the order of the names decides which one
    // FindClass returns. The second half of the case swaps the names and expects the other class.
    ScriptManager* manager = Start({"WrapperTestEngine", "CacheTestEngine"});
    ScriptingClassPtr coreException =
        ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Exception");
    ASSERT_NE(coreException, nullptr);
    EXPECT_EQ(manager->FindClass("System", "Exception"), coreException);
    // The file name matches none of the manager's assemblies, and the core library's class is
    // returned all the same.
    EXPECT_EQ(FindScriptingClass("Anything.dll", "System", "Exception"), coreException);
    EXPECT_EQ(manager->FindClass("KavraEngine", "Object"), WrapperTestClass("KavraEngine", "Object"));
    // The two managers would share one context slot and one record, so the first has to go before
    // the second is started.
    DestroySingleObject(manager);

    manager = Start({"CacheTestEngine", "WrapperTestEngine"});
    EXPECT_EQ(manager->FindClass("KavraEngine", "Object"),
              cachetest::CacheTestClass("KavraEngine", "Object"));
}

TEST_F(ScriptManagerTest, EngineClassLookUpsReadTheFirstImageOnly)
{
    ScriptManager* manager = Start({"WrapperTestEngine", "CacheTestEngine"});
    EXPECT_EQ(manager->GetEngineClass("Transform", false), WrapperTestClass("KavraEngine", "Transform"));
    EXPECT_EQ(manager->GetEngineClassInNamespace("TagManager", "KavraEngine.Audio", false),
              WrapperTestClass("KavraEngine.Audio", "TagManager"));

    // The capture opens after the start, so it counts only what the look-ups log. The flag decides
    // about the report and not about the result: both calls give null, true stays silent and false
    // logs one message.
    ScopedLogCapture log;
    // Only the second image has it.
    EXPECT_EQ(manager->GetEngineClass("BoxCollider", true), nullptr);
    EXPECT_TRUE(log.All().empty());
    EXPECT_EQ(manager->GetEngineClass("BoxCollider", false), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.All().find("Managed Class BoxCollider couldn't be found! This might lead to random crashes "
                             "later on!"),
              std::string::npos)
        << log.All();
}

TEST_F(ScriptManagerTest, StartRegistersTheCatcherAndTheLogCallbackAndDestructionUndoesThem)
{
    // A start calls the managed catcher once, installs the log callback and fills the common
    // classes. The last two live outside the manager, so its destruction has to reset them, or the
    // process would go on using state of a manager that no longer exists.
    ScriptManager* manager = StartOverWrapperImage();
    EXPECT_EQ(wrappertest::g_CatcherCalls, 1);
    EXPECT_EQ(GetLogPreprocessCallback(), &ScriptingLogStackTraceCallback);
    EXPECT_EQ(GetCommonScriptingClasses().engineObject, WrapperTestClass("KavraEngine", "Object"));
    EXPECT_EQ(GetCommonScriptingClasses().scriptBehaviour,
              WrapperTestClass("KavraEngine", "ScriptBehaviour"));

    DestroySingleObject(manager);
    EXPECT_EQ(GetLogPreprocessCallback(), nullptr);
    EXPECT_TRUE(GetScriptManagerRecord().images.empty());
    EXPECT_EQ(GetCommonScriptingClasses().engineObject, nullptr);
}

TEST_F(ScriptManagerTest, ACatcherThatRaisesIsLoggedAndStartGoesOn)
{
    // This has to be set before the start, because the catcher runs during it. The exception must
    // end as text in the log, while the log callback and the class tables checked below are set up
    // as in an ordinary start.
    wrappertest::g_CatcherThrows = true;
    ScopedLogCapture log;
    StartOverWrapperImage();
    EXPECT_EQ(wrappertest::g_CatcherCalls, 1);
    EXPECT_NE(log.All().find("no catcher"), std::string::npos) << log.All();
    EXPECT_EQ(GetLogPreprocessCallback(), &ScriptingLogStackTraceCallback);
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::Transform), WrapperTestClass("KavraEngine", "Transform"));
}

TEST_F(ScriptManagerTest, AManagerThatNeverStartedLeavesTheBridgeAlone)
{
    // This manager has no start to undo. The callback is installed by hand so that a destructor
    // which cleared it regardless would be noticed, and the images already in the record have to
    // survive for the same reason.
    ScriptManager* manager = Make<ScriptManager>();
    SetLogPreprocessCallback(&ScriptingLogStackTraceCallback);
    DestroySingleObject(manager);
    EXPECT_EQ(GetLogPreprocessCallback(), &ScriptingLogStackTraceCallback);
    EXPECT_FALSE(GetScriptManagerRecord().images.empty());
}

// Class tables
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, ClassTableMapsEachEngineClassToItsOwnOrItsNearestBasesClass)
{
    // An engine class without a managed class takes the one of its nearest base that has one.
    // Collider and BoxCollider both have none in this image, so both end at Component, while
    // NamedObject goes on up to Object.
    ScriptManager* manager = StartOverWrapperImage();
    struct Row
    {
        int classID;
        const char* nameSpace;
        const char* name; // null: no managed class
        // True where the managed class belongs to this very engine class. The reverse look-up is
        // checked for these rows alone, because a shared class leads back to one ID: Component
        // gives ClassID::Component, although Collider and BoxCollider use it too.
        bool exact;
    };
    const Row rows[] = {
        {ClassID::Object, "KavraEngine", "Object", true},
        {ClassID::Component, "KavraEngine", "Component", true},
        {ClassID::Behaviour, "KavraEngine", "Behaviour", true},
        {ClassID::Transform, "KavraEngine", "Transform", true},
        {ClassID::ScriptBehaviour, "KavraEngine", "ScriptBehaviour", true},
        // The second namespace.
        {ClassID::TagManager, "KavraEngine.Audio", "TagManager", true},
        // No managed class of their own: the nearest base's.
        {ClassID::Collider, "KavraEngine", "Component", false},
        {ClassID::BoxCollider, "KavraEngine", "Component", false},
        {ClassID::NamedObject, "KavraEngine", "Object", false},
        // "KavraEngine.GameObject" exists but is not an engine object.
        {ClassID::GameObject, "KavraEngine", "Object", false},
        {ClassID::ScriptManager, "KavraEngine", "Object", false},
    };
    for (const Row& row : rows)
    {
        // The rows share their assertions, so a failure has to say which class ID it belongs to.
        SCOPED_TRACE(row.classID);
        ScriptingClassPtr expected = WrapperTestClass(row.nameSpace, row.name);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(manager->GetClassIDScriptingClass(row.classID), expected);
        if (row.exact)
        {
            EXPECT_EQ(manager->ClassIDOfWrapperClass(expected), row.classID);
        }
    }
    // IDs below and beyond the table are answered with null, so callers need no range check of
    // their own.
    EXPECT_EQ(manager->GetClassIDScriptingClass(-1), nullptr);
    EXPECT_EQ(manager->GetClassIDScriptingClass(100000), nullptr);
    // The reverse look-up matches exact classes and does not climb to a base: Game.Car derives
    // from ScriptBehaviour and still gives -1. Null is accepted and gives -1 as well.
    EXPECT_EQ(manager->ClassIDOfWrapperClass(WrapperTestClass("KavraEngine", "GameObject")), -1);
    EXPECT_EQ(manager->ClassIDOfWrapperClass(WrapperTestClass("Game", "Car")), -1);
    EXPECT_EQ(manager->ClassIDOfWrapperClass(nullptr), -1);
}

TEST_F(ScriptManagerTest, ClassIDsOfManagedClasses)
{
    StartOverWrapperImage();
    struct Row
    {
        const char* nameSpace;
        const char* name;
        int classID;
    };
    // This look-up does climb, unlike ClassIDOfWrapperClass: Game.Car has no engine class of its
    // own and gets the ID of its base ScriptBehaviour. A class with no engine class above it, such
    // as Game.Tracked, gives -1.
    const Row rows[] = {
        {"KavraEngine", "Transform", ClassID::Transform},
        {"KavraEngine", "Component", ClassID::Component},
        {"KavraEngine", "Object", ClassID::Object},
        {"Game", "Car", ClassID::ScriptBehaviour},
        {"KavraEngine", "GameObject", -1},
        {"Game", "Tracked", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetClassIDFromScriptingClass(WrapperTestClass(row.nameSpace, row.name)), row.classID)
            << row.name;
}

TEST_F(ScriptManagerTest, InstancesOfTheNearestManagedClass)
{
    ScriptManager* manager = StartOverWrapperImage();
    // The instance is a Component, the nearest managed class for a BoxCollider in this image. It
    // is made unlinked: its native pointer stays null until it is connected to an object.
    ScriptingObjectPtr collider = ScriptingObjectNewForClassID(ClassID::BoxCollider);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(collider), WrapperTestClass("KavraEngine", "Component"));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(collider), nullptr);
    // CreateInstance makes the very class it is given, with no step to a base class, and passes
    // null through as null.
    EXPECT_EQ(ScriptingObjectGetClass(manager->CreateInstance(WrapperTestClass("Game", "Car"))),
              WrapperTestClass("Game", "Car"));
    EXPECT_EQ(manager->CreateInstance(nullptr), nullptr);
}

TEST_F(ScriptManagerTest, WithoutAStartedManagerThereAreNoWrappers)
{
    // The order of the steps is the point here: first there is no manager at all, then one that
    // was made but not started. Both times the request has to fail and leave no wrapper cached on
    // the transform.
    Transform* transform = MakeNamed<Transform>();
    EXPECT_EQ(ScriptingWrapperForObject(transform), nullptr);
    EXPECT_EQ(ScriptingObjectNewForClassID(ClassID::Transform), nullptr);
    Make<ScriptManager>(); // not started: empty tables
    EXPECT_EQ(ScriptingWrapperForObject(transform), nullptr);
    EXPECT_EQ(transform->GetCachedScriptingObject(), nullptr);
}

// Wrappers
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, OneWrapperPerObjectLinkedBothWays)
{
    StartOverWrapperImage();
    // The link has two halves. The object caches the wrapper and owns a collector handle to it,
    // and the wrapper stores the object's address and instance ID. Once linked, look-ups by object
    // and by instance ID return that same wrapper.
    Transform* transform = MakeNamed<Transform>();
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(transform);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), WrapperTestClass("KavraEngine", "Transform"));
    EXPECT_EQ(ScriptingWrapperForObject(transform), wrapper);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), transform->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), transform);
    EXPECT_EQ(ToVantor(transform->GetCachedScriptingObject()), wrapper);
    EXPECT_NE(transform->GetGCHandle(), 0u);
    EXPECT_EQ(ScriptingWrapperForInstanceID(transform->GetInstanceID()), wrapper);
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(nullptr), nullptr);

    // The wrapper outlives a collection (the object holds it) and lets go of a destroyed object.
    ScriptingCollectGarbage();
    EXPECT_EQ(ScriptingWrapperForObject(transform), wrapper);
    // Managed code can hold a wrapper longer than its native object lives. Destruction therefore
    // sets the wrapper's pointer to null, so that it does not refer to freed memory.
    DestroySingleObject(transform);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
}

// A wrapper no handle pins could be collected under the native object's pointer: it is never linked.
TEST_F(ScriptManagerTest, AWrapperIsNotLinkedWhenNoCollectorHandleIsFree)
{
    StartOverWrapperImage();
    Transform* transform = MakeNamed<Transform>();
    // With the limit set to the number of handles already live, the next request for a handle is
    // refused. The call returns the previous limit, which is put back before the second try.
    const uint32_t limit = vantor::HandleSetLiveLimit(vantor::HandleCountLive());
    ScriptingObjectPtr refused = nullptr;
    {
        ScopedLogCapture capture;
        refused = ScriptingWrapperForObject(transform);
        ASSERT_EQ(capture.Count(), 1u) << capture.All();
        const std::string text = capture.Texts()[0];
        // Only the first line of the logged text is compared. The refused request added no handle,
        // so the live count still equals the limit named in the message.
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  "Too many collector handles (limit " + std::to_string(vantor::HandleCountLive()) + ")");
    }
    vantor::HandleSetLiveLimit(limit);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(transform->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(transform->GetGCHandle(), 0u);
    // The refused try left neither a cached wrapper nor a handle behind, so the same object can be
    // linked normally as soon as a handle is free.
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(transform);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), transform);
    EXPECT_NE(transform->GetGCHandle(), 0u);
}

TEST_F(ScriptManagerTest, AnEngineClassWithoutItsOwnManagedClassGetsItsBasesWrapper)
{
    StartOverWrapperImage();
    GameObject* gameObject = MakeNamed<GameObject>();
    // The class comes from the table that gives GameObject its base's class. The wrapper is linked
    // to the game object although its managed type is the more general Object.
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(gameObject);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), WrapperTestClass("KavraEngine", "Object"));
}

TEST_F(ScriptManagerTest, AnObjectAlreadyLinkedKeepsItsWrapper)
{
    StartOverWrapperImage();
    Transform* transform = MakeNamed<Transform>();
    ScriptingObjectPtr first = ScriptingWrapperForObject(transform);
    ScriptingObjectPtr late = ScriptingObjectNewForClassID(ClassID::Transform);
    // Connecting returns the wrapper the object ends up with, which need not be the one passed in,
    // so callers have to go on with the result. The late wrapper stays unlinked, with a null
    // pointer and instance ID 0.
    EXPECT_EQ(ConnectScriptingWrapperToObject(late, transform), first);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(late), nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(late), 0);
}

TEST_F(ScriptManagerTest, TwoThreadsRacingForWrappersGetTheSameOnes)
{
    StartOverWrapperImage();
    // Both threads walk the same list in the same order, so they have many chances to ask for one
    // object's wrapper at the same moment.
    constexpr int kObjects = 200;
    std::vector<Transform*> transforms;
    for (int i = 0; i < kObjects; ++i)
        transforms.push_back(MakeNamed<Transform>());
    // Each thread appends to its own vector, and the list of transforms is complete before the
    // threads start. The test thus adds no shared writes of its own, and the race is left to the
    // wrapper code.
    std::vector<ScriptingObjectPtr> seen[2];
    auto work = [&](int index)
    {
        // A thread has to be attached to the runtime before it works with managed objects and
        // detached before it ends, since a collection stops every attached thread.
        ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetRootDomain());
        for (Transform* transform : transforms)
            seen[index].push_back(ScriptingWrapperForObject(transform));
        ScriptingThreadDetach(thread);
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    for (int i = 0; i < kObjects; ++i)
    {
        // A thread that lost the race must return the winner's wrapper. If it returned its own,
        // the two lists would differ, or the result would differ from what the object has cached.
        ASSERT_NE(seen[0][size_t(i)], nullptr);
        EXPECT_EQ(seen[0][size_t(i)], seen[1][size_t(i)]);
        EXPECT_EQ(ToVantor(transforms[size_t(i)]->GetCachedScriptingObject()), seen[0][size_t(i)]);
    }
}

// A persistent manager that records which read the look-up asked for.
class RecordingPersistentManager : public IPersistentManager
{
public:
    // Finds nothing, so a look-up that comes this way ends with null, as ID 4244 does below.
    Object* ReadObject(int instanceID) override
    {
        reads.push_back("main " + std::to_string(instanceID));
        return nullptr;
    }
    // Answers with whatever object the case has set, without regard to the ID asked for.
    Object* ReadObjectThreaded(int instanceID) override
    {
        reads.push_back("loading " + std::to_string(instanceID));
        return threadedResult;
    }
    void MakeObjectUnpersistent(int, int) override {}
    bool IsObjectAvailable(int) override { return false; }
    void InstanceIDToFileAndPath(int, FileAndPathID& out) override { out = FileAndPathID(); }
    void FileAndPathToInstanceID(const FileAndPathID&, int& out) override { out = 0; }
    void ReserveInstanceIDs() override {}
    bool CollectFileObjects(const char*, std::vector<FileObject>&) override { return false; }

    // One entry for each read, in call order, with the path taken and the ID. The case compares
    // the whole list, so an extra read would fail it too.
    std::vector<std::string> reads;
    // Borrowed from the case; this class does not destroy it.
    Object* threadedResult = nullptr;
};

TEST_F(ScriptManagerTest, ReferencesReadForTheLoadingThreadNeverLoadOnTheMainThread)
{
    StartOverWrapperImage();
    RecordingPersistentManager persistent;
    // The interface now points at a local variable, so it has to be set back to null before the
    // case ends.
    SetPersistentManagerInterface(&persistent);
    Transform* live = MakeNamed<Transform>();
    // Stands for an object the loading thread read but has not integrated yet.
    Transform* pending = MakeNamed<Transform>();
    persistent.threadedResult = pending;

    // ID 0 and an object that is already live need no read, and for the live object the flag makes
    // no difference. After these three look-ups the list of reads is therefore still empty.
    EXPECT_EQ(InstanceIDToScriptWrapper(0, kTransferFlagLoadingThread), nullptr);
    EXPECT_EQ(InstanceIDToScriptWrapper(live->GetInstanceID(), kTransferFlagLoadingThread),
              ScriptingWrapperForObject(live));
    EXPECT_EQ(InstanceIDToScriptWrapper(live->GetInstanceID(), 0), ScriptingWrapperForObject(live));
    EXPECT_TRUE(persistent.reads.empty());

    // Neither this ID nor the next is answered by a live object, so the flag decides the path:
    // 4242 goes to the threaded read and gets the pending object's wrapper, while 4244 without the
    // flag goes to ReadObject and gets null.
    EXPECT_EQ(InstanceIDToScriptWrapper(4242, kTransferFlagLoadingThread),
              ScriptingWrapperForObject(pending));
    EXPECT_EQ(InstanceIDToScriptWrapper(4244, 0), nullptr);
    EXPECT_EQ(persistent.reads, (std::vector<std::string>{"loading 4242", "main 4244"}));
    SetPersistentManagerInterface(nullptr);
}

// Tracked wrappers
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, ATrackedRecordKeepsOneWrapperAcrossCollections)
{
    StartOverWrapperImage();
    // The wrapper stores this record's address and the record keeps a collector handle to the
    // wrapper, so the record must not move or end while the two are linked.
    TrackedScriptingRecord record;
    ScriptingClassPtr tracked = WrapperTestClass("Game", "Tracked");
    ScriptingObjectPtr wrapper = GetOrCreateTrackedWrapper(&record, tracked);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(record.gcHandle, 0u);
    EXPECT_EQ(ScriptingObjectGetTrackedRecord(wrapper), &record);
    // With the local cleared, the record's handle is what has to carry the wrapper through the
    // collection.
    wrapper = nullptr;
    ScriptingCollectGarbage();
    ScriptingObjectPtr again = GetOrCreateTrackedWrapper(&record, tracked);
    EXPECT_EQ(ScriptingObjectGetTrackedRecord(again), &record);
    EXPECT_EQ(ScriptingGCHandleGetTarget(record.gcHandle), again);

    // Release cuts both directions: the handle becomes 0 and the old wrapper forgets the record.
    // The next request then makes a new wrapper and does not revive the old one, which is still
    // held here.
    ReleaseTrackedWrapper(&record);
    EXPECT_EQ(record.gcHandle, 0u);
    EXPECT_EQ(ScriptingObjectGetTrackedRecord(again), nullptr);
    ScriptingObjectPtr fresh = GetOrCreateTrackedWrapper(&record, tracked);
    EXPECT_NE(fresh, again);
    // The record is a local, so the link is cut before it goes out of scope. Otherwise the wrapper
    // would keep the address of dead stack memory.
    ReleaseTrackedWrapper(&record);
}

TEST_F(ScriptManagerTest, TrackedWrappersRefuseWhatCannotHoldTheRecord)
{
    TrackedScriptingRecord record;
    // Three refusals in a row: no record, no class, and a class that cannot hold the record. The
    // handle is checked after the last one, which shows that none of them took a handle before
    // giving up.
    EXPECT_EQ(GetOrCreateTrackedWrapper(nullptr, WrapperTestClass("Game", "Tracked")), nullptr);
    EXPECT_EQ(GetOrCreateTrackedWrapper(&record, nullptr), nullptr);
    EXPECT_EQ(GetOrCreateTrackedWrapper(&record, WrapperTestClass("Game", "TooSmall")), nullptr);
    EXPECT_EQ(record.gcHandle, 0u);
}

// Script set
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, TheScriptSetLivesInTheManager)
{
    ScriptAsset* orphan = Make<ScriptAsset>();
    orphan->Init(EngineString(), "Car", "Game", "WrapperTestEngine.dll", false);
    EXPECT_EQ(FindScriptByClassName("Car"), nullptr); // no manager: nothing registered

    ScriptManager* manager = StartOverWrapperImage();
    ScriptAsset* script = CreateScriptAssetForClass(WrapperTestClass("Game", "Car"));
    // Both assets stand for Game.Car, but the list holds one ID. The orphan was set up before the
    // manager existed, and the start does not collect it afterwards.
    EXPECT_EQ(manager->GetScriptIDs(), std::vector<int>{script->GetInstanceID()});
    EXPECT_EQ(FindScriptForClass(WrapperTestClass("Game", "Car")), script);
    EXPECT_EQ(manager->FindScriptByClassName("Car"), script);
}

// Seams
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, MouseEventsReachTheManagedSenderOnceStarted)
{
    // The list of events is a global, so entries of an earlier case are removed first.
    wrappertest::g_MouseEvents.clear();
    GetScriptingPlayerServices().DoSendMouseEvents(1, 1);
    EXPECT_TRUE(wrappertest::g_MouseEvents.empty());
    StartOverWrapperImage();
    // Arguments arrive in the order given: (1, 1) is noted as "1 1" and (0, 1) as "0 1". The call
    // made before the start is not replayed.
    GetScriptingPlayerServices().DoSendMouseEvents(1, 1);
    GetScriptingPlayerServices().DoSendMouseEvents(0, 1);
    EXPECT_EQ(wrappertest::g_MouseEvents, (std::vector<std::string>{"1 1", "0 1"}));
}

TEST_F(ScriptManagerTest, ComponentCodeFindsScriptClassesThroughTheManager)
{
    StartOverWrapperImage();
    const ComponentScriptingHooks* hooks = GetComponentScriptingHooks();
    ASSERT_NE(hooks, nullptr);
    // The hooks and the scripting functions use different pointer types for the same class.
    // ToScripting and ToVantor convert between them.
    ScriptingClass* car = ToScripting(WrapperTestClass("Game", "Car"));
    // The image has the class, but this look-up goes by registered script assets. It gives null
    // until ensureRuntimeScript has made an asset for the class.
    EXPECT_EQ(hooks->findScriptClassByName("Car"), nullptr);
    EXPECT_TRUE(hooks->ensureRuntimeScript(car));
    ScriptAsset* script = FindScriptForClass(ToVantor(car));
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(hooks->ensureRuntimeScript(car)); // no second asset
    EXPECT_EQ(GetScriptingManagerPtr()->GetScriptIDs().size(), 1u);
    EXPECT_EQ(hooks->findScriptClassByName("Car"), car);
    EXPECT_FALSE(hooks->ensureRuntimeScript(nullptr));
    EXPECT_STREQ(hooks->getClassName(car), "Car");
    EXPECT_TRUE(hooks->classIsSubclassOf(car, hooks->behaviourBaseClass()));
    EXPECT_EQ(hooks->behaviourBaseClass(), ToScripting(WrapperTestClass("KavraEngine", "ScriptBehaviour")));
    // A round trip from the class to its system type object and back has to end at the same class
    // pointer.
    EXPECT_EQ(hooks->classFromSystemType(ToScripting(ScriptingClassGetSystemType(ToVantor(car)))), car);
    Transform* transform = MakeNamed<Transform>();
    EXPECT_EQ(ToVantor(hooks->wrapperForObject(transform)), ScriptingWrapperForObject(transform));
}

// Stored form
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptManagerTest, StoredFormAgainstHandMadeBytes)
{
    ScriptManager* manager = Make<ScriptManager>();
    // The IDs are given out of order on purpose, because the stored form lists them as 2, 6, 8.
    manager->SetScriptIDs({8, 2, 6});
    manager->SetAssemblyNames({"A", "Bc", "Def", "Ghijk"});
    // Each reference is its ID followed by a zero. Each name is its length and then its
    // characters, filled up with zeros to a multiple of four: "Ghijk" has length 5 and takes 8
    // bytes, while "A" takes 4.
    const std::vector<uint8_t> expected = Join({
        Int(3),
        Int(2),
        Int(0),
        Int(6),
        Int(0),
        Int(8),
        Int(0), // ascending references
        Int(4), // names
        Int(1),
        {'A', 0, 0, 0}, //
        Int(2),
        {'B', 'c', 0, 0}, //
        Int(3),
        {'D', 'e', 'f', 0}, //
        Int(5),
        {'G', 'h', 'i', 'j', 'k', 0, 0, 0}, //
    });
    EXPECT_EQ(WriteStoredForm(*manager), expected);

    DestroySingleObject(manager);
    ScriptManager* copy = Make<ScriptManager>();
    // The read has to use up the whole buffer, and writing the copy again has to give the same
    // bytes. Reading and writing are thus both held against the hand-made data and not just
    // against each other.
    EXPECT_EQ(ReadStoredForm(*copy, expected), expected.size());
    EXPECT_EQ(copy->GetScriptIDs(), (std::vector<int>{2, 6, 8}));
    EXPECT_EQ(copy->GetAssemblyNames(), (std::vector<EngineString>{"A", "Bc", "Def", "Ghijk"}));
    EXPECT_EQ(WriteStoredForm(*copy), expected);
}

TEST_F(ScriptManagerTest, AReferenceStoredTwiceIsKeptOnce)
{
    ScriptManager* manager = Make<ScriptManager>();
    // This ID must be gone after the read, which replaces the set and does not add to it.
    manager->SetScriptIDs({100});
    // The references are 4, 2 and 4 again, which become the set 2, 4. The bytes end after them,
    // and the list of names comes out empty.
    const std::vector<uint8_t> bytes = Join({Int(3), Int(4), Int(0), Int(2), Int(0), Int(4), Int(0)});
    EXPECT_EQ(ReadStoredForm(*manager, bytes), bytes.size());
    EXPECT_EQ(manager->GetScriptIDs(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(manager->GetAssemblyNames().empty());
}

TEST_F(ScriptManagerTest, TruncatedStoredFormIsReportedAndLeavesNothingHalfRead)
{
    ScriptManager* manager = Make<ScriptManager>();
    // Old values are put in first, so that cleared fields can be told from untouched ones. After
    // the failed read both lists are empty, holding neither the old content nor the one reference
    // that was complete.
    manager->SetScriptIDs({2});
    manager->SetAssemblyNames({"Old"});
    // Claims two references, holds one.
    const std::vector<uint8_t> bytes = Join({Int(2), Int(4), Int(0)});
    ScopedLogCapture log;
    ReadStoredForm(*manager, bytes);
    EXPECT_NE(log.All().find("corrupt"), std::string::npos) << log.All();
    EXPECT_TRUE(manager->GetScriptIDs().empty());
    EXPECT_TRUE(manager->GetAssemblyNames().empty());
}

TEST_F(ScriptManagerTest, TypeTreeIsVersionTwoWithASetOfScriptReferences)
{
    ScriptManager* manager = Make<ScriptManager>();
    TypeTreeNode root;
    // This transfer records the types and names of the manager's fields as nodes under root. It is
    // given the object and its size along with the tree to fill.
    TypeTreeBuildTransfer transfer(root, kTransferNone, manager, sizeof(ScriptManager));
    manager->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "ScriptManager");
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Version, 2);
    ASSERT_EQ(root.m_Children.size(), 2u);
    // Paths are node names joined by dots, starting below the root. A container has an Array node,
    // whose data node describes one element.
    const TypeTreeNode* scripts = FindTypeTreeNodeByPath(root, "m_Scripts");
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->m_Type, "set");
    const TypeTreeNode* data = FindTypeTreeNodeByPath(root, "m_Scripts.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "PPtr<ScriptAsset>");
    const TypeTreeNode* names = FindTypeTreeNodeByPath(root, "m_AssemblyNames.Array.data");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->m_Type, "string");
}
// Resources by path and built-in resources
// ---------------------------------------------------------------------------------------------------------

class ScriptingResourcesTest : public ScriptManagerTest
{
protected:
    void RegisterMoreClasses() override
    {
        // Overriding replaces the parent's list of classes, so the parent's version is called
        // before ResourceManager is added.
        ScriptManagerTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<ResourceManager>();
    }
};

TEST_F(ScriptingResourcesTest, LoadTakesTheFirstEntryOfTheTypeOrAGameObjectsComponent)
{
    StartOverWrapperImage();
    GameObject* gameObject = MakeNamed<GameObject>();
    AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr);
    Transform* loose = MakeNamed<Transform>();
    ResourceManager* resources = Make<ResourceManager>();
    // Two entries share one path, and the order in which they are added matters: the game object
    // is the first one a load looks at.
    resources->AddResource("cars/red", PPtr<Object>(gameObject));
    resources->AddResource("cars/red", PPtr<Object>(loose));
    // The entry exists but its ID leads to no object. Loading it gives null, just like
    // "cars/blue", which has no entry at all.
    resources->AddResource("cars/gone", PPtr<Object>::FromInstanceID(123456));

    ScriptingClassPtr transformClass = WrapperTestClass("KavraEngine", "Transform");
    ScriptingClassPtr objectClass = WrapperTestClass("KavraEngine", "Object");
    EXPECT_EQ(LoadResourceFromManaged("cars/red", transformClass), nullptr); // no resource manager yet
    // Making a ResourceManager does not put it into the context here, unlike a ScriptManager. The
    // load just above depends on that.
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    // The game object comes first: as an Object it is itself, as a Transform its component.
    EXPECT_EQ(LoadResourceFromManaged("Cars/Red", objectClass), ScriptingWrapperForObject(gameObject));
    // The loose transform under the same path would fit the type too, but the first entry can
    // already supply one through its component, so the second is not used.
    EXPECT_EQ(LoadResourceFromManaged("cars/red", transformClass),
              ScriptingWrapperForObject(gameObject->QueryComponent<Transform>()));
    EXPECT_EQ(LoadResourceFromManaged("cars/red", WrapperTestClass("Game", "Car")), nullptr);
    EXPECT_EQ(LoadResourceFromManaged("cars/gone", objectClass), nullptr);
    EXPECT_EQ(LoadResourceFromManaged("cars/blue", objectClass), nullptr);
}

TEST_F(ScriptingResourcesTest, BuiltinResourcesNeedAPath)
{
    StartOverWrapperImage();
    // The registry is shared by the process. Emptying it ensures that "Cube.fbx" is unknown at the
    // end of the case.
    GetBuiltinResourceRegistry().Clear();
    ScriptingClassPtr transformClass = WrapperTestClass("KavraEngine", "Transform");
    ScriptingExceptionPtr raised = nullptr;
    try
    {
        // An empty path raises a managed ArgumentException, which arrives in C++ as
        // vantor::ManagedException. Its object is kept for checks after the block, so a call that
        // raises nothing fails there on the null.
        GetBuiltinResourceFromManaged(transformClass, "");
    }
    catch (const vantor::ManagedException& e)
    {
        raised = e.GetObject();
    }
    ASSERT_NE(raised, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(raised)), "ArgumentException");
    // A path that is given but unknown is no error and simply yields null.
    EXPECT_EQ(GetBuiltinResourceFromManaged(transformClass, "Cube.fbx"), nullptr);
}

TEST_F(ScriptManagerTest, TheRuntimeHandsLoadingItsDomainAndCollector)
{
    // The hooks are installed directly, so this case needs no started manager.
    InstallScriptingBridgeHooks();
    EXPECT_NE(GetScriptBehaviourServices().startCoroutine, nullptr);
    EXPECT_NE(GetScriptBehaviourServices().stopAllCoroutines, nullptr);
    const LoadingHooks& hooks = GetLoadingHooks();
    ASSERT_NE(hooks.getRootDomain, nullptr);
    // The loading code receives the domain as an untyped pointer, hence the cast. The same value
    // is later passed to attachThread.
    EXPECT_EQ(hooks.getRootDomain(), static_cast<void*>(ScriptingGetRootDomain()));
    EXPECT_NE(hooks.attachThread, nullptr);
    EXPECT_NE(hooks.detachThread, nullptr);
    EXPECT_NE(hooks.collectGarbage, nullptr);
    ASSERT_NE(hooks.isBuiltinTerrainScript, nullptr);
    Transform* transform = MakeNamed<Transform>();
    EXPECT_FALSE(hooks.isBuiltinTerrainScript(*transform));
}

TEST_F(ScriptManagerTest, ALoadingThreadThatLeftTheRuntimeIsNoPartOfLaterCollections)
{
    InstallScriptingBridgeHooks();
    const LoadingHooks& hooks = GetLoadingHooks();
    void* domain = hooks.getRootDomain();
    // Both flags start with the opposite of the expected value, so a thread function that did
    // nothing would fail the checks. They are read only after the join.
    bool attached = false;
    bool stillAttached = true;
    std::thread loading(
        [&]
        {
            hooks.attachThread(domain);
            attached = ScriptingThreadIsAttached();
            // Detaching takes no argument and acts on the calling thread, so it has to run on the
            // same thread as the attach, before that thread ends.
            hooks.detachThread();
            stillAttached = ScriptingThreadIsAttached();
        });
    loading.join();
    EXPECT_TRUE(attached);
    EXPECT_FALSE(stillAttached);
    // A collection stops every attached thread: one that ended attached would fail it.
    ScriptingCollectGarbage();
}

} // namespace
} // namespace stest
