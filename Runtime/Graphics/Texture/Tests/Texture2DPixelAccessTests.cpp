// Pixel access on a texture's CPU copy: the readability check, single pixels and rectangles with their
// index and level checks, read-back checks against a recording device, and encoding.

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
class Texture2DPixelAccessTest : public TextureFixture
{
protected:
    // Uses EXPECT because the ASSERT macros need a function returning void. If InitImages fails,
    // the test is marked as failed but still gets the texture. The name matters where a log
    // message quotes it.
    Texture2D* NewNamed(const char* name, int width, int height, TextureFormat format, int flags = 0, int images = 1)
    {
        Texture2D* texture = NewTexture();
        texture->SetName(name);
        EXPECT_TRUE(texture->InitImages(width, height, format, flags, images));
        return texture;
    }
};

// Exact comparison is right here: refused reads return the constant colour (1, 1, 1, 1), with no
// rounding from stored bytes involved.
bool IsWhite(const ColorRGBAf& c)
{
    return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
}

TEST_F(Texture2DPixelAccessTest, WithoutACpuCopyEveryOperationSaysWhy)
{
    const std::string noData = "Texture 'bare' has no data";
    const std::string notReadable =
        "Texture 'bare' is not readable, the texture memory can not be accessed from scripts. You can make the "
        "texture readable in the Texture Import Settings.";
    // The readable flag selects the message: a readable texture merely has no data, an unreadable
    // one points to the import settings.
    for (const bool readable : {true, false})
    {
        Texture2D* texture = NewTexture();
        texture->SetName("bare");
        texture->SetIsReadable(readable);
        ColorRGBAf colors[4];
        DynamicArray<uint8_t> bytes;
        ScopedLogCapture log;
        EXPECT_FALSE(texture->CheckReadable());
        EXPECT_TRUE(IsWhite(texture->GetPixel(0, 0, 0)));
        EXPECT_TRUE(IsWhite(texture->GetPixelBilinear(0, 0.5f, 0.5f)));
        texture->SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 0));
        texture->SetPixels(0, 0, 1, 1, 1, colors, 0, 0);
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, 0));
        const std::vector<std::string> lines = Lines(log);
        // One line for each of the six calls above: the check itself, two single reads, one write,
        // one block write and one block read. The ASSERT also stops the comparison from passing on
        // an empty list.
        ASSERT_EQ(lines.size(), 6u) << log.All();
        for (const std::string& line : lines)
            EXPECT_EQ(line, readable ? noData : notReadable);

        // Zero-sized blocks stop before the check.
        log.Clear();
        // An empty block counts as success, so this read returns true although the texture has no
        // data at all.
        EXPECT_TRUE(texture->GetPixels(0, 0, 0, 4, 0, colors, 0));
        texture->SetPixels(0, 0, 3, 0, 0, colors, 0, 0);
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST_F(Texture2DPixelAccessTest, UndefinedImagesAndLevelsAreRefusedWithTheirMessages)
{
    // A 4×4 texture has three levels (4, 2, 1) and this one has two images, so level 3 and image 2
    // are the first values past the end; -1 tests the lower side.
    Texture2D* texture = NewNamed("two", 4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 2);
    ColorRGBAf colors[4] = {};
    struct Case
    {
        const char* message;
        // Wrapping each call in a function lets calls with different signatures and results share
        // one loop. The lambdas refer to the texture and colours above, which outlive the table.
        std::function<void()> call;
    };
    // The two block calls order their arguments differently: SetPixels takes count, colours,
    // level, image, while GetPixels takes level, colours, image.
    const Case cases[] = {
        {"GetPixel called on an undefined image (valid values are 0 - 1", [&] { EXPECT_TRUE(IsWhite(texture->GetPixel(2, 0, 0))); }},
        {"GetPixelBilinear called on an undefined image (valid values are 0 - 1", [&] { EXPECT_TRUE(IsWhite(texture->GetPixelBilinear(-1, 0, 0))); }},
        {"SetPixel called on an undefined image (valid values are 0 - 1", [&] { texture->SetPixel(2, 0, 0, colors[0]); }},
        {"SetPixels called on an undefined image (valid values are 0 - 1", [&] { texture->SetPixels(0, 0, 1, 1, 1, colors, 0, 2); }},
        {"GetPixels called on an undefined image (valid values are 0 - 1", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, -1)); }},
        {"Invalid mip level", [&] { texture->SetPixels(0, 0, 1, 1, 1, colors, 3, 0); }},
        {"Invalid mip level", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, -1, colors, 0)); }},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        c.call();
        // Comparing the whole list also proves that a refused call reports once and does not go on
        // to a second check.
        EXPECT_EQ(Lines(log), std::vector<std::string>{c.message});
    }
    // A one-image texture names 0 as the last valid index.
    Texture2D* single = NewNamed("one", 2, 2, kTexFormatRGB24);
    ScopedLogCapture log;
    EXPECT_TRUE(IsWhite(single->GetPixel(1, 0, 0)));
    EXPECT_EQ(Lines(log), std::vector<std::string>{"GetPixel called on an undefined image (valid values are 0 - 0"});
}

