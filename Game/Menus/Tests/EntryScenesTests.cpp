// The splash, the title's text panel, the control scheme picker and the scene link screen on the scenes
// their builders make, frames on the virtual clock at 1/60 s.
//
// Splash: a click at 0.9 s of frame time is ignored, the first after 1.0 s goes on to scene 1 once; with
// no click the delayed call goes on at 6.0 s; a missing version asset skips the profile load, saving and
// the delayed call; an unreadable one shows no version and starts on; the video kit's event is logged
// while the splash lives. Text panel: the separators of one- and three-element lists, the heading, missing
// and odd members, the collider 0.02 s after the start. Picker: the selected scheme's preview centred on
// the first frame without a glide, a recentring on the third preview sets scheme 2 at once, taps while
// gliding or dragging are ignored, no dots and no callbacks. Scene link: a quick tap ends in scene 7, a
// press held past the fade in scene 4.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Game/Menus/Screens/EntryTextAssets.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/AdClient/AdClient.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/VideoShare/VideoShareEvents.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace entryscenestest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::GameGlobals;
using servicestest::ScopedLevelLoadRecorder;
using servicestest::Utf8;
using vantor::Ref;

// The input manager's key of the primary mouse button.
constexpr int kPrimaryMouseKey = 323;

::GameObject& NativeOf(ke::GameObject* object)
{
    return *static_cast<::GameObject*>(object->cachedPtr);
}

class EntryScenesTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        servicestest::RunClassInitializerAgain(vantor::ClassOf<game::SceneNavigator>());
        game::SceneNavigator::HasCurrentScene = true;
        game::SceneNavigator::CurrentScene = game::SceneId::Boot;
        game::ScreenFader::s_Instance = nullptr;
        MakeObject(t::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(t::kScreenFaderOverlayPrefab, overlay);
        savedScheme = GameGlobals::ControlScheme;
        loads.emplace();
    }
    void TearDown() override
    {
        Mouse(false);
        loads.reset();
        GameGlobals::ControlScheme = savedScheme;
        GameGlobals::SavingEnabled = false;
        game::SceneNavigator::Current = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    void Mouse(bool held)
    {
        Input().SetMousePosition(10.0f, 10.0f);
        Input().SetKeyState(kPrimaryMouseKey, held);
    }
    static game::PrefabHooks Hooks()
    {
        game::PrefabHooks hooks;
        hooks.makeObject = [](const char* name)
        { return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&MakeObject(name))); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(NativeOf(object), klass); };
        return hooks;
    }
    static std::vector<std::string> Loaded() { return ScopedLevelLoadRecorder::Names(); }

    int32_t savedScheme = 0;
    std::optional<ScopedLevelLoadRecorder> loads;
};

// The splash.

class SplashTest : public EntryScenesTest
{
protected:
    // The scene with the version asset holding `version` (none: no asset), started in the next frame.
    game::SplashScreen* Start(std::optional<std::string> version = game::entryassets::VersionAssetText())
    {
        if (version)
            AddTextResource(t::kSplashVersionAsset, version->c_str());
        game::SplashScreen* screen = game::BuildSplashScene(Hooks());
        screen->versionLabel->SetText(vantor::StringNew("prefab"));
        RunFrame();
        return screen;
    }
    // A click: pressed in this frame, released in the next.
    void Click()
    {
        Mouse(true);
        RunFrame();
        Mouse(false);
        RunFrame();
    }
};

