// The legacy Animation component: states built from its clip list, play, cross-fade and queue, the
// update lists of the module and the network provider, over clips made by the clip writer.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/LegacyAnimationModule.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace
{
using animationtest::Listened;

// Fixture with one Animation component on the game object `holder`. Time is driven by hand:
// `clock` feeds the time manager, and `now` holds the time manager's current time after the last
// step, which is the value the component is updated with.
class AnimationComponentTest : public animationtest::AnimationEventTest
{
protected:
    // The base set-up has to come first, because the component is added to `holder`, which this
    // class takes from its base. A fatal failure here keeps the test body from running, so the
    // tests use `animation` without checking it for null.
    void SetUp() override
    {
        AnimationEventTest::SetUp();
        ASSERT_TRUE(IsLegacyAnimationModuleInitialized());
        EngineString error;
        animation = static_cast<Animation*>(AddComponent(*holder, ClassID::Animation, nullptr, &error));
        ASSERT_NE(animation, nullptr) << error.c_str();
        // The time manager follows the test's clock: the first two frames after a reset take nominal
        // steps, the later ones the clock's time.
        GetTimeManager().SetMaximumDeltaTime(100.0f);
        // The third frame already runs on the clock, so from here on Tick(0.5) moves the time by
        // 0.5. The limit of 100 seconds set above keeps large steps such as 0.6 whole.
        for (int i = 0; i < 3; ++i)
        {
            clock.AdvanceSeconds(0.01);
            GetTimeManager().Update();
        }
        now = GetTimeManager().GetCurTime();
    }
    // MeshRenderer is registered for the culling test, which creates a game object with one.
    // Animation also hands over its static initialize and cleanup functions.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Animation>(&Animation::InitializeClass, nullptr, &Animation::CleanupClass);
        RegisterClassCallbacksOf<MeshRenderer>();
    }

    // Makes a clip that runs from 0 to `length` and appends it to the component's list, so the
    // order of the calls gives the order of the states. With `wrapMode` left at 0 the clip's state
    // takes the wrap mode of the component instead.
    AnimationClip& NamedClip(const char* name, float length, int32_t wrapMode = 0,
                             std::vector<EventSpec> events = {})
    {
        AnimationClip& clip = MakeClip(0.0f, length, std::move(events));
        clip.SetName(name);
        clip.SetWrapMode(wrapMode);
        // States are built from this list on demand, at the first call that asks for one. The
        // tests therefore list their clips before they play, count or look up a state.
        animation->GetClipList().push_back(PPtr<AnimationClip>(&clip));
        return clip;
    }
    // One frame of dt seconds: the time manager moves on and the component is updated with its time.
    void Update(double dt)
    {
        // The time has to move first: UpdateAnimation is given `now`, which Tick refreshes.
        Tick(dt);
        animation->UpdateAnimation(now);
    }
    // Moves the time without touching the component, for tests that let UpdateLegacyAnimations or
    // a visibility change do the update.
    void Tick(double dt)
    {
        clock.AdvanceSeconds(dt);
        GetTimeManager().Update();
        now = GetTimeManager().GetCurTime();
    }
    // Searches for a part of a message, so an entry may carry more text before or after it. One
    // matching entry among those captured is enough.
    static bool Logged(const ScopedLogCapture& capture, const std::string& text)
    {
        for (const std::string& entry : capture.Texts())
            if (entry.find(text) != std::string::npos)
                return true;
        return false;
    }

    ManualMonotonicClock clock;
    Animation* animation = nullptr;
};

bool IsRegisteredAsNetworkProvider()
{
    // With no provider set the cast of a null pointer gives null, so this returns false in that
    // case as well as for a provider of another type.
    return dynamic_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider()) != nullptr;
}
} // namespace

TEST_F(AnimationComponentTest, StoredFormRoundTripsAndReadsCulling3As1)
{
    AnimationClip& walk = NamedClip("Walk", 1.0f);
    animation->SetDefaultClip(&walk);
    animation->SetWrapMode(int32_t(WrapMode::Repeat));
    animation->SetPlayAutomatically(false);
    animation->SetAnimatePhysics(true);
    // The value 3 goes in here and 1 is expected after the round trip, while the other settings
    // come back as they were set.
    animation->SetCullingType(3);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(*animation, bytes, kTransferNone));
    // This object is created without a game object, so the test owns it and destroys it at the
    // end.
    auto* read = static_cast<Animation*>(
        Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromByteArray(*read, bytes, kTransferNone));
    // The stored form holds a reference to the clip, not its data, so the check compares instance
    // IDs.
    EXPECT_EQ(read->GetDefaultClip().GetInstanceID(), walk.GetInstanceID());
    ASSERT_EQ(read->GetClipList().size(), 1u);
    EXPECT_EQ(read->GetWrapMode(), 2);
    EXPECT_FALSE(read->GetPlayAutomatically());
    EXPECT_TRUE(read->GetAnimatePhysics());
    EXPECT_EQ(read->GetCullingType(), 1);

    TypeTreeNode tree;
    GenerateTypeTree(*animation, tree, kTransferNone);
    EXPECT_EQ(tree.m_Version, 3);
    const char* const names[] = {"m_Animation",         "m_Animations",     "m_WrapMode",
                                 "m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType"};
    // Fields that come before m_Animation in the tree are skipped; from there on the names must
    // follow each other without a gap.
    auto child = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                              [](const TypeTreeNode& node) { return node.m_Name == "m_Animation"; });
    for (const char* name : names)
    {
        // This must be a fatal check: the next lines dereference `child`, which may not be done at
        // the end of the list.
        ASSERT_NE(child, tree.m_Children.end()) << name;
        EXPECT_EQ(child->m_Name, name);
        ++child;
    }
    // Comparing with the whole mask requires every bit of it to be set, where a test for non-zero
    // would accept a part of it.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Animation")->m_MetaFlag & kMetaManagerSettings,
              kMetaManagerSettings);
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "m_AnimatePhysics")->m_MetaFlag & kMetaAlignBytes, 0u);
    DestroySingleObject(read);
}

