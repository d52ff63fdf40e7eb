#pragma once

// Four-float vectors and transforms (translation, rotation quaternion, scale) of the skeletal runtime.

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeBuildTransfer;

namespace motorig
{
struct float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static constexpr const char* kTypeName = "float4";
    // Four 4-byte values x, y, z, w.
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

struct xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    static constexpr const char* kTypeName = "xform";
    // t, q, s: twelve 4-byte values.
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};
static_assert(sizeof(xform) == 48);
} // namespace motorig
