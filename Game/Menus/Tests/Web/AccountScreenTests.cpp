// The account scene against the account server's in-process stand-in: the registration checks, the
// login and registration journeys, server errors and their retry, replies that are not what the forms
// expect, the time-out, the scene's start for a player already signed in, and the secrets kept out of
// the log.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Game/Menus/Screens/AccountScreen.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/App/Localisation/Localisation.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Tools/AccountStub/AccountProtocol.h"
#include "Platform/Vantor/VantorObjects.h"

namespace apptest
{
namespace
{
using game::SceneId;
using servicestest::S;
using servicestest::ScopedLevelLoadRecorder;
using servicestest::Utf8;

constexpr const char* kAccountToken = "9b2e4d6f8a0c1e3f5b7d9f1a3c5e7a90";
constexpr const char* kPasswordDigest = "5f4dcc3b5aa765d61d8327deb882cf99"; // of "password"

class AccountSceneTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        for (vantor::Class* klass : {vantor::ClassOf<game::SceneNavigator>(), vantor::ClassOf<game::ProfileSync>()})
            servicestest::RunClassInitializerAgain(klass);
        game::ScreenFader::s_Instance = nullptr;
        loads.emplace();
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
        UseTexts({{"account_error_3", "That name is taken."},
                  {game::texts::kAccountNamePlaceholderKey, "Your name"},
                  {game::texts::kPasswordField, "Password"},
                  {game::texts::kEmailField, "E-mail"},
                  {game::texts::kAccountCheckKeys[0], "Name too short"},
                  {game::texts::kAccountCheckKeys[1], "No underscore at the ends"},
                  {game::texts::kAccountCheckKeys[2], "No hyphen at the ends"},
                  {game::texts::kAccountCheckKeys[3], "Password too short"},
                  {game::texts::kAccountCheckKeys[4], "E-mail not valid"},
                  {game::texts::kWebConnectionKey, "No connection to the server."},
                  {game::texts::kMsgNetworkErrorTitle, "No connection"}});
        MarkSecret(kAccountToken);
        MarkSecret(kPasswordDigest);
        MarkSecret("password");
        login = AddBehaviour<game::LoginForm>(MakeObject("LoginPanel"));
        registration = AddBehaviour<game::RegistrationForm>(MakeObject("RegistrationPanel"));
        login->nameLabel = Label("LoginName");
        login->nameInput = Input("LoginNameInput");
        login->passwordLabel = Label("LoginPassword");
        login->passwordInput = Input("LoginPasswordInput");
        registration->nameLabel = Label("RegName");
        registration->nameInput = Input("RegNameInput");
        registration->passwordLabel = Label("RegPassword");
        registration->passwordInput = Input("RegPasswordInput");
        registration->emailLabel = Label("RegEmail");
        registration->emailInput = Input("RegEmailInput");
        login->Clear();
        registration->Clear();
    }
    void TearDown() override
    {
        loads.reset();
        game::ScreenFader::s_Instance = nullptr;
        game::SceneNavigator::Current = nullptr;
        WebTest::TearDown();
    }
    uikit::UILabel* Label(const char* name) { return AddBehaviour<uikit::UILabel>(MakeObject(name)); }
    uikit::UIInput* Input(const char* name) { return AddBehaviour<uikit::UIInput>(MakeObject(name)); }

