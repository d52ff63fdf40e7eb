#pragma once

// The control scheme picker and the scene link screen.
//
// ControlSchemePicker: one preview per control scheme in a horizontal list that snaps to the centred
// preview, page dots (optional) and a select button under it. The previews are built one frame after the
// start, the selected scheme's centred at once; from then on centring a preview makes its scheme the
// current one (GameGlobals' control scheme, not saved here). The select button and a tap on a preview
// only run the owner's callbacks (either may be empty); a tap while the list glides or is dragged is
// ignored. The race HUD spawns the picker from its prefab and sets both callbacks.
//
// ControlSchemeItem: on each preview; its event trigger's click list is replaced by one delegate that
// calls the item's click method by name, which runs the item's callback.
//
// SceneLinkScreen: a menu screen whose side button leads to the main screen; its press-release button
// starts the fade to the main screen when pressed and the fade to scene 7 when released (the later fade's
// destination wins while the first has not ended: a quick tap ends in scene 7, a press held longer than
// the fade in the main screen).

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ControlSchemePicker : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ControlSchemePicker);

    static constexpr int32_t kSchemeCount = 3;
    static constexpr float kSnapSpring = 9999999.0f;
    static constexpr float kGlideSpring = 16.0f;
    static constexpr float kSelectButtonY = -225.0f;
    static constexpr int32_t kSelectButtonDepthRaise = 90;
    // [units per 60 Hz frame] of the list's momentum above which a tap is ignored.
    static constexpr float kTapMomentumLimit = 0.01f;

    using PathList = vantor::List<vantor::Ref<vantor::ManagedString>>;

    // Set by the owner.
    vantor::Ref<vantor::Action> onSelect;
    vantor::Ref<vantor::Action> onItemTap;
    // Wired in the prefab.
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<uikit::UICenterScrollViewOnChild> centerOnChild;
    vantor::Ref<PageDots> dotIndicator; // optional
    // Run time.
    vantor::Ref<kavraengine::GameObject> selectButton;
    vantor::Ref<PathList> previewPaths;

    // The centred preview's scheme; 2 before the first start.
    static int32_t selectedScheme;

    void Construct();
    void Start();
    void AddSelectButton();
    void OnItemCentred(kavraengine::GameObject* centred);
    void OnItemTapped();
    void OnSelect();
};

struct ControlSchemeItem : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ControlSchemeItem);

    vantor::Ref<vantor::Action> onClick;
    int32_t index; // the scheme number
    vantor::Ref<uikit::UIEventTrigger> trigger;

    void Start();
    void OnClick();
};

struct SceneLinkScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SceneLinkScreen);

    // Stored, in this order.
    vantor::Ref<PressReleaseButton> actionWidget;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;

    void Start();
    void BindActions();
    void GoToRoot();
    void GoToScene7();
    // The side button (the clicked object is not read).
    void OnSideButton();
};
} // namespace game
