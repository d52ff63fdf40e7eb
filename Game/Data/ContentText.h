#pragma once

// Helpers of the content factories: the managed text of a fixed text, and the text of an enumeration
// value as the runtime's Enum.ToString gives it.

#include <cstdint>
#include <span>

#include "Platform/Vantor/VantorTypes.h"

namespace game
{
// A new managed string of the text; null for null.
vantor::ManagedString* ContentText(const char* text);
// The value's name from the enumeration's name table (index = value), or the value's decimal digits for a
// value outside the table, as Enum.ToString gives them.
vantor::ManagedString* EnumValueText(std::span<const char* const> names, int32_t value);
} // namespace game
