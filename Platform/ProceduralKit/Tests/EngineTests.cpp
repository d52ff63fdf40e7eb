// The engine side: graph nodes against their known pixel values, sizes and mip levels, shuffled channels,
// image inputs through the lock callback, PVRTC outputs decoded back, budgets, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Platform/ProceduralKit/Pvrtc.h"
#include "Platform/ProceduralKit/SamplePackages.h"
#include "Platform/ProceduralKit/Tests/KitTestSupport.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
using namespace kittest;

// The defaults give an RGBA8 output with a single level; a mips value of 0 asks for the full
// chain.
OutputDesc Out(uint32_t uid, uint16_t node, uint8_t format = 0, uint8_t mips = 1)
{
    OutputDesc output;
    output.uid = uid;
    output.node = node;
    output.pixelFormat = format;
    output.mipSetting = mips;
    return output;
}

// Links the graph alone and computes only its first output, so callers put the output under test
// first. On failure it returns an empty Computed instead of dereferencing a missing entry, and the
// caller's own checks then report the rest.
Computed ComputeOne(Host& host, const GraphDesc& graph)
{
    SubstanceHandle* handle = host.MakeHandle(LinkAll({graph}));
    if (handle == nullptr)
        return {};
    auto outputs = host.Compute(handle, {graph.outputs[0].uid});
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.begin() != outputs.end() ? outputs.begin()->second : Computed{};
}

