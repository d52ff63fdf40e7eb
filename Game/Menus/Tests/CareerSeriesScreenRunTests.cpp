// The career series scene in a player run, answered by taps: the scene builder's objects, the screen
// opaque until the list is built and clear 0.8 s later, the three cards with the header's title; a tap on
// the locked second series shows the popup naming the first and stays; a tap on the first series chooses
// it with its race-selection numbers and leaves for the career events.

#include <string>
#include <vector>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Scenes/CareerDealerScenes.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Race/RaceController.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace careerseriesruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using menustest::Echo;
using uikittest::JourneyRow;
using vantor::Ref;

// A managed prefab tree on the hooks' layer, as the run's resources take it.
::GameObject* OnLayer(ke::GameObject* built, int layer)
{
    Ref<ke::GameObject> root(built);
    std::vector<Ref<ke::Transform>> open{Ref<ke::Transform>(root->get_transform())};
    while (!open.empty())
    {
        Ref<ke::Transform> at(open.back());
        open.pop_back();
        Ref<ke::GameObject>(at->GetGameObject())->set_layer(layer);
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            open.push_back(at->GetChild(i));
    }
    return static_cast<::GameObject*>(root->cachedPtr);
}

class CareerSeriesRun : public menustest::MenuRunTest
{
protected:
    CareerSeriesRun()
    {
        echoKeys = {{t::kMsgSeriesLockedTitle}, {t::kMsgSeriesLockedText, 1}, {t::kCareerSeriesKeys[0]},
                    {t::kCareerSeriesKeys[1]}, {t::kCareerSeries3Key}, {t::kCareerSeriesTitleKey}};
        prefabs = {{t::kSeriesCardPrefab, [](const menustest::PopupRigHooks& hooks)
                    { return OnLayer(game::CareerDealerPrefabs::BuildSeriesCard(), hooks.layer); }}};
    }
    static void BuildScene()
    {
        Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(t::kUiRootName)));
        game::CareerDealerScenes::BuildCareerSeriesScene(root.Get());
    }
    // The cards get names of their own, so that a tap can address each.
    static int NameCards()
    {
        Ref<ke::GameObject> list(ke::GameObject::Find(vantor::StringNew(t::kSeriesListObjectName)));
        Ref<ke::Transform> grid(Ref<ke::Transform>(list->get_transform())->Find(vantor::StringNew("Grid")));
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            Ref<ke::GameObject>(Ref<ke::Transform>(grid->GetChild(i))->GetGameObject())
                ->set_name(vantor::StringNew(("Card" + std::to_string(i)).c_str()));
        return grid->get_childCount();
    }
    static std::string CardPath(int index)
    {
        return std::string(t::kUiRootName) + "/" + t::kSeriesListObjectName + "/Grid/Card" + std::to_string(index) +
               "/Background";
    }

    float opacity[200] = {};
    int cards[200] = {};
};

TEST_F(CareerSeriesRun, OpaqueUntilTheListThenALockedAndAnOpenSeries)
{
    std::vector<JourneyRow> rows;
    for (int frame = 1; frame < 200; ++frame)
        rows.push_back({frame,
                        {},
                        [this, frame]
                        {
                            opacity[frame] = FaderOpacity();
                            cards[frame] = NameCards();
                        }});
    rows.push_back({70,
                    {},
                    []
                    {
                        EXPECT_EQ(Label(std::string(t::kUiRootName) + "/" + t::kHeaderBarObjectName + "/Title"),
                                  "CAREER_TITLE");
                        EXPECT_EQ(Label(CardPath(0) + "/Title"), "CAREER_SERIES_1");
                        const std::string events =
                            std::to_string(Ref<game::CareerSeries>(game::CareerSeriesTwo::New())->events->Count());
                        EXPECT_EQ(Label(CardPath(1) + "/Gold"), "0/" + events);
                        EXPECT_EQ(Label(CardPath(1) + "/Completion"), "0%");
                        const std::string lock = std::string(t::kUiRootName) + "/" + t::kSeriesListObjectName + "/Grid/Card";
                        EXPECT_FALSE(IsActive(lock + "0/Lock"));
                        EXPECT_TRUE(IsActive(lock + "1/Lock"));
                        EXPECT_TRUE(IsActive(lock + "2/PlaceholderBadge"));
                    }});
    rows.push_back({72, [this] { Tap(0, CardPath(1)); }, {}});
    rows.push_back({76,
                    {},
                    []
                    {
                        const menustest::VisiblePopup popup = menustest::ProbePopup();
                        ASSERT_TRUE(popup.shown);
                        EXPECT_EQ(popup.title, Echo(t::kMsgSeriesLockedTitle));
                        EXPECT_EQ(popup.message, Echo(t::kMsgSeriesLockedText, {Echo(t::kCareerSeriesKeys[0])}));
                        EXPECT_FALSE(game::SceneNavigator::HasCurrentScene);
                        EXPECT_EQ(game::CareerEventScreen::selectedSeries.Get(), nullptr);
                    }});
    rows.push_back({100, [this] { TapPopup("SingleButton"); }, {}});
    rows.push_back({150,
                    [this]
                    {
                        EXPECT_FALSE(menustest::ProbePopup().shown);
                        Tap(0, CardPath(0));
                    },
                    {}});
    rows.push_back({199,
                    {},
                    []
                    {
                        ASSERT_TRUE(game::SceneNavigator::HasCurrentScene);
                        EXPECT_EQ(static_cast<int>(game::SceneNavigator::CurrentScene), 18);
                        // The first series chosen, with its two race-selection numbers.
                        Ref<game::CareerSeries> chosen(game::CareerEventScreen::selectedSeries);
                        ASSERT_NE(chosen.Get(), nullptr);
                        EXPECT_EQ(chosen->seriesId, 1);
                        EXPECT_EQ(game::RaceController::raceSelection1, 0);
                        EXPECT_EQ(game::RaceController::raceSelection2, 1);
                    }});
    game::CareerEventScreen::selectedSeries = nullptr;
    game::RaceController::raceSelection1 = 7;
    game::RaceController::raceSelection2 = 7;
    const shelltest::RunResult result = RunMenuJourney(&BuildScene, rows, 200);
    game::CareerEventScreen::selectedSeries = nullptr;
    // The run's bundle has no level of the career events: the one failure is that level's load, which
    // shows the screen asked for it.
    EXPECT_NE(result.log.find("Level '" + std::string(t::kSceneNames[18]) + "'"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("1 level load failed"), std::string::npos);
    EXPECT_NE(result.log.find("0 script exceptions"), std::string::npos);

    // Opaque in every frame up to the one where the cards appear, clear 0.8 s (48 frames) later.
    int built = 0;
    for (int frame = 1; frame < 200 && built == 0; ++frame)
        if (cards[frame] > 0)
            built = frame;
    ASSERT_GT(built, 0);
    EXPECT_EQ(cards[built], 3);
    for (int frame = 2; frame <= built; ++frame)
        EXPECT_FLOAT_EQ(opacity[frame], 1.0f) << frame;
    EXPECT_GT(opacity[built + 40], 0.0f);
    EXPECT_FLOAT_EQ(opacity[built + 50], 0.0f);
}
} // namespace
} // namespace careerseriesruntest
