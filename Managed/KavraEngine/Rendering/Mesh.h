#pragma once

// KavraEngine.Mesh and KavraEngine.BoneWeight: meshes made and edited by scripts (vertex channels,
// triangles per sub-mesh, bounds, normals, skinning data) and the four bone influences of a vertex. Each
// Mesh member is one internal call. A mesh that scripts may not read (canAccess false) refuses the channel,
// triangle and recalculation calls with a logged error: nothing changes and array results are empty.

#include <cstdint>

#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct Mesh : Object
{
    VANTOR_DECLARE_CLASS(Mesh);

    // `new Mesh()`: an empty mesh of the engine, linked to this wrapper.
    void Construct();
    static void Internal_Create(Mesh* mono);

    // Empties the mesh; keepVertexLayout false also drops the channel layout. Without argument: true.
    void Clear();
    void Clear(bool keepVertexLayout);
    // False for meshes whose data scripts may not read (such as a statically batched mesh).
    bool get_canAccess();
    // Every get returns a new array; a null array given to a setter removes the channel (for vertices:
    // zero vertices, refused while triangles still reference them).
    vantor::ManagedArray* get_vertices();
    void set_vertices(vantor::ManagedArray* value);
    vantor::ManagedArray* get_normals();
    void set_normals(vantor::ManagedArray* value);
    void set_tangents(vantor::ManagedArray* value);
    vantor::ManagedArray* get_uv();
    void set_uv(vantor::ManagedArray* value);
    void set_colors(vantor::ManagedArray* value);
    vantor::ManagedArray* get_colors32();
    void set_colors32(vantor::ManagedArray* value);
    void RecalculateBounds();
    void RecalculateNormals();
    // All sub-meshes' triangles; the setter leaves exactly one sub-mesh (a refused list changes nothing).
    vantor::ManagedArray* get_triangles();
    void set_triangles(vantor::ManagedArray* value);
    vantor::ManagedArray* GetTriangles(int32_t submesh);
    // Answered also for meshes scripts may not read.
    int32_t get_vertexCount();
    int32_t get_subMeshCount();
    void set_boneWeights(vantor::ManagedArray* value);
    void set_bindposes(vantor::ManagedArray* value);
    // Silent on a mesh scripts may not read.
    void MarkDynamic();
};

// 32 bytes in this order, the layout the engine reads as a vertex's bone influences.
struct BoneWeight
{
    VANTOR_DECLARE_CLASS(BoneWeight);
    float weight0;
    float weight1;
    float weight2;
    float weight3;
    int32_t boneIndex0;
    int32_t boneIndex1;
    int32_t boneIndex2;
    int32_t boneIndex3;

    float get_weight0() const { return weight0; }
    void set_weight0(float value) { weight0 = value; }
    float get_weight1() const { return weight1; }
    void set_weight1(float value) { weight1 = value; }
    float get_weight2() const { return weight2; }
    void set_weight2(float value) { weight2 = value; }
    float get_weight3() const { return weight3; }
    void set_weight3(float value) { weight3 = value; }
    int32_t get_boneIndex0() const { return boneIndex0; }
    void set_boneIndex0(int32_t value) { boneIndex0 = value; }
    int32_t get_boneIndex1() const { return boneIndex1; }
    void set_boneIndex1(int32_t value) { boneIndex1 = value; }
    int32_t get_boneIndex2() const { return boneIndex2; }
    void set_boneIndex2(int32_t value) { boneIndex2 = value; }
    int32_t get_boneIndex3() const { return boneIndex3; }
    void set_boneIndex3(int32_t value) { boneIndex3 = value; }

    // Floats by their bit pattern; a negative and a positive zero weight hash differently.
    int32_t GetHashCode() const;
    // Exact: the indices equal and the weights equal as a Vector4 compares with an object.
    bool Equals(vantor::Object* other) const;
    // Approximate: the indices equal and the weights within Vector4's == tolerance.
    static bool op_Equality(const BoneWeight& lhs, const BoneWeight& rhs);
    static bool op_Inequality(const BoneWeight& lhs, const BoneWeight& rhs) { return !op_Equality(lhs, rhs); }

    Vector4 Weights() const { return Vector4{weight0, weight1, weight2, weight3}; }
};
static_assert(sizeof(BoneWeight) == 32);
} // namespace kavraengine
