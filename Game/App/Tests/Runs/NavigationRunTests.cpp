// Scene navigation in a run of the player on a bundle whose build settings list 27 levels under the scene
// names, each level holding one object of its scene's name: real asynchronous loads by name, the loaded
// level's name and objects, the history across the loads, the achievements detour and the full
// collection before the race. The fader's overlay and the sound manager outlive the loads.

#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/Achievement.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Game/Tests/Support/GameRunBundle.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Player/Loading/LevelLoading.h"

namespace navigationruntest
{
namespace
{
namespace ke = kavraengine;
using game::SceneId;
using game::SceneNavigator;
using uikittest::AddKit;
using uikittest::JourneyRow;
using uikittest::MakeObject;

std::string NameOf(SceneId scene)
{
    return game::texts::kSceneNames[static_cast<int>(scene)];
}

std::string Text(vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

// Levels 1-26 (level 0 is the bundle's main data): one active object named after the scene.
void WriteSceneLevels(const std::string& dataFolder)
{
    for (int scene = 1; scene < game::kSceneCount; ++scene)
    {
        SerializedFileWriter writer;
        auto* gameObject = static_cast<::GameObject*>(
            ::Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<::Transform*>(
            ::Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->SetName(game::texts::kSceneNames[scene]);
        gameObject->AppendComponentRecord(*transform);
        gameObject->SetActive(true);
        writer.AddObject(1, *gameObject);
        writer.AddObject(2, *transform);
        ASSERT_TRUE(writer.WriteToFile((dataFolder + "/level" + std::to_string(scene - 1)).c_str()));
        DestroySingleObject(gameObject);
        DestroySingleObject(transform);
    }
}

class NavigationRun : public uikittest::UiKitRunTest
{
protected:
    void SetUp() override
    {
        bundletest::BundleContents contents;
        for (const char* name : game::texts::kSceneNames)
            contents.levels.push_back(std::string("Assets/Scenes/") + name + ".kavra");
        contents.writeMoreFiles = &WriteSceneLevels;
        gametest::WriteGameBundle(folder / "Bundle", &RegisterBundleClasses, contents);
    }

    // The level loaded now and whether its scene's object is there.
    static void ExpectLoaded(SceneId scene)
    {
        EXPECT_EQ(Text(ke::Application::get_loadedLevelName()), NameOf(scene));
        EXPECT_NE(Find(NameOf(scene)), nullptr) << NameOf(scene);
    }
    static std::vector<std::string> History()
    {
        std::vector<std::string> names;
        auto* history = game::GameGlobals::SceneHistory.Get();
        for (int32_t i = 0; i < history->Count(); ++i)
            names.push_back(Text(history->At(i).Get()));
        return names;
    }
    static std::vector<std::string> Names(std::initializer_list<SceneId> scenes)
    {
        std::vector<std::string> names;
        for (SceneId scene : scenes)
            names.push_back(NameOf(scene));
        return names;
    }
};

TEST_F(NavigationRun, ScenesLoadByNameThroughTheHistoryTheAchievementsDetourAndTheRace)
{
    vantor::Ref<SceneNavigator> navigator;
    uint64_t collectionsBefore = 0;
    int checksRun = 0;
    const auto build = [&]
    {
        // Kept across the loads, as the game keeps them: the sound manager (its Awake) and the overlay.
        AddKit<game::SoundManager>(MakeObject("Sounds"));
        ::GameObject& overlay = MakeObject("Overlay");
        AddKit<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        game::UiFader* fader = AddKit<game::UiFader>(overlay);
        DontDestroyOnLoad(&overlay);
        game::ScreenFader* screenFader = game::ScreenFader::GetInstance();
        screenFader->overlay = uikittest::Wrap<ke::GameObject>(overlay);
        screenFader->fader = fader;
        navigator = SceneNavigator::New();
        navigator->LoadScene(SceneId::Register);
    };
    const std::vector<JourneyRow> rows = {
        {15,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::Register);
             EXPECT_EQ(History(), Names({SceneId::Register}));
             navigator->LoadScene(SceneId::Dealership);
         },
         {}},
        {30,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::Dealership);
             EXPECT_EQ(Find(NameOf(SceneId::Register)), nullptr) << "the scene left is gone";
             // Back without a fade: the previous scene is not the main menu.
             navigator->GoBack();
         },
         {}},
        {45,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::Register);
             EXPECT_EQ(History(), Names({SceneId::Register}));
             game::RewardRevealScreen::PendingAchievements->Add(game::Achievement::New());
             navigator->LoadScene(SceneId::Garage);
         },
         {}},
        {100,
         [&]
         {
             ++checksRun;
             // The detour: scene 21 shown, the scene left still current, the destination stashed.
             ExpectLoaded(SceneId::Achievements);
             EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Register);
             EXPECT_EQ(SceneNavigator::PendingScene, SceneId::Garage);
             EXPECT_EQ(History(), Names({SceneId::Register}));
             game::RewardRevealScreen::PendingAchievements->Clear(
                 game::RewardRevealScreen::PendingAchievements.Get(), nullptr);
             navigator->ContinueToPendingScene();
         },
         {}},
        {115,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::Garage);
             EXPECT_FALSE(SceneNavigator::HasPendingScene);
             EXPECT_EQ(History(), Names({SceneId::Register, SceneId::Garage}));
             // The race's loader, as its fade would call it.
             collectionsBefore = vantor::GetCollectionCount();
             vantor::DelegateInvoke<void>(vantor::DelegateNew<vantor::Action>(
                 navigator.Get(), vantor::FindMethod(vantor::ClassOf<SceneNavigator>(), "LoadScene23", 0)));
             EXPECT_GT(vantor::GetCollectionCount(), collectionsBefore);
         },
         {}},
        {130,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::Race);
             EXPECT_TRUE(History().empty());
             navigator->GoBack();
         },
         {}},
        {145,
         [&]
         {
             ++checksRun;
             ExpectLoaded(SceneId::MainMenu);
             EXPECT_EQ(History(), Names({SceneId::MainMenu}));
         },
         {}},
    };
    const shelltest::RunResult result = RunFixedStep(build, rows, 150);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(checksRun, 7);
    navigator = nullptr;
}
} // namespace
} // namespace navigationruntest
