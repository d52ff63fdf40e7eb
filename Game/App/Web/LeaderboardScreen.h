#pragma once

// The leaderboard screen: fetches the board of a game mode, track and car, or submits a race result and
// shows the board that comes back, through the web request runner behind the busy overlay. At most 25
// rows are made, ranked from 1, each with the screen's car; the player's position comes from the reply.
// A non-zero error code, a network failure or a time-out opens the error popup with retry. A reply the
// JSON reader refuses raises in the reply path (the runtime logs it; the screen stays as it was). A scene
// behaviour, registered in Instance. Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct GarageCar;
struct JsonNode;
struct LeaderboardEntry;
struct LeaderboardTable;
struct TrackDefinition;

struct LeaderboardScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LeaderboardScreen);

    static constexpr int32_t kMaxRows = 25;

    vantor::Ref<vantor::Action> OnOpened;
    vantor::Ref<vantor::Action> OnClosed;
    bool ShowPlayerRow; // initially true
    vantor::Ref<LeaderboardTable> List;
    vantor::Ref<uikit::UITween> IntroTween;
    vantor::Ref<uikit::UISprite> TrackPicture;
    vantor::Ref<uikit::UILabel> TrackLabel;
    vantor::Ref<GarageCar> Car;

    static vantor::Ref<LeaderboardScreen> Instance;
    // RetryLast as an action, made on first use.
    static vantor::Ref<vantor::Action> RetryAction;

    static void SetInstance(LeaderboardScreen* screen);
    void Awake();
    void PlayIntro();
    void NotifyOpened();
    void NotifyClosed();
    void ClearEntries();
    // The menus pass mode 1. A missing track or a mode id of no game mode raises
    // System.NullReferenceException and sends nothing.
    void FetchBoard(GarageCar* car, int32_t modeId, TrackDefinition* track);
    // Submits a non-empty result that reads as a non-zero 32-bit integer (sent as it stands); any other
    // result only fetches the board.
    void SubmitResult(GarageCar* car, int32_t modeId, TrackDefinition* track, vantor::ManagedString* result);
    void OnBoardReply(vantor::ManagedString* text);
    void ShowRequestError(vantor::ManagedString* text);
    static void RetryLast();

    // The rows of a board reply (at most kMaxRows, ranked from 1, each with the car; an entry that is no
    // object reads as one without members) and the own position into `position` (0 when it is no 32-bit
    // number). The reply must be a container (else System.NullReferenceException).
    static vantor::List<vantor::Ref<LeaderboardEntry>>* RowsOf(JsonNode* reply, GarageCar* car, int32_t& position);

    // The key of a board: mode key, track id, model name and the global suffix, joined by the separator.
    static vantor::ManagedString* BoardKeyOf(GarageCar* car, int32_t modeId, TrackDefinition* track);

private:
    void SetHeader(GarageCar* car, TrackDefinition* track);
};
} // namespace game
