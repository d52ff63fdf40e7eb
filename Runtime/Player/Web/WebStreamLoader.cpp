/*
 * Turns a downloaded web container into a file stream while the download is still running. Feed
 * copies incoming bytes into fixed-size chunks on a queue, and each loader's own thread takes them
 * off, parses the header from the first chunk and feeds the rest to a memory or disk cache stream.
 * Update, called from outside that thread, compares the processed size with the level ends in the
 * header and decides when the content is ready. The list mutex guards the ring of loaders, the
 * reference counts and the creation and deletion of streams; the chunk queue and the buffer pool
 * have mutexes of their own. A thread must be joined without holding the list mutex, because it
 * takes that mutex itself.
 */
#include "Runtime/Player/Web/WebStreamLoader.h"

#include "Runtime/Player/Web/FileStreamDiskCache.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include <algorithm>
#include <new>
#include <cstring>

namespace
{
const double kLoaderPollSeconds = 0.05;
const size_t kMaxPooledChunks = 4;

// Reads from a byte range without passing its end. A read that fails returns false and leaves the
// position where it was.
struct Reader
{
    const uint8_t* p;
    const uint8_t* end;
    bool U32(uint32_t& v)
    {
        if (end - p < 4)
            return false;
        // Big-endian: the bytes 00 00 01 2C give 300.
        v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        p += 4;
        return true;
    }
    bool Text(std::string& s)
    {
        if (p >= end)
            return false;
        // The text counts only when its terminating zero has arrived; the zero is skipped but not
        // stored.
        const void* zero = memchr(p, 0, size_t(end - p));
        if (!zero)
            return false;
        s.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(zero) - p);
        p = static_cast<const uint8_t*>(zero) + 1;
        return true;
    }
};

// Active loaders: a ring with a sentinel.
struct LoaderList
{
    Mutex mutex;
    WebStreamLoader* head = nullptr; // first listed loader
};

// Allocated once and never deleted, so the mutex stays usable during the destruction of static
// objects.
LoaderList& GetList()
{
    static LoaderList* list = new LoaderList;
    return *list;
}

struct DownloadChunkPool
{
    // Guards only the spare buffers; the number in use is counted per loader in
    // m_OutstandingChunks.
    Mutex mutex;
    std::vector<uint8_t*, StlAllocator<uint8_t*, kMemManager>> spare;
};

DownloadChunkPool& GetPool()
{
    static DownloadChunkPool* pool = new DownloadChunkPool;
    return *pool;
}

// At shutdown every listed loader is aborted and joined, then the pool frees its buffers.
// Clean-ups run in reverse: the loaders stop before the pool goes.
StaticInitCleanupRegistration s_ChunkPoolRegistration(nullptr, &DestroyDownloadChunkPool, 0);
StaticInitCleanupRegistration s_LoaderListRegistration(nullptr, &ShutdownWebStreamLoaders, 0);
} // namespace

Mutex& GetWebStreamLoaderListMutex()
{
    return GetList().mutex;
}

