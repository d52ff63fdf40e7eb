// Storing values into graph inputs: enumerations, clamping with the minimum tested first, rounding toward
// zero after adding 0.5, texture inputs always changed, and the change flag.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Shaders/Procedural/SubstanceInput.h"

namespace
{
SubstanceInput Input(int internalType, unsigned flags = 0, float minimum = -3.4028235e38f,
                     float maximum = 3.4028235e38f)
{
    SubstanceInput input;
    input.internalType = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

SubstanceValue Value(float x, float y = 0, float z = 0, float w = 0)
{
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    return value;
}

TEST(SubstanceInput, ComponentCounts)
{
    const int expected[12] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4, 0};
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(SubstanceInputComponentCount(type), expected[type]) << type;
    EXPECT_EQ(SubstanceInputComponentCount(-1), 0);
    EXPECT_TRUE(IsIntegerSubstanceInput(4));
    EXPECT_TRUE(IsIntegerSubstanceInput(9));
    EXPECT_FALSE(IsIntegerSubstanceInput(3));
    EXPECT_FALSE(IsIntegerSubstanceInput(5));
}

TEST(SubstanceInput, RoundingAndClamping)
{
    struct Case
    {
        const char* name;
        SubstanceInput input;
        float given;
        float stored;
    };
    const Case cases[] = {
        {"int 2.5", Input(4), 2.5f, 3.0f},
        {"int -2.5", Input(4), -2.5f, -2.0f},
        {"int -2.7", Input(4), -2.7f, -2.0f},
        {"int NaN", Input(4), NAN, 0.0f},
        {"int beyond the range", Input(4), 1e20f, 2147483647.0f},
        {"clamped int 12.7 in 0..10", Input(4, kSubstanceInputClamp, 0, 10), 12.7f, 10.0f},
        {"clamped int -0.7 in 0..10", Input(4, kSubstanceInputClamp, 0, 10), -0.7f, 0.0f},
        {"clamped int, fractional bounds", Input(4, kSubstanceInputClamp, 0.9f, 10.9f), 12.0f, 10.0f},
        {"clamped float -1 in 0..10", Input(0, kSubstanceInputClamp, 0, 10), -1.0f, 0.0f},
        {"clamped float 3 in 5..2", Input(0, kSubstanceInputClamp, 5, 2), 3.0f, 5.0f},
        {"clamped float 7 in 5..2", Input(0, kSubstanceInputClamp, 5, 2), 7.0f, 2.0f},
        {"float unclamped", Input(0), 2.5f, 2.5f},
    };
    for (const Case& c : cases)
    {
        // Inputs start at 0: a stored 0 is no change.
        SubstanceInput input = c.input;
        const bool changed = c.stored != 0.0f;
        EXPECT_EQ(ApplySubstanceInputValue(input, Value(c.given)), changed) << c.name;
        EXPECT_EQ(input.value.scalar[0], c.stored) << c.name;
        EXPECT_EQ((input.flags & kSubstanceInputChanged) != 0, changed) << c.name;
    }
}

TEST(SubstanceInput, OnlyTheTypesComponentsAreStored)
{
    SubstanceInput input = Input(9); // three ints
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(1.4f, 1.6f, -3.2f, 9)));
    EXPECT_EQ(input.value.scalar[0], 1.0f);
    EXPECT_EQ(input.value.scalar[1], 2.0f);
    EXPECT_EQ(input.value.scalar[2], -2.0f);
    EXPECT_EQ(input.value.scalar[3], 0.0f);
    // The same value again: nothing changes and the flag is not set anew.
    input.flags = 0;
    EXPECT_FALSE(ApplySubstanceInputValue(input, Value(1.4f, 1.6f, -3.2f, 7)));
    EXPECT_EQ(input.flags, 0u);
    // An image input has no components: nothing stored, nothing changed.
    SubstanceInput image = Input(5);
    EXPECT_FALSE(ApplySubstanceInputValue(image, Value(4)));
    EXPECT_EQ(image.value.scalar[0], 0.0f);
}

TEST(SubstanceInput, EnumerationsFallBackToTheFirstItem)
{
    SubstanceInput input = Input(4, kSubstanceInputClamp, 100, 200);
    input.type = kSubstanceEngineTypeEnumeration;
    input.enumValues = {{1, "one"}, {4, "four"}, {7, "seven"}};
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(5.9f)));
    EXPECT_EQ(input.value.scalar[0], 1.0f); // 5 names no item; no clamping to 100..200
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(7.9f)));
    EXPECT_EQ(input.value.scalar[0], 7.9f); // 7 is an item: kept as given, not rounded
    // Without items the input is a plain number.
    SubstanceInput plain = Input(4);
    plain.type = kSubstanceEngineTypeEnumeration;
    EXPECT_TRUE(ApplySubstanceInputValue(plain, Value(5.9f)));
    EXPECT_EQ(plain.value.scalar[0], 6.0f);
}

TEST(SubstanceInput, TextureInputsAreAlwaysChanged)
{
    SubstanceInput input = Input(5);
    input.type = kSubstanceEngineTypeTexture;
    SubstanceValue value;
    value.texture.SetInstanceID(42);
    EXPECT_TRUE(ApplySubstanceInputValue(input, value));
    EXPECT_EQ(input.value.texture.GetInstanceID(), 42);
    input.flags = 0;
    EXPECT_TRUE(ApplySubstanceInputValue(input, value)); // the same texture still counts
    EXPECT_EQ(input.flags, unsigned(kSubstanceInputChanged));
}

TEST(SubstanceInput, FindComparesLengthAndBytes)
{
    std::vector<SubstanceInput> inputs(3);
    inputs[0].name = "$time";
    inputs[1].name = "$timescale";
    inputs[2].name = "$time";
    EXPECT_EQ(FindSubstanceInput(inputs, "$time"), &inputs[0]);
    EXPECT_EQ(FindSubstanceInput(inputs, "$timescale"), &inputs[1]);
    EXPECT_EQ(FindSubstanceInput(inputs, "$tim"), nullptr);
    EXPECT_EQ(FindSubstanceInput(inputs, ""), nullptr);
    EXPECT_EQ(FindSubstanceInput(inputs, nullptr), nullptr);
}
} // namespace
