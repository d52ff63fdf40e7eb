// The host's cameras: pixel buffers, the synthetic picture, the sessions' frame timing on the run loop,
// PNG frames from a folder and from the event script, and the options that configure them.

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/CaptureDevice.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/Tests/HostRunSupport.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
// What a delegate saw of each frame: the turn and the picture's first pixel.
struct SeenFrame
{
    int64_t turn;
    int width;
    int height;
    CameraPixel first;
};

class RecordingSampleDelegate : public CaptureVideoDataOutputSampleBufferDelegate
{
public:
    void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput&, const CMSampleBuffer& sample) override
    {
        CVPixelBuffer* image = CVPixelBufferFromObject(CMSampleBufferGetImageBuffer(&sample));
        ASSERT_NE(image, nullptr);
        CameraPixel first;
        std::memcpy(&first, image->bytes, 4);
        Application* application = Application::Shared();
        frames.push_back({application != nullptr ? application->GetTurn() : -1, image->width, image->height, first});
        if (stopAfter > 0 && int(frames.size()) == stopAfter && session != nullptr)
            session->stopRunning();
    }
    std::vector<SeenFrame> frames;
    int stopAfter = 0;
    CaptureSession* session = nullptr;
};

// A session of the device with its delegate, preset and frame duration.
struct TestSession
{
    TestSession(const std::shared_ptr<CaptureDevice>& device, CaptureSessionPreset preset, int fps)
    {
        session = CaptureSession::Make();
        output = std::make_shared<CaptureVideoDataOutput>();
        output->alwaysDiscardsLateVideoFrames = true;
        output->setSampleBufferDelegate(&delegate);
        EXPECT_TRUE(session->addInput(CaptureDeviceInput::WithDevice(device)));
        EXPECT_TRUE(session->addOutput(output));
        EXPECT_TRUE(session->setSessionPreset(preset));
        if (fps > 0)
            output->minFrameDuration = CMTimeMake(1, fps);
    }
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureVideoDataOutput> output;
    RecordingSampleDelegate delegate;
};

bool WritePNG(const std::string& file, int width, int height, CameraPixel pixel)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = pixel.r;
        rgba[i + 1] = pixel.g;
        rgba[i + 2] = pixel.b;
        rgba[i + 3] = pixel.a;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool SamePixel(CameraPixel a, CameraPixel b)
{
    return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}

class HostCameras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCaptureDevices();
        buffers = LivePixelBufferCount();
    }
    void TearDown() override
    {
        TeardownHostEnvironment();
        ResetCaptureDevices();
        EXPECT_EQ(LivePixelBufferCount(), buffers);
    }
    int buffers = 0;
};

TEST_F(HostCameras, PixelBuffersArePaddedZeroFilledAndCounted)
{
    const int live = LivePixelBufferCount();
    CVPixelBuffer* buffer = CVPixelBufferCreate(3, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->bytesPerRow, 64u);
    EXPECT_EQ(buffer->bytes[127], 0);
    EXPECT_EQ(CVPixelBufferFromObject(buffer), buffer);
    int other = 7;
    EXPECT_EQ(CVPixelBufferFromObject(&other), nullptr);
    EXPECT_EQ(CVPixelBufferRetain(buffer), buffer);
    CVPixelBufferRelease(buffer);
    EXPECT_EQ(LivePixelBufferCount(), live + 1);
    CVPixelBufferRelease(buffer);
    EXPECT_EQ(LivePixelBufferCount(), live);
    for (const auto& size : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {-4, 4}, {16385, 1}})
        EXPECT_EQ(CVPixelBufferCreate(size.first, size.second), nullptr);
    CVPixelBufferRelease(nullptr);
}

