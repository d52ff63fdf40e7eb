#pragma once

// KavraEngine.TextAnchor and KavraEngine.TextAlignment: where a text block sits against its position
// (three rows of three, upper left first) and how its lines align within the block.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class TextAlignment : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TextAnchor);
VANTOR_DECLARE_ENUM(kavraengine::TextAlignment);
