/*
 * Checks when script coroutines resume, how they are stopped, what they log and when their records
 * and references are let go. The fixture steps frames by hand under a manual clock and stamps
 * frame and pass on the shared Clock, which the test enumerators copy into the trace. Tests
 * compare that trace, counted from the frame of the start, and then look at the behaviour's
 * coroutine list, the delayed call entries and the reference counts for anything left over.
 * Handles started through the fixture are kept until TearDown, which releases them in place of
 * their finalisers.
 */
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviourBindings.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingUnloadHooks.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/CoroutineTestImage.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

// The behaviour test support has a stand-in Camera under the engine's name: its names are seen only here.
namespace scriptcoroutinetest
{
using namespace behaviourtest;
using namespace coroutinetest;

namespace
{
// Setting done only changes what a poll sees. A test that wants the waiting coroutine resumed also
// calls InvokeCoroutine.
class PendingOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// Stays pending until the test itself calls OnFinish, so the frame of completion is chosen
// exactly.
class PendingRequest : public BufferedWWW
{
public:
    PendingRequest() : BufferedWWW("http://127.0.0.1/r", nullptr, 0, {}, false, 0, 0) {}
    void Cancel() override {}
    int GetType() override { return 1; }
};

// Keeps a managed object alive across frames.
struct Held
{
    explicit Held(ScriptingObjectPtr object = nullptr) : handle(ScriptingGCHandleNew(object)) {}
    ~Held() { ScriptingGCHandleFree(handle); }
    // A copy would free the same handle a second time in its destructor.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptingObjectPtr Get() const { return ScriptingGCHandleGetTarget(handle); }
    // Open to the tests, since some can fill it in only after the object they hold has been made.
    uint64_t handle;
};

// Runs the call and turns a managed exception into "Class: message", with the class name lacking
// its namespace. A call that raises nothing gives "nothing", so accepted and refused calls fit in
// one table. Exceptions of other types pass through and fail the test.
template <class Body> std::string Raised(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        ScriptingExceptionPtr exception = e.GetObject();
        char text[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(exception, text, sizeof(text));
        return std::string(ScriptingClassGetName(ScriptingObjectGetClass(exception))) + ": " + text;
    }
    return "nothing";
}

// The coroutine's trace entries of one id, as "<event>@<frames after the start>.<pass>".
std::vector<std::string> TraceOf(int id, int startFrame)
{
    std::vector<std::string> out;
    // The colon belongs to the prefix, or id 1 would also match the entries of id 100.
    const std::string prefix = std::to_string(id) + ":";
    for (const std::string& entry : Trace())
    {
        if (entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        size_t at = entry.find('@');
        size_t dot = entry.find('.', at);
        int frame = std::stoi(entry.substr(at + 1, dot - at - 1));
        out.push_back(entry.substr(prefix.size(), at - prefix.size()) + "@" +
                      std::to_string(frame - startFrame) + entry.substr(dot));
    }
    return out;
}

int CountListed(ScriptBehaviour& behaviour)
{
    int count = 0;
    // The list is a ring through the behaviour's own head link, which is no coroutine: an empty
    // list has its head pointing to itself, and the walk ends on coming back to it.
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    for (ScriptBehaviour::CoroutineLink* link = head.next; link != &head; link = link->next)
        ++count;
    return count;
}

std::string Stripped(std::string text)
{
    // The log appends a blank line and the source place.
    size_t place = text.find("\n \n(Filename:");
    // A text without the marker is returned whole.
    return place != std::string::npos ? text.substr(0, place) : text;
}

class CoroutineTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreClasses() override
    {
        // SetUp creates the TimeManager by its class id, so its class has to be registered along
        // with the base fixture's.
        ScriptBehaviourTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<TimeManager>();
    }

    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        time = static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        // Needs the scripting runtime and the test image in place, hence after the base set-up,
        // and must come before the first coroutine is started.
        UseStandIns();
        // Static because only its address is handed over, and that must stay valid after SetUp
        // returns.
        static ScriptBehaviourServices services{};
        FillCoroutineServices(services);
        SetScriptBehaviourServices(&services);
        Trace().clear();
        CurrentPass() = Clock();
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        RunFrame();
        gameObject = &MakeGameObject();
        // Created after the two warm-up frames, so those frames cannot touch it.
        behaviour = Add(*gameObject, "Caller");
        ASSERT_NE(behaviour, nullptr);
    }

