/*
 * Decides whether two fixtures may collide: the tests shared with the collision listener run
 * first, then the manager is asked whether the collider pair is ignored.
 */
#include "Runtime/Physics2D/ShouldCollide2D.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"

bool ShouldCollide2D(b2Fixture& fixtureA, b2Fixture& fixtureB)
{
    if (!ContactFixturesMayCollide2D(fixtureA, fixtureB))
        return false;
    // With no manager there are no ignored pairs, so the fixtures collide.
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr ||
           !manager->GetIgnoreCollision(Box2DAdapter::GetUserData<Collider2D>(fixtureA),
                                        Box2DAdapter::GetUserData<Collider2D>(fixtureB));
}
