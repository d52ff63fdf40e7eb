/*
 * Exercises the object operations offered to scripts: making scriptable objects by name, by type
 * or through new, destroying objects with or without a delay, and listing the objects of a type.
 * Log entries are compared as well as results, so a case without entries also proves silence.
 * Listings arrive as managed arrays of wrappers, which IDsOf turns into instance IDs. Settings
 * needs its ScriptFor call before it is created by name, since a name without a script gives an
 * error and no object.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

namespace behaviourtest
{
namespace
{
using Entry = LogEntryRecorder::Entry;
using ScriptObjectServicesTest = ScriptBehaviourTest;

// Gives the managed type object, which is what the functions under test take, and not the class
// pointer.
ScriptingObjectPtr TypeOf(const char* nameSpace, const char* name)
{
    return ScriptingClassGetSystemType(BehaviourTestClass(nameSpace, name));
}

// The instance IDs of the objects behind the wrappers of a result.
std::vector<int> IDsOf(ScriptingArrayPtr array)
{
    // Keeps the order of the array, so comparing the IDs also checks the order of the result.
    std::vector<int> ids;
    for (uint32_t i = 0; i < ScriptingArrayGetLength(array); ++i)
        ids.push_back(ScriptingObjectGetInstanceID(ScriptingArrayGetElement(array, int(i))));
    return ids;
}

TEST_F(ScriptObjectServicesTest, EachCreationPathMakesAWorkingObjectOrReportsWhyNot)
{
    // Both scripts exist up front, so the Recorder case fails because of its base class and not
    // because the name is unknown.
    ScriptFor("Settings");
    ScriptFor("Recorder");
    struct Case
    {
        const char* name;
        // A plain function pointer, run only inside the loop, when the recorder is already
        // listening.
        ScriptingObjectPtr (*create)();
        bool made;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"by name", [] { return CreateScriptableObjectFromName("Settings"); }, true, {}},
        {"by unknown name",
         [] { return CreateScriptableObjectFromName("Nowhere"); },
         false,
         {{"Instance of Nowhere couldn't be created because there is no script with that name.", kLogError,
           0}}},
        {"by the name of a script behaviour",
         [] { return CreateScriptableObjectFromName("Recorder"); },
         false,
         {{"Instance of Recorder couldn't be created. The the script class needs to derive from "
           "ScriptableObject.",
           kLogError, 0}}},
        {"by type", [] { return CreateScriptableObjectFromType(TypeOf("Game", "Settings")); }, true, {}},
        {"by null type", [] { return CreateScriptableObjectFromType(nullptr); }, false, {}},
        {"by new",
         []
         {
             ScriptingObjectPtr instance = ScriptingObjectNew(Game("Settings"));
             // The first call supplies the native object that new leaves out, and logs the
             // warning. The repeated call must change nothing, which shows in the single expected
             // entry and the single Awake.
             CreateScriptableObjectForManagedInstance(instance);
             // Made by the operations above: nothing more happens.
             CreateScriptableObjectForManagedInstance(instance);
             return instance;
         },
         true,
         {{"Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of "
           "new "
           "Settings.",
           kLogWarning, 0}}},
    };
    for (const Case& c : cases)
    {
        // Counted before the call, to show that a refused creation leaves no native object behind.
        int objects = Object::GetRegisteredObjectCount();
        LogEntryRecorder recorder;
        // The script log is shared by the cases; without the clear JoinLog would also return the
        // calls of earlier instances.
        TestScript().log.clear();
        ScriptingObjectPtr instance = c.create();
        EXPECT_EQ(LogEntryRecorder::Entries(), c.entries) << c.name;
        EXPECT_EQ(instance != nullptr, c.made) << c.name;
        if (!c.made)
        {
            EXPECT_EQ(Object::GetRegisteredObjectCount(), objects) << c.name;
            continue;
        }
        // The wrapper's ID leads to the native object, and that object must point back at the same
        // wrapper, so the link is checked in both directions.
        ScriptBehaviour* behaviour =
            CastToScriptBehaviour(Object::LookupInstanceID(ScriptingObjectGetInstanceID(instance)));
        ASSERT_NE(behaviour, nullptr) << c.name;
        EXPECT_EQ(behaviour->GetInstance(), instance) << c.name;
        EXPECT_EQ(behaviour->GetGameObjectPtr(), nullptr) << c.name;
        EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeScriptableObject) << c.name;
        EXPECT_EQ(JoinLog(), "Awake OnEnable") << c.name;
    }
}

TEST_F(ScriptObjectServicesTest, ANamelessNamespaceLeavesTheBareClassNameInTheWarning)
{
    LogEntryRecorder recorder;
    // Without a namespace the text must not begin with a dot: "Outsider", not ".Outsider".
    CreateScriptableObjectForManagedInstance(ScriptingObjectNew(BehaviourTestClass("", "Outsider")));
    // Stops the test here if nothing was logged, because the next check reads element 0.
    ASSERT_FALSE(LogEntryRecorder::Entries().empty());
    EXPECT_EQ(
        LogEntryRecorder::Entries()[0],
        (Entry{
            "Outsider must be instantiated using the ScriptableObject.CreateInstance method instead of new "
            "Outsider.",
            kLogWarning, 0}));
}

TEST_F(ScriptObjectServicesTest, DestroyWithoutDelayDisablesTheBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    struct Case
    {
        float delay;
        std::vector<bool> enabledAfterCall;
    };
    // The flags stand for root, child and grandchild. The grandchild stays enabled because
    // disabling at once reaches the object and its direct children, no deeper. A negative delay
    // acts like zero, and a delay of 5 changes nothing at first.
    const Case cases[] = {
        {0.0f, {false, false, true}}, {-1.0f, {false, false, true}}, {5.0f, {true, true, true}}};
    for (const Case& c : cases)
    {
        GameObject& root = MakeGameObject("Root");
        GameObject& child = MakeGameObject("Child");
        GameObject& grandchild = MakeGameObject("Grandchild");
        child.GetTransform().SetParent(&root.GetTransform());
        grandchild.GetTransform().SetParent(&child.GetTransform());
        std::vector<ScriptBehaviour*> behaviours{Add(root, "Recorder"), Add(child, "Recorder"),
                                                 Add(grandchild, "Recorder")};
        // The IDs are noted now because the references dangle once the objects are destroyed,
        // while a lookup by ID can still be made.
        int rootID = root.GetInstanceID();
        int grandchildID = grandchild.GetInstanceID();

        DestroyObjectFromScript(rootID, c.delay);
        std::vector<bool> enabled;
        for (ScriptBehaviour* behaviour : behaviours)
            enabled.push_back(behaviour->GetEnabled());
        EXPECT_EQ(enabled, c.enabledAfterCall) << c.delay;
        // Even without a delay the object outlives the call. It goes when the delayed call manager
        // is updated below, and the grandchild goes with it although it was never disabled.
        EXPECT_EQ(Object::LookupInstanceID(rootID), &root) << c.delay;

        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        EXPECT_EQ(Object::LookupInstanceID(rootID) == nullptr, c.delay <= 0.0f) << c.delay;
        EXPECT_EQ(Object::LookupInstanceID(grandchildID) == nullptr, c.delay <= 0.0f) << c.delay;
        DestroyAllGameObjects();
        // The call with a delay of 5 has not run yet; cleared so that it cannot fire after its
        // objects are gone.
        GetDelayedCallManager().ClearAll();
    }
    // A behaviour alone, and an ID of nothing.
    ScriptBehaviour* behaviour = Add(MakeGameObject(), "Recorder");
    DestroyObjectFromScript(behaviour->GetInstanceID(), 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    // Passes if the call simply returns, as there is no object to look at.
    DestroyObjectFromScript(123456, 0.0f);
}

// A refused type gives a null array and one error, so callers can tell it from a search that finds
// nothing.
TEST_F(ScriptObjectServicesTest, FindAllObjectsOfTypeRefusesTypesOutsideTheEngineObjects)
{
    LogEntryRecorder recorder;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindObjectsLoadedInScene), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(TypeOf("Game", "Plain"), kFindObjectsAll), nullptr);
    EXPECT_EQ(LogEntryRecorder::Entries(),
              (std::vector<Entry>{
                  {"FindAllObjectsOfType: Invalid Type", kLogError, 0},
                  {"FindAllObjectsOfType: The type has to be derived from KavraEngine.Object. Type is "
                   "Plain.",
                   kLogError, 0}}));
}

TEST_F(ScriptObjectServicesTest, FindAllObjectsOfTypeFiltersByModeInAscendingIDOrder)
{
    // Of the four recorders, three each have one reason to be left out of a scene search: an
    // inactive object, a hide flag, or the persistent mark. Only the first passes in both modes.
    ScriptBehaviour* active = Add(MakeGameObject("Active"), "Recorder");
    ScriptBehaviour* inactive = Add(MakeGameObject("Inactive", false), "Recorder");
    GameObject& hidden = MakeGameObject("Hidden");
    ScriptBehaviour* hiddenRecorder = Add(hidden, "Recorder");
    hidden.SetHideFlags(kDontSave);
    GameObject& stored = MakeGameObject("Stored");
    ScriptBehaviour* storedRecorder = Add(stored, "Recorder");
    storedRecorder->SetIsPersistent(true);
    // A script behaviour of another class, so the search has to filter by the managed class and
    // not only by the native type.
    Add(MakeGameObject("Other"), "Painter");
    // The comma operator runs ScriptFor first, so the script exists before the name is looked up.
    ScriptingObjectPtr settings = CreateScriptableObjectFromName((ScriptFor("Settings"), "Settings"));
    int settingsID = ScriptingObjectGetInstanceID(settings);

    std::vector<int> scene{active->GetInstanceID()};
    std::vector<int> all{active->GetInstanceID(), inactive->GetInstanceID(), hiddenRecorder->GetInstanceID(),
                         storedRecorder->GetInstanceID()};
    // Only the expected list is sorted here; the results must arrive in ascending order by
    // themselves.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(IDsOf(FindAllObjectsOfType(TypeOf("Game", "Recorder"), kFindObjectsLoadedInScene)), scene);
    EXPECT_EQ(IDsOf(FindAllObjectsOfType(TypeOf("Game", "Recorder"), kFindObjectsAll)), all);
    // Scriptable objects have no game object and are always found.
    EXPECT_EQ(IDsOf(FindAllObjectsOfType(TypeOf("Game", "Settings"), kFindObjectsLoadedInScene)),
              std::vector<int>{settingsID});

    ScriptingArrayPtr gameObjects =
        FindAllObjectsOfType(TypeOf("KavraEngine", "GameObject"), kFindObjectsAll);
    std::vector<int> ids = IDsOf(gameObjects);
    // Active, Inactive, Hidden, Stored and Other; the scriptable object adds no game object.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Put back so that the object does not leave the test marked as persistent.
    storedRecorder->SetIsPersistent(false);
}

// 248 pointers fit the stack buffer (248 x 8 + 15 = 1999 bytes), 249 take a TempAlloc block; under the
// address checker either buffer overrun would stop the test.
TEST_F(ScriptObjectServicesTest, FindAllObjectsOfTypeGivesTheSameResultFromBothBufferKinds)
{
    ScriptFor("Settings");
    std::vector<int> made;
    // 249 pointers need 249 x 8 + 15 = 2007 bytes. The list of made objects carries over, so the
    // second round adds a single object to the 248 of the first.
    for (size_t candidates : {size_t(248), size_t(249)})
    {
        while (made.size() < candidates)
            made.push_back(ScriptingObjectGetInstanceID(CreateScriptableObjectFromName("Settings")));
        std::vector<int> sorted = made;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(IDsOf(FindAllObjectsOfType(TypeOf("Game", "Settings"), kFindObjectsAll)), sorted)
            << candidates;
        EXPECT_EQ(IDsOf(FindAllObjectsOfType(TypeOf("Game", "Settings"), kFindObjectsLoadedInScene)), sorted)
            << candidates;
    }
}
} // namespace
} // namespace behaviourtest
