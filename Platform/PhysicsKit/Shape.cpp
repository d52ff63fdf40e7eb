/*
 * Checks shape descriptions before creation and manages live shapes, each wrapping one Bullet
 * collision shape that it owns. The constructor copies the description's values, and the
 * destructor deletes the Bullet shape. Setters record the call if the SDK is recording, validate,
 * store the value and, where collision data depends on it, tell the actor to refresh or rebuild. A
 * refused value is reported through KIT_ERROR and leaves the shape as it was. Size changes swap in
 * a new Bullet shape, and checks against the dynamic limit use a reach measured from the actor's
 * origin.
 */
#include <algorithm>

#include "Platform/PhysicsKit/KitBullet.h"

namespace PhysicsKit
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// NaN fails the comparison as well, but positive infinity passes it, so the finite test is needed.
bool Positive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Upper bound on the distance from the actor's origin to the shape's farthest point. Rotation can
// be ignored because extent is a radius around the shape's own origin.
float Reach(const Mat34& pose, float extent)
{
    return Length(pose.t) + extent;
}
} // namespace

// A skin width of exactly -1 is the one negative value accepted; -0.5 fails. Mass need only be
// finite here, while density must also not be negative.
bool ShapeDesc::IsValid() const
{
    return IsPlaceablePose(localPose) && group < kGroupCount && std::isfinite(density) && density >= 0.0f &&
           std::isfinite(mass) && (skinWidth == -1.0f || (std::isfinite(skinWidth) && skinWidth >= 0.0f));
}

bool BoxShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && Positive(dimensions.x) && Positive(dimensions.y) &&
           Positive(dimensions.z) && IsInRange(dimensions);
}

bool SphereShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && Positive(radius) && radius <= kMaximumCoordinate;
}

bool CapsuleShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && Positive(radius) && Positive(height) && radius <= kMaximumCoordinate &&
           height <= kMaximumCoordinate;
}

// The normal must already be near unit length: (0, 1.0005, 0) passes, while (0, 2, 0) and a zero
// vector fail.
bool PlaneShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && IsFinite(normal) && std::fabs(Length(normal) - 1.0f) <= 1e-3f &&
           std::isfinite(d) && std::fabs(d) <= kMaximumCoordinate;
}

// The casts rely on GetType() matching the concrete description. A box with half extents (1, 2, 2)
// offset by (0, 3, 0) gives 3 + 3 = 6.
float ShapeReach(const ShapeDesc& desc)
{
    switch (desc.GetType())
    {
    case ShapeType::kBox:
        return Reach(desc.localPose, Length(static_cast<const BoxShapeDesc&>(desc).dimensions));
    case ShapeType::kSphere:
        return Reach(desc.localPose, static_cast<const SphereShapeDesc&>(desc).radius);
    case ShapeType::kCapsule:
    {
        const auto& capsule = static_cast<const CapsuleShapeDesc&>(desc);
        return Reach(desc.localPose, capsule.radius + 0.5f * capsule.height);
    }
    case ShapeType::kPlane:
        break;
    default:
        return ExtraShapeReach(desc);
    }
    // A plane has no farthest point, so it gets the largest finite float, which exceeds any
    // practical limit.
    return 3.4028235e38f;
}

Shape::Shape(Actor& actor, const ShapeDesc& desc, btCollisionShape* bulletShape)
    : m_Actor(&actor), m_Type(desc.GetType()), m_BulletShape(bulletShape), m_LocalPose(desc.localPose),
      m_Flags(desc.shapeFlags), m_Group(desc.group), m_Material(desc.materialIndex),
      m_SkinWidth(desc.skinWidth), m_Density(desc.density), m_Mass(desc.mass), m_UserData(desc.userData),
      m_Name("shape#" + std::to_string(actor.GetSdk().NextObjectId()))
{
    // The pointer and tag lead from a Bullet shape back to its kit shape, so ReplaceBulletShape
    // must set both again.
    m_BulletShape->setUserPointer(this);
    m_BulletShape->setUserIndex(kKitObjectTag);
    ResolveMaterial();
}

// Caches a pointer to the material's description, falling back to material 0 for an unknown index.
// Material 0 must therefore exist. m_Material keeps the requested index even then.
void Shape::ResolveMaterial()
{
    const Scene& scene = m_Actor->GetScene();
    const Material* material = scene.GetMaterialFromIndex(m_Material);
    m_MaterialDesc = &(material != nullptr ? material : scene.GetMaterialFromIndex(0))->GetDesc();
}

Shape::~Shape()
{
    delete m_BulletShape;
}

// The text is built only while recording, so formatting costs nothing otherwise. The do/while
// wrapper makes the macro a single statement, usable in an unbraced if.
#define KIT_RECORD_SHAPE(text)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (m_Actor->GetSdk().IsRecording())                                                                 \
            m_Actor->GetSdk().Record(m_Name + "." + (text));                                                 \
    } while (false)

