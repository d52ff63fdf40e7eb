#pragma once

// The options scene's list: seven option rows built in code at start (frame rate, graphics quality,
// camera, speed unit, camera roll, extra controls, language) and a done button under the list. Each row
// shows the stored setting and gets its change handler only after that, so opening the screen changes
// nothing; every change then goes into the global settings at once (the frame rate into the engine too).
// Nothing is saved here: the screen that owns the done action saves when the player leaves.
//
// A stored language that is not offered shows the first language and leaves the setting as it is.
//
// OptionsScreen, on the same scene, owns the way out: the menu header with one side button, a navigator
// that saves the profile before leaving, and the list's done action (main screen, then save).
// SettingsHubScreen is the menu screen with the same header icon and two buttons, to the account scene
// (6) and to the options scene (8).

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct OptionsListScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OptionsListScreen);

    static constexpr int32_t kSelectorWidth = 240;
    static constexpr int32_t kDepthRaise = 90;
    static constexpr float kDoneButtonY = -400.0f;

    // Stored, in this order.
    vantor::Ref<vantor::Action> onDone;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<uikit::UIScrollView> scrollView;

    void Start();
    void AddFrameRateRow();
    void AddQualityRow();
    void AddCameraRow();
    void AddSpeedUnitRow();
    void AddCameraRollRow();
    void AddExtraControlsRow();
    void AddLanguageRow();
    void AddDoneButton();
    void OnDonePressed();

    // The change handlers: the selector's new index.
    static void OnFrameRateChanged(int32_t index);
    static void OnQualityChanged(int32_t index);
    static void OnCameraChanged(int32_t index);
    static void OnSpeedUnitChanged(int32_t index);
    static void OnCameraRollChanged(int32_t index);
    static void OnExtraControlsChanged(int32_t index);
    static void OnLanguageChanged(int32_t index);

private:
    // Instantiates a row, fills it and adds it to the grid; the handler is set after the starting index.
    void AddRow(vantor::ManagedString* title, TextList* options, int32_t startIndex, IndexCallback* handler);
};

struct OptionsScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OptionsScreen);

    // Stored, in this order.
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<OptionsListScreen> list; // the scene's list

    void Start();
    // The list's done action: the main screen, then the profile saved.
    void DoneAndLeave();
    // The side button: back through the navigator, which saves first.
    void GoBack();
};

struct SettingsHubScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SettingsHubScreen);

    // Stored, in this order.
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;

    void Start();
    void GoBack();
    // Bound to the screen's two buttons by name.
    void OpenScene6();
    void OpenScene8();
};
} // namespace game
