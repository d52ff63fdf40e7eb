/*
 * Ties instance IDs to objects stored in serialized files and brings those objects into memory,
 * directly on the main thread or through a queue that the loading thread fills and the main thread
 * empties. PersistentIDTable maps an ID to a file index and path ID; two maps per file translate
 * between file indices and the numbers a file uses for its externals. m_Mutex covers files, tables
 * and reads, m_IntegrationMutex the queue, its index and the loading set; where both are held,
 * m_Mutex is taken first. A file must be open and on the current-file stack while its objects are
 * read.
 */
#include "Runtime/Player/SerializedFile/PersistentManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <sys/stat.h>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/SerializedFile/PathNamePersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

// Files on disk are read through 2 blocks of 7 KiB.
constexpr uint64_t kFileCacheBlockSize = 7168;
constexpr int32_t kInstanceIDFloor = 10000;

// Orders m_Redirects by source without regard to case. The searches and the insertion in
// SetPathRedirect share this order; if one of them compared differently, lower_bound would miss
// entries that are there.
bool RedirectLess(const std::pair<std::string, std::string>& entry, const std::string& source)
{
    return StrICmp(entry.first.c_str(), source.c_str()) < 0;
}
} // namespace

// PersistentIDTable ----------------------------------------------------------------------------------------

PersistentIDTable::PersistentIDTable()
{
    // Each hash map sets one key aside for empty places and one for erased places, and neither may
    // be used for a real entry. File indices start at 0, so keys with file index -1 are free for
    // this.
    m_PathPages.set_empty_key(FileObjectKey{-1, 0});
    m_PathPages.set_deleted_key(FileObjectKey{-1, 1});
    m_IDPages.set_empty_key(-1);
    m_IDPages.set_deleted_key(-2);
}

// The maps hold plain pointers to pages that came from malloc and calloc, so the pages have to be
// freed by hand.
PersistentIDTable::~PersistentIDTable()
{
    for (auto& [number, page] : m_IDPages)
        std::free(page);
    for (auto& [pageKey, page] : m_PathPages)
        std::free(page);
}

// Searches the directory and remembers the page it finds. Although const, it changes what is
// remembered, so even a lookup needs the lock that writers hold. A miss leaves the remembered page
// alone.
const PersistentIDTable::IDPage* PersistentIDTable::FindIDPageInDirectory(int32_t instanceID) const
{
    const int32_t number = IDPageNumber(instanceID);
    auto it = m_IDPages.find(number);
    if (it == m_IDPages.end())
        return nullptr;
    m_LastIDPageNumber = number;
    m_LastIDPage = it->second;
    return it->second;
}

// Finds the page that covers a key's file and range of path IDs, trying the page of the last hit
// first: neighbouring objects of one file then cost no hash search. Null means that no object in
// that range has an ID yet.
PersistentIDTable::PathPage* PersistentIDTable::FindPathPage(const FileObjectKey& key) const
{
    const FileObjectKey pageKey = PathPageKey(key);
    if (m_LastPathPage != nullptr && pageKey.fileIndex == m_LastPathPageKey.fileIndex &&
        pageKey.pathID == m_LastPathPageKey.pathID)
        return m_LastPathPage;
    auto it = m_PathPages.find(pageKey);
    if (it == m_PathPages.end())
        return nullptr;
    m_LastPathPageKey = pageKey;
    m_LastPathPage = it->second;
    return it->second;
}

// Gives a stored object its ID: the one its path page already holds, or else the next even number
// above m_Highest, so 10002 after 10000. Both pages exist before Record is called, so a failed
// allocation returns 0 without leaving the pair recorded in one direction only.
int32_t PersistentIDTable::AcquireAfterMiss(const FileObjectKey& key)
{
    PathPage* pathPage = FindPathPage(key);
    if (pathPage != nullptr && pathPage->ids[PathSlot(key.pathID)] != 0)
        return pathPage->ids[PathSlot(key.pathID)];
    // Keeps the addition below from overflowing: 2147483644 still leads to 2147483646, the highest
    // even int32_t, and after that no ID is left.
    if (m_Highest > INT32_MAX - 2)
    {
        ErrorString("Out of instance IDs for stored objects");
        return 0;
    }
    const int32_t id = m_Highest + 2;
    IDPage* page = const_cast<IDPage*>(FindIDPage(id));
    if (page == nullptr)
    {
        page = static_cast<IDPage*>(std::malloc(sizeof(IDPage)));
        if (page == nullptr)
            return 0;
        // File index -1 marks a place without an object, which is what Forget tests for. The
        // memory comes from malloc, so each place has to be set.
        std::fill(std::begin(page->keys), std::end(page->keys), FileObjectKey{-1, 0});
        page->live = 0;
        m_IDPages[IDPageNumber(id)] = page;
        m_LastIDPageNumber = IDPageNumber(id);
        m_LastIDPage = page;
    }
    if (pathPage == nullptr)
    {
        // Zeroed memory is an empty page as it stands: 0 means no ID, and the count of live
        // entries starts at 0.
        pathPage = static_cast<PathPage*>(std::calloc(1, sizeof(PathPage)));
        if (pathPage == nullptr)
            return 0;
        m_PathPages[PathPageKey(key)] = pathPage;
        m_LastPathPageKey = PathPageKey(key);
        m_LastPathPage = pathPage;
    }
    Record(*page, *pathPage, key, id);
    return id;
}

// Removes an ID in both directions and frees a page once its last entry is gone. An odd, negative,
// zero or unknown ID is ignored. m_Highest is not lowered, so the number is not handed out again;
// if the same stored object is asked for later, it gets a new ID.
void PersistentIDTable::Forget(int32_t instanceID)
{
    auto idPage = m_IDPages.end();
    if (instanceID > 0 && (instanceID & 1) == 0)
        idPage = m_IDPages.find(IDPageNumber(instanceID));
    if (idPage == m_IDPages.end())
        return;
    IDPage* page = idPage->second;
    const FileObjectKey key = page->keys[IDSlot(instanceID)];
    if (key.fileIndex == -1)
        return;
    page->keys[IDSlot(instanceID)] = FileObjectKey{-1, 0};
    if (--page->live == 0)
    {
        // The remembered page has to be dropped with the page itself, or the next lookup in its
        // range would read freed memory. The same holds for the path page below.
        if (page == m_LastIDPage)
        {
            m_LastIDPageNumber = -1;
            m_LastIDPage = nullptr;
        }
        std::free(page);
        m_IDPages.erase(idPage);
    }
    auto pathPage = m_PathPages.find(PathPageKey(key));
    if (pathPage == m_PathPages.end())
        return;
    pathPage->second->ids[PathSlot(key.pathID)] = 0;
    if (--pathPage->second->live == 0)
    {
        if (pathPage->second == m_LastPathPage)
        {
            m_LastPathPageKey = FileObjectKey{-1, 0};
            m_LastPathPage = nullptr;
        }
        std::free(pathPage->second);
        m_PathPages.erase(pathPage);
    }
}

