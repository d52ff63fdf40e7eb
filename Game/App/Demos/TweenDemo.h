#pragma once

// The tween demonstration: on start the object flies in from (10, 10, 0) over a random duration; its
// buttons start moves, scalings, turns, fades, colour changes and shakes on the object, or stop them all.
// Each button runs one handler below. A random duration is drawn from [0.2, 1] s for every tween whose
// length the demonstration does not fix.

#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct TweenDemo : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TweenDemo);

    static constexpr float kShortest = 0.2f;
    static constexpr float kLongest = 1.0f;
    static constexpr float kShakeAmplitude = 0.6f;
    static constexpr float kShakeSeconds = 2.0f;

    static float RandomDuration();

    void Start();
    // Its buttons, one per operation below, in this order.
    void OnGUI();
    // Each answers the tween it started.
    Tween* MoveToWithPingPong();
    Tween* MoveBy();
    Tween* ScaleTo(float size);
    Tween* RotateTo(float x, float y, float z);
    Tween* RotateOnceRound();
    Tween* FadeOut();
    Tween* FadeIn();
    Tween* ColorToRed();
    Tween* ColorToBlue();
    Tween* ShakePositionRamp();
    Tween* ShakePosition();
    Tween* ShakeScale();
    void CancelAll();
    Tween* RedWithCallback();
    Tween* GreenPingPong();

    // The fades' setters: the main colour's alpha of the object's material becomes 1 - f, or f.
    void SetFadeOut(kavraengine::Object* target, float fraction);
    void SetFadeIn(kavraengine::Object* target, float fraction);
    void OnFadedIn(kavraengine::Object* target);
    void OnBlue(kavraengine::Object* target);
    void OnRed(kavraengine::Object* target);
};
} // namespace game
