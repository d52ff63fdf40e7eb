/*
 * Simulates the phone's social service from one process-wide Kit record, filled from a JSON data
 * file and an optional saved state. Requests go through Schedule, which stamps them with a due
 * turn; GameKitPump hands the due ones to a worker thread and waits until they have run. A queued
 * step reads or changes the record under the mutex, releases it and then calls the completion, so
 * a completion may make new requests. ConfigureKit begins with ShutdownKit's reset, and
 * LoadFramework must succeed before ClassNamed answers. Reported scores and achievements are saved
 * at once when a state path is set.
 */
#include "Platform/Host/GameKit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/PropertyList.h"

namespace gamekit
{
namespace
{
constexpr const char* kClassNames[] = {"GKLeaderboardViewController", "GKScore", "GKAchievement",
                                       "GKAchievementDescription", "GKLeaderboard", "GKPlayer",
                                       "GKAchievementViewController", "GKLocalPlayer"};
// Derived from the name list, but the initializers of kClasses are written by hand: a ninth name
// needs a ninth entry there.
constexpr size_t kClassCount = sizeof(kClassNames) / sizeof(kClassNames[0]);
// Entry i belongs to name i. ClassNamed hands out addresses into this array, so one name gives the
// same pointer throughout the run.
const KitClass kClasses[kClassCount] = {{kClassNames[0]}, {kClassNames[1]}, {kClassNames[2]}, {kClassNames[3]},
                                        {kClassNames[4]}, {kClassNames[5]}, {kClassNames[6]}, {kClassNames[7]}};

// The longest delay before a completion, as the event script's gc-delay allows.
constexpr double kMaximumDelay = 3600.0;

// A photo as the data file names it.
struct PhotoSpec
{
    enum Kind
    {
        // Also the result of a photo file that could not be read. The caller still gets an error,
        // with the text that the player has no photo.
        kNone,
        kFile,
        // The data file says "error" in place of a path: the load fails like a broken request.
        kError,
    };
    Kind kind = kNone;
    PhotoRef photo; // kFile: the file's bytes (none when it could not be read: reported once)
};

struct PlayerInfo
{
    std::string alias;
    PhotoSpec photo;
};

struct AchievementState
{
    double percentComplete = 0.0;
    bool hidden = false;
    // Host wall clock seconds for reports of this run, else the number from the data or state
    // file.
    double lastReportedDate = 0.0;
};

struct BoardScore
{
    std::string playerID;
    int64_t value = 0;
    // Empty when the file gives no text; a score reported in this run gets its plain decimal
    // digits.
    std::optional<std::string> formattedValue;
    // Taken from the file. Nothing here computes ranks, so a score reported in this run keeps 0.
    int rank = 0;
    double date = 0.0;
};

struct Board
{
    std::optional<std::string> title;
    // The file's number, or the count of its scores when it names none; later reports can raise
    // it.
    unsigned maxRange = 0;
    // File order, then reported scores at the end. Nothing sorts them, and LoadScores counts its
    // range in this order.
    std::vector<BoardScore> scores;
    std::optional<BoardScore> localPlayerScore;
};

struct Request
{
    // The first turn whose pump may run the request.
    int64_t dueTurn;
    std::function<void()> run;
};

// Configuration, service data and request queue in one record. TheKit holds the live one;
// LoadState builds a second, short-lived one to parse a state file into.
struct Kit
{
    // Guards every field; completions run without it.
    std::mutex mutex;
    // Set by ConfigureKit for a setting other than empty or "off"; LoadFramework refuses while it
    // is false.
    bool on = false;
    bool available = true;
    // Set by LoadFramework; until then ClassNamed answers null for every name.
    bool loaded = false;
    std::set<std::string> missingClasses;
    std::string systemVersion = "9.0";
    // One of ok, fail or controller; ReadData turns other text into ok.
    std::string authenticateMode = "ok";
    // Seconds, 0 to 3600, read when a request is queued.
    double delay = 0.0;
    std::string alias = "Player";
    std::string playerID = "G:1000000001";
    bool underage = false;
    PhotoSpec photo;
    bool authenticated = false;
    std::vector<std::string> friends;
    std::map<std::string, PlayerInfo> players;
    std::vector<AchievementDescription> descriptions;
    std::map<std::string, AchievementState> achievements;
    std::map<std::string, Board> boards;
    // Operation names as passed to Fails, such as "loadPhoto" or "reportScore".
    std::set<std::string> failures;
    // Empty without a home folder, which makes SaveState do nothing.
    std::string statePath;

    // Kept after it is called, because answering the sign-in view calls it a second time.
    std::function<void(std::shared_ptr<SignInViewController>, ErrorRef)> authenticateHandler;
    // Set while a sign-in view waits for its answer; GameKitAnswerSignIn takes it out.
    std::shared_ptr<SignInViewController> pendingSignIn;
    // The sign-in view was answered "fail": the next answer is a failure.
    bool signInRefused = false;

    int64_t turn = 0;
    std::vector<Request> queue;

