#pragma once

// What GUIStyle.Draw hands to the engine by reference: the native style, the rectangle and the four state
// flags (each 0 or 1), 40 bytes without padding.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Internal_DrawArguments
{
    VANTOR_DECLARE_CLASS(Internal_DrawArguments);

    void* target; // the native style
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
static_assert(sizeof(Internal_DrawArguments) == 40 && offsetof(Internal_DrawArguments, target) == 0 &&
                  offsetof(Internal_DrawArguments, position) == 8 &&
                  offsetof(Internal_DrawArguments, isHover) == 24 &&
                  offsetof(Internal_DrawArguments, isActive) == 28 && offsetof(Internal_DrawArguments, on) == 32 &&
                  offsetof(Internal_DrawArguments, hasKeyboardFocus) == 36,
              "the engine reads the pointer, the rectangle and the four flags in this order");
} // namespace kavraengine
