/*
 * Keeps one xorshift state for the process and derives integers, floats, ranges and points from
 * it. Each result comes from ScriptRandomNext, so the number and order of draws decide what later
 * calls return.
 */
#include "Runtime/Scripting/ScriptRandom.h"

#include <bit>
#include <cmath>

namespace
{
// The state of seed 0 (constant-initialised, so no load-time order matters).
ScriptRandomState g_State = {0u, 1u, 1812433254u, 1900727103u};
} // namespace

void ScriptRandomSeed(uint32_t seed)
{
    g_State.x = seed;
    // The + 1 keeps the state from being all zero: seed 0 gives y = 1.
    g_State.y = g_State.x * 1812433253u + 1u;
    g_State.z = g_State.y * 1812433253u + 1u;
    g_State.w = g_State.z * 1812433253u + 1u;
}

void ScriptRandomSeedFromTime(std::time_t seconds)
{
    // Conversion to unsigned keeps the low 32 bits of any time, negative or past 2106.
    ScriptRandomSeed(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

ScriptRandomState ScriptRandomGetState()
{
    return g_State;
}

void ScriptRandomSetState(const ScriptRandomState& state)
{
    g_State = state;
}

uint32_t ScriptRandomNext()
{
    // Needs the old x, so it comes before the shift. From seed 0, s is 0 and the first draw is
    // 1900725526.
    const uint32_t s = g_State.x ^ (g_State.x << 11);
    g_State.x = g_State.y;
    g_State.y = g_State.z;
    g_State.z = g_State.w;
    g_State.w = g_State.w ^ (g_State.w >> 19) ^ s ^ (s >> 8);
    return g_State.w;
}

float ScriptRandomNextFloat()
{
    const float scale = std::bit_cast<float>(0x34000001u); // nearest float to 1/8388607
    return static_cast<float>(ScriptRandomNext() & 0x7FFFFFu) * scale;
}

float ScriptRandomRangeFloat(float min, float max)
{
    const float t = ScriptRandomNextFloat();
    // t = 0 gives max and t = 1 gives min; 0 to 10 with t = 0.25 gives 7.5.
    return t * min + (1.0f - t) * max;
}

int32_t ScriptRandomRangeInt(int32_t min, int32_t max)
{
    const uint32_t umin = static_cast<uint32_t>(min);
    const uint32_t umax = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int32_t>(umin + ScriptRandomNext() % (umax - umin));
    if (min > max)
        return static_cast<int32_t>(umin - ScriptRandomNext() % (umin - umax));
    return min;
}

Vector3f ScriptRandomInsideUnitSphere()
{
    const float z = ScriptRandomRangeFloat(-1.0f, 1.0f);
    const float a = ScriptRandomRangeFloat(0.0f, 6.2831855f);
    const float r = std::sqrt(1.0f - z * z);
    const float f3 = ScriptRandomNextFloat();
    // The cube root evens out density by volume: f3 = 0.125 gives radius 0.5, a ball with an
    // eighth of the volume.
    const float l = std::pow(f3, 0.33333334f);
    return Vector3f(r * std::cos(a) * l, r * std::sin(a) * l, l * z);
}
