#pragma once

// Fixture of the 2D physics tests: the engine's core classes, the time manager and the 2D module started
// through the module list, the message tables built, a TimeManager and Physics2DSettings in the manager
// context; helpers to make game objects with bodies and to attach raw fixtures (without colliders), and
// the raw Box2D reference scene.

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"

namespace physics2dtest
{
class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override { settings = StartPhysics2DEngine(); }

    void TearDown() override { StopPhysics2DEngine(); }

    static GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f::zero(),
                                  Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& transform = gameObject->GetTransform();
        if (parent != nullptr)
            transform.SetParent(parent);
        transform.SetPosition(position);
        return *gameObject;
    }

    static Rigidbody2D& AddBody(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, ClassID::Rigidbody2D, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<Rigidbody2D*>(component);
    }

    static Rigidbody2D& MakeBody(const char* name, const Vector3f& position = Vector3f::zero(),
                                 Transform* parent = nullptr)
    {
        return AddBody(MakeObject(name, position, parent));
    }

    // A box fixture of half extents (hx, hy) centred at centre, with the settings' skin radius.
    static b2Fixture* AttachBox(Rigidbody2D& body, float hx, float hy, float density,
                                const b2Vec2& centre = b2Vec2(0.0f, 0.0f), bool sensor = false)
    {
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy, centre, 0.0f);
        b2FixtureDef def;
        def.shape = &shape;
        def.density = density;
        def.isSensor = sensor;
        return Box2DAdapter::CreateFixture(*body.GetBody(), def, body.GetMass(), body.GetInstanceID());
    }

    static b2Fixture* AttachCircle(Rigidbody2D& body, float radius, float density, const b2Vec2& centre)
    {
        b2CircleShape shape;
        shape.m_radius = radius;
        shape.m_p = centre;
        b2FixtureDef def;
        def.shape = &shape;
        def.density = density;
        return Box2DAdapter::CreateFixture(*body.GetBody(), def, body.GetMass(), body.GetInstanceID());
    }

    // A floor box of half extents (10, 0.5) with its top at y = 0, on the ground body.
    static void AddGroundFloor()
    {
        b2PolygonShape shape;
        shape.SetAsBox(10.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
        b2FixtureDef def;
        def.shape = &shape;
        Box2DAdapter::CreateFixture(*GetPhysics2DGroundBody(), def, 1.0f, 0);
    }

    static void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            GetPhysics2DManager()->FixedUpdate();
    }

    Physics2DSettings* settings = nullptr;
};

// The same scene in plain Box2D: world with the engine's start gravity, a static ground body first.
struct ReferenceWorld
{
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* ground = nullptr;

    ReferenceWorld()
    {
        b2BodyDef def;
        ground = world.CreateBody(&def);
    }
    void Step(int count = 1, int velocityIterations = 8, int positionIterations = 3)
    {
        for (int i = 0; i < count; ++i)
            world.Step(0.02f, velocityIterations, positionIterations);
    }
    void AddGroundFloor()
    {
        b2PolygonShape shape;
        shape.SetAsBox(10.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
        ground->CreateFixture(&shape, 0.0f);
    }
    // A dynamic box as a Rigidbody2D makes it (angular damping 0.05), with the mass rule's mass data.
    b2Body* AddBox(const b2Vec2& position, float hx, float hy, float density, float mass,
                   float gravityScale = 1.0f)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.angularDamping = 0.05f;
        def.gravityScale = gravityScale;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy);
        b2Fixture* fixture = body->CreateFixture(&shape, density);
        b2MassData fixtureMass;
        fixture->GetMassData(&fixtureMass);
        b2MassData rule{mass, b2Vec2(0.0f, 0.0f), fixtureMass.I * mass / fixtureMass.mass};
        body->SetMassData(&rule);
        return body;
    }
};
} // namespace physics2dtest

#include "Runtime/Foundation/Log/LogCapture.h"

namespace physics2dtest
{
// The message parts of the captured console lines (the text before the source-position part).
inline std::vector<std::string> LoggedMessages(const ScopedLogCapture& capture)
{
    std::vector<std::string> messages;
    for (const std::string& text : capture.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    return messages;
}

inline bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The float stored at offset of a serialised form.
inline float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}
} // namespace physics2dtest
