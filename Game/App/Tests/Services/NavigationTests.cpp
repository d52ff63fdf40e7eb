// Scene navigation and the profile synchronisation scene on the rig's frames of 1/60 s: the real screen fader over an overlay prefab under the
// UI root, the real popups over the standard popup prefab, the real sound manager with recording music
// players, and the level loads recorded at the managed engine API's load call.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
using game::SceneId;
using game::SceneNavigator;
using scriptingtest::Catch;
namespace texts = game::texts;

// Returned by reference, so a test that calls clear() on it empties the recorder's own list and
// later checks see just the loads made since.
std::vector<LevelLoad>& RecordedLoads()
{
    return ScopedLevelLoadRecorder::Loads();
}

// The enum's value is the index into kSceneNames, so the name table has to stay in the enum's
// order. SceneId::Race, scene 23, reads entry 23. There is no range check.
std::string NameOf(SceneId scene)
{
    return texts::kSceneNames[static_cast<int>(scene)];
}

std::vector<std::string> Names(std::initializer_list<SceneId> scenes)
{
    std::vector<std::string> names;
    for (SceneId scene : scenes)
        names.push_back(NameOf(scene));
    return names;
}

// Fixture for the navigator tests. The navigator, fader, popups and sound manager share static
// state, so SetUp resets it before a test and TearDown clears it again; tests then drive the
// navigator frame by frame and compare recorded loads, the history and the fader's opacity.
class NavigationTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        quiet.emplace(); // the scenes' log lines
        // These classes keep the current and pending scene, the history, the upload flag, the
        // pending achievements and the selected car in statics. Running their initialisers again
        // gives each test the starting values it relies on, such as HasCurrentScene being false.
        for (vantor::Class* klass :
             {vantor::ClassOf<SceneNavigator>(), vantor::ClassOf<game::GameGlobals>(),
              vantor::ClassOf<game::ProfileSync>(), vantor::ClassOf<game::RewardRevealScreen>(),
              vantor::ClassOf<game::PlayerAccount>()})
            RunClassInitializerAgain(klass);
        // With the singletons cleared, a test gets its fader and popup manager through GetInstance
        // on first use, by which time the prefabs registered further down are in place.
        game::ScreenFader::s_Instance = nullptr;
        game::PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        loads.emplace();

        // The scene's UI root, the clear overlay prefab of the fader and the standard popup prefab.
        MakeObject(texts::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(texts::kScreenFaderOverlayPrefab, overlay);
        // The popup builder creates its objects and behaviours through these two hooks, so the
        // prefab is made by the fixture's own MakeObject and AddBehaviourOfClass like the rest of
        // the scene.
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k) { return AddBehaviourOfClass(o, k); }};
        AddResource(texts::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);

        // The sound manager with its five recording music players.
        sound = AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        // Pointers to the manager's fields, not copies of them, so that the loop assigns the new
        // players into the sound manager itself. The numbering has no player 2.
        vantor::Ref<game::MusicLoopPlayer>* players[] = {&sound->MusicPlayer1, &sound->MusicPlayer3,
                                                          &sound->MusicPlayer4, &sound->MusicPlayer5,
                                                          &sound->MusicPlayer6};
        for (vantor::Ref<game::MusicLoopPlayer>* player : players)
            *player = AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music"));
        sound->SetMusicVolume(1.0f);
    }
    // The statics are cleared and the log capture ended before the base class takes its rig down,
    // so no singleton still refers to this test's objects when the next test starts.
    void TearDown() override
    {
        loads.reset();
        game::ScreenFader::s_Instance = nullptr;
        game::PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        SceneNavigator::Current = nullptr;
        SceneNavigator::s_NoCarClose = nullptr;
        quiet.reset();
        ServicesTest::TearDown();
    }

    // A navigator made once the screen it starts is shown.
    SceneNavigator* MakeNavigator(SceneId shown)
    {
        // The shown scene is set first because the entry points compare their destination with it.
        // The pending scene and the history are left alone, which lets a test make a second
        // navigator in the middle of a detour.
        SceneNavigator::HasCurrentScene = true;
        SceneNavigator::CurrentScene = shown;
        navigator = SceneNavigator::New();
        // 40 frames of 1/60 s are 0.67 s, just over the default fade of 0.6 s, so the caller
        // starts with a clear screen.
        RunFrames(40); // faded in
        return navigator.Get();
    }
    // Oldest scene first, with the scene shown as the last entry. The previous scene is the entry
    // before it: MainMenu, Register, Dealership gives Register.
    static void SetHistory(std::initializer_list<SceneId> scenes)
    {
        game::GameGlobals::SceneHistory->Clear(game::GameGlobals::SceneHistory.Get(), nullptr);
        for (SceneId scene : scenes)
            game::GameGlobals::SceneHistory->Add(S(NameOf(scene).c_str()));
    }
    static std::vector<std::string> History()
    {
        std::vector<std::string> names;
        auto* history = game::GameGlobals::SceneHistory.Get();
        for (int32_t i = 0; i < history->Count(); ++i)
            names.push_back(Utf8(history->At(i).Get()));
        return names;
    }
    static std::vector<std::string> LoadedNames() { return ScopedLevelLoadRecorder::Names(); }
    // The fade of an entry point over the default time, and a little more.
    void WaitForTheFade() { RunFrames(40); }
    // 1 is a black screen and 0 a clear one.
    static float Opacity() { return game::ScreenFader::GetInstance()->GetOpacity(); }
    // An entry point called as an interface button calls it: the managed method of that name on the
    // navigator.
    void CallByName(const char* method)
    {
        // The callback is an Action and passes no arguments, so the lookup asks for the method
        // with zero parameters.
        const vantor::Method* found = vantor::FindMethod(vantor::ClassOf<SceneNavigator>(), method, 0);
        // A fatal assertion in a helper returns from the helper alone. The calling test runs on
        // and then fails at its own check of the loads.
        ASSERT_NE(found, nullptr) << method;
        vantor::DelegateInvoke<void>(vantor::DelegateNew<vantor::Action>(navigator.Get(), found));
    }
    // An achievement with no data set is enough, because the detour depends on the list having an
    // entry.
    static void AddPendingAchievement()
    {
        game::RewardRevealScreen::PendingAchievements->Add(game::Achievement::New());
    }

    // Optionals, so that SetUp can start the capture and the recorder after the base rig is up and
    // TearDown can end them before it goes.
    std::optional<ScopedLogCapture> quiet;
    std::optional<ScopedLevelLoadRecorder> loads;
    game::SoundManager* sound = nullptr;
    vantor::Ref<SceneNavigator> navigator;
};

