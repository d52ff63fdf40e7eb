/*
 * Keeps a box's size and centre in step with its PhysicsKit shape. Sizes reach the shape as half
 * extents from GetScaledExtents, which folds in the transform's scale; centre and transform
 * changes go through TransformChanged, which places the shape relative to the attached rigidbody
 * or, without one, as a static shape. The setters also work before a shape exists: they store the
 * value, and CreateShape builds from it later.
 */
#include "Runtime/Physics/BoxCollider.h"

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
// Indices into the eight points of CreateCCDSkeleton, two triangles a face. In an index, 4 means
// -x, 2 means +y and 1 means +z, so {0, 1, 3} and {0, 3, 2} cover the +x face. Reordering the
// points breaks this table.
constexpr uint32_t kBoxSkeletonTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                                   {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};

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

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(0.0f, 0.0f, 0.0f)
{
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Size and centre hold no references, so a remapping pass is done after the base class.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.SetVersion(2);
    transfer.Align();
    // Size is stored before centre; the order is part of the stored form.
    transfer.Transfer(m_Size, "m_Size", kMetaManagerSettings);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void BoxCollider::OnAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Passing the members to their own setters changes no value, but the setters update the
        // shape even when the value is equal.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(awakeMode);
}

void BoxCollider::Reset()
{
    // Changes the fields only; an existing shape is not updated here.
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    // The null test must come first, as GetGameObject() is used as a reference. The bounds give
    // half sizes, hence the doubling below.
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        SetSize(extents * 2.0f);
        SetCenter(centre);
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// Half the scaled size on each axis, without sign: size 2 at scale -3 gives 3.
Vector3f BoxCollider::GetScaledExtents() const
{
    const Vector3f s = GetGameObject().GetTransform().GetLossyScale();
    // A flat box (a size or a scale of 0 on an axis) stays a valid kit box.
    return Vector3f(std::max(std::fabs(m_Size.x * s.x) / 2.0f, kMinimumExtent),
                    std::max(std::fabs(m_Size.y * s.y) / 2.0f, kMinimumExtent),
                    std::max(std::fabs(m_Size.z * s.z) / 2.0f, kMinimumExtent));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (!(size == m_Size))
        m_Size = size;
    if (m_Shape == nullptr)
        return;
    const Vector3f extents = GetScaledExtents();
    m_Shape->IsBox()->SetDimensions({extents.x, extents.y, extents.z});
    NotifyBodyShapesChanged();
    UpdateCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

void BoxCollider::CreateShape(Rigidbody* ignoredBody)
{
    // Drops the old shape first, so that the collider never owns two.
    if (m_Shape != nullptr)
        DestroyShape();
    PhysicsKit::BoxShapeDesc desc;
    const Vector3f extents = GetScaledExtents();
    desc.dimensions = {extents.x, extents.y, extents.z};
    FinishShapeCreation(desc, true, ignoredBody);
}

void BoxCollider::UpdateShapeScale()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f extents = GetScaledExtents();
    m_Shape->IsBox()->SetDimensions({extents.x, extents.y, extents.z});
    UpdateCCDSkeleton();
}

bool BoxCollider::ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out)
{
    return ComputeLocalPoseWithCenter(collider, body, m_Center, out);
}

void BoxCollider::TransformChanged(int mask)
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
            // On the body's own game object, collider and body move together, so a plain move
            // leaves the shape where it was relative to the body. On another object any change can
            // shift it.
            if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & (kOwnChange | kScaleChanged)) != 0)
                NotifyBodyShapesChanged();
        }
        else
            UpdateStaticPose();
    }
    // Comes after the pose update; UpdateShapeScale does its own test for a missing shape.
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
}

void BoxCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}

PhysicsKit::CCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    const Vector3f e = GetScaledExtents() * scale;
    const float a = e.x, b = e.y, c = e.z;
    const float points[8][3] = {{a, -b, -c}, {a, -b, c}, {a, b, -c}, {a, b, c},
                                {-a, -b, -c}, {-a, -b, c}, {-a, b, -c}, {-a, b, c}};
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    // Three 4-byte values, for a point and for a triangle alike.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = kBoxSkeletonTriangles;
    mesh.flags = 0;
    return sdk->CreateCCDSkeleton(mesh);
}
