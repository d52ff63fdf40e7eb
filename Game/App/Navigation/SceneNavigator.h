#pragma once

// Scene changes behind the screen fader. Every screen makes a navigator when it starts (the screen fades
// in) and leaves through it: a fade-out entry point per destination darkens the screen over
// DefaultFadeTime and, once it is dark, its loader calls LoadScene. LoadScene keeps the scene history in
// GameGlobals::SceneHistory (level names, oldest first), detours through the achievements scene (21)
// while RewardRevealScreen::PendingAchievements has entries and through the synchronisation scene (26)
// while ProfileSync::UploadNeeded is set, stashing the destination in PendingScene, and starts the
// asynchronous level load by the scene's name. The entry points and loaders are managed methods of their
// own names ("GoToScene7", "LoadScene7", "GoBackWithFade" …), so interface buttons reach them by name.
//
// Entry points return at once while CurrentScene is their own scene (GoToScene12 and the two continuing
// ones have no guard). Two entry points in one frame start two fades: the fader keeps the second one's
// callback, so the second load wins. A history entry that is not a scene name raises
// System.ArgumentException and ContinueToPendingScene with nothing pending System.InvalidOperationException;
// nothing is navigated then. Main thread only.

#include <cstdint>

#include "Game/App/Navigation/SceneId.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ScreenFader;

struct SceneNavigator : vantor::Object
{
    VANTOR_DECLARE_CLASS(SceneNavigator);

    // The navigator made most recently; popup callbacks use it.
    static vantor::Ref<SceneNavigator> Current;
    // The destination of the last LoadScene (no value before the first).
    static bool HasCurrentScene;
    static SceneId CurrentScene;
    // [s] Fade time of every entry point without an explicit time.
    static float DefaultFadeTime;
    // The destination stashed while a detour scene runs.
    static bool HasPendingScene;
    static SceneId PendingScene;

    // GoBackWithFade saves the profile when set.
    bool SaveProfileOnLeave;

    static void EnsureInitialized();

    // A new navigator: Current, the fader opaque at once and fading in over DefaultFadeTime.
    static SceneNavigator* New();

    static ScreenFader* GetFader();
    // The overlay transparent and inactive at once.
    static void HideFaderNow();
    // 4 with fewer than two history entries, else the next-to-last one parsed.
    static SceneId GetPreviousScene();
    // The level named after CurrentScene loads again (with no value the empty name, which no level has).
    static void ReloadCurrentScene();

    // The 7 steps: the two detours, the stash cleared, CurrentScene, the history, the level load.
    void LoadScene(SceneId destination);
    // The level load alone (history, CurrentScene and PendingScene untouched): the detours.
    static void LoadSceneNow(SceneId destination);
    void GoBack();
    void ContinueToPendingScene();

    // The fade-out entry points.
    void GoBackWithFade();
    void ContinueWithFade();
    // GoToScene0 … GoToScene26 by number, with each one's rule (4, 11, 15, 21, 23 and 26 have their own).
    void GoToScene(SceneId destination);
    void GoToScene4Over(float seconds);
    void GoToScene21Ex(bool immediate);
    void GoToScene23Over(float seconds);
    void GoToScene26Ex(bool immediate);

    // The one-button notice of GoToScene15 without a selected car; its close callback is made once.
    static void ShowNoCarPopup();
    static vantor::Ref<vantor::Action> s_NoCarClose;

private:
    // The fade over `seconds`, then the loader method `loader` bound to this navigator.
    void FadeOutThen(const vantor::Method* loader, float seconds);
};
} // namespace game
