// The legacy Animation component: states built from its clip list, play, cross-fade and queue, the
// update lists of the module and the network provider, over clips made by the clip writer.

#include <algorithm>
#include <limits>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/LegacyAnimationModule.h"
#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"

namespace
{
using animationtest::Listened;

class AnimationComponentTest : public animationtest::AnimationEventTest
{
protected:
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
        for (int i = 0; i < 3; ++i)
        {
            clock.AdvanceSeconds(0.01);
            GetTimeManager().Update();
        }
        now = GetTimeManager().GetCurTime();
    }
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Animation>(&Animation::InitializeClass, nullptr, &Animation::CleanupClass);
    }

    AnimationClip& NamedClip(const char* name, float length, int32_t wrapMode = 0,
                             std::vector<EventSpec> events = {})
    {
        AnimationClip& clip = MakeClip(0.0f, length, std::move(events));
        clip.SetName(name);
        clip.SetWrapMode(wrapMode);
        animation->GetClipList().push_back(PPtr<AnimationClip>(&clip));
        return clip;
    }
    // One frame of dt seconds: the time manager moves on and the component is updated with its time.
    void Update(double dt)
    {
        Tick(dt);
        animation->UpdateAnimation(now);
    }
    void Tick(double dt)
    {
        clock.AdvanceSeconds(dt);
        GetTimeManager().Update();
        now = GetTimeManager().GetCurTime();
    }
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
    animation->SetCullingType(3);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(*animation, bytes, kTransferNone));
    auto* read = static_cast<Animation*>(Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromByteArray(*read, bytes, kTransferNone));
    EXPECT_EQ(read->GetDefaultClip().GetInstanceID(), walk.GetInstanceID());
    ASSERT_EQ(read->GetClipList().size(), 1u);
    EXPECT_EQ(read->GetWrapMode(), 2);
    EXPECT_FALSE(read->GetPlayAutomatically());
    EXPECT_TRUE(read->GetAnimatePhysics());
    EXPECT_EQ(read->GetCullingType(), 1);

    TypeTreeNode tree;
    GenerateTypeTree(*animation, tree, kTransferNone);
    EXPECT_EQ(tree.m_Version, 3);
    const char* const names[] = {"m_Animation", "m_Animations", "m_WrapMode", "m_PlayAutomatically",
                                 "m_AnimatePhysics", "m_CullingType"};
    auto child = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                              [](const TypeTreeNode& node) { return node.m_Name == "m_Animation"; });
    for (const char* name : names)
    {
        ASSERT_NE(child, tree.m_Children.end()) << name;
        EXPECT_EQ(child->m_Name, name);
        ++child;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Animation")->m_MetaFlag & kMetaManagerSettings, kMetaManagerSettings);
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "m_AnimatePhysics")->m_MetaFlag & kMetaAlignBytes, 0u);
    DestroySingleObject(read);
}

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
    ASSERT_EQ(animation->GetStateCount(), 3);
    EXPECT_TRUE(Logged(capture, "The AnimationClip 'Skeletal' used by the Animation component 'Runner' must be "
                                "marked as Legacy."));
    EXPECT_EQ(animation->GetStateAtIndex(0)->GetWrapMode(), WrapMode::PlayOnce);
    EXPECT_EQ(animation->GetStateAtIndex(1)->GetWrapMode(), WrapMode::Repeat); // the component's mode
    // A clip listed twice has two states; the name finds the first.
    EXPECT_EQ(animation->GetState("Run"), animation->GetStateAtIndex(1));
    EXPECT_EQ(animation->GetStateAtIndex(2)->GetClip(), &run);
    EXPECT_EQ(animation->GetState("Ru"), nullptr);
    EXPECT_EQ(animation->GetStateAtIndex(3), nullptr);
    EXPECT_EQ(animation->GetStateAtIndex(-1), nullptr);
    EXPECT_TRUE(animation->IsInUpdateList());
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
    walk->SetEnabled(true);
    walk->SetWeight(0.5f, false);
    run->SetWeight(0.2f, false);
    animation->Play("Run", PlayMode::StopSameLayer);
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
    animation->CrossFade("Run", 0.3f, PlayMode::StopSameLayer);
    EXPECT_TRUE(run->IsFading());
    EXPECT_FLOAT_EQ(run->GetFadeRate(), 1.0f / 0.3f);
    EXPECT_EQ(run->GetAutoFadeLength(), 0.3f);
    EXPECT_TRUE(walk->GetStopWhenFaded());
    Update(0.15);
    EXPECT_NEAR(run->GetWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(walk->GetWeight(), 0.5f, 1e-5f);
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
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    ASSERT_EQ(animation->GetStateCount(), 3);
    AnimationState* clone = animation->GetStateAtIndex(2);
    EXPECT_EQ(clone->GetName(), "Jump - Queued Clone");
    EXPECT_EQ(clone->GetSourceName(), "Jump");
    EXPECT_TRUE(clone->IsQueuedClone());
    EXPECT_EQ(clone->GetCurveTable(), animation->GetState("Jump")->GetCurveTable());
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    EXPECT_FALSE(clone->GetEnabled());
    Update(0.6);
    EXPECT_FALSE(clone->GetEnabled());
    // Land passes its end in this update: the clone starts in it.
    Update(0.6);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    EXPECT_TRUE(animation->IsPlaying("Jump"));
    EXPECT_FALSE(animation->GetState("Land")->GetEnabled());
    Update(0.6);
    EXPECT_EQ(animation->GetStateCount(), 3);
    // It goes in the update in which it stops.
    Update(0.6);
    EXPECT_EQ(animation->GetStateCount(), 2);
    EXPECT_FALSE(animation->IsPlaying("Jump"));
}