// The list gets five entries: Walk, the generic Skeletal, Run, an empty reference and Run again.
// Skeletal and the empty one give no state, which leaves three, in list order: Walk, Run, Run.
TEST_F(AnimationComponentTest, StatesComeFromLegacyClipsOnly)
{
    NamedClip("Walk", 1.0f, int32_t(WrapMode::PlayOnce));
    AnimationClip& generic = NamedClip("Skeletal", 1.0f);
    generic.SetAnimationType(AnimationClip::kGeneric);
    AnimationClip& run = NamedClip("Run", 2.0f);
    animation->GetClipList().push_back(PPtr<AnimationClip>());
    animation->GetClipList().push_back(PPtr<AnimationClip>(&run));
    animation->SetWrapMode(int32_t(WrapMode::Repeat));
    ScopedLogCapture capture;
    // This is the first call that needs the states, so it builds them and logs the message about
    // Skeletal. The capture has to be open before it.
    ASSERT_EQ(animation->GetStateCount(), 3);
    EXPECT_TRUE(Logged(capture,
                       "The AnimationClip 'Skeletal' used by the Animation component 'Runner' must be "
                       "marked as Legacy."));
    // Walk's clip has a wrap mode of its own, and that goes before the component's Repeat.
    EXPECT_EQ(animation->GetStateAtIndex(0)->GetWrapMode(), WrapMode::PlayOnce);
    EXPECT_EQ(animation->GetStateAtIndex(1)->GetWrapMode(), WrapMode::Repeat); // the component's mode
    // A clip listed twice has two states; the name finds the first.
    EXPECT_EQ(animation->GetState("Run"), animation->GetStateAtIndex(1));
    EXPECT_EQ(animation->GetStateAtIndex(2)->GetClip(), &run);
    // A name has to match in full; the beginning of one finds nothing.
    EXPECT_EQ(animation->GetState("Ru"), nullptr);
    // An index outside 0 to 2 gives null here, whereas the scripting call for the same lookup
    // raises an exception.
    EXPECT_EQ(animation->GetStateAtIndex(3), nullptr);
    EXPECT_EQ(animation->GetStateAtIndex(-1), nullptr);
    EXPECT_TRUE(animation->IsInUpdateList());
    // Building the states leaves the rebind bit set on the component, since nothing has sampled
    // them yet in this test.
    EXPECT_EQ(animation->GetDirtyBits() & AnimationState::kDirtyRebind, AnimationState::kDirtyRebind);
}

TEST_F(AnimationComponentTest, ReplayingAPlayingStateKeepsItsTimeAndStopsItsLayer)
{
    NamedClip("Run", 2.0f, int32_t(WrapMode::Repeat));
    NamedClip("Walk", 2.0f, int32_t(WrapMode::Repeat));
    AnimationState* run = animation->GetState("Run");
    AnimationState* walk = animation->GetState("Walk");
    animation->Play("Run", PlayMode::StopSameLayer);
    Update(0.5);
    // Walk is switched on by hand, without Play, so that two states of the same layer run when Run
    // is played again.
    walk->SetEnabled(true);
    walk->SetWeight(0.5f, false);
    // Lowering the weight shows that the second Play puts it back to 1 although Run is already
    // playing.
    run->SetWeight(0.2f, false);
    animation->Play("Run", PlayMode::StopSameLayer);
    // Time stays at the 0.5 reached in the update above: playing a state that is already running
    // does not rewind it.
    EXPECT_DOUBLE_EQ(run->GetTime(), 0.5);
    EXPECT_EQ(run->GetWeight(), 1.0f);
    EXPECT_FALSE(walk->GetEnabled());
    EXPECT_EQ(walk->GetWeight(), 0.0f);
    EXPECT_TRUE(animation->IsPlaying("Run"));
    EXPECT_FALSE(animation->IsPlaying("Walk"));
}