TEST_F(HostCameras, TheDefaultDevicesAndWhatTheyTake)
{
    std::vector<std::shared_ptr<CaptureDevice>>& devices = CaptureDevicesWithMediaTypeVideo();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->localizedName, "Back Camera");
    EXPECT_EQ(devices[0]->position, CaptureDevicePosition::kBack);
    EXPECT_EQ(devices[0]->activeFormat.videoSupportedFrameRateRanges.size(), 2u);
    EXPECT_EQ(devices[0]->activeFormat.videoSupportedFrameRateRanges[1].maxFrameRate, 60.0);
    EXPECT_EQ(devices[0]->activeFormat.videoSupportedFrameRateRanges[1].minFrameDuration.timescale, 60);
    EXPECT_EQ(devices[0]->activeFormat.videoSupportedFrameRateRanges[1].maxFrameDuration.timescale, 2);
    EXPECT_TRUE(devices[0]->CanTakePreset(CaptureSessionPreset::k1920x1080));
    EXPECT_EQ(devices[1]->localizedName, "Front Camera");
    EXPECT_EQ(devices[1]->position, CaptureDevicePosition::kFront);
    EXPECT_FALSE(devices[1]->CanTakePreset(CaptureSessionPreset::k1920x1080));
    EXPECT_TRUE(devices[1]->CanTakePreset(CaptureSessionPreset::kHigh));
    EXPECT_EQ(devices[1]->HighestPreset(), CaptureSessionPreset::k1280x720);
    // The high preset is the device's largest.
    TestSession session(devices[1], CaptureSessionPreset::kHigh, 0);
    EXPECT_EQ(session.session->FrameWidth(), 1280);
    EXPECT_EQ(session.session->FrameHeight(), 720);
    EXPECT_FALSE(session.session->setSessionPreset(CaptureSessionPreset::k1920x1080));
    EXPECT_EQ(session.session->sessionPreset(), CaptureSessionPreset::kHigh);
    devices[0]->busy = true;
    EXPECT_EQ(CaptureDeviceInput::WithDevice(devices[0]), nullptr);
    EXPECT_EQ(CaptureDeviceInput::WithDevice(nullptr), nullptr);
}

TEST_F(HostCameras, TheSyntheticPictureShowsBarsTheFrameNumberAndAMovingSquare)
{
    CVPixelBuffer* image = CVPixelBufferCreate(352, 288);
    FillSyntheticCameraFrame(image, 5);
    auto at = [image](int x, int y)
    {
        CameraPixel pixel;
        std::memcpy(&pixel, image->bytes + size_t(y) * image->bytesPerRow + size_t(x) * 4, 4);
        return pixel;
    };
    // Frame 5 = binary 101: blocks 0 and 2 white, 1 and 3 black.
    EXPECT_TRUE(SamePixel(at(3, 3), CameraPixel{255, 255, 255, 255}));
    EXPECT_TRUE(SamePixel(at(20, 3), CameraPixel{0, 0, 0, 255}));
    EXPECT_TRUE(SamePixel(at(40, 15), CameraPixel{255, 255, 255, 255}));
    EXPECT_TRUE(SamePixel(at(50, 0), CameraPixel{0, 0, 0, 255}));
    // The square is at block 5 of the second row of blocks.
    EXPECT_TRUE(SamePixel(at(5 * 16 + 8, 16 + 8), CameraPixel{128, 128, 128, 255}));
    // The bars: white first, blue (B 255) seventh, black last.
    EXPECT_TRUE(SamePixel(at(2, 100), CameraPixel{255, 255, 255, 255}));
    EXPECT_TRUE(SamePixel(at(6 * 44 + 2, 100), CameraPixel{255, 0, 0, 255}));
    EXPECT_TRUE(SamePixel(at(351, 287), CameraPixel{0, 0, 0, 255}));
    // Every pixel as the pixel function draws it, for this frame and a later one; sizes below a block too.
    for (uint64_t frame : {5ull, 1000ull})
    {
        FillSyntheticCameraFrame(image, frame);
        for (int y = 0; y < 288; y += 7)
            for (int x = 0; x < 352; x += 3)
                ASSERT_TRUE(SamePixel(at(x, y), SyntheticCameraPixel(352, 288, frame, x, y))) << x << "," << y;
    }
    CVPixelBufferRelease(image);
    CVPixelBuffer* small = CVPixelBufferCreate(5, 3);
    FillSyntheticCameraFrame(small, 1);
    CameraPixel corner;
    std::memcpy(&corner, small->bytes, 4);
    EXPECT_TRUE(SamePixel(corner, SyntheticCameraPixel(5, 3, 1, 0, 0)));
    CVPixelBufferRelease(small);
}

