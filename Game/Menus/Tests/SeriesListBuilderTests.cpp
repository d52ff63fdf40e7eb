// The career series list and the paged grid on objects built in code: the series cards' medal counts and
// completion over stored best results, locking by the previous series, the placeholder card, the list's
// rows; the event pages' layout on the carousel with the reopened page; the grid's cell size, pages and
// integer positions; and the clicks each ignores (a dragging list, a gliding carousel, touch off).

#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Career.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Menus/Screens/SeriesListBuilder.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace serieslisttest
{
// The objects a builder's callback was run with.
struct SeriesClickProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(SeriesClickProbe);
    // Neither field has an initializer. The tests count from 0 straight after vantor::New, so they
    // rely on it giving out a cleared object.
    int32_t calls;
    vantor::Ref<kavraengine::GameObject> last;
};
namespace
{
// Has the shape the runtime calls a method with: the target first, then the declared argument,
// then the method record.
void SeriesClickProbe_OnObject(SeriesClickProbe* self, kavraengine::GameObject* object, const vantor::Method*)
{
    vantor::Ref<SeriesClickProbe> probe(self);
    probe->calls += 1;
    probe->last = object;
}
} // namespace

// The method name given here is the text that ProbeCallback looks up, so the two must change
// together.
VANTOR_CLASS_BEGIN(SeriesClickProbe, "SeriesListBuilderTests", "SeriesClickProbe", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(last, vantor::kFieldPublic)
VANTOR_METHOD("OnObject", &SeriesClickProbe_OnObject)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kSeriesListTestClasses[] = {&SeriesClickProbe::VantorDescribe};
// Nobody reads this value; its initializer is what counts. It hands the class table to the runtime
// during static initialization, before the tests run and ask for the probe's class. The table
// above is constexpr and therefore ready by then.
const bool s_SeriesListImageHandedOver = kavraengine::AddScriptImage(
    {"KavraSeriesListBuilderTests.dll", kSeriesListTestClasses, std::size(kSeriesListTestClasses)});

namespace ke = kavraengine;
namespace t = game::texts;
using game::CareerEvent;
using game::CareerSeries;
using game::LastCarouselPage;
using game::PagedGrid;
using game::SeriesCard;
using game::SeriesListBuilder;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

game::RowObjectCallback* ProbeCallback(SeriesClickProbe* probe)
{
    // The 1 is the number of declared parameters: the target and the trailing method record are
    // not counted.
    return game::RowObjectCallback::New(probe, vantor::FindMethod(vantor::ClassOf<SeriesClickProbe>(), "OnObject", 1));
}

// A series of `events` events with thresholds gold 1:00, silver 1:10, bronze 1:20.
CareerSeries* MakeSeries(const char* key, int events, CareerSeries* previous)
{
    Ref<CareerSeries> series(vantor::New<CareerSeries>());
    series->key = S(key);
    // Mixed case on purpose of the check on cards, which expect this title in capitals.
    series->title = S("Street Cup");
    series->previous = previous;
    series->events = CareerEvent::List::New();
    for (int i = 0; i < events; ++i)
    {
        Ref<CareerEvent> event(CareerEvent::New());
        // Times are minutes, seconds and thousandths. A result equal to a threshold still earns
        // that medal, as the cases with 01:00:000 and 01:10:000 show.
        event->goldThreshold = S("01:00:000");
        event->silverThreshold = S("01:10:000");
        event->bronzeThreshold = S("01:20:000");
        event->title = S(("Event " + std::to_string(i)).c_str());
        event->series = series.Get();
        series->events->Add(event.Get());
    }
    return series.Get();
}

// The position in the list is the event index. A null entry, or a list shorter than the series,
// leaves an event without a stored result, whereas an empty string is really stored; the tests use
// both.
void StoreResults(CareerSeries* series, const std::vector<const char*>& results)
{
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i] != nullptr)
            game::PlayerProfile::SetCareerBestResult(Ref<CareerSeries>(series)->key.Get(), int32_t(i), S(results[i]));
}

class SeriesListTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // The remembered page is static and the carousel tests change it, so it is reset before
        // and after each test. A leftover page would make the next carousel open somewhere else.
        LastCarouselPage::page = 0;
        Ref<ke::GameObject> card(game::CareerDealerPrefabs::BuildSeriesCard());
        // The builders load their cards by resource path, so the prefabs built in code are
        // registered under the paths they ask for.
        AddResource(t::kSeriesCardPrefab, *static_cast<::GameObject*>(card->cachedPtr));
        Ref<ke::GameObject> eventCard(game::CareerDealerPrefabs::BuildSeriesEventCard());
        AddResource(t::kSeriesEventCardPrefab, *static_cast<::GameObject*>(eventCard->cachedPtr));
        ::GameObject& dot = MakeObject("Dot prefab");
        AddBehaviour<uikit::UISprite>(dot);
        AddResource(t::kPageDotPrefab, dot);
        probe = vantor::New<SeriesClickProbe>();
    }
    void TearDown() override
    {
        LastCarouselPage::page = 0;
        MenuWidgetTest::TearDown();
    }

    // The scene's series list: a clipped panel 700 wide with its grid and scroll view.
    game::ScrollListPanel* MakeSeriesList()
    {
        ::GameObject& root = MakeObject(t::kSeriesListObjectName);
        // The builder is never handed this list. It finds it through the object's name, and a test
        // checks that it ended up with this very panel.
        game::ScrollListPanel* list = AddBehaviour<game::ScrollListPanel>(root);
        list->panel = AddBehaviour<uikit::UIPanel>(root);
        list->scrollView = AddBehaviour<uikit::UIScrollView>(root);
        list->scrollView->movement = uikit::ScrollMovement::Vertical;
        list->clipWidget = AddBehaviour<uikit::UIWidget>(Child(root, "Clip"));
        // This width reaches the grid's cells and every card: the list test expects 700 for both.
        list->clipWidget->SetWidth(700);
        list->clipWidget->SetHeight(500);
        list->grid = AddBehaviour<uikit::UIGrid>(Child(root, "Grid"));
        list->grid->arrangement = uikit::GridArrangement::Vertical;
        return list;
    }
    // The event pages' objects: container with its carousel, dots, the side bar and the reference widget.
    game::SwipeCarousel* MakeEventPageScene(int referenceWidth)
    {
        // The page builder finds these objects by name too. The width left for the cards is the
        // reference widget's width less the side bar's, so both have to exist before
        // BuildEventPages runs.
        game::MenuBarPrefabs::BuildSideMenuBar();
        ::GameObject& reference = MakeObject(t::kReferenceWidgetName);
        AddBehaviour<uikit::UIWidget>(reference)->SetWidth(referenceWidth);
        AddBehaviour<game::PageDots>(MakeObject(t::kEventPageDotsName));
        return AddBehaviour<game::SwipeCarousel>(MakeObject(t::kEventPageContainerName));
    }
    static SeriesCard* CardOf(ke::GameObject* object)
    {
        return Ref<ke::GameObject>(object)->GetComponent<SeriesCard>();
    }
    static game::ListRowButton* ButtonOf(SeriesCard* card)
    {
        // The button sits on the card's background widget and not on the card's root object, which
        // is also why a click reports the background's object.
        return Ref<ke::GameObject>(Ref<uikit::UIWidget>(card->background)->GetGameObject())
            ->GetComponent<game::ListRowButton>();
    }
    static bool Shown(ke::Component* part)
    {
        // Looks at the part's own switch, not at its parents, so the answer does not depend on
        // whether the card itself is active.
        return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
    }

    Ref<SeriesClickProbe> probe;
};

