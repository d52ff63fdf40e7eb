/*
 * Fills three card layouts from game data: a scroll list of series, swipeable pages of a series'
 * events, and a general grid of ready-made objects. Scene objects are looked up by fixed names,
 * cards are cloned from prefabs, and a missing piece ends in an error line instead of a half-wired
 * screen. The two paged layouts follow one order: claim the carousel, set its spacing and page
 * count, place the cards, then jump to the remembered page. Clicks come back through callbacks
 * bound by method name, pass a check on dragging or gliding, and go on to the owner's callback.
 * The remembered page is one number shared by both paged layouts.
 */
#include "Game/Menus/Screens/SeriesListBuilder.h"

#include <cmath>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Career.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// One number serves both builders, so a page left by the event pages is also where the next
// PagedGrid opens, and the other way round.
int32_t LastCarouselPage::page = 0;

namespace
{
void LogError(const char* line)
{
    ke::Debug::LogError(vantor::StringNew(line));
}

ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// A whole-screen touch area for a builder's carousel, whose index changes call `method` of `target`.
void ClaimCarousel(SwipeCarousel* swipe, vantor::Object* target, const char* method)
{
    // Both callers do this before they set spacing and page count, so from then on an index change
    // reaches the new builder and not the one that used the carousel before.
    Ref<SwipeCarousel> carousel(swipe);
    Ref<ScreenArea> area(ScreenArea::New(0.0f, 0.0f, 0.0f, 0.0f));
    area->hitTest = area->MakeHitTest();
    carousel->touchArea = area.Get();
    // The method is looked up at run time by name and argument count (0), so the string must match
    // a name in the class tables at the end of the file; the compiler does not check it.
    carousel->onIndexChanged = vantor::DelegateNew<vantor::Action>(target, vantor::FindMethod(target->klass, method, 0));
}

// The stored page jumped to (no clamp: a screen of fewer pages still jumps there), pages turned one at a
// time by a quarter of the spacing.
void ReopenCarousel(SwipeCarousel* swipe, float fraction)
{
    // Runs after itemSpacing and itemCount are set, since the jump has to land on a page of the
    // new layout and not of the one before.
    Ref<SwipeCarousel> carousel(swipe);
    carousel->JumpTo(LastCarouselPage::page);
    carousel->pageTurnFraction = fraction;
    carousel->multiPageSwipe = false;
}

// The click callback of a builder's row buttons: `method` (one game-object argument) of `target`; one
// callback serves every row of a build, each click passing its own row.
RowObjectCallback* RowCallback(vantor::Object* target, const char* method)
{
    // As in ClaimCarousel, the name has to match a registered method, here one that takes a single
    // argument.
    return RowObjectCallback::New(target, vantor::FindMethod(target->klass, method, 1));
}

// Adds a new button component on each call, so an object that is passed through twice ends up with
// two of them.
ListRowButton* AddRowButton(ke::GameObject* object, RowObjectCallback* callback)
{
    Ref<RowObjectCallback> held(callback);
    Ref<ListRowButton> button(Ref<ke::GameObject>(object)->AddComponent<ListRowButton>());
    button->onClick = held.Get();
    return button.Get();
}

// The widget of the side bar's background child (found by the bar's and the child's names), or null.
uikit::UIWidget* SideBarBackground()
{
    // The result is null both when the bar or its child is absent and when the child carries no
    // widget; BuildEventPages treats these cases alike.
    Ref<ke::GameObject> bar(ke::GameObject::Find(vantor::StringNew(texts::kSideBarObjectName)));
    if (!ke::Object::Exists(bar.Get()))
        return nullptr;
    Ref<ke::Transform> child(
        Ref<ke::Transform>(bar->get_transform())->Find(vantor::StringNew(texts::kBarBackgroundName)));
    return ke::Object::Exists(child.Get()) ? child->GetComponent<uikit::UIWidget>() : nullptr;
}

// The number reached, then the separator, then the number of events: 3 of 8 gives "3" and "8"
// around kSeriesCountSeparator.
ManagedString* CountText(int32_t count, int32_t events)
{
    return Text(std::to_string(count) + texts::kSeriesCountSeparator + std::to_string(events));
}
} // namespace