// Stricter than its name: zero, negative values and anything above kMaximumCoordinate are refused
// too. It stops at the first bad value, so one call reports at most one error.
bool Shape::CheckFinite(std::initializer_list<float> values, const char* operation) const
{
    for (float value : values)
        if (!Positive(value) || value > kMaximumCoordinate)
        {
            KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                      std::string("Shape::") + operation + ": dimension is not finite and positive");
            return false;
        }
    return true;
}

// A checked downcast: the stored type decides, and a shape of another type yields null.
BoxShape* Shape::IsBox()
{
    return m_Type == ShapeType::kBox ? static_cast<BoxShape*>(this) : nullptr;
}
SphereShape* Shape::IsSphere()
{
    return m_Type == ShapeType::kSphere ? static_cast<SphereShape*>(this) : nullptr;
}
CapsuleShape* Shape::IsCapsule()
{
    return m_Type == ShapeType::kCapsule ? static_cast<CapsuleShape*>(this) : nullptr;
}
PlaneShape* Shape::IsPlane()
{
    return m_Type == ShapeType::kPlane ? static_cast<PlaneShape*>(this) : nullptr;
}

void Shape::SetGroup(uint16_t group)
{
    KIT_RECORD_SHAPE("SetGroup(" + std::to_string(group) + ")");
    if (group >= kGroupCount)
    {
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter, "Shape::SetGroup: group out of range (0-31)");
        return;
    }
    // Setting the same group again skips the filter refresh.
    if (group == m_Group)
        return;
    m_Group = group;
    m_Actor->RefreshFilter(true);
}

// The flag argument may combine several bits. Comparing the trigger state before and after means
// other flags, or a repeated value, cause no rebuild.
void Shape::SetFlag(uint32_t flag, bool value)
{
    KIT_RECORD_SHAPE("SetFlag(" + std::to_string(flag) + ", " + (value ? "true" : "false") + ")");
    const bool wasTrigger = IsTrigger();
    if (value)
        m_Flags |= flag;
    else
        m_Flags &= ~flag;
    if (wasTrigger != IsTrigger())
        m_Actor->RebuildCollision();
}

void Shape::SetLocalPose(const Mat34& pose)
{
    KIT_RECORD_SHAPE("SetLocalPose(" + FormatPose(pose) + ")");
    if (!IsPlaceablePose(pose))
    {
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  "Shape::SetLocalPose: pose is not finite or out of range");
        return;
    }
    // Subtracting the old offset from the current reach leaves the shape's own extent. With reach
    // 5 at offset 2 the extent is 3, so a new offset of 10 gives 13.
    if (m_Actor->IsDynamic() && Reach(pose, GetReach() - Length(m_LocalPose.t)) > kMaximumDynamicReach)
    {
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  "Shape::SetLocalPose: a dynamic shape must lie within 1e5 m of its actor");
        return;
    }
    m_LocalPose = pose;
    m_Actor->RebuildCollision();
}

void Shape::SetGlobalPose(const Mat34& pose)
{
    if (!IsPlaceablePose(pose))
    {
        // Recorded here only on refusal; otherwise SetLocalPose records the converted pose, and
        // recording here too would log the change twice.
        KIT_RECORD_SHAPE("SetGlobalPose(" + FormatPose(pose) + ")");
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  "Shape::SetGlobalPose: pose is not finite or out of range");
        return;
    }
    // Expresses the world pose in the actor's frame. With an unrotated actor at (1, 0, 0), a pose
    // at (3, 0, 0) becomes local (2, 0, 0).
    const btTransform local = ToBullet(m_Actor->GetGlobalPose()).inverse() * ToBullet(pose);
    SetLocalPose(FromBullet(local));
}

Mat34 Shape::GetGlobalPose() const
{
    return FromBullet(ToBullet(m_Actor->GetGlobalPose()) * ToBullet(m_LocalPose));
}

bool Shape::SetMaterial(uint16_t materialIndex)
{
    KIT_RECORD_SHAPE("SetMaterial(" + std::to_string(materialIndex) + ")");
    // Checked before storing, so ResolveMaterial does not need its fallback here.
    if (m_Actor->GetScene().GetMaterialFromIndex(materialIndex) == nullptr)
    {
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  "Shape::SetMaterial: unknown material " + std::to_string(materialIndex));
        return false;
    }
    m_Material = materialIndex;
    ResolveMaterial();
    return true;
}

void Shape::SetSkinWidth(float skinWidth)
{
    KIT_RECORD_SHAPE("SetSkinWidth(" + FormatFloat(skinWidth) + ")");
    if (!(skinWidth == -1.0f || (std::isfinite(skinWidth) && skinWidth >= 0.0f)))
    {
        KIT_ERROR(m_Actor->GetSdk(), kErrorInvalidParameter,
                  "Shape::SetSkinWidth: value is not finite or too small");
        return;
    }
    m_SkinWidth = skinWidth;
}

Bounds3 Shape::GetWorldBounds() const
{
    btVector3 low, high;
    m_BulletShape->getAabb(ToBullet(m_Actor->GetGlobalPose()) * ToBullet(GetBulletLocalPose()), low, high);
    return Bounds3{FromBullet(low), FromBullet(high)};
}

