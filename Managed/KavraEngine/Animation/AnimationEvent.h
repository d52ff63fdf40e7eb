#pragma once

// KavraEngine.AnimationEvent: the managed face of one animation event record. The first field holds the
// native record; the second says whether this object made it ("Create") and frees it ("Destroy"), or
// borrows a clip's record for the length of one delivery, after which the engine clears the pointer.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct AnimationEvent : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationEvent);
    void* m_Ptr;
    int32_t m_OwnsNative;
};
} // namespace kavraengine