    // The scene behaviour over the two forms; the engine starts it in the next frame.
    game::AccountScreen* StartScene()
    {
        screen = AddBehaviour<game::AccountScreen>(MakeObject("AccountScene"));
        screen->loginForm = login;
        screen->registrationForm = registration;
        screen->loginPanel = login->GetGameObject();
        screen->registrationPanel = registration->GetGameObject();
        screen->loginTween = AddBehaviour<uikit::TweenPosition>(MakeObject("LoginTween"));
        screen->registrationTween = AddBehaviour<uikit::TweenPosition>(MakeObject("RegistrationTween"));
        RunFrame();
        return screen;
    }
    static void Type(uikit::UILabel* label, uikit::UIInput* input, const char* text)
    {
        input->SetValue(S(text));
        label->SetText(S(text));
    }
    void FillRegistration(const char* name, const char* password, const char* email)
    {
        Type(registration->nameLabel.Get(), registration->nameInput.Get(), name);
        registration->passwordInput->SetValue(S(password));
        if (email != nullptr)
            Type(registration->emailLabel.Get(), registration->emailInput.Get(), email);
    }
    std::vector<std::string> SceneLoaded()
    {
        FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 10.0);
        return ScopedLevelLoadRecorder::Names();
    }
    static std::string SceneName(SceneId scene) { return game::texts::kSceneNames[static_cast<int>(scene)]; }
    bool PopupWith(const std::string& message, double seconds = 20.0)
    {
        return FramesUntil([&] { return menustest::ProbePopup().message == message; }, seconds);
    }
    static game::PopupWindow* Window() { return game::PopupManager::GetInstance()->LiveWindow(); }
    void NoSecretLogged()
    {
        const std::string all = log.All();
        for (const std::string& secret : secrets)
            EXPECT_EQ(all.find(secret), std::string::npos) << "a secret reached the log";
    }

    std::optional<ScopedLevelLoadRecorder> loads;
    game::LoginForm* login = nullptr;
    game::RegistrationForm* registration = nullptr;
    game::AccountScreen* screen = nullptr;
};

TEST_F(AccountSceneTest, TheRegistrationChecksStopAtTheFirstFailureAndSendNothing)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* email; // null: the empty field, whose label shows its caption
        const char* notice; // null: every check passes
    };
    const Case cases[] = {
        {"Ana", "secret", "ana@example.org", nullptr},
        {"An", "secret", "ana@example.org", "Name too short"},
        {"An", "short", "ana@example.org", "Name too short"}, // only the first failure
        {"_Ana", "secret", "ana@example.org", "No underscore at the ends"},
        {"Ana_", "secret", "ana@example.org", "No underscore at the ends"},
        {"-Ana", "secret", "ana@example.org", "No hyphen at the ends"},
        {"Ana-", "secret", "ana@example.org", "No hyphen at the ends"},
        {"A_n-a", "secret", "ana@example.org", nullptr},
        {"Ana", "short", "ana@example.org", "Password too short"},
        {"Ana", "secret", nullptr, "E-mail not valid"},
        {"Ana", "secret", "<b>ana</b>", "E-mail not valid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        registration->Clear();
        FillRegistration(c.name, c.password, c.email);
        const char* failed = registration->FirstFailedCheck();
        if (c.notice == nullptr)
        {
            EXPECT_EQ(failed, nullptr);
            continue;
        }
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(Utf8(game::Localisation::Get(failed)), c.notice);
    }
    // Through the button: the notice, the form kept, nothing sent.
    FillRegistration("An", "short", "ana@example.org");
    registration->Submit();
    ASSERT_TRUE(PopupWith("Name too short", 5.0));
    EXPECT_EQ(Utf8(registration->nameInput->GetValue()), "An");
    Frames(10);
    EXPECT_EQ(standIn.RequestCount(), 0u);
}