TEST_F(AnimationComponentTest, CrossFadeFadesInAndOutOverItsLength)
{
    NamedClip("Run", 2.0f, int32_t(WrapMode::Repeat));
    NamedClip("Walk", 2.0f, int32_t(WrapMode::Repeat));
    AnimationState* run = animation->GetState("Run");
    AnimationState* walk = animation->GetState("Walk");
    animation->Play("Walk", PlayMode::StopSameLayer);
    Update(0.1);
    EXPECT_EQ(walk->GetWeight(), 1.0f);
    // Run's weight rises from 0 to 1 in 0.3 seconds, a rate of 1 / 0.3, about 3.33 per second,
    // while Walk's falls at the same pace.
    animation->CrossFade("Run", 0.3f, PlayMode::StopSameLayer);
    EXPECT_TRUE(run->IsFading());
    EXPECT_FLOAT_EQ(run->GetFadeRate(), 1.0f / 0.3f);
    EXPECT_EQ(run->GetAutoFadeLength(), 0.3f);
    // This mark is what turns Walk off at the end of its fade, as the last checks of the test
    // show.
    EXPECT_TRUE(walk->GetStopWhenFaded());
    // Half of the fade: 0.15 / 0.3 = 0.5, so both weights meet in the middle.
    Update(0.15);
    EXPECT_NEAR(run->GetWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(walk->GetWeight(), 0.5f, 1e-5f);
    // The total is now 0.35 seconds, past the fade's 0.3. The weights stop at exactly 1 and 0
    // instead of running over.
    Update(0.2);
    EXPECT_EQ(run->GetWeight(), 1.0f);
    EXPECT_FALSE(walk->GetEnabled());
    EXPECT_EQ(walk->GetWeight(), 0.0f);
}

TEST_F(AnimationComponentTest, AQueuedPlayStartsWhenItsLayerHasPlayedOut)
{
    NamedClip("Land", 1.0f, int32_t(WrapMode::PlayOnce));
    NamedClip("Jump", 1.0f, int32_t(WrapMode::PlayOnce));
    animation->Play("Land", PlayMode::StopSameLayer);
    // Queueing does not start the Jump state itself. It appends a clone of it as a third state,
    // disabled, and puts one entry in the queue.
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    ASSERT_EQ(animation->GetStateCount(), 3);
    AnimationState* clone = animation->GetStateAtIndex(2);
    EXPECT_EQ(clone->GetName(), "Jump - Queued Clone");
    EXPECT_EQ(clone->GetSourceName(), "Jump");
    EXPECT_TRUE(clone->IsQueuedClone());
    // The clone points to the same curve table as the state it was made from, so queueing does not
    // need a second one.
    EXPECT_EQ(clone->GetCurveTable(), animation->GetState("Jump")->GetCurveTable());
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    EXPECT_FALSE(clone->GetEnabled());
    // Land is at 0.6 of its 1.0 seconds, so the clone has to wait.
    Update(0.6);
    EXPECT_FALSE(clone->GetEnabled());
    // Land passes its end in this update: the clone starts in it.
    Update(0.6);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    // The state named Jump was not started; the clone answers to this name through its source
    // name.
    EXPECT_TRUE(animation->IsPlaying("Jump"));
    EXPECT_FALSE(animation->GetState("Land")->GetEnabled());
    // The clone has not yet reached the end of its one second, so it is still among the states.
    Update(0.6);
    EXPECT_EQ(animation->GetStateCount(), 3);
    // It goes in the update in which it stops.
    Update(0.6);
    EXPECT_EQ(animation->GetStateCount(), 2);
    EXPECT_FALSE(animation->IsPlaying("Jump"));
}

// A repeating state does not play out by itself, so a play queued behind it waits until that state
// is stopped by other means.
TEST_F(AnimationComponentTest, AQueuedPlayBehindARepeatingStateWaits)
{
    NamedClip("Idle", 1.0f, int32_t(WrapMode::Repeat));
    NamedClip("Jump", 1.0f, int32_t(WrapMode::PlayOnce));
    animation->Play("Idle", PlayMode::StopSameLayer);
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    // Ten updates of 0.5 make 5 seconds, five full rounds of Idle, and the queue still holds its
    // entry.
    for (int i = 0; i < 10; ++i)
        Update(0.5);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    EXPECT_FALSE(animation->IsPlaying("Jump"));
    animation->GetState("Idle")->Stop();
    // Stopping Idle does not start the clone by itself; the queue is looked at in the next update.
    Update(0.1);
    EXPECT_TRUE(animation->IsPlaying("Jump"));
    // Playing another state of the layer drops the queue and its clone.
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    // At this point one Jump clone is playing and a second one is queued behind it.
    animation->Play("Idle", PlayMode::StopSameLayer);
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    Update(0.1);
    // Both clones are gone after the update, the one that was playing and the one that was still
    // queued. Idle and Jump remain.
    EXPECT_EQ(animation->GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, PlayErrorsAndTheDefaultClip)
{
    AnimationClip& walk = NamedClip("Walk", 1.0f);
    ScopedLogCapture capture;
    // The result is true even for a name that has no state, so callers cannot tell from it whether
    // something started; the log message tells.
    EXPECT_TRUE(animation->Play("Fly", PlayMode::StopSameLayer));
    EXPECT_TRUE(Logged(capture,
                       "The animation state Fly could not be played because it couldn't be found!\nPlease "
                       "attach an animation clip with the name 'Fly' or call this function only for existing "
                       "animations."));
    // This state has a valid clip and name but was made outside the component. PlayState refuses
    // it because it is not one of the component's own states, in the queueing mode as well.
    AnimationState foreign;
    foreign.Init("Other", &walk, WrapMode::Repeat, false, 0.0);
    animation->PlayState(foreign, PlayMode::StopSameLayer);
    EXPECT_TRUE(Logged(capture,
                       "The animation state Other could not be played because it is not attached to the "
                       "animation component!"));
    animation->PlayState(foreign, PlayMode::QueueBehindLayer);
    EXPECT_EQ(animation->GetQueueLength(), 0u);

    // No default clip: false without a message; one that is not listed: false with the message.
    const size_t before = capture.Texts().size();
    EXPECT_FALSE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_EQ(capture.Texts().size(), before);
    // MakeClip, unlike NamedClip, does not add the clip to the component's list, which is what
    // this case needs.
    AnimationClip& unlisted = MakeClip(0.0f, 1.0f, {});
    animation->SetDefaultClip(&unlisted);
    EXPECT_FALSE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_TRUE(Logged(capture, "Default clip could not be found in attached animations list."));
    animation->SetDefaultClip(&walk);
    EXPECT_TRUE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_TRUE(animation->IsPlaying("Walk"));
}

// UpdateLegacyAnimations is called directly here, both as a frame pass and inside fixed steps.
// Which components it visits depends on where in the loop it runs and on the component's physics
// setting.
TEST_F(AnimationComponentTest, TheModuleUpdatesTheFrameListOrTheFixedStepList)
{
    NamedClip("Walk", 10.0f, int32_t(WrapMode::Repeat));
    animation->Play("Walk", PlayMode::StopSameLayer);
    AnimationState* walk = animation->GetState("Walk");
    Tick(0.5);
    UpdateLegacyAnimations();
    EXPECT_DOUBLE_EQ(walk->GetTime(), 0.5);
    // With m_AnimatePhysics the component sits in the fixed-step list: a frame pass leaves it alone.
    animation->SetAnimatePhysics(true);
    // Changing the setting moves the component between the lists; it does not drop out of them.
    EXPECT_TRUE(animation->IsInUpdateList());
    Tick(0.5);
    UpdateLegacyAnimations();
    // The time manager has moved by a full second, yet Walk still stands at 0.5, because the frame
    // pass did not visit it.
    EXPECT_DOUBLE_EQ(walk->GetTime(), 0.5);
    // Inside the fixed steps the hook takes the fixed-step list, with the fixed-step time.
    int steps = 0;
    // StepFixedTime returns true as long as another fixed step is due, so this loop catches up
    // with the time passed by the two ticks.
    while (GetTimeManager().StepFixedTime())
    {
        ++steps;
        UpdateLegacyAnimations();
        // The stamp equals the fixed time of this step, not the frame's time, which shows the
        // clock the component was updated with.
        EXPECT_EQ(walk->GetLastStamp(), GetTimeManager().GetFixedTime());
    }
    // Without a single step the check inside the loop would not run and would prove nothing.
    EXPECT_GT(steps, 0);
    EXPECT_GT(walk->GetTime(), 0.5);
    // Both slots hold the same function, so a change to it affects both places in the player loop.
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kLegacyAnimationUpdate], &UpdateLegacyAnimations);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kAnimationUpdate], &UpdateLegacyAnimations);
}

