#include "Runtime/Player/Web/CachingManager.h"

#include "Runtime/Player/Web/SHA1.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <cstdlib>
#include <ctime>
#include <random>
#include <set>

namespace
{
int64_t (*g_CacheTimeSource)() = nullptr;
websys::Mutex g_ManagerMutex;
CachingManager* g_Manager = nullptr;

std::string GetBaseFolder()
{
    std::string library = websys::GetLibraryDirectory();
    if (library.empty())
        return std::string();
    return websys::AppendPathName(library, "KavraCache");
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int32_t ParseInt32(const std::string& s)
{
    return static_cast<int32_t>(strtoll(s.c_str(), nullptr, 10));
}

bool WriteInfoFile(const std::string& folder, const std::string& text)
{
    std::string path = websys::AppendPathName(folder, "__info");
    // Retry like a silent, retrying open: another thread may be scanning.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
            websys::Thread::Sleep(0.2);
        if (websys::WriteBytesToFile(text.data(), text.size(), path))
        {
            websys::SetNoBackupAttribute(path);
            return true;
        }
        if (!websys::IsDirectoryCreated(folder))
            break;
    }
    return false;
}
}

int64_t GetCacheTime()
{
    return g_CacheTimeSource ? g_CacheTimeSource() : int64_t(time(nullptr));
}

void SetCacheTimeSource(int64_t (*source)())
{
    g_CacheTimeSource = source;
}

