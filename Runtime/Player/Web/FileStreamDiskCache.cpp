#include "Runtime/Player/Web/FileStreamDiskCache.h"

#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
const char kWriteError[] = "Couldn't write to cache file!";
const size_t kStagingSize = 256 * 1024;
}

WebCacheWriter::WebCacheWriter(FileStream& stream, const std::string& url, int version)
    : m_Stream(stream), m_URL(url), m_Version(version)
{
    GetCachingManager();
    m_TempFolder = CreateCacheTempFolder();
    if (!m_TempFolder.empty())
        m_LockFile = websys::AcquireLockFile(websys::AppendPathName(m_TempFolder, "__lock"));
    // No usable cache folder: the loader then keeps the download in memory.
    if (m_TempFolder.empty() || m_LockFile < 0)
        m_Stream.SetError(kWriteError);
}

WebCacheWriter::~WebCacheWriter()
{
    m_DataFile.Close();
    websys::ReleaseLockFile(m_LockFile);
    if (!m_TempFolder.empty() && websys::IsDirectoryCreated(m_TempFolder))
        websys::DeleteFileOrDirectory(m_TempFolder);
}

bool WebCacheWriter::IsValidEntryName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name == "__info" || name == "__lock")
        return false;
    // A name is one file of the entry folder: no separators, so no absolute
    // paths and no way out through "..".
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool WebCacheWriter::CheckEntryNames()
{
    websys::MutexLock lock(m_Stream.GetMutex());
    std::set<std::string> seen;
    for (const FileStreamEntry& e : m_Stream.GetEntries())
    {
        if (!IsValidEntryName(e.name) || !seen.insert(e.name).second)
        {
            m_Stream.SetError(kWriteError);
            return false;
        }
    }
    return true;
}

