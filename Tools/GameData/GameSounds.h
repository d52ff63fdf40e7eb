#pragma once
// The game bundle's sound-manager prefab with its clips: a short generated tone for each interface sound
// source and two generated segments for each music player (a chord per track), as small 16-bit WAV clips.
// For GameBundle.cpp.

#include <cstdint>
#include <vector>

#include "Tools/GameData/GameTrack.h"

namespace gamebundle
{
// The clips' sample rate and lengths.
inline constexpr uint32_t kSoundRate = 22050;
inline constexpr float kInterfaceSoundSeconds = 0.15f;
// A music segment: 4 beats at 120 beats per minute.
inline constexpr float kMusicBpm = 120.0f;
inline constexpr int32_t kMusicBeatsPerSegment = 4;
inline constexpr float kMusicSegmentSeconds = 60.0f / kMusicBpm * float(kMusicBeatsPerSegment);

// A mono 16-bit WAV file of the tones (Hz) summed at the amplitude, fading out over its last quarter.
std::vector<uint8_t> ToneWav(const std::vector<float>& tones, float seconds, float amplitude);

// Gives the sound-manager prefab among the resources (made there when none is) a clip on each interface
// sound source and two segments on each music player; the clips join the resources file's objects.
void AddGameSoundClips(GameTrackObjects& resources);
} // namespace gamebundle
