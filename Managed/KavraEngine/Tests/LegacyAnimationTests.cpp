// KavraEngine.Animation, AnimationState, AnimationClip and AnimationEvent as converted code calls them, on
// real legacy clips of the animation component: play and cross-fade with their defaults, the state accessors,
// the state enumerator and the event record's ownership.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Animation/Animation.h"
#include "Managed/KavraEngine/Animation/AnimationEvent.h"
#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace legacyanimationapitest
{
namespace
{
namespace ke = kavraengine;
using enginetest::Catch;
using enginetest::Raised;
using enginetest::S;

// Runs the managed calls against a real native component on a real game object, so a test can
// change something through the wrapper and check it on the native side, or the other way round.
class ManagedLegacyAnimationTest : public enginetest::EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<TimeManager>();
        RegisterClassCallbacksOf<Motion>();
        RegisterClassCallbacksOf<::AnimationClip>();
        // Only this class comes with initialise and clean-up callbacks.
        // RunClassInitializeCallbacks in SetUp runs the first of them.
        RegisterClassCallbacksOf<::Animation>(&::Animation::InitializeClass, nullptr,
                                              &::Animation::CleanupClass);
    }

    void SetUp() override
    {
        // As the engine's static start-up makes them: sampling binds through them.
        InitializeAnimationBindingCaches();
        EngineTest::SetUp();
        // The message handler table exists before the class initialisers run and is initialised
        // after them. Keep these three calls in this order.
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        {
            // The start finds the state class the native side makes state handles of; it reports the
            // classes the images lack.
            ScopedLogCapture startReports;
            ScriptManager* manager = GetScriptManagerPtr();
            manager->SetAssemblyNames({"KavraEngine.dll"});
            manager->OnAfterLoad(0);
        }
        // The class the native side uses for state handles must be the managed AnimationState,
        // because the tests treat those handles as that type.
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().animationState),
                  static_cast<const void*>(vantor::ClassOf<ke::AnimationState>()));
        InstallComponentScriptingHooks();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        holder = CreateGameObjectWithComponents("Runner", "Transform", nullptr);
        // A fatal failure during set-up makes the test framework skip the test body, so tests can
        // use the holder and the component without checking them again.
        ASSERT_NE(holder, nullptr);
        EngineString error;
        native = static_cast<::Animation*>(AddComponent(*holder, ClassID::Animation, nullptr, &error));
        ASSERT_NE(native, nullptr) << error.c_str();
        animation = static_cast<ke::Animation*>(Wrap(native));
        ASSERT_NE(animation.Get(), nullptr);
    }

    // Runs largely in reverse of SetUp. The managed reference goes before the native objects, and
    // the binding caches, made first, are cleaned up last.
    void TearDown() override
    {
        animation = nullptr;
        DestroyEveryGameObjectHierarchy();
        SetComponentScriptingHooks(nullptr);
        EngineTest::TearDown();
        CleanupAnimationBindingCaches();
    }

    // Gives the managed wrapper of a native object. The same object gives the same wrapper, which
    // is why tests can compare the result by pointer.
    static vantor::Object* Wrap(::Object* object)
    {
        return reinterpret_cast<vantor::Object*>(ScriptingWrapperForObject(object));
    }

    // A legacy clip over [0, length] moving the local position's x from 0 to 1, listed on the component.
    ::AnimationClip& NamedClip(const char* name, float length, WrapMode wrapMode = WrapMode::Inherit)
    {
        // The clip is built twice: this one holds the curve, is written to bytes and destroyed,
        // and a second one is read from those bytes. The clip under test thus goes through
        // reading, the consistency check and the load step, as a loaded one would.
        auto* source = static_cast<::AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        source->SetName(name);
        source->SetWrapMode(int32_t(wrapMode));
        FloatCurve curve;
        curve.attribute = "m_LocalPosition.x";
        curve.classID = ClassID::Transform;
        curve.curve.AddKey(::Keyframe(0.0f, 0.0f));
        // Two keys make the value rise from 0 to 1 over the length, so the position shows which
        // time was sampled.
        curve.curve.AddKey(::Keyframe(length, 1.0f));
        source->GetFloatCurves().push_back(curve);
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(*source, bytes, kTransferNone));
        DestroySingleObject(source);
        auto* clip = static_cast<::AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadObjectFromByteArray(*clip, bytes, kTransferNone));
        clip->CheckConsistency();
        clip->OnAfterLoad(0);
        // The clip goes straight onto the component's list. The tests then find its state by the
        // clip's name.
        native->GetClipList().push_back(PPtr<::AnimationClip>(clip));
        return *clip;
    }

    // Belongs to the scene: TearDown destroys it with every other hierarchy, so tests must not
    // free it.
    GameObject* holder = nullptr;
    ::Animation* native = nullptr;
    vantor::Ref<ke::Animation> animation;
};

