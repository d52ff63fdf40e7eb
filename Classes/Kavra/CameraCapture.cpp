/*
 * Runs a camera as a controller made of an input, an output and a session, and gives it to the
 * engine as plain functions that take the controller as void*. Init builds the chain but leaves it
 * idle; start runs the session, whose output calls the controller back with a frame. The callback
 * makes the frame the current texture, stores its size and notifies the engine. The size, readback
 * and flip functions read what the latest frame left behind. Stop takes the chain apart and frees
 * the controller, so its handle must not be used afterwards.
 */
#include "Classes/Kavra/CameraCapture.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/Application.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/iOS/WebCamFrames.h"

namespace
{
struct PresetRow
{
    CaptureSessionPreset preset;
    int width;
};

// In table order; taken once, on first use.
const PresetRow* PresetTable()
{
    // Ascending widths matter, since pickPresetFromWidth keeps the earlier row on a tie: 496 is
    // 144 away from both 352 and 640 and gets 352. The loop there counts four rows.
    static const PresetRow kTable[4] = {{CaptureSessionPreset::k352x288, 352},
                                        {CaptureSessionPreset::k640x480, 640},
                                        {CaptureSessionPreset::k1280x720, 1280},
                                        {CaptureSessionPreset::k1920x1080, 1920}};
    return kTable;
}

// Unchecked cast: the handle must come from KavraCameraCaptureInit and not have been stopped yet.
CameraCaptureController* Controller(void* controller)
{
    return static_cast<CameraCaptureController*>(controller);
}
} // namespace

CameraCaptureController::~CameraCaptureController()
{
    // The output is shared and holds a plain pointer to this controller, so the pointer is taken
    // back in case the output lives longer. After stop() the output is already null and the
    // sampling record already cleared.
    if (_captureOutput != nullptr)
        _captureOutput->setSampleBufferDelegate(nullptr);
    StopVideoSampling(&_cmVideoSampling);
}

bool CameraCaptureController::initCapture(const std::shared_ptr<CaptureDevice>& device, int width, int height,
                                          float fps)
{
    if (KavraCaptureAuthorizationStatus(1) == 2)
        return false;
    _captureDevice = device;
    _captureInput = CaptureDeviceInput::WithDevice(device);
    _captureOutput = std::make_shared<CaptureVideoDataOutput>();
    // A failed init leaves the members set so far in place; the caller deletes the controller.
    if (_captureInput == nullptr || _captureOutput == nullptr)
        return false;
    _captureOutput->alwaysDiscardsLateVideoFrames = true;
    // A rate of 0 or less (or not a number) has no frame duration: the device keeps its own.
    const bool hasRate = fps > 0.0f;
    // Device settings may be changed only under this lock; when it is refused, the device's rate
    // stays and init goes on.
    if (hasRate && _captureDevice->lockForConfiguration())
    {
        if (const CaptureFrameRateRange* range = pickFrameRateRange(fps))
        {
            if (_captureDevice->answersActiveVideoFrameDurations)
            {
                // The picked range's own limits are set, not a duration computed from fps.
                _captureDevice->activeVideoMinFrameDuration = range->minFrameDuration;
                _captureDevice->activeVideoMaxFrameDuration = range->maxFrameDuration;
            }
        }
        else
        {
            // Without a range the output is limited instead: 29.97 becomes 29 and so 1/29 s, while
            // 0.5 becomes 0 and sets nothing. The clamp comes before the cast because converting a
            // float outside the int range is undefined.
            const int32_t timescale = fps >= float(INT32_MAX) ? INT32_MAX : int32_t(fps);
            if (timescale > 0)
                _captureOutput->minFrameDuration = CMTimeMake(1, timescale);
        }
        _captureDevice->unlockForConfiguration();
    }
    _captureOutput->setSampleBufferDelegate(this);
    // The texture uploads and KavraCameraCaptureReadToMemory count on four bytes per pixel in BGRA
    // order.
    _captureOutput->pixelFormat = kCVPixelFormatType_32BGRA;
    _captureSession = CaptureSession::Make();
    _captureSession->addInput(_captureInput);
    _captureSession->addOutput(_captureOutput);
    // The session must exist and have its input by now, since pickPresetFromWidth asks it which
    // presets it can take.
    _captureSession->setSessionPreset(pickPresetFromWidth(width, height));
    // Done after the failing exits, so a controller that fails init has an empty sampling record.
    StartVideoSampling(&_cmVideoSampling);
    _width = _height = 0;
    return true;
}

