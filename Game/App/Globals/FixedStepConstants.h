#pragma once

// The fixed physics step of a race, and the step the race HUD's pause scales by the time scale (so that
// physics takes as many steps per rendered frame at any time scale). Both are the float 0.01666667: one
// unit in the last place above the float nearest 1/60 (bits 0x3C88888A).

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct FixedStepConstants : vantor::Object
{
    VANTOR_DECLARE_CLASS(FixedStepConstants);

    static constexpr float kStep = 0.01666667f;

    static float GetRaceStep() { return kStep; }
    static float GetPauseBaseStep() { return kStep; }
};
} // namespace game