// Starts from the first byte on each call, so a caller short of data calls again with a longer
// range. Fields may be partly filled after any other result; only kWebStreamHeaderParsed makes the
// header usable.
int ParseWebStreamHeader(WebFileHeader& header, const uint8_t* begin, const uint8_t* end)
{
    Reader r{begin, end};
    std::string signature;
    if (!r.Text(signature))
    {
        // Bytes that cannot begin either signature are not a container, so a
        // plain download is not rescanned on every arrival.
        size_t n = std::min<size_t>(size_t(end - begin), 9);
        if (n == 0)
            return kWebStreamHeaderNeedsMoreBytes;
        bool web = memcmp(begin, "KavraWeb", n) == 0, raw = memcmp(begin, "KavraRaw", n) == 0;
        return web || raw ? kWebStreamHeaderNeedsMoreBytes : kWebStreamHeaderNotAContainer;
    }
    if (signature != "KavraWeb" && signature != "KavraRaw")
        return kWebStreamHeaderNotAContainer;
    header.compressed = signature == "KavraWeb";
    if (!r.U32(header.formatVersion) || !r.Text(header.versionText1) || !r.Text(header.versionText2) ||
        !r.U32(header.reserved) || !r.U32(header.headerSize))
        return kWebStreamHeaderNeedsMoreBytes;
    // From here on the whole header is known to be in the range, so a caller can skip headerSize
    // bytes.
    if (uint64_t(header.headerSize) > uint64_t(end - begin))
        return kWebStreamHeaderNeedsMoreBytes;
    uint32_t levelsRequired = 0, levelCount = 0;
    if (!r.U32(levelsRequired) || !r.U32(levelCount))
        return kWebStreamHeaderNeedsMoreBytes;
    // More required levels than listed ones could never be reached by Update.
    if (levelsRequired > levelCount)
        return kWebStreamHeaderNotAContainer;
    header.levelsRequired = int32_t(levelsRequired);
    // Checked before the resize, so a bogus count cannot cause a huge allocation. The product
    // needs 64 bits: 0x20000000 levels times 8 would wrap to 0 in 32.
    if (uint64_t(levelCount) * 8 > uint64_t(r.end - r.p))
        return kWebStreamHeaderNeedsMoreBytes;
    header.levelEnds.resize(levelCount);
    for (auto& level : header.levelEnds)
    {
        // The results can be ignored because the size check above covers every pair.
        r.U32(level.first);
        r.U32(level.second);
    }
    header.completeFileSize = 0;
    // Version 1 ends after the levels and leaves the file size 0; versions above 2 carry one more
    // value, which is read past and not used.
    if (header.formatVersion >= 2)
    {
        if (!r.U32(header.completeFileSize))
            return kWebStreamHeaderNeedsMoreBytes;
        uint32_t skipped;
        if (header.formatVersion > 2 && !r.U32(skipped))
            return kWebStreamHeaderNeedsMoreBytes;
    }
    // The payload cannot start inside the header, and a file cannot be
    // smaller than its header.
    if (uint64_t(r.p - begin) > header.headerSize)
        return kWebStreamHeaderNotAContainer;
    if (header.formatVersion >= 2 && header.completeFileSize < header.headerSize)
        return kWebStreamHeaderNotAContainer;
    header.parsed = true;
    return kWebStreamHeaderParsed;
}

// The object lives in labelled memory, so it must end through Release, which pairs the destructor
// with DeleteLabeled; a plain delete would not match.
WebStreamLoader* WebStreamLoader::Create(const char* cacheURL, int cacheVersion, uint32_t expectedCRC)
{
    void* storage = NewLabeled(sizeof(WebStreamLoader), kMemFile, false, 16, "", __LINE__);
    return new (storage) WebStreamLoader(cacheURL, cacheVersion, expectedCRC);
}

WebStreamLoader::WebStreamLoader(const char* cacheURL, int cacheVersion, uint32_t expectedCRC)
    : m_CacheURL(cacheURL ? cacheURL : ""), m_CacheVersion(cacheVersion), m_ExpectedCRC(expectedCRC)
{
    // Recorded before the thread starts, because ProcessChunk clears m_CacheURL when it falls back
    // to memory.
    m_HadCacheURL = !m_CacheURL.empty();
    m_Thread.Run(&WebStreamLoader::LoaderThread, this);
    LoaderList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    // The ring consists of loaders only: one alone points to itself, and the last is always
    // head->m_Prev.
    if (!list.head)
    {
        list.head = this;
        m_Prev = m_Next = this;
    }
    else
    {
        WebStreamLoader* last = list.head->m_Prev;
        m_Prev = last;
        m_Next = list.head;
        last->m_Next = this;
        list.head->m_Prev = this;
    }
}

