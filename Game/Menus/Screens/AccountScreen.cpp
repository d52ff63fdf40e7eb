/*
 * Runs the account scene: a login form and a registration form that post to the server, and the
 * screen that switches between them. Submit posts the fields, the runner calls back OnReply or
 * Fail, and HandleReply sorts both forms' replies into failure or a stored account. The outcome
 * reaches the screen through the delegates set in AccountScreen::Start; a delegate that is not set
 * drops it silently. Registration leads back to the login panel, login leads on to the profile
 * sync, and failures open a popup. The bridge functions and the tables at the end expose all this
 * to the runtime by name.
 */
#include "Game/Menus/Screens/AccountScreen.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/TouchScreenKeyboard.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The popup's delegates, one pair for each form. ShowFailure makes them at the first failure and
// reuses them afterwards.
Ref<vantor::Action> AccountScreen::s_LoginRetry;
Ref<vantor::Action> AccountScreen::s_LoginIgnore;
Ref<vantor::Action> AccountScreen::s_RegistrationRetry;
Ref<vantor::Action> AccountScreen::s_RegistrationIgnore;

namespace
{
void Log(const char* text)
{
    ke::Debug::Log(vantor::StringNew(text));
}

void LogFlag(const char* prefix, bool value)
{
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    line->AppendUtf8(prefix)->AppendUtf8(value ? "True" : "False");
    ke::Debug::Log(line->ToManagedString());
}

// HandleReply passes the null that TokenOf may return, so this relies on StringLength giving 0 for
// null.
bool IsEmpty(ManagedString* text)
{
    return vantor::StringLength(text) == 0;
}

ManagedString* LabelText(uikit::UILabel* label)
{
    return Ref<uikit::UILabel>(label)->GetText();
}

ManagedString* InputValue(uikit::UIInput* input)
{
    return Ref<uikit::UIInput>(input)->GetValue();
}

// The length test comes first because an empty text has no first or last character to read. With
// '_', both "_ann" and "ann_" give true, while "a_nn" and the empty text give false.
bool StartsOrEndsWith(ManagedString* text, char16_t c)
{
    const int32_t length = vantor::StringLength(text);
    return length > 0 && (text->Chars()[0] == c || text->Chars()[length - 1] == c);
}

// The token of a successful reply and the steps every successful reply takes.
void StoreAccount(uikit::UILabel* nameLabel, ManagedString* token, const char* doneLog)
{
    // The name comes from the form's label, not from the reply, so the form must not be cleared
    // before this runs.
    PlayerAccount::SetPlayerName(LabelText(nameLabel));
    PlayerAccount::SetOnlineToken(token);
    ServerConfig::SetStoredToken(PlayerAccount::GetOnlineToken());
    Log(doneLog);
}

// An unset delegate is simply skipped.
void RunAction(vantor::Action* action)
{
    if (action != nullptr)
        vantor::DelegateInvoke<void>(action);
}

void RunTextCallback(TextCallback* callback, ManagedString* text)
{
    if (callback != nullptr)
        callback->Invoke(text);
}

ManagedString* TokenOf(JsonNode* reply)
{
    Ref<JsonNode> token(Ref<JsonNode>(reply)->Get(texts::kTokenKey));
    // Null unless the member is a plain JsonValue, so a reply whose token member is of another
    // kind counts as one without a token.
    if (vantor::As<JsonValue>(token.Get()) == nullptr)
        return nullptr;
    return token->GetValue();
}

// A reply of either form: a failure (not a JSON object, a server error, or a login without a token) goes
// to the form's Fail; success stores the account and runs onSuccess.
template <class Form> void HandleReply(Form* form, ManagedString* text, bool tokenRequired, const char* doneLog)
{
    Ref<Form> self(form);
    // The cast holds because ParseReply returns either a JsonObject or null.
    Ref<JsonNode> reply(static_cast<JsonNode*>(AccountForms::ParseReply(text)));
    if (reply.Get() == nullptr)
    {
        self->Fail(Localisation::Get(texts::kWebConnectionKey));
        return;
    }
    const int32_t code = Ref<JsonNode>(reply->Get(texts::kErrorMember))->GetAsInt();
    // Zero means success. With any other code the token is not looked at.
    if (code != 0)
    {
        // Set only for server error codes. A connection failure leaves the earlier value in place.
        self->lastError = AccountForms::ErrorText(code);
        self->Fail(self->lastError.Get());
        return;
    }
    Ref<ManagedString> token(TokenOf(reply.Get()));
    // A sign-in without a token would go on to the profile sync signed in to nothing.
    if (tokenRequired && IsEmpty(token.Get()))
    {
        self->Fail(Localisation::Get(texts::kWebConnectionKey));
        return;
    }
    // Must come before onSuccess: after a registration that ends in ShowLoginPanel, which clears
    // the form and puts the placeholder into the very label StoreAccount reads. A registration
    // without a token stores the empty string, so Start will still ask for a login next time.
    StoreAccount(self->nameLabel.Get(), token.Get() != nullptr ? token.Get() : vantor::StringEmpty(), doneLog);
    RunAction(self->onSuccess.Get());
}

// The bridges give member functions the plain form that delegates and the class tables take, with
// the object first and the method record last. These stand above the members because the members
// build delegates from them.
void Login_OnReply(LoginForm* self, ManagedString* text, const Method*)
{
    Ref<LoginForm>(self)->OnReply(text);
}
void Login_Fail(LoginForm* self, ManagedString* text, const Method*)
{
    Ref<LoginForm>(self)->Fail(text);
}
void Registration_OnReply(RegistrationForm* self, ManagedString* text, const Method*)
{
    Ref<RegistrationForm>(self)->OnReply(text);
}
void Registration_Fail(RegistrationForm* self, ManagedString* text, const Method*)
{
    Ref<RegistrationForm>(self)->Fail(text);
}

void Screen_OnRegistered(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->OnRegistered();
}
void Screen_OnLoggedIn(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->OnLoggedIn();
}
void Screen_OnLaterPressed(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->OnLaterPressed();
}
// Bridges to static functions ignore their first argument; their delegates are made with a null
// target.
void Screen_OnLoginFailed(void*, ManagedString* text, const Method*)
{
    AccountScreen::OnLoginFailed(text);
}
void Screen_OnRegistrationFailed(void*, ManagedString* text, const Method*)
{
    AccountScreen::OnRegistrationFailed(text);
}
void Screen_RetryRequest(void*, const Method*)
{
    AccountScreen::RetryRequest();
}
void Screen_Ignore(void*, const Method*)
{
    AccountScreen::Ignore();
}
void Screen_ContinueWithoutAccount(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->ContinueWithoutAccount();
}

// Takes the caller's pair by reference, so delegates made here stay in the static fields. Both
// pairs lead to the same two functions.
void ShowFailure(ManagedString* text, Ref<vantor::Action>& retry, Ref<vantor::Action>& ignore)
{
    // Keeps the text referenced while the delegates are being created.
    Ref<ManagedString> held(text);
    if (retry.Get() == nullptr)
        retry = vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&Screen_RetryRequest>());
    if (ignore.Get() == nullptr)
        ignore = vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&Screen_Ignore>());
    PopupMessages::ShowNetworkError(held.Get(), retry.Get(), ignore.Get());
}
} // namespace

