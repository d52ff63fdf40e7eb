/*
 * Plays the game's music and interface sounds and moves their volumes from the frame update.
 * Tracks start in PlayMusic, which picks the active player and gives it its volume; a change with
 * a fade reaches it through a MusicChange closure that runs once the level is down to 0. The fade
 * methods only record a callback, a duration and a state, and Update does the stepping. Music and
 * effects fades keep separate fields, so both can run at once. The small functions ending in a
 * Method pointer are managed entry points, bound to names by the class tables at the end.
 */
#include "Game/App/Sound/SoundManager.h"

#include "Game/GameTexts.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

// Awake fills this in and nothing here clears it when the manager dies, so a reader must test it
// with Exists first, as GetInstance does.
Ref<SoundManager> SoundManager::Instance;

namespace
{
// The temporary Ref lasts until the end of the statement, so it holds the object for the whole
// call. The other entry points use the same form.
void MusicChange_Invoke(MusicChange* self, const Method*)
{
    Ref<MusicChange>(self)->Invoke();
}
// Stands ahead of the other entry points because FadeOutMusicThenStop names it in MethodOf and
// needs it declared by then.
void SoundManager_StopMusic(SoundManager* self, const Method*)
{
    Ref<SoundManager>(self)->StopMusic();
}
// Null is a normal argument: FadeOutMusic, FadeInMusic and their effects counterparts start fades
// without a callback.
void RunDone(vantor::Action* done)
{
    if (done != nullptr)
        vantor::DelegateInvoke<void>(done);
}
} // namespace

void MusicChange::Invoke()
{
    Ref<SoundManager>(Manager)->PlayMusic(Track);
}

SoundManager* SoundManager::GetInstance()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<SoundManager>());
    if (ke::Object::Exists(Instance.Get()))
        return Instance.Get();
    // Instance is not assigned on this path. The copy's own Awake does that, and the caller gets
    // the component found on the copy.
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kSoundManagerPrefab)));
    Ref<ke::GameObject> made(vantor::Cast<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    return made->GetComponent<SoundManager>();
}

void SoundManager::SetInstance(SoundManager* manager)
{
    Instance = manager;
}

// The manager that wakes last becomes Instance; an earlier one is replaced without being destroyed
// here. Keeping the game object across scene loads keeps the players and a running fade with it.
void SoundManager::Awake()
{
    SetInstance(this);
    ke::Object::DontDestroyOnLoad(GetGameObject());
}

// Both values change because Update copies the level over the volume at each fade step. With the
// volume alone set, the next step of a running fade would overwrite it: fading out at 0.4 and set
// to 0.8, the fade now goes on down from 0.8.
void SoundManager::SetEffectsVolume(float volume)
{
    EffectsVolume = volume;
    EffectsLevel = volume;
}

// Nothing is sent to the player here. The new values reach it with the next ApplyMusicVolume, from
// a track start, a fade start or a fade step.
void SoundManager::SetMusicVolume(float volume)
{
    MusicVolume = volume;
    MusicLevel = volume;
}

// The setting scales the fade and is not changed by it: with MusicVolume 0.5 and the level halfway
// at 0.5, the player gets 0.25. Needs an active player.
void SoundManager::ApplyMusicVolume()
{
    Ref<MusicLoopPlayer>(ActivePlayer)->SetVolume(MusicVolume * MusicLevel);
}

// Asking for the current track does nothing, so a screen can request its music again without
// restarting it. Otherwise the old player stops before ActivePlayer is replaced, since afterwards
// nothing here would know which one to stop.
void SoundManager::PlayMusic(int32_t track)
{
    if (track == CurrentMusicTrack)
        return;
    if (ke::Object::Exists(ActivePlayer.Get()))
    {
        // A finished fade-out leaves the level at or below 0, and the new track would start silent
        // without this reset. The first track has no player to stop and uses the level of 1 from
        // the constructor.
        MusicLevel = 1.0f;
        ActivePlayer->Stop();
    }
    switch (track)
    {
    case 1:
        ActivePlayer = MusicPlayer1;
        break;
    case 3:
        ActivePlayer = MusicPlayer3;
        break;
    case 4:
        ActivePlayer = MusicPlayer4;
        break;
    case 5:
        ActivePlayer = MusicPlayer5;
        break;
    case 6:
        ActivePlayer = MusicPlayer6;
        break;
    default:
        break; // the player just stopped stays
    }
    CurrentMusicTrack = track;
    ApplyMusicVolume();
    ActivePlayer->Play();
}

