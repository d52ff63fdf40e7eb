// The ETC2 decoder against Mesa's: the same blocks uploaded with glCompressedTexImage2D on an OpenGL ES 3
// context (llvmpipe, surfaceless), fetched texel by texel into a colour buffer and read back. The
// driver is loaded at run time; without one the tests are skipped.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Tests/MesaES3Context.h"
#include "Runtime/Graphics/Image/Tests/TextureBlockBuilder.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
// Deterministic 64-bit words.
uint64_t NextWord(uint64_t& state)
{
    // The multiply and add wrap modulo 2^64, so a fixed start value gives the same blocks in each
    // run and a reported block can be found again.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The mixing works on a copy, so state stays a plain sequence. It folds high bits into low
    // ones, since the low bits of such a generator repeat after short periods.
    uint64_t x = state;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 32);
}

// The hand-built blocks of every mode (with and without the flag bit 33), then random blocks.
std::vector<uint64_t> ColourUnits(int count)
{
    using namespace texblocks;
    // These nine units come first whatever the count, so a count below nine still returns nine and
    // the caller reads only as many as it needs.
    std::vector<uint64_t> units = {ETC2IndividualBlock(),   ETC2DifferentialBlock(true), ETC2DifferentialBlock(false),
                                   ETC2TBlock(true),        ETC2TBlock(false),           ETC2HBlock(true),
                                   ETC2HBlock(false),       ETC2PlanarBlock(),           ETC2PlanarBlock() & ~(1ull << 33)};
    uint64_t state = 12345;
    while (int(units.size()) < count)
        units.push_back(NextWord(state));
    return units;
}

// Must return void: GTEST_SKIP and the ASSERT macros return from here alone, so a caller would go
// on with code after the call.
void CompareWithMesa(TextureFormat format, GLenum internalFormat, int width, int height)
{
    mesatest::MesaES3& mesa = mesatest::MesaES3::Get();
    if (!mesa.IsAvailable())
        GTEST_SKIP() << mesa.WhyNot();
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    const std::vector<uint64_t> colour = ColourUnits(blocks);
    std::vector<uint8_t> data;
    uint64_t state = 777;
    for (int b = 0; b < blocks; ++b)
    {
        // Of the formats compared here only this one has 16-byte units, an alpha word before the
        // colour word; the others use the 8-byte colour word alone.
        if (format == kTexFormatETC2_RGBA8)
        {
            const std::vector<uint8_t> alpha = texblocks::BigEndian(NextWord(state));
            data.insert(data.end(), alpha.begin(), alpha.end());
        }
        const std::vector<uint8_t> unit = texblocks::BigEndian(colour[size_t(b)]);
        data.insert(data.end(), unit.begin(), unit.end());
    }
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(width, height, format)));
    const std::vector<uint8_t> expected = mesa.Decode(internalFormat, width, height, data);
    ASSERT_EQ(mesa.LastError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> ours(size_t(width) * size_t(height) * 4, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(format, width, height, data.data(), width, height, ours.data()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Block indices 0 to 8 are the hand-built units, higher ones are random. At width 64,
            // pixel (5, 9) is in block 2 × 16 + 1 = 33.
            const int block = (y / 4) * ((width + 3) / 4) + x / 4;
            EXPECT_TRUE(std::equal(ours.begin() + long(i), ours.begin() + long(i) + 4, expected.begin() + long(i)))
                << "format " << format << " pixel " << x << "," << y << " block " << block << ": ours " << int(ours[i])
                << " " << int(ours[i + 1]) << " " << int(ours[i + 2]) << " " << int(ours[i + 3]) << ", Mesa "
                << int(expected[i]) << " " << int(expected[i + 1]) << " " << int(expected[i + 2]) << " "
                << int(expected[i + 3]);
        }
}

TEST(ETC2AgainstMesa, RGB)
{
    // Alpha is compared too: GL reads an RGB texture with alpha 1, so our bytes must hold 255
    // there.
    CompareWithMesa(kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 64, 64);
}

TEST(ETC2AgainstMesa, PunchThroughAlpha)
{
    // The colour words match those of the RGB test, but this format reads bit 33 as the opaque
    // flag, which leaves no individual mode.
    CompareWithMesa(kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 64, 64);
}

TEST(ETC2AgainstMesa, EACAlpha)
{
    CompareWithMesa(kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 64, 64);
}

TEST(ETC2AgainstMesa, OddSides)
{
    // 6 × 6 rounds up to 2 × 2 blocks, of which the second column and second row are only half
    // used. All four colour units are hand-built.
    CompareWithMesa(kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 6, 6);
}
} // namespace