// Each case is a graph of one node read by output 7, so a wrong pixel points at that node kind
// alone.
TEST(KitEngine, NodesGiveTheirKnownPixels)
{
    Host host;
    const Operand black = Operand::Constant(0, 0, 0, 1);
    const Operand white = Operand::Constant(1, 1, 1, 1);
    struct Case
    {
        const char* name;
        NodeDesc node;
        uint8_t log2Width, log2Height;
        // Pairs of an (x, y) position and the pixel wanted there; row 0 is the bottom row.
        std::vector<std::pair<std::pair<uint32_t, uint32_t>, Pixel>> expected;
    };
    // Channels become bytes as int(v * 255 + 0.5), so 0.2 gives 51 and 0.5 gives 128. The vertical
    // gradient has two rows with centres at 0.25 and 0.75, hence 64 and 191. The checker has two
    // cells over four pixels, so (1, 3) lies in cell (0, 1), which is white, and (3, 3) in cell
    // (1, 1), which is black again.
    const Case cases[] = {
        {"uniform",
         Uniform(0.2f, 0.4f, 0.6f, 1),
         1,
         1,
         {{{0, 0}, {51, 102, 153, 255}}, {{1, 1}, {51, 102, 153, 255}}}},
        // (x + 0.5) / 4 = 0.125 .. 0.875 -> int(t * 255 + 0.5)
        {"gradient x",
         TwoColour(kNodeGradient, black, white, 0),
         2,
         0,
         {{{0, 0}, {32, 32, 32, 255}},
          {{1, 0}, {96, 96, 96, 255}},
          {{2, 0}, {159, 159, 159, 255}},
          {{3, 0}, {223, 223, 223, 255}}}},
        {"gradient y",
         TwoColour(kNodeGradient, black, white, 1),
         0,
         1,
         {{{0, 0}, {64, 64, 64, 255}}, {{0, 1}, {191, 191, 191, 255}}}},
        {"checker",
         TwoColour(kNodeChecker, black, white, 2),
         2,
         2,
         {{{0, 0}, {0, 0, 0, 255}},
          {{2, 0}, {255, 255, 255, 255}},
          {{1, 3}, {255, 255, 255, 255}},
          {{3, 3}, {0, 0, 0, 255}}}},
        // Out-of-range channels clamp, NaN-free maths.
        {"clamped", Uniform(-1, 2, 0.5f, 1), 0, 0, {{{0, 0}, {0, 255, 128, 255}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Computed computed =
            ComputeOne(host, Graph("g", c.log2Width, c.log2Height, {c.node}, {Out(7, 0)}));
        // Sizes are given as powers of two, so a log2 width of 2 must come out as 4 pixels and 0
        // as a single one.
        EXPECT_EQ(computed.head.level0Width, 1u << c.log2Width);
        EXPECT_EQ(computed.head.level0Height, 1u << c.log2Height);
        EXPECT_EQ(computed.head.pixelFormat, kSubstancePixelRGBA8);
        EXPECT_EQ(computed.head.mipCount, 1);
        for (const auto& [at, pixel] : c.expected)
            EXPECT_EQ(computed.At(at.first, at.second), pixel) << at.first << ", " << at.second;
    }
}

// Computes the same handle several times with changed inputs. Pushed values stay in force between
// starts, so each step builds on the ones before it and the order of the pushes matters.
TEST(KitEngine, InputsDriveLerpTimeSizeAndSeed)
{
    Host host;
    // Node 2 blends nodes 0 and 1, and nodes 3 and 4 are read directly by their outputs. Only
    // "mix" is referenced by an operand; no node holds an index to "$time", "$outputsize" or
    // "$randomseed", yet the checks below expect each to take effect.
    const GraphDesc graph =
        Graph("inputs", 1, 1,
              {Uniform(1, 0, 0, 1), Uniform(0, 0, 1, 1),
               []
               {
                   NodeDesc lerp;
                   lerp.kind = kNodeLerp;
                   // A position in the input list, not a UID: input 0 is "mix".
                   lerp.a = Operand::Input(0);
                   lerp.nodeA = 0;
                   lerp.nodeB = 1;
                   return lerp;
               }(),
               TwoColour(kNodeTimeColour, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1)),
               TwoColour(kNodeNoise, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1))},
              {Out(100, 2), Out(101, 3), Out(102, 4)},
              {InputDesc::Floats(1, "mix", kSubstanceInputFloat, 0.25f),
               InputDesc::Floats(2, "$time", kSubstanceInputFloat, 2.5f),
               InputDesc::Ints(3, "$outputsize", kSubstanceInputInt2, 1, 1),
               InputDesc::Ints(4, "$randomseed", kSubstanceInputInt, 7)});
    SubstanceHandle* handle = host.MakeHandle(LinkAll({graph}));
    ASSERT_NE(handle, nullptr);

    SubstanceInputDesc desc;
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 0, &desc), kSubstanceOk);
    EXPECT_EQ(desc.uid, 1u);
    EXPECT_STREQ(desc.name, "mix");
    // Four inputs have the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(substanceHandleGetInputDesc(handle, 4, &desc), kSubstanceErrorIndexOutOfRange);

    auto first = host.Compute(handle, {100, 101, 102});
    // red to blue by 0.25; the fraction of time 2.5 is 0.5.
    EXPECT_EQ(first[100].At(1, 1), (Pixel{191, 0, 64, 255}));
    EXPECT_EQ(first[101].At(0, 0), (Pixel{128, 128, 128, 255}));
    EXPECT_EQ(host.completed, (std::vector<uint32_t>{100, 101, 102})); // in push order
    // Taken at 2 x 2 with seed 7, as the reference for the two noise comparisons further down.
    const Bytes noise7 = first[102].pixels;

    // Arrays have four elements even for a single float, because a push takes four values whatever
    // the type.
    const float mix[4] = {1, 0, 0, 0};
    const float time[4] = {-0.25f, 0, 0, 0};
    // Sizes are exponents: 3 and 0 ask for 8 x 1 pixels.
    const int32_t size[4] = {3, 0, 0, 0};
    const int32_t seed[4] = {8, 0, 0, 0};
    // The third argument is the input's index, so 0, 1 and 2 address "mix", "$time" and
    // "$outputsize".
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 0, kSubstanceInputFloat, mix, nullptr), kSubstanceOk);
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 1, kSubstanceInputFloat, time, nullptr), kSubstanceOk);
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 2, kSubstanceInputInt2, size, nullptr), kSubstanceOk);
    SubstanceOutputDesc outputDesc;
    // The description follows the values just pushed, before any start has run with them.
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 0, &outputDesc), kSubstanceOk);
    EXPECT_EQ(outputDesc.width, 8u);
    EXPECT_EQ(outputDesc.height, 1u);
    auto second = host.Compute(handle, {100, 101, 102});
    EXPECT_EQ(second[100].head.level0Width, 8u);
    EXPECT_EQ(second[100].head.level0Height, 1u);
    // With the mix at 1 nothing of the red node is left.
    EXPECT_EQ(second[100].At(5, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(second[101].At(0, 0), (Pixel{191, 191, 191, 255})); // fraction of -0.25 is 0.75

    // Noise: a pure function of position and seed.
    const int32_t size2[4] = {1, 1, 0, 0};
    // Back to 2 x 2 with the seed still 7; at 8 x 1 the byte counts would differ and the
    // comparison would say nothing about the noise itself.
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 2, kSubstanceInputInt2, size2, nullptr), kSubstanceOk);
    EXPECT_EQ(host.Compute(handle, {102})[102].pixels, noise7);
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 3, kSubstanceInputInt, seed, nullptr), kSubstanceOk);
    const Computed noise8 = host.Compute(handle, {102})[102];
    EXPECT_NE(noise8.pixels, noise7);
    // One noise value drives all the colour channels between black and white, so they agree; both
    // end colours have alpha 1, so alpha stays 255.
    EXPECT_EQ(noise8.At(0, 0).r, noise8.At(0, 0).g);
    EXPECT_EQ(noise8.At(0, 0).a, 255);

    // Sizes out of the served range clamp to 1 and 2048 pixels.
    const int32_t wild[4] = {-4, 40, 0, 0};
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 2, kSubstanceInputInt2, wild, nullptr), kSubstanceOk);
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 0, &outputDesc), kSubstanceOk);
    // The exponent -4 is raised to 0, giving 1 pixel, and 40 is lowered to 11, giving 1 << 11 =
    // 2048.
    EXPECT_EQ(outputDesc.width, 1u);
    EXPECT_EQ(outputDesc.height, 2048u);
}

