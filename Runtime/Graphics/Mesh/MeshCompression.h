#pragma once

// A mesh quantised into bit-packed arrays (compression levels 1..3): positions, UVs (UV0 then UV1 in one
// vector), normals and tangents as (x, y) with the signs of z (and of w) apart, colours, the skin as a
// walk of 5-bit weights that sum to 31 with the bone indices beside them, and the 16-bit indices.

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedFloatBits m_Vertices;
    PackedFloatBits m_UV;
    PackedFloatBits m_BindPoses; // never written; read when present
    PackedFloatBits m_Normals;
    PackedFloatBits m_Tangents;
    PackedIntBits m_Weights;
    PackedIntBits m_NormalSigns;
    PackedIntBits m_TangentSigns;
    PackedIntBits m_BoneIndices;
    PackedIntBits m_Triangles;
    PackedIntBits m_Colors;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 5 * 20 + 6 * 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// Bit budgets of one compression level (1..3; others use level 3's).
struct MeshCompressionBits
{
    int positions;
    int uvs; // before the adjustment by the UV range
    int normals; // normals and tangents
};
MeshCompressionBits GetMeshCompressionBits(int level);

void BuildCompressedMesh(CompressedMesh& out, const Mesh& mesh, int level);
// Replaces the mesh's vertex data, index buffer and skin (and bind poses when stored). Every vector is
// checked before anything is unpacked; on a failure the error names the mesh, the mesh is left with no
// vertices, indices or skin, and false is returned.
bool ExpandCompressedMesh(const CompressedMesh& in, Mesh& mesh);
