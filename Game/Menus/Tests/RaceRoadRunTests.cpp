// The race road in runs of the player, by taps on the scenes as their builders make them: the mode select
// scene's variant row to the track select scene's request, its race button to the race scene's request;
// the unlock of a track through the currency popups (soft, hard and a shortfall); and the reward reveal
// through the navigator's detour (the fog's timing, taps before and after 7 s, two pending achievements,
// a currency reward on its popup, a car reward stored before anything shows and the music at 4 s).

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/Career.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Scenes/ModeSelectScene.h"
#include "Game/Menus/Scenes/RewardRevealScene.h"
#include "Game/Menus/Scenes/TrackSelectScene.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"

namespace raceroadruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::SceneId;
using game::SceneNavigator;
using servicestest::S;
using uikittest::JourneyRow;
using vantor::Ref;

constexpr const char* kPlayPath = "UI Root/ModeSelect/Modes/Grid/ModeCard(Clone)/VariantRow(Clone)/Play";
constexpr const char* kCardsPath = "UI Root/TrackSelect/Cards";

::GameObject* Native(ke::GameObject* object)
{
    return static_cast<::GameObject*>(object->cachedPtr);
}

std::string NameOf(SceneId scene)
{
    return t::kSceneNames[static_cast<int>(scene)];
}

// The statics a run leaves behind, cleared before and after each test.
void ResetRoadStatics()
{
    game::RaceController::gameMode = 0;
    game::RaceController::modeVariant = 0;
    game::RaceController::careerEvent = nullptr;
    game::TrackSelectScreen::lastTrackIndex = 0;
    game::ModeSelectScreen::lastCardIndex = 0;
    game::GameGlobals::CurrentTrack = nullptr;
    SceneNavigator::EnsureInitialized();
    SceneNavigator::Current = nullptr;
    SceneNavigator::HasCurrentScene = false;
    SceneNavigator::HasPendingScene = false;
    game::RewardRevealScreen::EnsureInitialized();
    game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
    game::EnvironmentMapState::defaultTexture = nullptr;
    game::EnvironmentMapState::currentTexture = nullptr;
    // The last offer's completion holds the screen and its card.
    game::CurrencyPurchase::s_OnBought = nullptr;
    game::CurrencyPurchase::s_ItemName = nullptr;
}

class RaceRoadRun : public menustest::MenuRunTest
{
protected:
    RaceRoadRun()
    {
        prefabs = {
            {t::kModeCardPrefab, [](const menustest::PopupRigHooks& h)
             { return Native(game::BuildModeCardPrefab(PrefabHooksOf(h))); }},
            {t::kModeVariantRowPrefab, [](const menustest::PopupRigHooks& h)
             { return Native(game::BuildModeVariantRowPrefab(PrefabHooksOf(h), 4)); }},
            {t::kClassBadgePrefab, [](const menustest::PopupRigHooks& h)
             { return Native(game::BuildClassBadgePrefab(PrefabHooksOf(h))); }},
            {t::kTrackCardPrefab, [](const menustest::PopupRigHooks& h)
             { return Native(game::BuildTrackCardPrefab(PrefabHooksOf(h))); }},
            {t::kPageDotPrefab, [](const menustest::PopupRigHooks& h)
             { return Native(game::BuildPageDotPrefab(PrefabHooksOf(h))); }},
        };
    }
    void TearDown() override
    {
        ResetRoadStatics();
        MenuRunTest::TearDown();
    }

