// The brand selection scene in a player run: the scene builder's objects, the buttons laid out by the grid,
// and a tap on a brand's logo button storing that brand and leaving for the car dealer.

#include <string>
#include <vector>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarSpec.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Scenes/CareerDealerScenes.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace brandselectruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using uikittest::JourneyRow;
using vantor::Ref;

// A managed prefab tree on the hooks' layer, as the run's resources take it.
::GameObject* BrandButtonOnLayer(int layer)
{
    Ref<ke::GameObject> root(game::CareerDealerPrefabs::BuildBrandButton());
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

class BrandSelectRun : public menustest::MenuRunTest
{
protected:
    BrandSelectRun()
    {
        prefabs = {{t::kBrandButtonPrefab,
                    [](const menustest::PopupRigHooks& hooks) { return BrandButtonOnLayer(hooks.layer); }}};
    }
    static void BuildScene()
    {
        // The run's sound manager with the music player of the screen's track.
        Ref<game::SoundManager> sounds(game::SoundManager::GetInstance());
        sounds->MusicPlayer3 = Ref<ke::GameObject>(sounds->GetGameObject())->AddComponent<game::MusicLoopPlayer>();
        Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(t::kUiRootName)));
        game::CareerDealerScenes::BuildBrandSelectScene(root.Get());
    }
    static std::string ButtonPath(const char* brand)
    {
        return std::string(t::kUiRootName) + "/BrandSelect/BrandGrid/" + brand;
    }
};

TEST_F(BrandSelectRun, ATapOnALogoStoresItsBrandAndOpensTheDealer)
{
    std::vector<JourneyRow> rows;
    rows.push_back({60,
                    [this]
                    {
                        game::DealerSelection::selectedBrand = 0;
                        game::SceneNavigator::HasCurrentScene = false;
                        for (const char* brand : {"Kazeno", "Rendo", "Solvik", "Marlen"})
                            EXPECT_TRUE(IsActive(ButtonPath(brand))) << brand;
                        EXPECT_FALSE(IsActive(ButtonPath("Unbranded")));
                        Tap(0, ButtonPath("Solvik"));
                    },
                    {}});
    rows.push_back({63,
                    {},
                    [] { EXPECT_EQ(game::DealerSelection::selectedBrand, static_cast<int32_t>(game::CarBrand::Solvik)); }});
    rows.push_back({110,
                    {},
                    []
                    {
                        ASSERT_TRUE(game::SceneNavigator::HasCurrentScene);
                        EXPECT_EQ(static_cast<int>(game::SceneNavigator::CurrentScene), 12);
                    }});
    const shelltest::RunResult result = RunMenuJourney(&BuildScene, rows, 111);
    // The run's bundle has no level of the dealer: the one failure is that level's load.
    EXPECT_NE(result.log.find("Level '" + std::string(t::kSceneNames[12]) + "'"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("1 level load failed"), std::string::npos);
    EXPECT_NE(result.log.find("0 script exceptions"), std::string::npos) << result.log;
}
} // namespace
} // namespace brandselectruntest
