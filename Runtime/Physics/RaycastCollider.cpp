/*
 * Keeps a thin kit capsule in step with a ray described by a centre and a length in the
 * transform's local space. CreateShape builds the capsule from the stored fields, and the setters
 * write a field first and then push the result into a live shape. Placement runs through
 * TransformChanged, which sets the shape's local pose when a rigidbody is attached and otherwise
 * moves the shape's own static actor. Both routes start from GetWorldPose, so origin and direction
 * are derived in one place.
 */
#include "Runtime/Physics/RaycastCollider.h"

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
// With x = 1 and w nearly 0 this is a turn of 180 degrees about x: it sends +y to -y and +z to -z,
// so the capsule's y axis points down the transform.
const Quaternionf kHalfTurnAboutX(1.0f, 0.0f, 0.0f, -0.00000004371139f);

// Copies the rotation from the upper left 3x3 and the translation from column 3; a scale in the
// matrix would end up in the kit's rotation.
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

RaycastCollider::RaycastCollider(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Length(0.0f)
{
}

template <class TransferFunction> void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Neither field holds an object reference, so a remapping pass has nothing to do here.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_Center, "m_Center", kMetaManagerSettings);
    transfer.Transfer(m_Length, "m_Length", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

void RaycastCollider::OnAfterLoad(int awakeMode)
{
    // Loaded values must be pushed into a shape that already exists. Without one the fields are
    // enough, since CreateShape reads them.
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(awakeMode);
}

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Length = 1.0f;
}

void RaycastCollider::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        SetLength(extents.y);
        SetCenter(centre);
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

float RaycastCollider::GetScaledLength() const
{
    const Vector3f s = GetGameObject().GetTransform().GetLossyScale();
    // The absolute value keeps a mirrored scale usable, and the floor keeps the height above zero:
    // length 2 at scale y -3 gives 6, at scale y 0 it gives 1e-5.
    return std::max(std::fabs(m_Length * s.y), kMinimumLength);
}

Matrix4x4f RaycastCollider::GetWorldPose() const
{
    const Transform& transform = GetGameObject().GetTransform();
    // The offset uses the unscaled length because TransformPoint applies the scale. Centre y 1 and
    // length 2 put the origin at local y 0.
    const Vector3f origin(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    Matrix4x4f pose;
    pose.SetTR(transform.TransformPoint(origin), transform.GetRotation() * kHalfTurnAboutX);
    return pose;
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape == nullptr)
        return;
    m_Shape->IsCapsule()->SetHeight(GetScaledLength());
    // The origin sits half the length below the centre: it moves with the length.
    TransformChanged(kPositionChanged | kRotationChanged);
}

void RaycastCollider::SetIsTrigger(bool trigger)
{
    Collider::SetIsTrigger(trigger);
    if (m_Shape != nullptr)
        m_Shape->IsCapsule()->SetRadius(trigger ? kTriggerRayRadius : kRayRadius);
}

void RaycastCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged);
}

// An existing shape is destroyed first, so a repeated call replaces the shape.
void RaycastCollider::CreateShape(Rigidbody* ignoredBody)
{
    if (m_Shape != nullptr)
        DestroyShape();
    PhysicsKit::CapsuleShapeDesc desc;
    desc.height = GetScaledLength();
    desc.radius = m_IsTrigger ? kTriggerRayRadius : kRayRadius;
    desc.flags = kSweptCapsuleFlag;
    // A ray weighs nothing.
    desc.density = 0.0f;
    desc.mass = 0.0f;
    FinishShapeCreation(desc, true, ignoredBody);
}

void RaycastCollider::UpdateShapeScale()
{
    if (m_Shape != nullptr)
        m_Shape->IsCapsule()->SetHeight(GetScaledLength());
}

bool RaycastCollider::ComputeLocalPose(const Transform&, const Transform& body, Matrix4x4f& out)
{
    return ComputeRelativePose(GetWorldPose(), body, out);
}

void RaycastCollider::TransformChanged(int mask)
{
    // No rebuild on a parent change: the shape stays where it was made.
    if (m_Shape != nullptr)
    {
        // On a body the shape is posed relative to the body's transform; if no relative pose can
        // be computed, the shape keeps its last one.
        if (Rigidbody* body = GetAttachedRigidbody())
        {
            Matrix4x4f pose;
            if (ComputeLocalPose(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), pose))
                m_Shape->SetLocalPose(ToKitPose(pose));
        }
        else
            UpdateStaticPose();
    }
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
}

void RaycastCollider::UpdateStaticPose()
{
    if (m_Shape == nullptr)
        return;
    const Matrix4x4f pose = GetWorldPose();
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f origin(pose.Get(0, 3), pose.Get(1, 3), pose.Get(2, 3));
    const Quaternionf rotation = transform.GetRotation() * kHalfTurnAboutX;
    // A refused pose leaves the actor where it was.
    if (!AcceptStaticPose(kitmath::ToPose(origin, rotation)))
        return;
    PhysicsKit::Actor& actor = m_Shape->GetActor();
    actor.SetGlobalPosition(kitmath::ToKit(origin));
    actor.SetGlobalOrientationQuat(kitmath::ToKit(rotation));
}
