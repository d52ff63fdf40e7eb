#pragma once

// The account scene: a login panel and a registration panel that slide in and out, each driven by its
// form behaviour. A form posts its fields through the web-request runner (the password as its MD5 digest,
// the account server's stored form) and reads the JSON reply: a non-zero error code becomes the localised
// text of the error prefix + the code; success stores the name and the token (the token also in the
// preferences store) and runs the form's success callback. A login reply without a token, or one that is
// not a JSON object, is a failure with the runner's connection text: a sign-in never succeeds without a
// token. The registration form checks the name, the password and the e-mail address before sending; the
// first failed check shows its notice and nothing is sent.
//
// AccountScreen binds the forms' callbacks and decides where to go: a player already signed in (name and
// stored token) goes straight on to the profile-sync scene; a login goes there with the download flag set;
// a registration returns to the login panel; going on without an account asks first, then opens the title
// scene. Failures show the network-error popup whose retry resends the runner's last request.
//
// Neither the token nor the password digest ever reaches the log. Main thread only.

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Web/WebRequestRunner.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
// The two forms' shared steps (the static home of the helpers).
struct AccountForms : vantor::Object
{
    VANTOR_DECLARE_CLASS(AccountForms);
    // Opens the keyboard on the name label's text, or on the empty text while it shows the placeholder.
    static void OpenNameKeyboard(uikit::UILabel* nameLabel);
    // Opens a secure keyboard on the password input's value.
    static void OpenPasswordKeyboard(uikit::UIInput* passwordInput);
    // The localised text of a server error code (the error prefix + the code in decimal).
    static vantor::ManagedString* ErrorText(int32_t code);
    // The reply parsed when it is a JSON object, else null (text the reader refuses too).
    static vantor::Object* ParseReply(vantor::ManagedString* text);
};

struct LoginForm : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LoginForm);

    // Stored, in this order.
    vantor::Ref<vantor::Action> onSuccess;
    vantor::Ref<TextCallback> onFailure;
    vantor::Ref<uikit::UILabel> nameLabel;
    vantor::Ref<uikit::UIInput> nameInput;
    vantor::Ref<uikit::UILabel> passwordLabel;
    vantor::Ref<uikit::UIInput> passwordInput;
    vantor::Ref<vantor::ManagedString> lastError;

    void Submit();
    void OnReply(vantor::ManagedString* text);
    void Fail(vantor::ManagedString* text);
    void OpenNameKeyboard();
    void OpenPasswordKeyboard();
    void Clear();
};

struct RegistrationForm : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RegistrationForm);

    static constexpr int32_t kMinNameLength = 3;
    static constexpr int32_t kMinPasswordLength = 6;

    // Stored, in this order.
    vantor::Ref<vantor::Action> onSuccess;
    vantor::Ref<TextCallback> onFailure;
    vantor::Ref<vantor::Action> onLater;
    vantor::Ref<uikit::UILabel> nameLabel;
    vantor::Ref<uikit::UIInput> nameInput;
    vantor::Ref<uikit::UILabel> passwordLabel;
    vantor::Ref<uikit::UIInput> passwordInput;
    vantor::Ref<uikit::UILabel> emailLabel;
    vantor::Ref<uikit::UIInput> emailInput;
    vantor::Ref<vantor::ManagedString> lastError;

    // The message key of the first failed check, or null when every check passes.
    const char* FirstFailedCheck();
    void Submit();
    void OnReply(vantor::ManagedString* text);
    void Fail(vantor::ManagedString* text);
    void OpenNameKeyboard();
    void OpenPasswordKeyboard();
    void Clear();
    void Later();
};

struct AccountScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AccountScreen);

    // Stored, in this order.
    vantor::Ref<RegistrationForm> registrationForm;
    vantor::Ref<LoginForm> loginForm;
    vantor::Ref<kavraengine::GameObject> loginPanel;
    vantor::Ref<kavraengine::GameObject> registrationPanel;
    vantor::Ref<uikit::UITween> registrationTween;
    vantor::Ref<uikit::UITween> loginTween;
    vantor::Ref<SceneNavigator> navigator;

    // The network-error popups' callbacks, each made once.
    static vantor::Ref<vantor::Action> s_LoginRetry;
    static vantor::Ref<vantor::Action> s_LoginIgnore;
    static vantor::Ref<vantor::Action> s_RegistrationRetry;
    static vantor::Ref<vantor::Action> s_RegistrationIgnore;

    void Start();
    void ShowRegistrationPanel();
    void ShowLoginPanel();
    void OnRegistered();
    void OnLoggedIn();
    void OnLaterPressed();
    static void OnLoginFailed(vantor::ManagedString* text);
    static void OnRegistrationFailed(vantor::ManagedString* text);
    static void RetryRequest();
    static void Ignore();
    void ContinueWithoutAccount();
};
} // namespace game
