#pragma once
// Flags of the stored binary form. Meta flags describe one field (they are or-ed
// with the enclosing node's flags in type trees and in reference passes); transfer
// flags describe one whole run of a transfer functor.
#include <cstdint>

enum TransferMetaFlags : uint32_t
{
    kMetaNone = 0,
    kMetaHidden = 0x1, // string arrays, reference members
    kMetaReadOnly = 0x10,
    kMetaHierarchyReference = 0x40, // the object collector follows only these references
    kMetaIntegerAsBool = 0x100,
    kMetaManagerSettings = 0x800,
    kMetaNotNumbered = 0x1000,     // no type-tree index under kTransferSkipHiddenNumbering
    kMetaAlignBytes = 0x4000,      // stream padded to 4 bytes after this field
    kMetaAnyChildAligned = 0x8000, // some descendant carries kMetaAlignBytes
    kMetaNoUndo = 0x10000,
    kMetaValueStructure = 0x200000, // e.g. "Vector2f"
    kMetaCharacterMap = 0x400000,
    kMetaDebugOnly = 0x800000,
};

constexpr TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return static_cast<TransferMetaFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

enum TransferInstructionFlags : uint32_t
{
    kTransferNone = 0,
    kTransferFileLocalReferences = 0x1, // references are (file ID, path ID) pairs of the file read or written
    kTransferSkipHiddenNumbering = 0x20, // nodes with kMetaNotNumbered get index -1
    kTransferFromSerializedFile = 0x100, // always set on reads from serialized files
    kTransferSwapEndianness = 0x200,     // data in the other byte order; never read by the binary reader
    kTransferInMemoryCopy = 0x4000,      // cloning and CopySerialized: game-object links are left out
    kTransferCreatedOnLoadingThread = 0x800000,
};

constexpr TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return static_cast<TransferInstructionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Build target of the running platform.
constexpr int32_t kBuildTargetRunningPlatform = -2;
