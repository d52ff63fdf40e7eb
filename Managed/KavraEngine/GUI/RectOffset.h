#pragma once

// KavraEngine.RectOffset: the managed face of a native rectangle offset, held in its first field.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct RectOffset : vantor::Object
{
    VANTOR_DECLARE_CLASS(RectOffset);
    void* m_Ptr;
};
} // namespace kavraengine