    void TearDown() override
    {
        // As the handles' finalisers would: a finished record waits for its handle.
        for (uint64_t kept : handles)
        {
            // The object is read through the handle, so the release has to come before the handle
            // is freed.
            Coroutine_ReleaseCoroutine_Binding(ScriptingGCHandleGetTarget(kept));
            ScriptingGCHandleFree(kept);
        }
        DestroyAllGameObjects();
        GetDelayedCallManager().ClearAll();
        CurrentPass() = Clock();
        ScriptBehaviourTest::TearDown();
    }

    // One frame in the player loop's pass order (the behaviours' own updates do not matter here).
    void RunFrame(double seconds = kFrameSeconds)
    {
        // The clock moves first, so that the time manager's update already sees the new time.
        clock.AdvanceSeconds(seconds);
        time->Update();
        DelayedCallManager& calls = GetDelayedCallManager();
        Clock& pass = CurrentPass();
        // Read after the update, so entries traced in this frame carry its new number.
        pass.frame = time->GetFrameCount();
        pass.pass = "startup";
        calls.Update(kRunStartupFrame);
        pass.pass = "fixed";
        // Can run more than once in a frame, as 25 ms frames outpace 20 ms steps: four frames last
        // 100 ms, which is five steps.
        while (time->StepFixedTime())
            calls.Update(kRunFixedFrameRate);
        pass.pass = "update";
        calls.Update(kRunDynamicFrameRate);
        pass.pass = "lateupdate";
        // Uses the same mask as the update pass. The expected traces name "update" because a call
        // that is due there is run there first; "lateupdate" in a trace would mean that the first
        // pass had missed it.
        calls.Update(kRunDynamicFrameRate);
        pass.pass = "endofframe";
        calls.Update(kEndOfFrame);
        // Steps that run from a test body between frames, such as the first one inside a start,
        // are thereby told apart from those run by a pass.
        pass.pass = "outside";
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }

public:
    // These members are public because the case tables reach them through a CoroutineTest
    // reference, which protected access from a derived test class does not permit.
    int Frame() const { return time->GetFrameCount(); }

    // A coroutine handle the test keeps until its end.
    ScriptingObjectPtr Keep(ScriptingObjectPtr handle)
    {
        // A start that answers null has no handle to release later. For the others the kept handle
        // also stops a collection from finalising the object in the middle of a test.
        if (handle != nullptr)
            handles.push_back(ScriptingGCHandleNew(handle));
        return handle;
    }
    ScriptingObjectPtr Start(ScriptingObjectPtr enumerator)
    {
        return Keep(StartCoroutineWithEnumerator(*behaviour, enumerator));
    }

    // The new handle goes with the Step into the enumerator's settings table and is freed there
    // when the id is used again. A null object gives 0, which makes the enumerator yield null.
    static Step Yielding(ScriptingObjectPtr object)
    {
        Step step;
        step.yieldHandle = object != nullptr ? ScriptingGCHandleNew(object) : 0;
        return step;
    }

    // Frames of 25 ms against fixed steps of 20 ms: every frame runs at least one fixed step.
    static constexpr double kFrameSeconds = 0.025;

    ManualMonotonicClock clock;
    TimeManager* time = nullptr;
    GameObject* gameObject = nullptr;
    ScriptBehaviour* behaviour = nullptr;
    std::vector<uint64_t> handles;
};
} // namespace