TEST_F(HostCameras, ThirtyFramesASecondMakeAFrameEverySecondTurnDeliveredTheNextTurn)
{
    TestSession test(CaptureDevicesWithMediaTypeVideo()[0], CaptureSessionPreset::k352x288, 30);
    CaptureSession& session = *test.session;
    session.startRunning();
    for (int64_t turn = 100; turn < 106; ++turn)
        session.Turn(turn);
    // Made at 100, 102, 104; handed over at 101, 103, 105.
    EXPECT_EQ(session.FramesMade(), 3u);
    EXPECT_EQ(session.FramesDelivered(), 3u);
    EXPECT_FALSE(session.HasWaitingFrame());
    ASSERT_EQ(test.delegate.frames.size(), 3u);
    EXPECT_EQ(test.delegate.frames[0].width, 352);
    // Frames 0, 1, 2 of the picture: the bits' block 0 is black, white, black.
    EXPECT_EQ(test.delegate.frames[0].first.r, 0);
    EXPECT_EQ(test.delegate.frames[1].first.r, 255);
    EXPECT_EQ(test.delegate.frames[2].first.r, 0);
    // Stopped while a frame waits: the frame is dropped, not delivered.
    session.Turn(106);
    EXPECT_TRUE(session.HasWaitingFrame());
    session.stopRunning();
    EXPECT_FALSE(session.HasWaitingFrame());
    session.Turn(107);
    EXPECT_EQ(test.delegate.frames.size(), 3u);
    // After a restart the picture's frame numbers go on.
    session.startRunning();
    session.Turn(200);
    session.Turn(201);
    ASSERT_EQ(test.delegate.frames.size(), 4u);
    EXPECT_EQ(test.delegate.frames[3].first.r, 0); // frame 4: 100
    session.stopRunning();
}

TEST_F(HostCameras, AtMostOneFrameWaitsTheLateOnesAreDropped)
{
    std::shared_ptr<CaptureDevice> device = CaptureDevicesWithMediaTypeVideo()[0];
    device->activeVideoMinFrameDuration = CMTimeMake(1, 240);
    TestSession test(device, CaptureSessionPreset::k352x288, 0);
    CaptureSession& session = *test.session;
    EXPECT_EQ(session.FrameDuration().timescale, 240);
    session.startRunning();
    for (int64_t turn = 0; turn < 10; ++turn)
        session.Turn(turn);
    // Four frames fall due per turn: one is made, three are late.
    EXPECT_EQ(session.FramesMade(), 10u);
    EXPECT_EQ(session.FramesDropped(), 27u);
    EXPECT_EQ(session.FramesDelivered(), 9u);
    session.stopRunning();
}

TEST_F(HostCameras, AFrameDueBeforeTheSessionsFirstTurnWaitsForIt)
{
    // A 24 fps session on 60 turns a second: frames at turns 0, 3, 5, 8, 10 (k * 60 / 24 rounded up).
    TestSession test(CaptureDevicesWithMediaTypeVideo()[1], CaptureSessionPreset::k352x288, 24);
    CaptureSession& session = *test.session;
    session.startRunning();
    std::vector<int64_t> made;
    for (int64_t turn = 0; turn <= 10; ++turn)
    {
        const uint64_t before = session.FramesMade();
        session.Turn(turn);
        if (session.FramesMade() != before)
            made.push_back(turn);
    }
    EXPECT_EQ(made, (std::vector<int64_t>{0, 3, 5, 8, 10}));
    session.stopRunning();
}

