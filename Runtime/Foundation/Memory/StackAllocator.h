#pragma once

// Bump allocator for short-lived scratch memory of one thread (no lock). Every allocation inside the block
// has a 16-byte header just below it: the previous top (8 bytes), a 32-bit word holding size << 1 with
// bit 0 set once freed, 4 bytes unused. Freeing the top pops it and every freed allocation below it.
// Requests that do not fit go to the allocator of label TempOverflow. Under AddressSanitizer only the live
// allocations' requested bytes of the block are addressable; the headers are read and written through
// HeapPoisoning's bookkeeping accessors.

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"

class StackAllocator : public BaseAllocator
{
public:
    // A block that cannot be had leaves the allocator with no block: every request then overflows.
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

    // Whether ptr is this stack's: the top, inside the block while the stack is not empty, or an overflow
    // block. The overflow test asks the overflow allocator.
    bool Owns(const void* ptr);
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* ptr) const
    {
        const char* p = static_cast<const char*>(ptr);
        return p >= m_Block && p < m_Block + m_BlockSize;
    }
    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetOverflowBytes() const { return m_OverflowBytes; }
    size_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }
    // Replaces the block with one of the given size [bytes]; only while empty. False (block kept) when the
    // stack holds allocations or no memory could be had.
    bool SetBlockSize(size_t bytes);

private:
    // The header below an allocation: the previous top at -16, the size word at -8, 4 unused bytes.
    static constexpr size_t kHeaderBytes = 16;
    static char* PreviousOf(const void* ptr)
    {
        return reinterpret_cast<char*>(
            static_cast<uintptr_t>(HeapPoisoning::LoadWord64(static_cast<const char*>(ptr) - kHeaderBytes)));
    }
    static uint32_t SizeWordOf(const void* ptr)
    {
        return HeapPoisoning::LoadWord32(static_cast<const char*>(ptr) - kHeaderBytes + 8);
    }
    static void SetSizeWord(void* ptr, uint32_t word)
    {
        HeapPoisoning::StoreWord32(static_cast<char*>(ptr) - kHeaderBytes + 8, word);
    }
    static void WriteHeader(void* ptr, const char* previous, uint32_t sizeWord)
    {
        char* header = static_cast<char*>(ptr) - kHeaderBytes;
        HeapPoisoning::StoreWord64(header, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(previous)));
        HeapPoisoning::StoreWord32(header + 8, sizeWord);
        HeapPoisoning::StoreWord32(header + 12, 0);
    }
    static size_t SizeOf(const void* ptr) { return SizeWordOf(ptr) >> 1; }
    char* TopEnd() const { return m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block; }
    BaseAllocator* OverflowAllocator() const;
    void* AllocateOverflow(size_t size, size_t alignment);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    char* m_LastAlloc = nullptr;
    size_t m_OverflowBytes = 0;
    size_t m_PeakOverflowBytes = 0;
};
