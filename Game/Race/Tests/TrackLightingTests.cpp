// The track lighting after the loading screen registered the track (with its set-up and checkpoint
// tracker) and, when the track has one, its backdrop carrying the sun: the sun object's rotation and scale
// and its light's angles, strength and intensity from the game's track data; the default sun turned by the
// light angles when no sun is registered; the shadow option 0 with and without a sun and without any light
// holder; the set-up flag installing the track's lightmaps; what a missing screen or holder raises.

#include <cmath>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RacePrefabs.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackLighting.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace tracklightingtest
{
namespace
{
namespace ke = kavraengine;
using game::TrackDefinition;
using game::TrackLighting;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;
using servicestest::S;
using vantor::Ref;

// The lightmap loading splits this at the last underscore, so it must agree with the configuration
// and the Lightmaps/Day texture that SetUp adds.
constexpr const char* kLitTrack = "Tracks/Lit_Day"; // configuration "Tracks/Lit", variant "Day"

// SetUp leaves a loading screen with no track registered yet, a track root, a default sun prefab
// and one loadable lightmap. A test picks the track definition, registers the track and perhaps a
// backdrop as the loading steps would, calls TrackLighting::Apply and reads the results off the
// engine objects.
class TrackLightingTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::GraphicsLevel = 1;
        game::GameGlobals::TrackLightmapsEnabled = true;
        screen = AddBehaviour<game::RaceLoadingScreen>(MakeObject("Loading"));
        // Apply reaches the screen through this static, as the last case of the file shows by
        // clearing it.
        game::RaceLoadingScreen::instance = screen;

        ::GameObject& root = MakeChild("Track", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        AddBehaviour<game::TrackSetup>(root);
        tracker =
            AddBehaviour<game::CheckpointTracker>(MakeChild("Gates", &root, Vector3f(0.0f, 0.0f, 0.0f)));
        trackRoot = &root;

        // The default sun prefab as the race scene's resources hold it.
        Ref<ke::GameObject> sun(game::RacePrefabs::BuildDefaultSun());
        AddResource(game::texts::kRaceDefaultSunPrefab, *::Object::LookupInstanceID(sun->GetInstanceID()));
        defaultSunPrefab = sun;

        lightmaps = static_cast<LightmapSettings*>(
            ::Object::CreateByClassID(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
        // Mode 1 is the mark of untouched settings: installing lightmaps sets mode 0, so the two
        // outcomes can't be confused.
        lightmaps->SetLightmapsMode(1);
        AddTextResource((std::string("Tracks/Lit") + game::texts::kLightmapConfigSuffix).c_str(),
                        "{\"count\":1}");
        Texture2D& map = *static_cast<Texture2D*>(
            ::Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        AddResource("Lightmaps/Day/Lightmap-0", map);
        lightmapId = map.GetInstanceID();
    }
    // The statics outlive the test, so those pointing at objects are cleared before the base class
    // takes the scene down, and the two options that tests change go back to their starting
    // values.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        game::RaceLoadingScreen::instance = nullptr;
        game::SceneLightRef::instance = nullptr;
        game::TrackSetup::instance = nullptr;
        game::CheckpointTracker::instance = nullptr;
        game::GameGlobals::CurrentTrack = nullptr;
        game::GameGlobals::GraphicsLevel = 1;
        game::GameGlobals::TrackLightmapsEnabled = true;
        screen = nullptr;
        tracker = nullptr;
        defaultSunPrefab = nullptr;
        ServicesTest::TearDown();
    }
    // The object under the name in the screen's registry, as the loading steps leave it.
    void Register(const char* name, ::GameObject* object)
    {
        // The index is the list's length before the object is appended, so this must come first:
        // on an empty list the first call stores 0 and the second 1, matching the positions the
        // objects then get.
        game::RaceLoadingScreen::IndexTable::Add(screen->indexByName.Get(), S(name),
                                                 screen->loadedObjects->Count(), nullptr);
        screen->loadedObjects->Add(object != nullptr ? WrapperOf<ke::GameObject>(object) : nullptr);
    }
    // A backdrop with its sun light on a child and the light holder on the backdrop (the holder's light
    // set unless `withHolder` is false).
    ::GameObject& MakeBackdrop(bool withHolder = true)
    {
        ::GameObject& backdrop = MakeChild("Backdrop", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        ::GameObject& light = MakeChild("SunLight", &backdrop, Vector3f(0.0f, 40.0f, 0.0f), "Light");
        // Hard shadows from the start make it visible whether Apply switched them off or left
        // them.
        light.QueryComponent<::Light>()->SetShadows(kLightShadowsHard);
        // With false the backdrop carries no SceneLightRef at all, rather than one whose light is
        // empty.
        if (withHolder)
            AddBehaviour<game::SceneLightRef>(backdrop)->light =
                WrapperOf<ke::Light>(light.QueryComponent<::Light>());
        return backdrop;
    }
    static void UseTrack(TrackDefinition* track) { game::GameGlobals::CurrentTrack = track; }
    // Looks the clone up by the name instantiating gives it, and returns null when there is none.
    // It can't tell two clones apart, so a test that makes a second one renames the first.
    static ::GameObject* DefaultSunClone()
    {
        const std::string name = std::string(game::texts::kRaceDefaultSunName) + "(Clone)";
        Ref<ke::GameObject> found = ke::GameObject::Find(S(name.c_str()));
        return found ? static_cast<::GameObject*>(::Object::LookupInstanceID(found->GetInstanceID()))
                     : nullptr;
    }
    // The rotation `euler` gives a transform, read back in the same form (world or local).
    static ke::Vector3 Angles(::GameObject& object, bool world)
    {
        Ref<ke::Transform> transform = WrapperOf<ke::Transform>(&object.GetTransform());
        return world ? transform->GetEulerAngles() : transform->get_localEulerAngles();
    }
    // Expected angles go through a transform of their own, because a rotation read back may come
    // in another equal form, for example -10 degrees as 350. Comparing two values read back the
    // same way avoids that difference.
    ke::Vector3 Rotated(ke::Vector3 euler, bool world)
    {
        ::GameObject& probe = MakeChild("Probe", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        Ref<ke::Transform> transform = WrapperOf<ke::Transform>(&probe.GetTransform());
        if (world)
            transform->SetEulerAngles(euler);
        else
            transform->set_localEulerAngles(euler);
        return Angles(probe, world);
    }
    static void ExpectAngles(const ke::Vector3& actual, const ke::Vector3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    }
    bool LightmapsInstalled() const
    {
        return lightmaps->GetLightmapsMode() == 0 && lightmaps->GetLightmaps().size() == 1 &&
               lightmaps->GetLightmaps()[0].m_Lightmap.GetInstanceID() == lightmapId;
    }

    Ref<game::RaceLoadingScreen> screen;
    Ref<game::CheckpointTracker> tracker;
    Ref<ke::GameObject> defaultSunPrefab;
    ::GameObject* trackRoot = nullptr;
    LightmapSettings* lightmaps = nullptr;
    int lightmapId = 0;
};

TEST_F(TrackLightingTest, ARegisteredSunTakesTheTracksRotationScaleAnglesStrengthAndIntensity)
{
    struct Case
    {
        TrackDefinition* (*factory)();
        float scale;
        float strength;
    };
    // The second row differs in scale and the third in shadow strength, so neither value can pass
    // as a constant; the intensity is 0.5 in the three.
    const Case cases[] = {{&TrackDefinition::CreateTrack2, 1.0f, 0.62f},
                          {&TrackDefinition::CreateTrack3, 2.5f, 0.62f},
                          {&TrackDefinition::CreateTrack5, 1.0f, 0.7f}};
    for (const Case& c : cases)
    {
        // Both keys are registered again on each pass, so the registry starts empty; otherwise the
        // track and backdrop of the pass before would still be under them.
        screen->indexByName = game::RaceLoadingScreen::IndexTable::New();
        screen->loadedObjects = game::RaceLoadingScreen::ObjectList::New();
        Ref<TrackDefinition> track = c.factory();
        UseTrack(track.Get());
        Register(game::texts::kRaceLoadingTrackKey, trackRoot);
        ::GameObject& backdrop = MakeBackdrop();
        Register(game::texts::kRaceLoadingExtraKey, &backdrop);
        ::GameObject& lightObject = *backdrop.GetTransform().GetChild(0).GetGameObjectPtr();

        Ref<TrackLighting> lighting = TrackLighting::New();
        lighting->Apply(S(kLitTrack));
        const std::string id = servicestest::Utf8(track->GetId());
        // The backdrop's rotation is a world one, while the light's angles below are local: the
        // light is a child of the backdrop, and its world angles would include the backdrop's
        // turn.
        ExpectAngles(Angles(backdrop, true), Rotated(track->GetBackdropRotation(), true), id.c_str());
        const Vector3f scale = backdrop.GetTransform().GetLocalScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale) << id;
        EXPECT_FLOAT_EQ(scale.y, c.scale) << id;
        EXPECT_FLOAT_EQ(scale.z, c.scale) << id;
        ExpectAngles(Angles(lightObject, false), Rotated(track->GetLightAngles(), false), id.c_str());
        const ::Light& light = *lightObject.QueryComponent<::Light>();
        EXPECT_FLOAT_EQ(light.GetShadowStrength(), c.strength) << id;
        EXPECT_FLOAT_EQ(light.GetIntensity(), 0.5f) << id;
        EXPECT_EQ(light.GetShadows(), kLightShadowsHard) << "shadow option 1 keeps them";
        EXPECT_EQ(Ref<ke::GameObject>(lighting->sunObject).Get(), WrapperOf<ke::GameObject>(&backdrop)) << id;
        EXPECT_EQ(Ref<game::SceneLightRef>(lighting->lightHolder)->GetGameObject(),
                  WrapperOf<ke::GameObject>(&backdrop));
        EXPECT_EQ(Ref<game::CheckpointTracker>(lighting->trackComponent).Get(), tracker.Get());
        EXPECT_EQ(DefaultSunClone(), nullptr) << "no default sun beside the track's own";
        // The backdrop stays in the scene, so it gives up its name before the next pass makes
        // another Backdrop.
        backdrop.SetName("UsedBackdrop");
    }
}

TEST_F(TrackLightingTest, WithoutARegisteredSunTheDefaultSunTakesTheLightAngles)
{
    Ref<TrackDefinition> track = TrackDefinition::CreateTrack6();
    UseTrack(track.Get());
    // Just the track key is registered; the missing backdrop key is what sends Apply to the
    // default sun.
    Register(game::texts::kRaceLoadingTrackKey, trackRoot);
    Ref<TrackLighting> lighting = TrackLighting::New();
    lighting->Apply(S(kLitTrack));
    ::GameObject* sun = DefaultSunClone();
    ASSERT_NE(sun, nullptr);
    // The numbers are written out instead of taken from the track, so a change in track 6's data
    // shows here.
    ExpectAngles(Angles(*sun, false), Rotated(ke::Vector3::Make(27.5f, 165.0f, 0.0f), false),
                 "track 6's sun angles");
    // The two fields describe a sun of the track's own, so the default sun leaves them null
    // although it is the scene's light below.
    EXPECT_EQ(Ref<ke::GameObject>(lighting->sunObject).Get(), nullptr);
    EXPECT_EQ(Ref<game::SceneLightRef>(lighting->lightHolder).Get(), nullptr);
    EXPECT_EQ(sun->QueryComponent<::Light>()->GetShadows(), kLightShadowsHard);
    EXPECT_EQ(game::SceneLightRef::instance->GetGameObject(), WrapperOf<ke::GameObject>(sun))
        << "the default sun is the scene's light for the quality settings";
}

TEST_F(TrackLightingTest, ShadowOptionZeroSwitchesTheShadowsOfTheLightItFinds)
{
    Ref<TrackDefinition> track = TrackDefinition::CreateTrack1();
    UseTrack(track.Get());
    Register(game::texts::kRaceLoadingTrackKey, trackRoot);
    // Holds for the three Apply calls, which find their light in three ways: the default sun, the
    // registered backdrop, then the holder remembered from the second call.
    game::GameGlobals::GraphicsLevel = 0;

    // No sun and no holder of an earlier call: the default sun's light.
    Ref<TrackLighting> lighting = TrackLighting::New();
    lighting->Apply(S(kLitTrack));
    ::GameObject* defaultSun = DefaultSunClone();
    ASSERT_NE(defaultSun, nullptr);
    EXPECT_EQ(defaultSun->QueryComponent<::Light>()->GetShadows(), kLightShadowsNone);
    // Renamed so that the last lookup finds the clone of the third call and not this one.
    defaultSun->SetName("FirstDefaultSun");

    // A registered sun: its light.
    ::GameObject& backdrop = MakeBackdrop();
    Register(game::texts::kRaceLoadingExtraKey, &backdrop);
    // The same TrackLighting is used again: it keeps this backdrop's light holder, which the third
    // call depends on.
    lighting->Apply(S(kLitTrack));
    const ::Light& sunLight =
        *backdrop.GetTransform().GetChild(0).GetGameObjectPtr()->QueryComponent<::Light>();
    EXPECT_EQ(sunLight.GetShadows(), kLightShadowsNone);

    // The sun no longer registered: the holder kept from the call before; the new default sun keeps its own.
    backdrop.GetTransform().GetChild(0).GetGameObjectPtr()->QueryComponent<::Light>()->SetShadows(
        kLightShadowsHard);
    // A new registry drops the backdrop key, while the backdrop and its light stay alive in the
    // scene.
    screen->indexByName = game::RaceLoadingScreen::IndexTable::New();
    screen->loadedObjects = game::RaceLoadingScreen::ObjectList::New();
    Register(game::texts::kRaceLoadingTrackKey, trackRoot);
    lighting->Apply(S(kLitTrack));
    // The light was put back to hard shadows just before, so kLightShadowsNone here is the work of
    // this call.
    EXPECT_EQ(sunLight.GetShadows(), kLightShadowsNone);
    ASSERT_NE(DefaultSunClone(), nullptr);
    // A remembered holder goes before the new default sun, which is why this clone keeps hard
    // shadows while the first one lost them.
    EXPECT_EQ(DefaultSunClone()->QueryComponent<::Light>()->GetShadows(), kLightShadowsHard);
}

TEST_F(TrackLightingTest, TheSetUpFlagInstallsTheTracksLightmaps)
{
    Ref<TrackDefinition> track = TrackDefinition::CreateTrack1();
    UseTrack(track.Get());
    Register(game::texts::kRaceLoadingTrackKey, trackRoot);
    // The cleared flag goes first, since after an installation the mode is already 0 and could no
    // longer show that nothing was touched.
    game::GameGlobals::TrackLightmapsEnabled = false;
    TrackLighting::New()->Apply(S(kLitTrack));
    EXPECT_EQ(lightmaps->GetLightmapsMode(), 1) << "the flag cleared: untouched";
    game::GameGlobals::TrackLightmapsEnabled = true;
    TrackLighting::New()->Apply(S(kLitTrack));
    EXPECT_TRUE(LightmapsInstalled());
}

TEST_F(TrackLightingTest, AMissingScreenTrackOrHolderRaisesTheNullReference)
{
    Ref<TrackDefinition> track = TrackDefinition::CreateTrack1();
    UseTrack(track.Get());
    Ref<TrackLighting> lighting = TrackLighting::New();
    EXPECT_EQ(RaisedBy([&] { lighting->Apply(S(kLitTrack)); }), "NullReferenceException") << "no track root";
    // The raise comes before a default sun is created, so the failed call leaves none behind.
    EXPECT_EQ(DefaultSunClone(), nullptr);
    Register(game::texts::kRaceLoadingTrackKey, trackRoot);
    ::GameObject& bare = MakeBackdrop(false);
    Register(game::texts::kRaceLoadingExtraKey, &bare);
    EXPECT_EQ(RaisedBy([&] { lighting->Apply(S(kLitTrack)); }), "NullReferenceException")
        << "no light holder";
    // The lightmaps come after the light holder in Apply: the flag is on and the track registered,
    // yet the mode is still 1.
    EXPECT_EQ(lightmaps->GetLightmapsMode(), 1);
    game::RaceLoadingScreen::instance = nullptr;
    EXPECT_EQ(RaisedBy([&] { lighting->Apply(S(kLitTrack)); }), "NullReferenceException")
        << "no loading screen";
}
} // namespace
} // namespace tracklightingtest
