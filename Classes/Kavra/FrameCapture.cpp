/*
 * Reads presented frames back as images and passes them to a writer queue that saves them as PNG
 * files. All state sits in s_Capture, which KavraStartFrameCapture resets at the start of a run.
 * For each presented frame KavraFrameCaptureWanted counts it and notes whether the periodic turn,
 * a waiting named request or both apply; KavraCaptureFrame then uses up that note, so the two
 * calls belong together in that order. KavraFinishFrameCapture stops the writer before it prints
 * the totals.
 */
#include "Classes/Kavra/FrameCapture.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Platform/Host/HostLog.h"
#include "Platform/Host/HostOptions.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotWriterQueue.h"

namespace
{
struct CaptureState
{
    bool requested = false;
    bool active = false;
    int every = 1;
    int presented = 0;
    int captured = 0;
    bool metalNoted = false;
    std::string folder;
    // The folder option of the run (the event script's named captures open it on their first use).
    std::string folderOption;
    bool folderRefused = false;
    // The event script's capture lines not yet served, oldest first, and what they came to.
    std::deque<std::string> named;
    // Counts requests, not files: it also rises when the folder was refused, so the closing line
    // can show more asked than written.
    int namedAsked = 0;
    int namedWritten = 0;
    // What the frame KavraFrameCaptureWanted answered for is captured as.
    bool wantPeriodic = false;
    bool wantNamed = false;
    // One writer thread for the run, its images handed back for the next captures.
    std::unique_ptr<ScreenshotWriterQueue> writer;
};
CaptureState s_Capture;

// Makes the capture folder and the writer; one error line and false when the folder cannot be written.
bool OpenCaptureFolder()
{
    // The first success and the first refusal are both remembered, so later named requests neither
    // make a second writer nor repeat the error line.
    if (s_Capture.active)
        return true;
    if (s_Capture.folderRefused)
        return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(s_Capture.folderOption, error);
    if (!error)
        std::filesystem::create_directories(folder, error);
    s_Capture.folder = folder.lexically_normal().string();
    // An option of "shots/" under /home/run becomes "/home/run/shots", so joining a file name adds
    // exactly one slash. The size test keeps the root folder "/" from becoming empty.
    while (s_Capture.folder.size() > 1 && s_Capture.folder.back() == '/')
        s_Capture.folder.pop_back();
    // An existing folder makes create_directories succeed even when it is read-only, so write
    // access is tested separately.
    if (error || ::access(s_Capture.folder.c_str(), W_OK) != 0)
    {
        HostLog("kavra-player: cannot write captures to %s: %s; the run goes on without capture",
                s_Capture.folder.c_str(), error ? error.message().c_str() : "not writable");
        s_Capture.folderRefused = true;
        return false;
    }
    s_Capture.writer = std::make_unique<ScreenshotWriterQueue>();
    s_Capture.active = true;
    return true;
}

// Reads the frame into an image of the writer and hands it over as that file of the folder.
bool CaptureFrameAs(int width, int height, FrameReadFunction read, const std::string& fileName)
{
    ScreenshotImage* image = s_Capture.writer->AcquireImage(width, height);
    const bool readBack = image != nullptr && (read != nullptr ? read(width, height, image->GetPixels())
                                                               : GetGfxDevice().CaptureScreenshot(
                                                                     0, 0, width, height, image->GetPixels()));
    if (!readBack)
    {
        s_Capture.writer->Recycle(image);
        HostLog("kavra-player: frame %d could not be read back", s_Capture.presented);
        return false;
    }
    // The image passes to the writer here and must not be touched afterwards; on a failed read it
    // went back through Recycle instead.
    s_Capture.writer->Submit(image, (s_Capture.folder + "/" + fileName).c_str());
    ++s_Capture.captured;
    return true;
}
} // namespace

