#include "Game/App/Tests/Web/WebTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Classes/Kavra/WWWConnection.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Host/NetAccess.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace apptest
{
namespace
{
// The three recorder functions are used twice: the class table below lists them as methods, and
// the recorder's delegates are bound to them. The reference keeps the recorder alive while the
// list grows.
void Recorder_Success(WebRecorder* self, vantor::ManagedString* text, const vantor::Method*)
{
    vantor::Ref<WebRecorder> recorder(self);
    recorder->successes->Add(text);
}
void Recorder_Failure(WebRecorder* self, vantor::ManagedString* text, const vantor::Method*)
{
    vantor::Ref<WebRecorder> recorder(self);
    recorder->failures->Add(text);
}
void Recorder_Done(WebRecorder* self, const vantor::Method*)
{
    ++vantor::Ref<WebRecorder>(self)->done;
}

// Copies managed strings into plain UTF-8 ones, so tests can compare whole lists with ==.
std::vector<std::string> Texts(TextList* list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->Count(); ++i)
        out.push_back(servicestest::Utf8(list->At(i).Get()));
    return out;
}
} // namespace

VANTOR_CLASS_BEGIN(WebRecorder, "WebTests", "WebRecorder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(successes, vantor::kFieldPublic)
VANTOR_FIELD(failures, vantor::kFieldPublic)
VANTOR_FIELD(done, vantor::kFieldPublic)
VANTOR_METHOD("Success", &Recorder_Success)
VANTOR_METHOD("Failure", &Recorder_Failure)
VANTOR_METHOD("Done", &Recorder_Done)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kWebTestClasses[] = {&WebRecorder::VantorDescribe};
// Runs as a static initialiser, so the class is registered before the first test. SetUp asserts
// the result.
const bool s_WebTestImageHandedOver =
    kavraengine::AddScriptImage({"KavraWebTests.dll", kWebTestClasses, std::size(kWebTestClasses)});
} // namespace

// The lists are made at once because Texts and Calls read them without a null check. The reference
// holds the new object while they are allocated.
WebRecorder* WebRecorder::New()
{
    vantor::Ref<WebRecorder> recorder(vantor::New<WebRecorder>());
    recorder->successes = TextList::New();
    recorder->failures = TextList::New();
    return recorder.Get();
}

// Each call makes a new delegate bound to this recorder, so a request keeps reporting here even
// after the fixture has moved on to another recorder.
game::TextCallback* WebRecorder::Success()
{
    return game::TextCallback::New(this, vantor::MethodOf<&Recorder_Success>());
}

game::TextCallback* WebRecorder::Failure()
{
    return game::TextCallback::New(this, vantor::MethodOf<&Recorder_Failure>());
}

vantor::Action* WebRecorder::Done()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Recorder_Done>());
}

std::vector<std::string> WebRecorder::Successes() const
{
    return Texts(successes.Get());
}

std::vector<std::string> WebRecorder::Failures() const
{
    return Texts(failures.Get());
}

size_t WebRecorder::Calls() const
{
    return size_t(successes->Count() + failures->Count() + done);
}