TEST_F(CoroutineTest, YieldKindDecidesTheFrameAndPassOfTheResumption)
{
    struct Case
    {
        const char* name;
        // Makes what the coroutine yields; may set up what completes it.
        std::function<ScriptingObjectPtr()> yielded;
        std::vector<std::string> expected;
        // Runs between frames: (frames after the start).
        std::function<void(int)> betweenFrames;
    };
    // Declared outside the table because one lambda of a case creates the object and another
    // completes it some frames later.
    PendingOperation* pendingOperation = nullptr;
    PendingRequest* pendingRequest = nullptr;
    // Drops the reference that each native object got from its creation, once the case has been
    // checked.
    std::vector<std::function<void()>> cleanups;

    const std::vector<Case> cases = {
        {"null", [] { return nullptr; }, {"start@0.outside", "resumed@1.update"}, nullptr},
        {"WaitForSeconds 0",
         [] { return NewWaitForSeconds(0.0f); },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        // Due 60 ms after the start: frames end 25, 50 and 75 ms after it.
        {"WaitForSeconds 0.06",
         [] { return NewWaitForSeconds(0.06f); },
         {"start@0.outside", "resumed@3.update"},
         nullptr},
        {"WaitForFixedUpdate",
         [] { return NewOfClass("WaitForFixedUpdate"); },
         {"start@0.outside", "resumed@1.fixed"},
         nullptr},
        {"WaitForEndOfFrame",
         [] { return NewOfClass("WaitForEndOfFrame"); },
         {"start@0.outside", "resumed@1.endofframe"},
         nullptr},
        {"other object",
         [] { return ScriptingStringNew("go"); },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        {"finished coroutine",
         [this]
         {
             ScriptingObjectPtr handle = Start(MakeYieldOnce(2, Yielding(nullptr)));
             Held kept(handle);
             RunFrames(2);
             return kept.Get();
         },
         {"start@0.outside", "resumed@0.outside"},
         nullptr},
        {"running coroutine",
         [this] { return Start(MakeYieldOnce(2, Yielding(nullptr))); },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        {"web request done",
         [&]
         {
             auto* request = new PendingRequest();
             // Finished before it is yielded, yet the coroutine still resumes in the next frame's
             // update and not at once.
             request->OnFinish();
             cleanups.push_back([request] { request->Release(); });
             return NewWrapping("WWW", static_cast<WWW*>(request));
         },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        {"web request pending",
         [&]
         {
             pendingRequest = new PendingRequest();
             // The cleanup captures this local by value, so it does not depend on what the shared
             // pointer holds later.
             PendingRequest* request = pendingRequest;
             cleanups.push_back([request] { request->Release(); });
             return NewWrapping("WWW", static_cast<WWW*>(request));
         },
         {"start@0.outside", "resumed@3.update"},
         [&](int frames)
         {
             // Finishing a request resumes nothing by itself: it happens after frame 2, and the
             // coroutine goes on in the update pass of frame 3.
             if (frames == 2)
                 pendingRequest->OnFinish();
         }},
        {"operation done",
         [&]
         {
             auto* operation = new PendingOperation();
             operation->done = true;
             cleanups.push_back([operation] { operation->Release(); });
             return NewWrapping("AsyncOperation", static_cast<AsyncOperation*>(operation));
         },
         {"start@0.outside", "resumed@1.update"},
         nullptr},
        {"operation pending",
         [&]
         {
             pendingOperation = new PendingOperation();
             PendingOperation* operation = pendingOperation;
             cleanups.push_back([operation] { operation->Release(); });
             return NewWrapping("AsyncOperation", static_cast<AsyncOperation*>(operation));
         },
         {"start@0.outside", "resumed@2.outside"},
         [&](int frames)
         {
             if (frames == 2)
             {
                 pendingOperation->done = true;
                 pendingOperation->InvokeCoroutine();
             }
         }},
    };
    for (const Case& c : cases)
    {
        Trace().clear();
        Held yielded(c.yielded());
        // Read after the yielded object is made, since the finished coroutine's case runs two
        // frames while making it.
        const int start = Frame();
        ScriptingObjectPtr handle = Start(MakeYieldOnce(1, Yielding(yielded.Get())));
        // Two entries right after the start mean that the body has already run to its end, and
        // just then the start must answer null instead of a handle.
        const bool resumedAtOnce = TraceOf(1, start).size() == 2;
        EXPECT_EQ(handle == nullptr, resumedAtOnce) << c.name;
        // The latest resumption expected is in frame 3; the fourth frame would show a step too
        // many.
        for (int frames = 1; frames <= 4; ++frames)
        {
            RunFrame();
            if (c.betweenFrames)
                c.betweenFrames(frames);
        }
        // Besides the right trace, a finished coroutine must leave neither a list link nor a
        // delayed call behind.
        EXPECT_EQ(TraceOf(1, start), c.expected) << c.name;
        EXPECT_EQ(CountListed(*behaviour), 0) << c.name;
        EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0) << c.name;
        for (auto& cleanup : cleanups)
            cleanup();
        cleanups.clear();
    }
}

TEST_F(CoroutineTest, StartsAnswerNullForACoroutineThatEndedAtOnce)
{
    // The body ran, as the trace shows, but there is nothing left to wait for or to stop, so no
    // handle is given out.
    EXPECT_EQ(Start(MakeEmpty(1)), nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"1:start@" + std::to_string(Frame()) + ".outside"}));
    EXPECT_EQ(CountListed(*behaviour), 0);

    // By name: the script method runs at once; its enumerator becomes the coroutine.
    TestScript().makeEnumerator = [](ScriptBehaviour*) { return MakeYieldOnce(2, Step()); };
    ScriptingObjectPtr handle = Keep(StartCoroutineByName(*behaviour, "Drive", nullptr));
    ASSERT_NE(handle, nullptr);
    // The script method is called once, by the start itself.
    EXPECT_EQ(JoinLog(), "Drive");
    EXPECT_EQ(CountListed(*behaviour), 1);
    RunFrame();
    // One frame has run since the start, so Frame() - 1 is the start frame.
    EXPECT_EQ(TraceOf(2, Frame() - 1), (std::vector<std::string>{"start@0.outside", "resumed@1.update"}));
    EXPECT_EQ(CountListed(*behaviour), 0);
}

TEST_F(CoroutineTest, StoppingByNameCancelsEveryWaitOfThatNameButStopsOnlyTheFirstListed)
{
    // Two of that name waiting for seconds: both continuations are cancelled and both end.
    int next = 1;
    Held wait(NewWaitForSeconds(1.0f));
    // Each call takes a fresh id, so the first two loops are 1 and 2 and do not overwrite each
    // other's settings.
    TestScript().makeEnumerator = [&](ScriptBehaviour*) { return MakeLoop(next++, Yielding(wait.Get())); };
    ScriptingObjectPtr first = Keep(StartCoroutineByName(*behaviour, "Drive", nullptr));
    ScriptingObjectPtr second = Keep(StartCoroutineByName(*behaviour, "Drive", nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Waits on the same object but was started from an enumerator, so it has no name and must
    // survive the stop by name.
    ScriptingObjectPtr other = Start(MakeLoop(9, Yielding(wait.Get())));
    // One delayed call for each of the three waiting loops.
    EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 3);
    StopCoroutineByName(*behaviour, "Drive");
    EXPECT_EQ(CountListed(*behaviour), 1);
    EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 1);
    // The tracked record of a handle is the native Coroutine that a stop by handle expects.
    StopCoroutineByHandle(*behaviour, static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(other)));
    EXPECT_EQ(CountListed(*behaviour), 0);
    EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0);
    Trace().clear();
    // 50 frames of 25 ms are 1.25 s, longer than the wait of 1 s, so a continuation that had
    // survived would have come due and left a trace entry.
    RunFrames(50);
    EXPECT_TRUE(Trace().empty());

    // Two of that name waiting for other coroutines: only the first in start order is stopped.
    Held targetA(Start(MakeLoop(20, Yielding(wait.Get()))));
    Held targetB(Start(MakeLoop(21, Yielding(wait.Get()))));
    // The lambda below reads this pointer when the script method runs, so changing it between the
    // two starts gives each waiter its own target. They need two, as a coroutine accepts one
    // waiter at a time.
    Held* target = &targetA;
    TestScript().makeEnumerator = [&](ScriptBehaviour*) { return MakeLoop(next++, Yielding(target->Get())); };
    Held waiterA(Keep(StartCoroutineByName(*behaviour, "Drive", nullptr)));
    target = &targetB;
    Held waiterB(Keep(StartCoroutineByName(*behaviour, "Drive", nullptr)));
    auto* recordA = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(waiterA.Get()));
    auto* recordB = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(waiterB.Get()));
    // Two targets and two waiters.
    EXPECT_EQ(CountListed(*behaviour), 4);
    // These waiters hang on waitingFor and have no delayed call that could be cancelled by name.
    // What remains is the search of the list, which stops at its first match: A ends and B goes on
    // waiting.
    StopCoroutineByName(*behaviour, "Drive");
    EXPECT_EQ(CountListed(*behaviour), 3);
    EXPECT_TRUE(recordA->finished);
    // The link must be cleared as well, or the target would still count as waited for by a
    // coroutine that has ended.
    EXPECT_EQ(recordA->waitingFor, nullptr);
    EXPECT_FALSE(recordB->finished);
    EXPECT_NE(recordB->waitingFor, nullptr);
}