TEST_F(AnimationComponentTest, AQueuedPlayBehindARepeatingStateWaits)
{
    NamedClip("Idle", 1.0f, int32_t(WrapMode::Repeat));
    NamedClip("Jump", 1.0f, int32_t(WrapMode::PlayOnce));
    animation->Play("Idle", PlayMode::StopSameLayer);
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    for (int i = 0; i < 10; ++i)
        Update(0.5);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    EXPECT_FALSE(animation->IsPlaying("Jump"));
    animation->GetState("Idle")->Stop();
    Update(0.1);
    EXPECT_TRUE(animation->IsPlaying("Jump"));
    // Playing another state of the layer drops the queue and its clone.
    animation->Play("Jump", PlayMode::QueueBehindLayer);
    animation->Play("Idle", PlayMode::StopSameLayer);
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    Update(0.1);
    EXPECT_EQ(animation->GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, PlayErrorsAndTheDefaultClip)
{
    AnimationClip& walk = NamedClip("Walk", 1.0f);
    ScopedLogCapture capture;
    EXPECT_TRUE(animation->Play("Fly", PlayMode::StopSameLayer));
    EXPECT_TRUE(Logged(capture, "The animation state Fly could not be played because it couldn't be found!\nPlease "
                                "attach an animation clip with the name 'Fly' or call this function only for existing "
                                "animations."));
    AnimationState foreign;
    foreign.Init("Other", &walk, WrapMode::Repeat, false, 0.0);
    animation->PlayState(foreign, PlayMode::StopSameLayer);
    EXPECT_TRUE(Logged(capture, "The animation state Other could not be played because it is not attached to the "
                                "animation component!"));
    animation->PlayState(foreign, PlayMode::QueueBehindLayer);
    EXPECT_EQ(animation->GetQueueLength(), 0u);

    // No default clip: false without a message; one that is not listed: false with the message.
    const size_t before = capture.Texts().size();
    EXPECT_FALSE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_EQ(capture.Texts().size(), before);
    AnimationClip& unlisted = MakeClip(0.0f, 1.0f, {});
    animation->SetDefaultClip(&unlisted);
    EXPECT_FALSE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_TRUE(Logged(capture, "Default clip could not be found in attached animations list."));
    animation->SetDefaultClip(&walk);
    EXPECT_TRUE(animation->PlayDefaultAnimation(PlayMode::StopAllLayers));
    EXPECT_TRUE(animation->IsPlaying("Walk"));
}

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
    EXPECT_TRUE(animation->IsInUpdateList());
    Tick(0.5);
    UpdateLegacyAnimations();
    EXPECT_DOUBLE_EQ(walk->GetTime(), 0.5);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kLegacyAnimationUpdate], &UpdateLegacyAnimations);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kAnimationUpdate], &UpdateLegacyAnimations);
}

TEST_F(AnimationComponentTest, AComponentThatLeavesTheListDuringThePassIsNotVisited)
{
    GameObject* second = CreateGameObjectWithComponents("Second", "Transform", nullptr);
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
    animation->Deactivate(1);
    EXPECT_TRUE(animation->IsPlaying());
    holder->SetActive(false);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->IsInUpdateList());
    holder->SetActive(true);
    EXPECT_TRUE(animation->IsInUpdateList());
}

TEST_F(AnimationComponentTest, TheNetworkProviderStopsAtTheNumberOfStates)
{
    ASSERT_TRUE(IsRegisteredAsNetworkProvider());
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    NamedClip("Walk", 2.0f, int32_t(WrapMode::Repeat));
    NamedClip("Run", 2.0f, int32_t(WrapMode::Repeat));
    EXPECT_EQ(provider.GetStateCount(*animation), 2);
    animation->Play("Run", PlayMode::StopSameLayer);
    animation->GetState("Run")->SetTime(1.25f);
    const AnimationStateForNetwork unset{true, -7.0f, -7.0f};
    AnimationStateForNetwork records[4] = {unset, unset, unset, unset};
    provider.GetStates(*animation, records, 4);
    EXPECT_FALSE(records[0].enabled);
    EXPECT_TRUE(records[1].enabled);
    EXPECT_EQ(records[1].weight, 1.0f);
    EXPECT_EQ(records[1].time, 1.25f);
    EXPECT_EQ(records[2].weight, -7.0f); // past the states: untouched
    const AnimationStateForNetwork incoming[5] = {{true, 0.25f, 0.5f}, {false, 0.0f, 0.0f}, {true, 1, 1}, {true, 1, 1},
                                                  {true, 1, 1}};
    provider.SetStates(*animation, incoming, 5);
    EXPECT_TRUE(animation->GetState("Walk")->GetEnabled());
    EXPECT_EQ(animation->GetState("Walk")->GetWeight(), 0.25f);
    EXPECT_EQ(animation->GetState("Walk")->GetTime(), 0.5);
    EXPECT_FALSE(animation->GetState("Run")->GetEnabled());
    EXPECT_EQ(animation->GetStateCount(), 2);
}
