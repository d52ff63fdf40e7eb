#include "Runtime/Foundation/Serialize/FileCachers.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstring>

#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

FileCacherRead::FileCacherRead(const char* path, uint64_t blockSize, uint64_t maximumBlockCount)
    : m_BlockSize(blockSize), m_MaximumBlockCount(maximumBlockCount), m_Path(PathToAbsolutePath(path))
{
    int length = ::GetFileLength(m_Path.c_str());
    m_FileSize = length > 0 ? static_cast<uint64_t>(length) : 0;
    if (!m_File.Open(m_Path.c_str(), kReadPermission, kSilentReturnOnOpenFail))
        LogSerializeFormat(kLogModeError, __LINE__, "Could not open file %s for read", m_Path.c_str());
}

FileCacherRead::~FileCacherRead()
{
    while (!m_Blocks.empty())
        FreeBlock(&m_Blocks.back());
    if (m_Window != nullptr)
        FreeLabeled(m_Window, kMemFile);
    m_File.Close();
}

const uint8_t* FileCacherRead::WindowBytes(uint64_t position, uint64_t count)
{
    if (m_BlockSize * 2 > kReadAheadSize || position > static_cast<uint64_t>(INT_MAX) || !m_File.IsOpen())
        return nullptr;
    // Only bytes past those already handed out come from the window: a block read again (evicted, or
    // dropped after a failed read) is read from the file anew.
    const bool held = m_WindowLength != 0 && position >= m_WindowServed &&
                      position + count <= m_WindowStart + m_WindowLength;
    if (!held)
    {
        for (const Block& block : m_Blocks)
            if (block.inWindow && block.lockCount != 0)
                return nullptr;
        // Cached blocks keep what they hold: their bytes move out of the window before it is overwritten.
        for (Block& block : m_Blocks)
        {
            if (!block.inWindow)
                continue;
            uint8_t* own =
                static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(m_BlockSize), 16, kMemFile));
            std::memcpy(own, block.data,
                        static_cast<size_t>(BlockByteCount(static_cast<uint64_t>(block.index))));
            block.data = own;
            block.inWindow = false;
        }
        if (m_Window == nullptr)
            m_Window =
                static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(kReadAheadSize), 16, kMemFile));
        const uint64_t wanted = std::min(kReadAheadSize, m_FileSize - position);
        const int read = m_File.Read(static_cast<int>(position), m_Window, static_cast<int>(wanted));
        m_WindowStart = position;
        m_WindowServed = position;
        m_WindowLength = read > 0 ? static_cast<uint64_t>(read) : 0;
        if (m_WindowLength < count)
        {
            m_WindowLength = 0;
            return nullptr;
        }
    }
    m_WindowServed = position + count;
    return m_Window + (position - m_WindowStart);
}

uint64_t FileCacherRead::BlockByteCount(uint64_t block) const
{
    uint64_t start = block * m_BlockSize;
    return start < m_FileSize ? std::min(m_BlockSize, m_FileSize - start) : 0;
}

FileCacherRead::Block* FileCacherRead::Find(int32_t index)
{
    return const_cast<Block*>(static_cast<const FileCacherRead*>(this)->Find(index));
}

const FileCacherRead::Block* FileCacherRead::Find(int32_t index) const
{
    const size_t count = m_Blocks.size();
    if (m_LastFound < count && m_Blocks[m_LastFound].index == index)
        return &m_Blocks[m_LastFound];
    for (size_t i = 0; i < count; ++i)
        if (m_Blocks[i].index == index)
            return &m_Blocks[i];
    return nullptr;
}

void FileCacherRead::FreeBlock(Block* block)
{
    if (!block->inWindow)
        FreeLabeled(block->data, kMemFile);
    // Order does not matter (eviction goes by use stamps): the last block takes the freed place.
    *block = m_Blocks.back();
    m_Blocks.pop_back();
}

