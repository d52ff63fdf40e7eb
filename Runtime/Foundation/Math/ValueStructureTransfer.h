#pragma once

// What the math value types need to describe their stored form without seeing the transfer functors:
// their Transfer members are templates, so only the meta-flag type has to be named here.

#include <cstdint>

enum TransferMetaFlags : uint32_t;

// Value structures (vectors, quaternions, colours) mark their own type-tree node; the binary form is
// unaffected.
template <class TransferFunction> inline void MarkValueStructureNode(TransferFunction& transfer)
{
    transfer.AddMetaFlag(static_cast<TransferMetaFlags>(0x200000u));
}
