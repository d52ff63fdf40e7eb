#pragma once

// The script random generator: a 128-bit xorshift generator (four unsigned 32-bit words), process-wide and
// shared by every random call of the scripts, without a lock (scripts draw on the main thread). Seeded from
// the wall clock when the program is loaded (by the random bindings); tests seed it themselves. Before
// any seeding it holds the state of seed 0, never the all-zero state that would only ever draw 0.

#include <cstdint>
#include <ctime>

#include "Runtime/Foundation/Math/Vector3f.h"

struct ScriptRandomState
{
    uint32_t x, y, z, w;
};

// x = seed, then each further word = previous × 1812433253 + 1 (unsigned 32-bit).
void ScriptRandomSeed(uint32_t seed);
// The load-time seeding: the calendar time in whole seconds, cut to its low 32 bits.
void ScriptRandomSeedFromTime(std::time_t seconds);
ScriptRandomState ScriptRandomGetState();
void ScriptRandomSetState(const ScriptRandomState& state);

// One xorshift step.
uint32_t ScriptRandomNext();
// 0 to 1, both ends reachable: the low 23 bits of a step times the float nearest 1/8388607.
float ScriptRandomNextFloat();
// t × min + (1 − t) × max with t = ScriptRandomNextFloat().
float ScriptRandomRangeFloat(float min, float max);
// min + (step mod (max − min)) for min < max, min − (step mod (min − max)) for min > max, in unsigned
// arithmetic with a wrapping result; min itself, without a step, when they are equal. max is never reached.
int32_t ScriptRandomRangeInt(int32_t min, int32_t max);
// A point inside the unit sphere from three draws.
Vector3f ScriptRandomInsideUnitSphere();
