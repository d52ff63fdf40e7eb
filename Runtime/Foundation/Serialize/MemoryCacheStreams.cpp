#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"

#include <algorithm>

void MemoryCacheReader::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (size > 0)
        std::memcpy(buffer, m_Bytes.data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end)
{
    uint64_t offset = block * kBlockSize;
    if (offset < m_Bytes.size())
    {
        *first = const_cast<uint8_t*>(m_Bytes.data()) + offset;
        *end = *first + std::min<uint64_t>(kBlockSize, m_Bytes.size() - offset);
    }
    else
    {
        *first = nullptr;
        *end = nullptr;
    }
    ++m_LockCount;
}

void MemoryCacheReader::UnlockCacheBlock(uint64_t)
{
    --m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Bytes.resize_uninitialized(static_cast<size_t>(size));
    const bool trim = m_Completion == kTrimToSize ||
                      m_Bytes.capacity() / 2 > static_cast<size_t>(size) + static_cast<size_t>(kBlockSize);
    if (trim && m_Bytes.owns_data())
        m_Bytes.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end)
{
    size_t offset = static_cast<size_t>(block * kBlockSize);
    size_t size = std::max(m_Bytes.size(), offset + static_cast<size_t>(kBlockSize));
    if (m_Bytes.capacity() < size)
        m_Bytes.reserve(std::max(size, 2 * m_Bytes.capacity()));
    m_Bytes.resize_uninitialized(size);
    *first = m_Bytes.data() + offset;
    *end = *first + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::UnlockCacheBlock(uint64_t)
{
    --m_LockCount;
}
