// The video-texture base and the webcam texture on a recording device with a fake camera capture: sizes
// and padding, the image buffer's extra row and column, the overflow checks, the device search, the
// readable-state answers, the frame flow from the shell's callback to the texture, and the audio
// module's three passes.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/Tests/AudioEngineStart.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

namespace videotest
{
// The camera capture of these tests: devices by name, one controller at a time, frames of a size and a
// colour the test sets.
struct FakeCapture
{
    // The int goes through the enumeration callback unchanged and comes back as frontFacing, so 1
    // marks a front camera and 0 a back one.
    std::vector<std::pair<std::string, int>> devices;
    bool refuseController = false;
    int width = 0;
    int height = 0;
    uint32_t pixel = 0;
    bool cache = false;
    // Read again at each call of selectedRenderingAPI, so a test can switch the rendering API
    // between two frames; 4 stands for Metal in the frame-flow test.
    int api = 3;
    std::vector<std::string> calls;
    // The record handed over by the latest successful init. Tests pass it to OnCameraFrame the way
    // the shell would, and a second init overwrites it.
    WebCamFrameRecord* record = nullptr;
    // Controllers made and not yet stopped. Each successful init adds one and each stop takes one
    // away, so a texture that forgets to close its capture leaves it above 0 and fails TearDown.
    int live = 0;
};
FakeCapture g_Capture;
int g_Controller = 0; // the controller's address is the handle

// Devices are reported in list order, so a position in g_Capture.devices is also the index that
// FakeInit logs: "Front Camera" in second place gives init(1, ...).
void FakeEnumerate(void* user, void (*callback)(void*, const char*, int))
{
    for (const auto& device : g_Capture.devices)
        callback(user, device.first.c_str(), device.second);
}
void* FakeInit(int device, int width, int height, int fps, WebCamFrameRecord* record)
{
    // Logged before the refusal below, so a refused attempt still shows in the calls and can be
    // counted.
    g_Capture.calls.push_back("init(" + std::to_string(device) + ", " + std::to_string(width) + ", " +
                              std::to_string(height) + ", " + std::to_string(fps) + ")");
    if (g_Capture.refuseController)
        return nullptr;
    g_Capture.record = record;
    ++g_Capture.live;
    // Two open captures get the same handle. They can be told apart only by their records, which
    // is what the two-webcam test relies on.
    return &g_Controller;
}
void FakeStart(void*)
{
    g_Capture.calls.push_back("start");
}
void FakePause(void*)
{
    g_Capture.calls.push_back("pause");
}
void FakeStop(void*)
{
    g_Capture.calls.push_back("stop");
    // The record belongs to the capture being closed, so the fake must not keep a pointer that a
    // later frame could be delivered through.
    g_Capture.record = nullptr;
    --g_Capture.live;
}
// The size is looked up at each call, which lets a test change it between the update pass and the
// copy into the image buffer.
void FakeSize(void*, int* width, int* height)
{
    *width = g_Capture.width;
    *height = g_Capture.height;
}
// Pixels count up from g_Capture.pixel in a tightly packed picture, so a value tells its position:
// with pixel 2000 and a 3 x 3 frame, index 8 holds 2008.
void FakeRead(void*, void* destination, int width, int height)
{
    g_Capture.calls.push_back("read(" + std::to_string(width) + ", " + std::to_string(height) + ")");
    uint32_t* out = static_cast<uint32_t*>(destination);
    for (int i = 0; i < width * height; ++i)
        out[i] = g_Capture.pixel + uint32_t(i);
}
// A fixed value other than 0, so an answer that came from the capture can be told from the 0 a
// texture gives before it plays.
int FakeRotation(void*)
{
    return 90;
}
bool FakeFlipped(void*)
{
    return true;
}

// The recording device keeping the bytes of every sub-image upload as well.
class SubImageDevice : public texturetest::CapturingDevice
{
public:
    // The base class still logs the call as text; this override only adds the pixel bytes, which
    // the log shows as "ptr".
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override
    {
        texturetest::CapturingDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width,
                                                             height, format, colorSpace);
        // The bytes are copied during the call, because the caller owns srcData and may change or
        // free it afterwards.
        subImages.emplace_back(srcData, srcData + srcSize);
    }
    std::vector<std::vector<uint8_t>> subImages;
};

