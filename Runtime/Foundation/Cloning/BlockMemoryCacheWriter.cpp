/*
 * Holds a byte stream in separately allocated blocks of fixed size, so growing moves only the
 * pointer array, not bytes already written. Locking a block grows the list on demand, and
 * completing a write trims it to the final length. Blocks that stay are reused by the next write
 * without being cleared.
 */
#include "Runtime/Foundation/Cloning/BlockMemoryCacheWriter.h"

namespace
{
constexpr size_t kInitialBlockCapacity = 256;
constexpr size_t kBlockAlignment = 16;
} // namespace

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label)
{
    m_Blocks.reserve(kInitialBlockCapacity);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
    m_Blocks.clear_dealloc();
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeLabeled(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(count > 2 * m_Blocks.capacity() ? count : 2 * m_Blocks.capacity());
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateLabeled(size_t(kBlockSize), kBlockAlignment, m_Label,
                                                                 kAllocateOptionNone, "", __LINE__)));
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Length = size;
    // The extra one leaves at least one block even for an empty stream: sizes 512 and 600 both
    // keep three.
    ResizeBlocks(size_t(size / kBlockSize + 1));
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end)
{
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(size_t(block + 1));
    *first = m_Blocks[size_t(block)];
    *end = *first + kBlockSize;
    // Only a tally: a lock does not stop ResizeBlocks from freeing the block.
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(uint64_t /*block*/)
{
    --m_LockCount;
}
