// The game mode select screen on profile fixtures written with the game's own profile code: the counts,
// completions and locks of the rows, the card completion's half-even mean, the reward icons and their short
// slot list, the badge that ignores taps, the mode-1 versus mode-2 class rules and the remembered indices.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace modeselecttest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::ModeCard;
using game::ModeSelectScreen;
using game::ModeVariantRow;
using game::PlayerProfile;
using vantor::Ref;

// Builds the mode select list from prefabs made in code and reads its cards and rows back through
// the transform tree. Tests that need medals write them to the profile first and build the list
// after that, then compare the texts, locks and delegates the rows ended up with. Taps are made by
// calling the handlers directly, and their effect is read from the statics of the race controller
// and the track select screen. Those statics outlive a test, so the fixture resets them both
// before and after.
vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}
std::string Utf8(vantor::ManagedString* text)
{
    // A null string gets a text of its own, so a label that was not filled fails its comparison
    // with a readable value.
    if (text == nullptr)
        return "(null)";
    // The result becomes a std::string before the buffer goes out of scope, so callers may keep
    // it.
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof buffer);
}
// The text of a count against its total: Sep(6, 8) is "6", the separator, "8". Starting from
// std::to_string makes the additions string concatenation.
std::string Sep(int n, int m)
{
    return std::to_string(n) + t::kCountSeparator + std::to_string(m);
}

::GameObject& Native(ke::GameObject* object)
{
    // Reads the engine object behind a managed wrapper. There is no null check, so the wrapper
    // must still have its native object.
    return *static_cast<::GameObject*>(object->cachedPtr);
}

// Shared fixture: fresh profile, card and badge prefabs in the resources, and helpers that find a
// card or row by position.
class ModeSelectTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // Both indices are static and are asserted on later, so they start from a known 0 whatever
        // ran before.
        ModeSelectScreen::lastCardIndex = 0;
        game::TrackSelectScreen::lastTrackIndex = 0;
        // These two prefabs are the same for the whole fixture. The row prefab is left to the
        // tests, because its number of reward slots is a parameter.
        AddResource(t::kModeCardPrefab, Native(game::BuildModeCardPrefab(game::CodePrefabHooks())));
        AddResource(t::kClassBadgePrefab, Native(game::BuildClassBadgePrefab(game::CodePrefabHooks())));
    }
    void TearDown() override
    {
        // Reset before the base class tears down, so that no chosen mode, variant or remembered
        // position leaks into the next test.
        game::RaceController::gameMode = 0;
        game::RaceController::modeVariant = 0;
        ModeSelectScreen::lastCardIndex = 0;
        game::TrackSelectScreen::lastTrackIndex = 0;
        MenuWidgetTest::TearDown();
    }

    // The screen on its grid, the list built (rows with `slots` reward slots).
    ModeSelectScreen* Build(int slots = 4)
    {
        // Registered before BuildModeList, which makes the rows from it.
        AddResource(t::kModeVariantRowPrefab, Native(game::BuildModeVariantRowPrefab(game::CodePrefabHooks(), slots)));
        ::GameObject& host = MakeObject("Modes");
        ModeSelectScreen* screen = AddBehaviour<ModeSelectScreen>(host);
        ::GameObject& gridObject = MakeObject("Grid");
        screen->modeGrid = AddBehaviour<uikit::UIGrid>(gridObject);
        // Called directly and without running a frame, so tests using this helper depend neither
        // on Start nor on its delay.
        screen->BuildModeList();
        return screen;
    }
    static ModeCard* Card(ModeSelectScreen* screen, int index)
    {
        // Zero-based, in the grid's own order: index 0 is the card of mode 1.
        Ref<ke::Transform> child(screen->modeGrid->GetChild(index));
        return Ref<ke::GameObject>(child->GetGameObject())->GetComponent<ModeCard>();
    }
    static ModeVariantRow* Row(ModeSelectScreen* screen, int card, int row)
    {
        Ref<ke::Transform> cardTransform(screen->modeGrid->GetChild(card));
        // The rows are the last three children of a card, so they are counted from the end. With 5
        // children, row 0 is child 2 and row 2 is child 4. This holds just for cards that have
        // three variant rows, such as cards 0 and 1.
        Ref<ke::Transform> rowTransform(cardTransform->GetChild(cardTransform->get_childCount() - 3 + row));
        return Ref<ke::GameObject>(rowTransform->GetGameObject())->GetComponent<ModeVariantRow>();
    }
    // Marks a medal (and the lower ones, as a race result does) on track `track` of mode m, variant v.
    static void Medal(int mode, int variant, const char* track, const char* best)
    {
        // Mode and variant are looked up by number because the profile files medals under their
        // keys, not their numbers.
        Ref<game::GameModeVariant> found(game::GameMode::FindVariant(mode, variant));
        Ref<game::GameMode> m(game::GameMode::FindById(mode));
        // The wanted medal is compared by content. Silver is also true for gold, so gold writes
        // three entries, silver two and bronze one.
        const bool gold = std::string(best) == t::kGoldKey;
        const bool silver = gold || std::string(best) == t::kSilverKey;
        for (const char* key : {t::kGoldKey, t::kSilverKey, t::kBronzeKey})
        {
            // Comparing pointers is enough here, as key is taken from these same constants in the
            // loop above.
            if ((key == t::kGoldKey && !gold) || (key == t::kSilverKey && !silver))
                continue;
            // Every entry goes under the first race option, so a track adds at most one medal of
            // each colour per variant.
            PlayerProfile::SetMedal(m->GetKey(), found->GetKey(), S(track), S(t::kRaceOptionNames[0]), S(key));
        }
    }
};

