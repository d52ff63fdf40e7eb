#include "Runtime/Motorig/Core/Memory.h"

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace motorig
{
namespace memory
{
ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = AllocateLabeled(capacity + kBlockOverhead, 16, kMemAnimation,
                                   kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    const uintptr_t dataStart = (reinterpret_cast<uintptr_t>(block) + sizeof(Block) + 15) & ~uintptr_t(15);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(dataStart);
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Head == nullptr)
        m_Head = block;
    else
        m_Tail->next = block;
    m_Tail = block;
    m_Cursor = block->data;
}

bool ChainedAllocator::EnsureFirstBlock()
{
    if (m_Head != nullptr)
        return true;
    Block* block = NewBlock(m_BlockSize);
    if (block == nullptr)
        return false;
    Append(block);
    return true;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (!EnsureFirstBlock() || size > SIZE_MAX - alignment)
        return nullptr;
    const size_t needed = size + alignment - 1;
    const size_t left = size_t(m_Tail->data + m_Tail->capacity - m_Cursor);
    if (needed > left)
    {
        // Block data starts 16-aligned: larger alignments need room for their padding.
        const size_t padding = alignment > 16 ? alignment - 16 : 0;
        if (size > SIZE_MAX - padding)
            return nullptr;
        Block* block = NewBlock(std::max(size + padding, m_BlockSize));
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    const uintptr_t at = (reinterpret_cast<uintptr_t>(m_Cursor) + alignment - 1) & ~uintptr_t(alignment - 1);
    uint8_t* result = reinterpret_cast<uint8_t*>(at);
    m_Cursor = result + size;
    return result;
}

bool ChainedAllocator::Reserve(size_t n)
{
    if (n == 0)
        return true;
    Block* block = NewBlock(n);
    if (block == nullptr)
        return false;
    Append(block);
    return true;
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_Head; block != nullptr;)
    {
        Block* next = block->next;
        FreeLabeled(block, kMemAnimation);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Cursor = nullptr;
}

int ChainedAllocator::GetBlockCount() const
{
    int count = 0;
    for (Block* block = m_Head; block != nullptr; block = block->next)
        ++count;
    return count;
}

uint8_t* ChainedAllocator::GetTailData() const
{
    return m_Tail != nullptr ? m_Tail->data : nullptr;
}

size_t ChainedAllocator::GetTailCapacity() const
{
    return m_Tail != nullptr ? m_Tail->capacity : 0;
}
} // namespace memory
} // namespace motorig
