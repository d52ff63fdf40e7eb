#pragma once

// Builders of the prefabs of the career series list, the brand selection and the car dealer (for the
// scenes' resources and for the tests): each makes the object tree its screen expects, parts wired.
//   series card   SeriesCard on the root; Background (sprite, collider) with Picture, Title, Completion,
//                 Gold, Silver and Bronze; Lock, PlaceholderOverlay and PlaceholderBadge sprites;
//   event card    EventPage on the root (a sprite with a collider) with its title, target, best-result
//                 labels and medal sprite;
//   brand button  a button object (sprite, collider, kit button) whose first child is the logo sprite;
//   thumbnail     a texture widget with a collider, the car's picture.

#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
struct CareerDealerPrefabs
{
    static kavraengine::GameObject* BuildSeriesCard();
    static kavraengine::GameObject* BuildSeriesEventCard();
    static kavraengine::GameObject* BuildBrandButton();
    static kavraengine::GameObject* BuildDealerThumbnail();
};
} // namespace game
