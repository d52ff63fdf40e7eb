/*
 * Sets friction and bounciness to their defaults at construction and on Reset, clamps both in
 * CheckConsistency and hands them to the transfer by name.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/Physics2D/Physics2DClamp.h"

PhysicsMaterial2D::PhysicsMaterial2D(MemoryLabel label, ObjectCreateMode mode)
    : NamedObject(label, mode), friction(kDefaultFriction), bounciness(kDefaultBounciness)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() = default;

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    friction = kDefaultFriction;
    bounciness = kDefaultBounciness;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Held from below as well as above, so a stored friction of -1 becomes 0.
    friction = ClampStoredValue(friction, 0.0f, kMaxValue);
    bounciness = ClampStoredValue(bounciness, 0.0f, kMaxValue);
}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(friction, "friction", kMetaManagerSettings);
    transfer.Transfer(bounciness, "bounciness", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