void KavraStartFrameCapture(const HostOptions& options)
{
    s_Capture = CaptureState();
    s_Capture.requested = options.capture;
    s_Capture.folderOption = options.captureDir;
    if (!options.capture)
        return;
    // An interval of 0 or less becomes 1, which also keeps the modulo in KavraFrameCaptureWanted
    // from dividing by zero.
    s_Capture.every = options.captureEvery > 0 ? options.captureEvery : 1;
    OpenCaptureFolder();
}

void KavraRequestNamedCapture(const std::string& name)
{
    ++s_Capture.namedAsked;
    if (OpenCaptureFolder())
        s_Capture.named.push_back(name);
}

const char* const kMetalLayerCaptureNote =
    "kavra-player: captures of the Metal layer show the clear colour only: it does not rasterise";

void KavraNoteMetalLayerCapture()
{
    if (!s_Capture.active || s_Capture.metalNoted)
        return;
    s_Capture.metalNoted = true;
    PrintfConsole("%s\n", kMetalLayerCaptureNote);
}

bool KavraFrameCaptureWanted()
{
    s_Capture.wantPeriodic = false;
    s_Capture.wantNamed = false;
    if (!s_Capture.active)
        return false;
    ++s_Capture.presented;
    // With every = 3, frames 3, 6 and 9 are taken, the first as frame_000003.png. Frames are
    // counted only while capture is active, so a folder opened late by a named request starts the
    // count there.
    s_Capture.wantPeriodic = s_Capture.requested && s_Capture.presented % s_Capture.every == 0;
    s_Capture.wantNamed = !s_Capture.named.empty();
    return s_Capture.wantPeriodic || s_Capture.wantNamed;
}

void KavraCaptureFrame(int width, int height, FrameReadFunction read)
{
    const bool periodic = s_Capture.wantPeriodic;
    const bool named = s_Capture.wantNamed;
    // Both flags are cleared before the early return, so one answer of KavraFrameCaptureWanted
    // serves one call at most. A named request skipped by that return stays queued for a later
    // frame.
    s_Capture.wantPeriodic = false;
    s_Capture.wantNamed = false;
    if (!s_Capture.active || width <= 0 || height <= 0 || !IsGfxDevicePresent())
        return;
    if (periodic)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06d.png", s_Capture.presented);
        CaptureFrameAs(width, height, read, name);
    }
    // A capture line takes one frame: the frame is read again for it, as the periodic image went to the
    // writer.
    if (named && !s_Capture.named.empty())
    {
        const std::string name = s_Capture.named.front();
        // The request leaves the queue before the read, so a failed read is not tried again and
        // shows only as a gap between asked and written.
        s_Capture.named.pop_front();
        if (CaptureFrameAs(width, height, read, name + ".png"))
            ++s_Capture.namedWritten;
    }
}

void KavraFinishFrameCapture(bool nullDevice)
{
    const bool named = s_Capture.namedAsked > 0;
    if (!s_Capture.requested && !named)
        return;
    if (s_Capture.writer != nullptr)
        s_Capture.writer->Stop();
    // The writer is stopped and destroyed before the totals are printed.
    s_Capture.writer.reset();
    WaitForScreenshotWriter();
    if (nullDevice)
        PrintfConsole("kavra-player: no captures: the null device has no pixels\n");
    else if (s_Capture.active)
        PrintfConsole("kavra-player: %d capture%s in %s\n", s_Capture.captured, s_Capture.captured == 1 ? "" : "s",
                s_Capture.folder.c_str());
    if (named)
        PrintfConsole("kavra-player: script captures: %d asked, %d written\n", s_Capture.namedAsked,
                      nullDevice ? 0 : s_Capture.namedWritten);
    // Clearing these makes a second call return without printing. The captured count and the
    // folder stay, so their getters still answer after the run.
    s_Capture.active = false;
    s_Capture.requested = false;
    s_Capture.named.clear();
    s_Capture.namedAsked = 0;
}

void KavraFlushFrameCapture()
{
    if (s_Capture.writer != nullptr)
        s_Capture.writer->Flush();
}

int KavraCapturedFrameCount()
{
    return s_Capture.captured;
}

const std::string& KavraCaptureFolder()
{
    return s_Capture.folder;
}
