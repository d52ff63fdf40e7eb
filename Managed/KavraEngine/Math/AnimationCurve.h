#pragma once

// KavraEngine.AnimationCurve: the managed face of a native animation curve, held in its first field.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct AnimationCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationCurve);
    void* m_Ptr;
};
} // namespace kavraengine
