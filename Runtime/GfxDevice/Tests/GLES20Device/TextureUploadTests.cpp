/*
 * Pushes small, known pixel blocks through the device's texture upload calls and checks the
 * outcome in pixels, in recorded GL calls and in captured log text. Encode lays one shared picture
 * out in the bytes of a given format, so a single table of expected colours serves the format
 * test. Tests that need other capabilities install an override and then call RemakeDevice, so the
 * device under test is created with it in place. Recorded calls add up until ResetRecordedGLCalls,
 * so a test that counts them resets just before the call it measures or reckons with the running
 * total.
 */
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"

#include <array>
#include <cstring>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"

namespace
{
using GLES20TextureUpload = GLES20DeviceTest;

// The 2x2 picture every plain format test uploads, as RGBA: red, green / blue, white at half alpha.
constexpr uint8_t kPicture[4][4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 136}};

// Writes the four texels one after another without row padding, and stores 16-bit formats low byte
// first. A format without a case yields an empty vector, so a new format needs a case here before
// it can join the test table.
std::vector<uint8_t> Encode(uint32_t format)
{
    std::vector<uint8_t> out;
    for (const auto& p : kPicture)
    {
        switch (format)
        {
        case 1:
            out.push_back(p[3]);
            break;
        case 2:
        {
            // Alpha takes the top nibble, then red, green and blue. The half-transparent white
            // texel has alpha 136 >> 4 = 8, which gives 0x8FFF and the bytes FF 8F.
            const uint16_t v =
                uint16_t(((p[3] >> 4) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
            out.push_back(uint8_t(v & 255));
            out.push_back(uint8_t(v >> 8));
            break;
        }
        case 3:
            out.insert(out.end(), {p[0], p[1], p[2]});
            break;
        case 4:
            out.insert(out.end(), {p[0], p[1], p[2], p[3]});
            break;
        case 5:
            out.insert(out.end(), {p[3], p[0], p[1], p[2]});
            break;
        case 6:
        {
            // Four floats in the order alpha, red, green, blue make 16 bytes per texel, 64 for the
            // picture.
            const float f[4] = {p[3] / 255.0f, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
            const auto* bytes = reinterpret_cast<const uint8_t*>(f);
            out.insert(out.end(), bytes, bytes + 16);
            break;
        }
        case 7:
        {
            // Red keeps five bits, green six and blue five, and alpha is dropped. Pure red becomes
            // 31 << 11 = 0xF800, stored as 00 F8.
            const uint16_t v = uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            out.push_back(uint8_t(v & 255));
            out.push_back(uint8_t(v >> 8));
            break;
        }
        case 8:
            out.insert(out.end(), {p[2], p[1], p[0]});
            break;
        case 13:
        {
            // The same nibbles as format 2 with alpha moved to the bottom: the last texel is
            // 0xFFF8 here and 0x8FFF there. Format 2 is converted to this layout on upload.
            const uint16_t v =
                uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
            out.push_back(uint8_t(v & 255));
            out.push_back(uint8_t(v >> 8));
            break;
        }
        case 14:
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
            break;
        default:
            break;
        }
    }
    return out;
}

// Inclusive on both sides, so a tolerance of 0 asks for equality. The int parameters let the
// difference of two bytes go negative instead of wrapping.
bool Near(int a, int b, int tolerance)
{
    return a - b <= tolerance && b - a <= tolerance;
}

// Uploads the picture in each format, draws it over the back buffer and compares one pixel from
// the middle of each texel with the source colours.
TEST_F(GLES20TextureUpload, EachPlainFormatArrivesWithItsChannels)
{
    struct Case
    {
        uint32_t format;
        bool hasColor;
        bool hasAlpha;
        int tolerance;
    };
    // The tolerance follows the bits a format keeps. One step of a four-bit channel is 255 / 15 =
    // 17, one of a five-bit channel is about 8, and the float format gets 1 for rounding.
    const Case cases[] = {
        {1, false, true, 0},  {2, true, true, 17}, {3, true, false, 0}, {4, true, true, 0},
        {5, true, true, 0},   {6, true, true, 1},  {7, true, false, 8}, {8, true, false, 0},
        {13, true, true, 17}, {14, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const TextureID id = device->CreateTextureID();
        const std::vector<uint8_t> data = Encode(c.format);
        ScopedLogCapture log;
        device->UploadTexture2D(id, 2, data.data(), int(data.size()), 2, 2, int(c.format), 1, 0, 0, 0, 0);
        // Conversions between plain formats are expected to be silent; the warnings checked
        // further down belong to compressed formats.
        EXPECT_EQ(log.Count(), 0u) << log.All();
        const GLuint name = GetGLTextureName(id);
        ASSERT_NE(name, 0u);
        DrawTextureToBackBuffer(name);
        // With the 2x2 texture stretched over 64x64 pixels, a texel covers 32x32, so 16 and 48 are
        // the centres. The order matches kPicture: point 2 is (16, 48), the blue texel.
        const int points[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
        for (int i = 0; i < 4; ++i)
        {
            uint8_t rgba[4];
            ReadBackBuffer(points[i][0], points[i][1], rgba);
            // An alpha-only format has no colour to compare, so this loop does not run for it.
            for (int k = 0; k < 3 && c.hasColor; ++k)
            {
                EXPECT_TRUE(Near(rgba[k], kPicture[i][k], c.tolerance))
                    << "pixel " << i << " channel " << k << ": " << int(rgba[k]);
            }
            // A format without alpha has to read back as opaque, 255, whatever alpha the picture
            // holds.
            EXPECT_TRUE(Near(rgba[3], c.hasAlpha ? kPicture[i][3] : 255, c.tolerance))
                << "pixel " << i << " alpha " << int(rgba[3]);
        }
        device->DeleteTexture(id);
        EXPECT_EQ(GetGLTextureName(id), 0u);
    }
    // Formats 2, 5, 6 and 8 were converted (2 into 13, 5 and 6 into 4, 8 into 3).
    std::vector<std::pair<uint32_t, uint32_t>> conversions;
    // The requests pile up over the whole loop, so they stand in the order of the case table.
    // Adding or moving a converted format there means changing the expected list in the same
    // place.
    for (const FakeImageServices::Request& request : images.requests)
        conversions.emplace_back(request.sourceFormat, request.destinationFormat);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 13}, {5, 4}, {6, 4}, {8, 3}};
    EXPECT_EQ(conversions, expected);
}

TEST_F(GLES20TextureUpload, BGRAUsesTheInternalFormatItsExtensionWants)
{
    if (!GetGraphicsCaps().supportsTextureFormat[14])
        GTEST_SKIP() << "no BGRA extension";
    const TextureID id = device->CreateTextureID();
    const std::vector<uint8_t> data = Encode(14);
    device->UploadTexture2D(id, 2, data.data(), int(data.size()), 2, 2, 14, 1, 0, 0, 0, 0);
    ASSERT_EQ(CountRecordedGLCalls("glTexImage2D"), 1);
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glTexImage2D")
        {
            // Argument 2 of glTexImage2D is the internal format. Comparing it with the lookup
            // rather than a constant keeps the test valid for either way a driver exposes BGRA.
            EXPECT_EQ(call.args[2], GetInternalFormatGLES(14, 0));
        }
    // GL reports an internal format that does not go with the pixel format as an error, so this
    // shows that the driver accepted the pair.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES20TextureUpload, LevelsAboveTheMaximumAreDroppedAndTheRestShifted)
{
    // The limit is half the source width, so exactly one level, the 2048 one, is too large.
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) { caps.maxTextureSize = 1024; });
    RemakeDevice();
    const int mips = 12;
    const int bytes = CalculateImageMipMapSize(2048, 2048, 1, mips);
    std::vector<uint8_t> data(size_t(bytes), 0x80);
    const TextureID id = device->CreateTextureID();
    ResetRecordedGLCalls();
    device->UploadTexture2D(id, 2, data.data(), bytes, 2048, 2048, 1, mips, 0, 0, 0, 0);
    // One entry per upload: GL level, width and height, taken from arguments 1, 3 and 4.
    std::vector<std::array<int64_t, 3>> levels;
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glTexImage2D")
            levels.push_back({call.args[1], call.args[3], call.args[4]});
    // Twelve source levels less the 2048 one leave eleven. They are numbered from 0 again, so 1024
    // becomes GL level 0 and 1x1 becomes level 10.
    ASSERT_EQ(levels.size(), 11u);
    EXPECT_EQ(levels[0], (std::array<int64_t, 3>{0, 1024, 1024}));
    EXPECT_EQ(levels[10], (std::array<int64_t, 3>{10, 1, 1}));
    // The tracked size is the whole source chain, under the texture ID.
    size_t tracked = 0;
    EXPECT_TRUE(IsTrackedAllocation(id, &tracked));
    EXPECT_EQ(tracked, size_t(bytes));
    device->DeleteTexture(id);
    EXPECT_FALSE(IsTrackedAllocation(id));
}

TEST_F(GLES20TextureUpload, SkippedLevelsStopBeforeTheLastLevel)
{
    struct Case
    {
        int mips;
        int skip;
        int firstWidth;
        int uploaded;
    };
    // The skip is held to mips - 1, so one level is left to upload. Two levels with a skip of 3
    // lose only the first and start at width 4; one level with a skip of 5 loses nothing and stays
    // at 8.
    const Case cases[] = {{2, 3, 4, 1}, {3, 1, 4, 2}, {1, 5, 8, 1}, {3, 0, 8, 3}};
    for (const Case& c : cases)
    {
        const int bytes = CalculateImageMipMapSize(8, 8, 4, c.mips);
        std::vector<uint8_t> data(size_t(bytes), 0x40);
        const TextureID id = device->CreateTextureID();
        ResetRecordedGLCalls();
        device->UploadTexture2D(id, 2, data.data(), bytes, 8, 8, 4, c.mips, 0, c.skip, 0, 0);
        std::vector<int64_t> widths;
        for (const RecordedGLCall& call : GetRecordedGLCalls())
            if (call.name == "glTexImage2D")
                widths.push_back(call.args[3]);
        // Has to stop the test on a mismatch, because widths[0] is read next and an empty list has
        // no first element.
        ASSERT_EQ(int(widths.size()), c.uploaded) << c.mips << " " << c.skip;
        EXPECT_EQ(widths[0], c.firstWidth);
        device->DeleteTexture(id);
    }
}

TEST_F(GLES20TextureUpload, TheMaximumLevelIsTheLastLevelUploaded)
{
    // Mesa has no Apple max-level extension: the parameter is only recorded (and refused by the driver).
    SetGfxDeviceCapsOverrideForTests(
        [](GfxDeviceCaps& caps)
        {
            caps.hasMipMaxLevel = true;
            // The limit equals the first level left after the skip, so the size rule drops nothing
            // further and the skip alone decides the count.
            caps.maxTextureSize = 8;
        });
    RemakeDevice();
    AllowGLDebugErrors();
    const int bytes = CalculateImageMipMapSize(16, 16, 4, 5);
    std::vector<uint8_t> data(size_t(bytes), 0);
    const TextureID id = device->CreateTextureID();
    ResetRecordedGLCalls();
    // Level 0 (16) skipped, then 8, 4, 2 and 1 within the maximum: four GL levels.
    device->UploadTexture2D(id, 2, data.data(), bytes, 16, 16, 4, 5, 0, 1, 0, 0);
    // Stays -1 if the parameter is never set, which the comparison with 3 then catches.
    int64_t maxLevel = -1;
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glTexParameteri" && call.args[1] == 0x813D)
            maxLevel = call.args[2];
    // Four levels are numbered 0 to 3, so the maximum is the count less one, not the count and not
    // the source's last index, 4.
    EXPECT_EQ(maxLevel, 3);
    EXPECT_EQ(CountRecordedGLCalls("glTexImage2D"), 4);
    // Each glGetError call hands back one pending error, so the loop runs until none is left. An
    // error left behind could be taken for one raised by later calls.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    device->DeleteTexture(id);
}

TEST_F(GLES20TextureUpload, UnsupportedDXTIsDecodedThroughTheImageServices)
{
    SetGfxDeviceCapsOverrideForTests(
        [](GfxDeviceCaps& caps)
        {
            // The three DXT formats are switched off together, as the test uploads format 12 first
            // and format 10 later.
            caps.supportsTextureFormat[10] = caps.supportsTextureFormat[11] = caps.supportsTextureFormat[12] =
                false;
        });
    RemakeDevice();
    // 8x8 with two levels: the 4x4 level is a whole block; a 2x2 texture is decoded into a 4-wide block and
    // repacked before upload.
    const int bytes = CalculateImageMipMapSize(8, 8, 12, 2);
    // The byte value plays no part in the expected picture: the fake decoder writes
    // FakeImageServices::Pattern, and the checks below compare with that.
    std::vector<uint8_t> data(size_t(bytes), 0x11);
    const TextureID id = device->CreateTextureID();
    ScopedLogCapture log;
    device->UploadTexture2D(id, 2, data.data(), bytes, 8, 8, 12, 2, 0, 0, 0, 0);
    const std::vector<std::string> lines = log.Texts();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARNING: DXT texture format is not supported, decompressing texture\n");
    int warnings = 0;
    for (const std::string& line : lines)
        warnings += line.find("WARNING: DXT") != std::string::npos ? 1 : 0;
    // One warning per upload, not per level: two levels were decoded here, as the two requests
    // show.
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(images.requests.size(), 2u);
    EXPECT_EQ(images.requests[0].kind, "decompress");
    DrawTextureToBackBuffer(GetGLTextureName(id));
    // Texel (x, y) of 8x8 covers 8x8 pixels; the pattern arrives as R, G, B, A without reversal.
    for (int texel : {0, 3, 7})
    {
        uint8_t rgba[4];
        // The centre of a texel on the diagonal: texel 3 covers pixels 24 to 31 and is read at 28.
        ReadBackBuffer(texel * 8 + 4, texel * 8 + 4, rgba);
        uint8_t expected[4];
        FakeImageServices::Pattern(texel, texel, expected);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rgba[k], expected[k]) << texel << " " << k;
    }

    const TextureID small = device->CreateTextureID();
    // Even a 2x2 texture needs a whole block of data. Format 10 takes 8 bytes for 4x4 texels, so
    // 16 bytes are more than enough.
    std::vector<uint8_t> block(16, 0x22);
    device->UploadTexture2D(small, 2, block.data(), 16, 2, 2, 10, 1, 0, 0, 0, 0);
    DrawTextureToBackBuffer(GetGLTextureName(small));
    for (int texel : {0, 1})
    {
        uint8_t rgba[4];
        // Each texel now covers 32 pixels. Texel (1, 1) is the one that shows the repacking: read
        // as rows of two, its index is 3, which in the 4-wide block would be texel (3, 0).
        ReadBackBuffer(texel * 32 + 16, texel * 32 + 16, rgba);
        uint8_t expected[4];
        FakeImageServices::Pattern(texel, texel, expected);
        EXPECT_EQ(rgba[0], expected[0]);
        EXPECT_EQ(rgba[1], expected[1]);
    }
    device->DeleteTexture(id);
    device->DeleteTexture(small);
}

TEST_F(GLES20TextureUpload, AFamilyTheImageServicesCannotDecodeUploadsNothing)
{
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) { caps.supportsTextureFormat[34] = false; });
    RemakeDevice();
    // Makes the fake refuse this format, so the upload gets past the missing driver support and
    // then fails in the decoder.
    images.undecodable = {34};
    std::vector<uint8_t> data(8, 0x33);
    const TextureID id = device->CreateTextureID();
    ScopedLogCapture log;
    device->UploadTexture2D(id, 2, data.data(), 8, 4, 4, 34, 1, 0, 0, 0, 0);
    EXPECT_NE(log.All().find("WARNING: ETC texture format is not supported, decompressing texture"),
              std::string::npos);
    EXPECT_NE(log.All().find("could not be decompressed"), std::string::npos);
    // Both entry points are checked: neither decoded pixels nor the raw compressed blocks may
    // reach GL.
    EXPECT_EQ(CountRecordedGLCalls("glTexImage2D"), 0);
    EXPECT_EQ(CountRecordedGLCalls("glCompressedTexImage2D"), 0);
    // Without image services at all: the same, never garbage.
    SetGfxImageServices(nullptr);
    log.Clear();
    // The temporary from Encode lives until the end of this statement, so its pointer is good for
    // the call. Four texels of four bytes make the 16.
    device->UploadTexture2D(id, 2, Encode(5).data(), 16, 2, 2, 5, 1, 0, 0, 0, 0);
    EXPECT_NE(log.All().find("could not be converted"), std::string::npos);
    EXPECT_EQ(CountRecordedGLCalls("glTexImage2D"), 0);
}

