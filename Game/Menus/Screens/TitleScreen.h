#pragma once

// The title screen, the first menu of a run, and the text panel on it.
//
// TitleScreen: its start starts the advertising client (test mode off), applies the frame-rate option and
// shows the foot label. The start button loads the profile and enables saving; a first start (no stored
// profile) meets the notice first and stays until the notice is accepted and start pressed again; a player
// who owns cars goes to the main screen (launch count + 1, saved before the fade), one who owns none to the
// first, guided race. Beside it: the progress reset and the sign-out behind their confirmations (both
// back to scene 0), the text panel and scene 25.
//
// TextListPanel: four lists of the panel's text asset appended to its labels' prefab texts (list 1's
// objects give labels A and B, list 2 label C, list 3 label D after a fixed heading, list 4 label E); the
// scroll view gets its collider and drag forwarder 0.02 s after the start. A missing asset, one the JSON
// reader refuses or a root that is not an object leaves the prefab texts.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct JsonNode;

struct TextListPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TextListPanel);

    static constexpr float kColliderDelay = 0.02f; // [s]

    // Stored, in this order.
    vantor::Ref<uikit::UITween> tween;
    vantor::Ref<uikit::UILabel> labelE;
    vantor::Ref<uikit::UILabel> labelA;
    vantor::Ref<uikit::UILabel> labelB;
    vantor::Ref<uikit::UILabel> labelC;
    vantor::Ref<uikit::UILabel> labelD;
    vantor::Ref<uikit::UIScrollView> scrollView;

    void Start();
    // Fills the labels from a parsed document (what Start does with the asset's tree).
    void Fill(JsonNode* document);
    // The tween forward; Hide (the panel's close button) in reverse.
    void Show();
    void Hide();
};

struct TitleScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TitleScreen);

    static constexpr float kLeaveFadeTime = 1.2f; // [s]
    static constexpr int32_t kStartSound = 7;

    // Stored, in this order.
    vantor::Ref<TextListPanel> textPanel;
    vantor::Ref<kavraengine::GameObject> hiddenOnStart;
    vantor::Ref<uikit::UILabel> footLabel;
    vantor::Ref<SceneNavigator> navigator;

    // The notice's confirm action, made once.
    static vantor::Ref<vantor::Action> s_AcceptNotice;

    void Start();
    void OnStartPressed();
    void AskResetProgress();
    void AskSignOut();
    void ResetProgress();
    void SignOut();
    void ShowTextPanel();
    void OpenScene25();
    // The notice of the notice asset's message; nothing when the asset is missing or unreadable.
    static void ShowNotice();
    // The player has read the notice: the next start goes on.
    static void AcceptNotice();
};
} // namespace game
