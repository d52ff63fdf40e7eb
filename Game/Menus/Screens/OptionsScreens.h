#pragma once

// The options scene's list: seven option rows built in code at start (frame rate, graphics quality,
// camera, speed unit, camera roll, extra controls, language) and a done button under the list. Each row
// shows the stored setting and gets its change handler only after that, so opening the screen changes
// nothing; every change then goes into the global settings at once (the frame rate into the engine too).
// Nothing is saved here: the screen that owns the done action saves when the player leaves.
//
// A stored language that is not offered shows the first language and leaves the setting as it is.

#include <cstdint>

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
    void AddRow(vantor::ManagedString* title, TextList* options, int32_t startIndex, IntCallback* handler);
};
} // namespace game