WebStreamLoader::~WebStreamLoader()
{
    m_Abort = true;
    // Joined before anything is freed, since the thread uses the stream and the chunks. The list
    // mutex is not held, or a thread waiting for it would never exit.
    m_Thread.WaitForExit(true);
    {
        // Until Unlink below, Update can still reach this loader through the ring; under the mutex
        // it sees either a whole stream or null.
        Mutex::AutoLock lock(GetList().mutex);
        delete m_Stream;
        m_Stream = nullptr;
    }
    ReturnQueuedChunks();
    Mutex::AutoLock lock(GetList().mutex);
    Unlink();
}

// The caller holds the list mutex. A null m_Next marks a loader that is not listed, so a second
// call does nothing.
void WebStreamLoader::Unlink()
{
    LoaderList& list = GetList();
    if (!m_Next)
        return;
    if (m_Next == this)
    {
        list.head = nullptr;
    }
    else
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        if (list.head == this)
            list.head = m_Next;
    }
    m_Prev = m_Next = nullptr;
}

void WebStreamLoader::Retain()
{
    Mutex::AutoLock lock(GetList().mutex);
    ++m_RefCount;
}

void WebStreamLoader::Release()
{
    {
        Mutex::AutoLock lock(GetList().mutex);
        // The last reference is not counted down here but leads on to destruction, which has to
        // happen outside this block.
        if (m_RefCount > 1)
        {
            --m_RefCount;
            return;
        }
        m_RefCount = 0;
    }
    // Destroyed with the list mutex released: the thread may be waiting for
    // it to create its stream.
    this->~WebStreamLoader();
    DeleteLabeled(this, kMemFile);
}