// Sets aside one even ID for each path ID from 0 to highestPathID, so that an ID is simply first +
// 2 * path ID. With m_Highest 10000 and highestPathID 3 the block runs from 10002 to 10008. The
// sums are made in 64 bits because a large highestPathID would overflow 32. A negative
// highestPathID, or a block that would pass the last even int32_t, gives false and changes
// nothing.
bool PersistentIDTable::ReserveBlock(int32_t fileIndex, int32_t highestPathID)
{
    const int64_t first = int64_t(m_Highest) + 2;
    const int64_t last = first + 2 * int64_t(highestPathID);
    if (highestPathID < 0 || last > INT32_MAX - 1)
        return false;
    m_BlockFirst = int32_t(first);
    m_BlockLast = int32_t(last);
    m_Highest = int32_t(last);
    m_BlockFileIndex = fileIndex;
    return true;
}

// Ends the block but leaves m_Highest above it, so the numbers used in the block are not given to
// other objects.
void PersistentIDTable::ClearBlock()
{
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_BlockFileIndex = -1;
}

// Lifts m_Highest to 10000 when it is lower, which makes 10002 the next ID. A higher value has to
// stay: lowering it would hand out numbers that are in use.
void PersistentIDTable::RaiseFloor()
{
    if (m_Highest <= kInstanceIDFloor - 1)
        m_Highest = kInstanceIDFloor;
}

// SortedIntMap ---------------------------------------------------------------------------------------------