// The shared steps.

void AccountForms::OpenNameKeyboard(uikit::UILabel* nameLabel)
{
    Ref<ManagedString> shown(LabelText(nameLabel));
    Ref<ManagedString> placeholder(Localisation::Get(texts::kAccountNamePlaceholderKey));
    // A label still showing the placeholder counts as empty, so the player does not have to delete
    // it first. This works because Clear fills the label from the same localisation key.
    if (vantor::StringEquals(shown.Get(), placeholder.Get()))
        shown = vantor::StringEmpty();
    // The result of Open is not kept, so nothing here reads what is typed.
    ke::TouchScreenKeyboard::Open(shown.Get(), ke::TouchScreenKeyboardType::Default, false, false, false, true);
}

// Starts from the input's value, not the label, so no placeholder check is needed. The third flag
// is on here and off for the name.
void AccountForms::OpenPasswordKeyboard(uikit::UIInput* passwordInput)
{
    ke::TouchScreenKeyboard::Open(InputValue(passwordInput), ke::TouchScreenKeyboardType::Default, false, false,
                                  true, true);
}

// The number is appended to the key prefix as it is, so code 7 looks up the prefix followed by 7.
// Every code the server can send needs its own text.
ManagedString* AccountForms::ErrorText(int32_t code)
{
    Ref<vantor::StringBuilder> key(vantor::StringBuilder::New());
    key->AppendUtf8(texts::kAccountErrorKeyPrefix)->AppendInt32(code);
    return Localisation::Get(key->ToManagedString());
}

