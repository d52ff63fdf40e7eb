#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The asset-bundle cache on disk: one folder per bundle and version below
// <library>/KavraCache/<cache name>, an index of entries ordered by last use,
// expiry and eviction oldest first.

struct CacheEntry
{
    EngineString path; // entry folder
    uint64_t size = 0; // bytes
    int version = 0;
    int64_t lastUsed = 0; // seconds since 1970-01-01
};

class Cache
{
public:
    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Stores the name, reads the cache's info and, with scan, starts the thread
    // that indexes the entry folders.
    void Open(const char* name, bool scan);
    const EngineString& GetName() const { return m_Name; }

    // The cache folder joined with name; with create the folder is made.
    // Empty when caching is unavailable or the folder cannot be made.
    EngineString GetCachePath(const char* name, bool create) const;
    // 40 hexadecimal characters naming the entry of a download.
    EngineString GetCachedNameForURL(const char* url, int version) const;

    // Accounts an entry folder of size bytes; an expired entry is deleted.
    void AddEntry(const char* path, uint64_t size);
    void UpdateTimestamp(const char* path, int64_t time);
    // Drops the index entry of a folder that was replaced.
    void RemoveEntry(const char* path);
    // True when at least bytes are free, after evicting unused entries from
    // the oldest.
    bool FreeSpace(uint64_t bytes);
    void WriteCacheInfo(bool refresh);

    bool IsIndexReady() const { return m_IndexReady.load(); }
    uint64_t GetBytesUsed() const;
    uint64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(uint64_t bytes) { m_MaximumBytes = bytes; }
    uint64_t GetFreeBytes() const;
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    std::vector<CacheEntry> GetIndex() const;
    // Ends a running scan at its next entry and waits for it; the index stays as far as it got.
    void StopScan();

private:
    friend class CachingManager;
    friend void JoinAssetBundleCacheWorker();
    static void* ScanThread(void* userData);
    void Scan();

    EngineString m_Name;
    int64_t m_ExpirationTime = 2147483647;
    uint64_t m_BytesUsed = 0;
    uint64_t m_MaximumBytes = 9223372036854775807ull;
    int m_ExpirationDelay = 12960000; // 150 days
    Thread m_ScanThread;
    mutable Mutex m_Mutex;
    std::atomic<bool> m_IndexReady{true};
    std::multimap<int64_t, CacheEntry> m_Index; // by last use, oldest first
};

class CachingManager
{
public:
    void Initialize();
    // Replaces the current cache after ending its scan; whoever still holds the old one keeps it usable
    // until letting it go.
    void SetCurrentCache(const char* name, uint64_t maximumBytes);
    // Shared with the caller, so that a loader thread's cache outlives its replacement.
    std::shared_ptr<Cache> GetCurrentCache() const;

private:
    mutable Mutex m_Mutex;
    std::shared_ptr<Cache> m_Cache;
};

// Created and initialised on first use.
CachingManager& GetCachingManager();
// Waits for the current cache's index scan to end; nothing when no manager was made (shutdown).
void JoinAssetBundleCacheWorker();
// Destroys the manager (engine shutdown; tests start afresh with it).
void DestroyCachingManager();

// <library>/KavraCache joined with the relative path; with create the folder
// is made. Empty when the library folder is unknown (caching is then off) or
// the folder cannot be made.
EngineString GetCacheFolderPath(const char* relativePath, bool create);
// A fresh <base>/Temp/<32 hex digits> folder; empty on failure.
EngineString CreateCacheTempFolder();
// Deletes the temporary folders that no download holds.
void CleanCacheTempFolder();

// Entry info: "-1", last-used time, N, then N file names, one per line.
// Returns the bytes written, 0 on failure.
using CacheFileNames = std::vector<EngineString>;
size_t WriteCacheInfoFile(const char* folder, const CacheFileNames& files);
size_t WriteCacheEntryInfo(const char* folder, const CacheFileNames& files, int64_t time);
bool ReadCacheEntryInfo(const char* folder, int64_t* lastUsed, CacheFileNames* files);
// Cache info: expiration time, then optionally a version (at least 1) and the oldest entry's time.
bool ReadCacheInfo(const char* folder, int64_t* expiration, int64_t* oldest);
// The same readings from an info file's bytes (the readers above wrap them).
bool ParseCacheEntryInfo(const char* text, size_t size, int64_t* lastUsed, CacheFileNames* files);
bool ParseCacheInfo(const char* text, size_t size, int64_t* expiration, int64_t* oldest);
bool MoveCacheFolder(const char* from, const char* to);
// The sum of the sizes of the regular files below path, in bytes; links and
// special files are skipped without being opened. 0 when path is not a folder.
uint64_t GetFolderSize(const char* path);

// Seconds since 1970-01-01; tests install a fake clock (null restores).
int64_t GetCacheTime();
void SetCacheTimeSource(int64_t (*source)());
