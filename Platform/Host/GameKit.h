#pragma once

// The social service of this host, in place of the phone's: a local player who signs in, friends and
// other players with photos, achievements with their descriptions, scores and leaderboards, and the two
// views that show them. Callers find the kit's classes by name after loading the framework by path, as
// on the phone; with the kit off (the default, --gamecenter off) the framework does not load and no
// class is found.
//
// Completions run on the kit's own thread, one at a time in request order, at the run-loop turn when
// the request's delay has passed (GameKitPump, called by the run loop each turn; with the virtual clock
// a run is deterministic). The completion thread waits while the main thread runs, and the main thread
// waits in GameKitPump while completions run, so a completion may post blocks to the main queue.
//
// The data file (--gamecenter FILE, JSON; every member optional):
//   {
//     "available": true,                        // false: the framework does not load
//     "missingClasses": ["GKScore"],            // classes left out (their slot stays empty)
//     "systemVersion": "9.0",                   // the system the kit runs on (default the device's)
//     "authenticate": "ok" | "fail" | "controller",  // controller: a sign-in view is handed to the
//                                                    // handler and answered by the script's gc-auth
//     "delay": 0.5,                             // seconds before each completion (0: the next turn;
//                                               // at most 3600)
//     "localPlayer": {"alias": "Me", "playerID": "G:1", "underage": false, "photo": "me.png"},
//     "friends": ["G:2", "G:3"],
//     "players": {"G:2": {"alias": "Two", "photo": "two.png"}},
//     "achievementDescriptions": [{"identifier": "a", "title": "A", "achievedDescription": "..",
//                                  "unachievedDescription": "..", "hidden": false, "maximumPoints": 10,
//                                  "image": "a.png"}],
//     "achievements": {"a": {"percentComplete": 50, "hidden": false, "lastReportedDate": 1.7e9}},
//     "leaderboards": {"best": {"title": "Best", "maxRange": 100,
//                               "scores": [{"playerID": "G:2", "value": 1200, "formattedValue": "1,200",
//                                           "rank": 1, "date": 1.7e9}],
//                               "localPlayerScore": {"value": 900, "formattedValue": "900", "rank": 2}}},
//     "failures": ["loadFriends"]               // operations that answer with an error
//   }
// A photo is a PNG path (relative to the data file's folder), null (no photo) or "error" (the photo
// load fails). Failure names: authenticate, loadFriends, loadPlayers, loadPhoto,
// loadAchievementDescriptions, loadImage, loadAchievements, reportAchievement, resetAchievements,
// reportScore, loadScores.
//
// Reports and resets change the kit's state, kept in HOME/Library/GameKit/state.json (written to a
// temporary file and renamed), so a later run sees what an earlier one reported. A damaged state file is
// moved aside (state.json.damaged) and the data file's state is used.
//
// What the kit does not model: network latency other than the fixed delay, score ranks recomputed after
// reports (a reported score joins its board with rank 0), achievement points and images of players
// other than the photo file, challenges, matches and turn-based games.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Host/ViewController.h"

namespace gamekit
{
struct Error
{
    std::string localizedDescription;
};
// Null: no error.
using ErrorRef = std::shared_ptr<const Error>;

struct Photo
{
    int width = 0;
    int height = 0;
    // The PNG file's bytes.
    std::string png;
};
using PhotoRef = std::shared_ptr<const Photo>;
using PhotoHandler = std::function<void(PhotoRef photo, ErrorRef error)>;
using ErrorHandler = std::function<void(ErrorRef error)>;

// A class of the kit, found by name.
struct KitClass
{
    const char* name;
};

// Loads the framework at that path: true when the kit is on and the path is the framework's.
bool LoadFramework(const char* path);
// The class of that name once the framework has loaded, unless the data file leaves it out; else null.
const KitClass* ClassNamed(const char* name);
constexpr const char* kFrameworkPath = "/System/Library/Frameworks/GameKit.framework";

class Player
{
public:
    std::string alias;
    std::string playerID;
    bool isFriend = false;

    virtual ~Player() = default;
    // The player's photo (the size is ignored): a photo, or no photo with an error.
    void LoadPhoto(int size, PhotoHandler completion) const;
};
using PlayerRef = std::shared_ptr<const Player>;
using PlayersRef = std::shared_ptr<const std::vector<PlayerRef>>;

// The players of those IDs that the kit knows, in the given order (unknown IDs are left out); null with
// an error when the load fails.
void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                               std::function<void(PlayersRef players, ErrorRef error)> completion);

// The sign-in view handed to an authenticate handler (controller mode); the script's gc-auth answers it.
class SignInViewController : public ViewController
{
};

class LocalPlayer : public Player
{
public:
    static LocalPlayer& Shared();

