#pragma once
// The single owner of every serialized file the engine reads and the authority on the identity of
// every stored object: a stored object gets a positive even instance ID as soon as anything refers to
// it, long before it is read; files open on demand; an object is created and read when its ID is
// first dereferenced. While objects are read, references convert between their in-file form
// (file ID, path ID) and instance IDs.
//
// Locks: main (files, tables, ID table, every object read), integration (loading-thread hand-over),
// memory-file set. Order: main -> integration -> object registry; main -> memory-file set.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sparsehash/dense_hash_map>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Threads/MainThreadBiasedMutex.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/WakeSignal.h"

class SerializedFile;
class AwakeFromLoadQueue;

// The progress a loading operation shows while its objects are read: one step per object.
struct LoadProgress
{
    // The operation's progress value (0..1), or null.
    std::atomic<float>* progress = nullptr;
    // Progress shown once every step is done (0.9 for a scene, whose integration ends the operation).
    float completion = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    // done = min(done + 1, total); the progress value 1 for total 0, else done x completion / total.
    void Step();
};

// (file index, path ID), ordered by file index, then path ID.
struct FileObjectKey
{
    int32_t fileIndex = -1;
    int32_t pathID = 0;
    bool operator<(const FileObjectKey& other) const
    {
        return fileIndex != other.fileIndex ? fileIndex < other.fileIndex : pathID < other.pathID;
    }
    bool operator==(const FileObjectKey& other) const = default;
};

// Hash of the page directories below. Pages of one file's path IDs and pages of IDs issued one after
// another land in neighbouring slots; different files start at unrelated places.
struct FileObjectKeyHash
{
    size_t operator()(const FileObjectKey& key) const
    {
        const uint64_t fileStart = uint64_t(uint32_t(key.fileIndex)) * 0x9e3779b97f4a7c15ull;
        return size_t(uint32_t(key.pathID)) ^ size_t(fileStart);
    }
};

struct PersistentInstanceIDHash
{
    size_t operator()(int32_t pageNumber) const { return size_t(uint32_t(pageNumber)); }
};

// Stored objects' IDs step by 2: halved, a run of them fills neighbouring places.
struct QueuedInstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return size_t(uint32_t(instanceID) >> 1); }
};

// Instance ID <-> (file index, path ID). IDs are positive, even, issued in increasing order and never
// reused. A reserved block maps a whole file's path IDs to IDs by arithmetic, without entries.
class PersistentIDTable
{
public:
    PersistentIDTable();
    ~PersistentIDTable();
    PersistentIDTable(const PersistentIDTable&) = delete;
    PersistentIDTable& operator=(const PersistentIDTable&) = delete;

    // Found in the reserved block or the tables; otherwise key (-1, 0).
    bool Find(int32_t instanceID, FileObjectKey& key) const;
    // The key's ID, issuing a new one when it has none; 0 for file index -1 or when IDs ran out.
    int32_t Acquire(const FileObjectKey& key);
    void Forget(int32_t instanceID);

    // IDs highest + 2 .. highest + 2 + 2 x highestPathID for the file's path IDs 0 .. highestPathID.
    // False, nothing changed, when the block would pass the 32-bit range.
    bool ReserveBlock(int32_t fileIndex, int32_t highestPathID);
    void ClearBlock();
    bool HasBlock() const { return m_BlockFileIndex != -1; }
    int32_t GetBlockFirstID() const { return m_BlockFirst; }
    int32_t GetBlockLastID() const { return m_BlockLast; }

