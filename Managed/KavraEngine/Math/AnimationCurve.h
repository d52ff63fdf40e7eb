#pragma once

// KavraEngine.AnimationCurve: a keyed curve whose native curve the first field holds, made by the native
// "Init" (both sides hold the end values, the keys sorted by time) and freed by "Cleanup" from the
// finaliser. Every member reaches the native curve through its internal call; a curve whose native curve
// is gone raises System.NullReferenceException "GetRef".

#include <cstdint>

#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct AnimationCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationCurve);
    void* m_Ptr;

    // new AnimationCurve(keys) (null: no keys) and new AnimationCurve().
    static AnimationCurve* New(vantor::ArrayOf<Keyframe>* keys);
    static AnimationCurve* New() { return New(nullptr); }
    // The constructors' own step after the base constructor.
    void Construct(vantor::ArrayOf<Keyframe>* keys);
    // The finaliser: Cleanup, then the base finaliser (also when Cleanup raised, which is raised again).
    void Finalize();

    float Evaluate(float time);
    // The key's index, or -1 when a key has that time (nothing inserted).
    int32_t AddKey(Keyframe key);
    // [Limit: 0 <= index < key count, else System.IndexOutOfRangeException "SmoothTangents"]
    void SmoothTangents(int32_t index, float weight);

private:
    int32_t AddKey_Internal(Keyframe key);
};
} // namespace kavraengine
