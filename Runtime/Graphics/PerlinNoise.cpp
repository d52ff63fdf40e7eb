/*
 * Computes 2D gradient noise from a fixed permutation table. PerlinNoise2D splits each absolute
 * coordinate into a lattice cell and a position inside it, hashes the four cell corners through
 * the table, takes a gradient value at each and blends them with smoothed weights. The table is
 * built at compile time and never changes, so calls do not affect one another.
 */
#include "Runtime/Graphics/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
// The reference 256-entry permutation, stored twice so that indices up to 511 need no wrap.
constexpr uint32_t kPermutationHalf[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// 512 entries are exactly enough: p[X] + Y is at most 255 + 255 = 510, and the lookup one past it
// reaches 511.
struct PermutationTable
{
    uint32_t p[512];
    constexpr PermutationTable() : p()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPermutationHalf[i & 255];
    }
};
constexpr PermutationTable kPermutation;

inline float Fade(float t)
{
    // Gives 0 at 0, 0.5 at 0.5 and 1 at 1, with zero first and second derivatives at both ends, so
    // neighbouring cells join without a visible crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float Grad(uint32_t hash, float gx, float gy)
{
    // The low four bits choose the gradient, and bits 0 and 1 flip the signs of its two terms.
    // Hash 0 gives gx + gy, 13 gives -gy; the 0.0f stands for the z term.
    const uint32_t h = hash & 15;
    const float a = h < 8 ? gx : gy;
    const float b = h < 4 ? gy : (h == 12 || h == 14 ? gx : 0.0f);
    return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
}

// Splits a non-negative finite coordinate into its integer part modulo 256 and its fraction (at most 1).
// The reduction happens in floating point, so no coordinate overflows the integer conversion; for
// coordinates within the integer range it gives the same lattice index as truncating then masking.
inline void SplitCoordinate(float a, uint32_t& index, float& fraction)
{
    const float whole = std::trunc(a);
    fraction = a - whole;
    if (fraction > 1.0f)
        fraction = 1.0f;
    // For 300.25 the whole part 300 leaves index 44 and the fraction is 0.25.
    index = uint32_t(std::fmod(whole, 256.0f)) & 255u;
}
} // namespace

float PerlinNoise2D(float x, float y)
{
    // Must come before the split, because a NaN remainder has no defined conversion to an integer.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    uint32_t X, Y;
    float fx, fy;
    SplitCoordinate(ax, X, fx);
    SplitCoordinate(ay, Y, fy);
    const float u = Fade(fx);
    const float v = Fade(fy);
    const uint32_t* p = kPermutation.p;
    // X + 1 may be 256, which the doubled table maps to entry 0, so the pattern repeats seamlessly
    // every 256 units.
    const uint32_t A = p[X] + Y;
    const uint32_t B = p[X + 1] + Y;
    const uint32_t AA = p[A], AB = p[A + 1], BA = p[B], BB = p[B + 1];
    const float g00 = Grad(p[AA], fx, fy);
    const float g10 = Grad(p[BA], fx - 1.0f, fy);
    const float g01 = Grad(p[AB], fx, fy - 1.0f);
    const float g11 = Grad(p[BB], fx - 1.0f, fy - 1.0f);
    // Blends along x first, then between the rows along y. On a lattice point fx, fy, u and v are
    // all 0, so only g00 remains, and it is 0.
    const float row0 = g00 + u * (g10 - g00);
    const float row1 = g01 + u * (g11 - g01);
    return row0 + v * (row1 - row0);
}
