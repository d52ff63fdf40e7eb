#pragma once

// Builders of the owned-cars list's two prefabs, as the resources hold them:
//   popup   a root object with the popup's panel child (the OwnedCarsPopup), under it the count label, a
//           clipped scroll view (kVisibleRows rows high, scrolled vertically) with its column of rows (cells
//           of kRowWidth x kRowHeight, the first at the top), and below it the close, cancel and confirm
//           buttons (sprites with widget colliders whose clicks call Close, Close and OnConfirm; close in
//           the middle, cancel and confirm side by side where close is);
//   row     an OwnedCarRow of kRowWidth x kRowHeight on its background, with the slot, name and price
//           labels, the colour swatch, the current marker, the class badge and the sell button at its right
//           end above the background (clicks: the row calls OnPickTapped, the sell button OnSellTapped).

#include <cstdint>

#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct OwnedCarsPrefabs : vantor::Object
{
    VANTOR_DECLARE_CLASS(OwnedCarsPrefabs);
    static constexpr int32_t kRowWidth = 600;
    static constexpr int32_t kRowHeight = 90;
    static constexpr int32_t kVisibleRows = 4; // the scroll view's clip height in rows

    // The prefab's root object (the popup sits on its child).
    static kavraengine::GameObject* BuildPopup();
    static OwnedCarRow* BuildRow();
    // A sprite of the size under the parent with a widget collider whose click calls the target's method
    // by name (the way the scenes bind their buttons).
    static uikit::UISprite* BuildButton(kavraengine::GameObject* parent, const char* name, int32_t width,
                                        int32_t height, kavraengine::ScriptBehaviour* target,
                                        const char* methodName);
};
} // namespace game
