#pragma once

// KavraEngine.AudioListener: the component that hears for the scene. Scripts only switch it on and off
// (the Behaviour members); its settings live in the native listener.

#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct AudioListener : Behaviour
{
    VANTOR_DECLARE_CLASS(AudioListener);
};
} // namespace kavraengine
