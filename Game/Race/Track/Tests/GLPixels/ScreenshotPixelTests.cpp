// Screenshots on the 64 x 64 target: a two-colour frame captured from the screen and decoded from the
// written PNG matches the back buffer pixel by pixel; a camera capture is width x height whatever the
// screen; two captures in one frame leave the second file; a capture that fails (camera destroyed, no
// Start, unwritable folder) writes nothing and calls nobody. End-of-frame work runs after the frame is
// drawn, as in the player loop.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/GameTexts.h"
#include "Game/Race/Track/Screenshots.h"
#include "Game/Race/Track/Tests/GLPixels/TrackPixelTest.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"

namespace screenshotpixeltest
{
namespace
{
namespace ke = kavraengine;
namespace fs = std::filesystem;
using vantor::Ref;

// Channels are bytes from 0 to 255, and ExpectPixel compares the back buffer against these two
// colours.
const pixeltest::Rgb kRed{255, 0, 0};
const pixeltest::Rgb kBlue{0, 0, 255};

using trackpixeltest::Wrapper;

// Holds a written PNG after decoding, four bytes per pixel, so a pixel starts at (row * width +
// column) * 4 with row 0 at the top.
struct Decoded
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
};

class ScreenshotPixels : public trackpixeltest::TrackPixelTest
{
protected:
    // The counter exists only once the rig has started, so a test has to assert IsStarted() before
    // it touches saved.
    void SetUp() override
    {
        TrackPixelTest::SetUp();
        if (IsStarted())
            saved = servicestest::NewCounter();
    }

    // Blue background, a red square over the left part of the view.
    void TwoColourScene()
    {
        MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 0, 1, 1));
        MakeMeshObject("Red", MakeQuad(2.0f), MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1)), Vector3f(-1.2f, 0, 3),
                       Quaternionf::identity());
    }

    // Adds the component but does not send Start, so that a test can first set camera, size and
    // file name, or leave Start out altogether.
    game::ScreenshotCapture* Capture(const char* name = "Capture")
    {
        ::GameObject& holder = uikittest::MakeObject(name);
        game::ScreenshotCapture* capture = uikittest::AddKit<game::ScreenshotCapture>(holder);
        // Captures made here share one counter, so saved->calls is the total over a test's
        // captures and not one capture's own number.
        capture->SetCallback(servicestest::CountingAction(saved.Get()));
        return capture;
    }

    // Folder and name come joined in one argument, as in "missing/Screenshot"; the path lies under
    // the Data folder that the base SetUp made.
    fs::path ShotPath(const std::string& folderAndName = game::texts::kScreenshotFileName) const
    {
        return fs::path(contents + "/Data" + game::texts::kScreenshotSeparator + folderAndName +
                        game::texts::kScreenshotExtension);
    }

    // A failed decode is reported with EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    static Decoded Decode(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Decoded out;
        EXPECT_TRUE(imagefixture::DecodePngRGBA(bytes, out.width, out.height, out.rgba)) << path;
        return out;
    }

    Ref<servicestest::CallCounter> saved;
};

TEST_F(ScreenshotPixels, TheScreenCaptureIsTheDrawnFrame)
{
    ASSERT_TRUE(IsStarted());
    TwoColourScene();
    game::ScreenshotCapture* capture = Capture();
    uikittest::Send(capture, "Start");
    ScopedLogCapture log;
    capture->TakeScreenshot();
    EXPECT_FALSE(fs::exists(ShotPath())); // waits for the end of the frame
    // The end-of-frame calls run inside this, after the cameras are drawn, and that is when the
    // file gets written.
    FrameThroughItsEnd();
    const pixeltest::Image frame = ReadBackBuffer();
    // Both colours must really be on the screen, or a flat frame could match its file and say
    // nothing about where pixels land.
    ExpectPixel(frame, 2, 32, kRed, 1);
    ExpectPixel(frame, 61, 32, kBlue, 1);

    ASSERT_TRUE(fs::exists(ShotPath()));
    const Decoded shot = Decode(ShotPath());
    // Asserted and not just expected, because the loop below indexes the decoded bytes by the
    // frame's size and would read past a smaller image.
    ASSERT_EQ(shot.width, frame.width);
    ASSERT_EQ(shot.height, frame.height);
    int differing = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* want = frame.At(x, y);
            // The read-back counts rows from the bottom and the PNG from the top, so rows are
            // flipped: in a 64 x 64 frame x = 2, y = 0 is found at (63 * 64 + 2) * 4 = 16136.
            const uint8_t* got = shot.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
            // Alpha is left out of the comparison, and a pixel counts once however many of its
            // channels differ.
            differing += want[0] != got[0] || want[1] != got[1] || want[2] != got[2];
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(saved->calls, 1);
    EXPECT_NE(log.All().find(std::string(game::texts::kScreenshotSavedLogPrefix) + "Screenshot.png"),
              std::string::npos)
        << log.All();
}