// ---- SeriesListBuilder

SeriesListBuilder* SeriesListBuilder::New()
{
    // Sets the same start value as SeriesListBuilder_ctor, which does it for objects constructed
    // through the class table; keep the two in step.
    Ref<SeriesListBuilder> builder(vantor::New<SeriesListBuilder>());
    builder->pageCount = 1;
    return builder.Get();
}

// The counts are cumulative, so a gold weighs three, a silver two and a bronze one, out of three
// per event. With 4 events holding one gold, one silver and one bronze, any is 3, silverOrBetter 2
// and gold 1: 6 / 12 gives 50. Rounding down keeps 100 for a series with gold in every event.
int32_t SeriesListBuilder::CompletionPercent(int32_t any, int32_t silverOrBetter, int32_t gold, int32_t events)
{
    // Guards the division below; a series without events counts as 0 percent.
    if (events <= 0)
        return 0;
    const float share = static_cast<float>(any + silverOrBetter + gold) / static_cast<float>(3 * events);
    return static_cast<int32_t>(std::floor(share * 100.0f));
}

// The panel found here is kept in seriesList because OnSeriesCardClicked later asks it whether a
// drag is under way.
void SeriesListBuilder::BuildSeriesList(SeriesList* seriesArg)
{
    Ref<SeriesList> series(seriesArg);
    Ref<ke::GameObject> listObject(ke::GameObject::Find(vantor::StringNew(texts::kSeriesListObjectName)));
    seriesList = ke::Object::Exists(listObject.Get()) ? listObject->GetComponent<ScrollListPanel>() : nullptr;
    Ref<ScrollListPanel> list(seriesList);
    if (!ke::Object::Exists(list.Get()) || !series)
    {
        LogError(texts::kSeriesListMissingLog);
        return;
    }
    list->SetRowHeight(kRowHeight);
    // The per-build adder: the next card's index.
    int32_t next = 0;
    // The cards are appended to what the panel already holds; nothing is cleared here first.
    for (int32_t i = 0; i < series->Count(); ++i)
    {
        // A card that could not be made is left out but its index is still used up, so the cards
        // after it keep the index of their series.
        Ref<ke::GameObject> card(CreateSeriesCard(series->At(i).Get(), list->GetItemWidth()));
        if (card)
            list->AddItem(Ref<ke::Transform>(card->get_transform()).Get(), next);
        ++next;
    }
}

