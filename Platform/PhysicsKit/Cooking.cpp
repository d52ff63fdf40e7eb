/*
 * Packs an indexed triangle list into distinct points, 16-bit indices and a byte of edge flags per
 * triangle, and turns the stored form into a mesh with a Bullet BVH shape. The two halves must
 * agree on the order of the values in the stream. Bullet reads the points and indices in place,
 * which ties the shape to the mesh's unchanged arrays. The reporting and cooked-array helpers at
 * the end also serve the convex cooking.
 */
#include <algorithm>
#include <memory>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include "Platform/PhysicsKit/KitBullet.h"

// Cooking writes the kit's own mesh format (see PhysicsKit.h); CreateTriangleMesh reads it back with
// every field checked, so a mesh from outside bytes is either valid or refused. Measured on Bullet 3.24:
// a mesh with no triangles crashes it (SIGSEGV) and a NaN vertex silently gives wrong bounds, so both
// fail here already.

namespace PhysicsKit
{
namespace
{
constexpr uint32_t kMagic = 0x314d544b; // "KTM1"

void CookError(const std::string& message)
{
    ReportCookingError("CookTriangleMesh", message);
}

uint32_t IndexAt(const TriangleMeshDesc& desc, uint32_t triangle, int corner)
{
    return ReadDescriptionIndex(desc.triangles, desc.triangleStrideBytes, (desc.flags & kMesh16BitIndices) != 0,
                                triangle, corner);
}

// Bit e set: edge e (corners e, e+1) is shared with another triangle.
std::vector<uint8_t> EdgeFlags(const std::vector<uint16_t>& indices)
{
    std::map<std::pair<uint16_t, uint16_t>, int> uses;
    const size_t triangles = indices.size() / 3;
    // The smaller point number goes first, so neighbours that run along an edge in opposite
    // directions share one key.
    auto key = [&](size_t t, int e) {
        const uint16_t a = indices[t * 3 + size_t(e)], b = indices[t * 3 + size_t((e + 1) % 3)];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (size_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e)
            ++uses[key(t, e)];
    std::vector<uint8_t> flags(triangles, 0);
    // A second pass, since the use counts are complete only after all triangles are counted. For
    // (0,1,2) and (2,1,3) the shared edge 1-2 is edge 1 of the first and edge 0 of the second,
    // giving flags 2 and 1.
    for (size_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e)
            if (uses[key(t, e)] > 1)
                flags[t] |= uint8_t(1u << e);
    return flags;
}
} // namespace

bool TriangleMeshDesc::IsValid() const
{
    const uint32_t indexSize = (flags & kMesh16BitIndices) != 0 ? 2 : 4;
    return numVertices >= 3 && numTriangles >= 1 && numTriangles <= kMaximumMeshTriangles &&
           pointStrideBytes >= 12 && triangleStrideBytes >= 3 * indexSize && points != nullptr &&
           triangles != nullptr && (flags & ~uint32_t(kMeshFlipNormals | kMesh16BitIndices)) == 0;
}

bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream)
{
    if (!desc.IsValid())
    {
        CookError("invalid description (counts, strides, pointers or flags)");
        return false;
    }
    // Weld points of identical bits; keep the triangle order, degenerate triangles included.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> welded;
    std::vector<uint32_t> remap(desc.numVertices);
    std::vector<float> points;
    for (uint32_t v = 0; v < desc.numVertices; ++v)
    {
        float p[3];
        std::memcpy(p, static_cast<const uint8_t*>(desc.points) + size_t(v) * desc.pointStrideBytes, 12);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        {
            CookError("point " + std::to_string(v) + " is not finite");
            return false;
        }
        uint32_t bits[3];
        std::memcpy(bits, p, 12);
        // emplace keeps an existing entry, so a repeat gets the first one's number: points A, B, A
        // give the remap 0, 1, 0 and two stored points. Comparing bits keeps 0.0 and -0.0 apart.
        const auto [found, added] = welded.emplace(std::make_tuple(bits[0], bits[1], bits[2]),
                                                   uint32_t(points.size() / 3));
        if (added)
            points.insert(points.end(), p, p + 3);
        remap[v] = found->second;
    }
    // Counted after welding, so a description may hold more points than this if enough of them
    // coincide. The limit lets the remapped numbers fit 16 bits.
    if (points.size() / 3 > kMaximumMeshVertices)
    {
        CookError("more than 65535 distinct points");
        return false;
    }
    std::vector<uint16_t> indices(size_t(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t index = IndexAt(desc, t, c);
            // Compared with the description's count, not the welded one, because the index goes
            // into remap.
            if (index >= desc.numVertices)
            {
                CookError("triangle " + std::to_string(t) + " has an index beyond the points");
                return false;
            }
            indices[size_t(t) * 3 + size_t(c)] = uint16_t(remap[index]);
        }
    // Must come before EdgeFlags: swapping corners 1 and 2 exchanges edges 0 and 2, so flags taken
    // earlier would sit on the wrong bits.
    if ((desc.flags & kMeshFlipNormals) != 0)
        for (uint32_t t = 0; t < desc.numTriangles; ++t)
            std::swap(indices[size_t(t) * 3 + 1], indices[size_t(t) * 3 + 2]);
    const std::vector<uint8_t> edges = EdgeFlags(indices);

    stream.StoreDword(kMagic).StoreDword(kCookedMeshVersion).StoreDword(desc.flags & kMeshFlipNormals);
    stream.StoreDword(uint32_t(points.size() / 3)).StoreDword(desc.numTriangles);
    for (float value : points)
        stream.StoreFloat(value);
    for (uint16_t index : indices)
        stream.StoreWord(index);
    stream.StoreBuffer(edges.data(), uint32_t(edges.size()));
    stream.StoreDword(kCookedEndMark);
    return true;
}

TriangleMesh::~TriangleMesh()
{
    // The body runs before the members are destroyed, so the Bullet side goes while the arrays it
    // points into still exist.
    delete m_Bullet;
}

TriangleMesh* Sdk::CreateTriangleMesh(const Stream& stream)
{
    auto fail = [this](const std::string& message) -> TriangleMesh* {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateTriangleMesh: " + message);
        return nullptr;
    };
    if (stream.ReadDword() != kMagic)
        return fail("not a cooked mesh");
    if (stream.ReadDword() != kCookedMeshVersion)
        return fail("unknown version");
    const uint32_t flags = stream.ReadDword();
    const uint32_t vertices = stream.ReadDword();
    const uint32_t triangles = stream.ReadDword();
    if ((flags & ~uint32_t(kMeshFlipNormals)) != 0)
        return fail("unknown flags");
    if (vertices < 3 || vertices > kMaximumMeshVertices || triangles < 1 || triangles > kMaximumMeshTriangles)
        return fail("vertex or triangle count out of range");
    std::unique_ptr<TriangleMesh> mesh(new TriangleMesh());
    mesh->m_Flags = flags;
    // No finite value exceeds infinity, so the range test never refuses one and the finiteness
    // test alone decides.
    if (!ReadCookedPoints(stream, vertices, std::numeric_limits<float>::infinity(), mesh->m_Points))
        return fail("a point is not finite");
    if (!ReadCookedIndices(stream, triangles, vertices, mesh->m_Indices))
        return fail("an index is beyond the points");
    mesh->m_Edges.resize(triangles);
    stream.ReadBuffer(mesh->m_Edges.data(), triangles);
    for (uint8_t edge : mesh->m_Edges)
        if (edge > 7)
            return fail("bad edge information");
    // A cut stream reads zeros: the end mark catches it.
    if (stream.ReadDword() != kCookedEndMark)
        return fail("the stream is cut short or corrupt");

    mesh->m_Bullet = new TriangleMeshBullet();
    btIndexedMesh part;
    part.m_numTriangles = int(triangles);
    // Bullet keeps these pointers instead of copying the data, so m_Indices and m_Points must not
    // be resized once the shape exists. The release below hands over the same object, so they stay
    // valid. The strides are three 2-byte indices and three 4-byte floats.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Indices.data());
    part.m_triangleIndexStride = 6;
    part.m_numVertices = int(vertices);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Points.data());
    part.m_vertexStride = 12;
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    // The type given here replaces the one in the stored part. Bullet reads PHY_SHORT as unsigned,
    // so point numbers above 32767 work.
    mesh->m_Bullet->arrays.addIndexedMesh(part, PHY_SHORT);
    // The two flags ask for quantized bounds and for the tree to be built at once, so the arrays
    // must already hold the part.
    mesh->m_Bullet->shape = new btBvhTriangleMeshShape(&mesh->m_Bullet->arrays, true, true);
    m_Meshes.push_back(mesh.get());
    return mesh.release();
}

void Sdk::ReleaseTriangleMesh(TriangleMesh& mesh)
{
    // Compares addresses, so a mesh that is not in the list is refused before any of its fields is
    // read.
    auto found = std::find(m_Meshes.begin(), m_Meshes.end(), &mesh);
    if (found == m_Meshes.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseTriangleMesh: the mesh is not of this SDK");
        return;
    }
    if (mesh.m_References > 0)
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseTriangleMesh: the mesh is still used by shapes");
        return;
    }
    m_Meshes.erase(found);
    delete &mesh;
}
void ReportCookingError(const char* operation, const std::string& message)
{
    // Without an output stream the message is dropped and the caller's false is the sole sign of
    // failure. File and line name this spot, so the operation in the text is what tells the cooks
    // apart.
    if (UserOutputStream* stream = CookingOutputStream())
        stream->ReportError(kErrorInvalidParameter, (std::string(operation) + ": " + message).c_str(), __FILE__,
                            __LINE__);
}

