/*
 * Tests cube maps from creation through upload, mip rebuild and storage to the smoothing of face
 * seams. The six faces lie one after another in the raw image, each taking GetCompleteImageSize
 * bytes with its mip chain, and the tests step from face to face by that size. Where a later step
 * must refuse bad faces, the image is made through Texture2D::InitImages, which bypasses the cube
 * map's own creation checks. Seam smoothing is tested first on plain float faces, whose constant
 * values make the results easy to work out, and then through SmoothEdges on real images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
class CubemapTest : public TextureFixture
{
protected:
    Cubemap* NewCube()
    {
        return static_cast<Cubemap*>(Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Every pixel of every face, level 0, set to (face × 40, x, y, 255).
    static void FillFaces(Cubemap& cube)
    {
        // Only level 0 is written, although the step between faces covers the whole chain. The
        // four-byte step between pixels makes this fit for RGBA32 alone, and face × 40 reaches at
        // most 200, so it fits a byte.
        for (int face = 0; face < 6; ++face)
        {
            uint8_t* data = cube.GetRawImageData() + size_t(face) * size_t(cube.GetCompleteImageSize());
            const int n = cube.GetDataWidth();
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    uint8_t* p = data + (size_t(y) * size_t(n) + size_t(x)) * 4;
                    p[0] = uint8_t(face * 40);
                    p[1] = uint8_t(x);
                    p[2] = uint8_t(y);
                    p[3] = 255;
                }
        }
    }
};

TEST_F(CubemapTest, CreationNeedsSquarePowerOfTwoFaces)
{
    const struct
    {
        int width, height;
        const char* message; // null: created
    } cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {256, 128, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
        {0, 0, "Texture has non-power of two size"},
        {64, 64, nullptr},
    };
    for (const auto& c : cases)
    {
        Cubemap* cube = NewCube();
        ScopedLogCapture log;
        const bool created = cube->InitImages(c.width, c.height, kTexFormatRGBA32, 0, 1);
        EXPECT_EQ(created, c.message == nullptr) << c.width << "x" << c.height;
        if (c.message != nullptr)
        {
            ASSERT_EQ(Lines(log).size(), 1u);
            EXPECT_EQ(Lines(log)[0], c.message);
            // A refused creation must leave the cube map without an image.
            EXPECT_FALSE(cube->HasCPUCopy());
        }
        else
        {
            EXPECT_EQ(cube->GetImageCount(), 6); // whatever count was asked for
            EXPECT_EQ(cube->GetCompleteImageSize(), 64 * 64 * 4);
            EXPECT_EQ(cube->GetDimension(), 4);
            EXPECT_EQ(cube->GetClassID(), 89);
        }
    }
}

TEST_F(CubemapTest, UploadSendsAllSixFacesAndClampsTheWrap)
{
    Cubemap* cube = NewCube();
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 6));
    const int face = cube->GetCompleteImageSize();
    // The chain has 16, 4 and 1 pixels of four bytes, which is 84 bytes per face and 504 for all
    // six.
    EXPECT_EQ(face, (16 + 4 + 1) * 4);
    // Set to something other than 1 first, so that the value found afterwards must come from the
    // upload.
    cube->SetWrapMode(0);
    device.ClearCalls();
    cube->UploadImageData(false);
    const auto uploads = device.Calls("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    // ID, data, total size, face size, side, format, mip count, flags (first upload), colour space.
    const std::string id = Id(cube->GetTextureID());
    EXPECT_EQ(uploads[0], "UploadTextureCube(" + id + ", ptr, " + std::to_string(6 * face) + ", " +
                              std::to_string(face) + ", 4, 4, 3, 1, 0)");
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_TRUE(cube->HasCPUCopy()); // readable

    // A second, non-full upload clears flag bit 0; an unreadable cube map drops its CPU copy.
    cube->SetWrapMode(0);
    cube->SetIsReadable(false);
    device.ClearCalls();
    cube->UploadImageData(false);
    ASSERT_EQ(device.Calls("UploadTextureCube").size(), 1u);
    EXPECT_EQ(device.Calls("UploadTextureCube")[0], "UploadTextureCube(" + id + ", ptr, " + std::to_string(6 * face) +
                                                        ", " + std::to_string(face) + ", 4, 4, 3, 0, 0)");
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_FALSE(cube->HasCPUCopy());
    // Without a CPU copy the face size reads as 0, which is why the expected call uses the value
    // taken before the upload.
    EXPECT_EQ(cube->GetCompleteImageSize(), 0);
}

TEST_F(CubemapTest, FacesThatAreNotSixSquaresAreLoggedAndNotUploaded)
{
    const struct
    {
        int width, height, images;
    } cases[] = {{4, 4, 5}, {256, 128, 6}, {6, 6, 6}};
    // Each case breaks one rule: five images, unequal sides, and a side that is no power of two.
    for (const auto& c : cases)
    {
        Cubemap* cube = NewCube();
        GetGraphicsCaps().npotSupport = 0; // 6 × 6 would be sent as 8 × 8 faces
        // The plain two-dimensional creation, as a stored cube map of other faces would leave it.
        ASSERT_TRUE(cube->Texture2D::InitImages(c.width, c.height, kTexFormatRGBA32, 0, c.images));
        device.ClearCalls();
        ScopedLogCapture log;
        cube->UploadImageData(true);
        EXPECT_TRUE(device.Calls("UploadTextureCube").empty()) << c.width << "x" << c.height << " × " << c.images;
        ASSERT_EQ(Lines(log).size(), 1u);
        EXPECT_EQ(Lines(log)[0], "GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
        EXPECT_FALSE(cube->IsUploaded());
        GetGraphicsCaps().npotSupport = 2;
    }
}

TEST_F(CubemapTest, MipRebuildCoversEveryFaceAndNeedsSixOfThem)
{
    Cubemap* cube = NewCube();
    ASSERT_TRUE(cube->InitImages(2, 2, kTexFormatRGBA32, kTexture2DMipMaps, 6));
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* data = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize());
        // The 16 bytes are the whole 2 × 2 level 0. Level 1 is left alone here, so its values have
        // to come from the rebuild.
        std::memset(data, face * 20, 16);
    }
    cube->RebuildMipmaps();
    for (int face = 0; face < 6; ++face)
    {
        // Level 1 is the single pixel right after those 16 bytes. A uniform face averages to its
        // own value, so a mix-up between faces would show.
        const uint8_t* level1 = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize()) + 16;
        EXPECT_EQ(level1[0], face * 20) << face;
    }

    Cubemap* five = NewCube();
    ASSERT_TRUE(five->Texture2D::InitImages(2, 2, kTexFormatRGBA32, kTexture2DMipMaps, 5));
    ScopedLogCapture log;
    five->RebuildMipmaps();
    ASSERT_EQ(Lines(log).size(), 1u);
    EXPECT_EQ(Lines(log)[0], "Cubemap must have 6 faces");
}

TEST_F(CubemapTest, StoredFormKeepsFacesAndSourceTextures)
{
    Cubemap* cube = NewCube();
    ASSERT_TRUE(cube->InitImages(2, 2, kTexFormatRGBA32, 0, 6));
    FillFaces(*cube);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    // Three differs from the six entries a new cube map has, so the reading side can only get this
    // count from the stored bytes.
    cube->GetSourceTextures().resize(3);
    const std::vector<uint8_t> bytes = WriteStoredForm(*cube);
    // The Texture2D form, then the reference count and three (file, path) pairs.
    ASSERT_GE(bytes.size(), 4u + 3u * 8u);
    // The tail is a four-byte count and three pairs of eight bytes, 28 bytes in all, so this is
    // the low byte of the count.
    EXPECT_EQ(bytes[bytes.size() - 28], 3);

    Cubemap* copy = NewCube();
    // The whole form must be consumed; a smaller result would mean that reading and writing
    // disagree about the layout.
    EXPECT_EQ(ReadStoredForm(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetImageCount(), 6);
    EXPECT_EQ(copy->GetSourceTextures().size(), 3u);
    ASSERT_TRUE(copy->HasCPUCopy());
    EXPECT_EQ(std::memcmp(copy->GetRawImageData(), cube->GetRawImageData(), 6 * 16), 0);
    // Writing the copy again also covers the stored fields that the pixel comparison does not see.
    EXPECT_EQ(WriteStoredForm(*copy), bytes);
}

// Six faces of size n × n × 4 channels, each face filled with one value per face.
struct FloatFaces
{
    explicit FloatFaces(int n, const float values[6]) : size(n)
    {
        for (int f = 0; f < 6; ++f)
            storage[f].assign(size_t(n) * size_t(n) * 4, values[f]);
    }
    // Fills the pointer array anew on each call, so it still matches the storage after the struct
    // was copied or a vector reallocated. The result is valid only as long as this object lives.
    float* const* Pointers()
    {
        for (int f = 0; f < 6; ++f)
            pointers[f] = storage[f].data();
        return pointers;
    }
    float At(int face, int x, int y, int c = 0) const { return storage[face][(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(c)]; }
    int size;
    std::vector<float> storage[6];
    float* pointers[6] = {};
};

TEST_F(CubemapTest, SeamsOfOnePixelFacesBecomeTheAverage)
{
    const float values[6] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    FloatFaces faces(1, values);
    faces.storage[2][3] = 0.9f; // one other channel
    // The numbers after the faces are side, channel count, reduction mode and width. Channels are
    // averaged separately: the first becomes 1.5 / 6 = 0.25, the changed one 2.2 / 6, about 0.367.
    SmoothCubeFaceSeams(faces.Pointers(), 1, 4, 4, 1);
    const float average = (0.0f + 0.1f + 0.2f + 0.3f + 0.4f + 0.5f) / 6.0f;
    const float alphaAverage = (0.0f + 0.1f + 0.9f + 0.3f + 0.4f + 0.5f) / 6.0f;
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_FLOAT_EQ(faces.At(f, 0, 0, 0), average) << f;
        EXPECT_FLOAT_EQ(faces.At(f, 0, 0, 3), alphaAverage) << f;
    }
}

TEST_F(CubemapTest, SeamsOfTwoPixelFacesChangeOnlyTheCorners)
{
    const float values[6] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    FloatFaces faces(2, values);
    // A width of 8 is cut to half the side, here 1, so no inner pixel would be blended. In a 2 × 2
    // face every pixel is a corner and is shared by three faces.
    SmoothCubeFaceSeams(faces.Pointers(), 2, 4, 4, 8);
    // Corner 0: bottom-left of faces 1 and 3, bottom-right of face 5.
    const float corner0 = (0.1f + 0.3f + 0.5f) * 0.33333334f;
    EXPECT_FLOAT_EQ(faces.At(1, 0, 1), corner0);
    EXPECT_FLOAT_EQ(faces.At(3, 0, 1), corner0);
    EXPECT_FLOAT_EQ(faces.At(5, 1, 1), corner0);
    // Corner 7: top-left of face 0, bottom-right of face 2, top-right of face 4.
    const float corner7 = (0.0f + 0.2f + 0.4f) * 0.33333334f;
    EXPECT_FLOAT_EQ(faces.At(0, 0, 0), corner7);
    EXPECT_FLOAT_EQ(faces.At(2, 1, 1), corner7);
    EXPECT_FLOAT_EQ(faces.At(4, 1, 0), corner7);
    // Every pixel belongs to a group of three equal pixels: 24 pixels, 8 distinct values at most.
    std::vector<float> seen;
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 4; ++i)
            seen.push_back(faces.storage[f][size_t(i) * 4]);
    std::sort(seen.begin(), seen.end());
    // After sorting, equal first and last values of a group mean that the middle one is equal too.
    // The comparison is exact because the three pixels of a corner must receive the same value.
    for (size_t i = 0; i < seen.size(); i += 3)
        EXPECT_EQ(seen[i], seen[i + 2]) << i;
}

TEST_F(CubemapTest, SeamsOfLargeFacesBlendHalfTheFaceAtMost)
{
    // Face 0 dark, face 4 (across face 0's column x = 0) bright, the other neighbours of face 0 dark too:
    // only that edge pulls face 0's inner pixels.
    const float values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    FloatFaces faces(64, values);
    SmoothCubeFaceSeams(faces.Pointers(), 64, 4, 2, 100); // smooth-step reduction by the edge's change
    // A row away from both ends, so the left pixel lies on an edge between two faces and not on a
    // corner.
    const int y = 40;
    // The edge pixel becomes the mean of both sides, (0 + 1) / 2.
    EXPECT_FLOAT_EQ(faces.At(0, 0, y), 0.5f);
    EXPECT_FLOAT_EQ(faces.At(4, 63, 63 - y), 0.5f); // the neighbour's side walks the other way
    for (int i = 1; i < 32; ++i)
    {
        // The edge changed by 0.5, and inner pixels take a share of that change that fades with
        // distance. At i = 16, t is 0.5 and the weight 0.5, so the pixel becomes 0.25; at i = 32
        // nothing would be left.
        const float t = float(32 - i) / 32.0f;
        const float weight = t * t * (3.0f - 2.0f * t);
        EXPECT_FLOAT_EQ(faces.At(0, i, y), 0.5f * weight) << i;
    }
    EXPECT_EQ(faces.At(0, 32, y), 0.0f); // M = min(64 / 2, 100) = 32: 31 inner pixels

    // Width 1: corners and edge pixels only.
    FloatFaces narrow(64, values);
    SmoothCubeFaceSeams(narrow.Pointers(), 64, 4, 4, 1);
    EXPECT_FLOAT_EQ(narrow.At(0, 0, y), 0.5f);
    EXPECT_EQ(narrow.At(0, 1, y), 0.0f);
    // The bright side keeps its first inner column as well, so neither face is blended inwards.
    EXPECT_EQ(narrow.At(4, 62, 63 - y), 1.0f);

    // Mode 0 or width 0: nothing.
    FloatFaces untouched(64, values);
    SmoothCubeFaceSeams(untouched.Pointers(), 64, 4, 0, 8);
    SmoothCubeFaceSeams(untouched.Pointers(), 64, 4, 4, 0);
    EXPECT_EQ(untouched.At(0, 0, y), 0.0f);
}

TEST_F(CubemapTest, SmoothEdgesWorksOnEveryLevelAndNeedsMipMaps)
{
    Cubemap* plain = NewCube();
    ASSERT_TRUE(plain->InitImages(4, 4, kTexFormatRGBA32, 0, 6));
    FillFaces(*plain);
    // Copied because smoothing would work in place; a face is 4 × 4 pixels of four bytes, 64 in
    // all.
    std::vector<uint8_t> before(plain->GetRawImageData(), plain->GetRawImageData() + 6 * 64);
    plain->SmoothEdges(4);
    EXPECT_EQ(std::memcmp(before.data(), plain->GetRawImageData(), before.size()), 0);

    Cubemap* cube = NewCube();
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 6));
    FillFaces(*cube);
    cube->RebuildMipmaps();
    // Cleared so that the next check sees only calls made by SmoothEdges, which changes the CPU
    // pixels and leaves the upload to its caller.
    device.ClearCalls();
    cube->SmoothEdges(4);
    EXPECT_TRUE(device.Calls("UploadTextureCube").empty());
    // Goes through an image reference, which accounts for the offset and row size of the mip
    // level, and returns the first byte of the pixel.
    auto pixel = [&](int face, int level, int x, int y)
    {
        ImageReference view;
        EXPECT_TRUE(cube->GetImageReference(view, face, level));
        return view.GetRowPtr(y) + x * 4;
    };
    // Face 0 (red 0) and face 4 (red 160) meet at face 0's column x = 0: the edge pixel is the average.
    EXPECT_EQ(pixel(0, 0, 0, 1)[0], 80);
    // Row 1 of face 0 meets row 3 - 1 = 2 of face 4, because the two sides run in opposite
    // directions; both pixels become (0 + 160) / 2.
    EXPECT_EQ(pixel(4, 0, 3, 2)[0], 80);
    // Level 1 (2 × 2): the corner pixels of each cube corner agree.
    EXPECT_EQ(pixel(1, 1, 0, 1)[0], pixel(3, 1, 0, 1)[0]);
    EXPECT_EQ(pixel(1, 1, 0, 1)[0], pixel(5, 1, 1, 1)[0]);
}

TEST_F(CubemapTest, SmoothEdgesOfACompressedCubeIsRefused)
{
    Cubemap* cube = NewCube();
    // The mip chain is requested so that the refusal comes from the format: DXT1 packs 4 × 4
    // pixels into one block, so single pixels cannot be written in place.
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatDXT1, kTexture2DMipMaps, 6));
    ScopedLogCapture log;
    cube->SmoothEdges(2);
    ASSERT_EQ(Lines(log).size(), 1u);
    EXPECT_EQ(Lines(log)[0], "Can't draw into cubemap");
}
} // namespace