bool SortedIntMap::Find(int32_t key, int32_t& value) const
{
    // The entries are sorted by key, so the first one that is not below the key is the only
    // candidate. On a miss value keeps what the caller put there.
    auto it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (it == m_Entries.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

// Inserts at the lower bound, which keeps the order that the binary search in Find depends on and
// allows one entry per key; a second Set for a key replaces its value.
void SortedIntMap::Set(int32_t key, int32_t value)
{
    auto it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (it != m_Entries.end() && it->first == key)
        it->second = value;
    else
        m_Entries.insert(it, {key, value});
}

// FixedBlockPool -------------------------------------------------------------------------------------------

FixedBlockPool::~FixedBlockPool()
{
    ReleaseChunks();
}

// Under the address sanitizer free blocks are poisoned, so that a use of a queue entry after it left the
// queue is reported.
void* FixedBlockPool::Allocate(size_t size)
{
    // Blocks have kMaxBlockSize bytes whatever size is asked for, so a larger request can not be
    // served.
    KAVRA_ASSERT(size <= kMaxBlockSize);
    if (size > kMaxBlockSize)
        return nullptr;
    if (m_Free == nullptr)
    {
        // Blocks of kMaxBlockSize keep every block 16-aligned after the chunk's 16-byte link word.
        void* chunk = AllocateLabeled(16 + kBlocksPerChunk * kMaxBlockSize, 16, kMemSerialization,
                                      kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (chunk == nullptr)
            return nullptr;
        *static_cast<void**>(chunk) = m_Chunks;
        // Chunks are chained through their first word, which is how ReleaseChunks finds them
        // again.
        m_Chunks = chunk;
        uint8_t* blocks = static_cast<uint8_t*>(chunk) + 16;
        // Linked so that they are handed out in ascending addresses.
        for (size_t i = kBlocksPerChunk; i-- > 0;)
        {
            auto* block = reinterpret_cast<FreeBlock*>(blocks + i * kMaxBlockSize);
            block->next = m_Free;
            m_Free = block;
            HeapPoisoning::Poison(block, kMaxBlockSize);
        }
    }
    FreeBlock* block = m_Free;
    // Unpoisoned before the next line, because the link to the next free block is stored inside
    // the block.
    HeapPoisoning::Unpoison(block, kMaxBlockSize);
    m_Free = block->next;
    ++m_Live;
    return block;
}

// Puts the block at the head of the free list, so it is the next one handed out. It must be a
// block of this pool and not null. The link is written before the block is poisoned, as it lies
// inside it. When the last live block comes back the chunks are released, so an idle pool holds no
// memory.
void FixedBlockPool::Free(void* block)
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_Free;
    m_Free = freed;
    HeapPoisoning::Poison(freed, kMaxBlockSize);
    if (--m_Live == 0)
        ReleaseChunks();
}

// Allowed only when no block is in use, as blocks lie inside the chunks. The link is read before
// its chunk is freed, the chunk is unpoisoned as a whole before it returns to the allocator, and
// m_Free is reset because the free list ran through the released memory.
void FixedBlockPool::ReleaseChunks()
{
    KAVRA_ASSERT(m_Live == 0);
    while (m_Chunks != nullptr)
    {
        void* next = *static_cast<void**>(m_Chunks);
        HeapPoisoning::Unpoison(m_Chunks, 16 + kBlocksPerChunk * kMaxBlockSize);
        FreeLabeled(m_Chunks, kMemSerialization);
        m_Chunks = next;
    }
    m_Free = nullptr;
}

// PersistentManager ----------------------------------------------------------------------------------------

PersistentManager::PersistentManager(int cacheBlockCount) : m_CacheBlockCount(cacheBlockCount)
{
    // Queued IDs are positive, so 0 and -1 can mark empty and erased places. These two may not be
    // searched for either, which is why callers test for a positive ID before they call find.
    m_QueueIndex.set_empty_key(0);
    m_QueueIndex.set_deleted_key(-1);
    // A run of IDs fills neighbouring places without collisions: the table can be fuller than usual.
    m_QueueIndex.set_resizing_parameters(0.2f, 0.8f);
}

PersistentManager::~PersistentManager()
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    {
        // Objects still queued were never registered: nothing else frees them.
        ObjectRegistryLock registryLock;
        for (IntegrationEntry& entry : m_IntegrationQueue)
        {
            Object* object = entry.object.load(std::memory_order_acquire);
            if (object == nullptr)
                continue;
            object->SetIsPersistent(false);
            Object::DestroyAndFree(object);
        }
        m_IntegrationQueue.clear();
        m_QueueIndex.clear();
        m_QueueIndexSize.store(0, std::memory_order_release);
    }
    for (size_t i = 0; i < m_Files.size(); ++i)
        CloseFileSlot(int(i));
}

// Keeps three arrays, all indexed by file index, at the same length. LookupFileIndex calls it for
// each new path; without it the fresh index would point past their ends. The arrays may move as
// they grow, so a reference to an element must not be held across this call.
void PersistentManager::AppendFileSlot()
{
    m_Files.push_back(FileSlot());
    m_FileToLocal.emplace_back();
    m_LocalToFile.emplace_back();
}

// Does not open anything: null stands for a closed slot as well as for an index out of range, so
// the -1 of a failed LookupFileIndex can be passed straight in.
SerializedFile* PersistentManager::GetOpenFile(int fileIndex) const
{
    return fileIndex >= 0 && size_t(fileIndex) < m_Files.size() ? m_Files[size_t(fileIndex)].file : nullptr;
}

// Frees the file but keeps its slot, so the file index and the instance IDs built on it remain
// valid and the file can be opened again. The index is not checked, and the slot's two index maps
// are left to the caller.
void PersistentManager::CloseFileSlot(int fileIndex)
{
    delete m_Files[size_t(fileIndex)].file;
    m_Files[size_t(fileIndex)].file = nullptr;
}

bool PersistentManager::IsBuiltinResourceFilePath(const std::string& path)
{
    static const char* const kBuiltinPaths[] = {"library/kavra default resources", "library/kavra_web_old",
                                                "library/kavra editor resources"};
    for (const char* builtin : kBuiltinPaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

// A redirect applies to a whole path, not to a folder prefix. Its target is returned as given,
// while a path without a redirect is made absolute.
EngineString PersistentManager::ResolvePath(const std::string& path) const
{
    auto it = std::lower_bound(m_Redirects.begin(), m_Redirects.end(), path, RedirectLess);
    if (it != m_Redirects.end() && StrICmp(it->first.c_str(), path.c_str()) == 0)
        return EngineString(it->second.c_str());
    return PathToAbsolutePath(path.c_str());
}

// Reduces a relative path to its plain parts and refuses one that climbs above its starting
// folder. "a/./b/../c" gives a, b, then drops b and adds c, so the result is "a/c"; "a/../../x"
// finds no part left to drop at the second ".." and fails. Absolute and empty paths, and those
// that reduce to nothing, such as "a/..", fail too. confined is written only on success.
bool PersistentManager::ConfineExternalPath(const std::string& path, std::string& confined) const
{
    auto it = std::lower_bound(m_Redirects.begin(), m_Redirects.end(), path, RedirectLess);
    if (IsBuiltinResourceFilePath(path) ||
        (it != m_Redirects.end() && StrICmp(it->first.c_str(), path.c_str()) == 0))
    {
        // Passed on unchanged, because later steps recognise built-in files and redirect sources
        // by comparing the whole path.
        confined = path;
        return true;
    }
    if (path.empty() || path[0] == '/')
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes size() so that the empty part after a trailing slash is visited and
    // skipped; after the last part start is size() + 1, which ends the loop.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
        {
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return false;
    confined.clear();
    for (const std::string& part : parts)
        confined += (confined.empty() ? "" : "/") + part;
    return true;
}

// Keeps m_Redirects sorted by inserting at the lower bound. An empty target removes the redirect,
// and does nothing if there is none. A source that already has a redirect keeps its target until
// that is removed.
void PersistentManager::SetPathRedirect(const std::string& source, const std::string& target)
{
    auto it = std::lower_bound(m_Redirects.begin(), m_Redirects.end(), source, RedirectLess);
    const bool present = it != m_Redirects.end() && StrICmp(it->first.c_str(), source.c_str()) == 0;
    if (target.empty())
    {
        if (present)
            m_Redirects.erase(it);
        return;
    }
    if (!present)
        m_Redirects.insert(it, {source, target});
}

// Turns a reference as written in a file into an instance ID, relative to the file on top of
// m_CurrentFiles. File ID 0 is that file itself; others go through its local map. Path ID 0, no
// current file, or an external that RegisterFileReferences skipped gives 0. The ID is handed out
// whether or not the object has been loaded.
int32_t PersistentManager::FileLocalToInstanceID(const FileAndPathID& local)
{
    if (local.pathID == 0 || m_CurrentFiles.empty())
        return 0;
    const int current = m_CurrentFiles.back();
    int32_t fileIndex = current;
    if (local.fileID != 0 && !m_LocalToFile[size_t(current)].Find(local.fileID, fileIndex))
        return 0;
    return m_IDTable.Acquire(FileObjectKey{fileIndex, local.pathID});
}

// A plain function with an untyped pointer, so that a SerializedFile can call back into the
// manager; RegisterFileReferences installs it together with this.
int32_t PersistentManager::ResolveFileReference(void* manager, const FileAndPathID& local)
{
    return static_cast<PersistentManager*>(manager)->FileLocalToInstanceID(local);
}

// Returns the file of a slot and opens it from disk on first use. The path is resolved through the
// redirects, optional companion files are gathered, and after a good read the destroyed marks and
// external references are applied, so a caller gets a file whose references can be resolved. Null
// means a bad index, a missing file or one that could not be read; the slot then stays closed and
// a later call tries again.
SerializedFile* PersistentManager::OpenSerializedFile(int fileIndex)
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Files.size())
        return nullptr;
    if (m_Files[size_t(fileIndex)].file != nullptr)
        return m_Files[size_t(fileIndex)].file;

    const std::string path = FileIndexToPath(fileIndex);
    if (path.empty())
        return nullptr;
    const EngineString resolved = ResolvePath(path);
    if (!IsFileCreated(resolved.c_str()))
    {
        // A missing file stays quiet (optional files are probed this way); one that is there but is
        // no regular file (a folder, a FIFO) is named.
        struct stat status;
        if (stat(PathToAbsolutePath(resolved.c_str()).c_str(), &status) == 0)
            ErrorFormat("The serialized file '%s' could not be read: it is not a regular file.", path.c_str());
        return nullptr;
    }
    const int32_t options = IsBuiltinResourceFilePath(path) ? kSerializedFileBuiltinResources : 0;

    ResourceImageGroup group;
    static const char* const kResourceExtensions[3] = {"resG", "res", "resS"};
    for (int i = 0; i < 3; ++i)
    {
        // The companions lie beside the resolved file, not beside the path that was asked for, so
        // a redirect moves them along. Each one is optional.
        EngineString companion = AppendPathNameExtension(resolved.c_str(), kResourceExtensions[i]);
        if (IsFileCreated(companion.c_str()))
            group.images[i] = new ResourceImage(companion, i == 2);
    }

    SerializedFile* file = new SerializedFile();
    // The slot takes ownership before the file is read, so that CloseFileSlot can free it if
    // reading fails.
    m_Files[size_t(fileIndex)].file = file;
    if (!file->InitFromFile(resolved.c_str(), group, kFileCacheBlockSize, uint64_t(m_CacheBlockCount),
                            options, 0))
    {
        ErrorFormat("The serialized file '%s' could not be read: it is cut short or damaged.", path.c_str());
        CloseFileSlot(fileIndex);
        return nullptr;
    }
    ApplyDestroyedMarks(fileIndex);
    RegisterFileReferences(fileIndex);
    return m_Files[size_t(fileIndex)].file;
}

// The marks are kept by file index in the manager and outlive the open file. Without this step, an
// object destroyed earlier would be back as soon as its file had been closed and opened again.
void PersistentManager::ApplyDestroyedMarks(int fileIndex)
{
    auto it = m_DestroyedMarks.find(fileIndex);
    if (it == m_DestroyedMarks.end())
        return;
    for (int32_t pathID : it->second)
        m_Files[size_t(fileIndex)].file->MarkObjectDestroyed(pathID);
}

// Builds the two maps between this file's external numbers and the manager's file indices.
// Externals are numbered from 1 in list order, so externals[0] is file ID 1, and 0 is kept for the
// file itself. A refused path gets no entry, and references through its number resolve to 0, while
// the numbers after it stay as they are.
void PersistentManager::RegisterFileReferences(int fileIndex)
{
    // Looking up an external file may append slots: index the arrays afresh each time.
    const std::vector<ExternalFileReference>& externals = m_Files[size_t(fileIndex)].file->GetExternals();
    for (size_t n = 1; n <= externals.size(); ++n)
    {
        // Paths come from the file's bytes: one that leaves the data folder is a missing file, so a
        // bundle never loads (and runs the scripts of) a file outside itself.
        std::string confined;
        if (!ConfineExternalPath(std::string(externals[n - 1].pathName.c_str()), confined))
        {
            ErrorFormat("The serialized file '%s' refers to '%s', which is outside the data folder: the "
                        "reference is treated as a missing file.",
                        FileIndexToPath(fileIndex).c_str(), externals[n - 1].pathName.c_str());
            continue;
        }
        // Creates an index for the other file without opening it; that happens when one of its
        // objects is first needed.
        int other = LookupFileIndex(confined, true);
        m_FileToLocal[size_t(fileIndex)].Set(other, int32_t(n));
        m_LocalToFile[size_t(fileIndex)].Set(int32_t(n), other);
    }
    // Set after the loop, so that a file listing itself among its externals still writes
    // references to its own objects with file ID 0.
    m_FileToLocal[size_t(fileIndex)].Set(fileIndex, 0);
    m_LocalToFile[size_t(fileIndex)].Set(0, fileIndex);
    m_Files[size_t(fileIndex)].file->SetReferenceResolver(FileReferenceResolver{&ResolveFileReference, this});
}

// Finds the file that holds an object, opens it if necessary and fills in key for the read that
// follows. Null covers an ID without a stored object as well as a file that can not be opened.
SerializedFile* PersistentManager::OpenFileOfInstanceID(int32_t instanceID, FileObjectKey& key)
{
    if (!m_IDTable.Find(instanceID, key) || key.fileIndex == -1)
        return nullptr;
    // The file of the object before is open already, as a rule: its slot answers without the call.
    if (SerializedFile* open = GetOpenFile(key.fileIndex))
        return open;
    return OpenSerializedFile(key.fileIndex);
}

// Takes no lock itself: the caller holds the main lock, which LookupFileIndex needs.
SerializedFile* PersistentManager::OpenSerializedFileByPath(const std::string& path)
{
    int fileIndex = LookupFileIndex(path, true);
    if (fileIndex == -1)
        return nullptr;
    return OpenSerializedFile(fileIndex);
}

bool PersistentManager::IsSerializedFileOpen(const std::string& path)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    // Does not create an index, so asking about an unknown path adds no slot.
    int fileIndex = LookupFileIndex(path, false);
    return GetOpenFile(fileIndex) != nullptr;
}

// The path is just a name here: nothing is looked up on disk, and files that refer to this path
// reach the memory file through the shared slot. After a good read it gets the same marks and
// references as a file from disk.
bool PersistentManager::OpenSerializedFileFromMemory(const std::string& path, uint8_t** blocks,
                                                     uint64_t offset, uint64_t length)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    int fileIndex = LookupFileIndex(path, true);
    if (fileIndex == -1)
        return false;
    if (m_Files[size_t(fileIndex)].file != nullptr)
    {
        // Replacing an open file would free objects' source and the tables its objects were read with.
        ErrorFormat("The serialized file '%s' is already open and can not be opened from memory.",
                    path.c_str());
        return false;
    }
    SerializedFile* file = new SerializedFile();
    m_Files[size_t(fileIndex)].file = file;
    const int32_t options = kSerializedFileDefaultOption |
                            (IsBuiltinResourceFilePath(path) ? kSerializedFileBuiltinResources : 0);
    if (!file->InitFromMemoryBlocks(blocks, length, offset, options))
    {
        CloseFileSlot(fileIndex);
        return false;
    }
    ApplyDestroyedMarks(fileIndex);
    RegisterFileReferences(fileIndex);
    Mutex::AutoLock memoryLock(m_MemoryFilesMutex);
    m_MemoryFiles.insert(path);
    return true;
}