TEST(KitEngine, NoiseMatchesItsPinnedValues)
{
    // The hash is part of the format: packages computed anywhere give these bytes.
    Host host;
    // Two pixels in one row are enough: the first has both coordinates at 0, so only the seed
    // feeds its hash, and the second adds the x term.
    const GraphDesc graph = Graph(
        "noise", 1, 0, {TwoColour(kNodeNoise, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1))},
        {Out(9, 0)}, {InputDesc::Ints(3, "$randomseed", kSubstanceInputInt, 1)});
    const Computed computed = ComputeOne(host, graph);
    // Repeats the hash here instead of calling the kit's, so a change to the kit's constants or
    // shifts fails the test. The products wrap at 32 bits, which is part of the result. The low
    // byte is the grey level expected between black and white.
    auto hash = [](uint32_t x, uint32_t y, uint32_t seed)
    {
        uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return uint8_t(h & 0xFF);
    };
    EXPECT_EQ(computed.At(0, 0).r, hash(0, 0, 1));
    EXPECT_EQ(computed.At(1, 0).r, hash(1, 0, 1));
}

// Levels follow one another in a single buffer, largest first, so the byte count alone shows how
// many were written.
TEST(KitEngine, MipLevelsAreBoxFilteredAndCapped)
{
    Host host;
    // Four cells across four pixels put two black and two white pixels in each 2 x 2 square, so
    // every smaller level must be an even grey.
    const NodeDesc checker = TwoColour(kNodeChecker, Operand::Constant(0, 0, 0, 1),
                                       Operand::Constant(1, 1, 1, 1), 4); // one-pixel cells
    struct Case
    {
        uint8_t mipSetting;
        uint8_t levels;
        size_t bytes;
    };
    // A 4 x 4 chain is 64 + 16 + 4 bytes. Setting 0 asks for all of it, 2 and 1 cap it, and 12
    // exceeds the three levels that exist and so yields just those.
    for (const Case& c : {Case{0, 3, 64 + 16 + 4}, Case{2, 2, 64 + 16}, Case{1, 1, 64}, Case{12, 3, 84}})
    {
        SCOPED_TRACE(int(c.mipSetting));
        const Computed computed =
            ComputeOne(host, Graph("mips", 2, 2, {checker}, {Out(5, 0, 0, c.mipSetting)}));
        EXPECT_EQ(computed.head.mipCount, c.levels);
        ASSERT_EQ(computed.pixels.size(), c.bytes);
        // Starts behind the 64 bytes of level 0 and looks at the red byte of each pixel. The last
        // level averages four times 128, which is 128 again.
        for (size_t i = 64; i < computed.pixels.size(); i += 4)
            EXPECT_EQ(computed.pixels[i], 128) << i; // (0 + 255 + 255 + 0 + 2) / 4
    }
    // A 4 x 1 image halves to 2 x 1 and 1 x 1.
    const Computed wide = ComputeOne(
        host, Graph("wide", 2, 0,
                    {TwoColour(kNodeGradient, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1))},
                    {Out(5, 0, 0, 0)}));
    // The height is already 1 and stays there while the width goes from 4 to 2 to 1.
    EXPECT_EQ(wide.head.mipCount, 3);
    ASSERT_EQ(wide.pixels.size(), size_t(16 + 8 + 4));
    // With a single row the filter reads it twice, so each pixel counts double: 258 / 4 = 64 here
    // and 766 / 4 = 191 for the next pixel, at byte 20.
    EXPECT_EQ(wide.pixels[16], (32 + 96 + 32 + 96 + 2) / 4);
    EXPECT_EQ(wide.pixels[20], (159 + 223 + 159 + 223 + 2) / 4);
}