TEST_F(CoroutineTest, StoppingAllClearsWaitLinksWebWaitsAndOperationWaits)
{
    Held wait(NewWaitForSeconds(0.0f));
    // The four coroutines cover one kind of wait each: a delayed call, another coroutine, a web
    // request and an asynchronous operation.
    Held target(Start(MakeLoop(1, Yielding(wait.Get()))));
    Held waiter(Start(MakeYieldOnce(2, Yielding(target.Get()))));
    auto* request = new PendingRequest();
    Held requestWrapper(NewWrapping("WWW", static_cast<WWW*>(request)));
    Start(MakeYieldOnce(3, Yielding(requestWrapper.Get())));
    auto* operation = new PendingOperation();
    Held operationWrapper(NewWrapping("AsyncOperation", static_cast<AsyncOperation*>(operation)));
    Start(MakeYieldOnce(4, Yielding(operationWrapper.Get())));
    EXPECT_EQ(CountListed(*behaviour), 4);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    // One count is the test's own from the creation, the other belongs to the waiting coroutine.
    EXPECT_EQ(operation->GetRetainCount(), 2);

    StopAllCoroutines(*behaviour);
    EXPECT_EQ(CountListed(*behaviour), 0);
    EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    // Stopping gives back the coroutine's count and leaves the test's.
    EXPECT_EQ(operation->GetRetainCount(), 1);
    // The record can still be read after the stop because the handle kept by the fixture has not
    // been released.
    auto* waiterRecord = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(waiter.Get()));
    EXPECT_TRUE(waiterRecord->finished);
    EXPECT_EQ(waiterRecord->waitingFor, nullptr);
    Trace().clear();
    // Both native objects now complete, and three frames pass. Neither the direct call nor a later
    // pass may reach a coroutine that was stopped.
    request->OnFinish();
    operation->done = true;
    operation->InvokeCoroutine();
    RunFrames(3);
    EXPECT_TRUE(Trace().empty());
    request->Release();
    operation->Release();
}