    // The completion thread and its hand-over.
    std::thread worker;
    // workReady wakes the worker for a batch or a stop; workDone wakes the pump when the batch has
    // run.
    std::condition_variable workReady;
    std::condition_variable workDone;
    std::vector<Request> batch;
    // Stays true while the worker runs the batch, even though batch itself is emptied at the
    // start. The pump waits for this flag, not for an empty list.
    bool batchPending = false;
    bool stopping = false;
};

Kit& TheKit()
{
    // Left allocated for the whole run: a static Kit would be destroyed at exit, and destroying a
    // std::thread that is still joinable ends the program.
    static Kit* s_Kit = new Kit;
    return *s_Kit;
}

ErrorRef MakeError(const std::string& operation)
{
    return std::make_shared<Error>(Error{"The operation " + operation + " could not be completed."});
}

// Whether the data file makes that operation fail (locked).
bool Fails(const Kit& kit, const char* operation)
{
    // The match is exact, including case; a name that no operation asks for has no effect.
    return kit.failures.count(operation) != 0;
}

int64_t DelayTurns(double seconds)
{
    // Written as a negation so that NaN lands here too. One turn is the least delay, so a
    // completion does not run in the turn that asked for it.
    if (!(seconds > 0.0))
        return 1;
    // Rounds up so the delay has fully passed: 0.5 s is 30 turns, 1.01 s is 60.6 and becomes 61.
    double turns = std::ceil(seconds * 60.0);
    // The bound is tested before the cast, since converting a double too large for int64_t is
    // undefined; infinity ends as 1e12 turns.
    return turns > 1e12 ? int64_t(1e12) : std::max<int64_t>(1, int64_t(turns));
}

// Queues a completion for the turn its delay has passed.
void Schedule(std::function<void()> run)
{
    // Locks the mutex, which is not recursive, so callers must have released it.
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // The due turn is fixed here: at turn 100 with a delay of 0.5 s it is 130, and a later change
    // of delay does not move it.
    kit.queue.push_back(Request{kit.turn + DelayTurns(kit.delay), std::move(run)});
}

// Body of the completion thread: takes one batch at a time, runs it in order without the lock,
// then reports back to GameKitPump. It ends when ShutdownKit sets stopping.
void WorkerMain()
{
    Kit& kit = TheKit();
    std::unique_lock<std::mutex> lock(kit.mutex);
    for (;;)
    {
        // The predicate is checked before sleeping, so a batch or stop set before this thread got
        // here is not missed.
        kit.workReady.wait(lock, [&] { return kit.batchPending || kit.stopping; });
        if (kit.stopping)
            return;
        std::vector<Request> batch = std::move(kit.batch);
        kit.batch.clear();
        // The requests lock the mutex themselves; running them under it would deadlock.
        lock.unlock();
        for (Request& request : batch)
            request.run();
        // Destroys the captured completions while the lock is still free, since the objects they
        // hold may call the kit as they go.
        batch.clear();
        lock.lock();
        // Cleared after the last completion returns, which is what lets GameKitPump go on.
        kit.batchPending = false;
        kit.workDone.notify_all();
    }
}

// False when the file cannot be opened or reading breaks off. An empty file succeeds with empty
// bytes and is left to the caller's own check.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return !in.bad();
}

// The caller makes sure that at + 3 lies inside bytes. The cast to uint8_t keeps a negative char
// from spreading its sign bits: bytes 00 00 02 80 give 640.
uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// The PNG's size from its header; null for a file that is no PNG.
PhotoRef ReadPhoto(const std::string& path)
{
    std::string bytes;
    if (!ReadFile(path, bytes))
        return nullptr;
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // A PNG starts with 8 signature bytes, a 4-byte length, the type IHDR, then width and height
    // at 16 and 20. The length test comes first so that the reads up to byte 23 stay inside the
    // data.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return nullptr;
    uint32_t width = BigEndian32(bytes, 16);
    uint32_t height = BigEndian32(bytes, 20);
    // The upper bound also keeps the conversions to int in range. The pixel data itself is not
    // examined.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return nullptr;
    auto photo = std::make_shared<Photo>();
    photo->width = int(width);
    photo->height = int(height);
    // Moved last, since width and height are read from bytes before this empties it.
    photo->png = std::move(bytes);
    return photo;
}

std::string FolderOf(const std::string& path)
{
    // "data/kit.json" gives "data" and "kit.json" gives ".". "/kit.json" gives an empty folder,
    // which Resolve still turns into "/a.png" for "a.png".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Resolve(const std::string& folder, const std::string& path)
{
    // Relative paths start at the folder of the file that names them, not at the working folder.
    return !path.empty() && path[0] == '/' ? path : folder + "/" + path;
}

std::string TextOf(const PropertyListValue* value, const std::string& fallback = std::string())
{
    // A value of another kind, such as a number, is not converted; it counts as missing.
    return value != nullptr && value->kind == PropertyListValue::kString ? value->text : fallback;
}

std::optional<std::string> OptionalText(const PropertyListValue* value)
{
    // Keeps a missing text apart from an empty one: a title of "" is a title, no title is nullopt.
    if (value == nullptr || value->kind != PropertyListValue::kString)
        return std::nullopt;
    return value->text;
}

// Accepts whole and fractional numbers alike. The result is finite as long as the fallback is, so
// callers need no NaN check.
double NumberOf(const PropertyListValue* value, double fallback = 0.0)
{
    if (value == nullptr)
        return fallback;
    if (value->kind == PropertyListValue::kInteger)
        return double(value->integer);
    if (value->kind == PropertyListValue::kReal && std::isfinite(value->real))
        return value->real;
    return fallback;
}

int64_t IntegerOf(const PropertyListValue* value, int64_t fallback = 0)
{
    if (value == nullptr)
        return fallback;
    if (value->kind == PropertyListValue::kInteger)
        return value->integer;
    // 9e18 lies just below the int64_t limit of about 9.22e18, so the cast is defined. It cuts
    // toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (value->kind == PropertyListValue::kReal && std::isfinite(value->real) && std::fabs(value->real) < 9e18)
        return int64_t(value->real);
    return fallback;
}

bool BoolOf(const PropertyListValue* value, bool fallback = false)
{
    // The number 1 or the text "true" is no boolean here and yields the fallback.
    return value != nullptr && value->kind == PropertyListValue::kBoolean ? value->boolean : fallback;
}

// Reads the photo file at once, so a bad path shows up at start-up. Complaints go into problems
// for the caller to log.
PhotoSpec PhotoOf(const PropertyListValue* value, const std::string& folder, std::vector<std::string>& problems)
{
    PhotoSpec spec;
    if (value == nullptr || value->kind != PropertyListValue::kString)
        return spec;
    // The word is tested before the path is resolved, so a file with exactly this name needs a
    // folder in front, as in "./error".
    if (value->text == "error")
    {
        spec.kind = PhotoSpec::kError;
        return spec;
    }
    spec.kind = PhotoSpec::kFile;
    spec.photo = ReadPhoto(Resolve(folder, value->text));
    if (spec.photo == nullptr)
    {
        problems.push_back("photo " + value->text + " is no readable PNG file: no photo");
        spec.kind = PhotoSpec::kNone;
    }
    return spec;
}

BoardScore ScoreOf(const PropertyListValue& value, const std::string& fallbackPlayer)
{
    BoardScore score;
    score.playerID = TextOf(value.Find("playerID"), fallbackPlayer);
    score.value = IntegerOf(value.Find("value"));
    score.formattedValue = OptionalText(value.Find("formattedValue"));
    // Clamped while still 64 bits wide, so 5000000000 becomes 2147483647 instead of wrapping.
    score.rank = int(std::clamp<int64_t>(IntegerOf(value.Find("rank")), INT32_MIN, INT32_MAX));
    score.date = NumberOf(value.Find("date"));
    return score;
}

// Copies the keys that are present into kit; missing keys leave defaults. Lists and maps are added
// to, not replaced, so kit should be freshly reset. Called with the live record for the data file
// and with a temporary one for the state file.
void ReadData(Kit& kit, const PropertyListValue& root, const std::string& folder, std::vector<std::string>& problems)
{
    kit.available = BoolOf(root.Find("available"), true);
    // These classes stay null in ClassNamed even after the framework has loaded.
    if (const PropertyListValue* missing = root.Find("missingClasses"); missing != nullptr)
        for (const PropertyListValue& name : missing->array)
            if (name.kind == PropertyListValue::kString)
                kit.missingClasses.insert(name.text);
    kit.systemVersion = TextOf(root.Find("systemVersion"), kit.systemVersion);
    std::string mode = TextOf(root.Find("authenticate"), "ok");
    if (mode != "ok" && mode != "fail" && mode != "controller")
    {
        problems.push_back("authenticate \"" + mode + "\" is none of ok, fail, controller: ok");
        mode = "ok";
    }
    kit.authenticateMode = mode;
    double delay = NumberOf(root.Find("delay"));
    // Values outside the range are reported and clamped: -1 becomes 0 and 7200 becomes 3600.
    if (!(delay >= 0.0 && delay <= kMaximumDelay))
    {
        problems.push_back("delay " + std::to_string(delay) + " is outside 0 to 3600 seconds: clamped");
        delay = std::clamp(delay, 0.0, kMaximumDelay);
    }
    kit.delay = delay;
    // Read before the leaderboards, because their localPlayerScore entries fall back to this
    // player ID.
    if (const PropertyListValue* local = root.Find("localPlayer"); local != nullptr)
    {
        kit.alias = TextOf(local->Find("alias"), kit.alias);
        kit.playerID = TextOf(local->Find("playerID"), kit.playerID);
        kit.underage = BoolOf(local->Find("underage"));
        kit.photo = PhotoOf(local->Find("photo"), folder, problems);
    }
    // A friend need not be listed under players; MakePlayer then uses the ID as the alias.
    if (const PropertyListValue* friends = root.Find("friends"); friends != nullptr)
        for (const PropertyListValue& id : friends->array)
            if (id.kind == PropertyListValue::kString)
                kit.friends.push_back(id.text);
    // The key of each entry is the player ID, which also serves as the alias when none is given.
    if (const PropertyListValue* players = root.Find("players"); players != nullptr)
        for (const auto& [id, player] : players->dictionary)
            kit.players[id] = PlayerInfo{TextOf(player.Find("alias"), id), PhotoOf(player.Find("photo"), folder, problems)};
    if (const PropertyListValue* descriptions = root.Find("achievementDescriptions"); descriptions != nullptr)
        for (const PropertyListValue& entry : descriptions->array)
        {
            AchievementDescription description;
            description.identifier = TextOf(entry.Find("identifier"));
            description.title = OptionalText(entry.Find("title"));
            description.achievedDescription = OptionalText(entry.Find("achievedDescription"));
            description.unachievedDescription = OptionalText(entry.Find("unachievedDescription"));
            description.hidden = BoolOf(entry.Find("hidden"));
            description.maximumPoints = int(std::clamp<int64_t>(IntegerOf(entry.Find("maximumPoints")), 0, INT32_MAX));
            // The path is kept and the file is read later by LoadImage. "error" stays as it is,
            // because resolving it would turn it into an ordinary path.
            if (const PropertyListValue* image = entry.Find("image"); image != nullptr && image->kind == PropertyListValue::kString)
                description.imagePath = image->text == "error" ? image->text : Resolve(folder, image->text);
            kit.descriptions.push_back(std::move(description));
        }
    if (const PropertyListValue* achievements = root.Find("achievements"); achievements != nullptr)
        for (const auto& [id, entry] : achievements->dictionary)
        {
            AchievementState state;
            state.percentComplete = NumberOf(entry.Find("percentComplete"));
            state.hidden = BoolOf(entry.Find("hidden"));
            state.lastReportedDate = NumberOf(entry.Find("lastReportedDate"));
            kit.achievements[id] = state;
        }
    if (const PropertyListValue* boards = root.Find("leaderboards"); boards != nullptr)
        for (const auto& [category, entry] : boards->dictionary)
        {
            Board board;
            board.title = OptionalText(entry.Find("title"));
            if (const PropertyListValue* scores = entry.Find("scores"); scores != nullptr)
                for (const PropertyListValue& score : scores->array)
                    board.scores.push_back(ScoreOf(score, std::string()));
            // Must follow the scores loop, since the default is the count just read: three scores
            // and no maxRange give 3.
            board.maxRange = unsigned(std::clamp<int64_t>(IntegerOf(entry.Find("maxRange"), int64_t(board.scores.size())), 0,
                                                          UINT32_MAX));
            // Held apart from the list: the entry is not added to scores, and it belongs to the
            // local player unless it names another ID.
            if (const PropertyListValue* local = entry.Find("localPlayerScore"); local != nullptr)
                board.localPlayerScore = ScoreOf(*local, kit.playerID);
            kit.boards[category] = std::move(board);
        }
    if (const PropertyListValue* failures = root.Find("failures"); failures != nullptr)
        for (const PropertyListValue& name : failures->array)
            if (name.kind == PropertyListValue::kString)
                kit.failures.insert(name.text);
}

void AppendJSONText(std::string& out, const std::string& text)
{
    out += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fall into the control
    // character branch; they pass through unchanged.
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        else
            out += char(c);
    }
    out += '"';
}

std::string NumberText(double value)
{
    char text[40];
    // 17 significant digits bring a double back exactly when read again. JSON has no infinity or
    // NaN, so those are written as 0.
    std::snprintf(text, sizeof text, "%.17g", std::isfinite(value) ? value : 0.0);
    return text;
}

// The reported state: achievements and the scores reported to each board (locked).
void SaveState(const Kit& kit)
{
    // Without a state path the reported state lives in memory for this run and is lost at
    // ShutdownKit.
    if (kit.statePath.empty())
        return;
    // Uses the same keys as the data file, because LoadState reads the result through ReadData; a
    // key renamed here must change there too.
    std::string out = "{\"achievements\": {";
    bool first = true;
    for (const auto& [id, state] : kit.achievements)
    {
        out += first ? "" : ", ";
        first = false;
        AppendJSONText(out, id);
        out += ": {\"percentComplete\": " + NumberText(state.percentComplete) +
               ", \"hidden\": " + (state.hidden ? "true" : "false") +
               ", \"lastReportedDate\": " + NumberText(state.lastReportedDate) + "}";
    }
    out += "}, \"leaderboards\": {";
    first = true;
    for (const auto& [category, board] : kit.boards)
    {
        out += first ? "" : ", ";
        first = false;
        AppendJSONText(out, category);
        out += ": {\"scores\": [";
        for (size_t i = 0; i < board.scores.size(); ++i)
        {
            const BoardScore& score = board.scores[i];
            out += i == 0 ? "{" : ", {";
            out += "\"playerID\": ";
            AppendJSONText(out, score.playerID);
            out += ", \"value\": " + std::to_string(score.value) + ", \"rank\": " + std::to_string(score.rank) +
                   ", \"date\": " + NumberText(score.date);
            // Left out when there is none, so that reading back gives nullopt and not an empty
            // text.
            if (score.formattedValue)
            {
                out += ", \"formattedValue\": ";
                AppendJSONText(out, *score.formattedValue);
            }
            out += "}";
        }
        out += "]";
        if (board.title)
        {
            out += ", \"title\": ";
            AppendJSONText(out, *board.title);
        }
        out += ", \"maxRange\": " + std::to_string(board.maxRange);
        // Written without a player ID; LoadState fills in the ID configured for its own run.
        if (board.localPlayerScore)
            out += ", \"localPlayerScore\": {\"value\": " + std::to_string(board.localPlayerScore->value) +
                   ", \"rank\": " + std::to_string(board.localPlayerScore->rank) +
                   ", \"date\": " + NumberText(board.localPlayerScore->date) + "}";
        out += "}";
    }
    out += "}}\n";
    // Written beside the real file and then renamed over it, so a failed write leaves the previous
    // state file whole.
    std::string temporary = kit.statePath + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out;
        // Flushing brings out write errors that would otherwise stay hidden in the buffer. The
        // enclosing block closes the stream before the rename.
        if (!file.flush())
        {
            HostLog("GameKit: cannot write %s", temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), kit.statePath.c_str()) != 0)
        HostLog("GameKit: cannot replace %s: %s", kit.statePath.c_str(), std::strerror(errno));
}

