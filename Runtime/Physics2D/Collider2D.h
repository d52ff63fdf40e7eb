#pragma once

// Collider2D: the base of the 2D collider components. While it is enabled and its game object is active
// in the hierarchy it owns Box2D fixtures built from its shape, all on one body: that of the nearest
// Rigidbody2D (its own game object first, then the ancestors) whose body exists, else the world's static
// ground body. The collider's transform (position, rotation, non-uniform scale) is baked into the shape's
// vertices in that body's space. Fixtures are never changed in place: every change of geometry,
// attachment or trigger flag destroys them and builds them again. Subclasses only build their shapes.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class PhysicsMaterial2D;
class Rigidbody2D;
class Transform;

class Collider2D : public Behaviour
{
    DECLARE_OBJECT_CLASS(Collider2D, Behaviour)

    // Contact states handed to the collision listener when fixtures go (4: re-created, a pair that
    // touches again resumes; 0: dropped without a message).
    static constexpr int kContactsRecreated = 4;
    static constexpr int kContactsDropped = 0;

    Collider2D(MemoryLabel label, ObjectCreateMode mode);
    ~Collider2D() override;

    // Registers the OnTransformChanged and OnLayersChanged handlers and the transform replacement hook.
    static void RegisterMessages();
    static void CleanupClass();

    // Behaviour's step, then for load modes 0, 4 and 16 on an active game object:
    // Recreate(mode == 16, null).
    void OnAfterLoad(int awakeMode) override;
    // No material, not a trigger.
    void Reset() override;
    // Behaviour's step; the fixtures go, and the collider's contacts and ignored pairs are forgotten.
    void Deactivate(int operation) override;

    // Stored form after the behaviour's: "m_Material" (PPtr<PhysicsMaterial2D>), "m_IsTrigger" (bool),
    // aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    // Builds this class's shape(s) and their fixtures, ignoring the given rigid body (may be null) when
    // choosing the body.
    virtual void Create(const Rigidbody2D* ignore) = 0;
    // Without an active game object: the fixtures go. Otherwise they go (contacts kept for re-creation
    // when keepContacts and enabled) and, when enabled, are built again. Inside the world's step the
    // whole re-creation follows the step.
    void Recreate(bool keepContacts, const Rigidbody2D* ignore);
    void DestroyFixtures(bool keepContacts);

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetMaterial(PhysicsMaterial2D* material);
    PhysicsMaterial2D* GetMaterial() const;
    // The Rigidbody2D of the body the fixtures hang on; null without fixtures or on the ground body.
    Rigidbody2D* GetAttachedRigidbody() const;
    // Whether a fixture contains the world point (body's current pose); false on an inactive object.
    bool OverlapPoint(const Vector2f& point) const;

    // Message handlers (mask: 1 position, 2 rotation, 8 scale, 0x20 parent).
    void TransformChanged(int mask);
    void OnLayersChanged();

    const DynamicArray<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The game object's transform, kept while there are fixtures (queries read the depth through it for
    // every collider they meet); null without fixtures.
    Transform* GetFixturesTransform() const { return m_FixturesTransform; }
    // Takes the game object's transform again (it was replaced), or null without fixtures.
    void RefreshFixturesTransform();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    // The body to build on and the collider-to-body matrix: own Rigidbody2D: Rz(-angle) x L without
    // translation; an ancestor's: (T(p) x Rz(angle))^-1 x L; none: the ground body and L (world space).
    void CalculateColliderTransform(b2Body*& body, Matrix4x4f& matrix, const Rigidbody2D* ignore) const;
    // The start of every Create: null when the game object is missing or inactive, or there is no world;
    // else the body to build on, with the collider-to-body matrix.
    b2Body* PrepareCreate(Matrix4x4f& matrix, const Rigidbody2D* ignore) const;
    // Setters: an unchanged value does nothing, a new one is stored and the fixtures re-created.
    template <class T> void StoreAndRecreate(T& field, const T& value)
    {
        if (value == field)
            return;
        field = value;
        Recreate(true, nullptr);
    }
    // Completes def (material, density 1, trigger, user data) and makes one fixture per shape of the list
    // (count shapes), or one from def's own shape when the list is null. Nothing unless active and
    // enabled.
    void CreateFixtures(b2FixtureDef& def, b2Body& body, b2Shape* const* shapes = nullptr, int count = 0);
    // The polygon and edge skin radius of the settings [m].
    static float GetSkinRadius();

private:
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    DynamicArray<b2Fixture*> m_Fixtures;
    Transform* m_FixturesTransform;
};

// A point of a collider's shape carried into body space by the collider-to-body matrix (its 2D part).
inline Vector2f TransformPoint2D(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// Whether the points make a polygon Box2D accepts with positive area: 3 to 8 points; points closer than
// 0.05 to an earlier kept one dropped; a gift-wrapped hull of at least 3 corners, every edge longer than
// 2^-23, area above 2^-23.
bool IsValidPolygonShape(const Vector2f* points, int count);