TEST_F(Texture2DPixelAccessTest, PixelsGoToTheirImageAndLevel)
{
    Texture2D* texture = NewNamed("rgba", 4, 2, kTexFormatRGBA32, kTexture2DMipMaps, 2);
    // Half is chosen for its rounding: 0.5 × 255 = 127.5 is stored as 128, as the byte check below
    // shows.
    const ColorRGBAf red(1, 0, 0, 1), half(0.5f, 0.5f, 0.5f, 0.5f);
    texture->SetPixel(1, 3, 1, red);
    const ColorRGBAf read = texture->GetPixel(1, 3, 1);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.g, 0.0f);
    // The same position in image 0 must not have turned red; otherwise the image index would have
    // been ignored.
    EXPECT_FALSE(texture->GetPixel(0, 3, 1).r == 1.0f && texture->GetPixel(0, 3, 1).g == 0.0f);

    // Level 1 of image 1 is 2×1; its bytes follow level 0.
    const ColorRGBAf block[2] = {half, red};
    texture->SetPixels(0, 0, 2, 1, 2, block, 1, 1);
    // Images lie one after another, each with all its levels. The pointer skips the whole of image
    // 0 and then the 4 × 2 pixels of 4 bytes, 32 bytes, of image 1's level 0.
    const uint8_t* level1 = texture->GetRawImageData() + texture->GetCompleteImageSize() + 4 * 2 * 4;
    EXPECT_EQ(level1[0], 128);
    // Byte 4 is the red channel of the second pixel, and byte 5 its green.
    EXPECT_EQ(level1[4], 255);
    EXPECT_EQ(level1[5], 0);
    ColorRGBAf back[2];
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 1, 1, back, 1));
    // The value comes back as 128 / 255, about 0.502, and not as the 0.5 that was written.
    EXPECT_NEAR(back[0].r, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(back[1].r, 1.0f);

    // Bilinear reads at normalised coordinates.
    const std::vector<ColorRGBAf> reds(8, red);
    // Filling the whole level makes the result independent of which neighbours are blended and
    // with what weights, so exact comparison works.
    texture->SetPixels(0, 0, 4, 2, 8, reds.data(), 0, 0);
    const ColorRGBAf centre = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ(centre.r, 1.0f);
    EXPECT_EQ(centre.b, 0.0f);
}

TEST_F(Texture2DPixelAccessTest, TheWrapModeClampsOrWrapsSinglePixels)
{
    // Mode 0 repeats and mode 1 clamps. On a width of 4, x = -1 repeats to 3 and clamps to 0.
    for (const int wrap : {0, 1})
    {
        Texture2D* texture = NewNamed("wrap", 4, 1, kTexFormatAlpha8);
        texture->GetSettingsForWriting().m_WrapMode = wrap;
        // New images are not zeroed, so the four bytes are cleared to make the written one stand
        // out.
        std::memset(texture->GetRawImageData(), 0, 4);
        texture->SetPixel(0, -1, 0, ColorRGBAf(0, 0, 0, 1));
        // Clamped to x = 0, or wrapped to x = 3.
        EXPECT_EQ(texture->GetRawImageData()[wrap == 1 ? 0 : 3], 255) << wrap;
        // Reads: x = -7 clamps to the written 0; x = 7 wraps to the written 3.
        EXPECT_EQ(texture->GetPixel(0, wrap == 1 ? -7 : 7, 0).a, 1.0f) << wrap;
        // Neither mode maps a coordinate used above to x = 1, so it has to be untouched.
        EXPECT_EQ(texture->GetPixel(0, 1, 0).a, 0.0f) << wrap;
    }
}

