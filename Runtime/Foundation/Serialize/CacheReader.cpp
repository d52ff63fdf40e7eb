/*
 * Serves reads from a byte range by keeping one cache block locked and moving a cursor through it.
 * The inline fast paths consume bytes up to m_BlockEnd; when too few are left, ReadAcrossBlocks or
 * ReadSlow checks the bounds and SetPosition locks the block needed next. InitRead has to set the
 * cache and range before anything is read. A failed check lasts until the next range starts: the
 * block counts as empty and reads yield zeros.
 */
#include "Runtime/Foundation/Serialize/CacheReader.h"

#include <algorithm>
#include <cinttypes>

#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

CacheReaderBase::~CacheReaderBase() = default;

void* CacheReaderBase::GetAddressOfMemory()
{
    LogSerializeMessage("GetAddressOfMemory called on CacheReaderBase which does not support it",
                        kLogModeError, __LINE__);
    return nullptr;
}

BufferedCacheReader::~BufferedCacheReader()
{
    // A block kept after End is still locked here, so the cache has to outlive the reader unless
    // Release was called first.
    UnlockBlock();
}

void BufferedCacheReader::LockBlock(uint64_t block)
{
    uint8_t* first = nullptr;
    uint8_t* end = nullptr;
    m_Cache->LockCacheBlock(block, &first, &end);
    if (first == nullptr)
        end = nullptr;
    m_Block = block;
    m_BlockFirst = first;
    m_BlockEnd = end;
    // The end before clamping is remembered so that InitRead can widen a kept block again for the
    // next range.
    m_BlockFullEnd = end;
    m_Cursor = first;
    m_BlockIntact = m_KeepsBlock && first != nullptr && m_Cache->IsBlockIntact(block);
    ClampBlockToRange();
}

void BufferedCacheReader::Release()
{
    UnlockBlock();
    m_Cursor = m_BlockFirst = m_BlockEnd = m_BlockFullEnd = nullptr;
}

