#pragma once

// The track select carousel, the screen of the track select scene. Here only the index of the track it
// centred last, which the mode select screen resets when the game mode changes.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct TrackSelectScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackSelectScreen);

    static int32_t lastTrackIndex; // for the whole run, 0 at program start
};
} // namespace game
