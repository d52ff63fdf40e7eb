#include "Managed/KavraEngine/Animation/Animation.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
float AnimationClip::get_length()
{
    return icall::Get_AnimationClip_get_length()(this);
}

void Animation::Sample()
{
    icall::Get_Animation_INTERNAL_CALL_Sample()(this);
}

bool Animation::get_isPlaying()
{
    return icall::BoolResult(icall::Get_Animation_get_isPlaying()(this));
}

bool Animation::IsPlaying(vantor::ManagedString* name)
{
    return icall::BoolResult(icall::Get_Animation_IsPlaying()(this, name));
}

AnimationState* Animation::get_Item(vantor::ManagedString* name)
{
    return GetState(name);
}

AnimationState* Animation::GetState(vantor::ManagedString* name)
{
    return static_cast<AnimationState*>(icall::Get_Animation_GetState()(this, name));
}

bool Animation::Play()
{
    return PlayDefaultAnimation(PlayMode::StopSameLayer);
}

bool Animation::Play(PlayMode mode)
{
    return PlayDefaultAnimation(mode);
}

bool Animation::PlayDefaultAnimation(PlayMode mode)
{
    return icall::BoolResult(icall::Get_Animation_PlayDefaultAnimation()(this, static_cast<int32_t>(mode)));
}

bool Animation::Play(vantor::ManagedString* name, PlayMode mode)
{
    return icall::BoolResult(icall::Get_Animation_Play()(this, name, static_cast<int32_t>(mode)));
}

void Animation::CrossFade(vantor::ManagedString* name, float fadeLength, PlayMode mode)
{
    icall::Get_Animation_CrossFade()(this, name, fadeLength, static_cast<int32_t>(mode));
}

int32_t Animation::GetStateCount()
{
    return icall::Get_Animation_GetStateCount()(this);
}

AnimationState* Animation::GetStateAtIndex(int32_t index)
{
    return static_cast<AnimationState*>(icall::Get_Animation_GetStateAtIndex()(this, index));
}

vantor::Object* Animation::GetEnumerator()
{
    Enumerator* enumerator = vantor::New<Enumerator>();
    enumerator->m_Outer = this;
    enumerator->m_CurrentIndex = -1;
    return enumerator;
}

bool Animation::Enumerator::MoveNext()
{
    const int32_t count = m_Outer->GetStateCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

vantor::Object* Animation::Enumerator::get_Current()
{
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

void Animation::Enumerator::Reset()
{
    m_CurrentIndex = -1;
}

namespace
{
float AnimationClip_get_length_thunk(AnimationClip* self, const vantor::Method*)
{
    return vantor::Ref<AnimationClip>(self)->get_length();
}
void Animation_Sample_thunk(Animation* self, const vantor::Method*)
{
    vantor::Ref<Animation>(self)->Sample();
}
bool Animation_get_isPlaying_thunk(Animation* self, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->get_isPlaying();
}
bool Animation_IsPlaying_thunk(Animation* self, vantor::ManagedString* name, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->IsPlaying(name);
}
vantor::Ref<AnimationState> Animation_get_Item_thunk(Animation* self, vantor::ManagedString* name,
                                                     const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->get_Item(name);
}
bool Animation_Play_thunk(Animation* self, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->Play();
}
bool Animation_Play_mode_thunk(Animation* self, PlayMode mode, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->Play(mode);
}
bool Animation_Play_name_thunk(Animation* self, vantor::ManagedString* name, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->Play(name);
}
bool Animation_Play_name_mode_thunk(Animation* self, vantor::ManagedString* name, PlayMode mode,
                                    const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->Play(name, mode);
}
void Animation_CrossFade_thunk(Animation* self, vantor::ManagedString* name, const vantor::Method*)
{
    vantor::Ref<Animation>(self)->CrossFade(name);
}
void Animation_CrossFade_full_thunk(Animation* self, vantor::ManagedString* name, float fadeLength,
                                    PlayMode mode, const vantor::Method*)
{
    vantor::Ref<Animation>(self)->CrossFade(name, fadeLength, mode);
}
vantor::Ref<vantor::Object> Animation_GetEnumerator_thunk(Animation* self, const vantor::Method*)
{
    return vantor::Ref<Animation>(self)->GetEnumerator();
}
bool AnimationEnumerator_MoveNext(Animation::Enumerator* self, const vantor::Method*)
{
    return vantor::Ref<Animation::Enumerator>(self)->MoveNext();
}
vantor::Ref<vantor::Object> AnimationEnumerator_get_Current(Animation::Enumerator* self,
                                                            const vantor::Method*)
{
    return vantor::Ref<Animation::Enumerator>(self)->get_Current();
}
void AnimationEnumerator_Reset(Animation::Enumerator* self, const vantor::Method*)
{
    vantor::Ref<Animation::Enumerator>(self)->Reset();
}
} // namespace

VANTOR_CLASS_BEGIN(Animation, "KavraEngine", "Animation", Behaviour,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("Sample", &Animation_Sample_thunk)
VANTOR_METHOD("get_isPlaying", &Animation_get_isPlaying_thunk)
VANTOR_METHOD("IsPlaying", &Animation_IsPlaying_thunk)
VANTOR_METHOD("get_Item", &Animation_get_Item_thunk)
VANTOR_METHOD("Play", &Animation_Play_thunk)
VANTOR_METHOD("Play", &Animation_Play_mode_thunk)
VANTOR_METHOD("Play", &Animation_Play_name_thunk)
VANTOR_METHOD("Play", &Animation_Play_name_mode_thunk)
VANTOR_METHOD("CrossFade", &Animation_CrossFade_thunk)
VANTOR_METHOD("CrossFade", &Animation_CrossFade_full_thunk)
VANTOR_VIRTUAL_METHOD("GetEnumerator", &Animation_GetEnumerator_thunk)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Animation::Enumerator, "KavraEngine", "Animation/Enumerator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(m_Outer, vantor::kFieldPrivate)
VANTOR_FIELD(m_CurrentIndex, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &AnimationEnumerator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &AnimationEnumerator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &AnimationEnumerator_Reset)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AnimationClip, "KavraEngine", "AnimationClip", Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("get_length", &AnimationClip_get_length_thunk)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::PlayMode, "KavraEngine", "PlayMode")
VANTOR_CLASS_END()