TEST_F(NavigationTest, ANewNavigatorIsCurrentAndFadesTheScreenInFromBlack)
{
    EXPECT_EQ(SceneNavigator::DefaultFadeTime, 0.6f);
    EXPECT_FALSE(SceneNavigator::HasCurrentScene);
    EXPECT_FALSE(SceneNavigator::HasPendingScene);
    // With an empty history the previous scene is the main menu instead of an error.
    EXPECT_EQ(SceneNavigator::GetPreviousScene(), SceneId::MainMenu);
    // Made directly and not through MakeNavigator, which would run the fade to its end before the
    // black screen could be seen.
    vantor::Ref<SceneNavigator> made(SceneNavigator::New());
    EXPECT_EQ(SceneNavigator::Current.Get(), made.Get());
    EXPECT_FALSE(made->SaveProfileOnLeave);
    EXPECT_EQ(SceneNavigator::GetFader(), game::ScreenFader::GetInstance());
    EXPECT_EQ(Opacity(), 1.0f);
    // 33 frames are 0.55 s, still inside the 0.6 s fade; the 5 that follow make 0.63 s, past its
    // end. The overlay object is then switched off, not just transparent.
    RunFrames(33);
    EXPECT_GT(Opacity(), 0.0f);
    RunFrames(5);
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_FALSE(game::ScreenFader::GetInstance()->overlay->get_activeInHierarchy());
    // HideFaderNow clears a dark screen at once.
    game::ScreenFader::GetInstance()->SetOpacity(1.0f);
    SceneNavigator::HideFaderNow();
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_FALSE(game::ScreenFader::GetInstance()->overlay->get_activeInHierarchy());
    EXPECT_TRUE(RecordedLoads().empty());
}

TEST_F(NavigationTest, EveryEntryPointIsReachableByNameAndLoadsItsSceneOnceTheScreenIsDark)
{
    // Scene 15 shows a notice instead of loading when no car is selected, so the loop over all
    // scenes needs one.
    game::PlayerAccount::SetSelectedCar(game::GarageCar::New());
    for (int scene = 0; scene < game::kSceneCount; ++scene)
    {
        const SceneId destination = static_cast<SceneId>(scene);
        // An entry point does nothing when its scene is already shown, so the starting scene must
        // differ from the destination: Boot for the others, Credits for Boot itself.
        MakeNavigator(destination == SceneId::Boot ? SceneId::Credits : SceneId::Boot);
        RecordedLoads().clear();
        CallByName(("GoToScene" + std::to_string(scene)).c_str());
        // After 30 frames, 0.5 s, the screen is mostly dark but the load must not have happened.
        // 10 more pass the 0.6 s mark.
        RunFrames(30);
        EXPECT_TRUE(RecordedLoads().empty()) << scene << ": loads only once the screen is dark";
        EXPECT_GT(Opacity(), 0.5f) << scene;
        RunFrames(10);
        // Fatal on purpose: the next line reads the first record, which exists only if a load was
        // made.
        ASSERT_EQ(LoadedNames(), std::vector<std::string>{NameOf(destination)}) << scene;
        const LevelLoad& load = RecordedLoads()[0];
        // The level is asked for by name, with -1 in place of an index, and it replaces the
        // current scene instead of being added to it.
        EXPECT_EQ(load.index, -1);
        EXPECT_FALSE(load.additive);
        EXPECT_FALSE(load.mustCompleteNextFrame);
        EXPECT_TRUE(SceneNavigator::HasCurrentScene);
        EXPECT_EQ(SceneNavigator::CurrentScene, destination) << scene;
    }
}