// Besides building the card, this writes the series' locked flag, so the flag is only as fresh as
// the last card built for the series.
ke::GameObject* SeriesListBuilder::CreateSeriesCard(CareerSeries* seriesArg, int32_t width)
{
    Ref<CareerSeries> series(seriesArg);
    Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kSeriesCardPrefab));
    Ref<ke::GameObject> made(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
    Ref<SeriesCard> card(made ? made->GetComponent<SeriesCard>() : nullptr);
    // Covers a missing prefab, a copy without a SeriesCard and a null series. In the last two the
    // copy already exists in the scene, so it is destroyed before returning.
    if (!ke::Object::Exists(card.Get()) || !series)
    {
        LogError(texts::kSeriesCardMissingLog);
        if (made)
            ke::Object::Destroy(made.Get());
        return nullptr;
    }

    // A series without an event list gets an empty one, so its card shows zero counts and 0
    // percent.
    Ref<CareerEvent::List> events(series->events ? series->events.Get() : CareerEvent::List::New());
    const int32_t eventCount = events->Count();
    int32_t gold = 0;
    int32_t silverOrBetter = 0;
    int32_t any = 0;
    // Each medal also counts towards the lower ones. Results of gold, silver, bronze and nothing
    // over four events leave gold 1, silverOrBetter 2 and any 3, which is what CompletionPercent
    // expects.
    for (int32_t i = 0; i < eventCount; ++i)
    {
        // Best results are stored by series key and position of the event, so the order of the
        // events list must agree with the stored results. A null or empty result means that the
        // event has none and adds to no count.
        Ref<ManagedString> best(PlayerProfile::GetCareerBestResult(series->key.Get(), i));
        if (!best || vantor::StringLength(best.Get()) == 0)
            continue;
        const int32_t medal = CareerEvent::ComputeMedal(best.Get(), events->At(i).Get());
        gold += medal == kMedalGold ? 1 : 0;
        silverOrBetter += medal == kMedalGold || medal == kMedalSilver ? 1 : 0;
        any += medal == kMedalGold || medal == kMedalSilver || medal == kMedalBronze ? 1 : 0;
    }
    // Worked out anew from the previous series whenever a card is built. A series with no previous
    // one keeps the locked value it came with.
    if (series->previous)
        series->locked = !CareerSeries::IsComplete(series->previous.Get(), 2);

    card->series = series.Get();
    if (ke::Object::Exists(card->background.Get()))
        Ref<uikit::UIWidget>(card->background)->SetWidth(width);
    card->SetTitle(screenparts::UpperCase(series->title.Get()));
    // Without an icon name, or when nothing loads under it, SetPicture is given null.
    Ref<ke::Object> picture(series->iconName ? ke::Resources::Load(series->iconName.Get()) : nullptr);
    card->SetPicture(ke::Object::Exists(picture.Get()) ? vantor::As<ke::Texture>(picture.Get()) : nullptr);
    card->SetBronze(CountText(any, eventCount));
    card->SetSilver(CountText(silverOrBetter, eventCount));
    card->SetGold(CountText(gold, eventCount));
    card->SetCompletion(
        Text(std::to_string(CompletionPercent(any, silverOrBetter, gold, eventCount)) + texts::kSeriesPercentText));

    // The button sits on the background widget's object, which was sized to the list's width
    // above; a card without a background carries the button on its root.
    Ref<ke::GameObject> backgroundObject(ke::Object::Exists(card->background.Get())
                                             ? Ref<uikit::UIWidget>(card->background)->GetGameObject()
                                             : made.Get());
    Ref<ListRowButton> button(AddRowButton(backgroundObject.Get(), RowCallback(this, "OnSeriesCardClicked")));
    // A placeholder keeps its button component but loses the callback, so a click on it does not
    // reach OnSeriesCardClicked.
    if (series->placeholder)
    {
        card->SetPlaceholder(true);
        button->onClick = nullptr;
    }
    return made.Get();
}

// Passes the object on as it came; a series' locked flag is not looked at here, so the owner's
// callback gets locked cards too.
void SeriesListBuilder::OnSeriesCardClicked(ke::GameObject* cardArg)
{
    Ref<ke::GameObject> card(cardArg);
    if (!onSeriesClicked)
        return;
    // Letting go of the list after a drag must not count as choosing the card under the finger.
    if (ke::Object::Exists(seriesList.Get()) && Ref<ScrollListPanel>(seriesList)->IsDragging())
        return;
    RowObjectCallback::InvokeOn(onSeriesClicked.Get(), card.Get());
}

