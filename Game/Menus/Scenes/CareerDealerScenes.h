#pragma once

// Builders of the career series scene (19), the brand selection scene (11) and the car dealer scene (12):
// each makes the scene's objects under the given UI root, on the root's layer, with the screen's parts
// wired as the scene holds them, and returns the screen. Every scene has the header and side bars and
// the reference widget (the screen's size in UI units).
//   19  CareerSeries [CareerSeriesScreen]; SeriesList [panel, scroll view, ScrollListPanel] { Clip
//       [widget], Grid [vertical grid] }
//   11  BrandSelect [BrandSelectScreen] { BrandGrid [grid] }
//   12  CarDealer [CarDealerScreen] { Thumbnails [SwipeCarousel], ThumbnailArea [widget], ThumbnailGrid
//       [grid], BrandLogo, ModelBadge [sprites], SoftPrice, HardPrice, Spec [labels], ClassBadge, Owned,
//       BuyButton [sprite, collider, kit button bound to OnBuy] }

#include <cstdint>

#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
struct CareerSeriesScreen;
struct BrandSelectScreen;
struct CarDealerScreen;

struct CareerDealerScenes
{
    static constexpr int32_t kReferenceWidth = 1136;
    static constexpr int32_t kReferenceHeight = 640;

    static CareerSeriesScreen* BuildCareerSeriesScene(kavraengine::GameObject* uiRoot);
    static BrandSelectScreen* BuildBrandSelectScene(kavraengine::GameObject* uiRoot);
    static CarDealerScreen* BuildCarDealerScene(kavraengine::GameObject* uiRoot);
};
} // namespace game
