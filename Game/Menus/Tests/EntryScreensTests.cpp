// The first-start language screen on objects built in code with its selector and button prefabs in the
// resources: a first start opens on the first entry and applies language 0, the sixth entry is language 6,
// a current language opens on its own position (one not offered on the first), the caption follows the
// language at once, continue and a returning player go to the account scene.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Screens/EntryScreens.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace entryscreenstest
{
namespace
{
namespace ke = kavraengine;
using game::GameGlobals;
using servicestest::ScopedLevelLoadRecorder;
using servicestest::Utf8;

// Sets up a first start: no profile, language 0, scene 1 shown, and the overlay, selector and
// button prefabs in the resources. A test that needs another state changes the globals or
// resources first and then calls StartScreen, whose frame runs the screen's start. After that it
// looks up the live selector with Selector and waits for a scene change with SceneLoaded.
class LanguageScreenTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // Both globals outlive a test, so their values are kept here before they are overwritten
        // and put back in TearDown.
        savedLanguage = GameGlobals::LanguageIndex;
        savedProfileExists = GameGlobals::ProfileExists;
        GameGlobals::ProfileExists = false;
        GameGlobals::LanguageIndex = 0;
        // The initializer runs before the navigator's fields are set below; run after them, it
        // could overwrite the shown scene.
        servicestest::RunClassInitializerAgain(vantor::ClassOf<game::SceneNavigator>());
        // Shown: scene 1, the language scene.
        game::SceneNavigator::HasCurrentScene = true;
        game::SceneNavigator::CurrentScene = static_cast<game::SceneId>(1);
        game::ScreenFader::s_Instance = nullptr;
        MakeObject(game::texts::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
        // The continue caption in language 0 and language 6.
        game::Localisation::LoadText(vantor::StringNew(
            (std::string("[{\"key\":\"") + game::texts::kLanguageContinueKey +
             "\",\"en\":\"Continue\",\"" + game::texts::kLocalisationLanguageMembers[6] + "\":\"Weiter6\"}]")
                .c_str()));
        AddSelectorPrefab();
        AddButtonPrefab();
        // Recording starts last, so the list of loads is empty when a test body begins.
        loads.emplace();
    }
    void TearDown() override
    {
        // The recorder ends before the globals are restored and the base class takes its rig down.
        loads.reset();
        GameGlobals::LanguageIndex = savedLanguage;
        GameGlobals::ProfileExists = savedProfileExists;
        // These statics would otherwise carry pointers to this test's objects into the next test.
        game::SceneNavigator::Current = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        ClearLocalisation();
        MenuWidgetTest::TearDown();
    }
    // The game's own option row and menu button prefabs at the screen's paths.
    void AddSelectorPrefab()
    {
        vantor::Ref<ke::GameObject> row(game::BuildOptionRowPrefab(Hooks()));
        // Remembered so that Selector can tell the prefab's own selector from the one the screen
        // makes.
        prefabSelector = row->GetComponentInSelfOrChildren<game::OptionSelector>();
        AddResource(game::texts::kLanguageSelectorPrefab, *static_cast<::GameObject*>(row->cachedPtr));
    }
    void AddButtonPrefab()
    {
        vantor::Ref<ke::GameObject> button(game::BuildMenuButtonPrefab(Hooks()));
        AddResource(game::texts::kLanguageContinuePrefab, *static_cast<::GameObject*>(button->cachedPtr));
    }
    static game::PrefabHooks Hooks()
    {
        // The prefab builders make their objects through the rig's MakeObject, so a prefab is an
        // ordinary object of the test scene. The second hook goes back from the managed object to
        // the native one through cachedPtr, because the rig adds behaviours to native objects.
        game::PrefabHooks hooks;
        hooks.makeObject = [](const char* name)
        { return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&MakeObject(name))); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        return hooks;
    }
    // The screen, started in the next frame.
    game::LanguageScreen* StartScreen()
    {
        game::LanguageScreen* screen = AddBehaviour<game::LanguageScreen>(MakeObject("LanguageScene"));
        RunFrame();
        return screen;
    }
    // The selector the screen made (the prefab's own is a scene object of the rig too).
    game::OptionSelector* Selector() const
    {
        // The search covers the whole scene and returns the first selector that isn't the
        // prefab's, or null if the screen made none. With several screens started in one test, the
        // earlier selectors have to be destroyed first, or an old one may be returned.
        vantor::Ref<vantor::ManagedArray> all(ke::Object::FindObjectsOfType(ke::TypeOf<game::OptionSelector>()));
        for (uint32_t i = 0; i < vantor::ArrayGetLength(all.Get()); ++i)
        {
            auto* found = vantor::Cast<game::OptionSelector>(
                static_cast<vantor::ArrayOf<vantor::Ref<ke::Object>>*>(all.Get())->Elements()[i].Get());
            if (found != prefabSelector)
                return found;
        }
        return nullptr;
    }
    std::vector<std::string> SceneLoaded()
    {
        // Waits at most 300 frames, 5 s at 1/60 s. If nothing loads by then the list is empty, and
        // the caller's comparison fails instead of hanging.
        FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 300);
        return ScopedLevelLoadRecorder::Names();
    }

    game::OptionSelector* prefabSelector = nullptr;
    int32_t savedLanguage = 0;
    bool savedProfileExists = true;
    // Optional so that SetUp and TearDown decide when recording begins and ends, not the fixture's
    // construction.
    std::optional<ScopedLevelLoadRecorder> loads;
};

