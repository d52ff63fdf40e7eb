#pragma once

// The demonstrations' buttons: immediate-mode GUI buttons in one column from the top left corner, one row
// per button, with their captions from the game's texts. The chain and sequence demonstrations draw theirs
// at twice the size through the GUI matrix.

#include <cstdint>

#include "Managed/KavraEngine/Math/Rect.h"

namespace game
{
struct DemoButtons
{
    static constexpr float kLeft = 10.0f;
    static constexpr float kTop = 10.0f;
    static constexpr float kWidth = 200.0f;
    static constexpr float kHeight = 24.0f;
    static constexpr float kPitch = 28.0f;
    static constexpr float kTwiceTheSize = 2.0f;

    // The rectangle of row `row` (before the GUI matrix).
    static kavraengine::Rect RowRect(int32_t row);
    // True on the event that completes a press of row `row`'s button.
    static bool Button(int32_t row, const char* caption);
    // Every later GUI draw of this pass is scaled by two.
    static void DrawAtTwiceTheSize();
};
} // namespace game