// Uses a mutex of its own, so the question can be answered while a loading thread holds the main
// lock for a long read.
bool PersistentManager::IsMemorySerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryFilesMutex);
    return m_MemoryFiles.count(path) != 0;
}

// Closes the file whether it came from disk or memory. The index maps go with it: numbers that
// InstanceIDToFileLocal added exist only in the open file's list, and opening again builds the
// maps afresh. Instance IDs stay in the table, so asking for one of its objects can open a file on
// disk again.
void PersistentManager::CloseSerializedFile(const std::string& path)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    int fileIndex = LookupFileIndex(path, false);
    if (GetOpenFile(fileIndex) == nullptr)
        return;
    CloseFileSlot(fileIndex);
    m_FileToLocal[size_t(fileIndex)].Clear();
    m_LocalToFile[size_t(fileIndex)].Clear();
    Mutex::AutoLock memoryLock(m_MemoryFilesMutex);
    m_MemoryFiles.erase(path);
}

// Closes each open file that was read from disk; OpenSerializedFile brings it back when needed.
// Files from memory are kept, as their path gives nothing to reopen them from. The main lock makes
// this wait for a read on the loading thread, so no file disappears under it.
void PersistentManager::UnloadUnusedSerializedFiles()
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file;
        if (file == nullptr)
            continue;
        if (file->IsFromMemory())
        {
            ++kept;
            continue;
        }
        CloseFileSlot(int(i));
        m_FileToLocal[i].Clear();
        m_LocalToFile[i].Clear();
        ++unloaded;
    }
    PrintfConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized "
                  "files: %d)\n",
                  unloaded, kept, 0);
}

