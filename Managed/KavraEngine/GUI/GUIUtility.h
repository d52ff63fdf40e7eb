#pragma once

// KavraEngine.GUIUtility: the immediate-mode GUI's shared utilities. So far the process-wide copy buffer
// (the engine's text, as a new string on every read; null stores the empty text).

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct GUIUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIUtility);

    static vantor::ManagedString* get_systemCopyBuffer();
    static void set_systemCopyBuffer(vantor::ManagedString* value);
};
} // namespace kavraengine