TEST_F(NavigationTest, AnEntryPointOfTheSceneShownDoesNothingButSceneTwelveReloads)
{
    for (SceneId shown : {SceneId::Register, SceneId::MainMenu, SceneId::CareerSeries, SceneId::Achievements,
                          SceneId::Race, SceneId::ProfileSync})
    {
        MakeNavigator(shown);
        RecordedLoads().clear();
        navigator->GoToScene(shown);
        // Checked before any frame runs: a refused entry point must not even begin to darken the
        // screen.
        EXPECT_EQ(Opacity(), 0.0f) << NameOf(shown);
        WaitForTheFade();
        EXPECT_TRUE(RecordedLoads().empty()) << NameOf(shown);
    }
    // Scene 12 has no such guard, so asking for it while it is shown fades out and loads it again.
    MakeNavigator(SceneId::QuickRace);
    CallByName("GoToScene12");
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::QuickRace}));
}

TEST_F(NavigationTest, GoBackShowsThePreviousSceneAndReachesTheMainMenuThroughItsEntryPoint)
{
    MakeNavigator(SceneId::Dealership);
    SetHistory({SceneId::MainMenu, SceneId::Register, SceneId::Dealership});
    EXPECT_EQ(SceneNavigator::GetPreviousScene(), SceneId::Register);
    // No frame runs between this call and the check of the loads: going back to an ordinary scene
    // loads at once. The last entry is dropped, which leaves Register as both the last entry and
    // the current scene.
    navigator->GoBack();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Register}));
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Register}));
    EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Register);
    // Again: scene 4 through GoToScene4, which fades first; the history stays until the load appends 4.
    RecordedLoads().clear();
    navigator->GoBack();
    EXPECT_TRUE(RecordedLoads().empty());
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Register}));
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::MainMenu}));
    // Going back to scene 4 removes nothing and the load appends as usual, so the main menu stands
    // in the history twice.
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Register, SceneId::MainMenu}));
}

TEST_F(NavigationTest, GoBackWithFadeGoesBackOnceDarkAndSavesTheProfileWhenAsked)
{
    MakeNavigator(SceneId::Dealership);
    SetHistory({SceneId::MainMenu, SceneId::Garage, SceneId::Dealership});
    navigator->SaveProfileOnLeave = true;
    ScopedLogCapture log;
    // Opened just before the call so that it holds only what leaving the scene logs. The save is
    // checked before the first frame, so it has to happen in the call and not at the end of the
    // fade.
    navigator->GoBackWithFade();
    // The save builds the document and logs it (nothing is stored: saving is off).
    EXPECT_NE(log.All().find(texts::kProfileAccountMember), std::string::npos) << log.All();
    EXPECT_TRUE(RecordedLoads().empty());
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Garage}));
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Garage}));
}

TEST_F(NavigationTest, PendingAchievementsDetourThroughSceneTwentyOneAndContinueToTheDestination)
{
    MakeNavigator(SceneId::Garage);
    SetHistory({SceneId::MainMenu, SceneId::Garage});
    AddPendingAchievement();
    ScopedLogCapture log;
    // The entry in the list turns this load into one of scene 21, and the real destination is kept
    // as the pending scene until something continues to it.
    navigator->LoadScene(SceneId::Dealership);
    EXPECT_NE(log.All().find(texts::kAchievementsDetourLog), std::string::npos);
    EXPECT_NE(log.All().find(NameOf(SceneId::Dealership)), std::string::npos);
    EXPECT_TRUE(SceneNavigator::HasPendingScene);
    EXPECT_EQ(SceneNavigator::PendingScene, SceneId::Dealership);
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Achievements}));
    // The detour leaves the scene left as the current one and the history as it was.
    EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Garage);
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Garage}));

    // The screen of scene 21 shows the entry, empties the list and continues.
    RecordedLoads().clear();
    // Stands for the navigator that scene 21 creates when it opens. Garage is passed because the
    // detour left it as the current scene.
    MakeNavigator(SceneId::Garage);
    // The list has to be empty before continuing, since an entry in it is what sends a load to
    // scene 21.
    game::RewardRevealScreen::PendingAchievements->Clear(game::RewardRevealScreen::PendingAchievements.Get(),
                                                         nullptr);
    navigator->ContinueWithFade();
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Dealership}));
    EXPECT_FALSE(SceneNavigator::HasPendingScene);
    EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Dealership);
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Garage, SceneId::Dealership}));
}

