#include "Runtime/Player/Web/FileStream.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kLzmaHeaderSize = 13;
std::atomic<uint64_t> g_PayloadLimit{kMaxWebStreamPayloadSize};

uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The table holds expectedSize / block size + 1 blocks, all allocated at once.
// Returns null (with the stream's error set) when the size is refused or
// memory runs out.
uint8_t** AllocateBlockTable(FileStream& stream, uint64_t expectedSize, size_t& blockCount, MemoryLabel label)
{
    const uint64_t limit = GetWebStreamPayloadLimit();
    if (expectedSize > limit)
    {
        stream.SetError(
            FormatString("Invalid Kavra Web File (Payload size %llu exceeds the limit of %llu bytes).",
                         (unsigned long long)expectedSize, (unsigned long long)limit)
                .c_str());
        return nullptr;
    }
    size_t count = size_t(expectedSize / kWebStreamBlockSize) + 1;
    uint8_t** table = static_cast<uint8_t**>(KAVRA_MALLOC_NULL(label, count * sizeof(uint8_t*)));
    if (table)
        memset(table, 0, count * sizeof(uint8_t*));
    bool complete = table != nullptr;
    for (size_t i = 0; table && i < count; ++i)
    {
        table[i] = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(label, kWebStreamBlockSize));
        if (!table[i])
        {
            PrintfConsole("Could not allocate small decompress buffer block (size %d)\n",
                          (int)kWebStreamBlockSize);
            complete = false;
        }
    }
    if (!complete)
    {
        // Writing into a missing block would corrupt memory: fail instead.
        if (table)
            for (size_t i = 0; i < count; ++i)
                KAVRA_FREE(label, table[i]);
        KAVRA_FREE(label, table);
        stream.SetError(FormatString("Could not allocate small decompress buffer block (size %d)",
                                     (int)kWebStreamBlockSize)
                            .c_str());
        return nullptr;
    }
    blockCount = count;
    return table;
}

void FreeBlockTable(uint8_t** table, size_t count, MemoryLabel label)
{
    if (!table)
        return;
    for (size_t i = 0; i < count; ++i)
        KAVRA_FREE(label, table[i]);
    KAVRA_FREE(label, table);
}

void WriteToBlocks(uint8_t** blocks, uint64_t p, const uint8_t* data, size_t count)
{
    while (count > 0)
    {
        size_t block = size_t(p / kWebStreamBlockSize);
        size_t at = size_t(p % kWebStreamBlockSize);
        size_t n = std::min(count, kWebStreamBlockSize - at);
        memcpy(blocks[block] + at, data, n);
        p += n;
        data += n;
        count -= n;
    }
}
} // namespace

uint64_t GetWebStreamPayloadLimit()
{
    return g_PayloadLimit.load(std::memory_order_relaxed);
}

void SetWebStreamPayloadLimitForTests(uint64_t bytes)
{
    g_PayloadLimit.store(bytes != 0 ? bytes : kMaxWebStreamPayloadSize, std::memory_order_relaxed);
}

void ReadFromBlocks(uint8_t* const* blocks, uint64_t p, uint8_t* out, size_t count)
{
    while (count > 0)
    {
        size_t block = size_t(p / kWebStreamBlockSize);
        size_t at = size_t(p % kWebStreamBlockSize);
        size_t n = std::min(count, kWebStreamBlockSize - at);
        memcpy(out, blocks[block] + at, n);
        p += n;
        out += n;
        count -= n;
    }
}

FileStream::~FileStream() = default;

std::string FileStream::GetError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Error;
}

void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Error = error;
}

bool FileStream::HasError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Error.empty();
}

