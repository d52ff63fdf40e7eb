/*
 * Unpacks a combiner word with shifts and masks; bit 15 decides how bits 8-14 are read.
 */
#include "Runtime/Foundation/GfxSupport/CombinerState.h"

void DecodeCombinerStateWord(uint32_t word, int& operation, int sources[3], int operands[3], int& scale)
{
    sources[0] = static_cast<int>((word >> 16) & 0x3u);
    operands[0] = static_cast<int>((word >> 18) & 0x3Fu);
    sources[1] = static_cast<int>(word & 0x3u);
    operands[1] = static_cast<int>((word >> 2) & 0x3Fu);
    scale = static_cast<int>((word >> 24) & 0xFFu);

    if (word & 0x8000u)
    {
        // Three-argument codes map onto the operation numbers they share with
        // the two-argument form: lerp, multiply-add, (unused), multiply-subtract.
        static const int kThreeArgumentOperations[4] = {5, 8, 10, 9};
        sources[2] = static_cast<int>((word >> 8) & 0x3u);
        // The two bits land above the forced alpha bit, giving 1, 3, 5 or 7.
        operands[2] = static_cast<int>(((word >> 11) & 0x3u) << 1) | 1;
        // Bits 13-14 pick the entry: 0xA000 holds code 1 there and yields operation 8.
        operation = kThreeArgumentOperations[(word >> 13) & 0x3u];
    }
    else
    {
        // Bit 15 is clear here, so the operation is at most 127.
        operation = static_cast<int>((word >> 8) & 0xFFu);
        sources[2] = 0;
        operands[2] = 0;
    }
}

CombinerState DecodeCombinerStateWord(uint32_t word)
{
    CombinerState state;
    DecodeCombinerStateWord(word, state.operation, state.sources, state.operands, state.scale);
    return state;
}
