// Min-max gradients: the gradient time, the packed blends, evaluation in every state from the keys and
// from the optimised forms, and the stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Particles/MinMaxGradient.h"

namespace
{
// a + floor((b - a) f / 256) channel by channel.
uint32_t BlendByChannel(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        const int delta = (cb - ca) * int(f);
        // Integer division in C++ truncates toward zero, so a negative delta is rounded away from
        // zero by hand to give a true floor. From 255 to 0 at f = 128 the delta is -32640, the
        // floor of -127.5 is -128 and the channel becomes 127.
        const int c = ca + (delta >= 0 ? delta / 256 : -((-delta + 255) / 256));
        out |= uint32_t(c & 0xFF) << shift;
    }
    return out;
}

// Sets just the two keys and relies on the counts and times of a default Gradient, which place
// them at the two ends. Alpha falls from 255 to 0 along with the red.
Gradient RedToBlue()
{
    Gradient g;
    g.key[0] = ColorRGBA32(255, 0, 0, 255);
    g.key[1] = ColorRGBA32(0, 0, 255, 0);
    return g;
}

TEST(MinMaxGradient, GradientTimeMapsZeroToOneOntoSixteenBits)
{
    // Half way, 0.5 x 65535 = 32767.5 is expected as 32768, the upper neighbour. Times outside 0
    // to 1 clamp to the ends, infinity included, while NaN has to land on 0.
    const struct
    {
        float t;
        uint32_t time16;
    } cases[] = {{1.0f, 65535u},
                 {0.5f, 32768u},
                 {0.0f, 0u},
                 {-0.5f, 0u},
                 {7.0f, 65535u},
                 {std::numeric_limits<float>::quiet_NaN(), 0u},
                 {std::numeric_limits<float>::infinity(), 65535u}};
    for (const auto& c : cases)
        EXPECT_EQ(GradientTime16(c.t), c.time16) << c.t;
}

TEST(MinMaxGradient, PackedBlendsWorkChannelByChannel)
{
    // The pairs cover rising, falling and equal channels. In 0xFF00FF00 against 0x00FF00FF
    // neighbouring channels move in opposite directions, so a carry or borrow leaking from one
    // byte into the next would show. A factor of 256 must give the second colour exactly.
    const uint32_t pairs[][2] = {{0x00000000u, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0x00000000u}, {0x12345678u, 0x9ABCDEF0u},
                                 {0xFF00FF00u, 0x00FF00FFu}, {0x80808080u, 0x80808080u}};
    for (const auto& pair : pairs)
        for (uint32_t f : {0u, 1u, 64u, 128u, 255u, 256u})
            EXPECT_EQ(Lerp32(pair[0], pair[1], f), BlendByChannel(pair[0], pair[1], f))
                << std::hex << pair[0] << " " << pair[1] << " " << f;
    // 255 x 128 / 256 = 127.5, floored to 127 = 0x7F in each byte; a blend that rounds would give
    // 0x80.
    EXPECT_EQ(Lerp32(0u, 0xFFFFFFFFu, 128u), 0x7F7F7F7Fu);

    const ColorRGBA32 white(255, 255, 255, 255);
    const ColorRGBA32 colours[] = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(12, 200, 99, 255), white};
    // White has to be neutral on either side although the product is not symmetric. With white
    // second, (c x 256) >> 8 is c; with white first, (255 x (c + 1)) >> 8 also floors to c, as 200
    // shows: 51255 >> 8 = 200.
    for (const ColorRGBA32& c : colours)
    {
        EXPECT_EQ(MultiplyColor(c, white), c);
        EXPECT_EQ(MultiplyColor(white, c), c);
    }
    // (p (c + 1)) >> 8.
    EXPECT_EQ(MultiplyColor(ColorRGBA32(200, 100, 50, 255), ColorRGBA32(127, 0, 255, 63)),
              ColorRGBA32(100, 0, 50, 63));
}

