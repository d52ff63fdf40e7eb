/*
 * Drives a ScreenshotWriterQueue with small images, lets it write real PNG files into a temporary
 * folder and reads them back with libpng. The fixture installs GatedSaveImageAsPNG as the PNG
 * writer, so a test can close gGate and park the queue's writer in the middle of a file, which
 * makes a full queue or an unfinished file reproducible. Fill encodes column, row and image number
 * in the pixels, so a swapped, cropped or upside-down file fails in ExpectWrittenImage. Files may
 * be read back only after Flush, Stop or WaitForScreenshotWriter has returned.
 */
#include "Runtime/Player/Screenshot/ScreenshotWriterQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <png.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"

namespace
{
// Holds every PNG write until opened, so that a test can keep the writer busy.
struct WriteGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    // Counts the writes that have reached the gate, not those waiting at it. It only grows during
    // a test, so WaitUntilEntered returns at once if the count was reached earlier.
    int entered = 0;

    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void Open()
    {
        {
            // The flag changes under the mutex: a writer that has just seen it false is then
            // already waiting when the notification comes and cannot miss it.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void WaitUntilEntered(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
};
WriteGate gGate;

bool GatedSaveImageAsPNG(const ImageReference& image, const char* path)
{
    {
        std::unique_lock<std::mutex> lock(gGate.mutex);
        ++gGate.entered;
        // The arrival is announced before the wait. With the gate closed, a later notification
        // would leave WaitUntilEntered and the writer waiting for each other. Test and writer
        // share one condition variable, hence notify_all.
        gGate.changed.notify_all();
        gGate.changed.wait(lock, [] { return gGate.open; });
    }
    // The lock's scope has ended here, so the gate can be closed or opened while a file is being
    // encoded.
    return SaveImageAsPNG(image, path);
}

// RGBA pixel of image `n` at column c, row r; alpha varies so that dropping it shows.
void Fill(ScreenshotImage& image, int n)
{
    // One pointer runs through all rows, which relies on rows without padding. Column 2, row 1 of
    // image 3 becomes 2, 1, 3, 15.
    uint8_t* p = image.GetPixels();
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c, p += 4)
        {
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(r);
            p[2] = static_cast<uint8_t>(n);
            p[3] = static_cast<uint8_t>(c * 7 + r);
        }
}

// RGB rows of a PNG, top row first; empty when it cannot be read.
std::vector<uint8_t> ReadPNG(const std::string& path, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return rgb;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it. If the file still had
    // alpha, libpng would blend its colours onto the zeroed buffer, and the colour checks would
    // fail.
    image.format = PNG_FORMAT_RGB;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        rgb.clear();
    return rgb;
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next file.
void ExpectWrittenImage(const std::string& path, int width, int height, int n)
{
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = ReadPNG(path, w, h);
    ASSERT_FALSE(rgb.empty()) << path;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    // For a 5 by 3 image, column 1 of row 0 is file pixel (3 - 1 - 0) * 5 + 1 = 11, which starts
    // at byte 33.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
        {
            // The file's top row is the image's last (rows run from the bottom up).
            const uint8_t* p = &rgb[(static_cast<size_t>(height - 1 - r) * width + c) * 3];
            ASSERT_EQ(p[0], c) << path << " " << c << "," << r;
            ASSERT_EQ(p[1], r) << path << " " << c << "," << r;
            ASSERT_EQ(p[2], n) << path << " " << c << "," << r;
        }
}

class ScreenshotWriterQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/kavra-capture-queue-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        gGate.Open();
        gGate.entered = 0;
        SetSaveImageAsPNGFunction(&GatedSaveImageAsPNG);
    }
    void TearDown() override
    {
        gGate.Open();
        SetSaveImageAsPNGFunction(nullptr);
        DeleteFileOrDirectory(root.c_str());
    }
    std::string File(int n) const { return root + "/frame_" + std::to_string(n) + ".png"; }

    std::string root;
};
} // namespace

TEST_F(ScreenshotWriterQueueTest, WritesEveryFileWithoutAlphaAndReusesItsImages)
{
    ScreenshotWriterQueue queue(2);
    std::set<const uint8_t*> buffers;
    for (int n = 0; n < 6; ++n)
    {
        ScreenshotImage* image = queue.AcquireImage(5, 3);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFormat(), ScreenshotImage::kFormatRGBA32);
        buffers.insert(image->GetPixels());
        Fill(*image, n);
        queue.Submit(image, File(n).c_str());
    }
    queue.Flush();
    for (int n = 0; n < 6; ++n)
        ExpectWrittenImage(File(n), 5, 3, n);
    // An upper bound, not an exact count: if the writer returns the first image before the second
    // is asked for, one buffer serves all six files.
    EXPECT_LE(queue.GetAllocatedCount(), 2);
    EXPECT_LE(buffers.size(), 2u);

    // Stop drains and frees; the queue starts again on the next submit.
    queue.Stop();
    ScreenshotImage* image = queue.AcquireImage(5, 3);
    ASSERT_NE(image, nullptr);
    Fill(*image, 9);
    queue.Submit(image, File(9).c_str());
    queue.Stop();
    ExpectWrittenImage(File(9), 5, 3, 9);
}