TEST_F(SplashTest, AClickAtNineTenthsOfASecondIsIgnoredAndTheFirstAfterOneSecondGoesOnOnce)
{
    game::SplashScreen* screen = Start();
    EXPECT_EQ(Utf8(screen->versionLabel->GetText()), "1.0.8");
    EXPECT_TRUE(game::PlayerProfile::loaded);
    EXPECT_TRUE(GameGlobals::SavingEnabled);
    // The start's frame counted 1/60 s; the click is pressed in frame 54 (0.9 s).
    RunFrames(52);
    EXPECT_NEAR(screen->elapsed, 53.0f / 60.0f, 1e-4f);
    Click();
    EXPECT_FALSE(screen->continued);
    RunFrames(5); // the next press comes at 61/60 s
    Click();
    EXPECT_TRUE(screen->continued);
    FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 60);
    EXPECT_EQ(Loaded(), std::vector<std::string>{t::kSceneNames[1]});
    // Later clicks, and the delayed call at 6 s, find scene 1 shown.
    Click();
    RunFrames(6 * 60);
    EXPECT_EQ(Loaded(), std::vector<std::string>{t::kSceneNames[1]});
}

TEST_F(SplashTest, WithoutAClickTheDelayedCallGoesOnAtSixSeconds)
{
    game::SplashScreen* screen = Start();
    // 6 s, then the navigator's 0.6 s fade.
    const int frames = FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 500);
    EXPECT_GE(frames, 6 * 60 + 30);
    EXPECT_LE(frames, 6 * 60 + 40);
    EXPECT_EQ(Loaded(), std::vector<std::string>{t::kSceneNames[1]});
    EXPECT_FALSE(screen->continued);
}

TEST_F(SplashTest, AMissingVersionAssetSkipsTheLoadSavingAndTheDelayedCall)
{
    game::SplashScreen* screen = Start(std::nullopt);
    EXPECT_EQ(Utf8(screen->versionLabel->GetText()), "prefab");
    EXPECT_FALSE(game::PlayerProfile::loaded);
    EXPECT_FALSE(GameGlobals::SavingEnabled);
    RunFrames(8 * 60);
    EXPECT_TRUE(Loaded().empty()) << "no delayed call";
    Click();
    FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 60);
    EXPECT_EQ(Loaded(), std::vector<std::string>{t::kSceneNames[1]}) << "a touch still goes on";
}

TEST_F(SplashTest, AnUnreadableVersionAssetShowsNoVersionAndStartsOn)
{
    for (const char* version : {"not json", "[\"1.0\"]", "{\"version\": {\"major\": 1}}", "{}", ""})
    {
        SCOPED_TRACE(version);
        FreshProfile();
        ResetResources();
        AddResource(t::kScreenFaderOverlayPrefab, MakeObject("Overlay2"));
        game::SplashScreen* screen = Start(std::string(version));
        EXPECT_EQ(Utf8(screen->versionLabel->GetText()), "");
        EXPECT_TRUE(game::PlayerProfile::loaded);
        EXPECT_TRUE(GameGlobals::SavingEnabled);
        ke::Object::DestroyImmediate(screen->GetGameObject());
    }
}