// A null string becomes "(null)", so a failed comparison tells it apart from an empty one. The
// buffer of 256 bytes is enough for the short names used here.
std::string Text(vantor::ManagedString* text)
{
    char buffer[256];
    return text == nullptr ? std::string("(null)")
                           : std::string(vantor::StringToUtf8(text, buffer, sizeof(buffer)));
}

// Play() plays the default clip with mode 0: a state playing on another layer keeps playing, where
// Play(4) stops it.
TEST_F(ManagedLegacyAnimationTest, PlayWithoutANamePlaysTheDefaultClipStoppingOnlyItsLayer)
{
    ::AnimationClip& walk = NamedClip("Walk", 1.0f, WrapMode::Repeat);
    NamedClip("Wave", 1.0f, WrapMode::Repeat);
    EXPECT_FALSE(animation->Play()); // no default clip yet
    native->SetDefaultClip(&walk);
    vantor::Ref<ke::AnimationState> wave = animation->get_Item(S("Wave"));
    ASSERT_NE(wave.Get(), nullptr);
    // Walk stays on layer 0, so the two modes can be told apart: one stops a single layer, the
    // other all of them.
    wave->set_layer(1);
    EXPECT_TRUE(animation->Play(S("Wave")));
    EXPECT_FALSE(animation->IsPlaying(S("Walk")));

    // Plays Walk on layer 0 and leaves Wave running on layer 1.
    EXPECT_TRUE(animation->Play());
    EXPECT_TRUE(animation->IsPlaying(S("Walk")));
    EXPECT_TRUE(animation->IsPlaying(S("Wave")));
    EXPECT_TRUE(animation->get_isPlaying());

    // The same default clip, but this mode reaches across layers and stops Wave too.
    EXPECT_TRUE(animation->Play(ke::PlayMode::StopAll));
    EXPECT_TRUE(animation->IsPlaying(S("Walk")));
    EXPECT_FALSE(animation->IsPlaying(S("Wave")));

    // The named form follows the same rule in the other direction: Wave on layer 1 now stops Walk
    // on layer 0.
    EXPECT_TRUE(animation->Play(S("Wave"), ke::PlayMode::StopAll));
    EXPECT_FALSE(animation->IsPlaying(S("Walk")));
    EXPECT_TRUE(animation->IsPlaying(S("Wave")));
}

