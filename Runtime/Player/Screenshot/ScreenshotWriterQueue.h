#pragma once

// A long-lived PNG writer for a stream of captures (the player's --capture): one background thread takes
// filled images from a queue, drops alpha, writes each file through WriteScreenshotPNG and hands the
// image back to a free list, so that the next capture reads back into memory already touched instead of
// a fresh allocation, and no thread is started per file.
//
// Bounded: at most `capacity` images exist at once (being filled, queued or being written). When all are
// out, AcquireImage waits for the writer to hand one back: a slow encoder slows the capturing thread
// rather than growing memory or dropping a frame (every submitted file is written).
//
// AcquireImage, Recycle, Submit, Flush and Stop are called from one thread (the capturing one), which
// also makes and destroys the queue. WaitForScreenshotWriter (engine shutdown, before the PNG writer goes)
// flushes every live queue through FlushScreenshotWriterQueues.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Threads/Thread.h"

class ScreenshotImage;

class ScreenshotWriterQueue
{
public:
    enum
    {
        kDefaultCapacity = 3
    };

    // capacity: images in flight at most [Limit: >= 1; lower values are raised to 1].
    explicit ScreenshotWriterQueue(int capacity = kDefaultCapacity);
    // Stop().
    ~ScreenshotWriterQueue();
    ScreenshotWriterQueue(const ScreenshotWriterQueue&) = delete;
    ScreenshotWriterQueue& operator=(const ScreenshotWriterQueue&) = delete;

    // An RGBA32 image of width x height (rows from the bottom up) for the caller to fill: a handed-back
    // one when its size matches, else a new one (free images of another size are released). Waits while
    // `capacity` images are out. Null when width or height is not above 0 or the memory is not there.
    ScreenshotImage* AcquireImage(int width, int height);
    // Gives back an acquired image that is not to be written (its read-back failed).
    void Recycle(ScreenshotImage* image);
    // Queues an acquired, filled image to be written as a PNG at path (created or replaced);
    // "Failed to store screen shot" is logged when it cannot be. Starts the writer on first use; when the
    // thread cannot be started the file is written here rather than lost.
    void Submit(ScreenshotImage* image, const char* path);
    // Returns once every submitted file has been written (or has failed).
    void Flush();
    // Flush, then stops the writer and releases every image. The queue may be used again afterwards.
    void Stop();

    // Images allocated over the queue's life (for checking reuse).
    int GetAllocatedCount() const;

private:
    struct Job
    {
        ScreenshotImage* image = nullptr;
        EngineString path;
    };

    static void* WriterEntry(void* self);
    void WriterLoop();
    // Drops alpha into the writer's own RGB24 image and writes it; on the writer thread (or the caller's
    // when no thread runs).
    void Write(const ScreenshotImage& image, const char* path);
    void ReleaseFreeImages();

    const int m_Capacity;
    Thread m_Thread;
    bool m_ThreadStarted = false;

    mutable std::mutex m_Mutex;
    std::condition_variable m_WorkReady;   // writer: a job or the stop request
    std::condition_variable m_ImageFreed;  // caller: a job finished, an image handed back
    std::deque<Job> m_Jobs;
    std::vector<ScreenshotImage*> m_FreeImages;
    int m_ImagesOut = 0;   // acquired and not yet handed back
    int m_Writing = 0;     // jobs taken by the writer and not finished
    int m_Allocated = 0;
    bool m_StopRequested = false;

    // Touched only by whichever thread writes (one at a time).
    ScreenshotImage* m_RGB = nullptr;
};

// Flushes every live queue; on the thread that uses them.
void FlushScreenshotWriterQueues();
