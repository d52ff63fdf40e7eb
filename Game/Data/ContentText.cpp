#include "Game/Data/ContentText.h"

#include <string>

#include "Platform/Vantor/VantorObjects.h"

namespace game
{
vantor::ManagedString* ContentText(const char* text)
{
    return text != nullptr ? vantor::StringNew(text) : nullptr;
}

vantor::ManagedString* EnumValueText(std::span<const char* const> names, int32_t value)
{
    if (value >= 0 && static_cast<size_t>(value) < names.size())
        return vantor::StringNew(names[static_cast<size_t>(value)]);
    return vantor::StringNew(std::to_string(value).c_str());
}
} // namespace game
