#pragma once

// A script behaviour's audio filter: a custom kit unit whose read callback, on the kit's mixer thread,
// hands each block to the behaviour's "OnAudioFilterRead" (samples, channels) and writes back what the
// script left in the array. The behaviour owns its filter (through IAudio); the filter is a plain engine
// object, not an Object.
//
// Threads: everything but ReadCallback runs on the main thread. The callback reads only the enabled copy
// and the behaviour's published managed object, and runs under the filters' callback lock, which Cleanup
// takes too: once Cleanup has returned no callback touches this filter or its behaviour.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class AudioSource;
class ScriptBehaviour;

class AudioCustomFilter
{
public:
    // Stores the behaviour and makes the unit (bypassed); the callback thread attaches to the root domain.
    explicit AudioCustomFilter(ScriptBehaviour& behaviour);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The unit, made when missing (a kit failure logs its text and answers null).
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Bypass of the unit, and the enabled copy the callback reads (the behaviour side bypasses exactly
    // while the behaviour is disabled).
    void SetBypass(bool bypass);
    // Stops the source that plays the unit, releases the unit and forgets it; the kit's close frees the
    // units of the closed system, so a closed kit is not called.
    void Cleanup();

    ScriptBehaviour& GetBehaviour() const { return m_Behaviour; }
    // The source that plays the unit as its main channel, or null.
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_acquire); }

    // The filter a unit runs for: the user data of a custom unit, null for a built-in one.
    static AudioCustomFilter* FromDSP(AudioKit::DSP* dsp);
    // The kit's read callback (the unit's user data is the filter).
    static int ReadCallback(AudioKit::DSP* dsp, float* in, float* out, unsigned length, int channels);

    // Blocks whose managed call raised (the output kept the input), for tests and diagnostics.
    uint32_t GetFailedBlockCount() const { return m_FailedBlocks.load(std::memory_order_relaxed); }

private:
    void CreateDSP();
    void JoinUsers();
    int Process(const float* in, float* out, unsigned length, int channels);

    ScriptingDomainPtr m_Domain = nullptr;
    AudioKit::DSP* m_DSP = nullptr;
    ScriptBehaviour& m_Behaviour;
    ScriptingMethod m_Method;
    int m_BehaviourInstanceID = 0;
    std::atomic<bool> m_Enabled{false};
    std::atomic<bool> m_InCallback{false};
    std::atomic<uint32_t> m_FailedBlocks{0};
    AudioSource* m_PlayingSource = nullptr;
    bool m_JoinedUsers = false;
};
