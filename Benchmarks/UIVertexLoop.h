#pragma once

// The canvas benchmarks' limit: a plain loop that carries UI vertices through a matrix into a vertex
// array of the same layout (positions as points, normals as directions, the rest copied).

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Text/TextLayout.h"

// Writes count vertices at out and returns the slot after them.
inline UIVertex* TransformUIVertices(const Matrix4x4f& matrix, const UIVertex* in, int count, UIVertex* out)
{
    for (int i = 0; i < count; ++i)
    {
        const UIVertex& v = in[i];
        out->position = matrix.MultiplyPoint3(v.position);
        out->normal = matrix.MultiplyVector3(v.normal);
        out->color = v.color;
        out->uv0 = v.uv0;
        out->uv1 = v.uv1;
        out->tangent = v.tangent;
        ++out;
    }
    return out;
}
