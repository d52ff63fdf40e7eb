#pragma once

// Camera capture in place of the phone's: the video capture devices, their active formats with the
// frame-rate ranges they offer and the session presets they can take, the authorisation to use them,
// and capture sessions with one device input and one video-data output whose delegate receives padded
// BGRA pixel buffers (PixelBuffer.h) while the session runs.
//
// The devices come from the run's options (--camera): by default a back camera "Back Camera" (ranges
// [2, 30] and [2, 60], all four presets) and a front camera "Front Camera" (range [2, 30], presets up to
// 1280 x 720); "none" gives no device. Tests may change a device's fields. The frames are a synthetic
// picture of our own (SyntheticCameraPixel), or with --camera DIR the PNG files of that folder in name
// order, cycled.
//
// A running session makes frames on the main run loop at its frame rate in host time (turns of 1/60 s):
// frame k is due at k frame durations after the session's first turn; a frame made in one turn reaches
// the delegate in the next. At most one frame waits: when several fall due in one turn only the newest is
// made (the others are late and dropped). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/PixelBuffer.h"

struct HostOptions;

// A time as value / timescale seconds; a timescale of 0 or less is no time.
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
};
CMTime CMTimeMake(int64_t value, int32_t timescale);
inline bool CMTimeIsValid(CMTime time)
{
    return time.timescale > 0 && time.value > 0;
}

// The rates a format can run at [frames per second]; the durations are their reciprocals (the minimum
// duration belongs to the maximum rate).
struct CaptureFrameRateRange
{
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    CMTime minFrameDuration;
    CMTime maxFrameDuration;
};
// [Limit: 1 <= minRate <= maxRate <= 240, whole numbers]
CaptureFrameRateRange MakeCaptureFrameRateRange(int minRate, int maxRate);

struct CaptureDeviceFormat
{
    std::vector<CaptureFrameRateRange> videoSupportedFrameRateRanges;
};

enum class CaptureSessionPreset
{
    k352x288,
    k640x480,
    k1280x720,
    k1920x1080,
    kHigh, // the largest the device can take
};
int CaptureSessionPresetWidth(CaptureSessionPreset preset);
int CaptureSessionPresetHeight(CaptureSessionPreset preset);

enum class CaptureDevicePosition
{
    kUnspecified,
    kBack,
    kFront,
};

// The platform's authorisation states for a media type.
enum class CaptureAuthorizationStatus
{
    kNotDetermined = 0,
    kRestricted = 1,
    kDenied = 2,
    kAuthorized = 3,
};
// Video: from the run's --camera-access (granted without a configuration); audio: always authorised.
CaptureAuthorizationStatus CaptureAuthorizationStatusForVideo();
CaptureAuthorizationStatus CaptureAuthorizationStatusForAudio();
void SetCaptureAuthorizationStatusForVideo(CaptureAuthorizationStatus status);

class CaptureDevice
{
public:
    std::string localizedName;
    CaptureDevicePosition position = CaptureDevicePosition::kUnspecified;
    // Whether the device answers activeFormat (false: a system without the property), and the format.
    bool answersActiveFormat = true;
    bool hasActiveFormat = true;
    CaptureDeviceFormat activeFormat;
    // Whether the device answers the active frame durations; the durations set (none until then).
    bool answersActiveVideoFrameDurations = true;
    CMTime activeVideoMinFrameDuration;
    CMTime activeVideoMaxFrameDuration;
    // The presets the device can take, kHigh aside (which every device takes).
    std::vector<CaptureSessionPreset> presets;
    // A device another application holds gives no input; one that refuses the lock cannot be configured.
    bool busy = false;
    bool refusesConfigurationLock = false;

    bool lockForConfiguration();
    void unlockForConfiguration();
    bool IsLockedForConfiguration() const { return m_Locked; }
    bool CanTakePreset(CaptureSessionPreset preset) const;
    // The preset kHigh stands for on this device.
    CaptureSessionPreset HighestPreset() const;

private:
    bool m_Locked = false;
};

// The devices of the run, in the system's order (back first). The list is the host's own: tests may
// change its devices or replace it.
std::vector<std::shared_ptr<CaptureDevice>>& CaptureDevicesWithMediaTypeVideo();
// From the options: the devices, the authorisation and the frame source. False with "--camera DIR: ..."
// for a folder that cannot be read.
bool ConfigureCaptureDevices(const HostOptions& options, std::string& error);
// The two default devices, granted access, the synthetic picture; no running session is kept.
void ResetCaptureDevices();

class CaptureDeviceInput
{
public:
    // Null when the device is null or busy.
    static std::shared_ptr<CaptureDeviceInput> WithDevice(const std::shared_ptr<CaptureDevice>& device);
    const std::shared_ptr<CaptureDevice>& device() const { return m_Device; }

private:
    std::shared_ptr<CaptureDevice> m_Device;
};

