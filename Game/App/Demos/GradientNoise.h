#pragma once

// Gradient noise over 1, 2 and 3 dimensions (the classic lattice noise with a 256-entry permutation and
// random unit gradients, offset 4096 so that moderate negative inputs stay on the positive lattice). The
// tables are drawn from a System.Random seeded from the clock, or from a given seed. Results lie in about
// [-1, 1]; each function is 0 at the lattice points.
//
// Inputs far off the lattice (|x| beyond 2^31, where the lattice index no longer fits in 32 bits) take a
// saturated index and, being whole floats, a fraction of 0: the result is 0. NaN takes index 0 and gives
// NaN.

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace game
{
struct GradientNoise : vantor::Object
{
    VANTOR_DECLARE_CLASS(GradientNoise);

    static constexpr int32_t kTableSize = 256;
    static constexpr int32_t kTableMask = 255;
    static constexpr int32_t kEntries = kTableSize * 2 + 2;
    static constexpr float kOffset = 4096.0f;

    vantor::Ref<vantor::ArrayOf<int32_t>> p;
    vantor::Ref<vantor::ArrayOf<float>> g1;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector2>> g2;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> g3;

    static GradientNoise* New();
    static GradientNoise* New(int32_t seed);
    void Construct();
    void Construct(int32_t seed);

    float Noise1(float x);
    float Noise2(float x, float y);
    float Noise3(float x, float y, float z);
};
} // namespace game