// A state file of an earlier run replaces the data file's achievements and the boards it names.
void LoadState(Kit& kit)
{
    std::string text;
    // No state file is the normal first run: the data file's values stand.
    if (!ReadFile(kit.statePath, text))
        return;
    PropertyListValue root;
    std::string error;
    // Text that parses but is no object leaves error empty, hence the substitute reason in the
    // log.
    if (!ParseJSONValue(text, root, error) || root.kind != PropertyListValue::kDictionary)
    {
        // Moved aside so the next SaveState does not overwrite it; the run continues with the data
        // file's values.
        std::string aside = kit.statePath + ".damaged";
        HostLog("GameKit: the state file %s is damaged (%s): moved to %s", kit.statePath.c_str(),
                error.empty() ? "not an object" : error.c_str(), aside.c_str());
        std::rename(kit.statePath.c_str(), aside.c_str());
        return;
    }
    // Parsed into a separate record, because ReadData would mix saved entries into the live lists
    // and reset settings such as the mode and delay.
    Kit saved;
    std::vector<std::string> problems;
    ReadData(saved, root, FolderOf(kit.statePath), problems);
    // The test is for the key, not for entries: after ResetAchievements the saved object is empty
    // and must still clear the data file's achievements.
    if (root.Find("achievements") != nullptr)
        kit.achievements = saved.achievements;
    for (auto& [category, board] : saved.boards)
    {
        // Creates the board when the data file has none; boards the state does not name stay as
        // they were.
        Board& target = kit.boards[category];
        target.scores = board.scores;
        target.maxRange = board.maxRange;
        // A state without a title keeps the one from the data file.
        if (board.title)
            target.title = board.title;
        if (board.localPlayerScore)
        {
            // SaveState omits the ID, so the current local player's is set here.
            board.localPlayerScore->playerID = kit.playerID;
            target.localPlayerScore = board.localPlayerScore;
        }
    }
}

