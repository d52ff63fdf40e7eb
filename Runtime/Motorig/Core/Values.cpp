#include "Runtime/Motorig/Core/Values.h"

namespace motorig
{
void ValueDelta::TransferWrite(BinaryWriteTransfer& transfer) const
{
    WriteValue(transfer, m_Start);
    WriteValue(transfer, m_Stop);
}

void ValueDelta::TransferRead(BinaryReadTransfer& transfer)
{
    ReadValue(transfer, m_Start);
    ReadValue(transfer, m_Stop);
}

void ValueConstant::TransferWrite(BinaryWriteTransfer& transfer) const
{
    WriteValue(transfer, m_ID);
    WriteValue(transfer, m_TypeID);
    WriteValue(transfer, m_Type);
    WriteValue(transfer, m_Index);
}

void ValueConstant::TransferRead(BinaryReadTransfer& transfer)
{
    ReadValue(transfer, m_ID);
    ReadValue(transfer, m_TypeID);
    ReadValue(transfer, m_Type);
    ReadValue(transfer, m_Index);
}

void ValueArrayConstant::TransferWrite(BinaryWriteTransfer& transfer) const
{
    TransferWriteOffsetPtrArray(transfer, m_Count, m_ValueArray);
}

void ValueArrayConstant::TransferRead(BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    TransferReadOffsetPtrArray(transfer, m_Count, m_ValueArray, allocator, false);
}

ValueConstant* ConstructValueConstants(memory::Allocator& allocator, uint32_t n, size_t alignment)
{
    if (n == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(n) * sizeof(ValueConstant), alignment);
    if (memory == nullptr)
        return nullptr;
    ValueConstant* first = static_cast<ValueConstant*>(memory);
    ArrayElementTraits<ValueConstant>::Construct(first, n);
    return first;
}

void ValueDelta::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_Start, "m_Start");
    TransferTypeTreeField(transfer, m_Stop, "m_Stop");
}

void ValueConstant::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_ID, "m_ID");
    TransferTypeTreeField(transfer, m_TypeID, "m_TypeID");
    TransferTypeTreeField(transfer, m_Type, "m_Type");
    TransferTypeTreeField(transfer, m_Index, "m_Index");
}

void ValueArrayConstant::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeOffsetPtrArray(transfer, m_ValueArray, "m_ValueArray");
}
} // namespace motorig