// Two components play the same clip, whose event at time 0 calls a handler. The handler runs in
// the middle of the pass over the list and takes the other component out of it, so the pass has to
// cope with a list that changes under it.
TEST_F(AnimationComponentTest, AComponentThatLeavesTheListDuringThePassIsNotVisited)
{
    GameObject* second = CreateGameObjectWithComponents("Second", "Transform", nullptr);
    // The second object gets a listener too, so a visit to its component would show up as a second
    // "Hit" in the calls.
    AddListener(*second);
    EngineString error;
    auto* other = static_cast<Animation*>(AddComponent(*second, ClassID::Animation, nullptr, &error));
    ASSERT_NE(other, nullptr);
    AnimationClip& clip = NamedClip("Walk", 1.0f, int32_t(WrapMode::Repeat), {{0.0f, "Hit"}});
    other->GetClipList().push_back(PPtr<AnimationClip>(&clip));
    animation->Play("Walk", PlayMode::StopSameLayer);
    other->Play("Walk", PlayMode::StopSameLayer);
    // The first component's handler disables the other component.
    Listened().action = [&](const std::string&) { other->SetEnabled(false); };
    Tick(0.5);
    UpdateLegacyAnimations();
    // One call, from the first component: the second was disabled before the pass reached it, so
    // its event did not fire.
    EXPECT_EQ(Listened().calls, std::vector<std::string>{"Hit"});
    const double otherTime = other->GetState("Walk")->GetTime();
    EXPECT_FALSE(other->IsInUpdateList());
    EXPECT_EQ(other->GetState("Walk")->GetTime(), otherTime);
    EXPECT_TRUE(animation->IsInUpdateList());
}

