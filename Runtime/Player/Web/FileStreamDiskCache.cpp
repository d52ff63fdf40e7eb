/*
 * Spreads a downloaded payload over the files of a temporary folder as the bytes arrive, then
 * moves the finished folder into the cache. The two streams differ in how they get plain bytes, by
 * decoding or by copying pieces, but both pass them with their payload offset to one shared
 * writer. The directory is parsed from the start of the payload before any file is written,
 * because its entries decide where each byte goes. Steps must arrive in payload order, since only
 * one data file is open at a time. Errors are kept in the stream, and an error set before Finish
 * keeps the folder out of the cache.
 */
#include "Runtime/Player/Web/FileStreamDiskCache.h"

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <algorithm>
#include <cstring>

namespace
{
const char kWriteError[] = "Couldn't write to cache file!";
// Upper bound, in bytes, of one piece; a larger Feed is cut into several.
const size_t kStagingSize = 256 * 1024;
} // namespace

// Runs while the owning stream is still under construction. That works because the FileStream
// base, which holds the error text, is already built when the writer member is.
WebCacheWriter::WebCacheWriter(FileStream& stream, const std::string& url, int version)
    : m_Stream(stream), m_URL(url), m_Version(version)
{
    GetCachingManager();
    m_TempFolder = CreateCacheTempFolder();
    bool locked = false;
    if (!m_TempFolder.empty())
    {
        EngineString lockPath = AppendPathName(m_TempFolder, "__lock");
        locked = m_LockFile.Open(lockPath.c_str(), kWritePermission, kSilentReturnOnOpenFail) &&
                 m_LockFile.TryLockExclusive();
    }
    // No usable cache folder: the loader then keeps the download in memory.
    if (!locked)
        m_Stream.SetError(kWriteError);
}

// The files are closed first because some platforms refuse to delete an open file. After a
// successful Finish the folder name is empty, so nothing is deleted here; after a failure or an
// abandoned download this removes the partial files.
WebCacheWriter::~WebCacheWriter()
{
    m_DataFile.Close();
    m_LockFile.Close();
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder.c_str()))
        DeleteFileOrDirectory(m_TempFolder.c_str());
}

