// The capture controllers on the host's cameras: the preset and frame-rate choices, the session they
// build, frames reaching the engine's handler with its record, the pixel copy, the rotation by the
// view's orientation, and a whole player run with cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/CameraCapture.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/CaptureDevice.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/iOS/WebCamFrames.h"

namespace
{
struct ArrivedFrame
{
    // The test keeps the handle as a plain value. It holds no reference, so the texture may be
    // gone by the time the entry is looked at.
    uintptr_t texture;
    WebCamFrameRecord* record;
};

std::vector<ArrivedFrame>& Arrived()
{
    // The handler is a plain function without a user argument, so the frames it receives need a
    // place outside the fixture. SetUp empties the list, since it lives as long as the process.
    static std::vector<ArrivedFrame> s_Arrived;
    return s_Arrived;
}

void RecordFrame(uintptr_t texture, WebCamFrameRecord* record)
{
    Arrived().push_back({texture, record});
}

WebCamFrameRecord* RecordAt(uintptr_t address)
{
    // Makes a recognisable pointer with no object behind it. The handler here only stores it and
    // the tests only compare it; reading through it would be invalid.
    return reinterpret_cast<WebCamFrameRecord*>(address);
}

class CameraCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCaptureDevices();
        Arrived().clear();
        SetWebCamFrameArrivedHandler(&RecordFrame);
        // Taken after the devices are reset, so it is the baseline for this test alone. TearDown
        // expects the same number again, which makes each test also a check that its controllers
        // released their buffers and textures.
        live = LiveCacheObjectCount();
    }
    void TearDown() override
    {
        SetWebCamFrameArrivedHandler(nullptr);
        ResetCaptureDevices();
        EXPECT_EQ(LiveCacheObjectCount(), live);
        // Asking for the main display's context made the display manager.
        DisplayManager::Release();
    }
    // Looks the device up in the host's list on each call, so a change made through it is seen by
    // the controller. After a test clears the list there is no element 0 and this must not be
    // called.
    std::shared_ptr<CaptureDevice> Back() { return CaptureDevicesWithMediaTypeVideo()[0]; }
    std::shared_ptr<CaptureDevice> Front() { return CaptureDevicesWithMediaTypeVideo()[1]; }
    int live = 0;
};

TEST_F(CameraCapture, ThePresetFollowsTheWidthAloneAndWhatTheDeviceCanTake)
{
    // The nearest width the device can take wins. 1000 is 360 from 640 and 280 from 1280, so it
    // gives 1280x720. 496 is 144 from both 352 and 640, and the smaller one is kept. 1900 is
    // nearest to 1920, but the front camera cannot take that and falls back to 1280. Zero and
    // negative widths end at the smallest preset.
    const struct
    {
        int width;
        bool front;
        CaptureSessionPreset preset;
    } kCases[] = {
        {700, false, CaptureSessionPreset::k640x480},   {1000, false, CaptureSessionPreset::k1280x720},
        {5000, false, CaptureSessionPreset::k1920x1080}, {496, false, CaptureSessionPreset::k352x288},
        {1900, true, CaptureSessionPreset::k1280x720},   {1900, false, CaptureSessionPreset::k1920x1080},
        {0, false, CaptureSessionPreset::k352x288},      {-3000, true, CaptureSessionPreset::k352x288},
    };
    for (const auto& c : kCases)
    {
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(c.front ? Front() : Back(), c.width, 17, 30.0f));
        EXPECT_EQ(controller.captureSession()->sessionPreset(), c.preset) << c.width;
        // The height never matters.
        EXPECT_EQ(controller.pickPresetFromWidth(c.width, 100000), c.preset) << c.width;
        controller.stop();
    }
}

TEST_F(CameraCapture, ADeviceWithoutTablePresetsGetsTheHighPresetAndAReport)
{
    // Without presets there is nothing to compare the width with. initCapture still succeeds, with
    // the general high preset, and leaves a report in the log.
    Back()->presets.clear();
    ScopedLogCapture log;
    CameraCaptureController controller;
    ASSERT_TRUE(controller.initCapture(Back(), 640, 480, 30.0f));
    EXPECT_EQ(controller.captureSession()->sessionPreset(), CaptureSessionPreset::kHigh);
    EXPECT_NE(log.All().find("Cannot pick capture preset"), std::string::npos) << log.All();
    controller.stop();
}

TEST_F(CameraCapture, TheFrameRateRangeIsTheFirstAtTheLeastDistance)
{
    // The distance is that from the rate to the range. For 0 fps the three ranges are 20, 15 and
    // 15 away, and the first 15 wins. For 1 fps they are 14 and 1 away, so the second wins; adding
    // the distances to both ends would give 43 and 60 and pick the wrong one. Comparisons with a
    // NaN are false, so no range is ever taken for it.
    const struct
    {
        float fps;
        std::vector<std::pair<int, int>> ranges;
        int chosen; // -1: none
    } kCases[] = {
        {60.0f, {{2, 30}, {2, 60}}, 1},
        {60.0f, {{2, 30}}, 0},
        {0.0f, {{20, 30}, {15, 30}, {15, 60}}, 1},
        {24.0f, {{2, 30}, {2, 60}}, 0},
        {1.0f, {{15, 30}, {2, 60}}, 1},
        {std::numeric_limits<float>::quiet_NaN(), {{2, 30}}, -1},
    };
    for (const auto& c : kCases)
    {
        CameraCaptureController controller;
        // The device is set directly, without initCapture, so no session is built and there is
        // nothing to stop afterwards.
        controller._captureDevice = Back();
        Back()->activeFormat.videoSupportedFrameRateRanges.clear();
        for (const auto& range : c.ranges)
            Back()->activeFormat.videoSupportedFrameRateRanges.push_back(
                MakeCaptureFrameRateRange(range.first, range.second));
        // The result points into the device's own list, and the test compares addresses rather
        // than values. Changing the list makes such a pointer invalid, which is why each case
        // fills it before choosing.
        const CaptureFrameRateRange* chosen = controller.pickFrameRateRange(c.fps);
        if (c.chosen < 0)
            EXPECT_EQ(chosen, nullptr) << c.fps;
        else
            EXPECT_EQ(chosen, &Back()->activeFormat.videoSupportedFrameRateRanges[size_t(c.chosen)]) << c.fps;
    }
    CameraCaptureController controller;
    controller._captureDevice = Back();
    Back()->activeFormat.videoSupportedFrameRateRanges.clear();
    {
        ScopedLogCapture log;
        EXPECT_EQ(controller.pickFrameRateRange(30.0f), nullptr);
        EXPECT_NE(log.All().find("Cannot pick frame rate range"), std::string::npos);
    }
    // Two reasons for a null result are told apart: an active format with no ranges is reported in
    // the log, while a device without an active format is passed over silently.
    Back()->hasActiveFormat = false;
    ScopedLogCapture log;
    EXPECT_EQ(controller.pickFrameRateRange(30.0f), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(CameraCapture, TheSessionTakesTheRangesDurationsOrTheOutputsOne)
{
    {
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(Back(), 640, 480, 60.0f));
        // A duration is the reciprocal of a rate, so the shortest one comes from the range's
        // highest rate, 1/60 s, and the longest from its lowest, 1/2 s.
        EXPECT_EQ(Back()->activeVideoMinFrameDuration.timescale, 60);
        EXPECT_EQ(Back()->activeVideoMaxFrameDuration.timescale, 2);
        EXPECT_FALSE(Back()->IsLockedForConfiguration());
        const std::shared_ptr<CaptureVideoDataOutput> output = controller.captureOutput();
        EXPECT_TRUE(output->alwaysDiscardsLateVideoFrames);
        EXPECT_EQ(output->pixelFormat, kCVPixelFormatType_32BGRA);
        EXPECT_EQ(output->sampleBufferDelegate(), &controller);
        EXPECT_EQ(controller.captureSession()->input(), controller.captureInput());
        EXPECT_EQ(controller.captureSession()->output(), output);
        // The size stays 0 until a frame has arrived; the requested 640 x 480 only serves to
        // choose the preset.
        EXPECT_EQ(controller._width, 0u);
        controller.stop();
        EXPECT_EQ(controller.captureSession(), nullptr);
        EXPECT_EQ(controller.captureDevice(), nullptr);
        // The test still holds the output after the stop. The delegate is a plain pointer to the
        // controller, so it has to be cleared or the output could call an object that no longer
        // exists.
        EXPECT_EQ(output->sampleBufferDelegate(), nullptr);
    }
    // No range: the output's minimum duration 1/fps.
    Front()->activeFormat.videoSupportedFrameRateRanges.clear();
    {
        ScopedLogCapture log;
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(Front(), 640, 480, 24.0f));
        // With no range to choose, the device's durations stay untouched and the rate goes to the
        // output instead, as 1/24 s, which the session then uses.
        EXPECT_FALSE(CMTimeIsValid(Front()->activeVideoMinFrameDuration));
        EXPECT_EQ(controller.captureOutput()->minFrameDuration.value, 1);
        EXPECT_EQ(controller.captureOutput()->minFrameDuration.timescale, 24);
        EXPECT_EQ(controller.captureSession()->FrameDuration().timescale, 24);
        controller.stop();
    }
    // A rate of 0, below or not a number keeps the device's own; so does a device that refuses the lock.
    for (float fps : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f})
    {
        ResetCaptureDevices();
        Back()->activeFormat.videoSupportedFrameRateRanges.clear();
        ScopedLogCapture log;
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(Back(), 640, 480, fps));
        // Neither the device nor the output gets a duration, so the session runs at 30. The 0.5
        // belongs with the unusable rates because a timescale is a whole number, and 1/0.5 s
        // cannot be written with value 1.
        EXPECT_FALSE(CMTimeIsValid(Back()->activeVideoMinFrameDuration)) << fps;
        EXPECT_FALSE(CMTimeIsValid(controller.captureOutput()->minFrameDuration)) << fps;
        EXPECT_EQ(controller.captureSession()->FrameDuration().timescale, 30) << fps;
        controller.stop();
    }
    ResetCaptureDevices();
    // A refused lock means that the device's durations cannot be set. That is not an error for
    // initCapture, which still succeeds and leaves them invalid.
    Back()->refusesConfigurationLock = true;
    CameraCaptureController controller;
    ASSERT_TRUE(controller.initCapture(Back(), 640, 480, 60.0f));
    EXPECT_FALSE(CMTimeIsValid(Back()->activeVideoMinFrameDuration));
    controller.stop();
}

