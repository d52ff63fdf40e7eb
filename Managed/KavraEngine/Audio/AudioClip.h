#pragma once

// KavraEngine.AudioClip: the managed wrapper of an audio clip with its two sample callbacks, the one that
// fills a block of samples and the one told of a new read position. Nothing in the engine sets the
// callbacks; the Invoke members do nothing while a callback is unset.

#include <cstdint>

#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct AudioClip : Object
{
    VANTOR_DECLARE_CLASS(AudioClip);

    // KavraEngine.AudioClip/SampleReadCallback: fills the array of float samples.
    struct SampleReadCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(SampleReadCallback);

        void Invoke(vantor::ArrayOf<float>* data);
        vantor::AsyncResult* BeginInvoke(vantor::ArrayOf<float>* data, vantor::AsyncCallback* callback,
                                         vantor::Object* state);
        void EndInvoke(vantor::AsyncResult* result);
    };

    // KavraEngine.AudioClip/SamplePositionCallback: told the new read position in samples. BeginInvoke
    // hands the position to the pool boxed as a System.Int32.
    struct SamplePositionCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(SamplePositionCallback);

        void Invoke(int32_t position);
        vantor::AsyncResult* BeginInvoke(int32_t position, vantor::AsyncCallback* callback,
                                         vantor::Object* state);
        void EndInvoke(vantor::AsyncResult* result);
    };

    vantor::Ref<SampleReadCallback> m_PCMReaderCallback;
    vantor::Ref<SamplePositionCallback> m_PCMSetPositionCallback;

    void InvokeSampleReadCallback(vantor::ArrayOf<float>* data);
    void InvokeSamplePositionCallback(int32_t position);
};
} // namespace kavraengine