void SoundManager::ChangeMusic(int32_t track, float seconds)
{
    if (track == CurrentMusicTrack)
        return;
    // Without a current track StartMusicFade returns early and would never run the closure, so the
    // track has to start directly.
    if (CurrentMusicTrack == 0)
    {
        PlayMusic(track);
        return;
    }
    // The closure only when a fade will run it.
    Ref<MusicChange> change(vantor::New<MusicChange>());
    change->Track = track;
    change->Manager = this;
    // The track number changes only when the closure runs. Until then CurrentMusicTrack still
    // names the track that is fading out.
    FadeOutMusicThen(
        vantor::DelegateNew<vantor::Action>(change.Get(), vantor::MethodOf<&MusicChange_Invoke>()), seconds);
}

// Has a case for each kind that PlaySound lets through; a new kind needs a case here and a wider
// range there.
ke::AudioSource* SoundManager::SourceOf(int32_t kind)
{
    ke::AudioSource* source = nullptr;
    switch (kind)
    {
    case 0:
    case 4:
        source = UiSource0.Get();
        break;
    case 1:
        source = UiSource1.Get();
        break;
    case 2:
        source = UiSource2.Get();
        break;
    case 3:
        source = UiSource3.Get();
        break;
    case 5:
        source = UiSource5.Get();
        break;
    case 6:
        source = UiSource6.Get();
        break;
    case 7:
        source = UiSource7.Get();
        break;
    default:
        return nullptr;
    }
    return source;
}

void SoundManager::PlaySound(int32_t kind)
{
    // SourceOf returns null for kinds outside this range, so they must leave before the call on
    // the source below.
    if (kind < 0 || kind > 7)
        return;
    Ref<ke::AudioSource>(SourceOf(kind))->Play(0);
}

// Relies on Exists accepting null, which is what SourceOf gives for an unknown kind.
bool SoundManager::CanPlaySound(int32_t kind)
{
    return ke::Object::Exists(SourceOf(kind));
}

// The level is not reset, so a fade starts from wherever the last one left it, and the duration
// stands for the full way between 0 and 1. A fade-out of 2 seconds begun at level 0.5 takes about
// 1 second; a fade-in begun at level 1 ends on the next update.
void SoundManager::StartMusicFade(vantor::Action* callback, float seconds, int32_t state)
{
    if (!ke::Object::Exists(ActivePlayer.Get()) || CurrentMusicTrack == 0)
        return;
    MusicFadeDone = callback;
    ApplyMusicVolume();
    MusicFadeDuration = seconds;
    MusicFadeState = state;
}

void SoundManager::FadeOutMusicThen(vantor::Action* callback, float seconds)
{
    StartMusicFade(callback, seconds, 2);
}

void SoundManager::FadeInMusicThen(vantor::Action* callback, float seconds)
{
    StartMusicFade(callback, seconds, 1);
}

// The track is forgotten and the player stopped only when the fade ends; until then the music
// counts as playing.
void SoundManager::FadeOutMusicThenStop(float seconds)
{
    FadeOutMusicThen(vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&SoundManager_StopMusic>()),
                     seconds);
}

// ActivePlayer stays set on purpose of order: as a fade callback this returns into Update, which
// then calls ApplyMusicVolume on that player. Track 0 makes later fades return at once and lets
// ChangeMusic start the next track directly. Called during a fade, it ends the fade without
// running its callback.
void SoundManager::StopMusic()
{
    CurrentMusicTrack = 0;
    Ref<MusicLoopPlayer>(ActivePlayer)->Stop();
    MusicFadeState = 0;
}