class VideoTexture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiotest::StartAudioEngine();
        ResetGraphicsCaps();
        // Set after ResetGraphicsCaps, which would otherwise overwrite it. With 0 the sizes are
        // padded to powers of two, and that is the starting point of each test unless it changes
        // the field.
        GetGraphicsCaps().npotSupport = 0;
        Texture::ResetProcessState();
        SetGfxDevice(&device);
        // The capture is a global shared by all tests, so calls, sizes and flags of the previous
        // test are wiped before the device list is filled.
        g_Capture = FakeCapture();
        g_Capture.devices = {{"Back Camera", 0}, {"Front Camera", 1}};
        WebCamCaptureFunctions functions;
        functions.enumerateDevices = &FakeEnumerate;
        functions.init = &FakeInit;
        functions.start = &FakeStart;
        functions.pause = &FakePause;
        functions.stop = &FakeStop;
        functions.textureSize = &FakeSize;
        functions.readToMemory = &FakeRead;
        functions.videoRotationDegrees = &FakeRotation;
        functions.isFlipped = &FakeFlipped;
        // The lambdas capture nothing and read the global when called, so changing g_Capture.cache
        // or g_Capture.api in the middle of a test takes effect at once.
        functions.canUseVideoTextureCache = [] { return g_Capture.cache; };
        functions.selectedRenderingAPI = [] { return g_Capture.api; };
        SetWebCamCaptureFunctions(&functions);
    }
    void TearDown() override
    {
        // The engine stops first, while the fake capture and the recording device are still
        // installed, so textures closed by the shutdown can still reach both.
        audiotest::StopAudioEngine();
        SetWebCamCaptureFunctions(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
        // Checked last, when everything that could close a capture has run: inits and stops have
        // to balance.
        EXPECT_EQ(g_Capture.live, 0);
    }
    // Goes through the class registry, as the engine does, instead of calling a constructor. The
    // cast keeps a null result null, so callers assert on it before use.
    WebCamTexture* NewWebCam()
    {
        Object* object =
            Object::CreateByClassID(ClassID::WebCamTexture, 0, kMemTexture, kCreateObjectDefault);
        return static_cast<WebCamTexture*>(object);
    }
    // The device logs calls as text, so the expected strings need the texture ID in decimal.
    std::string Id(const Texture& texture) { return std::to_string(texture.GetTextureID()); }

    SubImageDevice device;
};

TEST_F(VideoTexture, TheClassIsRegisteredWithTheAudioClassesAndStartsAsTheBaseSays)
{
    const ClassInfo* info = Object::GetClassInfo(ClassID::WebCamTexture);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "WebCamTexture");
    EXPECT_EQ(Object::GetBaseClassID(ClassID::WebCamTexture), ClassID::Texture);
    EXPECT_FALSE(info->isAbstract);
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetClassID(), 158);
    EXPECT_EQ(texture->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(texture->GetVideoWidth(), 16);
    EXPECT_EQ(texture->GetTextureHeight(), 16);
    // No buffer exists until a size is set, although the texture already reports 16 x 16 and a
    // footprint of 1024 bytes.
    EXPECT_EQ(texture->GetBufferWidth(), 0);
    EXPECT_EQ(texture->GetMemoryFootprint(), 16 * 16 * 4);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->UsesImageBuffer());
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetBufferTextureFormat(), kTexFormatBGRA32);
    EXPECT_EQ(texture->GetVideoRotationDegrees(), 0);
    // The constructor adds the texture to the list, so creating the object is enough and neither a
    // size nor Play is needed.
    ASSERT_EQ(BaseVideoTexture::GetVideoTextures().size(), 1u);
    EXPECT_EQ(BaseVideoTexture::GetVideoTextures()[0], texture);
    // Destruction leaves the list and deletes the GPU texture.
    const std::string id = Id(*texture);
    // Drops the calls made during creation, so that the check below sees only what destruction
    // does.
    device.ClearCalls();
    DestroySingleObject(texture);
    EXPECT_TRUE(BaseVideoTexture::GetVideoTextures().empty());
    EXPECT_EQ(device.Calls("DeleteTexture"), std::vector<std::string>{"DeleteTexture(" + id + ")"});
}