// Hands out an ID without opening the file or checking that the object exists; a wrong path or
// path ID shows only when the object is read.
int32_t PersistentManager::InstanceIDForPathAndPathID(std::string_view path, int32_t pathID)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    return m_IDTable.Acquire(FileObjectKey{LookupFileIndex(path, true), pathID});
}

// The reverse of FileLocalToInstanceID: expresses an ID relative to the current file. If that file
// does not know the other one yet, an external reference is appended to it and both maps are
// extended. A file with two externals gives the new one the number 3, the size of the list
// afterwards. An ID of 0, an unknown ID or no current file gives a default FileAndPathID.
FileAndPathID PersistentManager::InstanceIDToFileLocal(int32_t instanceID)
{
    FileObjectKey key;
    if (instanceID == 0 || m_CurrentFiles.empty() || !m_IDTable.Find(instanceID, key))
        return FileAndPathID();
    const int current = m_CurrentFiles.back();
    int32_t fileID = 0;
    if (m_FileToLocal[size_t(current)].Find(key.fileIndex, fileID))
        return FileAndPathID{fileID, key.pathID};

    SerializedFile* file = GetOpenFile(current);
    if (file == nullptr)
        return FileAndPathID();
    ExternalFileReference reference;
    reference.pathName = FileIndexToEnginePath(key.fileIndex);
    file->AddExternalReference(reference);
    fileID = int32_t(file->GetExternals().size());
    m_FileToLocal[size_t(current)].Set(key.fileIndex, fileID);
    m_LocalToFile[size_t(current)].Set(fileID, key.fileIndex);
    return FileAndPathID{fileID, key.pathID};
}

// Looks for the object in the queue, then in the registry, then on disk. The order matters: a
// queued object is not registered yet, so without the first step it would be read a second time.
// Returns null when the ID has no stored object or its file can not be opened.
Object* PersistentManager::LoadObjectOnMainThread(int32_t instanceID)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    bool stillQueued = false;
    // Nothing can be queued while this thread holds the main lock: an empty queue stays empty.
    if (m_QueueIndexSize.load(std::memory_order_acquire) != 0)
        if (Object* activated = ActivateQueuedObject(instanceID, &stillQueued))
            return activated;
    // The main thread reads the registry without its lock, as everywhere: its writers other than this
    // thread are the creators of run-time objects, which never touch stored objects' IDs.
    Object* loaded = CurrentThreadIsMainThread() ? Object::LookupInstanceID(instanceID)
                                                 : Object::LookupInstanceIDLocked(instanceID);
    if (loaded != nullptr)
        return loaded;
    // Still queued: its loading-thread read has not finished, and a read here would make a second object
    // under the same ID.
    if (stillQueued)
        return nullptr;
    FileObjectKey key;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, key);
    if (file == nullptr)
        return nullptr;
    Object* object = nullptr;
    // References in the object's fields are numbered relative to its own file, which the resolver
    // takes from the top of this stack. A nested load pushes its file and pops it again, so each
    // push needs its pop before the method returns.
    PushCurrentFile(key.fileIndex);
    // Found free above under this lock, and only this manager hands out its IDs.
    file->ReadObject(key.pathID, instanceID, kCreateObjectDefault, true, object, true);
    PopCurrentFile();
    if (object != nullptr)
        CallOnAfterLoad(*object, kDidLoadFromDisk);
    return object;
}

// Reads the stored data into the existing object instead of making a new one, so its address and
// instance ID stay the same for those who refer to it. It fails with a logged error if the object
// has no entry in the table or its file can not be opened.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    FileObjectKey key;
    if (object == nullptr || !m_IDTable.Find(object->GetInstanceID(), key))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = key.fileIndex != -1 ? OpenSerializedFile(key.fileIndex) : nullptr;
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushCurrentFile(key.fileIndex);
    bool read = file->ReadObject(key.pathID, object->GetInstanceID(), kCreateObjectDefault, true, object);
    PopCurrentFile();
    CallOnAfterLoad(*object, kDidLoadFromDisk);
    return read;
}

// The mark is noted in the manager first, so it takes effect even if the file can not be opened
// now: ApplyDestroyedMarks repeats it at each later opening.
void PersistentManager::MarkDestroyedInFile(int32_t instanceID)
{
    FileObjectKey key;
    if (!m_IDTable.Find(instanceID, key) || key.fileIndex == -1)
        return;
    m_DestroyedMarks[key.fileIndex].insert(key.pathID);
    if (SerializedFile* file = OpenSerializedFile(key.fileIndex))
        file->MarkObjectDestroyed(key.pathID);
}

// Cuts the tie between an object and its file. With mode 1 the stored copy is also marked as
// destroyed; other modes leave it in place. An ID whose object is not loaded is still forgotten,
// while a loaded object that is not persistent is left untouched.
void PersistentManager::DetachObject(int32_t instanceID, int mode)
{
    Object* object = Object::LookupInstanceID(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    // Must come before Forget, which removes the entry that leads from the ID to its file and path
    // ID.
    if (mode == 1)
        MarkDestroyedInFile(instanceID);
    m_IDTable.Forget(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Tells whether a load could succeed without reading the object, though it may open the file to
// find out. A queued ID counts as available at once. A class that is unknown or abstract can not
// be instantiated, so its objects are not available.
bool PersistentManager::IsObjectAvailable(int instanceID)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    if (IsQueuedOrLoading(instanceID))
        return true;
    FileObjectKey key;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, key);
    if (file == nullptr || !file->IsAvailable(key.pathID))
        return false;
    const ClassInfo* info = Object::GetClassInfo(file->GetClassID(key.pathID));
    return info != nullptr && !info->isAbstract;
}

void PersistentManager::RaiseInstanceIDFloors()
{
    m_IDTable.RaiseFloor();
    Object::ReserveLowInstanceIDs();
}

// The file has to be open already. The block covers path IDs up to the file's highest, whereas
// LoadWholeFileOnLoadingThread sizes its block by the path IDs it is given, and it is still in
// place on return.
bool PersistentManager::ReserveInstanceIDBlock(int fileIndex)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    SerializedFile* file = GetOpenFile(fileIndex);
    if (file == nullptr)
        return false;
    if (!m_IDTable.ReserveBlock(fileIndex, file->GetHighestPathID()))
    {
        ErrorFormat("Failed to read file '%s' because it is corrupted.",
                    file->GetCache()->GetPathName().c_str());
        return false;
    }
    return true;
}