TEST_F(NavigationTest, APendingUploadDetoursThroughTheSynchronisationSceneUntilItIsDone)
{
    MakeNavigator(SceneId::Results);
    game::ProfileSync::UploadNeeded = true;
    ScopedLogCapture log;
    navigator->LoadScene(SceneId::MainMenu);
    EXPECT_NE(log.All().find(texts::kUploadDetourLog), std::string::npos);
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::ProfileSync}));
    EXPECT_EQ(SceneNavigator::PendingScene, SceneId::MainMenu);
    EXPECT_TRUE(History().empty());
    // Continuing while the flag is still set detours again; once cleared the destination is reached.
    RecordedLoads().clear();
    // Continuing goes through the same checks as any other load, so the flag sends it back to the
    // synchronisation scene, after a fade. The pending destination survives this second detour.
    navigator->ContinueToPendingScene();
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::ProfileSync}));
    RecordedLoads().clear();
    game::ProfileSync::UploadNeeded = false;
    // With the flag cleared there is no detour and no fade: the load is recorded within the call,
    // and the pending scene is used up.
    navigator->ContinueToPendingScene();
    EXPECT_EQ(LoadedNames(), Names({SceneId::MainMenu}));
    EXPECT_FALSE(SceneNavigator::HasPendingScene);
}

TEST_F(NavigationTest, SceneTwentyOneIsNeverInTheHistoryAndTheRaceStartsAnEmptyOne)
{
    MakeNavigator(SceneId::Garage);
    SetHistory({SceneId::MainMenu, SceneId::Garage});
    // Loaded directly, scene 21 does become the current scene, unlike in the detour, but it still
    // adds nothing to the history.
    navigator->LoadScene(SceneId::Achievements);
    EXPECT_EQ(History(), Names({SceneId::MainMenu, SceneId::Garage}));
    EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Achievements);
    // Loading the race empties the history and does not add the race itself, so GetPreviousScene
    // falls back to the main menu.
    navigator->LoadScene(SceneId::Race);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(SceneNavigator::GetPreviousScene(), SceneId::MainMenu);
    // Back from the race: scene 4 at once, no fade, no music change.
    RecordedLoads().clear();
    // A track has to be playing for the check below to mean anything, as a fade-out would show as
    // state 2.
    sound->PlayMusic(4);
    // With nothing in the history GoBack loads the main menu itself instead of going through
    // GoToScene4, which would fade the screen first.
    navigator->GoBack();
    EXPECT_EQ(LoadedNames(), Names({SceneId::MainMenu}));
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(sound->MusicFadeState, 0);
    EXPECT_EQ(History(), Names({SceneId::MainMenu}));
}

TEST_F(NavigationTest, TheRaceLoadsAfterAFullCollectionOfTheManagedHeap)
{
    MakeNavigator(SceneId::RaceSetup);
    const uint64_t before = vantor::GetCollectionCount();
    navigator->GoToScene(SceneId::Race);
    RunFrames(30);
    EXPECT_TRUE(RecordedLoads().empty());
    WaitForTheFade();
    ASSERT_EQ(LoadedNames(), Names({SceneId::Race}));
    // The recorder notes the collection count at the moment of the load. A higher count than
    // before the call shows that the collection ran ahead of the load and not after it.
    EXPECT_GT(RecordedLoads()[0].collections, before);
}

