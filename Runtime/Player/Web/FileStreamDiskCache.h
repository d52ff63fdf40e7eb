#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Player/Web/FileStream.h"

#include <set>
#include <string>

// What both disk-cache streams share: the temporary folder they fill (held by
// an exclusively locked "__lock" file), the payload file being written and
// the move of the finished folder into the cache.
class WebCacheWriter
{
public:
    WebCacheWriter(FileStream& stream, const std::string& url, int version);
    ~WebCacheWriter();

    // Refuses names that would leave the entry folder or clash with the
    // cache's own files, and duplicates.
    static bool IsValidEntryName(const std::string& name);
    bool CheckEntryNames();
    // False (with the stream's error set) when the cache cannot make room.
    bool EnsureSpace(uint64_t bytes);
    // Writes the payload bytes [p, p + n) into the files they belong to.
    void WriteStep(uint64_t p, const uint8_t* data, size_t n);
    void Finish();

    const EngineString& GetTempFolder() const { return m_TempFolder; }
    int64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    FileStream& m_Stream;
    File m_DataFile;
    // Held under an exclusive advisory lock while the download owns the folder.
    File m_LockFile;
    std::string m_CurrentFileName;
    EngineString m_TempFolder;
    std::string m_URL;
    int m_Version = 0;
    int64_t m_BytesWritten = 0;
    std::set<std::string> m_Completed;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version);
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    void Abort() override;
    int GetStreamKind() const override { return kCompressedFileStreamDiskCache; }
    const WebCacheWriter& GetWriter() const { return m_Writer; }

protected:
    void WriteDecompressed(size_t n) override;

private:
    WebCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, int version);
    ~UncompressedFileStreamDiskCache() override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    void Abort() override;
    void Feed(const uint8_t* data, size_t count) override;
    int GetStreamKind() const override { return kUncompressedFileStreamDiskCache; }
    const WebCacheWriter& GetWriter() const { return m_Writer; }

private:
    void WriteToCacheFiles(const uint8_t* piece, size_t n);

    WebCacheWriter m_Writer;
    bool m_DirectoryParsed = false;
    uint8_t* m_Staging = nullptr;
};
