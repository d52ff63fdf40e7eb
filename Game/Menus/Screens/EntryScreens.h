#pragma once

// The screens around the start of the game.
//
// SplashScreen, the first scene: the version text of the version asset, the profile loaded and saving
// enabled; the first touch or click once more than a second of frame time has passed goes on to scene 1,
// and so does the delayed call 6 s after the start. A missing version asset stops the start after the
// navigator (no profile load, no saving, no delayed call); an unreadable one leaves the label empty. It
// listens to the video kit's availability event while it lives.
//
// LanguageScreen, shown on a first start (no stored profile): an option selector of the offered languages
// and a continue button to the account scene. The selector opens on the position of the current language
// (the first position when that language is not offered) and applies it; every change sets the language
// at once and refreshes the continue caption in it. A returning player passes straight on to the account
// scene.
//
// PreRacePanelScreen: the pre-race panel (the prefab the race UI spawns too) under a menu header with one
// back button; the panel's done goes on to the race scene.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct SplashScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SplashScreen);

    static constexpr float kArmTime = 1.0f;       // [s] of frame time before a touch counts
    static constexpr float kContinueDelay = 6.0f; // [s]

    // Stored, in this order.
    vantor::Ref<uikit::UILabel> versionLabel;
    vantor::Ref<SceneNavigator> navigator;
    float elapsed; // [s] of frame time since the start
    bool continued;

    void Start();
    void Update();
    void Continue();
    // Stops listening to the video kit (the object's destruction).
    void Unsubscribe();
    // The video kit's availability event: logged.
    static void OnVideoServiceEvent(bool available);
};

struct LanguageScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LanguageScreen);

    static constexpr int32_t kSelectorWidth = 240;
    static constexpr float kContinueButtonY = -100.0f;

    // Stored, in this order.
    vantor::Ref<PressReleaseButton> continueButton;
    vantor::Ref<SceneNavigator> navigator;

    void Start();
    void BuildSelector();
    void BuildContinueButton();
    // The selector's new position.
    void OnLanguageChanged(int32_t position);
    void Continue();
};

struct PreRacePanelScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PreRacePanelScreen);

    // Stored, in this order.
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;

    void Start();
    // The side button: back through the navigator's fade.
    void GoBack();
    // The panel's done: the race scene.
    void GoOn();
};
} // namespace game
