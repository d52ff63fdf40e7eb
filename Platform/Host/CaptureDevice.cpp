/*
 * Simulates cameras on the main queue: devices with presets and frame rates, and sessions that
 * make pictures in step with the run loop. startRunning queues a block that calls Turn and queues
 * itself again for the next loop turn. Turn hands the frame made earlier to the output's delegate,
 * then makes the next one when it is due, either drawn or loaded from the PNG list. A generation
 * counter, changed by each start and stop, cancels blocks left from an earlier run.
 * ConfigureCaptureDevices belongs before any session starts, because it resets the shared lists of
 * devices, pictures and running sessions.
 */
#include "Platform/Host/CaptureDevice.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Platform/Host/Application.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/HostOptions.h"

namespace
{
CaptureAuthorizationStatus s_VideoAuthorization = CaptureAuthorizationStatus::kAuthorized;
// The PNG files of --camera DIR in name order; empty: the synthetic picture.
std::vector<std::string> s_FrameFiles;
// Weak, so the list keeps no session alive; one destroyed while running leaves an expired entry
// that a later stopRunning sweeps out.
std::vector<std::weak_ptr<CaptureSession>> s_RunningSessions;

std::shared_ptr<CaptureDevice> MakeDevice(const char* name, CaptureDevicePosition position, bool fullHD)
{
    auto device = std::make_shared<CaptureDevice>();
    device->localizedName = name;
    device->position = position;
    device->activeFormat.videoSupportedFrameRateRanges.push_back(MakeCaptureFrameRateRange(2, 30));
    if (fullHD)
        device->activeFormat.videoSupportedFrameRateRanges.push_back(MakeCaptureFrameRateRange(2, 60));
    device->presets = {CaptureSessionPreset::k352x288, CaptureSessionPreset::k640x480,
                       CaptureSessionPreset::k1280x720};
    if (fullHD)
        device->presets.push_back(CaptureSessionPreset::k1920x1080);
    return device;
}

std::vector<std::shared_ptr<CaptureDevice>> DefaultDevices()
{
    return {MakeDevice("Back Camera", CaptureDevicePosition::kBack, true),
            MakeDevice("Front Camera", CaptureDevicePosition::kFront, false)};
}

bool IsPNGName(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

// The picture of the bars alone for one row (they do not change down the frame).
CameraPixel BarPixel(int width, int x)
{
    static const CameraPixel kBars[8] = {{255, 255, 255, 255}, {0, 255, 255, 255}, {255, 255, 0, 255},
                                         {0, 255, 0, 255},     {255, 0, 255, 255}, {0, 0, 255, 255},
                                         {255, 0, 0, 255},     {0, 0, 0, 255}};
    // With width 640 each bar is 80 wide: x 79 gives bar 0 and x 80 bar 1. The 64-bit product
    // cannot overflow for large x.
    const int bar = int(int64_t(x) * 8 / width);
    return kBars[std::min(bar, 7)];
}

constexpr CameraPixel kWhite{255, 255, 255, 255};
constexpr CameraPixel kBlack{0, 0, 0, 255};
constexpr CameraPixel kGrey{128, 128, 128, 255};

// The block the moving square is in for that frame (column, row of blocks).
void SquareBlock(int columns, int rows, uint64_t frame, int& column, int& row)
{
    // Row 0 is left to the frame number, so the square walks the other rows left to right and top
    // to bottom. With 10 columns and 5 rows there are 40 cells: frame 23 gives column 3, row 3,
    // and frame 40 starts again at column 0, row 1. Callers must have at least 2 rows, or the
    // modulo divides by zero.
    const uint64_t cells = uint64_t(columns) * uint64_t(rows - 1);
    const uint64_t index = frame % cells;
    column = int(index % uint64_t(columns));
    row = 1 + int(index / uint64_t(columns));
}
} // namespace

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale};
}

CaptureFrameRateRange MakeCaptureFrameRateRange(int minRate, int maxRate)
{
    CaptureFrameRateRange range;
    range.minFrameRate = minRate;
    range.maxFrameRate = maxRate;
    // The shortest duration comes from the highest rate: rates 2 to 30 give durations from 1/30 s
    // to 1/2 s.
    range.minFrameDuration = CMTimeMake(1, maxRate);
    range.maxFrameDuration = CMTimeMake(1, minRate);
    return range;
}

