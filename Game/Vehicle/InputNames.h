#pragma once

// InputNames: the names under which the engine's input configuration knows the steering, throttle and
// brake axes and the handbrake and gear-shift buttons; placed once in a race scene, reachable through
// `instance` once it woke.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct InputNames : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(InputNames);
    vantor::Ref<vantor::ManagedString> steerAxisName;
    vantor::Ref<vantor::ManagedString> shiftUpButtonName;
    vantor::Ref<vantor::ManagedString> shiftDownButtonName;
    vantor::Ref<vantor::ManagedString> handbrakeButtonName;
    vantor::Ref<vantor::ManagedString> spareName;
    vantor::Ref<vantor::ManagedString> throttleAxisName;
    vantor::Ref<vantor::ManagedString> brakeAxisName;

    // The live InputNames (set in its Awake); readers raise System.NullReferenceException without one.
    static vantor::Ref<InputNames> instance;

    // The constructor's names.
    void Construct();
    void Awake();
    // The engine's axis and button of that name.
    static float GetAxis(vantor::ManagedString* name);
    static bool GetButtonDown(vantor::ManagedString* name);
};
} // namespace game