vantor::Object* AccountForms::ParseReply(ManagedString* text)
{
    Ref<JsonNode> reply;
    try
    {
        reply = Json::Parse(text);
    }
    catch (const vantor::ManagedException&)
    {
        // Text that cannot be parsed is treated like a reply of the wrong shape. Only managed
        // exceptions are caught; others pass through.
        return nullptr;
    }
    // Valid JSON with something else at the top, such as [1], also gives null.
    return vantor::As<JsonObject>(reply.Get());
}

// The login form.

void LoginForm::Submit()
{
    Ref<LoginForm> self(this);
    // Login has no checks of its own before the request; wrong entries come back as server error
    // codes.
    Ref<WebRequestRunner> runner(WebRequestRunner::GetInstance());
    Ref<ManagedString> url(ServerConfig::UrlOf(texts::kLoginPath));
    Ref<WebFormFields> form(NewForm({FormField::Make(vantor::StringNew(texts::kNameField), LabelText(nameLabel.Get())),
                                     FormField::Make(vantor::StringNew(texts::kPasswordField),
                                                     Md5Hex(InputValue(passwordInput.Get())))}));
    // Both callbacks are bound to this form, so the reply finds the labels and delegates of the
    // form that sent it.
    runner->Post(url.Get(), form.Get(), TextCallback::New(this, vantor::MethodOf<&Login_OnReply>()),
                 TextCallback::New(this, vantor::MethodOf<&Login_Fail>()));
}

void LoginForm::OnReply(ManagedString* text)
{
    // True makes a reply without a token a failure, since a login has nothing to go on with
    // otherwise.
    HandleReply(this, text, true, texts::kAccountLoginDoneLog);
}

// Reached in two ways: from the runner when the request fails, and from HandleReply when the reply
// is bad. The screen sees both through the same delegate.
void LoginForm::Fail(ManagedString* text)
{
    Ref<ManagedString> held(text);
    RunTextCallback(onFailure.Get(), held.Get());
}

void LoginForm::OpenNameKeyboard()
{
    AccountForms::OpenNameKeyboard(nameLabel.Get());
}

void LoginForm::OpenPasswordKeyboard()
{
    AccountForms::OpenPasswordKeyboard(passwordInput.Get());
}

void LoginForm::Clear()
{
    Ref<LoginForm> self(this);
    nameLabel->SetText(Localisation::Get(texts::kAccountNamePlaceholderKey));
    nameInput->SetValue(vantor::StringEmpty());
    // The same constant names the posted field in Submit and the text looked up here, so changing
    // it affects both.
    passwordLabel->SetText(Localisation::Get(texts::kPasswordField));
    passwordInput->SetValue(vantor::StringEmpty());
}

// The registration form.

const char* RegistrationForm::FirstFailedCheck()
{
    // The checks run in a fixed order and stop at the first failure. The result is the
    // localisation key of its message, so the player hears of one problem at a time.
    Ref<ManagedString> name(InputValue(nameInput.Get()));
    // A name of exactly the minimum length passes.
    if (vantor::StringLength(name.Get()) < kMinNameLength)
        return texts::kAccountCheckKeys[0];
    if (StartsOrEndsWith(name.Get(), u'_'))
        return texts::kAccountCheckKeys[1];
    if (StartsOrEndsWith(name.Get(), u'-'))
        return texts::kAccountCheckKeys[2];
    // Measures the password as typed, before Submit turns it into a digest of fixed length.
    if (vantor::StringLength(InputValue(passwordInput.Get())) < kMinPasswordLength)
        return texts::kAccountCheckKeys[3];
    Ref<vantor::Regex> pattern(vantor::Regex::New(vantor::StringNew(texts::kAccountEmailPattern)));
    // IsMatch is content with a match anywhere in the text, so only anchors in the pattern itself
    // make it cover the whole address.
    if (!pattern->IsMatch(LabelText(emailLabel.Get())))
        return texts::kAccountCheckKeys[4];
    // Null means that all checks passed; Submit sends the request only then.
    return nullptr;
}

