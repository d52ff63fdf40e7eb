/*
 * Aims a transform at a target and then applies fixed and configurable offsets. Apply does its
 * work on call, with AimAboveTarget as the part that needs no LookAtCamera.
 */
#include "Game/Race/LookAtCamera.h"

#include "Game/Race/Cameras/CameraThunks.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr Vector3 kAimAbove{0.0f, 1.0f, 0.0f};
constexpr Vector3 kAimPitch{1.4f, 0.0f, 0.0f};

void LookAtCamera_Apply(LookAtCamera* self, const Method*)
{
    Ref<LookAtCamera>(self)->Apply();
}
} // namespace

void AimAboveTarget(ke::Transform* own, ke::Transform* target, Vector3 eulerOffset)
{
    Ref<ke::Transform> pose(own);
    // LookAt replaces the whole rotation, so it must come before the two additions, and they do
    // not build up over repeated calls.
    pose->LookAt(Vector3::Add(target->get_position(), kAimAbove), Vector3::AxisY());
    pose->SetEulerAngles(Vector3::Add(pose->GetEulerAngles(), kAimPitch));
    pose->SetEulerAngles(Vector3::Add(pose->GetEulerAngles(), eulerOffset));
}

void LookAtCamera::Apply()
{
    if (!target)
        return;
    Ref<ke::Transform> own = GetTransform();
    AimAboveTarget(own.Get(), target.Get(), rotationOffset);
    // The move comes after the aim, so the view direction belongs to the position before the
    // offset. An offset of (0, 0, 1) applied twice moves the camera by 2 unless its position is
    // set in between.
    own->set_position(Vector3::Add(own->get_position(), positionOffset));
}

VANTOR_CLASS_BEGIN(LookAtCamera, "", "LookAtCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(positionOffset, vantor::kFieldPublic)
VANTOR_FIELD(rotationOffset, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<LookAtCamera>)
VANTOR_METHOD("Apply", &LookAtCamera_Apply)
VANTOR_CLASS_END()
} // namespace game
