/*
 * Keeps a kit capsule in step with the stored radius, height, direction and centre and with the
 * transform's world scale and pose. Size and placement take separate paths: GetScaledDimensions
 * derives the kit radius and cylinder height, while the centre and direction become a rigid pose
 * that is set on the shape when a rigidbody is attached, or on the static actor otherwise. The
 * setters store their field first and stop there while m_Shape is null, so values set early wait
 * for CreateShape to read them. TransformChanged is where later moves and scale changes arrive,
 * and it picks the path.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyKitMath.h"

namespace
{
// Indices into the ten points of CreateCCDSkeleton: 0 is the bottom tip, 1 to 4 the lower ring, 5
// to 8 the upper ring and 9 the top tip. The first four triangles close the bottom, the next eight
// form the sides and the last four close the top, so reordering the points means rewriting this
// table.
constexpr uint32_t kCapsuleSkeletonTriangles[16][3] = {
    {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3},
    {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1}, {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};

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

// The kit wants the cylinder part alone, so both caps come off the scaled length. Radius 0.5 and
// height 2 under scale (1, 3, 2) give r = 0.5 x 2 = 1 and l = 6, hence kit radius 1 and kit height
// 4. When the caps use up the whole length, as with radius 0.5 and height 1 at scale 1, the height
// falls to the minimum and the capsule is practically a sphere.
void ComputeScaledCapsule(float radius, float height, const Vector3f& s, float& kitRadius, float& kitHeight)
{
    const float r = radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float l = std::max(std::fabs(height * s.y), CapsuleCollider::kMinimumDimension);
    kitRadius = std::max(r, CapsuleCollider::kMinimumDimension);
    kitHeight = std::max(l - 2.0f * r, CapsuleCollider::kMinimumDimension);
}

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields below hold no object references, so a remapping pass is done after the base
    // class.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaManagerSettings);
    transfer.Transfer(m_Height, "m_Height", kMetaManagerSettings);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

void CapsuleCollider::OnAfterLoad(int awakeMode)
{
    // Loading writes the fields directly, so a shape that already exists has to be given them
    // again. The last call refreshes the pose, which also brings in a changed m_Direction. Without
    // a shape there is nothing to push.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kOwnChange);
    }
    Super::OnAfterLoad(awakeMode);
}

void CapsuleCollider::Reset()
{
    // The fields are assigned without the setters, so nothing in the assignments below reaches an
    // existing shape.
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // Extents are half sizes: (0.5, 1, 0.25) gives radius 0.5 and height 2. The height follows
        // the radius because the kit height SetHeight sends is computed from both.
        SetRadius(std::max(extents.x, extents.z));
        SetHeight(2.0f * extents.y);
        SetCenter(centre);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::GetScaledDimensions(float& radius, float& height) const
{
    ComputeScaledCapsule(m_Radius, m_Height, GetGameObject().GetTransform().GetLossyScale(), radius, height);
}

// Components are x, y, z, w. Direction 0 is a quarter turn about Z and 2 a quarter turn about X;
// the default is a half turn about X, which leaves the capsule on the Y axis. Which end points up
// does not matter, since a capsule is symmetric.
Quaternionf CapsuleCollider::AxisRotation(int direction)
{
    if (direction == 0)
        return Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    if (direction == 2)
        return Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
    return Quaternionf(1.0f, 0.0f, 0.0f, -4.371139e-8f);
}

Matrix4x4f CapsuleCollider::GetWorldPose() const
{
    const Transform& transform = GetGameObject().GetTransform();
    Matrix4x4f pose;
    // The pose carries no scale: scale acts on the centre through TransformPoint and on the size
    // through GetScaledDimensions. The axis rotation is the right-hand factor, so it applies
    // before the world rotation.
    pose.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * AxisRotation(m_Direction));
    return pose;
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float radius, height;
    GetScaledDimensions(radius, height);
    const Matrix4x4f pose = GetWorldPose();
    // A capsule of kit height 2 and radius 0.5 lying along world X at the origin has its cap
    // centres at x = -1 and 1, so the extents become (1.5, 0.5, 0.5).
    const Vector3f a = pose.MultiplyPoint3(Vector3f(0.0f, -height / 2.0f, 0.0f));
    const Vector3f b = pose.MultiplyPoint3(Vector3f(0.0f, height / 2.0f, 0.0f));
    const Vector3f low(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3f high(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(radius, radius, radius));
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    float kitRadius, kitHeight;
    GetScaledDimensions(kitRadius, kitHeight);
    m_Shape->IsCapsule()->SetRadius(kitRadius);
    NotifyBodyShapesChanged();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    float kitRadius, kitHeight;
    GetScaledDimensions(kitRadius, kitHeight);
    m_Shape->IsCapsule()->SetHeight(kitHeight);
    NotifyBodyShapesChanged();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& centre)
{
    // The pose refresh below runs even for an equal centre; OnAfterLoad passes m_Center itself.
    if (!(centre == m_Center))
        m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

void CapsuleCollider::CreateShape(Rigidbody* ignoredBody)
{
    if (m_Shape != nullptr)
        DestroyShape();
    PhysicsKit::CapsuleShapeDesc desc;
    GetScaledDimensions(desc.radius, desc.height);
    desc.flags = 0;
    FinishShapeCreation(desc, true, ignoredBody);
}

void CapsuleCollider::UpdateShapeScale()
{
    if (m_Shape == nullptr)
        return;
    float kitRadius, kitHeight;
    GetScaledDimensions(kitRadius, kitHeight);
    // No body is notified here; TransformChanged has already done so for a scale change when it
    // calls this.
    m_Shape->IsCapsule()->SetRadius(kitRadius);
    m_Shape->IsCapsule()->SetHeight(kitHeight);
    UpdateCCDSkeleton();
}

bool CapsuleCollider::ComputeLocalPose(const Transform&, const Transform& body, Matrix4x4f& out)
{
    return ComputeRelativePose(GetWorldPose(), body, out);
}

void CapsuleCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape != nullptr)
    {
        if (Rigidbody* body = GetAttachedRigidbody())
        {
            Matrix4x4f pose;
            if (ComputeLocalPose(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), pose))
                m_Shape->SetLocalPose(ToKitPose(pose));
            // A collider on the body's own game object keeps its relative pose when both move
            // together, so a plain move needs no notification. A collider on another object may
            // have shifted against the body.
            if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & (kOwnChange | kScaleChanged)) != 0)
                NotifyBodyShapesChanged();
        }
        else
            UpdateStaticPose();
    }
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
}

void CapsuleCollider::UpdateStaticPose()
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f position = transform.TransformPoint(m_Center);
    const Quaternionf rotation = transform.GetRotation() * AxisRotation(m_Direction);
    // A refused pose leaves the actor where it is.
    if (!AcceptStaticPose(kitmath::ToPose(position, rotation)))
        return;
    PhysicsKit::Actor& actor = m_Shape->GetActor();
    actor.SetGlobalPosition(kitmath::ToKit(position));
    actor.SetGlobalOrientationQuat(kitmath::ToKit(rotation));
}

PhysicsKit::CCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    float kitRadius, kitHeight;
    GetScaledDimensions(kitRadius, kitHeight);
    const float r = scale * kitRadius;
    const float x = scale * kitHeight;
    const float points[10][3] = {{0.0f, -r - x, 0.0f}, {-r, -x, 0.0f}, {0.0f, -x, -r}, {r, -x, 0.0f},
                                 {0.0f, -x, r},        {-r, x, 0.0f},  {0.0f, x, -r},  {r, x, 0.0f},
                                 {0.0f, x, r},         {0.0f, r + x, 0.0f}};
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = 10;
    mesh.numTriangles = 16;
    // Three 4-byte values per entry, floats for the points and uint32_t for the triangles.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = kCapsuleSkeletonTriangles;
    mesh.flags = 0;
    return sdk->CreateCCDSkeleton(mesh);
}