TEST_F(ManagedLegacyAnimationTest, CrossFadeByNameFadesOverThreeTenthsWithMode0)
{
    NamedClip("Walk", 2.0f, WrapMode::Repeat);
    NamedClip("Run", 2.0f, WrapMode::Repeat);
    NamedClip("Wave", 2.0f, WrapMode::Repeat);
    // Walk and Run share layer 0 and Wave is alone on layer 1, so both Wave and Walk are playing
    // when the fade starts.
    animation->get_Item(S("Wave"))->set_layer(1);
    EXPECT_TRUE(animation->Play(S("Wave")));
    EXPECT_TRUE(animation->Play(S("Walk")));
    animation->CrossFade(S("Run"));
    const ::AnimationState* run = native->GetState("Run");
    EXPECT_TRUE(run->IsFading());
    // No length was passed, so this is the default. The rate is its inverse, 1 / 0.3, about 3.33 a
    // second.
    EXPECT_EQ(run->GetAutoFadeLength(), 0.3f);
    EXPECT_FLOAT_EQ(run->GetFadeRate(), 1.0f / 0.3f);
    // Walk isn't cut off at once. It is marked to stop when its fade has finished.
    EXPECT_TRUE(native->GetState("Walk")->GetStopWhenFaded());
    EXPECT_FALSE(native->GetState("Wave")->GetStopWhenFaded()); // another layer: mode 0 leaves it

    // Fades back while the first fade is still under way. The given length replaces the default,
    // and this mode marks Wave for stopping although it is on another layer.
    animation->CrossFade(S("Walk"), 0.5f, ke::PlayMode::StopAll);
    EXPECT_EQ(native->GetState("Walk")->GetAutoFadeLength(), 0.5f);
    EXPECT_TRUE(native->GetState("Wave")->GetStopWhenFaded());
}

// The state's accessors on the native state; Sample takes a layer change in (the states sort again).
TEST_F(ManagedLegacyAnimationTest, StateAccessorsReachTheNativeStateAndSampleTakesTheirChangesIn)
{
    NamedClip("Slide", 2.0f, WrapMode::ClampHold);
    NamedClip("Wave", 1.0f, WrapMode::Repeat);
    vantor::Ref<ke::AnimationState> slide = animation->get_Item(S("Slide"));
    ASSERT_NE(slide.Get(), nullptr);
    const ::AnimationState* state = native->GetState("Slide");
    EXPECT_TRUE(animation->Play(S("Slide")));
    EXPECT_EQ(slide->get_length(), 2.0f);
    EXPECT_EQ(Text(slide->get_name()), "Slide");
    EXPECT_EQ(slide->get_clip()->get_length(), 2.0f);
    // The clip wrapper is compared by pointer: the state must return the existing wrapper of its
    // clip.
    EXPECT_EQ(slide->get_clip(), Wrap(state->GetClip()));

    // 3.5 lies past the clip's length of 2 and is kept, not clamped. All three values are exact in
    // binary, so comparing the float with the native double needs no tolerance.
    for (float time : {0.5f, 2.0f, 3.5f})
    {
        slide->set_time(time);
        EXPECT_EQ(slide->get_time(), time);
        EXPECT_EQ(state->GetTime(), double(time));
    }
    // A fraction of the length.
    struct Case
    {
        float fraction;
        float time;
    };
    // The time is the fraction times the length of 2, so 0.75 gives 1.5. A fraction of 2 gives 4,
    // again past the end and unclamped.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.75f, 1.5f}, Case{2.0f, 4.0f}})
    {
        slide->set_normalizedTime(c.fraction);
        EXPECT_FLOAT_EQ(slide->get_time(), c.time) << c.fraction;
    }
    // Negative and zero speeds are stored as given.
    for (float speed : {-2.5f, 0.0f, 4.0f})
    {
        slide->set_speed(speed);
        EXPECT_EQ(slide->get_speed(), speed);
        EXPECT_EQ(state->GetSpeed(), speed);
    }

    slide->set_layer(3);
    EXPECT_EQ(state->GetLayer(), 3);
    // The new layer takes effect in the order of the states only here: Sample sorts them, clears
    // the sort bit and brings Slide ahead of Wave, which is still on layer 0.
    animation->Sample();
    EXPECT_EQ(native->GetDirtyBits() & ::AnimationState::kDirtySort, 0);
    EXPECT_EQ(native->GetStateAtIndex(0), state); // the highest layer first
    // Sampling writes the clip's value at the state's time: half way along the slide.
    slide->set_time(1.0f);
    animation->Sample();
    // Time 1 of 2 gives 0.5. The speed is still 4 from the loop above, so the result also shows
    // that Sample doesn't move the time forward.
    EXPECT_FLOAT_EQ(holder->GetTransform().GetLocalPosition().x, 0.5f);
    // The same native state hands out the same managed handle.
    EXPECT_EQ(animation->get_Item(S("Slide")), slide.Get());
    // An unknown name gives null and raises nothing, so callers have to check the result.
    EXPECT_EQ(animation->get_Item(S("Missing")), nullptr);
}