TEST_F(AccountSceneTest, ALoginStoresTheNameAndTokenAndGoesToTheSyncSceneWithTheDownloadFlag)
{
    standIn.Script("/login", {200, std::string("{\"error\":0,\"token\":\"") + kAccountToken + "\"}"});
    StartScene();
    EXPECT_TRUE(login->GetGameObject()->get_activeSelf());
    EXPECT_FALSE(registration->GetGameObject()->get_activeSelf());
    Type(login->nameLabel.Get(), login->nameInput.Get(), "Ana");
    login->passwordInput->SetValue(S("password"));
    login->Submit();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::ProfileSync)});
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/login");
    EXPECT_EQ(seen[0].fields, (accountstub::FormFields{{"name", "Ana"}, {"password", kPasswordDigest}}));
    EXPECT_EQ(Utf8(game::PlayerAccount::GetPlayerName()), "Ana");
    EXPECT_EQ(Utf8(game::PlayerAccount::GetOnlineToken()), kAccountToken);
    EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), kAccountToken);
    EXPECT_TRUE(game::ProfileSync::DownloadNeeded);
    // The store that holds the token is the owner's alone.
    ::PlayerPrefs::Sync();
    struct stat status = {};
    ASSERT_EQ(::stat((prefsFolder + "/prefs.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(log.All().find(game::texts::kAccountLoginDoneLog), std::string::npos);
    EXPECT_NE(log.All().find(std::string(game::texts::kAccountTokenEmptyLog) + "True"), std::string::npos);
    NoSecretLogged();
}

TEST_F(AccountSceneTest, AServerErrorShowsItsTextAndRetryResendsTheSameFields)
{
    standIn.Script("/login", {200, R"({"error":3})"});
    StartScene();
    Type(login->nameLabel.Get(), login->nameInput.Get(), "Ana");
    login->passwordInput->SetValue(S("password"));
    login->Submit();
    ASSERT_TRUE(PopupWith("That name is taken.")) << log.All();
    EXPECT_EQ(Utf8(login->lastError.Get()), "That name is taken.");
    Frames(60);
    Window()->OnPrimaryButton();
    ASSERT_TRUE(FramesUntil([&] { return standIn.RequestCount() == 2u; }));
    EXPECT_EQ(standIn.Requests()[1].body, standIn.Requests()[0].body);
    // The resent request's reply: the same popup again.
    Frames(5);
    ASSERT_TRUE(PopupWith("That name is taken."));
    Frames(60);
    EXPECT_EQ(Utf8(game::PlayerAccount::GetPlayerName()), "");
    EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), "");
    NoSecretLogged();
}

TEST_F(AccountSceneTest, ALoginReplyWithoutATokenOrNotAnObjectFailsAndStoresNothing)
{
    const char* replies[] = {R"({"error":0})", R"({"error":0,"token":""})", R"({"error":0,"token":{"a":1}})",
                             "[1,2]", "", "<html>proxy</html>"};
    for (const char* reply : replies)
    {
        SCOPED_TRACE(reply);
        vantor::Ref<WebRecorder> recorder = WebRecorder::New();
        login->onFailure = recorder->Failure();
        login->onSuccess = recorder->Done();
        standIn.Script("/login", {200, reply});
        Type(login->nameLabel.Get(), login->nameInput.Get(), "Ana");
        login->Submit();
        ASSERT_TRUE(FramesUntil([&] { return recorder->Calls() >= 1; }));
        EXPECT_EQ(recorder->done, 0);
        EXPECT_EQ(recorder->Failures(), std::vector<std::string>{"No connection to the server."});
        EXPECT_EQ(Utf8(game::PlayerAccount::GetPlayerName()), "");
        EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), "");
        Frames(70); // the busy overlay gone before the next request
    }
}

TEST_F(AccountSceneTest, ARequestWithoutAnAnswerFailsWithTheTimeOutText)
{
    standIn.Script("/login", {200, R"({"error":0})", 0, true});
    vantor::Ref<WebRecorder> recorder = WebRecorder::New();
    login->onFailure = recorder->Failure();
    Type(login->nameLabel.Get(), login->nameInput.Get(), "Ana");
    login->Submit();
    ASSERT_TRUE(FramesUntil([&] { return recorder->Calls() >= 1; }, 40.0));
    EXPECT_EQ(recorder->Failures(), std::vector<std::string>{game::texts::kWebTimeoutText});
    // The late reply is handled as usual: a login without a token fails again; nothing is stored.
    standIn.Release();
    ASSERT_TRUE(FramesUntil([&] { return recorder->Calls() >= 2; }));
    EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), "");
}

TEST_F(AccountSceneTest, ARegistrationReturnsToAnEmptyLoginPanel)
{
    standIn.Script("/register", {200, std::string("{\"error\":0,\"token\":\"") + kAccountToken + "\"}"});
    StartScene();
    screen->ShowRegistrationPanel();
    EXPECT_EQ(Utf8(login->nameLabel->GetText()), "Your name");
    FillRegistration("Ana", "password", "ana@example.org");
    registration->Submit();
    ASSERT_TRUE(FramesUntil([&] { return Utf8(registration->nameLabel->GetText()) == "Your name"; })) << log.All();
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/register");
    EXPECT_EQ(seen[0].fields, (accountstub::FormFields{{"name", "Ana"}, {"email", "ana@example.org"},
                                                       {"password", kPasswordDigest}}));
    EXPECT_EQ(Utf8(registration->emailLabel->GetText()), "E-mail");
    EXPECT_EQ(Utf8(registration->passwordInput->GetValue()), "");
    EXPECT_TRUE(screen->loginTween->GetGameObject()->get_activeSelf());
    EXPECT_TRUE(ScopedLevelLoadRecorder::Loads().empty());
    NoSecretLogged();
}