TEST_F(SeriesListTest, CardCountsMedalsAndCompletionOverTheStoredResults)
{
    struct Case
    {
        int events;
        std::vector<const char*> results;
        const char* gold;
        const char* silver;
        const char* any;
        const char* completion;
    };
    // The counters are cumulative: a gold also counts as silver and as any medal. Completion adds
    // the three counters and divides by three times the number of events, so a gold weighs 3, a
    // silver 2 and a bronze 1. In the first case that is (6 + 5 + 2) / 30 = 43.3, cut to 43%; in
    // the fourth a single bronze gives 1 / 9, or 11%.
    const Case cases[] = {
        // 2 gold, 3 silver, 1 bronze, 1 too slow, 3 unraced: (6 + 5 + 2) / 30.
        {10,
         {"00:59:000", "01:00:000", "01:05:000", "01:09:999", "01:10:000", "01:15:000", "01:30:000"},
         "2/10",
         "5/10",
         "6/10",
         "43%"},
        {4, {"00:10:000", "00:10:000", "00:10:000", "00:10:000"}, "4/4", "4/4", "4/4", "100%"},
        {5, {}, "0/5", "0/5", "0/5", "0%"},
        // An empty stored result is skipped like a missing one.
        {3, {"", "01:15:000"}, "0/3", "0/3", "1/3", "11%"},
        // A series without events keeps its card: the counters read 0 events.
        {0, {}, "0/0", "0/0", "0/0", "0%"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Results are stored in the profile under the series key, so every case needs a key of its
        // own or it would count the medals of the case before.
        const std::string key = "test_series_" + std::to_string(n++);
        Ref<CareerSeries> series(MakeSeries(key.c_str(), c.events, nullptr));
        StoreResults(series.Get(), c.results);
        Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
        // A new builder starts at one page, before anything has been laid out.
        EXPECT_EQ(builder->pageCount, 1);
        Ref<ke::GameObject> made(builder->CreateSeriesCard(series.Get(), 640));
        ASSERT_NE(made.Get(), nullptr);
        SeriesCard* card = CardOf(made.Get());
        EXPECT_EQ(card->series.Get(), series.Get());
        EXPECT_EQ(Utf8(card->GetGold()), c.gold) << key;
        EXPECT_EQ(Utf8(card->GetSilver()), c.silver) << key;
        EXPECT_EQ(Utf8(card->GetBronze()), c.any) << key;
        EXPECT_EQ(Utf8(card->GetCompletion()), c.completion) << key;
        EXPECT_EQ(Utf8(card->GetTitle()), "STREET CUP");
        EXPECT_EQ(Ref<uikit::UIWidget>(card->background)->GetWidth(), 640);
        EXPECT_EQ(card->GetPicture(), nullptr); // no texture at the series' picture path
        Ref<game::ListRowButton> button(ButtonOf(card));
        ASSERT_NE(button.Get(), nullptr);
        // The button is wired although no series callback has been set; whether a click leads
        // anywhere is decided when it happens.
        EXPECT_NE(button->onClick.Get(), nullptr);
    }
}

TEST_F(SeriesListTest, ASeriesIsLockedOnlyByAPreviousSeriesWithoutAMedalInEveryEvent)
{
    struct Case
    {
        bool hasPrevious;
        std::vector<const char*> previousResults;
        bool lockedBefore;
        bool lockedAfter;
    };
    // The previous series has two events, and the lock depends on a medal in both. With a previous
    // series the flag is written either way, so an old lock can be lifted; without one it is left
    // as it was, which the last two rows check for both values.
    const Case cases[] = {
        {true, {"01:15:000", "01:15:000"}, false, false},  // bronze everywhere: complete
        {true, {"00:50:000", nullptr}, false, true},       // one event unraced
        {true, {"00:50:000", "01:30:000"}, false, true},   // one too slow
        {true, {"00:50:000", "00:50:000"}, true, false},   // an old lock lifted
        {false, {}, true, true},                           // no previous series: the flag is kept
        {false, {}, false, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string key = "lock_series_" + std::to_string(n++);
        Ref<CareerSeries> previous(c.hasPrevious ? MakeSeries((key + "_prev").c_str(), 2, nullptr) : nullptr);
        if (previous)
            StoreResults(previous.Get(), c.previousResults);
        // The series under test has no results of its own in any case, so these cannot influence
        // its lock.
        Ref<CareerSeries> series(MakeSeries(key.c_str(), 3, previous.Get()));
        series->locked = c.lockedBefore;
        Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
        // The card is not needed here: making it is what updates the flag on the series.
        builder->CreateSeriesCard(series.Get(), 500);
        EXPECT_EQ(series->locked, c.lockedAfter) << key;
    }
}

TEST_F(SeriesListTest, ThePlaceholderSeriesLosesItsClickAndShowsItsPlaceholderLook)
{
    Ref<CareerSeries> third(game::CareerSeriesThree::New());
    ASSERT_TRUE(third->placeholder);
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    SeriesCard* card = CardOf(builder->CreateSeriesCard(third.Get(), 500));
    EXPECT_TRUE(third->locked); // series two is not complete on a fresh profile
    // An ordinary card has its click wired when it is made, even while locked, so here it must
    // have been taken away again.
    EXPECT_EQ(ButtonOf(card)->onClick.Get(), nullptr);
    EXPECT_TRUE(Shown(card->placeholderOverlay.Get()));
    EXPECT_TRUE(Shown(card->placeholderBadge.Get()));
    // The lock badge is among the hidden parts although the series is locked: the placeholder look
    // replaces the locked one and the counters together.
    for (ke::Component* hidden : {static_cast<ke::Component*>(card->completionLabel.Get()),
                                  static_cast<ke::Component*>(card->goldLabel.Get()),
                                  static_cast<ke::Component*>(card->silverLabel.Get()),
                                  static_cast<ke::Component*>(card->bronzeLabel.Get()),
                                  card->lockBadge.Get()})
        EXPECT_FALSE(Shown(hidden));
    // False does nothing.
    Ref<SeriesListBuilder> other(SeriesListBuilder::New());
    SeriesCard* plain = CardOf(other->CreateSeriesCard(MakeSeries("plain", 2, nullptr), 500));
    // Switching the placeholder off is not an undo; on a card that never was one, the parts must
    // stay exactly as they were made.
    plain->SetPlaceholder(false);
    EXPECT_FALSE(Shown(plain->placeholderOverlay.Get()));
    EXPECT_TRUE(Shown(plain->goldLabel.Get()));
}

TEST_F(SeriesListTest, TheSeriesListHoldsOneRowPerSeriesAtTheListsWidth)
{
    game::ScrollListPanel* list = MakeSeriesList();
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    Ref<SeriesListBuilder::SeriesList> series(CareerSeries::BuildList());
    builder->BuildSeriesList(series.Get());
    EXPECT_EQ(builder->seriesList.Get(), list);
    // The height is a fixed 220 for each row, while the width comes from the clip widget.
    EXPECT_FLOAT_EQ(list->grid->cellHeight, 220.0f);
    EXPECT_FLOAT_EQ(list->grid->cellWidth, 700.0f);
    Ref<ke::Transform> grid(list->grid->GetTransform());
    ASSERT_EQ(grid->get_childCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The rows must keep the order of the series list, so row i is compared with series i.
        SeriesCard* card = CardOf(Ref<ke::Transform>(grid->GetChild(i))->GetGameObject());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->series.Get(), series->At(i).Get());
        EXPECT_EQ(Ref<uikit::UIWidget>(card->background)->GetWidth(), 700);
    }
    EXPECT_FALSE(series->At(0)->locked);
    // On the fresh profile the first series has no medals, so making the second card locks the
    // second series. The first stays open.
    EXPECT_TRUE(series->At(1)->locked);
}

TEST_F(SeriesListTest, ASeriesCardClickIsIgnoredWhileTheListDrags)
{
    game::ScrollListPanel* list = MakeSeriesList();
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    builder->BuildSeriesList(CareerSeries::BuildList());
    Ref<ke::Transform> grid(list->grid->GetTransform());
    Ref<ke::GameObject> first(Ref<ke::Transform>(grid->GetChild(0))->GetGameObject());
    game::ListRowButton* button = ButtonOf(CardOf(first.Get()));
    button->OnClick(); // no callback set yet: nothing
    // Set after the list was built, and still reached by the buttons: they go through the builder
    // at the time of the click and hold no copy of an earlier callback.
    builder->onSeriesClicked = ProbeCallback(probe.Get());
    // The list itself knows whether it is being dragged. The end of the drag must make the same
    // button work again without a rebuild.
    list->OnDragStarted();
    button->OnClick();
    EXPECT_EQ(probe->calls, 0);
    list->OnDragFinished();
    button->OnClick();
    EXPECT_EQ(probe->calls, 1);
    // The callback receives the object that carries the button, which is the card's background and
    // not its root.
    EXPECT_EQ(probe->last.Get(), button->GetGameObject());
}

TEST_F(SeriesListTest, EventPagesLayTwoByTwoCardsPerPageAndReopenTheLastPage)
{
    game::SwipeCarousel* carousel = MakeEventPageScene(1136);
    // Stored before the build, because the builder reads it while setting up the carousel and
    // opens that page instead of the first.
    LastCarouselPage::page = 1;
    Ref<CareerSeries> series(MakeSeries("paged_series", 10, nullptr));
    // One stored result on an event of the second page, so the best time is checked away from
    // index 0.
    game::PlayerProfile::SetCareerBestResult(series->key.Get(), 5, S("01:05:000"));
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    builder->BuildEventPages(series.Get());

    const ke::Vector2 spacing = game::GameGlobals::GetLayoutOffset();
    const float available = 1136.0f - float(game::MenuBarPrefabs::kSideBarWidth);
    // Two columns share the available width with one gap between them. A card is half as high as
    // it is wide, and a row adds the vertical spacing to that.
    const float w = (available - spacing.x) / 2.0f;
    const float rowHeight = spacing.y + w * 0.5f;
    // Four cards to a page: ten events fill two pages and put the last two on a third.
    EXPECT_EQ(builder->pageCount, 3);
    EXPECT_EQ(carousel->itemCount, 3);
    // The distance between pages equals two column steps: 2 x (w + spacing) = available + spacing.
    // Columns therefore run on evenly from one page to the next.
    EXPECT_FLOAT_EQ(carousel->itemSpacing, available + spacing.x);
    EXPECT_FLOAT_EQ(carousel->pageTurnFraction, 0.25f);
    EXPECT_FALSE(carousel->multiPageSwipe);
    EXPECT_EQ(carousel->GetCurrentIndex(), 1);
    EXPECT_EQ(builder->pageDots->current, 1);
    EXPECT_EQ(builder->pageDots->count, 3);

    // (event, column + page offset, row)
    const int layout[][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 2, 0}, {7, 3, 1}, {8, 4, 0}, {9, 5, 0}};
    Ref<ke::Transform> container(carousel->GetTransform());
    ASSERT_EQ(container->get_childCount(), 10);
    for (const auto& at : layout)
    {
        Ref<ke::Transform> card(container->GetChild(at[0]));
        const ke::Vector3 local = card->get_localPosition();
        EXPECT_FLOAT_EQ(local.x, float(at[1]) * (w + spacing.x)) << at[0];
        // Rows go downwards, so y becomes more negative with each one.
        EXPECT_FLOAT_EQ(local.y, -(rowHeight * float(at[2]))) << at[0];
        Ref<game::EventPage> page(Ref<ke::GameObject>(card->GetGameObject())->GetComponent<game::EventPage>());
        EXPECT_EQ(page->index, at[0]);
        EXPECT_EQ(page->event.Get(), series->events->At(at[0]).Get());
        // MakeSeries leaves the index unset; the builder numbers the events while it lays them
        // out.
        EXPECT_EQ(series->events->At(at[0])->index, at[0]);
        EXPECT_EQ(Utf8(page->GetGoldText()), "01:00:000");
        EXPECT_EQ(Utf8(page->GetTitleText()), "Event " + std::to_string(at[0]));
    }
    Ref<game::EventPage> raced(Ref<ke::Transform>(container->GetChild(5))->GetComponent<game::EventPage>());
    EXPECT_EQ(Utf8(raced->GetBestResultText()), "01:05:000");

    // A page change marks its dot and is remembered.
    carousel->JumpTo(2);
    EXPECT_EQ(LastCarouselPage::page, 2);
    EXPECT_EQ(builder->pageDots->current, 2);
}