    // A fresh profile that saves, the race road's statics cleared.
    static void FreshRun()
    {
        ResetRoadStatics();
        ke::PlayerPrefs::DeleteAll();
        menustest::ResetProfile();
        game::PlayerProfile::Load();
        game::GameGlobals::SavingEnabled = true;
    }
    // A stock car whose class the variant admits, owned and selected.
    static void SelectCarFor(int mode, int variant)
    {
        Ref<game::GameModeVariant> found(game::GameMode::FindVariant(mode, variant));
        Ref<game::CarClass::List> allowed(found->GetCarClasses());
        Ref<game::CarEntry::List> roster(game::ContentDatabase::GetRoster());
        for (int32_t i = 0; i < roster->Count(); ++i)
        {
            Ref<game::GarageCar> car(game::ContentDatabase::CreateGarageCar(roster->At(i)->GetName()));
            Ref<game::CarClass> carClass(car->GetCarClass());
            for (int32_t c = 0; c < allowed->Count(); ++c)
                if (allowed->At(c)->GetIndex() == carClass->GetIndex())
                {
                    game::PlayerAccount::AddOwnedItem(car.Get());
                    game::PlayerAccount::SetSelectedCar(car.Get());
                    return;
                }
        }
        ADD_FAILURE() << "no roster car for mode " << mode << " variant " << variant;
    }
    // The track cards named "Card <i>" in carousel order, so that a tap finds each one.
    static void NameCards()
    {
        ::Transform& cards = Find(kCardsPath)->GetTransform();
        for (size_t i = 0; i < cards.GetChildrenCount(); ++i)
            cards.GetChild(i).GetGameObject().SetName(("Card " + std::to_string(i)).c_str());
    }
    static std::vector<std::string> Requests(const shelltest::RunResult& result)
    {
        return SceneRequests(result);
    }

    // The stored profile document's text from the member's key on ("" without the member).
    static std::string StoredFrom(const char* member)
    {
        const std::string text = servicestest::Utf8(ke::PlayerPrefs::GetString(S(t::kProfileKey), S("")));
        const size_t at = text.find(std::string("\"") + member + "\"");
        return at == std::string::npos ? "" : text.substr(at);
    }
    // The sound manager's music players, each looping two empty clips (the run's sound manager has none).
    static void GiveMusicPlayers()
    {
        Ref<game::SoundManager> sound(game::SoundManager::GetInstance());
        Ref<ke::GameObject> holder(sound->GetGameObject());
        for (Ref<game::MusicLoopPlayer>* slot :
             {&sound->MusicPlayer1, &sound->MusicPlayer3, &sound->MusicPlayer4, &sound->MusicPlayer5,
              &sound->MusicPlayer6})
        {
            Ref<game::MusicLoopPlayer> player(static_cast<game::MusicLoopPlayer*>(
                SceneHooks().addBehaviour(holder.Get(), vantor::ClassOf<game::MusicLoopPlayer>())));
            player->bpm = 120.0f;
            player->beatsPerSegment = 4;
            player->clips = game::MusicLoopPlayer::ClipArray::New(2);
            *slot = player;
        }
    }

    static std::string CardPath(int index, const char* part = nullptr)
    {
        std::string path = std::string(kCardsPath) + "/Card " + std::to_string(index);
        return part != nullptr ? path + "/" + part : path;
    }
};

// Mode select: a tap on the first variant row of the first mode writes the race settings and asks for the
// track select scene; built there, the race button of the centred track asks for the race scene, with the
// career event cleared and the centred track current.
TEST_F(RaceRoadRun, FromModeSelectByTapsToTheRaceRequest)
{
    Ref<game::CareerEvent> event;
    std::vector<JourneyRow> rows = {
        {30,
         {},
         []
         {
             ::GameObject* grid = Find("UI Root/ModeSelect/Modes/Grid");
             ASSERT_NE(grid, nullptr);
             EXPECT_EQ(grid->GetTransform().GetChildrenCount(), 4u);
             EXPECT_TRUE(IsActive(kPlayPath));
         }},
        {45, [this] { Tap(0, kPlayPath); }, {}},
        {48,
         {},
         []
         {
             EXPECT_EQ(game::RaceController::gameMode, 1);
             EXPECT_EQ(game::RaceController::modeVariant, 1);
         }},
        {90,
         [this, &event]
         {
             EXPECT_TRUE(SceneNavigator::HasCurrentScene);
             EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Showroom);
             DestroyGameObjectHierarchy(*Find("UI Root/ModeSelect"));
             event = vantor::New<game::CareerEvent>();
             game::RaceController::careerEvent = event.Get();
             game::BuildTrackSelectScene(SceneHooks());
         },
         {}},
        {130,
         [this]
         {
             ::GameObject* cards = Find(kCardsPath);
             ASSERT_NE(cards, nullptr);
             EXPECT_EQ(cards->GetTransform().GetChildrenCount(), 4u);
             Ref<game::TrackDefinition::List> four(game::TrackDefinition::GetTracksForModes1And2());
             ASSERT_NE(game::GameGlobals::CurrentTrack.Get(), nullptr);
             EXPECT_EQ(servicestest::Utf8(game::GameGlobals::CurrentTrack->GetId()),
                       servicestest::Utf8(four->At(0)->GetId()));
             NameCards();
             Tap(0, CardPath(0, t::kTrackRaceButtonName));
         },
         {}},
        {134, {}, [] { EXPECT_EQ(game::RaceController::careerEvent.Get(), nullptr); }},
        {180,
         {},
         []
         {
             EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Race);
             EXPECT_EQ(game::RaceController::gameMode, 1);
         }},
    };
    const shelltest::RunResult result = RunMenuJourney(
        [this]
        {
            FreshRun();
            SelectCarFor(1, 1);
            game::BuildModeSelectScene(SceneHooks());
        },
        rows, 181);
    EXPECT_EQ(Requests(result), (std::vector<std::string>{NameOf(SceneId::Showroom), NameOf(SceneId::Race)}));
    event = nullptr;
}

