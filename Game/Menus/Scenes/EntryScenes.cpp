/*
 * Assembles the object trees of the entry screens and of the control scheme picker. Each builder
 * makes a PrefabBuilder from the hooks, creates a root object, adds the screen or picker
 * behaviour, then creates the children and stores them in the behaviour's fields. Clicks travel
 * the other way: a widget is given a target behaviour and the name of the method to run on it. The
 * account scene is the most involved, since two forms and the screen that switches between them
 * share the same panels. The small helpers at the top keep its fields, buttons and slides alike.
 */
#include "Game/Menus/Scenes/EntryScenes.h"

#include <string>

#include "Game/App/Localisation/Localisation.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
// The two parts of a text field that a form must keep. These are plain pointers and hold no
// reference, so the caller copies them into the form's own fields.
struct Field
{
    uikit::UILabel* label;
    uikit::UIInput* input;
};

// A text field: the input shows its value in the label; a click opens the keyboard through the form
// (through the input itself without a handler).
Field InputField(PrefabBuilder& b, ke::GameObject* parent, const char* name, float y, ke::ScriptBehaviour* form,
                 const char* handler, bool password, const char* placeholderKey)
{
    Ref<ke::GameObject> object(b.Object(name, parent, 0.0f, y));
    Ref<uikit::UISprite> sprite(b.Sprite(object.Get(), 400, 60, 1));
    // Narrower than the 400 x 60 sprite behind it: a width of 380 leaves 10 units free on either
    // side.
    Ref<uikit::UILabel> label(b.Label(object.Get(), "Text", 0.0f, 0.0f, 380, 40));
    Ref<uikit::UIInput> input(b.Add<uikit::UIInput>(object.Get()));
    input->label = label;
    input->inputType = password ? uikit::InputType::Password : uikit::InputType::Standard;
    // What the label shows while the value is empty: the form's placeholder or caption.
    input->defaultText = Localisation::Get(placeholderKey);
    // The handler decides who opens the keyboard. Name and password fields pass one, while the
    // email field passes null and takes the second branch.
    if (handler != nullptr)
    {
        b.Clickable(sprite.Get(), form, handler);
    }
    else
    {
        // No keyboard handler of the form: the input opens its own keyboard when selected.
        input->openKeyboardOnSelect = true;
        // This branch does not go through Clickable, so it has to add the collider that lets the
        // field be touched and selected.
        uikit::NGUITools::AddWidgetCollider(object.Get());
    }
    return {label.Get(), input.Get()};
}

// A captioned button of fixed size for the account panels. The handler must be the exact name of a
// method on the target; for example "Submit" runs on whichever form is passed, so both forms can
// use the same name.
void Button(PrefabBuilder& b, ke::GameObject* parent, const char* name, float x, float y, ke::ScriptBehaviour* target,
            const char* handler, const char* caption)
{
    Ref<ke::GameObject> object(b.Object(name, parent, x, y));
    Ref<uikit::UISprite> sprite(b.Sprite(object.Get(), 260, 70, 1));
    Ref<uikit::UILabel> label(b.Label(object.Get(), "Label", 0.0f, 0.0f, 240, 40));
    label->SetText(vantor::StringNew(caption));
    b.Clickable(sprite.Get(), target, handler);
}

// The panel's slide, idle until the screen plays it; factor 1 holds the panel in place, 0 off screen.
uikit::TweenPosition* Slide(PrefabBuilder& b, ke::GameObject* panel, float fromX, float factor)
{
    // Both ends are set before the factor, which is a position between them: with fromX at -1200,
    // factor 1 stands for x = 0 and factor 0 for x = -1200. Disabling the tween last keeps it from
    // running by itself when the scene starts.
    Ref<uikit::TweenPosition> tween(b.Add<uikit::TweenPosition>(panel));
    tween->from = ke::Vector3{fromX, 0.0f, 0.0f};
    tween->to = ke::Vector3{0.0f, 0.0f, 0.0f};
    tween->duration = 0.4f;
    tween->SetTweenFactor(factor);
    tween->set_enabled(false);
    return tween.Get();
}
} // namespace