// Lays cards out on one long strip under the container: the carousel moves by whole pages, and a
// card's page is simply how far right it stands. Needs the container, dots and side bar in the
// scene, as the side bar's width decides how much room the pages have.
void SeriesListBuilder::BuildEventPages(CareerSeries* seriesArg)
{
    Ref<CareerSeries> series(seriesArg);
    Ref<ke::GameObject> container(ke::GameObject::Find(vantor::StringNew(texts::kEventPageContainerName)));
    Ref<ke::GameObject> dotsObject(ke::GameObject::Find(vantor::StringNew(texts::kEventPageDotsName)));
    Ref<uikit::UIWidget> sideBar(SideBarBackground());
    // These fields are replaced before the check below, so after a failed build they describe what
    // was found, not the previous build.
    pageContainer = container.Get();
    carousel = ke::Object::Exists(container.Get()) ? container->GetComponent<SwipeCarousel>() : nullptr;
    pageDots = ke::Object::Exists(dotsObject.Get()) ? dotsObject->GetComponent<PageDots>() : nullptr;
    if (!ke::Object::Exists(carousel.Get()) || !ke::Object::Exists(pageDots.Get()) || !sideBar || !series)
    {
        LogError(texts::kEventPagesMissingLog);
        return;
    }
    Ref<SwipeCarousel> swipe(carousel);
    ClaimCarousel(swipe.Get(), this, "OnPageChanged");

    // The pages use the width left beside the side bar. With 1000 available and a spacing of 20 by
    // 20, a cell is (1000 - 20) / 2 = 490 wide, and a row takes 20 + 245 = 265, cards being half
    // as high as wide.
    const float available = static_cast<float>(ReferenceWidgetSize::GetWidth() - sideBar->GetWidth());
    const ke::Vector2 spacing = GameGlobals::GetLayoutOffset();
    const float cellWidth = (available - spacing.x * static_cast<float>(kEventColumns - 1)) / kEventColumns;
    const float rowHeight = spacing.y + cellWidth * 0.5f;
    Ref<CareerEvent::List> events(series->events ? series->events.Get() : CareerEvent::List::New());
    // The 0.25 stands for four cards a page and goes with kEventColumns and the two-row limit in
    // the loop; change them together. 5 events give ceil(1.25) = 2 pages, no events give 0.
    const int32_t pages = static_cast<int32_t>(std::ceil(static_cast<float>(events->Count()) * 0.25f));
    pageCount = pages;
    // One page step equals two column steps: 1000 + 20 = 1020 = 2 x (490 + 20). That is why the
    // first card of the next page lines up with the start of its page.
    swipe->itemSpacing = available + spacing.x;
    swipe->itemCount = pages;

    // The per-build placer: column, row and page offset (in columns) of the next card.
    int32_t column = 0;
    int32_t row = 0;
    // Grows by two columns per full page. The fifth event (i = 4) has column 0, row 0 and offset
    // 2, so it stands at x = 2 x 510 = 1020, the start of the second page.
    int32_t pageOffset = 0;
    Ref<ke::Transform> parent(container->get_transform());
    Ref<RowObjectCallback> onCard(RowCallback(this, "OnEventPageClicked"));
    for (int32_t i = 0; i < events->Count(); ++i)
    {
        Ref<CareerEvent> event(events->At(i));
        Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kSeriesEventCardPrefab));
        Ref<ke::GameObject> made(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
        // When no copy could be made, the counters below still advance and the cell stays empty,
        // so later events keep their places.
        if (made)
        {
            Ref<ke::Transform> transform(made->get_transform());
            // The parent goes first: scale and position are local values, meant relative to the
            // container.
            transform->set_parent(parent.Get());
            transform->set_localScale(Vector3::One());
            transform->set_localPosition(Vector3{static_cast<float>(column + pageOffset) * (cellWidth + spacing.x),
                                                 -(rowHeight * static_cast<float>(row)), 0.0f});
            AddRowButton(made.Get(), onCard.Get());
            // A copy without an EventPage stays in place with its button, but gets no texts,
            // series or event.
            Ref<EventPage> page(made->GetComponent<EventPage>());
            if (ke::Object::Exists(page.Get()))
            {
                page->SetGoldText(event->goldThreshold.Get());
                page->SetSilverText(event->silverThreshold.Get());
                page->SetBronzeText(event->bronzeThreshold.Get());
                page->SetTitleText(event->title.Get());
                page->index = i;
                page->series = series.Get();
                page->event = event.Get();
                // The same position that looks up the best result is noted on the event itself,
                // for code that later gets only the event.
                event->index = i;
                page->SetBestResult(PlayerProfile::GetCareerBestResult(series->key.Get(), i));
            }
        }
        ++column;
        if (column >= kEventColumns)
        {
            column = 0;
            ++row;
            // Cards fill a page left to right, then down, and after the second row move on to the
            // top of the next page.
            if (row >= 2)
            {
                row = 0;
                pageOffset += 2;
            }
        }
    }
    // The dots are built for the page count first, and only then is the current one marked.
    Ref<PageDots> dots(pageDots);
    dots->Build(pages);
    ReopenCarousel(swipe.Get(), kPageTurnFraction);
    dots->SetCurrent(LastCarouselPage::page);
}

// Without a live carousel the page falls back to 0, and that 0 is stored too;
// PagedGrid::OnPageChanged keeps the old page in this case.
void SeriesListBuilder::OnPageChanged()
{
    const int32_t current = ke::Object::Exists(carousel.Get()) ? Ref<SwipeCarousel>(carousel)->GetCurrentIndex() : 0;
    if (ke::Object::Exists(pageDots.Get()))
        Ref<PageDots>(pageDots)->SetCurrent(current);
    LastCarouselPage::page = current;
}