TEST_F(GLES20TextureUpload, BadInputIsRefusedWithAnError)
{
    struct Case
    {
        const char* name;
        int dimension;
        int dataSize;
        int width;
        int height;
        int format;
        int mips;
        // Null means that the upload must log nothing; otherwise the text has to occur somewhere
        // in the log.
        const char* message;
        int texImageCalls;
    };
    // Four levels, 8, 4, 2 and 1, are the complete chain of an 8x8 texture. This is why a request
    // for 40 levels still uploads four.
    const int full = CalculateImageMipMapSize(8, 8, 4, 4);
    // Format -1 is reported as unsigned, hence 4294967295. The two huge cases fail for different
    // reasons. Sides of 1 << 20 need 2^42 bytes, far beyond an int. Sides of 1 << 14 need 2^30
    // bytes for the first level and about 1.43 billion for the chain, which fits in an int, so
    // that case is refused for lack of data instead.
    const Case cases[] = {
        {"dimension", 3, full, 8, 8, 4, 4, "Incorrect texture dimension! (dimension = 3)", 0},
        {"short data", 2, full - 1, 8, 8, 4, 4, "levels need", 0},
        {"zero width", 2, full, 0, 8, 4, 4, "is not valid", 0},
        {"zero height", 2, full, 8, 0, 4, 4, "is not valid", 0},
        {"format -1", 2, full, 8, 8, -1, 4, "Format not supported: 4294967295!", 0},
        {"format 60", 2, full, 8, 8, 60, 4, "Format not supported: 60!", 0},
        {"format 200", 2, full, 8, 8, 200, 4, "Format not supported: 200!", 0},
        {"mips 0", 2, full, 8, 8, 4, 0, nullptr, 0},
        {"huge sides", 2, full, 1 << 20, 1 << 20, 4, 1, "is too large", 0},
        {"huge chain", 2, full, 1 << 14, 1 << 14, 4, 15, "levels need", 0},
        {"mips 40", 2, full, 8, 8, 4, 40, "has 40 mip levels; only 4 are uploaded", 4},
    };
    std::vector<uint8_t> data(size_t(full), 0x55);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID id = device->CreateTextureID();
        ScopedLogCapture log;
        ResetRecordedGLCalls();
        device->UploadTexture2D(id, c.dimension, data.data(), c.dataSize, c.width, c.height, c.format, c.mips,
                                0, 0, 0, 0);
        if (c.message != nullptr)
            EXPECT_NE(log.All().find(c.message), std::string::npos) << log.All();
        else
            EXPECT_EQ(log.Count(), 0u) << log.All();
        EXPECT_EQ(CountRecordedGLCalls("glTexImage2D"), c.texImageCalls);
        device->DeleteTexture(id);
    }
    // A mip count of 0 registers 0 bytes under the texture.
    const TextureID empty = device->CreateTextureID();
    device->UploadTexture2D(empty, 2, data.data(), full, 8, 8, 4, 0, 0, 0, 0, 0);
    // Starts at 1 so that the 0 expected below can only have come from the query.
    size_t tracked = 1;
    EXPECT_TRUE(IsTrackedAllocation(empty, &tracked));
    EXPECT_EQ(tracked, 0u);
    device->DeleteTexture(empty);
}

