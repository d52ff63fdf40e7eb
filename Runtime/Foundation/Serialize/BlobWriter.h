#pragma once
// Lays a tree of structures linked by relative offset pointers out into one byte array, so the whole
// tree can be copied or stored as one block and used in place. Each structure becomes a block; each
// pointer stores the distance from its own position to the block it designates (4 or 8 bytes by build
// target, byte-swapped on request). Identical blocks can be shared.
#include <deque>

#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/TransferBase.h"

// Whether blobs for the build target store 8-byte offsets: the running player's own platform (-2) and
// the 64-bit targets 19, 22, 24 and 25; every other number stores 4-byte ones.
bool BlobWriterUsesWideOffsets(int32_t buildTarget);

class BlobWriter : public TransferBase
{
public:
    // Where a pointer was written and where its block went, for ShareIdenticalBlock.
    struct ShareRecord
    {
        uint64_t pointerPosition;
        uint64_t targetPosition;
        uint64_t oldSize; // output size before the pointee's block
    };
    // The three fields of a ShareRecord for a null pointer.
    static constexpr uint64_t kNullRecord = 0xfffff;

    // flags: kTransferSwapEndianness swaps the byte order. The output is not owned.
    BlobWriter(ByteArray& output, TransferInstructionFlags flags, int32_t buildTarget);

    void SetShareIdenticalBlocks(bool share) { m_ShareIdenticalBlocks = share; }
    bool IsRunningPlatform() const { return m_BuildTarget == kBuildTargetRunningPlatform; }
    bool Has64BitOffsets() const { return m_64BitOffsets; }
    // True when the next structure transferred starts a block of its own.
    bool GetPushNext() const { return m_PushNext; }
    // Called before each structure; nothing to do.
    void WillTransferStructure() {}

    // Opens a block of size bytes for the structure at source, at the next multiple of alignment.
    void Push(size_t size, const void* source, size_t alignment);
    // Closes the innermost block.
    void Pop();
    // Writes one offset-pointer field of the innermost block; the pointee's block will start at the
    // next multiple of alignment.
    void TransferOffsetPtr(bool notNull, ShareRecord* record, size_t alignment);
    // After the pointee's block was written: when an identical run of bytes already lies inside the
    // output before it, points the pointer there and drops the copy.
    void ShareIdenticalBlock(const ShareRecord& record, size_t alignment);
    // Stores an offset (8 or 4 bytes) at a position of the output.
    void WriteOffset(uint64_t position, int64_t value);
    // Writes a plain field of 1, 2, 4 or 8 bytes (swapped when asked) or raw bytes of any size at the
    // innermost block's cursor, and advances the cursor.
    void WriteField(const void* data, size_t size);

    size_t GetBlockDepth() const { return m_Blocks.size(); }
    uint64_t GetCursorPosition() const;

private:
    struct BlockRecord
    {
        uint64_t position;
        uint64_t cursor;
        const void* source;
        uint64_t size;
    };

    void WriteSwapped(uint64_t position, const void* data, size_t size);

    ByteArray& m_Output;
    int32_t m_BuildTarget;
    bool m_PushNext = true;
    bool m_ShareIdenticalBlocks = false;
    bool m_64BitOffsets;
    bool m_Swap;
    std::deque<BlockRecord> m_Blocks;
};