bool FileStream::ParseDirectory(const uint8_t* data, size_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
    static const char kError[] = "Invalid Kavra Web File (Can't read Directory).";
    if (length < 4)
    {
        m_Error = kError;
        return false;
    }
    uint32_t count = ReadBE32(data);
    // Every entry takes at least a zero byte and two numbers.
    if (count > (length - 4) / 9)
    {
        m_Error = kError;
        return false;
    }
    const uint64_t expected = GetExpectedSize();
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* zero = at < length ? memchr(data + at, 0, length - at) : nullptr;
        if (!zero)
        {
            m_Error = kError;
            return false;
        }
        size_t nameLength = static_cast<const uint8_t*>(zero) - (data + at);
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength + 1;
        if (length - at < 8)
        {
            m_Error = kError;
            return false;
        }
        uint64_t offset = ReadBE32(data + at);
        uint64_t size = ReadBE32(data + at + 4);
        at += 8;
        if (offset + size > expected)
        {
            m_Error = kError;
            return false;
        }
        AddFile(name, offset, offset + size);
    }
    return true;
}

void FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    uint32_t crc = CRC32Begin();
    uint8_t buffer[16384];
    for (const FileStreamEntry& e : m_Entries)
    {
        if (!e.blocks)
            continue;
        for (uint64_t p = e.start; p < e.end;)
        {
            size_t n = size_t(std::min<uint64_t>(sizeof(buffer), e.end - p));
            ReadFromBlocks(e.blocks, p, buffer, n);
            crc = CRC32Update(crc, buffer, n);
            p += n;
        }
    }
    crc = CRC32End(crc);
    if (crc != m_ExpectedCRC)
        m_Error =
            FormatString(
                "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                m_ExpectedCRC, crc)
                .c_str();
}

bool FileStream::CopyEntryBytes(const std::string& name, std::vector<uint8_t>& out) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (const FileStreamEntry& e : m_Entries)
    {
        if (e.name != name || !e.blocks)
            continue;
        out.resize(size_t(e.end - e.start));
        ReadFromBlocks(e.blocks, e.start, out.data(), out.size());
        return true;
    }
    return false;
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

void CompressedFileStream::Feed(const uint8_t* data, size_t count)
{
    if (HasError())
        return;
    if (!m_DecoderInitialised)
    {
        InitDecoder(data, count);
        if (m_DecoderInitialised)
            Decompress(data, count);
    }
    else
    {
        Decompress(data, count);
    }
}