TEST_F(NavigationTest, SceneFifteenWithoutACarShowsTheNoCarNoticeAndStaysOnScreen)
{
    MakeNavigator(SceneId::TrackSelect);
    // If a car were left selected, scene 15 would simply load and the checks for the notice would
    // fail for the wrong reason.
    ASSERT_EQ(game::PlayerAccount::GetSelectedCar(), nullptr);
    navigator->GoToScene(SceneId::RaceSetup);
    // One second, well past the 0.6 s fade, so a load or a darkened screen would have shown by
    // now.
    RunFrames(60);
    EXPECT_TRUE(RecordedLoads().empty());
    EXPECT_EQ(Opacity(), 0.0f);
    const menustest::VisiblePopup seen = menustest::ProbePopup();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, texts::kNoCarTitle);
    EXPECT_EQ(seen.message, texts::kNoCarText);
    EXPECT_EQ(seen.icon, texts::kPopupIconWarning);
    game::PopupWindow* window = game::PopupManager::GetInstance()->LiveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->primaryRecord->kind, 0);
    EXPECT_EQ(window->primaryCallback.Get(), SceneNavigator::s_NoCarClose.Get());
    // Kept to compare by address: the callback is created once, held in a static and reused for
    // later notices.
    vantor::Action* close = SceneNavigator::s_NoCarClose.Get();
    // The button closes the popup; a second notice reuses the one callback.
    window->OnPrimaryButton();
    RunFrames(90);
    EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
    SceneNavigator::ShowNoCarPopup();
    EXPECT_EQ(SceneNavigator::s_NoCarClose.Get(), close);
    // With a car the scene loads.
    game::PlayerAccount::SetSelectedCar(game::GarageCar::New());
    navigator->GoToScene(SceneId::RaceSetup);
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::RaceSetup}));
}

TEST_F(NavigationTest, TheNoCarNoticeComesBeforeTheGuardOfSceneFifteen)
{
    MakeNavigator(SceneId::RaceSetup);
    // Both conditions hold here, no car selected and scene 15 already shown. The notice appearing
    // proves that the car is checked first; with the guard first, nothing would happen.
    CallByName("GoToScene15");
    RunFrames(60);
    EXPECT_TRUE(menustest::ProbePopup().shown);
    EXPECT_TRUE(RecordedLoads().empty());
    // With a car, the scene shown is not entered again.
    game::PopupManager::GetInstance()->Hide();
    RunFrames(90);
    game::PlayerAccount::SetSelectedCar(game::GarageCar::New());
    CallByName("GoToScene15");
    WaitForTheFade();
    EXPECT_TRUE(RecordedLoads().empty());
    EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
}

// One case of the music rules: the track playing when the entry point is called, and whether the
// call starts fading it out.
struct MusicRow
{
    SceneId destination;
    int32_t trackPlaying;
    bool fadesOut;
};

TEST_F(NavigationTest, TheMusicRulesOfTheMenuCareerAchievementsAndSyncEntryPoints)
{
    // Scene 4 and the synchronisation scene keep track 1, the career keeps track 3, and another
    // track fades out. The achievements scene fades even track 1, while the garage leaves the
    // music alone.
    const MusicRow rows[] = {
        {SceneId::MainMenu, 1, false},   {SceneId::MainMenu, 3, true},     {SceneId::CareerSeries, 3, false},
        {SceneId::CareerSeries, 1, true}, {SceneId::Achievements, 1, true}, {SceneId::ProfileSync, 1, false},
        {SceneId::ProfileSync, 4, true},  {SceneId::Garage, 1, false},
    };
    for (const MusicRow& row : rows)
    {
        // Boot is no row's destination, so the guard for the scene already shown cannot hide a
        // missing fade.
        MakeNavigator(SceneId::Boot);
        sound->PlayMusic(row.trackPlaying);
        // The state must be 0 here, or a 2 left by the row before could pass for a fade started by
        // this row's entry point.
        ASSERT_EQ(sound->MusicFadeState, 0);
        navigator->GoToScene(row.destination);
        EXPECT_EQ(sound->MusicFadeState, row.fadesOut ? 2 : 0)
            << NameOf(row.destination) << " with track " << row.trackPlaying;
        WaitForTheFade();
        // These entry points fade the track but leave it as the current one. Only the race's entry
        // point, tested next, also stops it.
        EXPECT_EQ(sound->CurrentMusicTrack, row.trackPlaying);
    }
}

TEST_F(NavigationTest, TheRaceEntryPointFadesTheMusicOutOverItsSecondsAndStopsIt)
{
    MakeNavigator(SceneId::RaceSetup);
    sound->PlayMusic(1);
    game::MusicLoopPlayer* player = sound->MusicPlayer1.Get();
    // One second replaces the default 0.6 s. After 40 frames, 0.67 s, a default fade would already
    // have loaded the race; 25 more make 65 frames, 1.08 s, past the given time.
    navigator->GoToScene23Over(1.0f);
    EXPECT_EQ(sound->MusicFadeState, 2);
    RunFrames(40);
    EXPECT_TRUE(RecordedLoads().empty()) << "the fade takes the given second";
    EXPECT_TRUE(player->playing);
    RunFrames(25);
    EXPECT_EQ(LoadedNames(), Names({SceneId::Race}));
    // Track 0 means that no music is current.
    EXPECT_EQ(sound->CurrentMusicTrack, 0);
    EXPECT_FALSE(player->playing);
}