// Clicks are dropped while the pages move, since a swipe may end on a card, and once touch is off.
// Without a carousel there is nothing to wait for and the click goes through. This class does not
// turn touch on again after a choice.
void SeriesListBuilder::OnEventPageClicked(ke::GameObject* cardArg)
{
    Ref<ke::GameObject> card(cardArg);
    Ref<SwipeCarousel> swipe(ke::Object::Exists(carousel.Get()) ? carousel.Get() : nullptr);
    if (!onEventPageClicked || (swipe && (swipe->IsMoving() || !swipe->touchEnabled)))
        return;
    // Touch off first, so that the choice cannot be made twice.
    if (swipe)
        swipe->touchEnabled = false;
    RowObjectCallback::InvokeOn(onEventPageClicked.Get(), card.Get());
}

// ---- PagedGrid

PagedGrid* PagedGrid::New()
{
    // Start values come from Construct, which the class table's constructor uses as well, so both
    // ways of making a grid agree.
    Ref<PagedGrid> grid(vantor::New<PagedGrid>());
    grid->Construct();
    return grid.Get();
}

// Starts as one row of five with no size. The owner sets the shape, spacing and area, then calls
// ComputeCellSize or the cell setters, and only then Build, which uses the cell size as it finds
// it.
void PagedGrid::Construct()
{
    columns = 5;
    rows = 1;
    spacing = 0;
    areaWidth = 0;
    areaHeight = 0;
    cellWidth = 0;
    cellHeight = 0;
    pageCount = 0;
}

// With an area width of 1000, spacing 10 and 5 columns, (1000 - 40) / 5 gives cells of 192; a
// width of 1003 gives 192.6, cut to 192 as well.
void PagedGrid::ComputeCellSize()
{
    const float cell = (static_cast<float>(areaWidth) - static_cast<float>(spacing * (columns - 1))) /
                       static_cast<float>(columns);
    // A grid of no columns gives no finite size: cells of 0.
    const int32_t truncated = std::isfinite(cell) ? static_cast<int32_t>(std::trunc(cell)) : 0;
    // Overwrites both sizes, so a height or width given through the setters has to be set after
    // this call.
    cellWidth = truncated;
    cellHeight = truncated;
}

void PagedGrid::Build(ItemList* itemsArg, ke::GameObject* parentArg)
{
    Ref<ItemList> items(itemsArg);
    Ref<ke::GameObject> parent(parentArg);
    // Also keeps perPage from being zero in the division below. The fields and the carousel stay
    // as they were.
    if (columns < 1 || rows < 1)
    {
        LogError(texts::kPagedGridShapeLog);
        return;
    }
    // A null list is built like an empty one: the carousel is still claimed and told that it has 0
    // pages.
    const int32_t count = items ? items->Count() : 0;
    Ref<SwipeCarousel> swipe(ke::Object::Exists(carousel.Get()) ? carousel.Get() : nullptr);
    if (swipe)
        ClaimCarousel(swipe.Get(), this, "OnPageChanged");
    const int32_t perPage = columns * rows;
    // Integer division rounded up: 11 items at 5 a page give (11 + 4) / 5 = 3 pages, and 0 items
    // give 4 / 5 = 0.
    pageCount = (count + perPage - 1) / perPage;
    if (swipe)
    {
        // The distance from one page's start to the next. For an area of 1000, spacing 10 and
        // cells of 192 it is 1010, the same as five column steps of 202.
        swipe->itemSpacing = static_cast<float>(spacing + areaWidth);
        swipe->itemCount = pageCount;
    }
    Ref<ke::Transform> parentTransform(ke::Object::Exists(parent.Get()) ? parent->get_transform() : nullptr);
    Ref<RowObjectCallback> onItem(RowCallback(this, "OnItemClicked"));
    int32_t column = 0;
    int32_t row = 0;
    int32_t pageOffset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::GameObject> item(items->At(i));
        // An item that no longer exists is skipped, but its cell stays reserved and the items
        // after it do not move up.
        if (ke::Object::Exists(item.Get()))
        {
            AddRowButton(item.Get(), onItem.Get());
            Ref<ke::Transform> transform(item->get_transform());
            transform->set_parent(parentTransform.Get());
            transform->set_localScale(Vector3::One());
            // Pages lie side by side, so the page offset simply adds whole columns: the sixth item
            // of a 5 x 1 grid has offset 5 and column 0, and stands at 202 x 5 = 1010.
            const int32_t x = (cellWidth + spacing) * (pageOffset + column);
            // Rows go downwards by the cell height; spacing enters only between columns.
            const int32_t y = -(cellHeight * row);
            transform->set_localPosition(Vector3{static_cast<float>(x), static_cast<float>(y), 0.0f});
        }
        // Moves to the next column, else to the next row, else to the first cell of a new page.
        if (column + 1 < columns)
        {
            ++column;
        }
        else if (row + 1 < rows)
        {
            column = 0;
            ++row;
        }
        else
        {
            column = 0;
            row = 0;
            pageOffset += columns;
        }
    }
    if (swipe)
        ReopenCarousel(swipe.Get(), kPageTurnFraction);
}

