// The options scene and the settings hub in runs of the player, by taps on the scenes as their builders
// make them: opening changes nothing and shows the stored settings, a tap on 60 frames sets the engine's
// target at once, the sixth language offered is language 6, a stored language not offered, the done button
// asking for the main screen with the profile saved, the side button's way back saving through the
// navigator's flag, and the hub's two buttons.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Scenes/OptionsScenes.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace optionsruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::GameGlobals;
using game::SceneNavigator;
using uikittest::JourneyRow;

constexpr const char* kGridPath = "UI Root/Options/View/Grid";

std::string RowPath(int row, const char* part)
{
    return std::string(kGridPath) + "/Row " + std::to_string(row) + "/" + part;
}

class OptionsRun : public menustest::MenuRunTest
{
protected:
    OptionsRun()
    {
        prefabs = {{t::kOptionRowPrefabPath, Entry(&game::BuildOptionRowPrefab)},
                   {t::kMenuButtonPrefabPath, Entry(&game::BuildMenuButtonPrefab)}};
    }
    // The run's statics, set in its first frame (the managed runtime is up from there on).
    static void FreshSettings(int32_t languageIndex)
    {
        GameGlobals::EnsureInitialized();
        SceneNavigator::EnsureInitialized();
        SceneNavigator::Current = nullptr;
        SceneNavigator::HasCurrentScene = false;
        SceneNavigator::HasPendingScene = false;
        GameGlobals::SceneHistory = vantor::List<vantor::Ref<vantor::ManagedString>>::New();
        GameGlobals::FrameRateOption = 0;
        GameGlobals::CameraTiltOption = true;
        GameGlobals::LanguageIndex = languageIndex;
        GameGlobals::SavingEnabled = true;
        ke::PlayerPrefs::DeleteKey(vantor::StringNew(t::kProfileKey));
        ke::Application::set_targetFrameRate(45);
    }
    void TearDown() override
    {
        GameGlobals::SavingEnabled = false;
        GameGlobals::FrameRateOption = 1;
        GameGlobals::LanguageIndex = 0;
        MenuRunTest::TearDown();
    }

    // A prefab entry built through the game's builder; the first one keeps the run's hooks for the scene.
    std::function<::GameObject*(const menustest::PopupRigHooks&)>
    Entry(ke::GameObject* (*build)(const game::PrefabHooks&))
    {
        return [this, build](const menustest::PopupRigHooks& hooks)
        {
            rigHooks = hooks;
            vantor::Ref<ke::GameObject> root(build(Managed(*rigHooks)));
            return static_cast<::GameObject*>(root->cachedPtr);
        };
    }
    game::PrefabHooks Managed(const menustest::PopupRigHooks& hooks)
    {
        game::PrefabHooks managed;
        managed.makeObject = [&hooks](const char* name)
        { return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&hooks.makeObject(name))); };
        managed.addBehaviour = [&hooks](ke::GameObject* object, vantor::Class* klass)
        { return hooks.addBehaviour(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        managed.layer = hooks.layer;
        managed.atlas = hooks.atlas;
        managed.font = hooks.font;
        return managed;
    }
    // The scene's objects are made as the prefabs are, but stay in the scene.
    game::PrefabHooks SceneHooks() { return Managed(*rigHooks); }

    // The rows named "Row 1" … "Row 7" in list order, so that a tap finds each one.
    static void NameRows()
    {
        ::Transform& grid = Find(kGridPath)->GetTransform();
        for (size_t i = 0; i < grid.GetChildrenCount(); ++i)
            grid.GetChild(i).GetGameObject().SetName(("Row " + std::to_string(i + 1)).c_str());
    }
    static game::OptionSelector* Row(int row)
    {
        ::GameObject* object = Find(RowPath(row, "").substr(0, RowPath(row, "").size() - 1));
        return static_cast<ke::GameObject*>(ScriptingWrapperForObject(object))
            ->GetComponent<game::OptionSelector>();
    }
    static bool Saved()
    {
        return vantor::StringLength(ke::PlayerPrefs::GetString(vantor::StringNew(t::kProfileKey))) > 0;
    }
    // The levels the run asked for, in order (the bundle lists none, so each request is refused with its
    // line and the scene built in code stays).
    static std::vector<std::string> Requests(const shelltest::RunResult& result)
    {
        std::vector<std::string> names;
        const std::string marker = "Level '";
        for (size_t at = result.log.find(marker); at != std::string::npos;
             at = result.log.find(marker, at + 1))
        {
            const size_t end = result.log.find("' (-1) couldn't be loaded", at);
            if (end != std::string::npos)
                names.push_back(result.log.substr(at + marker.size(), end - at - marker.size()));
        }
        return names;
    }

    std::optional<menustest::PopupRigHooks> rigHooks;
};