void RegistrationForm::Submit()
{
    Ref<RegistrationForm> self(this);
    // A failed check shows its notice and ends here: no request goes out and neither callback
    // runs.
    if (const char* failed = FirstFailedCheck())
    {
        PopupMessages::ShowNotice(Localisation::Get(failed));
        return;
    }
    Ref<WebRequestRunner> runner(WebRequestRunner::GetInstance());
    Ref<ManagedString> url(ServerConfig::UrlOf(texts::kRegisterPath));
    // The same fields as a login plus the e-mail address, which is read from its label like the
    // name.
    Ref<WebFormFields> form(
        NewForm({FormField::Make(vantor::StringNew(texts::kNameField), LabelText(nameLabel.Get())),
                 FormField::Make(vantor::StringNew(texts::kEmailField), LabelText(emailLabel.Get())),
                 FormField::Make(vantor::StringNew(texts::kPasswordField), Md5Hex(InputValue(passwordInput.Get())))}));
    runner->Post(url.Get(), form.Get(), TextCallback::New(this, vantor::MethodOf<&Registration_OnReply>()),
                 TextCallback::New(this, vantor::MethodOf<&Registration_Fail>()));
}

void RegistrationForm::OnReply(ManagedString* text)
{
    Ref<RegistrationForm> self(this);
    // Goes first, so the overlay is gone before a popup opens or the panels change. A bad reply
    // reaches Fail as well, which hides it again, so the call has to stand being repeated.
    LoadingOverlay::HideIfAlive();
    // False lets a reply without a token succeed, because the player signs in on the login panel
    // afterwards.
    HandleReply(this, text, false, texts::kAccountRegistrationDoneLog);
}

void RegistrationForm::Fail(ManagedString* text)
{
    Ref<ManagedString> held(text);
    // Needed here too, since a request that fails outright never passes through OnReply.
    LoadingOverlay::HideIfAlive();
    RunTextCallback(onFailure.Get(), held.Get());
}

void RegistrationForm::OpenNameKeyboard()
{
    AccountForms::OpenNameKeyboard(nameLabel.Get());
}

void RegistrationForm::OpenPasswordKeyboard()
{
    AccountForms::OpenPasswordKeyboard(passwordInput.Get());
}

void RegistrationForm::Clear()
{
    Ref<RegistrationForm> self(this);
    nameLabel->SetText(Localisation::Get(texts::kAccountNamePlaceholderKey));
    nameInput->SetValue(vantor::StringEmpty());
    passwordLabel->SetText(Localisation::Get(texts::kPasswordField));
    passwordInput->SetValue(vantor::StringEmpty());
    // As with the password, the posted field's name doubles as the localisation key.
    emailLabel->SetText(Localisation::Get(texts::kEmailField));
    emailInput->SetValue(vantor::StringEmpty());
}

void RegistrationForm::Later()
{
    RunAction(onLater.Get());
}

// The scene.

void AccountScreen::Start()
{
    Ref<AccountScreen> self(this);
    // Created before anything else because the early way out below already needs it.
    navigator = SceneNavigator::New();
    const bool nameEmpty = IsEmpty(PlayerAccount::GetPlayerName());
    const bool tokenEmpty = IsEmpty(ServerConfig::GetStoredToken());
    LogFlag(texts::kAccountNameEmptyLog, nameEmpty);
    LogFlag(texts::kAccountTokenEmptyLog, tokenEmpty);
    // Both the name and the token must be present to skip the forms. With either one missing the
    // player signs in again.
    if (!nameEmpty && !tokenEmpty)
    {
        navigator->GoToScene(SceneId::ProfileSync);
        // On this path the forms get no delegates and the panels stay as the scene holds them.
        return;
    }
    // Success and later act on this screen, so they are bound to it. The failure handlers are
    // static and need no target.
    registrationForm->onSuccess = vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_OnRegistered>());
    registrationForm->onFailure = TextCallback::New(nullptr, vantor::MethodOf<&Screen_OnRegistrationFailed>());
    registrationForm->onLater = vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_OnLaterPressed>());
    loginForm->onSuccess = vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_OnLoggedIn>());
    loginForm->onFailure = TextCallback::New(nullptr, vantor::MethodOf<&Screen_OnLoginFailed>());
    // The scene opens on the login panel; the registration object stays inactive until
    // ShowRegistrationPanel wakes it.
    loginPanel->SetActive(true);
    registrationPanel->SetActive(false);
}