TEST_F(AnimationComponentTest, DeactivationStopsEveryStateUnlessTheCodeIs1)
{
    NamedClip("Walk", 1.0f, int32_t(WrapMode::Repeat));
    animation->Play("Walk", PlayMode::StopSameLayer);
    // With code 1 the states go on playing. The deactivation through the game object below stops
    // them.
    animation->Deactivate(1);
    EXPECT_TRUE(animation->IsPlaying());
    holder->SetActive(false);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->IsInUpdateList());
    holder->SetActive(true);
    // Activating the object links the component again, as it is still enabled.
    EXPECT_TRUE(animation->IsInUpdateList());
}

TEST_F(AnimationComponentTest, TheNetworkProviderStopsAtTheNumberOfStates)
{
    ASSERT_TRUE(IsRegisteredAsNetworkProvider());
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    NamedClip("Walk", 2.0f, int32_t(WrapMode::Repeat));
    NamedClip("Run", 2.0f, int32_t(WrapMode::Repeat));
    // The provider sees one record per state, by index: Walk is 0 and Run is 1.
    EXPECT_EQ(provider.GetStateCount(*animation), 2);
    animation->Play("Run", PlayMode::StopSameLayer);
    animation->GetState("Run")->SetTime(1.25f);
    // The value -7 marks a record as not written, since no state in this test has such a weight or
    // time.
    const AnimationStateForNetwork unset{true, -7.0f, -7.0f};
    AnimationStateForNetwork records[4] = {unset, unset, unset, unset};
    // Four records are asked for but there are two states. The provider fills the first two and
    // must leave the rest as they are.
    provider.GetStates(*animation, records, 4);
    EXPECT_FALSE(records[0].enabled);
    EXPECT_TRUE(records[1].enabled);
    EXPECT_EQ(records[1].weight, 1.0f);
    EXPECT_EQ(records[1].time, 1.25f);
    EXPECT_EQ(records[2].weight, -7.0f); // past the states: untouched
    // Five records arrive for two states. The first turns Walk on at weight 0.25 and time 0.5, the
    // second turns Run off, and the other three are dropped.
    const AnimationStateForNetwork incoming[5] = {
        {true, 0.25f, 0.5f}, {false, 0.0f, 0.0f}, {true, 1, 1}, {true, 1, 1}, {true, 1, 1}};
    provider.SetStates(*animation, incoming, 5);
    EXPECT_TRUE(animation->GetState("Walk")->GetEnabled());
    EXPECT_EQ(animation->GetState("Walk")->GetWeight(), 0.25f);
    EXPECT_EQ(animation->GetState("Walk")->GetTime(), 0.5);
    EXPECT_FALSE(animation->GetState("Run")->GetEnabled());
    // Surplus records do not create states.
    EXPECT_EQ(animation->GetStateCount(), 2);
}

namespace
{
// Looks up a native function by its full registered name, signature included, and wraps it with
// the type `Fn`. The compiler does not compare that type with the signature in the string, so the
// two must be kept in step by hand.
template <class Fn> vantor::InternalCall<Fn> AnimationCall(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    // A non-fatal check, because the fatal ones of GoogleTest need a function that returns void.
    // The name in the message tells which lookup failed.
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

using ObjectFn = ScriptingObjectPtr (*)(ScriptingObjectPtr);
// The member initializers look up the functions when an object of this type is made. For a fixture
// member that is during construction, before SetUp runs. Results that are true or false in the
// scripts come back as int32_t, so tests compare them with 0 and 1.
struct AnimationCalls
{
    vantor::InternalCall<void (*)(ScriptingObjectPtr)> sample = AnimationCall<void (*)(ScriptingObjectPtr)>(
        "KavraEngine.Animation::INTERNAL_CALL_Sample(KavraEngine.Animation)");
    vantor::InternalCall<int32_t (*)(ScriptingObjectPtr)> isPlaying =
        AnimationCall<int32_t (*)(ScriptingObjectPtr)>("KavraEngine.Animation::get_isPlaying()");
    vantor::InternalCall<int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr)> isPlayingName =
        AnimationCall<int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
            "KavraEngine.Animation::IsPlaying(System.String)");
    vantor::InternalCall<int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr, int32_t)> play =
        AnimationCall<int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr, int32_t)>(
            "KavraEngine.Animation::Play(System.String,KavraEngine.PlayMode)");
    vantor::InternalCall<void (*)(ScriptingObjectPtr, ScriptingStringPtr, float, int32_t)> crossFade =
        AnimationCall<void (*)(ScriptingObjectPtr, ScriptingStringPtr, float, int32_t)>(
            "KavraEngine.Animation::CrossFade(System.String,System.Single,KavraEngine.PlayMode)");
    vantor::InternalCall<int32_t (*)(ScriptingObjectPtr, int32_t)> playDefault =
        AnimationCall<int32_t (*)(ScriptingObjectPtr, int32_t)>(
            "KavraEngine.Animation::PlayDefaultAnimation(KavraEngine.PlayMode)");
    vantor::InternalCall<ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr)> getState =
        AnimationCall<ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
            "KavraEngine.Animation::GetState(System.String)");
    vantor::InternalCall<ScriptingObjectPtr (*)(ScriptingObjectPtr, int32_t)> getStateAt =
        AnimationCall<ScriptingObjectPtr (*)(ScriptingObjectPtr, int32_t)>(
            "KavraEngine.Animation::GetStateAtIndex(System.Int32)");
    vantor::InternalCall<int32_t (*)(ScriptingObjectPtr)> stateCount =
        AnimationCall<int32_t (*)(ScriptingObjectPtr)>("KavraEngine.Animation::GetStateCount()");
    vantor::InternalCall<float (*)(ScriptingObjectPtr)> getTime =
        AnimationCall<float (*)(ScriptingObjectPtr)>("KavraEngine.AnimationState::get_time()");
    vantor::InternalCall<void (*)(ScriptingObjectPtr, float)> setTime =
        AnimationCall<void (*)(ScriptingObjectPtr, float)>(
            "KavraEngine.AnimationState::set_time(System.Single)");
    vantor::InternalCall<void (*)(ScriptingObjectPtr, float)> setNormalizedTime =
        AnimationCall<void (*)(ScriptingObjectPtr, float)>(
            "KavraEngine.AnimationState::set_normalizedTime(System.Single)");
    vantor::InternalCall<float (*)(ScriptingObjectPtr)> getSpeed =
        AnimationCall<float (*)(ScriptingObjectPtr)>("KavraEngine.AnimationState::get_speed()");
    vantor::InternalCall<void (*)(ScriptingObjectPtr, float)> setSpeed =
        AnimationCall<void (*)(ScriptingObjectPtr, float)>(
            "KavraEngine.AnimationState::set_speed(System.Single)");
    vantor::InternalCall<float (*)(ScriptingObjectPtr)> getLength =
        AnimationCall<float (*)(ScriptingObjectPtr)>("KavraEngine.AnimationState::get_length()");
    vantor::InternalCall<void (*)(ScriptingObjectPtr, int32_t)> setLayer =
        AnimationCall<void (*)(ScriptingObjectPtr, int32_t)>(
            "KavraEngine.AnimationState::set_layer(System.Int32)");
    vantor::InternalCall<ObjectFn> getClip =
        AnimationCall<ObjectFn>("KavraEngine.AnimationState::get_clip()");
    vantor::InternalCall<ScriptingStringPtr (*)(ScriptingObjectPtr)> getName =
        AnimationCall<ScriptingStringPtr (*)(ScriptingObjectPtr)>("KavraEngine.AnimationState::get_name()");
    vantor::InternalCall<float (*)(ScriptingObjectPtr)> clipLength =
        AnimationCall<float (*)(ScriptingObjectPtr)>("KavraEngine.AnimationClip::get_length()");
};

