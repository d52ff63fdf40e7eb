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
struct EnumValueName
{
    int32_t value;
    const char* name;
};
// The value's name from the enumeration's table, or the value's decimal digits for a value outside it, as
// Enum.ToString gives them.
vantor::ManagedString* EnumValueText(std::span<const EnumValueName> names, int32_t value);
} // namespace game