SplashScreen* BuildSplashScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("Splash", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
    Ref<SplashScreen> screen(b.Add<SplashScreen>(root.Get()));
    screen->versionLabel = b.Label(root.Get(), "Version", 0.0f, -300.0f);
    return screen.Get();
}

// Builds the title in three parts: the logo and buttons, the foot label, and the text panel that
// the screen shows on request. The screen is created first because the buttons need it as their
// click target.
TitleScreen* BuildTitleScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("Title", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
    Ref<TitleScreen> screen(b.Add<TitleScreen>(root.Get()));
    Ref<ke::GameObject> logo(b.Object("Logo", root.Get(), 0.0f, 150.0f));
    b.Sprite(logo.Get(), 600, 200, 1);
    screen->hiddenOnStart = logo;
    struct TitleButton
    {
        const char* name;
        float x;
        float y;
        const char* handler;
        const char* caption;
    };
    // The four lower buttons stand 220 units apart and are 200 wide, which leaves gaps of 20. A
    // fifth one in that row would need new x values. Each handler names a method of TitleScreen.
    const TitleButton buttons[] = {
        {"Start", 0.0f, -120.0f, "OnStartPressed", "START"},
        {"Reset", -330.0f, -260.0f, "AskResetProgress", "RESET"},
        {"SignOut", -110.0f, -260.0f, "AskSignOut", "SIGN OUT"},
        {"Texts", 110.0f, -260.0f, "ShowTextPanel", "ABOUT"},
        {"Scene25", 330.0f, -260.0f, "OpenScene25", "MORE"},
    };
    for (const TitleButton& button : buttons)
    {
        Ref<ke::GameObject> object(b.Object(button.name, root.Get(), button.x, button.y));
        Ref<uikit::UISprite> sprite(b.Sprite(object.Get(), 200, 70, 1));
        Ref<uikit::UILabel> label(b.Label(object.Get(), "Label", 0.0f, 0.0f, 180, 40));
        label->SetText(vantor::StringNew(button.caption));
        b.Clickable(sprite.Get(), screen.Get(), button.handler);
    }
    screen->footLabel = b.Label(root.Get(), "Foot", 0.0f, -340.0f);

    Ref<ke::GameObject> panelObject(b.Object("TextPanel", root.Get(), 0.0f, 0.0f));
    Ref<TextListPanel> panel(b.Add<TextListPanel>(panelObject.Get()));
    Ref<ke::GameObject> view(b.Object("View", panelObject.Get(), 0.0f, 0.0f));
    Ref<uikit::UIPanel> clip(b.Add<uikit::UIPanel>(view.Get()));
    clip->SetClipping(uikit::Clipping::HardClip);
    // The region is a centre followed by a size, so the visible part runs from -450 to 450 across
    // and from -280 to 280 up and down.
    clip->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 900.0f, 560.0f});
    panel->scrollView = b.Add<uikit::UIScrollView>(view.Get());
    panel->scrollView->movement = uikit::ScrollMovement::Vertical;
    panel->labelA = b.Label(view.Get(), "A", -220.0f, 240.0f, 420, 200);
    panel->labelB = b.Label(view.Get(), "B", 220.0f, 240.0f, 420, 200);
    panel->labelC = b.Label(view.Get(), "C", 0.0f, 0.0f, 840, 200);
    panel->labelD = b.Label(view.Get(), "D", 0.0f, -120.0f, 840, 200);
    panel->labelE = b.Label(view.Get(), "E", 0.0f, -240.0f, 840, 200);
    // The close button is a child of the panel and not of the view, so it neither scrolls with the
    // texts nor gets clipped. Its centre at y = 300 lies above the view's upper edge at 280.
    Ref<ke::GameObject> close(b.Object("Close", panelObject.Get(), 400.0f, 300.0f));
    b.Clickable(b.Sprite(close.Get(), 60, 60, 3), panel.Get(), "Hide");
    // Below the screen until shown.
    Ref<uikit::TweenPosition> slide(Slide(b, panelObject.Get(), 0.0f, 0.0f));
    // Slide only offers a horizontal start, so the start is replaced here with one below the
    // screen. The factor is set again after that change, so that 0 refers to the new start.
    slide->from = ke::Vector3{0.0f, -1200.0f, 0.0f};
    slide->SetTweenFactor(0.0f);
    panel->tween = slide;
    screen->textPanel = panel;
    return screen.Get();
}

