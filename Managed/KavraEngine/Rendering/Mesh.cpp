/*
 * Forwards script-side mesh calls to the engine and gives bone weights their hash and two kinds of
 * equality. Each Mesh member fetches its engine function through an icall accessor and calls it at
 * once with the wrapper as first argument; Mesh adds no fields of its own, so edits go straight to
 * the engine's mesh. BoneWeight works the other way: its methods compute on its own eight fields,
 * with Vector4 comparing the weights. The blocks at the end register the Mesh constructor and
 * BoneWeight's fields, Equals and GetHashCode under their script names.
 */
#include "Managed/KavraEngine/Rendering/Mesh.h"

#include <cstring>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedArray;

// Runs on a wrapper that is already allocated and has the engine mesh made for it, so it must come
// before the other members.
void Mesh::Construct()
{
    Internal_Create(this);
}

void Mesh::Internal_Create(Mesh* mono)
{
    icall::Get_Mesh_Internal_Create()(mono);
}

void Mesh::Clear()
{
    Clear(true);
}

void Mesh::Clear(bool keepVertexLayout)
{
    // The flag goes over as the integer 1 or 0; get_canAccess converts the other way with
    // BoolResult.
    icall::Get_Mesh_Clear()(this, keepVertexLayout ? 1 : 0);
}

bool Mesh::get_canAccess()
{
    return icall::BoolResult(icall::Get_Mesh_get_canAccess()(this));
}

// Writing into the returned array leaves the mesh unchanged until it is passed to set_vertices.
// Fetch it once before a loop, since each call builds another array.
ManagedArray* Mesh::get_vertices()
{
    return icall::Get_Mesh_get_vertices()(this);
}

// To remove all vertices, take the triangles away first, for instance with Clear.
void Mesh::set_vertices(ManagedArray* value)
{
    icall::Get_Mesh_set_vertices()(this, value);
}

ManagedArray* Mesh::get_normals()
{
    return icall::Get_Mesh_get_normals()(this);
}

void Mesh::set_normals(ManagedArray* value)
{
    icall::Get_Mesh_set_normals()(this, value);
}

void Mesh::set_tangents(ManagedArray* value)
{
    icall::Get_Mesh_set_tangents()(this, value);
}

ManagedArray* Mesh::get_uv()
{
    return icall::Get_Mesh_get_uv()(this);
}

void Mesh::set_uv(ManagedArray* value)
{
    icall::Get_Mesh_set_uv()(this, value);
}

void Mesh::set_colors(ManagedArray* value)
{
    icall::Get_Mesh_set_colors()(this, value);
}

ManagedArray* Mesh::get_colors32()
{
    return icall::Get_Mesh_get_colors32()(this);
}

void Mesh::set_colors32(ManagedArray* value)
{
    icall::Get_Mesh_set_colors32()(this, value);
}

void Mesh::RecalculateBounds()
{
    icall::Get_Mesh_RecalculateBounds()(this);
}

void Mesh::RecalculateNormals()
{
    icall::Get_Mesh_RecalculateNormals()(this);
}

ManagedArray* Mesh::get_triangles()
{
    return icall::Get_Mesh_get_triangles()(this);
}

void Mesh::set_triangles(ManagedArray* value)
{
    icall::Get_Mesh_set_triangles()(this, value);
}

ManagedArray* Mesh::GetTriangles(int32_t submesh)
{
    return icall::Get_Mesh_GetTriangles()(this, submesh);
}

int32_t Mesh::get_vertexCount()
{
    return icall::Get_Mesh_get_vertexCount()(this);
}

int32_t Mesh::get_subMeshCount()
{
    return icall::Get_Mesh_get_subMeshCount()(this);
}

void Mesh::set_boneWeights(ManagedArray* value)
{
    icall::Get_Mesh_set_boneWeights()(this, value);
}

void Mesh::set_bindposes(ManagedArray* value)
{
    icall::Get_Mesh_set_bindposes()(this, value);
}

void Mesh::MarkDynamic()
{
    icall::Get_Mesh_MarkDynamic()(this);
}