TEST_F(SplashTest, TheVideoKitsEventIsLoggedWhileTheSplashLives)
{
    const int before = videoshare::GetAvailabilityHandlerCount();
    game::SplashScreen* screen = Start();
    EXPECT_EQ(videoshare::GetAvailabilityHandlerCount(), before + 1);
    {
        ScopedLogCapture log;
        videoshare::RaiseAvailabilityChanged(true);
        videoshare::RaiseAvailabilityChanged(false);
        const std::string mark = t::kSplashVideoEventMark;
        const std::vector<std::string> lines = log.Texts();
        ASSERT_EQ(lines.size(), 2u) << log.All();
        EXPECT_EQ(lines[0].rfind(mark + "True" + mark + "\n", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind(mark + "False" + mark + "\n", 0), 0u) << lines[1];
    }
    ke::Object::DestroyImmediate(screen->GetGameObject());
    EXPECT_EQ(videoshare::GetAvailabilityHandlerCount(), before);
}

// The title's text panel.

class TextPanelTest : public EntryScenesTest
{
protected:
    game::TextListPanel* Panel(const char* text)
    {
        if (text != nullptr)
            AddTextResource(t::kTextPanelAsset, text);
        Ref<game::TitleScreen> screen(game::BuildTitleScene(Hooks()));
        panel = screen->textPanel.Get();
        for (uikit::UILabel* label : {panel->labelA.Get(), panel->labelB.Get(), panel->labelC.Get(),
                                      panel->labelD.Get(), panel->labelE.Get()})
            label->SetText(vantor::StringNew("|"));
        RunFrame();
        return panel;
    }
    struct Labels
    {
        std::string a, b, c, d, e;
        bool operator==(const Labels&) const = default;
    };
    Labels Texts() const
    {
        return {Utf8(panel->labelA->GetText()), Utf8(panel->labelB->GetText()),
                Utf8(panel->labelC->GetText()), Utf8(panel->labelD->GetText()),
                Utf8(panel->labelE->GetText())};
    }
    game::TextListPanel* panel = nullptr;
};

TEST_F(TextPanelTest, ListsAreAppendedWithTheirSeparators)
{
    const std::string h = t::kTextPanelHeading, s1 = t::kTextPanelSeparator1, s2 = t::kTextPanelSeparator2,
                      s3 = t::kTextPanelSeparator3;
    struct Case
    {
        const char* name;
        const char* text;
        Labels labels;
    };
    const Case cases[] = {
        {"one element each",
         R"({"credits": [{"role": "R1", "name": "N1"}], "thanks": ["T1"], "licences": ["L1"], "notes": ["E1"]})",
         {"|R1", "|N1", "|T1", h + "L1", "|E1" + s3}},
        {"three elements each",
         R"({"credits": [{"role": "R1", "name": "N1"}, {"role": "R2", "name": "N2"}, {"role": "R3", "name": "N3"}],
             "thanks": ["T1", "T2", "T3"], "licences": ["L1", "L2", "L3"], "notes": ["E1", "E2", "E3"]})",
         {"|R1" + s1 + "R2" + s1 + "R3", "|N1" + s1 + "N2" + s1 + "N3", "|T1" + s2 + "T2" + s2 + "T3",
          h + "L1" + s2 + "L2" + s2 + "L3", "|E1" + s3 + "E2" + s3 + "E3" + s3}},
        {"missing members add nothing; the heading still replaces label D",
         R"({"thanks": []})",
         {"|", "|", "|", h, "|"}},
        {"a missing field adds an empty text",
         R"({"credits": [{"role": "R1"}, {"name": "N2"}]})",
         {"|R1" + s1, "|" + s1 + "N2", "|", h, "|"}},
        {"odd members: a list that is an object, texts in list 1, an object in list 2",
         R"({"credits": ["plain", 7], "thanks": [{"a": 1}, "T2"], "licences": {"x": "L1", "y": "L2"},
             "notes": "E"})",
         {"|" + s1, "|" + s1, "|" + s2 + "T2", h + "L1" + s2 + "L2", "|"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetResources();
        AddResource(t::kScreenFaderOverlayPrefab, MakeObject("Overlay2"));
        Panel(c.text);
        const Labels seen = Texts();
        EXPECT_EQ(seen.a, c.labels.a);
        EXPECT_EQ(seen.b, c.labels.b);
        EXPECT_EQ(seen.c, c.labels.c);
        EXPECT_EQ(seen.d, c.labels.d);
        EXPECT_EQ(seen.e, c.labels.e);
        ke::Object::DestroyImmediate(
            Ref<ke::Transform>(panel->GetTransform())->get_parent()->GetGameObject());
    }
}