TEST_F(CameraCapture, DevicesAreListedInTheHostsOrderAndIndicesOutsideTheListGiveNothing)
{
    std::vector<std::pair<std::string, int>> seen;
    // The lambda captures nothing, so that it converts to a plain function pointer; the vector
    // travels through the user pointer instead. The position in this list is the index that
    // KavraCameraCaptureInit takes.
    KavraEnumerateVideoCaptureDevices(&seen, [](void* user, const char* name, int front)
                                      { static_cast<decltype(seen)*>(user)->emplace_back(name, front); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Back Camera", 0}, {"Front Camera", 1}}));
    EXPECT_EQ(KavraCameraCaptureInit(-1, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(KavraCameraCaptureInit(2, 640, 480, 30, nullptr), nullptr);
    // The index is valid this time and the device exists, but a camera that is busy gives no
    // controller either.
    Back()->busy = true;
    EXPECT_EQ(KavraCameraCaptureInit(0, 640, 480, 30, nullptr), nullptr);
    // The function returns the list itself, so clearing it removes the cameras for the calls
    // below. Index 0 then fails like any other index outside the list, and enumerating makes no
    // callback.
    CaptureDevicesWithMediaTypeVideo().clear();
    EXPECT_EQ(KavraCameraCaptureInit(0, 640, 480, 30, nullptr), nullptr);
    seen.clear();
    KavraEnumerateVideoCaptureDevices(&seen, [](void* user, const char* name, int front)
                                      { static_cast<decltype(seen)*>(user)->emplace_back(name, front); });
    EXPECT_TRUE(seen.empty());
}

TEST_F(CameraCapture, DeniedOrRestrictedAccessGivesNoControllerUndecidedCountsAsAllowed)
{
    const struct
    {
        CaptureAuthorizationStatus status;
        bool made;
    } kCases[] = {{CaptureAuthorizationStatus::kDenied, false},
                  {CaptureAuthorizationStatus::kRestricted, false},
                  {CaptureAuthorizationStatus::kNotDetermined, true},
                  {CaptureAuthorizationStatus::kAuthorized, true}};
    for (const auto& c : kCases)
    {
        // The status is set before each attempt because the controller is refused or made inside
        // KavraCameraCaptureInit. Only the cases that give a controller have one to stop.
        SetCaptureAuthorizationStatusForVideo(c.status);
        void* controller = KavraCameraCaptureInit(0, 640, 480, 30, nullptr);
        EXPECT_EQ(controller != nullptr, c.made) << int(c.status);
        if (controller != nullptr)
            KavraCameraCaptureStop(controller);
    }
}

TEST_F(CameraCapture, SixtyTurnsAtThirtyFramesASecondGiveThirtyFramesWithTheRecord)
{
    WebCamFrameRecord* record = RecordAt(0x5150);
    void* controller = KavraCameraCaptureInit(0, 640, 480, 30, record);
    ASSERT_NE(controller, nullptr);
    // A plain reference that does not keep the session alive. It must not be used after
    // KavraCameraCaptureStop, which is the last call of the test.
    CaptureSession& session = *static_cast<CameraCaptureController*>(controller)->captureSession();
    int width = -1;
    int height = -1;
    KavraCameraCaptureTextureSize(controller, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(KavraCameraCaptureIsFlipped(controller));
    // Nothing before the start.
    session.Turn(0);
    EXPECT_TRUE(Arrived().empty());
    KavraCameraCaptureStart(controller);
    for (int64_t turn = 0; turn <= 60; ++turn)
        session.Turn(turn);
    // Frames made at turns 0, 2, ... 58 arrive one turn later; the one of turn 60 still waits.
    ASSERT_EQ(Arrived().size(), 30u);
    for (const ArrivedFrame& frame : Arrived())
        EXPECT_EQ(frame.record, record);
    EXPECT_TRUE(session.HasWaitingFrame());
    EXPECT_EQ(session.FramesDropped(), 0u);
    KavraCameraCaptureTextureSize(controller, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // The picture is the synthetic one of frame 29, flipped.
    std::vector<uint8_t> pixels(640u * 480u * 4u);
    KavraCameraCaptureReadToMemory(controller, pixels.data(), 640, 480);
    for (const auto& at : std::vector<std::pair<int, int>>{{0, 0}, {17, 3}, {300, 200}, {639, 479}, {80, 20}})
    {
        // Frame 29 is the one made at turn 58, the last that has arrived. Rows are stored
        // bottom-up, so the picture's row y is found at 479 - y: the point (17, 3) lies in row
        // 476, at byte (476 * 640 + 17) * 4. The bytes of a pixel are in the order b, g, r, a.
        const CameraPixel expected = SyntheticCameraPixel(640, 480, 29, at.first, at.second);
        const uint8_t* got = &pixels[(size_t(479 - at.second) * 640 + size_t(at.first)) * 4];
        EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}),
                  (std::vector<int>{expected.b, expected.g, expected.r, expected.a}))
            << at.first << "," << at.second;
    }
    // Paused: nothing more arrives; the waiting frame is dropped.
    KavraCameraCapturePause(controller);
    // Pausing drops the frame of turn 60 at once, so the next turn has nothing to deliver and the
    // count stays at 30.
    EXPECT_FALSE(session.HasWaitingFrame());
    session.Turn(61);
    EXPECT_EQ(Arrived().size(), 30u);
    KavraCameraCaptureStop(controller);
}

TEST_F(CameraCapture, WithoutAHandlerFramesAreCountedAndDropped)
{
    SetWebCamFrameArrivedHandler(nullptr);
    const uint64_t before = DroppedWebCamFrameCount();
    void* controller = KavraCameraCaptureInit(1, 352, 288, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    KavraCameraCaptureStart(controller);
    CaptureSession& session = *static_cast<CameraCaptureController*>(controller)->captureSession();
    for (int64_t turn = 0; turn < 5; ++turn)
        session.Turn(turn);
    // Frames are made at turns 0, 2 and 4 and arrive one turn later, so within five turns two have
    // arrived and the third still waits. The counter is not reset between tests, hence the
    // difference.
    EXPECT_EQ(DroppedWebCamFrameCount() - before, 2u);
    KavraCameraCaptureStop(controller);
}

TEST_F(CameraCapture, PaddedRowsAreCopiedOutPackedAndBottomUp)
{
    CameraCaptureController controller;
    ASSERT_TRUE(controller.initCapture(Back(), 640, 480, 30.0f));
    // 3 x 4 pixels, rows padded to 64 bytes: pixel (x, y) holds x, y, 7, 9.
    CVPixelBuffer* image = CVPixelBufferCreate(3, 4);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->bytesPerRow, 64u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* pixel = image->bytes + size_t(y) * 64 + size_t(x) * 4;
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = 7;
            pixel[3] = 9;
        }
    // Marks the padding of the first row, bytes 12 to 63. If the copy ignored bytesPerRow and read
    // the rows as packed, these bytes would turn up in the output.
    std::memset(image->bytes + 12, 0xEE, 64 - 12);
    CMSampleBuffer sample{image};
    // The sample is handed straight to the delegate method and the session is never started, so
    // the picture's size and contents are fully under the test's control.
    controller.captureOutputDidOutputSampleBuffer(*controller.captureOutput(), sample);
    // The test gives up its buffer before reading the picture, so the controller must have kept
    // hold of what it needs from the frame.
    CVPixelBufferRelease(image);
    ASSERT_EQ(Arrived().size(), 1u);
    // Three pixels of 4 bytes in 4 rows make 48 bytes; the 4 extra ones keep the value 0xAB unless
    // the copy writes too far.
    std::vector<uint8_t> out(3 * 4 * 4 + 4, 0xAB);
    KavraCameraCaptureReadToMemory(&controller, out.data(), 3, 4);
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 3; ++x)
        {
            // Output rows are 12 bytes apart instead of 64. Output row 0 holds image row 3, hence
            // the expected second byte 3 - i.
            const uint8_t* pixel = &out[size_t(i) * 12 + size_t(x) * 4];
            EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                      (std::vector<int>{x, 3 - i, 7, 9}))
                << i << "," << x;
        }
    // Nothing past the packed rows.
    EXPECT_EQ(out[48], 0xAB);
    controller.stop();
}

TEST_F(CameraCapture, BeforeTheFirstFrameNothingIsCopied)
{
    void* controller = KavraCameraCaptureInit(0, 640, 480, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    uint8_t untouched[4] = {1, 2, 3, 4};
    // The size has to match the controller's, which is 0 x 0 before the first frame; the death
    // test below shows that another size ends the process. The call returns without writing.
    KavraCameraCaptureReadToMemory(controller, untouched, 0, 0);
    EXPECT_EQ(untouched[0], 1);
    KavraCameraCaptureStop(controller);
}

TEST_F(CameraCapture, StoppingARunningCameraReleasesEverything)
{
    void* controller = KavraCameraCaptureInit(0, 1280, 720, 30, RecordAt(8));
    ASSERT_NE(controller, nullptr);
    KavraCameraCaptureStart(controller);
    // A weak pointer, since a shared one held by the test would keep the session alive and hide a
    // missing release.
    std::weak_ptr<CaptureSession> session = static_cast<CameraCaptureController*>(controller)->captureSession();
    for (int64_t turn = 0; turn < 4; ++turn)
        session.lock()->Turn(turn);
    EXPECT_TRUE(session.lock()->isRunning());
    // The frames of turns 0 and 2 arrived at turns 1 and 3, so the camera is stopped while running
    // and after it has handed out textures.
    EXPECT_EQ(Arrived().size(), 2u);
    KavraCameraCaptureStop(controller);
    EXPECT_TRUE(session.expired());
    // TearDown checks that no pixel buffer, cache or texture is left.
}

using CameraCaptureDeathTest = CameraCapture;

TEST_F(CameraCaptureDeathTest, ReadingWithAnotherSizeOrRotatingWithoutAViewIsAProgrammingError)
{
    void* controller = KavraCameraCaptureInit(0, 640, 480, 30, nullptr);
    ASSERT_NE(controller, nullptr);
    uint8_t pixels[16] = {};
    // No frame has arrived, so the controller's size is 0 x 0 and 2 x 2 does not match. The
    // statement runs in a child process that is expected to die; the controller in this process is
    // unaffected and still has to be stopped at the end.
    EXPECT_DEATH(KavraCameraCaptureReadToMemory(controller, pixels, 2, 2),
                 "w == controller->_width && h == controller->_height");
    EXPECT_DEATH(KavraCameraCaptureReadToMemory(controller, pixels, -1, 0), "controller->_width");
    // No main view: orientation 0.
    EXPECT_DEATH(KavraCameraCaptureVideoRotationDeg(controller),
                 "bad orientation returned from KavraCurrentOrientation\\(\\)");
    KavraCameraCaptureStop(controller);
}

// The rotation by orientation, the frames and the access option in whole runs of the player.
class CameraCaptureRun : public shelltest::ShellRunTest
{
public:
    using shelltest::ShellRunTest::Run;

protected:
    void SetUp() override
    {
        shelltest::ShellRunTest::SetUp();
        Arrived().clear();
        // Set after the base fixture is ready, and taken away again in TearDown before the base
        // cleans up, so no frame reaches the list once the test is over.
        SetWebCamFrameArrivedHandler(&RecordFrame);
    }
    void TearDown() override
    {
        SetWebCamFrameArrivedHandler(nullptr);
        ResetCaptureDevices();
        shelltest::ShellRunTest::TearDown();
    }
};

TEST_F(CameraCaptureRun, TheRotationFollowsTheViewAndScriptedFramesArrive)
{
    struct Seen
    {
        int orientation;
        int back;
        int front;
    };
    // Orientation and both angles are recorded together in the frame hook and checked after the
    // run. The hook skips frames with orientation 0, because asking for the rotation without a
    // view ends the process.
    std::vector<Seen> seen;
    void* back = nullptr;
    void* front = nullptr;
    bool made = false;
    shelltest::FrameHook() = [&](int frame)
    {
        if (frame == 1)
        {
            // The engine's start-up handed the frames to the webcam textures: these records are the test's.
            SetWebCamFrameArrivedHandler(&RecordFrame);
            back = KavraCameraCaptureInit(0, 352, 288, 30, RecordAt(0x10));
            front = KavraCameraCaptureInit(1, 352, 288, 30, RecordAt(0x20));
            made = back != nullptr && front != nullptr;
            if (made)
            {
                // Both cameras start in the same frame, and for that reason their frame counts can
                // be compared for equality at the end.
                KavraCameraCaptureStart(back);
                KavraCameraCaptureStart(front);
            }
        }
        // (The termination's last step runs without a view.)
        if (made && KavraCurrentOrientation() != 0)
            seen.push_back({KavraCurrentOrientation(), KavraCameraCaptureVideoRotationDeg(back),
                            KavraCameraCaptureVideoRotationDeg(front)});
    };
    // A frame that is not a PNG and one of another size are reported and dropped.
    shelltest::WriteFile(folder / "not.png", "no picture");
    // Three turns of the device follow the initial orientation, so that all four occur. The faulty
    // picture comes at @40, while both cameras are running.
    shelltest::WriteFile(folder / "script.txt", "@10 rotate 3\n@20 rotate 4\n@30 rotate 2\n@40 camera-frame " +
                                                    (folder / "not.png") + "\n");
    ::testing::internal::CaptureStderr();
    const shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "50"});
    const std::string hostLog = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made);
    // The controllers outlive the run loop; stopping them then is safe.
    KavraCameraCaptureStop(back);
    KavraCameraCaptureStop(front);
    ASSERT_EQ(run.status, 0) << run.log;
    // Indexed by orientation, with the back camera first and the front camera second; row 0 only
    // fills the unused index. Both agree for 1 and 2, while for 3 and 4 they are opposite: 0 and
    // 180, then 180 and 0.
    const int kExpected[5][2] = {{0, 0}, {90, 90}, {270, 270}, {0, 180}, {180, 0}};
    std::vector<int> orientations;
    for (const Seen& frame : seen)
    {
        // The range is asserted before the value is used as an index into kExpected, which has
        // rows 0 to 4.
        ASSERT_GE(frame.orientation, 1);
        ASSERT_LE(frame.orientation, 4);
        EXPECT_EQ(frame.back, kExpected[frame.orientation][0]) << frame.orientation;
        EXPECT_EQ(frame.front, kExpected[frame.orientation][1]) << frame.orientation;
        if (orientations.empty() || orientations.back() != frame.orientation)
            orientations.push_back(frame.orientation);
    }
    // Consecutive equal values were merged, so this shows the order of the changes. It also proves
    // that the loop above compared all four orientations and did not pass on an empty list.
    EXPECT_EQ(orientations, (std::vector<int>{1, 3, 4, 2}));
    // Both cameras deliver at 30 frames a second while the run turns at 60.
    int backFrames = 0;
    int frontFrames = 0;
    for (const ArrivedFrame& frame : Arrived())
    {
        backFrames += frame.record == RecordAt(0x10) ? 1 : 0;
        frontFrames += frame.record == RecordAt(0x20) ? 1 : 0;
    }
    // Fifty ticks at 60 a second leave room for about 25 frames at 30 a second; the bound of 20
    // allows for those lost to the start.
    EXPECT_GE(backFrames, 20);
    EXPECT_EQ(backFrames, frontFrames);
    EXPECT_NE(hostLog.find("camera-frame " + (folder / "not.png") + ": not a PNG file"), std::string::npos)
        << hostLog;
}