TEST_F(VideoTexture, SetVideoSizePadsToPowersOfTwoWhereTheDeviceNeedsIt)
{
    struct Case
    {
        // npot goes into npotSupport: 0 asks for padding, 1 and 2 let the video size through as
        // the texture size.
        int npot, width, height, textureWidth, textureHeight, bufferWidth, bufferHeight;
        float uvX, uvY;
    };
    // In the first row 100 x 50 is padded to 128 x 64, the buffer gets one extra column and row
    // (101 x 51), and the UV scale is 100 / 128 = 0.78125. With 5 x 3 the texture is 8 x 4 and the
    // buffer 6 x 4: the extra row already fills the texture height, while the width stays short of
    // it. Sides that are powers of two need no padding, and a side of 0 stays 0 in both modes.
    const Case cases[] = {
        {0, 100, 50, 128, 64, 101, 51, 0.78125f, 0.78125f},
        {1, 100, 50, 100, 50, 100, 50, 1.0f, 1.0f},
        {0, 128, 64, 128, 64, 128, 64, 1.0f, 1.0f},
        {0, 5, 3, 8, 4, 6, 4, 0.625f, 0.75f},
        {0, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f},
        {2, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
    };
    // One texture runs through all the cases, so each SetVideoSize also has to replace the buffer
    // and the device texture left by the case before.
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    const std::string id = Id(*texture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.npot) + ": " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        // Has to be set before SetVideoSize, which asks for the support at the moment it computes
        // the sides.
        GetGraphicsCaps().npotSupport = c.npot;
        device.ClearCalls();
        device.uploads.clear();
        texture->SetVideoSize(c.width, c.height);
        EXPECT_EQ(texture->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture->GetBufferWidth(), c.bufferWidth);
        EXPECT_EQ(texture->GetBufferHeight(), c.bufferHeight);
        EXPECT_FLOAT_EQ(texture->GetUVScaleX(), c.uvX);
        EXPECT_FLOAT_EQ(texture->GetUVScaleY(), c.uvY);
        EXPECT_TRUE(texture->IsUpdatedThisFrame());
        // Every pixel of the buffer is 255 (bytes FF 00 00 00).
        const uint32_t* buffer = texture->GetImageBuffer();
        // Holds for the 0 x 0 cases too: a picture without pixels still gets a small block and a
        // pointer that is not null.
        ASSERT_NE(buffer, nullptr);
        // Mismatches are counted and checked once, so a bad fill gives one failure instead of one
        // for each of thousands of pixels.
        int wrong = 0;
        for (int i = 0; i < c.bufferWidth * c.bufferHeight; ++i)
            wrong += buffer[i] != 255u;
        EXPECT_EQ(wrong, 0);
        // The device texture made again at the texture size from 255 pixels, then its sampling.
        EXPECT_EQ(device.Calls("DeleteTexture"), std::vector<std::string>{"DeleteTexture(" + id + ")"});
        // With a side of 0 the old device texture is still deleted and the sampling still set, but
        // there is no picture to upload.
        if (c.textureWidth > 0)
        {
            // An assertion that ends the test, because uploads[0] is read next.
            ASSERT_EQ(device.uploads.size(), 1u);
            const texturetest::Upload& upload = device.uploads[0];
            EXPECT_EQ(upload.width, c.textureWidth);
            EXPECT_EQ(upload.height, c.textureHeight);
            EXPECT_EQ(upload.format, kTexFormatBGRA32); // the webcam's buffer format
            EXPECT_EQ(upload.mipCount, 1);
            EXPECT_EQ(upload.flags, 1u);
            ASSERT_EQ(upload.bytes.size(), size_t(c.textureWidth) * size_t(c.textureHeight) * 4);
            // The pixel 255 as a little-endian 32-bit value has FF in its first byte and 00 in the
            // other three.
            EXPECT_EQ(upload.bytes[0], 0xFF);
            EXPECT_EQ(upload.bytes[1], 0x00);
        }
        else
            EXPECT_TRUE(device.uploads.empty());
        // Expected once per case, also when nothing was uploaded, because the sampling is set
        // outside the branch that uploads.
        EXPECT_EQ(device.Calls("SetTextureParams"),
                  std::vector<std::string>{"SetTextureParams(" + id + ", 2, 1, 1, 1, false, 0)"});
        // Making the device texture again keeps the ID, and the map must still lead from it to
        // this object.
        EXPECT_EQ(TextureIdMap::Find(texture->GetTextureID()), texture);
    }
}

