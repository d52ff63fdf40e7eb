// The career event scene in a run of the player, as its builder makes it: the screen opaque until the
// pages are built and clear after the fade, ten pages and ten buttons of the first series, a tap on button
// 3 scrolling to page 3 with the counter at once, and a tap on that page writing the race settings and
// asking for the race scene; the button size on devices of three screen shapes.

#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/Career.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerEventPrefabs.h"
#include "Game/Menus/Scenes/CareerEventScene.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"

namespace careereventruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::CareerEventScreen;
using uikittest::JourneyRow;
using vantor::Ref;

constexpr const char* kRoot = "UI Root/CareerEvents";
// The first frame of a run with a device screen whose screen is in landscape.
constexpr int kLandscapeFrame = menustest::MenuRunTest::kLandscapeFrame;

void ResetCareerStatics()
{
    CareerEventScreen::selectedSeries = nullptr;
    game::RaceController::careerSeries = nullptr;
    game::RaceController::careerEvent = nullptr;
    game::RaceController::raceSelection1 = 0;
    game::GameGlobals::CurrentTrack = nullptr;
    game::SceneNavigator::EnsureInitialized();
    game::SceneNavigator::Current = nullptr;
    game::SceneNavigator::HasCurrentScene = false;
}

class CareerEventRun : public menustest::MenuRunTest
{
protected:
    CareerEventRun()
    {
        prefabs = {
            {t::kEventPagePrefab, [](const menustest::PopupRigHooks& h)
             { return static_cast<::GameObject*>(game::BuildEventPagePrefab(PrefabHooksOf(h))->cachedPtr); }},
            {t::kEventButtonPrefab, [](const menustest::PopupRigHooks& h) {
                 return static_cast<::GameObject*>(game::BuildEventButtonPrefab(PrefabHooksOf(h))->cachedPtr);
             }}};
    }
    void TearDown() override
    {
        ResetCareerStatics();
        MenuRunTest::TearDown();
    }
    // The built pages and buttons named "Page <i>" and "Button <i>", so that a tap finds each one.
    static void NameParts()
    {
        for (const char* grid : {"Pages/Grid", "Buttons"})
        {
            ::Transform& parent = Find(std::string(kRoot) + "/" + grid)->GetTransform();
            const std::string prefix = grid == std::string("Buttons") ? "Button " : "Page ";
            for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
                parent.GetChild(i).GetGameObject().SetName((prefix + std::to_string(i)).c_str());
        }
    }
};

TEST_F(CareerEventRun, ButtonToPageAndPageToTheRaceRequest)
{
    CareerEventScreen* screen = nullptr;
    float opacityBeforeBuild = -1.0f;
    std::vector<JourneyRow> rows = {
        {2, {}, [&opacityBeforeBuild] { opacityBeforeBuild = FaderOpacity(); }},
        {20,
         [&screen]
         {
             ASSERT_NE(CareerEventScreen::selectedSeries.Get(), nullptr);
             EXPECT_EQ(screen->pageGrid->GetChildList()->Count(), 10);
             EXPECT_EQ(screen->buttonGrid->GetChildList()->Count(), 10);
             EXPECT_EQ(Label(std::string(kRoot) + "/Counter"), std::string(t::kEventCounterPrefix) + "10");
             NameParts();
         },
         {}},
        {70, [this] { Tap(0, std::string(kRoot) + "/Buttons/Button 2"); }, {}},
        {73,
         {},
         []
         {
             EXPECT_EQ(Label(std::string(kRoot) + "/Counter"),
                       std::string("3") + t::kEventCounterSeparator + "10");
             EXPECT_FLOAT_EQ(FaderOpacity(), 0.0f) << "clear after the fade-in";
         }},
        {150, [this] { Tap(0, std::string(kRoot) + "/Pages/Grid/Page 2"); }, {}},
        {153,
         {},
         []
         {
             Ref<game::CareerSeries> series(CareerEventScreen::selectedSeries);
             EXPECT_EQ(game::RaceController::careerSeries.Get(), series.Get());
             ASSERT_NE(game::RaceController::careerEvent.Get(), nullptr);
             EXPECT_EQ(game::RaceController::careerEvent.Get(), series->events->At(2).Get());
             EXPECT_EQ(game::RaceController::raceSelection1, 0);
             EXPECT_EQ(game::GameGlobals::CurrentTrack.Get(), series->events->At(2)->track.Get());
         }},
    };
    const shelltest::RunResult result = RunMenuJourney(
        [&screen]
        {
            ResetCareerStatics();
            menustest::ResetProfile();
            screen = game::BuildCareerEventScene(SceneHooks());
        },
        rows, 200);
    screen = nullptr; // the collector scans the stack: no stale pointer keeps the screen's labels alive
    EXPECT_FLOAT_EQ(opacityBeforeBuild, 1.0f);
    EXPECT_EQ(SceneRequests(result),
              std::vector<std::string>{t::kSceneNames[static_cast<int>(game::SceneId::Race)]});
}

// The button size follows the aspect class of the device's screen: 4:3, 3:2 and 16:9 give 60, 70 and 80
// points, on every button, and the button grid's cell width follows the size. The device is held in
// landscape as the game is: the scene is built once the screen has taken the turn.
TEST_F(CareerEventRun, TheButtonSizeFollowsTheScreenOfTheDevice)
{
    struct Case
    {
        int widthPoints, heightPoints;
        int32_t aspectClass, size;
    };
    for (const Case& c : {Case{1024, 768, 1, 60}, Case{960, 640, 2, 70}, Case{1136, 640, 0, 80}})
    {
        SCOPED_TRACE(std::to_string(c.widthPoints) + " x " + std::to_string(c.heightPoints));
        screenWidthPoints = c.widthPoints;
        screenHeightPoints = c.heightPoints;
        CareerEventScreen* screen = nullptr;
        std::vector<int32_t> widths, heights;
        int32_t aspectClass = -1;
        float cellWidth = -1.0f, pageWidth = -1.0f;
        const std::vector<JourneyRow> rows = {
            {kLandscapeFrame,
             [&screen]
             {
                 ASSERT_GT(ke::Screen::get_width(), ke::Screen::get_height());
                 screen = game::BuildCareerEventScene(SceneHooks());
             },
             {}},
            {kLandscapeFrame + 20,
             {},
             [&]
             {
                 aspectClass = game::GameGlobals::GetAspectClass();
                 pageWidth = screen->pageWidth;
                 cellWidth = screen->buttonGrid->cellWidth;
                 Ref<uikit::UIGrid> grid(screen->buttonGrid);
                 for (int32_t i = 0; i < grid->GetChildList()->Count(); ++i)
                 {
                     Ref<ke::Transform> child(grid->GetChild(i));
                     Ref<uikit::UIWidget> widget(
                         Ref<ke::GameObject>(child->GetGameObject())->GetComponent<uikit::UIWidget>());
                     widths.push_back(widget->GetWidth());
                     heights.push_back(widget->GetHeight());
                 }
             }},
        };
        RunMenuJourney(
            []
            {
                ResetCareerStatics();
                menustest::ResetProfile();
            },
            rows, kLandscapeFrame + 24);
        screen = nullptr;
        EXPECT_EQ(aspectClass, c.aspectClass);
        EXPECT_EQ(widths, std::vector<int32_t>(10, c.size));
        EXPECT_EQ(heights, std::vector<int32_t>(10, c.size));
        const float share = pageWidth / 10.0f;
        EXPECT_FLOAT_EQ(cellWidth, share + (share - float(c.size)) / 9.0f);
    }
}
} // namespace
} // namespace careereventruntest