// Blocks the caller while the loader has its full number of buffers out. Returns null after an
// error, an abort or a failed allocation.
uint8_t* WebStreamLoader::AcquireDownloadChunk()
{
    // Claim a slot only below the limit, so the count never reads above it,
    // not even for a moment.
    int outstanding = m_OutstandingChunks.load();
    for (;;)
    {
        if (outstanding < kMaxOutstandingDownloadChunks)
        {
            // A failed exchange puts the current count into `outstanding`, so the limit is tested
            // again before the next try.
            if (m_OutstandingChunks.compare_exchange_weak(outstanding, outstanding + 1))
                break;
            continue;
        }
        // Tested only while waiting: a loader that has stopped may never free a slot, and the
        // caller would hang.
        if (HasError() || m_Abort.load())
            return nullptr;
        Thread::Sleep(kLoaderPollSeconds);
        outstanding = m_OutstandingChunks.load();
    }
    DownloadChunkPool& pool = GetPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (!pool.spare.empty())
        {
            uint8_t* buffer = pool.spare.back();
            pool.spare.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = static_cast<uint8_t*>(KAVRA_MALLOC_NULL(kMemFile, kDownloadChunkSize));
    // No buffer came of the claimed slot, so it is given back; otherwise the limit would shrink
    // for good.
    if (!buffer)
        m_OutstandingChunks.fetch_sub(1);
    return buffer;
}

// Takes one buffer per successful AcquireDownloadChunk. Up to 4 are kept for reuse by any loader,
// and the others are freed.
void WebStreamLoader::ReturnDownloadChunk(uint8_t* buffer)
{
    m_OutstandingChunks.fetch_sub(1);
    DownloadChunkPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    if (pool.spare.size() >= kMaxPooledChunks)
        KAVRA_FREE(kMemFile, buffer);
    else
        pool.spare.push_back(buffer);
}

void WebStreamLoader::ReturnQueuedChunks()
{
    // Swapped out first, so the pool mutex is not taken while the chunk mutex is held.
    std::deque<Chunk> chunks;
    {
        Mutex::AutoLock lock(m_ChunkMutex);
        chunks.swap(m_Chunks);
    }
    for (const Chunk& c : chunks)
        ReturnDownloadChunk(c.buffer);
}

// Meant for one feeding thread at a time: the last chunk is off the queue while it is being
// filled, and a second feeder would put bytes out of order.
void WebStreamLoader::Feed(const uint8_t* bytes, size_t count, bool downloadComplete)
{
    while (count > 0)
    {
        Chunk chunk{nullptr, 0};
        {
            Mutex::AutoLock lock(m_ChunkMutex);
            // A partly filled last chunk is topped up before a new one is taken: with 100 bytes in
            // it, 50 more make 150. Taking it off the queue lets the copy run without the lock and
            // keeps the loader thread from seeing it half written.
            if (!m_Chunks.empty() && m_Chunks.back().filled < kDownloadChunkSize)
            {
                chunk = m_Chunks.back();
                m_Chunks.pop_back();
            }
        }
        if (!chunk.buffer)
        {
            chunk.buffer = AcquireDownloadChunk();
            // Without a buffer the remaining bytes are dropped.
            if (!chunk.buffer)
                break;
        }
        size_t n = std::min(kDownloadChunkSize - chunk.filled, count);
        memcpy(chunk.buffer + chunk.filled, bytes, n);
        chunk.filled += n;
        bytes += n;
        count -= n;
        Mutex::AutoLock lock(m_ChunkMutex);
        m_Chunks.push_back(chunk);
    }
    // Set only after the last bytes are queued, which RunLoader relies on to tell an empty queue
    // from a finished download.
    if (downloadComplete)
        m_DownloadComplete = true;
}

void* WebStreamLoader::LoaderThread(void* userData)
{
    static_cast<WebStreamLoader*>(userData)->RunLoader();
    return nullptr;
}

void WebStreamLoader::RunLoader()
{
    while (!m_Abort.load())
    {
        // Read before the queue is looked at. If it were read after finding the queue empty, Feed
        // could add the last chunk in between and that chunk would be lost.
        bool complete = m_DownloadComplete.load();
        for (;;)
        {
            Chunk chunk{nullptr, 0};
            bool finished = false;
            {
                Mutex::AutoLock lock(m_ChunkMutex);
                if (m_Chunks.empty())
                    finished = complete;
                else if (m_Chunks.front().filled == kDownloadChunkSize || complete)
                {
                    chunk = m_Chunks.front();
                    m_Chunks.pop_front();
                }
            }
            if (finished)
            {
                // CheckFileLength returns true when it has failed the download, and then the
                // stream is not finished.
                if (!CheckFileLength())
                    FinishStream();
                return;
            }
            if (!chunk.buffer)
                break;
            bool ok = ProcessChunk(chunk.buffer, chunk.filled);
            // Returned before the result is looked at, so a failure does not keep the slot.
            ReturnDownloadChunk(chunk.buffer);
            if (!ok)
            {
                // Nothing will take chunks off the queue after this thread ends.
                ReturnQueuedChunks();
                return;
            }
            if (m_Abort.load())
                break;
        }
        if (m_Abort.load())
            break;
        Thread::Sleep(kLoaderPollSeconds);
    }
    // Reached only by an abort. The stream is stopped but not deleted; that is left to the
    // destructor.
    Mutex::AutoLock lock(GetList().mutex);
    if (m_Stream)
        m_Stream->Abort();
}

void WebStreamLoader::Fail(const std::string& error)
{
    m_ErrorText = error;
    // The release store comes after the text, so a thread that sees the flag with an acquire load
    // also sees the complete message.
    m_Error.store(true, std::memory_order_release);
}

bool WebStreamLoader::ProcessChunk(const uint8_t* buffer, size_t count)
{
    static const char kHeaderError[] = "Invalid Kavra Web File (Can't parse header).";
    size_t skip = 0;
    if (!m_HeaderParsed.load())
    {
        // Asking for more bytes counts as failure too: this chunk is either full or all there is,
        // so the header has to fit into one chunk.
        if (ParseWebStreamHeader(m_Header, buffer, buffer + count) != kWebStreamHeaderParsed)
        {
            m_Abort = true;
            Fail(kHeaderError);
            return false;
        }
        // A plain payload's size is the file's size less its header.
        if (!m_Header.compressed && m_Header.completeFileSize < m_Header.headerSize)
        {
            m_Abort = true;
            Fail(kHeaderError);
            return false;
        }
        m_HeaderParsed.store(true, std::memory_order_release);
        // The parser has ensured that headerSize is at most count, so the subtraction below cannot
        // go negative. Later chunks skip nothing.
        skip = m_Header.headerSize;
    }
    bool createdNow = false;
    if (!m_Stream)
    {
        if (!CreateStream())
            return false;
        createdNow = true;
    }
    const uint8_t* data = buffer + skip;
    size_t n = count - skip;
    if (n > 0)
        m_Stream->Feed(data, n);
    // Only the first chunk can fall back: later on, earlier bytes have gone into the cache stream
    // and are no longer here to be fed again.
    if (m_Stream->HasError() && createdNow && !m_CacheURL.empty())
    {
        // A cache that cannot take the download: keep it in memory instead.
        m_Stream->Abort();
        {
            // Update may be reading this stream on another thread, so it is deleted under the list
            // mutex.
            Mutex::AutoLock lock(GetList().mutex);
            delete m_Stream;
            m_Stream = nullptr;
        }
        m_CacheURL.clear();
        if (!CreateStream())
            return false;
        // The new stream is empty and needs the same bytes once more.
        if (n > 0)
            m_Stream->Feed(data, n);
    }
    if (m_Stream->HasError())
    {
        Fail(m_Stream->GetError());
        m_Stream->Abort();
        return false;
    }
    return true;
}

// Picks one of four streams, by whether the payload is compressed and whether a cache URL is left.
// Runs under the list mutex because Update takes a non-null m_Stream as the sign that the header
// may be read.
bool WebStreamLoader::CreateStream()
{
    Mutex::AutoLock lock(GetList().mutex);
    FileStream* stream;
    if (m_Header.compressed)
    {
        if (!m_CacheURL.empty())
            stream = new CompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion);
        else
            stream = new CompressedFileStreamMemory;
    }
    else
    {
        UncompressedFileStream* plain;
        if (!m_CacheURL.empty())
            plain = new UncompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion);
        else
            plain = new UncompressedFileStream;
        // The size of the payload alone: a file of 1000 bytes with a header of 60 expects 940.
        plain->SetExpectedSize(uint64_t(m_Header.completeFileSize) - m_Header.headerSize);
        stream = plain;
    }
    // Given before m_Stream is set, so the stream is set up before any byte is fed to it.
    stream->SetExpectedCRC(m_ExpectedCRC);
    m_Stream = stream;
    return true;
}

