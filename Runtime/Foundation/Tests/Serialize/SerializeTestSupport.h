/*
 * Runs an object through the binary write, binary read and type tree transfers in memory, with no
 * file behind them. The transfer calls the object's own Transfer routine and asks a cache for
 * blocks by number; the cache hands out pointers into one flat vector and notes the request in
 * public fields that a test can check afterwards. Bytes from the write helper can go straight into
 * the read helper, even with another block size, because a block is only a window on that vector.
 * The persistent manager double is shared state: while it lives, it is the installed interface.
 */
#pragma once
// Test doubles for the serialization tests: block caches over a std::vector with a chosen block size
// that record what the cursor objects ask of them, and a small class with one field of each kind.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Serialize/CacheReader.h"
#include "Runtime/Foundation/Serialize/CacheWriter.h"
#include <map>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace serialize_test
{
class VectorCacheReader : public CacheReaderBase
{
public:
    VectorCacheReader(std::vector<uint8_t> bytes, uint64_t blockSize)
        : m_Bytes(std::move(bytes)), m_BlockSize(blockSize)
    {
    }

    // Copies straight from the vector and leaves locks and lockedNow alone, so a test can tell a
    // direct read from one that went through blocks.
    void DirectRead(void* buffer, uint64_t position, uint64_t size) override
    {
        directReads.push_back({position, size});
        std::memcpy(buffer, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override
    {
        locks.push_back(block);
        ++lockedNow;
        // With 10 bytes and blocks of 4, block 2 starts at offset 8 and its end lies only 2 bytes
        // on, so the last block may be short. Block 3 starts at 12, past the data, and yields two
        // null pointers. That lock is still recorded and counted, so it needs its unlock too.
        uint64_t offset = block * m_BlockSize;
        if (offset >= m_Bytes.size())
        {
            *first = *end = nullptr;
            return;
        }
        *first = m_Bytes.data() + offset;
        *end = *first + std::min<uint64_t>(m_BlockSize, m_Bytes.size() - offset);
    }
    void UnlockCacheBlock(uint64_t) override { --lockedNow; }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return "test.bytes"; }
    uint64_t GetFileLength() const override { return m_Bytes.size(); }

    struct Range
    {
        uint64_t position, size;
        bool operator==(const Range&) const = default;
    };
    std::vector<Range> directReads;
    std::vector<uint64_t> locks;
    // Locks minus unlocks. The unlock ignores its block number, so zero shows that the counts
    // balance, not that the right blocks were released.
    int lockedNow = 0;

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_BlockSize;
};

class VectorCacheWriter : public CacheWriterBase
{
public:
    explicit VectorCacheWriter(uint64_t blockSize) : m_BlockSize(blockSize) {}

    // Cuts the vector from whole blocks to the stored length: 37 bytes written with blocks of 256
    // leave 256 bytes until this call makes them 37.
    bool CompleteWriting(uint64_t size) override
    {
        completedSize = size;
        bytes.resize(size);
        return true;
    }
    // Grows the vector to cover the whole block, filling new bytes with 0xCD, so a byte that
    // nobody wrote does not pass for a stored zero. Growth may move the storage, which ends the
    // life of pointers from earlier locks.
    void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) override
    {
        locks.push_back(block);
        ++lockedNow;
        lockedBlock = block;
        if (bytes.size() < (block + 1) * m_BlockSize)
            bytes.resize((block + 1) * m_BlockSize, 0xCD);
        *first = bytes.data() + block * m_BlockSize;
        *end = *first + m_BlockSize;
    }
    void UnlockCacheBlock(uint64_t) override { --lockedNow; }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return bytes.size(); }

    std::vector<uint8_t> bytes;
    std::vector<uint64_t> locks;
    // All ones until the first lock. Unlocking does not reset it, so it names the block locked
    // last, not one that is necessarily still held.
    uint64_t lockedBlock = ~uint64_t(0);
    uint64_t completedSize = ~uint64_t(0);
    int lockedNow = 0;

private:
    uint64_t m_BlockSize;
};

// Captures the engine log while alive and gives each entry's message without the console decoration.
class CapturedLog
{
public:
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& text : m_Capture.Texts())
        {
            // Searches from the back, so a message that contains the separator itself loses only
            // the final decoration. Text without the separator is kept whole.
            size_t end = text.rfind("\n \n(");
            messages.push_back(end == std::string::npos ? text : text.substr(0, end));
        }
        return messages;
    }
    // Console level of each message (0 for errors, 2 for warnings).
    std::vector<int> Levels() const
    {
        std::vector<int> levels;
        for (const ScopedLogCapture::Entry& entry : m_Capture.Entries())
            levels.push_back(entry.level);
        return levels;
    }
    size_t Count() const { return m_Capture.Count(); }
    void Clear() { m_Capture.Clear(); }

