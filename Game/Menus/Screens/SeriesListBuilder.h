#pragma once

// Two builders that lay cards out for the menu screens.
//
//   SeriesListBuilder  the career series scene's cards: one card per series in the vertical scroll list
//                      (picture, title, medal counts over events, completion), a series locked while the
//                      previous one lacks a medal in some event; and pages of event cards, two columns by
//                      two rows a page, on a swipe carousel with page dots.
//   PagedGrid          a list of item objects in pages of columns x rows cells on a swipe carousel; a
//                      click on an item runs the grid's callback unless the carousel glides.
//
// Both reopen on the page shown last: LastCarouselPage keeps it for the whole run (not saved), written
// whenever either carousel's page changes and jumped to, unclamped, when either builds.

#include <cstdint>

#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Game/Vehicle/ScrollListPanel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CareerSeries;

struct LastCarouselPage : vantor::Object
{
    VANTOR_DECLARE_CLASS(LastCarouselPage);
    static int32_t page; // 0 at program start
};

struct SeriesListBuilder : vantor::Object
{
    VANTOR_DECLARE_CLASS(SeriesListBuilder);
    using SeriesList = vantor::List<vantor::Ref<CareerSeries>>;
    static constexpr int32_t kRowHeight = 220;
    static constexpr int32_t kEventColumns = 2;
    static constexpr float kPageTurnFraction = 0.25f;

    vantor::Ref<RowObjectCallback> onEventPageClicked;
    vantor::Ref<RowObjectCallback> onSeriesClicked;
    vantor::Ref<kavraengine::GameObject> pageContainer;
    vantor::Ref<SwipeCarousel> carousel;
    vantor::Ref<ScrollListPanel> seriesList;
    vantor::Ref<PageDots> pageDots;
    int32_t pageCount;

    static SeriesListBuilder* New();
    // One card per series, in list order, into the series list found by its fixed name (without it: one
    // error line and no cards).
    void BuildSeriesList(SeriesList* series);
    // The card of the series at the width; null (one error line) when the prefab has no SeriesCard.
    kavraengine::GameObject* CreateSeriesCard(CareerSeries* series, int32_t width);
    // The events of the series as cards on the carousel's pages (without the named container, dots or
    // side bar: one error line and nothing built).
    void BuildEventPages(CareerSeries* series);
    void OnPageChanged();
    void OnSeriesCardClicked(kavraengine::GameObject* card);
    void OnEventPageClicked(kavraengine::GameObject* card);

    // floor((any + silver + gold) / (3 x events) x 100); 0 without events.
    static int32_t CompletionPercent(int32_t any, int32_t silverOrBetter, int32_t gold, int32_t events);
};

struct PagedGrid : vantor::Object
{
    VANTOR_DECLARE_CLASS(PagedGrid);
    using ItemList = vantor::List<vantor::Ref<kavraengine::GameObject>>;
    static constexpr float kPageTurnFraction = 0.25f;

    vantor::Ref<RowObjectCallback> onItemClicked;
    vantor::Ref<SwipeCarousel> carousel;
    int32_t columns;
    int32_t rows;
    int32_t spacing;
    int32_t areaWidth;
    int32_t areaHeight; // kept; the layout reads only the width
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t pageCount;

    static PagedGrid* New();
    void Construct();
    // Square cells: (area width - spacing x (columns - 1)) / columns, truncated toward zero.
    void ComputeCellSize();
    void SetCellWidth(int32_t width) { cellWidth = width; }
    void SetCellHeight(int32_t height) { cellHeight = height; }
    int32_t GetCellWidth() const { return cellWidth; }
    int32_t GetCellHeight() const { return cellHeight; }
    // Parents and places the items under the parent page by page; [Limit: columns and rows >= 1, else
    // one error line and nothing placed]
    void Build(ItemList* items, kavraengine::GameObject* parent);
    void OnPageChanged();
    void OnItemClicked(kavraengine::GameObject* item);
};
} // namespace game
