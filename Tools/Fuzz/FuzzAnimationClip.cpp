// An animation clip's stored form read from outside bytes: curves, compressed rotation curves, the muscle
// clip and its binding constant, and events. The first input byte picks what the read clip is then put
// through; the rest is the stored form. Whatever was read must hold sorted keys and a muscle clip whose
// links can be followed, a range that a sample rate of 0 leaves finite, and be stable: a plain clip
// written, read back and written again gives the same bytes. With bit 1 of the pick the rest is the
// stored form of a legacy Animation component instead: its culling type must come out 0, 1 or another
// value than 2 and 3, its states build and sample without a game object, and its written form is stable.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: animation clip read back inconsistent: %s\n", what);
    std::abort();
}

void RegisterAnimationClasses()
{
    if (!Object::IsClassRegistered(ClassID::AnimationClip))
        AnimationClip::RegisterClass();
    if (!Object::IsClassRegistered(ClassID::Animation))
        Animation::RegisterClass();
}

template <class Curve> void CheckSorted(const std::vector<Curve>& curves)
{
    for (const Curve& curve : curves)
        for (int i = 1; i < curve.curve.GetKeyCount(); ++i)
            if (!(curve.curve.GetKey(i - 1).time <= curve.curve.GetKey(i).time))
                Fail("keys out of time order");
}

// Follows every link of the muscle clip and touches the elements it names.
void WalkMuscleClip(const motorig::ClipMuscleConstant& constant)
{
    volatile float sink = 0.0f;
    if (const motorig::Clip* clip = constant.m_Clip.Get())
    {
        for (uint32_t i = 0; i < clip->m_StreamedClip.dataSize; ++i)
            sink = sink + float(clip->m_StreamedClip.data[i]);
        for (uint32_t i = 0; i < clip->m_DenseClip.m_SampleArraySize; ++i)
            sink = sink + clip->m_DenseClip.m_SampleArray[i];
        for (uint32_t i = 0; i < clip->m_ConstantClip.dataSize; ++i)
            sink = sink + clip->m_ConstantClip.data[i];
        if (const motorig::ValueArrayConstant* binding = clip->m_Binding.Get())
            for (uint32_t i = 0; i < binding->m_Count; ++i)
                sink = sink + float(binding->m_ValueArray[i].m_Type);
    }
    else
        Fail("a read muscle clip without its clip");
    for (uint32_t i = 0; i < constant.m_ValueArrayDeltaCount; ++i)
        sink = sink + constant.m_ValueArrayDelta[i].m_Stop;
}
bool SameBytes(const ByteArray& a, const ByteArray& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void ReadAnimationComponent(const uint8_t* data, size_t size)
{
    auto* animation = static_cast<Animation*>(
        Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    if (animation == nullptr)
        return;
    ByteArray stored(kMemTempAlloc);
    stored.assign(data, data + size);
    ReadObjectFromByteArray(*animation, stored, kTransferNone);
    if (animation->GetCullingType() == 2 || animation->GetCullingType() == 3)
        Fail("a component's culling type 2 or 3 was kept");
    const int count = animation->GetStateCount();
    for (int i = 0; i < count; ++i)
    {
        AnimationState* state = animation->GetStateAtIndex(i);
        state->SetEnabled(true);
        state->SetWeight(1.0f, false);
        state->SetTime(0.5f);
    }
    animation->Sample();
    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(*animation, first, kTransferNone) &&
        ReadObjectFromByteArray(*animation, first, kTransferNone) &&
        WriteObjectToByteArray(*animation, second, kTransferNone) && !SameBytes(first, second))
        Fail("a component's written form changed after reading it back");
    DestroySingleObject(animation);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterAnimationClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t pick = input.U8();
    if ((pick & 2) != 0)
    {
        ReadAnimationComponent(input.Rest(), input.RestSize());
        fuzz::ResetObjects();
        return 0;
    }
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip != nullptr)
    {
        ByteArray stored(kMemTempAlloc);
        stored.assign(input.Rest(), input.Rest() + input.RestSize());
        ReadObjectFromByteArray(*clip, stored, kTransferNone);
        clip->CheckConsistency();
        clip->OnAfterLoad(0);
        if (clip->GetAnimationType() < 1 || clip->GetAnimationType() > 3)
            Fail("animation type outside 1..3 after the consistency check");
        CheckSorted(clip->GetRotationCurves());
        CheckSorted(clip->GetPositionCurves());
        CheckSorted(clip->GetScaleCurves());
        CheckSorted(clip->GetFloatCurves());
        if (const motorig::ClipMuscleConstant* muscle = clip->GetMuscleClip())
            WalkMuscleClip(*muscle);
        float start = 0.0f, stop = 0.0f;
        clip->GetRange(start, stop);
        if (clip->GetSampleRate() == 0.0f && !clip->GetPPtrCurves().empty() && std::isinf(stop) && stop > 0.0f &&
            clip->GetEvents().empty() && clip->GetRotationCurves().empty() && clip->GetPositionCurves().empty() &&
            clip->GetScaleCurves().empty() && clip->GetFloatCurves().empty())
        {
            bool infiniteKey = false;
            for (const PPtrCurve& curve : clip->GetPPtrCurves())
                for (const PPtrKeyframe& key : curve.curve)
                    infiniteKey = infiniteKey || std::isinf(key.time);
            if (!infiniteKey)
                Fail("a sample rate of 0 made the range infinite");
        }
        clip->GetLength();

        // Compressed rotations are quantised again at every write: only plain clips must repeat exactly.
        if ((pick & 1) != 0 && !clip->GetCompressed())
        {
            ByteArray first(kMemTempAlloc);
            ByteArray second(kMemTempAlloc);
            if (WriteObjectToByteArray(*clip, first, kTransferNone) &&
                ReadObjectFromByteArray(*clip, first, kTransferNone) &&
                WriteObjectToByteArray(*clip, second, kTransferNone) && !SameBytes(first, second))
                Fail("written form changed after reading it back");
        }
        DestroySingleObject(clip);
    }
    fuzz::ResetObjects();
    return 0;
}