TEST_F(Texture2DPixelAccessTest, LevelsAreCheckedAgainstTheCpuCopyNotThePaddedGlSize)
{
    // Without non-power-of-two support a 5×5 mip-mapped texture goes to the device as 8×8 (4 levels) while
    // its CPU copy holds 3 (5, 2, 1).
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = NewNamed("padded", 5, 5, kTexFormatRGBA32, kTexture2DMipMaps);
    ASSERT_EQ(texture->CountMipmaps(), 4);
    ASSERT_EQ(texture->CountDataMipmaps(), 3);
    const ColorRGBAf green(0, 1, 0, 1);
    ColorRGBAf read;
    ScopedLogCapture log;
    // Level 3 exists on the device but not in the copy. Accepting it would address memory behind
    // the copy's last level.
    texture->SetPixels(0, 0, 1, 1, 1, &green, 3, 0);
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 3, &read, 0));
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"Invalid mip level", "Invalid mip level"}));
    // Level 2, a single pixel, is the last one in the copy. Its acceptance shows that the limit is
    // exact.
    texture->SetPixels(0, 0, 1, 1, 1, &green, 2, 0);
    ASSERT_TRUE(texture->GetPixels(0, 0, 1, 1, 2, &read, 0));
    EXPECT_EQ(read.g, 1.0f);
}

