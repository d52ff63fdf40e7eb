#pragma once

#include <cstdint>

// Fixed-function texture combiners are stored as one packed 32-bit word per
// stage and channel (colour or alpha). Sources: 0 previous stage, 1 the
// stage's texture, 2 the stage's constant colour, 3 the vertex colour.
// Operand modifier bit 0 selects alpha (replicated), bit 1 takes one minus
// the value. Operations 0-9 are understood by the shader writers; 10 (the
// three-argument code 2) has no meaning and is rejected there.
struct CombinerState
{
    int operation = 0;
    int sources[3] = {0, 0, 0};
    int operands[3] = {0, 0, 0};
    int scale = 0;
};

// Splits a packed combiner word. Argument 2 exists only in the three-argument
// form (bit 15), and then always reads its alpha channel (operand bit 0 set).
void DecodeCombinerStateWord(uint32_t word, int& operation, int sources[3], int operands[3], int& scale);
CombinerState DecodeCombinerStateWord(uint32_t word);