std::string GetCacheFolderPath(const std::string& relativePath, bool create)
{
    std::string base = GetBaseFolder();
    if (base.empty())
        return std::string();
    if (relativePath.empty() && !create)
        return base;
    std::string path = websys::AppendPathName(base, relativePath);
    if (create && !websys::CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string CreateCacheTempFolder()
{
    std::random_device random;
    uint32_t words[4];
    for (uint32_t& w : words)
        w = random();
    std::string name = websys::Format("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return GetCacheFolderPath(websys::AppendPathName("Temp", name), true);
}

void CleanCacheTempFolder()
{
    std::string temp = GetCacheFolderPath("Temp", false);
    if (temp.empty() || !websys::IsDirectoryCreated(temp))
        return;
    std::set<std::string> entries;
    websys::GetFolderContentsAtPath(temp, entries);
    for (const std::string& entry : entries)
    {
        if (!websys::IsFileCreated(websys::AppendPathName(entry, "__lock")) || !websys::IsFileOrDirectoryInUse(entry))
            websys::DeleteFileOrDirectory(entry);
    }
}

size_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& files)
{
    return WriteCacheEntryInfo(folder, files, GetCacheTime());
}

size_t WriteCacheEntryInfo(const std::string& folder, const std::vector<std::string>& files, int64_t time)
{
    std::string text = websys::Format("%i\n%i\n%i\n", -1, (int)time, (int)files.size());
    for (const std::string& name : files)
        text += name + "\n";
    return WriteInfoFile(folder, text) ? text.size() : 0;
}

bool ReadCacheEntryInfo(const std::string& folder, int64_t* lastUsed, std::vector<std::string>* files)
{
    std::string text;
    if (!websys::ReadStringFromFile(text, websys::AppendPathName(folder, "__info")))
        return false;
    std::vector<std::string> pieces = SplitLines(text);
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

bool ReadCacheInfo(const std::string& folder, int64_t* expiration, int64_t* oldest)
{
    std::string text;
    if (!websys::ReadStringFromFile(text, websys::AppendPathName(folder, "__info")))
        return false;
    std::vector<std::string> pieces = SplitLines(text);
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

bool MoveCacheFolder(const std::string& from, const std::string& to)
{
    return websys::MoveFileOrDirectory(from, to);
}

uint64_t GetFolderSize(const std::string& path)
{
    if (!websys::IsDirectoryCreated(path))
        return 0;
    std::set<std::string> entries;
    websys::GetFolderContentsAtPath(path, entries);
    uint64_t size = 0;
    for (const std::string& e : entries)
        size += websys::IsDirectoryCreated(e) ? GetFolderSize(e) : uint64_t(websys::GetFileLength(e));
    return size;
}

Cache::Cache() = default;

Cache::~Cache()
{
    // Ends a running scan at its next entry before the index goes.
    m_IndexReady = true;
    m_ScanThread.WaitForExit(true);
}

void Cache::Open(const std::string& name, bool scan)
{
    m_Name = name;
    m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    int64_t expiration = 0;
    std::string folder = GetCacheFolderPath(name, false);
    if (!folder.empty() && ReadCacheInfo(folder, &expiration, nullptr))
        m_ExpirationTime = expiration;
    if (scan)
    {
        m_IndexReady = false;
        {
            websys::MutexLock lock(m_Mutex);
            m_BytesUsed = 0;
            m_Index.clear();
        }
        m_ScanThread.Run(&Cache::ScanThread, this);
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
    std::set<std::string> entries;
    std::string folder = GetCacheFolderPath(m_Name, false);
    if (!folder.empty())
        websys::GetFolderContentsAtPath(folder, entries);
    for (const std::string& path : entries)
    {
        if (m_IndexReady.load() || m_ScanThread.IsQuitSignaled())
            break;
        if (websys::IsDirectoryCreated(path))
            AddEntry(path, GetFolderSize(path));
    }
    websys::MutexLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_IndexReady = true;
}

std::string Cache::GetCachePath(const std::string& name, bool create) const
{
    return GetCacheFolderPath(websys::AppendPathName(m_Name, name), create);
}

std::string Cache::GetCachedNameForURL(const std::string& url, int version) const
{
    // Scheme, host and path identify the download; the query never does.
    std::string text = GetURLCacheIdentity(url);
    if (version != 0)
        text += websys::Format("@%d", version);
    return SHA1HexString(text.data(), text.size());
}

void Cache::AddEntry(const std::string& path, uint64_t size)
{
    int64_t lastUsed = 0;
    ReadCacheEntryInfo(path, &lastUsed, nullptr);
    if (lastUsed > 0 && lastUsed < GetCacheTime() - m_ExpirationDelay)
    {
        websys::DeleteFileOrDirectory(path);
        return;
    }
    CacheEntry entry;
    entry.path = path;
    entry.size = size;
    entry.lastUsed = lastUsed;
    std::string last = websys::GetLastPathNameComponent(path);
    size_t at = last.rfind('@');
    if (at != std::string::npos)
        entry.version = atoi(last.c_str() + at + 1);
    websys::MutexLock lock(m_Mutex);
    m_BytesUsed += size;
    m_Index.emplace(lastUsed, std::move(entry));
}

void Cache::UpdateTimestamp(const std::string& path, int64_t time)
{
    websys::MutexLock lock(m_Mutex);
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

void Cache::RemoveEntry(const std::string& path)
{
    websys::MutexLock lock(m_Mutex);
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
    websys::MutexLock lock(m_Mutex);
    return m_BytesUsed;
}

uint64_t Cache::GetFreeBytes() const
{
    websys::MutexLock lock(m_Mutex);
    // Saturates: more bytes in use than the maximum leaves nothing free.
    return m_BytesUsed >= m_MaximumBytes ? 0 : m_MaximumBytes - m_BytesUsed;
}

bool Cache::FreeSpace(uint64_t bytes)
{
    websys::MutexLock lock(m_Mutex);
    if (GetFreeBytes() >= bytes)
        return true;
    for (auto it = m_Index.begin(); it != m_Index.end();)
    {
        const std::string& path = it->second.path;
        bool gone = !websys::IsDirectoryCreated(path) && !websys::IsFileCreated(path);
        if (gone || (!websys::IsFileOrDirectoryInUse(path) && websys::DeleteFileOrDirectory(path)))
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
    std::string folder = GetCacheFolderPath(m_Name, false);
    if (folder.empty() || !websys::IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    int64_t oldest = 0;
    {
        websys::MutexLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.begin()->second.lastUsed;
    }
    WriteInfoFile(folder, websys::Format("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime, 1, (unsigned long long)oldest));
}

std::vector<CacheEntry> Cache::GetIndex() const
{
    websys::MutexLock lock(m_Mutex);
    std::vector<CacheEntry> out;
    for (const auto& kv : m_Index)
        out.push_back(kv.second);
    return out;
}

CachingManager::~CachingManager()
{
    delete m_Cache;
}

void CachingManager::Initialize()
{
    delete m_Cache;
    m_Cache = nullptr;
    if (GetBaseFolder().empty())
        websys::LogError("Caching is disabled: the user library folder is not available.", __LINE__);
    SetCurrentCache("Shared", 9223372036854775807ull);
    CleanCacheTempFolder();
}

void CachingManager::SetCurrentCache(const std::string& name, uint64_t maximumBytes)
{
    delete m_Cache;
    m_Cache = new Cache;
    std::string folder = GetCacheFolderPath(name, false);
    m_Cache->m_Name = name;
    if (!folder.empty() && websys::IsDirectoryCreated(folder))
        m_Cache->WriteCacheInfo(true);
    m_Cache->SetMaximumBytes(maximumBytes);
    m_Cache->Open(name, !folder.empty());
}

CachingManager& GetCachingManager()
{
    websys::MutexLock lock(g_ManagerMutex);
    if (!g_Manager)
    {
        g_Manager = new CachingManager;
        g_Manager->Initialize();
    }
    return *g_Manager;
}

void DestroyCachingManager()
{
    websys::MutexLock lock(g_ManagerMutex);
    delete g_Manager;
    g_Manager = nullptr;
}
