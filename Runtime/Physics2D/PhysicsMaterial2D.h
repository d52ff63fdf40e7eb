#pragma once

// PhysicsMaterial2D: the surface values a 2D collider copies into its fixtures when it makes them
// (friction into the fixture's friction, bounciness into its restitution). A later change reaches a
// fixture only when its collider re-creates it.

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"

class PhysicsMaterial2D : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)

    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;
    static constexpr float kMaxValue = 100000.0f;

    PhysicsMaterial2D(MemoryLabel label, ObjectCreateMode mode);
    ~PhysicsMaterial2D() override;

    // Friction 0.4, bounciness 0.
    void Reset() override;
    // Each value held within 0-100000, quietly.
    void CheckConsistency() override;

    float GetFriction() const { return friction; }
    float GetBounciness() const { return bounciness; }

    // Stored form after the name: "friction", "bounciness" (floats, no m_ prefix).
    DECLARE_OBJECT_SERIALIZE()

private:
    float friction;
    float bounciness;
};
