#pragma once

// The persistent behaviour that counts play time: each frame's duration goes into Seconds, which the
// account moves into its own total (PlayerAccount::GetPlayTime). The counting comes with the progression
// rules; here are the instance and the float the account drains.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct PlayTimeCounter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PlayTimeCounter);

    float Seconds; // counted and not yet taken by the account

    static vantor::Ref<PlayTimeCounter> Instance;
};
} // namespace game