TEST_F(ManagedLegacyAnimationTest, TheEnumeratorRereadsTheCountAndVisitsStatesAddedMeanwhile)
{
    // No states: Reset, then MoveNext is false.
    {
        vantor::Ref<ke::Animation::Enumerator> empty =
            static_cast<ke::Animation::Enumerator*>(animation->GetEnumerator());
        // The index starts before the first state, so MoveNext has to be called before Current is
        // read.
        EXPECT_EQ(empty->m_CurrentIndex, -1);
        empty->Reset();
        EXPECT_FALSE(empty->MoveNext());
        // With no states no index is valid, so Current raises an error of its own and doesn't
        // return null.
        const Raised raised = Catch([&] { empty->get_Current(); });
        EXPECT_EQ(raised.className, "KavraException");
        EXPECT_EQ(raised.message, "Animation State out of bounds!");
    }

    NamedClip("Land", 1.0f, WrapMode::PlayOnce);
    NamedClip("Jump", 1.0f, WrapMode::PlayOnce);
    EXPECT_TRUE(animation->Play(S("Land")));
    vantor::Ref<ke::Animation::Enumerator> states =
        static_cast<ke::Animation::Enumerator*>(animation->GetEnumerator());
    std::vector<std::string> names;
    // The count is read again on every MoveNext. Two states are there at the start, and the one
    // added in the first pass is visited as the third.
    while (states->MoveNext())
    {
        auto* state = static_cast<ke::AnimationState*>(states->get_Current());
        names.push_back(Text(state->get_name()));
        // Queueing behind the playing layer adds a clone state during the loop.
        if (names.size() == 1)
        {
            // Land is still playing, so with mode 1 Jump waits behind it as a queued clone. This
            // happens in the first pass only, so the loop meets exactly one added state.
            EXPECT_TRUE(animation->Play(S("Jump"), static_cast<ke::PlayMode>(1)));
        }
    }
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], "Jump - Queued Clone");
    states->Reset();
    EXPECT_TRUE(states->MoveNext());
    // After Reset the enumeration begins at the first state again, and it returns the same handle
    // as the lookup by name.
    EXPECT_EQ(states->get_Current(), animation->get_Item(S(names[0].c_str())));

    // An enumerator without its component.
    states->m_Outer = nullptr;
    // Both members go through the component reference, so with it set to null each one raises.
    for (int step = 0; step < 2; ++step)
    {
        const Raised raised = Catch(
            [&]
            {
                if (step == 0)
                    states->MoveNext();
                else
                    states->get_Current();
            });
        EXPECT_EQ(raised.className, "NullReferenceException") << step;
    }
}