    int32_t GetHighestID() const { return m_Highest; }
    // Highest becomes 10000 when it is at most 9999.
    void RaiseFloor();

private:
    // Entries live in pages of neighbouring keys, found through small hashed directories: a file of 100k
    // objects issues 100k IDs before its first object loads, and page by page they cost neither a node nor
    // a rehash per entry, only a look-up in a directory that stays in the cache. A page goes when its last
    // entry is forgotten. Nothing walks the tables in order.
    static constexpr int kIDPageShift = 10; // 1024 IDs (which step by 2) per page
    static constexpr int32_t kIDsPerPage = 1 << kIDPageShift;
    static constexpr int kPathPageShift = 6; // 64 path IDs per page: sparse path IDs stay cheap
    static constexpr int32_t kPathIDsPerPage = 1 << kPathPageShift;
    struct IDPage
    {
        FileObjectKey keys[kIDsPerPage]; // file index -1: no entry
        int32_t live;
    };
    struct PathPage
    {
        int32_t ids[kPathIDsPerPage]; // 0: no entry
        int32_t live;
    };
    static int32_t IDPageNumber(int32_t instanceID) { return instanceID >> (kIDPageShift + 1); }
    static int32_t IDSlot(int32_t instanceID) { return (instanceID >> 1) & (kIDsPerPage - 1); }
    // Directory key of a path ID's page: (file index, path ID / 64 rounded down).
    static FileObjectKey PathPageKey(const FileObjectKey& key)
    {
        return FileObjectKey{key.fileIndex, key.pathID >> kPathPageShift};
    }
    static int32_t PathSlot(int32_t pathID) { return pathID & (kPathIDsPerPage - 1); }
    const IDPage* FindIDPage(int32_t instanceID) const
    {
        // Issued IDs are positive and even: no other can have an entry.
        if (instanceID <= 0 || (instanceID & 1) != 0)
            return nullptr;
        if (IDPageNumber(instanceID) == m_LastIDPageNumber)
            return m_LastIDPage;
        return FindIDPageInDirectory(instanceID);
    }
    // FindIDPage of a valid ID past the page found last.
    const IDPage* FindIDPageInDirectory(int32_t instanceID) const;
    PathPage* FindPathPage(const FileObjectKey& key) const;
    // Acquire past the block and the last pages: the directories, new pages, running out of IDs.
    [[gnu::noinline]] int32_t AcquireAfterMiss(const FileObjectKey& key);
    // Issues id (the new highest) to key: its entries in the ID page and the path page.
    void Record(IDPage& idPage, PathPage& pathPage, const FileObjectKey& key, int32_t id);

    // Keys of file index -1 and page numbers below 0 are never stored, which leaves them free as the
    // directories' empty and erased marks.
    google::dense_hash_map<FileObjectKey, PathPage*, FileObjectKeyHash> m_PathPages;
    google::dense_hash_map<int32_t, IDPage*, PersistentInstanceIDHash> m_IDPages;
    // The page of each directory found or made last (a load walks its IDs and path IDs in runs); dropped
    // with the page. Changed by look-ups: the table is used under the persistent manager's lock only.
    mutable int32_t m_LastIDPageNumber = -1;
    mutable IDPage* m_LastIDPage = nullptr;
    mutable FileObjectKey m_LastPathPageKey{-1, 0};
    mutable PathPage* m_LastPathPage = nullptr;
    int32_t m_Highest = 0;
    int32_t m_BlockFirst = 0;
    int32_t m_BlockLast = 0;
    int32_t m_BlockFileIndex = -1;
};

inline bool PersistentIDTable::Find(int32_t instanceID, FileObjectKey& key) const
{
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirst && instanceID <= m_BlockLast)
    {
        key = FileObjectKey{m_BlockFileIndex, (instanceID - m_BlockFirst) / 2};
        return true;
    }
    const IDPage* page = FindIDPage(instanceID);
    if (page == nullptr || page->keys[IDSlot(instanceID)].fileIndex == -1)
    {
        key = FileObjectKey{-1, 0};
        return false;
    }
    key = page->keys[IDSlot(instanceID)];
    return true;
}

