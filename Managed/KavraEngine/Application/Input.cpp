#include "Managed/KavraEngine/Application/Input.h"

#include <cstring>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
using vantor::ManagedArray;
using vantor::ManagedString;
using vantor::Method;

bool Input::GetKey(KeyCode key)
{
    return icall::Get_Input_GetKeyInt()(static_cast<int32_t>(key)) != 0;
}

bool Input::GetKey(ManagedString* name)
{
    return icall::Get_Input_GetKeyString()(name) != 0;
}

bool Input::GetKeyDown(KeyCode key)
{
    return icall::Get_Input_GetKeyDownInt()(static_cast<int32_t>(key)) != 0;
}

bool Input::GetKeyDown(ManagedString* name)
{
    return icall::Get_Input_GetKeyDownString()(name) != 0;
}

bool Input::GetKeyUp(KeyCode key)
{
    return icall::Get_Input_GetKeyUpInt()(static_cast<int32_t>(key)) != 0;
}

float Input::GetAxis(ManagedString* axisName)
{
    return icall::Get_Input_GetAxis()(axisName);
}

float Input::GetAxisRaw(ManagedString* axisName)
{
    return icall::Get_Input_GetAxisRaw()(axisName);
}

bool Input::GetButton(ManagedString* buttonName)
{
    return icall::Get_Input_GetButton()(buttonName) != 0;
}

bool Input::GetButtonDown(ManagedString* buttonName)
{
    return icall::Get_Input_GetButtonDown()(buttonName) != 0;
}

bool Input::GetMouseButton(int32_t button)
{
    return icall::Get_Input_GetMouseButton()(button) != 0;
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return icall::Get_Input_GetMouseButtonDown()(button) != 0;
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return icall::Get_Input_GetMouseButtonUp()(button) != 0;
}

Vector3 Input::get_mousePosition()
{
    Vector3 result{};
    icall::Get_Input_INTERNAL_get_mousePosition()(&result);
    return result;
}

Vector3 Input::get_mouseScrollDelta()
{
    Vector3 result{};
    icall::Get_Input_INTERNAL_get_mouseScrollDelta()(&result);
    return result;
}

bool Input::get_anyKeyDown()
{
    return icall::Get_Input_get_anyKeyDown()() != 0;
}

ManagedString* Input::get_inputString()
{
    return icall::Get_Input_get_inputString()();
}

void Input::set_imeCompositionMode(IMECompositionMode mode)
{
    icall::Get_Input_set_imeCompositionMode()(static_cast<int32_t>(mode));
}

ManagedString* Input::get_compositionString()
{
    return icall::Get_Input_get_compositionString()();
}

void Input::set_compositionCursorPos(Vector2 position)
{
    icall::Get_Input_INTERNAL_set_compositionCursorPos()(&position);
}

Gyroscope* Gyroscope::New(int32_t index)
{
    Gyroscope* gyro = vantor::New<Gyroscope>();
    gyro->m_GyroIndex = index;
    return gyro;
}

Vector3 Gyroscope::get_rotationRateUnbiased()
{
    return icall::Get_Gyroscope_rotationRateUnbiased_Internal()(m_GyroIndex);
}

Vector3 Gyroscope::get_gravity()
{
    return icall::Get_Gyroscope_gravity_Internal()(m_GyroIndex);
}

Quaternion Gyroscope::get_attitude()
{
    return icall::Get_Gyroscope_attitude_Internal()(m_GyroIndex);
}

void Gyroscope::set_enabled(bool enabled)
{
    icall::Get_Gyroscope_setEnabled_Internal()(m_GyroIndex, enabled ? 1 : 0);
}

void Gyroscope::set_updateInterval(float seconds)
{
    icall::Get_Gyroscope_setUpdateInterval_Internal()(m_GyroIndex, seconds);
}

vantor::Ref<Gyroscope> Input::m_MainGyro;

Gyroscope* Input::get_gyro()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<Input>());
    if (m_MainGyro.ptr == nullptr)
        m_MainGyro = Gyroscope::New(icall::Get_Input_mainGyroIndex_Internal()());
    return m_MainGyro.ptr;
}

bool Input::IsTouchSupported()
{
    return icall::Get_Input_get_touchSupported()() != 0;
}

int32_t Input::get_touchCount()
{
    return icall::Get_Input_get_touchCount()();
}

Touch Input::GetTouch(int32_t index)
{
    return icall::Get_Input_GetTouch()(index);
}