// With an empty record, the first two cards must show zeros throughout, and a row is open just
// where its variant asks for no medals.
TEST_F(ModeSelectTest, NoMedalsShowZeroCountsAndOnlyTheZeroNeedVariantUnlocked)
{
    ModeSelectScreen* screen = Build();
    ASSERT_EQ(screen->modeGrid->GetChildList()->Count(), 4);
    // Cards 2 and 3 are left out: they have no variant rows to read and are tested on their own.
    for (int card = 0; card < 2; ++card)
    {
        EXPECT_EQ(Utf8(Card(screen, card)->GetCompletion()), std::string("0") + t::kPercentSuffix);
        for (int r = 0; r < 3; ++r)
        {
            ModeVariantRow* row = Row(screen, card, r);
            ASSERT_NE(row, nullptr) << card << r;
            // Loop positions count from 0, mode and variant numbers from 1, so card 1, row 2 is
            // mode 2, variant 3.
            EXPECT_EQ(row->modeId, card + 1);
            EXPECT_EQ(row->variantId, r + 1);
            // The total is 4 because a variant has four tracks and each can give one medal of a
            // colour.
            EXPECT_EQ(Utf8(row->GetGoldCount()), Sep(0, 4));
            EXPECT_EQ(Utf8(row->GetSilverCount()), Sep(0, 4));
            EXPECT_EQ(Utf8(row->GetBronzeCount()), Sep(0, 4));
            EXPECT_EQ(Utf8(row->GetCompletion()), std::string("0") + t::kPercentSuffix);
            EXPECT_FLOAT_EQ(row->progressBar->bar->GetValue(), 0.0f);
            // Variant 1 needs nothing; 2 and 3 are locked with their needs shown against zero.
            EXPECT_EQ(row->lockObject->get_activeSelf(), r > 0) << card << r;
            // The locked-click delegate is set on locked rows alone, so an open row must have
            // none.
            EXPECT_EQ(row->onLockedClick.Get() != nullptr, r > 0);
            const vantor::Ref<ke::Transform> rowPose(Ref<ke::GameObject>(row->GetGameObject())->get_transform());
            EXPECT_FLOAT_EQ(rowPose->get_localPosition().x, -205.0f);
            // Rows are 128 units apart going down: y is 130, 2 and -126 for rows 0, 1 and 2.
            EXPECT_FLOAT_EQ(rowPose->get_localPosition().y, 130.0f - 128.0f * r);
        }
        // The need is shown as held against needed: variant 2 asks for 8 bronze, variant 3 for 14
        // gold.
        EXPECT_EQ(Utf8(Row(screen, card, 1)->GetBronzeNeed()), Sep(0, 8));
        EXPECT_EQ(Utf8(Row(screen, card, 2)->GetGoldNeed()), Sep(0, 14));
        EXPECT_EQ(Row(screen, card, 2)->GetAllowedClasses()->Count(), 3);
        // Cards of modes with variants start nothing themselves.
        EXPECT_EQ(Card(screen, card)->onClick.Get(), nullptr);
    }
}