TEST_F(VideoTexture, UploadImageBufferCopiesTheLastRowAndColumnIntoThePadding)
{
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    texture->SetVideoSize(3, 3); // texture 4 x 4, buffer 4 x 4, image 3 x 3
    ASSERT_EQ(texture->GetBufferWidth(), 4);
    // Only the 3 x 3 image is written. Column 3 and row 3 still hold the 255 fill until the upload
    // overwrites them.
    uint32_t* buffer = texture->GetImageBuffer();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            buffer[y * 4 + x] = uint32_t(10 * y + x + 1);
    device.ClearCalls();
    texture->UploadImageBuffer();
    // Row 3 repeats row 2 and column 3 repeats column 2, so the corner ends as 23, the last pixel
    // of the image. No 255 is left.
    const uint32_t expected[16] = {1, 2, 3, 3, 11, 12, 13, 13, 21, 22, 23, 23, 21, 22, 23, 23};
    EXPECT_EQ(std::vector<uint32_t>(buffer, buffer + 16), std::vector<uint32_t>(expected, expected + 16));
    // The whole buffer goes up in one call: 4 x 4 pixels of 4 bytes are 64 bytes.
    EXPECT_EQ(device.Calls("UploadTextureSubData2D"),
              std::vector<std::string>{"UploadTextureSubData2D(" + Id(*texture) +
                                       ", ptr, 64, 0, 0, 0, 4, 4, 14, 0)"});
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    // The device received the padded buffer as it stands.
    ASSERT_EQ(device.subImages.size(), 1u);
    std::vector<uint32_t> uploaded(16);
    std::memcpy(uploaded.data(), device.subImages[0].data(), 64);
    EXPECT_EQ(uploaded, std::vector<uint32_t>(expected, expected + 16));

    // A buffer smaller than the texture: the temporary picture first, then the buffer as a sub-image.
    texture->SetVideoSize(5, 3); // texture 8 x 4, buffer 6 x 4
    // Fetched again because SetVideoSize freed the block the old pointer led into.
    buffer = texture->GetImageBuffer();
    // Writes 70 to 74 into the last image row only, so that the padding copied from it can be told
    // from the padding of rows that still hold 255.
    for (int x = 0; x < 5; ++x)
        buffer[2 * 6 + x] = 70u + uint32_t(x);
    device.ClearCalls();
    device.uploads.clear();
    // The full 8 x 4 picture takes 8 * 4 * 4 + 3 = 131 bytes, below the 2000 byte limit, so this
    // path builds it on the stack.
    texture->CreateDeviceTexture(true);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 8);
    // The second step covers only the 6 x 4 corner of the 8 x 4 texture: 6 * 4 * 4 = 96 bytes.
    EXPECT_EQ(device.Calls("UploadTextureSubData2D"),
              std::vector<std::string>{"UploadTextureSubData2D(" + Id(*texture) +
                                       ", ptr, 96, 0, 0, 0, 6, 4, 14, 0)"});
    // Row 3 is a copy of row 2, so column 4 holds 74, and column 5 repeats column 4 in that row as
    // well.
    EXPECT_EQ(buffer[3 * 6 + 4], 74u);
    EXPECT_EQ(buffer[3 * 6 + 5], 74u);
    // Row 0 was never written after the fill, so its padding column repeats a 255.
    EXPECT_EQ(buffer[0 * 6 + 5], 255u);

    // The image read back through the texture: video size, row length the buffer width.
    std::vector<uint32_t> out(5 * 3, 0);
    // The destination is tightly packed at 20 bytes a row, while the buffer has rows of 24. The
    // copy has to step each side by its own row length.
    ImageReference destination(5, 3, 5 * 4, kTexFormatBGRA32, out.data());
    EXPECT_TRUE(texture->ExtractImage(destination, 0));
    // Row 2, column 4 of the image. A copy that took the buffer rows as 5 pixels long would read
    // the buffer's index 14 instead, which is row 2, column 2, and give 72.
    EXPECT_EQ(out[2 * 5 + 4], 74u);
    EXPECT_EQ(out[0], 255u);
}