void CameraCaptureController::start()
{
    if (_captureSession != nullptr)
        _captureSession->startRunning();
}

// The session keeps its input and output, so start() can resume it.
void CameraCaptureController::pause()
{
    if (_captureSession != nullptr)
        _captureSession->stopRunning();
}

void CameraCaptureController::stop()
{
    if (_captureSession != nullptr)
    {
        _captureSession->stopRunning();
        _captureSession->removeInput(_captureInput);
        _captureSession->removeOutput(_captureOutput);
    }
    if (_captureOutput != nullptr)
        _captureOutput->setSampleBufferDelegate(nullptr);
    _captureDevice = nullptr;
    _captureInput = nullptr;
    _captureOutput = nullptr;
    _captureSession = nullptr;
    // Comes after the delegate is cleared, so no frame can arrive for a record without a cache.
    StopVideoSampling(&_cmVideoSampling);
}

CaptureSessionPreset CameraCaptureController::pickPresetFromWidth(int width, int height)
{
    (void)height;
    const PresetRow* best = nullptr;
    // Far enough from the table for its first acceptable row to win at any width of 0 or more. A
    // width of 1000 is then 648, 360, 280 and 920 away from the rows and picks 1280. The 64-bit
    // differences cannot overflow for any int.
    int64_t bestWidth = -10000;
    const PresetRow* table = PresetTable();
    for (int i = 0; i < 4; ++i)
        if (std::llabs(int64_t(width) - table[i].width) < std::llabs(int64_t(width) - bestWidth) &&
            _captureSession != nullptr && _captureSession->canSetSessionPreset(table[i].preset))
        {
            best = &table[i];
            bestWidth = table[i].width;
        }
    if (best != nullptr)
        return best->preset;
    ErrorString("Cannot pick capture preset");
    return CaptureSessionPreset::kHigh;
}