// Goes through the linker calls directly, since shuffled outputs have to be created and selected
// between the push and the link.
TEST(KitEngine, ShuffledOutputsTakeChannelsAndLevels)
{
    Host host;
    const GraphDesc graph = Graph("shuffle", 1, 1, {Uniform(0.2f, 0.4f, 0.6f, 1), Uniform(1, 0.5f, 0, 0)},
                                  {Out(10, 0), Out(11, 1)});
    const Bytes package = WritePackage({graph});
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget),
              kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOk);

    // R from blue, G from green inverted by levels 1 to 0, B from red, A from the second output's green.
    SubstanceShuffleDesc levels{{{10, 2, 0, 1}, {10, 1, 1, 0}, {10, 0, 0, 1}, {11, 1, 0, 1}}, 1};
    // Without levels their values are not read (garbage here).
    SubstanceShuffleDesc plain{{{10, 0, NAN, 7}, {10, 1, NAN, 7}, {10, 2, NAN, 7}, {11, 0, NAN, 7}}, 0};
    uint32_t withLevels = 0, without = 0;
    // The three numbers ask for RGBA8, one mip level and the four-channel descriptor.
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(linker, &withLevels, 0, 1, 2, &levels), kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(linker, &without, 0, 1, 2, &plain), kSubstanceOk);
    // The new UID must not repeat one of the package's outputs, of which 11 is the highest.
    EXPECT_GT(withLevels, 11u);
    EXPECT_NE(withLevels, without);
    // The order of these two selections is the order of outputs in the linked data, which is
    // checked on the handle below.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, withLevels),
              kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, without),
              kSubstanceOk);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &data, &size), kSubstanceOk);
    // The linker handle owns the linked bytes, so they are copied before it is released. The
    // handle goes first and its context after it.
    const Bytes linked(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    EXPECT_EQ(substanceLinkerHandleRelease(linker), kSubstanceOk);
    EXPECT_EQ(substanceLinkerContextRelease(context), kSubstanceOk);

    SubstanceHandle* handle = host.MakeHandle(linked);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(OutputUIDs(handle), (std::vector<uint32_t>{withLevels, without}));
    uint32_t unknown = 10; // package outputs that were not selected are not in the handle
    EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &unknown, 1, 0),
              kSubstanceErrorUnknownUID);
    auto outputs = host.Compute(handle, {withLevels, without});
    // Red is the source's blue 0.6, green the inverted 0.6, blue the source's red 0.2, and alpha
    // the green 0.5 of output 11: 153, 153, 51 and 128.
    EXPECT_EQ(outputs[withLevels].At(1, 0), (Pixel{153, 153, 51, 128}));
    EXPECT_EQ(outputs[without].At(0, 1), (Pixel{51, 102, 153, 255}));
}

