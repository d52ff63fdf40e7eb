// The career event screen on the game's first series and prefabs built in code: a page and a button per
// event with the event's texts, best results and medals, the counter, the grids' cells, scrolling to a
// page (and the page of a zero-width view), reopening on the last race's page of the same series only,
// a page tap writing the race settings, and the first series when none is chosen.

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Career.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerEventPrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace careereventscreentest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::CareerEventScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

constexpr float kViewWidth = 900.0f;

::GameObject& Native(ke::GameObject* object)
{
    return *static_cast<::GameObject*>(object->cachedPtr);
}

class CareerEventScreenTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        CareerEventScreen::selectedSeries = nullptr;
        game::RaceController::careerSeries = nullptr;
        game::RaceController::careerEvent = nullptr;
        AddResource(t::kEventPagePrefab, Native(game::BuildEventPagePrefab(game::CodePrefabHooks())));
        AddResource(t::kEventButtonPrefab, Native(game::BuildEventButtonPrefab(game::CodePrefabHooks())));
    }
    void TearDown() override
    {
        CareerEventScreen::selectedSeries = nullptr;
        game::RaceController::careerSeries = nullptr;
        game::RaceController::careerEvent = nullptr;
        game::RaceController::raceSelection1 = 0;
        game::GameGlobals::CurrentTrack = nullptr;
        MenuWidgetTest::TearDown();
    }

    // The screen's parts on objects made in code: the clipping panel of the view width, the grids, the
    // centring component, the spring and the two labels.
    CareerEventScreen* MakeScreen(float viewWidth = kViewWidth)
    {
        ::GameObject& host = MakeObject("CareerEvents");
        CareerEventScreen* screen = AddBehaviour<CareerEventScreen>(host);
        ::GameObject& view = MakeObject("Pages");
        screen->panel = AddBehaviour<uikit::UIPanel>(view);
        screen->panel->SetClipping(uikit::Clipping::HardClip);
        screen->panel->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, viewWidth, 420.0f});
        screen->pageSpring = AddBehaviour<uikit::SpringPanel>(view);
        ::GameObject& pages = Child(view, "Grid");
        screen->pageGrid = AddBehaviour<uikit::UIGrid>(pages);
        screen->pageCentre = AddBehaviour<uikit::UICenterScrollViewOnChild>(pages);
        screen->buttonGrid = AddBehaviour<uikit::UIGrid>(MakeObject("Buttons"));
        screen->seriesTitleLabel = AddBehaviour<uikit::UILabel>(MakeObject("SeriesTitle"));
        screen->pageCounterLabel = AddBehaviour<uikit::UILabel>(MakeObject("Counter"));
        return screen;
    }
    static CareerEventScreen* Built(CareerEventScreen* screen)
    {
        if (!CareerEventScreen::selectedSeries)
            CareerEventScreen::selectedSeries = game::CareerSeriesOne::New();
        screen->BuildPages();
        screen->BuildButtons();
        return screen;
    }
    template <class T> static T* ChildOf(uikit::UIGrid* grid, int index)
    {
        Ref<ke::Transform> child(Ref<uikit::UIGrid>(grid)->GetChild(index));
        return Ref<ke::GameObject>(child->GetGameObject())->GetComponent<T>();
    }
    static std::string Counter(CareerEventScreen* screen)
    {
        return Utf8(screen->pageCounterLabel->GetText());
    }
    static int Events() { return CareerEventScreen::selectedSeries->events->Count(); }
};

