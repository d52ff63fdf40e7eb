#include "Game/Race/CameraMover.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using ke::Quaternion;
using ke::Vector3;
using vantor::Ref;

void CameraMover::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    moverEnabled = true;
    centre = Vector3::Zero();
    elapsed = 0.0f;
    hasStartPose = false;
    startRotation = Quaternion::Identity();
}

void CameraMover::Start()
{
    if (!hasStartPose)
        RecordStartPose();
}

void CameraMover::RecordStartPose()
{
    Ref<ke::Transform> transform(GetTransform());
    startPosition = transform->get_position();
    startRotation = transform->get_rotation();
    hasStartPose = true;
}

float CameraMover::YawAt(float seconds)
{
    const float yaw = std::fmod(seconds * 360.0f / kTurnSeconds, 360.0f);
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

void CameraMover::Update()
{
    if (!moverEnabled)
        return;
    if (!hasStartPose)
        RecordStartPose();
    // Wrapped at a whole turn, so that a long stay keeps its float precision.
    elapsed = std::fmod(elapsed + ke::Time::get_deltaTime(), kTurnSeconds);
    ApplyPose();
}

void CameraMover::Restart()
{
    if (!hasStartPose)
        RecordStartPose();
    elapsed = 0.0f;
    ApplyPose();
}

void CameraMover::ApplyPose()
{
    const Quaternion turn = Quaternion::AngleAxis(YawAt(elapsed), Vector3{0.0f, 1.0f, 0.0f});
    const Vector3 offset{startPosition.x - centre.x, startPosition.y - centre.y, startPosition.z - centre.z};
    const Vector3 turned = Quaternion::RotateVector(turn, offset);
    Ref<ke::Transform> transform(GetTransform());
    transform->set_position(Vector3{centre.x + turned.x, centre.y + turned.y, centre.z + turned.z});
    transform->set_rotation(Quaternion::Multiply(turn, startRotation));
}

namespace
{
void CameraMover_ctor(CameraMover* self, const vantor::Method*)
{
    Ref<CameraMover>(self)->Construct();
}
void CameraMover_Start(CameraMover* self, const vantor::Method*)
{
    Ref<CameraMover>(self)->Start();
}
void CameraMover_Update(CameraMover* self, const vantor::Method*)
{
    Ref<CameraMover>(self)->Update();
}
void CameraMover_Restart(CameraMover* self, const vantor::Method*)
{
    Ref<CameraMover>(self)->Restart();
}
} // namespace

VANTOR_CLASS_BEGIN(CameraMover, "", "CameraMover", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(moverEnabled, vantor::kFieldPublic)
VANTOR_FIELD(centre, vantor::kFieldPublic)
VANTOR_FIELD(elapsed, vantor::kFieldPrivate)
VANTOR_FIELD(hasStartPose, vantor::kFieldPrivate)
VANTOR_FIELD(startPosition, vantor::kFieldPrivate)
VANTOR_FIELD(startRotation, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CameraMover_ctor)
VANTOR_METHOD("Start", &CameraMover_Start)
VANTOR_METHOD("Update", &CameraMover_Update)
VANTOR_METHOD("Restart", &CameraMover_Restart)
VANTOR_CLASS_END()
} // namespace game