ManagedArray* Input::GetTouches()
{
    const int32_t count = get_touchCount();
    vantor::Ref<ManagedArray> touches = vantor::ArrayNew(vantor::ClassOf<Touch>(), count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        const Touch touch = GetTouch(i);
        std::memcpy(vantor::ArrayElementAddress(touches.ptr, i, sizeof(Touch)), &touch, sizeof(Touch));
    }
    return touches.ptr;
}

void Input::set_compensateSensors(bool compensate)
{
    icall::Get_Input_set_compensateSensors()(compensate ? 1 : 0);
}

namespace
{
bool Input_GetKey_KeyCode(void*, KeyCode key, const Method*)
{
    return Input::GetKey(key);
}
bool Input_GetKey_String(void*, ManagedString* name, const Method*)
{
    return Input::GetKey(name);
}
bool Input_GetKeyDown_KeyCode(void*, KeyCode key, const Method*)
{
    return Input::GetKeyDown(key);
}
bool Input_GetKeyDown_String(void*, ManagedString* name, const Method*)
{
    return Input::GetKeyDown(name);
}
bool Input_GetKeyUp(void*, KeyCode key, const Method*)
{
    return Input::GetKeyUp(key);
}
float Input_GetAxis(void*, ManagedString* name, const Method*)
{
    return Input::GetAxis(name);
}
float Input_GetAxisRaw(void*, ManagedString* name, const Method*)
{
    return Input::GetAxisRaw(name);
}
bool Input_GetButton(void*, ManagedString* name, const Method*)
{
    return Input::GetButton(name);
}
bool Input_GetButtonDown(void*, ManagedString* name, const Method*)
{
    return Input::GetButtonDown(name);
}
bool Input_GetMouseButton(void*, int32_t button, const Method*)
{
    return Input::GetMouseButton(button);
}
bool Input_GetMouseButtonDown(void*, int32_t button, const Method*)
{
    return Input::GetMouseButtonDown(button);
}
bool Input_GetMouseButtonUp(void*, int32_t button, const Method*)
{
    return Input::GetMouseButtonUp(button);
}
Vector3 Input_get_mousePosition(void*, const Method*)
{
    return Input::get_mousePosition();
}
Vector3 Input_get_mouseScrollDelta(void*, const Method*)
{
    return Input::get_mouseScrollDelta();
}
bool Input_IsMousePresent(void*, const Method*)
{
    return Input::IsMousePresent();
}
bool Input_IsTouchSupported(void*, const Method*)
{
    return Input::IsTouchSupported();
}
bool Input_get_anyKeyDown(void*, const Method*)
{
    return Input::get_anyKeyDown();
}
ManagedString* Input_get_inputString(void*, const Method*)
{
    return Input::get_inputString();
}
void Input_set_imeCompositionMode(void*, IMECompositionMode mode, const Method*)
{
    Input::set_imeCompositionMode(mode);
}
ManagedString* Input_get_compositionString(void*, const Method*)
{
    return Input::get_compositionString();
}
void Input_set_compositionCursorPos(void*, Vector2 position, const Method*)
{
    Input::set_compositionCursorPos(position);
}
int32_t Input_get_touchCount(void*, const Method*)
{
    return Input::get_touchCount();
}
Touch Input_GetTouch(void*, int32_t index, const Method*)
{
    return Input::GetTouch(index);
}
ManagedArray* Input_GetTouches(void*, const Method*)
{
    return Input::GetTouches();
}
void Input_set_compensateSensors(void*, bool compensate, const Method*)
{
    Input::set_compensateSensors(compensate);
}
int32_t Touch_GetFingerId(Touch* self, const Method*)
{
    return self->GetFingerId();
}
Vector2 Touch_GetPosition(Touch* self, const Method*)
{
    return self->GetPosition();
}
Vector2 Touch_GetDeltaPosition(Touch* self, const Method*)
{
    return self->GetDeltaPosition();
}
int32_t Touch_GetTapCount(Touch* self, const Method*)
{
    return self->GetTapCount();
}
int32_t Touch_GetPhase(Touch* self, const Method*)
{
    return self->GetPhase();
}
Gyroscope* Input_get_gyro(void*, const Method*)
{
    return Input::get_gyro();
}
void Gyroscope_ctor(Gyroscope* self, int32_t index, const Method*)
{
    self->m_GyroIndex = index;
}
Vector3 Gyroscope_get_rotationRateUnbiased(Gyroscope* self, const Method*)
{
    return self->get_rotationRateUnbiased();
}
Vector3 Gyroscope_get_gravity(Gyroscope* self, const Method*)
{
    return self->get_gravity();
}
Quaternion Gyroscope_get_attitude(Gyroscope* self, const Method*)
{
    return self->get_attitude();
}
void Gyroscope_set_enabled(Gyroscope* self, bool enabled, const Method*)
{
    self->set_enabled(enabled);
}
void Gyroscope_set_updateInterval(Gyroscope* self, float seconds, const Method*)
{
    self->set_updateInterval(seconds);
}
} // namespace

