/*
 * Gives the probe a cache writer that reports success and stores nothing, so a refused routine can
 * keep running.
 */
#include "Runtime/Foundation/Serialize/PlainLayoutProbe.h"

bool DiscardingCacheWriter::CompleteWriting(uint64_t)
{
    return true;
}

void DiscardingCacheWriter::LockCacheBlock(uint64_t, uint8_t** first, uint8_t** end)
{
    *first = m_Block;
    *end = m_Block + sizeof(m_Block);
}

void DiscardingCacheWriter::UnlockCacheBlock(uint64_t)
{
}

EngineString DiscardingCacheWriter::GetPathName() const
{
    return "MemoryStream";
}

BufferedCacheWriter& PlainLayoutProbe::GetCachedWriter()
{
    Refuse();
    // Repeated calls get the same writer; InitWrite runs only on the first.
    if (!m_DiscardStarted)
    {
        m_Discard.InitWrite(m_Sink);
        m_DiscardStarted = true;
    }
    return m_Discard;
}