inline int32_t PersistentIDTable::Acquire(const FileObjectKey& key)
{
    if (key.fileIndex == -1)
        return 0;
    // Only path IDs inside the block's range map into it; any other would land on IDs issued later.
    if (m_BlockFileIndex == key.fileIndex && key.pathID >= 0 &&
        int64_t(m_BlockFirst) + 2 * int64_t(key.pathID) <= int64_t(m_BlockLast))
        return m_BlockFirst + 2 * key.pathID;
    // A run of path IDs (a file loaded in order, a reference to the object before): the pages found or
    // made last hold the entry, or take the next ID, without a call or a directory look-up. Inline: every
    // reference read and every ID asked for by path passes here.
    const FileObjectKey pageKey = PathPageKey(key);
    if (m_LastPathPage != nullptr && pageKey.fileIndex == m_LastPathPageKey.fileIndex &&
        pageKey.pathID == m_LastPathPageKey.pathID)
    {
        int32_t& entry = m_LastPathPage->ids[PathSlot(key.pathID)];
        if (entry != 0)
            return entry;
        const int32_t id = m_Highest <= INT32_MAX - 2 ? m_Highest + 2 : 0;
        if (id > 0 && (id & 1) == 0 && IDPageNumber(id) == m_LastIDPageNumber)
        {
            Record(*m_LastIDPage, *m_LastPathPage, key, id);
            return id;
        }
    }
    return AcquireAfterMiss(key);
}

inline void PersistentIDTable::Record(IDPage& idPage, PathPage& pathPage, const FileObjectKey& key,
                                      int32_t id)
{
    m_Highest = id;
    idPage.keys[IDSlot(id)] = key;
    ++idPage.live;
    pathPage.ids[PathSlot(key.pathID)] = id;
    ++pathPage.live;
}

// Sorted (key, value) pairs searched by binary search: the per-file file-ID tables.
class SortedIntMap
{
public:
    bool Find(int32_t key, int32_t& value) const;
    void Set(int32_t key, int32_t value);
    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }

private:
    std::vector<std::pair<int32_t, int32_t>> m_Entries;
};

// Blocks of one size handed out and taken back under their owner's lock, carved from chunks of
// kBlocksPerChunk (memory label Serialization): a run of queue entries costs one allocation per chunk
// instead of one per entry. Chunks go back when no block is live.
class FixedBlockPool
{
public:
    FixedBlockPool() = default;
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // Every call asks for the same size [bytes] (at most kMaxBlockSize); null when no memory is left.
    void* Allocate(size_t size);
    void Free(void* block);
    size_t GetLiveCount() const { return m_Live; }

    static constexpr size_t kMaxBlockSize = 64;

private:
    static constexpr size_t kBlocksPerChunk = 120;
    void ReleaseChunks();

    struct FreeBlock
    {
        FreeBlock* next;
    };
    FreeBlock* m_Free = nullptr;
    // Chunks are linked through their first pointer-sized word.
    void* m_Chunks = nullptr;
    size_t m_Live = 0;
};

