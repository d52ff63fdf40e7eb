/*
 * Makes managed strings from fixed texts and from enumeration values looked up in a table.
 */
#include "Game/Data/ContentText.h"

#include <string>

#include "Platform/Vantor/VantorObjects.h"

namespace game
{
vantor::ManagedString* ContentText(const char* text)
{
    return text != nullptr ? vantor::StringNew(text) : nullptr;
}

vantor::ManagedString* EnumValueText(std::span<const EnumValueName> names, int32_t value)
{
    // When two entries share a value, the first one gives the name.
    for (const EnumValueName& entry : names)
        if (entry.value == value)
            return vantor::StringNew(entry.name);
    return vantor::StringNew(std::to_string(value).c_str());
}
} // namespace game