TEST(MinMaxGradient, StatesPickAColourAGradientOrABlendOfTwo)
{
    MinMaxGradient gradient;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(200, 100, 0, 255);
    gradient.maxGradient = RedToBlue();
    gradient.minGradient = Gradient(); // white
    // The state is still the default, a single colour, so neither the time nor the random value 17
    // has any effect.
    EXPECT_EQ(gradient.Evaluate(0.3f, 17), gradient.maxColor);
    gradient.minMaxState = kMMGTwoColors;
    EXPECT_EQ(gradient.Evaluate(0.3f, 0), gradient.minColor);
    // A random value of 128 is half way from minColor: 200, 100, 0 and 255 become 100, 50, 0 and
    // 127, the last floored from 127.5.
    EXPECT_EQ(gradient.Evaluate(0.3f, 128), ColorRGBA32(100, 50, 0, 127));
    gradient.minMaxState = kMMGGradient;
    EXPECT_EQ(gradient.Evaluate(0.0f, 0), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(gradient.Evaluate(1.0f, 0), ColorRGBA32(0, 0, 255, 0));
    const ColorRGBA32 middle = gradient.Evaluate(0.5f, 0);
    // f = 128 at 32768: 255 - 128 and floor(255 x 128 / 256).
    EXPECT_EQ(middle.r, 127);
    EXPECT_EQ(middle.b, 127);
    EXPECT_EQ(middle.a, 127);
    gradient.minMaxState = kMMGTwoGradients;
    // The random value weighs the two gradients after each is taken at the same time: 0 gives the
    // white minGradient, 256 the whole of maxGradient, whose last key is transparent blue.
    EXPECT_EQ(gradient.Evaluate(1.0f, 0), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(gradient.Evaluate(1.0f, 256), ColorRGBA32(0, 0, 255, 0));
}

TEST(MinMaxGradient, OptimisedFormsAgreeWithTheKeys)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGTwoGradients;
    Gradient& g = gradient.maxGradient;
    // Colour and alpha share the entries of key but have their own counts and times: key[1] gives
    // its colour at 30000 and its alpha of 128 at 20000. The differing times make the optimised
    // form handle breaks that belong to one of the two sets.
    g.m_NumColorKeys = 3;
    g.key[0] = ColorRGBA32(10, 20, 30, 255);
    g.key[1] = ColorRGBA32(250, 0, 100, 128);
    g.key[2] = ColorRGBA32(0, 255, 0, 0);
    g.ctime[0] = 1000;
    g.ctime[1] = 30000;
    g.ctime[2] = 60000;
    g.m_NumAlphaKeys = 3;
    g.atime[0] = 0;
    g.atime[1] = 20000;
    g.atime[2] = 65535;
    gradient.minGradient = RedToBlue();
    OptimizedGradient max, min;
    // The maximum comes first here and in Evaluate below. Both arguments have the same type, so
    // swapping them in one place would still compile.
    gradient.BuildOptimized(max, min);
    for (int step = 0; step <= 100; ++step)
    {
        const float t = float(step) / 100.0f;
        for (uint32_t r8 : {0u, 100u, 255u})
        {
            const ColorRGBA32 fromKeys = gradient.Evaluate(t, r8);
            const ColorRGBA32 optimised = gradient.Evaluate(t, r8, max, min);
            // The two span fractions may differ by one step of 256.
            EXPECT_NEAR(fromKeys.r, optimised.r, 2) << t;
            EXPECT_NEAR(fromKeys.g, optimised.g, 2) << t;
            EXPECT_NEAR(fromKeys.b, optimised.b, 2) << t;
            EXPECT_NEAR(fromKeys.a, optimised.a, 2) << t;
        }
    }
    // Before the first colour key and after the last, the end keys hold.
    gradient.minMaxState = kMMGGradient;
    // The mask drops alpha, which follows its own keys. Red is the low byte of the packed colour,
    // so 0x1E140A reads as blue 30, green 20, red 10: the colour of key[0], held before its time
    // of 1000.
    EXPECT_EQ(gradient.Evaluate(0.0f, 0).GetPacked() & 0xFFFFFFu, 0x1E140Au);
    EXPECT_EQ(gradient.Evaluate(1.0f, 0).GetPacked() & 0xFFFFFFu, 0x00FF00u);
    // An optimised form of fewer than two times is white.
    OptimizedGradient one = max;
    // The copy keeps the times and colours built above, so the white result comes from the count
    // alone.
    one.count = 1;
    EXPECT_EQ(EvaluateOptimizedGradient(one, 100), 0xFFFFFFFFu);
}

TEST(MinMaxGradient, StoredFormRoundTripsAndClampsBadCounts)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGTwoGradients;
    gradient.maxGradient = RedToBlue();
    gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    gradient.maxColor = ColorRGBA32(5, 6, 7, 8);
    const std::vector<uint8_t> bytes = curvetest::WriteValue(gradient);
    // The terms follow the stored order: two gradients, two colours, then the state, which takes
    // four bytes although its type is SInt16.
    EXPECT_EQ(bytes.size(), size_t(68 + 68 + 4 + 4 + 4));
    MinMaxGradient read;
    // The reader must consume the whole buffer, and writing the result again must give the same
    // bytes, which also covers the fields not compared one by one below.
    EXPECT_EQ(curvetest::ReadValue(read, bytes), bytes.size());
    EXPECT_EQ(curvetest::WriteValue(read), bytes);
    EXPECT_EQ(read.minMaxState, kMMGTwoGradients);
    EXPECT_EQ(read.maxColor, ColorRGBA32(5, 6, 7, 8));

    TypeTreeNode root;
    curvetest::BuildTypeTree(gradient, "gradient", "MinMaxGradient", root);
    const char* names[] = {"maxGradient", "minGradient", "minColor", "maxColor", "minMaxState"};
    const char* types[] = {"GradientNEW", "GradientNEW", "ColorRGBA", "ColorRGBA", "SInt16"};
    // Stops the test on a wrong count, since the loop indexes five children.
    ASSERT_EQ(root.m_Children.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(curvetest::Child(root, i).m_Name, names[i]);
        EXPECT_EQ(curvetest::Child(root, i).m_Type, types[i]);
    }

    // Key counts of 9 and 255 read as 8; a state of 7 as a single colour.
    std::vector<uint8_t> bad = bytes;
    // Offsets 64 and 65 lie in the first 68 bytes, which belong to maxGradient; the state starts
    // four bytes before the end.
    bad[64] = 9;
    bad[65] = 255;
    bad[bad.size() - 4] = 7;
    MinMaxGradient odd;
    curvetest::ReadValue(odd, bad);
    EXPECT_EQ(odd.maxGradient.m_NumColorKeys, 8);
    EXPECT_EQ(odd.maxGradient.m_NumAlphaKeys, 8);
    EXPECT_EQ(odd.minMaxState, kMMGColor);
    // The unknown state must also evaluate as a single colour, not just read as one.
    EXPECT_EQ(odd.Evaluate(0.5f, 0), odd.maxColor);
}
} // namespace
