#include "Runtime/Player/Web/CachingManager.h"

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/Web/SHA1.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace
{
int64_t (*g_CacheTimeSource)() = nullptr;

Mutex& ManagerMutex()
{
    static Mutex* mutex = new Mutex;
    return *mutex;
}
CachingManager* g_Manager = nullptr;

EngineString GetBaseFolder()
{
    EngineString library = GetLibraryDirectory();
    if (library.empty())
        return EngineString();
    return AppendPathName(library, "KavraCache");
}

enum class EntryKind
{
    kOther,
    kFile,
    kFolder,
};

// What a path itself is, a symbolic link not followed, and a file's size in
// bytes. Anything found in the cache folder is sized this way and never
// opened: a named pipe would block the reading thread, a device could have
// effects, and a link could lead anywhere.
EntryKind GetEntryKind(const char* path, uint64_t* size = nullptr)
{
    struct stat status;
    if (::lstat(PathToAbsolutePath(path).c_str(), &status) != 0)
        return EntryKind::kOther;
    if (S_ISDIR(status.st_mode))
        return EntryKind::kFolder;
    if (!S_ISREG(status.st_mode))
        return EntryKind::kOther;
    if (size)
        *size = uint64_t(status.st_size);
    return EntryKind::kFile;
}

// The info file's text; false when the file is missing or not a regular file.
bool ReadInfoText(const char* folder, EngineString& text)
{
    EngineString path = AppendPathName(folder, "__info");
    return GetEntryKind(path.c_str()) == EntryKind::kFile && ReadStringFromFile(text, path.c_str());
}

int32_t ParseInt32(const EngineString& s)
{
    return static_cast<int32_t>(strtoll(s.c_str(), nullptr, 10));
}

// Info files are written in one piece, silently and with retries, and are
// excluded from backups.
bool WriteInfoFile(const char* folder, const EngineString& text)
{
    EngineString path = AppendPathName(folder, "__info");
    File file;
    if (!file.Open(path.c_str(), kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return false;
    SetNoBackupAttribute(path.c_str());
    bool ok = file.Write(text.data(), int(text.size())) && file.Flush();
    file.Close();
    return ok;
}
} // namespace

int64_t GetCacheTime()
{
    return g_CacheTimeSource ? g_CacheTimeSource() : int64_t(time(nullptr));
}

void SetCacheTimeSource(int64_t (*source)())
{
    g_CacheTimeSource = source;
}

EngineString GetCacheFolderPath(const char* relativePath, bool create)
{
    EngineString base = GetBaseFolder();
    if (base.empty())
        return EngineString();
    if (relativePath[0] == 0 && !create)
        return base;
    EngineString path = AppendPathName(base, relativePath);
    if (create && !CreateDirectoryRecursive(path.c_str()))
        return EngineString();
    return path;
}

EngineString CreateCacheTempFolder()
{
    unsigned char uuid[16];
    CreateGUID(uuid);
    uint32_t words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = uint32_t(uuid[4 * i]) | uint32_t(uuid[4 * i + 1]) << 8 | uint32_t(uuid[4 * i + 2]) << 16 |
                   uint32_t(uuid[4 * i + 3]) << 24;
    EngineString name = FormatString("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return GetCacheFolderPath(AppendPathName("Temp", name).c_str(), true);
}

void CleanCacheTempFolder()
{
    EngineString temp = GetCacheFolderPath("Temp", false);
    if (temp.empty() || !IsDirectoryCreated(temp.c_str()))
        return;
    EngineStringSet entries;
    GetFolderContentsAtPath(temp.c_str(), entries);
    for (const EngineString& entry : entries)
    {
        if (!IsFileCreated(AppendPathName(entry, "__lock").c_str()) || !IsFileOrDirectoryInUse(entry.c_str()))
            DeleteFileOrDirectory(entry.c_str());
    }
}

size_t WriteCacheInfoFile(const char* folder, const CacheFileNames& files)
{
    return WriteCacheEntryInfo(folder, files, GetCacheTime());
}

size_t WriteCacheEntryInfo(const char* folder, const CacheFileNames& files, int64_t time)
{
    EngineString text = FormatString("%i\n%i\n%i\n", -1, (int)time, (int)files.size());
    for (const EngineString& name : files)
    {
        text += name;
        text += "\n";
    }
    return WriteInfoFile(folder, text) ? text.size() : 0;
}

bool ReadCacheEntryInfo(const char* folder, int64_t* lastUsed, CacheFileNames* files)
{
    EngineString text;
    return ReadInfoText(folder, text) && ParseCacheEntryInfo(text.data(), text.size(), lastUsed, files);
}

bool ReadCacheInfo(const char* folder, int64_t* expiration, int64_t* oldest)
{
    EngineString text;
    return ReadInfoText(folder, text) && ParseCacheInfo(text.data(), text.size(), expiration, oldest);
}

// The pieces between line feeds, empty ones dropped.
bool ParseCacheEntryInfo(const char* text, size_t size, int64_t* lastUsed, CacheFileNames* files)
{
    EngineStringList pieces = SplitText(text, size, '\n');
    if (pieces.size() < 2 || ParseInt32(pieces[0]) >= 0)
        return false;
    if (lastUsed)
        *lastUsed = ParseInt32(pieces[1]);
    if (pieces.size() < 3)
        return false;
    if (!files)
        return true;
    int32_t count = ParseInt32(pieces[2]);
    files->clear();
    for (int32_t i = 0; i < count && size_t(3 + i) < pieces.size(); ++i)
        files->push_back(pieces[3 + i]);
    return count > 0 && files->size() == size_t(count);
}

bool ParseCacheInfo(const char* text, size_t size, int64_t* expiration, int64_t* oldest)
{
    EngineStringList pieces = SplitText(text, size, '\n');
    if (pieces.empty())
        return false;
    if (expiration)
        *expiration = ParseInt32(pieces[0]);
    if (pieces.size() == 1)
        return true;
    if (ParseInt32(pieces[1]) < 1 || pieces.size() < 3)
        return false;
    if (oldest)
        *oldest = strtoll(pieces[2].c_str(), nullptr, 10);
    return true;
}

bool MoveCacheFolder(const char* from, const char* to)
{
    return MoveFileOrDirectory(from, to);
}

uint64_t GetFolderSize(const char* path)
{
    if (GetEntryKind(path) != EntryKind::kFolder)
        return 0;
    EngineStringSet entries;
    GetFolderContentsAtPath(path, entries);
    uint64_t size = 0;
    for (const EngineString& e : entries)
    {
        uint64_t fileSize = 0;
        EntryKind kind = GetEntryKind(e.c_str(), &fileSize);
        if (kind == EntryKind::kFolder)
            size += GetFolderSize(e.c_str());
        else if (kind == EntryKind::kFile)
            size += fileSize;
    }
    return size;
}

Cache::Cache() = default;

Cache::~Cache()
{
    // The scan ends before the index goes.
    StopScan();
}

void Cache::StopScan()
{
    m_IndexReady = true;
    m_ScanThread.WaitForExit(true);
}

void Cache::Open(const char* name, bool scan)
{
    m_Name = name;
    m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    int64_t expiration = 0;
    EngineString folder = GetCacheFolderPath(name, false);
    if (!folder.empty() && ReadCacheInfo(folder.c_str(), &expiration, nullptr))
        m_ExpirationTime = expiration;
    if (scan)
    {
        m_IndexReady = false;
        {
            Mutex::AutoLock lock(m_Mutex);
            m_BytesUsed = 0;
            m_Index.clear();
        }
        if (!m_ScanThread.Run(&Cache::ScanThread, this))
            m_IndexReady = true;
    }
    else
    {
        m_IndexReady = true;
    }
}

void* Cache::ScanThread(void* userData)
{
    static_cast<Cache*>(userData)->Scan();
    return nullptr;
}

void Cache::Scan()
{
    EngineStringSet entries;
    EngineString folder = GetCacheFolderPath(m_Name.c_str(), false);
    if (!folder.empty())
        GetFolderContentsAtPath(folder.c_str(), entries);
    for (const EngineString& path : entries)
    {
        if (m_IndexReady.load() || m_ScanThread.IsQuitSignaled())
            break;
        if (GetEntryKind(path.c_str()) == EntryKind::kFolder)
            AddEntry(path.c_str(), GetFolderSize(path.c_str()));
    }
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_IndexReady = true;
}

EngineString Cache::GetCachePath(const char* name, bool create) const
{
    return GetCacheFolderPath(AppendPathName(m_Name, name).c_str(), create);
}

EngineString Cache::GetCachedNameForURL(const char* url, int version) const
{
    // Scheme, host and path identify the download; the query never does.
    std::string text = GetURLCacheIdentity(url);
    if (version != 0)
        text += FormatString("@%d", version).c_str();
    std::string digest = SHA1HexString(text.data(), text.size());
    return EngineString(digest.data(), digest.size());
}

void Cache::AddEntry(const char* path, uint64_t size)
{
    int64_t lastUsed = 0;
    ReadCacheEntryInfo(path, &lastUsed, nullptr);
    if (lastUsed > 0 && lastUsed < GetCacheTime() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    CacheEntry entry;
    entry.path = path;
    entry.size = size;
    entry.lastUsed = lastUsed;
    EngineString last = GetLastPathNameComponent(path);
    size_t at = last.rfind('@');
    if (at != EngineString::npos)
        entry.version = atoi(last.c_str() + at + 1);
    Mutex::AutoLock lock(m_Mutex);
    // The scan and a finishing download may both report the same folder:
    // it is counted once.
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.path == entry.path)
        {
            m_BytesUsed -= std::min(m_BytesUsed, it->second.size);
            m_Index.erase(it);
            break;
        }
    }
    m_BytesUsed += size;
    m_Index.emplace(lastUsed, std::move(entry));
}

void Cache::UpdateTimestamp(const char* path, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.path != path)
            continue;
        CacheEntry entry = std::move(it->second);
        m_Index.erase(it);
        entry.lastUsed = time;
        m_Index.emplace(time, std::move(entry));
        return;
    }
}