int CaptureSessionPresetWidth(CaptureSessionPreset preset)
{
    // Indexed by the enum's value, so this table and the one for heights must follow the enum's
    // order.
    static const int kWidths[] = {352, 640, 1280, 1920, 1920};
    return kWidths[int(preset)];
}

int CaptureSessionPresetHeight(CaptureSessionPreset preset)
{
    static const int kHeights[] = {288, 480, 720, 1080, 1080};
    return kHeights[int(preset)];
}

CaptureAuthorizationStatus CaptureAuthorizationStatusForVideo()
{
    return s_VideoAuthorization;
}

CaptureAuthorizationStatus CaptureAuthorizationStatusForAudio()
{
    return CaptureAuthorizationStatus::kAuthorized;
}

void SetCaptureAuthorizationStatusForVideo(CaptureAuthorizationStatus status)
{
    s_VideoAuthorization = status;
}

bool CaptureDevice::lockForConfiguration()
{
    if (refusesConfigurationLock || m_Locked)
        return false;
    m_Locked = true;
    return true;
}

void CaptureDevice::unlockForConfiguration()
{
    m_Locked = false;
}

bool CaptureDevice::CanTakePreset(CaptureSessionPreset preset) const
{
    return preset == CaptureSessionPreset::kHigh || std::find(presets.begin(), presets.end(), preset) != presets.end();
}

CaptureSessionPreset CaptureDevice::HighestPreset() const
{
    CaptureSessionPreset highest = CaptureSessionPreset::k352x288;
    // Relies on the enum's values rising with picture size; an empty list gives 352x288.
    for (CaptureSessionPreset preset : presets)
        if (preset != CaptureSessionPreset::kHigh && int(preset) > int(highest))
            highest = preset;
    return highest;
}

std::vector<std::shared_ptr<CaptureDevice>>& CaptureDevicesWithMediaTypeVideo()
{
    static std::vector<std::shared_ptr<CaptureDevice>> s_Devices = DefaultDevices();
    return s_Devices;
}

bool ConfigureCaptureDevices(const HostOptions& options, std::string& error)
{
    // Every call starts from the defaults, so nothing from an earlier configuration stays, even
    // when this one fails.
    ResetCaptureDevices();
    static const CaptureAuthorizationStatus kStatus[] = {
        CaptureAuthorizationStatus::kNotDetermined, CaptureAuthorizationStatus::kRestricted,
        CaptureAuthorizationStatus::kDenied, CaptureAuthorizationStatus::kAuthorized};
    s_VideoAuthorization = kStatus[int(options.cameraAccess)];
    if (options.camera == "none")
    {
        CaptureDevicesWithMediaTypeVideo().clear();
        return true;
    }
    if (options.camera.empty())
        return true;
    std::error_code fault;
    std::vector<std::string> files;
    for (std::filesystem::directory_iterator entry(options.camera, fault), end; !fault && entry != end;
         entry.increment(fault))
        if (entry->is_regular_file(fault) && IsPNGName(entry->path()))
            files.push_back(entry->path().string());
    if (fault)
    {
        error = "--camera " + options.camera + ": the folder cannot be read (" + fault.message() + ")";
        return false;
    }
    if (files.empty())
    {
        error = "--camera " + options.camera + ": the folder holds no PNG file";
        return false;
    }
    // Directory order is unspecified; sorting makes the same folder play in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    s_FrameFiles = std::move(files);
    return true;
}

