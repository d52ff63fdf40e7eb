/*
 * Pins down the gradient's defaults, its 68-byte stored form, the repairs made on reading and the
 * names in its type tree. The later tests build an optimized gradient from it, which merges the
 * colour and alpha key times into one sorted list with a packed colour and a reciprocal for each
 * span. Sampling then needs just integer arithmetic, so the expected colours are exact and
 * rounding down matters.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"

using namespace curvetest;

namespace
{
// Spells out the stored default by hand: eight 4-byte keys at 0, eight 2-byte colour times at 32,
// eight alpha times at 48, the two counts at 64 and 65, then padding.
std::vector<uint8_t> DefaultGradientBytes()
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, 0xFFFFFFFFu);
    PutU32(bytes, 0xFFFFFFFFu);
    for (int i = 2; i < 8; ++i)
        PutU32(bytes, 0);
    // Both time tables hold 0 and 65535 in their first two slots and zero in the other six.
    for (int table = 0; table < 2; ++table)
    {
        bytes.push_back(0), bytes.push_back(0);
        bytes.push_back(0xFF), bytes.push_back(0xFF);
        for (int i = 2; i < 8; ++i)
            bytes.push_back(0), bytes.push_back(0);
    }
    bytes.push_back(2);
    bytes.push_back(2);
    // Two zero bytes bring the 66 bytes of data to 68, a multiple of four.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Relies on the defaults for the rest: two colour and two alpha keys, each pair at times 0 and
// 65535.
Gradient TwoKeyGradient(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient g;
    g.key[0] = from;
    g.key[1] = to;
    return g;
}
} // namespace

TEST(Gradient, DefaultKeys)
{
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.key[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.key[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.ctime[1], 65535);
    EXPECT_EQ(g.atime[1], 65535);
    // Unused slots must be zero too, because all eight are stored whatever the counts say.
    for (int i = 2; i < 8; ++i)
    {
        EXPECT_EQ(g.key[i].GetPacked(), 0u);
        EXPECT_EQ(g.ctime[i], 0);
        EXPECT_EQ(g.atime[i], 0);
    }
}

TEST(Gradient, StoredFormIs68BytesByteForByte)
{
    Gradient g;
    EXPECT_EQ(WriteValue(g), DefaultGradientBytes());

    Gradient custom;
    custom.key[0] = ColorRGBA32(1, 2, 3, 4);
    custom.key[2] = ColorRGBA32(9, 8, 7, 6);
    // The two halves differ so that byte order shows. Slot 1 of the colour times lies at 32 + 2 =
    // 34, slot 1 of the alpha times at 48 + 2 = 50, low byte first.
    custom.ctime[1] = 0x1234;
    custom.ctime[2] = 65535;
    custom.atime[1] = 0xABCD;
    custom.m_NumColorKeys = 3;
    std::vector<uint8_t> bytes = WriteValue(custom);
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12)),
              (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(bytes[34], 0x34);
    EXPECT_EQ(bytes[35], 0x12);
    EXPECT_EQ(bytes[50], 0xCD);
    EXPECT_EQ(bytes[51], 0xAB);
    EXPECT_EQ(bytes[64], 3);
    EXPECT_EQ(bytes[65], 2);

    Gradient copy;
    // Slot 5 lies beyond the three colour keys in use. Dirtying it first shows that reading
    // overwrites unused slots as well; otherwise the second write would differ from the bytes.
    copy.key[5] = ColorRGBA32(7, 7, 7, 7);
    EXPECT_EQ(ReadValue(copy, bytes), 68u);
    EXPECT_EQ(WriteValue(copy), bytes);
}

TEST(Gradient, ReadRepairsKeyCountsBelowTwo)
{
    std::vector<uint8_t> bytes = DefaultGradientBytes();
    bytes[0] = 10, bytes[1] = 20, bytes[2] = 30, bytes[3] = 40; // key0
    bytes[4] = 1, bytes[5] = 2, bytes[6] = 3, bytes[7] = 99;    // key1
    bytes[32] = 5;                                              // ctime0 = 5
    bytes[48] = 7;                                              // atime0 = 7
    // With fewer than two colour keys, the colour of key 0 is copied to key 1 and the colour times
    // go back to 0 and 65535. Alpha has its own count, so key 1 keeps its alpha of 99.
    bytes[64] = 0;
    bytes[65] = 2;
    Gradient g;
    ReadValue(g, bytes);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.key[1], ColorRGBA32(10, 20, 30, 99)); // a byte untouched
    EXPECT_EQ(g.ctime[0], 0);
    EXPECT_EQ(g.ctime[1], 65535);
    EXPECT_EQ(g.atime[0], 7); // alpha keys were fine

    // The mirror case: the alpha 40 of key 0 is copied to key 1, whose colour 1, 2, 3 stays, and
    // just the alpha times are reset.
    bytes[64] = 2;
    bytes[65] = 1;
    Gradient alpha;
    ReadValue(alpha, bytes);
    EXPECT_EQ(alpha.m_NumAlphaKeys, 2);
    EXPECT_EQ(alpha.key[1], ColorRGBA32(1, 2, 3, 40));
    EXPECT_EQ(alpha.atime[0], 0);
    EXPECT_EQ(alpha.atime[1], 65535);
    EXPECT_EQ(alpha.ctime[0], 5);
}

TEST(Gradient, ReadLimitsKeyCountsToTheEightSlots)
{
    std::vector<uint8_t> bytes = DefaultGradientBytes();
    // A count is stored as a byte, so it can exceed the eight slots; 200 and 9 both come back as
    // 8. The merged list then has at most 8 + 8 = 16 times.
    bytes[64] = 200;
    bytes[65] = 9;
    Gradient g;
    ReadValue(g, bytes);
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    EXPECT_LE(og.count, 16);
}

TEST(Gradient, TypeTreeNames)
{
    Gradient g;
    TypeTreeNode root;
    BuildTypeTree(g, "maxGradient", Gradient::GetTypeString(), root);
    EXPECT_EQ(root.m_Type, "GradientNEW");
    // Eight keys, eight colour times, eight alpha times and two counts make 26 children, in stored
    // order.
    ASSERT_EQ(root.m_Children.size(), 26u);
    const char* expected[] = {"key0",   "key7",   "ctime0",         "ctime7",
                              "atime0", "atime7", "m_NumColorKeys", "m_NumAlphaKeys"};
    const int indices[] = {0, 7, 8, 15, 16, 23, 24, 25};
    const char* types[] = {"ColorRGBA", "ColorRGBA", "UInt16", "UInt16",
                           "UInt16",    "UInt16",    "UInt8",  "UInt8"};
    const int sizes[] = {4, 4, 2, 2, 2, 2, 1, 1};
    for (int i = 0; i < 8; ++i)
    {
        const TypeTreeNode& node = Child(root, size_t(indices[i]));
        EXPECT_EQ(node.m_Name, expected[i]);
        EXPECT_EQ(node.m_Type, types[i]);
        EXPECT_EQ(node.m_ByteSize, sizes[i]);
        EXPECT_EQ(node.m_MetaFlag & 1u, 1u);
    }
    const TypeTreeNode& key0 = Child(root, 0);
    EXPECT_EQ(key0.m_Version, 2);
    ASSERT_EQ(key0.m_Children.size(), 1u);
    EXPECT_EQ(Child(key0, 0).m_Name, "rgba");
    EXPECT_EQ(Child(key0, 0).m_Type, "unsigned int");
    EXPECT_EQ(Child(key0, 0).m_ByteSize, 4);
    // The alignment flag sits on the last child, the alpha count, and accounts for the two padding
    // bytes after it.
    EXPECT_NE(root.m_Children.back().m_MetaFlag & kMetaAlignBytes, 0u);
}

TEST(OptimizedGradient, DefaultGradient)
{
    Gradient g;
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    ASSERT_EQ(og.count, 2);
    EXPECT_EQ(og.times[0], 0u);
    EXPECT_EQ(og.times[1], 65535u);
    EXPECT_EQ(og.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(og.colors[1], 0xFFFFFFFFu);
    // A reciprocal is 16777216 divided by the span, rounded down, plus one: for 65535 that is 256
    // + 1.
    EXPECT_EQ(og.reciprocals[1], 257u);
}

TEST(OptimizedGradient, AlphaKeyInTheMiddleAddsATime)
{
    Gradient g = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255));
    // Both alphas are 255, so moving this key changes no alpha value; it just forces a third time,
    // at which the colour has to be blended. Past the last alpha key the alpha is held.
    g.atime[1] = 32768;
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    ASSERT_EQ(og.count, 3);
    EXPECT_EQ(og.times[0], 0u);
    EXPECT_EQ(og.times[1], 32768u);
    EXPECT_EQ(og.times[2], 65535u);
    // frac = ((32768 * 65536) / 65535) >> 8 = 128
    EXPECT_EQ(og.colors[1], ColorRGBA32(127, 127, 127, 255).GetPacked());
    EXPECT_EQ(og.colors[0], ColorRGBA32(0, 0, 0, 255).GetPacked());
    EXPECT_EQ(og.colors[2], 0xFFFFFFFFu);
    // Both spans give 513, since 16777216 / 32767 also rounds down to 512.
    EXPECT_EQ(og.reciprocals[1], 16777216u / 32768u + 1u);
    EXPECT_EQ(og.reciprocals[2], 16777216u / 32767u + 1u);
}

TEST(OptimizedGradient, SharedTimesAppearOnceAndSort)
{
    Gradient g;
    g.m_NumColorKeys = 3;
    g.ctime[0] = 0, g.ctime[1] = 40000, g.ctime[2] = 65535;
    g.key[2] = ColorRGBA32(255, 255, 255, 255);
    g.m_NumAlphaKeys = 3;
    // Times 0 and 40000 occur in both lists, so the 3 + 3 keys give four distinct times. 10000 has
    // to be sorted in between the colour times.
    g.atime[0] = 0, g.atime[1] = 10000, g.atime[2] = 40000;
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    ASSERT_EQ(og.count, 4);
    EXPECT_EQ(og.times[0], 0u);
    EXPECT_EQ(og.times[1], 10000u);
    EXPECT_EQ(og.times[2], 40000u);
    EXPECT_EQ(og.times[3], 65535u);
}

TEST(OptimizedGradient, AlphaBlendAndHeldEnds)
{
    Gradient g;
    g.key[0] = ColorRGBA32(255, 0, 0, 0);
    g.key[1] = ColorRGBA32(0, 0, 255, 200);
    // The colour keys move inwards while the alpha keys stay at 0 and 65535. The four merged times
    // are therefore 0, 16384, 49152 and 65535, with the colour held outside the middle span.
    g.ctime[0] = 16384;
    g.ctime[1] = 49152;
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    ASSERT_EQ(og.count, 4);
    // At time 0 the colour holds the first colour key; alpha from the alpha keys (0 -> 200).
    EXPECT_EQ(og.colors[0], ColorRGBA32(255, 0, 0, 0).GetPacked());
    EXPECT_EQ(og.colors[3], ColorRGBA32(0, 0, 255, 200).GetPacked());
    // At 16384: alpha frac = ((16384 * 65536) / 65535) >> 8 = 64 -> 0 + (200 * 64 >> 8) = 50.
    EXPECT_EQ(og.colors[1], ColorRGBA32(255, 0, 0, 50).GetPacked());
}

TEST(OptimizedGradient, BlendIsFloorPerChannel)
{
    EXPECT_EQ(BlendPackedColor(ColorRGBA32(0, 0, 0, 255).GetPacked(), 0xFFFFFFFFu, 128),
              ColorRGBA32(127, 127, 127, 255).GetPacked());
    // Shows rounding down on a falling channel: -255 * 128 / 256 is -127.5, which becomes -128 and
    // leaves 127. Rounding towards zero would give 128.
    EXPECT_EQ(BlendPackedColor(0xFFFFFFFFu, 0u, 128), ColorRGBA32(127, 127, 127, 127).GetPacked());
    const uint32_t a = ColorRGBA32(10, 200, 30, 250).GetPacked();
    const uint32_t b = ColorRGBA32(250, 20, 130, 5).GetPacked();
    EXPECT_EQ(BlendPackedColor(a, b, 0), a);
    // A frac of 256, not 255, means the whole way, so the second colour is reached exactly.
    EXPECT_EQ(BlendPackedColor(a, b, 256), b);
    // floor((250 - 10) 100 / 256) = 93, floor((20 - 200) 100 / 256) = -71, floor((5 - 250) 100 / 256) = -96
    EXPECT_EQ(BlendPackedColor(a, b, 100), ColorRGBA32(10 + 93, 200 - 71, 30 + 39, 250 - 96).GetPacked());
}

TEST(OptimizedGradient, EvaluateSamplesSpans)
{
    Gradient g = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255));
    OptimizedGradient og;
    OptimizedGradient::Build(g, og);
    // Both ends must return the stored colours unchanged. By the frac formula below, time 65535
    // gives (257 * 65535) >> 16 = 256; a reciprocal of 256 would stop at 255 and miss the end
    // colour.
    EXPECT_EQ(og.Evaluate(0), og.colors[0]);
    EXPECT_EQ(og.Evaluate(65535), og.colors[1]);
    // frac = (257 * 32768) >> 16 = 128
    EXPECT_EQ(og.Evaluate(32768), ColorRGBA32(127, 127, 127, 255).GetPacked());
}