// Keeps the remembered page when the carousel is gone, instead of resetting it.
void PagedGrid::OnPageChanged()
{
    if (ke::Object::Exists(carousel.Get()))
        LastCarouselPage::page = Ref<SwipeCarousel>(carousel)->GetCurrentIndex();
}

// Unlike OnEventPageClicked, this leaves touch on, so an owner that must act once has to see to
// that itself.
void PagedGrid::OnItemClicked(ke::GameObject* itemArg)
{
    Ref<ke::GameObject> item(itemArg);
    Ref<SwipeCarousel> swipe(ke::Object::Exists(carousel.Get()) ? carousel.Get() : nullptr);
    if (!onItemClicked || (swipe && (swipe->IsMoving() || !swipe->touchEnabled)))
        return;
    RowObjectCallback::InvokeOn(onItemClicked.Get(), item.Get());
}

namespace
{
// The functions from here on let the runtime call the methods: each takes the object as its first
// argument and an unused method record as its last, and the tables below list them by name.
void SeriesListBuilder_ctor(SeriesListBuilder* self, const Method*)
{
    Ref<SeriesListBuilder>(self)->pageCount = 1;
}
void SeriesListBuilder_BuildSeriesList(SeriesListBuilder* self, SeriesListBuilder::SeriesList* series, const Method*)
{
    Ref<SeriesListBuilder>(self)->BuildSeriesList(series);
}
ke::GameObject* SeriesListBuilder_CreateSeriesCard(SeriesListBuilder* self, CareerSeries* series, int32_t width,
                                                   const Method*)
{
    return Ref<SeriesListBuilder>(self)->CreateSeriesCard(series, width);
}
void SeriesListBuilder_BuildEventPages(SeriesListBuilder* self, CareerSeries* series, const Method*)
{
    Ref<SeriesListBuilder>(self)->BuildEventPages(series);
}
void SeriesListBuilder_OnPageChanged(SeriesListBuilder* self, const Method*)
{
    Ref<SeriesListBuilder>(self)->OnPageChanged();
}
void SeriesListBuilder_OnSeriesCardClicked(SeriesListBuilder* self, ke::GameObject* card, const Method*)
{
    Ref<SeriesListBuilder>(self)->OnSeriesCardClicked(card);
}
void SeriesListBuilder_OnEventPageClicked(SeriesListBuilder* self, ke::GameObject* card, const Method*)
{
    Ref<SeriesListBuilder>(self)->OnEventPageClicked(card);
}
// Shares Construct with New, so a grid made by the runtime starts with the same 5 x 1 shape.
void PagedGrid_ctor(PagedGrid* self, const Method*)
{
    Ref<PagedGrid>(self)->Construct();
}
void PagedGrid_ComputeCellSize(PagedGrid* self, const Method*)
{
    Ref<PagedGrid>(self)->ComputeCellSize();
}
void PagedGrid_SetCellWidth(PagedGrid* self, int32_t width, const Method*)
{
    Ref<PagedGrid>(self)->SetCellWidth(width);
}
void PagedGrid_SetCellHeight(PagedGrid* self, int32_t height, const Method*)
{
    Ref<PagedGrid>(self)->SetCellHeight(height);
}
int32_t PagedGrid_GetCellWidth(PagedGrid* self, const Method*)
{
    return Ref<PagedGrid>(self)->GetCellWidth();
}
int32_t PagedGrid_GetCellHeight(PagedGrid* self, const Method*)
{
    return Ref<PagedGrid>(self)->GetCellHeight();
}
void PagedGrid_Build(PagedGrid* self, PagedGrid::ItemList* items, ke::GameObject* parent, const Method*)
{
    Ref<PagedGrid>(self)->Build(items, parent);
}
void PagedGrid_OnPageChanged(PagedGrid* self, const Method*)
{
    Ref<PagedGrid>(self)->OnPageChanged();
}
void PagedGrid_OnItemClicked(PagedGrid* self, ke::GameObject* item, const Method*)
{
    Ref<PagedGrid>(self)->OnItemClicked(item);
}
} // namespace

