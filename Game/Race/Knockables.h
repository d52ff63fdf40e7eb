#pragma once

// Loose track-side objects that the car knocks away: a box and a cone (two boxes: pole and foot), each a
// light rigid body with continuous collision detection and the knockable physic material. A hit by the car
// body moves the object on by a twentieth of the car's velocity and pushes it along the car's velocity and
// upwards, in proportion to the impact speed (at most 20).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collision.h"

namespace game
{
struct KnockableBox : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(KnockableBox);

    void Start();
    void OnCollisionEnter(kavraengine::Collision* collision);
};

struct KnockableCone : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(KnockableCone);

    void Start();
    void OnCollisionEnter(kavraengine::Collision* collision);
};
} // namespace game