TEST_F(VideoTexture, SizesWhoseBufferCannotBeCountedAllocateNothing)
{
    struct Case
    {
        int npot, width, height;
        const char* message;
    };
    // 40000 x 40000 needs over 6 billion bytes with or without padding, beyond a signed 32-bit
    // size. INT_MAX as a height is refused earlier, because adding the spare row would overflow;
    // it uses npot 2 since padding would change the height before that check. Negative sides share
    // the multiplication message, even 4 x -1, whose product with the spare row is 0.
    const Case cases[] = {
        {1, 40000, 40000, "integer overflow in multiplication"},
        {0, 40000, 40000, "integer overflow in multiplication"},
        {2, 10, INT_MAX, "integer overflow in addition"},
        {2, -5, 4, "integer overflow in multiplication"},
        {1, 4, -1, "integer overflow in multiplication"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A new texture for each case, so a null image buffer afterwards shows that nothing was
        // allocated for this size.
        WebCamTexture* texture = NewWebCam();
        ASSERT_NE(texture, nullptr);
        GetGraphicsCaps().npotSupport = c.npot;
        device.ClearCalls();
        ScopedLogCapture log;
        texture->SetVideoSize(c.width, c.height);
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{c.message});
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        // The failed allocation returns before the device texture is touched, so not even a delete
        // is logged.
        EXPECT_TRUE(device.GetCalls().empty());
        DestroySingleObject(texture);
    }
}

TEST_F(VideoTexture, DeviceNamesAreMadeUnique)
{
    // The fourth entry clashes twice: "N" is taken and so is "N 1", and it ends as "N 1 2". The
    // empty name occurs once and is left alone.
    g_Capture.devices = {{"N", 0}, {"N", 1}, {"M", 0}, {"N", 0}, {"", 0}};
    const std::vector<WebCamDevice> devices = BuildWebCamDeviceList();
    std::vector<std::string> names;
    // The loop variable hides the fixture's recording device inside this loop.
    for (const WebCamDevice& device : devices)
        names.push_back(device.name);
    EXPECT_EQ(names, (std::vector<std::string>{"N", "N 1", "M", "N 1 2", ""}));
    EXPECT_TRUE(devices[1].frontFacing);
    EXPECT_FALSE(devices[0].frontFacing);

    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    // The search works on the unique names, so a device whose own name is a duplicate can still be
    // picked.
    EXPECT_EQ(texture->FindCaptureDevice("N 1 2"), 3);
    // An empty name means the first device, even though the device at index 4 is itself called "".
    EXPECT_EQ(texture->FindCaptureDevice(""), 0);
}

TEST_F(VideoTexture, UnknownDevicesAndNoDevicesLeaveTheCaptureClosed)
{
    struct Case
    {
        std::vector<std::pair<std::string, int>> devices;
        const char* name;
        std::string message;
    };
    // A wrong name gives the same message whether or not other cameras exist. Only an empty name
    // with an empty list reports that there are no webcams.
    const Case cases[] = {
        {{{"Back Camera", 0}}, "Side Camera", "Cannot find webcam device Side Camera."},
        {{}, "Side Camera", "Cannot find webcam device Side Camera."},
        {{},
         "",
         "No available webcams are found. Either there is no webcam connected, or they are all in use by "
         "other "
         "applications (like Skype)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Capture.devices = c.devices;
        g_Capture.calls.clear();
        WebCamTexture* texture = NewWebCam();
        ASSERT_NE(texture, nullptr);
        texture->SetDeviceName(c.name);
        ScopedLogCapture log;
        texture->Play();
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{c.message});
        // Playing and having an open capture are separate states. Because this one is true, the
        // update pass below really calls into the texture and tests it without a controller.
        EXPECT_TRUE(texture->IsPlaying());
        EXPECT_FALSE(texture->IsCaptureOpen());
        // True on a fresh texture, so it is Play that turns it off, even when no device was found.
        EXPECT_FALSE(texture->UsesImageBuffer());
        EXPECT_EQ(texture->GetCaptureRecord(), nullptr);
        EXPECT_TRUE(g_Capture.calls.empty());
        // Every update does nothing.
        device.ClearCalls();
        UpdateVideoTextures();
        UpdateVideoTextures();
        EXPECT_TRUE(device.GetCalls().empty());
        EXPECT_FALSE(texture->IsUpdatedThisFrame());
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        DestroySingleObject(texture);
    }
}

