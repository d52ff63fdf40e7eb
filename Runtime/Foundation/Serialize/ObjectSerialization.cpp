#include "Runtime/Foundation/Serialize/ObjectSerialization.h"

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/SerializeLog.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"

using namespace serialize_detail;

// Awake mode handed to a destination after CopySerialized.
static constexpr int kAwakeAfterCopySerialized = 4;

void GenerateTypeTree(Object& object, TypeTreeNode& root, TransferInstructionFlags flags)
{
    root.Reset();
    const ClassInfo* info = Object::GetClassInfo(object.GetClassID());
    size_t size = info != nullptr && info->size > 0 ? static_cast<size_t>(info->size) : 0;
    TypeTreeBuildTransfer transfer(root, flags, &object, size);
    object.VirtualTransferTypeTree(transfer);
}

bool WriteObjectToByteArray(Object& object, ByteArray& bytes, TransferInstructionFlags flags)
{
    // An array that already has memory of its own keeps it: writing again into the same array (copies,
    // saves of many objects) then fills pages it already has instead of growing through fresh ones every
    // time. An empty array ends trimmed to the stored form; memory the array does not own is let go.
    const bool keep = bytes.owns_data() && bytes.capacity() > 0;
    if (keep)
        bytes.clear();
    else
        bytes.clear_dealloc();
    MemoryCacheWriter cache(bytes, keep ? MemoryCacheWriter::kKeepCapacity : MemoryCacheWriter::kTrimToSize);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, flags);
    object.VirtualTransferWrite(transfer);
    uint64_t end = transfer.GetCachedWriter().GetPosition();
    bool completed = transfer.EndTransfer();
    if (!completed || end != bytes.size())
    {
        LogSerializeMessage("Error while writing serialized data.", kLogModeError, __LINE__);
        return false;
    }
    return true;
}

bool ReadObjectFromByteArray(Object& object, const ByteArray& bytes, TransferInstructionFlags flags)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), flags);
    object.VirtualTransferRead(transfer);
    bool outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
    uint64_t end = transfer.EndTransfer();
    if (outOfBounds || end > bytes.size())
    {
        LogSerializeMessage("Error while reading serialized data.", kLogModeError, __LINE__);
        return false;
    }
    return true;
}

bool CopySerialized(Object& source, Object& destination)
{
    static const char* kMismatch = "Source and Destination Types do not match";
    if (source.GetClassID() != destination.GetClassID())
    {
        LogSerializeMessage(kMismatch, kLogModeError, __LINE__);
        return false;
    }
    if (source.IsScriptObject())
    {
        TypeTreeNode sourceTree;
        TypeTreeNode destinationTree;
        GenerateTypeTree(source, sourceTree, kTransferInMemoryCopy);
        GenerateTypeTree(destination, destinationTree, kTransferInMemoryCopy);
        if (!CompareTypeTrees(sourceTree, destinationTree))
        {
            LogSerializeMessage(kMismatch, kLogModeError, __LINE__);
            return false;
        }
    }
    bool copied;
    {
        ByteArray bytes(kMemTempAlloc);
        copied = WriteObjectToByteArray(source, bytes, kTransferInMemoryCopy) &&
                 ReadObjectFromByteArray(destination, bytes, kTransferInMemoryCopy);
    }
    destination.OnAfterLoad(kAwakeAfterCopySerialized);
    return copied;
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaHierarchyReference) == 0 || instanceID == 0)
        return instanceID;
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !m_IDs.insert(instanceID).second)
        return instanceID;
    RemapPPtrTransfer transfer(kTransferNone, false);
    transfer.SetGenerateIDFunctor(this);
    object->VirtualTransferRemapPPtrs(transfer);
    return instanceID;
}

void CollectObjectReferences(Object& object, InstanceIDSet& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaHierarchyReference);
}