// For each format code, computes one graph three times: with nothing pushed, with a matching
// image, and with an image of the wrong width.
TEST(KitEngine, ImageInputsArriveThroughTheLockCallback)
{
    struct Case
    {
        uint8_t code;
        int bytesPerPixel;
        std::vector<uint8_t> pixel; // one input pixel, repeated
        Pixel expected;
    };
    // Formats without alpha read as opaque. The 16-bit channels hold equal bytes, 10 being 0x0A0A,
    // so the data reads the same in either byte order.
    const Case cases[] = {
        {kSubstanceImageRGBA8, 4, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {kSubstanceImageRGB8, 3, {10, 20, 30}, {10, 20, 30, 255}},
        {kSubstanceImageAlpha8, 1, {77}, {255, 255, 255, 77}},
        // 16-bit channels: v * 257 read back to v
        {kSubstanceImageRGBA16, 8, {0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0x28, 0x28}, {10, 20, 30, 40}},
        {kSubstanceImageRGB16, 6, {0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.code));
        Host host;
        NodeDesc image;
        image.kind = kNodeImage;
        // The image node finds its input by index. A float input sits at index 0, so mixing up
        // index and default would not go unnoticed.
        image.parameter = 1;
        const GraphDesc graph =
            Graph("image", 1, 1, {image}, {Out(20, 0)},
                  {InputDesc::Floats(1, "unused", 0, 0), InputDesc::Image(2, "picture", c.code)});
        SubstanceHandle* handle = host.MakeHandle(LinkAll({graph}));
        ASSERT_NE(handle, nullptr);

        // Nothing pushed for the image: no lock, transparent black.
        EXPECT_EQ(host.Compute(handle, {20})[20].At(0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_TRUE(host.unlocked.empty());

        // The kit keeps this pointer until the next push of the input, so the descriptor has to
        // outlive both computations below.
        SubstanceTextureInputDesc pushed{};
        ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 1, kSubstanceInputImage, &pushed, nullptr),
                  kSubstanceOk);
        std::vector<uint8_t> pixels;
        // Four copies of the pixel fill a 2 x 2 image with rows packed tightly, as the kit
        // expects.
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        // No input has this index, so the value shows whether the lock callback ran at all.
        unsigned lockedIndex = 99;
        host.onLock =
            [&](unsigned index, SubstanceTextureInputDesc* desc, const SubstanceTextureInputDesc* wanted)
        {
            lockedIndex = index;
            // The callback gets the very descriptor that was pushed, not a copy, so that the host
            // can recognise it and fill it.
            EXPECT_EQ(desc, &pushed);
            EXPECT_EQ(wanted->width, 2);
            EXPECT_EQ(wanted->height, 2);
            EXPECT_EQ(wanted->pixelFormat, c.code);
            std::memcpy(desc, wanted, sizeof(*desc));
            // The head states the pixels handed over: 2 x 2, the requested format, channel order 0
            // and one level.
            desc->image = SubstanceOutputTexture{pixels.data(), 2, 2, c.code, 0, 1, 0};
        };
        EXPECT_EQ(host.Compute(handle, {20})[20].At(1, 1), c.expected);
        EXPECT_EQ(lockedIndex, 1u);
        // One entry only: the single lock is matched by one unlock of the same input.
        EXPECT_EQ(host.unlocked, (std::vector<unsigned>{1}));

        // A head that does not describe what was asked for is read as no image.
        host.onLock = [&](unsigned, SubstanceTextureInputDesc* desc, const SubstanceTextureInputDesc*)
        { desc->image = SubstanceOutputTexture{pixels.data(), 1, 2, c.code, 0, 1, 0}; };
        EXPECT_EQ(host.Compute(handle, {20})[20].At(0, 0), (Pixel{0, 0, 0, 0}));
    }
}

// Decodes with the runtime's own decompressor, so an error in the layout cannot cancel out as it
// might in a decoder written beside the encoder.
TEST(KitEngine, PvrtcOutputsDecodeToTheirBlockMeans)
{
    Host host;
    struct Case
    {
        const char* name;
        NodeDesc node;
        uint8_t log2Size;
        Pixel expected; // every decoded pixel of level 0
        int tolerance;
    };
    // Grey 128 is stored as 16 of 31, which widens to 132; blue has one bit less in the first
    // colour, hence a tolerance of 8. Alpha 0.5 is stored as 4 of 7 and widens to 136. The checker
    // has two-pixel cells, so each block holds eight black and eight white pixels and its mean is
    // 128 too.
    const Case cases[] = {
        {"opaque red", Uniform(1, 0, 0, 1), 3, {255, 0, 0, 255}, 0},
        {"opaque grey, small", Uniform(0.5f, 0.5f, 0.5f, 1), 1, {132, 132, 132, 255}, 8},
        {"translucent", Uniform(0, 1, 0, 0.5f), 4, {0, 255, 0, 136}, 0},
        // Two-pixel cells average to grey in each block.
        {"checker",
         TwoColour(kNodeChecker, Operand::Constant(0, 0, 0, 1), Operand::Constant(1, 1, 1, 1), 8),
         4,
         {132, 132, 132, 255},
         8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Computed computed = ComputeOne(
            host, Graph("pvrtc", c.log2Size, c.log2Size, {c.node}, {Out(30, 0, kSubstancePixelPVRTC4, 0)}));
        const int side = 1 << c.log2Size;
        EXPECT_EQ(computed.head.pixelFormat, kSubstancePixelPVRTC4);
        // Mip setting 0 gives the full chain: an 8 x 8 image has the levels 8, 4, 2 and 1, which
        // is 3 + 1.
        EXPECT_EQ(computed.head.mipCount, c.log2Size + 1);
        // The runtime's size formula must agree with the kit's, including the levels below 8 x 8,
        // which still take 32 bytes each.
        EXPECT_EQ(computed.pixels.size(),
                  size_t(CalculateImageMipMapSize(side, side, kTexFormatPVRTC_RGBA4, c.log2Size + 1)));
        std::vector<uint8_t> decoded(size_t(side) * side * 4);
        // Level 0 comes first in the buffer, so decoding from its start needs no offset.
        ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGBA4, side, side, computed.pixels.data(),
                                               side, side, decoded.data()));
        for (size_t i = 0; i < decoded.size(); i += 4)
            for (int k = 0; k < 4; ++k)
            {
                const int want = (&c.expected.r)[k];
                EXPECT_NEAR(decoded[i + size_t(k)], want, c.tolerance)
                    << "pixel " << i / 4 << " channel " << k;
            }
    }
}

