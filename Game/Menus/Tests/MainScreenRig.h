#pragma once

// The rig of the main screen's tests: the menu widgets' rig with the scene's UI root, the screen fader's
// overlay, the standard and page popups, the owned-cars popup and row prefabs, the echo localisation and
// the sound manager, and a showroom in which the car factory can build the starter car's model (its model,
// rims, finish and detail materials and the showroom's environment textures, on a recording device).

#include <functional>
#include <vector>

#include "Game/Menus/Screens/MainScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/TestTrack.h"

namespace mainscreentest
{
class MainScreenRig : public menustest::MenuWidgetTest
{
public:
    using AddResourceFn = std::function<void(const char* path, ::Object& object)>;
    // The showroom's resources through `add`: the rims' and paint shaders (on the device there is), the
    // starter car's wheel parts and its prefabs (made live, left inactive, kept in `carPrefabs`), its body and
    // rim finishes, the detail and shared scene materials and the showroom's two environment textures.
    static void AddShowroomResources(const AddResourceFn& add, gametest::CarBuildPrefabs& carPrefabs);

protected:
    void SetUp() override;
    void TearDown() override;

    // A new garage car of the starter model, its spare number set to `tag` so that tests can tell cars apart.
    static game::GarageCar* NewCar(int32_t tag, int32_t softPrice = 15000);
    // The account owns these cars (tags 0 .. n - 1), the one at `selected` selected.
    static void OwnCars(int n, int selected);
    // The screen on a new object with its arrows, performance label, class badge and camera mover; Awake
    // and Start run in the next frame.
    game::MainScreen* MakeScreen();
    // The spare-number tag of the car on show (-1 without one).
    static int ShownTag(game::MainScreen* screen);
    static bool Active(kavraengine::Component* part);

    gametest::RenderedObjects rendered;
    gametest::CarBuildPrefabs carPrefabs;
    ::GameObject* uiRoot = nullptr;
};
} // namespace mainscreentest
