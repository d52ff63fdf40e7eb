#include "Game/Vehicle/InputNames.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
vantor::Ref<InputNames> InputNames::instance;

void InputNames::Construct()
{
    kavraengine::ScriptBehaviour::Construct(this);
    steerAxisName = vantor::StringNew(texts::kSteerAxis);
    shiftUpButtonName = vantor::StringNew(texts::kShiftUpButton);
    shiftDownButtonName = vantor::StringNew(texts::kShiftDownButton);
    handbrakeButtonName = vantor::StringNew(texts::kHandbrakeButton);
    spareName = vantor::StringNew(texts::kSpareInput);
    throttleAxisName = vantor::StringNew(texts::kThrottleAxis);
    brakeAxisName = vantor::StringNew(texts::kBrakeAxis);
}

void InputNames::Awake()
{
    instance = this;
}

float InputNames::GetAxis(vantor::ManagedString* name)
{
    return kavraengine::Input::GetAxis(name);
}

bool InputNames::GetButtonDown(vantor::ManagedString* name)
{
    return kavraengine::Input::GetButtonDown(name);
}

namespace
{
void InputNames_ctor(InputNames* self, const vantor::Method*)
{
    vantor::Ref<InputNames>(self)->Construct();
}
void InputNames_Awake(InputNames* self, const vantor::Method*)
{
    vantor::Ref<InputNames>(self)->Awake();
}
} // namespace

VANTOR_CLASS_BEGIN(InputNames, "", "InputNames", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(steerAxisName, vantor::kFieldPublic)
VANTOR_FIELD(shiftUpButtonName, vantor::kFieldPublic)
VANTOR_FIELD(shiftDownButtonName, vantor::kFieldPublic)
VANTOR_FIELD(handbrakeButtonName, vantor::kFieldPublic)
VANTOR_FIELD(spareName, vantor::kFieldPublic)
VANTOR_FIELD(throttleAxisName, vantor::kFieldPublic)
VANTOR_FIELD(brakeAxisName, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &InputNames_ctor)
VANTOR_METHOD("Awake", &InputNames_Awake)
VANTOR_CLASS_END()
} // namespace game
