/*
 * Expands a polyline into pairs of camera-space vertices in a single pass, carrying each
 * transformed point and the last segment direction from one step to the next. The vertex colour
 * comes either from the fixed-point table lookup or from a float blend of the two end colours.
 * Bounds grow from the untransformed input points, so they stay in the space of the input and not
 * the camera's.
 */
#include "Runtime/Graphics/LineStrip.h"

#include <cmath>

#include "Runtime/Foundation/Math/ColorRGBAf.h"

namespace
{
bool IsFinitePoint(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline void Widen(MinMaxBox* box, const Vector3f& p)
{
    // A NaN or infinite point never reaches the bounds: culling would lose the whole renderer.
    if (box != nullptr && IsFinitePoint(p))
        box->Encapsulate(p);
}
} // namespace

ColorRGBA32 LerpColorTable(const ColorRGBA32* table, int position)
{
    if (position < 0)
        position = 0;
    // Holding the index at 3 keeps the read of index + 1 within the five entries.
    int index = position >> 16;
    if (index > 3)
        index = 3;
    const uint32_t a = table[index].GetPacked();
    const uint32_t b = table[index + 1].GetPacked();
    const uint32_t f = uint32_t(position >> 8) & 255u;
    // Unsigned wrap-around keeps each pair exact: the borrow of a falling channel lands in the masked bits.
    const uint32_t redBlue = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
    // Green and alpha are shifted down before the subtraction, so multiplying by f puts the result
    // back in their own bytes and no final shift is needed.
    const uint32_t greenAlpha =
        ((a & 0xFF00FF00u) + f * (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu))) & 0xFF00FF00u;
    return ColorRGBA32::FromPacked(redBlue | greenAlpha);
}

void BuildLineStrip(const LineStripParameters& parameters, const Vector3f* points, int count)
{
    if (count <= 0)
        return;
    const Matrix4x4f& m = parameters.cameraMatrix;
    LineStripVertex* out = parameters.vertexOutput;
    const float startR = parameters.startColor.r / 255.0f, endR = parameters.endColor.r / 255.0f;
    const float startG = parameters.startColor.g / 255.0f, endG = parameters.endColor.g / 255.0f;
    const float startB = parameters.startColor.b / 255.0f, endB = parameters.endColor.b / 255.0f;
    const float startA = parameters.startColor.a / 255.0f, endA = parameters.endColor.a / 255.0f;
    const float divisor = count > 1 ? float(count - 1) : 1.0f;

    Vector3f current = m.MultiplyPoint3(points[0]);
    // Stays zero for a single point, which makes its side vector zero too.
    Vector3f direction(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        // Each point is transformed once: the next one is kept for the following step.
        const Vector3f q = current;
        if (i + 1 < count)
        {
            current = m.MultiplyPoint3(points[i + 1]);
            direction = q - current;
        }
        const float t = float(i) / divisor;
        const float halfWidth = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        // The camera is the origin here, so the cross product is perpendicular to both the view
        // ray and the segment. With q = (0, 0, -5) and the next point at (1, 0, -5), direction is
        // (-1, 0, 0) and the side is (0, 5), normalised to (0, 1).
        float sx = q.y * direction.z - q.z * direction.y;
        float sy = q.z * direction.x - q.x * direction.z;
        const float lengthSquared = sx * sx + sy * sy;
        // A segment pointing straight along the view ray also gives zero here; the test prevents a
        // division by zero.
        if (lengthSquared > 0.0f)
        {
            const float inverseLength = 1.0f / std::sqrt(lengthSquared);
            sx = sx * inverseLength * halfWidth;
            sy = sy * inverseLength * halfWidth;
        }
        else
        {
            // Coincident neighbours (or a single point): both vertices sit on the point.
            sx = sy = 0.0f;
        }
        uint32_t color;
        // 262143 is 4 × 65536 - 1, so t = 1 gives entry 3 with fraction 255, just short of the
        // last colour.
        if (parameters.colorTable != nullptr)
            color = LerpColorTable(parameters.colorTable, int(t * 262143.0f)).GetPacked();
        else
            color = ColorRGBAf((1.0f - t) * startR + t * endR, (1.0f - t) * startG + t * endG,
                               (1.0f - t) * startB + t * endB, (1.0f - t) * startA + t * endA)
                        .ToColorRGBA32()
                        .GetPacked();
        out[0] = {Vector3f(q.x - sx, q.y - sy, q.z), color, t, 1.0f};
        out[1] = {Vector3f(q.x + sx, q.y + sy, q.z), color, t, 0.0f};
        out += 2;
        Widen(parameters.boundsOutput, points[i]);
    }
    Widen(parameters.boundsOutput, points[count - 1]);
}
