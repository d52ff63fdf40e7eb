#pragma once

// Fixture of the 3D physics tests (the engine started as PhysicsEngineStart.h does), helpers to make game
// objects with bodies and to attach kit shapes straight to their actors (colliders do this once they
// exist), and the same scenes in plain kit calls.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Platform/PhysicsKit/Joints.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace physicstest
{
constexpr float kPi = 3.1415927f;
constexpr float kLargest = 3.4028235e38f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr const char* kIllegal =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";

// A value of type T at `offset` of a stored form, and one written there.
template <class T> T Get(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, &bytes[offset], sizeof(T));
    return value;
}

template <class T> void Patch(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

// A component of class T added to the game object.
template <class T> T& Add(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<T*>(component);
}

inline Vector3f V(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectVec(const PhysicsKit::Vec3& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A joint side's frame in world space: the anchor point and the axis and normal directions.
struct WorldFrame
{
    Vector3f anchor, axis, normal;
};

inline WorldFrame SideInWorld(const PhysicsKit::JointDesc& desc, int side, const Transform* body)
{
    if (body == nullptr)
        return {V(desc.localAnchor[side]), V(desc.localAxis[side]), V(desc.localNormal[side])};
    return {body->GetPosition() + body->TransformDirection(V(desc.localAnchor[side])),
            body->TransformDirection(V(desc.localAxis[side])),
            body->TransformDirection(V(desc.localNormal[side]))};
}

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = StartPhysicsEngine(); }
    void TearDown() override { StopPhysicsEngine(); }

    PhysicsManager* manager = nullptr;
};

// A game object with a transform at `position`, under `parent` when given.
inline GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f),
                              Transform* parent = nullptr)
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    Transform& transform = gameObject->GetTransform();
    if (parent != nullptr)
        transform.SetParent(parent);
    transform.SetPosition(position);
    return *gameObject;
}

inline Rigidbody& AddBody(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, ClassID::Rigidbody, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<Rigidbody*>(component);
}

inline Rigidbody& MakeBody(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f),
                           Transform* parent = nullptr)
{
    return AddBody(MakeObject(name, position, parent));
}

// A kit box of half extents `half` straight on the body's actor (colliders do this once they exist),
// then the body's mass distribution.
inline PhysicsKit::Shape* AttachBox(Rigidbody& body, const PhysicsKit::Vec3& half, bool trigger = false,
                                    void* userData = nullptr)
{
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = half;
    if (trigger)
        box.shapeFlags |= PhysicsKit::kTriggerEnable;
    box.userData = userData;
    PhysicsKit::Shape* shape = body.GetActor()->CreateShape(box);
    body.UpdateMassDistribution();
    return shape;
}

// The body descriptor a new Rigidbody gives its actor, for the same body built with plain kit calls.
inline PhysicsKit::BodyDesc DefaultBodyDesc(float mass = 1.0f)
{
    PhysicsKit::BodyDesc body;
    body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
    body.mass = mass;
    body.wakeUpCounter = 0.39999998f;
    body.angularDamping = 0.05f;
    body.flags = PhysicsKit::kBodyVisualization | PhysicsKit::kBodyEnergySleepTest;
    body.solverIterationCount = 6;
    return body;
}

// A second scene made as the module makes its main scene, for the same bodies built with plain kit
// calls.
inline PhysicsKit::Scene* MakeReferenceScene()
{
    PhysicsKit::SceneDesc desc;
    desc.flags = PhysicsKit::kSceneDisableSceneMutex;
    PhysicsKit::Scene* scene = GetPhysicsSDK()->CreateScene(desc);
    scene->SetGravity({0.0f, -9.81f, 0.0f});
    scene->SetTiming(1.0f, 8, PhysicsKit::TimeStepMethod::kVariable);
    return scene;
}

// A dynamic actor with one box at `position`, its mass from the box scaled to `mass`, as a Rigidbody
// with that box gets it.
inline PhysicsKit::Actor* AddReferenceBox(PhysicsKit::Scene& scene, const PhysicsKit::Vec3& position,
                                          const PhysicsKit::Vec3& half, float mass = 1.0f, bool kinematic = false)
{
    PhysicsKit::BodyDesc body = DefaultBodyDesc(mass);
    if (kinematic)
        body.flags |= PhysicsKit::kBodyKinematic;
    PhysicsKit::ActorDesc desc;
    desc.body = &body;
    PhysicsKit::Actor* actor = scene.CreateActor(desc);
    PhysicsKit::Mat34 pose;
    pose.t = position;
    actor->SetGlobalPose(pose);
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = half;
    actor->CreateShape(box);
    actor->UpdateMassFromShapes(0.0f, mass);
    return actor;
}

// A static floor of half extents (50, 0.5, 50) with its top at y = 0.
inline PhysicsKit::Actor* AddFloor(PhysicsKit::Scene& scene)
{
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {50.0f, 0.5f, 50.0f};
    box.localPose.t = {0.0f, -0.5f, 0.0f};
    PhysicsKit::ActorDesc desc;
    desc.shapes.push_back(&box);
    return scene.CreateActor(desc);
}

// The message parts of the captured console lines (the text before the source-position part).
inline std::vector<std::string> LoggedMessages(const ScopedLogCapture& capture)
{
    std::vector<std::string> messages;
    for (const std::string& text : capture.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    return messages;
}
} // namespace physicstest