TEST_F(Texture2DPixelAccessTest, CompressedTexturesReadButRefuseWritesAndEncoding)
{
    Texture2D* texture = NewNamed("dxt", 4, 4, kTexFormatDXT1);
    DynamicArray<uint8_t> bytes;
    ScopedLogCapture log;
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_FALSE(texture->EncodeToPNG(bytes));
    // One line comes from SetPixel and one from EncodeToPNG, which share the same format message.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8",
                                                    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"}));
    log.Clear();
    // The colour is ignored on purpose; what counts is that reading a compressed texture logs
    // nothing.
    texture->GetPixel(0, 1, 1);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // A refused encoding leaves the output array empty.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(Texture2DPixelAccessTest, EncodeImageWritesPngAndJpgOfLevelZero)
{
    Texture2D* texture = NewNamed("enc", 8, 8, kTexFormatRGB24, kTexture2DMipMaps);
    const ColorRGBAf blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
    // Rows are stored from the bottom up: indices 0 to 31 are the lower four rows, 32 to 63 the
    // upper four.
    std::vector<ColorRGBAf> colors(64, blue);
    for (int i = 32; i < 64; ++i)
        colors[size_t(i)] = yellow; // the top four rows
    texture->SetPixels(0, 0, 8, 8, 64, colors.data(), 0, 0);
    DynamicArray<uint8_t> png, jpg;
    ASSERT_TRUE(texture->EncodeToPNG(png));
    ASSERT_TRUE(texture->EncodeImage(jpg, Texture2D::kEncodeJPG, 90));
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(imagefixture::DecodePngRGBA(std::vector<uint8_t>(png.begin(), png.end()), w, h, pixels));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(pixels[0], 255); // the first file row is the top: yellow
    EXPECT_EQ(pixels[2], 0);
    // Pixel 63 ends the last file row, which is the bottom of the image, so its blue channel is
    // full.
    EXPECT_EQ(pixels[63 * 4 + 2], 255);
    ASSERT_TRUE(imagefixture::DecodeJpegRGB(std::vector<uint8_t>(jpg.begin(), jpg.end()), w, h, pixels));
    // JPEG is lossy, so a margin of 12 is allowed where the PNG had to match exactly. Decoded
    // pixels take 3 bytes here, hence the factor 3 below.
    EXPECT_NEAR(pixels[0], 255, 12);
    EXPECT_NEAR(pixels[63 * 3 + 2], 255, 12);

    // No view of image 0 (no CPU copy): refused by name.
    Texture2D* bare = NewTexture();
    ScopedLogCapture log;
    EXPECT_FALSE(bare->EncodeImage(png, Texture2D::kEncodePNG, 0));
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Unable to retrieve image reference"});
}

// Reports no current camera and a window whose corner is at (6, 3). Read-back positions then shift
// by an offset that differs per axis, so swapped or dropped offsets show up.
class WindowAt : public IGraphicsCameraServices
{
public:
    bool GetCurrentCamera(CurrentCameraInfo&) override { return false; }
    Rectf GetWindowRect() override { return Rectf{6.0f, 3.0f, 100.0f, 100.0f}; }
    // Leaves the rectangle as it is, so the recorded positions are not flipped.
    void FlipScreenRectY(GfxDevice&, GfxRect&) override {}
};

TEST_F(Texture2DPixelAccessTest, ReadPixelsChecksInOrderThenClipsAndOffsets)
{
    Texture2D* texture = NewNamed("target", 16, 8, kTexFormatRGB24);
    struct Case
    {
        const char* name;
        int image, x, y, width, height, destX, destY;
        TextureFormat format;
        int renderer;
        std::vector<std::string> messages;
        std::string readback; // the device call, or empty for none
    };
    // This line is a report and not a refusal: cases below that log it still reach the device.
    const std::string frame = "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";
    // The message lists fix the order: bounds and negative sizes stop before the frame report,
    // image and format errors come after it. In the clipped case x is -10 + 6 = -4, cut to 0, and
    // y is 1 + 3 = 4; the size shrinks to 16 - 2 = 14 by 8 - 3 = 5, the room right of and above
    // the destination. In the last case -60 + 6 + 50 = -4, so nothing remains to read.
    const Case cases[] = {
        {"destination x at the width", 0, 0, 0, 4, 4, 16, 0, kTexFormatRGB24, kGfxRendererNull, {"Trying to read pixels out of bounds"}, ""},
        {"destination y below", 0, 0, 0, 4, 4, 0, -1, kTexFormatRGB24, kGfxRendererNull, {"Trying to read pixels out of bounds"}, ""},
        {"negative width", 0, 0, 0, -4, 4, 0, 0, kTexFormatRGB24, kGfxRendererNull, {"Negative read pixels rectangle width|height"}, ""},
        {"undefined image", 1, 0, 0, 4, 4, 0, 0, kTexFormatRGB24, kGfxRendererNull, {frame, "ReadPixels called on undefined image 1 (valid values are 0 - 0"}, ""},
        {"RGBA32", 0, 0, 0, 4, 4, 0, 0, kTexFormatRGBA32, kGfxRendererNull, {frame, "Unsupported image format - the texture needs to be ARGB32 or RGB24"}, ""},
        {"Alpha8 on the null device", 0, 0, 0, 4, 4, 0, 0, kTexFormatAlpha8, kGfxRendererNull, {frame, "Unsupported image format - the texture needs to be ARGB32 or RGB24"}, ""},
        {"Alpha8 on ES 3", 0, 0, 0, 4, 4, 0, 0, kTexFormatAlpha8, kGfxRendererOpenGLES30, {frame}, "6, 3, 4, 4, 0, 0)"},
        {"offset by the window, clipped", 0, -10, 1, 50, 20, 2, 3, kTexFormatARGB32, kGfxRendererNull, {frame}, "0, 4, 14, 5, 2, 3)"},
        {"wholly outside", 0, -60, 0, 50, 4, 0, 0, kTexFormatRGB24, kGfxRendererNull, {frame}, ""},
    };
    WindowAt window;
    SetGraphicsCameraServices(&window);
    for (const Case& c : cases)
    {
        ASSERT_TRUE(texture->InitImages(16, 8, c.format, 0, 1));
        // The device kind decides whether Alpha8 is accepted: the same request fails on the null
        // device and is read on ES 3.
        device.SetRendererKind(c.renderer);
        device.ClearCalls();
        ScopedLogCapture log;
        texture->ReadPixels(c.image, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        EXPECT_EQ(Lines(log), c.messages) << c.name;
        const std::vector<std::string> reads = device.Calls("ReadbackImage");
        if (c.readback.empty())
            EXPECT_TRUE(reads.empty()) << c.name;
        else
        {
            ASSERT_EQ(reads.size(), 1u) << c.name;
            // Only the end of the recorded call is compared: source position, size and
            // destination. The arguments before them are left open.
            EXPECT_NE(reads[0].find(c.readback), std::string::npos) << c.name << ": " << reads[0];
        }
    }
    // The services object is a local variable, so the global pointer is reset before it goes out
    // of scope.
    SetGraphicsCameraServices(nullptr);
}
} // namespace
