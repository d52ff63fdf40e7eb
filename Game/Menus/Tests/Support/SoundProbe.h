#pragma once

// The interface sounds of a menu run: the sound manager's prefab (the game's SoundManager with its seven
// interface sources, each on a child object with a clip of its own, "UiSound<kind>", kind 0 also serving
// kind 4), and a probe of the kinds played in order. The probe looks at the sources once per frame and
// whenever it is asked: a source whose main channel is new since the last look has been played again;
// plays between two looks come in the order of the audio manager's playing list, where each play moves
// its source to the end. A source played twice between two looks counts once, at its last play (the
// runs look before the rows of every frame, so that takes two plays of one kind in one frame).

#include <string>
#include <vector>

#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Platform/AudioKit/AudioKit.h"

namespace menustest
{
// The clip name of the interface sound of a kind ("UiSound0" … "UiSound7"; 4 has UiSource0's clip).
std::string InterfaceClipName(int kind);

// The prefab's root (on the scene root; written to the run's prefab file and destroyed by the caller).
::GameObject* BuildSoundManagerPrefab(const PopupRigHooks& hooks);

class SoundProbe
{
public:
    // Forgets what was seen (a new run).
    void Reset();
    // Looks at the live sound manager's sources and records the kinds played since the last look.
    void Look();
    // Every kind played so far, in order (Look first); kind 4 shows as 0, its source's.
    const std::vector<int>& Played();
    // The kinds played since the last call of TakePlayed (or the reset).
    std::vector<int> TakePlayed();

private:
    struct Seen
    {
        int instanceID = 0;
        AudioKit::Channel channel;
    };
    std::vector<Seen> seen;
    std::vector<int> played;
    size_t taken = 0;
};
} // namespace menustest
