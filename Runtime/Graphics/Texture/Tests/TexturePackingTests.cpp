/*
 * Tests how `TexturePackNode` divides an area into leaves and how `PackTextures` uses such
 * placement to build an atlas. Most tests make inputs with `MakeTexture`, pack them, and check the
 * returned rectangles, which are fractions of the atlas size, together with its format and bytes.
 * The format decides how texels travel: DXT inputs that qualify are copied block by block, and
 * others are blitted into an uncompressed atlas. Device limits and format support come from
 * `GetGraphicsCaps()`, so they must be set before the packing call. The last test hashes whole
 * results and compares them with pinned values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Graphics/Texture/TexturePacking.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

namespace
{
class TexturePackingTest : public texturetest::TextureFixture
{
protected:
    // The limit of 4096 lies above the 2048 that many tests pass as maximum, so the device cap
    // plays no part unless a test lowers it.
    void SetUp() override
    {
        texturetest::TextureFixture::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    // A readable texture of one colour (RGBA32 unless another format is asked; compressed formats keep the
    // bytes InitImages gives).
    Texture2D* MakeTexture(int width, int height, TextureFormat format = kTexFormatRGBA32, bool mips = false,
                           ColorRGBA32 color = ColorRGBA32(10, 20, 30, 40))
    {
        Texture2D* texture = NewTexture();
        // `EXPECT_TRUE` is used because the fatal `ASSERT_` macros need a function returning void.
        // A failure here is recorded but the helper carries on.
        EXPECT_TRUE(texture->InitImages(width, height, format, mips ? kTexture2DMipMaps : 0, 1));
        if (format == kTexFormatRGBA32)
        {
            uint8_t* data = texture->GetRawImageData();
            for (int i = 0; i < texture->GetCompleteImageSize() / 4; ++i)
                std::memcpy(data + i * 4, &color, 4);
        }
        return texture;
    }
    // Compares exactly, without a tolerance, so expected values have to be written as the division
    // that yields them, such as `2100.0f / 3000`.
    static bool Same(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

std::string Show(const Rectf& r)
{
    // Formatted in one go: GCC 12 at -O3 warns falsely about the chained string concatenation.
    char text[160];
    // With `%f` a float can take up to 47 characters, so four extreme values may exceed the
    // buffer; `snprintf` then cuts the text and still terminates it.
    std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", double(r.x), double(r.y), double(r.width), double(r.height));
    return text;
}

TEST_F(TexturePackingTest, InsertSplitsAlongTheLongerSpareSide)
{
    TexturePackNode root;
    root.width = root.height = 512.0f;
    // With 256 spare both ways, (256, 0) coming before (0, 256) shows that the lower half is
    // filled before the upper half is started.
    const float corners[4][2] = {{0, 0}, {256, 0}, {0, 256}, {256, 256}};
    for (const auto& corner : corners)
    {
        TexturePackNode* leaf = root.Insert(false, 256, 256, 0);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->x, corner[0]);
        EXPECT_EQ(leaf->y, corner[1]);
        EXPECT_EQ(leaf->width, 256.0f);
        EXPECT_TRUE(leaf->used);
    }
    // The four leaves cover the whole 512 × 512 area, so even a single texel finds no place.
    EXPECT_EQ(root.Insert(false, 1, 1, 0), nullptr);

    // Padding: a leaf must exceed the rectangle by the padding (less half a texel); the taken leaf keeps
    // the padding on its right and the neighbour starts after its integer part.
    TexturePackNode tight;
    tight.width = 64.0f;
    tight.height = 16.0f;
    // The height needed is 16 + 2 − 0.5 = 17.5, and the node has only 16. The next node, 20 high,
    // is enough.
    EXPECT_EQ(tight.Insert(false, 10, 16, 2), nullptr);
    TexturePackNode padded;
    padded.width = 64.0f;
    padded.height = 20.0f;
    TexturePackNode* first = padded.Insert(false, 10, 16, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 12.0f);
    TexturePackNode* second = padded.Insert(false, 10, 16, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 12.0f);

    // Aligning rounds the split to multiples of 4 and takes a leaf within 4 texels of the size.
    TexturePackNode aligned;
    aligned.width = 32.0f;
    aligned.height = 8.0f;
    TexturePackNode* a = aligned.Insert(true, 6, 6, 0);
    ASSERT_NE(a, nullptr);
    // The leaf keeps its own width of 6, but the split is rounded up to 8. Texels 6 and 7 stay
    // unused and the next leaf starts at x = 8.
    EXPECT_EQ(a->width, 6.0f);
    TexturePackNode* b = aligned.Insert(true, 6, 6, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 8.0f);
    // Clearing drops the children and the used mark, which returns the node to a state where it
    // can be filled again.
    aligned.Clear();
    EXPECT_EQ(aligned.left, nullptr);
    EXPECT_FALSE(aligned.used);
}

TEST_F(TexturePackingTest, FourQuartersAndSharedAndNullInputs)
{
    Texture2D* a = MakeTexture(256, 256);
    Texture2D* b = MakeTexture(256, 256);
    Texture2D* c = MakeTexture(256, 256);
    Texture2D* d = MakeTexture(256, 256);
    Texture2D* atlas = NewTexture();
    // Slot 1 is null and slot 3 repeats `a`, so six slots hold only four textures to place.
    Texture2D* inputs[6] = {a, nullptr, b, a, c, d};
    Rectf rects[6];
    // The value 9 cannot come out of a packing, so a rectangle left unwritten would show up in the
    // checks below.
    for (Rectf& r : rects)
        r = Rectf{9, 9, 9, 9};
    ASSERT_TRUE(PackTextures(*atlas, 2048, 6, inputs, rects, 0, false, false));
    // Four areas of 256 × 256 fill 512 × 512 exactly. Counting the repeated `a` a second time
    // would need a larger atlas.
    EXPECT_EQ(atlas->GetDataWidth(), 512);
    EXPECT_EQ(atlas->GetDataHeight(), 512);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(Same(rects[1], Rectf{0, 0, 0, 0})) << Show(rects[1]);
    EXPECT_TRUE(Same(rects[0], rects[3])) << "a repeated texture shares its rectangle";
    const Rectf expected[4] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    // Maps each expected quarter to the input slot of `a`, `b`, `c` and `d`, skipping the null and
    // the repeat.
    const int slot[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(rects[slot[i]], expected[i])) << i << " " << Show(rects[slot[i]]);
}

TEST_F(TexturePackingTest, NullInputsOnly)
{
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[2] = {nullptr, nullptr};
    Rectf rects[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    EXPECT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    EXPECT_TRUE(Same(rects[0], Rectf{0, 0, 0, 0}));
    EXPECT_TRUE(Same(rects[1], Rectf{0, 0, 0, 0}));
    // A count of zero succeeds with null arrays, so neither array may be touched in that case.
    EXPECT_TRUE(PackTextures(*atlas, 2048, 0, nullptr, nullptr, 0, false, false));
}

// One row of the size table: the maximum passed in, the device's limit, the input's size, and the
// expected atlas and rectangle. Sides halve independently: with a maximum of 128, a width of 300
// goes to 150 and then 75 while the height stays 40, giving 75/128 by 40/128.
struct SizeCase
{
    int maximum;
    int deviceMaximum;
    int width, height;
    int atlasWidth, atlasHeight;
    Rectf rect;
};

// Oversized inputs halve; the maximum is capped by the device and raised to 8; a maximum that is not a
// power of two is still reached by the doubling.
const SizeCase kSizeCases[] = {
    {128, 4096, 300, 40, 128, 128, {0, 0, 75.0f / 128, 40.0f / 128}},
    {0, 4096, 16, 16, 8, 8, {0, 0, 1, 1}},
    {7, 4096, 16, 16, 8, 8, {0, 0, 1, 1}},
    {3000, 2048, 4000, 16, 2048, 2048, {0, 0, 2000.0f / 2048, 16.0f / 2048}},
    {3000, 4096, 2100, 100, 3000, 3000, {0, 0, 2100.0f / 3000, 100.0f / 3000}},
};

TEST_F(TexturePackingTest, MaximumSizesAndHalving)
{
    for (const SizeCase& c : kSizeCases)
    {
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // Set anew for each row, since the value would otherwise carry over from the row before.
        GetGraphicsCaps().maxTextureSize = c.deviceMaximum;
        Texture2D* input = MakeTexture(c.width, c.height);
        Texture2D* atlas = NewTexture();
        Rectf rect;
        ASSERT_TRUE(PackTextures(*atlas, c.maximum, 1, &input, &rect, 0, false, false));
        EXPECT_EQ(atlas->GetDataWidth(), c.atlasWidth);
        EXPECT_EQ(atlas->GetDataHeight(), c.atlasHeight);
        EXPECT_TRUE(Same(rect, c.rect)) << Show(rect);
        // Both textures are released in every round, so atlases of up to 3000 × 3000 × 4 bytes do
        // not pile up.
        DestroySingleObject(atlas);
        DestroySingleObject(input);
    }
}

TEST_F(TexturePackingTest, ShrinkRoundsAtTheMaximum)
{
    // Two 8 x 8 in an atlas of at most 8: 6 x 6 still collide, 4 x 4 fit side by side.
    Texture2D* inputs[5] = {MakeTexture(8, 8), MakeTexture(8, 8), MakeTexture(8, 8), MakeTexture(8, 8),
                            MakeTexture(8, 8)};
    Texture2D* atlas = NewTexture();
    Rectf rects[5];
    // Only the first two of the five inputs are passed. The same textures serve again below, so
    // packing must shrink the placed sizes and not the inputs themselves.
    ASSERT_TRUE(PackTextures(*atlas, 8, 2, inputs, rects, 0, false, false));
    EXPECT_TRUE(Same(rects[0], Rectf{0, 0, 0.5f, 0.5f})) << Show(rects[0]);
    EXPECT_TRUE(Same(rects[1], Rectf{0.5f, 0, 0.5f, 0.5f})) << Show(rects[1]);

    // Five never fit: sides stop shrinking at 4, and after 100 rounds the packing fails, rectangles kept.
    for (Rectf& r : rects)
        r = Rectf{7, 7, 7, 7};
    // An 8 × 8 atlas holds at most four 4 × 4 squares, which makes five impossible at the smallest
    // size.
    EXPECT_FALSE(PackTextures(*atlas, 8, 5, inputs, rects, 0, false, false));
    for (const Rectf& r : rects)
        EXPECT_TRUE(Same(r, Rectf{7, 7, 7, 7}));
}

TEST_F(TexturePackingTest, ThreeHundredDistinctInputsDoNotOverlap)
{
    std::vector<Texture2D*> inputs;
    // Widths run from 4 to 20 in steps of 4 and heights are 4, 12 or 20. All 15 combinations occur
    // 20 times, 43200 texels in total. Many sizes repeat, but each input is a separate texture and
    // must get a rectangle of its own.
    for (int i = 0; i < 300; ++i)
        inputs.push_back(MakeTexture(4 + (i % 5) * 4, 4 + (i % 3) * 8));
    Texture2D* atlas = NewTexture();
    std::vector<Rectf> rects(inputs.size());
    ASSERT_TRUE(PackTextures(*atlas, 2048, int(inputs.size()), inputs.data(), rects.data(), 0, false, false));
    const float w = float(atlas->GetDataWidth()), h = float(atlas->GetDataHeight());
    // One counter per atlas texel, raised by each rectangle that covers it.
    std::vector<uint8_t> covered(size_t(w) * size_t(h), 0);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        // Scaling a fraction back can land just below the whole number, so 0.5 is added before the
        // cast truncates.
        const int x0 = int(rects[i].x * w + 0.5f), y0 = int(rects[i].y * h + 0.5f);
        const int x1 = int((rects[i].x + rects[i].width) * w + 0.5f), y1 = int((rects[i].y + rects[i].height) * h + 0.5f);
        // Equal sizes prove that nothing was shrunk to fit.
        ASSERT_EQ(x1 - x0, inputs[i]->GetDataWidth()) << i;
        ASSERT_EQ(y1 - y0, inputs[i]->GetDataHeight()) << i;
        // The bounds have to be asserted before the loop below, which uses these corners to index
        // `covered`.
        ASSERT_LE(x1, int(w));
        ASSERT_LE(y1, int(h));
        // The post-increment yields the count before this visit, so a second rectangle on the same
        // texel reads 1 and stops the test.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ASSERT_EQ(covered[size_t(y) * size_t(w) + size_t(x)]++, 0) << i;
    }
}

// `inputs` and `mips` run in parallel, one entry per texture. `supports2` is stored as the device
// support for ARGB4444 and `supports13` as that for RGBA4444.
struct FormatCase
{
    std::vector<TextureFormat> inputs;
    std::vector<bool> mips;
    bool supports2;
    bool supports13;
    TextureFormat atlas;
};

// Inputs that are all 4444 choose ARGB4444 first, then RGBA4444, then fall back to ARGB32 as
// support is withdrawn. One RGBA32 input among them forces ARGB32. For DXT inputs, a single DXT5
// makes the whole atlas DXT5.
const FormatCase kFormatCases[] = {
    {{kTexFormatRGBA32, kTexFormatRGBA32}, {false, false}, true, true, kTexFormatARGB32},
    {{kTexFormatARGB4444, kTexFormatRGBA4444}, {false, false}, true, true, kTexFormatARGB4444},
    {{kTexFormatARGB4444, kTexFormatRGBA4444}, {false, false}, false, true, kTexFormatRGBA4444},
    {{kTexFormatARGB4444, kTexFormatRGBA4444}, {false, false}, false, false, kTexFormatARGB32},
    {{kTexFormatARGB4444, kTexFormatRGBA32}, {false, false}, true, true, kTexFormatARGB32},
    {{kTexFormatDXT1, kTexFormatDXT1}, {true, true}, false, false, kTexFormatDXT1},
    {{kTexFormatDXT1, kTexFormatDXT5}, {false, false}, false, false, kTexFormatDXT5},
    // Mip maps on some inputs only, or any input not DXT1/DXT5: blitted.
    {{kTexFormatDXT1, kTexFormatDXT1}, {true, false}, false, false, kTexFormatARGB32},
    {{kTexFormatDXT1, kTexFormatRGBA32}, {false, false}, false, false, kTexFormatARGB32},
};

TEST_F(TexturePackingTest, AtlasFormatFromInputsAndDeviceSupport)
{
    for (size_t n = 0; n < std::size(kFormatCases); ++n)
    {
        const FormatCase& c = kFormatCases[n];
        SCOPED_TRACE(n);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatARGB4444] = c.supports2;
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBA4444] = c.supports13;
        std::vector<Texture2D*> inputs;
        for (size_t i = 0; i < c.inputs.size(); ++i)
            inputs.push_back(MakeTexture(16, 16, c.inputs[i], c.mips[i]));
        Texture2D* atlas = NewTexture();
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(PackTextures(*atlas, 2048, int(inputs.size()), inputs.data(), rects.data(), 0, false, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.atlas);
        // One input with mips is enough to give the atlas a chain, even in the row where mixed mip
        // flags rule out the block copy.
        EXPECT_EQ(atlas->HasMipMap(), c.mips[0] || c.mips[1]);
    }
    // A DXT input larger than the maximum is halved, which rules out the block copy.
    Texture2D* big = MakeTexture(64, 64, kTexFormatDXT1);
    Texture2D* atlas = NewTexture();
    Rectf rect;
    ASSERT_TRUE(PackTextures(*atlas, 32, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 32);
}

TEST_F(TexturePackingTest, DXT1BlocksAreWidenedIntoADXT5Atlas)
{
    Texture2D* dxt1 = MakeTexture(8, 8, kTexFormatDXT1);
    Texture2D* dxt5 = MakeTexture(8, 8, kTexFormatDXT5);
    // The DXT1 texture has 2 × 2 blocks of 8 bytes, numbered 0 to 31, and the DXT5 one 64 bytes
    // numbered from 100. No value occurs twice, so each byte identifies its source.
    for (int i = 0; i < dxt1->GetCompleteImageSize(); ++i)
        dxt1->GetRawImageData()[i] = uint8_t(i);
    for (int i = 0; i < dxt5->GetCompleteImageSize(); ++i)
        dxt5->GetRawImageData()[i] = uint8_t(100 + i);
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[2] = {dxt1, dxt5};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    ASSERT_EQ(atlas->GetDataWidth(), 16);
    ASSERT_EQ(atlas->GetDataHeight(), 8);
    EXPECT_TRUE(Same(rects[1], Rectf{0.5f, 0, 0.5f, 1})) << Show(rects[1]);
    // Atlas block rows hold 4 blocks of 16 bytes; the DXT1 texture covers blocks 0-1, the DXT5 one 2-3.
    const uint8_t* bytes = atlas->GetRawImageData();
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
        {
            // Source block (0, 1) is the third of its texture, at byte 16; in the atlas it is
            // block 4, at byte 64. DXT1 has no separate alpha half, so the first 8 bytes are
            // filled with 0xFF, which DXT5 decodes as opaque, and the colour bytes follow.
            const uint8_t* widened = bytes + (by * 4 + bx) * 16;
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(widened[k], 0xFF);
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(widened[8 + k], uint8_t((by * 2 + bx) * 8 + k)) << bx << by << k;
            // DXT5 blocks already have the atlas layout, so all 16 bytes arrive unchanged.
            const uint8_t* copied = bytes + (by * 4 + bx + 2) * 16;
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(copied[k], uint8_t(100 + (by * 2 + bx) * 16 + k));
        }
}

TEST_F(TexturePackingTest, ADXTInputWithoutTexelDataIsReportedAndLeftBlank)
{
    Texture2D* present = MakeTexture(8, 8, kTexFormatDXT1);
    Texture2D* gone = MakeTexture(8, 8, kTexFormatDXT1);
    gone->SetName("Gone");
    // The order matters: the texture is marked unreadable first, and the upload then drops its CPU
    // copy. The assertion confirms that state before packing.
    gone->SetIsReadable(false);
    gone->UploadImageData(true);
    ASSERT_FALSE(gone->HasCPUCopy());
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[2] = {present, gone};
    Rectf rects[2];
    ScopedLogCapture log;
    // An input without texels does not fail the call; it still gets its place, and only a message
    // tells of the gap.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    EXPECT_EQ(texturetest::Lines(log),
              std::vector<std::string>{"Could not read texture data for texture 'Gone'. Make sure that Read/Write "
                                       "access is enabled in the texture importer advanced settings"});
    // The second texture's blocks (atlas blocks 2-3 of each row of 4 blocks of 8 bytes) stay zero.
    const uint8_t* bytes = atlas->GetRawImageData();
    for (int by = 0; by < 2; ++by)
        for (int k = 16; k < 32; ++k)
            EXPECT_EQ(bytes[by * 32 + k], 0) << by << " " << k;
    // 205 is what `InitImages` left in the input, and being nonzero it tells a copied block from a
    // blank one.
    EXPECT_EQ(bytes[0], 205) << "the first texture's blocks are copied";
}

TEST_F(TexturePackingTest, BlitPathPixelsAndApply)
{
    Texture2D* red = MakeTexture(4, 4, kTexFormatRGBA32, false, ColorRGBA32(255, 0, 0, 255));
    Texture2D* blue = MakeTexture(2, 2, kTexFormatRGBA32, false, ColorRGBA32(0, 0, 255, 128));
    Texture2D* atlas = NewTexture();
    // The smaller texture is listed first so that placement by size can be told from placement by
    // input order.
    Texture2D* inputs[2] = {blue, red};
    Rectf rects[2];
    // The first flag asks for the atlas to be uploaded. The second, set in the later call, also
    // makes it unreadable.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, true, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    // Area 20: 4 wide, 20 / 4 = 5 rounded up to 8 high.
    ASSERT_EQ(atlas->GetDataWidth(), 4);
    ASSERT_EQ(atlas->GetDataHeight(), 8);
    // The larger texture is placed first, at the origin; ARGB32 bytes are a, r, g, b.
    EXPECT_TRUE(Same(rects[1], Rectf{0, 0, 1, 0.5f})) << Show(rects[1]);
    EXPECT_TRUE(Same(rects[0], Rectf{0, 0.5f, 0.5f, 0.25f})) << Show(rects[0]);
    const uint8_t* bytes = atlas->GetRawImageData();
    auto pixel = [&](int x, int y) {
        const uint8_t* p = bytes + (y * 4 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Red stored as r, g, b, a = 255, 0, 0, 255 must come out as a, r, g, b, so the first two
    // bytes are 255.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(pixel(3, 3), (std::vector<int>{255, 255, 0, 0}));
    // The red texture takes rows 0 to 3, so blue starts at row 4 with its alpha of 128 in front.
    EXPECT_EQ(pixel(0, 4), (std::vector<int>{128, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 5), (std::vector<int>{128, 0, 0, 255}));
    EXPECT_EQ(pixel(2, 4), (std::vector<int>{0, 0, 0, 0})) << "unused atlas space is zero";
    EXPECT_EQ(pixel(0, 6), (std::vector<int>{0, 0, 0, 0}));
    // Applied: uploaded and still readable.
    EXPECT_FALSE(device.uploads.empty());
    EXPECT_TRUE(atlas->IsReadable());

    // The first call's uploads are cleared so that the check below sees only those of the second.
    device.uploads.clear();
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, true, true));
    EXPECT_FALSE(device.uploads.empty());
    EXPECT_FALSE(atlas->IsReadable());
}
} // namespace

namespace
{
TEST_F(TexturePackingTest, BlockCopiesFollowTheMipChain)
{
    Texture2D* a = MakeTexture(16, 16, kTexFormatDXT1, true);
    Texture2D* b = MakeTexture(16, 16, kTexFormatDXT1, true);
    // 4 × 4 blocks of 8 bytes make 128, the offset at which level 1 starts in each input.
    const int level0 = CalculateImageSize(16, 16, kTexFormatDXT1);
    // Level 1 of b: 2 x 2 blocks of marked bytes.
    for (int i = 0; i < CalculateImageSize(8, 8, kTexFormatDXT1); ++i)
        b->GetRawImageData()[level0 + i] = uint8_t(i + 1);
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[2] = {a, b};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    ASSERT_TRUE(atlas->HasMipMap());
    ASSERT_EQ(atlas->GetDataWidth(), 32);
    EXPECT_TRUE(Same(rects[1], Rectf{0.5f, 0, 0.5f, 1})) << Show(rects[1]);
    // Atlas level 1 is 16 x 8: rows of 4 blocks; b's level 1 sits at block (2, 0).
    const uint8_t* level1 = atlas->GetRawImageData() + CalculateImageSize(32, 16, kTexFormatDXT1);
    // For the last block, `by` = 1 and `bx` = 1, the atlas offset is (4 + 2 + 1) × 8 = 56 and the
    // first mark is 3 × 8 + 1 = 25. The marks start at 1, so none of them can be mistaken for
    // blank bytes.
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(level1[(by * 4 + 2 + bx) * 8 + k], uint8_t((by * 2 + bx) * 8 + k + 1));
    // Level 2 would put b at x = 4 with a leaf 4 wide: the walk stops and the level stays zero.
    const uint8_t* level2 = level1 + CalculateImageSize(16, 8, kTexFormatDXT1);
    // The level is 8 × 4, two blocks or 16 bytes, and the half belonging to `a` stays zero too.
    for (int k = 0; k < CalculateImageSize(8, 4, kTexFormatDXT1); ++k)
        EXPECT_EQ(level2[k], 0);
}

TEST_F(TexturePackingTest, AnUnreadableInputOnTheBlitPathLeavesItsAreaZero)
{
    Texture2D* gone = MakeTexture(4, 4, kTexFormatDXT1);
    gone->SetIsReadable(false);
    gone->UploadImageData(true);
    ASSERT_FALSE(gone->HasCPUCopy());
    // An RGBA32 input next to a DXT1 one forces the blit path. Its four channel values are all
    // nonzero, so any spill into the other area would be noticed.
    Texture2D* plain = MakeTexture(4, 4, kTexFormatRGBA32, false, ColorRGBA32(1, 2, 3, 4));
    Texture2D* atlas = NewTexture();
    Texture2D* inputs[2] = {gone, plain};
    Rectf rects[2];
    ScopedLogCapture log;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{"Texture is not accessible."});
    // The start texel is taken from the returned rectangle, because the two inputs have equal size
    // and their order is not assumed.
    const int x0 = int(rects[0].x * float(atlas->GetDataWidth()));
    const int y0 = int(rects[0].y * float(atlas->GetDataHeight()));
    const uint8_t* bytes = atlas->GetRawImageData();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(bytes[((y0 + y) * atlas->GetDataWidth() + x0 + x) * 4 + k], 0);
}
} // namespace

namespace
{
// FNV-1a over everything a packing call leaves behind: the atlas's size, format, mip flag and every byte of
// its block (with the pixel of slack after the image), the rectangles' bits and the logged texts.
struct PackDigest
{
    uint64_t value = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, so the result depends on the order of the
    // bytes as well as their values. The product wraps modulo 2⁶⁴, which is well defined for
    // unsigned integers.
    void Add(const void* data, size_t bytes)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < bytes; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    // Hashes the int as it lies in memory, so the pinned values depend on the machine's int size
    // and byte order.
    void AddInt(int v) { Add(&v, sizeof v); }
};

// `name` labels failures only; the inputs are chosen by the row's index in the table.
struct PinnedPackCase
{
    const char* name;
    int maximumSize;
    int padding;
    uint64_t digest;
};

// Inputs of every kind the blit path meets: odd sides, RGBA32, RGB24, Alpha8, ARGB32, BGRA32, RGB565 and
// 4444 views, a DXT1 input decoded through ExtractImage, mip chains on some, a texture above the maximum,
// repeated and null inputs; the bytes are a fixed pattern per texture.
TEST_F(TexturePackingTest, AtlasBytesOfMixedInputsArePinned)
{
    // Rows 4, 5 and 7 have input lists of their own, and row 6 adds the atlas to the mixed list.
    // Moving or inserting a row therefore means changing the index tests below. Any change to the
    // packed bytes, rectangles or messages also changes the digests.
    const PinnedPackCase cases[] = {
        {"mixed, 2048, no padding", 2048, 0, 0xa4a78f17fdeef545ull},
        {"mixed, 2048, padding 3", 2048, 3, 0x5afdd59177bab000ull},
        {"mixed, 64: halved and shrunk", 64, 0, 0xb85c99c2f969f286ull},
        {"mixed, 40, padding 1: shrunk", 40, 1, 0xf388b4ac5a3ada6aull},
        {"16-bit only", 2048, 0, 0xf5584bf7d3ea57deull},
        {"mip chains on all", 2048, 2, 0x9528afbbe675750aull},
        {"the atlas among its own inputs", 2048, 0, 0x5aa4fd010e883eecull},
        {"float and half inputs", 2048, 1, 0x1c09bcd87e64b083ull},
    };
    struct Spec
    {
        int width, height;
        TextureFormat format;
        bool mips;
    };
    const std::vector<Spec> mixed = {
        {37, 21, kTexFormatRGBA32, false}, {64, 64, kTexFormatRGBA32, true},  {5, 3, kTexFormatRGB24, false},
        {17, 9, kTexFormatAlpha8, false},  {33, 47, kTexFormatARGB32, false}, {13, 13, kTexFormatBGRA32, true},
        {19, 7, kTexFormatRGB565, false},  {8, 12, kTexFormatDXT1, false},    {11, 6, kTexFormatARGB4444, false},
        {100, 70, kTexFormatRGBA32, false}, {1, 1, kTexFormatRGBA32, false},  {3, 29, kTexFormatRGBA4444, false},
    };
    const std::vector<Spec> sixteenBit = {
        {37, 21, kTexFormatARGB4444, false}, {12, 5, kTexFormatRGBA4444, false}, {9, 31, kTexFormatARGB4444, false}};
    const std::vector<Spec> allMips = {
        {32, 32, kTexFormatRGBA32, true}, {16, 64, kTexFormatRGB24, true}, {8, 8, kTexFormatARGB32, true},
        {21, 11, kTexFormatRGBA32, true}};
    // These formats get their own fill below, since an arbitrary byte pattern read as floats could
    // give NaN or huge values.
    const std::vector<Spec> floats = {
        {9, 7, kTexFormatARGBFloat, false}, {6, 5, kTexFormatRGBAHalf, false}, {10, 10, kTexFormatRGBA32, false},
        {12, 3, kTexFormatARGBFloat, false}};
    uint64_t digests[std::size(cases)] = {};
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(cases[c].name);
        const std::vector<Spec>& specs = c == 4 ? sixteenBit : c == 5 ? allMips : c == 7 ? floats : mixed;
        std::vector<Texture2D*> inputs;
        for (size_t i = 0; i < specs.size(); ++i)
        {
            Texture2D* texture = NewTexture();
            ASSERT_TRUE(texture->InitImages(specs[i].width, specs[i].height, specs[i].format,
                                            specs[i].mips ? kTexture2DMipMaps : 0, 1));
            uint8_t* data = texture->GetRawImageData();
            const int bytes = texture->GetCompleteImageSize();
            // Floats run from −0.1 to 1.19, so values below 0 and above 1 are included. For other
            // formats except half, byte `k` of texture `i` is `k * 7 + i * 31 + 3` cut to 8 bits,
            // so texture 1 starts with 34.
            if (specs[i].format == kTexFormatARGBFloat)
                for (int k = 0; k < bytes / 4; ++k)
                {
                    const float value = float((k * 7 + int(i) * 31) % 130) / 100.0f - 0.1f;
                    std::memcpy(data + k * 4, &value, 4);
                }
            else if (specs[i].format == kTexFormatRGBAHalf)
                for (int k = 0; k < bytes / 2; ++k)
                {
                    // The bit patterns stay within 0x3000 to 0x3BFF, which are halves from 0.125
                    // to just under 1, all finite.
                    const uint16_t half = uint16_t(0x3000 + (k * 37 + int(i) * 11) % 0x0C00);
                    std::memcpy(data + k * 2, &half, 2);
                }
            else
                for (int k = 0; k < bytes; ++k)
                    data[k] = uint8_t(k * 7 + int(i) * 31 + 3);
            inputs.push_back(texture);
        }
        // Together the three insertions turn inputs 0, 1, 2, 3 and so on into 0, 1, 1, 2, null, 3
        // and so on, with 0 again at the end. The null goes in at position 4, so a list needs at
        // least three specs; with exactly three it lands at the end before the final repeat.
        inputs.insert(inputs.begin() + 2, inputs[1]);
        inputs.insert(inputs.begin() + 4, nullptr);
        inputs.push_back(inputs[0]);
        Texture2D* atlas = NewTexture();
        if (c == 6)
        {
            // The atlas needs texels of its own before packing, because here it is both a source
            // and the texture being rebuilt. The digest thus pins how its former content reaches
            // the result.
            ASSERT_TRUE(atlas->InitImages(24, 20, kTexFormatRGBA32, 0, 1));
            for (int k = 0; k < atlas->GetCompleteImageSize(); ++k)
                atlas->GetRawImageData()[k] = uint8_t(k * 5 + 1);
            inputs.insert(inputs.begin() + 3, atlas);
        }
        // Starting from −1 makes a rectangle that is never written change the digest.
        std::vector<Rectf> rects(inputs.size(), Rectf{-1, -1, -1, -1});
        ScopedLogCapture log;
        ASSERT_TRUE(PackTextures(*atlas, cases[c].maximumSize, int(inputs.size()), inputs.data(), rects.data(),
                                 cases[c].padding, false, false));
        PackDigest digest;
        digest.AddInt(atlas->GetDataWidth());
        digest.AddInt(atlas->GetDataHeight());
        digest.AddInt(int(atlas->GetTextureFormat()));
        digest.AddInt(atlas->HasMipMap() ? 1 : 0);
        digest.AddInt(atlas->GetCompleteImageSize());
        // Reads one pixel beyond the complete image size, which relies on the block being
        // allocated with that slack.
        digest.Add(atlas->GetRawImageData(),
                   size_t(atlas->GetCompleteImageSize()) + size_t(TextureFormatBytesPerPixel(atlas->GetTextureFormat())));
        // The raw bits are hashed, so 0 and −0, which `Same` treats as equal, would give different
        // digests.
        digest.Add(rects.data(), rects.size() * sizeof(Rectf));
        for (const std::string& line : texturetest::Lines(log))
            digest.Add(line.data(), line.size());
        digests[c] = digest.value;
        // On a mismatch the actual digest is printed in hex, in the form the table uses, and the
        // remaining cases still run.
        EXPECT_EQ(digest.value, cases[c].digest) << std::hex << "0x" << digest.value;
    }
    // The cases really differ (a digest of nothing would pin nothing).
    for (size_t a = 0; a < std::size(cases); ++a)
        for (size_t b = a + 1; b < std::size(cases); ++b)
            EXPECT_NE(digests[a], digests[b]) << cases[a].name << " / " << cases[b].name;
}
} // namespace