TEST_F(GLES20TextureUpload, SubRectanglesNeedANameAndMustLieInTheLevel)
{
    std::vector<uint8_t> data(size_t(CalculateImageMipMapSize(8, 8, 4, 2)), 0);
    // An ID alone has no GL name; the name comes with the first full upload, so there is nothing
    // here for a sub-upload to write to.
    const TextureID never = device->CreateTextureID();
    device->UploadTextureSubData2D(never, data.data(), 16, 0, 0, 0, 2, 2, 4, 0);
    EXPECT_EQ(CountRecordedGLCalls("glTexSubImage2D"), 0);

    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, 2, data.data(), int(data.size()), 8, 8, 4, 2, 0, 0, 0, 0);
    struct Case
    {
        int level, x, y, w, h, size;
        bool uploaded;
    };
    // Level 0 is 8x8, so 6 + 2 = 8 just fits and 7 + 2 = 9 does not. Level 1 is 4x4, where 2 + 2
    // fits and 3 + 2 does not. Level 2 was never uploaded. The rest try a negative position, an
    // empty width, and 15 bytes where 2 * 2 * 4 = 16 are needed.
    const Case cases[] = {
        {0, 6, 6, 2, 2, 16, true},  {0, 7, 6, 2, 2, 16, false}, {1, 2, 2, 2, 2, 16, true},
        {1, 3, 0, 2, 2, 16, false}, {2, 0, 0, 1, 1, 4, false},  {0, -1, 0, 2, 2, 16, false},
        {0, 0, 0, 0, 2, 16, false}, {0, 0, 0, 2, 2, 15, false},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        ResetRecordedGLCalls();
        device->UploadTextureSubData2D(id, data.data(), c.size, c.level, c.x, c.y, c.w, c.h, 4, 0);
        EXPECT_EQ(CountRecordedGLCalls("glTexSubImage2D"), c.uploaded ? 1 : 0)
            << c.level << " " << c.x << " " << c.y;
        // Ties the log to the result in both directions: a refused rectangle must say so and an
        // accepted one must stay silent.
        EXPECT_EQ(log.Count() == 0, c.uploaded) << log.All();
    }
    // A converted sub-rectangle: format 5 goes as 4.
    std::vector<uint8_t> argb = Encode(5);
    ResetRecordedGLCalls();
    device->UploadTextureSubData2D(id, argb.data(), int(argb.size()), 0, 0, 0, 2, 2, 5, 0);
    EXPECT_EQ(CountRecordedGLCalls("glTexSubImage2D"), 1);
    uint8_t rgba[4];
    // Texel (1, 0) is the green one. Its format 5 bytes are 255, 0, 255, 0, so without conversion
    // red would read 255 and green 0, the reverse of what is expected.
    ReadTexture(GetGLTextureName(id), GL_TEXTURE_2D, 1, 0, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
    device->DeleteTexture(id);
}