TEST_F(NavigationTest, BadHistoriesAndNothingPendingRaiseAndNavigateNowhere)
{
    MakeNavigator(SceneId::Garage);
    // Entries have to match a scene's name exactly: another letter case, an empty text and a
    // scene's number as text are all refused. The bad entry goes second to last, where the
    // previous scene is read.
    for (const char* entry : {"Nowhere", "", "mainmenu", "4"})
    {
        game::GameGlobals::SceneHistory->Clear(game::GameGlobals::SceneHistory.Get(), nullptr);
        game::GameGlobals::SceneHistory->Add(S(entry));
        game::GameGlobals::SceneHistory->Add(S(NameOf(SceneId::Garage).c_str()));
        EXPECT_EQ(Catch([] { SceneNavigator::GetPreviousScene(); }).className, "ArgumentException") << entry;
        EXPECT_EQ(Catch([this] { navigator->GoBack(); }).className, "ArgumentException") << entry;
        // The name is read before anything is removed, so a failed GoBack leaves both entries in
        // place.
        EXPECT_EQ(History().size(), 2u) << entry;
    }
    const scriptingtest::Raised raised = Catch([this] { navigator->ContinueToPendingScene(); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    // Through the fade the failure reaches the fader's callback, which the engine logs.
    ScopedLogCapture log;
    // The same failure as above, but raised when the fade ends. It cannot reach this caller, so
    // the test looks for it in the log.
    navigator->ContinueWithFade();
    WaitForTheFade();
    EXPECT_NE(log.All().find("InvalidOperationException"), std::string::npos) << log.All();
    EXPECT_TRUE(RecordedLoads().empty());
    EXPECT_EQ(SceneNavigator::CurrentScene, SceneId::Garage);
}

TEST_F(NavigationTest, ALongHistoryGoesBackOneStepAndTheSecondEntryPointOfAFrameWins)
{
    MakeNavigator(SceneId::Garage);
    auto* history = game::GameGlobals::SceneHistory.Get();
    // Even steps add Options and odd ones Garage. The last step, 99999, adds Garage, the scene
    // shown, which makes Options the previous one.
    for (int i = 0; i < 100000; ++i)
        history->Add(S(NameOf(i % 2 == 0 ? SceneId::Options : SceneId::Garage).c_str()));
    navigator->GoBack();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Options}));
    EXPECT_EQ(history->Count(), 99999);
    // Two entry points in one frame: two fades, the fader keeps the second one's loader.
    RecordedLoads().clear();
    navigator->GoToScene(SceneId::Options);
    navigator->GoToScene(SceneId::Dealership);
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Dealership}));
    // ReloadCurrentScene loads the current scene's level again; with none, the empty name.
    RecordedLoads().clear();
    // Reloading has no fade, so both calls are recorded at once and in order. The second gives the
    // empty name although CurrentScene still holds Dealership, because HasCurrentScene decides.
    SceneNavigator::ReloadCurrentScene();
    SceneNavigator::HasCurrentScene = false;
    SceneNavigator::ReloadCurrentScene();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{NameOf(SceneId::Dealership), ""}));
}
// The synchronisation scene's behaviour with its navigator, the player's preferences in a file of the
// test's own and the two popup texts the choice formats the summary into.
class ProfileSyncTest : public NavigationTest
{
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        ::PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
        ::PlayerPrefs::DeleteAll();
        // The {0} of the second text receives the whole server summary.
        AddTextResource(texts::kLocalisationAsset,
                        R"([{"key": "msg_downloaded_profile_title", "en": "Profile found"},
                            {"key": "msg_downloaded_profile_text", "en": "On the server: {0}"}])");
        // The scene's behaviour without its start (these tests hand it the replies themselves).
        sync = AddBehaviour<game::ProfileSync>(MakeObject("Sync"));
        // Has to come before MakeNavigator, which runs 40 frames: an enabled behaviour would start
        // during them.
        sync->set_enabled(false);
        sync->Navigator = MakeNavigator(SceneId::ProfileSync);
        // The local play time that the server profiles are measured against: 100 s against 7300 s
        // is a conflict, 100 against 100 is not.
        game::PlayerAccount::SetPlayTime(100.0f);
        RecordedLoads().clear();
    }
    // The preferences are deleted while the path still points at the test's own file. With the two
    // calls swapped, the deletion would hit the default store.
    void TearDown() override
    {
        ::PlayerPrefs::DeleteAll();
        ::PlayerPrefs::SetStorePath("");
        game::PlayerProfile::loaded = false;
        NavigationTest::TearDown();
    }
    // A server profile document's text: the account's day number, play time and currencies and `cars`
    // cars in the garage.
    static std::string ServerProfile(const std::string& playTime, const std::string& day = "46095", int cars = 3)
    {
        // The cars are empty objects, as only their number matters: 3 gives {},{},{} inside the
        // array. All the account's numbers are written as JSON strings.
        std::string list;
        for (int i = 0; i < cars; ++i)
            list += i == 0 ? "{}" : ",{}";
        return R"({"account":{"lastSaveDay":")" + day + R"(","playTime":")" + playTime +
               R"(","softCurrency":"12345","hardCurrency":"7"},"garage":{"cars":[)" + list + "]}}";
    }
    // The download's reply handed over, then the fade: the scene loaded after it, if any.
    std::vector<std::string> Downloaded(const std::string& text)
    {
        sync->OnProfileDownloaded(S(text.c_str()));
        WaitForTheFade();
        // Holds every load since the list was last cleared, so a test that calls this in a loop
        // clears the list first.
        return LoadedNames();
    }
    static std::string StoredProfile()
    {
        return Utf8(kavraengine::PlayerPrefs::GetString(S(texts::kProfileKey), S("")));
    }

    TemporaryFolder folder;
    game::ProfileSync* sync = nullptr;
};

