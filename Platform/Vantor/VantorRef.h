#pragma once
// Converted-code conventions: the one-pointer reference wrapper whose member
// access raises System.NullReferenceException on null, and typed arrays with
// checked element access raising System.IndexOutOfRangeException.
//
// Fields of managed objects hold managed references (Ref<T> or T*), numbers,
// value structs and enums only: never std:: containers, strings or functions,
// whose storage the collector cannot see.

#include "Platform/Vantor/VantorTypes.h"

#include <cstddef>
#include <type_traits>

namespace vantor
{
[[noreturn]] void RaiseNullReference();
bool EngineObjectIsNull(Object* object);
[[noreturn]] void RaiseIndexOutOfRange();
Class* GetArrayClass(Class* elementClass);
ManagedArray* ArrayNew(Class* elementClass, int32_t length);

template <class T> struct Ref
{
    T* ptr = nullptr;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.ptr)
    {
    }

    // Member access of converted code: a null reference raises instead of
    // calling through a null pointer.
    T* operator->() const
    {
        if (ptr == nullptr)
            RaiseNullReference();
        return ptr;
    }
    T& operator*() const { return *operator->(); }
    T* Get() const { return ptr; }
    // A reference to an engine-object wrapper is null also when its engine object is gone (the script
    // view of == null); Get() == nullptr is the plain reference test.
    explicit operator bool() const { return !IsNullForScripts(ptr); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr == b.ptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return IsNullForScripts(a.ptr); }

private:
    static bool IsNullForScripts(T* p)
    {
        if constexpr (std::is_base_of_v<EngineObjectLayout, T>)
            return EngineObjectIsNull(p);
        else
            return p == nullptr;
    }
};

static_assert(sizeof(Ref<Object>) == sizeof(void*));
static_assert(std::is_trivially_copyable_v<Ref<Object>> && std::is_trivially_destructible_v<Ref<Object>>);

// Pointer held by a Ref or a raw pointer, for generic code.
template <class T> inline T* RawPtr(T* p)
{
    return p;
}
template <class T> inline T* RawPtr(const Ref<T>& r)
{
    return r.ptr;
}

template <class T> struct TypeTraits;

// A one-dimensional array whose elements are stored as E: Ref<X> (8-byte
// references), a number, a value struct or an enum.
template <class E> struct ArrayOf : ManagedArray
{
    using VantorSelf = ArrayOf;
    static Class* VantorInstantiate() { return GetArrayClass(TypeTraits<E>::Get()); }

    static ArrayOf* New(int32_t length)
    {
        return static_cast<ArrayOf*>(ArrayNew(TypeTraits<E>::Get(), length));
    }

    // Checked access: the index is compared without sign, so negative indices fail too.
    E& operator[](int64_t index)
    {
        if (static_cast<uint64_t>(index) >= length)
            RaiseIndexOutOfRange();
        return Elements()[index];
    }
    E* Elements() { return reinterpret_cast<E*>(Data()); }
    int32_t Count() const { return static_cast<int32_t>(Length()); }
};

} // namespace vantor