class AnimationCallsTest : public AnimationComponentTest
{
protected:
    AnimationCalls calls;
};
} // namespace

TEST_F(AnimationCallsTest, TheComponentCallsByTheirRegisteredNames)
{
    AnimationClip& walk = NamedClip("Walk", 2.0f, int32_t(WrapMode::Repeat));
    NamedClip("Run", 1.0f, int32_t(WrapMode::Repeat));
    animation->SetDefaultClip(&walk);
    // The scripting calls take the wrapper of the component, not the native pointer.
    ScriptingObjectPtr self = ScriptingWrapperForObject(animation);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(calls.stateCount(self), 2);
    EXPECT_EQ(calls.isPlaying(self), 0);
    EXPECT_EQ(calls.playDefault(self, int32_t(PlayMode::StopAllLayers)), 1);
    EXPECT_EQ(calls.isPlayingName(self, ScriptingStringNew("Walk")), 1);
    {
        ScopedLogCapture capture;
        EXPECT_EQ(calls.play(self, ScriptingStringNew("Fly"), 0), 1); // always true
    }
    EXPECT_EQ(calls.play(self, ScriptingStringNew("Run"), 0), 1);
    EXPECT_EQ(calls.isPlaying(self), 1);
    // Playing Run stopped Walk, which the default clip had started.
    EXPECT_EQ(calls.isPlayingName(self, ScriptingStringNew("Walk")), 0);
    calls.crossFade(self, ScriptingStringNew("Walk"), 0.5f, 0);
    EXPECT_TRUE(animation->GetState("Walk")->IsFading());
    calls.sample(self);

    ScriptingObjectPtr state = calls.getState(self, ScriptingStringNew("Walk"));
    ASSERT_NE(state, nullptr);
    // Asking again for the same state gives the same wrapper, by name or by index, so scripts can
    // compare states by reference.
    EXPECT_EQ(calls.getState(self, ScriptingStringNew("Walk")), state);
    EXPECT_EQ(calls.getStateAt(self, 0), state);
    EXPECT_EQ(calls.getState(self, ScriptingStringNew("Fly")), nullptr);
    // These are the two indices just outside the valid range of 0 to 1.
    for (int32_t index : {-1, 2})
    {
        scriptingtest::Raised raised = scriptingtest::Catch([&] { calls.getStateAt(self, index); });
        EXPECT_EQ(raised.className, "KavraException") << index;
        EXPECT_EQ(raised.message, "Animation State out of bounds!") << index;
    }
    // Normalized time counts in clip lengths: 0.5 of Walk's 2 seconds is a time of 1.0.
    calls.setNormalizedTime(state, 0.5f);
    EXPECT_EQ(calls.getTime(state), 1.0f);
    calls.setTime(state, 0.25f);
    EXPECT_EQ(calls.getTime(state), 0.25f);
    calls.setSpeed(state, -2.0f);
    EXPECT_EQ(calls.getSpeed(state), -2.0f);
    EXPECT_EQ(calls.getLength(state), 2.0f);
    // The bits are cleared so that the check below sees just what the layer change sets: the sort
    // bit and no rebind.
    animation->GetState("Walk")->SetDirtyBits(0);
    calls.setLayer(state, 3);
    EXPECT_EQ(animation->GetState("Walk")->GetLayer(), 3);
    EXPECT_EQ(animation->GetState("Walk")->GetDirtyBits(), AnimationState::kDirtySort);
    EXPECT_EQ(ScriptingStringToUtf8(calls.getName(state)), "Walk");
    ScriptingObjectPtr clip = calls.getClip(state);
    EXPECT_EQ(clip, ScriptingWrapperForObject(&walk));
    EXPECT_EQ(calls.clipLength(clip), 2.0f);
}

