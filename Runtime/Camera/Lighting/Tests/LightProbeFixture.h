#pragma once

// A hand-built light-probe mesh for tests and fuzz seeds: one inner tetrahedron (probes 0-3 at the origin
// and the three unit points, coefficients 100 + k, 200 + k, 300 + k and 400 + k) and an outer cell beyond
// each of its faces (cells 1-4 across the faces opposite vertices 0-3). Every outer cell sweeps copies of
// its face's probes along the face's outward normal, so its sweep parameter is the distance from the face
// plane: linear (outerType -2, the quadratic form with no square term) or, for outerType -1, the root of
// t³ + d0 = 0.

#include <utility>

#include "Runtime/Camera/Lighting/LightProbes.h"

namespace lightprobefixture
{
inline LightProbeCoefficients Coefficients(float base)
{
    LightProbeCoefficients c;
    for (int k = 0; k < 27; ++k)
        c.sh[k] = base + float(k);
    return c;
}

inline void Build(LightProbes& probes, int outerType = -2)
{
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    const float bases[4] = {100, 200, 300, 400};
    DynamicArray<Vector3f> positions, rays;
    DynamicArray<LightProbeCoefficients> coefficients;
    DynamicArray<LightProbeTetrahedron> cells;
    for (int i = 0; i < 4; ++i)
    {
        positions.push_back(corners[i]);
        coefficients.push_back(Coefficients(bases[i]));
        rays.push_back(Vector3f(0, 0, 0));
    }
    LightProbeTetrahedron inner;
    for (int i = 0; i < 4; ++i)
    {
        inner.indices[i] = i;
        inner.neighbors[i] = 1 + i;
    }
    // (p - corner 3) to the first three weights.
    const float rows[3][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inner.matrix.Get(r, c) = rows[r][c];
    cells.push_back(inner);
    const Vector3f normals[4] = {Normalize(Vector3f(1, 1, 1)), Vector3f(-1, 0, 0), Vector3f(0, -1, 0),
                                 Vector3f(0, 0, -1)};
    for (int face = 0; face < 4; ++face)
    {
        int vertices[3];
        int v = 0;
        for (int i = 0; i < 4; ++i)
            if (i != face)
                vertices[v++] = i;
        const Vector3f& n = normals[face];
        if (Dot(Cross(corners[vertices[2]] - corners[vertices[0]], corners[vertices[1]] - corners[vertices[0]]), n) < 0)
            std::swap(vertices[1], vertices[2]);
        LightProbeTetrahedron outer;
        for (int k = 0; k < 3; ++k)
        {
            positions.push_back(corners[vertices[k]]);
            coefficients.push_back(Coefficients(bases[vertices[k]]));
            rays.push_back(n);
            outer.indices[k] = int(positions.size() - 1);
        }
        outer.indices[3] = outerType;
        outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = outer.neighbors[3] = 0;
        // d2 = 0, d1 = 1, d0 = -(p - A) . n.
        const Vector3f& a = corners[vertices[0]];
        outer.matrix.Get(1, 3) = 1.0f;
        outer.matrix.Get(2, 0) = -n.x;
        outer.matrix.Get(2, 1) = -n.y;
        outer.matrix.Get(2, 2) = -n.z;
        outer.matrix.Get(2, 3) = Dot(a, n);
        cells.push_back(outer);
    }
    probes.SetData(std::move(positions), std::move(coefficients), std::move(cells), std::move(rays));
}
} // namespace lightprobefixture