TEST_F(VideoTexture, AControllerTheShellCannotMakeLeavesTheCaptureClosedWithoutAMessage)
{
    g_Capture.refuseController = true;
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    texture->SetRequestedWidth(640);
    texture->SetRequestedHeight(480);
    // A fraction on purpose: the expected call below shows 29, so the rate is cut off and not
    // rounded to 30.
    texture->SetRequestedFPS(29.97f);
    ScopedLogCapture log;
    texture->Play();
    EXPECT_EQ(log.Count(), 0u);
    // No "start" follows, since there is no controller to start.
    EXPECT_EQ(g_Capture.calls, std::vector<std::string>{"init(0, 640, 480, 29)"});
    EXPECT_FALSE(texture->IsCaptureOpen());
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(texture->GetCaptureRecord(), nullptr);
    // A second Play tries again and leaves nothing behind either.
    texture->Play();
    // One init for each Play: the refusal is not remembered, so a camera that becomes available
    // later can still be opened.
    EXPECT_EQ(g_Capture.calls.size(), 2u);
    EXPECT_EQ(texture->GetCaptureRecord(), nullptr);
}

TEST_F(VideoTexture, ReadableStateAnswers)
{
    struct Case
    {
        bool playing, readable, cache, answer;
        const char* message;
    };
    // Playing is decided first and refuses whatever the other two say. When stopped, readable is
    // allowed without the texture cache, and only switching readable off depends on it.
    const Case cases[] = {
        {true, true, true, false, "Can't change readable state while already playing."},
        {true, false, false, false, "Can't change readable state while already playing."},
        {false, true, false, true, nullptr},
        {false, false, true, true, nullptr},
        {false, false, false, false,
         "Can't change readable state because CVOpenGLESTextureCache is not supported."},
    };
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.playing) + std::to_string(c.readable) + std::to_string(c.cache));
        g_Capture.cache = c.cache;
        if (c.playing)
            texture->Play();
        else
            texture->Stop();
        // Opened after Play or Stop, so it collects only what CanSetReadable writes.
        ScopedLogCapture log;
        EXPECT_EQ(texture->CanSetReadable(c.readable), c.answer);
        EXPECT_EQ(texturetest::Lines(log),
                  c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (c.message != nullptr)
        {
            // Asking while playing is logged as an error, the absent texture cache only as a
            // warning.
            EXPECT_EQ(log.Entries()[0].level, GetConsoleLevelForMode(c.playing ? kLogError : kLogWarning));
        }
    }
    texture->Stop();
}

