#include "Managed/KavraEngine/Animation/AnimationEvent.h"

#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
AnimationEvent* AnimationEvent::New()
{
    vantor::Ref<AnimationEvent> event = vantor::New<AnimationEvent>();
    event->Construct();
    return event.Get();
}

void AnimationEvent::Construct()
{
    m_OwnsNative = 1;
    icall::Get_AnimationEvent_Create()(this);
}

void AnimationEvent::Finalize()
{
    FinalizeThenBase(this,
                     [this]
                     {
                         if (m_OwnsNative != 0)
                             icall::Get_AnimationEvent_Destroy()(this);
                     });
}

vantor::ManagedString* AnimationEvent::get_data()
{
    return icall::Get_AnimationEvent_get_data()(this);
}

void AnimationEvent::set_data(vantor::ManagedString* value)
{
    icall::Get_AnimationEvent_set_data()(this, value);
}

vantor::ManagedString* AnimationEvent::get_stringParameter()
{
    return icall::Get_AnimationEvent_get_stringParameter()(this);
}

void AnimationEvent::set_stringParameter(vantor::ManagedString* value)
{
    icall::Get_AnimationEvent_set_stringParameter()(this, value);
}

float AnimationEvent::get_floatParameter()
{
    return icall::Get_AnimationEvent_get_floatParameter()(this);
}

void AnimationEvent::set_floatParameter(float value)
{
    icall::Get_AnimationEvent_set_floatParameter()(this, value);
}

int32_t AnimationEvent::get_intParameter()
{
    return icall::Get_AnimationEvent_get_intParameter()(this);
}

void AnimationEvent::set_intParameter(int32_t value)
{
    icall::Get_AnimationEvent_set_intParameter()(this, value);
}

Object* AnimationEvent::get_objectReferenceParameter()
{
    return static_cast<kavraengine::Object*>(icall::Get_AnimationEvent_get_objectReferenceParameter()(this));
}

void AnimationEvent::set_objectReferenceParameter(kavraengine::Object* value)
{
    icall::Get_AnimationEvent_set_objectReferenceParameter()(this, value);
}

vantor::ManagedString* AnimationEvent::get_functionName()
{
    return icall::Get_AnimationEvent_get_functionName()(this);
}

void AnimationEvent::set_functionName(vantor::ManagedString* value)
{
    icall::Get_AnimationEvent_set_functionName()(this, value);
}

float AnimationEvent::get_time()
{
    return icall::Get_AnimationEvent_get_time()(this);
}

void AnimationEvent::set_time(float value)
{
    icall::Get_AnimationEvent_set_time()(this, value);
}

SendMessageOptions AnimationEvent::get_messageOptions()
{
    return static_cast<SendMessageOptions>(icall::Get_AnimationEvent_get_messageOptions()(this));
}

void AnimationEvent::set_messageOptions(SendMessageOptions value)
{
    icall::Get_AnimationEvent_set_messageOptions()(this, static_cast<int32_t>(value));
}

AnimationState* AnimationEvent::get_animationState()
{
    return static_cast<AnimationState*>(icall::Get_AnimationEvent_get_animationState()(this));
}

namespace
{
void AnimationEvent_ctor(AnimationEvent* self, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->Construct();
}
void AnimationEvent_Finalize(AnimationEvent* self, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->Finalize();
}
vantor::Ref<vantor::ManagedString> AnimationEvent_get_data_thunk(AnimationEvent* self, const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_data();
}
void AnimationEvent_set_data_thunk(AnimationEvent* self, vantor::ManagedString* value, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_data(value);
}
vantor::Ref<vantor::ManagedString> AnimationEvent_get_stringParameter_thunk(AnimationEvent* self,
                                                                            const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_stringParameter();
}
void AnimationEvent_set_stringParameter_thunk(AnimationEvent* self, vantor::ManagedString* value,
                                              const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_stringParameter(value);
}
float AnimationEvent_get_floatParameter_thunk(AnimationEvent* self, const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_floatParameter();
}
void AnimationEvent_set_floatParameter_thunk(AnimationEvent* self, float value, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_floatParameter(value);
}
int32_t AnimationEvent_get_intParameter_thunk(AnimationEvent* self, const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_intParameter();
}
void AnimationEvent_set_intParameter_thunk(AnimationEvent* self, int32_t value, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_intParameter(value);
}
vantor::Ref<Object> AnimationEvent_get_objectReferenceParameter_thunk(AnimationEvent* self,
                                                                      const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_objectReferenceParameter();
}
void AnimationEvent_set_objectReferenceParameter_thunk(AnimationEvent* self, Object* value,
                                                       const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_objectReferenceParameter(value);
}
vantor::Ref<vantor::ManagedString> AnimationEvent_get_functionName_thunk(AnimationEvent* self,
                                                                         const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_functionName();
}
void AnimationEvent_set_functionName_thunk(AnimationEvent* self, vantor::ManagedString* value,
                                           const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_functionName(value);
}
float AnimationEvent_get_time_thunk(AnimationEvent* self, const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_time();
}
void AnimationEvent_set_time_thunk(AnimationEvent* self, float value, const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_time(value);
}
SendMessageOptions AnimationEvent_get_messageOptions_thunk(AnimationEvent* self, const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_messageOptions();
}
void AnimationEvent_set_messageOptions_thunk(AnimationEvent* self, SendMessageOptions value,
                                             const vantor::Method*)
{
    vantor::Ref<AnimationEvent>(self)->set_messageOptions(value);
}
vantor::Ref<AnimationState> AnimationEvent_get_animationState_thunk(AnimationEvent* self,
                                                                    const vantor::Method*)
{
    return vantor::Ref<AnimationEvent>(self)->get_animationState();
}
} // namespace

VANTOR_CLASS_BEGIN(AnimationEvent, "KavraEngine", "AnimationEvent", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_FIELD(m_OwnsNative, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AnimationEvent_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &AnimationEvent_Finalize)
VANTOR_METHOD("get_data", &AnimationEvent_get_data_thunk)
VANTOR_METHOD("set_data", &AnimationEvent_set_data_thunk)
VANTOR_METHOD("get_stringParameter", &AnimationEvent_get_stringParameter_thunk)
VANTOR_METHOD("set_stringParameter", &AnimationEvent_set_stringParameter_thunk)
VANTOR_METHOD("get_floatParameter", &AnimationEvent_get_floatParameter_thunk)
VANTOR_METHOD("set_floatParameter", &AnimationEvent_set_floatParameter_thunk)
VANTOR_METHOD("get_intParameter", &AnimationEvent_get_intParameter_thunk)
VANTOR_METHOD("set_intParameter", &AnimationEvent_set_intParameter_thunk)
VANTOR_METHOD("get_objectReferenceParameter", &AnimationEvent_get_objectReferenceParameter_thunk)
VANTOR_METHOD("set_objectReferenceParameter", &AnimationEvent_set_objectReferenceParameter_thunk)
VANTOR_METHOD("get_functionName", &AnimationEvent_get_functionName_thunk)
VANTOR_METHOD("set_functionName", &AnimationEvent_set_functionName_thunk)
VANTOR_METHOD("get_time", &AnimationEvent_get_time_thunk)
VANTOR_METHOD("set_time", &AnimationEvent_set_time_thunk)
VANTOR_METHOD("get_messageOptions", &AnimationEvent_get_messageOptions_thunk)
VANTOR_METHOD("set_messageOptions", &AnimationEvent_set_messageOptions_thunk)
VANTOR_METHOD("get_animationState", &AnimationEvent_get_animationState_thunk)
VANTOR_CLASS_END()
} // namespace kavraengine
