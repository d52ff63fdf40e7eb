/*
 * Uploads small textures through the device and checks what GL was given, what was logged and
 * which pixels come out. Data goes from a byte vector through UploadTexture2D or its cube, 3D and
 * sub-rectangle relatives, and is converted or decoded on the way by fake image services when the
 * format has no native support. Those services keep a list of requests that grows through a test,
 * while the GL call records are reset before each upload under test. Tests that override device
 * capabilities remake the device before creating any texture ID.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include <array>
#include <cstring>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"

namespace
{
using GLES30TextureUpload = GLES30DeviceTest;

// The 2x2 picture every plain format test uploads, as RGBA: red, green / blue, white at half alpha.
constexpr uint8_t kPicture[4][4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 136}};

// Builds a 16-bit half float by moving the fields of a 32-bit one: the sign, the exponent with its
// bias changed from 127 to 15, and the top 10 mantissa bits, with the rest cut off. For example
// 1.0 becomes 0x3C00, and 136/255 (about 0.533) has exponent field 14 and mantissa 68, giving
// 0x3844. Values must be zero or in the half format's normal range, which the picture's 0 to 1
// values are.
uint16_t ToHalf(float value)
{
    // Zero has an exponent field of 0, which the bias change below would turn into -112, wrapped
    // round as unsigned.
    if (value == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
    return uint16_t(((bits >> 16) & 0x8000) | (exponent << 10) | ((bits >> 13) & 0x3FF));
}

void Append16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first, the order in which a little-endian host reads a 16-bit texel.
    out.push_back(uint8_t(v & 255));
    out.push_back(uint8_t(v >> 8));
}

// Writes the picture in the memory layout of one format code, so that each format test starts from
// the same four colours. A code without a case gives an empty vector.
std::vector<uint8_t> Encode(uint32_t format)
{
    std::vector<uint8_t> out;
    for (const auto& p : kPicture)
    {
        switch (format)
        {
        case 2:
            // Four bits a channel with alpha on top: red becomes 0xFF00 and the half-transparent
            // white 0x8FFF. The low four bits of each channel are dropped.
            Append16(out,
                     uint16_t(((p[3] >> 4) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4)));
            break;
        case 4:
            out.insert(out.end(), {p[0], p[1], p[2], p[3]});
            break;
        case 5:
            out.insert(out.end(), {p[3], p[0], p[1], p[2]});
            break;
        case 6:
        {
            // Alpha comes first, as in format 5, but as four floats, so each pixel takes 16 bytes.
            const float f[4] = {p[3] / 255.0f, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
            const auto* bytes = reinterpret_cast<const uint8_t*>(f);
            out.insert(out.end(), bytes, bytes + 16);
            break;
        }
        case 8:
            out.insert(out.end(), {p[2], p[1], p[0]});
            break;
        case 14:
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
            break;
        case 17:
            for (int k = 0; k < 4; ++k)
                Append16(out, ToHalf(p[k] / 255.0f));
            break;
        default:
            break;
        }
    }
    return out;
}

bool Near(int a, int b, int tolerance)
{
    // The limit is inclusive in both directions: 238 and 255 are near at a tolerance of 17.
    return a - b <= tolerance && b - a <= tolerance;
}

// Returns copies in call order, so uploads[0] is the first level or face sent and the result
// outlives a later reset.
std::vector<RecordedGLCall> Recorded(const char* name)
{
    std::vector<RecordedGLCall> out;
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == name)
            out.push_back(call);
    return out;
}

// Binds the texture directly, past the device's cached state, and leaves it bound. A test that
// goes on to rely on the device's bindings has to invalidate that state first. A result of -1
// means that GL refused the query.
GLint MaxLevel(GLenum target, GLuint name)
{
    glBindTexture(target, name);
    GLint level = -1;
    glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &level);
    return level;
}

TEST_F(GLES30TextureUpload, FormatsArriveWithTheirChannels)
{
    struct Case
    {
        uint32_t format;
        bool forceBGRAConversion;
        const char* warning;
        GLenum internal;
        int tolerance;
    };
    // A null warning means that the upload must log nothing, and an internal format of 0 leaves
    // that check out. The tolerance of 17 for format 2 is one step of a four-bit channel, 255 /
    // 15.
    const Case cases[] = {
        {2, false, "converting to 13", GL_RGBA4, 17},
        {4, false, nullptr, GL_RGBA8, 0},
        {5, false, "WARNING: no native support for texture format 5, converting to 4!\n", GL_RGBA8, 0},
        {6, false, nullptr, GL_RGBA32F, 1},
        {8, false, "WARNING: no native support for texture format 8, converting to 3!\n", GL_RGB8, 0},
        {14, false, nullptr, 0, 0},
        {14, true, "WARNING: no native support for texture format 14, converting to 4!\n", GL_RGBA8, 0},
        {17, false, nullptr, GL_RGBA16F, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << (c.forceBGRAConversion ? " converted" : ""));
        if (c.format == 14 && !c.forceBGRAConversion && !GetGraphicsCaps().supportsTextureFormat[14])
            continue;
        GetGraphicsCaps().supportsTextureFormat[14] = c.format == 14 && !c.forceBGRAConversion;
        const TextureID id = device->CreateTextureID();
        const std::vector<uint8_t> data = Encode(c.format);
        // Reset for each case, because exactly one glTexImage2D call is expected from the upload.
        ResetRecordedGLCalls();
        ScopedLogCapture log;
        device->UploadTexture2D(id, 2, data.data(), int(data.size()), 2, 2, int(c.format), 1, 0, 0, 0, 0);
        if (c.warning != nullptr)
        {
            EXPECT_NE(log.All().find(c.warning), std::string::npos) << log.All();
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u) << log.All();
        }
        const std::vector<RecordedGLCall> uploads = Recorded("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        if (c.internal != 0)
        {
            EXPECT_EQ(uploads[0].args[2], c.internal);
        }
        const GLuint name = GetGLTextureName(id);
        ASSERT_NE(name, 0u);
        DrawTextureToBackBuffer(name);
        // Each texel covers a 32-pixel quarter of the 64-pixel screen, and these are the centres,
        // far from the edges where neighbours could blend. The order matches the picture: point 1
        // is the green texel on the right of the first row.
        const int points[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
        for (int i = 0; i < 4; ++i)
        {
            uint8_t rgba[4];
            ReadBackBuffer(points[i][0], points[i][1], rgba);
            // Format 8 stores no alpha, and GL then samples it as fully opaque.
            const int alpha = c.format == 8 ? 255 : kPicture[i][3];
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_TRUE(Near(rgba[k], kPicture[i][k], c.tolerance))
                    << "pixel " << i << " channel " << k << ": " << int(rgba[k]);
            }
            EXPECT_TRUE(Near(rgba[3], alpha, c.tolerance)) << "pixel " << i << " alpha " << int(rgba[3]);
        }
        device->DeleteTexture(id);
        EXPECT_FALSE(IsTrackedAllocation(id));
    }
    // Conversions went through the image services: 2 into 13, 5 into 4, 8 into 3, 14 into 4.
    std::vector<std::pair<uint32_t, uint32_t>> conversions;
    for (const FakeImageServices::Request& request : images.requests)
        conversions.emplace_back(request.sourceFormat, request.destinationFormat);
    // The list covers the whole loop in table order. Formats 4, 6 and 17 leave no entry because
    // they reach GL unconverted.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 13}, {5, 4}, {8, 3}, {14, 4}};
    EXPECT_EQ(conversions, expected);
}

TEST_F(GLES30TextureUpload, SkippedLevelsStartLowerAndSetTheMaximumLevel)
{
    // Nine levels are the full chain from 256 down to 1.
    const int bytes = CalculateImageMipMapSize(256, 256, 4, 9);
    std::vector<uint8_t> data(size_t(bytes), 0x40);
    const TextureID id = device->CreateTextureID();
    ResetRecordedGLCalls();
    device->UploadTexture2D(id, 2, data.data(), bytes, 256, 256, 4, 9, 0, 2, 0, 0);
    const std::vector<RecordedGLCall> uploads = Recorded("glTexImage2D");
    // Skipping 2 of 9 levels leaves 7, with sides 64, 32, 16, 8, 4, 2 and 1. GL numbers them from
    // 0 again, so the 64-texel level is level 0 and the single texel level 6.
    ASSERT_EQ(uploads.size(), 7u);
    EXPECT_EQ(uploads[0].args[1], 0);
    EXPECT_EQ(uploads[0].args[3], 64);
    EXPECT_EQ(uploads[6].args[1], 6);
    EXPECT_EQ(uploads[6].args[3], 1);
    EXPECT_EQ(MaxLevel(GL_TEXTURE_2D, GetGLTextureName(id)), 6);
    // The tracked bytes are those given to GL.
    size_t tracked = 0;
    ASSERT_TRUE(IsTrackedAllocation(id, &tracked));
    // That is 5461 texels, not the 87381 of the full chain passed in.
    EXPECT_EQ(tracked, size_t(CalculateImageMipMapSize(64, 64, 4, 7)));
    // Uploaded while another unit was active: the texture still went to its own name.
    device->InvalidateState();
    // Puts the texture on unit 0 and then makes unit 3 active, so an upload that trusts the
    // earlier binding would write to whatever unit 3 holds.
    device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
    device->SelectActiveTextureUnitGLES30(3);
    const uint8_t one[4] = {9, 9, 9, 9};
    device->UploadTexture2D(id, 2, one, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    // The new upload has one level, so the maximum drops from 6 to 0; a value still at 6 would
    // mean that the upload went elsewhere.
    EXPECT_EQ(MaxLevel(GL_TEXTURE_2D, GetGLTextureName(id)), 0);
    device->DeleteTexture(id);
}

TEST_F(GLES30TextureUpload, UnsupportedCompressedFormatsAreDecoded)
{
    // The decoding path is taken only if the driver lacks the format, so this host must not have
    // it.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[33]) << "this host was expected without PVRTC";
    const int level0 = CalculateImageSize(8, 8, 33), level1 = CalculateImageSize(4, 4, 33);
    // The levels lie one after the other in the buffer, the 8x8 one first and the 4x4 one behind
    // it.
    std::vector<uint8_t> data(size_t(level0 + level1), 0x11);
    const TextureID id = device->CreateTextureID();
    ResetRecordedGLCalls();
    ScopedLogCapture log;
    device->UploadTexture2D(id, 2, data.data(), int(data.size()), 8, 8, 33, 2, 0, 0, 0, 1);
    EXPECT_EQ(log.All(), "WARNING: PVRTC compressed texture format not supported, decompressing!\n");
    const std::vector<RecordedGLCall> uploads = Recorded("glTexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[2], GL_SRGB8_ALPHA8);
    // GL gets the second level at its real width, 8 / 2 = 4.
    EXPECT_EQ(uploads[1].args[3], 4);
    ASSERT_EQ(images.requests.size(), 2u);
    EXPECT_EQ(images.requests[1].destinationFormat, 8u) << "the small level is decoded into an 8-wide block";
    DrawTextureToBackBuffer(GetGLTextureName(id));
    uint8_t rgba[4], expected[4];
    // Eight texels across 64 pixels are 8 pixels each, so pixel (60, 20) lies in texel (7, 2), the
    // one asked of the pattern below.
    ReadBackBuffer(60, 20, rgba);
    FakeImageServices::Pattern(7, 2, expected);
    // sRGB storage: the sampled value is linearised, so compare the pattern's unchanging channels.
    EXPECT_EQ(rgba[3], expected[3]);
    // Linearising changes the colour values but keeps their order, so red must still exceed green.
    EXPECT_GT(rgba[0], rgba[1]);
    device->DeleteTexture(id);
}

TEST_F(GLES30TextureUpload, ADecodedLevelNarrowerThanItsBlockKeepsItsRows)
{
    // The override acts on the capabilities of a device being made, so the device is remade before
    // the texture ID is created.
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) { caps.supportsTextureFormat[34] = false; });
    RemakeDevice();
    // ETC1 is coded in 4x4 blocks, so a 6-wide level decodes to rows of 8 texels, of which the
    // last two are padding. GL has to be told the row length: read as rows of 6, the level's row 4
    // would start at texel 24, which is the start of decoded row 3.
    const int bytes = CalculateImageSize(6, 6, 34);
    std::vector<uint8_t> data(size_t(bytes), 0x22);
    const TextureID id = device->CreateTextureID();
    ScopedLogCapture log;
    device->UploadTexture2D(id, 2, data.data(), bytes, 6, 6, 34, 1, 0, 0, 0, 0);
    EXPECT_NE(log.All().find("ETC1 compressed"), std::string::npos) << log.All();
    // The row length is GL state that would skew every later upload if it stayed set.
    GLint rowLength = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 0) << "the row length is put back";
    DrawTextureToBackBuffer(GetGLTextureName(id));
    // The far corner, the end of the first row and the start of row 4 are checked, since an error
    // in row length grows with each row.
    for (const auto& texel : {std::array<int, 2>{5, 5}, std::array<int, 2>{5, 0}, std::array<int, 2>{0, 4}})
    {
        uint8_t rgba[4], expected[4];
        // A texel is about 10.7 pixels wide, so the 4 moves the point inside it: texel 5 starts
        // near 53 and is read at 57.
        ReadBackBuffer(texel[0] * 64 / 6 + 4, texel[1] * 64 / 6 + 4, rgba);
        FakeImageServices::Pattern(texel[0], texel[1], expected);
        EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), std::vector<uint8_t>(expected, expected + 4))
            << texel[0] << "," << texel[1];
    }
    device->DeleteTexture(id);
}

TEST_F(GLES30TextureUpload, AnASTCTextureWithoutASTCReportsEveryLevel)
{
    SetGfxDeviceCapsOverrideForTests(
        [](GfxDeviceCaps& caps)
        {
            for (int format = 48; format <= 59; ++format)
                caps.supportsTextureFormat[format] = false;
        });
    RemakeDevice();
    // Makes the fake services fail for this format, so both levels take the error path.
    images.undecodable = {48};
    const int bytes = CalculateImageMipMapSize(8, 8, 48, 2);
    std::vector<uint8_t> data(size_t(bytes), 0x33);
    const TextureID id = device->CreateTextureID();
    ResetRecordedGLCalls();
    ScopedLogCapture log;
    device->UploadTexture2D(id, 2, data.data(), bytes, 8, 8, 48, 2, 0, 0, 0, 0);
    const std::string all = log.All();
    EXPECT_NE(all.find("WARNING: UNKNOWN compressed texture format not supported, decompressing!\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Decompressing level 0 failed!"), std::string::npos) << all;
    // A failure at level 0 does not end the upload; level 1 is tried and reported too.
    EXPECT_NE(all.find("Decompressing level 1 failed!"), std::string::npos) << all;
    // The levels are still given to GL (zeroed), so the texture is complete.
    EXPECT_EQ(Recorded("glTexImage2D").size(), 2u);
    device->DeleteTexture(id);
}

TEST_F(GLES30TextureUpload, BadRequestsUploadNothing)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> data(4096, 0x55);
    struct Case
    {
        int format;
        int width;
        int height;
        int mips;
        int size;
    };
    // Most rows state the buffer's true 4096 bytes, so that only the format, side or level count
    // is at fault. The short row needs (256 + 64 + 16 + 4 + 1) * 4 = 1364 bytes for its five
    // levels and states 1000.
    const Case cases[] = {
        {15, 4, 4, 1, 4096},  {37, 4, 4, 1, 4096}, {60, 4, 4, 1, 4096}, {-1, 4, 4, 1, 4096}, // unknown codes
        {4, 16, 16, 5, 1000},                                                                // data too short
        {4, 0, 4, 1, 4096},   {4, 4, -2, 1, 4096}, {4, 4, 4, 0, 4096},                       // sides, levels
        {12, 16, 16, 1, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " size " << c.size);
        ResetRecordedGLCalls();
        ScopedLogCapture log;
        device->UploadTexture2D(id, 2, data.data(), c.size, c.width, c.height, c.format, c.mips, 0, 0, 0, 0);
        // One message for each request: checking stops at the first fault found.
        EXPECT_EQ(log.Count(), 1u) << log.All();
        EXPECT_TRUE(Recorded("glTexImage2D").empty());
        EXPECT_TRUE(Recorded("glCompressedTexImage2D").empty());
    }
    ScopedLogCapture log;
    // Four more refusals, one message each: null data, a cube with five faces of 64 bytes where
    // six are needed, a volume that needs 4 * 4 * 4 * 4 = 256 bytes but states 100, and a region
    // for a texture that has no storage yet.
    device->UploadTexture2D(id, 2, nullptr, 0, 4, 4, 4, 1, 0, 0, 0, 0);
    device->UploadTextureCube(id, data.data(), 64 * 5, 64, 4, 4, 1, 0, 0);
    device->UploadTexture3D(id, data.data(), 100, 4, 4, 4, 4, 1, 0);
    device->UploadTextureSubData2D(id, data.data(), 64, 0, 0, 0, 4, 4, 4, 0);
    EXPECT_EQ(log.Count(), 4u) << log.All();
    // The same ID served every request above, and none of them gave it a GL texture.
    EXPECT_EQ(GetGLTextureName(id), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30TextureUpload, CubeAnd3DTextures)
{
    // A cube: six faces of one level each, in face order.
    std::vector<uint8_t> faces(6 * 64);
    // Each face has its own grey, 40 times its index, so a face stored in the wrong place shows in
    // the read-back.
    for (int face = 0; face < 6; ++face)
        std::fill(faces.begin() + face * 64, faces.begin() + (face + 1) * 64, uint8_t(40 * face));
    const TextureID cube = device->CreateTextureID();
    ResetRecordedGLCalls();
    device->UploadTextureCube(cube, faces.data(), int(faces.size()), 64, 4, 4, 1, 0, 0);
    const std::vector<RecordedGLCall> uploads = Recorded("glTexImage2D");
    ASSERT_EQ(uploads.size(), 6u);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(uploads[face].args[0], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    // One level for each face, so the highest level is 0.
    EXPECT_EQ(MaxLevel(GL_TEXTURE_CUBE_MAP, GetGLTextureName(cube)), 0);
    uint8_t rgba[4];
    ReadTexture(GetGLTextureName(cube), GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 1, 1, rgba);
    // Negative Z is the last of the six faces, index 5, and 5 * 40 = 200.
    EXPECT_EQ(rgba[0], 200);
    size_t tracked = 0;
    EXPECT_TRUE(IsTrackedAllocation(cube, &tracked));
    // Four by four texels of 4 bytes are 64 bytes a face.
    EXPECT_EQ(tracked, 6u * 64u);
    device->DeleteTexture(cube);

    // 3D: each level at its size; format 5 is converted slice by slice.
    const TextureID volume = device->CreateTextureID();
    // Three levels of 4, 2 and 1 texels a side at 4 bytes each: 256 + 32 + 4 = 292 bytes.
    const int bytes = 4 * 4 * 4 * 4 + 2 * 2 * 2 * 4 + 4;
    std::vector<uint8_t> voxels(size_t(bytes), 0x66);
    // The 3D uploads are read from the framebuffer call recorder, not from the one used for the
    // cube faces.
    ResetFramebufferCallsGLES30();
    ScopedLogCapture log;
    device->UploadTexture3D(volume, voxels.data(), bytes, 4, 4, 4, 5, 3, 0);
    EXPECT_NE(log.All().find("converting to 4"), std::string::npos);
    const auto levels = FramebufferCallValuesGLES30("glTexImage3D");
    ASSERT_EQ(levels.size(), 3u);
    // The recorded values are level, internal format, width, height and depth.
    EXPECT_EQ(levels[0], (std::vector<int64_t>{0, GL_RGBA8, 4, 4, 4}));
    EXPECT_EQ(levels[2], (std::vector<int64_t>{2, GL_RGBA8, 1, 1, 1}));
    EXPECT_EQ(MaxLevel(GL_TEXTURE_3D, GetGLTextureName(volume)), 2);
    // One request for each slice of each level. The cube above needed no conversion and so adds
    // nothing to the count.
    EXPECT_EQ(images.requests.size(), 4u + 2u + 1u);

    // Compressed 3D data uploads nothing but still sets the maximum level.
    log.Clear();
    // Without this reset the three uploads above would still be in the record and the check for
    // none would fail.
    ResetFramebufferCallsGLES30();
    device->UploadTexture3D(volume, voxels.data(), bytes, 4, 4, 4, 45, 2, 0);
    EXPECT_NE(log.All().find("Compressed 3D textures are not supported!"), std::string::npos);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glTexImage3D").empty());
    // Falls from 2 to 1 for the two levels asked for, although no data was sent.
    EXPECT_EQ(MaxLevel(GL_TEXTURE_3D, GetGLTextureName(volume)), 1);
    device->DeleteTexture(volume);
}

TEST_F(GLES30TextureUpload, SubRectangles)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> base(4 * 4 * 4, 0);
    device->UploadTexture2D(id, 2, base.data(), int(base.size()), 4, 4, 4, 1, 0, 0, 0, 0);
    // Opaque blue for a 2x2 region, which goes to offset (1, 1) and so covers texels 1 to 2 on
    // both axes of the 4x4 texture.
    const uint8_t blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    device->UploadTextureSubData2D(id, blue, 16, 0, 1, 1, 2, 2, 4, 0);
    // Format 5 (A, R, G, B) is converted for the region as well.
    const uint8_t red5[4] = {255, 255, 0, 0};
    {
        // This capture has its own scope, so the conversion warning stays out of the count of
        // refusals below.
        ScopedLogCapture log;
        device->UploadTextureSubData2D(id, red5, 4, 0, 3, 3, 1, 1, 5, 0);
        EXPECT_NE(log.All().find("converting to 4"), std::string::npos);
    }
    uint8_t rgba[4];
    const GLuint name = GetGLTextureName(id);
    // Texel (2, 2) is the far corner of the blue region and (0, 0) lies outside it, so both the
    // size and the offset are checked.
    ReadTexture(name, GL_TEXTURE_2D, 2, 2, rgba);
    EXPECT_EQ(rgba[2], 255);
    ReadTexture(name, GL_TEXTURE_2D, 0, 0, rgba);
    EXPECT_EQ(rgba[2], 0);
    ReadTexture(name, GL_TEXTURE_2D, 3, 3, rgba);
    EXPECT_EQ(rgba[0], 255);
    // Outside the level, a level the texture does not have, short data: refused without a GL call.
    ScopedLogCapture log;
    ResetRecordedGLCalls();
    // At offset 3 with size 2 the region would end at 5 in a level of 4. The other three name a
    // missing level 1, give 8 of the 16 bytes needed, and start at -1.
    device->UploadTextureSubData2D(id, blue, 16, 0, 3, 3, 2, 2, 4, 0);
    device->UploadTextureSubData2D(id, blue, 16, 1, 0, 0, 2, 2, 4, 0);
    device->UploadTextureSubData2D(id, blue, 8, 0, 0, 0, 2, 2, 4, 0);
    device->UploadTextureSubData2D(id, blue, 16, 0, -1, 0, 2, 2, 4, 0);
    EXPECT_EQ(log.Count(), 4u) << log.All();
    EXPECT_TRUE(Recorded("glTexSubImage2D").empty());
    device->DeleteTexture(id);
}
TEST_F(GLES30TextureUpload, SupportedCompressedFormatsGoAsTheyAre)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[45]);
    ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[34]);
    // Formats 34 and 45 share one internal format because ETC1 data is also valid ETC2 RGB data,
    // so a driver with ETC2 can take it unchanged.
    for (const auto& [format, internal] :
         {std::pair{45, GL_COMPRESSED_RGB8_ETC2}, std::pair{34, GL_COMPRESSED_RGB8_ETC2},
          std::pair{47, GL_COMPRESSED_RGBA8_ETC2_EAC}})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const int bytes = CalculateImageMipMapSize(8, 8, TextureFormat(format), 4);
        std::vector<uint8_t> data(size_t(bytes), 0);
        const TextureID id = device->CreateTextureID();
        ResetRecordedGLCalls();
        ScopedLogCapture log;
        // sRGB is not asked of these formats: the linear format stays.
        device->UploadTexture2D(id, 2, data.data(), bytes, 8, 8, format, 4, 0, 0, 0, 1);
        EXPECT_EQ(log.Count(), 0u) << log.All();
        const std::vector<RecordedGLCall> uploads = Recorded("glCompressedTexImage2D");
        // Four levels of an 8x8 texture have sides 8, 4, 2 and 1.
        ASSERT_EQ(uploads.size(), 4u);
        EXPECT_EQ(uploads[0].args[2], internal);
        // The width passed is the level's size in texels, 1, even though its data is a whole 4x4
        // block.
        EXPECT_EQ(uploads[3].args[3], 1);
        // GL rejects a compressed level whose byte count does not match its size, so this also
        // checks the sizes computed for the small levels.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // A compressed region of a level.
        device->UploadTextureSubData2D(id, data.data(), bytes, 0, 4, 4, 4, 4, format, 0);
        // Both the offset and the size of that region are 4, a whole block, as GL requires when
        // part of an ETC2 level is replaced.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(log.Count(), 0u) << log.All();
        device->DeleteTexture(id);
    }
}
} // namespace
