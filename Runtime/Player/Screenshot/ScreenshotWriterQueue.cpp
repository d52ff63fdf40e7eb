/*
 * Images circulate between the capturing thread and one writer thread. AcquireImage hands one out,
 * the caller fills it, Submit queues it, and WriterLoop encodes it and puts it on the free list
 * for the next AcquireImage. m_Mutex guards the jobs, the free list and the counters, while image
 * allocation and file writing happen outside it. A process-wide list of live queues lets one call
 * flush them all.
 */
#include "Runtime/Player/Screenshot/ScreenshotWriterQueue.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"

namespace
{
// Never destroyed: a queue held in a static of another file may be destroyed after this one would be.
struct LiveQueues
{
    std::mutex mutex;
    std::vector<ScreenshotWriterQueue*> queues;
};
LiveQueues& GetLiveQueues()
{
    static LiveQueues* s_Live = new LiveQueues();
    return *s_Live;
}
} // namespace

// Works on a copy of the list, so the list mutex is not held while a Flush waits for files. The
// queues must stay alive until the loop ends.
void FlushScreenshotWriterQueues()
{
    std::vector<ScreenshotWriterQueue*> queues;
    {
        LiveQueues& live = GetLiveQueues();
        std::lock_guard<std::mutex> lock(live.mutex);
        queues = live.queues;
    }
    for (ScreenshotWriterQueue* queue : queues)
        queue->Flush();
}

// With a capacity of 0 no slot would ever be open and AcquireImage could only return null, hence
// the minimum of 1.
ScreenshotWriterQueue::ScreenshotWriterQueue(int capacity) : m_Capacity(capacity > 1 ? capacity : 1)
{
    LiveQueues& live = GetLiveQueues();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.queues.push_back(this);
}

ScreenshotWriterQueue::~ScreenshotWriterQueue()
{
    {
        LiveQueues& live = GetLiveQueues();
        std::lock_guard<std::mutex> lock(live.mutex);
        // Unregistered before Stop, so a later flush of all queues no longer finds this one. The
        // find succeeds because the constructor added the pointer.
        live.queues.erase(std::find(live.queues.begin(), live.queues.end(), this));
    }
    Stop();
}

ScreenshotImage* ScreenshotWriterQueue::AcquireImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Images of the wrong size are collected here and deleted after the unlock, so that freeing
    // them does not hold up the writer.
    std::vector<ScreenshotImage*> released;
    ScreenshotImage* image = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // Runs backwards so that erasing entry i moves only entries already checked.
            // Afterwards the free list holds matching sizes only.
            for (size_t i = m_FreeImages.size(); i-- > 0;)
            {
                ScreenshotImage* candidate = m_FreeImages[i];
                if (candidate->GetWidth() != width || candidate->GetHeight() != height)
                {
                    released.push_back(candidate);
                    m_FreeImages.erase(m_FreeImages.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if (!m_FreeImages.empty())
            {
                image = m_FreeImages.back();
                m_FreeImages.pop_back();
                ++m_ImagesOut;
                break;
            }
            // The free list is empty here, so m_ImagesOut counts every image. With capacity 3 and
            // 2 out, this claims the third slot; with 3 out, the caller waits. The slot is claimed
            // under the lock and the memory allocated later.
            if (m_ImagesOut < m_Capacity)
            {
                ++m_ImagesOut;
                ++m_Allocated;
                break;
            }
            // Every image is out. Only the writer can hand one back; when it has nothing, the caller holds
            // them all and waiting would never end.
            if (m_Jobs.empty() && m_Writing == 0)
            {
                lock.unlock();
                for (ScreenshotImage* old : released)
                    KAVRA_DELETE(old, kMemTexture);
                return nullptr;
            }
            // The wait gives up the mutex. After waking, the loop starts over, since the image
            // handed back may have another size.
            m_ImageFreed.wait(lock);
        }
    }
    // Deleted before the new image is allocated, so old and new sizes do not add up in memory.
    for (ScreenshotImage* old : released)
        KAVRA_DELETE(old, kMemTexture);
    if (image != nullptr)
        return image;

    image = KAVRA_NEW(ScreenshotImage, kMemTexture)(width, height, ScreenshotImage::kFormatRGBA32);
    if (!image->IsValid())
    {
        KAVRA_DELETE(image, kMemTexture);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Gives back the slot claimed above; otherwise each failed allocation would lower the
        // usable capacity by one.
        --m_ImagesOut;
        return nullptr;
    }
    return image;
}

void ScreenshotWriterQueue::Recycle(ScreenshotImage* image)
{
    if (image == nullptr)
        return;
    {
        // The list and the counter change under one lock, so free plus outstanding images stays
        // constant.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_FreeImages.push_back(image);
        --m_ImagesOut;
    }
    m_ImageFreed.notify_all();
}

