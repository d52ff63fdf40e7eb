/*
 * Builds a collision shape from a mesh, as a convex hull or as a triangle mesh, and keeps it in
 * step with the mesh, the flags and the transform. CreateShape picks a kit mesh, either the mesh's
 * shared one or one cooked for this collider alone, and CreateMeshShape puts a shape on it.
 * sharedKitMesh records which it was, so that teardown releases only a kit mesh this collider
 * owns. While a shape is wanted, meshUser stays linked into the mesh's user list, and a mesh
 * deletion message destroys the shape.
 */
#include "Runtime/Physics/MeshCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/MeshFilterMesh.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr const char* kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";

void HandleMeshDeleted(Object* receiver, int, MessageData&)
{
    // The cast relies on the handler being registered under this class's ID.
    static_cast<MeshCollider*>(receiver)->DestroyShape();
}

PhysicsKit::Mat34 PoseFromMatrix(const Matrix4x4f& m)
{
    PhysicsKit::Mat34 pose;
    // Copies the upper 3x3 part as the rotation; the fourth column becomes the translation and the
    // bottom row is dropped.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[row][column] = m.Get(row, column);
    pose.t = {m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)};
    return pose;
}

// The two shape kinds expose their flags differently: a triangle mesh shape is asked directly, a
// convex one has to be saved to a description first. Other kinds give 0.
uint32_t ShapeMeshFlags(PhysicsKit::Shape& shape)
{
    if (PhysicsKit::TriangleMeshShape* triangles = shape.IsTriangleMesh())
        return triangles->GetMeshFlags();
    if (PhysicsKit::ConvexShape* convex = shape.IsConvexMesh())
    {
        PhysicsKit::ConvexShapeDesc desc;
        convex->SaveToDesc(desc);
        return desc.meshFlags;
    }
    return 0;
}
} // namespace

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreateMode mode) : Collider(label, mode), meshUser(this)
{
}

MeshCollider::~MeshCollider()
{
    DestroyShape();
}

void MeshCollider::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidDeleteMesh, &HandleMeshDeleted,
                                       kMessageParamNone);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps references skips the plain values; m_Mesh, being a reference, is
    // transferred in every pass.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions", kMetaManagerSettings);
        transfer.Transfer(m_Convex, "m_Convex", kMetaManagerSettings);
        transfer.Align();
    }
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

void MeshCollider::OnAfterLoad(int awakeMode)
{
    // Loading writes the fields directly, so an existing shape may be of the kind chosen before.
    // The shape itself is asked for its kind, and a mismatch rebuilds it.
    if (m_Shape != nullptr && (m_Shape->IsConvexMesh() != nullptr) != m_Convex)
        CreateShape(nullptr);
    // Tested again because the rebuild above may have left no shape.
    if (m_Shape != nullptr)
    {
        const bool smooth = (ShapeMeshFlags(*m_Shape) & PhysicsKit::kMeshSmoothSphereCollisions) != 0;
        if (smooth != m_SmoothSphereCollisions)
            CreateShape(nullptr);
        // Passes the field to its own setter: it returns early if the shape was built from this
        // mesh, and rebuilds if loading changed the reference.
        SetSharedMesh(m_Mesh);
    }
    Super::OnAfterLoad(awakeMode);
}

void MeshCollider::Reset()
{
    Super::Reset();
    int filterMesh = 0;
    // Only an empty mesh reference is filled from the mesh filter; a mesh already assigned is
    // kept.
    if (GetGameObjectPtr() != nullptr && m_Mesh.IsNull() &&
        GetMeshFilterSharedMeshRef(GetGameObject(), filterMesh) && filterMesh != m_Mesh.GetInstanceID())
    {
        m_Mesh = PPtr<Mesh>::FromInstanceID(filterMesh);
        CreateShapeIfActive(nullptr);
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

// The kit mesh is read back from the live shape, so callers must fetch it before destroying the
// shape. The result is untyped: the caller also needs the shape's kind to release it correctly.
void* MeshCollider::GetKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    if (PhysicsKit::TriangleMeshShape* triangles = m_Shape->IsTriangleMesh())
        return &triangles->GetTriangleMesh();
    if (PhysicsKit::ConvexShape* convex = m_Shape->IsConvexMesh())
        return &convex->GetConvexMesh();
    return nullptr;
}

void MeshCollider::CreateShape(Rigidbody* ignoredBody)
{
    if (m_Shape != nullptr)
        DestroyShape();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        // A reference that resolves to no mesh records 0, so setting that same non-zero reference
        // again later gets past the early return in SetSharedMesh and tries anew.
        builtMeshID = 0;
        return;
    }
    // Recorded before the mesh is examined, so a mesh without vertices or primitives is remembered
    // too, although it gets no shape.
    builtMeshID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->CountPrimitives() == 0)
        return;
    if (GetPhysicsSDK() == nullptr || GetGameObjectPtr() == nullptr)
        return;

    Matrix4x4f scale;
    const int transformType = GetGameObject().GetTransform().GetWorldScaleMatrix(scale);
    const bool scaled = (transformType & (kUniformScaleTransformType | kNonUniformScaleTransformType)) != 0;
    void* kitMesh = nullptr;
    // The shared kit meshes carry no scale, so a scaled transform needs its own cooked copy with
    // the scale applied. With a world scale of (2, 2, 2) the collider cooks its own; at (1, 1, 1)
    // with a collision cache that is not dirty it uses the shared one.
    if (scaled || mesh->GetCollisionMeshCache().IsDirty())
    {
        sharedKitMesh = false;
        if (IPhysics* physics = GetIPhysics())
            kitMesh = physics->CookAndCreateNxMesh(*mesh, m_Convex, scale, transformType);
    }
    else
    {
        sharedKitMesh = true;
        kitMesh = m_Convex ? mesh->GetSharedConvexCollisionMesh() : mesh->GetSharedTriangleCollisionMesh();
    }
    if (kitMesh == nullptr)
        return;
    // Linked before the shape is made and unlinked below if that fails, so a collider without a
    // shape does not remain among the mesh's users.
    mesh->GetObjectUsers().push_back(meshUser);
    if (CreateMeshShape(kitMesh, ignoredBody))
        return;
    meshUser.RemoveFromList();
    // No shape took over the kit mesh, so one cooked for this collider must be released here or it
    // would leak. A shared one stays with the mesh.
    if (!sharedKitMesh)
        ReleaseOwnKitMesh(kitMesh, m_Convex);
}