// Both ways of ending a behaviour have to cancel its delayed calls and give back the references
// that its waits hold on native objects.
TEST_F(CoroutineTest, DestroyingOrDeactivatingTheBehaviourStopsItsCoroutines)
{
    struct Case
    {
        const char* name;
        std::function<void(CoroutineTest&)> end;
    };
    const std::vector<Case> cases = {
        {"destroyed", [](CoroutineTest& t) { DestroyObjectImmediateChecked(t.behaviour, false); }},
        {"game object deactivated", [](CoroutineTest& t) { t.gameObject->SetActive(false); }},
    };
    for (const Case& c : cases)
    {
        // Each round clears the pointer at its end, so the next one builds a new object instead of
        // using a destroyed behaviour or an inactive game object.
        if (behaviour == nullptr || !gameObject->IsActiveInHierarchy())
        {
            gameObject = &MakeGameObject();
            behaviour = Add(*gameObject, "Caller");
        }
        auto* request = new PendingRequest();
        Held requestWrapper(NewWrapping("WWW", static_cast<WWW*>(request)));
        auto* operation = new PendingOperation();
        Held operationWrapper(NewWrapping("AsyncOperation", static_cast<AsyncOperation*>(operation)));
        Start(MakeLoop(1, Yielding(nullptr)));
        Start(MakeYieldOnce(2, Yielding(requestWrapper.Get())));
        Start(MakeYieldOnce(3, Yielding(operationWrapper.Get())));
        // The test holds one reference and the waiting coroutine the other; the second must be
        // gone after the end.
        EXPECT_EQ(request->GetReferenceCount(), 2) << c.name;
        c.end(*this);
        EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0) << c.name;
        EXPECT_EQ(request->GetReferenceCount(), 1) << c.name;
        EXPECT_EQ(operation->GetRetainCount(), 1) << c.name;
        // Drops the "start" entries, so whatever appears from here on comes from a coroutine that
        // should have ended.
        Trace().clear();
        request->OnFinish();
        RunFrames(2);
        EXPECT_TRUE(Trace().empty()) << c.name;
        request->Release();
        operation->Release();
        // The behaviour may have been destroyed, so the pointer must not be used again.
        behaviour = nullptr;
    }
}