// A tap on the centred locked card offers its track; the currency chosen in the popup pays when the
// balance holds, after the confirmation, and unlocks the card; a shortfall shows the not-enough notice and
// leaves everything as it was.
TEST_F(RaceRoadRun, TrackUnlockThroughThePurchasePopups)
{
    struct Case
    {
        const char* currencyButton;
        int soft;
        int hard;
        bool bought;
    };
    // The shipped tracks are all free: the centred one is given unlock prices once the cards are built,
    // and its card shows the lock again, as a priced track's card is built.
    constexpr int locked = 2;
    constexpr int softPrice = 2500;
    constexpr int hardPrice = 25;
    game::TrackSelectScreen* screen = nullptr;
    std::string trackId;
    for (const Case& c : {Case{"Amounts/AmountPrimary", softPrice + 10, 0, true},
                          Case{"Amounts/AmountSecondary", 0, hardPrice + 3, true},
                          Case{"Amounts/AmountPrimary", softPrice - 1, hardPrice + 3, false}})
    {
        SCOPED_TRACE(std::string(c.currencyButton) + " " + std::to_string(c.soft));
        std::vector<JourneyRow> rows = {
            {20,
             [&screen, &trackId]
             {
                 NameCards();
                 Ref<game::TrackDefinition> track(screen->tracks->At(locked));
                 track->SetSoftUnlockPrice(softPrice);
                 track->SetHardUnlockPrice(hardPrice);
                 trackId = servicestest::Utf8(track->GetId());
                 Ref<game::TrackCard> card(
                     Ref<ke::GameObject>(
                         Ref<ke::Transform>(screen->cardContainer->GetChild(locked))->GetGameObject())
                         ->GetComponent<game::TrackCard>());
                 for (ke::Component* part : {static_cast<ke::Component*>(card->lockOverlayA.Get()),
                                             static_cast<ke::Component*>(card->lockOverlayB.Get()),
                                             static_cast<ke::Component*>(card->priceLabel.Get())})
                     Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->SetActive(true);
             },
             {}},
            {40, [this] { Tap(0, CardPath(locked)); }, {}},
            {100, [this, &c] { TapPopup(c.currencyButton); },
             []
             {
                 ASSERT_TRUE(menustest::ProbePopup().shown);
                 EXPECT_TRUE(IsActive(PopupPath("Amounts")));
             }},
            {170,
             [this, &c]
             {
                 if (c.bought)
                     TapPopup("PrimaryButton");
             },
             [&c]
             {
                 const menustest::VisiblePopup popup = menustest::ProbePopup();
                 ASSERT_TRUE(popup.shown);
                 // The confirmation has two buttons, the notice one.
                 EXPECT_EQ(popup.buttons.size(), c.bought ? 2u : 1u);
             }},
            {240,
             {},
             [&c, &trackId]
             {
                 EXPECT_EQ(game::PlayerProfile::IsTrackMarked(S(trackId.c_str())), c.bought);
                 EXPECT_EQ(IsActive(CardPath(locked, "LockA")), !c.bought);
                 EXPECT_EQ(IsActive(CardPath(locked, "Price")), !c.bought);
                 const bool soft = std::string(c.currencyButton) == "Amounts/AmountPrimary";
                 const std::pair<int, int> expected{c.soft - (c.bought && soft ? softPrice : 0),
                                                    c.hard - (c.bought && !soft ? hardPrice : 0)};
                 EXPECT_EQ(Balances(), expected);
                 // The unlock is in the stored profile at once.
                 EXPECT_EQ(StoredFrom(t::kProfileRecordMembers[4]).find(trackId) != std::string::npos,
                           c.bought);
             }},
        };
        const shelltest::RunResult result = RunMenuJourney(
            [&c, &screen]
            {
                FreshRun();
                game::RaceController::gameMode = 1;
                game::RaceController::modeVariant = 1;
                game::TrackSelectScreen::lastTrackIndex = locked;
                game::PlayerAccount::SetSoftCurrency(c.soft);
                game::PlayerAccount::SetHardCurrency(c.hard);
                screen = game::BuildTrackSelectScene(SceneHooks());
            },
            rows, 241);
        EXPECT_TRUE(Requests(result).empty());
    }
    screen = nullptr; // the collector scans the stack: no stale pointer keeps the screen alive
}