// The node allocator of the loading thread's queue: a standard allocator over a FixedBlockPool.
template <class T> struct PooledNodeAllocator
{
    using value_type = T;
    explicit PooledNodeAllocator(FixedBlockPool* pool) : pool(pool) {}
    template <class U> PooledNodeAllocator(const PooledNodeAllocator<U>& other) : pool(other.pool) {}
    T* allocate(size_t count)
    {
        static_assert(sizeof(T) <= FixedBlockPool::kMaxBlockSize && alignof(T) <= alignof(std::max_align_t));
        void* block = count == 1 ? pool->Allocate(sizeof(T)) : nullptr;
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { pool->Free(block); }
    template <class U> bool operator==(const PooledNodeAllocator<U>& other) const { return pool == other.pool; }
    FixedBlockPool* pool;
};

class PersistentManager : public IPersistentManager
{
public:
    // Blocks cached per file opened from disk.
    explicit PersistentManager(int cacheBlockCount);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path <-> file index; a file index belongs to its path for the life of the process. -1 for an
    // unknown path without create. The path is taken as a view: strings of either kind and literals pass
    // without a copy.
    virtual int LookupFileIndex(std::string_view path, bool create) = 0;
    virtual std::string FileIndexToPath(int fileIndex) const = 0;
    virtual EngineString FileIndexToEnginePath(int fileIndex) const = 0;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    // The caller holds the main lock. Null when the file does not exist or does not open.
    SerializedFile* OpenSerializedFile(int fileIndex);
    SerializedFile* OpenSerializedFileByPath(const std::string& path);
    bool IsSerializedFileOpen(const std::string& path);
    // The blocks stay owned by the caller and must outlive the file. False when the file does not open
    // or the path's file is open already.
    bool OpenSerializedFileFromMemory(const std::string& path, uint8_t** blocks, uint64_t offset,
                                      uint64_t length);
    bool IsMemorySerializedFile(const std::string& path);
    void CloseSerializedFile(const std::string& path);
    // Closes every file not opened from memory and prints the unload line.
    void UnloadUnusedSerializedFiles();

    // Not locked: set at start-up before loading begins. An empty target removes the entry; an existing
    // source keeps its first target.
    void SetPathRedirect(const std::string& source, const std::string& target);
    EngineString ResolvePath(const std::string& path) const;
    static bool IsBuiltinResourceFilePath(const std::string& path);
    // The path a serialized file's external reference may open: a built-in resource name or a redirect
    // source as it is, else a relative path that stays inside the data folder, normalised ("a/./b/../c"
    // gives "a/c"). False for an absolute path or one whose ".." leaves the folder.
    bool ConfineExternalPath(const std::string& path, std::string& confined) const;

    // The ID of the object stored under pathID in the file at path, issued now when it has none.
    int32_t InstanceIDForPathAndPathID(std::string_view path, int32_t pathID);
    // Both run inside a read or write that holds the main lock, for the file on top of the stack.
    int32_t FileLocalToInstanceID(const FileAndPathID& local);
    FileAndPathID InstanceIDToFileLocal(int32_t instanceID);
    void PushCurrentFile(int fileIndex) { m_CurrentFiles.push_back(fileIndex); }
    void PopCurrentFile() { m_CurrentFiles.pop_back(); }

    // id > 0. The object (read and awoken in mode 1 when it was not in memory), or null.
    Object* LoadObjectOnMainThread(int32_t instanceID);
    // Reads the object's stored state over it in place and awakes it (mode 1).
    bool ReloadFromDisk(Object* object);
    // Mode 1 marks the row destroyed (kept across closing the file); both modes forget the ID.
    void DetachObject(int32_t instanceID, int mode);
    void RaiseInstanceIDFloors();
    // Reserves the ID block of an open file for a whole-file load. False, with the corrupted-file
    // message, when the file's path IDs would take IDs past the 32-bit range.
    bool ReserveInstanceIDBlock(int fileIndex);

    // Loading-thread reads and their main-thread integration. An object read on a loading thread is
    // created outside the instance-ID map (creation mode 1), queued, and entered into the map and awoken
    // (mode 3) by one of the main-thread operations below.

    // Any thread but the main one. The queued object when this thread read it already; null when no file
    // holds the ID.
    Object* LoadObjectOnLoadingThread(int32_t instanceID);
    // IDs already loaded or queued and IDs of 0 are skipped; every ID counts one progress step.
    void LoadObjectListOnLoadingThread(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // count -1: every loadable object of the file (pathIDs and instanceIDs unused). With reserve, the
    // objects get IDs of a reserved block and are not persistent (a scene); otherwise they keep stored
    // IDs (an asset file). 0 when the file was read, 1 when it has no index or does not open.
    int LoadWholeFileOnLoadingThread(const std::string& path, const int32_t* pathIDs, int32_t* instanceIDs,
                                     int count, bool reserve, LoadProgress* progress);
    // Loading thread, without the main lock: allows per-frame integration and returns once the queue is
    // empty. It is woken when the main thread empties the queue, and looks again every 0.1 s regardless.
    void WaitUntilIntegrated();
    // Moves every queued object into the awake queue (done or not) and empties the queue. The loading
    // thread calls it holding the main lock; on the main thread it takes the main lock itself.
    void TransferQueueTo(AwakeFromLoadQueue& awakeQueue);
    // Main thread, once per frame: activates queued objects while integration is allowed, at least one,
    // until the budget [seconds] is spent. Never waits for the integration lock.
    void IntegrateQueued(float budgetSeconds);
    // Main thread: activates everything queued, in awake-queue order.
    void IntegrateAllQueued();
    // Main thread: awakes the objects of a transferred queue (mode 3).
    void AwakeThreadLoaded(AwakeFromLoadQueue& awakeQueue);
    bool HasQueuedObjects();
    // The queued object of the ID, or null.
    Object* FindQueuedObject(int32_t instanceID);
    // Whether the ID has a queue entry or is being read by a batch.
    bool IsQueuedOrLoading(int32_t instanceID);
    bool IsIntegrationAllowed() const { return m_IntegrationAllowed.load(std::memory_order_acquire); }
    // Notified whenever the main thread may have integration work (integration allowed, an object read
    // while it is): a main thread idling until loading is done waits on it instead of sleeping blind.
    // Others (the preload manager) notify it for their own hand-backs.
    WakeSignal& GetMainThreadWake() { return m_MainThreadWake; }

    PersistentIDTable& GetIDTable() { return m_IDTable; }
    size_t GetFileSlotCount() const { return m_Files.size(); }
    // Null when the slot is empty. The caller holds the main lock.
    SerializedFile* GetOpenFile(int fileIndex) const;
    int GetCacheBlockCount() const { return m_CacheBlockCount; }

    // IPersistentManager
    Object* ReadObject(int instanceID) override;
    Object* ReadObjectThreaded(int instanceID) override;
    void MakeObjectUnpersistent(int instanceID, int mode) override;
    bool IsObjectAvailable(int instanceID) override;
    void InstanceIDToFileAndPath(int instanceID, FileAndPathID& out) override;
    void FileAndPathToInstanceID(const FileAndPathID& in, int& outInstanceID) override;
    void ReserveInstanceIDs() override;
    bool CollectFileObjects(const char* path, std::vector<FileObject>& out) override;

protected:
    // Every new file index gets its slot and its two file-ID tables.
    void AppendFileSlot();

    // Main thread, main lock held: an object loaded on the loading thread and waiting is activated and
    // returned. Null when none is queued, its read failed, or its read has not finished (logged; it stays
    // queued, and stillQueued, when given, is set).
    Object* ActivateQueuedObject(int32_t instanceID, bool* stillQueued = nullptr);

private:
    // Entries are added under both locks and taken out under the integration lock. The reading thread
    // fills the object and the done flag without a lock: only it writes them, and no other thread takes
    // the entry out before the flag is set but under the main lock, which the reader holds. The flag is
    // published last, so whoever sees it set sees the object too.
    struct IntegrationEntry
    {
        explicit IntegrationEntry(int32_t id) : instanceID(id) {}
        int32_t instanceID = 0;
        // Null until the object is made; null for good when the read failed.
        std::atomic<Object*> object{nullptr};
        // Set once the loading thread has finished with the entry.
        std::atomic<bool> threadAwakeDone{false};
    };
    // Nodes come from m_EntryPool, under the integration lock like every change of the queue.
    using IntegrationQueue = std::list<IntegrationEntry, PooledNodeAllocator<IntegrationEntry>>;
    // What activation needs of an entry taken out of the queue.
    struct TakenEntry
    {
        int32_t instanceID;
        Object* object;
    };

    // The caller holds the main lock and the integration lock.
    IntegrationEntry& EnqueueLocked(int32_t instanceID);
    // Reads one object with creation mode 1 into its entry, runs its threaded after-load step and marks
    // the entry done. The caller holds the main lock and has pushed the file. With skipQueued, an ID that
    // is queued or being read already is left alone (null); the check and the entry take one lock.
    Object* ReadQueuedObject(SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent,
                             bool skipQueued);
    // Called holding the integration lock; releases it.
    // The activated object; null without one or when the registry refused its ID.
    Object* ActivateEntry(const TakenEntry& entry);
    // Unlinks an entry and drops its index entry when the index still points at it, and returns what
    // activation needs of it. The caller holds the integration lock.
    TakenEntry TakeQueueEntry(IntegrationQueue::iterator entry);
    // The caller holds the integration lock.
    bool IsIndexedLocked(int32_t instanceID) const;
    bool IsQueuedOrLoadingLocked(int32_t instanceID) const;
    void ClearPresentIDs(int32_t* instanceIDs, int count);
    bool IsInLoadingSet(int32_t instanceID);
    void EmptyLoadingSet();

    struct FileSlot
    {
        SerializedFile* file = nullptr;
    };

    // The reference resolver of the files this manager opens: FileLocalToInstanceID of the manager.
    static int32_t ResolveFileReference(void* manager, const FileAndPathID& local);
    void CloseFileSlot(int fileIndex);
    // The open file that holds the ID (key receives its place); null when none does or it does not open.
    SerializedFile* OpenFileOfInstanceID(int32_t instanceID, FileObjectKey& key);
    // The file's tables of external files (both ways) filled, and its references set to resolve through them.
    void RegisterFileReferences(int fileIndex);
    void ApplyDestroyedMarks(int fileIndex);
    void MarkDestroyedInFile(int32_t instanceID);

    std::vector<FileSlot> m_Files;
    std::vector<SortedIntMap> m_FileToLocal;
    std::vector<SortedIntMap> m_LocalToFile;
    PersistentIDTable m_IDTable;
    // Sorted by source under ASCII case-insensitive comparison.
    std::vector<std::pair<std::string, std::string>> m_Redirects;
    int m_CacheBlockCount;
    std::vector<int> m_CurrentFiles;
    std::set<std::string> m_MemoryFiles;
    // Rows marked destroyed, by file index; applied again whenever the file opens, so a destroyed
    // persistent object is never recreated from a reopened file.
    std::map<int, std::set<int32_t>> m_DestroyedMarks;
    // Guarded by the integration lock; the flag is also read without it as a fast exit, by a main thread
    // that polls it every frame: it has a cache line of its own, so the loading thread's writes to the
    // queue beside it do not take that line from the main thread's cache (and back) once per object.
    alignas(64) std::atomic<bool> m_IntegrationAllowed{false};
    alignas(64) FixedBlockPool m_EntryPool;
    IntegrationQueue m_IntegrationQueue{PooledNodeAllocator<IntegrationEntry>(&m_EntryPool)};
    // A second entry for an ID replaces the first here. Only IDs above 0 are entered: the two lowest
    // values mark empty and erased places.
    google::dense_hash_map<int32_t, IntegrationQueue::iterator, QueuedInstanceIDHash> m_QueueIndex;
    // The index's size, changed with it under the integration lock. Entries are only added under the main
    // lock, so a holder of the main lock that reads 0 knows that no ID is queued without taking the lock.
    std::atomic<size_t> m_QueueIndexSize{0};
    std::set<int32_t> m_LoadingSet;
    MainThreadBiasedMutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryFilesMutex;
    // Set when the integration queue runs empty; the loading thread waits on it in WaitUntilIntegrated.
    WakeSignal m_IntegrationDrained;
    // Set whenever the main thread has integration work: integration allowed, an object ready.
    WakeSignal m_MainThreadWake;
};

// Holds a manager's main lock for a scope; a null manager holds nothing. Code that also needs the object
// registry's lock takes this one first.
class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager* manager) : m_Manager(manager)
    {
        if (m_Manager != nullptr)
            m_Manager->Lock();
    }
    ~PersistentManagerLock()
    {
        if (m_Manager != nullptr)
            m_Manager->Unlock();
    }
    PersistentManagerLock(const PersistentManagerLock&) = delete;
    PersistentManagerLock& operator=(const PersistentManagerLock&) = delete;

private:
    PersistentManager* m_Manager;
};

// Creates the process's one manager (a PathNamePersistentManager) and installs it for the object model.
PersistentManager& CreatePersistentManager();
void ReleasePersistentManager();
// Null before CreatePersistentManager.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
