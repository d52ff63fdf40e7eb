#pragma once

// Collider: the base of the 3D collider components. Each collider owns at most one kit shape, and only
// while it is enabled and its game object is active in the hierarchy. The shape sits on the actor of the
// first active Rigidbody found on the collider's game object or above it (posed relative to the body,
// without scale, the body's mass frame recomputed from its shapes), or else on a static actor of its own
// posed in world space. The shape's user data is the collider; a body's actor carries its Rigidbody as
// user data, a collider's static actor none. Subclasses fill the shape descriptor, the scale rules and
// the pose with a centre. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace PhysicsKit
{
struct Mat34;
class CCDSkeleton;
class Shape;
struct ShapeDesc;
} // namespace PhysicsKit

class PhysicMaterial;
class Rigidbody;
class Transform;
struct ScriptingObject;

// One point of a collision as the contact reports hand it over.
struct CollisionContactPoint
{
    class Collider* collider0 = nullptr; // null when the kit marked that shape deleted
    class Collider* collider1 = nullptr;
    Vector3f point;
    Vector3f normal; // the normal of the point's patch
};

// The contact points of one collision record. The common cases (a box on a face reports four points)
// stay inside the record, so that queueing, copying and clearing the step's records allocate nothing;
// more points move into a heap block.
class CollisionContactList
{
public:
    static constexpr size_t kInlineCapacity = 4;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const CollisionContactPoint* data() const { return m_Overflow.empty() ? m_Inline : m_Overflow.data(); }
    CollisionContactPoint* data() { return m_Overflow.empty() ? m_Inline : m_Overflow.data(); }
    const CollisionContactPoint& operator[](size_t i) const { return data()[i]; }
    CollisionContactPoint& operator[](size_t i) { return data()[i]; }
    const CollisionContactPoint* begin() const { return data(); }
    const CollisionContactPoint* end() const { return data() + m_Size; }

    void push_back(const CollisionContactPoint& point)
    {
        if (m_Overflow.empty() && m_Size < kInlineCapacity)
        {
            m_Inline[m_Size++] = point;
            return;
        }
        if (m_Overflow.empty())
            m_Overflow.assign(m_Inline, m_Inline + m_Size);
        m_Overflow.push_back(point);
        ++m_Size;
    }
    // Keeps a heap block's capacity for the next points.
    void clear()
    {
        m_Size = 0;
        m_Overflow.clear();
    }

private:
    CollisionContactPoint m_Inline[kInlineCapacity];
    size_t m_Size = 0;
    std::vector<CollisionContactPoint> m_Overflow; // every point once there are more than fit in place
};

// The parameter of the collision messages (parameter class 100004): one touching pair of one report.
struct CollisionRecord
{
    int events = 0;   // the kit's pair flags of the report: 2 start touch, 4 end touch, 8 touch
    uint8_t side = 0; // 0 while delivered to the pair's first object, 1 to the second
    Rigidbody* rigidbody0 = nullptr;
    Rigidbody* rigidbody1 = nullptr;
    class Collider* collider0 = nullptr;
    class Collider* collider1 = nullptr;
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    Vector3f relativeVelocity; // actor 0's velocity minus actor 1's
    CollisionContactList contacts;
};

class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component)

    // Transform-change bits the colliders read, and the bit a collider's own centre change adds.
    static constexpr int kPositionChanged = 0x1;
    static constexpr int kRotationChanged = 0x2;
    static constexpr int kScaleChanged = 0x8;
    static constexpr int kParentChanged = 0x20;
    static constexpr int kOwnChange = int(0x80000000u);
    static constexpr int kRaycastColliderClassID = 140;
    static constexpr float kLargestFloat = 3.4028235e38f;

    Collider(MemoryLabel label, ObjectCreateMode mode);
    // Runs this class's DestroyShape (not a subclass's).
    ~Collider() override;

    // Registers "OnLayersChanged", "ForceRecreateCollider" and "OnTransformChanged" for every collider
    // class, and the operations a Rigidbody asks of its colliders.
    static void InitializeClass();
    static void CleanupClass();

    // Stored form after the component's: "m_Material" (only when SupportsMaterial), "m_IsTrigger",
    // "m_Enabled", aligned.
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Deactivate(int operation) override;
    // A static actor's contact-report group: 2 for mask bit 0x1, 1 for 0x2, else 0.
    void OnSupportedMessagesChanged(int mask) override;

    // The virtual slots, in the order the collider classes fill them.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual AABB GetBounds();
    virtual void CreateShape(Rigidbody* ignoredBody) = 0;
    virtual void UpdateShapeScale() = 0;
    virtual void DestroyShape();
    virtual void RecreateShape();
    virtual bool ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out);
    virtual void TransformChanged(int mask);
    virtual void UpdateStaticPose();
    virtual PhysicsKit::CCDSkeleton* CreateCCDSkeleton(float scale);

    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    // True while the collider has no shape because its pose was one the kit does not place (not finite,
    // or beyond its coordinate limit): the shape is made at the next transform change or activation.
    bool WaitsForValidPose() const { return m_WaitsForPose; }
    // Makes the shape of a collider that waits for a valid pose, when active and enabled; false when the
    // collider was not waiting.
    bool CreateWaitingShape();
    PhysicsKit::Shape* GetOrCreateShape();
    void CreateShapeIfActive(Rigidbody* ignoredBody);
    // The body whose actor holds the shape; null without a shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    // The scene material index of m_Material, 0 when none or not resolvable.
    int GetMaterialIndex() const;
    int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    bool GetIsTrigger() const { return m_IsTrigger; }
    bool GetEnabled() const { return m_Enabled; }
    // The first Rigidbody on an active game object, the collider's own first and then its ancestors',
    // never `ignoredBody`.
    Rigidbody* FindRigidbody(Rigidbody* ignoredBody) const;
    // The common end of every CreateShape (see the .cpp).
    void FinishShapeCreation(PhysicsKit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignoredBody);
    bool ComputeLocalPoseWithCenter(const Transform& collider, const Transform& body, const Vector3f& centre,
                                    Matrix4x4f& out);
    void UpdateStaticPoseWithCenter(const Vector3f& centre);
    // The body's mass frame from its shapes, when the shape sits on a body.
    void NotifyBodyShapesChanged();
    // A new half-scale skeleton on a shape of a continuous-collision body.
    void UpdateCCDSkeleton();
    // The managed Collision for one collision record; null without the script runtime's classes.
    static ScriptingObject* CreateScriptCollision(const CollisionRecord& record);

    // Message handlers.
    void OnLayersChanged();
    void HandleForceRecreate();

protected:
    // Collider's own release (the destructor's): the shape, its static actor, its skeleton.
    void DestroyShapeBase();
    // The test every static pose passes before it reaches the shape: false, with a message naming the
    // object, for a pose the kit does not place (a fresh shape is then released, see FinishShapeCreation;
    // a placed one keeps its last pose).
    bool AcceptStaticPose(const PhysicsKit::Mat34& pose);
    void ReportRefusedPose(const char* outcome) const;

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    bool m_WaitsForPose = false;
    bool m_PlacingNewShape = false;   // FinishShapeCreation's first UpdateStaticPose runs
    bool m_StaticPoseRefused = false; // and AcceptStaticPose refused its pose
};

// The relative pose of `world` (translation and rotation) in `body`'s frame without scale, tested for
// finite numbers ("Invalid parameter because it was infinity or nan." when not).
bool ComputeRelativePose(const Matrix4x4f& world, const Transform& body, Matrix4x4f& out);