TEST_F(VideoTexture, CameraFramesReachTheTextureThroughTheUpdatePass)
{
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    texture->SetDeviceName("Front Camera");
    texture->SetRequestedFPS(30.0f);
    texture->Play();
    // The device is opened at its index 1. The size nobody requested goes through as 0 x 0.
    EXPECT_EQ(g_Capture.calls, (std::vector<std::string>{"init(1, 0, 0, 30)", "start"}));
    ASSERT_TRUE(texture->IsCaptureOpen());
    const WebCamFrameRecord* record = texture->GetCaptureRecord();
    ASSERT_NE(record, nullptr);
    // The texture and the shell share one record: the callback writes into it and the update pass
    // reads from it.
    EXPECT_EQ(record, g_Capture.record);
    EXPECT_EQ(record->controller, &g_Controller);
    EXPECT_EQ(record->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetVideoRotationDegrees(), 90);
    EXPECT_TRUE(texture->IsFrameFlippedVertically());

    // Before a frame arrives the update does nothing.
    device.ClearCalls();
    // The texture is playing with an open capture, so only the missing frame keeps this pass from
    // touching the device.
    UpdateVideoTextures();
    EXPECT_TRUE(device.GetCalls().empty());

    const std::string id = Id(*texture);
    g_Capture.width = 352;
    g_Capture.height = 288;
    // The callback registers the native texture under the texture's ID at once and marks the
    // record. Taking over the frame is left to the next update pass.
    WebCamTexture::OnCameraFrame(77, g_Capture.record);
    EXPECT_EQ(device.GetCalls(), std::vector<std::string>{"RegisterNativeTexture(" + id + ", 77)"});
    EXPECT_TRUE(record->newFrameWaiting);
    EXPECT_EQ(record->nativeTexture, 77u);
    device.ClearCalls();
    UpdateVideoTextures();
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    EXPECT_FALSE(record->newFrameWaiting);
    EXPECT_EQ(texture->GetVideoWidth(), 352);
    // 352 is not a power of two and padding is on in this fixture, yet the buffer width equals the
    // frame width: camera frames are not padded.
    EXPECT_EQ(texture->GetBufferWidth(), 352);
    EXPECT_EQ(texture->GetTextureHeight(), 288);
    EXPECT_EQ(device.GetCalls(),
              (std::vector<std::string>{"SetTexture(2, 0, 0, " + id + ", 2, inf)",
                                        "SetTextureParams(" + id + ", 2, 1, 1, 1, false, 0)"}));
    // No new frame: the flag is cleared and nothing is bound.
    device.ClearCalls();
    UpdateVideoTextures();
    EXPECT_FALSE(texture->IsUpdatedThisFrame());
    EXPECT_TRUE(device.GetCalls().empty());

    // Under Metal the frame texture is not bound by the update.
    g_Capture.api = 4;
    WebCamTexture::OnCameraFrame(78, g_Capture.record);
    // Cleared after the callback, so its registration call does not count against the update pass.
    device.ClearCalls();
    UpdateVideoTextures();
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    EXPECT_TRUE(device.GetCalls().empty());
    g_Capture.api = 3;

    // Pause and stop reach the capture; stop releases the record.
    PauseVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    // Pause keeps the controller, which is why the Play below logs only "start" and no second
    // init.
    EXPECT_TRUE(texture->IsCaptureOpen());
    texture->Play();
    StopVideoTextures();
    EXPECT_EQ(g_Capture.calls,
              (std::vector<std::string>{"init(1, 0, 0, 30)", "start", "pause", "start", "stop"}));
    EXPECT_FALSE(texture->IsCaptureOpen());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(texture->GetCaptureRecord(), nullptr);
}