// Returns true when it has failed the download, not when the length is right.
bool WebStreamLoader::CheckFileLength()
{
    if (HasError())
        return false;
    // A missing stream means that no byte was ever processed, which is a wrong length as well.
    if (m_Stream && m_Stream->GetProcessedSize() == m_Stream->GetExpectedSize())
        return false;
    Fail("Bad file length.");
    m_DoneFlag = true;
    if (m_Stream)
        m_Stream->Abort();
    return true;
}

void WebStreamLoader::FinishStream()
{
    m_Stream->Finish();
    if (m_Stream->HasError())
        Fail(m_Stream->GetError());
    // Set after Finish and a possible Fail, so whoever sees the flag also finds the error.
    m_DoneFlag = true;
}

// An error counts as done, so callers have to check HasError as well. Without a CRC the required
// levels are enough; with one, the whole stream must be finished first. m_Ready changes only in
// Update, so waiting without updates does not end.
bool WebStreamLoader::IsDone() const
{
    if (HasError())
        return true;
    if (m_ExpectedCRC == 0 || m_DoneFlag.load())
        return m_Ready.load();
    return false;
}

void WebStreamLoader::StopAndUpdate()
{
    // With the download complete the thread ends by itself after the last chunk, so the wait gives
    // a final state. Otherwise it is only told to stop. Call this without the list mutex, which
    // the thread may need in order to exit.
    if (m_DownloadComplete.load())
        m_Thread.WaitForExit(true);
    else
        m_Abort = true;
    Update();
}

