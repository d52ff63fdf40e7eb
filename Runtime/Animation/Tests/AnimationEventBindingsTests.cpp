// The KavraEngine.AnimationEvent calls reached by their registered names, on managed events made with the
// runtime, and the one managed wrapper of each state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Animation/AnimationEvent.h"
#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace
{
using animationtest::AnimationEventTest;
using animationtest::Listened;
using scriptingtest::Catch;

// Looks up one internal call by its full registered name and wraps the pointer in the given
// function type. The lookup returns an untyped pointer, so the compiler cannot check that Fn fits
// the registered function; a wrong alias would only show when the call runs. A name that does not
// resolve fails the test with that name in the message.
template <class Fn> vantor::InternalCall<Fn> EventCall(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

using VoidFn = void (*)(ScriptingObjectPtr);
using GetStringFn = ScriptingStringPtr (*)(ScriptingObjectPtr);
using SetStringFn = void (*)(ScriptingObjectPtr, ScriptingStringPtr);
using GetFloatFn = float (*)(ScriptingObjectPtr);
using SetFloatFn = void (*)(ScriptingObjectPtr, float);
using GetIntFn = int32_t (*)(ScriptingObjectPtr);
using SetIntFn = void (*)(ScriptingObjectPtr, int32_t);
using GetObjectFn = ScriptingObjectPtr (*)(ScriptingObjectPtr);
using SetObjectFn = void (*)(ScriptingObjectPtr, ScriptingObjectPtr);

// One typed entry per registered call, each resolved by its member initialiser when the struct is
// built. The script runtime must therefore be running before an EventCalls is constructed. The
// parameter types in parentheses belong to the looked-up name.
struct EventCalls
{
    vantor::InternalCall<VoidFn> create = EventCall<VoidFn>("KavraEngine.AnimationEvent::Create()");
    vantor::InternalCall<VoidFn> destroy = EventCall<VoidFn>("KavraEngine.AnimationEvent::Destroy()");
    vantor::InternalCall<GetStringFn> getData =
        EventCall<GetStringFn>("KavraEngine.AnimationEvent::get_data()");
    vantor::InternalCall<SetStringFn> setData =
        EventCall<SetStringFn>("KavraEngine.AnimationEvent::set_data(System.String)");
    vantor::InternalCall<GetStringFn> getString =
        EventCall<GetStringFn>("KavraEngine.AnimationEvent::get_stringParameter()");
    vantor::InternalCall<SetStringFn> setString =
        EventCall<SetStringFn>("KavraEngine.AnimationEvent::set_stringParameter(System.String)");
    vantor::InternalCall<GetFloatFn> getFloat =
        EventCall<GetFloatFn>("KavraEngine.AnimationEvent::get_floatParameter()");
    vantor::InternalCall<SetFloatFn> setFloat =
        EventCall<SetFloatFn>("KavraEngine.AnimationEvent::set_floatParameter(System.Single)");
    vantor::InternalCall<GetIntFn> getInt =
        EventCall<GetIntFn>("KavraEngine.AnimationEvent::get_intParameter()");
    vantor::InternalCall<SetIntFn> setInt =
        EventCall<SetIntFn>("KavraEngine.AnimationEvent::set_intParameter(System.Int32)");
    vantor::InternalCall<GetObjectFn> getObject =
        EventCall<GetObjectFn>("KavraEngine.AnimationEvent::get_objectReferenceParameter()");
    vantor::InternalCall<SetObjectFn> setObject = EventCall<SetObjectFn>(
        "KavraEngine.AnimationEvent::set_objectReferenceParameter(KavraEngine.Object)");
    vantor::InternalCall<GetStringFn> getFunction =
        EventCall<GetStringFn>("KavraEngine.AnimationEvent::get_functionName()");
    vantor::InternalCall<SetStringFn> setFunction =
        EventCall<SetStringFn>("KavraEngine.AnimationEvent::set_functionName(System.String)");
    vantor::InternalCall<GetFloatFn> getTime =
        EventCall<GetFloatFn>("KavraEngine.AnimationEvent::get_time()");
    vantor::InternalCall<SetFloatFn> setTime =
        EventCall<SetFloatFn>("KavraEngine.AnimationEvent::set_time(System.Single)");
    vantor::InternalCall<GetIntFn> getOptions =
        EventCall<GetIntFn>("KavraEngine.AnimationEvent::get_messageOptions()");
    // The registered name spells the enum type, while the function type passes the option as a
    // plain int32_t.
    vantor::InternalCall<SetIntFn> setOptions =
        EventCall<SetIntFn>("KavraEngine.AnimationEvent::set_messageOptions(KavraEngine.SendMessageOptions)");
    vantor::InternalCall<GetObjectFn> getState =
        EventCall<GetObjectFn>("KavraEngine.AnimationEvent::get_animationState()");
};

std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToUtf8(text);
}

// Keeps a managed object alive for the test.
struct Held
{
    // Takes a strong handle for the object and reads the object back through it, so a test keeps
    // no bare pointer as its only reference.
    explicit Held(ScriptingObjectPtr object) : handle(vantor::HandleNew(object, vantor::kHandleStrong)) {}
    ~Held() { vantor::HandleFree(handle); }
    // A copy would hold the same handle number, and the two destructors would free it twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptingObjectPtr Get() const { return vantor::HandleGetTarget(handle); }
    uint64_t handle;
};

class AnimationEventCallsTest : public AnimationEventTest
{
protected:
    // Makes the managed object only. The tests pass it to create, after which its m_Ptr is set.
    ScriptingObjectPtr NewManagedEvent() const
    {
        return ScriptingObjectNew(GetCommonScriptingClasses().animationEvent);
    }
    // Built after the base class, whose constructor starts the runtime, so the names can be
    // resolved by then.
    EventCalls calls;
};

// The message expected from a call on an event whose native pointer is gone, and also on a null
// event.
constexpr const char* kOutOfScope = "Animation Event is out of scope";
} // namespace

