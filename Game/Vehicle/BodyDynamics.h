#pragma once

// The motion component on the race car's body. At start it sets the body's damping, spin limit and lowered
// centre of mass; every frame it measures speed, slide angle and yaw rate (the wheels, the steering and the
// sounds read them); it relays the body's collision messages to the two callbacks the car controller
// subscribes. The penalty flag comes with the car's content (nothing here writes it).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarController;

// A handler of the body's collision messages, given the engine's collision record.
struct BodyCollisionHandler : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(BodyCollisionHandler);
    static BodyCollisionHandler* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(kavraengine::Collision* collision);
};

struct BodyDynamics : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BodyDynamics);

    vantor::Ref<BodyCollisionHandler> collisionEntered;
    vantor::Ref<BodyCollisionHandler> collisionStaying;
    float speed;      // [m/s] length of the body's velocity
    float slideAngle; // [degrees] of the velocity from the body's forward axis, -90..90
    float yawRate;    // [rad/s] about the world y axis
    bool penaltyFlag;
    vantor::Ref<CarController> car;

    void Start();
    void Update();
    void OnCollisionEnter(kavraengine::Collision* collision);
    void OnCollisionStay(kavraengine::Collision* collision);
    // [degrees] a slide angle beyond +-90 (moving backwards) folded into -90..90.
    static float FoldSlideAngle(float angle);
};
} // namespace game
