/*
 * Packs combiner words by hand and checks the fields DecodeCombinerStateWord takes out of them.
 * Bit 15 selects the layout: when clear, bits 8-14 are the operation; when set, they hold a third
 * argument and a two-bit operation code.
 */
#include "Runtime/Foundation/GfxSupport/CombinerState.h"

#include <gtest/gtest.h>

namespace
{
// Values are not masked, so a source above 3 or an operand above 0x3F would spill into the
// neighbouring field.
uint32_t Word(uint32_t src0, uint32_t op0, uint32_t src1, uint32_t op1, uint32_t scale)
{
    return src1 | (op1 << 2) | (src0 << 16) | (op0 << 18) | (scale << 24);
}
} // namespace

TEST(CombinerState, TwoArgumentModulateLeavesArgumentTwoEmpty)
{
    const uint32_t word = Word(1, 0, 3, 2, 1) | (1u << 8);
    const CombinerState s = DecodeCombinerStateWord(word);
    EXPECT_EQ(s.operation, 1);
    EXPECT_EQ(s.sources[0], 1);
    EXPECT_EQ(s.operands[0], 0);
    EXPECT_EQ(s.sources[1], 3);
    EXPECT_EQ(s.operands[1], 2);
    EXPECT_EQ(s.sources[2], 0);
    EXPECT_EQ(s.operands[2], 0);
    EXPECT_EQ(s.scale, 1);
}

TEST(CombinerState, FieldsAtTheirExtremes)
{
    // 127 fills bits 8-14 and leaves bit 15 clear, so the word keeps its two-argument form.
    const uint32_t word = Word(3, 0x3F, 2, 0x3F, 0xFF) | (127u << 8);
    const CombinerState s = DecodeCombinerStateWord(word);
    EXPECT_EQ(s.operation, 127);
    EXPECT_EQ(s.sources[0], 3);
    EXPECT_EQ(s.operands[0], 0x3F);
    EXPECT_EQ(s.sources[1], 2);
    EXPECT_EQ(s.operands[1], 0x3F);
    EXPECT_EQ(s.scale, 255);
}

TEST(CombinerState, ThreeArgumentCodesMapToOperations)
{
    struct Case
    {
        uint32_t code;
        int operation;
    };
    // Codes 2 and 3 map to 10 and 9, so the operation can't be computed as an offset from the
    // code.
    const Case cases[] = {{0, 5}, {1, 8}, {2, 10}, {3, 9}};
    for (const Case& c : cases)
    {
        const uint32_t word = Word(2, 1, 1, 0, 4) | 0x8000u | (c.code << 13) | (3u << 8) | (2u << 11);
        const CombinerState s = DecodeCombinerStateWord(word);
        EXPECT_EQ(s.operation, c.operation) << "code " << c.code;
        EXPECT_EQ(s.sources[2], 3);
        // Bits 11-12 hold 2, and the decoder appends a set low bit: 2 * 2 + 1 = 5.
        EXPECT_EQ(s.operands[2], (2 << 1) | 1);
        EXPECT_EQ(s.sources[0], 2);
        EXPECT_EQ(s.operands[0], 1);
        EXPECT_EQ(s.scale, 4);
    }
}

TEST(CombinerState, ArgumentTwoOperandIsAlwaysOdd)
{
    for (uint32_t bits = 0; bits < 4; ++bits)
    {
        const uint32_t word = 0x8000u | (bits << 11);
        EXPECT_EQ(DecodeCombinerStateWord(word).operands[2] & 1, 1);
        EXPECT_EQ(DecodeCombinerStateWord(word | (1u << 10)).operands[2], static_cast<int>((bits << 1) | 1))
            << "bit 10 is not part of the operand";
    }
}