// The action runs in the first MoveNext, while the start is still in progress. The start must
// notice on return that the coroutine has ended, or that its behaviour is gone, and neither
// schedule what was yielded nor give out a handle.
TEST_F(CoroutineTest, ACoroutineThatStopsItselfOrDestroysItsBehaviourInsideMoveNextEnds)
{
    struct Case
    {
        const char* name;
        std::function<void(CoroutineTest&, ScriptingObjectPtr enumerator)> inside;
    };
    const std::vector<Case> cases = {
        {"stops by enumerator", [](CoroutineTest& t, ScriptingObjectPtr enumerator)
         { StopCoroutineByEnumerator(*t.behaviour, enumerator); }},
        {"stops all", [](CoroutineTest& t, ScriptingObjectPtr) { StopAllCoroutines(*t.behaviour); }},
        {"destroys its behaviour",
         [](CoroutineTest& t, ScriptingObjectPtr) { DestroyObjectImmediateChecked(t.behaviour, false); }},
        {"raises", [](CoroutineTest&, ScriptingObjectPtr)
         { vantor::RaiseByName("System", "InvalidOperationException", "step failed"); }},
    };
    for (const Case& c : cases)
    {
        if (behaviour == nullptr)
            behaviour = Add(*gameObject, "Caller");
        Trace().clear();
        // Starts out empty because of a circle: the action needs the enumerator, and the
        // enumerator is made from the step that contains the action. The handle is filled in
        // before the start, and the action reads it only when it runs.
        Held enumerator;
        Step step = Yielding(nullptr);
        step.action = [&] { c.inside(*this, enumerator.Get()); };
        enumerator.handle = ScriptingGCHandleNew(MakeYieldOnce(1, step));
        ScopedLogCapture log;
        EXPECT_EQ(Start(enumerator.Get()), nullptr) << c.name;
        // Only the exception, logged by the call of MoveNext.
        const bool raises = std::string(c.name) == "raises";
        // Stopping and destroying are normal ends and log nothing.
        ASSERT_EQ(log.Count(), raises ? 1u : 0u) << c.name << ": " << log.All();
        if (raises)
        {
            EXPECT_EQ(Stripped(log.Texts()[0]), "System.InvalidOperationException: step failed");
        }
        EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0) << c.name;
        RunFrames(2);
        // Just "start", noted ahead of the action. A "resumed" entry would mean that the body had
        // been stepped again.
        EXPECT_EQ(Trace().size(), 1u) << c.name;
        // The list lives in the behaviour, so it can be counted only where the behaviour still
        // exists. Clearing the pointer makes the next round add a new one.
        if (std::string(c.name) == "destroys its behaviour")
            behaviour = nullptr;
        else
            EXPECT_EQ(CountListed(*behaviour), 0) << c.name;
    }
}

TEST_F(CoroutineTest, FailuresAreLoggedWithTheirTexts)
{
    struct Case
    {
        const char* name;
        std::function<ScriptingObjectPtr(CoroutineTest&)> run;
        std::string logged;
    };
    // Filled in by the second waiter's case and kept here, so the loop's handle outlives that
    // case.
    Held running;
    auto* operation = new PendingOperation();
    Held operationWrapper(NewWrapping("AsyncOperation", static_cast<AsyncOperation*>(operation)));
    // Deactivation stops every coroutine: the inactive cases come first.
    const std::vector<Case> cases = {
        {"inactive game object",
         [](CoroutineTest& t)
         {
             // Inactive just for the start; the later cases need the object active again.
             t.gameObject->SetActive(false);
             ScriptingObjectPtr result = t.Start(MakeYieldOnce(6, Step()));
             t.gameObject->SetActive(true);
             return result;
         },
         "Coroutine couldn't be started because the the game object 'Car' is inactive!"},
        {"inactive game object by name",
         [](CoroutineTest& t)
         {
             t.gameObject->SetActive(false);
             ScriptingObjectPtr result = t.Keep(StartCoroutineByName(*t.behaviour, "Drive", nullptr));
             t.gameObject->SetActive(true);
             return result;
         },
         "Coroutine 'Drive' couldn't be started because the the game object 'Car' is inactive!"},
        {"enumerator without MoveNext",
         [](CoroutineTest& t) { return t.Start(ScriptingStringNew("not an enumerator")); },
         "Coroutine couldn't be started!"},
        {"method's result without MoveNext",
         [](CoroutineTest& t)
         {
             // A string has no MoveNext, so the method is found and called but its result cannot
             // become a coroutine.
             TestScript().makeEnumerator = [](ScriptBehaviour*) { return ScriptingStringNew("text"); };
             return t.Keep(StartCoroutineByName(*t.behaviour, "Drive", nullptr));
         },
         "Coroutine 'Drive' couldn't be started!"},
        {"no method of that name",
         [](CoroutineTest& t) { return t.Keep(StartCoroutineByName(*t.behaviour, "Missing", nullptr)); },
         "Coroutine 'Missing' couldn't be started!"},
        {"second waiter",
         [&](CoroutineTest& t)
         {
             // Yields null on every step and so never ends by itself, which keeps it available to
             // be waited for. Coroutine 2 becomes its waiter and coroutine 3 is refused.
             running.handle = ScriptingGCHandleNew(t.Start(MakeLoop(1, Yielding(nullptr))));
             t.Start(MakeYieldOnce(2, Yielding(running.Get())));
             return t.Start(MakeYieldOnce(3, Yielding(running.Get())));
         },
         "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
         "for "
         "another coroutine!"},
        {"operation yielded twice",
         [&](CoroutineTest& t)
         {
             // The first wait takes the operation's callback. The second is refused with a
             // message, but its coroutine lives on.
             t.Start(MakeYieldOnce(4, Yielding(operationWrapper.Get())));
             return t.Start(MakeYieldOnce(5, Yielding(operationWrapper.Get())));
         },
         "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
         "operation "
         "can only be yielded once."},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        // The one case whose start still answers a handle, because the refused wait turns into a
        // wait for the next frame.
        const bool isOperation = std::string(c.name) == "operation yielded twice";
        ScriptingObjectPtr result = c.run(*this);
        if (!isOperation)
        {
            EXPECT_EQ(result, nullptr) << c.name;
        }
        // Exactly one message: a second one for the same failure is an error too.
        ASSERT_EQ(log.Count(), 1u) << c.name << ": " << log.All();
        EXPECT_EQ(Stripped(log.Texts()[0]), c.logged) << c.name;
    }
    // The refused second wait on the operation resumes in the next frame instead; the first still waits.
    Trace().clear();
    RunFrame();
    EXPECT_EQ(TraceOf(5, Frame() - 1), (std::vector<std::string>{"resumed@1.update"}));
    // No entry at all, so the start frame passed here does not matter.
    EXPECT_TRUE(TraceOf(4, 0).empty());
    operation->done = true;
    operation->InvokeCoroutine();
    // Resumed by the call itself, in the current frame and outside its passes, hence an offset of
    // 0.
    EXPECT_EQ(TraceOf(4, Frame()), (std::vector<std::string>{"resumed@0.outside"}));
    operation->Release();
}