TEST(KitEngine, PvrtcEncoderPlacesBlocksTwiddled)
{
    // A 16 x 8 image with one distinct colour per 4 x 4 block: the block of (bx, by) sits where the twiddle
    // puts it, with both colours set and modulation 0.
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
        {
            // The colour is constant inside a block, so its mean is exact: red 0, 80, 160 or 240
            // by column and green 0 or 255 by row.
            uint8_t* p = rgba.data() + (y * 16 + x) * 4;
            p[0] = uint8_t((x / 4) * 80);
            p[1] = uint8_t((y / 4) * 255);
            p[2] = 0;
            p[3] = 255;
        }
    std::vector<uint8_t> out(prockit::PvrtcLevelBytes(16, 8));
    // Four by two blocks of eight bytes each.
    ASSERT_EQ(out.size(), 64u);
    prockit::EncodePvrtc4(rgba.data(), 16, 8, out.data());
    for (uint32_t by = 0; by < 2; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx)
        {
            const uint32_t index = prockit::PvrtcTwiddle(4, 2, bx, by);
            uint64_t word = 0;
            // Rebuilds the word from its highest byte down, the reverse of the encoder's
            // low-byte-first order.
            for (int k = 7; k >= 0; --k)
                word = word << 8 | out[index * 8 + uint32_t(k)];
            EXPECT_EQ(word, prockit::PvrtcBlockWord(uint8_t(bx * 80), uint8_t(by * 255), 0, 255))
                << bx << ", " << by;
            // The low half is the modulation word.
            EXPECT_EQ(uint32_t(word), 0u);
        }
    // x in the even bits, y in the odd ones, the larger side's remaining bits above.
    EXPECT_EQ(prockit::PvrtcTwiddle(4, 2, 1, 1), 3u);
    EXPECT_EQ(prockit::PvrtcTwiddle(4, 2, 2, 0), 4u);
    EXPECT_EQ(prockit::PvrtcTwiddle(4, 2, 3, 1), 7u);
}

// First follows the ownership of two outputs from start to release, then repeats the work with
// allocations that fail. Output 40 is RGBA8 and 41 is PVRTC, so both pixel paths allocate.
TEST(KitEngine, EveryAllocationGoesThroughTheCallbacks)
{
    Host host;
    const GraphDesc graph = Graph("alloc", 2, 2, {Uniform(1, 1, 1, 1)}, {Out(40, 0, 0, 0), Out(41, 0, 7, 0)});
    const Bytes linked = LinkAll({graph});
    SubstanceHandle* handle = nullptr;
    ASSERT_EQ(substanceHandleInit(&handle, host.context, linked.data(), linked.size(), nullptr),
              kSubstanceOk);
    EXPECT_FALSE(host.live.empty()); // the handle's own memory
    // The results stay in the handle after the start, so the test can take one itself and leave
    // the other behind.
    host.takeOutputs = false;
    const uint32_t uids[2] = {40, 41};
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, uids, 2, 0), kSubstanceOk);
    ASSERT_EQ(substanceHandleStart(handle, 0), kSubstanceOk);
    EXPECT_EQ(host.completed, (std::vector<uint32_t>{40, 41}));
    SubstanceOutputTexture texture;
    ASSERT_EQ(substanceHandleGetOutput(handle, kSubstanceOutputByUID, 40, 1, &texture), kSubstanceOk);
    // Taking an output passes its pixels to the caller, so a second request finds no result.
    EXPECT_EQ(substanceHandleGetOutput(handle, kSubstanceOutputByUID, 40, 1, &texture),
              kSubstanceErrorNoResult);
    // Records the texture with the host, whose FreeTaken call further down covers it.
    host.taken[40] = texture;
    // The context refuses to go while a handle lives, and the allocation pair can not change under it.
    EXPECT_EQ(substanceContextRelease(host.context), kSubstanceErrorHandlesAlive);
    // Memory from one allocation pair must go back to the same pair, so the pair has to stay fixed
    // while a handle owns memory.
    EXPECT_EQ(substanceContextSetCallback(host.context, kSubstanceCallbackFree, nullptr),
              kSubstanceErrorHandlesAlive);
    // Flush frees the output nobody took (41); release frees the rest of the handle.
    ASSERT_EQ(substanceHandleFlush(handle), kSubstanceOk);
    EXPECT_EQ(substanceHandleGetOutput(handle, kSubstanceOutputByUID, 41, 1, &texture),
              kSubstanceErrorNoResult);
    ASSERT_EQ(substanceHandleRelease(handle), kSubstanceOk);
    // Pixels that were handed over survive the handle and remain the receiver's to free.
    EXPECT_EQ(host.live.size(), 1u); // the taken output only
    host.FreeTaken();

    // Failing allocations: at init (nothing made) and at every point of a computation (an error, no leak).
    host.failAllocations = true;
    handle = nullptr;
    EXPECT_EQ(substanceHandleInit(&handle, host.context, linked.data(), linked.size(), nullptr),
              kSubstanceErrorOutOfMemory);
    EXPECT_EQ(handle, nullptr);
    host.failAllocations = false;
    // Each round lets a few more allocations succeed before the failure, from none to seven, so
    // the failure moves through the steps of a computation.
    for (int allowed = 0; allowed < 8; ++allowed)
    {
        SCOPED_TRACE(allowed);
        // Made before the limit is set, so its own allocations do not use up the allowance.
        SubstanceHandle* failing = host.MakeHandle(linked);
        ASSERT_NE(failing, nullptr);
        host.failAfter = host.allocations + allowed;
        unsigned started = 0;
        host.Compute(failing, {40, 41}, &started);
        // Lifts the limit again, or the next round's handle could not be made.
        host.failAfter = -1;
        // Both results are valid, because with a large enough allowance the computation finishes
        // before the limit is reached.
        EXPECT_TRUE(started == kSubstanceOk || started == kSubstanceErrorOutOfMemory) << started;
    }
}