// IDs of stored objects are positive, so 0 and negative IDs are answered without waiting for the
// main lock.
Object* PersistentManager::ReadObject(int instanceID)
{
    return instanceID > 0 ? LoadObjectOnMainThread(instanceID) : nullptr;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    return instanceID > 0 ? LoadObjectOnLoadingThread(instanceID) : nullptr;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    DetachObject(instanceID, mode);
}

void PersistentManager::InstanceIDToFileAndPath(int instanceID, FileAndPathID& out)
{
    out = InstanceIDToFileLocal(instanceID);
}

void PersistentManager::FileAndPathToInstanceID(const FileAndPathID& in, int& outInstanceID)
{
    outInstanceID = FileLocalToInstanceID(in);
}

void PersistentManager::ReserveInstanceIDs()
{
    RaiseInstanceIDFloors();
}

// Lists class and instance ID of a file's loadable objects without reading them, opening the file
// if needed. The results are appended, so earlier contents of out remain.
bool PersistentManager::CollectFileObjects(const char* path, std::vector<FileObject>& out)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    int fileIndex = LookupFileIndex(path, true);
    SerializedFile* file = OpenSerializedFile(fileIndex);
    if (file == nullptr)
        return false;
    std::vector<int32_t> pathIDs;
    file->GetAllLoadableObjects(pathIDs);
    for (int32_t pathID : pathIDs)
        out.push_back(
            FileObject{file->GetClassID(pathID), m_IDTable.Acquire(FileObjectKey{fileIndex, pathID})});
    return true;
}

// Loading-thread reads and main-thread integration ---------------------------------------------------------

void LoadProgress::Step()
{
    // Clamped so that extra steps can not push the value past its end. With total 4 and completion
    // 0.5 the first step publishes 0.125 and the fourth 0.5. A total of 0 publishes 1 instead of
    // dividing by zero.
    done = std::min(done + 1.0f, total);
    if (progress != nullptr)
        progress->store(total == 0.0f ? 1.0f : done * completion / total, std::memory_order_release);
}

namespace
{
void StepProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}
} // namespace

// The caller holds m_IntegrationMutex. The new entry goes to the end, which makes the order of
// queueing the order of integration. The index stores an iterator to it, and m_QueueIndexSize
// repeats the index size so that LoadObjectOnMainThread can skip an empty queue without locking.
PersistentManager::IntegrationEntry& PersistentManager::EnqueueLocked(int32_t instanceID)
{
    KAVRA_ASSERT(instanceID > 0);
    IntegrationQueue::iterator it = m_IntegrationQueue.emplace(m_IntegrationQueue.end(), instanceID);
    m_QueueIndex[instanceID] = it;
    m_QueueIndexSize.store(m_QueueIndex.size(), std::memory_order_release);
    return *it;
}

// Queues an entry, creates the object, fills it and marks the entry as done. The caller holds the
// main lock and has pushed the file. An object that could not be made or filled leaves an entry
// without an object, which is still marked as done so that integration can pass over it. With
// skipQueued an ID that is queued or in the loading set gives null and no second entry.
Object* PersistentManager::ReadQueuedObject(SerializedFile& file, int32_t pathID, int32_t instanceID,
                                            bool persistent, bool skipQueued)
{
    // The main thread takes entries only when done, or under the main lock this thread holds: the entry
    // stays in place while it is read, and only this thread writes it.
    IntegrationEntry* entry = nullptr;
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        // An ID queued by an earlier step of the same batch is not read twice either.
        if (skipQueued && IsQueuedOrLoadingLocked(instanceID))
            return nullptr;
        entry = &EnqueueLocked(instanceID);
    }
    // The object is made, and found in its entry, before its fields are read: a reference back to it from
    // an object that its fields load (two behaviours referring to each other) then finds it instead of
    // reading it again, without end.
    Object* object = file.IsAvailable(pathID)
                         ? Object::CreateByClassID(file.GetClassID(pathID), instanceID, kMemBaseObject,
                                                   kCreateObjectFromNonMainThread)
                         : nullptr;
    const bool madeHere = object != nullptr;
    if (madeHere)
        entry->object.store(object, std::memory_order_release);
    if (!file.ReadObject(pathID, instanceID, kCreateObjectFromNonMainThread, persistent, object) && madeHere)
    {
        // Not filled (the reader has logged why): an object read partly is not kept.
        entry->object.store(nullptr, std::memory_order_release);
        ObjectRegistryLock registryLock;
        object->SetIsPersistent(false);
        Object::DestroyAndFree(object);
        object = nullptr;
    }
    if (object != nullptr)
        object->OnAfterLoadThreaded();
    // Last: the main thread may take (and free) the entry as soon as it sees the flag.
    entry->threadAwakeDone.store(true, std::memory_order_release);
    // The main thread integrates only while integration is allowed; otherwise its wake-up comes when
    // WaitUntilIntegrated allows it, so objects read before then cost no notification.
    if (IsIntegrationAllowed())
        m_MainThreadWake.Notify();
    return object;
}

// Removes an entry and returns a copy of what is needed from it, as the entry itself is gone after
// the erase. The caller holds m_IntegrationMutex. Taking the last entry wakes WaitUntilIntegrated.
PersistentManager::TakenEntry PersistentManager::TakeQueueEntry(IntegrationQueue::iterator entry)
{
    const TakenEntry taken{entry->instanceID, entry->object.load(std::memory_order_acquire)};
    auto indexed = m_QueueIndex.find(entry->instanceID);
    // An ID can be queued twice: a failed read leaves an entry without an object, and the next
    // reference to that ID queues it again. The index then points to the newer entry, which must
    // stay findable when the older one is taken.
    if (indexed != m_QueueIndex.end() && indexed->second == entry)
    {
        m_QueueIndex.erase(indexed);
        m_QueueIndexSize.store(m_QueueIndex.size(), std::memory_order_release);
    }
    m_IntegrationQueue.erase(entry);
    if (m_IntegrationQueue.empty())
        m_IntegrationDrained.Notify();
    return taken;
}

bool PersistentManager::IsIndexedLocked(int32_t instanceID) const
{
    return instanceID > 0 && m_QueueIndex.find(instanceID) != m_QueueIndex.end();
}

// The queue alone is not enough: once an entry is done the main thread may take it, while the
// loading set remembers the ID until the batch ends.
bool PersistentManager::IsQueuedOrLoadingLocked(int32_t instanceID) const
{
    return IsIndexedLocked(instanceID) || m_LoadingSet.count(instanceID) != 0;
}

