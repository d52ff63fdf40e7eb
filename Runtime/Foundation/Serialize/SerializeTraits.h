#pragma once
// How each kind of field moves through the transfer functors. A field is one of:
//   - a scalar (bool, char, 8/16/32/64-bit integers, float, double), stored packed and little-endian;
//   - a string (anything with c_str(), data(), size() and resize()): int32 length, bytes, then Align;
//   - an array (anything with value_type, size(), resize(), begin() and end()): int32 count, elements;
//   - a map (std::map, std::multimap...): int32 count, then each entry as a pair (key, value);
//   - a std::pair: first, then second;
//   - an object reference (see TransferableReference): two int32, file ID then path ID;
//   - a class or value structure with `static const char* GetTypeString()` and a member
//     `template <class TransferFunction> void Transfer(TransferFunction& transfer)`.
// Everything here is header-only and free of the functors, so engine headers can include it cheaply.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Serialize/TransferFlags.h"

// An object reference (PPtr<T>, LazyPtr<T>). The functors only see the instance ID:
//   GetInstanceID()    the referenced instance ID, 0 for null; must not load or resolve anything;
//   SetInstanceID(id)  store an instance ID read or remapped by a functor;
//   GetTypeString()    the type-tree name, "PPtr<" + class name + ">", kept alive for the process.
// File-local conversion (transfer flag kTransferFileLocalReferences) is done by the binary functors
// through InstanceIDToFileAndPathID / FileAndPathIDToInstanceID, never by the reference type.
template <class T>
concept TransferableReference = requires(T& ref, const T& constRef, int32_t id)
{
    {
        constRef.GetInstanceID()
        } -> std::convertible_to<int32_t>;
    ref.SetInstanceID(id);
    {
        T::GetTypeString()
        } -> std::convertible_to<const char*>;
};

template <class T>
concept TransferableString = requires(T& s, const T& constS, size_t n)
{
    {
        constS.c_str()
        } -> std::same_as<const char*>;
    {
        s.data()
        } -> std::same_as<char*>;
    {
        constS.size()
        } -> std::convertible_to<size_t>;
    s.resize(n);
};

template <class T>
concept TransferableMap = requires(T& m, const T& constM)
{
    typename T::key_type;
    typename T::mapped_type;
    {
        constM.size()
        } -> std::convertible_to<size_t>;
    m.clear();
    m.insert(std::declval<std::pair<typename T::key_type, typename T::mapped_type>>());
    m.begin();
    m.end();
};

template <class T>
concept TransferablePair = requires(T& p)
{
    typename T::first_type;
    typename T::second_type;
    p.first;
    p.second;
};

template <class T>
concept TransferableArray =
    !TransferableString<T> && !TransferableMap<T> && requires(T & a, const T& constA, size_t n)
{
    typename T::value_type;
    {
        constA.size()
        } -> std::convertible_to<size_t>;
    a.resize(n);
    a.begin();
    a.end();
};

template <class T>
concept TransferableScalar = std::is_arithmetic_v<T>;

namespace serialize_detail
{
template <class T> constexpr const char* ScalarTypeString()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, signed char>)
        return "SInt8";
    else if constexpr (std::is_same_v<T, unsigned char>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "SInt16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "SInt64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        static_assert(sizeof(T) == 0, "scalar without a stored type name");
}

template <class T> constexpr bool ClassMightContainReference()
{
    if constexpr (requires { T::kMightContainReference; })
        return T::kMightContainReference;
    else
        return true;
}

template <class T> constexpr size_t ClassMinStoredSize()
{
    if constexpr (requires { T::kMinStoredSize; })
        return T::kMinStoredSize;
    else
        return 1;
}
} // namespace serialize_detail

// kMinStoredSize: the fewest bytes one element can occupy in the stream; stored counts are checked
// against it before anything is allocated. A class that may store nothing at all declares
// `static constexpr size_t kMinStoredSize = 0`; one without references declares
// `static constexpr bool kMightContainReference = false` so reference passes skip it.
template <class T> struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kMightContainReference = serialize_detail::ClassMightContainReference<T>();
    static constexpr size_t kMinStoredSize = serialize_detail::ClassMinStoredSize<T>();
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <TransferableScalar T> struct SerializeTraits<T>
{
    static const char* GetTypeString() { return serialize_detail::ScalarTypeString<T>(); }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = sizeof(T);
    static constexpr bool kIsPlainScalar = true;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

template <TransferableString T> struct SerializeTraits<T>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferString(data);
        transfer.Align();
    }
};

template <TransferableArray T> struct SerializeTraits<T>
{
    using Element = typename T::value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainReference = SerializeTraits<Element>::kMightContainReference;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaNone);
    }
};

template <TransferablePair T> struct SerializeTraits<T>
{
    using First = std::remove_const_t<typename T::first_type>;
    using Second = typename T::second_type;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainReference =
        SerializeTraits<First>::kMightContainReference || SerializeTraits<Second>::kMightContainReference;
    static constexpr size_t kMinStoredSize =
        SerializeTraits<First>::kMinStoredSize + SerializeTraits<Second>::kMinStoredSize;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        // A map's key is const; only the write and reference passes see map entries in place, and
        // neither changes a key (the reference pass rebuilds maps whose keys it rewrites).
        transfer.Transfer(const_cast<First&>(data.first), "first");
        transfer.Transfer(data.second, "second");
    }
};

template <TransferableMap T> struct SerializeTraits<T>
{
    using Entry = std::pair<typename T::key_type, typename T::mapped_type>;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainReference = SerializeTraits<Entry>::kMightContainReference;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kMetaNone);
    }
};

template <TransferableReference T> struct SerializeTraits<T>
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 8;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferReference(data);
    }
};

// Arrays whose elements move as one block of count x sizeof(element) bytes.
template <class A>
concept PlainScalarArray = TransferableArray<A> && SerializeTraits<typename A::value_type>::kIsPlainScalar &&
                           !std::is_same_v<typename A::value_type, bool> &&
                           requires(A & a)
{
    {
        a.data()
        } -> std::same_as<typename A::value_type*>;
};