TEST_F(HostCameras, SixtyTicksOfTheRunLoopAtThirtyFramesGiveThirtyFrames)
{
    static RecordingSampleDelegate* s_Delegate = nullptr;
    static std::shared_ptr<CaptureSession> s_Session;
    static std::shared_ptr<CaptureVideoDataOutput> s_Output;
    struct CameraDelegate : ApplicationDelegate
    {
        bool DidFinishLaunching(const LaunchOptions&) override
        {
            s_Session = CaptureSession::Make();
            s_Output = std::make_shared<CaptureVideoDataOutput>();
            s_Output->setSampleBufferDelegate(s_Delegate);
            s_Session->addInput(CaptureDeviceInput::WithDevice(CaptureDevicesWithMediaTypeVideo()[0]));
            s_Session->addOutput(s_Output);
            s_Session->setSessionPreset(CaptureSessionPreset::k352x288);
            s_Output->minFrameDuration = CMTimeMake(1, 30);
            s_Session->startRunning();
            return true;
        }
    };
    RegisterApplicationDelegateClass("CameraDelegate",
                                     [] { return std::unique_ptr<ApplicationDelegate>(new CameraDelegate()); });
    RecordingSampleDelegate delegate;
    s_Delegate = &delegate;
    TemporaryFolder folder;
    ASSERT_TRUE(WritePNG(folder / "red.png", 352, 288, CameraPixel{0, 0, 255, 255}));
    ASSERT_TRUE(WritePNG(folder / "small.png", 10, 10, CameraPixel{0, 0, 255, 255}));
    const std::string script = "@7 camera-frame " + (folder / "red.png") + "\n@9 camera-frame " +
                               (folder / "small.png") + "\n@11 camera-frame " + (folder / "none.png") + "\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(hosttest::RunApplication(folder, script, {"--ticks", "60"}, "CameraDelegate"), 0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // 30 frames of the picture (turns 1, 3, ... 59) and the scripted red one in turn 7.
    ASSERT_EQ(delegate.frames.size(), 31u);
    int red = 0;
    for (const SeenFrame& frame : delegate.frames)
        if (SamePixel(frame.first, CameraPixel{0, 0, 255, 255}))
        {
            ++red;
            EXPECT_EQ(frame.turn, 7);
        }
        else
            EXPECT_EQ(frame.turn % 2, 1) << frame.turn;
    EXPECT_EQ(red, 1);
    EXPECT_NE(log.find("small.png: 10x10, the session takes 352x288"), std::string::npos) << log;
    EXPECT_NE(log.find("none.png: not a readable file"), std::string::npos) << log;
    s_Session->stopRunning();
    s_Session.reset();
    s_Output.reset();
    s_Delegate = nullptr;
}

