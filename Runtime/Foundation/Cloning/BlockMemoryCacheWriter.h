#pragma once

// An in-memory stream of 256-byte blocks for the binary write pass; a MemoryCacherReadBlocks over
// GetBlocks() reads the content back. Cloning reuses one writer for every object, each starting again
// at block 0.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    // Blocks are allocated under label (16-byte aligned); the block array itself under File.
    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the length and keeps exactly length / 256 + 1 blocks.
    bool CompleteWriting(uint64_t size) override;
    bool IsFileBacked() const override { return false; }
    // Grows to at least block + 1 blocks.
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return m_Length; }

    // Frees the blocks beyond count (last first) and allocates the missing ones.
    void ResizeBlocks(size_t count);
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    uint64_t m_Length = 0;
    int32_t m_LockCount = 0;
    MemoryLabel m_Label;
    DynamicArray<uint8_t*> m_Blocks{kMemFile};
};
