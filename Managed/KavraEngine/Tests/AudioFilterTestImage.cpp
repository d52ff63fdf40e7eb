/*
 * Implements three script classes whose audio callbacks each change a sample block in a known way,
 * so a test can tell from the output which one ran. Each callback first stores the array's
 * address, length, channel count and thread in one process-wide recorder, and only then touches
 * the samples. The tables near the end bind the functions to managed names, and the registration
 * function hands them to the runtime as one image.
 */
#include "Managed/KavraEngine/Tests/AudioFilterTestImage.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"

namespace audioapitest
{
using vantor::Method;
namespace ke = kavraengine;

// The function-local static is built on the first call, and C++ makes that safe even when the
// mixer thread and a test arrive together.
FilterCalls& RecordedFilterCalls()
{
    static FilterCalls s_Calls;
    return s_Calls;
}

namespace
{
// A null array is stored with length -1, which keeps it apart from an empty one with length 0.
void Record(vantor::ArrayOf<float>* data, int32_t channels)
{
    // The thread flag is read here, so Record has to be called from inside the callback itself.
    RecordedFilterCalls().Add({data, data != nullptr ? data->Count() : -1, channels, vantor::IsMainThread()});
}

void HalfVolume_ctor(HalfVolume* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void HalfVolume_OnAudioFilterRead(HalfVolume*, vantor::ArrayOf<float>* data, int32_t channels, const Method*)
{
    Record(data, channels);
    vantor::Ref<vantor::ArrayOf<float>> samples(data);
    // Count covers the interleaved samples of all channels, so a sample of 0.5 becomes 0.25 on
    // each side.
    for (int32_t i = 0; i < samples->Count(); ++i)
        (*samples)[i] *= 0.5f;
}

void FailingFilter_ctor(FailingFilter* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void FailingFilter_OnAudioFilterRead(FailingFilter*, vantor::ArrayOf<float>* data, int32_t channels,
                                     const Method*)
{
    // Recorded before the raise, so a failed block still counts and can be compared with the
    // number of logged errors.
    Record(data, channels);
    // Half-written before it fails: none of it may reach the output.
    vantor::Ref<vantor::ArrayOf<float>> samples(data);
    for (int32_t i = 0; i < samples->Count() / 2; ++i)
        (*samples)[i] = 0.0f;
    vantor::RaiseByName("System", "InvalidOperationException", "the filter failed");
}

void ToneFilter_ctor(ToneFilter* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void ToneFilter_OnAudioFilterRead(ToneFilter*, vantor::ArrayOf<float>* data, int32_t channels, const Method*)
{
    Record(data, channels);
    vantor::Ref<vantor::ArrayOf<float>> samples(data);
    // Overwrites instead of scaling, so the tone sounds even when the input is silence.
    for (int32_t i = 0; i < samples->Count(); ++i)
        (*samples)[i] = 0.25f;
    // The parameter pointed at an array of the script's own: the engine still reads the one it handed in.
    vantor::ArrayOf<float>* replaced = vantor::ArrayOf<float>::New(samples->Count() + 16);
    // 1.0 lies above the 0.25 written to the real block, so a leak of this array would show up as
    // a higher peak.
    for (int32_t i = 0; i < replaced->Count(); ++i)
        (*replaced)[i] = 1.0f;
    data = replaced;
    (void)data;
}
} // namespace

VANTOR_CLASS_BEGIN(HalfVolume, "Game", "HalfVolume", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &HalfVolume_ctor)
VANTOR_METHOD("OnAudioFilterRead", &HalfVolume_OnAudioFilterRead)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FailingFilter, "Game", "FailingFilter", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &FailingFilter_ctor)
VANTOR_METHOD("OnAudioFilterRead", &FailingFilter_OnAudioFilterRead)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ToneFilter, "Game", "ToneFilter", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &ToneFilter_ctor)
VANTOR_METHOD("OnAudioFilterRead", &ToneFilter_OnAudioFilterRead)
VANTOR_CLASS_END()

void RegisterAudioFilterTestImage()
{
    static const vantor::DescribeFn kClasses[] = {&HalfVolume::VantorDescribe, &FailingFilter::VantorDescribe,
                                                  &ToneFilter::VantorDescribe};
    vantor::RegisterImage("AudioFilterTest.dll", kClasses);
}
} // namespace audioapitest