VANTOR_CLASS_BEGIN(Gyroscope, "KavraEngine", "Gyroscope", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_GyroIndex, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Gyroscope_ctor)
VANTOR_METHOD("get_rotationRateUnbiased", &Gyroscope_get_rotationRateUnbiased)
VANTOR_METHOD("get_gravity", &Gyroscope_get_gravity)
VANTOR_METHOD("get_attitude", &Gyroscope_get_attitude)
VANTOR_METHOD("set_enabled", &Gyroscope_set_enabled)
VANTOR_METHOD("set_updateInterval", &Gyroscope_set_updateInterval)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Touch, "KavraEngine", "Touch", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_FingerId, vantor::kFieldPrivate)
VANTOR_FIELD(m_Position, vantor::kFieldPrivate)
VANTOR_FIELD(m_RawPosition, vantor::kFieldPrivate)
VANTOR_FIELD(m_PositionDelta, vantor::kFieldPrivate)
VANTOR_FIELD(m_TimeDelta, vantor::kFieldPrivate)
VANTOR_FIELD(m_TapCount, vantor::kFieldPrivate)
VANTOR_FIELD(m_Phase, vantor::kFieldPrivate)
VANTOR_METHOD("GetFingerId", &Touch_GetFingerId)
VANTOR_METHOD("GetPosition", &Touch_GetPosition)
VANTOR_METHOD("GetDeltaPosition", &Touch_GetDeltaPosition)
VANTOR_METHOD("GetTapCount", &Touch_GetTapCount)
VANTOR_METHOD("GetPhase", &Touch_GetPhase)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Input, "KavraEngine", "Input", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("GetKey", &Input_GetKey_KeyCode)
VANTOR_STATIC_METHOD("GetKey", &Input_GetKey_String)
VANTOR_STATIC_METHOD("GetKeyDown", &Input_GetKeyDown_KeyCode)
VANTOR_STATIC_METHOD("GetKeyDown", &Input_GetKeyDown_String)
VANTOR_STATIC_METHOD("GetKeyUp", &Input_GetKeyUp)
VANTOR_STATIC_METHOD("GetAxis", &Input_GetAxis)
VANTOR_STATIC_METHOD("GetAxisRaw", &Input_GetAxisRaw)
VANTOR_STATIC_METHOD("GetButton", &Input_GetButton)
VANTOR_STATIC_METHOD("GetButtonDown", &Input_GetButtonDown)
VANTOR_STATIC_METHOD("GetMouseButton", &Input_GetMouseButton)
VANTOR_STATIC_METHOD("GetMouseButtonDown", &Input_GetMouseButtonDown)
VANTOR_STATIC_METHOD("GetMouseButtonUp", &Input_GetMouseButtonUp)
VANTOR_STATIC_METHOD("get_mousePosition", &Input_get_mousePosition)
VANTOR_STATIC_METHOD("get_mouseScrollDelta", &Input_get_mouseScrollDelta)
VANTOR_STATIC_METHOD("IsMousePresent", &Input_IsMousePresent)
VANTOR_STATIC_METHOD("IsTouchSupported", &Input_IsTouchSupported)
VANTOR_STATIC_METHOD("get_anyKeyDown", &Input_get_anyKeyDown)
VANTOR_STATIC_METHOD("get_inputString", &Input_get_inputString)
VANTOR_STATIC_METHOD("set_imeCompositionMode", &Input_set_imeCompositionMode)
VANTOR_STATIC_METHOD("get_compositionString", &Input_get_compositionString)
VANTOR_STATIC_METHOD("set_compositionCursorPos", &Input_set_compositionCursorPos)
VANTOR_STATIC_FIELD(m_MainGyro, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("get_gyro", &Input_get_gyro)
VANTOR_STATIC_METHOD("get_touchCount", &Input_get_touchCount)
VANTOR_STATIC_METHOD("GetTouch", &Input_GetTouch)
VANTOR_STATIC_METHOD("GetTouches", &Input_GetTouches)
VANTOR_STATIC_METHOD("set_compensateSensors", &Input_set_compensateSensors)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::KeyCode, "KavraEngine", "KeyCode")
VANTOR_ENUM_VALUE(kavraengine::KeyCode, None)
VANTOR_ENUM_VALUE(kavraengine::KeyCode, Mouse0)
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::IMECompositionMode, "KavraEngine", "IMECompositionMode")
VANTOR_CLASS_END()