TEST_F(AnimationCallsTest, NullAndDeadReceiversRaise)
{
    AnimationClip& walk = NamedClip("Walk", 1.0f);
    struct Row
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // The wrapper is taken while the clip is alive, because the last check needs one that has
    // outlived its clip.
    ScriptingObjectPtr clipWrapper = ScriptingWrapperForObject(&walk);
    // Calls on a state report "GetRef" as their message, which separates them from calls on the
    // component and the clip.
    const Row rows[] = {
        {"Play on null", [&] { calls.play(nullptr, ScriptingStringNew("Walk"), 0); }, ""},
        {"GetStateCount on null", [&] { calls.stateCount(nullptr); }, ""},
        {"get_time on null", [&] { calls.getTime(nullptr); }, "GetRef"},
        {"get_length of a null clip", [&] { calls.clipLength(nullptr); }, ""},
    };
    for (const Row& row : rows)
    {
        scriptingtest::Raised raised = scriptingtest::Catch(row.call);
        EXPECT_EQ(raised.className, "NullReferenceException") << row.name;
        EXPECT_EQ(raised.message, row.message) << row.name;
    }
    // A clip destroyed under its wrapper, and a state wrapper whose state is gone.
    ScriptingObjectPtr state =
        calls.getState(ScriptingWrapperForObject(animation), ScriptingStringNew("Walk"));
    ASSERT_NE(state, nullptr);
    // The states go with their component, but the script wrapper in `state` is still held here.
    // Using it must raise an exception instead of reading freed memory.
    DestroyObjectImmediateChecked(animation, true);
    // The component is gone, so the fixture's pointer to it is cleared.
    animation = nullptr;
    EXPECT_EQ(scriptingtest::Catch([&] { calls.getSpeed(state); }).message, "GetRef");
    DestroySingleObject(&walk);
    EXPECT_EQ(scriptingtest::Catch([&] { calls.clipLength(clipWrapper); }).className,
              "NullReferenceException");
}

TEST_F(AnimationComponentTest, WakingUpPlaysTheDefaultClipInTheAwakeModesThatAskForIt)
{
    AnimationClip& walk = NamedClip("Walk", 1.0f, int32_t(WrapMode::Repeat));
    animation->SetDefaultClip(&walk);
    struct Row
    {
        int awakeMode;
        bool playAutomatically;
        bool plays;
    };
    // The modes 0x1, 0x4 and 0x8 start the default clip and 0x2 does not. The last row shows that
    // a mode that would start it has no effect when automatic play is off.
    const Row rows[] = {
        {0x1, true, true}, {0x4, true, true}, {0x8, true, true}, {0x2, true, false}, {0x1, false, false}};
    for (const Row& row : rows)
    {
        // Stops what an earlier row started, so the result below comes from this row alone.
        animation->StopAll();
        animation->SetPlayAutomatically(row.playAutomatically);
        animation->OnAfterLoad(row.awakeMode);
        EXPECT_EQ(animation->IsPlaying("Walk"), row.plays) << row.awakeMode << " " << row.playAutomatically;
    }
    // Not on an inactive game object.
    animation->StopAll();
    animation->SetPlayAutomatically(true);
    holder->SetActive(false);
    // The same mode and setting as in the first row, so the inactive game object is the one
    // difference that keeps the clip from playing.
    animation->OnAfterLoad(0x1);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationComponentTest, CullingFollowsTheRenderersBelowTheGameObject)
{
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", "MeshRenderer", nullptr);
    ASSERT_NE(body, nullptr);
    // The renderer sits on a child object, not beside the component, so the component has to find
    // it in the hierarchy below.
    body->GetTransform().SetParent(&holder->GetTransform());
    // Components keep the order in which they were named at creation: the Transform is 0 and the
    // MeshRenderer 1.
    auto* renderer = static_cast<Renderer*>(body->GetComponentPtrAtIndex(1));
    animation->SetCullingType(int32_t(AnimationCullingType::WhileRendererVisible));
    NamedClip("Walk", 10.0f, int32_t(WrapMode::Repeat));
    animation->Play("Walk", PlayMode::StopSameLayer);
    AnimationState* walk = animation->GetState("Walk");
    EXPECT_EQ(animation->GetRendererCount(), 1u);
    EXPECT_FALSE(animation->IsVisible());
    // A playing state alone does not link the component in this culling mode; one of its renderers
    // has to be visible.
    EXPECT_FALSE(animation->IsInUpdateList());
    // Off screen: no updates.
    Tick(0.5);
    UpdateLegacyAnimations();
    EXPECT_EQ(walk->GetTime(), 0.0);
    // Becoming visible links the component and brings it up to date in the same frame.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsInUpdateList());
    // No pass has run since the renderer became visible. The change itself updated the component,
    // and Walk made up the 0.5 seconds it had missed.
    EXPECT_DOUBLE_EQ(walk->GetTime(), 0.5);
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsInUpdateList());
    // A destroyed renderer leaves the list.
    DestroyGameObjectHierarchy(*body);
    // The component must forget the renderer when it is destroyed, or its list would hold a
    // dangling pointer.
    EXPECT_EQ(animation->GetRendererCount(), 0u);
    EXPECT_FALSE(animation->IsVisible());
}

