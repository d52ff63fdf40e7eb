#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"

#include "Runtime/Foundation/BaseClasses/BaseObject.h"

bool BinaryReadTransfer::CheckArrayCount(int32_t& count, size_t minElementSize)
{
    // A negative count read as unsigned is at least 2 GiB, beyond every range this system reads.
    uint64_t needed = static_cast<uint64_t>(static_cast<uint32_t>(count)) * minElementSize;
    uint64_t position = m_Cache.GetPosition();
    uint64_t left = m_Cache.GetRangeEnd() > position ? m_Cache.GetRangeEnd() - position : 0;
    if (count >= 0 && needed <= left && !m_Cache.IsOutOfBounds())
        return true;
    m_Cache.CheckBounds(position, needed);
    count = 0;
    return false;
}

void BinaryReadTransfer::TransferTypelessDataSize(int32_t& size, const char*, TransferMetaFlags)
{
    ReadArrayCount(size, 1);
}

void BinaryReadTransfer::TransferTypelessDataBytes(int32_t size, void* destination)
{
    if (size > 0)
    {
        if (destination != nullptr)
            m_Cache.Read(destination, static_cast<size_t>(size));
        else
            m_Cache.Skip(static_cast<uint64_t>(size));
    }
    m_Cache.Align();
}

void BinaryReadTransfer::TransferUInt8DynamicArray(DynamicArray<uint8_t>& data)
{
    int32_t count = 0;
    if (m_Cache.HasPendingResourceImage())
    {
        const void* source = ReadResourceImageArray(count, 1);
        if (source == nullptr || count <= 0)
            data.clear_dealloc();
        else
            data.assign_external(static_cast<uint8_t*>(const_cast<void*>(source)), static_cast<size_t>(count));
        return;
    }
    // Borrowed bytes are never written through: the array takes memory of its own first.
    if (!data.owns_data())
        data.clear_dealloc();
    if (!ReadArrayCount(count, 1))
    {
        data.resize(0);
        return;
    }
    data.resize(static_cast<size_t>(count));
    if (count > 0)
        ReadDirect(data.data(), static_cast<size_t>(count));
}

const void* BinaryReadTransfer::ReadResourceImageArray(int32_t& count, size_t elementSize)
{
    int32_t offset = 0;
    m_Cache.ReadValue(count);
    m_Cache.ReadValue(offset);
    // Negative values read as unsigned lie beyond every image and are refused by the range check.
    const void* data = m_Cache.GetResourceImageData(
        static_cast<uint32_t>(offset), static_cast<uint64_t>(static_cast<uint32_t>(count)) * elementSize);
    m_Cache.ClearPendingResourceImage();
    if (data == nullptr)
        count = 0;
    return data;
}

int32_t BinaryReadTransfer::ReadReference()
{
    FileAndPathID pair;
    m_Cache.ReadValue(pair.fileID);
    m_Cache.ReadValue(pair.pathID);
    if (!HasFileLocalReferences())
        return pair.fileID;
    // Path ID 0 is the null reference in every file.
    if (pair.pathID == 0)
        return 0;
    if (m_Resolver.resolve != nullptr)
        return m_Resolver.resolve(m_Resolver.context, pair);
    int instanceID = 0;
    FileAndPathIDToInstanceID(pair, instanceID);
    return instanceID;
}