bool PersistentManager::IsInLoadingSet(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    // An ID queued by an earlier step of the same batch is not read twice either.
    return IsQueuedOrLoadingLocked(instanceID);
}

// Called at the end of a batch. IDs left in the set would make later batches skip their objects,
// even after those had been unloaded.
void PersistentManager::EmptyLoadingSet()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_LoadingSet.clear();
}

// The object may still be in the middle of its read. That is intended for references in a circle,
// which need just the address. Null can also mean that the ID is queued without an object.
Object* PersistentManager::FindQueuedObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    if (instanceID <= 0)
        return nullptr;
    auto it = m_QueueIndex.find(instanceID);
    return it != m_QueueIndex.end() ? it->second->object.load(std::memory_order_acquire) : nullptr;
}

bool PersistentManager::IsQueuedOrLoading(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return IsQueuedOrLoadingLocked(instanceID);
}

bool PersistentManager::HasQueuedObjects()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return !m_IntegrationQueue.empty();
}

// Loads one object, typically because a field of another refers to it. It runs inside the batch
// methods as well, which already hold the main lock, so that lock has to allow being taken again
// by the same thread.
Object* PersistentManager::LoadObjectOnLoadingThread(int32_t instanceID)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    if (Object* queued = FindQueuedObject(instanceID))
        return queued;
    FileObjectKey key;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, key);
    if (file == nullptr)
        return nullptr;
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        // Noted before the read, so that a batch listing this ID further on does not read it
        // again: with the list A, B and a reference from A to B, B is loaded while A is read and
        // skipped at its own turn.
        m_LoadingSet.insert(instanceID);
    }
    // Objects with an ID from the reserved block are read as not persistent, as
    // LoadWholeFileOnLoadingThread does for its own list when reserve is set.
    const bool inBlock = m_IDTable.HasBlock() && instanceID >= m_IDTable.GetBlockFirstID() &&
                         instanceID <= m_IDTable.GetBlockLastID();
    PushCurrentFile(key.fileIndex);
    Object* object = ReadQueuedObject(*file, key.pathID, instanceID, !inBlock, false);
    PopCurrentFile();
    return object;
}

// Sets the IDs that need no read to 0, in place. The queue is checked before the registry because
// ActivateEntry moves objects in that direction and registers them before it releases
// m_IntegrationMutex; in the other order an object could move between the two checks and be missed
// by both.
void PersistentManager::ClearPresentIDs(int32_t* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0 && IsIndexedLocked(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    ObjectRegistryLock registryLock;
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
}

// Reads a list of objects that may lie in different files, keeping the main lock for the whole
// list. An ID that is 0, already present or without a file is skipped.
void PersistentManager::LoadObjectListOnLoadingThread(const int32_t* instanceIDs, int count,
                                                      LoadProgress* progress)
{
    if (count <= 0)
        return;
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    // Works on a copy, as ClearPresentIDs overwrites entries and the caller's list is const.
    std::vector<int32_t> ids(instanceIDs, instanceIDs + count);
    ClearPresentIDs(ids.data(), count);
    for (int32_t instanceID : ids)
    {
        FileObjectKey key;
        SerializedFile* file =
            instanceID != 0 && !IsInLoadingSet(instanceID) ? OpenFileOfInstanceID(instanceID, key) : nullptr;
        if (file != nullptr)
        {
            PushCurrentFile(key.fileIndex);
            ReadQueuedObject(*file, key.pathID, instanceID, true, false);
            PopCurrentFile();
        }
        // Skipped objects count as well, since the total was made from the whole list and would
        // otherwise not be reached.
        StepProgress(progress);
    }
    EmptyLoadingSet();
}

// Reads the given objects of one file, or all its loadable ones if count is -1, and returns 0 on
// success and 1 if the file can not be opened or the block does not fit. instanceIDs receives the
// IDs, with 0 for objects that are not read. With reserve the IDs are computed from a fresh block
// and the objects are not persistent; otherwise they come from the table, and objects already
// present are left out.
int PersistentManager::LoadWholeFileOnLoadingThread(const std::string& path, const int32_t* pathIDs,
                                                    int32_t* instanceIDs, int count, bool reserve,
                                                    LoadProgress* progress)
{
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    const int fileIndex = LookupFileIndex(path, true);
    SerializedFile* file = fileIndex == -1 ? nullptr : OpenSerializedFile(fileIndex);
    if (file == nullptr)
        return 1;

    std::vector<int32_t> allPathIDs;
    std::vector<int32_t> allInstanceIDs;
    // The lists are local in this case, so the caller's arrays are not touched. The number of
    // objects is known only now, which is why the progress total grows here.
    if (count == -1)
    {
        file->GetAllLoadableObjects(allPathIDs);
        count = int(allPathIDs.size());
        if (progress != nullptr)
            progress->total += float(count);
        allInstanceIDs.assign(allPathIDs.size(), 0);
        pathIDs = allPathIDs.data();
        instanceIDs = allInstanceIDs.data();
    }

    if (reserve)
    {
        // The block has to reach the highest path ID in the list, not the number of objects: path
        // IDs 1 and 7 need eight places, 0 to 7.
        int32_t highest = 0;
        for (int i = 0; i < count; ++i)
            highest = std::max(highest, pathIDs[i]);
        if (!m_IDTable.ReserveBlock(fileIndex, highest))
        {
            ErrorFormat("Failed to read file '%s' because it is corrupted.", path.c_str());
            return 1;
        }
        const int32_t first = m_IDTable.GetBlockFirstID();
        // A negative path ID has no place in the block: it is skipped.
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = pathIDs[i] >= 0 ? first + 2 * pathIDs[i] : 0;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_IDTable.Acquire(FileObjectKey{fileIndex, pathIDs[i]});
        ClearPresentIDs(instanceIDs, count);
    }

    {
        // The index takes the whole run without growing on the way.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (count > 0)
            m_QueueIndex.resize(m_QueueIndex.size() + size_t(count));
    }
    // One push serves the whole loop, since all listed objects belong to this file; nested loads
    // from other files push and pop on top of it.
    PushCurrentFile(fileIndex);
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] != 0)
            ReadQueuedObject(*file, pathIDs[i], instanceIDs[i], !reserve, true);
        StepProgress(progress);
    }
    PopCurrentFile();
    EmptyLoadingSet();
    // Not before the loop has ended, because LoadObjectOnLoadingThread compares the IDs of
    // references with the block while objects are read.
    if (reserve)
        m_IDTable.ClearBlock();
    return 0;
}

