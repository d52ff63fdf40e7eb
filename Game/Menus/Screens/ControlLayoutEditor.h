#pragma once

// The control layout editor: shows the on-screen driving controls of the current control scheme, places
// each from its stored rectangle, offers the tilt-angle slider (scheme 0) and the set-C slider (scheme 2),
// writes the edited rectangles back on Save and restores the defaults on Reset. The editor screen decides
// what follows a save (the profile saved, scene 6). Scene behaviours; main thread only.
//
// Schemes and their controls (controls 4 and 5 are shown in every scheme when the extra-controls option is
// 1, and stored with schemes 0-2):
//   0: controls 1-3            stored A1 … A5
//   1: controls 1-3, B0        stored B0 … B5
//   2: controls 1-3, C6, C7    stored C6, C7, C1 … C5
//   3: none                    nothing stored

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/StatBar.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ControlLayoutEditor : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ControlLayoutEditor);

    static constexpr float kDepthRaise = 90.0f;
    static constexpr float kTiltMin = 20.0f;
    static constexpr float kTiltMax = 60.0f;
    static constexpr float kSetCMin = 50.0f;
    static constexpr float kSetCMax = 150.0f;

    vantor::Ref<vantor::Action> onSaved; // may be unset
    vantor::Ref<uikit::UIWidget> control1;
    vantor::Ref<uikit::UIWidget> control2;
    vantor::Ref<uikit::UIWidget> control3;
    vantor::Ref<uikit::UIWidget> setCControl6;
    vantor::Ref<uikit::UIWidget> setCControl7;
    vantor::Ref<uikit::UIWidget> setBControl0;
    vantor::Ref<uikit::UIWidget> control4;
    vantor::Ref<uikit::UIWidget> control5;
    vantor::Ref<StatBar> tiltSlider;
    vantor::Ref<StatBar> setCSlider;

    void Start();
    void ShowControlsForScheme(int32_t scheme);
    void ApplyLayout(int32_t scheme);
    void PlaceControl4(float x, float y, float width, float height);
    void PlaceControl5(float x, float y, float width, float height);
    void SetupTiltSlider();
    void SetupSetCSlider();
    static void OnTiltSliderChanged(float value);
    static void OnSetCSliderChanged(float value);
    void Save();
    // In a race the reset runs at once; in the menus after a yes/no confirmation.
    void OnResetPressed();
    void ResetToDefaults();
};

struct ControlLayoutEditorScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ControlLayoutEditorScreen);
    static constexpr int32_t kLeaveScene = 6;

    vantor::Ref<ControlLayoutEditor> editor;
    vantor::Ref<SceneNavigator> navigator;

    // The navigator; the editor's onSaved = SaveAndLeave.
    void Start();
    // The profile saved, then scene 6.
    void SaveAndLeave();
    // Scene 6 without saving (a reset done before stays in the in-memory layout).
    void Leave();
};
} // namespace game