// A gold track counts as 3 marks, since the lower medals are held too, and four tracks give 12
// marks per variant. The percentages below follow from that.
TEST_F(ModeSelectTest, CountsCompletionsAndTheCappedRequirementTexts)
{
    // Mode 1 variant 1: gold on two of the four tracks -> 6 marks -> 50.
    Medal(1, 1, "a", t::kGoldKey);
    // Two gold tracks: 2 x 3 = 6 of 12 marks.
    Medal(1, 1, "b", t::kGoldKey);
    // Mode 2 variant 1: 4 marks -> 33; variant 2: 6 marks -> 50 (card: 83 / 3 = 27.67 -> 28).
    Medal(2, 1, "a", t::kGoldKey);
    // A bronze adds a single mark to the 3 of track "a": 4 of 12 is 33.3, shown as 33.
    Medal(2, 1, "b", t::kBronzeKey);
    Medal(2, 2, "a", t::kGoldKey);
    Medal(2, 2, "b", t::kGoldKey);
    // Totals over the record: gold 5, silver 5, bronze 6 -> variant 2 (8, 4, 3) is locked by bronze only.
    ModeSelectScreen* screen = Build();
    // One gold track counts in the silver and bronze columns as well, so all three read 2 of 4
    // here.
    ModeVariantRow* row = Row(screen, 0, 0);
    EXPECT_EQ(Utf8(row->GetGoldCount()), Sep(2, 4));
    EXPECT_EQ(Utf8(row->GetSilverCount()), Sep(2, 4));
    EXPECT_EQ(Utf8(row->GetBronzeCount()), Sep(2, 4));
    EXPECT_EQ(Utf8(row->GetCompletion()), std::string("50") + t::kPercentSuffix);
    EXPECT_FLOAT_EQ(row->progressBar->bar->GetValue(), 0.5f);
    EXPECT_EQ(Utf8(Row(screen, 1, 0)->GetCompletion()), std::string("33") + t::kPercentSuffix);
    // The mean runs over three variants, including the two without medals: (50 + 0 + 0) / 3 =
    // 16.67, shown as 17.
    EXPECT_EQ(Utf8(Card(screen, 0)->GetCompletion()), std::string("17") + t::kPercentSuffix); // 50/3
    EXPECT_EQ(Utf8(Card(screen, 1)->GetCompletion()), std::string("28") + t::kPercentSuffix);
    ModeVariantRow* locked = Row(screen, 0, 1);
    EXPECT_TRUE(locked->lockObject->get_activeSelf());
    // This row belongs to mode 1, which holds just 2 bronze itself. The 6 shows that needs are
    // measured against the medals of both modes: 2 + 2 + 2.
    EXPECT_EQ(Utf8(locked->GetBronzeNeed()), Sep(6, 8));
    EXPECT_EQ(Utf8(locked->GetSilverNeed()), Sep(4, 4)); // 5 held, capped at the need
    // Gold is held 5 times against a need of 3, so the text stops at 3 as silver does at 4.
    EXPECT_EQ(Utf8(locked->GetGoldNeed()), Sep(3, 3));
}