// Two pending achievements through the detour: a body finish revealed under the fog (7 at the start, 7.5
// after the 5 s intro, 91.5 after the 2 s of labels), a tap at 6.9 s ignored and one at 7.1 s reloading the
// scene; the second, a soft-currency reward, pays at once, leaves the fog and continues from its popup to
// the destination stashed by the detour.
TEST_F(RaceRoadRun, TwoPendingAchievementsThroughTheDetour)
{
    constexpr int kStart =
        4; // the frame of the reveal's start (the scene is built after the detour's request)
    auto at = [](float seconds) { return kStart + int(seconds * 60.0f + 0.5f); };
    std::vector<float> fog; // from the start's frame on
    int softBefore = 0;
    std::vector<JourneyRow> rows = {
        {2,
         [&softBefore]
         {
             GiveMusicPlayers();
             softBefore = Balances().first;
             Ref<game::Achievement> finish(game::Achievement::New());
             finish->key = S("reveal_finish");
             finish->text = S("Finish reward");
             finish->reward = game::Reward::BodyFinish(game::BodyFinishOption::CreateFinish3());
             Ref<game::Achievement> soft(game::Achievement::New());
             soft->key = S("reveal_soft");
             soft->text = S("Soft reward");
             soft->reward = game::Reward::SoftCurrency(750);
             game::RewardRevealScreen::PendingAchievements->Add(finish);
             game::RewardRevealScreen::PendingAchievements->Add(soft);
             // A scene change while achievements wait: the detour stashes the destination.
             Ref<SceneNavigator>(SceneNavigator::New())->LoadScene(SceneId::Results);
             EXPECT_TRUE(SceneNavigator::HasPendingScene);
         },
         {}},
        {kStart - 1, [this] { game::BuildRewardRevealScene(SceneHooks()); }, {}},
        {kStart + 1,
         {},
         []
         {
             // Granted at the start: the finish owned, the achievement awarded, one left pending.
             EXPECT_TRUE(game::PlayerProfile::HasFinish(game::BodyFinishOption::CreateFinish3()->GetKey()));
             EXPECT_TRUE(game::PlayerProfile::IsAchievementAwarded(S("reveal_finish")));
             EXPECT_EQ(game::RewardRevealScreen::PendingAchievements->Count(), 1);
             EXPECT_FALSE(IsActive("UI Root/RevealLabels/TapPrompt"));
         }},
        {at(6.9f) - 1, [this] { Tap(0, "UI Root/RevealLabels/Achievement"); }, {}},
        {at(6.9f) + 2, {}, [] { EXPECT_FALSE(IsActive("UI Root/RevealLabels/TapPrompt")); }},
        {at(7.0f) + 5,
         {},
         []
         {
             EXPECT_TRUE(IsActive("UI Root/RevealLabels/TapPrompt"));
             EXPECT_EQ(Label("UI Root/RevealLabels/Achievement"), "Finish reward");
         }},
        {at(7.1f) - 1, [this] { Tap(0, "UI Root/RevealLabels/Achievement"); }, {}},
        // The fade out, then the scene again: built anew for the second achievement.
        {at(7.1f) + 45,
         [this]
         {
             DestroyGameObjectHierarchy(*Find("RewardReveal"));
             DestroyGameObjectHierarchy(*Find("UI Root/RevealLabels"));
             game::BuildRewardRevealScene(SceneHooks());
         },
         {}},
        {at(7.1f) + 47,
         {},
         [&fog, &softBefore]
         {
             EXPECT_EQ(Balances().first, softBefore + 750);
             EXPECT_TRUE(game::PlayerProfile::IsAchievementAwarded(S("reveal_soft")));
             EXPECT_EQ(game::RewardRevealScreen::PendingAchievements->Count(), 0);
             EXPECT_FLOAT_EQ(ke::RenderSettings::get_fogEndDistance(), fog.back());
         }},
        {at(7.1f) + 110, [this] { TapPopup("SingleButton"); }, {}},
        {at(7.1f) + 170,
         {},
         []
         {
             EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Results);
             EXPECT_FALSE(SceneNavigator::HasPendingScene);
         }},
    };
    for (int frame = kStart + 1; frame <= at(7.0f) + 10; ++frame)
        rows.push_back({frame, {}, [&fog] { fog.push_back(ke::RenderSettings::get_fogEndDistance()); }});
    const shelltest::RunResult result = RunMenuJourney([] { FreshRun(); }, rows, at(7.1f) + 171);
    ASSERT_FALSE(fog.empty());
    // Nearly fogged in at the start; the slow intro ends at 7.5 (the last value before the fast opening);
    // the labels' 2 s end at 91.5, where the fog stays while the tap is awaited.
    EXPECT_NEAR(fog.front(), 7.0f, 0.01f);
    size_t introEnd = 0; // the sample at 5 s: the last one of the slow intro
    while (introEnd + 1 < fog.size() && fog[introEnd + 1] < 8.0f)
        ++introEnd;
    EXPECT_NEAR(fog[introEnd], 7.5f, 0.01f);
    // 7 s: 2 s of labels after the intro.
    ASSERT_LT(introEnd + 120, fog.size());
    EXPECT_NEAR(fog[introEnd + 120], 91.5f, 0.01f);
    // The detour, the reload for the second achievement, then the stashed destination.
    EXPECT_EQ(Requests(result),
              (std::vector<std::string>{NameOf(SceneId::Achievements), NameOf(SceneId::Achievements),
                                        NameOf(SceneId::Results)}));
}

