#pragma once

// Value constants: the table that names each animated value of a clip (its ID, type and index).

#include <cstddef>
#include <cstdint>

#include "Runtime/Motorig/Core/OffsetPtr.h"
#include "Runtime/Motorig/Core/Transfer.h"

namespace motorig
{

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static constexpr size_t kStoredSize = 8;
    static constexpr const char* kTypeName = "ValueDelta";
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

// What a value-constant array read makes before the stored values replace it: (0, 0, 10, 0).
struct ValueConstant
{
    static constexpr uint32_t kDefaultType = 10;

    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kDefaultType;
    uint32_t m_Index = 0;

    static constexpr size_t kStoredSize = 16;
    static constexpr const char* kTypeName = "ValueConstant";
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

template <> struct ArrayElementTraits<ValueDelta>
{
    static constexpr bool kBlockCopy = false;
    static constexpr size_t kStoredSize = ValueDelta::kStoredSize;
    static void Construct(ValueDelta* first, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            new (first + i) ValueDelta();
    }
    static void Write(BinaryWriteTransfer& transfer, const ValueDelta& value) { value.TransferWrite(transfer); }
    static void Read(BinaryReadTransfer& transfer, ValueDelta& value) { value.TransferRead(transfer); }
};

template <> struct ArrayElementTraits<ValueConstant>
{
    static constexpr bool kBlockCopy = false;
    static constexpr size_t kStoredSize = ValueConstant::kStoredSize;
    static void Construct(ValueConstant* first, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            new (first + i) ValueConstant();
    }
    static void Write(BinaryWriteTransfer& transfer, const ValueConstant& value) { value.TransferWrite(transfer); }
    static void Read(BinaryReadTransfer& transfer, ValueConstant& value) { value.TransferRead(transfer); }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static constexpr const char* kTypeName = "ValueArrayConstant";
    // m_ValueArray: the count, then the elements.
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer, memory::Allocator& allocator);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

// n elements at the alignment, each (0, 0, 10, 0); null for n = 0 or when the allocator has no memory.
ValueConstant* ConstructValueConstants(memory::Allocator& allocator, uint32_t n, size_t alignment);
} // namespace motorig
