#pragma once

// The music behaviour the sound manager owns one of per track: SetVolume sets the track's volume, Play
// starts it and Stop stops it and puts the volume back to 1. Playing through the track's two audio
// sources comes with the car sounds; until then the player keeps the volume and whether it plays.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct MusicLoopPlayer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MusicLoopPlayer);

    float volume;
    bool playing;

    void SetVolume(float value);
    void Play();
    void Stop();
};
} // namespace game