// Repeated calls are harmless because m_Block is reset. From then on GetPosition answers from
// m_EndPosition, so a caller that needs the cursor's position must fetch it first.
void BufferedCacheReader::UnlockBlock()
{
    if (m_Block != kNoBlock && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Block = kNoBlock;
}

// Every locked block ends at the range end at the latest, so the inline fast paths can never read
// past the range; after a failed bounds check the block is emptied so every read takes the checked path.
void BufferedCacheReader::ClampBlockToRange()
{
    if (m_OutOfBounds)
    {
        m_BlockEnd = m_BlockFirst;
        return;
    }
    // With blocks of 16 bytes and a range ending at 40, block 2 starts at 32 and keeps 8 readable
    // bytes.
    uint64_t blockStart = m_Block * m_BlockSize;
    if (m_RangeEnd <= blockStart)
        m_BlockEnd = m_BlockFirst;
    else if (static_cast<uint64_t>(m_BlockEnd - m_BlockFirst) > m_RangeEnd - blockStart)
        m_BlockEnd = m_BlockFirst + (m_RangeEnd - blockStart);
}

void BufferedCacheReader::InitReadElsewhere(CacheReaderBase& cache, uint64_t position, uint64_t size)
{
    // The lock belongs to the old cache, so it is given back before m_Cache changes.
    UnlockBlock();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    // The range has to be set before SetPosition, whose bounds check reads it and would fail at
    // once on an m_OutOfBounds left from the previous range.
    StartRange(position, size);
    m_Block = kNoBlock;
    m_Cursor = m_BlockFirst = m_BlockEnd = nullptr;
    SetPosition(position);
}

uint64_t BufferedCacheReader::EndChecked()
{
    uint64_t position = GetPosition();
    if (m_Block == kNoBlock)
        return position;
    // Align moves the cursor without a check, so a position past the range may first be noticed
    // here.
    CheckBounds(position, 0);
    if (m_KeepsBlock && m_BlockIntact)
    {
        // Kept for the next range; nothing more is read from this one.
        m_EndPosition = position;
        m_BlockEnd = m_Cursor;
        return position;
    }
    UnlockBlock();
    m_Cursor = m_BlockFirst = m_BlockEnd = nullptr;
    m_EndPosition = position;
    return position;
}

bool BufferedCacheReader::CheckBounds(uint64_t position, uint64_t n)
{
    if (m_OutOfBounds)
        return false;
    // The sum can wrap around for a huge n; the end then comes out below the position and is
    // refused like one past the file.
    uint64_t end = position + n;
    const char* relation = nullptr;
    uint64_t limit = 0;
    uint64_t fileLength = m_Cache->GetFileLength();
    if (end > fileLength || end < position)
    {
        relation = ">";
        limit = fileLength;
    }
    else if (end > m_RangeEnd)
    {
        relation = ">";
        limit = m_RangeEnd;
    }
    else if (position < m_RangeFirst)
    {
        relation = "<";
        limit = m_RangeFirst;
    }
    if (relation == nullptr)
        return true;

    m_OutOfBounds = true;
    // With the end at the block's start, no bytes count as available to the fast paths, while the
    // cursor keeps its place for GetPosition.
    m_BlockEnd = m_BlockFirst;
    EngineString path = m_Cache->GetPathName();
    LogSerializeFormat(
        kLogModeSerializationError, __LINE__,
        "The file '%s' is corrupted! Remove it and launch kavra again!\n[Position out of bounds! %" PRIu64
        " %s %" PRIu64 "]",
        path.c_str(), end, relation, limit);
    return false;
}

void BufferedCacheReader::SetPosition(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    // With blocks of 16 and a file of 32 bytes, position 32 gives block 2, which is lowered to 1,
    // and the cursor lands at that block's end.
    uint64_t block = position / m_BlockSize;
    // The end of a content that fills its last block exactly lies at the end of that block: block
    // indices past the content are never requested.
    if (block > 0 && position == block * m_BlockSize && position >= m_Cache->GetFileLength())
        --block;
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cursor = m_BlockFirst + (position - block * m_BlockSize);
}

void BufferedCacheReader::ReadAcrossBlocks(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    // A cursor at the end of its block, such as 16 with blocks of 16, moves to the start of the
    // next block here.
    SetPosition(position);
    size_t inBlock = std::min(n, static_cast<size_t>(std::max<ptrdiff_t>(m_BlockEnd - m_Cursor, 0)));
    if (inBlock > 0)
        std::memcpy(out, m_Cursor, inBlock);
    if (inBlock == n)
    {
        m_Cursor += n;
        return;
    }
    // Position 14, n 4 and blocks of 16 leave 2 bytes to fetch: the cursor goes to 18, and the
    // bytes just before it are copied. This needs the rest to lie in one block, hence the limit on
    // n.
    SetPosition(position + n);
    size_t rest = n - inBlock;
    std::memcpy(out + inBlock, m_Cursor - rest, rest);
}

// Splits a long read into a head up to the block boundary, whole blocks copied directly, and a
// tail. Position 10, n 50 and blocks of 16 give 6, 32 and 12 bytes. A failed check zeroes the
// whole destination, even where some bytes were in range.
void BufferedCacheReader::ReadSlow(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    size_t remaining = n;
    uint64_t offsetInBlock = position % m_BlockSize;
    if (offsetInBlock != 0)
    {
        size_t head = static_cast<size_t>(std::min<uint64_t>(remaining, m_BlockSize - offsetInBlock));
        ReadAcrossBlocks(out, head);
        out += head;
        position += head;
        remaining -= head;
    }
    uint64_t fileLength = m_Cache->GetFileLength();
    uint64_t wholeBlocks = (std::min(fileLength, position + remaining) - position) / m_BlockSize;
    if (wholeBlocks >= 1)
    {
        uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Cache->DirectRead(out, position, bytes);
        out += bytes;
        position += bytes;
        remaining -= static_cast<size_t>(bytes);
        // DirectRead does not move the cursor, and the tail reads from wherever the cursor stands.
        SetPosition(position);
    }
    while (remaining > 0)
    {
        size_t piece = static_cast<size_t>(std::min<uint64_t>(remaining, m_BlockSize));
        ReadAcrossBlocks(out, piece);
        out += piece;
        remaining -= piece;
    }
}

void BufferedCacheReader::Skip(uint64_t n)
{
    if (m_BlockEnd - m_Cursor >= 0 && static_cast<uint64_t>(m_BlockEnd - m_Cursor) >= n)
    {
        m_Cursor += n;
        return;
    }
    SetPosition(GetPosition() + n);
}

const void* BufferedCacheReader::GetResourceImageData(uint64_t offset, uint64_t size)
{
    ResourceImage* image = m_PendingResourceImage;
    if (image == nullptr || !image->IsLoaded())
    {
        EngineString path = m_Cache != nullptr ? m_Cache->GetPathName() : EngineString();
        LogSerializeMessage(("Resource image for '" + path + "' couldn't be loaded!").c_str(), kLogModeError,
                            __LINE__);
        return nullptr;
    }
    // Subtracting instead of adding offset and size avoids a wrapped sum, and the first test keeps
    // the subtraction from going below zero. In an image of 100 bytes, offset 90 with size 20
    // fails because only 10 remain.
    if (offset > image->GetSize() || size > image->GetSize() - offset)
    {
        LogSerializeFormat(kLogModeError, __LINE__,
                           "Resource image '%s' is too short: %" PRIu64 " bytes at offset %" PRIu64
                           " requested, %u available.",
                           image->GetPathName().c_str(), size, offset, image->GetSize());
        return nullptr;
    }
    return image->GetData() + offset;
}

bool BufferedCacheReader::GetStreamedResourceInfo(uint64_t offset, uint64_t size, StreamedResourceInfo& info)
{
    // Unlike GetResourceImageData, this accepts an image whose data is not loaded, since only its
    // path is needed; offset and size are passed on without being compared with the image.
    if (m_PendingResourceImage == nullptr)
    {
        EngineString path = m_Cache != nullptr ? m_Cache->GetPathName() : EngineString();
        LogSerializeMessage(("Resource image for '" + path + "' couldn't be loaded!").c_str(), kLogModeError,
                            __LINE__);
        return false;
    }
    info.offset = offset;
    info.size = size;
    info.path = m_PendingResourceImage->GetPathName();
    return true;
}
