/*
 * Forwards a float buffer or an integer position to the script delegate held in the matching
 * callback field of a clip, and does nothing when that field is null. The two nested delegate
 * types contain no dispatch logic of their own: their members pass the call, directly or as an
 * asynchronous begin and end pair, to the runtime's delegate functions. The free functions adapt
 * every member to the runtime's call form, and the class tables at the end bind them to script
 * names.
 */
#include "Managed/KavraEngine/Audio/AudioClip.h"

#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

// Hands over the array itself, not a copy, so samples that a target writes into it are there for
// the caller on return.
void AudioClip::SampleReadCallback::Invoke(vantor::ArrayOf<float>* data)
{
    vantor::DelegateInvoke<void>(this, data);
}

vantor::AsyncResult* AudioClip::SampleReadCallback::BeginInvoke(vantor::ArrayOf<float>* data,
                                                                vantor::AsyncCallback* callback,
                                                                vantor::Object* state)
{
    // An array is already a runtime object, so a cast is enough here, unlike the boxed position
    // further down. The count passed with the list must match its length.
    vantor::Object* const arguments[] = {reinterpret_cast<vantor::Object*>(data)};
    return vantor::DelegateBeginInvoke(this, arguments, 1, callback, state);
}

// Expects the result that BeginInvoke returned. The delegate returns void, so there is no value to
// hand back.
void AudioClip::SampleReadCallback::EndInvoke(vantor::AsyncResult* result)
{
    vantor::DelegateEndInvoke(result);
}

void AudioClip::SamplePositionCallback::Invoke(int32_t position)
{
    vantor::DelegateInvoke<void>(this, position);
}

vantor::AsyncResult* AudioClip::SamplePositionCallback::BeginInvoke(int32_t position,
                                                                    vantor::AsyncCallback* callback,
                                                                    vantor::Object* state)
{
    // The argument list holds object pointers only, so the integer has to be boxed first.
    vantor::Object* const arguments[] = {vantor::Box(position)};
    return vantor::DelegateBeginInvoke(this, arguments, 1, callback, state);
}

void AudioClip::SamplePositionCallback::EndInvoke(vantor::AsyncResult* result)
{
    vantor::DelegateEndInvoke(result);
}

// Without a reader callback `data` keeps whatever it held on entry; it is neither filled nor
// cleared, and the caller is not told.
void AudioClip::InvokeSampleReadCallback(vantor::ArrayOf<float>* data)
{
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

// The position is passed on unchanged, with no range check. A clip without this callback ignores
// the call, independently of whether it has a reader callback.
void AudioClip::InvokeSamplePositionCallback(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(position);
}

namespace
{
using ReadCallback = AudioClip::SampleReadCallback;
using PositionCallback = AudioClip::SamplePositionCallback;

// `method` is the function the new delegate will call, passed as an untyped pointer and cast back
// to a method descriptor. The unnamed last parameter is a separate descriptor, which is not used.
void SampleReadCallback_ctor(ReadCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<ReadCallback>(self).ptr, target, static_cast<const Method*>(method));
}
// Going through Ref means a null `self` raises the null-reference exception here instead of
// reaching the member. The other adapters that call a member do the same.
void SampleReadCallback_Invoke(ReadCallback* self, vantor::ArrayOf<float>* data, const Method*)
{
    Ref<ReadCallback>(self)->Invoke(data);
}
vantor::AsyncResult* SampleReadCallback_BeginInvoke(ReadCallback* self, vantor::ArrayOf<float>* data,
                                                    vantor::AsyncCallback* callback, vantor::Object* state,
                                                    const Method*)
{
    return Ref<ReadCallback>(self)->BeginInvoke(data, callback, state);
}
void SampleReadCallback_EndInvoke(ReadCallback* self, vantor::AsyncResult* result, const Method*)
{
    Ref<ReadCallback>(self)->EndInvoke(result);
}

void SamplePositionCallback_ctor(PositionCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<PositionCallback>(self).ptr, target, static_cast<const Method*>(method));
}
void SamplePositionCallback_Invoke(PositionCallback* self, int32_t position, const Method*)
{
    Ref<PositionCallback>(self)->Invoke(position);
}
// Takes the position as a plain integer; boxing is left to the member, so script calls and native
// calls share that step.
vantor::AsyncResult* SamplePositionCallback_BeginInvoke(PositionCallback* self, int32_t position,
                                                        vantor::AsyncCallback* callback,
                                                        vantor::Object* state, const Method*)
{
    return Ref<PositionCallback>(self)->BeginInvoke(position, callback, state);
}
void SamplePositionCallback_EndInvoke(PositionCallback* self, vantor::AsyncResult* result, const Method*)
{
    Ref<PositionCallback>(self)->EndInvoke(result);
}

// A null clip raises an exception, whereas a clip whose callback is null returns quietly.
void AudioClip_InvokeSampleReadCallback(AudioClip* self, vantor::ArrayOf<float>* data, const Method*)
{
    Ref<AudioClip>(self)->InvokeSampleReadCallback(data);
}
void AudioClip_InvokeSamplePositionCallback(AudioClip* self, int32_t position, const Method*)
{
    Ref<AudioClip>(self)->InvokeSamplePositionCallback(position);
}
} // namespace

// Fields and methods are bound by the names given here, so a renamed C++ function needs only its
// pointer changed. The clip's two methods are registered as non-virtual; in the delegate tables
// below, Invoke, BeginInvoke and EndInvoke are virtual and only the constructor is not.
VANTOR_CLASS_BEGIN(AudioClip, "KavraEngine", "AudioClip", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_PCMReaderCallback, vantor::kFieldPrivate)
VANTOR_FIELD(m_PCMSetPositionCallback, vantor::kFieldPrivate)
VANTOR_METHOD("InvokeSampleReadCallback", &AudioClip_InvokeSampleReadCallback)
VANTOR_METHOD("InvokeSamplePositionCallback", &AudioClip_InvokeSamplePositionCallback)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AudioClip::SampleReadCallback, "KavraEngine", "AudioClip/SampleReadCallback",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &SampleReadCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &SampleReadCallback_Invoke)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &SampleReadCallback_BeginInvoke)
VANTOR_VIRTUAL_METHOD("EndInvoke", &SampleReadCallback_EndInvoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AudioClip::SamplePositionCallback, "KavraEngine", "AudioClip/SamplePositionCallback",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &SamplePositionCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &SamplePositionCallback_Invoke)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &SamplePositionCallback_BeginInvoke)
VANTOR_VIRTUAL_METHOD("EndInvoke", &SamplePositionCallback_EndInvoke)
VANTOR_CLASS_END()
} // namespace kavraengine