class CaptureVideoDataOutput;

class CaptureVideoDataOutputSampleBufferDelegate
{
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
    // The sample's image is valid during the call; retain it to keep it.
    virtual void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output, const CMSampleBuffer& sample) = 0;
};

// The pixel format code of 32-bit BGRA ('BGRA').
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241u;

class CaptureVideoDataOutput
{
public:
    bool alwaysDiscardsLateVideoFrames = false;
    // The longest rate the output delivers at, as a duration (none: the device's).
    CMTime minFrameDuration;
    // The pixel format of the video settings (BGRA is the only one this host makes; 0: BGRA as well).
    uint32_t pixelFormat = 0;
    // Not owned; delivered on the main queue (the only queue of this host). Null stops the delivery.
    void setSampleBufferDelegate(CaptureVideoDataOutputSampleBufferDelegate* delegate) { m_Delegate = delegate; }
    CaptureVideoDataOutputSampleBufferDelegate* sampleBufferDelegate() const { return m_Delegate; }

private:
    CaptureVideoDataOutputSampleBufferDelegate* m_Delegate = nullptr;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession>
{
public:
    static std::shared_ptr<CaptureSession> Make();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // One input and one output; false for a second one or null.
    bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool addOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    const std::shared_ptr<CaptureDeviceInput>& input() const { return m_Input; }
    const std::shared_ptr<CaptureVideoDataOutput>& output() const { return m_Output; }
    // Whether the input's device can take the preset (kHigh: always; without an input only kHigh).
    bool canSetSessionPreset(CaptureSessionPreset preset) const;
    // False (and unchanged) for a preset that cannot be set. kHigh until set.
    bool setSessionPreset(CaptureSessionPreset preset);
    CaptureSessionPreset sessionPreset() const { return m_Preset; }

    // Starting queues the session's turn on the main run loop; stopping drops the frame that waits.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_Running; }

    // The size of the frames made, by the preset and the device.
    int FrameWidth() const;
    int FrameHeight() const;
    // The frame duration: the device's active minimum, else the output's minimum, else 1/30 s.
    CMTime FrameDuration() const;
    // One turn of the run loop (the session's own block calls it; tests may call it directly with
    // increasing turns): hands the waiting frame to the delegate, then makes the frame due by this turn.
    void Turn(int64_t turn);
    // Hands a frame to the delegate at once (the event script's camera-frame). False, with the reason,
    // when the session does not run or the image is not of the frame size.
    bool DeliverNow(CVPixelBuffer* image, std::string& reason);

    bool HasWaitingFrame() const { return m_Waiting != nullptr; }
    uint64_t FramesMade() const { return m_Made; }
    uint64_t FramesDropped() const { return m_Dropped; }
    uint64_t FramesDelivered() const { return m_Delivered; }

private:
    CaptureSession() = default;
    // The preset the frames are made at (kHigh resolved for the device).
    CaptureSessionPreset FramePreset() const;
    void Deliver(CVPixelBuffer* image);
    void QueueTurn();

    std::shared_ptr<CaptureDeviceInput> m_Input;
    std::shared_ptr<CaptureVideoDataOutput> m_Output;
    CaptureSessionPreset m_Preset = CaptureSessionPreset::kHigh;
    bool m_Running = false;
    // Bumped by every start and stop: a queued turn of an earlier run ends there.
    uint64_t m_Generation = 0;
    int64_t m_FirstTurn = -1;
    uint64_t m_NextFrame = 0;
    // The frames of earlier runs: the picture's frame numbers go on after a pause.
    uint64_t m_FrameBase = 0;
    CVPixelBuffer* m_Waiting = nullptr;
    uint64_t m_Made = 0;
    uint64_t m_Dropped = 0;
    uint64_t m_Delivered = 0;
};

// The synthetic picture's pixel (B, G, R, A) at (x, y) of frame number frame, for a width x height frame,
// row 0 at the top: eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue, black);
// over them a top row of 16-pixel blocks holding the frame number in binary (lowest bit first, white 1,
// black 0), and a grey 16 x 16 square moving one block per frame along the rows of blocks below it.
struct CameraPixel
{
    uint8_t b, g, r, a;
};
CameraPixel SyntheticCameraPixel(int width, int height, uint64_t frame, int x, int y);
constexpr int kSyntheticCameraBlock = 16;
void FillSyntheticCameraFrame(CVPixelBuffer* buffer, uint64_t frame);
// A PNG file as a pixel buffer of the given size: null with the reason for a file that cannot be read, is
// not a PNG, or has another size.
CVPixelBuffer* LoadCameraFramePNG(const std::string& file, int width, int height, std::string& reason);
// The event script's camera-frame: the file to every running session at once; reported on the host log.
void HostDeliverCameraFrame(const std::string& file);
