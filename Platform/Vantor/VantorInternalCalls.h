#pragma once
// Internal calls: native functions registered under their managed names
// ("KavraEngine.Transform::INTERNAL_get_position") and resolved by the
// wrappers of converted code, which cache the function in one slot per call.

#include "Platform/Vantor/VantorTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace vantor
{
// Adds or replaces the entry for exactly this name (byte-wise ordered map).
void RegisterInternalCall(const char* name, const void* function);
// The entry for the whole name; else, when the name has "(", the entry for
// the name cut just before it; else null.
const void* ResolveInternalCall(const char* name);
uint32_t GetInternalCallCount();
// How many times ResolveInternalCall has run in this process (a warm call site runs it no more).
uint64_t GetInternalCallLookupCount();
// Name of the entry at `index` in byte-wise order (for listings and tests).
const char* GetInternalCallName(uint32_t index);

// The cached function of one call site, null until first resolved.
struct InternalCallSlot
{
    std::atomic<const void*> function{nullptr};
};

[[noreturn]] void RaiseMissingInternalCall(const char* name);

// First use resolves the name and caches the function; a name that resolves
// to nothing raises System.MissingMethodException instead of calling null.
template <class Fn> inline Fn GetInternalCall(InternalCallSlot& slot, const char* name)
{
    const void* function = slot.function.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = ResolveInternalCall(name);
        if (function == nullptr)
            RaiseMissingInternalCall(name);
        slot.function.store(function, std::memory_order_relaxed);
    }
    return reinterpret_cast<Fn>(const_cast<void*>(function));
}

namespace abi
{
constexpr size_t kAbiTextCapacity = 48;
using AbiText = std::array<char, kAbiTextCapacity>;

// One letter per value as the call passes it: v void, p pointer or reference, i 32-bit or smaller
// integer, bool or enum, l 64-bit integer, f float, d double, s<bytes> a struct by value.
template <class T> constexpr void Append(AbiText& text, size_t& length)
{
    if constexpr (std::is_void_v<T>)
        text[length++] = 'v';
    else if constexpr (std::is_pointer_v<T> || std::is_reference_v<T> || std::is_null_pointer_v<T>)
        text[length++] = 'p';
    else if constexpr (std::is_floating_point_v<T>)
        text[length++] = sizeof(T) == 4 ? 'f' : 'd';
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        text[length++] = sizeof(T) <= 4 ? 'i' : 'l';
    else
    {
        text[length++] = 's';
        char digits[8] = {};
        size_t count = 0;
        for (size_t size = sizeof(T); size != 0 || count == 0; size /= 10)
            digits[count++] = char('0' + size % 10);
        while (count != 0)
            text[length++] = digits[--count];
    }
}

template <class Fn> struct AbiOfImpl;
template <class R, class... A> struct AbiOfImpl<R (*)(A...)>
{
    static constexpr AbiText Make()
    {
        AbiText text{};
        size_t length = 0;
        Append<R>(text, length);
        text[length++] = '(';
        (Append<A>(text, length), ...);
        text[length++] = ')';
        return text;
    }
    static constexpr AbiText kText = Make();
};
} // namespace abi

// How a function type passes its values, e.g. "v(pf)" for void (*)(Object*, float): the engine's
// callback and the converted code's slot of one internal call must agree on it.
template <class Fn> constexpr const char* AbiOf()
{
    return abi::AbiOfImpl<Fn>::kText.data();
}

// Engine-object comparison with null for converted code: true for null and
// for a wrapper whose engine object is gone. Asks the engine through the
// internal call "KavraEngine.Object::CompareBaseObjectsInternal(KavraEngine.Object,KavraEngine.Object)".
bool EngineObjectIsNull(Object* object);
bool EngineObjectsEqual(Object* a, Object* b);

} // namespace vantor
