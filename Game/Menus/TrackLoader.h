#pragma once

// Takes the loaded track out of the race loading screen for the race controller: the track and its
// checkpoint object stay at their authored world poses; the checkpoint tracker is kept for the lap timer;
// with track lightmaps on, the track's baked lightmaps are installed.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
struct CheckpointTracker;

struct TrackLoader : vantor::Object
{
    VANTOR_DECLARE_CLASS(TrackLoader);

    vantor::Ref<kavraengine::GameObject> track;
    vantor::Ref<CheckpointTracker> tracker;

    static TrackLoader* New();
    // The loading screen's object under the track key. No loading screen, or a track it did not load,
    // raises System.NullReferenceException with nothing kept; a track without a checkpoint tracker keeps
    // a null tracker (the timer's Bind then raises).
    void Load(vantor::ManagedString* trackPrefabName);
    CheckpointTracker* GetTracker() { return tracker.Get(); }
};
} // namespace game
