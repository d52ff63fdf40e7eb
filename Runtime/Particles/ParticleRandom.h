#pragma once

// The particle system's random numbers: the xorshift generator every module draws from, the draws of a
// particle's properties from its seed (never stored: each module draws again from the seed and its own
// offset) and the process-wide counter that seeds systems stored without a seed.

#include <bit>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"

struct XorShiftRandom
{
    // The float draw's step: the float whose bits are 0x34000001 (1 / 8388607 as a float).
    static constexpr float kFloatStep = std::bit_cast<float>(0x34000001u);

    explicit XorShiftRandom(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed, then y, z and w each 1812433253 x the previous word + 1 (modulo 2^32).
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // 0..1, both ends included.
    float GetFloat() { return FloatOf(Get()); }
    uint8_t GetByte() { return ByteOf(Get()); }
    // The float and the byte draw of one drawn word.
    static float FloatOf(uint32_t word) { return float(word & 0x7FFFFFu) * kFloatStep; }
    static uint8_t ByteOf(uint32_t word) { return uint8_t((word >> 15) & 0xFFu); }

    uint32_t x, y, z, w;
};

// The offsets of the per-particle properties, added to the particle's seed (modulo 2^32).
namespace ParticleRandomOffset
{
constexpr int32_t kStartSpeed = -1767223837;
constexpr int32_t kVelocityOverLifetime = -520366028; // x, y, z
constexpr int32_t kForceOverLifetime = 306581307;     // x, y, z (when not drawn again every frame)
constexpr int32_t kClampVelocity = 322376503;         // the magnitude, or x, y, z
constexpr int32_t kRotationOverLifetime = 1793934638;
constexpr int32_t kRotationBySpeed = -557535583;
constexpr int32_t kSizeOverLifetime = -1926462415;
constexpr int32_t kSizeBySpeed = -209354897;
constexpr int32_t kColorOverLifetime = 1494990940; // byte draw
constexpr int32_t kColorBySpeed = 1089181156;      // byte draw
constexpr int32_t kTextureSheetFrame = 326370691;
constexpr int32_t kTextureSheetRow = -1353703356;
} // namespace ParticleRandomOffset

// One float draw of a generator seeded with seed + offset.
inline float GetParticleRandom(uint32_t seed, int32_t offset)
{
    XorShiftRandom random(seed + uint32_t(offset));
    return random.GetFloat();
}
// Three consecutive float draws of one generator seeded with seed + offset, as x, y, z.
inline Vector3f GetParticleRandom3(uint32_t seed, int32_t offset)
{
    XorShiftRandom random(seed + uint32_t(offset));
    const float x = random.GetFloat();
    const float y = random.GetFloat();
    const float z = random.GetFloat();
    return Vector3f(x, y, z);
}
// The byte draw of the first draw of a generator seeded with seed + offset (colour properties).
inline uint8_t GetParticleRandomByte(uint32_t seed, int32_t offset)
{
    XorShiftRandom random(seed + uint32_t(offset));
    return random.GetByte();
}

// Increments the process-wide seed counter and answers its new value (any thread).
uint32_t NextRandomSeed();
