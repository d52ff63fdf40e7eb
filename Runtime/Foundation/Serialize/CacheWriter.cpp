#include "Runtime/Foundation/Serialize/CacheWriter.h"

#include <algorithm>

#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

CacheWriterBase::~CacheWriterBase() = default;

void* CacheWriterBase::GetAddressOfMemory()
{
    LogSerializeMessage("GetAddressOfMemory called on CacheWriterBase which does not support it",
                        kLogModeError, __LINE__);
    return nullptr;
}

BufferedCacheWriter::~BufferedCacheWriter()
{
    if (m_Locked)
        m_Cache->UnlockCacheBlock(m_Block);
}

void BufferedCacheWriter::InitWrite(CacheWriterBase& cache)
{
    if (m_Locked)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_Block = 0;
    cache.LockCacheBlock(0, &m_BlockFirst, &m_BlockEnd);
    m_Locked = true;
    m_Cursor = m_BlockFirst;
}

bool BufferedCacheWriter::CompleteWriting()
{
    uint64_t size = GetPosition();
    if (m_Locked)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Locked = false;
    return m_Cache->CompleteWriting(size);
}

void BufferedCacheWriter::UpdateBlock(uint64_t position)
{
    uint64_t block = position / m_BlockSize;
    if (block != m_Block || !m_Locked)
    {
        if (m_Locked)
            m_Cache->UnlockCacheBlock(m_Block);
        m_Cache->LockCacheBlock(block, &m_BlockFirst, &m_BlockEnd);
        m_Block = block;
        m_Locked = true;
    }
    m_Cursor = m_BlockFirst + (position - block * m_BlockSize);
}

void BufferedCacheWriter::WriteAcrossBlocks(const void* source, size_t n)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t position = GetPosition();
    size_t inBlock = std::min(n, static_cast<size_t>(m_BlockEnd - m_Cursor));
    if (inBlock > 0)
        std::memcpy(m_Cursor, in, inBlock);
    UpdateBlock(position + n);
    size_t rest = n - inBlock;
    if (rest > 0)
        std::memcpy(m_Cursor - rest, in + inBlock, rest);
}

// Fills the locked block and moves on to the next until the bytes run out: the blocks are locked in
// the same order as by pieces of one block through WriteAcrossBlocks, with one copy per block and no
// position arithmetic. A write that ends at a block's end locks the next block, as the fast paths
// expect the cursor to lie strictly before the end.
void BufferedCacheWriter::WriteSlow(const void* source, size_t n)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (;;)
    {
        size_t room = static_cast<size_t>(m_BlockEnd - m_Cursor);
        if (n < room)
        {
            if (n > 0)
                std::memcpy(m_Cursor, in, n);
            m_Cursor += n;
            return;
        }
        if (room > 0)
            std::memcpy(m_Cursor, in, room);
        in += room;
        n -= room;
        if (m_Locked)
            m_Cache->UnlockCacheBlock(m_Block);
        ++m_Block;
        m_Cache->LockCacheBlock(m_Block, &m_BlockFirst, &m_BlockEnd);
        m_Locked = true;
        m_Cursor = m_BlockFirst;
        if (n == 0)
            return;
    }
}

void BufferedCacheWriter::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    size_t padding = static_cast<size_t>((m_BlockFirst - m_Cursor) & 3);
    for (size_t i = 0; i < padding; ++i)
        WriteByte(kZeros[i]);
}
