/*
 * Finds or builds the sound-manager prefab, then generates its audio and hangs it on the prefab's
 * sources and music players. AddGameSoundClips drives it: it reaches the manager through the
 * prefab's script component, synthesises each clip with ToneWav and stores it through MakeClip.
 * New scripts, prefab nodes and clips all collect in the resources' object list. The managed
 * runtime must be running, since the manager and its players are managed instances.
 */
#include "Tools/GameData/GameSounds.h"

#include <cmath>
#include <string>

#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace gamebundle
{
namespace
{
// The interface sounds' pitches by kind (kind 4 plays kind 0's source).
constexpr float kInterfaceTones[8] = {880.0f, 660.0f, 990.0f, 550.0f, 880.0f, 1320.0f, 740.0f, 1100.0f};
// Each music track's chord root (tracks 1, 3, 4, 5, 6), and the two segments' intervals over it.
constexpr float kMusicRoots[5] = {220.0f, 196.0f, 247.0f, 175.0f, 262.0f};

AudioClip* MakeClip(GameTrackObjects& resources, const std::string& name, const std::vector<uint8_t>& wav)
{
    auto* clip = static_cast<AudioClip*>(enginesetup::MakeInstance(ClassID::AudioClip, name.c_str()));
    clip->SetName(name.c_str());
    // Not positional: an interface tone or music should not change with the listener's distance.
    clip->Set3D(false);
    clip->SetStreamMode(AudioClip::kDecompressOnLoad);
    clip->SetType(AudioKit::kSoundTypeWAV);
    clip->SetAudioData(wav.data(), wav.size());
    resources.objects.push_back(clip);
    return clip;
}

vantor::Object* AddBehaviour(GameTrackObjects& resources, GameObject& target, vantor::Class* klass)
{
    // A script asset is shared by class: the five music players use one. Only a script created
    // here is added to the objects, so one found already is not listed twice.
    ScriptAsset* script = FindScriptForClass(klass);
    if (script == nullptr)
    {
        script = CreateScriptAssetForClass(klass);
        script->SetName(klass->name);
        // Put at the front so that the script precedes the behaviours that refer to it. This
        // shifts the list, so hold no iterator into the objects across a call.
        resources.objects.insert(resources.objects.begin(), script);
    }
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The order matters: the script tells the behaviour which class it runs, so it is set before
    // attaching, and the managed instance is read last.
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    target.AttachComponent(*behaviour);
    return static_cast<vantor::Object*>(behaviour->GetInstance());
}

// Depth first: a game object, its components, then each child's tree. It sees only what is
// attached at the time of the call, so it has to run once the prefab is complete.
void KeepTree(GameObject& root, std::vector<Object*>& out)
{
    out.push_back(&root);
    for (int i = 0; i < root.GetComponentCount(); ++i)
        out.push_back(&root.GetComponentAtIndex(i));
    Transform& transform = root.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        KeepTree(transform.GetChild(i).GetGameObject(), out);
}

// The prefab as the game loads it: the manager, a child per music player and per interface source.
GameObject& MakeSoundManagerPrefab(GameTrackObjects& resources)
{
    GameObject& sound = *CreateGameObjectWithComponents("SoundManager", "Transform", nullptr);
    auto* manager = static_cast<game::SoundManager*>(
        AddBehaviour(resources, sound, vantor::ClassOf<game::SoundManager>()));
    for (vantor::Ref<game::MusicLoopPlayer>* player : {&manager->MusicPlayer1, &manager->MusicPlayer3,
                                                       &manager->MusicPlayer4, &manager->MusicPlayer5,
                                                       &manager->MusicPlayer6})
    {
        GameObject& holder = *CreateGameObjectWithComponents("Music", "Transform", nullptr);
        // Parenting is what brings the holder into the prefab: KeepTree reaches it only through
        // the root's transform.
        holder.GetTransform().SetParent(&sound.GetTransform());
        *player = static_cast<game::MusicLoopPlayer*>(
            AddBehaviour(resources, holder, vantor::ClassOf<game::MusicLoopPlayer>()));
    }
    for (vantor::Ref<kavraengine::AudioSource>* source :
         {&manager->UiSource0, &manager->UiSource1, &manager->UiSource2, &manager->UiSource3, &manager->UiSource5,
          &manager->UiSource6, &manager->UiSource7})
    {
        GameObject& holder = *CreateGameObjectWithComponents("UiSound", "Transform", "AudioSource", nullptr);
        holder.GetTransform().SetParent(&sound.GetTransform());
        *source = static_cast<kavraengine::AudioSource*>(
            ScriptingWrapperForObject(holder.QueryComponent<::AudioSource>()));
    }
    KeepTree(sound, resources.objects);
    // The path entry lets a later AddGameSoundClips find this prefab instead of building another.
    resources.resources.emplace_back(game::texts::kSoundManagerPrefab, &sound);
    return sound;
}

// Looks at the root's own components, not at its children. The class name is compared before the
// cast, because a behaviour of another script would make the static_cast invalid.
game::SoundManager* ManagerOf(GameObject& object)
{
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (ScriptBehaviour* behaviour = CastToScriptBehaviour(&object.GetComponentAtIndex(i)))
            if (ScriptAsset* script = behaviour->GetScriptAsset();
                script != nullptr && std::string(script->GetScriptClassName().c_str()) == "SoundManager")
                return static_cast<game::SoundManager*>(behaviour->GetInstance());
    return nullptr;
}
} // namespace

std::vector<uint8_t> ToneWav(const std::vector<float>& tones, float seconds, float amplitude)
{
    // The fraction of a frame is dropped: 0.15 s at 22050 Hz gives 3307 frames, so 6614 bytes of
    // samples.
    const uint32_t frames = uint32_t(seconds * float(kSoundRate));
    std::vector<uint8_t> out;
    // Writes the lowest byte first, as WAV requires, whatever the machine's own byte order.
    auto put = [&](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes: 36 bytes of header remain, plus 2 per
    // frame. For 3307 frames that is 6650, in a file of 6658 bytes.
    put(36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kSoundRate, 4);
    // Bytes per second, then bytes per frame and bits per sample; all three follow from one 16-bit
    // channel and must change together.
    put(kSoundRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    // For 3307 frames the fade starts at 2481 and covers 826, falling from 1 to 1/826, so the tone
    // ends without a click. Below 4 frames the quarter is 0 and the fade branch is never entered,
    // which also keeps its divisor from being 0.
    const uint32_t fadeStart = frames - frames / 4;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / double(kSoundRate);
        double sample = 0.0;
        for (float tone : tones)
            sample += double(amplitude) * std::sin(6.283185307179586 * double(tone) * t);
        if (i >= fadeStart)
            sample *= double(frames - i) / double(frames - fadeStart);
        // Summed tones can pass full scale, and a value beyond the 16-bit range would wrap into
        // noise. Three tones at 0.15 reach at most 0.45, so the bundle's own chords are not
        // clipped.
        sample = std::fmax(-1.0, std::fmin(1.0, sample));
        put(uint32_t(uint16_t(int16_t(std::lround(sample * 32767.0)))), 2);
    }
    return out;
}

void AddGameSoundClips(GameTrackObjects& resources)
{
    GameObject* prefab = nullptr;
    // The search ends before a prefab is made, since making one appends to this same list. An
    // object at the path that is not a game object counts as no prefab.
    for (const auto& [path, object] : resources.resources)
        if (path == game::texts::kSoundManagerPrefab)
            prefab = dynamic_cast<GameObject*>(object);
    if (prefab == nullptr)
        prefab = &MakeSoundManagerPrefab(resources);
    game::SoundManager* manager = ManagerOf(*prefab);
    if (manager == nullptr)
        return;

    // Each source is paired with its kind because the kinds skip 4: a plain index would give the
    // last three sources the wrong tone and clip name.
    const std::pair<int, vantor::Ref<kavraengine::AudioSource>*> sources[] = {
        {0, &manager->UiSource0}, {1, &manager->UiSource1}, {2, &manager->UiSource2}, {3, &manager->UiSource3},
        {5, &manager->UiSource5}, {6, &manager->UiSource6}, {7, &manager->UiSource7}};
    for (const auto& [kind, slot] : sources)
    {
        if (!*slot)
            continue;
        // The slot holds the managed wrapper; the clip is set on the native source behind it. Both
        // are checked before the clip is made, so no unused clip joins the objects.
        auto* source = static_cast<::AudioSource*>(slot->Get()->cachedPtr);
        if (source == nullptr)
            continue;
        AudioClip* clip = MakeClip(resources, "UiSound" + std::to_string(kind),
                                   ToneWav({kInterfaceTones[kind]}, kInterfaceSoundSeconds, 0.4f));
        source->SetClip(clip);
        // Otherwise the tones would sound together as soon as the prefab is instantiated.
        source->SetPlayOnAwake(false);
    }

    vantor::Ref<game::MusicLoopPlayer>* players[] = {&manager->MusicPlayer1, &manager->MusicPlayer3,
                                                    &manager->MusicPlayer4, &manager->MusicPlayer5,
                                                    &manager->MusicPlayer6};
    // Runs parallel to players and kMusicRoots: index 2 is MusicPlayer4, root 247 Hz, clips
    // Music4_0 and Music4_1. A new track needs an entry at the same place in all three.
    const int trackNumbers[] = {1, 3, 4, 5, 6};
    for (size_t i = 0; i < std::size(players); ++i)
    {
        if (!*players[i])
            continue;
        game::MusicLoopPlayer* player = players[i]->Get();
        // Tempo and beats give the segment's length, 60 / 120 * 4 = 2 s, the same constants that
        // size the clips below, so the player's timing and the audio agree.
        player->bpm = kMusicBpm;
        player->beatsPerSegment = kMusicBeatsPerSegment;
        player->clips = game::MusicLoopPlayer::ClipArray::New(2);
        const float root = kMusicRoots[i];
        for (int segment = 0; segment < 2; ++segment)
        {
            // The first segment the root's major chord, the second its fourth's.
            const float base = segment == 0 ? root : root * 4.0f / 3.0f;
            // The ratios 5/4 and 3/2 add the major third and the fifth. Track 1 gets 220, 275 and
            // 330 Hz, then about 293.3, 366.7 and 440 Hz.
            AudioClip* clip = MakeClip(resources,
                                       "Music" + std::to_string(trackNumbers[i]) + "_" + std::to_string(segment),
                                       ToneWav({base, base * 5.0f / 4.0f, base * 3.0f / 2.0f}, kMusicSegmentSeconds,
                                               0.15f));
            (*player->clips)[segment] = static_cast<kavraengine::AudioClip*>(ScriptingWrapperForObject(clip));
        }
    }
}
} // namespace gamebundle
