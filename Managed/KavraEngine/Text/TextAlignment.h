#pragma once

// KavraEngine.TextAlignment: how the lines of a text block align within the block.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
enum class TextAlignment : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

// Where a text block sits against its position (three rows of three, upper left 0); defined with the text
// generation settings.
enum class TextAnchor : int32_t;
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TextAlignment);
