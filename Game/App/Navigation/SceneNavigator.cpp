/*
 * Moves the game between scenes behind a screen fade. A GoToScene call starts the fade and hands
 * the fader a callback; that callback runs LoadScene, which records the scene and its history
 * entry and starts the level load. Before that, LoadScene may put off the destination to show new
 * achievements or synchronise the profile first, and ContinueToPendingScene later takes it up
 * again. The current scene, the pending scene and the fade time are static and so shared by all
 * navigators, while the history lives in GameGlobals.
 */
#include "Game/App/Navigation/SceneNavigator.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<SceneNavigator> SceneNavigator::Current;
// Forms an optional value with CurrentScene: while this is false, the Boot stored there means
// nothing. HasPendingScene and PendingScene pair up the same way.
bool SceneNavigator::HasCurrentScene;
SceneId SceneNavigator::CurrentScene;
float SceneNavigator::DefaultFadeTime;
bool SceneNavigator::HasPendingScene;
SceneId SceneNavigator::PendingScene;
Ref<vantor::Action> SceneNavigator::s_NoCarClose;

// Every scene number once, for the entry points and loaders made per scene.
#define KAVRA_EACH_SCENE(X)                                                                                 \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17)       \
        X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26)

namespace
{
// The music tracks the entry points of scenes 4 and 26, and of scene 11, keep playing.
constexpr int32_t kMenuMusicTrack = 1;
constexpr int32_t kCareerMusicTrack = 3;

using HistoryList = vantor::List<Ref<ManagedString>>;

// The scene history; a history set to null raises null reference, as any member access on it would.
HistoryList* History()
{
    GameGlobals::EnsureInitialized();
    HistoryList* history = GameGlobals::SceneHistory.Get();
    if (history == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    return history;
}

// The next-to-last entry parsed (the history has two or more).
SceneId PreviousIn(HistoryList* history)
{
    return ParseSceneId(Ref<ManagedString>(history->At(history->Count() - 2)).Get());
}

// The flag is tested first because CurrentScene starts as Boot, which would otherwise count as
// shown before anything was loaded.
bool IsShown(SceneId scene)
{
    return SceneNavigator::HasCurrentScene && SceneNavigator::CurrentScene == scene;
}

void Log(const char* text)
{
    ke::Debug::Log(vantor::StringNew(text));
}

void LogWithScene(const char* lead, SceneId scene)
{
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(lead)->Append(Ref<ManagedString>(SceneIdText(scene)).Get());
    ke::Debug::Log(line->ToManagedString());
}

// Some callers pass a string made on the spot, so it is held here for the length of the call.
void StartLevelLoad(ManagedString* name)
{
    Ref<ManagedString> held(name);
    ke::Application::LoadLevelAsync(held.Get(), -1, false, false);
}

// Fades the music out over the default time unless the track playing is `kept`.
void FadeOutMusicUnless(int32_t kept)
{
    Ref<SoundManager> sound(SoundManager::GetInstance());
    if (sound->CurrentMusicTrack != kept)
        sound->FadeOutMusic(SceneNavigator::DefaultFadeTime);
}

// Gives the entry points the null check a managed instance call would make, and returns its
// argument so that it can be used inside an expression.
SceneNavigator* Checked(SceneNavigator* self)
{
    if (self == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    return self;
}

// The loader of a scene: LoadScene with it (23 after a full collection of the managed heap).
template <int32_t N> void LoadEntry(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator> held(Checked(self));
    // Decided at compile time, so only the scene-23 loader contains the collection. It runs before
    // LoadScene, hence also when LoadScene then makes a detour.
    if constexpr (N == static_cast<int32_t>(SceneId::Race))
        vantor::CollectGarbage();
    held->LoadScene(static_cast<SceneId>(N));
}

// One instance per scene number, each going through GoToScene, so scene 15 reached this way still
// gets its car check.
template <int32_t N> void GoToEntry(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoToScene(static_cast<SceneId>(N));
}

// This loader and the next one serve the detours: they start the level without LoadScene's checks,
// which would otherwise send the detour into itself.
void LoadScene21NowEntry(SceneNavigator*, const Method*)
{
    SceneNavigator::LoadSceneNow(SceneId::Achievements);
}
void LoadScene26NowEntry(SceneNavigator*, const Method*)
{
    SceneNavigator::LoadSceneNow(SceneId::ProfileSync);
}

#define KAVRA_LOADER_METHOD(N) &vantor::MethodOf<&LoadEntry<N>>,
// Indexed by scene value, so KAVRA_EACH_SCENE must list the numbers in ascending order without
// gaps. A number too many fails to compile, but one too few leaves a null pointer at the end. The
// elements are functions that yield the method record, called when a loader is needed.
constexpr const Method* (*const kLoaderMethods[kSceneCount])() = {KAVRA_EACH_SCENE(KAVRA_LOADER_METHOD)};
#undef KAVRA_LOADER_METHOD

// The scene must be within 0-26; there is no range check.
const Method* LoaderOf(SceneId scene)
{
    return kLoaderMethods[static_cast<int32_t>(scene)]();
}

// Until this has run DefaultFadeTime is 0 rather than 0.6 seconds, which is why the members that
// read these statics call EnsureInitialized first.
void SceneNavigator_cctor(void*, const Method*)
{
    SceneNavigator::Current = nullptr;
    SceneNavigator::HasCurrentScene = false;
    SceneNavigator::CurrentScene = SceneId::Boot;
    SceneNavigator::DefaultFadeTime = 0.6f;
    SceneNavigator::HasPendingScene = false;
    SceneNavigator::PendingScene = SceneId::Boot;
    SceneNavigator::s_NoCarClose = nullptr;
}

void SceneNavigator_ctor(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator> held(self);
    // Must come before Current is set: the class initialiser sets Current to null and would wipe
    // out the new navigator if it ran afterwards.
    SceneNavigator::EnsureInitialized();
    SceneNavigator::Current = held;
    Ref<ScreenFader> fader(ScreenFader::GetInstance());
    // Starts from a fully covered screen and uncovers it, the counterpart of the fade-out that
    // precedes a scene change. The newest navigator also replaces the earlier one as Current.
    fader->SetOpacity(1.0f);
    fader->FadeIn(SceneNavigator::DefaultFadeTime);
}

void NoCarClose(void*, const Method*)
{
    Ref<PopupManager>(PopupManager::GetInstance())->Hide();
}

// Serves both as the registered GoBack method and as the callback of GoBackWithFade.
void GoBackEntry(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoBack();
}
void ContinueEntry(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->ContinueToPendingScene();
}
} // namespace

void SceneNavigator::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<SceneNavigator>());
}

