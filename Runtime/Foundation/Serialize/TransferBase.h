#pragma once
// State shared by the four transfer functors. Each functor also answers, at compile time, which pass it
// is (IsReading, IsWriting, IsBuildingTypeTree, IsRemappingReferences), so a transfer routine can
// do pass-specific work with `if constexpr`.
#include "Runtime/Foundation/Serialize/SerializeTraits.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"

class TransferBase
{
public:
    explicit TransferBase(TransferInstructionFlags flags = kTransferNone) : m_Flags(flags) {}

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    bool HasFlag(TransferInstructionFlags flag) const { return (m_Flags & flag) != 0; }
    // References are (file ID, path ID) pairs of the file being read or written.
    bool HasFileLocalReferences() const { return HasFlag(kTransferFileLocalReferences); }
    // Cloning and CopySerialized: links to game objects are left out.
    bool IsInMemoryCopy() const { return HasFlag(kTransferInMemoryCopy); }

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsBuildingTypeTree() { return false; }
    static constexpr bool IsRemappingReferences() { return false; }

    // No-ops outside the type-tree pass; declared here so every routine can call them on any functor.
    void SetVersion(int /*version*/) {}
    // Adds meta flags to the node of the field being transferred (e.g. kMetaValueStructure).
    void AddMetaFlag(TransferMetaFlags /*flags*/) {}

protected:
    TransferInstructionFlags m_Flags;
    void* m_UserData = nullptr;
};
