#pragma once

// The persistent behaviour that counts play time: each frame's scaled duration (nothing while the game is
// paused at time scale 0) goes into Seconds, which the account moves into its own total whenever its play
// time is read (PlayerAccount::GetPlayTime, on every save of the profile among others). The instance
// registers itself when it starts and survives scene loads.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct PlayTimeCounter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PlayTimeCounter);

    float Seconds; // [s] counted and not yet taken by the account

    static vantor::Ref<PlayTimeCounter> Instance;

    // The start-up message: the static instance, kept across scene loads.
    void Register();
    // The per-frame message: Seconds += Time.deltaTime.
    void Tick();
};

// The completion percentages that the milestones compare with their thresholds.
struct CompletionCalculator : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CompletionCalculator);

    // The medal marks of the mode, variant and race option over the completion tracks (three per track):
    // their share of all marks as a percentage, the nearest integer (halves to even) of the single-
    // precision figure. 0 for a mode or variant that does not exist.
    static int32_t GetModeCompletion(int32_t modeId, int32_t variantId, int32_t raceOptionId);
    // Series two for 2, else series one: (events with any medal + silver or better + gold) / (3 x events)
    // as a percentage, rounded down, in single precision. Logs a line and the event list first.
    static int32_t GetCareerCompletion(int32_t seriesNumber);
};
} // namespace game
