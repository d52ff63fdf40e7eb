/*
 * Takes the track that the race loading screen already holds, finds the checkpoint tracker on it
 * or its children, and installs the lightmaps when the global switch is on. Load has to run before
 * GetTracker has a tracker to give. The free functions and the table at the end expose the class
 * to the runtime by name.
 */
#include "Game/Menus/TrackLoader.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

TrackLoader* TrackLoader::New()
{
    return vantor::New<TrackLoader>();
}

void TrackLoader::Load(vantor::ManagedString* trackPrefabName)
{
    Ref<vantor::ManagedString> name = trackPrefabName;
    Ref<RaceLoadingScreen> screen = RaceLoadingScreen::instance;
    Ref<ke::GameObject> loaded = screen->GetLoadedObject(vantor::StringNew(texts::kRaceLoadingTrackKey));
    Ref<CheckpointTracker> found = loaded->GetComponentInSelfOrChildren<CheckpointTracker>();
    // Both lookups finish before either field is written, so an exception above leaves the earlier
    // track and tracker in place.
    track = loaded;
    tracker = found;
    // The static switch is read only after its class has been initialised.
    GameGlobals::EnsureInitialized();
    if (GameGlobals::TrackLightmapsEnabled)
        TrackSetup::LoadLightmaps(name.Get());
}

namespace
{
void TrackLoader_ctor(TrackLoader*, const Method*) {}
void TrackLoader_Load(TrackLoader* self, vantor::ManagedString* name, const Method*)
{
    Ref<TrackLoader>(self)->Load(name);
}
Ref<CheckpointTracker> TrackLoader_GetTracker(TrackLoader* self, const Method*)
{
    return Ref<TrackLoader>(self)->GetTracker();
}
} // namespace

VANTOR_CLASS_BEGIN(TrackLoader, "", "TrackLoader", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(track, vantor::kFieldPrivate)
VANTOR_FIELD(tracker, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TrackLoader_ctor)
VANTOR_METHOD("Load", &TrackLoader_Load)
VANTOR_METHOD("GetTracker", &TrackLoader_GetTracker)
VANTOR_CLASS_END()
} // namespace game