void CompressedFileStream::InitDecoder(const uint8_t*& data, size_t& count)
{
    if (count < kLzmaHeaderSize)
    {
        SetError(FormatString("Invalid Kavra Web File (LZMA header to short, got %d, needed %d).", (int)count,
                              (int)kLzmaHeaderSize)
                     .c_str());
        return;
    }
    // Only the low 32 bits of the 64-bit little-endian size are used.
    uint64_t size =
        uint32_t(data[5]) | uint32_t(data[6]) << 8 | uint32_t(data[7]) << 16 | uint32_t(data[8]) << 24;
    const uint64_t limit = GetWebStreamPayloadLimit();
    if (size > limit)
    {
        SetError(FormatString("Invalid Kavra Web File (Payload size %llu exceeds the limit of %llu bytes).",
                              (unsigned long long)size, (unsigned long long)limit)
                     .c_str());
        return;
    }
    int result = m_Decoder.Init(data, size);
    if (result != LzmaRawDecoder::kOK)
    {
        SetError(
            FormatString(
                "Invalid Kavra Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                result, data[0], data[1], data[2], data[3], data[4])
                .c_str());
        return;
    }
    m_ExpectedSize = size;
    m_OutputBuffer = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(kMemFile, kWebStreamDecodeBufferSize));
    if (!m_OutputBuffer)
    {
        m_Decoder.Free();
        SetError(
            FormatString(
                "Invalid Kavra Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                (int)LzmaRawDecoder::kErrorMemory, data[0], data[1], data[2], data[3], data[4])
                .c_str());
        return;
    }
    data += kLzmaHeaderSize;
    count -= kLzmaHeaderSize;
    m_DecoderInitialised = true;
}

void CompressedFileStream::Decompress(const uint8_t* data, size_t count)
{
    for (;;)
    {
        uint64_t produced = m_ProducedSize.load(std::memory_order_relaxed);
        size_t room = kWebStreamDecodeBufferSize;
        if (m_ExpectedSize - produced < room)
            room = size_t(m_ExpectedSize - produced);
        size_t used = 0, out = 0;
        if (m_Decoder.Decode(data, count, &used, m_OutputBuffer, room, &out) != LzmaRawDecoder::kOK)
        {
            SetError("Invalid Kavra Web File (Decompression Failure).");
            return;
        }
        if (out == 0)
            return;
        WriteDecompressed(out);
        m_ProducedSize.store(produced + out, std::memory_order_release);
        data += used;
        count -= used;
        if (HasError())
            return;
    }
}

void CompressedFileStream::ReleaseDecoder()
{
    if (m_OutputBuffer)
        KAVRA_FREE(kMemFile, m_OutputBuffer);
    m_OutputBuffer = nullptr;
    m_Decoder.Free();
    m_DecoderInitialised = false;
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    FreeBlockTable(m_Blocks.load(), m_BlockCount, kMemFile);
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    // A file not yet complete is picked up by a later parse.
    if (GetProcessedSize() < end)
        return;
    FileStreamEntry e;
    e.name = name;
    e.start = start;
    e.end = end;
    e.blocks = m_Blocks.load(std::memory_order_acquire);
    m_Entries.push_back(std::move(e));
}

void CompressedFileStreamMemory::WriteDecompressed(size_t n)
{
    uint8_t** blocks = m_Blocks.load(std::memory_order_relaxed);
    if (!blocks)
    {
        blocks = AllocateBlockTable(*this, m_ExpectedSize, m_BlockCount, kMemFile);
        if (!blocks)
            return;
        m_Blocks.store(blocks, std::memory_order_release);
    }
    uint64_t p = GetProcessedSize();
    WriteToBlocks(blocks, p, m_OutputBuffer, n);
}

bool FileStream::TryParseDirectoryInBlocks(uint8_t* const* blocks, bool tentative)
{
    if (!blocks)
        return true;
    Mutex::AutoLock lock(m_Mutex);
    bool hadError = !m_Error.empty();
    size_t length = size_t(std::min<uint64_t>(GetProcessedSize(), kWebStreamBlockSize));
    bool ok = ParseDirectory(blocks[0], length);
    if (!ok && tentative && !hadError)
        m_Error.clear();
    return ok;
}

bool CompressedFileStreamMemory::TryParseDirectory(bool tentative)
{
    return TryParseDirectoryInBlocks(m_Blocks.load(std::memory_order_acquire), tentative);
}

void CompressedFileStreamMemory::Finish()
{
    TryParseDirectory(false);
    CheckCRC();
    ReleaseDecoder();
}

UncompressedFileStream::~UncompressedFileStream()
{
    FreeBlockTable(m_Blocks.load(), m_BlockCount, kMemNewDelete);
}

void UncompressedFileStream::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    if (GetProcessedSize() < end)
        return;
    FileStreamEntry e;
    e.name = name;
    e.start = start;
    e.end = end;
    e.blocks = m_Blocks.load(std::memory_order_acquire);
    m_Entries.push_back(std::move(e));
}

void UncompressedFileStream::Feed(const uint8_t* data, size_t count)
{
    if (HasError())
        return;
    uint8_t** blocks = m_Blocks.load(std::memory_order_relaxed);
    if (!blocks)
    {
        blocks = AllocateBlockTable(*this, m_ExpectedSize, m_BlockCount, kMemNewDelete);
        if (!blocks)
            return;
        m_Blocks.store(blocks, std::memory_order_release);
    }
    uint64_t processed = m_ProcessedSize.load(std::memory_order_relaxed);
    if (processed + count > m_ExpectedSize)
    {
        // Bytes past the announced size are not progress: the stream fails.
        std::string message =
            FormatString("Processing more than expected, %llu < %llu", (unsigned long long)m_ExpectedSize,
                         (unsigned long long)(processed + count))
                .c_str();
        ErrorString(message);
        SetError(message);
        return;
    }
    WriteToBlocks(blocks, processed, data, count);
    m_ProcessedSize.store(processed + count, std::memory_order_release);
}

bool UncompressedFileStream::TryParseDirectory(bool tentative)
{
    return TryParseDirectoryInBlocks(m_Blocks.load(std::memory_order_acquire), tentative);
}

void UncompressedFileStream::Finish()
{
    TryParseDirectory(false);
    CheckCRC();
}