void WebStreamLoader::Update()
{
    Mutex::AutoLock lock(GetList().mutex);
    // The header is the loader thread's until the stream exists.
    if (HasError() || !m_Stream)
        return;
    const int levelCount = int(m_Header.levelEnds.size());
    if (m_LevelsProcessed >= levelCount)
        return;
    uint64_t processed = m_Stream->GetProcessedSize();
    int n = m_LevelsProcessed;
    // Counts the levels whose end has been processed: with ends at 100, 250 and 400 and 300 bytes
    // processed, n becomes 2.
    while (n < levelCount && m_Header.levelEnds[n].second <= processed)
        ++n;
    if (n == m_LevelsProcessed)
        return;
    switch (m_Stream->GetStreamKind())
    {
    case FileStream::kCompressedFileStreamMemory:
        // While the directory cannot be parsed yet, m_LevelsProcessed stays as it is, so the next
        // Update tries again.
        if (!static_cast<CompressedFileStreamMemory*>(m_Stream)->TryParseDirectory(true))
            return;
        break;
    case FileStream::kUncompressedFileStream:
        if (!static_cast<UncompressedFileStream*>(m_Stream)->TryParseDirectory(true))
            return;
        break;
    default:
        // The other kinds, the disk cache streams, release their levels only once the loader has
        // finished.
        if (!m_DoneFlag.load())
            return;
        break;
    }
    m_LevelsProcessed = n;
    m_Ready = m_LevelsProcessed >= m_Header.levelsRequired;
    // With all levels counted there is nothing left to update. The loader leaves the ring but
    // lives on until its last Release.
    if (m_LevelsProcessed >= levelCount)
        Unlink();
}

void UpdateWebStreamLoaders()
{
    LoaderList& list = GetList();
    // Held over the whole loop, so no collected loader can be destroyed meanwhile. Update locks
    // the same mutex again, which needs a Mutex that its owner can lock twice.
    Mutex::AutoLock lock(list.mutex);
    WebStreamLoader* loader = list.head;
    if (!loader)
        return;
    // Update may unlink the loader it runs on: collect first.
    std::vector<WebStreamLoader*> loaders;
    do
    {
        loaders.push_back(loader);
        loader = loader->m_Next;
    } while (loader != list.head);
    for (WebStreamLoader* l : loaders)
        l->Update();
}

void ShutdownWebStreamLoaders()
{
    LoaderList& list = GetList();
    std::vector<WebStreamLoader*> loaders;
    {
        Mutex::AutoLock lock(list.mutex);
        for (WebStreamLoader* l = list.head; l;)
        {
            // All loaders are told to stop before the first join, so their threads wind down side
            // by side.
            l->m_Abort = true;
            loaders.push_back(l);
            l = l->m_Next == list.head ? nullptr : l->m_Next;
        }
    }
    // Joined without the mutex, which the threads take on their way out. The vector holds plain
    // pointers, so no loader may be destroyed elsewhere during this.
    for (WebStreamLoader* l : loaders)
        l->m_Thread.WaitForExit(true);
    Mutex::AutoLock lock(list.mutex);
    for (WebStreamLoader* l : loaders)
        l->Unlink();
}

// Counts listed loaders only; one that has processed all its levels has left the ring and is not
// included.
int GetActiveWebStreamLoaderCount()
{
    LoaderList& list = GetList();
    Mutex::AutoLock lock(list.mutex);
    int count = 0;
    for (WebStreamLoader* l = list.head; l; l = l->m_Next == list.head ? nullptr : l->m_Next)
        ++count;
    return count;
}

int GetPooledDownloadChunkCount()
{
    DownloadChunkPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    return int(pool.spare.size());
}

// Frees the spare buffers only. The pool itself remains, so a chunk returned later is still
// accepted.
void DestroyDownloadChunkPool()
{
    DownloadChunkPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    for (uint8_t* b : pool.spare)
        KAVRA_FREE(kMemFile, b);
    pool.spare.clear();
}
