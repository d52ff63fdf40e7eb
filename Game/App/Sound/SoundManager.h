#pragma once

// The game's one sound service: a persistent behaviour, made on first use from a resource prefab, that
// owns the five music players and the seven interface sound sources and keeps the volume settings. It
// switches music tracks (at once, or after a fade-out), fades the music and the in-race effects volume in
// and out over given times with completion callbacks, plays the interface sounds by kind, and hands volume
// factors to the car and race sounds, which multiply their own volumes by them.
//
// Fades run on the scaled frame time (a time scale of 0.0001 nearly stops them) and never clamp: a
// finished fade leaves its level a little beyond 0 or 1. A fade of 0 seconds ends on its first update with
// a positive frame time (its level becomes infinite, which the players receive as it is); a negative one
// moves the level the other way and never ends. A new fade replaces a running one of the same kind and
// its callback. A missing prefab, player or source raises System.NullReferenceException in the caller.
// Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct AudioSource;
} // namespace kavraengine

namespace game
{
struct MusicLoopPlayer;
struct SoundManager;

// The closure ChangeMusic hands to its fade-out: plays Track on Manager.
struct MusicChange : vantor::Object
{
    VANTOR_DECLARE_CLASS(MusicChange);
    int32_t Track;
    vantor::Ref<SoundManager> Manager;

    void Invoke();
};

struct SoundManager : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SoundManager);

    // Volume factors of the car and race sounds (engine, tyres, skid, surface, two impacts, race scene).
    float SoundFactorA;
    float SoundFactorB;
    float SoundFactorC;
    float SoundFactorD;
    float SoundFactorE;
    float SoundFactorF;
    float SoundFactorG;
    float SoundFactorH;
    float SoundVolume; // the interface volume setting (stored and read back)
    float EffectsVolume;
    float MusicVolume;
    int32_t CurrentMusicTrack; // 0: none
    vantor::Ref<MusicLoopPlayer> MusicPlayer1;
    vantor::Ref<MusicLoopPlayer> MusicPlayer3;
    vantor::Ref<MusicLoopPlayer> MusicPlayer4;
    vantor::Ref<MusicLoopPlayer> MusicPlayer5;
    vantor::Ref<MusicLoopPlayer> MusicPlayer6;
    vantor::Ref<kavraengine::AudioSource> UiSource0; // kinds 0 and 4
    vantor::Ref<kavraengine::AudioSource> UiSource1;
    vantor::Ref<kavraengine::AudioSource> UiSource2;
    vantor::Ref<kavraengine::AudioSource> UiSource3;
    vantor::Ref<kavraengine::AudioSource> UiSource5;
    vantor::Ref<kavraengine::AudioSource> UiSource6;
    vantor::Ref<kavraengine::AudioSource> UiSource7;
    int32_t MusicFadeState;   // 0 none, 1 fading in, 2 fading out
    int32_t EffectsFadeState; // the same
    vantor::Ref<MusicLoopPlayer> ActivePlayer;
    float MusicLevel; // the active player's volume is MusicVolume x MusicLevel
    float MusicFadeDuration;
    float EffectsLevel;
    float EffectsFadeDuration;
    vantor::Ref<vantor::Action> MusicFadeDone;
    vantor::Ref<vantor::Action> EffectsFadeDone;

    static vantor::Ref<SoundManager> Instance;

    // Instance when it is alive, else the prefab's copy (its Awake sets Instance).
    static SoundManager* GetInstance();
    static void SetInstance(SoundManager* manager);

    void Awake();
    float GetSoundVolume() { return SoundVolume; }
    void SetSoundVolume(float volume) { SoundVolume = volume; }
    float GetEffectsVolume() { return EffectsVolume; }
    // Also the effects level, so a running fade continues from there.
    void SetEffectsVolume(float volume);
    float GetMusicVolume() { return MusicVolume; }
    // Also the music level.
    void SetMusicVolume(float volume);
    // Tracks 1, 3-6 select their player; any other number keeps the player last stopped.
    void PlayMusic(int32_t track);
    // At once without a current track, else after a fade-out of `seconds`.
    void ChangeMusic(int32_t track, float seconds);
    // Kinds 0-7 (4 plays UiSource0); any other kind nothing.
    void PlaySound(int32_t kind);
    // The interface sound source of a kind (null for other kinds or a missing source), and whether it is
    // alive (callers that must not fail on a scene without sounds ask first).
    kavraengine::AudioSource* SourceOf(int32_t kind);
    bool CanPlaySound(int32_t kind);
    // Nothing (and the callback never runs) without a player or a track.
    void FadeOutMusicThen(vantor::Action* callback, float seconds);
    void FadeInMusicThen(vantor::Action* callback, float seconds);
    void FadeOutMusic(float seconds) { FadeOutMusicThen(nullptr, seconds); }
    void FadeInMusic(float seconds) { FadeInMusicThen(nullptr, seconds); }
    void FadeOutMusicThenStop(float seconds);
    void StopMusic();
    void FadeInEffectsThen(vantor::Action* callback, float seconds);
    void FadeOutEffectsThen(vantor::Action* callback, float seconds);
    void FadeInEffects(float seconds) { FadeInEffectsThen(nullptr, seconds); }
    void FadeOutEffects(float seconds) { FadeOutEffectsThen(nullptr, seconds); }
    void Update();

private:
    void StartMusicFade(vantor::Action* callback, float seconds, int32_t state);
    void ApplyMusicVolume();
};
} // namespace game