bool WebCacheWriter::EnsureSpace(uint64_t bytes)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    if (bytes > cache.GetFreeBytes() && !cache.FreeSpace(bytes))
    {
        m_Stream.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

void WebCacheWriter::WriteStep(uint64_t p, const uint8_t* data, size_t n)
{
    websys::MutexLock lock(m_Stream.GetMutex());
    const std::vector<FileStreamEntry>& entries = m_Stream.GetEntries();
    for (;;)
    {
        bool waited = false;
        bool closed = false;
        for (const FileStreamEntry& e : entries)
        {
            bool empty = e.start == e.end;
            if ((!empty && e.end <= p) || e.start > p + n || (empty && e.start < p))
                continue;
            if (m_Completed.count(e.name))
                continue;
            if (e.name != m_CurrentFileName)
            {
                if (m_DataFile.IsOpen())
                {
                    waited = true;
                    continue;
                }
                if (!IsValidEntryName(e.name) || !m_DataFile.Open(websys::AppendPathName(m_TempFolder, e.name), 1))
                {
                    m_Stream.SetError(kWriteError);
                    continue;
                }
                m_CurrentFileName = e.name;
            }
            uint64_t inFile = p > e.start ? p - e.start : 0;
            uint64_t inStep = e.start > p ? e.start - p : 0;
            uint64_t count = std::min<uint64_t>(n - inStep, (e.end - e.start) - inFile);
            if (count > 0)
            {
                if (!m_DataFile.WriteAt(int64_t(inFile), data + inStep, size_t(count)))
                    m_Stream.SetError(kWriteError);
                m_BytesWritten += int64_t(count);
            }
            if (inFile + count >= e.end - e.start)
            {
                m_DataFile.Close();
                m_CurrentFileName.clear();
                m_Completed.insert(e.name);
                closed = true;
            }
        }
        if (!waited)
            return;
        if (!closed)
        {
            // Files that overlap leave bytes with nowhere to go: fail rather
            // than cache a file with a hole.
            m_Stream.SetError(kWriteError);
            return;
        }
    }
}

void WebCacheWriter::Finish()
{
    if (m_Stream.HasError())
        return;
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.GetCachePath("", true);

    std::vector<std::string> names;
    {
        websys::MutexLock lock(m_Stream.GetMutex());
        for (const FileStreamEntry& e : m_Stream.GetEntries())
            names.push_back(e.name);
    }
    size_t infoSize = WriteCacheInfoFile(m_TempFolder, names);
    if (infoSize == 0)
    {
        m_Stream.SetError("Couldn't write cache header file.");
        return;
    }
    m_BytesWritten += int64_t(infoSize);

    // The old copy stays usable until the new one is completely in place.
    std::string destination = cache.GetCachePath(cache.GetCachedNameForURL(m_URL, m_Version), false);
    std::string previous;
    if (websys::IsDirectoryCreated(destination))
    {
        previous = CreateCacheTempFolder();
        if (previous.empty() || !MoveCacheFolder(destination, previous))
        {
            if (!previous.empty())
                websys::DeleteFileOrDirectory(previous);
            m_Stream.SetError("Couldn't remove existing cached file.");
            return;
        }
    }

    m_DataFile.Close();
    websys::ReleaseLockFile(m_LockFile);
    m_LockFile = -1;
    websys::DeleteFileOrDirectory(websys::AppendPathName(m_TempFolder, "__lock"));

    if (!MoveCacheFolder(m_TempFolder, destination))
    {
        if (!previous.empty())
            MoveCacheFolder(previous, destination);
        m_Stream.SetError("Couldn't move cache data into place.");
        return;
    }
    m_TempFolder.clear();
    if (!previous.empty())
    {
        websys::DeleteFileOrDirectory(previous);
        cache.RemoveEntry(destination);
    }

    for (const std::string& name : names)
        websys::SetNoBackupAttribute(websys::AppendPathName(destination, name));
    websys::PrintConsole(websys::Format("%s cached to %s\n", RedactURLForDisplay(m_URL).c_str(), destination.c_str()));
    cache.AddEntry(destination, uint64_t(m_BytesWritten));
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(*this, url, version)
{
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    FileStreamEntry e;
    e.name = name;
    e.start = start;
    e.end = end;
    m_Entries.push_back(std::move(e));
}

void CompressedFileStreamDiskCache::WriteDecompressed(size_t n)
{
    uint64_t p = GetProcessedSize();
    if (p == 0)
    {
        if (!m_Writer.EnsureSpace(m_ExpectedSize))
            return;
        if (!ParseDirectory(m_OutputBuffer, n) || !m_Writer.CheckEntryNames())
            return;
    }
    if (p + n > m_ExpectedSize)
        n = size_t(m_ExpectedSize - p);
    m_Writer.WriteStep(p, m_OutputBuffer, n);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish();
    ReleaseDecoder();
}

void CompressedFileStreamDiskCache::Abort()
{
    // A failed download leaves the cached copy of an earlier one alone; the
    // temporary folder goes with the stream.
    ReleaseDecoder();
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(*this, url, version)
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    free(m_Staging);
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    FileStreamEntry e;
    e.name = name;
    e.start = start;
    e.end = end;
    m_Entries.push_back(std::move(e));
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, size_t count)
{
    if (HasError() || count == 0)
        return;
    if (!m_Staging)
    {
        m_Staging = static_cast<uint8_t*>(malloc(kStagingSize));
        if (!m_Staging)
        {
            SetError(kWriteError);
            return;
        }
    }
    uint64_t processed = GetProcessedSize();
    if (processed + count > m_ExpectedSize)
    {
        std::string message = websys::Format("Processing more than expected, %llu < %llu",
                                             (unsigned long long)m_ExpectedSize, (unsigned long long)(processed + count));
        websys::LogError(message, __LINE__);
        SetError(message);
        return;
    }
    while (count > 0 && !HasError())
    {
        size_t piece = std::min(count, kStagingSize);
        memcpy(m_Staging, data, piece);
        WriteToCacheFiles(m_Staging, piece);
        m_ProcessedSize.store(GetProcessedSize() + piece, std::memory_order_release);
        data += piece;
        count -= piece;
    }
}

void UncompressedFileStreamDiskCache::WriteToCacheFiles(const uint8_t* piece, size_t n)
{
    if (!m_DirectoryParsed)
    {
        if (!ParseDirectory(piece, n) || !m_Writer.CheckEntryNames())
            return;
        if (!m_Writer.EnsureSpace(m_ExpectedSize))
            return;
        m_DirectoryParsed = true;
    }
    m_Writer.WriteStep(GetProcessedSize(), piece, n);
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish();
}

void UncompressedFileStreamDiskCache::Abort()
{
}