TEST_F(ScreenshotPixels, ACameraCaptureIsWidthByHeightWhateverTheScreen)
{
    ASSERT_TRUE(IsStarted());
    TwoColourScene();
    ::Camera& side = MakeCamera("Side", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    ke::Camera* lens = Wrapper<ke::Camera>(side);
    // With the side camera switched off, its picture has to come from the capture's own rendering.
    lens->set_enabled(false);
    game::ScreenshotCapture* capture = Capture();
    // Camera and size are set before Start, since Start is what gives a camera capture its render
    // texture.
    capture->camera = lens;
    capture->width = 40;
    capture->height = 24;
    capture->folder = servicestest::S("");
    capture->fileName = servicestest::S("Side");
    uikittest::Send(capture, "Start");
    capture->TakeScreenshot();
    FrameThroughItsEnd();
    ASSERT_TRUE(fs::exists(ShotPath("Side")));
    const Decoded shot = Decode(ShotPath("Side"));
    EXPECT_EQ(shot.width, 40);
    EXPECT_EQ(shot.height, 24);
    // The camera sees the left square's right edge region at the far left; its background elsewhere.
    const uint8_t* far = shot.rgba.data() + (size_t(12) * 40 + 38) * 4;
    // Column 38 of 40 in row 12 of 24, at byte (12 * 40 + 38) * 4 = 2072, shows the side camera's
    // green, a colour the main camera does not draw.
    EXPECT_EQ(far[0], 0);
    EXPECT_EQ(far[1], 255);
    EXPECT_EQ(far[2], 0);
    // The capture must leave the camera without a target, or its later renders would still go to
    // the texture.
    EXPECT_EQ(lens->get_targetTexture(), nullptr);
    EXPECT_EQ(saved->calls, 1);
}

TEST_F(ScreenshotPixels, TwoCapturesInOneFrameLeaveTheSecondFile)
{
    ASSERT_TRUE(IsStarted());
    TwoColourScene();
    ::Camera& side = MakeCamera("Side", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    Wrapper<ke::Camera>(side)->set_enabled(false);
    // Both captures keep the default file name and so write to the same path; the size of the file
    // tells which of them wrote last.
    game::ScreenshotCapture* screenShot = Capture("Screen");
    game::ScreenshotCapture* cameraShot = Capture("Camera");
    cameraShot->camera = Wrapper<ke::Camera>(side);
    cameraShot->width = 16;
    cameraShot->height = 8;
    uikittest::Send(screenShot, "Start");
    uikittest::Send(cameraShot, "Start");
    screenShot->TakeScreenshot();
    cameraShot->TakeScreenshot();
    FrameThroughItsEnd();
    const Decoded shot = Decode(ShotPath());
    // 16 x 8 is the camera capture's size, while the screen capture would have left 64 x 64.
    EXPECT_EQ(shot.width, 16);
    EXPECT_EQ(shot.height, 8);
    // The first capture still reports its save, although its file has been replaced.
    EXPECT_EQ(saved->calls, 2);
}

TEST_F(ScreenshotPixels, AFailedCaptureWritesNothingAndCallsNobody)
{
    ASSERT_TRUE(IsStarted());
    TwoColourScene();
    ScopedLogCapture log;
    // A camera capture before Start: no render texture.
    ::Camera& side = MakeCamera("Side", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    Wrapper<ke::Camera>(side)->set_enabled(false);
    game::ScreenshotCapture* early = Capture("Early");
    early->camera = Wrapper<ke::Camera>(side);
    // Early and Late get file names of their own, so that a stray file would show which case wrote
    // it.
    early->fileName = servicestest::S("Early");
    early->TakeScreenshot();
    // A camera destroyed between the start of the capture and the end of the frame.
    ::Camera& doomed = MakeCamera("Doomed", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    Wrapper<ke::Camera>(doomed)->set_enabled(false);
    game::ScreenshotCapture* late = Capture("Late");
    late->camera = Wrapper<ke::Camera>(doomed);
    late->fileName = servicestest::S("Late");
    uikittest::Send(late, "Start");
    late->TakeScreenshot();
    // The capture has already begun here, so it meets the destroyed camera only when the frame
    // ends.
    DestroyObjectImmediateChecked(&doomed.GetGameObject(), false);
    // A folder that does not exist.
    game::ScreenshotCapture* lost = Capture("Lost");
    // The folder text is put straight in front of the file name, hence its closing slash.
    lost->folder = servicestest::S("missing/");
    uikittest::Send(lost, "Start");
    lost->TakeScreenshot();
    FrameThroughItsEnd();

    EXPECT_FALSE(fs::exists(ShotPath("Early")));
    EXPECT_FALSE(fs::exists(ShotPath("Late")));
    EXPECT_FALSE(fs::exists(ShotPath("missing/Screenshot")));
    EXPECT_EQ(saved->calls, 0);
    // The failures do not reach the test as exceptions; they end up as text in the log, which is
    // why one log capture spans all three cases.
    EXPECT_NE(log.All().find("NullReferenceException"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find("DirectoryNotFoundException"), std::string::npos) << log.All();
}

TEST_F(ScreenshotPixels, TheRoutinesEndOnDisposeAndRefuseReset)
{
    ASSERT_TRUE(IsStarted());
    game::ScreenshotCapture* capture = Capture();
    // The routine is stepped by hand, without Start or a frame: the first MoveNext stops at a
    // wait, and after Dispose there is nothing left to resume.
    Ref<game::ScreenshotRoutine> routine = game::ScreenshotRoutine::New(capture, false);
    EXPECT_TRUE(routine->MoveNext());
    routine->Dispose();
    EXPECT_FALSE(routine->MoveNext());
    // Stays empty if Reset raises nothing, so the comparison at the end fails in that case too.
    std::string raised;
    try
    {
        routine->Reset();
    }
    catch (const vantor::ManagedException& e)
    {
        raised = e.GetObject()->klass->name;
    }
    EXPECT_EQ(raised, "NotSupportedException");
}
} // namespace
} // namespace screenshotpixeltest
