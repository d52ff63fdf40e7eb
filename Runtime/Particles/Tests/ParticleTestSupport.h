#pragma once

// A scene of particle systems for the tests: the engine's classes with the particle classes, systems on
// game objects of their own, all destroyed at the end of each test.

#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

namespace particletest
{
class ParticleSceneTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterParticleClasses(); }

    // A game object with a transform, a particle system and its renderer.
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
