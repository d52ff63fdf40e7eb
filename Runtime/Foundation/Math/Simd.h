#pragma once

// The one place that chooses how the vector kernels use the processor's 4-lane float vectors.
// Float4 is a value of four floats with the handful of operations the kernels need; every
// operation is a lane-wise multiply or add in the order written, so the SSE path and the plain
// path give bit-identical results (no fused multiply-add: the build uses -ffp-contract=off).
// A NEON port adds one more branch here; the kernels do not change. Defining KAVRA_SIMD_SCALAR forces
// the plain path (used to check that both paths agree).

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(KAVRA_SIMD_SCALAR)
#define KAVRA_SIMD_SSE 1
#include <xmmintrin.h>
#else
#define KAVRA_SIMD_SSE 0
#endif

namespace simd
{
#if KAVRA_SIMD_SSE

struct Float4
{
    __m128 v;
};

inline Float4 Load4(const float* p)
{
    return {_mm_loadu_ps(p)};
}
inline Float4 Splat(float f)
{
    return {_mm_set1_ps(f)};
}
inline Float4 Mul(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Float4 Add(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline void Store4(float* p, Float4 a)
{
    _mm_storeu_ps(p, a.v);
}
// Exactly three floats (12 bytes), never the fourth lane.
inline void Store3(float* p, Float4 a)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}
template <int Lane> inline Float4 SplatLane(Float4 a)
{
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(Lane, Lane, Lane, Lane))};
}
// The first three lanes of a, b, c and d packed into twelve floats: (a0 a1 a2 b0) (b1 b2 c0 c1)
// (c2 d0 d1 d2). Lane values move unchanged.
inline void Pack3x4(Float4 a, Float4 b, Float4 c, Float4 d, Float4& p0, Float4& p1, Float4& p2)
{
    const __m128 a2b0 = _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(0, 0, 2, 2));
    p0.v = _mm_shuffle_ps(a.v, a2b0, _MM_SHUFFLE(2, 0, 1, 0));
    p1.v = _mm_shuffle_ps(b.v, c.v, _MM_SHUFFLE(1, 0, 2, 1));
    const __m128 c2d0 = _mm_shuffle_ps(c.v, d.v, _MM_SHUFFLE(0, 0, 2, 2));
    p2.v = _mm_shuffle_ps(c2d0, d.v, _MM_SHUFFLE(2, 1, 2, 0));
}
// A store that bypasses the caches (write-combining); p must be 16-byte aligned. StreamFence orders
// such stores before any later store, once after a run of them.
inline void StreamStore4(float* p, Float4 a)
{
    _mm_stream_ps(p, a.v);
}
inline void StreamFence()
{
    _mm_sfence();
}
#else

struct Float4
{
    float v[4];
};

inline Float4 Load4(const float* p)
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline Float4 Splat(float f)
{
    return {{f, f, f, f}};
}
inline Float4 Mul(Float4 a, Float4 b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Float4 Add(Float4 a, Float4 b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
template <int Lane> inline Float4 SplatLane(Float4 a)
{
    return {{a.v[Lane], a.v[Lane], a.v[Lane], a.v[Lane]}};
}
inline void Store4(float* p, Float4 a)
{
    p[0] = a.v[0];
    p[1] = a.v[1];
    p[2] = a.v[2];
    p[3] = a.v[3];
}
inline void Store3(float* p, Float4 a)
{
    p[0] = a.v[0];
    p[1] = a.v[1];
    p[2] = a.v[2];
}
inline void Pack3x4(Float4 a, Float4 b, Float4 c, Float4 d, Float4& p0, Float4& p1, Float4& p2)
{
    p0 = {{a.v[0], a.v[1], a.v[2], b.v[0]}};
    p1 = {{b.v[1], b.v[2], c.v[0], c.v[1]}};
    p2 = {{c.v[2], d.v[0], d.v[1], d.v[2]}};
}
inline void StreamStore4(float* p, Float4 a)
{
    Store4(p, a);
}
inline void StreamFence() {}

#endif

// c0 * x + c1 * y + c2 * z, summed left to right.
inline Float4 Combine3(Float4 c0, Float4 c1, Float4 c2, float x, float y, float z)
{
    return Add(Add(Mul(c0, Splat(x)), Mul(c1, Splat(y))), Mul(c2, Splat(z)));
}

// c0 * x + c1 * y + c2 * z + c3: a column-major matrix applied to the point (x, y, z, 1).
inline Float4 Combine3Plus(Float4 c0, Float4 c1, Float4 c2, Float4 c3, float x, float y, float z)
{
    return Add(Combine3(c0, c1, c2, x, y, z), c3);
}

// c0 * b.x + c1 * b.y + c2 * b.z + c3 * b.w: column-major matrix times a column held in a vector.
inline Float4 Combine4Lanes(Float4 c0, Float4 c1, Float4 c2, Float4 c3, Float4 b)
{
    return Add(Add(Add(Mul(c0, SplatLane<0>(b)), Mul(c1, SplatLane<1>(b))), Mul(c2, SplatLane<2>(b))),
               Mul(c3, SplatLane<3>(b)));
}
} // namespace simd