// Checks the values a fresh event starts with, then writes the fields through their setters and
// reads them back through the getters.
TEST_F(AnimationEventCallsTest, CreatedEventsCarryEveryField)
{
    Held event(NewManagedEvent());
    calls.create(event.Get());
    auto* managed = static_cast<kavraengine::AnimationEvent*>(event.Get());
    ASSERT_NE(managed->m_Ptr, nullptr);
    // The managed object owns the native event that create made, unlike the borrowed event a
    // handler receives.
    EXPECT_EQ(managed->m_OwnsNative, 1);
    EXPECT_EQ(calls.getTime(event.Get()), 0.0f);
    EXPECT_EQ(Utf8(calls.getData(event.Get())), "");
    EXPECT_EQ(calls.getOptions(event.Get()), 0);
    EXPECT_EQ(calls.getObject(event.Get()), nullptr);
    EXPECT_EQ(calls.getState(event.Get()), nullptr);

    // The data and string parameter calls share one string: a value set through either name is
    // read through the other. The non-ASCII letter also takes the text through the conversion to a
    // managed string and back to UTF-8.
    calls.setString(event.Get(), ScriptingStringNew("päss"));
    EXPECT_EQ(Utf8(calls.getData(event.Get())), "päss");
    calls.setData(event.Get(), ScriptingStringNew("data"));
    EXPECT_EQ(Utf8(calls.getString(event.Get())), "data");
    calls.setFloat(event.Get(), 1.5f);
    EXPECT_EQ(calls.getFloat(event.Get()), 1.5f);
    calls.setInt(event.Get(), -4);
    EXPECT_EQ(calls.getInt(event.Get()), -4);
    calls.setFunction(event.Get(), ScriptingStringNew("OnStep"));
    EXPECT_EQ(Utf8(calls.getFunction(event.Get())), "OnStep");
    calls.setTime(event.Get(), 0.75f);
    EXPECT_EQ(calls.getTime(event.Get()), 0.75f);
    calls.setOptions(event.Get(), 1);
    EXPECT_EQ(calls.getOptions(event.Get()), 1);

    // The managed object that stands for the holder. The native event must store the holder's
    // instance ID, and the getter must lead back to this same wrapper.
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(holder);
    ASSERT_NE(wrapper, nullptr);
    calls.setObject(event.Get(), wrapper);
    EXPECT_EQ(static_cast<AnimationEvent*>(managed->m_Ptr)->objectReferenceParameter.GetInstanceID(),
              holder->GetInstanceID());
    EXPECT_EQ(calls.getObject(event.Get()), wrapper);
    calls.setObject(event.Get(), nullptr);
    EXPECT_EQ(calls.getObject(event.Get()), nullptr);
    calls.destroy(event.Get());
}