TEST_F(AccountSceneTest, APlayerAlreadySignedInGoesOnWithoutTheFormsBound)
{
    game::PlayerAccount::SetPlayerName(S("Ana"));
    game::ServerConfig::SetStoredToken(S(kAccountToken));
    StartScene();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::ProfileSync)});
    EXPECT_EQ(login->onSuccess.Get(), nullptr);
    EXPECT_EQ(registration->onLater.Get(), nullptr);
    EXPECT_NE(log.All().find(std::string(game::texts::kAccountNameEmptyLog) + "False"), std::string::npos);
    NoSecretLogged();
}

TEST_F(AccountSceneTest, LongAndOddInputIsSentAsTyped)
{
    std::string longName(10000, 'n');
    const std::string surrogates = "A\xF0\x9F\x9A\x97Z"; // a car emoji between two letters
    standIn.Script("/login", {200, R"({"error":7})"});
    vantor::Ref<WebRecorder> recorder = WebRecorder::New();
    login->onFailure = recorder->Failure();
    for (const std::string& name : {longName, surrogates})
    {
        Type(login->nameLabel.Get(), login->nameInput.Get(), name.c_str());
        login->passwordInput->SetValue(S(name.c_str()));
        login->Submit();
        ASSERT_TRUE(FramesUntil([&] { return standIn.RequestCount() >= 1 && recorder->Calls() >= 1; }));
        EXPECT_EQ(standIn.Requests().back().fields.at(0).second, name);
        EXPECT_EQ(standIn.Requests().back().fields.at(1).second.size(), 32u);
        recorder->failures = TextList::New();
        Frames(70);
    }
}
TEST_F(AccountSceneTest, TheBuiltSceneOpensOnTheLoginPanelAndItsButtonsReachTheFormsAndTheScreen)
{
    standIn.Script("/login", {200, std::string("{\"error\":0,\"token\":\"") + kAccountToken + "\"}"});
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name)
    { return static_cast<kavraengine::GameObject*>(ScriptingWrapperForObject(&MakeObject(name))); };
    hooks.addBehaviour = [](kavraengine::GameObject* object, vantor::Class* klass)
    { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    vantor::Ref<game::AccountScreen> scene(game::BuildAccountScene(hooks));
    RunFrame();
    EXPECT_TRUE(scene->loginPanel->get_activeSelf());
    EXPECT_FALSE(scene->registrationPanel->get_activeSelf());
    EXPECT_EQ(Utf8(scene->loginForm->nameLabel->GetText()), "Your name");
    EXPECT_EQ(Utf8(scene->registrationForm->emailLabel->GetText()), "E-mail");
    const auto click = [&](kavraengine::GameObject* panel, const char* button)
    {
        vantor::Ref<kavraengine::Transform> found(vantor::Ref<kavraengine::Transform>(panel->get_transform())->Find(S(button)));
        ASSERT_NE(found.Get(), nullptr) << button;
        vantor::Ref<uikit::UIButton> kit(
            vantor::Ref<kavraengine::GameObject>(found->GetGameObject())->GetComponent<uikit::UIButton>());
        uikit::EventDelegate::Execute(kit->onClick.Get());
    };
    click(scene->loginPanel.Get(), "Register");
    EXPECT_TRUE(scene->registrationPanel->get_activeSelf());
    click(scene->registrationPanel.Get(), "Back");
    Type(scene->loginForm->nameLabel.Get(), scene->loginForm->nameInput.Get(), "Ana");
    scene->loginForm->passwordInput->SetValue(S("password"));
    click(scene->loginPanel.Get(), "SignIn");
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::ProfileSync)});
    EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), kAccountToken);
    NoSecretLogged();
}
} // namespace
} // namespace apptest
