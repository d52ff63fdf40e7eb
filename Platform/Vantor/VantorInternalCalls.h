#pragma once
// Internal calls: native functions registered under their managed names
// ("KavraEngine.Transform::INTERNAL_get_position") and resolved by the
// wrappers of converted code, which cache the function in one slot per call.

#include "Platform/Vantor/VantorTypes.h"

#include <array>
#include <bit>
#include <atomic>
#include <cstddef>
#include <cstdint>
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

// The call form every internal call crosses in. The engine's callback and the converted code's slot of one
// call declare their own types (an engine Vector3f* where the managed side has its Vector3*, an int32_t
// bool where it reads a uint32_t); calling a function through a pointer of another type is undefined
// behaviour (clang's -fsanitize=function stops at it). So both sides meet at one canonical type per ABI
// text: the engine registers a thunk of that type around its callback (InternalCallThunk), and the slot
// calls it through the same type (GetInternalCall), each side converting its own values: a pointer or
// reference as void*, an integer, bool or enum of 32 bits or fewer as uint32_t (wider: uint64_t), floating
// point as itself, a struct by value as an AbiBlock of its bytes. Values keep their bits; a narrower
// integer is read back from the low bits.
namespace abi
{
// A struct by value: its bytes, as floats when the size allows (the engine's value structs are floats, so
// the block travels in the same registers they would).
template <size_t N> struct AbiBlock
{
    std::conditional_t<N % 4 == 0, float, unsigned char> data[N % 4 == 0 ? N / 4 : N];
};

template <class T, class = void> struct Canonical;
template <> struct Canonical<void>
{
    using Type = void;
};
template <class T>
struct Canonical<
    T, std::enable_if_t<std::is_pointer_v<T> || std::is_reference_v<T> || std::is_null_pointer_v<T>>>
{
    using Type = void*;
    static Type To(T value)
    {
        if constexpr (std::is_reference_v<T>)
            return const_cast<void*>(static_cast<const volatile void*>(&value));
        else if constexpr (std::is_null_pointer_v<T>)
            return nullptr;
        else
            return const_cast<void*>(static_cast<const volatile void*>(value));
    }
    static T From(Type value)
    {
        if constexpr (std::is_reference_v<T>)
            return *static_cast<std::remove_reference_t<T>*>(value);
        else if constexpr (std::is_null_pointer_v<T>)
            return nullptr;
        else
            return static_cast<T>(value);
    }
};
template <class T> struct Canonical<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
{
    using Type = std::conditional_t<(sizeof(T) <= 4), uint32_t, uint64_t>;
    static Type To(T value) { return static_cast<Type>(value); }
    static T From(Type value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return (value & 1u) != 0;
        else if constexpr (std::is_enum_v<T>)
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(value));
        else
            return static_cast<T>(value);
    }
};
template <class T> struct Canonical<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    using Type = T;
    static Type To(T value) { return value; }
    static T From(Type value) { return value; }
};
template <class T> struct Canonical<T, std::enable_if_t<std::is_class_v<T>>>
{
    static_assert(std::is_trivially_copyable_v<T>, "a struct passed by value must be trivially copyable");
    using Type = AbiBlock<sizeof(T)>;
    static_assert(sizeof(Type) == sizeof(T));
    static Type To(const T& value) { return std::bit_cast<Type>(value); }
    static T From(const Type& value) { return std::bit_cast<T>(value); }
};

template <class T> using CanonicalType = typename Canonical<std::remove_cv_t<T>>::Type;

template <class Fn> struct CanonicalFunction;
template <class R, class... A> struct CanonicalFunction<R (*)(A...)>
{
    using Type = CanonicalType<R> (*)(CanonicalType<A>...);
};

template <auto Callback> struct Thunk;
template <class R, class... A, R (*Callback)(A...)> struct Thunk<Callback>
{
    static CanonicalType<R> Call(CanonicalType<A>... values)
    {
        if constexpr (std::is_void_v<R>)
            Callback(Canonical<std::remove_cv_t<A>>::From(values)...);
        else
            return Canonical<std::remove_cv_t<R>>::To(
                Callback(Canonical<std::remove_cv_t<A>>::From(values)...));
    }
};
} // namespace abi

// The function to register for a callback: its thunk in the canonical call form.
template <auto Callback> inline const void* InternalCallThunk()
{
    return reinterpret_cast<const void*>(&abi::Thunk<Callback>::Call);
}

// A resolved internal call, called with the parameters of the slot's declared type Fn.
template <class Fn> class InternalCall;
template <class R, class... A> class InternalCall<R (*)(A...)>
{
public:
    using Canonical = typename abi::CanonicalFunction<R (*)(A...)>::Type;
    explicit InternalCall(const void* function)
        : m_Function(reinterpret_cast<Canonical>(const_cast<void*>(function)))
    {
    }
    R operator()(A... values) const
    {
        if constexpr (std::is_void_v<R>)
            m_Function(abi::Canonical<std::remove_cv_t<A>>::To(values)...);
        else
            return abi::Canonical<std::remove_cv_t<R>>::From(
                m_Function(abi::Canonical<std::remove_cv_t<A>>::To(values)...));
    }

private:
    Canonical m_Function;
};

// First use resolves the name and caches the function; a name that resolves to nothing raises
// System.MissingMethodException instead of calling null. The function must have been registered in the
// canonical call form (InternalCallThunk).
template <class Fn> inline InternalCall<Fn> GetInternalCall(InternalCallSlot& slot, const char* name)
{
    const void* function = slot.function.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = ResolveInternalCall(name);
        if (function == nullptr)
            RaiseMissingInternalCall(name);
        slot.function.store(function, std::memory_order_relaxed);
    }
    return InternalCall<Fn>(function);
}

// Engine-object comparison with null for converted code: true for null and
// for a wrapper whose engine object is gone. Asks the engine through the
// internal call "KavraEngine.Object::CompareBaseObjectsInternal(KavraEngine.Object,KavraEngine.Object)".
bool EngineObjectIsNull(Object* object);
bool EngineObjectsEqual(Object* a, Object* b);

} // namespace vantor