void ScreenshotWriterQueue::Submit(ScreenshotImage* image, const char* path)
{
    if (image == nullptr)
        return;
    // m_ThreadStarted needs no lock: the writer thread does not touch it. After a failed start it
    // stays false, and the next Submit tries again.
    if (!m_ThreadStarted)
    {
        m_Thread.SetName("KavraCaptureWriter");
        m_ThreadStarted = m_Thread.Run(&ScreenshotWriterQueue::WriterEntry, this);
    }
    if (!m_ThreadStarted)
    {
        // No writer thread exists on this path, so using m_RGB from the calling thread cannot
        // collide with another write.
        Write(*image, path != nullptr ? path : "");
        Recycle(image);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back(Job{image, EngineString(path != nullptr ? path : "")});
    }
    m_WorkReady.notify_one();
}

void ScreenshotWriterQueue::Flush()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty job list is not enough: a job leaves m_Jobs before its file is written, and
    // m_Writing covers that gap.
    m_ImageFreed.wait(lock, [this] { return m_Jobs.empty() && m_Writing == 0; });
}

void ScreenshotWriterQueue::Stop()
{
    if (m_ThreadStarted)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_StopRequested = true;
        }
        m_WorkReady.notify_one();
        // The writer returns only when m_Jobs is empty, so this wait also finishes the queued
        // files. Afterwards no other thread uses m_RGB, which can then be deleted below.
        m_Thread.WaitForExit();
        m_ThreadStarted = false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Without this reset, a writer started by a later Submit would exit as soon as it found
        // the queue empty.
        m_StopRequested = false;
    }
    ReleaseFreeImages();
    if (m_RGB != nullptr)
    {
        KAVRA_DELETE(m_RGB, kMemTexture);
        m_RGB = nullptr;
    }
}

int ScreenshotWriterQueue::GetAllocatedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Allocated;
}

void* ScreenshotWriterQueue::WriterEntry(void* self)
{
    static_cast<ScreenshotWriterQueue*>(self)->WriterLoop();
    return nullptr;
}

void ScreenshotWriterQueue::WriterLoop()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_WorkReady.wait(lock, [this] { return !m_Jobs.empty() || m_StopRequested; });
            // A stop request lets the queue drain first.
            if (m_Jobs.empty())
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            // Raised under the same lock as the pop, so Flush cannot see an empty queue and a zero
            // count while this file is still pending.
            ++m_Writing;
        }
        // Runs without the mutex, so the capturing thread can acquire and submit during a slow
        // encode.
        Write(*job.image, job.path.c_str());
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_FreeImages.push_back(job.image);
            --m_ImagesOut;
            --m_Writing;
        }
        // Serves both waits on this condition: AcquireImage looking for an image and Flush looking
        // for the end of all work.
        m_ImageFreed.notify_all();
    }
}

void ScreenshotWriterQueue::Write(const ScreenshotImage& image, const char* path)
{
    const ScreenshotImage* written = &image;
    if (image.GetFormat() == ScreenshotImage::kFormatRGBA32 && image.IsValid())
    {
        // The captured image stays RGBA for its next use; the file gets the RGB copy.
        if (m_RGB == nullptr || m_RGB->GetWidth() != image.GetWidth() || m_RGB->GetHeight() != image.GetHeight())
        {
            if (m_RGB != nullptr)
                KAVRA_DELETE(m_RGB, kMemTexture);
            m_RGB = KAVRA_NEW(ScreenshotImage, kMemTexture)(image.GetWidth(), image.GetHeight(),
                                                            ScreenshotImage::kFormatRGB24);
        }
        if (m_RGB->IsValid())
        {
            // Widened before multiplying, so the pixel count is not computed in int.
            const size_t pixels = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
            const uint8_t* src = image.GetPixels();
            uint8_t* dst = m_RGB->GetPixels();
            for (size_t i = 0; i < pixels; ++i)
            {
                // Pixel 2, for example, moves from bytes 8 to 10 into bytes 6 to 8, and its alpha
                // in byte 11 is skipped. Neither buffer has row padding, so one run covers all
                // rows and keeps their order.
                dst[3 * i + 0] = src[4 * i + 0];
                dst[3 * i + 1] = src[4 * i + 1];
                dst[3 * i + 2] = src[4 * i + 2];
            }
        }
        written = m_RGB;
    }
    if (!WriteScreenshotPNG(*written, path))
        ErrorString("Failed to store screen shot");
}

void ScreenshotWriterQueue::ReleaseFreeImages()
{
    std::vector<ScreenshotImage*> released;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The swap empties the list in one short step under the lock; the deletes follow outside
        // it.
        released.swap(m_FreeImages);
    }
    for (ScreenshotImage* image : released)
        KAVRA_DELETE(image, kMemTexture);
}