uint32_t ReadDescriptionIndex(const void* triangles, uint32_t strideBytes, bool sixteenBit, uint32_t triangle,
                              int corner)
{
    // The product is taken in size_t so that it does not wrap at 32 bits. Triangle 10 with stride
    // 16 starts at byte 160, and its corner 2 is at 164 with 16-bit and 168 with 32-bit indices.
    const uint8_t* base = static_cast<const uint8_t*>(triangles) + size_t(triangle) * strideBytes;
    if (sixteenBit)
    {
        uint16_t value;
        std::memcpy(&value, base + corner * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, base + corner * 4, 4);
    return value;
}

bool ReadCookedPoints(const Stream& stream, uint32_t vertices, float limit, std::vector<float>& points)
{
    // Allocates before anything is read, so the caller must have bounded the count. After a false
    // return the array is partly filled and is to be discarded.
    points.resize(size_t(vertices) * 3);
    for (float& value : points)
    {
        value = stream.ReadFloat();
        if (!std::isfinite(value) || std::fabs(value) > limit)
            return false;
    }
    return true;
}

bool ReadCookedIndices(const Stream& stream, uint32_t triangles, uint32_t vertices, std::vector<uint16_t>& indices)
{
    indices.resize(size_t(triangles) * 3);
    for (uint16_t& index : indices)
    {
        index = stream.ReadWord();
        if (index >= vertices)
            return false;
    }
    return true;
}
} // namespace PhysicsKit
