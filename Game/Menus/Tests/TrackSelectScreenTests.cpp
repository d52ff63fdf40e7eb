// The track select carousel on the game's own track lists and profile: the cards per game mode, the medal
// kept (gold tested last), the targets hidden for variant 0, the lock overlay, the purchase of the centred
// track from a tap on another card, the race button while gliding and the remembered index.

#include <cctype>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Career.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Game/Race/RaceController.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace trackselecttest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::PlayerProfile;
using game::TrackCard;
using game::TrackSelectScreen;
using vantor::Ref;

// A null string gets a text of its own, so a comparison can tell it from an empty label. The
// result becomes a std::string before the local buffer goes away.
std::string Text(vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof buffer);
}
// Reads the object's own switch and not its state in the hierarchy, so an inactive parent does not
// affect the answer.
bool Active(ke::Component* part)
{
    return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
}

// Builds the screen directly from components and the real card prefab, without the scene around
// it. The mode, the current track and the remembered index are statics, so they are set going in
// and put back going out.
class TrackSelectTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        game::GameGlobals::CurrentTrack = nullptr;
        TrackSelectScreen::lastTrackIndex = 0;
        Ref<ke::GameObject> prefab(game::BuildTrackCardPrefab(game::CodePrefabHooks()));
        // The resource table takes the native object, which is reached through the managed
        // wrapper's cached pointer.
        AddResource(t::kTrackCardPrefab, *static_cast<::GameObject*>(prefab->cachedPtr));
    }
    void TearDown() override
    {
        // Done even for tests that never changed the mode, because Build writes these statics
        // before each list.
        game::RaceController::gameMode = 0;
        game::RaceController::modeVariant = 0;
        TrackSelectScreen::lastTrackIndex = 0;
        game::GameGlobals::CurrentTrack = nullptr;
        MenuWidgetTest::TearDown();
    }

    // The mode and variant are set first because BuildTrackList picks its tracks and targets by
    // them. Each call makes new objects, so a test can build several screens in turn; the earlier
    // ones stay in the scene.
    TrackSelectScreen* Build(int mode, int variant)
    {
        game::RaceController::gameMode = mode;
        game::RaceController::modeVariant = variant;
        ::GameObject& host = MakeObject("Tracks");
        TrackSelectScreen* screen = AddBehaviour<TrackSelectScreen>(host);
        ::GameObject& holder = MakeObject("Cards");
        screen->carousel = AddBehaviour<game::SwipeCarousel>(holder);
        // The cards become children of the carousel's own object, so the card at a given child
        // index is the carousel's item of that index.
        screen->cardContainer = screen->carousel->GetTransform();
        screen->BuildTrackList();
        return screen;
    }
    // Finds a card by its place under the container, which follows the order of the track list.
    // The index must be below the child count.
    static TrackCard* Card(TrackSelectScreen* screen, int index)
    {
        Ref<ke::Transform> child(Ref<ke::Transform>(screen->cardContainer)->GetChild(index));
        return Ref<ke::GameObject>(child->GetGameObject())->GetComponent<TrackCard>();
    }
};

