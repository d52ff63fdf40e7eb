#pragma once

// KavraEngine.GUIStyle: the managed face of a native GUI style, held in its first field.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct GUIStyle : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIStyle);
    void* m_Ptr;
};
} // namespace kavraengine