void MakeFolders(const std::string& path)
{
    // Starts at 1 to skip a leading slash: "/a/b" makes "/a" here and "/a/b" below. Results are
    // ignored because the folders usually exist; if one could not be made, SaveState logs that it
    // cannot write.
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// Call with the mutex held. An ID without an entry still gives a player, with the ID as alias.
std::shared_ptr<Player> MakePlayer(const Kit& kit, const std::string& id)
{
    auto player = std::make_shared<Player>();
    player->playerID = id;
    auto found = kit.players.find(id);
    player->alias = found != kit.players.end() ? found->second.alias : id;
    player->isFriend = std::find(kit.friends.begin(), kit.friends.end(), id) != kit.friends.end();
    return player;
}

// Calls the completion once, with a photo or an error but not both. It works on a copy of the
// spec, so no lock is needed.
void AnswerPhoto(const PhotoSpec& spec, const PhotoHandler& completion, bool fails)
{
    if (fails || spec.kind == PhotoSpec::kError)
        completion(nullptr, MakeError("loadPhoto"));
    else if (spec.kind == PhotoSpec::kFile && spec.photo != nullptr)
        completion(spec.photo, nullptr);
    else
        completion(nullptr, std::make_shared<Error>(Error{"The player has no photo."}));
}
} // namespace

