/*
 * Runs the script behaviour, coroutine and attribute bindings against the real player loop and
 * checks what they leave behind: trace entries, log lines, raised exceptions and the state of
 * native records. The fixture starts the scripting manager, installs hooks and services, puts
 * functions that name the current pass into four player loop slots, and adds one driver component
 * to a game object. A test starts work on that driver, steps frames with a manual clock and reads
 * the shared trace with frames counted from its own start. Many tests are tables run by one loop,
 * so state left by one case reaches the next unless the loop clears it.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Behaviours/AsyncOperation.h"
#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Behaviours/EngineCalledClasses.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Tests/BehaviourTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace behaviourapitest
{
namespace
{
namespace ke = kavraengine;

// "Namespace.Class: message" of the managed exception the body raises, or "nothing".
template <class Body> std::string Raised(Body body)
{
    // Managed exceptions alone are turned into text; any other C++ exception leaves the helper and
    // fails the test by itself.
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        char text[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), text, sizeof(text));
        char name[256];
        // The separator is added even when the message is empty, so such an exception reads
        // "System.NullReferenceException: " with a trailing space. The receiver checks further
        // down compare against exactly that.
        return std::string(vantor::ClassGetFullName(e.GetObject()->klass, name, sizeof(name))) + ": " + text;
    }
    return "nothing";
}

// Completes when a test says so. Setting done resumes nothing by itself: the test also has to call
// InvokeCoroutine. The object is reference counted and ends through Release, not delete.
class PendingOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// Keeps a managed object alive across frames.
struct Held
{
    // A null object takes no handle and leaves 0, which callers also use to tell that there is
    // nothing to yield.
    explicit Held(vantor::Object* object = nullptr)
        : handle(object ? vantor::HandleNew(object, vantor::kHandleStrong) : 0)
    {
    }
    ~Held() { vantor::HandleFree(handle); }
    // Copies are ruled out because two owners would free the same handle twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    vantor::Object* Get() const { return vantor::HandleGetTarget(handle); }
    uint64_t handle;
};

// The slot functions take no arguments, so the slot comes in as a template parameter and each one
// gets its own instantiation. A label stays in force until the next labelled slot runs, so it
// covers all the work done between the two.
template <int Slot> void Label()
{
    static const char* const kNames[] = {"fixed", "update", "late", "endofframe"};
    // Any slot not named here gets the last label, "endofframe". A further slot therefore needs
    // its own branch as well as a name in the table.
    int index = Slot == kPhysicsResetInterpolatedPoses ? 0
                : Slot == kPhysicsInterpolate          ? 1
                : Slot == kAnimatorEvaluateFirstPass   ? 2
                                                       : 3;
    CurrentPass().pass = kNames[index];
}

std::string Utf8(vantor::ManagedString* text)
{
    return ScriptingStringToUtf8(text);
}

class ManagedBehaviourTest : public enginetest::EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterCameraClasses();
        // SetUp creates a TimeManager from its class ID, so the class has to be registered along
        // with the fixture's others.
        RegisterClassCallbacksOf<TimeManager>();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        {
            // The test images hold only some of the classes the start looks up; it reports the others.
            ScopedLogCapture startReports;
            ScriptManager* manager = GetScriptManagerPtr();
            // Game() looks classes up under the same "BehaviourTest.dll" name, so the two
            // spellings have to agree.
            manager->SetAssemblyNames({"KavraEngine.dll", "EngineTest.dll", "BehaviourTest.dll"});
            manager->OnAfterLoad(0);
        }
        InstallComponentScriptingHooks();
        // The address of this table is installed globally and used long after SetUp returns, hence
        // the static storage. TearDown takes the pointer out again.
        static ScriptBehaviourServices services{};
        FillCoroutineServices(services);
        SetScriptBehaviourServices(&services);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
        // RunFrame reads the frame count from this manager before it enters the loop, so the
        // manager must be in place before the two warm-up frames below.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetPlayerScriptingServices(&GetScriptingPlayerServices());
        // A copy of the whole table, taken before the labels go in, so that TearDown can put every
        // slot back at once.
        savedSlots = GetPlayerLoopCallbacks();
        PlayerLoopCallbacks& slots = GetPlayerLoopCallbacks();
        slots.slots[kPhysicsResetInterpolatedPoses] = &Label<kPhysicsResetInterpolatedPoses>;
        slots.slots[kPhysicsInterpolate] = &Label<kPhysicsInterpolate>;
        slots.slots[kAnimatorEvaluateFirstPass] = &Label<kAnimatorEvaluateFirstPass>;
        slots.slots[kUpdateScreenSpaceCameraCanvases] = &Label<kUpdateScreenSpaceCameraCanvases>;
        Trace().clear();
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        RunFrame();
        // Created after the warm-up frames, so the driver first meets a clock that already moves
        // in regular steps. The trace is cleared once more afterwards, to drop whatever was noted
        // up to then.
        gameObject = CreateGameObjectWithComponents("Car", "Transform", nullptr);
        native = Add(*gameObject, "Driver");
        ASSERT_NE(native, nullptr);
        driver = static_cast<Driver*>(native->GetInstance());
        ASSERT_NE(driver, nullptr);
        Trace().clear();
    }

    void TearDown() override
    {
        std::vector<::Object*> gameObjects;
        ::Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        // Destroying one hierarchy can also delete objects further down the list, and their
        // pointers would dangle. Instance IDs are looked up again one at a time instead, and an ID
        // that no longer resolves is skipped.
        std::vector<int> ids;
        for (::Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        for (int id : ids)
            if (auto* root = ObjectDynamicCast<::GameObject>(::Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*root);
        GetDelayedCallManager().ClearAll();
        for (uint64_t kept : keptHandles)
        {
            // Does by hand what the handle's finaliser would do, and has to come before the free,
            // since the target is reached through the strong handle.
            ke::icall::Get_Coroutine_ReleaseCoroutine()(vantor::HandleGetTarget(kept));
            vantor::HandleFree(kept);
        }
        // Handles collected by now release their records here, before the behaviours' memory goes.
        ScriptingFrameFinalizers();
        // From here on the global state set up for the test is taken back, so that tests running
        // later in the process find neither these labels nor the services.
        GetPlayerLoopCallbacks() = savedSlots;
        SetPlayerScriptingServices(nullptr);
        SetScriptBehaviourServices(nullptr);
        SetComponentScriptingHooks(nullptr);
        SetSetupCloneScriptFunction(nullptr);
        CurrentPass() = PassClock();
        EngineTest::TearDown();
    }

    static ScriptingClassPtr Game(const char* name)
    {
        return FindScriptingClass("BehaviourTest.dll", "Game", name);
    }

    static ScriptBehaviour* Add(GameObject& target, const char* className, EngineString* error = nullptr)
    {
        ScriptingClassPtr klass = Game(className);
        // The script asset is made once per class; adding a second component of the same class
        // finds the first asset again.
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName(className);
        // Gives null when the engine refuses the component, with the reason in error if the caller
        // passed one. The tests rely on both outcomes.
        return static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), error));
    }

    // One frame of the player loop; 25 ms against fixed steps of 20 ms, so every frame has a fixed step.
    void RunFrame()
    {
        clock.AdvanceSeconds(0.025);
        // Set ahead of the loop to the number the frame is about to get. Once the loop has run,
        // Frame() gives the same number, so work done between frames carries the frame just
        // finished: a start right after reading Frame() is traced as "@0.outside".
        CurrentPass().frame = GetTimeManagerPtr()->GetFrameCount() + 1;
        // Marks anything that runs before the first labelled slot, so it cannot pass for work of
        // the previous frame's last pass.
        CurrentPass().pass = "startup";
        // A failed assertion leaves this function alone: the caller goes on, and the pass label
        // stays at "startup".
        ASSERT_TRUE(PlayerLoop());
        CurrentPass().pass = "outside";
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    int Frame() const { return GetTimeManagerPtr()->GetFrameCount(); }

    // The trace with frames counted from `start`.
    static std::vector<std::string> TraceFrom(int start)
    {
        std::vector<std::string> out;
        for (const std::string& entry : Trace())
        {
            const size_t at = entry.find('@');
            // The search begins at the '@', because the event may hold a dot of its own, as "Scale
            // 1.500000" does.
            const size_t dot = entry.find('.', at);
            const int frame = std::stoi(entry.substr(at + 1, dot - at - 1));
            out.push_back(entry.substr(0, at + 1) + std::to_string(frame - start) + entry.substr(dot));
        }
        return out;
    }

    // Every call makes a separate enumerator. A test that wants to stop a routine by its
    // enumerator has to keep the one it started.
    vantor::Object* Drive() { return Driver_Drive(driver, nullptr).enumerator; }
    // A handle the test keeps to its end and then lets go of as its finaliser would.
    ke::Coroutine* Kept(ke::Coroutine* handle)
    {
        // The strong handle keeps the managed object from being collected in mid-test, so its
        // finaliser cannot disturb the native record. Null passes straight through, which lets
        // callers compare a refused start with nullptr.
        if (handle != nullptr)
            keptHandles.push_back(vantor::HandleNew(handle, vantor::kHandleStrong));
        return handle;
    }
    vantor::Object* Loop() { return Driver_Loop(driver, nullptr).enumerator; }

    ManualMonotonicClock clock;
    std::vector<uint64_t> keptHandles;
    PlayerLoopCallbacks savedSlots{};
    GameObject* gameObject = nullptr;
    // Two views of one component: the native side here and its managed instance below. Both are
    // plain pointers, valid while the component on gameObject exists.
    ScriptBehaviour* native = nullptr;
    Driver* driver = nullptr;
};

TEST_F(ManagedBehaviourTest, EveryYieldKindResumesInItsPassOfThePlayerLoop)
{
    struct Case
    {
        const char* name;
        // A function rather than a finished object, because some cases start a coroutine or even
        // run a frame to make the object, and that has to happen just before the case itself
        // starts.
        std::function<vantor::Object*()> yielded;
        std::vector<std::string> expected;
        // Runs after each frame: (frames after the start).
        std::function<void(int)> afterFrame;
    };
    // These outlive the loop because the operation and the web request are finished from
    // afterFrame and cleaned up at the end of the test.
    PendingOperation* operation = nullptr;
    uint64_t operationHandle = 0;
    FakeWWW* webRequest = nullptr;
    uint64_t webHandle = 0;
    const std::vector<Case> cases = {
        {"null", [] { return nullptr; }, {"start@0.outside", "resumed@1.update"}, nullptr},
        {"WaitForSeconds 0",
         [] { return ke::WaitForSeconds::New(0.0f); },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        // Due 60 ms after the start: frames end 25, 50 and 75 ms after it.
        {"WaitForSeconds 0.06",
         [] { return ke::WaitForSeconds::New(0.06f); },
         {"start@0.outside", "resumed@3.update"},
         nullptr},
        {"WaitForFixedUpdate",
         [] { return ke::WaitForFixedUpdate::New(); },
         {"start@0.outside", "resumed@1.fixed"},
         nullptr},
        {"WaitForEndOfFrame",
         [] { return ke::WaitForEndOfFrame::New(); },
         {"start@0.outside", "resumed@1.endofframe"},
         nullptr},
        {"a running coroutine",
         [this]
         {
             // The inner routine runs the same body and reads the same handle. Emptying it makes
             // the inner one yield null; the loop below then points the handle at the inner
             // coroutine for the outer one. The inner resumes in the update pass of frame 1 and
             // the outer follows in that same pass, giving two starts and then two resumes.
             vantor::HandleFree(YieldedHandle());
             YieldedHandle() = 0;
             return Kept(driver->StartCoroutine(Drive()));
         },
         {"start@0.outside", "start@0.outside", "resumed@1.update", "resumed@1.update"},
         nullptr},
        {"a finished coroutine",
         [this]
         {
             vantor::HandleFree(YieldedHandle());
             YieldedHandle() = 0;
             Held kept(Kept(driver->StartCoroutine(Drive())));
             RunFrame();
             Trace().clear();
             // The local Held frees its handle on return, but Kept has stored another strong one,
             // so the object stays alive.
             return kept.Get();
         },
         {"start@0.outside", "resumed@0.outside"},
         nullptr},
        {"an operation",
         [&]
         {
             operation = new PendingOperation();
             auto* handle = vantor::New<ke::AsyncOperation>();
             // Converted to the native base type before it is stored, so the address is that of
             // the AsyncOperation the engine works with. No reference is taken for the wrapper
             // here.
             handle->m_Ptr = static_cast<::AsyncOperation*>(operation);
             operationHandle = vantor::HandleNew(handle, vantor::kHandleStrong);
             return handle;
         },
         {"start@0.outside", "resumed@2.outside"},
         [&](int frames)
         {
             if (frames == 2)
             {
                 // Set before the call, so that the operation already reports completion when the
                 // coroutine resumes. This runs between frames, and the resume happens inside
                 // InvokeCoroutine, which is why the trace shows "outside" and not a pass.
                 operation->done = true;
                 operation->InvokeCoroutine();
             }
         }},
        {"a web request",
         [&]
         {
             // The fake backend is installed just for the construction of this one request and
             // taken out right after, so no other request picks it up.
             SetWWWBackendFactory(&FakeWWW::Create);
             ke::WWW* www = ke::WWW::New(vantor::StringNew("http://127.0.0.1/lap"));
             SetWWWBackendFactory(nullptr);
             webRequest = FakeWWW::GetLastCreated();
             webHandle = vantor::HandleNew(www, vantor::kHandleStrong);
             return www;
         },
         {"start@0.outside", "resumed@3.update"},
         [&](int frames)
         {
             // Finishing the request does not resume the coroutine on the spot, unlike the
             // operation above: it finishes after frame 2 and the coroutine goes on in the update
             // pass of frame 3.
             if (frames == 2)
                 webRequest->OnFinish();
         }},
    };
    for (const Case& c : cases)
    {
        Trace().clear();
        // Keeps the object alive from its creation until the case ends. The yielded handle below
        // is a second, separate one, because the coroutine body and the factories treat that slot
        // as their own.
        Held yielded(c.yielded());
        YieldedHandle() = yielded.handle != 0 ? vantor::HandleNew(yielded.Get(), vantor::kHandleStrong) : 0;
        // Read after the object has been made, since one factory runs a frame itself; read
        // earlier, every number of that case would be one too high.
        const int start = Frame();
        Held handle(Kept(driver->StartCoroutine(Drive())));
        // The latest resume expected is in frame 3, so the fourth frame shows that nothing is
        // resumed a second time.
        for (int frames = 1; frames <= 4; ++frames)
        {
            RunFrame();
            if (c.afterFrame)
                c.afterFrame(frames);
        }
        EXPECT_EQ(TraceFrom(start), c.expected) << c.name;
        // A resume that had been queued but never taken off would remain here and could fire
        // during a later case.
        EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0) << c.name;
        vantor::HandleFree(YieldedHandle());
        YieldedHandle() = 0;
    }
    // The operation's wrapper took no reference of its own: it lets go of the operation before the test's
    // reference, the only one, is dropped, so that its finalizer, whenever a later collection runs it in
    // this process, has nothing to release.
    static_cast<ke::AsyncOperation*>(vantor::HandleGetTarget(operationHandle))->m_Ptr = nullptr;
    vantor::HandleFree(operationHandle);
    operation->Release();
    static_cast<ke::WWW*>(vantor::HandleGetTarget(webHandle))->Dispose();
    vantor::HandleFree(webHandle);
}

TEST_F(ManagedBehaviourTest, StartsByEnumeratorAndByNameAndStopsByEachForm)
{
    struct Case
    {
        const char* name;
        // Starts one coroutine and stops it (or not); returns whether the start gave a handle.
        std::function<bool()> run;
        std::vector<std::string> expected;
    };
    vantor::ManagedString* drive = vantor::StringNew("Drive");
    // The lambdas capture the raw string and use it across many frames, so a strong handle keeps
    // it alive throughout.
    Held keepName(drive);
    const std::vector<Case> cases = {
        {"by enumerator, running",
         [&] { return Kept(driver->StartCoroutine(Drive())) != nullptr; },
         {"start@0.outside", "resumed@1.update"}},
        {"by name, running",
         [&] { return Kept(driver->StartCoroutine(drive)) != nullptr; },
         {"start@0.outside", "resumed@1.update"}},
        {"by name with a text value",
         [&]
         {
             return Kept(driver->StartCoroutine(vantor::StringNew("DriveWith"), vantor::StringNew("fast"))) !=
                    nullptr;
         },
         {"DriveWith fast@0.outside", "DriveWith resumed@1.update"}},
        {"by name, a value through InvokeMember",
         [&] {
             // The boxed value is an int32 while the method takes an int64, so the number is
             // widened on its way in. One note is expected, because the body has nothing left to
             // do after its yield.
             return Kept(driver->StartCoroutine(vantor::StringNew("DriveFar"), vantor::Box(int32_t(12)))) !=
                    nullptr;
         },
         {"DriveFar 12@0.outside"}},
        {"stopped by enumerator",
         [&]
         {
             // The very same enumerator object goes to the start and to the stop. It is held
             // because it is needed again after the start.
             Held routine(Drive());
             const bool started = Kept(driver->StartCoroutine(routine.Get())) != nullptr;
             driver->StopCoroutine(routine.Get());
             return started;
         },
         {"start@0.outside"}},
        {"stopped by name",
         [&]
         {
             const bool started = Kept(driver->StartCoroutine(drive)) != nullptr;
             driver->StopCoroutine(drive);
             return started;
         },
         {"start@0.outside"}},
        {"a null name stops nothing",
         [&]
         {
             const bool started = Kept(driver->StartCoroutine(drive)) != nullptr;
             // The cast picks the overload that takes a name; a bare nullptr would fit the other
             // forms as well.
             driver->StopCoroutine(static_cast<vantor::ManagedString*>(nullptr));
             return started;
         },
         {"start@0.outside", "resumed@1.update"}},
        {"a coroutine started by enumerator has no name",
         [&]
         {
             const bool started = Kept(driver->StartCoroutine(Drive())) != nullptr;
             // The running routine comes from the method called "Drive", yet stopping that name
             // leaves it alone: a name belongs to coroutines that were started by name.
             driver->StopCoroutine(drive);
             return started;
         },
         {"start@0.outside", "resumed@1.update"}},
        {"stopped by handle",
         [&]
         {
             ke::Coroutine* handle = Kept(driver->StartCoroutine(Drive()));
             driver->StopCoroutine(handle);
             return handle != nullptr;
         },
         {"start@0.outside"}},
        {"all stopped",
         [&]
         {
             const bool first = Kept(driver->StartCoroutine(Drive())) != nullptr;
             // One start by enumerator and one by name, so stopping all has to reach both kinds.
             // Neither gets to its resume.
             const bool second = Kept(driver->StartCoroutine(drive)) != nullptr;
             driver->StopAllCoroutines();
             return first && second;
         },
         {"start@0.outside", "start@0.outside"}},
    };
    for (const Case& c : cases)
    {
        Trace().clear();
        const int start = Frame();
        // Covers the frames as well as the start, so a complaint logged when the coroutine resumes
        // or is stopped fails the case too.
        ScopedLogCapture log;
        EXPECT_TRUE(c.run()) << c.name;
        RunFrames(3);
        EXPECT_EQ(TraceFrom(start), c.expected) << c.name;
        EXPECT_EQ(log.Count(), 0u) << c.name << ": " << log.All();
        // Ends whatever a case left running, so it cannot write into the trace of the next one.
        driver->StopAllCoroutines();
    }
}

TEST_F(ManagedBehaviourTest, StartsThatCannotRunAreLoggedAndGiveNull)
{
    struct Case
    {
        const char* name;
        std::function<ke::Coroutine*()> start;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"no method of that name", [&] { return Kept(driver->StartCoroutine(vantor::StringNew("Missing"))); },
         "Coroutine 'Missing' couldn't be started!"},
        {"a parameter but no value",
         [&] { return Kept(driver->StartCoroutine(vantor::StringNew("DriveWith"))); },
         "Failed to call function DriveWith of class Driver\nCalling function DriveWith with no parameters "
         "but the "
         "function requires 1."},
        {"inactive game object",
         [&]
         {
             // Inactive only for the length of the start, so a case added after this one finds the
             // object active again.
             gameObject->SetActive(false);
             ke::Coroutine* handle = Kept(driver->StartCoroutine(Drive()));
             gameObject->SetActive(true);
             return handle;
         },
         "Coroutine couldn't be started because the the game object 'Car' is inactive!"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        EXPECT_EQ(c.start(), nullptr) << c.name;
        // Has to stop the test, since the next line reads the first entry. The text is searched
        // for and not compared whole, because the logged line may hold more than the message.
        ASSERT_EQ(log.Count(), 1u) << c.name << ": " << log.All();
        EXPECT_NE(log.Texts()[0].find(c.logged), std::string::npos) << c.name << ": " << log.Texts()[0];
    }
}

TEST_F(ManagedBehaviourTest, ArgumentsAreCheckedBeforeTheReceiverAndTheReceiverBeforeItsClass)
{
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    ScriptBehaviour* goneNative = Add(*other, "Driver");
    // The instance has to be fetched while the native component still exists. The strong handle
    // then keeps the managed half alive after the destruction, which gives a behaviour whose
    // native side is gone.
    Held gone(goneNative->GetInstance());
    DestroyObjectImmediateChecked(goneNative, false);
    auto* dead = static_cast<ke::ScriptBehaviour*>(gone.Get());
    // A component that is no script: its wrapper reaches the calls as if it were one.
    auto* transform = static_cast<ke::ScriptBehaviour*>(ScriptingWrapperForObject(other->GetTransformPtr()));
    Held keepTransform(transform);
    // Created without a start, so it has no native record behind it. The calls must treat it like
    // a missing argument.
    auto* unset = vantor::New<ke::Coroutine>();
    Held keepUnset(unset);
    vantor::ManagedString* name = vantor::StringNew("Drive");
    Held keepName(name);

    // The message tells which check fired: a null argument gives "(null)" and a gone receiver
    // gives an empty text. Cases that combine both faults therefore prove the order, such as a
    // null enumerator on a gone behaviour, which must report the argument.
    const std::string nullText = "System.NullReferenceException: (null)";
    const std::string gone_ = "System.NullReferenceException: ";
    const std::string startText =
        "System.ArgumentException: Coroutines can only be started from a ScriptBehaviour";
    const std::string stopText =
        "System.ArgumentException: Coroutines can only be stopped on a ScriptBehaviour";
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::string raised;
    };
    // Stopping by name has no class test: a transform used as receiver gives the same error as a
    // gone behaviour, whereas the forms taking an enumerator or a handle raise the argument
    // exception.
    const std::vector<Case> cases = {
        {"start: null enumerator, gone behaviour", [&] { dead->StartCoroutine_Auto(nullptr); }, nullText},
        {"start: gone behaviour", [&] { dead->StartCoroutine_Auto(Drive()); }, gone_},
        {"start: not a script", [&] { transform->StartCoroutine_Auto(Drive()); }, startText},
        {"start by name: null name, gone behaviour",
         [&] { dead->StartCoroutine(static_cast<vantor::ManagedString*>(nullptr), nullptr); }, nullText},
        {"start by name: gone behaviour", [&] { dead->StartCoroutine(name); }, gone_},
        {"start by name: not a script", [&] { transform->StartCoroutine(name); }, startText},
        {"stop by name: gone behaviour", [&] { dead->StopCoroutine(name); }, gone_},
        {"stop by name: not a script, no class test", [&] { transform->StopCoroutine(name); }, gone_},
        {"stop by enumerator: null, gone behaviour", [&] { dead->StopCoroutineViaEnumerator_Auto(nullptr); },
         nullText},
        {"stop by enumerator: not a script", [&] { transform->StopCoroutineViaEnumerator_Auto(Drive()); },
         stopText},
        {"stop by handle: null, gone behaviour", [&] { dead->StopCoroutine_Auto(nullptr); }, nullText},
        {"stop by handle: no native coroutine", [&] { dead->StopCoroutine_Auto(unset); }, nullText},
        {"stop by handle: not a script",
         [&] { transform->StopCoroutine_Auto(Kept(driver->StartCoroutine(Loop()))); }, stopText},
        {"stop all: gone behaviour", [&] { dead->StopAllCoroutines(); }, gone_},
        {"invoke: gone behaviour", [&] { dead->Invoke(name, 1.0f); }, gone_},
        {"cancel invoke: gone behaviour", [&] { dead->CancelInvoke(name); }, gone_},
        {"invoke: null name", [&] { driver->Invoke(nullptr, 1.0f); }, nullText},
        {"GUI layout: gone behaviour", [&] { dead->set_useGUILayout(false); }, gone_},
        {"enabled: gone behaviour", [&] { dead->get_enabled(); }, gone_},
        {"set enabled: gone behaviour", [&] { dead->set_enabled(true); }, gone_},
        {"active and enabled: gone behaviour", [&] { dead->get_isActiveAndEnabled(); }, gone_},
        {"stop by name: null name, live behaviour",
         [&] { driver->StopCoroutine(static_cast<vantor::ManagedString*>(nullptr)); }, "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.call), c.raised) << c.name;
    // One case starts the endless routine on the driver to obtain a valid handle; it is ended
    // here.
    driver->StopAllCoroutines();
}

TEST_F(ManagedBehaviourTest, InvokeCallsOnceAfterItsDelayAndCancelDropsIt)
{
    vantor::ManagedString* honk = vantor::StringNew("Honk");
    Held keep(honk);
    struct Case
    {
        const char* name;
        float delay;
        bool cancel;
        std::vector<std::string> expected;
    };
    // The fixed pass comes before the update pass in a frame, so a call that is due is made there
    // first. With 25 ms frames, 60 ms are over in the third frame, at 75 ms.
    const std::vector<Case> cases = {
        {"at the next fixed or update pass", 0.0f, false, {"Honk@1.fixed"}},
        {"after 60 ms", 0.06f, false, {"Honk@3.fixed"}},
        {"cancelled", 0.0f, true, {}},
    };
    for (const Case& c : cases)
    {
        Trace().clear();
        const int start = Frame();
        driver->Invoke(honk, c.delay);
        if (c.cancel)
            driver->CancelInvoke(honk);
        // Runs well past the longest delay, so a call that repeated itself would show up as a
        // second entry.
        RunFrames(6);
        EXPECT_EQ(TraceFrom(start), c.expected) << c.name;
    }
    // Cancelling another name leaves it queued.
    Trace().clear();
    const int start = Frame();
    driver->Invoke(honk, 0.0f);
    // The cancelled name begins with the queued one, so a comparison of just the first characters
    // would drop the wrong call.
    driver->CancelInvoke(vantor::StringNew("Honks"));
    RunFrame();
    EXPECT_EQ(TraceFrom(start), std::vector<std::string>{"Honk@1.fixed"});
}

TEST_F(ManagedBehaviourTest, TheEngineFindsTheClassesAndMethodsItNames)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    struct Case
    {
        const char* name;
        ScriptingClassPtr found;
        vantor::Class* expected;
    };
    const std::vector<Case> classes = {
        {"WaitForSeconds", common.waitForSeconds, vantor::ClassOf<ke::WaitForSeconds>()},
        {"WaitForFixedUpdate", common.waitForFixedUpdate, vantor::ClassOf<ke::WaitForFixedUpdate>()},
        {"WaitForEndOfFrame", common.waitForEndOfFrame, vantor::ClassOf<ke::WaitForEndOfFrame>()},
        {"Coroutine", common.coroutine, vantor::ClassOf<ke::Coroutine>()},
        {"AsyncOperation", common.asyncOperation, vantor::ClassOf<ke::AsyncOperation>()},
        {"AssetBundleCreateRequest", common.assetBundleCreateRequest,
         vantor::ClassOf<ke::AssetBundleCreateRequest>()},
        {"AssetBundleRequest", common.assetBundleRequest, vantor::ClassOf<ke::AssetBundleRequest>()},
        {"ResourceRequest", common.resourceRequest, vantor::ClassOf<ke::ResourceRequest>()},
        {"SerializeField", common.serializeField, vantor::ClassOf<ke::SerializeField>()},
        {"FormerlySerializedAsAttribute", common.formerlySerializedAsAttribute,
         vantor::ClassOf<ke::serialization::FormerlySerializedAsAttribute>()},
    };
    for (const Case& c : classes)
        EXPECT_EQ(c.found, c.expected) << c.name;
    struct MethodCase
    {
        const char* name;
        ScriptingMethod found;
        const char* className;
    };
    const std::vector<MethodCase> methods = {
        {"InvokeMember", common.setupCoroutine_InvokeMember, "SetupCoroutine"},
        {"InvokeStatic", common.setupCoroutine_InvokeStatic, "SetupCoroutine"},
        {"GetRequiredComponents", common.attributeHelperEngine_GetRequiredComponents,
         "AttributeHelperEngine"},
        {"GetParentTypeDisallowingMultipleInclusion",
         common.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, "AttributeHelperEngine"},
        {"CheckIsEditorScript", common.attributeHelperEngine_CheckIsEditorScript, "AttributeHelperEngine"},
    };
    for (const MethodCase& m : methods)
    {
        // Must stop the test when the lookup failed, because the checks below go through the
        // method pointer.
        ASSERT_FALSE(m.found.IsNull()) << m.name;
        EXPECT_STREQ(ScriptingMethodGetName(m.found), m.name);
        // The class is checked as well as the method name, since a method of the same name on
        // another class would satisfy the check above.
        EXPECT_STREQ(m.found.method->klass->name, m.className) << m.name;
    }
    // The fields the engine reads directly lie right after the object header.
    EXPECT_EQ(VANTOR_OFFSETOF(ke::WaitForSeconds, m_Seconds), sizeof(vantor::ManagedObjectHeader));
    // A field placed ahead of one of these would move it, and the native side would then read
    // other data without any error; these checks catch that.
    EXPECT_EQ(VANTOR_OFFSETOF(ke::Coroutine, m_Ptr), sizeof(vantor::ManagedObjectHeader));
    EXPECT_EQ(VANTOR_OFFSETOF(ke::AsyncOperation, m_Ptr), sizeof(vantor::ManagedObjectHeader));
}

TEST_F(ManagedBehaviourTest, PrintLogsTheMessageTextAsAnOrdinaryLine)
{
    struct Case
    {
        const char* name;
        std::function<vantor::Object*()> message;
        std::string text;
    };
    // Covers both kinds of text the log shows: strings as they are, and objects through their own
    // text form, with a missing message written as "Null".
    const std::vector<Case> cases = {
        {"text", [] { return vantor::StringNew("lap 3"); }, "lap 3"},
        {"engine object", [&] { return ScriptingWrapperForObject(gameObject); },
         "Car (KavraEngine.GameObject)"},
        {"null", [] { return nullptr; }, "Null"},
        {"boxed number", [] { return vantor::Box<int32_t>(12); }, "12"},
        {"boxed float", [] { return vantor::Box<float>(0.5f); }, "0.5"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        ke::ScriptBehaviour::Print(c.message());
        ASSERT_EQ(log.Count(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].level, 3) << c.name; // the console level of an ordinary log line
        // Searching backwards from position 0 can match at the start alone, so this tests the
        // beginning of the line. Whatever follows the message in the log is ignored.
        EXPECT_EQ(log.Texts()[0].rfind(c.text, 0), 0u) << c.name << ": " << log.Texts()[0];
    }
}

TEST_F(ManagedBehaviourTest, EnabledStatesAndTheGUILayoutSwitch)
{
    EXPECT_TRUE(driver->get_enabled());
    EXPECT_TRUE(driver->get_isActiveAndEnabled());
    driver->set_enabled(false);
    EXPECT_FALSE(driver->get_enabled());
    // The managed setter has to reach the native component; reading back through the managed
    // getter alone would not show that.
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_FALSE(driver->get_isActiveAndEnabled());
    driver->set_enabled(true);
    EXPECT_TRUE(driver->get_isActiveAndEnabled());
    gameObject->SetActive(false);
    // Deactivating the game object leaves the component's own switch on and changes only the
    // combined state.
    EXPECT_TRUE(driver->get_enabled());
    EXPECT_FALSE(driver->get_isActiveAndEnabled());
    gameObject->SetActive(true);

    driver->set_useGUILayout(false);
    EXPECT_FALSE(native->GetUseGUILayout());
    // Any non-zero value is true.
    ke::icall::Get_ScriptBehaviour_set_useGUILayout()(driver, 2);
    // The switch was turned off just before, so the value 2 really has to turn it on.
    EXPECT_TRUE(native->GetUseGUILayout());
    // The low byte of 0x100 is zero, so a binding that narrowed the value to one byte would read
    // false and switch the component off.
    ke::icall::Get_Behaviour_set_enabled()(driver, 0x100);
    EXPECT_TRUE(native->GetEnabled());
}

// Never inlined, so the managed handles live in a stack frame that is gone when the collection
// runs and no pointer left in the test's own frame keeps them alive. They bypass Kept for the same
// reason; just the native records are passed back.
[[gnu::noinline]] void StartUnheld(Driver* driver, int count, std::vector<Coroutine*>& records)
{
    for (int i = 0; i < count; ++i)
    {
        ke::Coroutine* handle = driver->StartCoroutine(Driver_Drive(driver, nullptr).enumerator);
        records.push_back(static_cast<Coroutine*>(handle->m_Ptr));
    }
}

TEST_F(ManagedBehaviourTest, ACollectedHandleIsReleasedOnTheMainThreadAtTheEndOfAFrame)
{
    constexpr int kCount = 40;
    std::vector<Coroutine*> records;
    StartUnheld(driver, kCount, records);
    // Nothing is set to be yielded, so each routine waits one frame and finishes here. The
    // assertion below makes sure the records are waiting for their handles alone.
    RunFrame();
    for (Coroutine* record : records)
        ASSERT_TRUE(record->finished);
    std::thread collector(
        []
        {
            // A foreign thread has to be attached to the runtime before it may collect or touch
            // managed objects.
            vantor::ScopedThreadAttach attach;
            ScriptingCollectGarbage();
            vantor::RunPendingFinalizers();
        });
    // Joining first means the records are not read while the other thread is still at work.
    collector.join();
    // Finished records wait for their handles' finalisers, which wait for the main thread.
    for (Coroutine* record : records)
        EXPECT_EQ(record->isReferencedByHandle, 1);
    EXPECT_TRUE(vantor::HasPendingFinalizers());
    // This frame lets the main thread run the waiting finalisers. The finished records may be
    // freed by it, so they are not read again and only the pending state is checked.
    RunFrame();
    EXPECT_FALSE(vantor::HasPendingFinalizers());
}

TEST_F(ManagedBehaviourTest, HandlesLetGoOfTheirNativeRecordsOnce)
{
    // Looks at this class alone: a Finalize inherited from a base would not show that the class
    // releases its own record.
    const vantor::Method* operationFinalize = vantor::FindMethod(vantor::ClassOf<ke::AsyncOperation>(),
                                                                 "Finalize", 0, vantor::kSearchThisClassOnly);
    const vantor::Method* coroutineFinalize =
        vantor::FindMethod(vantor::ClassOf<ke::Coroutine>(), "Finalize", 0, vantor::kSearchThisClassOnly);
    ASSERT_NE(operationFinalize, nullptr);
    ASSERT_NE(coroutineFinalize, nullptr);
    // Calls the finaliser as the runtime would. An exception comes back through the out parameter
    // instead of being thrown, so null means that it ran through.
    auto finalize = [](const vantor::Method* method, vantor::Object* object)
    {
        vantor::Object* exception = nullptr;
        vantor::RuntimeInvoke(method, object, nullptr, &exception);
        return exception;
    };
    ScopedLogCapture log;
    // Made by a script: no native operation, nothing to drop.
    Held scriptMade(vantor::New<ke::ResourceRequest>());
    EXPECT_EQ(finalize(operationFinalize, scriptMade.Get()), nullptr);

    auto* operation = new PendingOperation();
    // This reference stands for the wrapper's, next to the test's own. The count goes from 2 to 1
    // at the first finalise and stays at 1 at the second, because the first one also cleared the
    // pointer. The test's Release then drops the last one.
    operation->Retain();
    Held wrapper(vantor::New<ke::AsyncOperation>());
    static_cast<ke::AsyncOperation*>(wrapper.Get())->m_Ptr = static_cast<::AsyncOperation*>(operation);
    EXPECT_EQ(finalize(operationFinalize, wrapper.Get()), nullptr);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    EXPECT_EQ(static_cast<ke::AsyncOperation*>(wrapper.Get())->m_Ptr, nullptr);
    EXPECT_EQ(finalize(operationFinalize, wrapper.Get()), nullptr);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Release();

    // A coroutine handle: released once, and a handle without record does nothing.
    Held handle(Kept(driver->StartCoroutine(Loop())));
    // Taken before the finaliser runs, which is the last moment the handle surely leads to it. The
    // endless routine keeps the record in use, so the flag can still be read after the handle has
    // let go.
    auto* record = static_cast<Coroutine*>(static_cast<ke::Coroutine*>(handle.Get())->m_Ptr);
    EXPECT_EQ(finalize(coroutineFinalize, handle.Get()), nullptr);
    EXPECT_EQ(record->isReferencedByHandle, 0);
    EXPECT_EQ(finalize(coroutineFinalize, handle.Get()), nullptr);
    Held empty(vantor::New<ke::Coroutine>());
    EXPECT_EQ(finalize(coroutineFinalize, empty.Get()), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    driver->StopAllCoroutines();

    // The binding itself still refuses a missing object.
    EXPECT_EQ(Raised([] { ke::icall::Get_AsyncOperation_InternalDestroy()(nullptr); }),
              "System.NullReferenceException: GetRef");
}

TEST_F(ManagedBehaviourTest, InvokeMemberPassesIntFloatStringAndObjectValues)
{
    // Differs from every argument, so a result of 103 can come only from this receiver.
    driver->base = 100;
    // This is the game object's wrapper. The case for Take compares pointers, so the value has to
    // pass through the call as the same object, without a copy.
    vantor::Object* light = ScriptingWrapperForObject(gameObject);
    struct Case
    {
        const char* method;
        std::function<vantor::Object*()> value;
        std::string note;
        std::function<std::string(vantor::Object*)> result;
    };
    // Scale appears twice: a boxed 2 is an integer and has to be converted for the float
    // parameter, giving 4. Silent gets null, which stands for a call without arguments.
    const std::vector<Case> cases = {
        {"Count", [] { return vantor::Box(int32_t(3)); }, "Count 3",
         [](vantor::Object* r) { return std::to_string(vantor::UnboxAs<int32_t>(r)); }},
        {"Scale", [] { return vantor::Box(1.5f); }, "Scale 1.500000",
         [](vantor::Object* r) { return std::to_string(vantor::UnboxAs<float>(r)); }},
        {"Scale", [] { return vantor::Box(int32_t(2)); }, "Scale 2.000000",
         [](vantor::Object* r) { return std::to_string(vantor::UnboxAs<float>(r)); }},
        {"Named", [] { return vantor::StringNew("kit"); }, "Named kit",
         [](vantor::Object* r) { return Utf8(static_cast<vantor::ManagedString*>(r)); }},
        {"Take", [&] { return light; }, "Take",
         [&](vantor::Object* r) { return std::string(r == light ? "same" : "other"); }},
        {"Silent", [] { return nullptr; }, "Silent",
         [](vantor::Object* r) { return std::to_string(vantor::UnboxAs<int32_t>(r)); }},
    };
    // Matched to the cases by position. A new case needs its result at the same place here, or the
    // loop would read past the end.
    const std::vector<std::string> results = {"103", "3.000000", "4.000000", "kit", "same", "7"};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        Trace().clear();
        vantor::Object* result = nullptr;
        EXPECT_EQ(Raised(
                      [&] {
                          result = ke::SetupCoroutine::InvokeMember(driver, vantor::StringNew(c.method),
                                                                    c.value());
                      }),
                  "nothing")
            << c.method;
        ASSERT_EQ(Trace().size(), 1u) << c.method;
        // The stamp is cut off, because this test cares about the value that arrived and not about
        // the pass.
        EXPECT_EQ(Trace()[0].substr(0, Trace()[0].find('@')), c.note);
        EXPECT_EQ(c.result(result), results[i]) << c.method;
    }
    Trace().clear();
    vantor::Object* shared = ke::SetupCoroutine::InvokeStatic(
        static_cast<vantor::SystemType*>(vantor::ClassGetSystemType(vantor::ClassOf<Driver>())),
        vantor::StringNew("Shared"), vantor::Box(int32_t(4)));
    EXPECT_EQ(vantor::UnboxAs<int32_t>(shared), -4);

    EXPECT_EQ(Raised([] { ke::SetupCoroutine::InvokeMember(nullptr, vantor::StringNew("Count"), nullptr); }),
              "System.NullReferenceException: Object reference not set to an instance of an object");
    // A null value means that no argument is passed, so the lookup asks for a Count without
    // parameters, and the class has none.
    EXPECT_EQ(Raised([&] { ke::SetupCoroutine::InvokeMember(driver, vantor::StringNew("Count"), nullptr); }),
              "System.MissingMethodException: Method 'Game.Driver.Count' not found.");
    // An instance method is not found through the static form.
    EXPECT_EQ(
        Raised(
            [&]
            {
                ke::SetupCoroutine::InvokeStatic(
                    static_cast<vantor::SystemType*>(vantor::ClassGetSystemType(vantor::ClassOf<Driver>())),
                    vantor::StringNew("Count"), vantor::Box(int32_t(1)));
            }),
        "System.MissingMethodException: Method 'Game.Driver.Count' not found.");
}

std::vector<std::string> TypeNames(vantor::ArrayOf<vantor::Ref<vantor::SystemType>>* types)
{
    std::vector<std::string> names;
    // No array and an array with an empty entry are different answers, so they get different
    // words: {"none"} for the first and "null" for each empty entry of the second.
    if (types == nullptr)
        return {"none"};
    for (int32_t i = 0; i < types->Count(); ++i)
    {
        vantor::Class* klass = vantor::ClassFromSystemType((*types)[i].ptr);
        names.push_back(klass != nullptr ? klass->name : "null");
    }
    return names;
}

TEST_F(ManagedBehaviourTest, AttributeWalksOverClassChains)
{
    auto type = [](const char* name)
    { return static_cast<vantor::SystemType*>(ScriptingClassGetSystemType(Game(name))); };
    auto name = [](vantor::SystemType* t)
    { return t ? std::string(vantor::ClassFromSystemType(t)->name) : "null"; };
    struct Case
    {
        const char* klass;
        std::vector<std::string> required;
        const char* single;
        bool editor;
    };
    // A single attribute gives three entries, the last two empty, while two attributes on one
    // class give exactly two. In NeedsMore the class's own dependency comes before the inherited
    // one. SingleB carries its own mark and still reports SingleA, so the topmost marked class
    // wins.
    const std::vector<Case> cases = {
        {"NeedsLight", {"Light", "null", "null"}, "null", false},
        {"NeedsLightChild", {"Light", "null", "null"}, "null", false},
        {"NeedsTwo", {"Light", "Transform"}, "null", false},
        {"NeedsMore", {"Transform", "Light"}, "null", false},
        {"Plain", {"none"}, "null", false},
        {"SingleA", {"none"}, "SingleA", false},
        {"SingleB", {"none"}, "SingleA", false},
        {"SingleC", {"none"}, "SingleA", false},
        {"EditA", {"none"}, "null", true},
        {"EditB", {"none"}, "null", true},
        {"Driver", {"none"}, "null", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TypeNames(ke::AttributeHelperEngine::GetRequiredComponents(type(c.klass))), c.required)
            << c.klass;
        EXPECT_EQ(name(ke::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type(c.klass))),
                  c.single)
            << c.klass;
        EXPECT_EQ(ke::AttributeHelperEngine::CheckIsEditorScript(type(c.klass)), c.editor) << c.klass;
    }
    // ScriptBehaviour itself: the chain is empty.
    auto* base =
        static_cast<vantor::SystemType*>(vantor::ClassGetSystemType(vantor::ClassOf<ke::ScriptBehaviour>()));
    EXPECT_EQ(ke::AttributeHelperEngine::GetRequiredComponents(base), nullptr);
    EXPECT_EQ(ke::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(base), nullptr);
    EXPECT_FALSE(ke::AttributeHelperEngine::CheckIsEditorScript(base));
}

TEST_F(ManagedBehaviourTest, AddingAComponentFollowsItsAttributes)
{
    // The dependency shortcut's two null entries are passed over.
    GameObject* car = CreateGameObjectWithComponents("Lit", "Transform", nullptr);
    ScopedLogCapture log;
    ASSERT_NE(Add(*car, "NeedsLight"), nullptr);
    // The order matters as much as the count: the transform is at index 0, and the light the
    // script depends on goes in before the script itself.
    ASSERT_EQ(car->GetComponentCount(), 3);
    EXPECT_EQ(car->GetComponentClassIDAtIndex(1), ClassID::Light);
    EXPECT_EQ(car->GetComponentClassIDAtIndex(2), ClassID::ScriptBehaviour);

    // One single-instance base per game object.
    ASSERT_NE(Add(*car, "SingleB"), nullptr);
    EngineString error;
    EXPECT_EQ(Add(*car, "SingleC", &error), nullptr);
    // The text names the component that is in the way, SingleB, and not the base SingleA through
    // which the two exclude each other.
    EXPECT_NE(error.find("because a 'SingleB' is already added to the game object!"), std::string::npos)
        << error;
}

TEST(BehaviourAttributes, ParameterDefaultEqualityAndHash)
{
    // This test uses no fixture, so it has to start the runtime itself before it creates managed
    // objects; no player loop or game object is needed.
    enginetest::StartRuntimeOnce();
    auto make = [](vantor::Object* value)
    {
        auto* attribute = vantor::New<ke::ParameterDefaultAttribute>();
        attribute->m_Value = value;
        return attribute;
    };
    ke::ParameterDefaultAttribute* quotes = make(vantor::StringNew("\"\""));
    Held keep(quotes);
    struct Case
    {
        const char* name;
        vantor::Object* other;
        bool equal;
    };
    // The values are separate string objects, so equality has to compare the text and not the
    // reference. The bare string with the same text must still be unequal, because it is no
    // attribute.
    const std::vector<Case> cases = {
        {"same text", make(vantor::StringNew("\"\"")), true},
        {"other text", make(vantor::StringNew("0")), false},
        {"null value", make(nullptr), false},
        {"the text itself", vantor::StringNew("\"\""), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(vantor::ObjectEquals(quotes, c.other), c.equal) << c.name;
        // Hashes are compared for equal pairs alone, since unequal objects may share one, as the
        // next check shows.
        if (c.equal)
        {
            EXPECT_EQ(vantor::ObjectGetHashCode(quotes), vantor::ObjectGetHashCode(c.other)) << c.name;
        }
    }
    // With a value set, the attribute passes on the hash of that value, so it matches the hash of
    // a plain string with the same text, although the two are not equal.
    EXPECT_EQ(vantor::ObjectGetHashCode(quotes), vantor::ObjectGetHashCode(vantor::StringNew("\"\"")));
    ke::ParameterDefaultAttribute* none = make(nullptr);
    Held keepNone(none);
    EXPECT_TRUE(vantor::ObjectEquals(none, make(nullptr)));
    // Without a value the object's own hash stands: stable, and different for another instance.
    EXPECT_EQ(vantor::ObjectGetHashCode(none), vantor::ObjectGetHashCode(none));
    EXPECT_EQ(Utf8(static_cast<vantor::ManagedString*>(quotes->get_value())), "\"\"");
}
} // namespace
} // namespace behaviourapitest
