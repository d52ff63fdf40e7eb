#pragma once

// The property-tween demonstration: four buttons, each starting a tween of a property found by name in
// the accessor registry. The demo's own two float properties are its transform's local scale x and y.
//   ScaleXTo8: scale x to 8 over 2 s.
//   ScaleYBy2: scale y by +2 (relative) over 1 s.
//   MoveOutAndBack: the transform's local position to (10, 10, 10) over 1 s, then back to (0, 0, 0) over 1 s.
//   StretchTexture: the renderer's material's main texture scale to (50, 50) over 60 s.

#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct PropertyTweenDemo : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PropertyTweenDemo);

    // Enters the demo's two properties and the engine's; again is harmless.
    static bool RegisterProperties();

    void Start();
    void OnGUI();
    // Each answers the tween it started.
    Tween* ScaleXTo8();
    Tween* ScaleYBy2();
    Tween* MoveOutAndBack();
    Tween* StretchTexture();

    float get_scaleX();
    void set_scaleX(float value);
    float get_scaleY();
    void set_scaleY(float value);
};
} // namespace game