TEST_F(ScreenshotWriterQueueTest, AFullQueueWaitsForTheWriterAndLosesNoFile)
{
    gGate.Close();
    ScreenshotWriterQueue queue(2);
    for (int n = 0; n < 2; ++n)
    {
        ScreenshotImage* image = queue.AcquireImage(4, 4);
        ASSERT_NE(image, nullptr);
        Fill(*image, n);
        queue.Submit(image, File(n).c_str());
    }
    // From here one image is inside the gated write and the other is queued behind it, so neither
    // can be handed out again.
    gGate.WaitUntilEntered(1);

    std::atomic<bool> acquired{false};
    // Needs no atomic: it is read only after join, which orders it after the thread's write.
    ScreenshotImage* third = nullptr;
    std::thread capturer([&] {
        third = queue.AcquireImage(4, 4);
        acquired.store(true);
    });
    // The pause gives an AcquireImage that wrongly returns time to show itself. A slow thread
    // cannot fail the check, as the flag then simply stays false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(acquired.load()) << "both images are out: the capture must wait";
    gGate.Open();
    capturer.join();
    ASSERT_NE(third, nullptr);
    Fill(*third, 2);
    queue.Submit(third, File(2).c_str());
    queue.Flush();
    EXPECT_EQ(queue.GetAllocatedCount(), 2);
    for (int n = 0; n < 3; ++n)
        ExpectWrittenImage(File(n), 4, 4, n);
}

TEST_F(ScreenshotWriterQueueTest, AFailedFileIsReportedAndTheWriterGoesOn)
{
    ScreenshotWriterQueue queue(1);
    ScopedLogCapture log;
    ScreenshotImage* image = queue.AcquireImage(3, 2);
    ASSERT_NE(image, nullptr);
    Fill(*image, 1);
    const std::string unwritable = root + "/missing-folder/frame.png";
    queue.Submit(image, unwritable.c_str());
    // With a limit of one image, this returns only after the failed write has given its image
    // back.
    image = queue.AcquireImage(3, 2);
    ASSERT_NE(image, nullptr);
    Fill(*image, 2);
    queue.Submit(image, File(2).c_str());
    queue.Flush();
    int reports = 0;
    for (const std::string& text : log.Texts())
        reports += text.rfind("Failed to store screen shot\n", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1) << log.All();
    EXPECT_FALSE(IsFileCreated(unwritable.c_str()));
    ExpectWrittenImage(File(2), 3, 2, 2);
    EXPECT_EQ(queue.GetAllocatedCount(), 1);
}

TEST_F(ScreenshotWriterQueueTest, SizesRecycledAndRefusedImages)
{
    ScreenshotWriterQueue queue(1);
    EXPECT_EQ(queue.AcquireImage(0, 4), nullptr);
    EXPECT_EQ(queue.AcquireImage(4, -1), nullptr);

    // A failed read-back hands the image back for the next capture.
    ScreenshotImage* image = queue.AcquireImage(4, 4);
    ASSERT_NE(image, nullptr);
    queue.Recycle(image);
    EXPECT_EQ(queue.AcquireImage(4, 4), image);
    // The caller holding the only image gets none rather than waiting for ever.
    EXPECT_EQ(queue.AcquireImage(4, 4), nullptr);
    queue.Recycle(image);

    // A new screen size replaces the kept image.
    ScreenshotImage* wider = queue.AcquireImage(6, 2);
    ASSERT_NE(wider, nullptr);
    EXPECT_EQ(wider->GetWidth(), 6);
    EXPECT_EQ(wider->GetHeight(), 2);
    Fill(*wider, 3);
    queue.Submit(wider, File(3).c_str());
    queue.Flush();
    // The replaced 4 by 4 image still counts, so the count is 2 although the queue is limited to
    // 1.
    EXPECT_EQ(queue.GetAllocatedCount(), 2);
    ExpectWrittenImage(File(3), 6, 2, 3);
}

TEST_F(ScreenshotWriterQueueTest, TheScreenshotWritersWaitFinishesTheQueuesFiles)
{
    // At engine shutdown the PNG writer is uninstalled right after this wait: a queued file must be done.
    gGate.Close();
    ScreenshotWriterQueue queue;
    ScreenshotImage* image = queue.AcquireImage(2, 2);
    ASSERT_NE(image, nullptr);
    Fill(*image, 4);
    queue.Submit(image, File(4).c_str());
    std::thread opener([] {
        gGate.WaitUntilEntered(1);
        // The delay makes it likely that the main thread is already waiting while the file is
        // unfinished.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gGate.Open();
    });
    WaitForScreenshotWriter();
    // Checked before the join, so that it is the wait, and not the opener's end, that vouches for
    // the file.
    EXPECT_TRUE(IsFileCreated(File(4).c_str()));
    opener.join();
    ExpectWrittenImage(File(4), 2, 2, 4);
}