TEST_F(ProfileSyncTest, EqualPlayTimeIsNoConflictAndGoesOnToTheTitleScene)
{
    // The server must have strictly more play time to raise a conflict, so 100.0 against 100 goes
    // straight on.
    EXPECT_EQ(Downloaded(ServerProfile("100.0")), Names({SceneId::Title}));
    EXPECT_FALSE(game::ProfileSync::ConflictPending);
    EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
}

TEST_F(ProfileSyncTest, MorePlayTimeOnTheServerSummarisesItAndOffersTheChoice)
{
    ScopedLogCapture log;
    sync->OnProfileDownloaded(S(ServerProfile("7300").c_str()));
    EXPECT_TRUE(game::ProfileSync::ConflictPending);
    // 7300 s are 2 h, 1 min and 40 s. Day 46095, counted from 30 December 1899, is 14 March 2026.
    // The summary keeps [br] between its parts, and the popup shows each as a line break.
    EXPECT_EQ(Utf8(game::ProfileSync::ServerSummary.Get()),
              "Saved: 3/14/2026[br]Play time: 02:01:40[br]Credits: 12,345 CR   Gold: 7[br]Cars: 3");
    EXPECT_NE(log.All().find(std::string(texts::kSyncServerTimeLog) + "7300"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find(std::string(texts::kSyncLocalTimeLog) + "100"), std::string::npos);
    EXPECT_NE(log.All().find(texts::kSyncConflictLog), std::string::npos);
    RunFrames(60);
    const menustest::VisiblePopup seen = menustest::ProbePopup();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Profile found");
    EXPECT_EQ(seen.message,
              "On the server: Saved: 3/14/2026\nPlay time: 02:01:40\nCredits: 12,345 CR   Gold: 7\nCars: 3");
    game::PopupWindow* window = game::PopupManager::GetInstance()->LiveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->primaryRecord->kind, 2);
    EXPECT_EQ(window->secondaryRecord->kind, 1);
    EXPECT_TRUE(RecordedLoads().empty()) << "the scene waits for the answer";
}

TEST_F(ProfileSyncTest, AdoptingReplacesTheStoredProfileAndKeepingLeavesTheConflictPending)
{
    for (const bool adopt : {true, false})
    {
        RecordedLoads().clear();
        kavraengine::PlayerPrefs::SetString(S(texts::kProfileKey), S(R"({"account":{"playTime":"100"}})"));
        // Set again in each pass to values that adopting would change, so the pass that keeps the
        // local profile can prove that none of them moved.
        game::GameGlobals::ProfileExists = false;
        game::PlayerProfile::loaded = true;
        game::PlayerAccount::SetSoftCurrency(999);
        const std::string server = ServerProfile("7300");
        sync->OnProfileDownloaded(S(server.c_str()));
        RunFrames(60);
        game::PopupWindow* window = game::PopupManager::GetInstance()->LiveWindow();
        ASSERT_NE(window, nullptr);
        if (adopt)
            window->OnPrimaryButton();
        else
            window->OnSecondaryButton();
        WaitForTheFade();
        EXPECT_EQ(LoadedNames(), Names({SceneId::Title})) << adopt;
        if (adopt)
        {
            EXPECT_FALSE(game::ProfileSync::ConflictPending);
            // The parsed document is stored in its compact form, so the expected text goes through
            // the same parse and print instead of being compared with the raw reply.
            EXPECT_EQ(StoredProfile(), Utf8(vantor::Ref<game::JsonNode>(game::JsonNode::Parse(S(server.c_str())))
                                                ->ToCompactString()));
            EXPECT_TRUE(game::GameGlobals::ProfileExists);
            EXPECT_FALSE(game::PlayerProfile::loaded) << "the next load reads the adopted profile";
            EXPECT_EQ(game::PlayerAccount::GetSoftCurrency(), 0) << "the account was reset";
        }
        else
        {
            EXPECT_TRUE(game::ProfileSync::ConflictPending);
            EXPECT_EQ(StoredProfile(), R"({"account":{"playTime":"100"}})");
            EXPECT_FALSE(game::GameGlobals::ProfileExists);
            EXPECT_TRUE(game::PlayerProfile::loaded);
            EXPECT_EQ(game::PlayerAccount::GetSoftCurrency(), 999);
        }
        RunFrames(60); // the popup gone
        // The answer led away to the title scene, so the next pass needs a navigator that shows
        // the synchronisation scene again, and the behaviour has to be handed the new one.
        MakeNavigator(SceneId::ProfileSync);
        sync->Navigator = navigator;
    }
}