// A page and a button per event: the page with the event's upper-cased title, targets, the stored best
// with its medal (black bronze and an empty caption without one), the car's brand and model; the button
// numbered from 1 with its medal; the counter "1/" and the count; the page cells of the view width, the
// button cells from the page width for ten buttons.
TEST_F(CareerEventScreenTest, PagesAndButtonsPerEvent)
{
    CareerEventScreen::selectedSeries = game::CareerSeriesOne::New();
    Ref<game::CareerSeries> series(CareerEventScreen::selectedSeries);
    Ref<game::CareerEvent> second(series->events->At(1));
    game::PlayerProfile::SetCareerBestResult(series->key.Get(), 1, second->goldThreshold.Get());
    CareerEventScreen* screen = Built(MakeScreen());
    const int count = Events();
    ASSERT_GT(count, 1);
    EXPECT_EQ(screen->pageGrid->GetChildList()->Count(), count);
    EXPECT_EQ(screen->buttonGrid->GetChildList()->Count(), count);
    EXPECT_EQ(Counter(screen), std::string(t::kEventCounterPrefix) + std::to_string(count));
    EXPECT_FLOAT_EQ(screen->pageGrid->cellWidth, kViewWidth);
    const float pageWidth = kViewWidth - 34.0f;
    const float size = CareerEventScreen::GetButtonSize();
    EXPECT_FLOAT_EQ(screen->buttonGrid->cellWidth, pageWidth / 10.0f + (pageWidth / 10.0f - size) / 9.0f);
    for (int i = 0; i < count; ++i)
    {
        game::EventPage* page = ChildOf<game::EventPage>(screen->pageGrid.Get(), i);
        Ref<game::CareerEvent> event(series->events->At(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->index, i);
        EXPECT_EQ(event->index, i);
        EXPECT_EQ(page->event.Get(), event.Get());
        EXPECT_EQ(Utf8(page->GetGoldText()), Utf8(event->goldThreshold.Get()));
        EXPECT_EQ(Utf8(page->GetBronzeText()), Utf8(event->bronzeThreshold.Get()));
        EXPECT_EQ(Utf8(page->GetCarNameText()), Utf8(event->car->brandText.Get()) +
                                                    t::kEventCarNameSeparator +
                                                    Utf8(event->car->modelName.Get()));
        EXPECT_EQ(page->GetCarPicture(), nullptr) << "no picture resource";
        game::EventButton* button = ChildOf<game::EventButton>(screen->buttonGrid.Get(), i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->number, i + 1);
        const bool gold = i == 1;
        EXPECT_EQ(Utf8(page->medalSprite->GetSpriteName()),
                  gold ? t::kMedalGoldSprite : t::kMedalBronzeSprite);
        EXPECT_EQ(Utf8(button->medalSprite->GetSpriteName()),
                  gold ? t::kMedalGoldSprite : t::kMedalBronzeSprite);
        EXPECT_FLOAT_EQ(button->medalSprite->GetColor().r, gold ? 1.0f : 0.0f) << i;
    }
}

// Button k scrolls to page k: the spring's target one view width per page to the left, the counter at
// once; a view without width shows page 1.
TEST_F(CareerEventScreenTest, ScrollToPageMovesTheSpringAndTheCounter)
{
    CareerEventScreen* screen = Built(MakeScreen());
    const int count = Events();
    for (int page : {1, 2, count})
    {
        ChildOf<game::EventButton>(screen->buttonGrid.Get(), page - 1)->OnClick();
        EXPECT_FLOAT_EQ(screen->pageSpring->target.x, -float(page - 1) * kViewWidth);
        EXPECT_TRUE(screen->pageSpring->get_enabled());
        EXPECT_EQ(Counter(screen), std::to_string(page) + t::kEventCounterSeparator + std::to_string(count));
    }
    CareerEventScreen* flat = Built(MakeScreen(0.0f));
    flat->pageSpring->target = ke::Vector3{-500.0f, 0.0f, 0.0f};
    flat->UpdatePageLabel();
    EXPECT_EQ(Counter(flat), std::string("1") + t::kEventCounterSeparator + std::to_string(count));
}

// Back from a race of the same series the view opens on that race's page; of another series on page 1.
TEST_F(CareerEventScreenTest, TheLastRacePageOfTheSameSeriesOnly)
{
    for (const bool sameSeries : {true, false})
    {
        CareerEventScreen::selectedSeries = game::CareerSeriesOne::New();
        CareerEventScreen* screen = Built(MakeScreen());
        Ref<game::CareerSeries> raced(sameSeries
                                          ? game::CareerSeriesOne::New()
                                          : static_cast<game::CareerSeries*>(game::CareerSeriesTwo::New()));
        game::RaceController::careerSeries = raced;
        Ref<game::CareerEvent> event(game::CareerEvent::New());
        event->index = 3;
        game::RaceController::careerEvent = event;
        screen->ScrollToLastRaceNow();
        EXPECT_FLOAT_EQ(screen->pageSpring->target.x, sameSeries ? -3.0f * kViewWidth : 0.0f) << sameSeries;
        EXPECT_EQ(Counter(screen),
                  sameSeries ? std::string("4") + t::kEventCounterSeparator + std::to_string(Events())
                             : std::string(t::kEventCounterPrefix) + std::to_string(Events()));
    }
}

// A page tap writes the race settings (series, event, first race-selection number 0) and the current track.
TEST_F(CareerEventScreenTest, APageTapWritesTheRaceSettings)
{
    CareerEventScreen* screen = Built(MakeScreen());
    game::RaceController::raceSelection1 = 2;
    game::EventPage* page = ChildOf<game::EventPage>(screen->pageGrid.Get(), 2);
    page->OnClick();
    EXPECT_EQ(game::RaceController::careerSeries.Get(), CareerEventScreen::selectedSeries.Get());
    EXPECT_EQ(game::RaceController::careerEvent.Get(), page->event.Get());
    EXPECT_EQ(game::RaceController::raceSelection1, 0);
    EXPECT_EQ(game::GameGlobals::CurrentTrack.Get(), page->event->track.Get());
}

// Entering without a chosen series shows the first series, built at the first end of frame.
TEST_F(CareerEventScreenTest, WithoutAChosenSeriesTheFirstIsShown)
{
    Ref<game::HeaderBar> headerBar(game::MenuBarPrefabs::BuildHeaderBar());
    Ref<game::SideMenuBar> sideBar(game::MenuBarPrefabs::BuildSideMenuBar());
    CareerEventScreen* screen = MakeScreen();
    RunFrames(3); // the engine's start call, then the build at the end of the first frame
    ASSERT_NE(CareerEventScreen::selectedSeries.Get(), nullptr);
    EXPECT_NE(vantor::As<game::CareerSeriesOne>(CareerEventScreen::selectedSeries.Get()), nullptr);
    EXPECT_EQ(screen->buttonGrid->GetChildList()->Count(), Events());
    EXPECT_EQ(screen->pageGrid->GetChildList()->Count(), Events());
}
} // namespace
} // namespace careereventscreentest