// One run per test: (option, value) of a run whose first frame can make no controller.
void* FirstFrameController(CameraCaptureRun& test, const char* option, const char* value, bool& tried)
{
    // Starts as a non-null marker, so a null result can only come from KavraCameraCaptureInit and
    // not from a hook that never ran.
    void* controller = reinterpret_cast<void*>(1);
    shelltest::FrameHook() = [&](int frame)
    {
        if (frame != 1)
            return;
        tried = true;
        controller = KavraCameraCaptureInit(0, 640, 480, 30, nullptr);
    };
    const shelltest::RunResult run = test.Run({"--frames", "2", option, value});
    EXPECT_EQ(run.status, 0) << run.log;
    return controller;
}

TEST_F(CameraCaptureRun, DeniedAccessGivesNoController)
{
    bool tried = false;
    // The call has to finish before tried is looked at, since the hook sets it during the run. It
    // confirms that frame 1 was reached and a controller was really asked for.
    EXPECT_EQ(FirstFrameController(*this, "--camera-access", "denied", tried), nullptr);
    EXPECT_TRUE(tried);
}

TEST_F(CameraCaptureRun, NoCameraGivesNoController)
{
    bool tried = false;
    // Index 0 names a camera in a run without this option; here the same request finds none and
    // gives null, while the player itself still ends with status 0.
    EXPECT_EQ(FirstFrameController(*this, "--camera", "none", tried), nullptr);
    EXPECT_TRUE(tried);
}

} // namespace
