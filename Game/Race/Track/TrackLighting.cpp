/*
 * Applies the current track's sun and light values to objects that the loading screen has already
 * loaded, so it must run after that loading and after the current track is chosen. Apply works
 * either on the track's own sun or on a clone of the default one, then lets the graphics level and
 * the lightmap flag adjust the result. The light holder found in one call stays in a field, and a
 * later call without a sun can fall back on it.
 */
#include "Game/Race/Track/TrackLighting.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

TrackLighting* TrackLighting::New()
{
    return vantor::New<TrackLighting>();
}

void TrackLighting::Apply(vantor::ManagedString* trackName)
{
    // Held from the start because the name is read only at the very end, after calls that allocate
    // strings and clone objects.
    Ref<vantor::ManagedString> name = trackName;
    GameGlobals::EnsureInitialized();
    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    Ref<RaceLoadingScreen> screen = RaceLoadingScreen::instance;
    Ref<ke::GameObject> root = screen->GetLoadedObject(vantor::StringNew(texts::kRaceLoadingTrackKey));
    // May come back null, which matters only for the lightmap step at the end.
    Ref<TrackSetup> setup = root->GetComponentInSelfOrChildren<TrackSetup>();
    trackComponent = root->GetComponentInSelfOrChildren<CheckpointTracker>();
    sunObject = screen->GetLoadedObject(vantor::StringNew(texts::kRaceLoadingExtraKey));

    Ref<ke::GameObject> defaultSun;
    if (sunObject)
    {
        Ref<ke::Transform> sun = sunObject->get_transform();
        // The sun is turned by world angles but its light by local ones, so the light's final
        // direction also depends on the backdrop rotation.
        sun->SetEulerAngles(track->GetBackdropRotation());
        sun->set_localScale(track->GetSunScale());
        // Replaces the holder of an earlier call even when this sun has none; the next line then
        // raises on the null.
        lightHolder = sunObject->GetComponent<SceneLightRef>();
        Ref<ke::Light> light = Ref<SceneLightRef>(lightHolder)->light;
        Ref<ke::Transform>(light->GetTransform())->set_localEulerAngles(track->GetLightAngles());
        light->set_shadowStrength(track->GetShadowStrength());
        light->set_intensity(track->GetLightIntensity());
    }
    else
    {
        Ref<ke::Object> prefab = ke::Resources::Load(vantor::StringNew(texts::kRaceDefaultSunPrefab));
        defaultSun = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
        // Only the angles come from the track here; shadow strength and intensity stay as the
        // prefab has them.
        Ref<ke::Transform>(defaultSun->get_transform())->set_localEulerAngles(track->GetLightAngles());
    }

    if (GameGlobals::GraphicsLevel == 0)
    {
        // Without a sun of this track the holder of an earlier call serves, else the default sun's light.
        Ref<ke::Light> light;
        // Exists is asked instead of a null test because a holder kept from an earlier call may
        // have been destroyed while the reference to it remains.
        if (ke::Object::Exists(lightHolder.Get()))
            light = Ref<SceneLightRef>(lightHolder)->light;
        else if (defaultSun)
            light = defaultSun->GetComponentInSelfOrChildren<ke::Light>();
        if (ke::Object::Exists(light.Get()))
            light->set_shadows(ke::LightShadows::None);
    }

    // The set-up component only decides whether lightmaps are loaded; the loading itself is static
    // and works from the name.
    if (GameGlobals::TrackLightmapsEnabled && setup)
        TrackSetup::LoadLightmaps(name.Get());
}

namespace
{
void TrackLighting_ctor(TrackLighting*, const Method*) {}
void TrackLighting_Apply(TrackLighting* self, vantor::ManagedString* trackName, const Method*)
{
    Ref<TrackLighting>(self)->Apply(trackName);
}
} // namespace

VANTOR_CLASS_BEGIN(TrackLighting, "", "TrackLighting", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(sunObject, vantor::kFieldPrivate)
VANTOR_FIELD(trackComponent, vantor::kFieldPrivate)
VANTOR_FIELD(lightHolder, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TrackLighting_ctor)
VANTOR_METHOD("Apply", &TrackLighting_Apply)
VANTOR_CLASS_END()
} // namespace game
