// Gravity of the initial module from the physics world the engine starts: in world axes for a world
// system, in the system's own axes for a local one, and none once the physics module is gone.

#include <gtest/gtest.h>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
TEST(ParticleGravity, TheWorldsGravityInWorldOrLocalAxes)
{
    PhysicsManager* manager = physicstest::StartPhysicsEngine();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(GetIPhysics(), nullptr);
    manager->SetGravity(Vector3f(0.0f, -8.0f, 0.0f));

    InitialModule module;
    module.gravityModifier = 0.5f;
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    // A system turned a quarter about z: world down (0, -1, 0) is local (-1, 0, 0).
    runtime.localToWorld.SetIdentity();
    runtime.localToWorld[0] = 0.0f;
    runtime.localToWorld[1] = 1.0f;
    runtime.localToWorld[4] = -1.0f;
    runtime.localToWorld[5] = 0.0f;
    InvertMatrix3DAffine(runtime.localToWorld, runtime.worldToLocal);
    runtime.worldGravity = InitialModule::ReadWorldGravity();
    settings.moveWithTransform = false;
    EXPECT_EQ(module.GetGravity(settings, runtime), Vector3f(0.0f, -4.0f, 0.0f));
    settings.moveWithTransform = true;
    const Vector3f local = module.GetGravity(settings, runtime);
    EXPECT_NEAR(local.x, -4.0f, 1e-6f);
    EXPECT_NEAR(local.y, 0.0f, 1e-6f);
    EXPECT_NEAR(local.z, 0.0f, 1e-6f);

    // The jobs read the copy: a change of the world's gravity reaches them with the next copy.
    manager->SetGravity(Vector3f(0.0f, -2.0f, 0.0f));
    EXPECT_NEAR(module.GetGravity(settings, runtime).x, -4.0f, 1e-6f);
    physicstest::StopPhysicsEngine();
    EXPECT_EQ(InitialModule::ReadWorldGravity(), Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace
