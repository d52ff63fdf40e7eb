#pragma once

// A scene of particle systems for the tests: the engine's classes with the particle classes, systems on
// game objects of their own, all destroyed at the end of each test.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

namespace particletest
{
// The store's count, then its positions, velocities, lifetimes and seeds (32 bytes a particle), appended
// to bytes: runs are compared bit for bit.
inline void AppendParticleBytes(std::vector<uint8_t>& bytes, const ParticleStorage& p)
{
    const auto append = [&bytes](const void* data, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + n);
    };
    const size_t n = p.Count();
    append(&n, sizeof(n));
    append(p.position.data(), n * sizeof(Vector3f));
    append(p.velocity.data(), n * sizeof(Vector3f));
    append(p.lifetime.data(), n * sizeof(float));
    append(p.randomSeed.data(), n * sizeof(uint32_t));
}

inline void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class ParticleSceneTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterParticleClasses(); }

    // A game object with a transform and a particle system (the missing renderer class is logged).
    ParticleSystem& MakeSystem(const char* name = "Particles")
    {
        ScopedLogCapture quiet;
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "ParticleSystem", nullptr);
        objects.push_back(gameObject);
        return *static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(ClassID::ParticleSystem));
    }
    void TearDown() override
    {
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        objects.clear();
        cameratest::CameraTest::TearDown();
    }

    std::vector<GameObject*> objects;
};
} // namespace particletest