namespace
{
// A float's hash: its bit pattern. Shifts are taken on the unsigned word (left) or as arithmetic shifts of
// the signed word (right), so that none is undefined.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    // Copies the bytes instead of reading the float through an integer pointer, which the aliasing
    // rules forbid. 1.0f gives 0x3F800000, and -0.0f gives 0x80000000 where 0.0f gives 0.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
// Copies the sign bit into the freed places: 0x80000000 shifted by 2 gives 0xE0000000, where an
// unsigned shift would give 0x20000000. The count must lie in 0 to 31.
uint32_t ShiftRightArithmetic(uint32_t value, int count)
{
    return uint32_t(int32_t(value) >> count);
}
} // namespace

int32_t BoneWeight::GetHashCode() const
{
    // Each field gets its own shift, so swapping two values usually changes the hash. Indices 1,
    // 2, 3, 4 give 1 ^ 8 ^ 0 ^ 2 = 11; a weight0 of 1.0f adds 0x3F800000 << 5, cut to 0xF0000000,
    // and with the other weights zero the hash is 0xF000000B.
    const uint32_t hash = uint32_t(boneIndex0) ^ (uint32_t(boneIndex1) << 2) ^
                          ShiftRightArithmetic(uint32_t(boneIndex2), 2) ^
                          ShiftRightArithmetic(uint32_t(boneIndex3), 1) ^ (FloatBits(weight0) << 5) ^
                          (FloatBits(weight1) << 4) ^ ShiftRightArithmetic(FloatBits(weight2), 4) ^
                          ShiftRightArithmetic(FloatBits(weight3), 3);
    return int32_t(hash);
}

bool BoneWeight::Equals(vantor::Object* other) const
{
    // The type test must precede BoxData, because the cast below assumes that the box holds a
    // BoneWeight.
    if (vantor::IsInst(other, vantor::ClassOf<BoneWeight>()) == nullptr)
        return false;
    const BoneWeight& rhs = *static_cast<const BoneWeight*>(vantor::BoxData(other));
    if (boneIndex0 != rhs.boneIndex0 || boneIndex1 != rhs.boneIndex1 || boneIndex2 != rhs.boneIndex2 ||
        boneIndex3 != rhs.boneIndex3)
        return false;
    // Vector4's Equals takes an object, so the other weights are boxed first. With the indices
    // compared before, a differing index returns without that cost.
    return Weights().Equals(vantor::Box(rhs.Weights()));
}

// Two values equal here can still differ under Equals and have different hashes, so hashed lookups
// must rely on Equals. Because of the tolerance, a == b and b == c do not imply a == c.
bool BoneWeight::op_Equality(const BoneWeight& lhs, const BoneWeight& rhs)
{
    return lhs.boneIndex0 == rhs.boneIndex0 && lhs.boneIndex1 == rhs.boneIndex1 &&
           lhs.boneIndex2 == rhs.boneIndex2 && lhs.boneIndex3 == rhs.boneIndex3 &&
           Vector4::ApproxEquals(lhs.Weights(), rhs.Weights());
}

namespace
{
void Mesh_ctor(Mesh* self, const vantor::Method*)
{
    vantor::Ref<Mesh>(self)->Construct();
}
} // namespace

VANTOR_CLASS_BEGIN(Mesh, "KavraEngine", "Mesh", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &Mesh_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BoneWeight, "KavraEngine", "BoneWeight", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(weight0, vantor::kFieldPrivate)
VANTOR_FIELD(weight1, vantor::kFieldPrivate)
VANTOR_FIELD(weight2, vantor::kFieldPrivate)
VANTOR_FIELD(weight3, vantor::kFieldPrivate)
VANTOR_FIELD(boneIndex0, vantor::kFieldPrivate)
VANTOR_FIELD(boneIndex1, vantor::kFieldPrivate)
VANTOR_FIELD(boneIndex2, vantor::kFieldPrivate)
VANTOR_FIELD(boneIndex3, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("Equals", &math::ValueEquals<BoneWeight>)
VANTOR_VIRTUAL_METHOD("GetHashCode", &math::ValueGetHashCode<BoneWeight>)
VANTOR_CLASS_END()
} // namespace kavraengine