void Cache::RemoveEntry(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.path == path)
        {
            m_BytesUsed -= std::min(m_BytesUsed, it->second.size);
            m_Index.erase(it);
            return;
        }
    }
}

uint64_t Cache::GetBytesUsed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

uint64_t Cache::GetFreeBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    // Saturates: more bytes in use than the maximum leaves nothing free.
    return m_BytesUsed >= m_MaximumBytes ? 0 : m_MaximumBytes - m_BytesUsed;
}

bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    if (GetFreeBytes() >= bytes)
        return true;
    for (auto it = m_Index.begin(); it != m_Index.end();)
    {
        const char* path = it->second.path.c_str();
        bool gone = !IsDirectoryCreated(path) && !IsFileCreated(path);
        if (gone || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path)))
        {
            m_BytesUsed -= std::min(m_BytesUsed, it->second.size);
            it = m_Index.erase(it);
        }
        else
        {
            ++it;
        }
        if (GetFreeBytes() >= bytes)
            return true;
    }
    return GetFreeBytes() >= bytes;
}

void Cache::WriteCacheInfo(bool refresh)
{
    EngineString folder = GetCacheFolderPath(m_Name.c_str(), false);
    if (folder.empty() || !IsDirectoryCreated(folder.c_str()))
        return;
    if (refresh)
        m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    int64_t oldest = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.begin()->second.lastUsed;
    }
    WriteInfoFile(folder.c_str(), FormatString("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime, 1,
                                               (unsigned long long)oldest));
}