void WebTest::SetUp()
{
    ASSERT_TRUE(s_WebTestImageHandedOver);
    ServicesTest::SetUp();
    // The folder is made once per process and shared by the tests, so the stored preferences are
    // deleted before each of them.
    static const std::string folder = MakeProcessTemporaryFolder("kavra-web-tests");
    prefsFolder = folder;
    ::PlayerPrefs::SetStorePath((folder + "/prefs.bin").c_str());
    ::PlayerPrefs::DeleteAll();
    KavraInstallWWWConnectionLayer();
    SetHostNetAccess(HostNetAccess::kLoopback);

    uiRoot = &MakeObject(game::texts::kUiRootName);
    // The overlay prefab: the overlay on its root, a backdrop child with a sprite, its fader and an alpha
    // tween; wired before the overlay's Awake runs.
    ::GameObject& overlay = MakeObject("Loading Overlay");
    // Awake does not run on an inactive object. Switching the overlay off until its fader and
    // tween are assigned means that its Awake finds both.
    overlay.SetActive(false);
    ::GameObject& backdrop = MakeObject("Backdrop");
    backdrop.GetTransform().SetParent(&overlay.GetTransform());
    AddBehaviour<uikit::UISprite>(backdrop);
    auto* fader = AddBehaviour<game::UiFader>(backdrop);
    auto* tween = AddBehaviour<uikit::TweenAlpha>(backdrop);
    // Played forwards the tween shows the backdrop, and played backwards it hides it.
    tween->from = 0.0f;
    tween->to = 1.0f;
    auto* component = AddBehaviour<game::LoadingOverlay>(overlay);
    component->Fader = fader;
    component->Tween = tween;
    overlay.SetActive(true);
    AddResource(game::texts::kLoadingOverlayPrefab, overlay);
    ::GameObject& runner = MakeObject("Web Request Runner");
    AddBehaviour<game::WebRequestRunner>(runner);
    AddResource(game::texts::kWebRunnerPrefab, runner);
    // The popups play the interface sounds.
    AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
    // The popup rig builds its objects through these two functions, so they belong to this fixture
    // like the others.
    menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                   [](::GameObject& target, vantor::Class* klass)
                                   { return AddBehaviourOfClass(target, klass); }};
    AddResource(game::texts::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
    // The prefabs' own Awake made them the instances: the services make their copies.
    game::LoadingOverlay::Instance = nullptr;
    game::WebRequestRunner::Instance = nullptr;
    game::OnlineServiceClient::Instance = nullptr;
    game::PopupManager::s_Instance = nullptr;

    // The variable has to be set before the initialiser runs again, since the base address is read
    // there. In the other order the client would keep an earlier address.
    setenv(game::texts::kAccountServerVariable, standIn.BaseUrl().c_str(), 1);
    servicestest::RunClassInitializerAgain(vantor::ClassOf<game::ServerConfig>());
    game::PlayerAccount::EnsureInitialized();
    game::PlayerAccount::SetPlayerName(vantor::StringEmpty());
    game::PlayerAccount::SetOnlineToken(vantor::StringEmpty());
    // Cleared last, so that searches of the log and the check for secrets see only what the test
    // itself caused.
    log.Clear();
}

void WebTest::TearDown()
{
    // The log is copied first, before the teardown steps below can add to it.
    const std::string all = log.All();
    for (const std::string& secret : secrets)
        EXPECT_EQ(all.find(secret), std::string::npos) << "the log holds a secret: " << secret;
    // A test that slowed the game would otherwise slow the next one too.
    kavraengine::Time::set_timeScale(1.0f);
    unsetenv(game::texts::kAccountServerVariable);
    game::LoadingOverlay::Instance = nullptr;
    game::WebRequestRunner::Instance = nullptr;
    game::OnlineServiceClient::Instance = nullptr;
    game::PopupManager::s_Instance = nullptr;
    game::SoundManager::Instance = nullptr;
    // Undoes the installation in SetUp. The emptied preferences are then synced while their path
    // is still set, so the file does not keep a token.
    KavraRemoveWWWConnectionLayer();
    ::PlayerPrefs::DeleteAll();
    ::PlayerPrefs::Sync();
    ::PlayerPrefs::SetStorePath("");
    ServicesTest::TearDown();
}

// The limit is real time, while each frame advances game time by a fixed step, so many game
// seconds can pass in one real second. The condition is tested before the clock: one that already
// holds costs no frame, and one met by the last frame still counts. The short sleep gives the
// loopback exchange time to proceed.
bool WebTest::FramesUntil(const std::function<bool()>& done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Steps game time only, without sleeping, so it is no way to wait for a reply from the network.
void WebTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrame();
}

// Builds a list such as [{"key":"a","en":"b"}]. The comma is added once something follows the
// bracket, and no rows give []. Keys and texts go in unescaped, so they must not contain quotes or
// backslashes.
void WebTest::UseTexts(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::string json = "[";
    for (const auto& [key, text] : rows)
        json += std::string(json.size() > 1 ? "," : "") + "{\"key\":\"" + key + "\",\"en\":\"" + text + "\"}";
    json += "]";
    game::Localisation::LoadText(vantor::StringNew(json.c_str()));
}

// Reads the instance without creating it, so null tells a test that no overlay has been made yet.
// LoadingOverlay::GetInstance would make one.
game::LoadingOverlay* WebTest::Overlay()
{
    return game::LoadingOverlay::Instance.Get();
}

game::UiFader* WebTest::OverlayFader()
{
    return Overlay() != nullptr ? Overlay()->Fader.Get() : nullptr;
}

vantor::ManagedString* WebTest::Url(const char* path)
{
    return game::ServerConfig::UrlOf(path);
}
} // namespace apptest