TEST_F(ProfileSyncTest, ServerProfilesThatAreNeverNewerGoOnWithoutAConflict)
{
    const std::string withoutPlayTime = R"({"account":{"lastSaveDay":"46095"},"garage":{"cars":[]}})";
    // None of these gives a play time above the local 100: NaN compares false with any number, -5
    // is lower, and the rest hold no usable number or no account at all. Odd but readable
    // documents are therefore not treated as failed downloads.
    for (const std::string& text :
         {ServerProfile("NaN"), ServerProfile("-5"), ServerProfile("abc"), withoutPlayTime, std::string("[1, 2]"),
          std::string("\"text\""), std::string("5")})
    {
        RecordedLoads().clear();
        EXPECT_EQ(Downloaded(text), Names({SceneId::Title})) << text;
        EXPECT_FALSE(game::ProfileSync::ConflictPending) << text;
        MakeNavigator(SceneId::ProfileSync);
        sync->Navigator = navigator;
    }
}

TEST_F(ProfileSyncTest, AReplyThatCannotBeReadOrComparedIsAFailedDownload)
{
    // A day number beyond the calendar raises while the summary is built; a text the reader refuses
    // raises while it is parsed. Either way: logged, the title scene, the conflict state as before.
    for (const std::string& text : {ServerProfile("7300", "2147483647"), std::string("}"), std::string("")})
    {
        RecordedLoads().clear();
        // A marker that must survive: with the day number out of range the summary fails halfway,
        // and no part of it may replace the old one.
        game::ProfileSync::ServerSummary = S("before");
        ScopedLogCapture log;
        EXPECT_EQ(Downloaded(text), Names({SceneId::Title})) << text;
        EXPECT_NE(log.All().find(texts::kSyncDownloadFailedLog), std::string::npos) << text << log.All();
        EXPECT_FALSE(game::ProfileSync::ConflictPending) << text;
        EXPECT_EQ(Utf8(game::ProfileSync::ServerSummary.Get()), "before") << text;
        MakeNavigator(SceneId::ProfileSync);
        sync->Navigator = navigator;
    }
    // A download that failed on its way: logged with its text, the title scene.
    RecordedLoads().clear();
    ScopedLogCapture log;
    sync->OnDownloadFailed(S("time-out"));
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Title}));
    EXPECT_NE(log.All().find(std::string(texts::kSyncDownloadFailedLog) + "time-out"), std::string::npos);
}

TEST_F(ProfileSyncTest, AMillionCarsAreCountedWhereTheyStand)
{
    sync->OnProfileDownloaded(S(ServerProfile("7300", "46095", 1000000).c_str()));
    const std::string summary = Utf8(game::ProfileSync::ServerSummary.Get());
    // The cars are the last part of the summary, so the text after the final [br], four characters
    // long, is the count. It has no thousands separators, unlike the credits.
    EXPECT_EQ(summary.substr(summary.rfind("[br]") + 4), "Cars: 1000000");
}

TEST_F(ProfileSyncTest, AFinishedUploadClearsTheConflictAndContinuesToThePendingScene)
{
    // Sets by hand what a detour for a pending upload would have left behind, so that the finished
    // upload has a destination to continue to.
    SceneNavigator::HasPendingScene = true;
    SceneNavigator::PendingScene = SceneId::Results;
    game::ProfileSync::ConflictPending = true;
    sync->OnUploadDone();
    EXPECT_FALSE(game::ProfileSync::ConflictPending);
    WaitForTheFade();
    EXPECT_EQ(LoadedNames(), Names({SceneId::Results}));
}
} // namespace
} // namespace servicestest