// Two cards without variant rows: the third carries a badge and must not react, the fourth starts
// its mode directly.
TEST_F(ModeSelectTest, BadgedModeIgnoresTapsAndModeFourStartsFromItsCard)
{
    ModeSelectScreen* screen = Build();
    ModeCard* third = Card(screen, 2);
    ModeCard* fourth = Card(screen, 3);
    EXPECT_TRUE(third->IsBadgeShown());
    EXPECT_FALSE(fourth->IsBadgeShown());
    // A value other than 3, so that a tap wrongly let through would show as a changed mode.
    game::RaceController::gameMode = 1;
    third->OnClick();
    EXPECT_EQ(game::RaceController::gameMode, 1);
    // Mode 4: no completion label; variant 0; the remembered track index stays.
    EXPECT_FALSE(Ref<ke::GameObject>(fourth->completionLabel->GetGameObject())->get_activeSelf());
    // Both statics get non-zero values first, so that "kept" and "reset to 0" can be told apart
    // after the tap.
    game::TrackSelectScreen::lastTrackIndex = 3;
    game::RaceController::modeVariant = 2;
    fourth->OnClick();
    EXPECT_EQ(game::RaceController::gameMode, 4);
    EXPECT_EQ(game::RaceController::modeVariant, 0);
    // The mode went from 1 to 4 and the index still stays, unlike a variant row's play button,
    // which resets it when the mode changes.
    EXPECT_EQ(game::TrackSelectScreen::lastTrackIndex, 3);
}

// Goes through the real start of the screen, so it sets things up itself instead of using Build,
// which would fill the list at once.
TEST_F(ModeSelectTest, StartBuildsTheListATenthOfASecondLater)
{
    AddResource(t::kModeVariantRowPrefab, Native(game::BuildModeVariantRowPrefab(game::CodePrefabHooks(), 4)));
    Ref<game::HeaderBar> header(game::MenuBarPrefabs::BuildHeaderBar());
    Ref<game::SideMenuBar> side(game::MenuBarPrefabs::BuildSideMenuBar());
    ::GameObject& host = MakeObject("Modes");
    ModeSelectScreen* screen = AddBehaviour<ModeSelectScreen>(host);
    // Assigned before the first frame runs, as Start and the delayed build work on the grid.
    screen->modeGrid = AddBehaviour<uikit::UIGrid>(MakeObject("Grid"));
    RunFrame(); // Start
    // Start has run by now but the delay has not passed, so the grid must still be empty. Eight
    // more frames take it past the delay.
    EXPECT_EQ(screen->modeGrid->GetChildList()->Count(), 0);
    RunFrames(8);
    EXPECT_EQ(screen->modeGrid->GetChildList()->Count(), 4);
}

// The index starts at 0 from SetUp, so the 2 can come from the centring call alone.
TEST_F(ModeSelectTest, CentringRemembersTheCardForTheNextVisit)
{
    ModeSelectScreen* screen = Build();
    Ref<ke::Transform> third(screen->modeGrid->GetChild(2));
    screen->OnCardCentred(Ref<ke::GameObject>(third->GetGameObject()).Get());
    EXPECT_EQ(ModeSelectScreen::lastCardIndex, 2);
    // A null object, meaning no card is centred, must leave the remembered index as it was.
    screen->OnCardCentred(nullptr);
    EXPECT_EQ(ModeSelectScreen::lastCardIndex, 2);
}