TEST_F(AnimationComponentTest, StatesSortByLayerThenByNameDescending)
{
    NamedClip("Alpha", 1.0f);
    NamedClip("Beta", 1.0f);
    NamedClip("Gamma", 1.0f);
    animation->GetState("Alpha")->SetLayer(1);
    animation->Play("Beta", PlayMode::StopAllLayers);
    // Setting the layer just marks the order as out of date; after this call the states are
    // sorted.
    animation->Sample();
    // Alpha comes first through its layer 1. Gamma and Beta share layer 0, where the later name
    // goes first.
    const char* const order[] = {"Alpha", "Gamma", "Beta"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(animation->GetStateAtIndex(i)->GetName(), order[i]) << i;
    EXPECT_EQ(animation->GetDirtyBits() & AnimationState::kDirtySort, 0);
}

// ComputeLayerWeights goes from the highest layer down. Each group of states takes its share of
// what the groups above have left, a group whose sum is above 1 is scaled down to it, and the
// results are scaled to add up to 1 unless nothing significant takes part.
TEST_F(AnimationComponentTest, LayerWeights)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    struct StateSpec
    {
        int32_t layer;
        float weight;
        // Whether the state has the curve whose weights are computed. One without it gets 0 and
        // takes nothing away from the layers below.
        bool takesPart;
    };
    struct Row
    {
        const char* name;
        std::vector<StateSpec> states; // in sorted order
        std::vector<float> expected;
    };
    // In the last row layer 2 takes 0.5, layer 1 takes half of the remaining 0.5, which is 0.25,
    // and layer 0 takes the last 0.25. In the row before it, separate groups would give 0.5 and
    // 0.25, scaled to about 0.67 and 0.33; one joint group gives 0.5 and 0.5.
    const Row rows[] = {
        {"layer 1 at weight 1 hides layer 0", {{1, 1.0f, true}, {0, 1.0f, true}}, {1.0f, 0.0f}},
        {"layer 1 at 0.4 leaves 0.6 to layer 0", {{1, 0.4f, true}, {0, 1.0f, true}}, {0.4f, 0.6f}},
        {"one state at 0.5 writes in full", {{0, 0.5f, true}}, {1.0f}},
        {"two at 1 share", {{0, 1.0f, true}, {0, 1.0f, true}}, {0.5f, 0.5f}},
        {"a state without the curve takes no part", {{1, 1.0f, false}, {0, 0.3f, true}}, {0.0f, 1.0f}},
        {"nothing significant", {{0, 0.00005f, true}}, {0.0f}},
        // The grouping compares with the state just before in the list: the layer-0 state after a
        // non-taking layer-0 state joins the layer-1 group.
        {"grouping by the previous state",
         {{1, 0.5f, true}, {0, 1.0f, false}, {0, 0.5f, true}},
         {0.5f, 0.0f, 0.5f}},
        {"three layers", {{2, 0.5f, true}, {1, 0.5f, true}, {0, 1.0f, true}}, {0.5f, 0.25f, 0.25f}},
    };
    for (const Row& row : rows)
    {
        // Owning the states through pointers keeps their addresses stable while the vector grows,
        // which the raw pointers in `states` depend on.
        std::vector<std::unique_ptr<AnimationState>> owned;
        std::vector<const AnimationState*> states;
        // A plain array, because std::vector<bool> packs its values and has no bool pointer to
        // hand to the function.
        std::unique_ptr<bool[]> takesPart(new bool[row.states.size()]);
        for (size_t i = 0; i < row.states.size(); ++i)
        {
            owned.push_back(std::make_unique<AnimationState>());
            owned.back()->Init("S", &clip, WrapMode::Repeat, false, 0.0);
            owned.back()->SetLayer(row.states[i].layer);
            owned.back()->SetWeightAsIs(row.states[i].weight);
            states.push_back(owned.back().get());
            takesPart[i] = row.states[i].takesPart;
        }
        // No expected weight is -1, so an entry that the function leaves unwritten fails the
        // comparison.
        std::vector<float> weights(states.size(), -1.0f);
        ComputeLayerWeights(states.data(), states.size(), takesPart.get(), weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], row.expected[i], 1e-6f) << row.name << " " << i;
    }
}
