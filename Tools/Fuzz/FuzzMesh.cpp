// A mesh's stored form read from outside bytes (raw arrays or a compressed mesh that is expanded while
// reading). The first input byte picks the transfer flags and what the read mesh is then put through;
// the rest is the stored form. Whatever was read must be self-consistent: sub-meshes inside the index
// buffer naming existing vertices, a skin of one influence per vertex naming existing bind poses, blend
// shapes inside their arrays, and a vertex description whose streams lie inside the vertex bytes.

#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: mesh read back inconsistent: %s\n", what);
    std::abort();
}

void CheckConsistent(Mesh& mesh)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    for (size_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sm = mesh.GetSubMesh(s);
        if (sm.indexCount == 0)
            continue;
        const uint16_t* indices = mesh.GetSubMeshIndexData(int(s));
        if (indices == nullptr)
            Fail("sub-mesh outside the index buffer");
        for (uint32_t i = 0; i < sm.indexCount; ++i)
            if (indices[i] >= vertexCount)
                Fail("index past the vertices");
    }
    const DynamicArray<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        if (skin.size() != vertexCount)
            Fail("skin length");
        for (const BoneInfluence& influence : skin)
            for (int k = 0; k < 4; ++k)
                if (influence.boneIndex[k] < 0 || size_t(influence.boneIndex[k]) >= mesh.GetBindposes().size())
                    Fail("bone index");
    }
    const BlendShapeData& shapes = mesh.GetBlendShapeData();
    for (const BlendShapeVertex& v : shapes.vertices)
        if (v.index >= vertexCount)
            Fail("blend-shape vertex");
    for (const MeshBlendShapeChannel& c : shapes.channels)
        if (c.frameCount <= 0 || size_t(c.frameIndex) + size_t(c.frameCount) > shapes.shapes.size())
            Fail("blend-shape channel");

    VertexBufferData vertices;
    mesh.DescribeVertices(vertices, mesh.GetAvailableChannels());
    for (const StreamInfo& stream : vertices.streams)
        if (stream.channelMask != 0 &&
            uint64_t(stream.offset) + uint64_t(stream.stride) * vertices.vertexCount > vertices.dataSize)
            Fail("vertex stream past the data");
    IndexBufferData indices;
    mesh.DescribeIndices(indices);
    if (size_t(indices.count) * 2 > mesh.GetIndexBuffer().size())
        Fail("index description");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterGraphicsClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t pick = input.U8();
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh != nullptr)
    {
        mesh->Reset();
        ByteArray stored(kMemTempAlloc);
        stored.assign(input.Rest(), input.Rest() + input.RestSize());
        ReadObjectFromByteArray(*mesh, stored, (pick & 1) != 0 ? kTransferInMemoryCopy : kTransferNone);
        CheckConsistent(*mesh);

        // What was read is put through compression and the editing a loaded mesh meets.
        CompressedMesh compressed;
        BuildCompressedMesh(compressed, *mesh, 1 + (pick >> 1) % 3);
        auto* expanded =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        expanded->Reset();
        // Only 65,536 vertices can be expanded (16-bit indices); a raw mesh may hold more.
        if (!ExpandCompressedMesh(compressed, *expanded) && mesh->GetVertexCount() <= 65536)
            Fail("a mesh compressed from a loaded mesh does not expand");
        if (mesh->GetVertexCount() <= 65536 && expanded->GetVertexCount() != mesh->GetVertexCount())
            Fail("compression changed the vertex count");
        if ((pick & 8) != 0)
        {
            mesh->OnAfterLoad(1);
            mesh->RecalculateBounds();
            mesh->GetBoneBounds();
            std::vector<uint32_t> triangles;
            mesh->GetTriangles(triangles);
        }
        DestroySingleObject(expanded);
        DestroySingleObject(mesh);
    }
    fuzz::ResetObjects();
    return 0;
}
