#include "Runtime/Physics2D/ShouldCollide2D.h"

#include <box2d/box2d.h>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

bool ShouldCollide2D(b2Fixture& fixtureA, b2Fixture& fixtureB)
{
    if (fixtureA.GetBody()->GetType() != b2_dynamicBody && fixtureB.GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA.IsSensor() && !fixtureB.IsSensor())
        return false;

    Collider2D* colliderA = Box2DAdapter::GetUserData<Collider2D>(fixtureA);
    Collider2D* colliderB = Box2DAdapter::GetUserData<Collider2D>(fixtureB);
    if ((colliderA != nullptr && !colliderA->GetEnabled()) ||
        (colliderB != nullptr && !colliderB->GetEnabled()))
        return false;
    if (colliderA == nullptr || colliderB == nullptr)
        return true;

    GameObject* objectA = colliderA->GetGameObjectPtr();
    GameObject* objectB = colliderB->GetGameObjectPtr();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings != nullptr && objectA != nullptr && objectB != nullptr)
    {
        // Both rows of the matrix are read: a matrix edited on one side only keeps the layers apart
        // whichever fixture Box2D hands over first.
        const int layerA = int(objectA->GetLayer());
        const int layerB = int(objectB->GetLayer());
        if (settings->GetIgnoreLayerCollision(layerA, layerB) ||
            settings->GetIgnoreLayerCollision(layerB, layerA))
            return false;
    }

    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->GetIgnoreCollision(colliderA, colliderB);
}