private:
    ScopedLogCapture m_Capture;
};

inline std::string CorruptionMessage(const char* path, uint64_t end, const char* relation, uint64_t limit)
{
    return std::string("The file '") + path +
           "' is corrupted! Remove it and launch kavra again!\n[Position out of bounds! " +
           std::to_string(end) + " " + relation + " " + std::to_string(limit) + "]";
}

// Repeatable test data. The low byte of i * 131 + 7 repeats every 256 positions; mixing in i >> 8
// breaks that, so byte 0 is 7 but byte 256 is 6, and data taken from the wrong block shows up.
inline std::vector<uint8_t> PatternBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131u + 7u) ^ (i >> 8));
    return bytes;
}

// Stands in for the persistent manager: maps instance IDs to (file ID, path ID) with a fixed table and
// installs itself for the life of the object.
class TablePersistentManager : public IPersistentManager
{
public:
    TablePersistentManager() { SetPersistentManagerInterface(this); }
    // Installs null rather than the previous manager, so the lifetimes of two instances must not
    // overlap.
    ~TablePersistentManager() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    void MakeObjectUnpersistent(int, int) override {}
    bool IsObjectAvailable(int) override { return false; }
    void InstanceIDToFileAndPath(int instanceID, FileAndPathID& out) override
    {
        auto it = toPair.find(instanceID);
        out = it != toPair.end() ? it->second : FileAndPathID{};
    }
    void FileAndPathToInstanceID(const FileAndPathID& in, int& out) override
    {
        // Zero is the answer when no entry matches. The scan does not stop at a match, and the map
        // is ordered, so if IDs 5 and 9 share a pair the result is 9.
        out = 0;
        for (auto& [id, pair] : toPair)
            if (pair.fileID == in.fileID && pair.pathID == in.pathID)
                out = id;
    }
    void ReserveInstanceIDs() override {}
    bool CollectFileObjects(const char*, std::vector<FileObject>&) override { return false; }

    std::map<int32_t, FileAndPathID> toPair;
};

// A reference field as the object model's PPtr<T> presents itself to the functors.
struct TestRef
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Object>"; }
};

// A reference usable as an ordered map key.
struct TestRefKey : TestRef
{
    bool operator<(const TestRefKey& other) const { return instanceID < other.instanceID; }
};

struct SmallClass
{
    bool m_Enabled = false;
    int32_t m_Count = 0;
    std::string m_Name;
    std::vector<int32_t> m_Values;
    TestRef m_Target;

    static const char* GetTypeString() { return "SmallClass"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Reading and writing share this routine, so the field order and this alignment after the
        // one-byte bool define the stored layout.
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Target, "m_Target", kMetaHierarchyReference);
    }
};

// Writes `object` with blocks of blockSize bytes and returns the bytes.
template <class T>
std::vector<uint8_t> WriteToBytes(T& object, TransferInstructionFlags flags = kTransferNone,
                                  uint64_t blockSize = 256)
{
    VectorCacheWriter cache(blockSize);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, flags);
    transfer.TransferRoot(object, T::GetTypeString());
    transfer.EndTransfer();
    // Taken only after EndTransfer, since the vector keeps its 0xCD tail until CompleteWriting has
    // run.
    return cache.bytes;
}

// Reads `object` from the bytes; returns the end position reached.
template <class T>
uint64_t ReadFromBytes(T& object, const std::vector<uint8_t>& bytes,
                       TransferInstructionFlags flags = kTransferNone, uint64_t blockSize = 256)
{
    VectorCacheReader cache(bytes, blockSize);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), flags);
    transfer.TransferRoot(object, T::GetTypeString());
    // Comparing this position with bytes.size() shows whether the read consumed everything that
    // was written.
    return transfer.EndTransfer();
}

template <class T> TypeTreeNode BuildTypeTree(T& object, TransferInstructionFlags flags = kTransferNone)
{
    TypeTreeNode root;
    // sizeof(T) is the size of the static type, so pass the object as its own class, not through a
    // base reference.
    TypeTreeBuildTransfer transfer(root, flags, &object, sizeof(T));
    transfer.TransferRoot(object, T::GetTypeString());
    return root;
}
} // namespace serialize_test
