#pragma once

// The behaviour that the car's builder adds to the body of cars whose engine breathes through an induction
// unit; the drivetrain keeps a link to it for the HUD. Its sounds and its built-up value come with the
// engine effects.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct Backfire : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Backfire);
};
} // namespace game
