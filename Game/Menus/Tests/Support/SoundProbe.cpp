/*
 * Builds a sound manager whose interface sources each hold a generated, numbered clip, and finds
 * out afterwards which of them were played and in what order. The clip name links the two halves:
 * the builder writes the kind into it and the probe parses it back. The probe keeps the last
 * channel seen of each source, and a new channel counts as a play. Reading the plays takes a look
 * first, so the results include everything up to the call.
 */
#include "Game/Menus/Tests/Support/SoundProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Game/App/Sound/SoundManager.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace menustest
{
namespace
{
// The sources of the interface kinds 0-7 in the sound manager's order (4 shares 0's).
constexpr int kSourceKinds[] = {0, 1, 2, 3, 5, 6, 7};

// Returns a reference, so the builder can assign the field and the probe can read it. Kind 4 and
// any unlisted number fall to the default, UiSource0.
vantor::Ref<kavraengine::AudioSource>& SourceField(game::SoundManager& manager, int kind)
{
    switch (kind)
    {
    case 1:
        return manager.UiSource1;
    case 2:
        return manager.UiSource2;
    case 3:
        return manager.UiSource3;
    case 5:
        return manager.UiSource5;
    case 6:
        return manager.UiSource6;
    case 7:
        return manager.UiSource7;
    default:
        return manager.UiSource0;
    }
}

// A short mono 16-bit WAV of a square wave whose pitch tells the kind apart by ear in a capture.
std::vector<uint8_t> InterfaceWav(int kind)
{
    constexpr uint32_t kRate = 22050;
    // Integer division gives 1102 frames, so 2204 data bytes and a RIFF size of 36 + 2204 = 2240.
    constexpr uint32_t kFrames = kRate / 20; // 50 ms
    std::vector<uint8_t> out;
    // Lowest byte first, as WAV requires: put(1, 2) appends 01 00.
    const auto put = [&out](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    const auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
    tag("RIFF");
    put(36 + kFrames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(kFrames * 2, 4);
    // Whole samples per wave: kind 0 gives 22050 / 220 = 100, kind 7 gives 22050 / 1760 = 12.
    // Higher kinds sound higher.
    const uint32_t period = kRate / (220u * uint32_t(kind + 1));
    // The casts keep the sign bits within two bytes: -8000 becomes 0xE0C0, written as C0 E0.
    for (uint32_t i = 0; i < kFrames; ++i)
        put(uint32_t(uint16_t(int16_t((i % period) < period / 2 ? 8000 : -8000))), 2);
    return out;
}
} // namespace

std::string InterfaceClipName(int kind)
{
    return "UiSound" + std::to_string(kind == 4 ? 0 : kind);
}

::GameObject* BuildSoundManagerPrefab(const PopupRigHooks& hooks)
{
    ::GameObject& root = hooks.makeObject("SoundManager");
    auto* manager =
        static_cast<game::SoundManager*>(hooks.addBehaviour(root, vantor::ClassOf<game::SoundManager>()));
    if (manager == nullptr)
        return &root;
    for (int kind : kSourceKinds)
    {
        ::GameObject& holder = hooks.makeObject(InterfaceClipName(kind).c_str());
        holder.GetTransform().SetParent(&root.GetTransform(), false);
        auto* clip = static_cast<AudioClip*>(
            ::Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(InterfaceClipName(kind).c_str());
        clip->SetStreamMode(AudioClip::kDecompressOnLoad);
        clip->SetType(AudioKit::kSoundTypeWAV);
        const std::vector<uint8_t> wav = InterfaceWav(kind);
        clip->SetAudioData(wav.data(), wav.size());
        auto* source =
            static_cast<::AudioSource*>(AddComponent(holder, ClassID::AudioSource, nullptr, nullptr));
        EXPECT_NE(source, nullptr);
        // EXPECT_NE does not end the test, so a kind without a source is skipped and its field in
        // the manager stays unassigned, while the other kinds are still built.
        if (source == nullptr)
            continue;
        source->SetClip(clip);
        // Otherwise the sources could start when the prefab is instantiated, and the probe would
        // record plays nobody asked for.
        source->SetPlayOnAwake(false);
        SourceField(*manager, kind) =
            static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(source));
    }
    return &root;
}

void SoundProbe::Reset()
{
    seen.clear();
    played.clear();
    // Goes back to 0 together with the list: TakePlayed starts its copy at this index, which must
    // not exceed the list's size.
    taken = 0;
}

void SoundProbe::Look()
{
    game::SoundManager* manager = game::SoundManager::Instance.Get();
    if (!kavraengine::Object::Exists(manager))
        return;
    std::vector<::AudioSource*> fresh;
    for (int kind : kSourceKinds)
    {
        kavraengine::AudioSource* managed = SourceField(*manager, kind).Get();
        if (!kavraengine::Object::Exists(managed))
            continue;
        auto* source = static_cast<::AudioSource*>(managed->cachedPtr);
        // Matched by instance ID, so an entry of a destroyed source is never dereferenced.
        auto at = std::find_if(seen.begin(), seen.end(),
                               [&](const Seen& s) { return s.instanceID == source->GetInstanceID(); });
        // A source seen for the first time starts with an empty channel, so if it is already
        // playing it counts as played.
        if (at == seen.end())
            at = seen.insert(seen.end(), Seen{source->GetInstanceID(), AudioKit::Channel()});
        const AudioKit::Channel channel = source->GetMainChannel();
        if (channel && channel != at->channel)
            fresh.push_back(source);
        // Stored even when empty, so that after a silent look the next channel counts as new,
        // whichever it is.
        at->channel = channel;
    }
    if (fresh.empty())
        return;
    // Each play moved its source to the end of the playing list: from the list's head (the node without
    // an owner) the fresh ones come in the order they were played. One outside the list goes last.
    std::vector<::AudioSource*> ordered;
    // One walk from the first listed source finds all the fresh ones in that list, hence the
    // break. With kinds 1 and 3 fresh and the list holding 3 before 1, the result is 3, 1,
    // although the fresh ones were gathered in kind order.
    for (::AudioSource* source : fresh)
    {
        AudioListNode<::AudioSource>& node = source->GetPlayingNode();
        if (!node.IsInList())
            continue;
        AudioListNode<::AudioSource>* head = &node;
        while (head->GetOwner() != nullptr)
            head = head->GetNext();
        for (AudioListNode<::AudioSource>* at = head->GetNext(); at != head; at = at->GetNext())
            if (std::find(fresh.begin(), fresh.end(), at->GetOwner()) != fresh.end())
                ordered.push_back(at->GetOwner());
        break;
    }
    for (::AudioSource* source : fresh)
        if (std::find(ordered.begin(), ordered.end(), source) == ordered.end())
            ordered.push_back(source);
    for (::AudioSource* source : ordered)
    {
        AudioClip* clip = source->GetClip();
        const std::string name = clip != nullptr ? clip->GetName() : "";
        // The prefix has seven characters, so "UiSound5" gives 5. A clip with another name, or no
        // clip, gives -1 and keeps its place in the order.
        played.push_back(name.rfind("UiSound", 0) == 0 ? std::atoi(name.c_str() + 7) : -1);
    }
}

// The reference is to the live list, which later looks extend and Reset empties; copy it to
// compare two moments. It does not move TakePlayed's mark.
const std::vector<int>& SoundProbe::Played()
{
    Look();
    return played;
}

std::vector<int> SoundProbe::TakePlayed()
{
    Look();
    // With {0, 2, 5} played and one taken before, this returns {2, 5} and moves the mark to 3.
    std::vector<int> out(played.begin() + std::ptrdiff_t(taken), played.end());
    taken = played.size();
    return out;
}
} // namespace menustest
