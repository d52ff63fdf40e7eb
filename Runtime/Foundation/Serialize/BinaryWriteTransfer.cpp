#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"

#include <climits>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

void BinaryWriteTransfer::BeginTransfer(CacheWriterBase& cache, TransferInstructionFlags flags,
                                        int32_t buildTarget)
{
    m_Flags = flags;
    m_BuildTarget = buildTarget;
    m_Cache.InitWrite(cache);
}

bool BinaryWriteTransfer::WriteCount(size_t count)
{
    if (count > static_cast<size_t>(INT32_MAX))
    {
        LogSerializeFormat(kLogModeError, __LINE__, "Cannot store %zu elements: the stored count is 32-bit.",
                           count);
        int32_t zero = 0;
        m_Cache.WriteValue(zero);
        return false;
    }
    int32_t stored = static_cast<int32_t>(count);
    m_Cache.WriteValue(stored);
    return true;
}

void BinaryWriteTransfer::TransferTypelessDataSize(int32_t& size, const char*, TransferMetaFlags)
{
    m_Cache.WriteValue(size);
}

void BinaryWriteTransfer::TransferTypelessDataBytes(int32_t size, void* source)
{
    if (size > 0)
        m_Cache.Write(source, static_cast<size_t>(size));
    m_Cache.Align();
}

void BinaryWriteTransfer::WriteReference(int32_t instanceID)
{
    FileAndPathID pair;
    if (!HasFileLocalReferences())
        pair.fileID = instanceID;
    else
        InstanceIDToFileAndPathID(instanceID, pair);
    m_Cache.WriteValue(pair.fileID);
    m_Cache.WriteValue(pair.pathID);
}