bool WebCacheWriter::IsValidEntryName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name == "__info" || name == "__lock")
        return false;
    // A name is one file of the entry folder: no separators, so no absolute
    // paths and no way out through "..".
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// Two entries with one name would be written into the same file, so the second insert into the set
// fails the whole container. WriteStep relies on this uniqueness: it recognises the open file and
// the completed ones by name alone.
bool WebCacheWriter::CheckEntryNames()
{
    Mutex::AutoLock lock(m_Stream.GetMutex());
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

// Both streams ask once for the whole expected payload, before the first data file is opened.
// FreeSpace runs only when the free bytes do not already suffice.
bool WebCacheWriter::EnsureSpace(uint64_t bytes)
{
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    if (bytes > cache->GetFreeBytes() && !cache->FreeSpace(bytes))
    {
        m_Stream.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

void WebCacheWriter::WriteStep(uint64_t p, const uint8_t* data, size_t n)
{
    // Held for the whole step, because the sorted list points into the entry vector.
    Mutex::AutoLock lock(m_Stream.GetMutex());
    const std::vector<FileStreamEntry>& entries = m_Stream.GetEntries();
    // The directory may list the files in any order: they are written in the
    // order of their bytes in the payload, one open file at a time.
    std::vector<const FileStreamEntry*> order;
    order.reserve(entries.size());
    for (const FileStreamEntry& e : entries)
        order.push_back(&e);
    // At equal starts the shorter entry goes first, so an empty file at 100 is created and closed
    // before a file [100, 300) is opened.
    std::stable_sort(order.begin(), order.end(),
                     [](const FileStreamEntry* a, const FileStreamEntry* b)
                     { return a->start != b->start ? a->start < b->start : a->end < b->end; });
    for (const FileStreamEntry* entry : order)
    {
        const FileStreamEntry& e = *entry;
        bool empty = e.start == e.end;
        // An entry starting exactly at p + n is let through. An empty file at the very end of the
        // payload needs that, as no later step would create it.
        if ((!empty && e.end <= p) || e.start > p + n || (empty && e.start < p))
            continue;
        // An empty file on the border of two steps matches both of them; without this check the
        // second step would open it again.
        if (m_Completed.count(e.name))
            continue;
        if (e.name != m_CurrentFileName)
        {
            if (m_DataFile.IsOpen())
            {
                // The open file is not complete yet and this one starts
                // inside it: files that overlap leave bytes with nowhere to
                // go. Fail rather than cache a file with a hole.
                m_Stream.SetError(kWriteError);
                return;
            }
            if (!IsValidEntryName(e.name) || !m_DataFile.Open(AppendPathName(m_TempFolder, e.name).c_str(),
                                                              kWritePermission, kSilentReturnOnOpenFail))
            {
                m_Stream.SetError(kWriteError);
                continue;
            }
            m_CurrentFileName = e.name;
        }
        // Example: step p = 100, n = 50 and file [120, 200) give inFile 0, inStep 20 and count
        // min(30, 80) = 30. The next step, p = 150, n = 50, gives inFile 30, inStep 0 and count
        // 50, which completes the 80 bytes. The skip test above keeps both subtractions from going
        // below zero.
        uint64_t inFile = p > e.start ? p - e.start : 0;
        uint64_t inStep = e.start > p ? e.start - p : 0;
        uint64_t count = std::min<uint64_t>(n - inStep, (e.end - e.start) - inFile);
        if (count > 0)
        {
            if (!m_DataFile.WriteAt(int(inFile), data + inStep, int(count)))
                m_Stream.SetError(kWriteError);
            m_BytesWritten += int64_t(count);
        }
        if (inFile + count >= e.end - e.start)
        {
            // Buffered bytes reach the disk here: a full disk or a file-size
            // limit may show only now.
            if (!m_DataFile.Close())
                m_Stream.SetError(kWriteError);
            m_CurrentFileName.clear();
            m_Completed.insert(e.name);
        }
    }
}

void WebCacheWriter::Finish()
{
    if (m_Stream.HasError())
        return;
    // Every entry file must be complete on disk before anything replaces the
    // cached copy.
    if (!m_DataFile.Close())
    {
        m_Stream.SetError(kWriteError);
        return;
    }
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    cache->GetCachePath("", true);

    // Copied under the mutex so that the slow file work below runs without holding it.
    CacheFileNames names;
    {
        Mutex::AutoLock lock(m_Stream.GetMutex());
        for (const FileStreamEntry& e : m_Stream.GetEntries())
            names.push_back(EngineString(e.name.data(), e.name.size()));
    }
    // Written into the temporary folder, so it moves into the cache together with the data files.
    // A size of 0 means failure.
    size_t infoSize = WriteCacheInfoFile(m_TempFolder.c_str(), names);
    if (infoSize == 0)
    {
        m_Stream.SetError("Couldn't write cache header file.");
        return;
    }
    m_BytesWritten += int64_t(infoSize);

    // The old copy stays usable until the new one is completely in place.
    EngineString destination =
        cache->GetCachePath(cache->GetCachedNameForURL(m_URL.c_str(), m_Version).c_str(), false);
    // Stays empty when there was no earlier copy; the steps below use that to decide whether
    // something must be restored or deleted.
    EngineString previous;
    if (IsDirectoryCreated(destination.c_str()))
    {
        previous = CreateCacheTempFolder();
        if (previous.empty() || !MoveCacheFolder(destination.c_str(), previous.c_str()))
        {
            if (!previous.empty())
                DeleteFileOrDirectory(previous.c_str());
            m_Stream.SetError("Couldn't remove existing cached file.");
            return;
        }
    }

    // The lock is given up only now, and its file removed, so that it does not become part of the
    // cached entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_TempFolder, "__lock").c_str());

    if (!MoveCacheFolder(m_TempFolder.c_str(), destination.c_str()))
    {
        // Puts the earlier copy back. The new folder keeps its name in m_TempFolder, so the
        // destructor deletes it.
        if (!previous.empty())
            MoveCacheFolder(previous.c_str(), destination.c_str());
        m_Stream.SetError("Couldn't move cache data into place.");
        return;
    }
    // The folder now belongs to the cache; clearing the name keeps the destructor from touching
    // it.
    m_TempFolder.clear();
    if (!previous.empty())
    {
        DeleteFileOrDirectory(previous.c_str());
        // The old record has the same path as the new one, so it is dropped before AddEntry
        // registers the new size.
        cache->RemoveEntry(destination.c_str());
    }

    for (const EngineString& name : names)
        SetNoBackupAttribute(AppendPathName(destination, name).c_str());
    // Credentials and query strings stay out of the console.
    PrintfConsole("%s cached to %s\n", RedactURLForDisplay(m_URL).c_str(), destination.c_str());
    cache->AddEntry(destination.c_str(), uint64_t(m_BytesWritten));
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
    // The offset of this output, which requires that the processed size does not yet include these
    // n bytes. Zero marks the first step, the one that holds the directory.
    uint64_t p = GetProcessedSize();
    if (p == 0)
    {
        if (!m_Writer.EnsureSpace(m_ExpectedSize))
            return;
        if (!ParseDirectory(m_OutputBuffer, n) || !m_Writer.CheckEntryNames())
            return;
    }
    // Output beyond the announced size is dropped: with 1000 expected, p = 900 and n = 150, only
    // 100 bytes are written.
    if (p + n > m_ExpectedSize)
        n = size_t(m_ExpectedSize - p);
    m_Writer.WriteStep(p, m_OutputBuffer, n);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish();
    // Also reached after an error, since the writer's Finish then returns early.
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
    if (m_Staging)
        KAVRA_FREE(kMemFile, m_Staging);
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
        m_Staging = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(kMemFile, kStagingSize));
        if (!m_Staging)
        {
            SetError(kWriteError);
            return;
        }
    }
    uint64_t processed = GetProcessedSize();
    // The whole chunk is checked before any of it is written, so a chunk that is too long leaves
    // none of its bytes in the files.
    if (processed + count > m_ExpectedSize)
    {
        std::string message =
            FormatString("Processing more than expected, %llu < %llu", (unsigned long long)m_ExpectedSize,
                         (unsigned long long)(processed + count))
                .c_str();
        ErrorString(message);
        SetError(message);
        return;
    }
    while (count > 0 && !HasError())
    {
        // A chunk of 600000 bytes goes out as 262144, 262144 and 75712.
        size_t piece = std::min(count, kStagingSize);
        memcpy(m_Staging, data, piece);
        WriteToCacheFiles(m_Staging, piece);
        // Advanced only after the write, which reads this counter as the offset of its piece. A
        // separate load and store is enough as long as one thread feeds the stream; the release
        // store lets other threads read the progress.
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
        // Set only once names and space are accepted; from then on pieces go straight to the
        // writer.
        m_DirectoryParsed = true;
    }
    m_Writer.WriteStep(GetProcessedSize(), piece, n);
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish();
}

// Nothing to release early: the staging buffer and the temporary folder go with the destructors.
void UncompressedFileStreamDiskCache::Abort() {}