TEST_F(GLES20TextureUpload, CubeFacesGoPositiveXToNegativeZ)
{
    const int face = CalculateImageSize(4, 4, 4);
    std::vector<uint8_t> data(size_t(face) * 6);
    for (int f = 0; f < 6; ++f)
        for (int p = 0; p < 16; ++p)
        {
            uint8_t* pixel = data.data() + f * face + p * 4;
            // Red marks the face, from 0 to 200 in steps of 40. This fits in a byte and tells the
            // six faces apart.
            pixel[0] = uint8_t(f * 40);
            pixel[1] = 7;
            pixel[2] = 9;
            pixel[3] = 255;
        }
    const TextureID id = device->CreateTextureID();
    device->UploadTextureCube(id, data.data(), int(data.size()), face, 4, 4, 1, 0, 0);
    std::vector<int64_t> targets;
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glTexImage2D")
            targets.push_back(call.args[0]);
    ASSERT_EQ(targets.size(), 6u);
    for (int f = 0; f < 6; ++f)
    {
        // The six cube targets are consecutive GL constants, so adding the face index gives the
        // target.
        EXPECT_EQ(targets[size_t(f)], GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
        uint8_t rgba[4];
        ReadTexture(GetGLTextureName(id), GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 1, 1, rgba);
        EXPECT_EQ(rgba[0], f * 40);
    }
    // Faces of size 0 and data for fewer than six faces are refused.
    ScopedLogCapture log;
    ResetRecordedGLCalls();
    device->UploadTextureCube(id, data.data(), int(data.size()), face, 0, 4, 1, 0, 0);
    // The total is one face short while the face size is right. The count below covers this call
    // and the one before it.
    device->UploadTextureCube(id, data.data(), face * 5, face, 4, 4, 1, 0, 0);
    EXPECT_EQ(CountRecordedGLCalls("glTexImage2D"), 0);
    EXPECT_NE(log.All().find("Cube map faces of size 0"), std::string::npos);
    EXPECT_NE(log.All().find("six faces"), std::string::npos);
    device->DeleteTexture(id);
}

TEST_F(GLES20TextureUpload, DeletingATextureResetsTheUnitsThatHeldIt)
{
    const std::vector<uint8_t> data = Encode(4);
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, 2, data.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    device->SetTexture(kShaderFragment, 3, 3, id, 2, 0.0f);
    // Setting the same texture again makes no GL call, which proves that the device remembers what
    // the unit holds. The rest of the test depends on that.
    EXPECT_EQ(CallsDuring([&] { device->SetTexture(kShaderFragment, 3, 3, id, 2, 0.0f); }), 0);
    device->DeleteTexture(id);
    EXPECT_EQ(device->GetNativeTexturePointer(id), nullptr);
    // The same ID gets a new GL name. Had the unit kept its old record, the next SetTexture would
    // look redundant and the new name would never be bound.
    device->UploadTexture2D(id, 2, data.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    // Leaves the upload's own calls out of the count, so the one bind expected below belongs to
    // SetTexture.
    ResetRecordedGLCalls();
    device->SetTexture(kShaderFragment, 3, 3, id, 2, 0.0f);
    EXPECT_EQ(CountRecordedGLCalls("glBindTexture"), 1);
    EXPECT_NE(device->GetNativeTexturePointer(id), nullptr);
    device->DeleteTexture(id);
    // Deleting an ID without a name does nothing.
    EXPECT_EQ(CallsDuring([&] { device->DeleteTexture(id); }), 0);
}

TEST_F(GLES20TextureUpload, TheFinishBeforeAnUpdateRunsOncePerFrame)
{
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) { caps.finishBeforeTextureUpdate = true; });
    RemakeDevice();
    const std::vector<uint8_t> data = Encode(4);
    const TextureID id = device->CreateTextureID();
    device->BeginFrame();
    device->UploadTexture2D(id, 2, data.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    EXPECT_EQ(CountRecordedGLCalls("glFinish"), 0); // no name yet
    // The texture has a name now, so this upload waits for the GPU. The sub-upload after it is in
    // the same frame and adds no second finish.
    device->UploadTexture2D(id, 2, data.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    device->UploadTextureSubData2D(id, data.data(), 16, 0, 0, 0, 2, 2, 4, 0);
    EXPECT_EQ(CountRecordedGLCalls("glFinish"), 1);
    device->EndFrame();
    device->BeginFrame();
    device->UploadTexture2D(id, 2, data.data(), 16, 2, 2, 4, 1, 0, 0, 0, 0);
    // The count is not reset in between, so 2 means one finish for each of the two frames.
    EXPECT_EQ(CountRecordedGLCalls("glFinish"), 2);
    device->EndFrame();
    device->DeleteTexture(id);
}

TEST_F(GLES20TextureUpload, CompressedSizesAndTheFormatTable)
{
    struct Case
    {
        int w, h;
        uint32_t format;
        int bytes;
    };
    // Sizes are rounded up to whole blocks. In format 10, 5x4 takes two blocks of 8 bytes; in
    // format 36, a single texel still costs a full 16. Format 35 turns 7x7 into 2x2 blocks, 32
    // bytes. Format 32 has a larger minimum: 4x4 costs 32 bytes, against 8 in format 34.
    const Case cases[] = {{4, 4, 10, 8},    {5, 4, 10, 16}, {8, 8, 12, 64},  {1, 1, 36, 16}, {8, 8, 30, 32},
                          {16, 16, 31, 64}, {4, 4, 32, 32}, {16, 8, 33, 64}, {4, 4, 34, 8},  {7, 7, 35, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(CalculateCompressedUploadSizeGLES(c.w, c.h, c.format), c.bytes) << c.format << " " << c.w;
    // Format 5 has no GL format of its own, matching its conversion to 4 in the tests above.
    EXPECT_EQ(GetTextureFormatGLES(5).linearFormat, 0u);
    EXPECT_EQ(GetTextureFormatGLES(8).fallback, 3u);
    EXPECT_EQ(GetTextureFormatGLES(9).fallback, 1u);
    EXPECT_EQ(GetTextureFormatGLES(20).fallback, 4u);
    EXPECT_EQ(GetTextureFormatGLESForColorSpace(4, 1), GLenum(GL_SRGB_ALPHA_EXT));
    EXPECT_EQ(GetTextureFormatGLESForColorSpace(30, 2), 0u);
    for (uint32_t format : {10u, 11u, 12u, 30u, 36u, 38u, 59u})
        EXPECT_TRUE(IsCompressedTextureFormatGLES(format)) << format;
    // Format 37 lies between the compressed 36 and 38, so a plain range check would get it wrong.
    for (uint32_t format : {1u, 9u, 13u, 14u, 37u})
        EXPECT_FALSE(IsCompressedTextureFormatGLES(format)) << format;
}
} // namespace