TEST(KitEngine, OverBudgetRaisesOncePerStart)
{
    Host host;
    const GraphDesc graph = Graph("budget", 4, 4, {Uniform(1, 1, 1, 1)}, {Out(50, 0), Out(51, 0)});
    SubstanceHandle* handle = host.MakeHandle(LinkAll({graph}));
    ASSERT_NE(handle, nullptr);
    SubstanceResourceBudget budget{};
    // Every byte must be 9 or 1, so the zeros from the initialiser are replaced: one processor in
    // use and the rest not.
    for (uint8_t& usage : budget.processorUsage)
        usage = 1;
    budget.processorUsage[0] = 9;
    struct Case
    {
        uint64_t bytes;
        int raises;
    };
    // A budget of 0 means no limit, 1 byte is too little for any image, and 64 MiB is ample for
    // two of 16 x 16. The small budget must raise once for the start, not once for each of the two
    // outputs.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{64ull << 20, 0}})
    {
        SCOPED_TRACE(c.bytes);
        budget.memoryBudget = c.bytes;
        ASSERT_EQ(substanceHandleSetResources(handle, 0, &budget, nullptr, 0), kSubstanceOk);
        // The host's count runs on between starts, so each case begins again from zero.
        host.raises = 0;
        auto outputs = host.Compute(handle, {50, 51});
        EXPECT_EQ(host.raises, c.raises);
        EXPECT_EQ(outputs.size(), 2u); // computed anyway
    }
    // The value 4 is neither 9 nor 1.
    budget.processorUsage[3] = 4;
    EXPECT_EQ(substanceHandleSetResources(handle, 0, &budget, nullptr, 0), kSubstanceErrorCorrupt);
    EXPECT_EQ(substanceHandleSetResources(handle, 0, nullptr, nullptr, 0), kSubstanceErrorNullArgument);
    // A start with nothing pushed (the engine's way of applying a budget) computes nothing.
    host.completed.clear();
    EXPECT_EQ(substanceHandleStart(handle, 0), kSubstanceOk);
    EXPECT_TRUE(host.completed.empty());
}