    bool IsAuthenticated() const;
    bool IsUnderage() const;
    // Whether the handler form exists (system 6.0 and later).
    bool RespondsToSetAuthenticateHandler() const;
    // Kept; called with each authentication result (a sign-in view, or none once the player is signed
    // in or has failed to), the first time soon after it is set.
    void SetAuthenticateHandler(
        std::function<void(std::shared_ptr<SignInViewController> controller, ErrorRef error)> handler);
    // The older form: one answer.
    void AuthenticateWithCompletionHandler(ErrorHandler completion);
    // The friends' player IDs; null with an error when the load fails.
    void LoadFriends(
        std::function<void(std::shared_ptr<const std::vector<std::string>> identifiers, ErrorRef error)> completion)
        const;
};

struct AchievementDescription
{
    std::string identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    std::string imagePath;

    void LoadImage(PhotoHandler completion) const;
};
using AchievementDescriptionsRef = std::shared_ptr<const std::vector<std::shared_ptr<const AchievementDescription>>>;
void LoadAchievementDescriptions(std::function<void(AchievementDescriptionsRef descriptions, ErrorRef error)> completion);

class Achievement
{
public:
    explicit Achievement(std::string identifier) : identifier(std::move(identifier)) {}

    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    // Seconds since 1970.
    double lastReportedDate = 0.0;
    bool showsCompletionBanner = false;

    bool IsCompleted() const { return percentComplete >= 100.0; }
    // Records the percentage (the kit keeps the highest) with the report's date.
    void Report(ErrorHandler completion);
};
using AchievementRef = std::shared_ptr<Achievement>;
using AchievementsRef = std::shared_ptr<const std::vector<AchievementRef>>;
// New objects each load.
void LoadAchievements(std::function<void(AchievementsRef achievements, ErrorRef error)> completion);
void ResetAchievements(ErrorHandler completion);

class Score
{
public:
    Score() = default;
    explicit Score(std::string category) : category(std::move(category)) {}

    std::string category;
    int64_t value = 0;
    std::optional<std::string> formattedValue;
    std::optional<std::string> playerID;
    int rank = 0;
    double date = 0.0;

    void Report(ErrorHandler completion);
};
using ScoreRef = std::shared_ptr<const Score>;
using ScoresRef = std::shared_ptr<const std::vector<ScoreRef>>;

class Leaderboard : public std::enable_shared_from_this<Leaderboard>
{
public:
    struct Range
    {
        int64_t location = 1;
        int64_t length = 25;
    };

    // Made with std::make_shared (a load keeps its board alive).
    Leaderboard() = default;
    // A board of only these players' scores.
    explicit Leaderboard(std::vector<std::string> playerIDs) : m_PlayerIDs(std::move(playerIDs)), m_HasPlayers(true) {}
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    std::string category;
    int64_t timeScope = 2;
    int64_t playerScope = 0;
    Range range;

    // The board's scores in the range (ranks from 1); afterwards the local player's score, the maximum
    // range and the title are known. Null scores with an error when the load fails.
    void LoadScores(std::function<void(ScoresRef scores, ErrorRef error)> completion);
    bool IsLoading() const;
    ScoreRef GetLocalPlayerScore() const;
    unsigned GetMaxRange() const;
    const std::optional<std::string>& GetTitle() const { return m_Title; }

private:
    std::vector<std::string> m_PlayerIDs;
    bool m_HasPlayers = false;
    std::atomic<int> m_Loads{0};
    ScoreRef m_LocalPlayerScore;
    unsigned m_MaxRange = 0;
    std::optional<std::string> m_Title;
};

// The kit's two views; shown until the script's gc-view-done finishes the one shown last.
class AchievementViewController : public ViewController
{
public:
    std::function<void(AchievementViewController& controller)> didFinish;
};

class LeaderboardViewController : public ViewController
{
public:
    std::string category;
    int64_t timeScope = 2;
    std::function<void(LeaderboardViewController& controller)> didFinish;
};

// --- The host's side -----------------------------------------------------------------------------------

// Configures the kit for a run: off (no framework), on with an empty data set ("on"), or a data file.
// home: HOME (the state file's folder lives under it). False with the reason for an unreadable or
// malformed data file.
bool ConfigureKit(const std::string& setting, const std::string& home, const std::string& systemVersion,
                  std::string& error);
// Stops the completion thread and forgets the kit's objects (a new run in the same process).
void ShutdownKit();

// Runs the completions due at this turn on the kit's thread, in request order, and waits for them.
void GameKitPump(int64_t turn);
// The turn requests made now count from (the run loop sets it before its blocks run).
void GameKitSetTurn(int64_t turn);

// The event script's commands.
void GameKitSetDelay(double seconds);
// Answers the shown sign-in view: the handler hears the result, without a view.
void GameKitAnswerSignIn(bool success);
// Finishes the kit view presented last (its delegate's finish callback runs); false when none is shown.
bool GameKitFinishShownView();

// The sign-in view handed out last and not yet answered, or null.
std::shared_ptr<SignInViewController> GameKitPendingSignIn();
} // namespace gamekit