// Lets the main thread integrate and blocks the loading thread until the queue is empty. It ends
// only if the main thread keeps calling IntegrateQueued or empties the queue in another way. The
// flag is cleared again under the mutex, so that objects queued afterwards wait for the next call.
void PersistentManager::WaitUntilIntegrated()
{
    constexpr double kPollInterval = 0.1; // [s]
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_IntegrationAllowed.store(true, std::memory_order_release);
    }
    m_MainThreadWake.Notify();
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_IntegrationMutex);
            if (m_IntegrationQueue.empty())
                break;
        }
        // The queue is looked at again after each wake-up, and the time limit means that a missed
        // notification costs at most a tenth of a second.
        m_IntegrationDrained.WaitFor(kPollInterval);
    }
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_IntegrationAllowed.store(false, std::memory_order_release);
}

// Entered with m_IntegrationMutex held and left with it released, whichever way it returns. The
// object is registered before the mutex is released, so other threads find it in the queue or in
// the registry without a gap between them. An entry without an object gives null.
Object* PersistentManager::ActivateEntry(const TakenEntry& entry)
{
    if (entry.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    const bool registered = Object::RegisterLoadedObject(entry.object);
    m_IntegrationMutex.Unlock();
    if (!registered)
    {
        // Another object holds the ID (logged by the registry): this copy is never reachable.
        ObjectRegistryLock registryLock;
        entry.object->SetIsPersistent(false);
        Object::DestroyAndFree(entry.object);
        return nullptr;
    }
    // Runs with the mutex free, so the loading thread can go on queueing during the callback.
    CallOnAfterLoad(*entry.object, kDidLoadThreaded);
    return entry.object;
}

// Called regularly on the main thread to finish loaded objects from the front of the queue. It
// does not wait for the mutex: if the loading thread has it, the work is left to the next call.
// The budget is tested after each object, so at least one finished object is handled even with a
// budget of 0. With 2 ms and objects of 1.5 ms each, two are handled.
void PersistentManager::IntegrateQueued(float budgetSeconds)
{
    if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
        return;
    // Asked again under the mutex, because WaitUntilIntegrated may have withdrawn the permission
    // since the first test.
    if (!m_IntegrationQueue.empty() && IsIntegrationAllowed())
    {
        const double start = GetTimeSinceStartup();
        do
        {
            IntegrationQueue::iterator first = m_IntegrationQueue.begin();
            // Acquire pairs with the release store in ReadQueuedObject, so the fields written by
            // the loading thread are visible here. Later entries are not tried, which keeps the
            // order of the queue.
            if (!first->threadAwakeDone.load(std::memory_order_acquire))
            {
                ErrorString("Stalling Integration because ThreadAwake for object is not completed");
                break;
            }
            ActivateEntry(TakeQueueEntry(first));
            // ActivateEntry has released the mutex, so it must be taken again before the queue is
            // touched. Returning here is right without an unlock, as the mutex is not held on
            // either condition.
            if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
                return;
        } while (!m_IntegrationQueue.empty() && GetTimeSinceStartup() - start <= double(budgetSeconds));
    }
    m_IntegrationMutex.Unlock();
}

// Takes one object out of its turn because it is needed now. stillQueued is set to true when the
// entry exists but is unfinished and is left alone otherwise, so the caller has to start it as
// false.
Object* PersistentManager::ActivateQueuedObject(int32_t instanceID, bool* stillQueued)
{
    m_IntegrationMutex.Lock();
    auto indexed = instanceID > 0 ? m_QueueIndex.find(instanceID) : m_QueueIndex.end();
    if (indexed == m_QueueIndex.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    IntegrationQueue::iterator entry = indexed->second;
    if (!entry->threadAwakeDone.load(std::memory_order_acquire))
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread "
                    "loaded.");
        if (stillQueued != nullptr)
            *stillQueued = true;
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    return ActivateEntry(TakeQueueEntry(entry));
}

// Hands the queued objects over in queue order and empties queue and index together, since the
// index holds iterators into the queue. The objects are not registered here, so the receiver has
// to do that. Entries without an object are dropped.
void PersistentManager::TransferQueueTo(AwakeFromLoadQueue& awakeQueue)
{
    // On the main thread the main lock keeps every entry from being taken while the loading thread
    // still reads it; the loading thread holds it already.
    MainThreadBiasedMutex::AutoLock lock(m_Mutex);
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    awakeQueue.Reserve(m_IntegrationQueue.size());
    for (IntegrationEntry& entry : m_IntegrationQueue)
        if (Object* object = entry.object.load(std::memory_order_acquire))
            awakeQueue.Add(*object);
    m_IntegrationQueue.clear();
    m_QueueIndex.clear();
    m_QueueIndexSize.store(0, std::memory_order_release);
    m_IntegrationDrained.Notify();
}

// Finishes the whole queue at once, without a budget or the permission flag. IDs are registered
// for all objects before the first one is awakened, so an object can find the others by ID during
// its callback.
void PersistentManager::IntegrateAllQueued()
{
    AwakeFromLoadQueue awakeQueue(kMemTempAlloc);
    TransferQueueTo(awakeQueue);
    awakeQueue.RegisterObjectInstanceIDs();
    awakeQueue.PersistentManagerAwakeFromLoad(kDidLoadThreaded);
}

// Only the last step of IntegrateAllQueued: unlike that method it neither empties the queue nor
// registers IDs.
void PersistentManager::AwakeThreadLoaded(AwakeFromLoadQueue& awakeQueue)
{
    awakeQueue.PersistentManagerAwakeFromLoad(kDidLoadThreaded);
}

// The process's manager ------------------------------------------------------------------------------------

PersistentManager& CreatePersistentManager()
{
    KAVRA_ASSERT(s_PersistentManager == nullptr);
    // Built by placement new in labelled memory, so it must not be deleted;
    // ReleasePersistentManager calls the destructor and frees the storage with the same label.
    void* storage = AllocateLabeled(sizeof(PathNamePersistentManager), alignof(PathNamePersistentManager),
                                    kMemManager, kAllocateOptionNone, "", __LINE__);
    s_PersistentManager = new (storage) PathNamePersistentManager(2);
    SetPersistentManagerInterface(s_PersistentManager);
    return *s_PersistentManager;
}

// Does nothing if no manager exists. The interface is cleared before destruction, and only if it
// still points to this manager, so that one installed by others stays in place. The global pointer
// remains set until the destructor has finished.
void ReleasePersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    if (GetPersistentManagerInterface() == s_PersistentManager)
        SetPersistentManagerInterface(nullptr);
    s_PersistentManager->~PersistentManager();
    FreeLabeled(s_PersistentManager, kMemManager);
    s_PersistentManager = nullptr;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

// May be called only between CreatePersistentManager and ReleasePersistentManager; code that runs
// outside that span has to use GetPersistentManagerPtr and test for null.
PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}
