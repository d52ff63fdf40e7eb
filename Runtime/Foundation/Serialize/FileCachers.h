#pragma once
// Block caches the loading path reads through: a file on disk behind a tiny LRU block cache, content
// already in memory as equal-sized blocks, and a routine that copies any range out of any cache.
#include <vector>

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/CacheReader.h"

// Keeps at most `maximum block count` unlocked blocks of one file (serialized files: 7168-byte blocks,
// two of them). A block is read on its first lock and never refreshed while cached; the least recently
// locked unlocked block is evicted first, locked blocks never. Objects and blocks use label File.
class FileCacherRead : public CacheReaderBase
{
public:
    // Logs "Could not open file %s for read" when the file does not open; the cacher stays usable and
    // its reads fail.
    FileCacherRead(const char* path, uint64_t blockSize, uint64_t maximumBlockCount);
    ~FileCacherRead() override;

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t block) override;
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }
    bool IsBlockIntact(uint64_t block) const override;

    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(uint64_t block) const { return Find(static_cast<int32_t>(block)) != nullptr; }

private:
    struct Block
    {
        uint8_t* data;
        int32_t index;
        int32_t lockCount;
        uint32_t useStamp;
        // False after a failed or short read: the zero-filled bytes are handed out once and the block is
        // dropped at its last unlock, so a later lock reads the file again.
        bool valid;
        // The bytes are the read-ahead window's (not owned); see WindowBytes.
        bool inWindow;
    };

    // The cached block of that index, or null.
    Block* Find(int32_t index);
    const Block* Find(int32_t index) const;
    void EvictOldest();
    void FreeBlock(Block* block);
    uint64_t BlockByteCount(uint64_t block) const;
    // A block's bytes in the read-ahead window, refilling the window with one large read from the block's
    // start when it does not hold them; null when even the refill could not supply them all, or when a
    // block handed out of the window is still locked, so it cannot be refilled (the caller then reads the
    // block itself and reports what fails). A block takes its bytes from there without a copy; before a
    // refill, cached blocks that still point into the window take copies of their bytes.
    const uint8_t* WindowBytes(uint64_t position, uint64_t count);

    // A handful of blocks (the maximum count, one more while every cached block is locked): searched in
    // place, and the block locked last is tried first, since an object's reads lock the block before's.
    std::vector<Block, StlAllocator<Block, kMemFile>> m_Blocks;
    size_t m_LastFound = 0;
    uint64_t m_BlockSize;
    uint64_t m_MaximumBlockCount;
    uint64_t m_FileSize = 0;
    uint32_t m_UseCounter = 0;
    EngineString m_Path;
    File m_File;
    // Blocks are small and read one after another: a miss reads this much of the file at once, and the
    // blocks that follow are handed out of it instead of costing a read and a copy each.
    static constexpr uint64_t kReadAheadSize = 256 * 1024;
    uint8_t* m_Window = nullptr;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    uint64_t m_WindowServed = 0; // the end of the last block copied out

};

// Content that lies in memory as blocks of blockSize bytes owned by someone else, who keeps them alive
// at least as long as this reader.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, uint64_t contentLength, uint64_t blockSize)
        : m_Blocks(blocks), m_ContentLength(contentLength), m_BlockSize(blockSize)
    {
    }

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return "none"; }
    uint64_t GetFileLength() const override { return m_ContentLength; }
    // The first block's address: the whole content when it fits in one block.
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    uint64_t m_ContentLength;
    uint64_t m_BlockSize;
};

// Copies count bytes starting at position out of the cache, locking each block it touches in turn.
void ReadThroughBlocks(CacheReaderBase& cache, void* destination, uint64_t position, uint64_t count);