std::vector<CacheEntry> Cache::GetIndex() const
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CacheEntry> out;
    for (const auto& kv : m_Index)
        out.push_back(kv.second);
    return out;
}

void CachingManager::Initialize()
{
    // Downloads then stay in memory; nothing is written beside the data folder.
    if (GetBaseFolder().empty())
        ErrorString("Caching is disabled: the user library folder is not available.");
    SetCurrentCache("Shared", 9223372036854775807ull);
    CleanCacheTempFolder();
}

void CachingManager::SetCurrentCache(const char* name, uint64_t maximumBytes)
{
    // The old scan must not write the cache info while the new cache reads and writes it.
    if (std::shared_ptr<Cache> previous = GetCurrentCache())
        previous->StopScan();
    std::shared_ptr<Cache> cache = std::make_shared<Cache>();
    EngineString folder = GetCacheFolderPath(name, false);
    cache->m_Name = name;
    if (!folder.empty() && IsDirectoryCreated(folder.c_str()))
        cache->WriteCacheInfo(true);
    cache->SetMaximumBytes(maximumBytes);
    cache->Open(name, !folder.empty());
    Mutex::AutoLock lock(m_Mutex);
    m_Cache.swap(cache);
    // The old cache goes with the last holder, here or on a loader thread; its destructor takes no lock of
    // the manager.
}

std::shared_ptr<Cache> CachingManager::GetCurrentCache() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Cache;
}

CachingManager& GetCachingManager()
{
    Mutex::AutoLock lock(ManagerMutex());
    if (!g_Manager)
    {
        g_Manager = new CachingManager;
        g_Manager->Initialize();
    }
    return *g_Manager;
}

void JoinAssetBundleCacheWorker()
{
    Mutex::AutoLock lock(ManagerMutex());
    if (g_Manager == nullptr)
        return;
    std::shared_ptr<Cache> cache = g_Manager->GetCurrentCache();
    if (cache != nullptr)
        cache->m_ScanThread.WaitForExit(false);
}

void DestroyCachingManager()
{
    Mutex::AutoLock lock(ManagerMutex());
    delete g_Manager;
    g_Manager = nullptr;
}
