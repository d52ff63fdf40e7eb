#pragma once

// The motion component on the race car's body: its speed, slide angle and yaw rate, the two collision
// callbacks the car controller subscribes, a penalty flag and the link to the car. The wheels read the
// slide angle; the measuring comes with the car's assembly.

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
};
} // namespace game