void FileCacherRead::LockCacheBlock(uint64_t blockIndex, uint8_t** first, uint8_t** end)
{
    int32_t index = static_cast<int32_t>(blockIndex);
    Block* found = Find(index);
    uint64_t count = BlockByteCount(blockIndex);
    if (found == nullptr)
    {
        if (m_Blocks.size() >= m_MaximumBlockCount)
            EvictOldest();
        Block block{nullptr, index, 0, 0, true, false};
        if (const uint8_t* windowBytes = count >= 1 ? WindowBytes(blockIndex * m_BlockSize, count) : nullptr)
        {
            block.data = const_cast<uint8_t*>(windowBytes);
            block.inWindow = true;
        }
        else
            block.data =
                static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(m_BlockSize), 16, kMemFile));
        if (count >= 1 && !block.inWindow)
        {
            int read =
                m_File.Read(static_cast<int>(blockIndex * m_BlockSize), block.data, static_cast<int>(count));
            if (read < 0 || static_cast<uint64_t>(read) < count)
            {
                size_t got = read > 0 ? static_cast<size_t>(read) : 0;
                std::memset(block.data + got, 0, static_cast<size_t>(count) - got);
                block.valid = false;
                LogSerializeFormat(kLogModeSerializationError, __LINE__,
                                   "Could not read %" PRIu64 " bytes at position %" PRIu64 " of file %s",
                                   count, blockIndex * m_BlockSize, m_Path.c_str());
            }
        }
        m_Blocks.push_back(block);
        found = &m_Blocks.back();
    }
    m_LastFound = static_cast<size_t>(found - m_Blocks.data());
    found->useStamp = ++m_UseCounter;
    ++found->lockCount;
    *first = found->data;
    *end = found->data + count;
}

void FileCacherRead::UnlockCacheBlock(uint64_t blockIndex)
{
    Block* found = Find(static_cast<int32_t>(blockIndex));
    if (found == nullptr)
        return;
    if (--found->lockCount > 0)
        return;
    if (!found->valid)
        FreeBlock(found);
    else if (m_Blocks.size() > m_MaximumBlockCount)
        EvictOldest();
}

bool FileCacherRead::IsBlockIntact(uint64_t blockIndex) const
{
    const Block* found = Find(static_cast<int32_t>(blockIndex));
    return found != nullptr && found->valid;
}

void FileCacherRead::EvictOldest()
{
    Block* oldest = nullptr;
    for (Block& block : m_Blocks)
    {
        if (block.lockCount != 0)
            continue;
        if (oldest == nullptr || block.useStamp < oldest->useStamp)
            oldest = &block;
    }
    if (oldest != nullptr)
        FreeBlock(oldest);
}

void FileCacherRead::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (m_FileSize - position < size)
        LogSerializeMessage("m_FileSize - position < size", kLogModeFatal, __LINE__);
    int read = 0;
    if (position <= static_cast<uint64_t>(INT_MAX) && size <= static_cast<uint64_t>(INT_MAX))
        read = m_File.Read(static_cast<int>(position), buffer, static_cast<int>(size));
    size_t got = read > 0 ? static_cast<size_t>(read) : 0;
    if (got < size)
    {
        // What the file could not give reads as zeros, never as stale memory.
        std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(size) - got);
        LogSerializeFormat(kLogModeSerializationError, __LINE__,
                           "Could not read %" PRIu64 " bytes at position %" PRIu64 " of file %s", size,
                           position, m_Path.c_str());
    }
}

void MemoryCacherReadBlocks::LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end)
{
    uint64_t start = block * m_BlockSize;
    *first = m_Blocks[block];
    *end = *first + (start < m_ContentLength ? std::min(m_BlockSize, m_ContentLength - start) : 0);
}

void MemoryCacherReadBlocks::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    ReadThroughBlocks(*this, buffer, position, size);
}

void ReadThroughBlocks(CacheReaderBase& cache, void* destination, uint64_t position, uint64_t count)
{
    if (count == 0)
        return;
    uint64_t blockSize = cache.GetCacheSize();
    uint64_t firstBlock = position / blockSize;
    uint64_t lastBlock = (position + count - 1) / blockSize;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t block = firstBlock; block <= lastBlock; ++block)
    {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        cache.LockCacheBlock(block, &first, &end);
        // Offsets within the wanted range [position, position + count), clamped to this block's bytes.
        uint64_t blockStart = block * blockSize;
        uint64_t available = static_cast<uint64_t>(end - first);
        uint64_t from = std::max(position, blockStart);
        uint64_t to = std::min(position + count, blockStart + available);
        if (first != nullptr && to > from)
            std::memcpy(out + (from - position), first + (from - blockStart), static_cast<size_t>(to - from));
        cache.UnlockCacheBlock(block);
    }
}
