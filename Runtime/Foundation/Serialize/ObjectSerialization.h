#pragma once
// Whole-object helpers over the stored binary form: type trees, byte-array round trips, copying one
// object's state into another, and collecting the objects reachable through hierarchy references.
#include <cstdint>
#include <set>

#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"

class Object;
class TypeTreeNode;

// Builds the object's type tree under root (reset first) through its VirtualTransferTypeTree, which
// wraps the routine in the root node "Base" (TypeTreeBuildTransfer::TransferRoot).
void GenerateTypeTree(Object& object, TypeTreeNode& root, TransferInstructionFlags flags);

// Replaces the array's content with the object's stored form. False, with "Error while writing
// serialized data.", when the cache refuses completion or the sizes disagree.
bool WriteObjectToByteArray(Object& object, ByteArray& bytes, TransferInstructionFlags flags);

// Reads the object's stored form from the array. False, with "Error while reading serialized data.",
// when the object wanted more bytes than the array holds (the missing bytes read as zeros). Reading
// fewer bytes than the array holds is not an error.
bool ReadObjectFromByteArray(Object& object, const ByteArray& bytes, TransferInstructionFlags flags);

// Copies source's stored state into destination (same class; for script objects also the same type
// tree) and runs destination's OnAfterLoad(4). False, with "Source and Destination Types do not match"
// and nothing copied, otherwise.
bool CopySerialized(Object& source, Object& destination);

using InstanceIDSet = std::set<int32_t>;

// Gathers instance IDs reachable through references flagged kMetaHierarchyReference, loading objects
// as needed; every other reference is reported and ignored. Returns each ID unchanged.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& ids) : m_IDs(ids) {}
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override;

private:
    InstanceIDSet& m_IDs;
};

// Adds the object and everything reachable from it through hierarchy references (a game object's
// components, a transform's children...) to ids; objects already in the set are not walked again.
void CollectObjectReferences(Object& object, InstanceIDSet& ids);
