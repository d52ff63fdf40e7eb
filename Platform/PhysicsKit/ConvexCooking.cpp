/*
 * Builds a triangulated hull from a point cloud and stores it, and loads a stored hull into a mesh
 * that the Sdk keeps in its list until release. Cooking checks and packs the points, runs the hull
 * computer, fans the faces and settles the winding before the first write. Loading reads the same
 * values in the same order, so a change of layout has to be made on both sides. Both directions
 * end with HullVolume and IsSolid, which hold a stored hull to the same measure as a cooked one.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <LinearMath/btConvexHullComputer.h>

#include "Platform/PhysicsKit/KitBullet.h"

// Convex cooking: the hull of the description's points (Bullet's btConvexHullComputer), its faces fanned
// into triangles, written in the kit's own format (see PhysicsKit.h). CreateConvexMesh reads it back with
// every field checked and the volume recomputed, so outside bytes give a valid hull or nothing.

namespace PhysicsKit
{
namespace
{
constexpr uint32_t kMagic = 0x3156434b; // "KCV1"
constexpr uint32_t kMaximumConvexPoints = 65535;

void CookError(const std::string& message)
{
    ReportCookingError("CookConvexMesh", message);
}

// The hull's volume (the triangles wind outward) and whether it is large enough against its size to be a
// solid: points that span no volume give about 0 from rounding alone.
double HullVolume(const std::vector<float>& points, const std::vector<uint16_t>& indices, double& extent)
{
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i < points.size(); ++i)
    {
        low[i % 3] = std::min(low[i % 3], double(points[i]));
        high[i % 3] = std::max(high[i % 3], double(points[i]));
    }
    // With no points the differences are negative and the 0.0 wins, so the extent is 0 and IsSolid
    // refuses the hull.
    extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 0.0});
    double volume = 0.0;
    // Sums six times the signed volume of the tetrahedron between each triangle and the low
    // corner. The indices are used unchecked, so they must be below the point count. For the
    // corners (0,0,0), (1,0,0), (0,1,0), (0,0,1) just the slanted face counts: its product is 1,
    // and the result 1/6.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const float* a = &points[size_t(indices[t]) * 3];
        const float* b = &points[size_t(indices[t + 1]) * 3];
        const float* c = &points[size_t(indices[t + 2]) * 3];
        // Relative to the bounds' low corner: far from the origin the products keep their precision.
        const double ax = a[0] - low[0], ay = a[1] - low[1], az = a[2] - low[2];
        const double bx = b[0] - low[0], by = b[1] - low[1], bz = b[2] - low[2];
        const double cx = c[0] - low[0], cy = c[1] - low[1], cz = c[2] - low[2];
        volume += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return volume / 6.0;
}

bool IsSolid(double volume, double extent)
{
    // The threshold grows with the cube of the extent, so the test does not depend on scale:
    // extent 2 needs more than 8e-6. A negative volume fails too, so the winding must be settled
    // before the call.
    return std::isfinite(volume) && extent > 0.0 && volume > 1e-6 * extent * extent * extent;
}
} // namespace

bool ConvexMeshDesc::IsValid() const
{
    return numVertices >= 4 && numVertices <= kMaximumConvexPoints && pointStrideBytes >= 12 &&
           points != nullptr &&
           (flags & ~uint32_t(kConvexFlipNormals | kConvex16BitIndices | kConvexComputeConvex |
                              kConvexInflateConvex)) == 0;
}

bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream)
{
    if (!desc.IsValid())
    {
        CookError("invalid description (at least 4 points, strides, pointers or flags)");
        return false;
    }
    std::vector<float> input(size_t(desc.numVertices) * 3);
    for (uint32_t v = 0; v < desc.numVertices; ++v)
    {
        // Copied as bytes because a caller's stride may leave the floats unaligned.
        std::memcpy(&input[size_t(v) * 3], static_cast<const uint8_t*>(desc.points) + size_t(v) * desc.pointStrideBytes,
                    12);
        for (int axis = 0; axis < 3; ++axis)
            if (!IsFinite(input[size_t(v) * 3 + size_t(axis)]) ||
                std::fabs(input[size_t(v) * 3 + size_t(axis)]) > kMaximumCoordinate)
            {
                CookError("point " + std::to_string(v) + " is not finite or out of range");
                return false;
            }
    }
    btConvexHullComputer hull;
    hull.compute(input.data(), 12, int(desc.numVertices), 0.0f, 0.0f);
    const int vertexCount = hull.vertices.size();
    if (vertexCount < 4 || hull.faces.size() < 4)
    {
        CookError("the points span no volume");
        return false;
    }
    if (uint32_t(vertexCount) > kMaximumConvexVertices)
    {
        CookError("the hull has more than 256 vertices");
        return false;
    }
    std::vector<float> points(size_t(vertexCount) * 3);
    for (int v = 0; v < vertexCount; ++v)
        for (int axis = 0; axis < 3; ++axis)
            points[size_t(v) * 3 + size_t(axis)] = hull.vertices[v][axis];
    // Each face as a fan of triangles, counter-clockwise seen from outside (the hull computer's order).
    std::vector<uint16_t> indices;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // A face is stored as the number of one of its edges; following getNextEdgeOfFace leads
        // round the face and back to that edge. Corner a stays fixed while b and c move on, so a
        // face 0, 1, 2, 3 gives (0,1,2) and (0,2,3).
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        edge = edge->getNextEdgeOfFace();
        while (edge != first)
        {
            const int c = edge->getSourceVertex();
            indices.push_back(uint16_t(a));
            indices.push_back(uint16_t(b));
            indices.push_back(uint16_t(c));
            b = c;
            edge = edge->getNextEdgeOfFace();
        }
    }
    double extent = 0.0;
    double volume = HullVolume(points, indices, extent);
    if (volume < 0.0)
    {
        // The other winding: turn every triangle.
        for (size_t t = 0; t < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
        // Swapping two corners negates each product, so the sign changes without a second
        // HullVolume call.
        volume = -volume;
    }
    // The last check before writing, so a refused description leaves nothing in the stream. Nearly
    // flat hulls that got past the vertex and face counts end here.
    if (!IsSolid(volume, extent))
    {
        CookError("the points span no volume");
        return false;
    }
    stream.StoreDword(kMagic).StoreDword(kCookedConvexVersion);
    stream.StoreDword(uint32_t(vertexCount)).StoreDword(uint32_t(indices.size() / 3));
    for (float value : points)
        stream.StoreFloat(value);
    for (uint16_t index : indices)
        stream.StoreWord(index);
    stream.StoreDword(kCookedEndMark);
    return true;
}

ConvexMesh* Sdk::CreateConvexMesh(const Stream& stream)
{
    auto fail = [this](const std::string& message) -> ConvexMesh* {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateConvexMesh: " + message);
        return nullptr;
    };
    if (stream.ReadDword() != kMagic)
        return fail("not a cooked convex mesh");
    if (stream.ReadDword() != kCookedConvexVersion)
        return fail("unknown version");
    const uint32_t vertices = stream.ReadDword();
    const uint32_t triangles = stream.ReadDword();
    // Tested before the counts size any array. A closed triangulated hull of V vertices has at
    // most 2V - 4 triangles, so a cube's 8 vertices and 12 triangles pass against the limit of 16.
    if (vertices < 4 || vertices > kMaximumConvexVertices || triangles < 4 || triangles > 2 * vertices)
        return fail("vertex or triangle count out of range");
    std::unique_ptr<ConvexMesh> mesh(new ConvexMesh());
    if (!ReadCookedPoints(stream, vertices, kMaximumCoordinate, mesh->m_Points))
        return fail("a point is not finite or out of range");
    if (!ReadCookedIndices(stream, triangles, vertices, mesh->m_Indices))
        return fail("an index is beyond the points");
    // A cut stream reads zeros: the end mark catches it.
    if (stream.ReadDword() != kCookedEndMark)
        return fail("the stream is cut short or corrupt");
    double extent = 0.0;
    // Needs the index check above, as HullVolume looks points up unchecked. The winding is not
    // repaired here: an inward-wound hull has a negative volume and is refused.
    const double volume = HullVolume(mesh->m_Points, mesh->m_Indices, extent);
    if (!IsSolid(volume, extent))
        return fail("the hull encloses no volume");
    mesh->m_Volume = float(volume);
    // The list gets the pointer while the unique_ptr still owns the mesh, so a throwing push_back
    // does not leak it.
    m_ConvexMeshes.push_back(mesh.get());
    return mesh.release();
}

void Sdk::ReleaseConvexMesh(ConvexMesh& mesh)
{
    auto found = std::find(m_ConvexMeshes.begin(), m_ConvexMeshes.end(), &mesh);
    if (found == m_ConvexMeshes.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseConvexMesh: the mesh is not of this SDK");
        return;
    }
    if (mesh.GetReferenceCount() > 0)
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseConvexMesh: the mesh is still used by shapes");
        return;
    }
    m_ConvexMeshes.erase(found);
    delete &mesh;
}
} // namespace PhysicsKit