TEST_F(VideoTexture, TheImageBufferIsCopiedOncePerFrameAndReallocatedWhenTheSizeChanges)
{
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    // A buffer of the base first: the webcam's copies replace it through the same helper.
    texture->SetVideoSize(100, 50);
    // This buffer is 101 x 51 because of the padding, so the 4 x 2 frame below has to replace it
    // with a smaller one.
    ASSERT_NE(texture->GetImageBuffer(), nullptr);
    texture->Play();
    g_Capture.width = 4;
    g_Capture.height = 2;
    g_Capture.pixel = 1000;
    WebCamTexture::OnCameraFrame(5, g_Capture.record);
    // No update pass ran since the frame arrived: asking for the buffer is enough to fetch the
    // pixels.
    uint32_t* first = texture->GetImageBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(first, first + 8),
              (std::vector<uint32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    EXPECT_EQ(texture->GetBufferWidth(), 4);
    g_Capture.calls.clear();
    EXPECT_EQ(texture->GetImageBuffer(), first);
    EXPECT_TRUE(g_Capture.calls.empty()); // at most one copy per frame

    // The next frame of another size, between the update and the copy: a buffer of the new size.
    WebCamTexture::OnCameraFrame(6, g_Capture.record);
    // The pass takes the frame over while the capture still says 4 x 2; the size changes only
    // after it.
    UpdateVideoTextures();
    g_Capture.width = 3;
    g_Capture.height = 3;
    g_Capture.pixel = 2000;
    uint32_t* second = texture->GetImageBuffer();
    ASSERT_NE(second, nullptr);
    // A single read at the new size, so the copy uses the size asked for at copy time and not the
    // one seen by the update.
    EXPECT_EQ(g_Capture.calls, (std::vector<std::string>{"read(3, 3)"}));
    EXPECT_EQ(second[8], 2008u);
    EXPECT_EQ(texture->GetBufferHeight(), 3);
    EXPECT_EQ(texture->GetVideoHeight(), 3);

    // Frame sizes the buffer cannot hold: the overflow message and no copy.
    WebCamTexture::OnCameraFrame(7, g_Capture.record);
    g_Capture.width = 40000;
    g_Capture.height = 40000;
    g_Capture.calls.clear();
    {
        ScopedLogCapture log;
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{"integer overflow in multiplication"});
    }
    // The buffer is refused before any pixels are read, so the capture never writes into memory
    // that was not allocated.
    EXPECT_TRUE(g_Capture.calls.empty());
    // A 0 x 0 frame (before the first real one): an empty buffer, nothing read but the empty frame.
    g_Capture.width = 0;
    g_Capture.height = 0;
    // Not null even without pixels, since an empty picture still gets a block; callers have to
    // look at the size, not only at the pointer.
    EXPECT_NE(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetBufferWidth(), 0);
    // The image buffer goes with Stop and with the texture (AddressSanitizer checks each free).
    texture->Stop();
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    texture->Play();
    g_Capture.width = 2;
    g_Capture.height = 2;
    WebCamTexture::OnCameraFrame(8, g_Capture.record);
    EXPECT_NE(texture->GetImageBuffer(), nullptr);
    DestroySingleObject(texture);
    // The texture was destroyed while playing, so destruction itself has to close the capture.
    EXPECT_EQ(g_Capture.calls.back(), "stop");
}

TEST_F(VideoTexture, TwoWebcamsOnOneDeviceHaveRecordsOfTheirOwn)
{
    WebCamTexture* a = NewWebCam();
    WebCamTexture* b = NewWebCam();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->Play();
    // Saved now, because the init behind b's Play overwrites g_Capture.record.
    WebCamFrameRecord* recordA = g_Capture.record;
    b->Play();
    WebCamFrameRecord* recordB = g_Capture.record;
    ASSERT_NE(recordA, recordB);
    EXPECT_EQ(g_Capture.live, 2);
    g_Capture.width = 8;
    g_Capture.height = 8;
    // Only b's record is marked. If the two shared state, a would wrongly report an update below.
    WebCamTexture::OnCameraFrame(9, recordB);
    UpdateVideoTextures();
    EXPECT_FALSE(a->IsUpdatedThisFrame());
    EXPECT_TRUE(b->IsUpdatedThisFrame());
    // Still the starting size: a is playing but has had no frame to take a size from.
    EXPECT_EQ(a->GetVideoWidth(), 16);
    EXPECT_EQ(b->GetVideoWidth(), 8);
    DestroySingleObject(a);
    DestroySingleObject(b);
    EXPECT_EQ(g_Capture.live, 0);
}

TEST_F(VideoTexture, TheAudioModuleRunsTheThreePasses)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    WebCamTexture* texture = NewWebCam();
    ASSERT_NE(texture, nullptr);
    // Runs before Play, and the call list at the end begins with init, so this pass did not reach
    // the capture.
    audio->UpdateVideoTextures(); // stopped: nothing
    texture->Play();
    g_Capture.width = 2;
    g_Capture.height = 2;
    WebCamTexture::OnCameraFrame(3, g_Capture.record);
    audio->UpdateVideoTextures();
    EXPECT_TRUE(texture->IsUpdatedThisFrame());
    audio->PauseVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsCaptureOpen());
    // Stopping from the paused state still has to close the controller, and does so with one
    // "stop".
    audio->StopVideoTextures();
    EXPECT_FALSE(texture->IsCaptureOpen());
    EXPECT_EQ(g_Capture.calls, (std::vector<std::string>{"init(0, 0, 0, 0)", "start", "pause", "stop"}));
}
} // namespace videotest