// Abstract and sealed together make a class that is not instantiated, a mere holder of the static
// page. In the tables below, "OnPageChanged", "OnSeriesCardClicked", "OnEventPageClicked" and
// "OnItemClicked" are also the strings that the builders look up, so a rename has to be made in
// both places.
VANTOR_CLASS_BEGIN(LastCarouselPage, "", "LastCarouselPage", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(page, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SeriesListBuilder, "", "SeriesListBuilder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(onEventPageClicked, vantor::kFieldPublic)
VANTOR_FIELD(onSeriesClicked, vantor::kFieldPublic)
VANTOR_FIELD(pageContainer, vantor::kFieldPrivate)
VANTOR_FIELD(carousel, vantor::kFieldPrivate)
VANTOR_FIELD(seriesList, vantor::kFieldPrivate)
VANTOR_FIELD(pageDots, vantor::kFieldPrivate)
VANTOR_FIELD(pageCount, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SeriesListBuilder_ctor)
VANTOR_METHOD("BuildSeriesList", &SeriesListBuilder_BuildSeriesList)
VANTOR_METHOD("CreateSeriesCard", &SeriesListBuilder_CreateSeriesCard)
VANTOR_METHOD("BuildEventPages", &SeriesListBuilder_BuildEventPages)
VANTOR_METHOD("OnPageChanged", &SeriesListBuilder_OnPageChanged)
VANTOR_METHOD("OnSeriesCardClicked", &SeriesListBuilder_OnSeriesCardClicked)
VANTOR_METHOD("OnEventPageClicked", &SeriesListBuilder_OnEventPageClicked)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PagedGrid, "", "PagedGrid", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(onItemClicked, vantor::kFieldPublic)
VANTOR_FIELD(carousel, vantor::kFieldPublic)
VANTOR_FIELD(columns, vantor::kFieldPublic)
VANTOR_FIELD(rows, vantor::kFieldPublic)
VANTOR_FIELD(spacing, vantor::kFieldPublic)
VANTOR_FIELD(areaWidth, vantor::kFieldPublic)
VANTOR_FIELD(areaHeight, vantor::kFieldPublic)
VANTOR_FIELD(cellWidth, vantor::kFieldPrivate)
VANTOR_FIELD(cellHeight, vantor::kFieldPrivate)
VANTOR_FIELD(pageCount, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PagedGrid_ctor)
VANTOR_METHOD("ComputeCellSize", &PagedGrid_ComputeCellSize)
VANTOR_METHOD("SetCellWidth", &PagedGrid_SetCellWidth)
VANTOR_METHOD("SetCellHeight", &PagedGrid_SetCellHeight)
VANTOR_METHOD("GetCellWidth", &PagedGrid_GetCellWidth)
VANTOR_METHOD("GetCellHeight", &PagedGrid_GetCellHeight)
VANTOR_METHOD("Build", &PagedGrid_Build)
VANTOR_METHOD("OnPageChanged", &PagedGrid_OnPageChanged)
VANTOR_METHOD("OnItemClicked", &PagedGrid_OnItemClicked)
VANTOR_CLASS_END()
} // namespace game