TEST_F(TrackSelectTest, CardsPerGameModeAndWhatTheyShow)
{
    struct Case
    {
        int mode;
        int variant;
        int cards;
        bool targetShown;
    };
    // Modes 1 and 2 both give four cards, but mode 1 is built with variant 1 and so may show
    // targets, while the cases with variant 0 must not.
    for (const Case& c : {Case{4, 0, 6, false}, Case{1, 1, 4, true}, Case{2, 0, 4, false}, Case{3, 0, 3, false}})
    {
        TrackSelectScreen* screen = Build(c.mode, c.variant);
        Ref<ke::Transform> container(screen->cardContainer);
        ASSERT_EQ(container->get_childCount(), c.cards) << c.mode;
        EXPECT_EQ(screen->carousel->itemCount, c.cards);
        EXPECT_FLOAT_EQ(screen->carousel->itemSpacing, 900.0f);
        EXPECT_FALSE(screen->carousel->multiPageSwipe);
        for (int i = 0; i < c.cards; ++i)
        {
            TrackCard* card = Card(screen, i);
            Ref<game::TrackDefinition> track(screen->tracks->At(i));
            EXPECT_EQ(card->index, i);
            const ke::Vector3 local = Ref<ke::Transform>(card->GetTransform())->get_localPosition();
            // Cards are laid out one spacing apart from zero, so card 2 stands at 1800.
            EXPECT_FLOAT_EQ(local.x, 900.0f * i);
            EXPECT_FLOAT_EQ(local.y, 45.0f);
            std::string upper = Text(track->GetDisplayName());
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(Text(card->GetTitle()), upper);
            EXPECT_EQ(Text(card->GetTrackSpriteName()), std::string(t::kTrackSpritePrefix) + Text(track->GetId()));
            // A variant other than 0 is not enough: a card whose target label is empty keeps the
            // target hidden as well.
            EXPECT_EQ(card->targetTimeObject->get_activeSelf(), c.targetShown &&
                                                                 Text(card->targetTimeLabel->GetText()) != "")
                << c.mode << " " << i;
            // Mode 4 keeps the prefab's medal and best result.
            if (c.mode == 4)
            {
                EXPECT_EQ(Text(card->bestResultLabel->GetText()), "");
            }
            // On a fresh profile nothing has been bought, so a track is open exactly when its
            // price is 0, and the overlay and the price go together.
            const bool unlocked = track->GetSoftUnlockPrice() == 0;
            EXPECT_EQ(Active(card->lockOverlayA.Get()), !unlocked) << i;
            EXPECT_EQ(Active(card->priceLabel.Get()), !unlocked) << i;
        }
        // The remembered index is 0 throughout this loop, so each new list makes its first track
        // the current one.
        EXPECT_EQ(game::GameGlobals::CurrentTrack.Get(), screen->tracks->At(0).Get());
    }
}

TEST_F(TrackSelectTest, AModeWithoutTracksLeavesTheCurrentTrack)
{
    Ref<game::TrackDefinition::List> four(game::TrackDefinition::GetTracksForModes1And2());
    // Neither value is the one a reset would leave: the third track and index 1 show that an empty
    // list writes nothing, where a first track or a 0 would go unnoticed.
    game::GameGlobals::CurrentTrack = four->At(2);
    TrackSelectScreen::lastTrackIndex = 1;
    TrackSelectScreen* screen = Build(7, 0);
    EXPECT_EQ(screen->tracks->Count(), 0);
    EXPECT_EQ(game::GameGlobals::CurrentTrack.Get(), four->At(2).Get());
    EXPECT_EQ(TrackSelectScreen::lastTrackIndex, 1);
}

TEST_F(TrackSelectTest, TheBestMedalHeldRemainsGoldTestedLast)
{
    Ref<game::GameMode> mode(game::GameMode::FindById(1));
    Ref<game::GameModeVariant> variant(game::GameMode::FindVariant(1, 2));
    Ref<game::TrackDefinition::List> four(game::TrackDefinition::GetTracksForModes1And2());
    // Track 1 ends up holding all three medals, with gold stored first and bronze last, so a card
    // that showed the latest medal stored would fail.
    for (const char* key : {t::kGoldKey, t::kSilverKey, t::kBronzeKey})
        PlayerProfile::SetMedal(mode->GetKey(), variant->GetKey(), four->At(1)->GetId(),
                                vantor::StringNew(t::kRaceOptionNames[0]), vantor::StringNew(key));
    // Track 2 holds just bronze, which shows that the lower medals are still displayed when there
    // is no better one.
    PlayerProfile::SetMedal(mode->GetKey(), variant->GetKey(), four->At(2)->GetId(),
                            vantor::StringNew(t::kRaceOptionNames[0]), vantor::StringNew(t::kBronzeKey));
    // The screen is built after the medals are stored, because the cards take their sprites while
    // the list is being built.
    TrackSelectScreen* screen = Build(1, 2);
    EXPECT_EQ(Text(Card(screen, 1)->medalSprite->GetSpriteName()), t::kTrackGoldSprite);
    EXPECT_EQ(Text(Card(screen, 2)->medalSprite->GetSpriteName()), t::kTrackBronzeSprite);
    EXPECT_FLOAT_EQ(Card(screen, 0)->medalSprite->GetColor().r, 0.0f); // none: black
    EXPECT_FLOAT_EQ(Card(screen, 1)->medalSprite->GetColor().r, 1.0f);
}