TEST_F(TextPanelTest, AMissingOrUnreadableAssetKeepsThePrefabTexts)
{
    for (const char* text : {static_cast<const char*>(nullptr), "", "no json", "[1, 2]", "{\"credits\": [1,"})
    {
        SCOPED_TRACE(text != nullptr ? text : "(no asset)");
        ResetResources();
        AddResource(t::kScreenFaderOverlayPrefab, MakeObject("Overlay2"));
        Panel(text);
        const bool partial = text != nullptr && std::string(text).find("credits") != std::string::npos;
        if (partial)
            continue; // an open document is read as far as it goes (the reader's rule)
        EXPECT_TRUE((Texts() == Labels{"|", "|", "|", "|", "|"}));
        RunFrames(5);
        EXPECT_EQ(Ref<ke::GameObject>(panel->scrollView->GetGameObject())->GetComponent<ke::BoxCollider>(),
                  nullptr);
        ke::Object::DestroyImmediate(
            Ref<ke::Transform>(panel->GetTransform())->get_parent()->GetGameObject());
    }
}

TEST_F(TextPanelTest, TheScrollViewTakesTouchesTwoHundredthsOfASecondAfterTheStart)
{
    Panel(game::entryassets::TextPanelAssetText().c_str());
    Ref<ke::GameObject> view(panel->scrollView->GetGameObject());
    EXPECT_EQ(view->GetComponent<ke::BoxCollider>(), nullptr);
    EXPECT_EQ(view->GetComponent<uikit::UIDragScrollView>(), nullptr);
    RunFrames(2); // 0.033 s
    Ref<ke::BoxCollider> collider(view->GetComponent<ke::BoxCollider>());
    ASSERT_NE(collider.Get(), nullptr);
    EXPECT_GT(collider->get_size().x, 0.0f);
    EXPECT_NE(view->GetComponent<uikit::UIDragScrollView>(), nullptr);
    // Show and hide play the panel's tween.
    game::TitleScreen* screen = Ref<ke::Transform>(panel->GetTransform())
                                    ->get_parent()
                                    ->GetGameObject()
                                    ->GetComponent<game::TitleScreen>();
    screen->ShowTextPanel();
    RunFrames(40);
    EXPECT_NEAR(Ref<ke::Transform>(panel->GetTransform())->get_localPosition().y, 0.0f, 0.01f);
    panel->Hide();
    RunFrames(40);
    EXPECT_NEAR(Ref<ke::Transform>(panel->GetTransform())->get_localPosition().y, -1200.0f, 0.01f);
}

// The control scheme picker and the scene link screen.

class PickerTest : public EntryScenesTest
{
protected:
    void SetUp() override
    {
        EntryScenesTest::SetUp();
        for (int scheme = 0; scheme < 3; ++scheme)
            AddResource(t::kSchemePreviewPrefabs[scheme],
                        NativeOf(game::BuildSchemePreviewPrefab(game::CodePrefabHooks(), scheme)));
        AddResource(t::kSchemeSelectPrefab, NativeOf(game::BuildMenuButtonPrefab(game::CodePrefabHooks())));
        AddResource(t::kPageDotPrefab, NativeOf(game::BuildPageDotPrefab(game::CodePrefabHooks())));
        counter = servicestest::NewCounter();
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        game::Localisation::LoadText(vantor::StringNew(
            (std::string("[{\"key\":\"") + t::kSchemeSelectKey + "\",\"en\":\"Select\"}]").c_str()));
    }
    void TearDown() override
    {
        game::SoundManager::Instance = nullptr;
        ClearLocalisation();
        EntryScenesTest::TearDown();
    }
    // The picker of scene 6 with the control scheme; built after its start's frame and the next one.
    game::ControlSchemePicker* Picker(int32_t scheme, bool dots = true, bool callbacks = true)
    {
        GameGlobals::ControlScheme = scheme;
        screen = game::BuildSceneLinkScene(Hooks());
        picker = Ref<ke::GameObject>(screen->GetGameObject())
                     ->GetComponentInSelfOrChildren<game::ControlSchemePicker>();
        if (!dots)
        {
            ke::Object::DestroyImmediate(picker->dotIndicator->GetGameObject());
            picker->dotIndicator = nullptr;
        }
        if (callbacks)
        {
            picker->onItemTap = servicestest::CountingAction(counter.Get());
            picker->onSelect = servicestest::CountingAction(counter.Get());
        }
        return picker.Get();
    }
    // The view's position along x (the scroll view moves the panel's transform).
    float ViewX() const
    {
        return Ref<ke::Transform>(picker->scrollView->GetTransform())->get_localPosition().x;
    }
    game::ControlSchemeItem* Item(int index) const
    {
        return Ref<ke::Transform>(picker->grid->GetChild(index))
            ->GetGameObject()
            ->GetComponent<game::ControlSchemeItem>();
    }

