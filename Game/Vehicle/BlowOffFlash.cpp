/*
 * Shows a short growing flash with a random sound when the drivetrain reports a rev drop. Start
 * decides whether the object stays: it is switched off on cars without the right set-up, destroyed
 * when no drivetrain is found, and otherwise subscribed and shrunk to nothing. After that the
 * playing flag links the two halves: OnRevDrop raises it, and Update animates the scale while it
 * is up and lowers it at full size.
 */
#include "Game/Vehicle/BlowOffFlash.h"

#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Sound/CarSoundLevels.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void BlowOffFlash_OnRevDrop(BlowOffFlash* self, const Method*)
{
    Ref<BlowOffFlash>(self)->OnRevDrop();
}
} // namespace

void BlowOffFlash::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    random = vantor::Random::New();
    scaleSpeed = 9.0f;
}

bool BlowOffFlash::ShouldShow()
{
    // The car found is also kept in the field, so the call is more than a plain test.
    car = GetComponentInSelfOrParents<CarController>();
    if (!car)
        return false;
    Ref<GarageCar> garage = car->garageCar;
    // With value 0 at 2, either of the other two is enough: 2 with value 3 at 1 shows the flash, 1
    // with the same value 3 does not.
    return GarageSetupValue(garage.Get(), 0) == 2 &&
           (GarageSetupValue(garage.Get(), 2) > 0 || GarageSetupValue(garage.Get(), 3) > 0);
}

void BlowOffFlash::Start()
{
    if (!ShouldShow())
    {
        GetGameObject()->SetActive(false);
        return;
    }
    // Each step up may be missing: an object with no parent or no grandparent ends with a null
    // drivetrain and is destroyed below.
    Ref<ke::Transform> parent = GetTransform()->get_parent();
    Ref<ke::Transform> grandparent = parent ? parent->get_parent() : nullptr;
    drivetrain = grandparent ? grandparent->GetComponent<Drivetrain>() : nullptr;
    if (!drivetrain)
    {
        ke::Object::Destroy(GetGameObject());
        return;
    }
    Ref<RevDropDetector> detector = drivetrain->revDrop;
    detector->add_revDrop(RevDropHandler::New(this, vantor::MethodOf<&BlowOffFlash_OnRevDrop>()));
    // Zero scale hides the object while it stays active, so Update keeps running and can start the
    // growth.
    GetTransform()->set_localScale(ke::Vector3{0.0f, 0.0f, 0.0f});
}

void BlowOffFlash::OnRevDrop()
{
    Ref<SoundArray> list = sounds;
    // The upper bound is exclusive, so a list of 3 sounds gives an index from 0 to 2.
    const int32_t index = Ref<vantor::Random>(random)->Next(0, list->Count());
    // The scale is not reset here, so a drop that comes during a flash plays another sound while
    // the growth carries on from where it is.
    playing = true;
    Ref<ke::AudioSource> sound = (*list)[index];
    sound->set_volume(CarSoundVolume(CarSoundKind::kBlowOffAndBackfire));
    sound->Play();
}

void BlowOffFlash::Update()
{
    if (!playing)
        return;
    const float dt = ke::Time::get_deltaTime();
    scale += dt * scaleSpeed;
    Ref<ke::Transform> own = GetTransform();
    own->set_localScale(ke::Vector3{scale, scale, scale});
    own->Rotate(0.0f, dt * 2.0f, 0.0f);
    // With dt 0.02 the scale grows by 0.18 a frame and reaches 1.08 on the sixth. It goes back to
    // zero within that same call, so the overshoot is not left on the transform. The rotation is
    // not reset and adds up from flash to flash.
    if (scale >= 1.0f)
    {
        scale = 0.0f;
        own->set_localScale(ke::Vector3{0.0f, 0.0f, 0.0f});
        playing = false;
    }
}

namespace
{
void BlowOffFlash_ctor(BlowOffFlash* self, const Method*)
{
    Ref<BlowOffFlash>(self)->Construct();
}
bool BlowOffFlash_ShouldShow(BlowOffFlash* self, const Method*)
{
    return Ref<BlowOffFlash>(self)->ShouldShow();
}
void BlowOffFlash_Start(BlowOffFlash* self, const Method*)
{
    Ref<BlowOffFlash>(self)->Start();
}
void BlowOffFlash_Update(BlowOffFlash* self, const Method*)
{
    Ref<BlowOffFlash>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(BlowOffFlash, "", "BlowOffFlash", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(sounds, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(drivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(random, vantor::kFieldPrivate)
VANTOR_FIELD(scaleSpeed, vantor::kFieldPrivate)
VANTOR_FIELD(playing, vantor::kFieldPrivate)
VANTOR_FIELD(scale, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &BlowOffFlash_ctor)
VANTOR_METHOD("ShouldShow", &BlowOffFlash_ShouldShow)
VANTOR_METHOD("Start", &BlowOffFlash_Start)
VANTOR_METHOD("OnRevDrop", &BlowOffFlash_OnRevDrop)
VANTOR_METHOD("Update", &BlowOffFlash_Update)
VANTOR_CLASS_END()
} // namespace game