TEST_F(CoroutineTest, AContinuationForAnotherObjectIsRefused)
{
    // Five seconds never pass in this test, so the coroutine can be moved only by the direct call
    // below.
    Held wait(NewWaitForSeconds(5.0f));
    Held handle(Start(MakeYieldOnce(1, Yielding(wait.Get()))));
    auto* record = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(handle.Get()));
    ScopedLogCapture log;
    // The game object is not the behaviour that owns the coroutine. The call must log and return
    // without stepping or ending it.
    Coroutine::Continue(gameObject, record);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(Stripped(log.Texts()[0]), "Coroutine continue failure");
    EXPECT_FALSE(record->finished);
    // Still only the "start" entry.
    EXPECT_EQ(TraceOf(1, 0).size(), 1u);
}

TEST_F(CoroutineTest, NativeEntriesCheckTheirArgumentsFirst)
{
    ScriptingObjectPtr self = ScriptingWrapperForObject(behaviour);
    ScriptingObjectPtr other = ScriptingWrapperForObject(gameObject);
    ScriptingStringPtr name = ScriptingStringNew("Drive");
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::string raised;
    };
    // Class and message as Raised joins them. The first colon comes from Raised, not from the
    // exception.
    const std::string nullText = "NullReferenceException: (null)";
    const std::string startText = "ArgumentException: Coroutines can only be started from a ScriptBehaviour";
    const std::string stopText = "ArgumentException: Coroutines can only be stopped on a ScriptBehaviour";
    // A stop by name or of all coroutines wants a script behaviour itself: any other object is no receiver.
    const std::string noReceiverText = "NullReferenceException: ";
    // The last two entries are accepted calls: releasing null does nothing, and starting an empty
    // coroutine on a behaviour raises nothing although it answers null.
    const std::vector<Case> cases = {
        {"start null enumerator", [&] { ScriptBehaviour_StartCoroutine_Auto_Binding(self, nullptr); },
         nullText},
        {"start on a game object", [&] { ScriptBehaviour_StartCoroutine_Auto_Binding(other, MakeEmpty(1)); },
         startText},
        {"start by name on a game object",
         [&] { ScriptBehaviour_StartCoroutine_Binding(other, name, nullptr); }, startText},
        {"start by null name", [&] { ScriptBehaviour_StartCoroutine_Binding(self, nullptr, nullptr); },
         nullText},
        {"stop null enumerator",
         [&] { ScriptBehaviour_StopCoroutineViaEnumerator_Auto_Binding(self, nullptr); }, nullText},
        {"stop by enumerator on a game object",
         [&] { ScriptBehaviour_StopCoroutineViaEnumerator_Auto_Binding(other, MakeEmpty(1)); }, stopText},
        {"stop null coroutine", [&] { ScriptBehaviour_StopCoroutine_Auto_Binding(self, nullptr); }, nullText},
        {"stop by name on a game object", [&] { ScriptBehaviour_StopCoroutine_Binding(other, name); },
         noReceiverText},
        {"stop all on a game object", [&] { ScriptBehaviour_StopAllCoroutines_Binding(other); },
         noReceiverText},
        {"release null", [&] { Coroutine_ReleaseCoroutine_Binding(nullptr); }, "nothing"},
        {"start on a behaviour", [&] { ScriptBehaviour_StartCoroutine_Auto_Binding(self, MakeEmpty(1)); },
         "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.call), c.raised) << c.name;
}

namespace
{
// Starts coroutines whose handles are not kept, and returns only their native records. Staying out
// of line confines the handle locals to this function's own frame, which has gone by the time the
// collection runs.
[[gnu::noinline]] void StartUnheld(ScriptBehaviour& behaviour, int count, std::vector<Coroutine*>& records)
{
    for (int i = 0; i < count; ++i)
    {
        // Ids from 100 up stay clear of those used elsewhere in the test.
        ScriptingObjectPtr handle = StartCoroutineWithEnumerator(behaviour, MakeYieldOnce(100 + i, Step()));
        records.push_back(static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(handle)));
    }
}
} // namespace

