// The mesh collision source over the engine's Mesh: what cooking and cloth read of a mesh.

#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/CollisionMeshData.h"

namespace
{
// Copies raw bytes, so T must have the layout the channel has in floats. A missing channel returns
// early and leaves out as it came, which is empty for the callers here.
template <class T> void CopyChannel(const VertexData& floats, int channel, std::vector<T>& out)
{
    const uint8_t* p = floats.GetChannelPointer(channel);
    if (p == nullptr)
        return;
    const size_t stride = floats.GetChannelStride(channel);
    out.resize(floats.GetVertexCount());
    // The stride covers a whole vertex, not one T. With a stride of 24, element 2 is read 48 bytes
    // after the channel pointer.
    for (size_t i = 0; i < out.size(); ++i)
        std::memcpy(static_cast<void*>(&out[i]), p + i * stride, sizeof(T));
}
} // namespace

void FillMeshCollisionSource(const Mesh& mesh, MeshCollisionSource& source)
{
    // Starting from a fresh source drops whatever a reused one held, since channels the mesh lacks
    // are not written below.
    source = MeshCollisionSource();
    source.meshInstanceID = mesh.GetInstanceID();
    source.readable = mesh.IsReadable();

    // Every channel read as full floats, whatever the mesh stores.
    const VertexData& stored = mesh.GetVertexData();
    VertexData floats;
    if (stored.GetDataPtr() != nullptr)
    {
        // The copy is relaid out in place of the mesh's own data, so the mesh stays as it was.
        floats.CopyFrom(stored);
        floats.Resize(stored.GetVertexCount(), stored.GetChannelMask(), kVertexStreamsSingle,
                      GetStandardChannelsLayout(0));
    }
    CopyChannel(floats, kVertexChannelPosition, source.vertices);
    CopyChannel(floats, kVertexChannelNormal, source.normals);
    CopyChannel(floats, kVertexChannelTangent, source.tangents);
    CopyChannel(floats, kVertexChannelUV0, source.uv0);
    CopyChannel(floats, kVertexChannelUV1, source.uv1);
    CopyChannel(floats, kVertexChannelColor, source.colors);

    source.subMeshes.resize(mesh.GetSubMeshCount());
    for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& sm = mesh.GetSubMesh(i);
        MeshCollisionSource::SubMesh& part = source.subMeshes[i];
        // A submesh without indices keeps its slot, so positions in source.subMeshes match the
        // mesh's submesh numbers.
        part.topology = sm.topology;
        // A range outside the index buffer yields no indices.
        if (const uint16_t* indices = mesh.GetSubMeshIndexData(int(i)))
            part.indices.assign(indices, indices + sm.indexCount);
    }
}

// An object that is not a Mesh gives false and leaves source untouched.
bool ReadMeshCollisionSource(Object& object, MeshCollisionSource& source)
{
    const Mesh* mesh = ObjectDynamicCast<Mesh>(&object);
    if (mesh == nullptr)
        return false;
    FillMeshCollisionSource(*mesh, source);
    return true;
}

// Only gathers the source; the overload taking a MeshCollisionSource does the extraction and
// decides the result.
bool ExtractCollisionMesh(const Mesh& mesh, CollisionMeshData& out, int subMesh)
{
    MeshCollisionSource source;
    FillMeshCollisionSource(mesh, source);
    return ExtractCollisionMesh(source, out, subMesh);
}