    Ref<game::SceneLinkScreen> screen;
    Ref<game::ControlSchemePicker> picker;
    Ref<servicestest::CallCounter> counter;
};

TEST_F(PickerTest, TheSelectedSchemesPreviewIsCentredOnTheFirstFrameWithoutAGlide)
{
    Picker(1);
    RunFrame(); // the start; the build runs at the end of this frame
    EXPECT_EQ(game::ControlSchemePicker::selectedScheme, 1);
    RunFrame(); // the build's spring lands in the next step
    ASSERT_EQ(picker->grid->GetChildList()->Count(), 3);
    const float centred = ViewX();
    EXPECT_NEAR(centred, -600.0f, 0.5f) << "the second 600-unit cell at the view's centre";
    RunFrames(10);
    EXPECT_EQ(ViewX(), centred) << "no glide afterwards";
    EXPECT_EQ(GameGlobals::ControlScheme, 1);
    EXPECT_EQ(picker->dotIndicator->current, 1);
    EXPECT_FLOAT_EQ(picker->centerOnChild->springStrength, 16.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Item(i)->index, i);
    // The select button: under the picker's root, below the list, captioned, above the list's widgets.
    ASSERT_NE(picker->selectButton.Get(), nullptr);
    Ref<ke::Transform> button(picker->selectButton->get_transform());
    EXPECT_EQ(button->get_parent(), picker->GetTransform());
    EXPECT_EQ(button->get_localPosition().y, -225.0f);
    Ref<game::PressReleaseButton> select(picker->selectButton->GetComponent<game::PressReleaseButton>());
    EXPECT_EQ(Utf8(select->label->GetText()), t::kSchemeSelectKey);
    EXPECT_EQ(Ref<uikit::UIWidget>(picker->selectButton->GetComponent<uikit::UISprite>())->GetDepth(), 91);
    select->OnPressed();
    EXPECT_EQ(counter->calls, 0) << "the press does nothing";
    select->OnReleased();
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(PickerTest, RecentringOnTheThirdPreviewSetsSchemeTwoAtOnce)
{
    Picker(0);
    RunFrames(2);
    // What the end of a swipe does: the content moved on, the nearest preview is centred.
    picker->scrollView->MoveRelative(ke::Vector3{-1150.0f, 0.0f, 0.0f});
    picker->centerOnChild->Recenter();
    EXPECT_EQ(GameGlobals::ControlScheme, 2) << "before the list has come to rest";
    EXPECT_EQ(game::ControlSchemePicker::selectedScheme, 2);
    EXPECT_EQ(picker->dotIndicator->current, 2);
}

TEST_F(PickerTest, TapsWhileTheListGlidesOrIsDraggedAreIgnored)
{
    Picker(0);
    RunFrames(2);
    struct Case
    {
        float momentumX;
        bool dragging;
        int calls;
    };
    const Case cases[] = {
        {0.0f, false, 1}, {0.005f, false, 1}, {0.011f, false, 0}, {-0.5f, false, 0}, {0.0f, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.momentumX);
        counter->calls = 0;
        picker->scrollView->SetCurrentMomentum(ke::Vector3{c.momentumX, 0.0f, 0.0f});
        picker->scrollView->m_Dragging = c.dragging;
        // The preview's kit trigger runs its one click delegate.
        uikit::EventDelegate::Execute(Item(1)->trigger->onClick.Get());
        EXPECT_EQ(counter->calls, c.calls);
    }
    picker->scrollView->m_Dragging = false;
    EXPECT_EQ(Item(1)->trigger->onClick->Count(), 1);
}

TEST_F(PickerTest, WithoutDotsOrCallbacksThePickerStillWorks)
{
    Picker(2, false, false);
    RunFrames(2);
    ASSERT_EQ(picker->grid->GetChildList()->Count(), 3);
    EXPECT_NEAR(ViewX(), -1200.0f, 0.5f);
    EXPECT_EQ(GameGlobals::ControlScheme, 2);
    Item(0)->OnClick();
    picker->OnSelect();
    Ref<game::PressReleaseButton>(picker->selectButton->GetComponent<game::PressReleaseButton>())
        ->OnReleased();
    EXPECT_EQ(counter->calls, 0);
    picker->centerOnChild->CenterOn(picker->grid->GetChild(0));
    EXPECT_EQ(GameGlobals::ControlScheme, 0);
}

TEST_F(PickerTest, AQuickTapEndsInSceneSevenAndAPressHeldPastTheFadeInTheMainScreen)
{
    struct Case
    {
        int heldFrames;
        const char* first;
    };
    for (const Case& c : {Case{10, t::kSceneNames[7]}, Case{45, t::kSceneNames[4]}})
    {
        SCOPED_TRACE(c.heldFrames);
        ScopedLevelLoadRecorder::Loads().clear();
        game::SceneNavigator::CurrentScene = static_cast<game::SceneId>(6);
        Picker(0);
        RunFrames(40); // started and faded in
        screen->actionWidget->OnPressed();
        RunFrames(c.heldFrames);
        screen->actionWidget->OnReleased();
        FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 60);
        ASSERT_FALSE(Loaded().empty());
        EXPECT_EQ(Loaded().front(), c.first);
        RunFrames(60);
        ke::Object::DestroyImmediate(screen->GetGameObject());
        screen = nullptr;
        picker = nullptr;
    }
}
} // namespace
} // namespace entryscenestest

