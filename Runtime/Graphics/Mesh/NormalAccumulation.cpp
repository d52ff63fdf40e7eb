#include "Runtime/Graphics/Mesh/NormalAccumulation.h"

#include <cmath>

void AccumulateVertexNormals(ChannelView<Vector3f> positions, const uint32_t* triangles, size_t vertexCount,
                             size_t triangleCount, ChannelView<Vector3f> normals)
{
    for (size_t i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0.0f, 0.0f, 0.0f);

    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t];
        const uint32_t i1 = triangles[3 * t + 1];
        const uint32_t i2 = triangles[3 * t + 2];
        const Vector3f p0 = positions[i0];
        const Vector3f n = Cross(positions[i1] - p0, positions[i2] - p0);
        normals[i0] = normals[i0] + n;
        normals[i1] = normals[i1] + n;
        normals[i2] = normals[i2] + n;
    }

    for (size_t i = 0; i < vertexCount; ++i)
    {
        Vector3f& n = normals[i];
        const float sum = n.x * n.x + n.y * n.y + n.z * n.z;
        if (sum != 0.0f)
            n = n * (1.0f / std::sqrt(sum));
    }
}
