#pragma once

// The noise demonstration: 1500 cubes in a row (cube i at x = i × 0.1 − 10, z = i mod 10, without their
// box colliders), and a loop that sends every cube, one after the other, on a one-second move to its base
// position plus 100 × the gradient noise of a running counter (at c × 0.15, c × 0.3 and c × 3 for x, y and
// z; the counter grows by 100 × the frame time after each cube), then waits a second and repeats.

#include "Game/App/Demos/GradientNoise.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
struct NoiseTweenDemo : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(NoiseTweenDemo);

    static constexpr int32_t kCubeCount = 1500;
    static constexpr int32_t kTargetFrameRate = 60;
    static constexpr float kMoveSeconds = 1.0f;
    static constexpr float kPauseSeconds = 1.0f;
    static constexpr float kReach = 100.0f;
    static constexpr float kCounterRate = 100.0f;

    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::Transform>>> cubes;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> basePositions;
    vantor::Ref<GradientNoise> noise;
    float counter;

    void Construct();
    void Start();
    // One pass of the loop: a move for every cube in order.
    void SendEveryCube();
};

// The loop as an enumerator the engine steps: each step sends every cube and waits kPauseSeconds; Reset
// raises System.NotSupportedException.
struct NoiseTweenLoop : vantor::Object
{
    VANTOR_DECLARE_CLASS(NoiseTweenLoop);

    vantor::Ref<NoiseTweenDemo> owner;
    vantor::Ref<vantor::Object> current;

    static NoiseTweenLoop* New(NoiseTweenDemo* owner);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};
} // namespace game
