// The race UI loader's spawners on the menus' rig: the pre-race panel under the second anchor with the
// on-done action and the car stored in it, a second spawn replacing the kept object, its destruction; the
// countdown 130 units above its anchor's centre and the event information panel at (40, -250); the race
// cameras in their order (the replay chase only in game mode 5) with the car's body as the target; the
// frame-rate panel under the first anchor; the event information prefab's four lines. (The touch controls'
// hand-over is tested with the race widgets, Game/Race/Tests/RaceUiControlsTests.cpp.)

#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/RacePrefabs.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/FpsDisplay.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace raceuiloadertest
{
namespace
{
namespace ke = kavraengine;
using servicestest::S;
using vantor::Ref;

// Compares component by component with gtest's float tolerance of 4 units in the last place. The
// checks are non-fatal, so one call reports every component that is off.
void ExpectVector(ke::Vector3 actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Builds the scene the spawners work in: five anchors and three minimal prefabs registered under
// the resource names the loader asks for. The prefabs carry little more than the component a
// spawner has to find, so a failure points at placement or bookkeeping and not at prefab content.
class RaceUiLoaderTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ::GameObject& anchorsObject = MakeObject("Anchors");
        anchors = AddBehaviour<game::UiAnchorSet>(anchorsObject);
        ke::Transform** slots[] = {&anchor[0], &anchor[1], &anchor[2], &anchor[3], &anchor[4]};
        const char* names[] = {"A1", "A2", "A3", "A4", "A5"};
        for (int i = 0; i < 5; ++i)
        {
            ::GameObject& child = Child(anchorsObject, names[i]);
            *slots[i] = TransformOf(child);
            // Anchor i stands at (10 * i, 5, 0), so no anchor is at the origin and no two share a
            // place. A spawned object's local position can then be told from its world position.
            Ref<ke::Transform>(*slots[i])->set_localPosition(ke::Vector3::Make(float(i) * 10.0f, 5.0f, 0.0f));
        }
        // The array counts from 0 and the fields from 1: anchor[1] in a test is the second anchor,
        // anchor[3] the fourth.
        anchors->anchor1 = anchor[0];
        anchors->anchor2 = anchor[1];
        anchors->anchor3 = anchor[2];
        anchors->anchor4 = anchor[3];
        anchors->anchor5 = anchor[4];
        // The spawn calls take no anchors as arguments, so the set has to be published here before
        // a test calls the loader.
        game::UiAnchorSet::instance = anchors;

        ::GameObject& prePanel = MakeObject("PreRacePanel");
        AddBehaviour<game::PreRacePanel>(prePanel);
        // The scale of 3 is deliberate: a clone starts with it, so finding a scale of 1 after the
        // spawn shows that the spawner set it.
        TransformOf(prePanel)->set_localScale(ke::Vector3::Make(3.0f, 3.0f, 3.0f));
        AddResource(game::texts::kPreRacePanelPrefab, prePanel);
        ::GameObject& countdown = MakeObject("Countdown");
        AddBehaviour<uikit::UILabel>(countdown);
        AddResource(game::texts::kRaceCountdownPrefab, countdown);
        ::GameObject& info = MakeObject("EventInfo");
        AddBehaviour<game::EventInfoPanel>(info);
        AddResource(game::texts::kRaceEventInfoPrefab, info);
        loader = game::RaceUiLoader::New();
    }
    void TearDown() override
    {
        // These statics outlive the fixture. They are cleared before the base class takes the
        // scene down, so that the next test does not start with a car, director or game mode left
        // by this one.
        game::RaceController::instance = nullptr;
        game::RaceController::playerCar = nullptr;
        game::RaceController::gameMode = 0;
        game::CameraDirector::instance = nullptr;
        game::UiAnchorSet::instance = nullptr;
        loader = nullptr;
        anchors = nullptr;
        MenuWidgetTest::TearDown();
    }
    // For managed game objects, such as those the loader keeps; TransformOf takes the engine's own
    // object.
    static ke::Transform* TransformOfObject(ke::GameObject* object) { return Ref<ke::GameObject>(object)->get_transform(); }
    // A behaviour on an inactive object of its own: nothing of its start-up runs.
    template <class T> static T* Dormant(const char* name)
    {
        ::GameObject& object = MakeObject(name);
        // Has to come before the component is added, because on an active object the component's
        // start-up could run.
        object.Deactivate();
        return AddBehaviour<T>(object);
    }

    Ref<game::UiAnchorSet> anchors;
    // Filled by SetUp and used as the expected parents, compared by address.
    ke::Transform* anchor[5] = {};
    Ref<game::RaceUiLoader> loader;
};

TEST_F(RaceUiLoaderTest, PreRacePanelKeepsTheActionAndTheCarAndASecondSpawnReplacesTheFirst)
{
    Ref<servicestest::CallCounter> counter = servicestest::NewCounter();
    // Serves only as a distinct object to compare by identity; its count is not read.
    Ref<vantor::Action> done = servicestest::CountingAction(counter.Get());
    Ref<game::PreRacePanel> panel = loader->SpawnPreRacePanel(nullptr, done.Get());
    ASSERT_NE(panel.Get(), nullptr);
    EXPECT_EQ(panel->onDone.Get(), done.Get());
    EXPECT_EQ(panel->car.Get(), nullptr);
    // Taken before the second spawn, which overwrites the loader's field. Without this copy the
    // test could not ask later whether the first panel still exists.
    Ref<ke::GameObject> first = loader->preRacePanel;
    EXPECT_EQ(first.Get(), panel->GetGameObject());
    Ref<ke::Transform> transform = TransformOfObject(first.Get());
    EXPECT_EQ(transform->get_parent(), anchor[1]);
    // Zero is relative to the anchor, which itself stands at (10, 5, 0).
    ExpectVector(transform->get_localPosition(), 0.0f, 0.0f, 0.0f);
    ExpectVector(transform->get_localScale(), 1.0f, 1.0f, 1.0f);

    // Spawning again moves the loader's reference to the new panel and leaves the earlier object
    // in the scene, which the last check relies on.
    Ref<game::PreRacePanel> again = loader->SpawnPreRacePanel(nullptr, nullptr);
    EXPECT_NE(again.Get(), panel.Get());
    EXPECT_EQ(Ref<ke::GameObject>(loader->preRacePanel).Get(), again->GetGameObject());
    loader->DestroyPreRacePanel();
    // Destruction takes effect at the end of a frame, so the panel's existence can only be checked
    // after one has run.
    RunFrame();
    EXPECT_FALSE(ke::Object::Exists(again.Get()));
    EXPECT_TRUE(ke::Object::Exists(first.Get())) << "only the kept object goes";
}

TEST_F(RaceUiLoaderTest, CountdownAndEventInformationSitAtTheirOffsetsFromTheirAnchors)
{
    loader->SpawnCountdown();
    // Instantiating adds "(Clone)" to the prefab's name. Searching for the full name finds the
    // spawned object and not the prefab "Countdown", which is in the same scene.
    Ref<ke::GameObject> countdown = ke::GameObject::Find(S("Countdown(Clone)"));
    ASSERT_NE(countdown.Get(), nullptr);
    Ref<ke::Transform> placed = countdown->get_transform();
    EXPECT_EQ(placed->get_parent(), anchor[1]);
    ExpectVector(placed->get_localPosition(), 0.0f, 130.0f, 0.0f);
    Ref<game::EventInfoPanel> info = loader->SpawnEventInfoPanel();
    ASSERT_NE(info.Get(), nullptr);
    Ref<ke::Transform> infoTransform = TransformOfObject(loader->eventInfoPanel.Get());
    EXPECT_EQ(infoTransform->get_parent(), anchor[3]);
    // The offset is local to the fourth anchor at (30, 5, 0); with the anchors' root at the origin
    // the panel stands at (70, -245, 0) in the world.
    ExpectVector(infoTransform->get_localPosition(), 40.0f, -250.0f, 0.0f);
    ExpectVector(infoTransform->get_localScale(), 1.0f, 1.0f, 1.0f);
}

// Returns the camera names in list order, so that comparing two vectors checks the order and the
// number of views at once.
std::vector<std::string> ViewNames(game::CameraDirector* director)
{
    std::vector<std::string> names;
    Ref<game::CameraDirector::CameraList> views = Ref<game::CameraDirector>(director)->views;
    for (int32_t i = 0; i < views->Count(); ++i)
        names.push_back(servicestest::Utf8(Ref<ke::Camera>(views->At(i))->get_name()));
    return names;
}

TEST_F(RaceUiLoaderTest, RaceCamerasInTheirOrderWithTheReplayChaseOnlyInModeFive)
{
    namespace t = game::texts;
    // All eight cameras exist in every case, so when the replay chase is absent from the list the
    // game mode is the reason, not a missing object.
    for (const char* name :
         {t::kIntroTourViewName, t::kIntroCountdownViewName, t::kChaseViewName, t::kBumperViewName,
          t::kCockpitViewName, t::kSideViewName, t::kReplayChaseViewName, t::kTracksideEntryName})
        CreateGameObjectWithComponents(name, "Transform", "Camera", "AudioListener", nullptr);
    Ref<game::CarController> car = Dormant<game::CarController>("Car");
    ::GameObject& body = MakeObject("Body");
    // The body is an object apart from the car, so the target check below can tell the two
    // transforms apart.
    car->body = TransformOf(body);
    game::RaceController::playerCar = car;

    const std::vector<std::string> six = {t::kIntroTourViewName, t::kIntroCountdownViewName,
                                          t::kChaseViewName,     t::kBumperViewName,
                                          t::kCockpitViewName,   t::kSideViewName};
    struct Case
    {
        int32_t mode;
        std::vector<std::string> after;
    };
    // Mode 5 expects 6 + 2 = 8 views, with the replay chase ahead of the trackside entry; modes 1
    // and 3 expect 6 + 1 = 7.
    const Case cases[] = {{5, {t::kReplayChaseViewName, t::kTracksideEntryName}},
                          {1, {t::kTracksideEntryName}},
                          {3, {t::kTracksideEntryName}}};
    for (const Case& c : cases)
    {
        ::GameObject& directorObject = MakeObject("Director");
        Ref<game::CameraDirector> director = AddBehaviour<game::CameraDirector>(directorObject);
        // RegisterRaceCameras is static and is given no director, so the test cannot go on unless
        // the new one has been published.
        ASSERT_EQ(game::CameraDirector::instance.Get(), director.Get());
        // The mode must be set before the cameras are registered, since it decides the list.
        game::RaceController::gameMode = c.mode;
        game::RaceUiLoader::RegisterRaceCameras();
        std::vector<std::string> expected = six;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(ViewNames(director.Get()), expected) << "mode " << c.mode;
        EXPECT_EQ(Ref<ke::Transform>(director->target).Get(), TransformOf(body));
        // Compared through viewIndex and not a fixed position, so the check holds whichever view
        // is the current one.
        EXPECT_EQ(Ref<ke::Camera>(director->activeCamera).Get(),
                  director->views->At(director->viewIndex).Get())
            << "the current view activated";
        // Switched off before the next pass makes its own director, so that only one is active at
        // a time.
        directorObject.Deactivate();
    }
}

TEST_F(RaceUiLoaderTest, TheEventInformationPrefabShowsItsFourTextsTopDown)
{
    Ref<game::EventInfoPanel> prefab = game::RacePrefabs::BuildEventInfoPanel();
    // Drops the bare panel that SetUp registered under the same name, so that the spawner loads
    // the prefab built here.
    ResetResources();
    // The builder returns a managed component while AddResource takes the engine's object; the
    // instance ID leads from one to the other.
    AddResource(game::texts::kRaceEventInfoPrefab,
                *::Object::LookupInstanceID(prefab->GetGameObject()->GetInstanceID()));
    Ref<game::EventInfoPanel> panel = loader->SpawnEventInfoPanel();
    ASSERT_NE(panel.Get(), nullptr);
    EXPECT_NE(panel.Get(), prefab.Get());
    panel->SetText1(S("Gold 1:20"));
    panel->SetText2(S("Silver 1:25"));
    panel->SetText3(S("Bronze 1:30"));
    panel->SetText4(S("Best 1:22"));
    uikit::UILabel* const labels[] = {panel->label1.Get(), panel->label2.Get(), panel->label3.Get(),
                                      panel->label4.Get()};
    const char* const texts[] = {"Gold 1:20", "Silver 1:25", "Bronze 1:30", "Best 1:22"};
    // Higher than any real position, so the first line passes and each later one is measured
    // against its predecessor.
    float above = 1e9f;
    for (int line = 0; line < 4; ++line)
    {
        Ref<uikit::UILabel> label = labels[line];
        ASSERT_NE(label.Get(), nullptr) << line;
        // All four labels must be direct children of the panel; only then do their local heights
        // share one origin and compare meaningfully.
        EXPECT_EQ(Ref<ke::Transform>(label->GetTransform())->get_parent(),
                  TransformOfObject(panel->GetGameObject()));
        EXPECT_EQ(servicestest::Utf8(label->GetText()), texts[line]);
        const float y = Ref<ke::Transform>(label->GetTransform())->get_localPosition().y;
        // Y grows upwards, so top-down order means falling values. The comparison is strict: two
        // lines at the same height fail.
        EXPECT_LT(y, above) << "line " << line << " below the one before";
        above = y;
    }
}

TEST_F(RaceUiLoaderTest, TheFrameRatePanelTakesTheFirstAnchorAndUnitScaleOnly)
{
    ::GameObject& panel = MakeObject("FrameRate");
    Ref<game::FpsDisplay> display = AddBehaviour<game::FpsDisplay>(panel);
    display->label = AddBehaviour<uikit::UILabel>(Child(panel, "Fps"));
    // The panel has no parent here, so this is also its world position, which the check after the
    // spawn relies on.
    TransformOf(panel)->set_localPosition(ke::Vector3::Make(7.0f, 8.0f, 0.0f));
    TransformOf(panel)->set_localScale(ke::Vector3::Make(3.0f, 3.0f, 3.0f));
    AddResource(game::texts::kRaceAnchor1PanelPrefab, panel);

    loader->SpawnAnchor1Panel();
    // This field keeps the FpsDisplay component, where preRacePanel and eventInfoPanel keep game
    // objects.
    Ref<game::FpsDisplay> spawned = loader->anchor1Panel;
    ASSERT_NE(spawned.Get(), nullptr);
    EXPECT_NE(spawned.Get(), display.Get());
    Ref<ke::Transform> transform = spawned->GetTransform();
    EXPECT_EQ(transform->get_parent(), anchor[0]);
    ExpectVector(transform->get_localScale(), 1.0f, 1.0f, 1.0f);
    // Only the scale is reset; the world position survives the change of parent. Had the local
    // position been zeroed as for the pre-race panel, the result would be the first anchor's (0,
    // 5, 0).
    ExpectVector(transform->get_position(), 7.0f, 8.0f, 0.0f);
    loader->SpawnAnchor1Panel();
    EXPECT_NE(Ref<game::FpsDisplay>(loader->anchor1Panel).Get(), spawned.Get())
        << "a second spawn replaces it";
}
} // namespace
} // namespace raceuiloadertest
