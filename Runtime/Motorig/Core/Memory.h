#pragma once

// Allocators of the skeletal runtime's records. A chained allocator hands out memory by bumping a cursor
// through a chain of blocks and frees everything at once; records inside it link each other with offset
// pointers (OffsetPtr.h), so a whole chain's contents can be copied as bytes.

#include <cstddef>
#include <cstdint>

namespace motorig
{
namespace memory
{
class Allocator
{
public:
    // Null when no memory could be had; alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;

protected:
    // Not deleted through the interface: owners hold the concrete allocator.
    ~Allocator() = default;
};

class ChainedAllocator final : public Allocator
{
public:
    static constexpr size_t kDefaultBlockSize = 4096;
    // Bytes a block takes beyond its capacity: the three-word header and the worst padding to 16.
    static constexpr size_t kBlockOverhead = 39;

    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Appends a block of max(size, block size) when the tail cannot hold size at the alignment; null, with
    // nothing changed, when that block cannot be had.
    void* Allocate(size_t size, size_t alignment) override;
    // Memory goes back only with Reset.
    void Deallocate(void*) override {}

    // A first block of the block size when there is none; false when it cannot be had.
    bool EnsureFirstBlock();
    // A block of exactly n bytes becomes the tail (or the head of an empty chain), the cursor at its start.
    // Nothing for 0; false, with nothing changed, when the block cannot be had.
    bool Reserve(size_t n);
    // Frees every block.
    void Reset();

    size_t GetBlockSize() const { return m_BlockSize; }
    void SetBlockSize(size_t blockSize) { m_BlockSize = blockSize; }
    int GetBlockCount() const;
    // Data start and capacity of the tail block (null and 0 without blocks), and the cursor.
    uint8_t* GetTailData() const;
    size_t GetTailCapacity() const;
    uint8_t* GetCursor() const { return m_Cursor; }

private:
    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    static Block* NewBlock(size_t capacity);
    void Append(Block* block);

    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
} // namespace memory
} // namespace motorig