SceneNavigator* SceneNavigator::New()
{
    Ref<SceneNavigator> made(vantor::New<SceneNavigator>());
    // Runs the constructor function directly, so creating a navigator from C++ also makes it
    // Current and starts the fade-in.
    SceneNavigator_ctor(made.Get(), nullptr);
    return made.Get();
}

ScreenFader* SceneNavigator::GetFader()
{
    return ScreenFader::GetInstance();
}

void SceneNavigator::HideFaderNow()
{
    Ref<ScreenFader>(ScreenFader::GetInstance())->HideNow();
}

// The last history entry is the scene loaded most recently, so the one before it is the previous
// scene. With fewer than two entries there is none, and the main menu stands in.
SceneId SceneNavigator::GetPreviousScene()
{
    Ref<HistoryList> history(History());
    if (history->Count() < 2)
        return SceneId::MainMenu;
    return PreviousIn(history.Get());
}

// Starts the level again without a fade, a detour check or a new history entry, so going back
// afterwards behaves as before the reload.
void SceneNavigator::ReloadCurrentScene()
{
    EnsureInitialized();
    StartLevelLoad(HasCurrentScene ? SceneIdText(CurrentScene) : vantor::StringNew(""));
}

// The step that commits a scene change. The detours are tested in a fixed order, achievements
// before upload, and each returns before the current scene or the history is touched. If both are
// due for scene 8, the first call leads to 21; continuing from there, once the pending list is
// empty, leads to 26, and continuing again with no upload needed loads 8.
void SceneNavigator::LoadScene(SceneId destination)
{
    EnsureInitialized();
    RewardRevealScreen::EnsureInitialized();
    Ref<Achievement::List> pending(RewardRevealScreen::PendingAchievements);
    if (pending.Get() == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    if (pending->Count() > 0)
    {
        Log(texts::kAchievementsDetourLog);
        ke::Debug::Log(Ref<ManagedString>(SceneIdText(destination)).Get());
        // The destination is stored before the detour starts, since ContinueToPendingScene has
        // nothing else to tell it where to go.
        HasPendingScene = true;
        PendingScene = destination;
        GoToScene21Ex(true);
        return;
    }
    ProfileSync::EnsureInitialized();
    if (ProfileSync::UploadNeeded)
    {
        Log(texts::kUploadDetourLog);
        ke::Debug::Log(Ref<ManagedString>(SceneIdText(destination)).Get());
        HasPendingScene = true;
        PendingScene = destination;
        GoToScene26Ex(true);
        return;
    }
    // Reached only when no detour is due, so an earlier pending destination is used up or
    // superseded here.
    HasPendingScene = false;
    Ref<ManagedString> name(SceneIdText(destination));
    HasCurrentScene = true;
    CurrentScene = destination;
    // Scene 21 stays out of the history, so going back never returns to it.
    if (destination != SceneId::Achievements)
        Ref<HistoryList>(History())->Add(name);
    // Done after the add, so the entry for 23 is discarded too and the history is empty during a
    // race. If scene 17 follows, it is the sole entry, and going back from it leads to the main
    // menu.
    if (destination == SceneId::Race)
        GameGlobals::SceneHistory = HistoryList::New();
    StartLevelLoad(name.Get());
}

// Only starts the level. CurrentScene, the pending scene and the history stay as they were, so
// during a detour CurrentScene still names the scene that was left.
void SceneNavigator::LoadSceneNow(SceneId destination)
{
    StartLevelLoad(SceneIdText(destination));
}

// Takes the shown scene and its predecessor off the history, because LoadScene adds the
// predecessor again. From 4, 8, 9 both 9 and 8 are removed, leaving 4, and loading 8 makes it 4,
// 8. If that load is put off by a detour, the entry is added when the pending scene is continued.
void SceneNavigator::GoBack()
{
    Ref<HistoryList> history(History());
    const int32_t count = history->Count();
    if (count < 2)
    {
        LoadScene(SceneId::MainMenu);
        return;
    }
    const SceneId previous = PreviousIn(history.Get());
    if (previous == SceneId::MainMenu)
    {
        // Goes through GoToScene for the main menu's own fade and music handling; no history
        // entries are removed on this path.
        GoToScene(SceneId::MainMenu);
        return;
    }
    // The higher index goes first, so that the lower one still points at the intended entry.
    HistoryList::RemoveAt(history.Get(), count - 1, nullptr);
    HistoryList::RemoveAt(history.Get(), count - 2, nullptr);
    LoadScene(previous);
}

void SceneNavigator::ContinueToPendingScene()
{
    EnsureInitialized();
    // Raises the error that reading an empty nullable gives in managed code.
    if (!HasPendingScene)
        vantor::RaiseByClass(vantor::ClassOf<vantor::InvalidOperationException>(),
                             "Nullable object must have a value.");
    const SceneId destination = PendingScene;
    LogWithScene(texts::kContinueLog, destination);
    // LoadScene tests both detours again, so this may lead to another detour with the same
    // destination still pending, rather than to the destination.
    LoadScene(destination);
}

// The callback is bound to this navigator, so the loader must be an instance entry taking a
// SceneNavigator first, as the ones passed in this file are.
void SceneNavigator::FadeOutThen(const Method* loader, float seconds)
{
    Ref<vantor::Action> callback(vantor::DelegateNew<vantor::Action>(this, loader));
    Ref<ScreenFader>(ScreenFader::GetInstance())->FadeOutThen(callback.Get(), seconds);
}

void SceneNavigator::GoBackWithFade()
{
    EnsureInitialized();
    // Passes the go-back step itself rather than a scene, so the destination is worked out from
    // the history when the callback runs. The save below happens right after the fade is started,
    // not in the callback.
    FadeOutThen(vantor::MethodOf<&GoBackEntry>(), DefaultFadeTime);
    if (SaveProfileOnLeave)
        PlayerProfile::Save();
}

void SceneNavigator::ContinueWithFade()
{
    EnsureInitialized();
    FadeOutThen(vantor::MethodOf<&ContinueEntry>(), DefaultFadeTime);
}

// Scenes 4, 21, 23 and 26 have methods of their own because their music or loader differs; the
// rest share the path below the switch. A request for the scene already shown is ignored, with
// scene 12 as the exception.
void SceneNavigator::GoToScene(SceneId destination)
{
    EnsureInitialized();
    switch (destination)
    {
    case SceneId::MainMenu:
        GoToScene4Over(DefaultFadeTime);
        return;
    case SceneId::Achievements:
        GoToScene21Ex(false);
        return;
    case SceneId::Race:
        GoToScene23Over(DefaultFadeTime);
        return;
    case SceneId::ProfileSync:
        GoToScene26Ex(false);
        return;
    case SceneId::RaceSetup:
        // Without a selected car the popup replaces the scene change: no fade starts and the
        // current scene stays. With one, scene 15 takes the common path.
        if (PlayerAccount::GetSelectedCar() == nullptr)
        {
            ShowNoCarPopup();
            return;
        }
        break;
    default:
        break;
    }
    // Scene 12 reloads even while it is shown.
    if (destination != SceneId::QuickRace && IsShown(destination))
        return;
    FadeOutThen(LoaderOf(destination), DefaultFadeTime);
    // Scene 11 is the one scene on this path that touches the music, and it leaves track 3 playing
    // if that is already on.
    if (destination == SceneId::CareerSeries)
        FadeOutMusicUnless(kCareerMusicTrack);
}

// The given time applies to the screen fade only; the music fades over DefaultFadeTime, and not at
// all if track 1 is playing.
void SceneNavigator::GoToScene4Over(float seconds)
{
    EnsureInitialized();
    if (IsShown(SceneId::MainMenu))
        return;
    FadeOutThen(LoaderOf(SceneId::MainMenu), seconds);
    FadeOutMusicUnless(kMenuMusicTrack);
}

void SceneNavigator::GoToScene21Ex(bool immediate)
{
    EnsureInitialized();
    if (IsShown(SceneId::Achievements))
        return;
    // An immediate request comes from LoadScene's detour and must not pass through LoadScene
    // again: with achievements still pending, that would overwrite PendingScene with 21 and lose
    // the real destination. A plain visit uses the normal loader, which records the scene as
    // current.
    FadeOutThen(immediate ? vantor::MethodOf<&LoadScene21NowEntry>() : LoaderOf(SceneId::Achievements),
                DefaultFadeTime);
    Ref<SoundManager>(SoundManager::GetInstance())->FadeOutMusic(DefaultFadeTime);
}

void SceneNavigator::GoToScene23Over(float seconds)
{
    EnsureInitialized();
    if (IsShown(SceneId::Race))
        return;
    FadeOutThen(LoaderOf(SceneId::Race), seconds);
    // Unlike the other scene changes, the music fades over the same time as the screen and is then
    // stopped, whichever track is playing.
    Ref<SoundManager>(SoundManager::GetInstance())->FadeOutMusicThenStop(seconds);
}

void SceneNavigator::GoToScene26Ex(bool immediate)
{
    EnsureInitialized();
    if (IsShown(SceneId::ProfileSync))
        return;
    // The same choice as for scene 21: while an upload is needed, the normal loader would detour
    // to 26 again and replace the pending destination.
    FadeOutThen(immediate ? vantor::MethodOf<&LoadScene26NowEntry>() : LoaderOf(SceneId::ProfileSync),
                DefaultFadeTime);
    FadeOutMusicUnless(kMenuMusicTrack);
}

void SceneNavigator::ShowNoCarPopup()
{
    EnsureInitialized();
    // The close action is made on first use and then reused by later popups. It has no target
    // object because NoCarClose is static.
    if (s_NoCarClose.Get() == nullptr)
        s_NoCarClose = vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&NoCarClose>());
    Ref<PopupButton> close(PopupButton::New(s_NoCarClose.Get(), 0));
    Ref<ManagedString> title(vantor::StringNew(texts::kNoCarTitle));
    Ref<ManagedString> text(vantor::StringNew(texts::kNoCarText));
    Ref<PopupManager>(PopupManager::GetInstance())->ShowSingle(title.Get(), 1, text.Get(), close.Get());
}