TEST_F(OptionsRun, OpeningChangesNothingThenTapsWriteTheSettingsAndDoneLeavesAndSaves)
{
    vantor::Ref<game::OptionsScreen> screen;
    std::vector<JourneyRow> rows = {
        {5, [] { NameRows(); },
         []
         {
             ASSERT_EQ(Find(kGridPath)->GetTransform().GetChildrenCount(), 7u);
             EXPECT_EQ(ke::Application::get_targetFrameRate(), 45);
             EXPECT_EQ(Row(1)->GetIndex(), 0);
             EXPECT_EQ(Row(5)->GetIndex(), 1); // camera roll on
             EXPECT_EQ(Row(7)->GetIndex(), 0); // the stored language is not offered: the first is shown
             EXPECT_EQ(GameGlobals::LanguageIndex, 5);
             EXPECT_FALSE(Saved());
         }},
        {6, [this] { Tap(0, RowPath(1, "Next")); }, {}},
        {9,
         {},
         []
         {
             EXPECT_EQ(GameGlobals::FrameRateOption, 1);
             EXPECT_EQ(ke::Application::get_targetFrameRate(), 60);
         }},
        // Five steps on the language row: the sixth entry.
        {10, [this] { Tap(0, RowPath(7, "Next")); }, {}},
        {13, [this] { Tap(0, RowPath(7, "Next")); }, {}},
        {16, [this] { Tap(0, RowPath(7, "Next")); }, {}},
        {19, [this] { Tap(0, RowPath(7, "Next")); }, {}},
        {22, [this] { Tap(0, RowPath(7, "Next")); }, {}},
        {25,
         {},
         []
         {
             EXPECT_EQ(Row(7)->GetIndex(), 5);
             EXPECT_EQ(GameGlobals::LanguageIndex, 6);
             EXPECT_FALSE(Saved());
         }},
        {26, [this] { Tap(0, "UI Root/Options/MenuButton(Clone)"); }, {}},
        {29, {}, [] { EXPECT_TRUE(Saved()); }},
    };
    const shelltest::RunResult result = RunMenuJourney(
        [this, &screen]
        {
            FreshSettings(5); // a stored language that is not offered
            screen = game::BuildOptionsScene(SceneHooks());
        },
        rows, 80);
    EXPECT_EQ(Requests(result), std::vector<std::string>{t::kSceneNames[4]}) << result.log;
    EXPECT_NE(result.log.find(", 0 script exceptions"), std::string::npos) << result.log;
}

TEST_F(OptionsRun, TheSideButtonsWayBackSavesThroughTheNavigatorsFlag)
{
    vantor::Ref<game::OptionsScreen> screen;
    std::vector<JourneyRow> rows = {
        {5, {}, [&screen] { EXPECT_TRUE(screen->navigator->SaveProfileOnLeave); }},
        {6, [&screen] { screen->GoBack(); }, {}},
        {7, {}, [] { EXPECT_TRUE(Saved()); }},
    };
    const shelltest::RunResult result = RunMenuJourney(
        [this, &screen]
        {
            FreshSettings(0);
            screen = game::BuildOptionsScene(SceneHooks());
        },
        rows, 60);
    EXPECT_EQ(Requests(result), std::vector<std::string>{t::kSceneNames[4]}) << result.log;
}

TEST_F(OptionsRun, TheHubsButtonsAskForTheAccountAndTheOptionsScenes)
{
    for (const auto& [button, scene] :
         {std::pair<const char*, int>{"AccountButton", 6}, {"OptionsButton", 8}})
    {
        std::vector<JourneyRow> rows = {
            {5, [this, button = button] { Tap(0, std::string("UI Root/SettingsHub/") + button); }, {}},
            {8, {}, [] { EXPECT_FALSE(Saved()); }},
        };
        const shelltest::RunResult result = RunMenuJourney(
            [this]
            {
                FreshSettings(0);
                game::BuildSettingsHubScene(SceneHooks());
            },
            rows, 60);
        EXPECT_EQ(Requests(result), std::vector<std::string>{t::kSceneNames[scene]}) << button << result.log;
    }
}
} // namespace
} // namespace optionsruntest