TEST(KitEngine, RefusesBadCalls)
{
    Host host;
    const GraphDesc graph =
        Graph("calls", 0, 0, {Uniform(1, 1, 1, 1)}, {Out(60, 0)},
              {InputDesc::Floats(1, "f", kSubstanceInputFloat3, 0), InputDesc::Image(2, "i", 0)});
    SubstanceHandle* handle = host.MakeHandle(LinkAll({graph}));
    ASSERT_NE(handle, nullptr);
    const float values[4] = {1, 2, 3, 4};
    const uint32_t good = 60, bad = 61;
    // The known UID comes first, so a push that worked entry by entry would already have queued it
    // before meeting the unknown one.
    const uint32_t mixed[2] = {good, bad};
    SubstanceOutputTexture texture;
    SubstanceInputDesc inputDesc;
    struct Case
    {
        const char* name;
        unsigned result;
        unsigned expected;
    };
    // The calls run here, in the order listed, while the array is being filled; the loop below
    // only compares. "get before start" therefore depends on no start having succeeded above it,
    // and "start mode" is refused. Kind 4 is the collision callback, which belongs to linker
    // contexts.
    const Case cases[] = {
        {"set flags", substanceHandlePushSetInput(handle, 1, 0, kSubstanceInputFloat3, values, nullptr),
         kSubstanceErrorBadFlags},
        {"set index", substanceHandlePushSetInput(handle, 0, 2, kSubstanceInputFloat3, values, nullptr),
         kSubstanceErrorIndexOutOfRange},
        {"set type", substanceHandlePushSetInput(handle, 0, 0, kSubstanceInputFloat4, values, nullptr),
         kSubstanceErrorTypeMismatch},
        {"set null", substanceHandlePushSetInput(handle, 0, 0, kSubstanceInputFloat3, nullptr, nullptr),
         kSubstanceErrorNullArgument},
        {"hint",
         substanceHandlePushSetInput(handle, kSubstancePushInputHint, 1, kSubstanceInputImage, nullptr,
                                     nullptr),
         kSubstanceOk},
        {"outputs flags", substanceHandlePushOutputs(handle, 0, &good, 1, 0), kSubstanceErrorBadFlags},
        {"outputs unknown", substanceHandlePushOutputs(handle, kSubstancePushOutputs, mixed, 2, 0),
         kSubstanceErrorUnknownUID},
        {"outputs hint", substanceHandlePushOutputs(handle, kSubstancePushOutputsHint, &good, 1, 0),
         kSubstanceOk},
        {"start mode", substanceHandleStart(handle, 1), kSubstanceErrorBadMode},
        {"get mode", substanceHandleGetOutput(handle, 1, good, 1, &texture), kSubstanceErrorBadMode},
        {"get count", substanceHandleGetOutput(handle, kSubstanceOutputByUID, good, 2, &texture),
         kSubstanceErrorBadMode},
        {"get unknown", substanceHandleGetOutput(handle, kSubstanceOutputByUID, bad, 1, &texture),
         kSubstanceErrorUnknownUID},
        {"get before start", substanceHandleGetOutput(handle, kSubstanceOutputByUID, good, 1, &texture),
         kSubstanceErrorNoResult},
        {"input desc null", substanceHandleGetInputDesc(handle, 0, nullptr), kSubstanceErrorNullArgument},
        {"input desc index", substanceHandleGetInputDesc(handle, 9, &inputDesc),
         kSubstanceErrorIndexOutOfRange},
        {"callback kind", substanceContextSetCallback(host.context, 4, nullptr),
         kSubstanceErrorBadCallbackKind},
        {"null handle", substanceHandleStart(nullptr, 0), kSubstanceErrorNullArgument},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // The refused mixed push pushed nothing; the hint pushed nothing either.
    host.completed.clear();
    // A start without pushed outputs succeeds, so the empty list below is what proves that neither
    // push took effect.
    EXPECT_EQ(substanceHandleStart(handle, 0), kSubstanceOk);
    EXPECT_TRUE(host.completed.empty());

    SubstanceContext* other = nullptr;
    EXPECT_EQ(substanceContextInit(&other, nullptr, 0x10002, 0), kSubstanceErrorBadVersion);
    // A refused call leaves its output argument as it was, here null.
    EXPECT_EQ(other, nullptr);
}
} // namespace

namespace
{
using namespace kittest;

// Checks the sample graphs against the values stated in their header, which other users of the
// samples rely on.
TEST(KitSamples, BricksAndGlowGiveTheirStatedPixels)
{
    Host host;
    SubstanceHandle* handle = host.MakeHandle(LinkAll({samples::Bricks(), samples::Glow()}));
    ASSERT_NE(handle, nullptr);
    // Outputs are listed graph by graph in link order, so the glow output comes after the three of
    // the bricks.
    EXPECT_EQ(OutputUIDs(handle), (std::vector<uint32_t>{101, 102, 103, 111}));
    auto outputs = host.Compute(handle, {101, 102, 103, 111});
    ASSERT_EQ(outputs.size(), 4u);
    const Computed& diffuse = outputs[101];
    // With "wear" at 0 the blend is the plain checker of two-pixel cells: (0, 0) and (3, 3) are
    // red, and (2, 0) is the mortar, where 0.5 gives 128.
    EXPECT_EQ(diffuse.At(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(diffuse.At(2, 0), (Pixel{128, 128, 128, 255}));
    EXPECT_EQ(diffuse.At(3, 3), (Pixel{255, 0, 0, 255}));
    const Computed& mask = outputs[102];
    EXPECT_EQ(mask.head.mipCount, 3);
    // The gradient's end colours differ in alpha as well, so alpha climbs with the colour from 32
    // in the bottom row to 223 in the top one.
    EXPECT_EQ(mask.At(1, 0), (Pixel{32, 32, 32, 32}));
    EXPECT_EQ(mask.At(1, 3), (Pixel{223, 223, 223, 223}));
    EXPECT_EQ(outputs[103].At(0, 0), (Pixel{0, 0, 0, 0})); // no image pushed
    // The time is 0, so its fraction is 0 and the first colour, black, is returned.
    EXPECT_EQ(outputs[111].At(1, 1), (Pixel{0, 0, 0, 255}));

    // Full wear: the noise of seed 0, grey.
    const float wear[4] = {1, 0, 0, 0};
    // Index 3 is "wear". At 1 the checker drops out and only the noise node is seen.
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, 3, kSubstanceInputFloat, wear, nullptr), kSubstanceOk);
    const Computed worn = host.Compute(handle, {101})[101];
    // Red equal to blue rules out leftover red cells, and the noise colours both have alpha 1.
    EXPECT_EQ(worn.At(1, 2).r, worn.At(1, 2).b);
    EXPECT_EQ(worn.At(1, 2).a, 255);
}
} // namespace