// Destroy sets m_Ptr to null, and that null is what a repeated destroy and the later calls meet.
// Destroy accepts it quietly, as it does a null event, while getters and setters raise.
TEST_F(AnimationEventCallsTest, DestroyFreesOnceAndLaterCallsAreOutOfScope)
{
    Held event(NewManagedEvent());
    calls.create(event.Get());
    calls.destroy(event.Get());
    EXPECT_EQ(static_cast<kavraengine::AnimationEvent*>(event.Get())->m_Ptr, nullptr);
    calls.destroy(event.Get()); // a second call does nothing
    calls.destroy(nullptr);
    // Each row holds a call that must raise. Catch runs it and hands back the class name and
    // message, so getters, setters and a null event can be held to the same exception.
    struct Row
    {
        const char* name;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"get_time", [&] { calls.getTime(event.Get()); }},
        {"set_data", [&] { calls.setData(event.Get(), ScriptingStringNew("x")); }},
        {"set_objectReferenceParameter", [&] { calls.setObject(event.Get(), nullptr); }},
        {"get_animationState", [&] { calls.getState(event.Get()); }},
        {"get_intParameter on null", [&] { calls.getInt(nullptr); }},
    };
    for (const Row& row : rows)
    {
        scriptingtest::Raised raised = Catch(row.call);
        EXPECT_EQ(raised.className, "NullReferenceException") << row.name;
        EXPECT_EQ(raised.message, kOutOfScope) << row.name;
    }
}

// The event passed to a handler is borrowed: it can be read during the call, and afterwards the
// managed object is still alive through its handle but has lost its native event.
TEST_F(AnimationEventCallsTest, AnEventKeptByAHandlerIsOutOfScopeAfterwards)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.2f, "Take"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    ScriptingObjectPtr duringCall = nullptr;
    float timeDuringCall = 0.0f;
    // The Take handler stores its handle before it runs this action, so keptEvent already refers
    // to the event being delivered. The values are copied out here and compared after the step.
    Listened().action = [&](const std::string&)
    {
        ScriptingObjectPtr event = vantor::HandleGetTarget(Listened().keptEvent);
        timeDuringCall = calls.getTime(event);
        duringCall = calls.getState(event);
    };
    // The step moves the state from 0 to 0.5 and so passes the event at 0.2. The handler reads
    // 0.2, the event's own time, and not the 0.5 the state has reached.
    EXPECT_EQ(Step(state, 0.5), std::vector<std::string>{"Take:event=set"});
    EXPECT_FLOAT_EQ(timeDuringCall, 0.2f);
    EXPECT_NE(duringCall, nullptr);
    EXPECT_EQ(duringCall, GetOrCreateStateWrapper(&state));
    EXPECT_EQ(StateFromWrapper(duringCall), &state);
    // The clip's record names a sending state only while the event is being delivered.
    EXPECT_EQ(clip.GetEvents()[0].sendingState, nullptr);

    ScriptingObjectPtr kept = vantor::HandleGetTarget(Listened().keptEvent);
    scriptingtest::Raised raised = Catch([&] { calls.getTime(kept); });
    EXPECT_EQ(raised.message, kOutOfScope);
    // Destroying a borrowed event leaves the clip's record alone.
    calls.destroy(kept);
    EXPECT_EQ(clip.GetEvents()[0].functionName, "Take");
}

// Follows the link between a state and its wrapper from both ends, then destroys the state while
// the wrapper is still held.
TEST_F(AnimationEventCallsTest, OneWrapperPerStateCutLooseWhenTheStateGoes)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    // Owned here and not started through Play, because the test has to destroy the state halfway.
    auto state = std::make_unique<AnimationState>();
    state->Init("Run", &clip, WrapMode::Repeat, false, 0.0);
    Held wrapper(GetOrCreateStateWrapper(state.get()));
    ASSERT_NE(wrapper.Get(), nullptr);
    // A second request returns the wrapper made by the first, so scripts can compare states by
    // reference.
    EXPECT_EQ(GetOrCreateStateWrapper(state.get()), wrapper.Get());
    EXPECT_EQ(StateFromWrapper(wrapper.Get()), state.get());
    EXPECT_EQ(GetOrCreateStateWrapper(nullptr), nullptr);
    // The state's destruction clears the wrapper's native pointer and takes the state off the
    // clip's list. The handle keeps the wrapper itself alive, so the checks below can still read
    // it.
    state.reset();
    EXPECT_EQ(static_cast<kavraengine::AnimationState*>(wrapper.Get())->m_Ptr, nullptr);
    EXPECT_EQ(StateFromWrapper(wrapper.Get()), nullptr);
    EXPECT_TRUE(clip.GetStateList().empty());
}