bool LoadFramework(const char* path)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // The path must equal kFrameworkPath exactly. A repeated call succeeds again, and a failed one
    // leaves loaded as it was.
    if (!kit.on || !kit.available || path == nullptr || std::strcmp(path, kFrameworkPath) != 0)
        return false;
    kit.loaded = true;
    return true;
}

const KitClass* ClassNamed(const char* name)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // A class listed as missing looks the same to the caller as an unknown name.
    if (!kit.loaded || name == nullptr || kit.missingClasses.count(name) != 0)
        return nullptr;
    for (size_t i = 0; i < kClassCount; ++i)
        if (std::strcmp(kClassNames[i], name) == 0)
            return &kClasses[i];
    return nullptr;
}

void Player::LoadPhoto(int size, PhotoHandler completion) const
{
    (void)size;
    // Copied so that the request does not depend on this Player living until the completion. size
    // has no effect: the photo comes at its file's size.
    std::string id = playerID;
    Schedule([id, completion = std::move(completion)] {
        Kit& kit = TheKit();
        PhotoSpec spec;
        bool fails;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // The local player's photo comes from the localPlayer entry, even if players lists the
            // same ID.
            if (id == kit.playerID)
                spec = kit.photo;
            else if (auto found = kit.players.find(id); found != kit.players.end())
                spec = found->second.photo;
            fails = Fails(kit, "loadPhoto");
        }
        AnswerPhoto(spec, completion, fails);
    });
}

void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                               std::function<void(PlayersRef players, ErrorRef error)> completion)
{
    Schedule([identifiers, completion = std::move(completion)] {
        Kit& kit = TheKit();
        auto players = std::make_shared<std::vector<PlayerRef>>();
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // A null list marks the failure, since an empty list is a valid answer. Unknown IDs
            // are dropped, so the result can be shorter than the request and positions need not
            // match.
            if (Fails(kit, "loadPlayers"))
                players = nullptr;
            else
                for (const std::string& id : identifiers)
                    if (kit.players.count(id) != 0 || id == kit.playerID ||
                        std::find(kit.friends.begin(), kit.friends.end(), id) != kit.friends.end())
                        players->push_back(MakePlayer(kit, id));
        }
        if (players == nullptr)
            completion(nullptr, MakeError("loadPlayers"));
        else
            completion(players, nullptr);
    });
}

LocalPlayer& LocalPlayer::Shared()
{
    // One object for the run, refreshed on each call, so a reference taken earlier shows the new
    // alias and ID after the next call. Both are empty before sign-in.
    static LocalPlayer* s_Player = new LocalPlayer;
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    s_Player->alias = kit.authenticated ? kit.alias : std::string();
    s_Player->playerID = kit.authenticated ? kit.playerID : std::string();
    return *s_Player;
}

bool LocalPlayer::IsAuthenticated() const
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    return kit.authenticated;
}

bool LocalPlayer::IsUnderage() const
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // False before sign-in, whatever the data file says.
    return kit.authenticated && kit.underage;
}

bool LocalPlayer::RespondsToSetAuthenticateHandler() const
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Compares the leading number: "5.1.1" reads as 5.1 and fails, "10.2" passes, which a text
    // comparison would get wrong.
    return std::atof(kit.systemVersion.c_str()) >= 6.0;
}

namespace
{
// One authentication answer to the kept handler (on the completion thread).
void AnswerAuthentication()
{
    Kit& kit = TheKit();
    std::function<void(std::shared_ptr<SignInViewController>, ErrorRef)> handler;
    std::shared_ptr<SignInViewController> controller;
    ErrorRef error;
    {
        std::lock_guard<std::mutex> lock(kit.mutex);
        // A copy, because the handler is called after the lock is released and may install another
        // one meanwhile.
        handler = kit.authenticateHandler;
        // When already signed in, the handler is called with neither controller nor error, which
        // means success.
        if (!kit.authenticated)
        {
            // Failures are tested before the mode, so a refused view is answered with an error and
            // not with another view.
            if (Fails(kit, "authenticate") || kit.authenticateMode == "fail" || kit.signInRefused)
                error = MakeError("authenticate");
            else if (kit.authenticateMode == "controller")
                controller = kit.pendingSignIn = std::make_shared<SignInViewController>();
            else
                kit.authenticated = true;
            // A refusal counts for one answer; setting the handler again in controller mode brings
            // a new view.
            kit.signInRefused = false;
        }
    }
    if (handler)
        handler(controller, error);
}
} // namespace

