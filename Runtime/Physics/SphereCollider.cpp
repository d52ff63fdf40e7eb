/*
 * Mirrors a sphere's radius and centre into a live kit shape. The size goes through
 * GetScaledRadius, and the placement through TransformChanged, which sets a local pose under an
 * attached body and a static pose without one. Without a shape the setters just store, and
 * CreateShape reads the stored radius later. A radius change on a live shape is followed by
 * UpdateCCDSkeleton, because the skeleton is built from the same scaled radius.
 */
#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Indices into the six points of CreateCCDSkeleton: 0 is the bottom, 5 the top and 1 to 4 the ring
// between them. The first four triangles fan around the bottom and the last four around the top,
// so reordering the points means reordering this table.
constexpr uint32_t kSphereSkeletonTriangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                                     {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};

// Takes the upper three rows of the matrix: the 3x3 part element by element, and column 3 as the
// translation.
PhysicsKit::Mat34 ToKitPose(const Matrix4x4f& m)
{
    PhysicsKit::Mat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[row][column] = m.Get(row, column);
    pose.t = {m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)};
    return pose;
}
} // namespace

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_Radius(0.0f), m_Center(0.0f, 0.0f, 0.0f)
{
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaManagerSettings);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void SphereCollider::OnAfterLoad(int awakeMode)
{
    // A shape that already exists was built from the earlier values, so the loaded ones are sent
    // through the setters to reach it.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(awakeMode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    // Without a game object or renderer bounds, control falls through to the fixed defaults below.
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        SetRadius(std::max(std::max(extents.x, extents.y), extents.z));
        SetCenter(centre);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = GetGameObject().GetTransform().GetLossyScale();
    // Takes the largest axis by size, sign ignored: radius 0.5 under scale (1, -3, 2) gives 1.5.
    const float largest = std::max(std::max(std::fabs(s.x), std::fabs(s.y)), std::fabs(s.z));
    return std::max(std::fabs(m_Radius * largest), kMinimumRadius);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsSphere()->SetRadius(GetScaledRadius());
    NotifyBodyShapesChanged();
    UpdateCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    // Runs even when the centre did not change: OnAfterLoad passes m_Center itself and still needs
    // the pose refreshed.
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(GetGameObject().GetTransform().TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::CreateShape(Rigidbody* ignoredBody)
{
    if (m_Shape != nullptr)
        DestroyShape();
    PhysicsKit::SphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    FinishShapeCreation(desc, true, ignoredBody);
}

void SphereCollider::UpdateShapeScale()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->IsSphere()->SetRadius(GetScaledRadius());
    UpdateCCDSkeleton();
}

bool SphereCollider::ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out)
{
    return ComputeLocalPoseWithCenter(collider, body, m_Center, out);
}

void SphereCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape != nullptr)
    {
        if (Rigidbody* body = GetAttachedRigidbody())
        {
            Matrix4x4f pose;
            if (ComputeLocalPoseWithCenter(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(),
                                           m_Center, pose))
                m_Shape->SetLocalPose(ToKitPose(pose));
            // A collider on a child object has moved relative to the body. On the body's own
            // object a plain move changes nothing between them, so the body is told just for an
            // own change or a scale change.
            if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & (kOwnChange | kScaleChanged)) != 0)
                NotifyBodyShapesChanged();
        }
        else
            UpdateStaticPose();
    }
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
}

void SphereCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}

PhysicsKit::CCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    const float e = GetScaledRadius() * scale;
    // The order bottom, four ring points, top is what kSphereSkeletonTriangles indexes.
    const float points[6][3] = {{0, -e, 0}, {-e, 0, 0}, {0, 0, -e}, {e, 0, 0}, {0, 0, e}, {0, e, 0}};
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = 6;
    mesh.numTriangles = 8;
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = kSphereSkeletonTriangles;
    mesh.flags = 0;
    return sdk->CreateCCDSkeleton(mesh);
}