// Unlike a music fade this has no condition: it starts even when no sound is playing, since it
// only moves a number that others read.
void SoundManager::FadeInEffectsThen(vantor::Action* callback, float seconds)
{
    EffectsFadeDone = callback;
    EffectsFadeDuration = seconds;
    EffectsFadeState = 1;
}

void SoundManager::FadeOutEffectsThen(vantor::Action* callback, float seconds)
{
    EffectsFadeDone = callback;
    EffectsFadeDuration = seconds;
    EffectsFadeState = 2;
}

void SoundManager::Update()
{
    const float dt = ke::Time::get_deltaTime();
    if (MusicFadeState == 2)
    {
        // Each step takes the share of the duration that this frame covers. With a duration of 2
        // and frames of 0.5, the level falls by 0.25 and goes from 1 to 0 in four updates.
        MusicLevel -= dt / MusicFadeDuration;
        if (MusicLevel <= 0.0f)
        {
            // The state is cleared before the callback, so that a fade started by the callback
            // keeps its own state. Clearing it afterwards would cancel that new fade.
            MusicFadeState = 0;
            RunDone(MusicFadeDone.Get());
        }
        // Also runs after the callback: if that switched tracks, ActivePlayer is the new player
        // and the level is 1 again.
        ApplyMusicVolume();
    }
    // Tested after the fade-out, so a fade-in started by the fade-out's callback takes its first
    // step in this same update. A fade-out started by a fade-in's callback waits for the next one.
    if (MusicFadeState == 1)
    {
        MusicLevel += dt / MusicFadeDuration;
        if (MusicLevel >= 1.0f)
        {
            MusicFadeState = 0;
            RunDone(MusicFadeDone.Get());
        }
        ApplyMusicVolume();
    }
    if (EffectsFadeState == 2)
    {
        EffectsLevel -= dt / EffectsFadeDuration;
        if (EffectsLevel <= 0.0f)
        {
            EffectsFadeState = 0;
            RunDone(EffectsFadeDone.Get());
        }
        // The callback has already run, so it still saw the volume of the previous step. If it
        // called SetEffectsVolume, that new level is what gets copied here.
        EffectsVolume = EffectsLevel;
    }
    if (EffectsFadeState == 1)
    {
        EffectsLevel += dt / EffectsFadeDuration;
        if (EffectsLevel >= 1.0f)
        {
            EffectsFadeState = 0;
            RunDone(EffectsFadeDone.Get());
        }
        EffectsVolume = EffectsLevel;
    }
}