void LocalPlayer::SetAuthenticateHandler(
    std::function<void(std::shared_ptr<SignInViewController> controller, ErrorRef error)> handler)
{
    {
        Kit& kit = TheKit();
        std::lock_guard<std::mutex> lock(kit.mutex);
        kit.authenticateHandler = std::move(handler);
    }
    // Placed after the block because Schedule locks the same mutex. Setting a handler queues an
    // answer even when the player is already signed in.
    Schedule(AnswerAuthentication);
}

void LocalPlayer::AuthenticateWithCompletionHandler(ErrorHandler completion)
{
    Schedule([completion = std::move(completion)] {
        Kit& kit = TheKit();
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // This older route has no view to hand over, so the controller mode signs in directly,
            // as ok does.
            if (Fails(kit, "authenticate") || kit.authenticateMode == "fail")
                error = MakeError("authenticate");
            else
                kit.authenticated = true;
        }
        if (completion)
            completion(error);
    });
}

void LocalPlayer::LoadFriends(
    std::function<void(std::shared_ptr<const std::vector<std::string>> identifiers, ErrorRef error)> completion) const
{
    Schedule([completion = std::move(completion)] {
        Kit& kit = TheKit();
        std::shared_ptr<std::vector<std::string>> friends;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // Copied under the lock for the completion to read without it. A player without
            // friends gets an empty list; null stands for failure or no sign-in.
            if (kit.authenticated && !Fails(kit, "loadFriends"))
                friends = std::make_shared<std::vector<std::string>>(kit.friends);
        }
        if (friends == nullptr)
            completion(nullptr, MakeError("loadFriends"));
        else
            completion(friends, nullptr);
    });
}

void AchievementDescription::LoadImage(PhotoHandler completion) const
{
    // The path is copied so the description may be gone when the request runs.
    std::string path = imagePath;
    Schedule([path, completion = std::move(completion)] {
        bool fails;
        {
            Kit& kit = TheKit();
            std::lock_guard<std::mutex> lock(kit.mutex);
            fails = Fails(kit, "loadImage");
        }
        // The file is read when the request runs, outside the lock. A forced failure, no path,
        // "error" and an unreadable file give the same error.
        PhotoRef image = fails || path.empty() || path == "error" ? nullptr : ReadPhoto(path);
        if (image == nullptr)
            completion(nullptr, MakeError("loadImage"));
        else
            completion(image, nullptr);
    });
}

void LoadAchievementDescriptions(std::function<void(AchievementDescriptionsRef descriptions, ErrorRef error)> completion)
{
    Schedule([completion = std::move(completion)] {
        Kit& kit = TheKit();
        std::shared_ptr<std::vector<std::shared_ptr<const AchievementDescription>>> descriptions;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // Needs no sign-in, unlike LoadAchievements. The entries are copies, so the caller's
            // list outlives a ShutdownKit.
            if (!Fails(kit, "loadAchievementDescriptions"))
            {
                descriptions = std::make_shared<std::vector<std::shared_ptr<const AchievementDescription>>>();
                for (const AchievementDescription& description : kit.descriptions)
                    descriptions->push_back(std::make_shared<AchievementDescription>(description));
            }
        }
        if (descriptions == nullptr)
            completion(nullptr, MakeError("loadAchievementDescriptions"));
        else
            completion(descriptions, nullptr);
    });
}

void Achievement::Report(ErrorHandler completion)
{
    // Values and time are taken at the call: later changes to the object do not reach this report,
    // and the date is not shifted by the delay.
    std::string id = identifier;
    double percent = percentComplete;
    double date = HostWallClockSeconds();
    Schedule([id, percent, date, completion = std::move(completion)] {
        Kit& kit = TheKit();
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            if (!kit.authenticated || Fails(kit, "reportAchievement"))
                error = MakeError("reportAchievement");
            else
            {
                // A new identifier starts at 0. With 40 stored, a report of 30 leaves 40, 75 gives
                // 75 and 250 gives 100; NaN and infinity change nothing.
                AchievementState& state = kit.achievements[id];
                // The service keeps the highest percentage reported.
                if (!(percent <= state.percentComplete))
                    state.percentComplete = std::isfinite(percent) ? std::min(percent, 100.0) : state.percentComplete;
                // Updated even when the percentage did not rise.
                state.lastReportedDate = date;
                // Saved under the lock, so the file shows one consistent state.
                SaveState(kit);
            }
        }
        if (completion)
            completion(error);
    });
}

void LoadAchievements(std::function<void(AchievementsRef achievements, ErrorRef error)> completion)
{
    Schedule([completion = std::move(completion)] {
        Kit& kit = TheKit();
        std::shared_ptr<std::vector<AchievementRef>> achievements;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            // The list is created on success alone, which lets null mean failure below. Entries
            // come in identifier order, the order of the map.
            if (kit.authenticated && !Fails(kit, "loadAchievements"))
            {
                achievements = std::make_shared<std::vector<AchievementRef>>();
                for (const auto& [id, state] : kit.achievements)
                {
                    auto achievement = std::make_shared<Achievement>(id);
                    achievement->percentComplete = state.percentComplete;
                    achievement->hidden = state.hidden;
                    achievement->lastReportedDate = state.lastReportedDate;
                    achievements->push_back(std::move(achievement));
                }
            }
        }
        if (achievements == nullptr)
            completion(nullptr, MakeError("loadAchievements"));
        else
            completion(achievements, nullptr);
    });
}

void ResetAchievements(ErrorHandler completion)
{
    Schedule([completion = std::move(completion)] {
        Kit& kit = TheKit();
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            if (!kit.authenticated || Fails(kit, "resetAchievements"))
                error = MakeError("resetAchievements");
            else
            {
                kit.achievements.clear();
                // Saves an empty achievements object, which makes LoadState clear the data file's
                // achievements in the next run.
                SaveState(kit);
            }
        }
        if (completion)
            completion(error);
    });
}