namespace
{
SceneNavigator* SceneNavigator_New(void*, const Method*)
{
    return SceneNavigator::New();
}
ScreenFader* SceneNavigator_GetFader(void*, const Method*)
{
    return SceneNavigator::GetFader();
}
void SceneNavigator_HideFaderNow(void*, const Method*)
{
    SceneNavigator::HideFaderNow();
}
SceneId SceneNavigator_GetPreviousScene(void*, const Method*)
{
    return SceneNavigator::GetPreviousScene();
}
void SceneNavigator_ReloadCurrentScene(void*, const Method*)
{
    SceneNavigator::ReloadCurrentScene();
}
// Instance entries check the navigator for null before calling; the static ones ignore their first
// argument.
void SceneNavigator_LoadScene(SceneNavigator* self, SceneId destination, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->LoadScene(destination);
}
void SceneNavigator_LoadSceneNow(void*, SceneId destination, const Method*)
{
    SceneNavigator::LoadSceneNow(destination);
}
void SceneNavigator_GoBackWithFade(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoBackWithFade();
}
void SceneNavigator_ContinueWithFade(SceneNavigator* self, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->ContinueWithFade();
}
void SceneNavigator_GoToScene4Over(SceneNavigator* self, float seconds, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoToScene4Over(seconds);
}
void SceneNavigator_GoToScene21Ex(SceneNavigator* self, bool immediate, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoToScene21Ex(immediate);
}
void SceneNavigator_GoToScene23Over(SceneNavigator* self, float seconds, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoToScene23Over(seconds);
}
void SceneNavigator_GoToScene26Ex(SceneNavigator* self, bool immediate, const Method*)
{
    Ref<SceneNavigator>(Checked(self))->GoToScene26Ex(immediate);
}
void SceneNavigator_ShowNoCarPopup(void*, const Method*)
{
    SceneNavigator::ShowNoCarPopup();
}
} // namespace