// Makes one page of the picker, without a parent, so the caller has to place it. The scheme goes
// straight into the sprite name table as an index, so it must be within the limit given in the
// header. Scheme 2, for example, gives an object named SchemePreview2.
ke::GameObject* BuildSchemePreviewPrefab(const PrefabHooks& hooks, int32_t scheme)
{
    PrefabBuilder b{hooks};
    const std::string name = "SchemePreview" + std::to_string(scheme);
    Ref<ke::GameObject> root(b.Object(name.c_str(), nullptr, 0.0f, 0.0f));
    Ref<uikit::UISprite> picture(b.Sprite(root.Get(), 560, 300, 1));
    // Sprite names only mean something with an atlas. Without one the picture stays unnamed, and
    // the label below still tells the previews apart.
    if (hooks.atlas)
        picture->SetSpriteName(vantor::StringNew(texts::kSchemePreviewSprites[scheme]));
    b.Add<ControlSchemeItem>(root.Get());
    b.Add<uikit::UIEventTrigger>(root.Get());
    // The preview's own collider receives the touch, so a drag that begins on the picture has to
    // be passed on to the scroll view around it.
    b.Add<uikit::UIDragScrollView>(root.Get());
    Ref<uikit::UILabel> label(b.Label(root.Get(), "Label", 0.0f, -120.0f));
    label->SetText(vantor::StringNew(texts::kSchemePreviewSprites[scheme]));
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

// Builds the picker's frame with an empty grid; the previews are not created here. The result is
// the root object and not the behaviour, so a caller that needs the ControlSchemePicker has to get
// it from that object.
ke::GameObject* BuildControlSchemePickerPrefab(const PrefabHooks& hooks, ke::GameObject* parent)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("ControlSchemePicker", parent, 0.0f, 0.0f));
    Ref<ControlSchemePicker> picker(b.Add<ControlSchemePicker>(root.Get()));
    Ref<ke::GameObject> view(b.Object("View", root.Get(), 0.0f, 0.0f));
    Ref<uikit::UIPanel> clip(b.Add<uikit::UIPanel>(view.Get()));
    clip->SetClipping(uikit::Clipping::HardClip);
    clip->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 600.0f, 320.0f});
    picker->scrollView = b.Add<uikit::UIScrollView>(view.Get());
    picker->scrollView->movement = uikit::ScrollMovement::Horizontal;
    Ref<ke::GameObject> gridObject(b.Object("Grid", view.Get(), 0.0f, 0.0f));
    picker->grid = b.Add<uikit::UIGrid>(gridObject.Get());
    // The cell is exactly as large as the clipped view, so one preview shows at a time. A 560 x
    // 300 preview leaves 20 units free at each side and 10 above and below. Change the cell, the
    // clip region and the preview together.
    picker->grid->cellWidth = 600.0f;
    picker->grid->cellHeight = 320.0f;
    // Placed on the grid's object because it centres the children of the object it sits on, and
    // those are the previews.
    picker->centerOnChild = b.Add<uikit::UICenterScrollViewOnChild>(gridObject.Get());
    picker->dotIndicator = b.Add<PageDots>(b.Object("Dots", root.Get(), 0.0f, -180.0f));
    return root.Get();
}

SceneLinkScreen* BuildSceneLinkScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("Controls", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
    Ref<SceneLinkScreen> screen(b.Add<SceneLinkScreen>(root.Get()));
    Ref<ke::GameObject> layout(b.Object("Layout", root.Get(), 0.0f, 300.0f));
    b.Sprite(layout.Get(), 260, 70, 1);
    b.Add<uikit::UIEventTrigger>(layout.Get());
    Ref<PressReleaseButton> button(b.Add<PressReleaseButton>(layout.Get()));
    button->label = b.Label(layout.Get(), "Label", 0.0f, 0.0f, 240, 40);
    button->label->SetText(vantor::StringNew(texts::kSceneLinkActionCaption));
    uikit::NGUITools::AddWidgetCollider(layout.Get());
    screen->actionWidget = button;
    // The picker is only attached under the root; its returned object is dropped and the screen is
    // given no pointer to it here.
    BuildControlSchemePickerPrefab(hooks, root.Get());
    return screen.Get();
}

