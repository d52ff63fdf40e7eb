#pragma once
// The game's rig with sound: GameTest plus an audio manager on the audio kit's capture output, so that the
// game's audio sources play through the real mixer and the test reads the rendered frames back (48 kHz,
// stereo float). The mixer renders only the blocks the test asks for. The tear-down also clears the sound
// manager's instance.

#include <cstddef>
#include <vector>

#include "Game/Tests/Support/GameTestSupport.h"

class AudioClip;
class AudioManager;
class AudioSource;

namespace kavraengine
{
struct AudioClip;
struct AudioSource;
} // namespace kavraengine

namespace gametest
{
inline constexpr double kMixRate = 48000.0;

class GameAudioTest : public GameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mono 48 kHz float clip of the samples, loaded whole.
    AudioClip* MakeClip(const std::vector<float>& samples);
    static kavraengine::AudioClip* Managed(AudioClip* clip);
    // An audio source on the object (not playing on awake), with the clip (may be null), looping or not.
    struct RigSource
    {
        ::AudioSource* native;
        kavraengine::AudioSource* managed;
    };
    static RigSource AddSource(::GameObject& target, AudioClip* clip, bool loop);

    // Mixes at least `frames` frames (whole blocks); the mixer's clock moves on by as many.
    void Mix(size_t frames);
    // The frames rendered so far, interleaved left and right.
    const float* Captured(size_t& frames) const;
    // The left channel's frames first .. first + count - 1 (fewer when fewer were rendered).
    std::vector<float> Left(size_t first, size_t count) const;
    size_t MixerClock() const;

    AudioManager* audio = nullptr;

private:
    std::vector<AudioClip*> clips;
};

// Root mean square of the samples.
float RootMeanSquare(const std::vector<float>& samples);
// Upward zero crossings per second of the samples at the mixer's rate.
double CrossingRate(const std::vector<float>& samples);
} // namespace gametest
