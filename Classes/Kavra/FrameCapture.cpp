#include "Classes/Kavra/FrameCapture.h"

#include <unistd.h>

#include <cstdio>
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
    // One writer thread for the run, its images handed back for the next captures.
    std::unique_ptr<ScreenshotWriterQueue> writer;
};
CaptureState s_Capture;
} // namespace

void KavraStartFrameCapture(const HostOptions& options)
{
    s_Capture = CaptureState();
    s_Capture.requested = options.capture;
    if (!options.capture)
        return;
    s_Capture.every = options.captureEvery > 0 ? options.captureEvery : 1;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(options.captureDir, error);
    if (!error)
        std::filesystem::create_directories(folder, error);
    s_Capture.folder = folder.lexically_normal().string();
    while (s_Capture.folder.size() > 1 && s_Capture.folder.back() == '/')
        s_Capture.folder.pop_back();
    if (error || ::access(s_Capture.folder.c_str(), W_OK) != 0)
    {
        HostLog("kavra-player: cannot write captures to %s: %s; the run goes on without capture",
                s_Capture.folder.c_str(), error ? error.message().c_str() : "not writable");
        return;
    }
    s_Capture.writer = std::make_unique<ScreenshotWriterQueue>();
    s_Capture.active = true;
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
    if (!s_Capture.active)
        return false;
    ++s_Capture.presented;
    return s_Capture.presented % s_Capture.every == 0;
}

void KavraCaptureFrame(int width, int height, FrameReadFunction read)
{
    if (!s_Capture.active || width <= 0 || height <= 0 || !IsGfxDevicePresent())
        return;
    ScreenshotImage* image = s_Capture.writer->AcquireImage(width, height);
    const bool readBack = image != nullptr && (read != nullptr ? read(width, height, image->GetPixels())
                                                               : GetGfxDevice().CaptureScreenshot(
                                                                     0, 0, width, height, image->GetPixels()));
    if (!readBack)
    {
        s_Capture.writer->Recycle(image);
        HostLog("kavra-player: frame %d could not be read back", s_Capture.presented);
        return;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06d.png", s_Capture.presented);
    s_Capture.writer->Submit(image, (s_Capture.folder + "/" + name).c_str());
    ++s_Capture.captured;
}

void KavraFinishFrameCapture(bool nullDevice)
{
    if (!s_Capture.requested)
        return;
    if (s_Capture.writer != nullptr)
        s_Capture.writer->Stop();
    s_Capture.writer.reset();
    WaitForScreenshotWriter();
    if (nullDevice)
        PrintfConsole("kavra-player: no captures: the null device has no pixels\n");
    else if (s_Capture.active)
        PrintfConsole("kavra-player: %d capture%s in %s\n", s_Capture.captured, s_Capture.captured == 1 ? "" : "s",
                s_Capture.folder.c_str());
    s_Capture.active = false;
    s_Capture.requested = false;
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
