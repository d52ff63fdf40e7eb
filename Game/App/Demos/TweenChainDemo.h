#pragma once

// The chain demonstration: four buttons (drawn at twice the size) that start chains of tweens on the
// demo's own transform; each button runs one handler below.
//   ChainMoves (withDelay): five moves of 0.4 s each through (10, 10, 10), (0, 0, 0), (0, -5, -10),
//     (-3, 5, 20) and back to (0, 0, 0), every link after a delay of 0.3 s when asked.
//   ChainMovesAndRotations: moves and rotations in turn; the last link logs a line when it finishes.
//   ChainMixed: moves, rotations, colour changes, scalings, a ping-pong pass, and a last colour tween of
//     the material's main colour to grey over 1.3 s after 0.2 s.

#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct TweenChainDemo : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TweenChainDemo);

    static constexpr float kLinkSeconds = 0.4f;
    static constexpr float kLinkDelay = 0.3f;

    void Start();
    // Its four buttons, drawn at twice the size.
    void OnGUI();
    // Each answers the chain's first tween.
    Tween* ChainMoves(bool withDelay);
    Tween* ChainMovesAndRotations();
    Tween* ChainMixed();
    void OnChainDone(kavraengine::Object* target);
};
} // namespace game