// A car reward: the car is owned and the achievement awarded in the stored profile from the start, the
// reward music starts 4 s in; a reward whose car is missing grants nothing and the tap still continues.
TEST_F(RaceRoadRun, CarRewardStoredAtOnceAndMusicAtFourSeconds)
{
    constexpr int kStart = 3;
    std::string stored;
    int musicBefore = -1;
    int musicAfter = -1;
    std::vector<JourneyRow> rows = {
        {2,
         [this]
         {
             GiveMusicPlayers();
             game::RewardRevealScreen::PushTestCar();
             Ref<game::Achievement> missing(game::Achievement::New());
             missing->key = S("reveal_missing_car");
             missing->text = S("Missing car");
             missing->reward = game::Reward::New();
             missing->reward->kind = game::Reward::kCar;
             game::RewardRevealScreen::PendingAchievements->Add(missing);
             game::BuildRewardRevealScene(SceneHooks());
         },
         {}},
        {kStart + 1,
         {},
         [&stored]
         {
             stored = servicestest::Utf8(ke::PlayerPrefs::GetString(S(t::kProfileKey), S("")));
             EXPECT_EQ(game::PlayerAccount::GetOwnedItems()->Count(), 1);
         }},
        {kStart + 238,
         {},
         [&musicBefore] { musicBefore = game::SoundManager::GetInstance()->CurrentMusicTrack; }},
        {kStart + 242,
         {},
         [&musicAfter] { musicAfter = game::SoundManager::GetInstance()->CurrentMusicTrack; }},
        {kStart + 430, [this] { Tap(0, "UI Root/RevealLabels/Achievement"); }, {}},
        {kStart + 480,
         []
         {
             DestroyGameObjectHierarchy(*Find("RewardReveal"));
             DestroyGameObjectHierarchy(*Find("UI Root/RevealLabels"));
         },
         {}},
        {kStart + 481, [this] { game::BuildRewardRevealScene(SceneHooks()); }, {}},
        {kStart + 483,
         {},
         []
         {
             EXPECT_FALSE(game::PlayerProfile::IsAchievementAwarded(S("reveal_missing_car")));
             EXPECT_EQ(game::PlayerAccount::GetOwnedItems()->Count(), 1);
         }},
        {kStart + 482 + 430, [this] { Tap(0, "UI Root/RevealLabels/Achievement"); }, {}},
    };
    const shelltest::RunResult result = RunMenuJourney([] { FreshRun(); }, rows, kStart + 482 + 480);
    EXPECT_NE(stored.find(t::kRevealTestKey), std::string::npos) << stored;
    Ref<game::GarageCar> starter(
        game::ContentDatabase::CreateGarageCarForModel(game::CarInfo::CreateCar14()));
    EXPECT_NE(stored.find(servicestest::Utf8(starter->GetModelName())), std::string::npos) << stored;
    EXPECT_NE(musicBefore, game::RewardRevealScreen::kRewardMusicTrack);
    EXPECT_EQ(musicAfter, game::RewardRevealScreen::kRewardMusicTrack);
    EXPECT_EQ(CountOfText(result.log, t::kRevealMissingCarLog), 1u) << result.log;
    // The reload for the second achievement; nothing pending after the second tap: the main scene, as no
    // destination was stashed.
    EXPECT_EQ(Requests(result),
              (std::vector<std::string>{NameOf(SceneId::Achievements), NameOf(SceneId::MainMenu)}));
}
// Nothing to reveal (no achievement pending, or one without a key): one warning and the main scene asked
// for, nothing granted and the fog as it was.
TEST_F(RaceRoadRun, WithNothingToRevealTheSceneGoesToTheMainScene)
{
    for (const bool emptyKey : {false, true})
    {
        int softBefore = 0;
        std::vector<JourneyRow> rows = {
            {2,
             [emptyKey, &softBefore]
             {
                 softBefore = Balances().first;
                 ke::RenderSettings::set_fogEndDistance(300.0f);
                 if (emptyKey)
                 {
                     Ref<game::Achievement> keyless(game::Achievement::New());
                     keyless->key = S("");
                     keyless->reward = game::Reward::SoftCurrency(500);
                     game::RewardRevealScreen::PendingAchievements->Add(keyless);
                 }
                 game::BuildRewardRevealScene(SceneHooks());
             },
             {}},
            {60,
             {},
             [&softBefore]
             {
                 EXPECT_EQ(game::RewardRevealScreen::PendingAchievements->Count(), 0);
                 EXPECT_EQ(Balances().first, softBefore);
                 EXPECT_FLOAT_EQ(ke::RenderSettings::get_fogEndDistance(), 300.0f);
             }},
        };
        const shelltest::RunResult result = RunMenuJourney([] { FreshRun(); }, rows, 61);
        EXPECT_EQ(CountOfText(result.log, emptyKey ? t::kRevealEmptyKeyLog : t::kRevealNothingPendingLog), 1u)
            << result.log;
        EXPECT_EQ(Requests(result), std::vector<std::string>{NameOf(SceneId::MainMenu)}) << emptyKey;
    }
}
} // namespace
} // namespace raceroadruntest
