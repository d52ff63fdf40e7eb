// The reward reveal's start on the scene its builder makes: what it does without a pending achievement or
// a key, the rewards whose object is missing (a warning, nothing granted, the intro still runs), the
// finish sphere of radius 0.8 and the item's pose with the camera aimed at them, and the test hooks.

#include <cmath>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Scenes/RewardRevealScene.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace rewardrevealtest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::Achievement;
using game::Reward;
using game::RewardRevealScreen;
using servicestest::S;
using vantor::Ref;

constexpr const char* kKey = "reveal_test";

Achievement* MakeAchievement(const char* key, Reward* reward)
{
    Ref<Reward> held(reward);
    Ref<Achievement> achievement(Achievement::New());
    achievement->key = S(key);
    achievement->text = S("Reveal test");
    achievement->reward = held;
    return achievement.Get();
}

size_t Lines(const ScopedLogCapture& log, const char* text)
{
    size_t count = 0;
    for (const std::string& line : log.Texts())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void ExpectNear(ke::Vector3 actual, ke::Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class RewardRevealTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        RewardRevealScreen::EnsureInitialized();
        RewardRevealScreen::PendingAchievements = Achievement::List::New();
        ke::RenderSettings::set_fogEndDistance(300.0f);
    }
    void TearDown() override
    {
        RewardRevealScreen::PendingAchievements = Achievement::List::New();
        game::EnvironmentMapState::defaultTexture = nullptr;
        game::EnvironmentMapState::currentTexture = nullptr;
        MenuWidgetTest::TearDown();
    }
    // The scene built and started on the pending list.
    RewardRevealScreen* Start(ScopedLogCapture& log)
    {
        Ref<RewardRevealScreen> screen(game::BuildRewardRevealScene(game::CodePrefabHooks()));
        log.Clear();
        screen->Start();
        return screen.Get();
    }
};

// A reward whose object is missing, or of a kind the game does not know: a warning, nothing granted or
// marked, and the intro runs (state 1) so that the tap still continues.
TEST_F(RewardRevealTest, AMissingRewardObjectGrantsNothingAndTheRevealRunsOn)
{
    struct Case
    {
        int kind;
        const char* line;
    };
    for (const Case& c :
         {Case{Reward::kCar, t::kRevealMissingCarLog}, Case{Reward::kBodyKit, t::kRevealMissingKitLog},
          Case{Reward::kBodyFinish, t::kRevealMissingFinishLog},
          Case{Reward::kRimFinish, t::kRevealMissingFinishLog},
          Case{Reward::kPicture, t::kRevealMissingItemLog}, Case{9, t::kRevealUnknownKindLog}})
    {
        Ref<Reward> reward(Reward::New());
        reward->kind = c.kind;
        if (c.kind == Reward::kPicture)
            reward->pictureName = S("Items/NotThere");
        RewardRevealScreen::PendingAchievements->Add(MakeAchievement(kKey, reward.Get()));
        ScopedLogCapture log;
        RewardRevealScreen* screen = Start(log);
        EXPECT_EQ(Lines(log, c.line), 1u) << c.kind;
        EXPECT_FALSE(game::PlayerProfile::IsAchievementAwarded(S(kKey))) << c.kind;
        EXPECT_EQ(game::PlayerAccount::GetOwnedItems()->Count(), 0) << c.kind;
        EXPECT_EQ(screen->state, RewardRevealScreen::kStateIntro) << c.kind;
        EXPECT_FALSE(screen->itemStage->get_activeSelf()) << c.kind;
    }
}

// A body finish: owned and awarded, shown on a sphere at (0, 0.83, 0), the item stage on and the camera
// aimed at it with its offsets. Where the resources lack the sphere's mesh and the finish's material (as
// here) each is one error line, not a failed reveal.
TEST_F(RewardRevealTest, AFinishIsGrantedAndShownOnTheSphere)
{
    Ref<game::BodyFinishOption> finish(game::BodyFinishOption::CreateFinish2());
    RewardRevealScreen::PendingAchievements->Add(MakeAchievement(kKey, Reward::BodyFinish(finish.Get())));
    ScopedLogCapture log;
    RewardRevealScreen* screen = Start(log);
    EXPECT_TRUE(game::PlayerProfile::HasFinish(finish->GetKey()));
    EXPECT_TRUE(game::PlayerProfile::IsAchievementAwarded(S(kKey)));
    EXPECT_TRUE(screen->itemStage->get_activeSelf());
    EXPECT_FALSE(screen->carStage->get_activeSelf());
    ASSERT_NE(screen->shownObject.Get(), nullptr);
    Ref<ke::Transform> pose(Ref<ke::GameObject>(screen->shownObject)->get_transform());
    ExpectNear(pose->get_position(), ke::Vector3{0.0f, 0.83f, 0.0f}, "position");
    Ref<game::LookAtCamera> camera(screen->revealCamera);
    EXPECT_EQ(camera->target.Get(), pose.Get());
    ExpectNear(camera->positionOffset, ke::Vector3{0.0f, 1.0f, 0.0f}, "position offset");
    ExpectNear(camera->rotationOffset, ke::Vector3{1.0f, 0.0f, 0.0f}, "rotation offset");
    EXPECT_EQ(Lines(log, t::kRevealDisplayFailedLog), 2u) << log.All();
    EXPECT_EQ(screen->state, RewardRevealScreen::kStateIntro);
}

