/*
 * Exercises a game object from four sides: layer and tag rules, activation through a hierarchy,
 * repair of the component list, and the hooks that hear when its transform is replaced. Most tests
 * build objects with MakeObject, drop the setup entries with Record().clear(), make one change,
 * then compare the strings the recording doubles wrote to Record(), in exact order. Refusals and
 * repairs are checked through a ScopedLogCapture opened just before the call under test. Callbacks
 * are captureless lambdas or plain functions, so they exchange data with their test through
 * file-level variables, which a test must set before triggering them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
// Walks one active list from front to back and returns the names in that order. Tests compare
// against exact vectors, so the position of an entry counts as much as its presence.
std::vector<std::string> ListNames(int list)
{
    std::vector<std::string> names;
    GetActiveGameObjectLists()->ForEach(list, [&](GameObject& gameObject)
                                        { names.push_back(gameObject.GetName()); });
    return names;
}

// Tries the first value on each side of the range: 32 just above it and -1 just below. Each is
// refused with one log entry, leaves layer 7 in place and sends no layer message. The upper bound
// 31 is then accepted and produces one message.
TEST_F(GameObjectTest, LayerOutOfRangeIsRefusedWithTheRangeMessage)
{
    GameObject& gameObject = MakeObject("Layered", {ClassID::Pipeline});
    gameObject.SetLayer(7);
    // SetLayer(7) was a valid change and told the component about it; without this clear its entry
    // would break the later check that refused calls send nothing.
    Record().clear();
    {
        ScopedLogCapture capture;
        gameObject.SetLayer(32);
        EXPECT_TRUE(HasLogEntry(
            capture, "A game object can only be in one layer. The layer needs to be in the range [0...31]",
            915));
        gameObject.SetLayer(-1);
        // Two refused calls, two entries: 32 logged the first and -1 the second.
        EXPECT_EQ(capture.Count(), 2u);
    }
    EXPECT_EQ(gameObject.GetLayer(), 7u);
    EXPECT_TRUE(Record().empty());
    gameObject.SetLayer(31);
    EXPECT_EQ(gameObject.GetLayer(), 31u);
    EXPECT_EQ(Record(), (std::vector<std::string>{"layers Layered.Pipeline"}));
}

// Adds a small hierarchy to the base fixture. The pointers stay null until BuildHierarchy runs, so
// a test that uses p, a, g, b or off has to call it first; tests that need only single objects
// skip it.
class ActivationTest : public GameObjectTest
{
protected:
    // Parent P with children A (which has child G) and B in that order, plus an inactive child Off.
    void BuildHierarchy()
    {
        // The false argument creates the object inactive, so linking happens before anything has
        // been activated.
        p = &MakeObject("P", {ClassID::Pipeline}, false);
        a = &MakeObject("A", {ClassID::Pipeline}, false);
        g = &MakeObject("G", {ClassID::Pipeline}, false);
        b = &MakeObject("B", {ClassID::Pipeline}, false);
        off = &MakeObject("Off", {ClassID::Pipeline}, false);
        LinkChild(*p, *a);
        LinkChild(*a, *g);
        LinkChild(*p, *b);
        LinkChild(*p, *off);
        // P is still inactive here, so these calls set only the children's own active flag; none
        // of them becomes active in the hierarchy yet. Off is left out and therefore stays
        // inactive when P is activated later.
        for (GameObject* child : {a, g, b})
            child->Activate();
        Record().clear();
    }
    GameObject* p = nullptr;
    GameObject* a = nullptr;
    GameObject* g = nullptr;
    GameObject* b = nullptr;
    GameObject* off = nullptr;
};

// Gives the captureless callbacks a way to reach the root object. Two tests use it, and each
// assigns it before the activation or deactivation that runs its callback.
GameObject* s_ActivationRoot = nullptr;
// Filled by A's awake callback with one string per call: the root's activating flag, a space, and
// the length of the untagged list.
std::vector<std::string> s_StateSeenByAwake;

// Activates the root of a prepared hierarchy and follows both directions: which order the
// components hear of it, what state they can observe while awaking, and what remains after the
// root is deactivated again.
TEST_F(ActivationTest, ChildrenBeforeOwnComponentsAndAwakeAfterTheWholeSubtree)
{
    BuildHierarchy();
    // A has its own flag set but an inactive parent, so it counts as inactive in the hierarchy and
    // sits in no active list.
    EXPECT_FALSE(a->IsActiveInHierarchy());
    EXPECT_FALSE(a->GetActiveListNode().IsInList());

    s_ActivationRoot = p;
    s_StateSeenByAwake.clear();
    // A's awake is a useful probe because it is the second of four: if awakes were mixed into the
    // walk, B and P would not be in the list yet and the count would be below 4.
    Find<RecordingComponent>(*a).onAwake = [](RecordingBase<Component>&)
    {
        // The whole subtree was walked and the guards are cleared before the first awake.
        s_StateSeenByAwake.push_back(std::to_string(s_ActivationRoot->IsActivating()) + " " +
                                     std::to_string(ListNames(ActiveGameObjectLists::kUntaggedList).size()));
    };
    p->Activate();

    EXPECT_EQ(Record(), (std::vector<std::string>{"awake G.Pipeline 8", "awake A.Pipeline 8",
                                                  "awake B.Pipeline 8", "awake P.Pipeline 8"}));
    // "0 4" reads as: P is no longer activating, and P, A, B and G are all in the untagged list. A
    // single entry also shows that A was awakened once.
    EXPECT_EQ(s_StateSeenByAwake, (std::vector<std::string>{"0 4"}));
    EXPECT_TRUE(g->IsActiveInHierarchy());
    EXPECT_FALSE(off->IsActiveInHierarchy());
    // Each object enters at the front of the list, so the list is the reverse of the order of
    // entry: G, A, B, P went in and P, B, A, G comes out.
    EXPECT_EQ(ListNames(ActiveGameObjectLists::kUntaggedList),
              (std::vector<std::string>{"P", "B", "A", "G"}));

    Record().clear();
    p->Deactivate(kNormalDeactivate);
    // Deactivation visits the subtree in the same order as activation, children before their
    // parent's own components. Off adds no entry because it was not active.
    EXPECT_EQ(Record(), (std::vector<std::string>{"deactivate G.Pipeline 0", "deactivate A.Pipeline 0",
                                                  "deactivate B.Pipeline 0", "deactivate P.Pipeline 0"}));
    EXPECT_TRUE(ListNames(ActiveGameObjectLists::kUntaggedList).empty());
    // Deactivating the parent leaves the child's own flag alone; only the state derived from the
    // hierarchy changes. This is what lets a child come back together with its parent.
    EXPECT_TRUE(a->IsSelfActive());
    EXPECT_FALSE(a->IsActiveInHierarchy());
}

// Calls Activate on an object from inside its own Deactivate. The nested call must be turned down
// with one log entry, and the outer deactivation must still run to its end.
TEST_F(ActivationTest, ActivatingWhileBeingDeactivatedIsRefused)
{
    BuildHierarchy();
    p->Activate();
    Record().clear();
    s_ActivationRoot = p;
    // The component's deactivate callback runs while P is in the middle of Deactivate, which is
    // the moment the guard has to cover.
    Find<RecordingComponent>(*p).onDeactivate = [](RecordingBase<Component>&)
    { s_ActivationRoot->Activate(); };
    ScopedLogCapture capture;
    p->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(HasLogEntry(capture, "GameObject is already being activated or deactivated.", 184));
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_FALSE(p->IsActiveInHierarchy());
    // rfind with start position 0 matches only at the beginning of the string, so this counts the
    // entries that start with "awake". Zero means that the refused call awakened no component.
    EXPECT_EQ(std::count_if(Record().begin(), Record().end(),
                            [](const std::string& line) { return line.rfind("awake", 0) == 0; }),
              0);
}

// Tag 0 belongs to the untagged list and tag 5 to the tagged one. The test follows one object from
// inactive, through the tagged list, into the untagged list.
TEST_F(ActivationTest, TagDecidesTheListAndNewMembersGoToTheFront)
{
    GameObject& first = MakeObject("First");
    GameObject& tagged = MakeObject("Tagged", {}, false);
    // Setting a tag on an inactive object stores the tag but puts the object in no list; the list
    // is chosen when it is activated.
    tagged.SetTag(5);
    EXPECT_FALSE(tagged.GetActiveListNode().IsInList());
    tagged.Activate();
    EXPECT_EQ(ListNames(ActiveGameObjectLists::kTaggedList), (std::vector<std::string>{"Tagged"}));
    // Changing the tag of an active object moves it at once. It leaves the tagged list empty and
    // enters the untagged list ahead of First, although First has been there longer.
    tagged.SetTag(0);
    EXPECT_TRUE(ListNames(ActiveGameObjectLists::kTaggedList).empty());
    EXPECT_EQ(ListNames(ActiveGameObjectLists::kUntaggedList), (std::vector<std::string>{"Tagged", "First"}));
    (void)first;
}

// Activate on a persistent object still records the object's own flag, but the object does not
// count as active in the hierarchy.
TEST_F(ActivationTest, PersistentObjectsAreNeverActiveInTheHierarchy)
{
    GameObject& gameObject = MakeObject("Asset", {}, false);
    gameObject.SetIsPersistent(true);
    gameObject.Activate();
    EXPECT_TRUE(gameObject.IsSelfActive());
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    gameObject.SetIsPersistent(false);
}

// The supported mask is gathered from the components on each refresh. Once destruction has begun a
// refresh yields 0 whatever the components report.
TEST_F(GameObjectTest, SupportedMessagesMaskIsZeroWhileBeingDestroyed)
{
    GameObject& gameObject = MakeObject("Mask", {ClassID::Pipeline});
    RecordingComponent& component = Find<RecordingComponent>(gameObject);
    component.supportedMask = 8;
    Record().clear();
    gameObject.RefreshSupportedMessages();
    EXPECT_EQ(gameObject.GetSupportedMessages(), 8);
    // The component hears of the new mask once, with the value just computed.
    EXPECT_EQ(component.maskChanges, (std::vector<int>{8}));

    gameObject.WillDestroyGameObject();
    EXPECT_TRUE(gameObject.IsDestroying());
    EXPECT_EQ(Record(), (std::vector<std::string>{"willdestroy Mask.Pipeline"}));
    gameObject.RefreshSupportedMessages();
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0);
    // The component still reports 8, yet the refresh gave 0, and the component was not told about
    // that drop: its list of changes is the same as before.
    EXPECT_EQ(component.maskChanges, (std::vector<int>{8}));
}

// Follows one component through attaching and removal: it gets its back reference, the object's
// hide flags and a place at the end of the list, and loses the reference again when removed.
TEST_F(GameObjectTest, AttachComponentLinksAwakesAndAnnounces)
{
    GameObject& gameObject = MakeObject("Host", {ClassID::Pipeline});
    // Set before attaching, so that the new component has flags to take over.
    gameObject.SetHideFlags(kHideInHierarchy);
    Record().clear();
    auto* filter = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.AttachComponent(*filter);
    EXPECT_EQ(filter->GetGameObjectPtr(), &gameObject);
    EXPECT_EQ(filter->GetHideFlags(), int(kHideInHierarchy));
    // MakeObject put the transform at index 0 and Pipeline at 1, so the attached filter lands at
    // 2.
    EXPECT_EQ(gameObject.GetComponentIndex(filter), 2);
    // The order matters: the new component is awake before its neighbours hear that it was added,
    // so a listener does not meet a component that has yet to awake.
    EXPECT_EQ(Record(),
              (std::vector<std::string>{"awake Host.MeshFilter 8", "added Host.Pipeline MeshFilter"}));

    // Removal only unlinks. The filter survives with a null owner, which is why the test has to
    // destroy it itself.
    gameObject.RemoveComponentAtIndex(2);
    EXPECT_EQ(filter->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    DestroySingleObject(filter);
}

// Puts a RectTransform behind an existing Transform and repairs the list. The new one must take
// over the first slot, the parent, the child and the change-message setting, and the old one must
// be gone.
TEST_F(GameObjectTest, RectTransformReplacesAnEarlierTransformAndTakesItsPlaceInTheHierarchy)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& gameObject = MakeObject("Panel", {ClassID::Pipeline});
    GameObject& child = MakeObject("Child");
    LinkChild(parent, gameObject);
    LinkChild(gameObject, child);
    Transform& oldTransform = gameObject.GetTransform();
    // Turned on for the old transform so that its transfer to the new one can be seen afterwards.
    oldTransform.SetWantsChangeMessage(true);
    // The repair destroys the old transform, so the reference must not be touched afterwards. The
    // ID is saved first and looked up instead.
    int oldID = oldTransform.GetInstanceID();

    auto* rect = static_cast<RectTransformDouble*>(
        Object::CreateByClassID(ClassID::RectTransform, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.AppendComponentRecord(*rect);
    // Appending a record replaces nothing: Transform, Pipeline and RectTransform are all listed
    // until the repair runs.
    ASSERT_EQ(gameObject.GetComponentCount(), 3);

    gameObject.EnsureTransformFirst(false, false);
    EXPECT_EQ(Object::LookupInstanceID(oldID), nullptr);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), ClassID::RectTransform);
    EXPECT_EQ(gameObject.GetTransformPtr(), rect);
    EXPECT_TRUE(rect->GetWantsChangeMessage());
    // Tests that the three bits in 0x0B (1, 2 and 8) are all pending; other bits may be set
    // without failing the check.
    EXPECT_EQ(rect->GetPendingChangeMask() & 0x0B, 0x0B);
    EXPECT_EQ(rect->GetParent(), &parent.GetTransform());
    // Index 0 together with a count of 1 shows that the new transform took the old one's slot,
    // rather than being appended beside a stale entry.
    EXPECT_EQ(parent.GetTransform().FindChild(*rect), 0);
    EXPECT_EQ(parent.GetTransform().GetChildrenCount(), 1u);
    EXPECT_EQ(child.GetTransform().GetParent(), rect);
    EXPECT_EQ(rect->GetChildrenCount(), 1u);
}

// The same two transforms on a persistent object: the repair leaves all three records alone, and
// the original Transform stays first.
TEST_F(GameObjectTest, PersistentObjectKeepsDuplicateTransforms)
{
    GameObject& gameObject = MakeObject("Asset", {ClassID::Pipeline}, false);
    auto* rect = static_cast<RectTransformDouble*>(
        Object::CreateByClassID(ClassID::RectTransform, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.AppendComponentRecord(*rect);
    gameObject.SetIsPersistent(true);
    gameObject.EnsureTransformFirst(false, false);
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), ClassID::Transform);
    gameObject.SetIsPersistent(false);
}

// The object is created directly by class, because MakeObject would already give it a transform.
// Pipeline starts at index 0 and must move to 1 when the missing transform is inserted ahead of
// it.
TEST_F(GameObjectTest, MissingTransformIsAddedAtTheFront)
{
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->SetName("Bare");
    AddComponentToGameObject(*gameObject, ClassID::Pipeline, nullptr, nullptr);
    ScopedLogCapture capture;
    gameObject->EnsureTransformFirst(false, false);
    EXPECT_TRUE(
        HasLogEntry(capture, "Transform component could not be found on game object. Adding one!", 814));
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), ClassID::Transform);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), ClassID::Pipeline);
}

// Plays the persistent manager for the consistency check: IDs listed as available, none loadable.
class AvailabilityDouble : public IPersistentManager
{
public:
    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    void MakeObjectUnpersistent(int, int) override {}
    // Exactly one ID is reported as available while ReadObject returns null for it too. That sets
    // "available but fails to load" apart from "not available at all".
    bool IsObjectAvailable(int instanceID) override { return instanceID == availableButBroken; }
    // Maps an instance ID to half its value in file 0, and the reverse function doubles it. Even
    // IDs survive the round trip: 400 becomes path 200 and comes back as 400.
    void InstanceIDToFileAndPath(int instanceID, FileAndPathID& out) override
    {
        out.fileID = 0;
        out.pathID = instanceID / 2;
    }
    void FileAndPathToInstanceID(const FileAndPathID& in, int& outInstanceID) override
    {
        outInstanceID = in.pathID * 2;
    }
    void ReserveInstanceIDs() override {}
    bool CollectFileObjects(const char*, std::vector<FileObject>&) override { return false; }
    int availableButBroken = 0;
};

// Fills a component list with four kinds of bad record and runs the check once. Camera 300 is not
// available and is dropped; TextMesh 400 is available but reads as null and is dropped; the
// MeshFilter has no owner and is kept with its owner set; the Pipeline belongs to another object
// and is dropped.
TEST_F(GameObjectTest, CheckConsistencyRepairsTheComponentList)
{
    GameObject& gameObject = MakeObject("Loaded", {}, false);
    GameObject& other = MakeObject("Other", {}, false);
    auto* broken = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    auto* foreign = static_cast<RecordingComponent*>(
        Object::CreateByClassID(ClassID::Pipeline, 0, kMemBaseObject, kCreateObjectDefault));
    // Names Other as the owner, so the record added below points at a component that another
    // object claims.
    foreign->SetGameObjectInternal(&other);

    AvailabilityDouble persistentManager;
    persistentManager.availableButBroken = 400;
    // Must be installed before the check, whose different verdicts on IDs 300 and 400 depend on
    // this manager's answers.
    SetPersistentManagerInterface(&persistentManager);
    // Records are pushed straight into the container, past the functions that would link the
    // components properly; that is what makes these inconsistent states possible.
    GameObject::Container& records = gameObject.GetComponentContainerInternal();
    records.push_back(GameObject::ComponentPair{ClassID::Camera, LazyPtr<Component>::FromInstanceID(300)});
    records.push_back(GameObject::ComponentPair{ClassID::TextMesh, LazyPtr<Component>::FromInstanceID(400)});
    records.push_back(GameObject::ComponentPair{ClassID::MeshFilter,
                                                LazyPtr<Component>::FromInstanceID(broken->GetInstanceID())});
    records.push_back(GameObject::ComponentPair{ClassID::Pipeline, LazyPtr<Component>(foreign)});
    // The transform last: the check moves it to the front.
    gameObject.SwapComponents(0, 4);

    ScopedLogCapture capture;
    gameObject.CheckConsistency();
    int id = gameObject.GetInstanceID();
    (void)id;
    EXPECT_TRUE(HasLogEntry(
        capture, "Component Camera could not be loaded when loading game object. Cleaning up!", 843));
    EXPECT_TRUE(HasLogEntry(capture, "Failed to load component (TextMesh)! Removing it!", 888));
    EXPECT_TRUE(
        HasLogEntry(capture, "Component (MeshFilter) has a broken GameObject reference. Fixing!", 877));
    EXPECT_TRUE(HasLogEntry(capture, "Failed to load component (Pipeline)! Removing it!", 882));
    // One entry for each bad record. Moving the transform back to the front is not reported.
    EXPECT_EQ(capture.Count(), 4u);

    // The transform and the repaired MeshFilter are what is left of the five records.
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), ClassID::Transform);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), broken);
    EXPECT_EQ(broken->GetGameObjectPtr(), &gameObject);
    // The rejected component is neither destroyed nor taken over: it keeps Other as its owner, and
    // its hide flags read 13 after the check.
    EXPECT_EQ(foreign->GetGameObjectPtr(), &other);
    EXPECT_EQ(foreign->GetHideFlags(), 13);
}

// Covers the opposite mismatch: the component names an owner whose list does not contain it. The
// component's own check adds the missing record and announces the addition as a normal attach
// would.
TEST_F(GameObjectTest, ComponentCheckConsistencyPutsItselfBackIntoTheList)
{
    GameObject& gameObject = MakeObject("Owner", {ClassID::Pipeline});
    auto* filter = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    // Without an owner a component answers with its class name; once linked it answers with the
    // owner's name, as checked further down.
    EXPECT_STREQ(filter->GetName(), "MeshFilter");
    filter->SetGameObjectInternal(&gameObject);
    Record().clear();
    ScopedLogCapture capture;
    filter->CheckConsistency();
    EXPECT_TRUE(HasLogEntry(
        capture, "CheckConsistency: GameObject does not reference component MeshFilter. Fixing.", 1345));
    EXPECT_EQ(gameObject.GetComponentIndex(filter), 2);
    EXPECT_STREQ(filter->GetName(), "Owner");
    EXPECT_EQ(std::count(Record().begin(), Record().end(), "added Owner.Pipeline MeshFilter"), 1);
    // A second check finds the record in place and logs nothing, so the count stays at 1.
    filter->CheckConsistency();
    EXPECT_EQ(capture.Count(), 1u);
}
// A game object keeps one transform, so the usual repair of adding the missing record does not
// apply here. The stray transform gives up its owner instead, and the object's list keeps its
// single record.
TEST_F(GameObjectTest, SecondTransformNamingAGameObjectLosesTheLinkInsteadOfJoiningIt)
{
    GameObject& gameObject = MakeObject("Owner");
    auto* stray = static_cast<Transform*>(
        Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    stray->SetGameObjectInternal(&gameObject);
    ScopedLogCapture capture;
    stray->OnAfterLoad(1);
    EXPECT_TRUE(HasLogEntry(
        capture,
        "CheckConsistency: GameObject already has a Transform; Transform loses its GameObject reference."));
    EXPECT_EQ(stray->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    // The stray is in no object's list now, so nothing but the test is left to destroy it.
    DestroySingleObject(stray);
}

TEST_F(GameObjectTest, RecordUnderAnotherClassTakesTheComponentsClass)
{
    // A stored record may name a class the component does not have (here: a MeshFilter as Transform).
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    auto* filter = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->AppendComponentRecord(*filter);
    // AppendComponentRecord stored the true class; overwriting it here creates the mismatch.
    gameObject->GetComponentContainerInternal()[0].classID = ClassID::Transform;

    ScopedLogCapture capture;
    // A MeshFilter must not be handed out as a Transform, so the answer is null despite the
    // record. By the next call the record reads MeshFilter, and the single log entry below shows
    // that the mismatch is reported once across all four lookups.
    EXPECT_EQ(gameObject->GetTransformPtr(), nullptr);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), ClassID::MeshFilter);
    EXPECT_EQ(gameObject->QueryComponent<Transform>(), nullptr);
    EXPECT_EQ(gameObject->FindComponentExactClass(ClassID::MeshFilter), filter);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(
        HasLogEntry(capture, "Component MeshFilter is listed as Transform on its game object. Fixing!"));
}

// Receives a copy of the ID array inside the callback, so the checks do not depend on how long the
// passed array lives.
std::vector<int> s_QueuedAwakeIDs;
int s_QueuedAwakeMode = -1;

TEST_F(ActivationTest, InstalledAwakeOrderReceivesTheQueuedComponents)
{
    BuildHierarchy();
    s_QueuedAwakeIDs.clear();
    SetAwakeQueuedObjectsFunction(
        [](const int* ids, size_t count, int mode)
        {
            s_QueuedAwakeIDs.assign(ids, ids + count);
            s_QueuedAwakeMode = mode;
        });
    p->Activate();
    // Uninstalled straight after use and before the ASSERT below: a failing ASSERT leaves the test
    // at once and would otherwise leave the function installed for later tests.
    SetAwakeQueuedObjectsFunction(nullptr);
    // Transforms and recording components of G, A, B, then P; nothing was awakened by the engine itself.
    ASSERT_EQ(s_QueuedAwakeIDs.size(), 8u);
    // Four objects with two components each give eight IDs in pairs: G at 0 and 1, A at 2 and 3, B
    // at 4 and 5, P at 6 and 7. The checks take the first and the last.
    EXPECT_EQ(s_QueuedAwakeIDs[0], g->GetComponentPtrAtIndex(0)->GetInstanceID());
    EXPECT_EQ(s_QueuedAwakeIDs[7], p->GetComponentPtrAtIndex(1)->GetInstanceID());
    EXPECT_EQ(s_QueuedAwakeMode, 8);
    EXPECT_TRUE(Record().empty());
}

// Gets one pointer per hook call, so its length also shows how often the hook ran.
std::vector<GameObject*> s_ReplacedTransformOf;

void RecordReplacedTransform(GameObject& gameObject)
{
    s_ReplacedTransformOf.push_back(&gameObject);
}

// A second transform of the class appended to the game object's list, then the list repaired.
std::function<void(GameObject&)> AppendTransformAndRepair(int classID)
{
    // classID is captured by value because the returned function runs after this call has ended.
    return [classID](GameObject& gameObject)
    {
        gameObject.AppendComponentRecord(*static_cast<Transform*>(
            Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault)));
        gameObject.EnsureTransformFirst(false, false);
    };
}

// The transform replacement hook hears of every change of the component a game object answers as its
// transform, and of nothing else.
TEST_F(GameObjectTest, TransformReplacedHookHearsOfEveryReplacement)
{
    // Each case is applied to a fresh object. The flag says whether the hook must be heard exactly
    // once for that object or not at all.
    struct Case
    {
        const char* name;
        std::function<void(GameObject&)> change;
        bool replaced;
    } cases[] = {
        {"nothing to repair", [](GameObject& gameObject) { gameObject.EnsureTransformFirst(false, false); },
         false},
        {"a RectTransform takes the Transform's place", AppendTransformAndRepair(ClassID::RectTransform),
         true},
        {"a second Transform is dropped", AppendTransformAndRepair(ClassID::Transform), false},
        {"the missing transform is added",
         [](GameObject& gameObject)
         {
             // The pointer is taken before the removal, which unlinks the transform without
             // destroying it and leaves the object unable to find it.
             Transform* transform = gameObject.GetTransformPtr();
             gameObject.RemoveComponentAtIndex(0);
             DestroySingleObject(transform);
             gameObject.EnsureTransformFirst(false, false);
         },
         true},
        {"the load-time check drops another object's transform listed first",
         [](GameObject& gameObject)
         {
             // With the foreign record in front, the object answers with Other's transform. The
             // check drops that record because its component belongs to Other, so the answer
             // changes back to the object's own transform, and this counts as a replacement.
             GameObject& other = MakeObject("Other", {}, false);
             GameObject::Container& records = gameObject.GetComponentContainerInternal();
             records.insert(
                 records.begin(),
                 GameObject::ComponentPair{ClassID::Transform, LazyPtr<Component>(&other.GetTransform())});
             gameObject.CheckConsistency();
         },
         true},
    };
    ASSERT_TRUE(AddTransformReplacedHook(&RecordReplacedTransform));
    // Adding the same hook twice succeeds, but it is still called once per replacement: the
    // expected vectors below hold one entry, not two.
    EXPECT_TRUE(AddTransformReplacedHook(&RecordReplacedTransform));
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject("Holder", {ClassID::Pipeline}, false);
        // Cleared after MakeObject, so whatever building the object may have recorded does not
        // count towards the case.
        s_ReplacedTransformOf.clear();
        ScopedLogCapture capture;
        c.change(gameObject);
        const std::vector<GameObject*> expected =
            c.replaced ? std::vector<GameObject*>{&gameObject} : std::vector<GameObject*>{};
        EXPECT_EQ(s_ReplacedTransformOf, expected) << c.name;
        EXPECT_NE(gameObject.GetTransformPtr(), nullptr) << c.name;
    }
    // One removal is enough despite the two additions, as the replacement made just below goes
    // unheard.
    RemoveTransformReplacedHook(&RecordReplacedTransform);
    s_ReplacedTransformOf.clear();
    AppendTransformAndRepair(ClassID::RectTransform)(MakeObject("Unheard", {}, false));
    EXPECT_TRUE(s_ReplacedTransformOf.empty());
}

// One counter per hook, with an extra one for the hook that must be refused. Static storage starts
// them at zero.
int s_HookCalls[kTransformReplacedHookCount + 1];

// Each N gives a distinct function address. That is needed because adding the same pointer again
// does not register a second hook, so one shared function could not fill the slots.
template <int N> void CountingHook(GameObject&)
{
    ++s_HookCalls[N];
}

// Fills every hook slot, checks that one more is refused with a log entry, then makes a
// replacement to see which hooks run. It needs all slots free at the start, so tests that add
// hooks have to remove them.
TEST_F(GameObjectTest, TransformReplacedHooksAreLimited)
{
    static constexpr TransformReplacedHook kHooks[] = {&CountingHook<0>, &CountingHook<1>, &CountingHook<2>,
                                                       &CountingHook<3>, &CountingHook<4>};
    // Keeps the list exactly one longer than the limit. With five hooks listed the limit has to be
    // 4; changing it stops compilation here until the list is adjusted.
    static_assert(std::size(kHooks) == kTransformReplacedHookCount + 1);
    for (int i = 0; i < kTransformReplacedHookCount; ++i)
        EXPECT_TRUE(AddTransformReplacedHook(kHooks[i]));
    ScopedLogCapture capture;
    EXPECT_FALSE(AddTransformReplacedHook(kHooks[kTransformReplacedHookCount]));
    EXPECT_TRUE(HasLogEntry(capture, "Too many transform replacement hooks; this one is not called."));
    AppendTransformAndRepair(ClassID::RectTransform)(MakeObject("Holder", {}, false));
    // The four accepted hooks ran once each for a single replacement, and the refused fifth did
    // not run.
    EXPECT_EQ(std::vector<int>(s_HookCalls, s_HookCalls + kTransformReplacedHookCount + 1),
              (std::vector<int>{1, 1, 1, 1, 0}));
    for (TransformReplacedHook hook : kHooks)
        RemoveTransformReplacedHook(hook);
}
} // namespace
