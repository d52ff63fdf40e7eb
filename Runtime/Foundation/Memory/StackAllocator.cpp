/*
 * Serves requests by bumping a top pointer through one block and passes what does not fit to
 * another allocator. Allocate writes a header linking to the previous top; Deallocate and
 * Reallocate use that chain to pop, mark or resize. The top is either null or an allocation not
 * yet freed, so new space starts right after it. Overflow bytes are tallied along the way, and
 * FrameMaintenance turns their peak into a larger block once the stack and the overflow are both
 * empty.
 */
#include "Runtime/Foundation/Memory/StackAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// Must equal kHeaderBytes of the class: Allocate reserves the space with this constant,
// WriteHeader fills it using the other.
static constexpr size_t kHeaderSize = 16;

// Rounds up to a multiple of 16: 8 gives 16, 64 stays 64.
static inline size_t RoundAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}

// The mask works only for a power-of-two alignment.
static inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}

StackAllocator::StackAllocator(size_t blockSize, const char* name) : BaseAllocator(name)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_BlockSize = m_Block ? blockSize : 0;
    HeapPoisoning::Poison(m_Block, m_BlockSize);
    m_TotalReservedMemory.store(m_BlockSize, std::memory_order_relaxed);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

// Looked up on every call, so the label has to lead to the same allocator for as long as overflow
// blocks are live.
BaseAllocator* StackAllocator::OverflowAllocator() const
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* overflow = manager.GetAllocator(kMemTempOverflow);
    return overflow ? overflow : manager.GetFallbackAllocator();
}

void* StackAllocator::AllocateOverflow(size_t size, size_t alignment)
{
    BaseAllocator* overflow = OverflowAllocator();
    void* ptr = overflow->Allocate(size, RoundAlignment(alignment));
    if (ptr == nullptr)
        return nullptr;
    // Counts the size the overflow allocator reports, not the one requested, because Deallocate
    // subtracts that same measure.
    m_OverflowBytes += overflow->GetPtrSize(ptr);
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return ptr;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = alignment < 16 ? 16 : alignment;
    uintptr_t p = AlignUp(reinterpret_cast<uintptr_t>(TopEnd()), alignment);
    // The header sits directly below the user pointer, so a whole alignment step is reserved for
    // it. With alignment 64 and the top ending at address 100, p is 128, the user pointer 192 and
    // the header starts at 176.
    size_t headerSpace = AlignUp(kHeaderSize, alignment);
    uintptr_t blockStart = reinterpret_cast<uintptr_t>(m_Block);
    uintptr_t blockEnd = blockStart + m_BlockSize;
    size_t needed = AlignUp(size, alignment) + headerSpace;
    // The size limit keeps size << 1 within 32 bits, and needed >= size rejects a sum that
    // wrapped. Aligning can push p past the end of the block, so p < blockEnd has to be tested
    // before the unsigned subtraction.
    if (m_Block != nullptr && size <= 0x7FFFFFFFu && needed >= size && p >= blockStart && p < blockEnd &&
        blockEnd - p >= needed)
    {
        char* user = reinterpret_cast<char*>(p + headerSpace);
        WriteHeader(user, m_LastAlloc, static_cast<uint32_t>(size << 1));
        HeapPoisoning::Unpoison(user, size);
        m_LastAlloc = user;
        RegisterAllocationData(size, kHeaderSize);
        return user;
    }
    return AllocateOverflow(size, alignment);
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (ptr == m_LastAlloc)
    {
        RegisterDeallocationData(SizeOf(ptr), kHeaderSize);
        HeapPoisoning::Poison(ptr, SizeOf(ptr));
        m_LastAlloc = PreviousOf(ptr);
        // Allocations freed out of order were already unregistered and poisoned, so they are only
        // skipped here. With A, B, C stacked, freeing B marks it; freeing C then pops both and
        // leaves A on top.
        while (m_LastAlloc != nullptr && (SizeWordOf(m_LastAlloc) & 1u))
            m_LastAlloc = PreviousOf(m_LastAlloc);
        return;
    }
    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        // Read before the block is given back; the subtraction is clamped so the unsigned tally
        // cannot wrap below zero.
        size_t size = overflow->GetPtrSize(ptr);
        m_OverflowBytes -= size < m_OverflowBytes ? size : m_OverflowBytes;
        overflow->Deallocate(ptr);
        return;
    }
    if (SizeWordOf(ptr) & 1u)
        return; // already freed
    RegisterDeallocationData(SizeOf(ptr), kHeaderSize);
    HeapPoisoning::Poison(ptr, SizeOf(ptr));
    // The space stays taken until everything above it has been popped.
    SetSizeWord(ptr, SizeWordOf(ptr) | 1u);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    alignment = alignment < 16 ? 16 : alignment;
    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        size_t oldSize = overflow->GetPtrSize(ptr);
        // An overflow block stays with the overflow allocator even if the stack has room again. On
        // failure the tally is left as it was.
        void* fresh = overflow->Reallocate(ptr, size, RoundAlignment(alignment));
        if (fresh == nullptr)
            return nullptr;
        m_OverflowBytes -= oldSize < m_OverflowBytes ? oldSize : m_OverflowBytes;
        m_OverflowBytes += overflow->GetPtrSize(fresh);
        if (m_OverflowBytes > m_PeakOverflowBytes)
            m_PeakOverflowBytes = m_OverflowBytes;
        return fresh;
    }

    const size_t oldSize = SizeOf(ptr);
    const bool isTop = ptr == m_LastAlloc;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if (aligned && size <= 0x7FFFFFFFu && (isTop || size <= oldSize))
    {
        // The top may grow to the end of the block; anything else may only shrink.
        size_t room = isTop ? static_cast<size_t>(m_Block + m_BlockSize - static_cast<char*>(ptr)) : oldSize;
        if (size <= room)
        {
            const uint32_t sizeWord = SizeWordOf(ptr);
            // Keeps the freed bit while replacing the size. When the top shrinks, the next
            // allocation starts from its new end; a shrunk block further down frees no room for
            // others.
            SetSizeWord(ptr, static_cast<uint32_t>(size << 1) | (sizeWord & 1u));
            if ((sizeWord & 1u) == 0)
            {
                HeapPoisoning::Unpoison(ptr, size);
                if (size < oldSize)
                    HeapPoisoning::Poison(static_cast<char*>(ptr) + size, oldSize - size);
            }
            ChangeRequestedBytes(oldSize, size);
            return ptr;
        }
    }
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    // Copies before Deallocate, which poisons the old bytes. If the new allocation landed in the
    // block, the old one is no longer the top and is merely marked, to be reclaimed when the new
    // one is popped.
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
}

