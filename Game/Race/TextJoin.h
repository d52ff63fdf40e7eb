#pragma once

// The texts joined end to end (the managed string concatenation); a null part raises
// System.NullReferenceException.

#include <initializer_list>
#include <string>

#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
inline vantor::ManagedString* JoinTexts(std::initializer_list<vantor::ManagedString*> parts)
{
    std::u16string joined;
    for (vantor::ManagedString* part : parts)
    {
        vantor::Ref<vantor::ManagedString> held = part;
        joined.append(held->Chars(), static_cast<size_t>(held->length));
    }
    return vantor::StringNewUtf16(joined.data(), static_cast<int32_t>(joined.size()));
}
} // namespace game
