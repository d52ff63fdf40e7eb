#pragma once

// Binary transfer of the skeletal runtime's arrays: offset-pointer arrays (a count and a link to elements
// in a chained allocator) and fixed-capacity arrays (N elements inside the record, stored as a count and
// that many elements). Stored counts are checked against the bytes left before anything is allocated: a
// refused count leaves the array empty and the read failed with the reader's corruption message. The
// type-tree pass describes the same stored form: both kinds of array are an "Array" of "size" and "data",
// under "vector" for offset-pointer arrays and "staticvector" for fixed ones, and a single link is an
// "OffsetPtr" node whose one child "data" is the linked record.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Motorig/Core/Memory.h"
#include "Runtime/Motorig/Core/OffsetPtr.h"

namespace motorig
{
// How one element kind is stored: plain 4-byte values move as one block; records go field by field.
template <class T> struct ArrayElementTraits
{
    static_assert(std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, float>);
    static constexpr bool kBlockCopy = true;
    static constexpr size_t kStoredSize = 4;
    static void Construct(T* first, uint32_t n) { std::memset(static_cast<void*>(first), 0, size_t(n) * sizeof(T)); }
    static void Write(BinaryWriteTransfer&, const T&) {}
    static void Read(BinaryReadTransfer&, T&) {}
};

template <class T> inline void WriteValue(BinaryWriteTransfer& transfer, const T& value)
{
    T copy = value;
    transfer.TransferBasicData(copy);
}
template <class T> inline void ReadValue(BinaryReadTransfer& transfer, T& value)
{
    transfer.TransferBasicData(value);
}

// Sets count to n and links n new elements (4-byte aligned, constructed by the element's rule, then zeroed
// when asked), or empties the link for 0. A null allocation leaves the array empty: false.
template <class T>
bool AllocateOffsetPtrArray(uint32_t& count, OffsetPtr<T>& link, memory::Allocator& allocator, bool zeroFill,
                            uint32_t n)
{
    if (n == 0)
    {
        count = 0;
        link.Reset();
        return true;
    }
    void* memory = allocator.Allocate(size_t(n) * sizeof(T), 4);
    if (memory == nullptr)
    {
        count = 0;
        link.Reset();
        return false;
    }
    T* first = static_cast<T*>(memory);
    ArrayElementTraits<T>::Construct(first, n);
    if (zeroFill)
        std::memset(static_cast<void*>(first), 0, size_t(n) * sizeof(T));
    count = n;
    link.Set(first);
    return true;
}

template <class T> void TransferWriteOffsetPtrArray(BinaryWriteTransfer& transfer, uint32_t count, const OffsetPtr<T>& link)
{
    const T* first = link.Get();
    if (first == nullptr)
        count = 0;
    WriteValue(transfer, count);
    if (count == 0)
        return;
    if constexpr (ArrayElementTraits<T>::kBlockCopy)
        transfer.WriteDirect(first, size_t(count) * sizeof(T));
    else
        for (uint32_t i = 0; i < count; ++i)
            ArrayElementTraits<T>::Write(transfer, first[i]);
}

// With a resource image pending, consumes the (count, offset) pair and leaves the array as it was.
template <class T>
void TransferReadOffsetPtrArray(BinaryReadTransfer& transfer, uint32_t& count, OffsetPtr<T>& link,
                                memory::Allocator& allocator, bool zeroFill)
{
    int32_t stored = 0;
    if (transfer.GetCachedReader().HasPendingResourceImage())
    {
        transfer.ReadResourceImageArray(stored, ArrayElementTraits<T>::kStoredSize);
        return;
    }
    if (!transfer.ReadArrayCount(stored, ArrayElementTraits<T>::kStoredSize))
    {
        AllocateOffsetPtrArray(count, link, allocator, zeroFill, 0);
        return;
    }
    const uint32_t n = uint32_t(stored);
    if (!AllocateOffsetPtrArray(count, link, allocator, zeroFill, n))
    {
        // No memory for the elements: they are passed over so that the fields after them still read.
        transfer.GetCachedReader().Skip(uint64_t(n) * ArrayElementTraits<T>::kStoredSize);
        return;
    }
    T* first = link.Get();
    if constexpr (ArrayElementTraits<T>::kBlockCopy)
    {
        if (n > 0)
            transfer.ReadDirect(first, size_t(n) * sizeof(T));
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            ArrayElementTraits<T>::Read(transfer, first[i]);
    }
}

// Writers always store N as the count.
template <class T, size_t N> void TransferWriteFixedArray(BinaryWriteTransfer& transfer, const T (&elements)[N])
{
    WriteValue(transfer, uint32_t(N));
    if constexpr (ArrayElementTraits<T>::kBlockCopy)
        transfer.WriteDirect(elements, N * sizeof(T));
    else
        for (const T& element : elements)
            ArrayElementTraits<T>::Write(transfer, element);
}

// Reads min(count, N) elements into the front of the array; the others keep their values. Stored elements
// beyond N are passed over, so that the fields after the array still read.
template <class T, size_t N> void TransferReadFixedArray(BinaryReadTransfer& transfer, T (&elements)[N])
{
    int32_t stored = 0;
    if (transfer.GetCachedReader().HasPendingResourceImage())
    {
        transfer.ReadResourceImageArray(stored, ArrayElementTraits<T>::kStoredSize);
        return;
    }
    if (!transfer.ReadArrayCount(stored, ArrayElementTraits<T>::kStoredSize))
        return;
    const uint32_t count = uint32_t(stored);
    const uint32_t n = count < N ? count : uint32_t(N);
    if constexpr (ArrayElementTraits<T>::kBlockCopy)
    {
        if (n > 0)
            transfer.ReadDirect(elements, size_t(n) * sizeof(T));
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            ArrayElementTraits<T>::Read(transfer, elements[i]);
    }
    if (count > n)
        transfer.GetCachedReader().Skip(uint64_t(count - n) * ArrayElementTraits<T>::kStoredSize);
}

// One field of the type tree: plain values as their scalar node, records as a node of their type name
// around their own description.
template <class T> void TransferTypeTreeField(TypeTreeBuildTransfer& transfer, T& field, const char* name)
{
    if constexpr (std::is_arithmetic_v<T>)
        transfer.Transfer(field, name);
    else
    {
        transfer.BeginNode(name, T::kTypeName, &field, kMetaNone);
        field.TransferTypeTree(transfer);
        transfer.EndNode();
    }
}

// An array node of the given type whose element node describes a default element.
template <class T>
void TransferTypeTreeArray(TypeTreeBuildTransfer& transfer, const char* name, const char* arrayType)
{
    transfer.BeginNode(name, arrayType, nullptr, kMetaNone);
    transfer.BeginArrayNode("Array", "Array", nullptr, kMetaNone);
    T element{};
    TransferTypeTreeField(transfer, element, "data");
    transfer.EndArrayNode();
    transfer.EndNode();
}

template <class T>
void TransferTypeTreeOffsetPtrArray(TypeTreeBuildTransfer& transfer, const OffsetPtr<T>&, const char* name)
{
    TransferTypeTreeArray<T>(transfer, name, "vector");
}

template <class T, size_t N>
void TransferTypeTreeFixedArray(TypeTreeBuildTransfer& transfer, T (&)[N], const char* name)
{
    TransferTypeTreeArray<T>(transfer, name, "staticvector");
}

// A single link: the linked record in place, or a default one when the link is empty (the binary passes
// create the record there).
template <class T>
void TransferTypeTreeOffsetPtr(TypeTreeBuildTransfer& transfer, OffsetPtr<T>& link, const char* name)
{
    transfer.BeginNode(name, "OffsetPtr", &link, kMetaNone);
    T defaults{};
    T* target = link.Get();
    TransferTypeTreeField(transfer, target != nullptr ? *target : defaults, "data");
    transfer.EndNode();
}
} // namespace motorig