bool StackAllocator::Owns(const void* ptr)
{
    if (ptr == nullptr)
        return false;
    if (ptr == m_LastAlloc)
        return true;
    // Any address in the block counts while the stack is not empty, including freed allocations
    // and space above the top.
    if (m_LastAlloc != nullptr && InBlock(ptr))
        return true;
    if (InBlock(ptr))
        return false;
    return OverflowAllocator()->Contains(ptr);
}

bool StackAllocator::Contains(const void* ptr)
{
    return Owns(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (InBlock(ptr))
        return SizeOf(ptr);
    return OverflowAllocator()->GetPtrSize(ptr);
}

void StackAllocator::FrameMaintenance(bool)
{
    // Growth waits until nothing is live in the block or in overflow, and happens only if
    // something overflowed since the last growth.
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    const size_t target = m_BlockSize + m_PeakOverflowBytes;
    constexpr size_t kMiB = 1024 * 1024;
    size_t size = 1;
    // Doubles up to at most 2 MiB, then adds whole MiB: a target of 700 KiB gives 1 MiB, one of
    // 5.5 MiB gives 6 MiB.
    while (size < target && size <= kMiB)
        size *= 2;
    while (size < target)
        size += kMiB;
    // If no memory is had, the peak is kept and the next call tries again.
    if (SetBlockSize(size))
    {
        m_OverflowBytes = 0;
        m_PeakOverflowBytes = 0;
    }
}

bool StackAllocator::SetBlockSize(size_t bytes)
{
    // Live allocations and the links in their headers are raw addresses into the block, so it
    // cannot be replaced under them.
    if (m_LastAlloc != nullptr)
        return false;
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(bytes));
    if (block == nullptr)
        return false;
    // The old block goes only after the new one is in hand, so a failure changes nothing; for a
    // moment both exist.
    LowLevelAllocator::Free(m_Block);
    HeapPoisoning::Poison(block, bytes);
    m_Block = block;
    m_BlockSize = bytes;
    m_TotalReservedMemory.store(bytes, std::memory_order_relaxed);
    return true;
}
