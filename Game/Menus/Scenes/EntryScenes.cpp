#include "Game/Menus/Scenes/EntryScenes.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/UiKit/UiTweens.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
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
    Ref<uikit::UILabel> label(b.Label(object.Get(), "Text", 0.0f, 0.0f, 380, 40));
    Ref<uikit::UIInput> input(b.Add<uikit::UIInput>(object.Get()));
    input->label = label;
    input->inputType = password ? uikit::InputType::Password : uikit::InputType::Standard;
    // What the label shows while the value is empty: the form's placeholder or caption.
    input->defaultText = Localisation::Get(placeholderKey);
    if (handler != nullptr)
    {
        b.Clickable(sprite.Get(), form, handler);
    }
    else
    {
        // No keyboard handler of the form: the input opens its own keyboard when selected.
        input->openKeyboardOnSelect = true;
        uikit::NGUITools::AddWidgetCollider(object.Get());
    }
    return {label.Get(), input.Get()};
}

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
    Ref<uikit::TweenPosition> tween(b.Add<uikit::TweenPosition>(panel));
    tween->from = ke::Vector3{fromX, 0.0f, 0.0f};
    tween->to = ke::Vector3{0.0f, 0.0f, 0.0f};
    tween->duration = 0.4f;
    tween->SetTweenFactor(factor);
    tween->set_enabled(false);
    return tween.Get();
}
} // namespace

LanguageScreen* BuildLanguageScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    return b.Add<LanguageScreen>(b.Object("Language", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
}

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
    screen->loginTween = Slide(b, loginPanel.Get(), -1200.0f, 1.0f);
    screen->registrationTween = Slide(b, registrationPanel.Get(), 1200.0f, 0.0f);
    login->Clear();
    registration->Clear();
    return screen.Get();
}

PreRacePanelScreen* BuildPreRacePanelScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    return b.Add<PreRacePanelScreen>(b.Object("PreRace", PrefabBuilder::UiRoot(), 0.0f, 0.0f));
}
} // namespace game