TEST_F(ModeSelectTest, VariantChoiceWritesTheRaceSettingsAndResetsTheTrackOnAModeChange)
{
    ModeSelectScreen* screen = Build();
    // A row whose classes admit every class, so that only the settings are tested here.
    ModeVariantRow* row = Row(screen, 1, 0);
    // Classes 0 to 6 are put in the list so that whichever class the selected car has is admitted.
    Ref<game::CarClass::List> all(game::CarClass::List::New());
    for (int32_t c = 0; c < 7; ++c) // the classes' numbers
    {
        Ref<game::CarClass> carClass(game::CarClass::New());
        carClass->SetIndex(c);
        all->Add(carClass);
    }
    row->allowedClasses = all.Get();
    // Any car will do, so the first of the roster is taken. It must be both owned and selected,
    // because the play button checks the class of the selected car.
    Ref<game::GarageCar> car(
        game::ContentDatabase::CreateGarageCar(game::ContentDatabase::GetRoster()->At(0)->GetName()));
    game::PlayerAccount::AddOwnedItem(car.Get());
    game::PlayerAccount::SetSelectedCar(car.Get());
    struct Case
    {
        int currentMode;
        int remembered;
        int expectedTrack;
    };
    // The row belongs to mode 2. Coming from mode 2 the remembered track 3 is kept; coming from
    // mode 1 the mode changes and the track goes back to 0.
    for (const Case& c : {Case{2, 3, 3}, Case{1, 3, 0}})
    {
        game::RaceController::gameMode = c.currentMode;
        game::TrackSelectScreen::lastTrackIndex = c.remembered;
        row->OnPlayClick();
        EXPECT_EQ(game::RaceController::gameMode, 2);
        EXPECT_EQ(game::RaceController::modeVariant, 1);
        EXPECT_EQ(game::TrackSelectScreen::lastTrackIndex, c.expectedTrack) << c.currentMode;
    }
    // A class outside the row's list: the message, and the settings stay, in either mode.
    for (int card : {0, 1})
    {
        ModeVariantRow* refusing = Row(screen, card, 0);
        // An empty list admits no class, so the selected car is refused whatever it is.
        refusing->allowedClasses = game::CarClass::List::New();
        // Mode 3 belongs to neither row and track 2 is not the reset value, so a write by either
        // row would be noticed.
        game::RaceController::gameMode = 3;
        game::TrackSelectScreen::lastTrackIndex = 2;
        refusing->OnPlayClick();
        EXPECT_EQ(game::RaceController::gameMode, 3) << card;
        EXPECT_EQ(game::TrackSelectScreen::lastTrackIndex, 2) << card;
    }
}

// Works on a bare row with two slots, without a screen, so the third icon is the first that finds
// no slot.
TEST_F(ModeSelectTest, RewardIconsFollowTheKindTableAndAShortSlotListLogsOnce)
{
    Ref<ke::GameObject> prefab(game::BuildModeVariantRowPrefab(game::CodePrefabHooks(), 2));
    Ref<ModeVariantRow> row(prefab->GetComponent<ModeVariantRow>());
    row->AddRewardIcon(game::Reward::kSoftCurrency, false);
    row->AddRewardIcon(game::Reward::kCar, true);
    Ref<game::RewardIconSlot> soft(Ref<ModeVariantRow::SlotList>(row->rewardSlots)->At(0));
    Ref<game::RewardIconSlot> carSlot(Ref<ModeVariantRow::SlotList>(row->rewardSlots)->At(1));
    // Text or picture, not both: soft currency shows its label and hides the sprite, a car does
    // the opposite.
    EXPECT_TRUE(Ref<ke::GameObject>(soft->GetGameObject())->get_activeSelf());
    EXPECT_EQ(Utf8(soft->label->GetText()), t::kRewardSoftText);
    EXPECT_FALSE(Ref<ke::GameObject>(soft->sprite->GetGameObject())->get_activeSelf());
    EXPECT_EQ(Utf8(carSlot->sprite->GetSpriteName()), t::kRewardCarSprite);
    EXPECT_FALSE(Ref<ke::GameObject>(carSlot->label->GetGameObject())->get_activeSelf());
    // Capturing starts after the two icons that fit, so the line counted below comes from the
    // third call.
    ScopedLogCapture log;
    row->AddRewardIcon(game::Reward::kHardCurrency, false);
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(t::kRewardSlotsShortLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    // The icon without a slot must not move the counter past the end of the list.
    EXPECT_EQ(row->usedRewardSlots, 2);
}
} // namespace
} // namespace modeselecttest
