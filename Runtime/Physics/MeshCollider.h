#pragma once

// MeshCollider: a collider whose shape is a mesh, a kit triangle mesh or (m_Convex) a kit convex mesh.
// An unscaled collider takes the mesh's shared kit mesh from its collision cache, which the mesh owns; a
// scaled one, or one whose mesh's shared meshes went stale, cooks a kit mesh of its own with the world
// scale baked in, which it releases with its shape. Every scale change rebuilds the shape; moves and
// rotations only pose it. The collider sits in the mesh's list of object users while it has a shape and
// drops the shape when the mesh goes ("OnDidModifyMeshDelete"). A triangle mesh cannot sit on a dynamic,
// non-kinematic body (Bullet has no concave dynamic collision): it is refused with the illegal-parameters
// message and no shape. Main thread only.

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/Collider.h"

class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)

    MeshCollider(MemoryLabel label, ObjectCreateMode mode);
    // Releases the shape and a kit mesh of its own.
    ~MeshCollider() override;

    // Registers the handler of "OnDidModifyMeshDelete" (the shape goes).
    static void InitializeClass();

    // Stored form after the collider's: version 2, "m_SmoothSphereCollisions", "m_Convex", aligned,
    // "m_Mesh". The reference pass visits the collider's references and m_Mesh.
    DECLARE_OBJECT_SERIALIZE()

    // A shape of the other kind than m_Convex, or with another smoothing flag, is rebuilt; then the mesh
    // is applied through SetSharedMesh and the collider's own after-load steps run.
    void OnAfterLoad(int awakeMode) override;
    // Takes the mesh filter's mesh when no mesh is set; both flags false.
    void Reset() override;

    void CreateShape(Rigidbody* ignoredBody) override;
    // A rebuild: the cooked mesh carries the scale.
    void UpdateShapeScale() override;
    void DestroyShape() override;
    // Onto another actor with the same kit mesh (no cooking).
    void RecreateShape() override;
    void TransformChanged(int mask) override;

    // With a shape, the shape is rebuilt.
    void SetSmoothSphereCollisions(bool smooth);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    // Nothing when the mesh is the one set and the shape was built from; otherwise stored and, when the
    // collider is enabled on an active object, built.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

    // Instance ID of the mesh the current shape was last built from (0 without a mesh).
    int GetBuiltMeshID() const { return builtMeshID; }
    // Whether the shape uses the mesh's shared kit mesh (else one of its own, or no shape).
    bool UsesSharedKitMesh() const { return sharedKitMesh; }
    // The kit mesh under the shape (a PhysicsKit::TriangleMesh or ConvexMesh), null without a shape.
    void* GetKitMesh() const;
    bool IsInMeshUserList() const { return meshUser.IsInList(); }

private:
    // The shape on kitMesh (of the kind m_Convex says) on the right actor; false without a shape.
    bool CreateMeshShape(void* kitMesh, Rigidbody* ignoredBody);
    void ReleaseOwnKitMesh(void* kitMesh, bool convex);

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    bool sharedKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int builtMeshID = 0;
    MeshObjectUser meshUser;
};