void Score::Report(ErrorHandler completion)
{
    // Copied at the call, as in Achievement::Report, with the time of the call and not of the
    // completion.
    std::string board = category;
    int64_t reported = value;
    double when = HostWallClockSeconds();
    Schedule([board, reported, when, completion = std::move(completion)] {
        Kit& kit = TheKit();
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            if (!kit.authenticated || Fails(kit, "reportScore"))
                error = MakeError("reportScore");
            else
            {
                // A category that no file named becomes a new board here.
                Board& target = kit.boards[board];
                BoardScore score;
                score.playerID = kit.playerID;
                score.value = reported;
                score.formattedValue = std::to_string(reported);
                score.date = when;
                target.scores.push_back(score);
                // Grows with the list but does not shrink: 50 from the file stays 50 while there
                // are fewer scores.
                target.maxRange = std::max<unsigned>(target.maxRange, unsigned(std::min<size_t>(target.scores.size(), UINT32_MAX)));
                // The higher value counts as better; an equal one keeps the earlier score and its
                // date.
                if (!target.localPlayerScore || target.localPlayerScore->value < reported)
                    target.localPlayerScore = score;
                SaveState(kit);
            }
        }
        if (completion)
            completion(error);
    });
}

void Leaderboard::LoadScores(std::function<void(ScoresRef scores, ErrorRef error)> completion)
{
    // Keeps the leaderboard alive until its completion has run. The object must already be owned
    // by a shared_ptr, or shared_from_this throws.
    std::shared_ptr<Leaderboard> self = shared_from_this();
    // Counted at the request, so IsLoading is true during the delay and with several loads under
    // way.
    ++m_Loads;
    Schedule([self, completion = std::move(completion)] {
        Kit& kit = TheKit();
        std::shared_ptr<std::vector<ScoreRef>> scores;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            if (kit.authenticated && !Fails(kit, "loadScores"))
            {
                scores = std::make_shared<std::vector<ScoreRef>>();
                // An unknown category is no error: the caller gets an empty list, and title and
                // range stay as they were.
                auto found = kit.boards.find(self->category);
                if (found != kit.boards.end())
                {
                    const Board& board = found->second;
                    // Pointers into the board's own vector, valid while the lock is held; the loop
                    // below copies what it needs into new Score objects.
                    std::vector<const BoardScore*> listed;
                    for (const BoardScore& score : board.scores)
                        if (!self->m_HasPlayers || std::find(self->m_PlayerIDs.begin(), self->m_PlayerIDs.end(),
                                                             score.playerID) != self->m_PlayerIDs.end())
                            listed.push_back(&score);
                    // Range locations count from 1, and 0 or less is treated as 1. Location 3 with
                    // length 2 gives indexes 2 and 3 of the listed scores.
                    int64_t start = std::max<int64_t>(self->range.location, 1) - 1;
                    int64_t length = std::max<int64_t>(self->range.length, 0);
                    // Comparing i - start with length avoids the sum start + length, which could
                    // overflow for a huge length.
                    for (int64_t i = start; i < int64_t(listed.size()) && i - start < length; ++i)
                    {
                        auto score = std::make_shared<Score>(self->category);
                        score->value = listed[size_t(i)]->value;
                        score->formattedValue = listed[size_t(i)]->formattedValue;
                        score->playerID = listed[size_t(i)]->playerID;
                        score->rank = listed[size_t(i)]->rank;
                        score->date = listed[size_t(i)]->date;
                        scores->push_back(std::move(score));
                    }
                    // Title and range describe the whole board, even when the list was narrowed to
                    // certain players.
                    self->m_Title = board.title;
                    self->m_MaxRange = board.maxRange;
                    if (board.localPlayerScore)
                    {
                        auto local = std::make_shared<Score>(self->category);
                        local->value = board.localPlayerScore->value;
                        local->formattedValue = board.localPlayerScore->formattedValue;
                        local->playerID = kit.playerID;
                        local->rank = board.localPlayerScore->rank;
                        local->date = board.localPlayerScore->date;
                        self->m_LocalPlayerScore = std::move(local);
                    }
                }
            }
        }
        // Lowered before the completion runs, so that a completion asking IsLoading does not see
        // its own load.
        --self->m_Loads;
        if (scores == nullptr)
            completion(nullptr, MakeError("loadScores"));
        else
            completion(scores, nullptr);
    });
}

bool Leaderboard::IsLoading() const
{
    return m_Loads.load() > 0;
}

ScoreRef Leaderboard::GetLocalPlayerScore() const
{
    // Null until a load finds a local player score; a later load that finds none leaves the
    // previous one in place.
    return m_LocalPlayerScore;
}

unsigned Leaderboard::GetMaxRange() const
{
    return m_MaxRange;
}

bool ConfigureKit(const std::string& setting, const std::string& home, const std::string& systemVersion,
                  std::string& error)
{
    // Must come before the lock: ShutdownKit takes the mutex itself and waits for the worker,
    // which needs it too.
    ShutdownKit();
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Set even when the kit stays off. ShutdownKit does not reset the version, and the data file
    // may replace it below.
    kit.systemVersion = systemVersion.empty() ? std::string("9.0") : systemVersion;
    if (setting.empty() || setting == "off")
        return true;
    kit.on = true;
    if (setting != "on")
    {
        std::string text;
        if (!ReadFile(setting, text))
        {
            error = "--gamecenter: cannot read " + setting;
            // Turned off again so that a failed setup leaves LoadFramework refusing.
            kit.on = false;
            return false;
        }
        PropertyListValue root;
        std::string reason;
        if (!ParseJSONValue(text, root, reason) || root.kind != PropertyListValue::kDictionary)
        {
            error = "--gamecenter: " + setting + " is no JSON object" + (reason.empty() ? "" : ": " + reason);
            kit.on = false;
            return false;
        }
        std::vector<std::string> problems;
        ReadData(kit, root, FolderOf(setting), problems);
        for (const std::string& problem : problems)
            HostLog("GameKit: %s", problem.c_str());
    }
    // Comes after the data file, because saved state replaces parts of it. Without a home folder
    // nothing is loaded or saved.
    if (!home.empty())
    {
        std::string folder = home + "/Library/GameKit";
        MakeFolders(folder);
        kit.statePath = folder + "/state.json";
        LoadState(kit);
    }
    return true;
}

