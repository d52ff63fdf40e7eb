#pragma once
// Block caches over a byte array, 256-byte blocks: the stored binary form kept in memory.
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/CacheReader.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"

using ByteArray = DynamicArray<uint8_t>;

// Reads the array in place; the array is not owned and must outlive the reader.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheReader(const ByteArray& bytes) : m_Bytes(bytes) {}

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return m_Bytes.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Bytes.data()); }
    int GetLockCount() const { return m_LockCount; }

private:
    const ByteArray& m_Bytes;
    int32_t m_LockCount = 0;
};

// Writes into the array, growing it at least twofold when a block passes its capacity and trimming it
// to the written size once at completion. The array is not owned. A writer that keeps capacity trims only
// an array whose memory exceeds twice what the written bytes (and the last block) need: an array written
// again with an object of about the same size then writes into memory it already has.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    enum Completion
    {
        kTrimToSize,
        kKeepCapacity,
    };
    explicit MemoryCacheWriter(ByteArray& bytes, Completion completion = kTrimToSize)
        : m_Bytes(bytes), m_Completion(completion)
    {
    }

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override;
    void UnlockCacheBlock(uint64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return m_Bytes.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    ByteArray& m_Bytes;
    Completion m_Completion;
    int32_t m_LockCount = 0;
};
