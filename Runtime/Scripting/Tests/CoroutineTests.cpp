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
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/CoroutineTestImage.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

using namespace behaviourtest;
using namespace coroutinetest;

namespace
{
class PendingOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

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
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptingObjectPtr Get() const { return ScriptingGCHandleGetTarget(handle); }
    uint32_t handle;
};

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
    ScriptBehaviour::CoroutineLink& head = behaviour.GetCoroutineList();
    for (ScriptBehaviour::CoroutineLink* link = head.next; link != &head; link = link->next)
        ++count;
    return count;
}

[[maybe_unused]] std::string Stripped(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

class CoroutineTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreClasses() override
    {
        ScriptBehaviourTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<TimeManager>();
    }

    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        time = static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        UseStandIns();
        static ScriptBehaviourServices services{};
        FillCoroutineServices(services);
        SetScriptBehaviourServices(&services);
        Trace().clear();
        CurrentPass() = Clock();
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        RunFrame();
        gameObject = &MakeGameObject();
        behaviour = Add(*gameObject, "Caller");
        ASSERT_NE(behaviour, nullptr);
    }

    void TearDown() override
    {
        // As the handles' finalisers would: a finished record waits for its handle.
        for (uint32_t kept : handles)
        {
            Coroutine_ReleaseCoroutine(ScriptingGCHandleGetTarget(kept));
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
        clock.AdvanceSeconds(seconds);
        time->Update();
        DelayedCallManager& calls = GetDelayedCallManager();
        Clock& pass = CurrentPass();
        pass.frame = time->GetFrameCount();
        pass.pass = "startup";
        calls.Update(kRunStartupFrame);
        pass.pass = "fixed";
        while (time->StepFixedTime())
            calls.Update(kRunFixedFrameRate);
        pass.pass = "update";
        calls.Update(kRunDynamicFrameRate);
        pass.pass = "lateupdate";
        calls.Update(kRunDynamicFrameRate);
        pass.pass = "endofframe";
        calls.Update(kEndOfFrame);
        pass.pass = "outside";
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }

    int Frame() const { return time->GetFrameCount(); }

    // A coroutine handle the test keeps until its end.
    ScriptingObjectPtr Keep(ScriptingObjectPtr handle)
    {
        if (handle != nullptr)
            handles.push_back(ScriptingGCHandleNew(handle));
        return handle;
    }
    ScriptingObjectPtr Start(ScriptingObjectPtr enumerator)
    {
        return Keep(StartCoroutineWithEnumerator(*behaviour, enumerator));
    }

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
    std::vector<uint32_t> handles;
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
    PendingOperation* pendingOperation = nullptr;
    PendingRequest* pendingRequest = nullptr;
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
             PendingRequest* request = pendingRequest;
             cleanups.push_back([request] { request->Release(); });
             return NewWrapping("WWW", static_cast<WWW*>(request));
         },
         {"start@0.outside", "resumed@3.update"},
         [&](int frames)
         {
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
        const int start = Frame();
        ScriptingObjectPtr handle = Start(MakeYieldOnce(1, Yielding(yielded.Get())));
        const bool resumedAtOnce = TraceOf(1, start).size() == 2;
        EXPECT_EQ(handle == nullptr, resumedAtOnce) << c.name;
        for (int frames = 1; frames <= 4; ++frames)
        {
            RunFrame();
            if (c.betweenFrames)
                c.betweenFrames(frames);
        }
        EXPECT_EQ(TraceOf(1, start), c.expected) << c.name;
        EXPECT_EQ(CountListed(*behaviour), 0) << c.name;
        EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), 0) << c.name;
        for (auto& cleanup : cleanups)
            cleanup();
        cleanups.clear();
    }
}
