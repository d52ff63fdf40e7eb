/*
 * Turns a caller's triangle mesh into a self-contained byte stream, and such a stream back into a
 * mesh object kept in the SDK's list. Cooking checks and copies the whole description before its
 * first write, so a refused mesh leaves the stream untouched. Loading reads the fields in the
 * order cooking stores them, so the two must change together. A mesh released while references to
 * it remain leaves the list at once but is deleted only when the last reference drops.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/KitBullet.h"

// Cloth meshes are cooked into the kit's own format (see Cloth.h); CreateClothMesh reads it back with
// every field checked, so a cloth mesh from outside bytes is either valid or refused.

namespace PhysicsKit
{
namespace
{
constexpr uint32_t kClothMagic = 0x314d434b; // "KCM1"

void CookError(const std::string& message)
{
    ReportCookingError("CookClothMesh", message);
}

uint32_t ClothIndexAt(const ClothMeshDesc& desc, uint32_t triangle, int corner)
{
    return ReadDescriptionIndex(desc.triangles, desc.triangleStrideBytes,
                                (desc.flags & kClothMesh16BitIndices) != 0, triangle, corner);
}
} // namespace

bool ClothMeshDesc::IsValid() const
{
    const uint32_t indexSize = (flags & kClothMesh16BitIndices) != 0 ? 2 : 4;
    // Features the cooked format has no field for (masses, vertex flags, welding, hierarchy
    // levels) are refused, not silently dropped. A triangle needs 3 x 2 = 6 bytes of stride with
    // 16-bit indices and 12 with 32-bit ones. The upper vertex limit is left to CookClothMesh,
    // which reports it with its own message.
    return numVertices >= 3 && numTriangles >= 1 && numTriangles <= kMaximumMeshTriangles &&
           pointStrideBytes >= 12 && triangleStrideBytes >= 3 * indexSize && points != nullptr &&
           triangles != nullptr && (flags & ~uint32_t(kClothMesh16BitIndices | kClothMeshTearable)) == 0 &&
           vertexMasses == nullptr && vertexFlags == nullptr && weldingDistance == 0.0f &&
           numHierarchyLevels == 0;
}

bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    if (!desc.IsValid())
    {
        CookError("invalid description (counts, strides, pointers, flags or unsupported fields)");
        return false;
    }
    if (desc.numVertices > kMaximumMeshVertices)
    {
        CookError("more than 65535 vertices");
        return false;
    }
    std::vector<float> points(size_t(desc.numVertices) * 3);
    for (uint32_t v = 0; v < desc.numVertices; ++v)
    {
        float* p = &points[size_t(v) * 3];
        // Copied bytewise because a caller's stride may leave the floats unaligned; whatever
        // follows the first 12 bytes of a point is skipped.
        std::memcpy(p, static_cast<const uint8_t*>(desc.points) + size_t(v) * desc.pointStrideBytes, 12);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        {
            CookError("point " + std::to_string(v) + " is not finite");
            return false;
        }
    }
    std::vector<uint16_t> indices(size_t(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t index = ClothIndexAt(desc, t, c);
            // Must come before the narrowing below: an index of 65536 would wrap to 0 and pass for
            // a valid vertex.
            if (index >= desc.numVertices)
            {
                CookError("triangle " + std::to_string(t) + " has an index beyond the points");
                return false;
            }
            indices[size_t(t) * 3 + size_t(c)] = uint16_t(index);
        }
    // Only the tearable flag is stored. The 16-bit flag describes the caller's index array, while
    // the stream holds 16-bit indices in either case; CreateClothMesh sets that flag again itself.
    stream.StoreDword(kClothMagic).StoreDword(kCookedClothMeshVersion).StoreDword(desc.flags & kClothMeshTearable);
    stream.StoreDword(desc.numVertices).StoreDword(desc.numTriangles);
    for (float value : points)
        stream.StoreFloat(value);
    for (uint16_t index : indices)
        stream.StoreWord(index);
    stream.StoreDword(kCookedEndMark);
    return true;
}

ClothMesh* Sdk::CreateClothMesh(const Stream& stream)
{
    auto fail = [this](const std::string& message) -> ClothMesh* {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateClothMesh: " + message);
        return nullptr;
    };
    if (IsRecording())
        Record("Sdk.CreateClothMesh()");
    if (stream.ReadDword() != kClothMagic)
        return fail("not a cooked cloth mesh");
    if (stream.ReadDword() != kCookedClothMeshVersion)
        return fail("unknown version");
    const uint32_t flags = stream.ReadDword();
    const uint32_t vertices = stream.ReadDword();
    const uint32_t triangles = stream.ReadDword();
    if ((flags & ~uint32_t(kClothMeshTearable)) != 0)
        return fail("unknown flags");
    if (vertices < 3 || vertices > kMaximumMeshVertices || triangles < 1 || triangles > kMaximumMeshTriangles)
        return fail("vertex or triangle count out of range");
    // Owned here until the end mark has been checked, so each failing return below frees the
    // half-read mesh.
    std::unique_ptr<ClothMesh> mesh(new ClothMesh());
    mesh->m_Flags = flags | kClothMesh16BitIndices;
    if (!ReadCookedPoints(stream, vertices, std::numeric_limits<float>::infinity(), mesh->m_Points))
        return fail("a point is not finite");
    if (!ReadCookedIndices(stream, triangles, vertices, mesh->m_Indices))
        return fail("an index is beyond the points");
    // A cut stream reads zeros: the end mark catches it.
    if (stream.ReadDword() != kCookedEndMark)
        return fail("the stream is cut short or corrupt");
    m_ClothMeshes.push_back(mesh.get());
    return mesh.release();
}

void Sdk::ReleaseClothMesh(ClothMesh& mesh)
{
    auto found = std::find(m_ClothMeshes.begin(), m_ClothMeshes.end(), &mesh);
    if (found == m_ClothMeshes.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseClothMesh: the cloth mesh is not of this SDK");
        return;
    }
    if (IsRecording())
        Record("Sdk.ReleaseClothMesh()");
    // Leaves the list even when cloths still use it: from here HasClothMesh is false for it, and a
    // second release is reported as an error instead of deleting twice.
    m_ClothMeshes.erase(found);
    if (mesh.m_References > 0)
    {
        mesh.m_Released = true; // goes with its last cloth
        return;
    }
    delete &mesh;
}

// Deletes the mesh only when the count is 0 and its release was already asked for. With two
// references on a released mesh, the first drop leaves 1 and the second deletes it, so the caller
// must not touch the mesh afterwards. An unreleased mesh stays listed at 0, ready for further
// cloths.
void Sdk::DropClothMeshReference(ClothMesh& mesh)
{
    if (mesh.m_References > 0)
        --mesh.m_References;
    if (mesh.m_References == 0 && mesh.m_Released)
        delete &mesh;
}
} // namespace PhysicsKit

namespace PhysicsKit
{
bool Sdk::HasClothMesh(const ClothMesh* mesh) const
{
    return std::find(m_ClothMeshes.begin(), m_ClothMeshes.end(), mesh) != m_ClothMeshes.end();
}
} // namespace PhysicsKit