void AccountScreen::ShowRegistrationPanel()
{
    Ref<AccountScreen> self(this);
    // The object has to be active before its tween can run, and Start has switched the
    // registration panel off.
    Ref<ke::GameObject>(registrationTween->GetGameObject())->SetActive(true);
    registrationTween->PlayForward();
    loginTween->PlayReverse();
    // Clears the form being left, so its entries are gone when the player comes back.
    loginForm->Clear();
}

// The mirror of ShowRegistrationPanel. It also runs after a successful registration, by which time
// the account has been stored and the form can be cleared.
void AccountScreen::ShowLoginPanel()
{
    Ref<AccountScreen> self(this);
    Ref<ke::GameObject>(loginTween->GetGameObject())->SetActive(true);
    registrationTween->PlayReverse();
    loginTween->PlayForward();
    registrationForm->Clear();
}

void AccountScreen::OnRegistered()
{
    ShowLoginPanel();
}

void AccountScreen::OnLoggedIn()
{
    // Set before the scene changes so that the sync scene can find it. The shortcut in Start
    // leaves the flag alone, so only a fresh login asks for the download here.
    ProfileSync::DownloadNeeded = true;
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::ProfileSync);
}

void AccountScreen::OnLaterPressed()
{
    // Nothing happens yet: the scene is left only if the popup runs the delegate it is given.
    PopupMessages::ShowSkipAccountConfirm(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_ContinueWithoutAccount>()));
}

void AccountScreen::OnLoginFailed(ManagedString* text)
{
    ShowFailure(text, s_LoginRetry, s_LoginIgnore);
}

void AccountScreen::OnRegistrationFailed(ManagedString* text)
{
    ShowFailure(text, s_RegistrationRetry, s_RegistrationIgnore);
}

void AccountScreen::RetryRequest()
{
    // The screen keeps no copy of the request and relies on the runner to know which one to
    // repeat. That is why one function serves both forms.
    WebRequestRunner::GetInstance()->Retry();
}

// Does nothing on purpose of the popup's second choice: Fail clears no fields, so the form is
// still there as the player left it.
void AccountScreen::Ignore() {}

void AccountScreen::ContinueWithoutAccount()
{
    // No name or token is stored on this way out.
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::Title);
}