using vantor::kFieldPrivate;
using vantor::kFieldPublic;

// Builds the method name from the number: 8 registers "GoToScene8" for GoToEntry<8>. The names are
// strings, so renumbering a scene also changes which method managed callers reach.
#define KAVRA_GOTO_METHOD(N) VANTOR_METHOD("GoToScene" #N, &GoToEntry<N>)
// Registers the loaders without a fade, the same functions that LoaderOf hands to the fader as
// callbacks.
#define KAVRA_LOAD_METHOD(N) VANTOR_METHOD("LoadScene" #N, &LoadEntry<N>)

VANTOR_CLASS_BEGIN(SceneNavigator, "", "SceneNavigator", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(Current, kFieldPublic)
VANTOR_STATIC_FIELD(HasCurrentScene, kFieldPublic)
VANTOR_STATIC_FIELD(CurrentScene, kFieldPublic)
VANTOR_STATIC_FIELD(DefaultFadeTime, kFieldPublic)
VANTOR_STATIC_FIELD(HasPendingScene, kFieldPublic)
VANTOR_STATIC_FIELD(PendingScene, kFieldPublic)
VANTOR_STATIC_FIELD(s_NoCarClose, kFieldPrivate)
VANTOR_FIELD(SaveProfileOnLeave, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &SceneNavigator_cctor)
VANTOR_METHOD(".ctor", &SceneNavigator_ctor)
VANTOR_STATIC_METHOD("New", &SceneNavigator_New)
VANTOR_STATIC_METHOD("GetFader", &SceneNavigator_GetFader)
VANTOR_STATIC_METHOD("HideFaderNow", &SceneNavigator_HideFaderNow)
VANTOR_STATIC_METHOD("GetPreviousScene", &SceneNavigator_GetPreviousScene)
VANTOR_STATIC_METHOD("ReloadCurrentScene", &SceneNavigator_ReloadCurrentScene)
VANTOR_METHOD("LoadScene", &SceneNavigator_LoadScene)
VANTOR_STATIC_METHOD("LoadSceneNow", &SceneNavigator_LoadSceneNow)
VANTOR_METHOD("GoBack", &GoBackEntry)
VANTOR_METHOD("ContinueToPendingScene", &ContinueEntry)
VANTOR_METHOD("GoBackWithFade", &SceneNavigator_GoBackWithFade)
VANTOR_METHOD("ContinueWithFade", &SceneNavigator_ContinueWithFade)
KAVRA_EACH_SCENE(KAVRA_GOTO_METHOD)
VANTOR_METHOD("GoToScene4Over", &SceneNavigator_GoToScene4Over)
VANTOR_METHOD("GoToScene21Ex", &SceneNavigator_GoToScene21Ex)
VANTOR_METHOD("GoToScene23Over", &SceneNavigator_GoToScene23Over)
VANTOR_METHOD("GoToScene26Ex", &SceneNavigator_GoToScene26Ex)
KAVRA_EACH_SCENE(KAVRA_LOAD_METHOD)
VANTOR_METHOD("LoadScene21Now", &LoadScene21NowEntry)
VANTOR_METHOD("LoadScene26Now", &LoadScene26NowEntry)
VANTOR_STATIC_METHOD("ShowNoCarPopup", &SceneNavigator_ShowNoCarPopup)
VANTOR_STATIC_METHOD("CloseNoCarPopup", &NoCarClose)
VANTOR_CLASS_END()

#undef KAVRA_GOTO_METHOD
#undef KAVRA_LOAD_METHOD
#undef KAVRA_EACH_SCENE
} // namespace game
