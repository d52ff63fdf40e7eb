#pragma once

// KavraEngine.Gradient: the managed face of a native colour gradient, held in its first field.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Gradient : vantor::Object
{
    VANTOR_DECLARE_CLASS(Gradient);
    void* m_Ptr;
};
} // namespace kavraengine