const std::string kAccountSceneName = game::texts::kSceneNames[2];

TEST_F(LanguageScreenTest, AFirstStartOpensOnTheFirstEntryAndContinueGoesToTheAccountScene)
{
    game::LanguageScreen* screen = StartScreen();
    game::OptionSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->width, 240);
    EXPECT_EQ(selector->GetIndex(), 0);
    // Seven entries cover languages 0 to 7 with 5 left out.
    EXPECT_EQ(selector->texts->Count(), 7);
    EXPECT_EQ(Utf8(selector->titleLabel->GetText()), game::texts::kLanguageSelectorTitle);
    EXPECT_EQ(GameGlobals::LanguageIndex, 0);
    ASSERT_NE(screen->continueButton.Get(), nullptr);
    // The loaded text is "Continue"; the button shows its caption in capitals.
    EXPECT_EQ(Utf8(screen->continueButton->label->GetText()), "CONTINUE");
    const ke::Vector3 at = vantor::Ref<ke::Transform>(screen->continueButton->GetTransform())->get_localPosition();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, -100.0f);
    EXPECT_EQ(at.z, 0.0f);
    screen->continueButton->OnPressed();
    EXPECT_TRUE(ScopedLevelLoadRecorder::Loads().empty()) << "the press alone does nothing";
    // The release starts the way on, and SceneLoaded then runs the frames the change of scene
    // needs.
    screen->continueButton->OnReleased();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{kAccountSceneName});
}

TEST_F(LanguageScreenTest, TheSelectorOpensOnTheCurrentLanguagesPosition)
{
    struct Case
    {
        // The global before the start, the selector's index after it, and the global after it. For
        // example, 6 opens at index 5 and stays language 6, while 5 opens at index 0 and the
        // global becomes 0.
        int32_t current;
        int32_t position;
        int32_t applied;
    };
    // Language 5 is not offered: the first entry, language 0. Languages 6 and 7 sit at positions 5 and 6.
    const Case cases[] = {{0, 0, 0}, {4, 4, 4}, {5, 0, 0}, {6, 5, 6}, {7, 6, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        GameGlobals::LanguageIndex = c.current;
        StartScreen();
        game::OptionSelector* selector = Selector();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetIndex(), c.position);
        EXPECT_EQ(GameGlobals::LanguageIndex, c.applied);
        // The next round's Selector call must not find this round's selector, so it is destroyed
        // at once.
        ke::Object::DestroyImmediate(selector->GetGameObject());
        RunFrame();
    }
}

TEST_F(LanguageScreenTest, TheSixthEntryIsLanguageSixAndTheCaptionFollowsAtOnce)
{
    game::LanguageScreen* screen = StartScreen();
    game::OptionSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    // Five steps from position 0 reach position 5, which is language 6 because 5 is skipped. No
    // frame runs before the checks, so the language and the caption have to change within the call
    // to Next.
    for (int i = 0; i < 5; ++i)
        selector->Next();
    EXPECT_EQ(selector->GetIndex(), 5);
    EXPECT_EQ(GameGlobals::LanguageIndex, 6);
    EXPECT_EQ(Utf8(screen->continueButton->label->GetText()), "WEITER6");
    // The argument is a position in the list, not a language. Valid positions are 0 to 6, so the 7
    // below is one past the end even though a language 7 exists.
    screen->OnLanguageChanged(0);
    EXPECT_EQ(GameGlobals::LanguageIndex, 0);
    EXPECT_EQ(Utf8(screen->continueButton->label->GetText()), "CONTINUE");
    // A position outside the list changes nothing.
    screen->OnLanguageChanged(7);
    screen->OnLanguageChanged(-1);
    EXPECT_EQ(GameGlobals::LanguageIndex, 0);
}

TEST_F(LanguageScreenTest, AReturningPlayerPassesStraightOnToTheAccountScene)
{
    GameGlobals::ProfileExists = true;
    // Any language other than 0 would do: a start that applied the first entry would show up as a
    // change to 0.
    GameGlobals::LanguageIndex = 3;
    StartScreen();
    EXPECT_EQ(Selector(), nullptr);
    EXPECT_EQ(GameGlobals::LanguageIndex, 3);
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{kAccountSceneName});
}

TEST_F(LanguageScreenTest, ASelectorPrefabWithoutItsSelectorLeavesTheLanguageAsItIs)
{
    // This also drops the overlay and the button prefab from SetUp, so both are added again; only
    // the selector's path gets an object without a selector.
    ResetResources();
    ::GameObject& overlay = MakeObject("Overlay2");
    AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
    AddBehaviour<game::UiFader>(overlay);
    AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
    AddResource(game::texts::kLanguageSelectorPrefab, MakeObject("EmptyRow"));
    prefabSelector = nullptr;
    AddButtonPrefab();
    // Not 0, so that falling back to the first entry would be noticed.
    GameGlobals::LanguageIndex = 4;
    game::LanguageScreen* screen = StartScreen();
    EXPECT_EQ(GameGlobals::LanguageIndex, 4);
    EXPECT_NE(screen->continueButton.Get(), nullptr) << "the way on stays";
}
} // namespace
} // namespace entryscreenstest
