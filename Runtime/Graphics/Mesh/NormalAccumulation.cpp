/*
 * Computes vertex normals in three passes: clear the output, add up face normals per triangle,
 * then scale each sum to unit length. The output is zeroed before any position is read, so the two
 * views must not share memory.
 */
#include "Runtime/Graphics/Mesh/NormalAccumulation.h"

#include <cmath>

void AccumulateVertexNormals(ChannelView<Vector3f> positions, const uint32_t* triangles, size_t vertexCount,
                             size_t triangleCount, ChannelView<Vector3f> normals)
{
    for (size_t i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0.0f, 0.0f, 0.0f);

    // Components are read and written one float at a time: copying whole 12-byte vectors through
    // memory stalls on store forwarding.
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t];
        const uint32_t i1 = triangles[3 * t + 1];
        const uint32_t i2 = triangles[3 * t + 2];
        // Tested before any position is read, and one bad index skips the whole triangle.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f& p0 = positions[i0];
        const Vector3f& p1 = positions[i1];
        const Vector3f& p2 = positions[i2];
        // Winding decides the side: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1), and
        // swapping the last two points gives (0,0,-1).
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        const float nx = ay * bz - az * by;
        const float ny = az * bx - ax * bz;
        const float nz = ax * by - ay * bx;
        for (const uint32_t index : {i0, i1, i2})
        {
            Vector3f& n = normals[index];
            n.x += nx;
            n.y += ny;
            n.z += nz;
        }
    }

    for (size_t i = 0; i < vertexCount; ++i)
    {
        Vector3f& n = normals[i];
        const float sum = n.x * n.x + n.y * n.y + n.z * n.z;
        if (sum != 0.0f)
            n = n * (1.0f / std::sqrt(sum));
    }
}
