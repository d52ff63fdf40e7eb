#pragma once

#include "Runtime/Player/Web/FileStream.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// The parsed header of a "KavraWeb" (LZMA payload) or "KavraRaw" container.
struct WebFileHeader
{
    uint32_t formatVersion = 0;
    std::string versionText1;
    std::string versionText2;
    uint32_t reserved = 0;
    uint32_t headerSize = 0;       // bytes before the first payload byte
    uint32_t completeFileSize = 0; // 0 below format version 2
    int32_t levelsRequired = 0;
    // Per level: a stored value, then the level's end in the uncompressed payload.
    std::vector<std::pair<uint32_t, uint32_t>> levelEnds;
    bool compressed = false;
    bool parsed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedsMoreBytes = 1,
    kWebStreamHeaderNotAContainer = 2,
};

// Reads a container header from [begin, end). The whole header must be
// present for a result of 0; inconsistent sizes and counts give 2.
int ParseWebStreamHeader(WebFileHeader& header, const uint8_t* begin, const uint8_t* end);

// Downloaded bytes are queued in chunks of this size (128 KiB).
const size_t kDownloadChunkSize = 131072;
// At most this many chunks per loader wait for its thread.
const int kMaxOutstandingDownloadChunks = 9;

// Owns one download's container stream. The main thread queues the bytes as
// they arrive; the loader's thread parses the header, creates the stream and
// feeds it; each frame Update makes complete levels visible.
class WebStreamLoader
{
public:
    // Starts the loader thread and lists the loader (memory label File). cacheURL
    // null or empty: the payload stays in memory. expectedCRC 0: no check. The
    // caller then retains it.
    static WebStreamLoader* Create(const char* cacheURL, int cacheVersion, uint32_t expectedCRC);
    WebStreamLoader(const WebStreamLoader&) = delete;
    WebStreamLoader& operator=(const WebStreamLoader&) = delete;

    void Retain();
    // The release that finds a count of 1 or less destroys the loader.
    void Release();

    // Main thread: queues the bytes; with downloadComplete the download ends.
    // Blocks in 0.05 s steps while the loader is 9 chunks behind.
    void Feed(const uint8_t* bytes, size_t count, bool downloadComplete);
    bool IsDone() const;
    // Waits for the thread when the download is complete (it then ends on its
    // own); otherwise raises the abort flag without waiting. Then one Update.
    void StopAndUpdate();
    void Update();

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // Valid once HasError() is true.
    const std::string& GetErrorText() const { return m_ErrorText; }
    bool IsReady() const { return m_Ready.load(); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    bool IsDoneFlagSet() const { return m_DoneFlag.load(); }
    // Valid once IsHeaderParsed() is true.
    const WebFileHeader& GetHeader() const { return m_Header; }
    int GetLevelsProcessed() const { return m_LevelsProcessed; }
    bool HasCacheURL() const { return m_HadCacheURL; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    Thread& GetThread() { return m_Thread; }
    // The stream, under the loader-list mutex; null before the header is parsed.
    FileStream* GetStream() const { return m_Stream; }
    int GetOutstandingChunks() const { return m_OutstandingChunks.load(); }

private:
    friend void UpdateWebStreamLoaders();
    friend void ShutdownWebStreamLoaders();
    friend int GetActiveWebStreamLoaderCount();
    struct Chunk
    {
        uint8_t* buffer;
        size_t filled;
    };

    WebStreamLoader(const char* cacheURL, int cacheVersion, uint32_t expectedCRC);
    ~WebStreamLoader();
    static void* LoaderThread(void* userData);
    void RunLoader();
    bool ProcessChunk(const uint8_t* buffer, size_t count);
    bool CreateStream();
    bool CheckFileLength();
    void FinishStream();
    void Fail(const std::string& error);
    uint8_t* AcquireDownloadChunk();
    void ReturnDownloadChunk(uint8_t* buffer);
    void ReturnQueuedChunks();
    void Unlink();

    WebStreamLoader* m_Prev = nullptr;
    WebStreamLoader* m_Next = nullptr;
    std::atomic<int> m_OutstandingChunks{0};
    std::string m_CacheURL;
    int m_CacheVersion = 0;
    int m_LevelsProcessed = 0;
    int m_RefCount = 0;
    uint32_t m_ExpectedCRC = 0;
    bool m_HadCacheURL = false;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_DoneFlag{false};
    std::atomic<bool> m_Error{false};
    std::string m_ErrorText;
    WebFileHeader m_Header;
    Thread m_Thread;
    FileStream* m_Stream = nullptr;
    std::deque<Chunk> m_Chunks;
    Mutex m_ChunkMutex;
};

// Once per frame from the player loop, on the main thread.
void UpdateWebStreamLoaders();
// Engine shutdown: aborts and joins every listed loader.
void ShutdownWebStreamLoaders();
int GetActiveWebStreamLoaderCount();
// Spare chunk buffers kept for reuse (at most 4).
int GetPooledDownloadChunkCount();
void DestroyDownloadChunkPool();
Mutex& GetWebStreamLoaderListMutex();