TEST_F(TrackSelectTest, ATapOffersTheCentredTrackAndThePurchaseUnlocksTheTappedCard)
{
    TrackSelectScreen* screen = Build(4, 0);
    // Moves the centre away from the card that will be tapped, so that the centred track (3) and
    // the tapped card (1) can be told apart.
    screen->carousel->JumpTo(3);
    EXPECT_EQ(TrackSelectScreen::lastTrackIndex, 3);
    EXPECT_EQ(game::GameGlobals::CurrentTrack.Get(), screen->tracks->At(3).Get());
    TrackCard* tapped = Card(screen, 1);
    // Locked by hand, so the tap meets a locked card whatever this track costs, and the overlay
    // check at the end has something to see removed.
    Ref<ke::GameObject>(tapped->lockOverlayA->GetGameObject())->SetActive(true);
    tapped->OnClick();
    ASSERT_NE(game::CurrencyPurchase::s_OnBought.Get(), nullptr);
    // Runs the stored callback as a completed purchase would, without going through any payment.
    vantor::DelegateInvoke<void>(game::CurrencyPurchase::s_OnBought.Get());
    // The two effects land in different places: the profile marks track 3, the centred one, while
    // the overlay and the price disappear from card 1, whose tap set up the callback.
    EXPECT_TRUE(PlayerProfile::IsTrackMarked(screen->tracks->At(3)->GetId()));
    EXPECT_FALSE(PlayerProfile::IsTrackMarked(screen->tracks->At(1)->GetId()));
    EXPECT_FALSE(Active(tapped->lockOverlayA.Get()));
    EXPECT_FALSE(Active(tapped->priceLabel.Get()));
}

TEST_F(TrackSelectTest, TheRaceButtonIsIgnoredWhileTheCarouselGlides)
{
    TrackSelectScreen* screen = Build(1, 1);
    // The event serves as a marker: a press that is accepted clears it, so its presence tells
    // whether the button did anything.
    Ref<game::CareerEvent> event(vantor::New<game::CareerEvent>());
    game::RaceController::careerEvent = event.Get();
    // The flag is set directly, so no swipe or frame is needed to have the carousel moving.
    screen->carousel->isMoving = true;
    screen->OnRaceButton();
    EXPECT_EQ(game::RaceController::careerEvent.Get(), event.Get());
    screen->carousel->isMoving = false;
    screen->OnRaceButton();
    EXPECT_EQ(game::RaceController::careerEvent.Get(), nullptr);
    // The race button's release list runs it.
    Ref<ke::Transform> button(Ref<ke::Transform>(Card(screen, 0)->GetTransform())
                                  ->FindChildByName(vantor::StringNew(t::kTrackRaceButtonName)));
    ASSERT_NE(button.Get(), nullptr);
    Ref<uikit::UIEventTrigger> trigger(Ref<ke::GameObject>(button->GetGameObject())->GetComponent<uikit::UIEventTrigger>());
    ASSERT_NE(trigger.Get(), nullptr);
    // Exactly one entry: none would leave the button dead, and a second would run its handler
    // twice on each release.
    EXPECT_EQ(trigger->onRelease->Count(), 1);
}
} // namespace
} // namespace trackselecttest
