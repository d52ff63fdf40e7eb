/*
 * Produces smooth pseudo-random values from four tables that are filled once, at construction, and
 * only read by the noise functions afterwards. Setup splits a coordinate into two neighbouring
 * lattice indices and the offsets from them. The permutation p turns the indices into a gradient
 * choice for each corner of the cell, each gradient is multiplied with the offsets, and the corner
 * values are blended along an S-shaped curve. The tables must be filled before the first noise
 * call, because the noise functions dereference them unchecked.
 */
#include "Game/App/Demos/GradientNoise.h"

#include <cmath>
#include <limits>

#include "Platform/Vantor/CoreLibrary/Random.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ArrayOf;
using vantor::Method;

namespace
{
// The conversion to a 32-bit integer without overflow: NaN gives 0, values beyond the range its ends.
int32_t SaturatingInt(float t)
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast, where
    // its conversion is undefined.
    if (std::isnan(t))
        return 0;
    // The largest int32_t has no exact float, so the test is against 2^31, the first value that no
    // longer fits.
    if (t >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

// One axis of a lattice look-up: the two lattice indices and the offsets from them.
struct Axis
{
    int32_t b0;
    int32_t b1;
    float r0;
    float r1;
};

Axis Setup(float value)
{
    const float t = value + GradientNoise::kOffset;
    Axis axis;
    // For value 2.25, t is 4098.25 and 4098 & 255 is 2, so b0 = 2, b1 = 3, r0 = 0.25 and r1 =
    // -0.75. The mask wraps index 255 round to 0, which makes the noise repeat every 256 units.
    axis.b0 = SaturatingInt(t) & GradientNoise::kTableMask;
    axis.b1 = (axis.b0 + 1) & GradientNoise::kTableMask;
    // The fraction as the truncation leaves it (whole floats beyond the integer range give 0).
    axis.r0 = t - std::trunc(t);
    axis.r1 = axis.r0 - 1.0f;
    return axis;
}

float SCurve(float t)
{
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
    // without a visible crease; 0.25 gives 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// (r - 256) / 256 for a random r in [0, 512).
float RandomGradientComponent(vantor::Random* random)
{
    return static_cast<float>(random->Next(GradientNoise::kTableSize * 2) - GradientNoise::kTableSize) /
           static_cast<float>(GradientNoise::kTableSize);
}

// The order of the random draws is part of the result: six per entry for the gradients, then one
// per shuffle step. Reordering them changes the noise that a given seed produces.
void Fill(GradientNoise* noise, vantor::Random* random)
{
    const int32_t b = GradientNoise::kTableSize;
    noise->p = ArrayOf<int32_t>::New(GradientNoise::kEntries);
    noise->g1 = ArrayOf<float>::New(GradientNoise::kEntries);
    noise->g2 = ArrayOf<ke::Vector2>::New(GradientNoise::kEntries);
    noise->g3 = ArrayOf<ke::Vector3>::New(GradientNoise::kEntries);
    ArrayOf<int32_t>& p = *noise->p;
    for (int32_t i = 0; i < b; ++i)
    {
        p[i] = i;
        (*noise->g1)[i] = RandomGradientComponent(random);
        // Braces evaluate their elements left to right, so x is drawn before y; ordinary call
        // arguments would not guarantee that.
        ke::Vector2 g2{RandomGradientComponent(random), RandomGradientComponent(random)};
        const float length2 = std::sqrt(g2.x * g2.x + g2.y * g2.y);
        // A zero draw (every component 256) stays the zero gradient rather than becoming NaN.
        if (length2 > 0.0f)
            g2 = ke::Vector2{g2.x / length2, g2.y / length2};
        (*noise->g2)[i] = g2;
        ke::Vector3 g3{RandomGradientComponent(random), RandomGradientComponent(random),
                       RandomGradientComponent(random)};
        const float length3 = std::sqrt(g3.x * g3.x + g3.y * g3.y + g3.z * g3.z);
        if (length3 > 0.0f)
            g3 = ke::Vector3{g3.x / length3, g3.y / length3, g3.z / length3};
        (*noise->g3)[i] = g3;
    }
    // Only swaps are made, so p stays a permutation of 0 to 255 whatever is drawn.
    for (int32_t i = b - 1; i > 0; --i)
    {
        const int32_t j = random->Next(b);
        const int32_t k = p[i];
        p[i] = p[j];
        p[j] = k;
    }
    // Repeats the start of each table behind its first 256 entries, so that the sum of two indices
    // can be used without masking. At i = 256 and 257 the source is itself a copy, written at i =
    // 0 and 1; the last write lands at 513, the end of the 514 entries.
    for (int32_t i = 0; i < b + 2; ++i)
    {
        p[b + i] = p[i];
        (*noise->g1)[b + i] = (*noise->g1)[i];
        (*noise->g2)[b + i] = (*noise->g2)[i];
        (*noise->g3)[b + i] = (*noise->g3)[i];
    }
}

float At2(const ke::Vector2& q, float rx, float ry)
{
    return rx * q.x + ry * q.y;
}

float At3(const ke::Vector3& q, float rx, float ry, float rz)
{
    return rx * q.x + ry * q.y + rz * q.z;
}
} // namespace

GradientNoise* GradientNoise::New()
{
    GradientNoise* noise = vantor::New<GradientNoise>();
    noise->Construct();
    return noise;
}

GradientNoise* GradientNoise::New(int32_t seed)
{
    GradientNoise* noise = vantor::New<GradientNoise>();
    noise->Construct(seed);
    return noise;
}

void GradientNoise::Construct()
{
    Fill(this, vantor::Random::New());
}

void GradientNoise::Construct(int32_t seed)
{
    Fill(this, vantor::Random::New(seed));
}

float GradientNoise::Noise1(float x)
{
    const Axis ax = Setup(x);
    const float sx = SCurve(ax.r0);
    // At x = 0.5 the offsets are 0.5 and -0.5 and the blend is 0.5, so the result is a quarter of
    // the difference between the two gradients.
    const float u = ax.r0 * (*g1)[(*p)[ax.b0]];
    const float v = ax.r1 * (*g1)[(*p)[ax.b1]];
    return Lerp(sx, u, v);
}

namespace
{
// The permuted indices of the four lattice corners in x and y (p[p[bx] + by]).
struct Corners
{
    int32_t b00;
    int32_t b10;
    int32_t b01;
    int32_t b11;
};

Corners CornersOf(ArrayOf<int32_t>& perm, const Axis& ax, const Axis& ay)
{
    const int32_t i = perm[ax.b0];
    const int32_t j = perm[ax.b1];
    // Each sum is at most 255 + 255 = 510, which stays inside the repeated part of the table.
    return Corners{perm[i + ay.b0], perm[j + ay.b0], perm[i + ay.b1], perm[j + ay.b1]};
}
} // namespace

float GradientNoise::Noise2(float x, float y)
{
    ArrayOf<ke::Vector2>& g = *g2;
    const Axis ax = Setup(x);
    const Axis ay = Setup(y);
    const Corners k = CornersOf(*p, ax, ay);
    const float sx = SCurve(ax.r0);
    const float sy = SCurve(ay.r0);
    const float a = Lerp(sx, At2(g[k.b00], ax.r0, ay.r0), At2(g[k.b10], ax.r1, ay.r0));
    const float b = Lerp(sx, At2(g[k.b01], ax.r0, ay.r1), At2(g[k.b11], ax.r1, ay.r1));
    return Lerp(sy, a, b);
}

float GradientNoise::Noise3(float x, float y, float z)
{
    ArrayOf<ke::Vector3>& g = *g3;
    const Axis ax = Setup(x);
    const Axis ay = Setup(y);
    const Axis az = Setup(z);
    const Corners k = CornersOf(*p, ax, ay);
    const float sx = SCurve(ax.r0);
    const float sy = SCurve(ay.r0);
    const float sz = SCurve(az.r0);
    // The face at bz0 in z, then the one at bz1.
    const auto face = [&](int32_t bz, float rz)
    {
        // The z index is added to the permuted corner directly, without another pass through p;
        // this sum too is at most 510.
        const float a = Lerp(sx, At3(g[k.b00 + bz], ax.r0, ay.r0, rz), At3(g[k.b10 + bz], ax.r1, ay.r0, rz));
        const float b = Lerp(sx, At3(g[k.b01 + bz], ax.r0, ay.r1, rz), At3(g[k.b11 + bz], ax.r1, ay.r1, rz));
        return Lerp(sy, a, b);
    };
    const float c = face(az.b0, az.r0);
    const float d = face(az.b1, az.r1);
    return Lerp(sz, c, d);
}

namespace
{
void GradientNoise_ctor(GradientNoise* self, const Method*)
{
    self->Construct();
}

void GradientNoise_ctor_seed(GradientNoise* self, int32_t seed, const Method*)
{
    self->Construct(seed);
}

float GradientNoise_Noise1(GradientNoise* self, float x, const Method*)
{
    return self->Noise1(x);
}

float GradientNoise_Noise2(GradientNoise* self, float x, float y, const Method*)
{
    return self->Noise2(x, y);
}

float GradientNoise_Noise3(GradientNoise* self, float x, float y, float z, const Method*)
{
    return self->Noise3(x, y, z);
}
} // namespace

VANTOR_CLASS_BEGIN(GradientNoise, "", "GradientNoise", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(p, vantor::kFieldPrivate)
VANTOR_FIELD(g1, vantor::kFieldPrivate)
VANTOR_FIELD(g2, vantor::kFieldPrivate)
VANTOR_FIELD(g3, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GradientNoise_ctor)
VANTOR_METHOD(".ctor", &GradientNoise_ctor_seed)
VANTOR_METHOD("Noise1", &GradientNoise_Noise1)
VANTOR_METHOD("Noise2", &GradientNoise_Noise2)
VANTOR_METHOD("Noise3", &GradientNoise_Noise3)
VANTOR_CLASS_END()
} // namespace game