void Shape::SetSkeletonReference(CCDSkeleton* skeleton)
{
    // The new reference is counted before the old one is dropped. Setting the same skeleton again
    // then goes from 1 to 2 to 1 and never touches zero.
    if (skeleton != nullptr)
        ++skeleton->m_References;
    CCDSkeleton* old = m_Skeleton;
    m_Skeleton = skeleton;
    m_Actor->GetSdk().DropSkeletonReference(old);
}

void Shape::SetCCDSkeleton(CCDSkeleton* skeleton)
{
    KIT_RECORD_SHAPE(std::string("SetCCDSkeleton(") + (skeleton != nullptr ? "skeleton" : "none") + ")");
    SetSkeletonReference(skeleton);
    m_Actor->RefreshCCD();
}

// Box dimensions are half extents, hence the factor 8: (0.5, 0.5, 0.5) gives 1. A capsule is a
// cylinder plus two half spheres, so its height excludes the caps. Other types give 0.
float Shape::GetVolume() const
{
    switch (m_Type)
    {
    case ShapeType::kBox:
    {
        const Vec3 d = static_cast<const BoxShape*>(this)->GetDimensions();
        return 8.0f * d.x * d.y * d.z;
    }
    case ShapeType::kSphere:
    {
        const float r = static_cast<const SphereShape*>(this)->GetRadius();
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeType::kCapsule:
    {
        const auto* capsule = static_cast<const CapsuleShape*>(this);
        const float r = capsule->GetRadius();
        return kPi * r * r * capsule->GetHeight() + 4.0f / 3.0f * kPi * r * r * r;
    }
    default:
        break;
    }
    return 0.0f;
}

float Shape::GetReach() const
{
    switch (m_Type)
    {
    case ShapeType::kBox:
        return Reach(m_LocalPose, Length(static_cast<const BoxShape*>(this)->GetDimensions()));
    case ShapeType::kSphere:
        return Reach(m_LocalPose, static_cast<const SphereShape*>(this)->GetRadius());
    case ShapeType::kCapsule:
    {
        const auto* capsule = static_cast<const CapsuleShape*>(this);
        return Reach(m_LocalPose, capsule->GetRadius() + 0.5f * capsule->GetHeight());
    }
    default:
        break;
    }
    return 3.4028235e38f;
}

// Bullet's convex shapes keep their size fixed: a new size is a new Bullet shape in the old one's place.
void Shape::ReplaceBulletShape(btCollisionShape* shape)
{
    shape->setUserPointer(this);
    shape->setUserIndex(kKitObjectTag);
    // The old shape must outlive RebuildCollision, since the actor's collision may refer to it
    // until the rebuild is done.
    btCollisionShape* old = m_BulletShape;
    m_BulletShape = shape;
    m_Actor->RebuildCollision();
    delete old;
}

namespace
{
// Static actors pass at any size, and a reach exactly at the limit is accepted.
bool CheckDynamicReach(Shape& shape, float reach, const char* operation)
{
    if (!shape.GetActor().IsDynamic() || reach <= kMaximumDynamicReach)
        return true;
    KIT_ERROR(shape.GetActor().GetSdk(), kErrorInvalidParameter,
              std::string("Shape::") + operation + ": a dynamic shape must lie within 1e5 m of its actor");
    return false;
}
} // namespace

void BoxShape::SetDimensions(const Vec3& halfExtents)
{
    KIT_RECORD_SHAPE("SetDimensions" + FormatVec(halfExtents));
    // The finite check runs first and short-circuits, so a bad size yields one error and the reach
    // is computed from usable numbers.
    if (!CheckFinite({halfExtents.x, halfExtents.y, halfExtents.z}, "SetDimensions") ||
        !CheckDynamicReach(*this, Reach(m_LocalPose, Length(halfExtents)), "SetDimensions"))
        return;
    m_Dimensions = halfExtents;
    ReplaceBulletShape(new btBoxShape(ToBullet(halfExtents)));
}

void SphereShape::SetRadius(float radius)
{
    KIT_RECORD_SHAPE("SetRadius(" + FormatFloat(radius) + ")");
    if (!CheckFinite({radius}, "SetRadius") ||
        !CheckDynamicReach(*this, Reach(m_LocalPose, radius), "SetRadius"))
        return;
    m_Radius = radius;
    ReplaceBulletShape(new btSphereShape(radius));
}

// Height is the distance between the cap centres: radius 0.5 and height 2 give a total length of 3
// and an extent of 1.5.
void CapsuleShape::SetDimensions(float radius, float height)
{
    KIT_RECORD_SHAPE("SetDimensions(" + FormatFloat(radius) + ", " + FormatFloat(height) + ")");
    if (!CheckFinite({radius, height}, "SetDimensions") ||
        !CheckDynamicReach(*this, Reach(m_LocalPose, radius + 0.5f * height), "SetDimensions"))
        return;
    m_Radius = radius;
    m_Height = height;
    ReplaceBulletShape(new btCapsuleShape(radius, height));
}

// Goes through SetDimensions, so recordings and errors carry that name.
void CapsuleShape::SetRadius(float radius)
{
    SetDimensions(radius, m_Height);
}

void CapsuleShape::SetHeight(float height)
{
    SetDimensions(m_Radius, height);
}
} // namespace PhysicsKit