// The sphere's shape: every vertex on its normal at the radius, whatever the vertex was.
TEST_F(RewardRevealTest, TheSphereShapePutsEveryVertexOnItsNormalAtTheRadius)
{
    Ref<ke::Mesh> mesh(vantor::New<ke::Mesh>());
    mesh->Construct();
    const ke::Vector3 normals[] = {
        {0.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-3.0f, 0.0f, 4.0f}, {0.0f, 0.0f, -0.5f}};
    Ref<vantor::ArrayOf<ke::Vector3>> vertexArray(vantor::ArrayOf<ke::Vector3>::New(4));
    Ref<vantor::ArrayOf<ke::Vector3>> normalArray(vantor::ArrayOf<ke::Vector3>::New(4));
    for (int32_t i = 0; i < 4; ++i)
    {
        (*vertexArray)[i] = ke::Vector3{0.5f * float(i), 0.25f, -1.0f};
        (*normalArray)[i] = normals[i];
    }
    mesh->set_vertices(vertexArray.Get());
    mesh->set_normals(normalArray.Get());
    RewardRevealScreen::ReshapeToSphere(mesh.Get(), RewardRevealScreen::kSphereRadius);
    Ref<vantor::ArrayOf<ke::Vector3>> shaped(
        vantor::Cast<vantor::ArrayOf<ke::Vector3>>(mesh->get_vertices()));
    ASSERT_EQ(shaped->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ke::Vector3 n = normals[i];
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        ExpectNear((*shaped)[i], ke::Vector3{n.x / length * 0.8f, n.y / length * 0.8f, n.z / length * 0.8f},
                   "vertex");
    }
}

// An item: its prefab at (0, 1.2, 0), turned (90, 0, 0), scaled (0.2, 1, 0.2), the camera turned (2, 0, 0)
// more; nothing is granted or marked.
TEST_F(RewardRevealTest, AnItemIsShownFromItsPrefabAndNothingIsGranted)
{
    ::GameObject& prefab = MakeObject("Trophy");
    AddResource("Items/Trophy", prefab);
    Ref<Reward> reward(Reward::New());
    reward->kind = Reward::kPicture;
    reward->pictureName = S("Items/Trophy");
    RewardRevealScreen::PendingAchievements->Add(MakeAchievement(kKey, reward.Get()));
    ScopedLogCapture log;
    RewardRevealScreen* screen = Start(log);
    ASSERT_NE(screen->shownObject.Get(), nullptr);
    Ref<ke::Transform> pose(Ref<ke::GameObject>(screen->shownObject)->get_transform());
    ExpectNear(pose->get_position(), ke::Vector3{0.0f, 1.2f, 0.0f}, "position");
    ExpectNear(pose->GetEulerAngles(), ke::Vector3{90.0f, 0.0f, 0.0f}, "angles");
    ExpectNear(pose->get_localScale(), ke::Vector3{0.2f, 1.0f, 0.2f}, "scale");
    EXPECT_EQ(screen->revealCamera->target.Get(), pose.Get());
    ExpectNear(screen->revealCamera->rotationOffset, ke::Vector3{2.0f, 0.0f, 0.0f}, "rotation offset");
    EXPECT_TRUE(screen->itemStage->get_activeSelf());
    EXPECT_FALSE(game::PlayerProfile::IsAchievementAwarded(S(kKey)));
}

// The hooks append one achievement each, of the fixed key and title, mode and variant 0, with a reward of
// their kind and its object.
TEST_F(RewardRevealTest, TestHooksAppendOneRewardOfEachKind)
{
    RewardRevealScreen::PushTestCar();
    RewardRevealScreen::PushTestBodyKit();
    RewardRevealScreen::PushTestBodyFinish();
    RewardRevealScreen::PushTestRimFinish();
    Ref<Achievement::List> pending(RewardRevealScreen::PendingAchievements);
    ASSERT_EQ(pending->Count(), 4);
    const int kinds[] = {Reward::kCar, Reward::kBodyKit, Reward::kBodyFinish, Reward::kRimFinish};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<Achievement> achievement(pending->At(i));
        EXPECT_EQ(servicestest::Utf8(achievement->GetKey()), t::kRevealTestKey);
        EXPECT_EQ(servicestest::Utf8(achievement->GetText()), t::kRevealTestTitle);
        EXPECT_EQ(achievement->GetModeId(), 0);
        EXPECT_EQ(achievement->GetVariantId(), 0);
        Ref<Reward> reward(achievement->GetReward());
        EXPECT_EQ(reward->GetKind(), kinds[i]);
    }
    EXPECT_NE(pending->At(0)->GetReward()->car.Get(), nullptr);
    EXPECT_NE(pending->At(1)->GetReward()->bodyKit.Get(), nullptr);
    EXPECT_NE(pending->At(2)->GetReward()->bodyFinish.Get(), nullptr);
    EXPECT_NE(pending->At(3)->GetReward()->rimFinish.Get(), nullptr);
}
} // namespace
} // namespace rewardrevealtest
