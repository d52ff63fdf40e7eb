#include "Managed/KavraEngine/Math/AnimationCurve.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
AnimationCurve* AnimationCurve::New(vantor::ArrayOf<Keyframe>* keys)
{
    vantor::Ref<AnimationCurve> curve = vantor::New<AnimationCurve>();
    curve->Construct(keys);
    return curve.Get();
}

void AnimationCurve::Construct(vantor::ArrayOf<Keyframe>* keys)
{
    icall::Get_AnimationCurve_Init()(this, reinterpret_cast<vantor::ManagedArray*>(keys));
}

void AnimationCurve::Finalize()
{
    FinalizeThenBase(this, [this] { icall::Get_AnimationCurve_Cleanup()(this); });
}

float AnimationCurve::Evaluate(float time)
{
    return icall::Get_AnimationCurve_Evaluate()(this, time);
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    return AddKey_Internal(key);
}

int32_t AnimationCurve::AddKey_Internal(Keyframe key)
{
    return icall::Get_AnimationCurve_INTERNAL_CALL_AddKey_Internal()(this, &key);
}

void AnimationCurve::SmoothTangents(int32_t index, float weight)
{
    icall::Get_AnimationCurve_SmoothTangents()(this, index, weight);
}

namespace
{
void AnimationCurve_ctor(AnimationCurve* self, const vantor::Method*)
{
    vantor::Ref<AnimationCurve>(self)->Construct(nullptr);
}
void AnimationCurve_ctor_keys(AnimationCurve* self, vantor::ArrayOf<Keyframe>* keys, const vantor::Method*)
{
    vantor::Ref<AnimationCurve>(self)->Construct(keys);
}
void AnimationCurve_Finalize(AnimationCurve* self, const vantor::Method*)
{
    vantor::Ref<AnimationCurve>(self)->Finalize();
}
float AnimationCurve_Evaluate(AnimationCurve* self, float time, const vantor::Method*)
{
    return vantor::Ref<AnimationCurve>(self)->Evaluate(time);
}
int32_t AnimationCurve_AddKey(AnimationCurve* self, Keyframe key, const vantor::Method*)
{
    return vantor::Ref<AnimationCurve>(self)->AddKey(key);
}
void AnimationCurve_SmoothTangents(AnimationCurve* self, int32_t index, float weight, const vantor::Method*)
{
    vantor::Ref<AnimationCurve>(self)->SmoothTangents(index, weight);
}
} // namespace

VANTOR_CLASS_BEGIN(AnimationCurve, "KavraEngine", "AnimationCurve", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AnimationCurve_ctor)
VANTOR_METHOD(".ctor", &AnimationCurve_ctor_keys)
VANTOR_VIRTUAL_METHOD("Finalize", &AnimationCurve_Finalize)
VANTOR_METHOD("Evaluate", &AnimationCurve_Evaluate)
VANTOR_METHOD("AddKey", &AnimationCurve_AddKey)
VANTOR_METHOD("SmoothTangents", &AnimationCurve_SmoothTangents)
VANTOR_CLASS_END()
} // namespace kavraengine