TEST_F(SeriesListTest, AnEventCardClickedOnceTurnsTheCarouselsTouchOff)
{
    game::SwipeCarousel* carousel = MakeEventPageScene(1136);
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    builder->BuildEventPages(MakeSeries("click_series", 3, nullptr));
    builder->onEventPageClicked = ProbeCallback(probe.Get());
    Ref<ke::GameObject> card(Ref<ke::Transform>(Ref<ke::Transform>(carousel->GetTransform())->GetChild(1))->GetGameObject());
    // The flag is set by hand to stand for a gliding carousel. A click ignored in this state must
    // leave touch on, or the carousel could not be used afterwards.
    carousel->isMoving = true;
    builder->OnEventPageClicked(card.Get());
    EXPECT_EQ(probe->calls, 0);
    EXPECT_TRUE(carousel->touchEnabled);
    carousel->isMoving = false;
    card->GetComponent<game::ListRowButton>()->OnClick();
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->last.Get(), card.Get());
    EXPECT_FALSE(carousel->touchEnabled);
    // The accepted click turned touch off, and that is what blocks this second one, so a double
    // tap cannot run the callback twice.
    builder->OnEventPageClicked(card.Get());
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(SeriesListTest, EventPagesWithoutTheirSceneObjectsBuildNothing)
{
    ScopedLogCapture log;
    Ref<SeriesListBuilder> builder(SeriesListBuilder::New());
    // None of the named scene objects has been made in this test, so the builder has to give up
    // before it places a card.
    builder->BuildEventPages(MakeSeries("lonely", 4, nullptr));
    EXPECT_EQ(builder->pageCount, 1);
    int lines = 0;
    // Counts just the lines with this text, so other messages in the log cannot upset the result.
    for (const std::string& text : log.Texts())
        lines += text.find(t::kEventPagesMissingLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

class PagedGridTest : public SeriesListTest
{
protected:
    // Holds references to everything made, so the grid, its carousel and its items stay available
    // to the test after the helper returns.
    struct Built
    {
        Ref<PagedGrid> grid;
        Ref<game::SwipeCarousel> carousel;
        Ref<PagedGrid::ItemList> items;
    };
    Built BuildGrid(int area, int spacing, int columns, int rows, int count)
    {
        Built built;
        built.carousel = AddBehaviour<game::SwipeCarousel>(MakeObject("Thumbnails"));
        built.grid = PagedGrid::New();
        built.grid->carousel = built.carousel.Get();
        built.grid->areaWidth = area;
        built.grid->areaHeight = 200;
        built.grid->columns = columns;
        built.grid->rows = rows;
        built.grid->spacing = spacing;
        // Must follow the area, columns and spacing it calculates from, and come before Build,
        // which places the items by the cell size.
        built.grid->ComputeCellSize();
        built.items = PagedGrid::ItemList::New();
        for (int i = 0; i < count; ++i)
        {
            ::GameObject& item = MakeObject(("Item" + std::to_string(i)).c_str());
            AddBehaviour<uikit::UISprite>(item);
            built.items->Add(Ref<ke::Transform>(TransformOf(item))->GetGameObject());
        }
        // The carousel's own object is the container, so the items move along with it and their
        // local positions can be compared directly.
        built.grid->Build(built.items.Get(), built.carousel->GetGameObject());
        return built;
    }
    static ke::Vector3 At(const Built& built, int i)
    {
        return Ref<ke::Transform>(built.items->At(i)->get_transform())->get_localPosition();
    }
};

TEST_F(PagedGridTest, DefaultsAndCellSizes)
{
    Ref<PagedGrid> grid(PagedGrid::New());
    EXPECT_EQ(grid->columns, 5);
    EXPECT_EQ(grid->rows, 1);
    EXPECT_EQ(grid->spacing, 0);
    EXPECT_EQ(grid->pageCount, 0);
    EXPECT_EQ(grid->onItemClicked.Get(), nullptr);
    struct Case
    {
        int area, spacing, columns, cell;
    };
    // The cell is (area - (columns - 1) x spacing) / columns in integers: (600 - 30) / 4 = 142.5
    // becomes 142. Too small an area is not clamped, so (10 - 30) / 4 gives -5, and 0 columns
    // gives 0 instead of a division. Cells are square, and the area's height plays no part.
    for (const Case& c : {Case{600, 10, 4, 142}, Case{600, 10, 5, 112}, Case{1000, 0, 3, 333}, Case{10, 10, 4, -5},
                          Case{600, 10, 0, 0}})
    {
        grid->areaWidth = c.area;
        grid->spacing = c.spacing;
        grid->columns = c.columns;
        grid->ComputeCellSize();
        EXPECT_EQ(grid->GetCellWidth(), c.cell) << c.area << " " << c.columns;
        EXPECT_EQ(grid->GetCellHeight(), c.cell);
    }
}

TEST_F(PagedGridTest, NineItemsInFourColumnsMakeThreePages)
{
    const Built built = BuildGrid(600, 10, 4, 1, 9);
    EXPECT_EQ(built.grid->GetCellWidth(), 142);
    EXPECT_EQ(built.grid->pageCount, 3);
    EXPECT_EQ(built.carousel->itemCount, 3);
    // The carousel turns by area plus spacing, 610, while four columns of 142 + 10 take 608,
    // because the cell size was rounded down.
    EXPECT_FLOAT_EQ(built.carousel->itemSpacing, 610.0f);
    EXPECT_FLOAT_EQ(built.carousel->pageTurnFraction, 0.25f);
    EXPECT_FALSE(built.carousel->multiPageSwipe);
    // Items 0-3 at page offset 0, 4-7 at 4, 8 at 8: x = 152 x (offset + column).
    const float xs[] = {0, 152, 304, 456, 608, 760, 912, 1064, 1216};
    for (int i = 0; i < 9; ++i)
    {
        const ke::Vector3 at = At(built, i);
        EXPECT_FLOAT_EQ(at.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_FLOAT_EQ(at.z, 0.0f);
        Ref<ke::GameObject> item(built.items->At(i));
        // Build moves the items from the scene's top level to the container and gives each a
        // button.
        EXPECT_EQ(Ref<ke::Transform>(Ref<ke::Transform>(item->get_transform())->get_parent()).Get(),
                  Ref<ke::Transform>(built.carousel->GetTransform()).Get());
        EXPECT_NE(item->GetComponent<game::ListRowButton>(), nullptr);
    }
}

TEST_F(PagedGridTest, RowsFillBeforeThePageAdvances)
{
    // 2 x 2 cells of 95: (200 - 10) / 2.
    const Built built = BuildGrid(200, 10, 2, 2, 5);
    EXPECT_EQ(built.grid->pageCount, 2);
    // Columns step by cell plus spacing, 105, but rows by the cell alone, 95. Item 4 opens the
    // second page at 2 x 105 = 210, back in the top row.
    const float expected[][2] = {{0, 0}, {105, 0}, {0, -95}, {105, -95}, {210, 0}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(At(built, i).x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(At(built, i).y, expected[i][1]) << i;
    }
}

TEST_F(PagedGridTest, TheStoredPageIsJumpedToEvenBeyondThePages)
{
    // Five items make two pages, yet page 7 is taken over as it stands: the stored page is not
    // checked against the page count.
    LastCarouselPage::page = 7;
    const Built built = BuildGrid(600, 10, 4, 1, 5);
    EXPECT_EQ(built.carousel->GetCurrentIndex(), 7);
    built.carousel->JumpTo(1);
    EXPECT_EQ(LastCarouselPage::page, 1);
}

TEST_F(PagedGridTest, AnItemClickRunsTheCallbackUnlessTheCarouselGlidesOrTouchIsOff)
{
    const Built built = BuildGrid(600, 10, 4, 1, 3);
    Ref<ke::GameObject> item(built.items->At(2));
    built.grid->OnItemClicked(item.Get()); // no callback: nothing
    built.grid->onItemClicked = ProbeCallback(probe.Get());
    // Each obstacle is set alone and then removed, so either one is shown to be enough to block a
    // click.
    built.carousel->isMoving = true;
    item->GetComponent<game::ListRowButton>()->OnClick();
    EXPECT_EQ(probe->calls, 0);
    built.carousel->isMoving = false;
    built.carousel->touchEnabled = false;
    built.grid->OnItemClicked(item.Get());
    EXPECT_EQ(probe->calls, 0);
    built.carousel->touchEnabled = true;
    item->GetComponent<game::ListRowButton>()->OnClick();
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->last.Get(), item.Get());
    // Unlike the event pages, an accepted click here leaves touch on, so further items can be
    // clicked.
    EXPECT_TRUE(built.carousel->touchEnabled);
}
} // namespace
} // namespace serieslisttest
