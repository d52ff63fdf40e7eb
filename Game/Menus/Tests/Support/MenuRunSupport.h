#pragma once

// The menus' player runs: the kit's run support (the player program in the test process on a bundle of
// its own, the virtual clock, touches through the host's touch source at the screen centre of an object
// found by path, checks in the frame hook) with what every menu screen needs, so that a test of a screen,
// a popup or the HUD is a table of a few taps and frames.
//
//   Bundle     mainData with the build settings' level list (MenuRunTest::levels) and a script manager
//              that knows the engine's, the kit's, the game's and the kit probe's images.
//   Menu scene built in frame 1, after the kit's standard scene (the UI camera, the root named as the
//              game's UI root, with one unit per screen pixel, and a panel): the run's own resource
//              manager holding the three popup prefabs of Game/Menus/Prefabs and the suite's own
//              (`prefabs`), written into a file of the bundle folder with the engine's writer and loaded
//              back, so that they are assets as in the game and never part of the scene; the echo
//              localisation at the localisation path; the sound manager's prefab (SoundProbe.h), made
//              by the first sound as in the game. Then the test's build.
//   Echo       the localisation table of EchoLocalisation.h: the popup captions are always there, the
//              suite adds its keys to echoKeys (and fixed texts to fixedTexts) before the run.
//   Probes     the visible popup (title, message, icon, visible buttons with captions, backdrop and
//              window alpha, window position), a label's text and an object's activity by path, the
//              path of a part of the live popup, the screen fader's opacity, the account's balances, a
//              member of the stored profile (parsed with the game's JSON), the kit's draw list, the
//              interface sounds played in order (`sounds`), and the run's log.
//   Frames     at exactly 1/60 s: a fade of d seconds on real time ends in frame start + 60 d (the popups
//              run on real time, so a time scale set in a row changes nothing of their timing).
//
// Journeys are tables of (frame, action, expectation) rows. A tap given in a row of frame f reaches the
// kit as a press in the next frame and a release in the one after, so its click handlers have run when
// the rows of frame f + 3 are called.

#include <string>
#include <utility>
#include <vector>

#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Menus/Tests/Support/SoundProbe.h"
#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"
#include "Platform/UiKit/UiKit.h"

class ResourceManager;

namespace menustest
{
// The resource paths of the run's test atlas and font (TestUiAssets.h).
inline constexpr const char* kTestAtlasPath = "Test/Atlas";
inline constexpr const char* kTestFontPath = "Test/Font";

class MenuRunTest : public uikittest::UiKitRunTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A journey at exactly 1/60 s per frame with the menu scene; `build` runs in frame 1 after it.
    shelltest::RunResult RunMenuJourney(const std::function<void()>& build,
                                        const std::vector<uikittest::JourneyRow>& rows, int frames);

    // Entries of the run's resource manager (made in frame 1; call from the build or later rows).
    void AddResource(const char* path, ::Object& object);
    void AddTextResource(const char* path, const std::string& text);

    // The path of a part of the live popup: "UI Root/<instance>/Window/Frame/<part>" ("" without one).
    static std::string PopupPath(const std::string& part);
    // The text of the label on the object at the path ("(no label)" when there is none).
    static std::string Label(const std::string& path);
    // Whether the object at the path is active in the hierarchy (false when it does not exist).
    static bool IsActive(const std::string& path);
    // The screen fader's opacity (-1 without a fader).
    static float FaderOpacity();
    // The account's soft and hard currency.
    static std::pair<int, int> Balances();
    // The text of the stored profile's member at a path of member names and array indices ("garage/0/id"),
    // parsed with the game's JSON from the saved preferences; "(absent)" when there is none on that path.
    static std::string StoredProfile(const std::string& path);
    // What the UI camera would draw of the kit now, in draw order (the kit's draw list).
    std::vector<uikit::DrawItem> DrawItems() const;
    // The draw item whose path ends in `suffix` (null without one).
    static const uikit::DrawItem* DrawnAt(const std::vector<uikit::DrawItem>& items,
                                          const std::string& suffix);
    // Hooks that make live objects of the scene on the UI layer (scene builders take them), with the run's
    // test atlas and font once the menu scene is built.
    static game::PrefabHooks SceneHooks();
    // Prefab hooks for the rig's hooks of a prefab entry (they must outlive the returned hooks).
    static game::PrefabHooks PrefabHooksOf(const PopupRigHooks& hooks) { return ManagedPrefabHooks(hooks); }
    // The scenes the run asked for, in order. A run whose bundle lists no level refuses every request with
    // its line, and the scenes built in code stay; a run's failures must be those refusals alone (no script
    // exception), which this checks.
    static std::vector<std::string> SceneRequests(const shelltest::RunResult& result);
    // Taps the part of the live popup.
    void TapPopup(const std::string& part) { Tap(0, PopupPath(part)); }

    static size_t CountOfText(const std::string& text, const std::string& part);

    // A prefab of the resources: its resource path and its builder (the root of the object tree made
    // through the hooks, on the UI layer).
    struct PrefabEntry
    {
        std::string path;
        std::function<::GameObject*(const PopupRigHooks&)> build;
    };
    // The three popups at the popup manager's paths.
    static std::vector<PrefabEntry> PopupPrefabEntries();

    // Set before the run: keys and fixed texts of the echo table, the build settings' levels, and the
    // suite's own prefabs (written and loaded with the popups).
    std::vector<EchoKey> echoKeys;
    std::vector<std::pair<const char*, std::string>> fixedTexts;
    std::vector<std::string> levels;
    std::vector<PrefabEntry> prefabs;
    // The device's screen in points (width x height) for the runs from here on, written as a device
    // profile on the default phone and given to the player with --device, the device turned to landscape
    // (as the game is held) at the run's start: the screen is in landscape from kLandscapeFrame on.
    // 0 x 0: the default phone as it starts.
    static constexpr int kLandscapeFrame = 3;
    int screenWidthPoints = 0;
    int screenHeightPoints = 0;

    // The interface sounds of the run, in order (reset at the start of each run).
    SoundProbe sounds;

private:
    void BuildMenuScene();
    ResourceManager* resources = nullptr;
    int runCount = 0;
};
} // namespace menustest
