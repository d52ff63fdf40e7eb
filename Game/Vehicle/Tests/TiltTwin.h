#pragma once

// A plain single-precision twin of the tilt input's gyroscope path and the steering curve, without the
// managed runtime: the quaternion and vector maths, the flat-tangent curves and the shortest-way angle
// interpolation written out. The tilt tests hold the behaviour to it; the benchmark runs it as the peer.
// Yaw wrapping is left out: the twin is used where the yaw stays within 0..360.

#include <cmath>

namespace tilttwin
{
// The plain twin: the same maths in single precision without the managed runtime.
inline float Clamp(float scale)
{
    return scale < 0.1f ? 0.1f : (scale > 4.0f ? 4.0f : scale);
}
struct Q
{
    float x, y, z, w;
};
struct V
{
    float x, y, z;
};

inline Q Mul(Q a, Q b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline V Cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V Normalised(V v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 1e-5f ? V{v.x / l, v.y / l, v.z / l} : V{0, 0, 0};
}
inline float Angle(V a, V b)
{
    float c = Dot(Normalised(a), Normalised(b));
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c) * 57.29578f;
}
inline V Rotate(Q q, V v)
{
    const V u{q.x, q.y, q.z};
    const V t = Cross(u, v);
    const V t2{2 * t.x, 2 * t.y, 2 * t.z};
    const V c = Cross(u, t2);
    return {v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z};
}
inline Q AngleAxis(float degrees, V axis)
{
    const V n = Normalised(axis);
    const float h = degrees * 0.017453292f * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}
// The engine's spherical interpolation: the shorter arc; close rotations (cosine 0.95 or more) blend
// linearly and normalise.
inline Q Slerp(Q a, Q b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0)
    {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    if (d < 0.95f)
    {
        const float th = std::acos(d);
        const float wa = std::sin((1 - t) * th);
        const float wb = std::sin(t * th);
        const float s = std::sin(th);
        return {(a.x * wa + b.x * wb) / s, (a.y * wa + b.y * wb) / s, (a.z * wa + b.z * wb) / s,
                (a.w * wa + b.w * wb) / s};
    }
    const Q m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float l = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w);
    return {m.x / l, m.y / l, m.z / l, m.w / l};
}
inline float LerpAngle(float a, float b, float t)
{
    float d = b - a;
    d = d - std::floor(d / 360.0f) * 360.0f;
    if (d > 180.0f)
        d -= 360.0f;
    return a + d * t;
}
// A curve of keys with flat tangents, clamped outside.
template <int N> inline float Flat(const float (&times)[N], const float (&values)[N], float t)
{
    if (t <= times[0])
        return values[0];
    for (int i = 1; i < N; ++i)
        if (t <= times[i])
        {
            const float s = (t - times[i - 1]) / (times[i] - times[i - 1]);
            return values[i - 1] + (values[i] - values[i - 1]) * (s * s * (3.0f - 2.0f * s));
        }
    return values[N - 1];
}

struct Twin
{
    Q rotation{0, 0, 0, 1};
    float yaw = 0, pitch = 0, roll = 0, yawOffset = 0, pitchOffset = 30;
    float smoothingTime = 0.1f, yawRateScale = 2.0f, pitchRateScale = 1.5f, range = 30.0f;

    // One update from the sensor readings; the steering value of the published roll.
    float Update(float dt, const float (&attitude)[4], const float (&gravity)[3], const float (&rate)[3])
    {
        const float t = smoothingTime > dt ? dt / smoothingTime : 1.0f;
        const Q a{attitude[0], attitude[1], attitude[2], attitude[3]};
        const Q remapped = Mul(Mul(Q{0.5f, 0.5f, -0.5f, 0.5f}, a), Q{0, 0, 1, 0});
        const V g{gravity[0], gravity[1], gravity[2]};
        const V f0{0, 0, 1};
        const V up{0, 1, 0};
        const float d = Angle(g, f0) - 90.0f;
        const V b = Cross(f0, Cross(g, f0));
        const V down{0, -1, 0};
        const float rawRoll = Angle(b, down) * (Cross(b, down).z >= 0 ? 1.0f : -1.0f);
        const float fade = Flat({-90.0f, -80.0f, 80.0f, 90.0f}, {0.0f, 1.0f, 1.0f, 0.0f}, d);
        const float r = fade * rawRoll;
        const float rr = r * 0.017453292f;
        const float yawRate = -std::sin(rr) * rate[0] - std::cos(rr) * rate[1];
        const float pitchRate = std::cos(rr) * rate[0] - std::sin(rr) * rate[1];
        yawOffset += yawRate * (Clamp(yawRateScale) - 1.0f);
        const float k = pitchRate * (Clamp(pitchRateScale) - 1.0f);
        if (-70.0f < d && d < 70.0f)
            pitchOffset += k;
        if (d <= -70.0f)
            pitchOffset -= std::fabs(k);
        if (d >= 70.0f)
            pitchOffset += std::fabs(k);
        pitchOffset = pitchOffset < -70.0f ? -70.0f : (pitchOffset > 70.0f ? 70.0f : pitchOffset);
        const float correction = Flat({-90.0f, pitchOffset, 90.0f}, {0.0f, -pitchOffset, 0.0f}, d);
        const V axis = Cross(up, Rotate(remapped, f0));
        const Q target = Mul(Mul(AngleAxis(yawOffset, up), AngleAxis(correction, axis)), remapped);
        rotation = Slerp(rotation, target, t);
        const V f = Rotate(rotation, f0);
        const V h = Cross(up, Cross(f, up));
        const float targetYaw = Angle(f0, h) * (f.x >= 0 ? 1.0f : -1.0f);
        yaw = LerpAngle(yaw, targetYaw, Flat({-90.0f, -85.0f, 85.0f, 90.0f}, {0.0f, t, t, 0.0f}, pitch));
        pitch = LerpAngle(pitch, d + correction, t);
        roll = LerpAngle(roll, r, t);
        return Flat({-180.0f, -90.0f, -range, 0.0f, range, 90.0f, 180.0f},
                    {0.0f, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f}, -roll);
    }
};
} // namespace tilttwin