// Creates just the root with its behaviour, and nothing is wired here.
LanguageScreen* BuildLanguageScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    return b.Add<LanguageScreen>(b.Object("Language", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
}

// Builds the login and the registration side by side under one root, each as a panel with its own
// form. The forms handle their fields and submitting, while the buttons that change panels call
// the screen, which is given both panels and both slides near the end.
AccountScreen* BuildAccountScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("Account", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
    Ref<AccountScreen> screen(b.Add<AccountScreen>(root.Get()));

    Ref<ke::GameObject> loginPanel(b.Object("LoginPanel", root.Get(), 0.0f, 0.0f));
    Ref<LoginForm> login(b.Add<LoginForm>(loginPanel.Get()));
    const Field loginName = InputField(b, loginPanel.Get(), "Name", 80.0f, login.Get(), "OpenNameKeyboard", false,
                   texts::kAccountNamePlaceholderKey);
    const Field loginPassword =
        InputField(b, loginPanel.Get(), "Password", 0.0f, login.Get(), "OpenPasswordKeyboard", true,
                   texts::kPasswordField);
    login->nameLabel = loginName.label;
    login->nameInput = loginName.input;
    login->passwordLabel = loginPassword.label;
    login->passwordInput = loginPassword.input;
    Button(b, loginPanel.Get(), "SignIn", 0.0f, -100.0f, login.Get(), "Submit", texts::kAccountSignInCaption);
    // Targets the screen because changing panels concerns both of them, and the login form is
    // given no link to the other one.
    Button(b, loginPanel.Get(), "Register", 0.0f, -180.0f, screen.Get(), "ShowRegistrationPanel",
           texts::kAccountRegisterCaption);

    Ref<ke::GameObject> registrationPanel(b.Object("RegistrationPanel", root.Get(), 0.0f, 0.0f));
    Ref<RegistrationForm> registration(b.Add<RegistrationForm>(registrationPanel.Get()));
    const Field name =
        InputField(b, registrationPanel.Get(), "Name", 120.0f, registration.Get(), "OpenNameKeyboard", false,
                   texts::kAccountNamePlaceholderKey);
    const Field password = InputField(b, registrationPanel.Get(), "Password", 40.0f, registration.Get(),
                                      "OpenPasswordKeyboard", true,
                   texts::kPasswordField);
    const Field email =
        InputField(b, registrationPanel.Get(), "Email", -40.0f, registration.Get(), nullptr, false, texts::kEmailField);
    // Label and input of a field are stored as a pair; mixing up two fields would still compile,
    // since the types are the same.
    registration->nameLabel = name.label;
    registration->nameInput = name.input;
    registration->passwordLabel = password.label;
    registration->passwordInput = password.input;
    registration->emailLabel = email.label;
    registration->emailInput = email.input;
    Button(b, registrationPanel.Get(), "Create", 0.0f, -130.0f, registration.Get(), "Submit",
           texts::kAccountCreateCaption);
    Button(b, registrationPanel.Get(), "Later", -160.0f, -210.0f, registration.Get(), "Later",
           texts::kAccountLaterCaption);
    Button(b, registrationPanel.Get(), "Back", 160.0f, -210.0f, screen.Get(), "ShowLoginPanel",
           texts::kAccountBackCaption);

    screen->loginForm = login;
    screen->registrationForm = registration;
    screen->loginPanel = loginPanel;
    screen->registrationPanel = registrationPanel;
    // The login rests at its end, x = 0, and the registration waits at its start, x = 1200. Their
    // starts lie on opposite sides, so the login leaves to the left and the registration comes in
    // from the right.
    screen->loginTween = Slide(b, loginPanel.Get(), -1200.0f, 1.0f);
    screen->registrationTween = Slide(b, registrationPanel.Get(), 1200.0f, 0.0f);
    // Cleared only now, after both forms have received their labels and inputs.
    login->Clear();
    registration->Clear();
    return screen.Get();
}

// As with the language scene, the tree is a single object with its screen.
PreRacePanelScreen* BuildPreRacePanelScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    return b.Add<PreRacePanelScreen>(b.Object("PreRace", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
}
} // namespace game
