#pragma once

// KavraEngine.TrackedNativeReference: the base of managed handles of native records that are not engine
// objects. Handles are equal when their native pointers are; a null handle equals one whose pointer is 0.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct TrackedNativeReference : vantor::Object
{
    VANTOR_DECLARE_CLASS(TrackedNativeReference);
    void* m_Ptr;

    static bool EqualsExact(TrackedNativeReference* x, TrackedNativeReference* y);
    static bool NotEqualsExact(TrackedNativeReference* x, TrackedNativeReference* y)
    {
        return !EqualsExact(x, y);
    }
    // Anything that is not a TrackedNativeReference counts as null.
    bool Equals(vantor::Object* other);
    // The low 32 bits of the native pointer.
    int32_t GetHashCode() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
    }
};
} // namespace kavraengine
