#include "Runtime/Motorig/Core/Xform.h"

#include "Runtime/Motorig/Core/Transfer.h"

namespace motorig
{
void float4::TransferWrite(BinaryWriteTransfer& transfer) const
{
    WriteValue(transfer, x);
    WriteValue(transfer, y);
    WriteValue(transfer, z);
    WriteValue(transfer, w);
}

void float4::TransferRead(BinaryReadTransfer& transfer)
{
    float4 value;
    ReadValue(transfer, value.x);
    ReadValue(transfer, value.y);
    ReadValue(transfer, value.z);
    ReadValue(transfer, value.w);
    *this = value;
}

void xform::TransferWrite(BinaryWriteTransfer& transfer) const
{
    t.TransferWrite(transfer);
    q.TransferWrite(transfer);
    s.TransferWrite(transfer);
}

void xform::TransferRead(BinaryReadTransfer& transfer)
{
    xform value;
    value.t.TransferRead(transfer);
    value.q.TransferRead(transfer);
    value.s.TransferRead(transfer);
    *this = value;
}

void float4::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, x, "x");
    TransferTypeTreeField(transfer, y, "y");
    TransferTypeTreeField(transfer, z, "z");
    TransferTypeTreeField(transfer, w, "w");
}

void xform::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, t, "t");
    TransferTypeTreeField(transfer, q, "q");
    TransferTypeTreeField(transfer, s, "s");
}
} // namespace motorig
