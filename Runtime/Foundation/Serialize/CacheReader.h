#pragma once
// Reading the stored binary form: an abstract source of fixed-size blocks (CacheReaderBase) and the
// cursor over it (BufferedCacheReader) that every BinaryReadTransfer reads through.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Containers/EngineString.h"

// A source of bytes organised in blocks of GetCacheSize() bytes; block i covers
// [i x size, min((i + 1) x size, GetFileLength())).
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();
    // Copies size bytes from the absolute position without using the block locks.
    virtual void DirectRead(void* buffer, uint64_t position, uint64_t size) = 0;
    // Makes block `block` available: [*first, *end) are its bytes (the last block may be short).
    virtual void LockCacheBlock(uint64_t block, uint8_t** first, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(uint64_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // Address of the whole content when it is in memory; the base logs an error and returns null.
    virtual void* GetAddressOfMemory();
    // Whether a locked block's bytes stay what the file holds for as long as it stays locked, so a reader
    // may keep it from one range to the next; false for a block a failed read filled with zeros, which is
    // to be dropped at its last unlock and read again.
    virtual bool IsBlockIntact(uint64_t /*block*/) const { return true; }
};

// The companion file of large binary data that a serialized file's arrays can point into.
class ResourceImage
{
public:
    // Loads the whole file at `path` (label Resource), or, deferred, keeps only the path for later streaming.
    ResourceImage(const EngineString& path, bool deferred);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const EngineString& GetPathName() const { return m_Path; }
    bool IsLoaded() const { return m_Data != nullptr; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    EngineString m_Path;
};

// The resource images of one serialized file, copied into every reader of that file.
struct ResourceImageGroup
{
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
};

// Where streamed data lies in the resource file (read later instead of being loaded now).
struct StreamedResourceInfo
{
    uint64_t offset = 0;
    uint64_t size = 0;
    EngineString path;
};

// Cursor over the blocks of a CacheReaderBase, limited to one byte range [rangeFirst, rangeEnd).
// A read outside the range or past the file logs one corruption message per reader; from then on every
// read gives zero bytes and the cursor stays where it stood.
class BufferedCacheReader
{
public:
    BufferedCacheReader() = default;
    ~BufferedCacheReader();
    BufferedCacheReader(const BufferedCacheReader&) = delete;
    BufferedCacheReader& operator=(const BufferedCacheReader&) = delete;

    // A reader that keeps its block (see SetKeepsBlock) and is pointed at a range that starts in that block
    // of the same cache reads on from it without unlocking and locking it again.
    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size)
    {
        if (m_KeepsBlock && m_BlockIntact && m_Block != kNoBlock && m_Cache == &cache)
        {
            // The block kept from the range before: a range that starts inside it reads on from it. Such a
            // start lies inside the file and inside the new range (one whose end does not wrap around), so
            // it passes the bounds check.
            const uint64_t blockStart = m_Block * m_BlockSize;
            const uint64_t blockLength = static_cast<uint64_t>(m_BlockFullEnd - m_BlockFirst);
            if (position >= blockStart && position - blockStart < blockLength && position + size >= position)
            {
                StartRange(position, size);
                // The block ends at the range end at the latest (ClampBlockToRange of a range in bounds).
                const uint64_t rangeInBlock = m_RangeEnd - blockStart;
                m_BlockEnd = blockLength > rangeInBlock ? m_BlockFirst + rangeInBlock : m_BlockFullEnd;
                m_Cursor = m_BlockFirst + (position - blockStart);
                return;
            }
        }
        InitReadElsewhere(cache, position, size);
    }
    // Unlocks the block and returns the absolute position reached. A reader that keeps its block checks
    // the end as well but leaves an intact block locked for the next range, until it reads elsewhere, is
    // released or destroyed.
    uint64_t End()
    {
        if (m_KeepsBlock && m_BlockIntact && m_Block != kNoBlock && !m_OutOfBounds &&
            m_Cursor <= m_BlockFullEnd)
        {
            // A cursor inside the kept block lies inside the file: only the range is left to check.
            const uint64_t position = static_cast<uint64_t>(m_Cursor - m_BlockFirst) + m_Block * m_BlockSize;
            if (position >= m_RangeFirst && position <= m_RangeEnd)
            {
                m_EndPosition = position;
                m_BlockEnd = m_Cursor;
                return position;
            }
        }
        return EndChecked();
    }
    // For a reader pointed at range after range of one cache (a file's objects one after another).
    void SetKeepsBlock(bool keeps) { m_KeepsBlock = keeps; }
    // Unlocks a block kept after End.
    void Release();

    void Read(void* destination, size_t n)
    {
        if (m_BlockEnd - m_Cursor >= static_cast<ptrdiff_t>(n))
        {
            std::memcpy(destination, m_Cursor, n);
            m_Cursor += n;
            return;
        }
        ReadSlow(destination, n);
    }

    template <class T> void ReadValue(T& value)
    {
        if (m_BlockEnd - m_Cursor >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            // Copied through a local: the typed store that follows cannot alias the cursor, so loops
            // of field reads keep it in a register.
            T local;
            std::memcpy(&local, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            value = local;
            return;
        }
        ReadAcrossBlocks(&value, sizeof(T));
    }

    uint8_t ReadByte()
    {
        uint8_t b;
        ReadValue(b);
        return b;
    }

    // Whether the next n bytes lie in the locked block (which ends at the range end at the latest), so
    // reading them passes every bounds check; false after a failed check.
    bool HasInBlock(uint64_t n) const
    {
        return !m_OutOfBounds && m_BlockEnd - m_Cursor >= 0 &&
               static_cast<uint64_t>(m_BlockEnd - m_Cursor) >= n;
    }

    // Whether the cursor's address is a multiple of alignment (a power of two).
    bool IsCursorAligned(size_t alignment) const
    {
        return (reinterpret_cast<uintptr_t>(m_Cursor) & (alignment - 1)) == 0;
    }

    // The next n bytes where they all lie in the locked block (see HasInBlock), the cursor moved past them:
    // a reader may copy them straight from there. Null, nothing moved, when they do not.
    const uint8_t* TakeInBlock(uint64_t n)
    {
        if (!HasInBlock(n))
            return nullptr;
        const uint8_t* bytes = m_Cursor;
        m_Cursor += n;
        return bytes;
    }

    // n is at most one block.
    void ReadAcrossBlocks(void* destination, size_t n);
    void Skip(uint64_t n);
    // Moves the absolute position to the next multiple of 4 (not after a failed bounds check: the
    // cursor then stays where the fault was found).
    void Align()
    {
        if (!m_OutOfBounds)
            m_Cursor = m_BlockFirst + ((m_Cursor - m_BlockFirst + 3) & ~ptrdiff_t(3));
    }
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const
    {
        if (m_Block == kNoBlock)
            return m_EndPosition;
        return static_cast<uint64_t>(m_Cursor - m_BlockFirst) + m_Block * m_BlockSize;
    }
    // False (with the corruption message, once) when [position, position + n) leaves the range or the file.
    bool CheckBounds(uint64_t position, uint64_t n);
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    CacheReaderBase* GetCache() const { return m_Cache; }

    void SetResourceImageGroup(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }
    // The next string or plain array is stored as (count, offset) into this image; a null image is an
    // image that could not be loaded.
    void RequestResourceImage(ResourceImage* image)
    {
        m_PendingResourceImage = image;
        m_HasPendingResourceImage = true;
    }
    bool HasPendingResourceImage() const { return m_HasPendingResourceImage; }
    void ClearPendingResourceImage()
    {
        m_PendingResourceImage = nullptr;
        m_HasPendingResourceImage = false;
    }
    // Address of [offset, offset + size) inside the pending image; null with an error when there is no
    // loaded image or the range does not lie inside it.
    const void* GetResourceImageData(uint64_t offset, uint64_t size);
    // Fills where [offset, offset + size) lies in the pending image's file, for later streaming.
    bool GetStreamedResourceInfo(uint64_t offset, uint64_t size, StreamedResourceInfo& info);

private:
    void ReadSlow(void* destination, size_t n);
    void LockBlock(uint64_t block);
    void UnlockBlock();
    void ClampBlockToRange();
    // The range [position, position + size) begun: in bounds, nothing pending, no end read yet.
    void StartRange(uint64_t position, uint64_t size)
    {
        m_RangeFirst = position;
        m_RangeEnd = position + size;
        m_OutOfBounds = false;
        m_EndPosition = position;
        m_HasPendingResourceImage = false;
        m_PendingResourceImage = nullptr;
    }
    // InitRead of a range that does not start in a kept block.
    void InitReadElsewhere(CacheReaderBase& cache, uint64_t position, uint64_t size);
    // End with the full bounds check.
    uint64_t EndChecked();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockFirst = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    uint8_t* m_BlockFullEnd = nullptr; // the locked block's end before clamping to the range
    CacheReaderBase* m_Cache = nullptr;
    uint64_t m_Block = kNoBlock;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeFirst = 0;
    uint64_t m_RangeEnd = 0;
    uint64_t m_EndPosition = 0; // the position End returned, while no block is locked
    bool m_OutOfBounds = false;
    bool m_KeepsBlock = false;
    bool m_BlockIntact = false; // the cache's answer for the locked block, asked when it was locked
    bool m_HasPendingResourceImage = false;
    ResourceImage* m_PendingResourceImage = nullptr;
    ResourceImageGroup m_ResourceImageGroup;

    static constexpr uint64_t kNoBlock = ~uint64_t(0);
};
