#pragma once

#include "Runtime/Player/Web/LzmaDecoder.h"
#include "Runtime/Foundation/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A file of a downloaded container's payload. Offsets count bytes of the
// uncompressed payload, directory included; the file is [start, end).
struct FileStreamEntry
{
    std::string name;
    uint64_t end = 0;
    uint8_t** blocks = nullptr; // the stream's block table; null for disk-cache streams
    uint64_t start = 0;
};

// In-memory streams keep the payload in fixed blocks allocated up front, so
// a file's bytes never move while later bytes arrive.
const size_t kWebStreamBlockSize = 102400;
// The LZMA decoder writes at most this many bytes per step.
const size_t kWebStreamDecodeBufferSize = 256 * 1024;
// Largest uncompressed payload a container may announce (1 GiB); sizes come
// from downloaded data and decide how much is allocated.
const uint64_t kMaxWebStreamPayloadSize = uint64_t(1) << 30;
// The limit in force: kMaxWebStreamPayloadSize unless a test lowered it. Fuzz targets lower it so that
// announced sizes stay inside their memory limit; 0 restores the default.
uint64_t GetWebStreamPayloadLimit();
void SetWebStreamPayloadLimitForTests(uint64_t bytes);

// Receives a container's payload in order and turns it into named files.
// Failures never throw: they set the error text, after which the loader stops.
class FileStream
{
public:
    enum StreamKind
    {
        kCompressedFileStreamMemory = 0,
        kCompressedFileStreamDiskCache = 1,
        kUncompressedFileStream = 2,
        kUncompressedFileStreamDiskCache = 3,
    };

    virtual void AddFile(const std::string& name, uint64_t start, uint64_t end) = 0;
    virtual ~FileStream();
    // Once, after the last payload byte was fed.
    virtual void Finish() = 0;
    // After a failure or when loading is abandoned.
    virtual void Abort() = 0;
    virtual void Feed(const uint8_t* data, size_t count) = 0;
    virtual int GetStreamKind() const = 0;
    // Uncompressed payload bytes expected / produced so far.
    virtual uint64_t GetExpectedSize() const = 0;
    virtual uint64_t GetProcessedSize() const = 0;

    // Parses the payload directory (big-endian count, then name\0, offset,
    // size per file). An entry reaching past the expected size is refused.
    bool ParseDirectory(const uint8_t* data, size_t length);
    // Compares the CRC-32 over every in-memory entry with the expected one
    // (0: no check).
    void CheckCRC();

    std::string GetError() const;
    void SetError(const std::string& error);
    bool HasError() const;
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    // Readers of the entries hold this mutex.
    Mutex& GetMutex() const { return m_Mutex; }
    const std::vector<FileStreamEntry>& GetEntries() const { return m_Entries; }
    // Copies an in-memory entry's bytes; false when there is no such entry.
    bool CopyEntryBytes(const std::string& name, std::vector<uint8_t>& out) const;

protected:
    // Parses the directory from the first block of an in-memory block table
    // (none yet: true). A tentative parse that fails on a partial directory
    // leaves no error behind, so a later feed can try again.
    bool TryParseDirectoryInBlocks(uint8_t* const* blocks, bool tentative);

    std::vector<FileStreamEntry> m_Entries;
    mutable Mutex m_Mutex;
    std::string m_Error;
    uint32_t m_ExpectedCRC = 0;
};

// Copies count bytes at payload offset p out of a block table.
void ReadFromBlocks(uint8_t* const* blocks, uint64_t p, uint8_t* out, size_t count);

// "KavraWeb" payloads: a 13-byte LZMA header, then LZMA1 data.
class CompressedFileStream : public FileStream
{
public:
    ~CompressedFileStream() override;
    void Feed(const uint8_t* data, size_t count) override;
    uint64_t GetExpectedSize() const override { return m_ExpectedSize; }
    uint64_t GetProcessedSize() const override { return m_ProducedSize.load(std::memory_order_acquire); }
    void ReleaseDecoder();
    bool IsDecoderInitialised() const { return m_DecoderInitialised; }

protected:
    // Stores the next n decoded bytes from the output buffer.
    virtual void WriteDecompressed(size_t n) = 0;
    void InitDecoder(const uint8_t*& data, size_t& count);
    void Decompress(const uint8_t* data, size_t count);

    bool m_DecoderInitialised = false;
    LzmaRawDecoder m_Decoder;
    uint64_t m_ExpectedSize = 0;
    std::atomic<uint64_t> m_ProducedSize{0};
    uint8_t* m_OutputBuffer = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    void Abort() override { ReleaseDecoder(); }
    int GetStreamKind() const override { return kCompressedFileStreamMemory; }
    bool TryParseDirectory(bool tentative);
    size_t GetBlockCount() const { return m_BlockCount; }

protected:
    void WriteDecompressed(size_t n) override;

private:
    std::atomic<uint8_t**> m_Blocks{nullptr};
    size_t m_BlockCount = 0;
};

// "KavraRaw" payloads.
class UncompressedFileStream : public FileStream
{
public:
    ~UncompressedFileStream() override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    void Abort() override {}
    void Feed(const uint8_t* data, size_t count) override;
    int GetStreamKind() const override { return kUncompressedFileStream; }
    uint64_t GetExpectedSize() const override { return m_ExpectedSize; }
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }
    void SetExpectedSize(uint64_t size) { m_ExpectedSize = size; }
    bool TryParseDirectory(bool tentative);
    size_t GetBlockCount() const { return m_BlockCount; }

protected:
    uint64_t m_ExpectedSize = 0;
    std::atomic<uint64_t> m_ProcessedSize{0};

private:
    size_t m_BlockCount = 0;
    std::atomic<uint8_t**> m_Blocks{nullptr};
};