TEST_F(ManagedLegacyAnimationTest, ADestroyedComponentOrAGoneStateRaises)
{
    NamedClip("Walk", 1.0f);
    vantor::Ref<ke::AnimationState> walk = animation->get_Item(S("Walk"));
    ASSERT_NE(walk.Get(), nullptr);
    walk->set_normalizedTime(std::numeric_limits<float>::quiet_NaN()); // refused or kept, never a crash
    ::AnimationClip* clip = native->GetState("Walk")->GetClip();
    // The wrapper is taken while the clip still exists, so that it can be tested after the clip is
    // gone.
    vantor::Ref<ke::AnimationClip> clipWrapper = static_cast<ke::AnimationClip*>(Wrap(clip));
    DestroyObjectImmediateChecked(native, true);
    // The pointer is dangling after the destruction, so it is cleared to keep later code from
    // using it.
    native = nullptr;
    // The managed state handle is still there, but its native state went with the component. The
    // handle notices this and raises.
    EXPECT_EQ(Catch([&] { walk->get_time(); }).message, "GetRef");
    // Destroying the component left its clip alive, so the clip is destroyed on its own here.
    DestroySingleObject(clip);
    EXPECT_EQ(Catch([&] { clipWrapper->get_length(); }).className, "NullReferenceException");
    // The lambdas capture by reference and run later inside Catch, one per row, so a failure names
    // the call. The state handle taken before the destruction is included beside the component's
    // own calls.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Play", [&] { animation->Play(); }},
        {"Play(name)", [&] { animation->Play(S("Walk")); }},
        {"CrossFade", [&] { animation->CrossFade(S("Walk")); }},
        {"Sample", [&] { animation->Sample(); }},
        {"isPlaying", [&] { animation->get_isPlaying(); }},
        {"indexer", [&] { animation->get_Item(S("Walk")); }},
        {"MoveNext",
         [&] { static_cast<ke::Animation::Enumerator*>(animation->GetEnumerator())->MoveNext(); }},
        {"state time", [&] { walk->get_time(); }},
        {"state speed", [&] { walk->set_speed(1.0f); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(Catch(call).className, "NullReferenceException") << name;
}

// The event's accessors on its own record; data and stringParameter are one text.
TEST_F(ManagedLegacyAnimationTest, AScriptMadeEventOwnsItsRecordAndFreesItWhenFinalised)
{
    vantor::Ref<ke::AnimationEvent> event = ke::AnimationEvent::New();
    EXPECT_EQ(event->m_OwnsNative, 1);
    ASSERT_NE(event->m_Ptr, nullptr);
    // Each text is written through one name and read through the other, in both directions, which
    // shows that the two share their storage.
    event->set_data(S("first"));
    EXPECT_EQ(Text(event->get_stringParameter()), "first");
    event->set_stringParameter(S("second"));
    EXPECT_EQ(Text(event->get_data()), "second");
    event->set_floatParameter(2.5f);
    event->set_intParameter(-7);
    event->set_functionName(S("OnStep"));
    event->set_time(0.25f);
    event->set_messageOptions(ke::SendMessageOptions::DontRequireReceiver);
    // The reference is set from a wrapper and must come back as that same wrapper.
    event->set_objectReferenceParameter(static_cast<ke::Object*>(Wrap(holder)));
    EXPECT_EQ(event->get_floatParameter(), 2.5f);
    EXPECT_EQ(event->get_intParameter(), -7);
    EXPECT_EQ(Text(event->get_functionName()), "OnStep");
    EXPECT_EQ(event->get_time(), 0.25f);
    EXPECT_EQ(event->get_messageOptions(), ke::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(event->get_objectReferenceParameter(), Wrap(holder));
    // No animation fired this event, so it has no state to report.
    EXPECT_EQ(event->get_animationState(), nullptr);

    // The finaliser frees the record (ASan checks for the leak) and leaves it out of scope.
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    // The first call set the pointer to null, so a second one finds nothing to free. Without that
    // the record would be freed twice.
    event->Finalize();
    const Raised raised = Catch([&] { event->get_time(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "Animation Event is out of scope");
}

// An event handed to scripts by the engine borrows its record: its finaliser leaves the record alone.
TEST_F(ManagedLegacyAnimationTest, ABorrowedEventLeavesItsRecordWhenFinalised)
{
    // The test owns this record. A finaliser that freed it would cause a double free when the
    // pointer goes out of scope.
    auto record = std::make_unique<::AnimationEvent>();
    record->functionName = "OnLand";
    // The managed object is created on its own, and the two lines after it fill in the pointer and
    // the ownership flag by hand.
    vantor::Ref<ke::AnimationEvent> event = vantor::New<ke::AnimationEvent>();
    event->m_Ptr = record.get();
    event->m_OwnsNative = 0;
    EXPECT_EQ(Text(event->get_functionName()), "OnLand");
    event->Finalize();
    // Unlike in the owning case, the pointer stays set after finalising and the record can still
    // be read.
    EXPECT_EQ(event->m_Ptr, record.get());
    EXPECT_EQ(record->functionName, "OnLand");
    // The managed object may outlive this test while the record does not, so the link is cut
    // before the record is destroyed.
    event->m_Ptr = nullptr;
}
} // namespace
} // namespace legacyanimationapitest
