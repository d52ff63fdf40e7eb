#pragma once

// The tyre display of the race HUD: four bars, one per wheel, in the order of the four wheel names (front
// left, front right, rear left, rear right), that the wheels set to their tyre's wear every physics step.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TyreBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreBar);
    vantor::Ref<uikit::UIProgressBar> bar;

    // The kit clamps the value to 0..1.
    void SetValue(float value);
};

struct TyreHud : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreHud);
    // Set when the HUD wakes.
    static vantor::Ref<TyreHud> instance;

    vantor::Ref<TyreBar> barFL;
    vantor::Ref<TyreBar> barFR;
    vantor::Ref<TyreBar> barRL;
    vantor::Ref<TyreBar> barRR;

    void Awake();
};
} // namespace game
