#pragma once

// The 2D physics module's life: the Box2D world with its static ground body, the manager registered as
// the engine's IPhysics2D, and the two player-loop hooks. It lives from the class initialisation of
// Physics2DSettings to its class clean-up. Main thread only.

#include "Runtime/Foundation/Math/Vector2f.h"

class b2World;
class b2Body;
class Physics2DManager;

// Hands the callbacks of the module's classes to the engine's module list; call before the engine
// registers its classes.
void RegisterPhysics2DModule();

void InitializePhysics2D();
void CleanupPhysics2D();
// Between levels: when the world holds nothing but a bare ground body (no fixture, no joint), it is made
// again with the settings' gravity. Otherwise nothing.
void ResetPhysics2DWorldIfEmpty();

void CreatePhysics2DWorld(const Vector2f& gravity);
void DestroyPhysics2DWorld();

// Null outside the module's life.
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
Physics2DManager* GetPhysics2DManager();