namespace entryscenestest
{
namespace
{
// The title's start: the advertising client started with the game's identifier and test mode off, the
// engine's frame rate from the option (others leave it), the foot label's prefix and text.
class TitleStartTest : public EntryScenesTest
{
protected:
    void SetUp() override
    {
        EntryScenesTest::SetUp();
        savedRate = ke::Application::get_targetFrameRate();
    }
    void TearDown() override
    {
        adclient::Reset();
        GameGlobals::FrameRateOption = 1;
        ke::Application::set_targetFrameRate(savedRate);
        EntryScenesTest::TearDown();
    }
    int32_t savedRate = 0;
};

TEST_F(TitleStartTest, TheStartSetsTheAdvertisingClientTheFrameRateAndTheFootLabel)
{
    struct Case
    {
        int32_t option;
        int32_t rate;
    };
    for (const Case& c : {Case{1, 60}, Case{0, 30}, Case{2, 45}, Case{-1, 45}})
    {
        SCOPED_TRACE(c.option);
        adclient::Reset();
        ke::Application::set_targetFrameRate(45);
        GameGlobals::FrameRateOption = c.option;
        Ref<game::TitleScreen> screen(game::BuildTitleScene(Hooks()));
        RunFrame();
        EXPECT_EQ(ke::Application::get_targetFrameRate(), c.rate);
        EXPECT_TRUE(adclient::IsInitialized());
        EXPECT_EQ(adclient::GetGameId(), t::kAdServiceId);
        EXPECT_FALSE(adclient::IsTestMode());
        EXPECT_EQ(Utf8(screen->footLabel->GetText()), std::string(t::kTitleFootPrefix) + t::kStampText);
        ke::Object::DestroyImmediate(screen->GetGameObject());
    }
}
} // namespace
} // namespace entryscenestest