const CaptureFrameRateRange* CameraCaptureController::pickFrameRateRange(float fps)
{
    if (_captureDevice == nullptr || !_captureDevice->answersActiveFormat || !_captureDevice->hasActiveFormat)
        return nullptr;
    const std::vector<CaptureFrameRateRange>& ranges = _captureDevice->activeFormat.videoSupportedFrameRateRanges;
    const CaptureFrameRateRange* best = nullptr;
    double bestDistance = HUGE_VAL;
    for (const CaptureFrameRateRange& range : ranges)
    {
        // The nearest rate the range offers: 60 against 1 to 30 gives 30, a distance of 30, while
        // 24 lies inside and gives 0. The returned pointer leads into the device's active format
        // and is good only while that list is unchanged.
        const double rate = std::fmin(std::fmax(double(fps), range.minFrameRate), range.maxFrameRate);
        const double distance = std::fabs(double(fps) - rate);
        if (distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    if (ranges.empty())
        ErrorString("Cannot pick frame rate range");
    return best;
}

void CameraCaptureController::captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output,
                                                                 const CMSampleBuffer& sample)
{
    (void)output;
    int width = 0;
    int height = 0;
    const uintptr_t texture = SampleVideoFrame(&_cmVideoSampling, &sample, &width, &height);
    // Stored before the engine is notified, so a size query or readback made from that call
    // already matches the new frame.
    _width = uint64_t(width);
    _height = uint64_t(height);
    WebCamFrameArrived(texture, _userData);
}

void KavraEnumerateVideoCaptureDevices(void* user, void (*callback)(void* user, const char* name, int frontFacing))
{
    if (callback == nullptr)
        return;
    // The callback may not change the list: walk a copy.
    const std::vector<std::shared_ptr<CaptureDevice>> devices = CaptureDevicesWithMediaTypeVideo();
    for (const std::shared_ptr<CaptureDevice>& device : devices)
        callback(user, device->localizedName.c_str(), device->position == CaptureDevicePosition::kFront ? 1 : 0);
}

void* KavraCameraCaptureInit(int device, int width, int height, int fps, WebCamFrameRecord* record)
{
    const std::vector<std::shared_ptr<CaptureDevice>>& devices = CaptureDevicesWithMediaTypeVideo();
    // The negative test must come first, as the cast would turn -1 into a huge index.
    if (device < 0 || size_t(device) >= devices.size())
        return nullptr;
    CameraCaptureController* controller = new CameraCaptureController();
    if (!controller->initCapture(devices[size_t(device)], width, height, float(fps)))
    {
        delete controller;
        return nullptr;
    }
    // Frames need start(), which needs the returned handle, so the record is in place before the
    // first one.
    controller->_userData = record;
    return controller;
}

void KavraCameraCaptureStart(void* controller)
{
    Controller(controller)->start();
}

void KavraCameraCapturePause(void* controller)
{
    Controller(controller)->pause();
}

void KavraCameraCaptureStop(void* controller)
{
    Controller(controller)->stop();
    delete Controller(controller);
}

void KavraCameraCaptureTextureSize(void* controller, int* width, int* height)
{
    *width = int(Controller(controller)->_width);
    *height = int(Controller(controller)->_height);
}

void KavraCameraCaptureReadToMemory(void* controller, void* destination, int width, int height)
{
    CameraCaptureController* capture = Controller(controller);
    // Negative sizes are refused before the conversion to unsigned. Before the first frame the
    // stored size is 0 x 0, so only that size passes.
    if (!(width >= 0 && height >= 0 && uint64_t(width) == capture->_width && uint64_t(height) == capture->_height))
        HandleAssertionFailure("KavraCameraCaptureReadToMemory", __FILE__, __LINE__,
                               "w == controller->_width && h == controller->_height");
    CVPixelBuffer* image = CVPixelBufferFromObject(capture->_cmVideoSampling.cvImageBuffer);
    if (width == 0 || height == 0 || image == nullptr)
        return;
    // Out of the locked buffer first, then row by row bottom-up without the padding.
    CVPixelBufferLockBaseAddress(image);
    const size_t bytesPerRow = CVPixelBufferGetBytesPerRow(image);
    // Holds whole rows with their padding, so the buffer stays locked for one memcpy only.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size_t(height) * bytesPerRow));
    if (copy == nullptr)
    {
        CVPixelBufferUnlockBaseAddress(image);
        return;
    }
    std::memcpy(copy, CVPixelBufferGetBaseAddress(image), size_t(height) * bytesPerRow);
    CVPixelBufferUnlockBaseAddress(image);
    const size_t row = size_t(width) * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    // With a height of 3, output rows 0, 1 and 2 come from rows 2, 1 and 0. At a width of 100 and
    // 448 bytes per row, 400 are copied and the last 48 skipped. The destination must hold height
    // * width * 4 bytes.
    for (int i = 0; i < height; ++i)
        std::memcpy(out + size_t(i) * row, copy + size_t(height - 1 - i) * bytesPerRow, row);
    std::free(copy);
}

int KavraCameraCaptureVideoRotationDeg(void* controller)
{
    // Without a device the camera counts as not front-facing. Facing matters for orientations 3
    // and 4 only, where a front camera swaps the two answers.
    const std::shared_ptr<CaptureDevice>& device = Controller(controller)->_captureDevice;
    const bool front = device != nullptr && device->position == CaptureDevicePosition::kFront;
    switch (KavraCurrentOrientation())
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        HandleAssertionFailure("KavraCameraCaptureVideoRotationDeg", __FILE__, __LINE__,
                               "false && \"bad orientation returned from KavraCurrentOrientation()\"");
    }
}

bool KavraCameraCaptureIsFlipped(void* controller)
{
    void* texture = Controller(controller)->_cmVideoSampling.cvTextureCacheTexture;
    return texture != nullptr && CacheTextureIsFlipped(texture);
}

// The last two entries answer for the display side and take no controller.
void KavraInstallWebCamCapture()
{
    WebCamCaptureFunctions functions;
    functions.enumerateDevices = &KavraEnumerateVideoCaptureDevices;
    functions.init = &KavraCameraCaptureInit;
    functions.start = &KavraCameraCaptureStart;
    functions.pause = &KavraCameraCapturePause;
    functions.stop = &KavraCameraCaptureStop;
    functions.textureSize = &KavraCameraCaptureTextureSize;
    functions.readToMemory = &KavraCameraCaptureReadToMemory;
    functions.videoRotationDegrees = &KavraCameraCaptureVideoRotationDeg;
    functions.isFlipped = &KavraCameraCaptureIsFlipped;
    functions.canUseVideoTextureCache = &KavraCanUseCVTextureCache;
    functions.selectedRenderingAPI = &KavraSelectedRenderingAPI;
    SetWebCamCaptureFunctions(&functions);
}

void KavraRemoveWebCamCapture()
{
    SetWebCamCaptureFunctions(nullptr);
}