namespace
{
// These bridges serve only the class tables below, so they can follow the members they call. The
// constructors run just the base class's construction.
void Login_ctor(LoginForm* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<LoginForm>(self).Get());
}
void Login_Submit(LoginForm* self, const Method*)
{
    Ref<LoginForm>(self)->Submit();
}
void Login_OpenNameKeyboard(LoginForm* self, const Method*)
{
    Ref<LoginForm>(self)->OpenNameKeyboard();
}
void Login_OpenPasswordKeyboard(LoginForm* self, const Method*)
{
    Ref<LoginForm>(self)->OpenPasswordKeyboard();
}
void Login_Clear(LoginForm* self, const Method*)
{
    Ref<LoginForm>(self)->Clear();
}
void Registration_ctor(RegistrationForm* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<RegistrationForm>(self).Get());
}
void Registration_Submit(RegistrationForm* self, const Method*)
{
    Ref<RegistrationForm>(self)->Submit();
}
void Registration_OpenNameKeyboard(RegistrationForm* self, const Method*)
{
    Ref<RegistrationForm>(self)->OpenNameKeyboard();
}
void Registration_OpenPasswordKeyboard(RegistrationForm* self, const Method*)
{
    Ref<RegistrationForm>(self)->OpenPasswordKeyboard();
}
void Registration_Clear(RegistrationForm* self, const Method*)
{
    Ref<RegistrationForm>(self)->Clear();
}
void Registration_Later(RegistrationForm* self, const Method*)
{
    Ref<RegistrationForm>(self)->Later();
}
void Screen_ctor(AccountScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<AccountScreen>(self).Get());
}
void Screen_Start(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->Start();
}
void Screen_ShowRegistrationPanel(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->ShowRegistrationPanel();
}
void Screen_ShowLoginPanel(AccountScreen* self, const Method*)
{
    Ref<AccountScreen>(self)->ShowLoginPanel();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The tables list what the runtime can find by name. A new handler needs a bridge above and a line
// here, and its text must match the name that callers use. Static members have macros of their
// own. AccountForms lists no members, so its helpers can be called from C++ but not by name; the
// same goes for FirstFailedCheck.
VANTOR_CLASS_BEGIN(AccountForms, "", "AccountForms", vantor::Object, kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LoginForm, "", "LoginForm", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(onSuccess, kFieldPublic)
VANTOR_FIELD(onFailure, kFieldPublic)
VANTOR_FIELD(nameLabel, kFieldPublic)
VANTOR_FIELD(nameInput, kFieldPublic)
VANTOR_FIELD(passwordLabel, kFieldPublic)
VANTOR_FIELD(passwordInput, kFieldPublic)
VANTOR_FIELD(lastError, kFieldPublic)
VANTOR_METHOD(".ctor", &Login_ctor)
VANTOR_METHOD("Submit", &Login_Submit)
VANTOR_METHOD("OnReply", &Login_OnReply)
VANTOR_METHOD("Fail", &Login_Fail)
VANTOR_METHOD("OpenNameKeyboard", &Login_OpenNameKeyboard)
VANTOR_METHOD("OpenPasswordKeyboard", &Login_OpenPasswordKeyboard)
VANTOR_METHOD("Clear", &Login_Clear)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RegistrationForm, "", "RegistrationForm", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(onSuccess, kFieldPublic)
VANTOR_FIELD(onFailure, kFieldPublic)
VANTOR_FIELD(onLater, kFieldPublic)
VANTOR_FIELD(nameLabel, kFieldPublic)
VANTOR_FIELD(nameInput, kFieldPublic)
VANTOR_FIELD(passwordLabel, kFieldPublic)
VANTOR_FIELD(passwordInput, kFieldPublic)
VANTOR_FIELD(emailLabel, kFieldPublic)
VANTOR_FIELD(emailInput, kFieldPublic)
VANTOR_FIELD(lastError, kFieldPublic)
VANTOR_METHOD(".ctor", &Registration_ctor)
VANTOR_METHOD("Submit", &Registration_Submit)
VANTOR_METHOD("OnReply", &Registration_OnReply)
VANTOR_METHOD("Fail", &Registration_Fail)
VANTOR_METHOD("OpenNameKeyboard", &Registration_OpenNameKeyboard)
VANTOR_METHOD("OpenPasswordKeyboard", &Registration_OpenPasswordKeyboard)
VANTOR_METHOD("Clear", &Registration_Clear)
VANTOR_METHOD("Later", &Registration_Later)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AccountScreen, "", "AccountScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(registrationForm, kFieldPublic)
VANTOR_FIELD(loginForm, kFieldPublic)
VANTOR_FIELD(loginPanel, kFieldPublic)
VANTOR_FIELD(registrationPanel, kFieldPublic)
VANTOR_FIELD(registrationTween, kFieldPublic)
VANTOR_FIELD(loginTween, kFieldPublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_STATIC_FIELD(s_LoginRetry, kFieldPublic)
VANTOR_STATIC_FIELD(s_LoginIgnore, kFieldPublic)
VANTOR_STATIC_FIELD(s_RegistrationRetry, kFieldPublic)
VANTOR_STATIC_FIELD(s_RegistrationIgnore, kFieldPublic)
VANTOR_METHOD(".ctor", &Screen_ctor)
VANTOR_METHOD("Start", &Screen_Start)
VANTOR_METHOD("ShowRegistrationPanel", &Screen_ShowRegistrationPanel)
VANTOR_METHOD("ShowLoginPanel", &Screen_ShowLoginPanel)
VANTOR_METHOD("OnRegistered", &Screen_OnRegistered)
VANTOR_METHOD("OnLoggedIn", &Screen_OnLoggedIn)
VANTOR_METHOD("OnLaterPressed", &Screen_OnLaterPressed)
VANTOR_STATIC_METHOD("OnLoginFailed", &Screen_OnLoginFailed)
VANTOR_STATIC_METHOD("OnRegistrationFailed", &Screen_OnRegistrationFailed)
VANTOR_STATIC_METHOD("RetryRequest", &Screen_RetryRequest)
VANTOR_STATIC_METHOD("Ignore", &Screen_Ignore)
VANTOR_METHOD("ContinueWithoutAccount", &Screen_ContinueWithoutAccount)
VANTOR_CLASS_END()
} // namespace game
