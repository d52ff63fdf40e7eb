/*
 * Holds the module's single state and builds and tears it down in matching order.
 * InitializePhysics2D makes the manager, then the world, and lastly hooks both into the player
 * loop; CleanupPhysics2D unhooks first, then destroys the world and the manager. The world can
 * also be replaced on its own by ResetPhysics2DWorldIfEmpty, while the manager, listener and
 * filter stay.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2DClasses.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/ShouldCollide2D.h"

namespace
{
// The world's contact filter in place of Box2D's category filtering.
class ContactFilter2D : public b2ContactFilter
{
public:
    // Box2D asks when it is about to create a contact and again for contacts flagged for
    // filtering, so a changed answer reaches an existing contact only after a refilter.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        return ShouldCollide2D(*fixtureA, *fixtureB);
    }
};

// The world keeps bare pointers to the listener and filter and does not own them. Held here by
// value in static storage, they outlast each world and serve the next one.
struct Physics2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D collisionListener;
    ContactFilter2D contactFilter;
};

Physics2DState s_State;

// Used for the first world, and on a reset when there are no settings to ask.
constexpr Vector2f kStartGravity(0.0f, -9.81f);

void FixedUpdateHook()
{
    if (s_State.manager != nullptr)
        s_State.manager->FixedUpdate();
}

void DynamicUpdateHook()
{
    if (s_State.manager != nullptr)
        s_State.manager->DynamicUpdate();
}

} // namespace

void RegisterPhysics2DModule()
{
    SetModuleClassCallbacks(Physics2DSettings::kClassID,
                            ClassCallbacks{&Physics2DSettings::RegisterClass,
                                           &Physics2DSettings::InitializeClass, nullptr,
                                           &Physics2DSettings::CleanupClass});
    SetModuleClassCallbacks(Rigidbody2D::kClassID,
                            ClassCallbacks{&Rigidbody2D::RegisterClass, &Rigidbody2D::InitializeClass,
                                           nullptr, &Rigidbody2D::CleanupClass});
    RegisterJoint2DClasses();
    SetModuleClassCallbacks(PhysicsMaterial2D::kClassID,
                            ClassCallbacks{&PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr});
    RegisterCollider2DClasses();
}

// Expects that no world exists: the stored pointers are overwritten without a look, so a previous
// world has to go through DestroyPhysics2DWorld first.
void CreatePhysics2DWorld(const Vector2f& gravity)
{
    s_State.world = KAVRA_NEW(b2World, kMemPhysics)(b2Vec2(gravity.x, gravity.y));
    s_State.world->SetContactListener(&s_State.collisionListener);
    s_State.world->SetContactFilter(&s_State.contactFilter);

    b2BodyDef ground; // static, at the origin, awake, no user data
    ground.type = b2_staticBody;
    Box2DAdapter::SetEnabled(ground, true);
    s_State.groundBody = Box2DAdapter::CreateBody(*s_State.world, ground, 0);
}

void DestroyPhysics2DWorld()
{
    if (s_State.world == nullptr)
        return;
    // The ground body's memory belongs to the world, so it goes first. Both pointers are nulled,
    // which makes the getters return null until a new world is made.
    Box2DAdapter::DestroyBody(*s_State.world, s_State.groundBody);
    s_State.groundBody = nullptr;
    Box2DAdapter::DeleteWorld(s_State.world);
    s_State.world = nullptr;
    // The world ends its contacts without telling the listener.
    s_State.collisionListener.Clear();
}

void InitializePhysics2D()
{
    // A repeated call leaves the running manager and world alone.
    if (s_State.manager != nullptr)
        return;
    s_State.manager = KAVRA_NEW(Physics2DManager, kMemPhysics)();
    SetIPhysics2D(s_State.manager);
    CreatePhysics2DWorld(kStartGravity);
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.slots[kPhysics2DFixedUpdate] = &FixedUpdateHook;
    hooks.slots[kPhysics2DUpdate] = &DynamicUpdateHook;
}

void CleanupPhysics2D()
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    // A slot that meanwhile holds another function is left as it is.
    if (hooks.slots[kPhysics2DFixedUpdate] == &FixedUpdateHook)
        hooks.slots[kPhysics2DFixedUpdate] = nullptr;
    if (hooks.slots[kPhysics2DUpdate] == &DynamicUpdateHook)
        hooks.slots[kPhysics2DUpdate] = nullptr;
    DestroyPhysics2DWorld();
    if (s_State.manager != nullptr)
    {
        KAVRA_DELETE(s_State.manager, kMemPhysics);
        s_State.manager = nullptr;
    }
    SetIPhysics2D(nullptr);
}

void ResetPhysics2DWorldIfEmpty()
{
    b2World* world = s_State.world;
    // The ground body itself counts as one, so a single further body makes the count 2 and stops
    // the reset.
    if (world == nullptr || world->GetBodyCount() > 1 || world->GetJointCount() != 0)
        return;
    b2Body* ground = s_State.groundBody;
    if (ground != nullptr && (ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr))
        return;
    Physics2DSettings* settings = GetPhysics2DSettings();
    Vector2f gravity = settings != nullptr ? settings->GetGravity() : kStartGravity;
    // Settings read without their after-load step may still hold a refused gravity: the world keeps its
    // own.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y))
        gravity = Vector2f(world->GetGravity().x, world->GetGravity().y);
    // The gravity must be settled before this call, since the fallback above reads it from the
    // world being destroyed.
    DestroyPhysics2DWorld();
    CreatePhysics2DWorld(gravity);
}

// A reset replaces both the world and its ground body, so callers should fetch the pointers anew
// rather than keep them across levels.
b2World* GetPhysics2DWorld()
{
    return s_State.world;
}

b2Body* GetPhysics2DGroundBody()
{
    return s_State.groundBody;
}

Physics2DManager* GetPhysics2DManager()
{
    return s_State.manager;
}