namespace
{
void MusicChange_ctor(MusicChange*, const Method*) {}
// The first track plays at 0.5, the product of MusicVolume and MusicLevel. EffectsVolume and
// EffectsLevel start equal, as SetEffectsVolume keeps them. The track number and fade states are
// not assigned here, yet the code counts on them starting at 0.
void SoundManager_ctor(SoundManager* self, const Method*)
{
    Ref<SoundManager> m(self);
    ke::ScriptBehaviour::Construct(m.Get());
    m->SoundFactorA = 1.0f;
    m->SoundFactorB = 1.0f;
    m->SoundFactorC = 1.0f;
    m->SoundFactorD = 1.0f;
    m->SoundFactorE = 0.9f;
    m->SoundFactorF = 0.9f;
    m->SoundFactorG = 1.0f;
    m->SoundFactorH = 0.7f;
    m->SoundVolume = 0.0f;
    m->EffectsVolume = 1.0f;
    m->MusicVolume = 0.5f;
    m->MusicLevel = 1.0f;
    m->EffectsLevel = 1.0f;
}
SoundManager* SoundManager_GetInstance(void*, const Method*)
{
    return SoundManager::GetInstance();
}
void SoundManager_SetInstance(void*, SoundManager* manager, const Method*)
{
    SoundManager::SetInstance(manager);
}
void SoundManager_Awake(SoundManager* self, const Method*)
{
    Ref<SoundManager>(self)->Awake();
}
float SoundManager_GetSoundVolume(SoundManager* self, const Method*)
{
    return Ref<SoundManager>(self)->GetSoundVolume();
}
void SoundManager_SetSoundVolume(SoundManager* self, float volume, const Method*)
{
    Ref<SoundManager>(self)->SetSoundVolume(volume);
}
float SoundManager_GetEffectsVolume(SoundManager* self, const Method*)
{
    return Ref<SoundManager>(self)->GetEffectsVolume();
}
void SoundManager_SetEffectsVolume(SoundManager* self, float volume, const Method*)
{
    Ref<SoundManager>(self)->SetEffectsVolume(volume);
}
float SoundManager_GetMusicVolume(SoundManager* self, const Method*)
{
    return Ref<SoundManager>(self)->GetMusicVolume();
}
void SoundManager_SetMusicVolume(SoundManager* self, float volume, const Method*)
{
    Ref<SoundManager>(self)->SetMusicVolume(volume);
}
void SoundManager_PlayMusic(SoundManager* self, int32_t track, const Method*)
{
    Ref<SoundManager>(self)->PlayMusic(track);
}
void SoundManager_ChangeMusic(SoundManager* self, int32_t track, float seconds, const Method*)
{
    Ref<SoundManager>(self)->ChangeMusic(track, seconds);
}
void SoundManager_PlaySound(SoundManager* self, int32_t kind, const Method*)
{
    Ref<SoundManager>(self)->PlaySound(kind);
}
void SoundManager_FadeOutMusicThen(SoundManager* self, vantor::Action* done, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeOutMusicThen(done, seconds);
}
void SoundManager_FadeInMusicThen(SoundManager* self, vantor::Action* done, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeInMusicThen(done, seconds);
}
void SoundManager_FadeOutMusic(SoundManager* self, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeOutMusic(seconds);
}
void SoundManager_FadeInMusic(SoundManager* self, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeInMusic(seconds);
}
void SoundManager_FadeOutMusicThenStop(SoundManager* self, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeOutMusicThenStop(seconds);
}
void SoundManager_FadeInEffectsThen(SoundManager* self, vantor::Action* done, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeInEffectsThen(done, seconds);
}
void SoundManager_FadeOutEffectsThen(SoundManager* self, vantor::Action* done, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeOutEffectsThen(done, seconds);
}
void SoundManager_FadeInEffects(SoundManager* self, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeInEffects(seconds);
}
void SoundManager_FadeOutEffects(SoundManager* self, float seconds, const Method*)
{
    Ref<SoundManager>(self)->FadeOutEffects(seconds);
}
void SoundManager_Update(SoundManager* self, const Method*)
{
    Ref<SoundManager>(self)->Update();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The tables tie managed names to the fields and entry points above. SourceOf and CanPlaySound
// have no row and are reached from C++ only.
VANTOR_CLASS_BEGIN(MusicChange, "", "MusicChange", vantor::Object, kTypePublic)
VANTOR_FIELD(Track, kFieldPublic)
VANTOR_FIELD(Manager, kFieldPublic)
VANTOR_METHOD(".ctor", &MusicChange_ctor)
VANTOR_METHOD("Invoke", &MusicChange_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SoundManager, "", "SoundManager", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(SoundFactorA, kFieldPublic)
VANTOR_FIELD(SoundFactorB, kFieldPublic)
VANTOR_FIELD(SoundFactorC, kFieldPublic)
VANTOR_FIELD(SoundFactorD, kFieldPublic)
VANTOR_FIELD(SoundFactorE, kFieldPublic)
VANTOR_FIELD(SoundFactorF, kFieldPublic)
VANTOR_FIELD(SoundFactorG, kFieldPublic)
VANTOR_FIELD(SoundFactorH, kFieldPublic)
VANTOR_FIELD(SoundVolume, kFieldPublic)
VANTOR_FIELD(EffectsVolume, kFieldPublic)
VANTOR_FIELD(MusicVolume, kFieldPublic)
VANTOR_FIELD(CurrentMusicTrack, kFieldPublic)
VANTOR_FIELD(MusicPlayer1, kFieldPublic)
VANTOR_FIELD(MusicPlayer3, kFieldPublic)
VANTOR_FIELD(MusicPlayer4, kFieldPublic)
VANTOR_FIELD(MusicPlayer5, kFieldPublic)
VANTOR_FIELD(MusicPlayer6, kFieldPublic)
VANTOR_FIELD(UiSource0, kFieldPublic)
VANTOR_FIELD(UiSource1, kFieldPublic)
VANTOR_FIELD(UiSource2, kFieldPublic)
VANTOR_FIELD(UiSource3, kFieldPublic)
VANTOR_FIELD(UiSource5, kFieldPublic)
VANTOR_FIELD(UiSource6, kFieldPublic)
VANTOR_FIELD(UiSource7, kFieldPublic)
VANTOR_FIELD(MusicFadeState, kFieldPublic)
VANTOR_FIELD(EffectsFadeState, kFieldPublic)
VANTOR_FIELD(ActivePlayer, kFieldPublic)
VANTOR_FIELD(MusicLevel, kFieldPublic)
VANTOR_FIELD(MusicFadeDuration, kFieldPublic)
VANTOR_FIELD(EffectsLevel, kFieldPublic)
VANTOR_FIELD(EffectsFadeDuration, kFieldPublic)
VANTOR_FIELD(MusicFadeDone, kFieldPublic)
VANTOR_FIELD(EffectsFadeDone, kFieldPublic)
VANTOR_STATIC_FIELD(Instance, kFieldPublic)
VANTOR_METHOD(".ctor", &SoundManager_ctor)
VANTOR_STATIC_METHOD("GetInstance", &SoundManager_GetInstance)
VANTOR_STATIC_METHOD("SetInstance", &SoundManager_SetInstance)
VANTOR_METHOD("Awake", &SoundManager_Awake)
VANTOR_METHOD("GetSoundVolume", &SoundManager_GetSoundVolume)
VANTOR_METHOD("SetSoundVolume", &SoundManager_SetSoundVolume)
VANTOR_METHOD("GetEffectsVolume", &SoundManager_GetEffectsVolume)
VANTOR_METHOD("SetEffectsVolume", &SoundManager_SetEffectsVolume)
VANTOR_METHOD("GetMusicVolume", &SoundManager_GetMusicVolume)
VANTOR_METHOD("SetMusicVolume", &SoundManager_SetMusicVolume)
VANTOR_METHOD("PlayMusic", &SoundManager_PlayMusic)
VANTOR_METHOD("ChangeMusic", &SoundManager_ChangeMusic)
VANTOR_METHOD("PlaySound", &SoundManager_PlaySound)
VANTOR_METHOD("FadeOutMusicThen", &SoundManager_FadeOutMusicThen)
VANTOR_METHOD("FadeInMusicThen", &SoundManager_FadeInMusicThen)
VANTOR_METHOD("FadeOutMusic", &SoundManager_FadeOutMusic)
VANTOR_METHOD("FadeInMusic", &SoundManager_FadeInMusic)
VANTOR_METHOD("FadeOutMusicThenStop", &SoundManager_FadeOutMusicThenStop)
VANTOR_METHOD("StopMusic", &SoundManager_StopMusic)
VANTOR_METHOD("FadeInEffectsThen", &SoundManager_FadeInEffectsThen)
VANTOR_METHOD("FadeOutEffectsThen", &SoundManager_FadeOutEffectsThen)
VANTOR_METHOD("FadeInEffects", &SoundManager_FadeInEffects)
VANTOR_METHOD("FadeOutEffects", &SoundManager_FadeOutEffects)
VANTOR_METHOD("Update", &SoundManager_Update)
VANTOR_CLASS_END()
} // namespace game
