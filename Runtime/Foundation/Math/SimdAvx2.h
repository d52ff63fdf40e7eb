#pragma once

// The one place that chooses how kernels use 8-lane float vectors (AVX2 on x86-64). The build stays on the
// baseline instruction set: every function that uses Float8 carries KAVRA_AVX2_TARGET and runs only after
// ProcessorHasAvx2() said yes, so a processor without AVX2 never meets one of its instructions. As with
// Float4, every operation is a lane-wise multiply or add in the order written (no fused multiply-add),
// so 8-lane, 4-lane and plain kernels that add in the same order give bit-identical results.
// KAVRA_SIMD_AVX2 is 0 where the compiler or processor family has no such form.

#include "Runtime/Foundation/Math/Simd.h"

#if KAVRA_SIMD_SSE && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVRA_SIMD_AVX2 1
#define KAVRA_AVX2_TARGET __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define KAVRA_SIMD_AVX2 0
#endif

namespace simd
{
#if KAVRA_SIMD_AVX2

// True when the processor (and the system, which must save the wide registers) runs AVX2 code.
inline bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

struct Float8
{
    __m256 v;
};

KAVRA_AVX2_TARGET inline Float8 Load8(const float* p)
{
    return {_mm256_loadu_ps(p)};
}
// p[0] in all eight lanes (one float read).
KAVRA_AVX2_TARGET inline Float8 Splat8(const float* p)
{
    return {_mm256_broadcast_ss(p)};
}
// (p[0] x 4 | p[1] x 4): two floats read, the first in the low four lanes, the second in the high four.
KAVRA_AVX2_TARGET inline Float8 SplatPair(const float* p)
{
    const __m256 pairs = _mm256_castpd_ps(_mm256_broadcast_sd(reinterpret_cast<const double*>(p)));
    return {_mm256_permutevar_ps(pairs, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1))};
}
KAVRA_AVX2_TARGET inline Float8 Mul(Float8 a, Float8 b)
{
    return {_mm256_mul_ps(a.v, b.v)};
}
KAVRA_AVX2_TARGET inline Float8 Add(Float8 a, Float8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}
// Four floats from p in the low lanes, four from q in the high lanes.
KAVRA_AVX2_TARGET inline Float8 Load4Pair(const float* p, const float* q)
{
    return {_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(q), 1)};
}
// Lane L of each half in all four lanes of that half.
template <int Lane> KAVRA_AVX2_TARGET inline Float8 SplatLaneOfHalves(Float8 a)
{
    return {_mm256_permute_ps(a.v, _MM_SHUFFLE(Lane, Lane, Lane, Lane))};
}
// (low half of a | low half of b) and (high half of a | high half of b).
KAVRA_AVX2_TARGET inline Float8 LowHalves(Float8 a, Float8 b)
{
    return {_mm256_permute2f128_ps(a.v, b.v, 0x20)};
}
KAVRA_AVX2_TARGET inline Float8 HighHalves(Float8 a, Float8 b)
{
    return {_mm256_permute2f128_ps(a.v, b.v, 0x31)};
}
// Lanes 0-2 of each half of a, lane 3 of each half of b.
KAVRA_AVX2_TARGET inline Float8 WithLane3OfHalves(Float8 a, Float8 b)
{
    return {_mm256_blend_ps(a.v, b.v, 0x88)};
}
KAVRA_AVX2_TARGET inline Float4 Low4(Float8 a)
{
    return {_mm256_castps256_ps128(a.v)};
}
KAVRA_AVX2_TARGET inline Float4 High4(Float8 a)
{
    return {_mm256_extractf128_ps(a.v, 1)};
}
// 4-lane operations inside 8-lane kernels (the same arithmetic as Simd.h's, in the wide encoding).
KAVRA_AVX2_TARGET inline Float4 Splat4(const float* p)
{
    return {_mm_broadcast_ss(p)};
}
KAVRA_AVX2_TARGET inline Float4 Mul4(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
KAVRA_AVX2_TARGET inline Float4 Add4(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
// Lanes 0-2 of a, lane 3 of b.
KAVRA_AVX2_TARGET inline Float4 WithLane3Of(Float4 a, Float4 b)
{
    return {_mm_blend_ps(a.v, b.v, 8)};
}
KAVRA_AVX2_TARGET inline Float4 LoadUnaligned4(const float* p)
{
    return {_mm_loadu_ps(p)};
}
KAVRA_AVX2_TARGET inline void StoreUnaligned4(float* p, Float4 a)
{
    _mm_storeu_ps(p, a.v);
}
// Exactly three floats (12 bytes), never the fourth lane.
KAVRA_AVX2_TARGET inline void StoreExact3(float* p, Float4 a)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}

#else

inline bool ProcessorHasAvx2()
{
    return false;
}

#endif
} // namespace simd