TEST_F(CoroutineTest, TheHandleIsReleasedOnlyAtTheFrameFinaliserPoint)
{
    // Handle released while running: the record is freed by its last release, not before.
    Held kept(Start(MakeYieldOnce(1, Step())));
    auto* record = static_cast<Coroutine*>(ScriptingObjectGetTrackedRecord(kept.Get()));
    // The release only clears the handle's mark. The coroutine is still running and listed, so the
    // record has to survive until its end.
    Coroutine_ReleaseCoroutine_Binding(kept.Get());
    EXPECT_EQ(record->isReferencedByHandle, 0);
    EXPECT_EQ(CountListed(*behaviour), 1);
    RunFrame();
    // The record may be freed from here on, so it is not read again.
    EXPECT_EQ(CountListed(*behaviour), 0);

    // Handles dropped after their coroutines ended, collected on a second thread: the finished records stay
    // until the main thread's finaliser point.
    constexpr int kCount = 40;
    std::vector<Coroutine*> records;
    StartUnheld(*behaviour, kCount, records);
    RunFrame();
    // All have ended, yet their records remain because their handles have not been finalised.
    for (Coroutine* finished : records)
        ASSERT_TRUE(finished->finished);
    std::thread collector(
        []
        {
            // The thread has to be attached to the managed runtime before it may collect.
            vantor::ScopedThreadAttach attach;
            ScriptingCollectGarbage();
            // Run off the main thread, this must leave the coroutine handles' finalisers pending,
            // as the checks after the join show: the marks are still 1 and finalisers are still
            // waiting.
            vantor::RunPendingFinalizers();
        });
    collector.join();
    for (Coroutine* finished : records)
        EXPECT_EQ(finished->isReferencedByHandle, 1);
    EXPECT_TRUE(vantor::HasPendingFinalizers());
    // The main thread's turn: the remaining finalisers run here and release the records, which is
    // why no record is read afterwards.
    ScriptingFrameFinalizers();
    EXPECT_FALSE(vantor::HasPendingFinalizers());
}

// Unloading unused assets walks the enumerators of a behaviour's running coroutines.
TEST_F(CoroutineTest, AnAssetOnlyARunningCoroutineHoldsIsKeptUntilTheCoroutineStops)
{
    // Lets the unloading see what scripts refer to. Taken out again at the end, so other tests
    // unload without it.
    InstallUnloadScriptingHooks();
    Object* asset = Make<TextAsset>();
    // Saved now, because after the unload the asset is looked up by id and its pointer may no
    // longer be valid.
    const int assetID = asset->GetInstanceID();
    // The loop yields the asset's wrapper, so its enumerator refers to the asset for as long as
    // the coroutine runs.
    Start(MakeLoop(1, Yielding(ScriptingWrapperForObject(asset))));
    ASSERT_EQ(CountListed(*behaviour), 1);
    {
        ScopedLogCapture quiet;
        UnloadUnusedAssets(true);
    }
    EXPECT_NE(Object::LookupInstanceID(assetID), nullptr);

    // The settings table still has a handle on the wrapper after this. That the second unload
    // removes the asset shows that the running coroutine had kept it, not that handle.
    StopAllCoroutines(*behaviour);
    {
        ScopedLogCapture quiet;
        UnloadUnusedAssets(true);
    }
    EXPECT_EQ(Object::LookupInstanceID(assetID), nullptr);
    UninstallUnloadScriptingHooks();
}
} // namespace scriptcoroutinetest