void ResetCaptureDevices()
{
    CaptureDevicesWithMediaTypeVideo() = DefaultDevices();
    s_VideoAuthorization = CaptureAuthorizationStatus::kAuthorized;
    s_FrameFiles.clear();
    s_RunningSessions.clear();
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::WithDevice(const std::shared_ptr<CaptureDevice>& device)
{
    if (device == nullptr || device->busy)
        return nullptr;
    std::shared_ptr<CaptureDeviceInput> input(new CaptureDeviceInput());
    input->m_Device = device;
    return input;
}

std::shared_ptr<CaptureSession> CaptureSession::Make()
{
    // A session must be owned by a shared_ptr: Deliver calls shared_from_this, which throws
    // otherwise.
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::~CaptureSession()
{
    CVPixelBufferRelease(m_Waiting);
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    if (input == nullptr || m_Input != nullptr)
        return false;
    m_Input = input;
    return true;
}

bool CaptureSession::addOutput(const std::shared_ptr<CaptureVideoDataOutput>& output)
{
    if (output == nullptr || m_Output != nullptr)
        return false;
    m_Output = output;
    return true;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    if (input != nullptr && input == m_Input)
        m_Input = nullptr;
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output)
{
    if (output != nullptr && output == m_Output)
        m_Output = nullptr;
}

bool CaptureSession::canSetSessionPreset(CaptureSessionPreset preset) const
{
    if (preset == CaptureSessionPreset::kHigh)
        return true;
    // Without an input there is no device to ask, so a fixed preset can be set only after
    // addInput.
    return m_Input != nullptr && m_Input->device()->CanTakePreset(preset);
}

bool CaptureSession::setSessionPreset(CaptureSessionPreset preset)
{
    if (!canSetSessionPreset(preset))
        return false;
    m_Preset = preset;
    return true;
}

void CaptureSession::startRunning()
{
    if (m_Running)
        return;
    m_Running = true;
    ++m_Generation;
    m_FirstTurn = -1;
    // Numbering goes on across a restart: after frames 0 to 9 the base becomes 10, so the next run
    // begins with picture 10 instead of repeating picture 0. The -1 in m_FirstTurn lets the first
    // Turn set the new time origin.
    m_FrameBase += m_NextFrame;
    m_NextFrame = 0;
    s_RunningSessions.push_back(weak_from_this());
    QueueTurn();
}

void CaptureSession::stopRunning()
{
    if (!m_Running)
        return;
    m_Running = false;
    ++m_Generation;
    CVPixelBufferRelease(m_Waiting);
    m_Waiting = nullptr;
    s_RunningSessions.erase(std::remove_if(s_RunningSessions.begin(), s_RunningSessions.end(),
                                           [this](const std::weak_ptr<CaptureSession>& session)
                                           {
                                               std::shared_ptr<CaptureSession> alive = session.lock();
                                               return alive == nullptr || alive.get() == this;
                                           }),
                            s_RunningSessions.end());
}

CaptureSessionPreset CaptureSession::FramePreset() const
{
    // kHigh stands for the best the device has; without an input it stays as it is.
    return m_Preset == CaptureSessionPreset::kHigh && m_Input != nullptr ? m_Input->device()->HighestPreset()
                                                                         : m_Preset;
}

int CaptureSession::FrameWidth() const
{
    return CaptureSessionPresetWidth(FramePreset());
}

int CaptureSession::FrameHeight() const
{
    return CaptureSessionPresetHeight(FramePreset());
}

CMTime CaptureSession::FrameDuration() const
{
    if (m_Input != nullptr && CMTimeIsValid(m_Input->device()->activeVideoMinFrameDuration))
        return m_Input->device()->activeVideoMinFrameDuration;
    if (m_Output != nullptr && CMTimeIsValid(m_Output->minFrameDuration))
        return m_Output->minFrameDuration;
    return CMTimeMake(1, 30);
}

void CaptureSession::QueueTurn()
{
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    const uint64_t generation = m_Generation;
    // The weak pointer lets the session be destroyed while a block waits. The generation check
    // matters when a delegate stops and restarts the session inside one Turn: startRunning has
    // queued a new chain, so this one must end, or the session would turn twice per loop turn.
    MainQueueAsync(
        [weak, generation]
        {
            std::shared_ptr<CaptureSession> session = weak.lock();
            if (session == nullptr || session->m_Generation != generation || !session->m_Running)
                return;
            Application* application = Application::Shared();
            session->Turn(application != nullptr ? application->GetTurn() : 0);
            if (session->m_Generation == generation && session->m_Running)
                session->QueueTurn();
        });
}

void CaptureSession::Deliver(CVPixelBuffer* image)
{
    // The delegate may stop or drop the session, or replace the output.
    std::shared_ptr<CaptureSession> keep = shared_from_this();
    std::shared_ptr<CaptureVideoDataOutput> output = m_Output;
    CaptureVideoDataOutputSampleBufferDelegate* delegate = output != nullptr ? output->sampleBufferDelegate() : nullptr;
    // Without a delegate the frame is lost and not counted as delivered; the callers still release
    // the image.
    if (delegate == nullptr)
        return;
    ++m_Delivered;
    CMSampleBuffer sample{image};
    delegate->captureOutputDidOutputSampleBuffer(*output, sample);
}

void CaptureSession::Turn(int64_t turn)
{
    if (!m_Running)
        return;
    const uint64_t generation = m_Generation;
    if (m_Waiting != nullptr)
    {
        CVPixelBuffer* image = m_Waiting;
        // Cleared first: the delegate may call stopRunning, which releases m_Waiting, and the
        // frame would be released twice.
        m_Waiting = nullptr;
        Deliver(image);
        CVPixelBufferRelease(image);
        // The delegate stopped or restarted the session; the numbers below now belong to another
        // run.
        if (m_Generation != generation)
            return;
    }
    if (m_FirstTurn < 0)
        m_FirstTurn = turn;
    const CMTime duration = FrameDuration();
    if (turn < m_FirstTurn)
        return;
    // Frame k is due at turn first + k * duration * 60.
    const uint64_t elapsed = uint64_t(turn - m_FirstTurn);
    // At 1/30 s and 60 turns per second a frame is due every second turn: 5 turns after the first,
    // 5 * 30 / (1 * 60) gives frame 2. The count starts from the origin at each turn, so rounding
    // errors do not add up.
    const uint64_t latest = elapsed * uint64_t(duration.timescale) / (uint64_t(duration.value) * 60u);
    if (latest < m_NextFrame)
        return;
    // Only the newest due frame is made. With duration 1/120 s, one turn after frame 0 latest is 2
    // while frame 1 is expected, so frame 1 counts as dropped.
    m_Dropped += latest - m_NextFrame;
    const uint64_t number = m_FrameBase + latest;
    m_NextFrame = latest + 1;
    CVPixelBuffer* image = nullptr;
    if (s_FrameFiles.empty())
    {
        image = CVPixelBufferCreate(FrameWidth(), FrameHeight());
        FillSyntheticCameraFrame(image, number);
    }
    else
    {
        const std::string& file = s_FrameFiles[number % s_FrameFiles.size()];
        std::string reason;
        image = LoadCameraFramePNG(file, FrameWidth(), FrameHeight(), reason);
        if (image == nullptr)
            HostLog("camera frame %s: %s", file.c_str(), reason.c_str());
    }
    if (image == nullptr)
    {
        // m_NextFrame has already moved on, so a picture that failed is not tried again.
        ++m_Dropped;
        return;
    }
    ++m_Made;
    // Delivered at the next turn, so a scheduled frame reaches the delegate one turn after it was
    // made.
    m_Waiting = image;
}

// Bypasses the schedule: no wait for a turn, no frame number used, and m_Waiting is left alone.
// The caller keeps ownership of the image.
bool CaptureSession::DeliverNow(CVPixelBuffer* image, std::string& reason)
{
    if (!m_Running)
        return reason = "the session does not run", false;
    if (image == nullptr || image->width != FrameWidth() || image->height != FrameHeight())
    {
        reason = "the session takes frames of " + std::to_string(FrameWidth()) + "x" +
                 std::to_string(FrameHeight());
        return false;
    }
    ++m_Made;
    Deliver(image);
    return true;
}

CameraPixel SyntheticCameraPixel(int width, int height, uint64_t frame, int x, int y)
{
    // Only whole blocks count; the strip left over at the right or bottom edge shows the bars.
    const int columns = std::max(1, width / kSyntheticCameraBlock);
    const int rows = std::max(1, height / kSyntheticCameraBlock);
    const int column = x / kSyntheticCameraBlock;
    const int row = y / kSyntheticCameraBlock;
    if (column < columns && row < rows)
    {
        // The top row shows the frame number in binary, lowest bit at the left: frame 5 has
        // columns 0 and 2 white. Shifting by 64 or more is undefined, hence the column limit.
        if (row == 0)
            return column < 64 && ((frame >> column) & 1u) != 0 ? kWhite : kBlack;
        int squareColumn = 0;
        int squareRow = 0;
        SquareBlock(columns, rows, frame, squareColumn, squareRow);
        if (column == squareColumn && row == squareRow)
            return kGrey;
    }
    return BarPixel(width, x);
}

// Must give the same pixels as SyntheticCameraPixel, but writes whole rows and blocks; a change to
// one needs the same change in the other.
void FillSyntheticCameraFrame(CVPixelBuffer* buffer, uint64_t frame)
{
    if (buffer == nullptr)
        return;
    const int width = buffer->width;
    const int height = buffer->height;
    auto put = [buffer](int x, int y, CameraPixel pixel)
    { std::memcpy(buffer->bytes + size_t(y) * buffer->bytesPerRow + size_t(x) * 4, &pixel, 4); };
    // The bars in every row, then the blocks over them, as SyntheticCameraPixel draws them.
    for (int x = 0; x < width; ++x)
        put(x, 0, BarPixel(width, x));
    for (int y = 1; y < height; ++y)
        std::memcpy(buffer->bytes + size_t(y) * buffer->bytesPerRow, buffer->bytes, size_t(width) * 4);
    const int columns = std::max(1, width / kSyntheticCameraBlock);
    const int rows = std::max(1, height / kSyntheticCameraBlock);
    // The block writer fills full squares and would run past a buffer smaller than one block, so
    // tiny pictures go pixel by pixel.
    if (width < kSyntheticCameraBlock || height < kSyntheticCameraBlock)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(x, y, SyntheticCameraPixel(width, height, frame, x, y));
        return;
    }
    auto block = [&](int column, int row, CameraPixel pixel)
    {
        for (int y = row * kSyntheticCameraBlock; y < (row + 1) * kSyntheticCameraBlock; ++y)
            for (int x = column * kSyntheticCameraBlock; x < (column + 1) * kSyntheticCameraBlock; ++x)
                put(x, y, pixel);
    };
    for (int column = 0; column < columns; ++column)
        block(column, 0, column < 64 && ((frame >> column) & 1u) != 0 ? kWhite : kBlack);
    // A picture of one block row has no room for the square, and SquareBlock would divide by zero.
    if (rows > 1)
    {
        int squareColumn = 0;
        int squareRow = 0;
        SquareBlock(columns, rows, frame, squareColumn, squareRow);
        block(squareColumn, squareRow, kGrey);
    }
}

// The caller owns the returned buffer and releases it; on null, reason says why.
CVPixelBuffer* LoadCameraFramePNG(const std::string& file, int width, int height, std::string& reason)
{
    std::error_code fault;
    if (!std::filesystem::is_regular_file(file, fault))
        return reason = "not a readable file", nullptr;
    png_image image;
    // libpng's simplified reader expects a zeroed struct with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
    {
        reason = std::string("not a PNG file (") + image.message + ")";
        png_image_free(&image);
        return nullptr;
    }
    if (int64_t(image.width) != width || int64_t(image.height) != height)
    {
        reason = std::to_string(image.width) + "x" + std::to_string(image.height) + ", the session takes " +
                 std::to_string(width) + "x" + std::to_string(height);
        png_image_free(&image);
        return nullptr;
    }
    // Asks libpng to convert whatever the file holds to 8-bit BGRA, the buffer's four bytes per
    // pixel.
    image.format = PNG_FORMAT_BGRA;
    CVPixelBuffer* buffer = CVPixelBufferCreate(width, height);
    if (buffer == nullptr ||
        png_image_finish_read(&image, nullptr, buffer->bytes, png_int_32(buffer->bytesPerRow), nullptr) == 0)
    {
        reason = std::string("the PNG cannot be read (") + image.message + ")";
        png_image_free(&image);
        CVPixelBufferRelease(buffer);
        return nullptr;
    }
    png_image_free(&image);
    return buffer;
}

void HostDeliverCameraFrame(const std::string& file)
{
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    // Strong copies, because a delegate called below may stop or drop sessions and so change
    // s_RunningSessions during the loop.
    for (const std::weak_ptr<CaptureSession>& weak : s_RunningSessions)
        if (std::shared_ptr<CaptureSession> session = weak.lock())
            sessions.push_back(std::move(session));
    if (sessions.empty())
    {
        HostLog("camera-frame %s: no camera runs", file.c_str());
        return;
    }
    for (const std::shared_ptr<CaptureSession>& session : sessions)
    {
        std::string reason;
        CVPixelBuffer* image = LoadCameraFramePNG(file, session->FrameWidth(), session->FrameHeight(), reason);
        // The reason comes from whichever step failed; a session stopped by an earlier delegate is
        // refused by DeliverNow.
        if (image == nullptr || !session->DeliverNow(image, reason))
            HostLog("camera-frame %s: %s", file.c_str(), reason.c_str());
        CVPixelBufferRelease(image);
    }
}
