#pragma once

// The sequence demonstration: two buttons (drawn at twice the size), each logging a line and then playing
// a tween sequence on the demo's object as a coroutine of the demo.
//   PlayMovesAndTurns: a five-second move to (10, 10, 10) at 0 s and half-second turns at 1, 2, 3 and 4 s;
//     a line is logged once all have finished.
//   PlayMovesAndColours: moves at 0, 1, 2, 3 and 4 s and colour changes at 1.2, 2.2, 3.2 and 4.2 s.

#include "Game/App/Tween/TweenSequence.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"

namespace game
{
// One entry's tween, kept as values: kind, duration, and the target value (a colour for colour tweens).
struct SequenceDemoStep : vantor::Object
{
    VANTOR_DECLARE_CLASS(SequenceDemoStep);
    vantor::Ref<kavraengine::Transform> target;
    TweenKind kind;
    float duration;
    kavraengine::Vector3 value;
    kavraengine::Color colour;

    static SequenceDemoStep* New(kavraengine::Transform* target, TweenKind kind, float duration,
                                 kavraengine::Vector3 value, kavraengine::Color colour);
    Tween* Make();
    TweenFactory* AsFactory();
};

struct TweenSequenceDemo : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TweenSequenceDemo);

    void Start();
    // Its two buttons, drawn at twice the size.
    void OnGUI();
    // Each answers the sequence it plays.
    TweenSequence* PlayMovesAndTurns();
    TweenSequence* PlayMovesAndColours();
    void OnMovesAndTurnsDone();
};
} // namespace game