void ShutdownKit()
{
    Kit& kit = TheKit();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(kit.mutex);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        kit.stopping = true;
        // Moving the thread out leaves kit.worker not joinable, which is how the next pump knows
        // to start a new one.
        worker = std::move(kit.worker);
    }
    kit.workReady.notify_all();
    // Joined without the lock, which the worker needs to wake and leave. If no request ever came
    // due there is no thread. Not for use inside a completion: the worker cannot join itself.
    if (worker.joinable())
        worker.join();
    // Handlers may hold engine objects: they go outside the lock.
    std::vector<Request> queue;
    // Declared outside the block so that it and queue are destroyed at return, after the lock is
    // released.
    std::function<void(std::shared_ptr<SignInViewController>, ErrorRef)> handler;
    {
        std::lock_guard<std::mutex> lock(kit.mutex);
        // Requests still waiting are dropped; their completions are not called.
        queue = std::move(kit.queue);
        handler = std::move(kit.authenticateHandler);
        kit.on = false;
        kit.available = true;
        kit.loaded = false;
        kit.missingClasses.clear();
        kit.authenticateMode = "ok";
        kit.delay = 0.0;
        kit.alias = "Player";
        kit.playerID = "G:1000000001";
        kit.underage = false;
        kit.photo = PhotoSpec();
        kit.authenticated = false;
        kit.friends.clear();
        kit.players.clear();
        kit.descriptions.clear();
        kit.achievements.clear();
        kit.boards.clear();
        kit.failures.clear();
        kit.statePath.clear();
        kit.pendingSignIn = nullptr;
        kit.signInRefused = false;
        kit.turn = 0;
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        kit.queue.clear();
        kit.batch.clear();
        kit.batchPending = false;
        // Lowered again after the join, or the next worker would leave at once.
        kit.stopping = false;
    }
}

void GameKitSetTurn(int64_t turn)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Moves the clock that Schedule counts from; due requests wait for the next GameKitPump.
    kit.turn = turn;
}

void GameKitPump(int64_t turn)
{
    Kit& kit = TheKit();
    std::unique_lock<std::mutex> lock(kit.mutex);
    // Set before the batch runs: what a completion requests now is due at turn + 1 or later and
    // cannot join this batch.
    kit.turn = turn;
    std::vector<Request> due;
    // Request order is queue order; a stable partition keeps it.
    auto firstLater = std::stable_partition(kit.queue.begin(), kit.queue.end(),
                                            [&](const Request& request) { return request.dueTurn <= turn; });
    // With requests due at 5, 9 and 5, a pump at turn 6 takes the first and third in that order
    // and leaves the second queued.
    due.assign(std::make_move_iterator(kit.queue.begin()), std::make_move_iterator(firstLater));
    kit.queue.erase(kit.queue.begin(), firstLater);
    if (due.empty())
        return;
    // Started with the first due request, so a run that does not use the kit has no extra thread.
    if (!kit.worker.joinable())
        kit.worker = std::thread(WorkerMain);
    kit.batch = std::move(due);
    kit.batchPending = true;
    kit.workReady.notify_all();
    // Waiting releases the mutex for the worker. The caller stays here until the completions have
    // returned, so they do not overlap the caller's own work. A completion must not call this
    // function, as it would wait for itself.
    kit.workDone.wait(lock, [&] { return !kit.batchPending; });
}

void GameKitSetDelay(double seconds)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // Negative, NaN and infinite values become 0, and 7200 becomes 3600. Requests already queued
    // keep their turn.
    kit.delay = std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, kMaximumDelay) : 0.0;
}

void GameKitAnswerSignIn(bool success)
{
    std::shared_ptr<SignInViewController> shown;
    {
        Kit& kit = TheKit();
        std::lock_guard<std::mutex> lock(kit.mutex);
        // Taken out of the record, so a second answer to the same view is logged and ignored.
        shown = std::move(kit.pendingSignIn);
        kit.pendingSignIn = nullptr;
        if (shown == nullptr)
        {
            HostLog("gc-auth: no sign-in view is waiting for an answer (ignored)");
            return;
        }
        // Success takes effect now, before the handler hears of it; a refusal is just noted for
        // the next AnswerAuthentication.
        if (success)
            kit.authenticated = true;
        else
            kit.signInRefused = true;
    }
    // Done without the lock, since code run by the dismissal may call the kit. A view that was not
    // presented has nothing to dismiss.
    if (ViewController* presenter = shown->GetPresentingViewController(); presenter != nullptr)
        presenter->DismissViewController(true);
    // The app learns the result through its kept handler, after the usual delay.
    Schedule(AnswerAuthentication);
}

bool GameKitFinishShownView()
{
    std::shared_ptr<ViewController> shown = HostLastPresentedViewController();
    // dynamic_cast of a null pointer gives null, so having no presented view falls through to the
    // log line below.
    if (auto* achievements = dynamic_cast<AchievementViewController*>(shown.get()); achievements != nullptr)
    {
        // The handler is optional; the result is true either way, since a kit view was found.
        if (achievements->didFinish)
            achievements->didFinish(*achievements);
        return true;
    }
    if (auto* board = dynamic_cast<LeaderboardViewController*>(shown.get()); board != nullptr)
    {
        if (board->didFinish)
            board->didFinish(*board);
        return true;
    }
    HostLog("gc-view-done: no kit view is shown (ignored)");
    return false;
}

std::shared_ptr<SignInViewController> GameKitPendingSignIn()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // A shared copy: the caller's view stays valid after GameKitAnswerSignIn lets go of the kit's
    // reference.
    return kit.pendingSignIn;
}
} // namespace gamekit