// Success is judged by m_Shape being set once FinishShapeCreation returns. On failure the kit mesh
// is left alone: its release is the caller's job.
bool MeshCollider::CreateMeshShape(void* kitMesh, Rigidbody* ignoredBody)
{
    const uint32_t meshFlags = m_SmoothSphereCollisions ? uint32_t(PhysicsKit::kMeshSmoothSphereCollisions) : 0u;
    if (m_Convex)
    {
        PhysicsKit::ConvexShapeDesc desc;
        desc.meshData = static_cast<PhysicsKit::ConvexMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        FinishShapeCreation(desc, true, ignoredBody);
        return m_Shape != nullptr;
    }
    // The kit keeps triangle meshes off dynamic bodies; the collider then has no shape.
    Rigidbody* body = FindRigidbody(ignoredBody);
    // Having no body, or a kinematic one, is accepted. The convex branch above returns before this
    // test, so convex shapes may sit on dynamic bodies.
    if (body != nullptr && !body->GetIsKinematic())
    {
        LogEngineMessage(kIllegalParameters, 0, "", __LINE__, kLogError, GetInstanceID());
        return false;
    }
    PhysicsKit::TriangleMeshShapeDesc desc;
    desc.meshData = static_cast<PhysicsKit::TriangleMesh*>(kitMesh);
    desc.meshFlags = meshFlags;
    FinishShapeCreation(desc, true, ignoredBody);
    return m_Shape != nullptr;
}

void MeshCollider::ReleaseOwnKitMesh(void* kitMesh, bool convex)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (kitMesh == nullptr || sdk == nullptr)
        return;
    // The flag must match the kind the kit mesh was cooked as, since the untyped pointer is cast
    // on its word alone.
    if (convex)
        sdk->ReleaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(kitMesh));
    else
        sdk->ReleaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(kitMesh));
}

void MeshCollider::UpdateShapeScale()
{
    CreateShape(nullptr);
}

void MeshCollider::DestroyShape()
{
    // Unlinked before the early return, so the link goes even when there is no shape.
    meshUser.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // Kind and kit mesh are read while the shape still exists, and the kit mesh is released only
    // after the shape using it is gone. The kind comes from the shape because m_Convex may already
    // hold a new value.
    const bool convex = m_Shape->IsConvexMesh() != nullptr;
    void* kitMesh = GetKitMesh();
    DestroyShapeBase();
    if (!sharedKitMesh)
        ReleaseOwnKitMesh(kitMesh, convex);
}

// Replaces the shape but reuses its kit mesh, without cooking again. The link to the mesh's users
// stays in place unless the new shape cannot be made.
void MeshCollider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    void* kitMesh = GetKitMesh();
    const bool convex = m_Shape->IsConvexMesh() != nullptr;
    DestroyShapeBase();
    // The shape keeps its kind: the kit mesh is of the kind it was built with.
    const bool wanted = m_Convex;
    // CreateMeshShape casts the kit mesh according to m_Convex, so the field is lent the old
    // shape's kind for the call and then restored. If the old shape is convex and m_Convex was
    // just set to false, the new shape is still convex.
    m_Convex = convex;
    const bool made = CreateMeshShape(kitMesh, nullptr);
    m_Convex = wanted;
    if (!made)
    {
        meshUser.RemoveFromList();
        if (!sharedKitMesh)
            ReleaseOwnKitMesh(kitMesh, convex);
    }
}

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape == nullptr)
    {
        // An active, enabled collider without a shape takes a transform change as a chance to
        // build one, for example after an earlier attempt failed.
        if (GetGameObjectPtr() != nullptr && IsActive() && m_Enabled)
            CreateShape(nullptr);
        return;
    }
    if (Rigidbody* body = GetAttachedRigidbody())
    {
        Matrix4x4f pose;
        // On a body the shape is placed relative to that body, so its local pose is refreshed only
        // when ComputeLocalPose reports one to apply.
        if (ComputeLocalPose(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), pose))
            m_Shape->SetLocalPose(PoseFromMatrix(pose));
        // A collider on a child object moves relative to its body, which changes how the body's
        // shapes are arranged. On the body's own object only a scale change does.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & kScaleChanged) != 0)
            NotifyBodyShapesChanged();
    }
    else
        UpdateStaticPose();
    // Scale is part of the cooked mesh, not of the pose, so a change of scale rebuilds the whole
    // shape.
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    // Without a shape only the flag is stored; the next CreateShape reads it.
    if (m_Shape != nullptr)
        CreateShape(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        CreateShape(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The mesh the shape stands on is kept; a disabled collider still takes the mesh it is given even
    // when its last shape was built from it.
    if (mesh.GetInstanceID() == builtMeshID && mesh == m_Mesh)
        return;
    // Stored before the rebuild, because CreateShape takes its mesh from this field.
    m_Mesh = mesh;
    CreateShapeIfActive(nullptr);
}
