#pragma once

// Helpers of the content factories: the managed text of a fixed text, and the text of an enumeration
// value as the runtime's Enum.ToString gives it.

#include <cstdint>
#include <span>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"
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

// A new list of one new record per position 1..count, in position order (the class-wide lists).
template <class T>
vantor::List<vantor::Ref<T>>* BuildPositionList(int32_t count, T* (*make)(int32_t position))
{
    vantor::Ref<vantor::List<vantor::Ref<T>>> list = vantor::List<vantor::Ref<T>>::New();
    for (int32_t position = 1; position <= count; ++position)
        list->Add(make(position));
    return list.Get();
}
} // namespace game