TEST_F(HostCameras, AFolderOfPNGFilesIsCycledInNameOrder)
{
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "frames");
    ASSERT_TRUE(WritePNG(folder / "frames/b.png", 352, 288, CameraPixel{0, 255, 0, 255}));
    ASSERT_TRUE(WritePNG(folder / "frames/a.png", 352, 288, CameraPixel{255, 0, 0, 255}));
    ASSERT_TRUE(WritePNG(folder / "frames/c.PNG", 640, 480, CameraPixel{0, 0, 255, 255}));
    { std::ofstream(folder / "frames/notes.txt") << "not a frame"; }
    HostOptions options;
    options.camera = folder / "frames";
    std::string error;
    ASSERT_TRUE(ConfigureCaptureDevices(options, error)) << error;
    TestSession test(CaptureDevicesWithMediaTypeVideo()[0], CaptureSessionPreset::k352x288, 60);
    test.session->startRunning();
    ::testing::internal::CaptureStderr();
    for (int64_t turn = 0; turn < 8; ++turn)
        test.session->Turn(turn);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // a, b, c (of another size: reported, no frame), a, b, c, a, ...
    std::vector<int> blues;
    for (const SeenFrame& frame : test.delegate.frames)
        blues.push_back(frame.first.b);
    EXPECT_EQ(blues, (std::vector<int>{255, 0, 255, 0, 255}));
    EXPECT_NE(log.find("c.PNG: 640x480, the session takes 352x288"), std::string::npos) << log;
    test.session->stopRunning();
    // Folders without PNG files, or none at all, are refused.
    options.camera = folder / "frames/notes.txt";
    EXPECT_FALSE(ConfigureCaptureDevices(options, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    std::filesystem::create_directories(folder / "empty");
    options.camera = folder / "empty";
    EXPECT_FALSE(ConfigureCaptureDevices(options, error));
    EXPECT_NE(error.find("holds no PNG file"), std::string::npos) << error;
}

TEST_F(HostCameras, TheOptionsChooseTheCamerasAndTheAccess)
{
    const struct
    {
        std::vector<const char*> arguments;
        size_t devices;
        CaptureAuthorizationStatus access;
    } kCases[] = {
        {{}, 2, CaptureAuthorizationStatus::kAuthorized},
        {{"--camera", "none"}, 0, CaptureAuthorizationStatus::kAuthorized},
        {{"--camera-access", "denied"}, 2, CaptureAuthorizationStatus::kDenied},
        {{"--camera-access", "restricted"}, 2, CaptureAuthorizationStatus::kRestricted},
        {{"--camera-access", "undetermined"}, 2, CaptureAuthorizationStatus::kNotDetermined},
        {{"--camera-access", "granted"}, 2, CaptureAuthorizationStatus::kAuthorized},
    };
    TemporaryFolder folder;
    const std::string home = folder / "Home";
    for (const auto& c : kCases)
    {
        std::vector<const char*> argv = {"p", "--home", home.c_str()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(int(argv.size()), argv.data(), options, error)) << error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        EXPECT_EQ(CaptureDevicesWithMediaTypeVideo().size(), c.devices);
        EXPECT_EQ(CaptureAuthorizationStatusForVideo(), c.access);
        EXPECT_EQ(CaptureAuthorizationStatusForAudio(), CaptureAuthorizationStatus::kAuthorized);
        TeardownHostEnvironment();
        EXPECT_EQ(CaptureDevicesWithMediaTypeVideo().size(), 2u);
    }
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } kBad[] = {{{"--camera-access", "maybe"}, "--camera-access needs granted, denied, restricted or undetermined"},
                {{"--camera-access"}, "--camera-access needs granted, denied, restricted or undetermined"},
                {{"--camera"}, "--camera needs none or a folder"},
                {{"--font-dir", ""}, "--font-dir needs a folder"}};
    for (const auto& c : kBad)
    {
        std::vector<const char*> argv = {"p"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HostOptions options;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(int(argv.size()), argv.data(), options, error));
        EXPECT_EQ(error, c.error);
    }
    // A camera folder that cannot be read stops the configuration.
    std::vector<const char*> argv = {"p", "--home", home.c_str(), "--camera", "/no/such/folder"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(int(argv.size()), argv.data(), options, error));
    EXPECT_FALSE(ConfigureHostEnvironment(options, error));
    EXPECT_EQ(error.rfind("--camera /no/such/folder: the folder cannot be read", 0), 0u) << error;
}

TEST_F(HostCameras, TheEventScriptTakesCameraFrameWithAFile)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(ParseEventScript("@3 camera-frame frames/a b.png\n", "s", script, error)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kCameraFrame);
    EXPECT_EQ(script.events[0].url, "frames/a b.png");
    EXPECT_FALSE(ParseEventScript("@3 camera-frame\n", "s", script, error));
    EXPECT_EQ(error, "script s:1: camera-frame needs a PNG file");
}
} // namespace
