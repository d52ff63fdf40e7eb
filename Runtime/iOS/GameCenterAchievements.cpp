/*
 * Loads achievements, their descriptions and scores, reports progress and scores, shows the
 * service's two views, and backs the managed leaderboard objects. Completions hop to the main run
 * loop, where managed records or arrays are filled and handed to script by direct calls; the
 * message that closes a request is often queued behind them. Progress reports go through
 * s_AchievementCache, which is built from the service's own list and decides whether a report is
 * sent. A leaderboard keeps its board and managed handle in a shared State, so an answer that
 * arrives after Release finds it disposed and stops.
 */
#include "Runtime/iOS/GameCenterAchievements.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "Platform/Host/GameKit.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/GameCenter.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
// Identifier to the service's achievement; absent until the first achievement load.
std::unique_ptr<std::map<std::string, gamekit::AchievementRef>> s_AchievementCache;
bool s_ShowCompletionBanner = false;
// The records not released yet (main thread).
std::set<NativeLeaderboard*> s_LiveLeaderboards;

// One view of each kind at a time, held from show to finish.
std::shared_ptr<gamekit::AchievementViewController> s_AchievementsView;
std::shared_ptr<gamekit::LeaderboardViewController> s_LeaderboardController;

// Seconds since 1970 as the records carry them (truncated, kept in 32 bits).
int32_t WholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // The comparison is made on the double, because converting a value outside the range of
    // int32_t is undefined. 1700000000.9 gives 1700000000 and 3000000000.0 gives 2147483647; NaN
    // and infinity have already given 0.
    double whole = std::trunc(seconds);
    return whole >= 2147483647.0 ? INT32_MAX : whole <= -2147483648.0 ? INT32_MIN : int32_t(whole);
}

// The platform's date description: "2023-11-14 22:13:20 +0000".
std::string DateDescription(double seconds)
{
    // gmtime_r works in UTC, which makes the fixed +0000 in the text true. A value that is not
    // finite prints as 1970-01-01 00:00:00 +0000.
    time_t when = std::isfinite(seconds) ? time_t(seconds) : 0;
    tm parts{};
    gmtime_r(&when, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

const char* Describe(const gamekit::ErrorRef& error)
{
    return error != nullptr ? error->localizedDescription.c_str() : "(null)";
}

// elementSize must be the size of the C++ record, since RecordAt steps through the array by
// sizeof(Record); if the two differed, records would be written at the wrong places.
ScriptingArrayPtr NewRecordArray(ScriptingClassPtr klass, int elementSize, size_t count)
{
    return ScriptingArrayNew(klass, elementSize, int(std::min<size_t>(count, INT32_MAX)));
}

template <class Record> Record* RecordAt(ScriptingArrayPtr array, size_t index)
{
    return static_cast<Record*>(ScriptingArrayElementAddress(array, int(index), int(sizeof(Record))));
}

void FillScoreRecord(GcScoreDataRecord& record, const gamekit::Score& score)
{
    // The score is split into two 32-bit halves by way of an unsigned value, so negative scores
    // keep their bits: 4294967301 gives low 5 and high 1, 3000000000 gives low -1294967296 and
    // high 0, and -1 gives -1 in both.
    uint64_t value = uint64_t(score.value);
    record.category = SocialString(&score.category);
    record.valueLow = int32_t(uint32_t(value & 0xffffffffu));
    record.valueHigh = int32_t(uint32_t(value >> 32));
    record.date = WholeSeconds(score.date);
    record.formattedValue = score.formattedValue ? SocialString(&*score.formattedValue) : nullptr;
    record.playerID = score.playerID ? SocialString(&*score.playerID) : nullptr;
    record.rank = score.rank;
}

void PresentOnRoot(const std::shared_ptr<ViewController>& controller)
{
    if (auto present = KavraGetShellCallbacks().presentOnRootViewController)
        present(controller, true);
}

// --- Descriptions -------------------------------------------------------------------------------------

void DeliverDescriptions(const gamekit::AchievementDescriptionsRef& descriptions, const gamekit::ErrorRef& error)
{
    if (error != nullptr || descriptions == nullptr)
    {
        HostLog("Failed to load achievement descriptions %s\n", Describe(error));
        // Clear and trigger are both queued, so they arrive in this order; a direct trigger would
        // overtake the queued clear.
        QueueSocialCallback("ClearAchievementDescriptions", 0);
        QueueSocialCallbackNoArgs("TriggerAchievementDescriptionCallback");
        return;
    }
    size_t count = descriptions->size();
    CallSocialScript("ClearAchievementDescriptions", int32_t(std::min<size_t>(count, INT32_MAX)));
    if (count == 0)
    {
        QueueSocialCallbackNoArgs("TriggerAchievementDescriptionCallback");
        return;
    }
    // Each load counts its own image answers.
    auto answered = std::make_shared<size_t>(0);
    for (size_t i = 0; i < count; ++i)
    {
        const gamekit::AchievementDescription& description = *(*descriptions)[i];
        GcAchievementDescriptionDataRecord record{};
        record.identifier = SocialString(&description.identifier);
        record.title = description.title ? SocialString(&*description.title) : nullptr;
        record.image = nullptr;
        record.achievedDescription =
            description.achievedDescription ? SocialString(&*description.achievedDescription) : nullptr;
        record.unachievedDescription =
            description.unachievedDescription ? SocialString(&*description.unachievedDescription) : nullptr;
        record.hidden = description.hidden ? 1 : 0;
        record.points = description.maximumPoints;
        // Sent before the image is asked for, so the entry is already set when its image arrives,
        // even if the answer comes at once.
        CallSocialScript("SetAchievementDescription", &record, nullptr, int32_t(i));
        int32_t index = int32_t(i);
        description.LoadImage([answered, count, index](gamekit::PhotoRef image, gamekit::ErrorRef imageError) {
            RunOnMainRunLoop([answered, count, index, image, imageError] {
                // An answer without an image sends nothing for its index but is still counted;
                // otherwise one failed image would hold back the trigger for the whole list. With
                // 5 descriptions the trigger is queued on the fifth answer, in whatever order they
                // come.
                if (imageError == nullptr && image != nullptr)
                    CallSocialScript("SetAchievementDescriptionImage", nullptr, TextureFromUIImage(*image), index);
                if (++*answered == count)
                    QueueSocialCallbackNoArgs("TriggerAchievementDescriptionCallback");
            });
        });
    }
}

// --- Achievements -------------------------------------------------------------------------------------

void ReplaceCache(const gamekit::AchievementsRef& achievements)
{
    // Built to the side and then moved in, so the old entries go as a whole. The map shares the
    // achievement objects of the loaded list instead of copying them, and for a repeated
    // identifier the last one wins.
    auto cache = std::make_unique<std::map<std::string, gamekit::AchievementRef>>();
    for (const gamekit::AchievementRef& achievement : *achievements)
        (*cache)[achievement->identifier] = achievement;
    s_AchievementCache = std::move(cache);
}

void DeliverAchievements(const gamekit::AchievementsRef& achievements, const gamekit::ErrorRef& error)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().gcAchievementData;
    // On failure script gets an array of length 0, and the cache keeps what an earlier load put
    // there.
    if (error != nullptr || achievements == nullptr)
    {
        HostLog("Failed to load achievements %s\n", Describe(error));
        CallSocialScript("AchievementCallbackWrapper",
                         reinterpret_cast<ScriptingObjectPtr>(NewRecordArray(klass, sizeof(GcAchievementDataRecord), 0)));
        return;
    }
    ScriptingArrayPtr array = NewRecordArray(klass, sizeof(GcAchievementDataRecord), achievements->size());
    // Does not depend on the array: if that could not be made, the cache is still refreshed, the
    // loop only logs, and script gets null.
    ReplaceCache(achievements);
    for (size_t i = 0; i < achievements->size(); ++i)
    {
        const gamekit::Achievement& achievement = *(*achievements)[i];
        HostLog("Nr %d: %s - %d - %s\n", int(i), achievement.identifier.c_str(), achievement.IsCompleted() ? 1 : 0,
                DateDescription(achievement.lastReportedDate).c_str());
        if (array == nullptr)
            continue;
        GcAchievementDataRecord* record = RecordAt<GcAchievementDataRecord>(array, i);
        record->identifier = SocialString(&achievement.identifier);
        record->percentCompleted = achievement.percentComplete;
        record->completed = achievement.IsCompleted() ? 1 : 0;
        record->hidden = achievement.hidden ? 1 : 0;
        record->lastReportedDate = WholeSeconds(achievement.lastReportedDate);
    }
    CallSocialScript("AchievementCallbackWrapper", reinterpret_cast<ScriptingObjectPtr>(array));
}

void ReportAchievement(const gamekit::AchievementRef& achievement)
{
    achievement->Report([](gamekit::ErrorRef error) {
        RunOnMainRunLoop([error] { QueueSocialCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0); });
    });
}

// The cache decides whether anything is sent: a completed achievement and a lower or equal
// percentage are not reported again.
void ReportProgressWithCache(double percent, const std::string& identifier)
{
    // The cache must exist here: ReportProgress calls this only after finding or building it.
    auto found = s_AchievementCache->find(identifier);
    if (found != s_AchievementCache->end())
    {
        gamekit::Achievement& cached = *found->second;
        // With 40 cached, a report of 40 or 30 answers 0 and sends nothing, while 55 is stored and
        // sent. Once 100 is cached nothing more goes out. The second test is a negated comparison,
        // so a NaN percentage, which compares false with everything, is dropped too.
        if (cached.percentComplete >= 100.0 || !(percent > cached.percentComplete))
        {
            QueueSocialCallback("ProgressCallbackWrapper", 0);
            return;
        }
        cached.percentComplete = percent;
        ReportAchievement(found->second);
        return;
    }
    // An identifier that is not in the cache is added and sent whatever its percentage, 0
    // included. The banner setting is copied at this point, so changing it later does not alter
    // this achievement.
    auto achievement = std::make_shared<gamekit::Achievement>(identifier);
    achievement->percentComplete = percent;
    achievement->showsCompletionBanner = s_ShowCompletionBanner;
    (*s_AchievementCache)[identifier] = achievement;
    ReportAchievement(achievement);
}

// --- Scores -------------------------------------------------------------------------------------------

void OnScoresLoaded(const gamekit::ScoresRef& scores, const gamekit::ErrorRef& error,
                    const std::shared_ptr<gamekit::Leaderboard>& board, ScriptingObjectPtr managed, bool forManaged)
{
    // Serves two callers. GameCenter::LoadScores gets the array through
    // ScoreLoaderCallbackWrapper, with length 0 after a failure. NativeLeaderboard::Load sets
    // forManaged: the results are set on its managed object and a 1 or 0 is queued. board is read
    // only in the managed branch, after a successful load, so LoadScores can pass null for it when
    // the service is missing.
    ScriptingClassPtr klass = GetCommonScriptingClasses().gcScoreData;
    size_t count = error == nullptr && scores != nullptr ? scores->size() : 0;
    ScriptingArrayPtr array = NewRecordArray(klass, sizeof(GcScoreDataRecord), count);
    if (error != nullptr || scores == nullptr)
    {
        HostLog("Failed to load scores %s\n", Describe(error));
        if (forManaged)
            QueueSocialCallback("LeaderboardCallbackWrapper", 0);
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            const gamekit::Score& score = *(*scores)[i];
            HostLog("Nr %d: %s - %s - %s\n", int(i), score.playerID ? score.playerID->c_str() : "(null)",
                    score.formattedValue ? score.formattedValue->c_str() : "(null)", DateDescription(score.date).c_str());
            if (array != nullptr)
                FillScoreRecord(*RecordAt<GcScoreDataRecord>(array, i), score);
        }
        if (forManaged)
        {
            // The setters are direct calls and the closing message is queued, so the object is
            // filled when script hears of it. If the managed object is gone, managed is null and
            // each setter call returns at once, but the message is still queued.
            CallSocialObjectMethod(managed, "SetScores", nullptr, reinterpret_cast<ScriptingObjectPtr>(array));
            if (gamekit::ScoreRef local = board->GetLocalPlayerScore(); local != nullptr)
            {
                GcScoreDataRecord record{};
                FillScoreRecord(record, *local);
                CallSocialObjectMethod(managed, "SetLocalScore", &record, nullptr);
            }
            // A value parameter takes the value's address (as the records do).
            uint32_t maxRange = board->GetMaxRange();
            CallSocialObjectMethod(managed, "SetMaxRange", &maxRange, nullptr);
            // A board without a title gives an empty managed string, not null.
            std::string title = board->GetTitle().value_or(std::string());
            CallSocialObjectMethod(managed, "SetTitle", nullptr,
                                   reinterpret_cast<ScriptingObjectPtr>(SocialString(&title)));
            QueueSocialCallback("LeaderboardCallbackWrapper", 1);
        }
    }
    if (!forManaged)
        CallSocialScript("ScoreLoaderCallbackWrapper", reinterpret_cast<ScriptingObjectPtr>(array));
}
} // namespace

// --- The GameCenter operations of this file ------------------------------------------------------------

void GameCenter::LoadAchievementDescriptions()
{
    if (!HasGameKitClass("GKAchievementDescription"))
    {
        QueueSocialCallback("ClearAchievementDescriptions", 0);
        QueueSocialCallbackNoArgs("TriggerAchievementDescriptionCallback");
        return;
    }
    gamekit::LoadAchievementDescriptions([](gamekit::AchievementDescriptionsRef descriptions, gamekit::ErrorRef error) {
        RunOnMainRunLoop([descriptions, error] { DeliverDescriptions(descriptions, error); });
    });
}

void GameCenter::LoadAchievements()
{
    if (!HasGameKitClass("GKAchievement"))
    {
        // Takes the path of a failed load, so script gets the empty array by a direct call before
        // this method returns.
        DeliverAchievements(nullptr, std::make_shared<gamekit::Error>(gamekit::Error{"GameKit is not available."}));
        return;
    }
    gamekit::LoadAchievements([](gamekit::AchievementsRef achievements, gamekit::ErrorRef error) {
        RunOnMainRunLoop([achievements, error] { DeliverAchievements(achievements, error); });
    });
}

void GameCenter::ReportProgress(const char* identifier, double percent)
{
    std::string id = identifier != nullptr ? identifier : "";
    if (!HasGameKitClass("GKAchievement"))
    {
        QueueSocialCallback("ProgressCallbackWrapper", 0);
        return;
    }
    // With a cache the report goes out at once and the reload only refreshes the cache (the report
    // answers once); without one the reload builds it and then reports.
    bool reportedFromCache = s_AchievementCache != nullptr;
    // The flag is fixed now and travels with the completion. By the time that runs, another
    // waiting report may have built the cache, yet this one still has to be handled.
    if (reportedFromCache)
        ReportProgressWithCache(percent, id);
    gamekit::LoadAchievements([id, percent, reportedFromCache](gamekit::AchievementsRef achievements,
                                                               gamekit::ErrorRef error) {
        RunOnMainRunLoop([id, percent, reportedFromCache, achievements, error] {
            if (error != nullptr || achievements == nullptr)
                return;
            if (reportedFromCache)
            {
                // Entries reported meanwhile keep the higher percentage the kit may not have yet.
                for (const gamekit::AchievementRef& loaded : *achievements)
                {
                    auto found = s_AchievementCache->find(loaded->identifier);
                    // With 60 in the cache, a loaded 40 leaves the entry alone, while 60 or 80
                    // replaces it with the loaded object. Unknown identifiers are added.
                    if (found == s_AchievementCache->end() ||
                        found->second->percentComplete <= loaded->percentComplete)
                        (*s_AchievementCache)[loaded->identifier] = loaded;
                }
                return;
            }
            // Only the first of several waiting reports builds the cache. Say 30 and then 50 are
            // reported for an achievement the service has at 10: the first completion builds the
            // cache and sends 30, the second finds 30 there and sends 50. Building it again would
            // lose the 30.
            if (s_AchievementCache == nullptr)
                ReplaceCache(achievements);
            ReportProgressWithCache(percent, id);
        });
    });
}

void GameCenter::ResetAllAchievements()
{
    if (!HasGameKitClass("GKAchievement"))
    {
        QueueSocialCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    gamekit::ResetAchievements([](gamekit::ErrorRef error) {
        RunOnMainRunLoop(
            [error] { QueueSocialCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0); });
    });
}

void GameCenter::ShowDefaultAchievementBanner(bool show)
{
    s_ShowCompletionBanner = show;
}

void GameCenter::ShowAchievementsUI()
{
    if (!HasGameKitClass("GKAchievementViewController"))
        return;
    auto view = std::make_shared<gamekit::AchievementViewController>();
    s_AchievementsView = view;
    view->didFinish = [](gamekit::AchievementViewController& controller) {
        // Holds the controller while the static reference is cleared. Without it that could drop
        // the last reference and destroy the controller, and this handler with it, before the
        // dismissal.
        std::shared_ptr<gamekit::AchievementViewController> keep = s_AchievementsView;
        s_AchievementsView = nullptr;
        controller.DismissViewController(true);
    };
    PresentOnRoot(view);
}

void GameCenter::ReportScore(int64_t score, const char* leaderboardID)
{
    if (!HasGameKitClass("GKScore"))
    {
        QueueSocialCallback("ScoreCallbackWrapper", 0);
        return;
    }
    gamekit::Score report(leaderboardID != nullptr ? leaderboardID : "");
    report.value = score;
    report.Report([](gamekit::ErrorRef error) {
        RunOnMainRunLoop([error] { QueueSocialCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
    });
}

void GameCenter::LoadScores(const char* leaderboardID)
{
    if (!HasGameKitClass("GKLeaderboard"))
    {
        OnScoresLoaded(nullptr, std::make_shared<gamekit::Error>(gamekit::Error{"GameKit is not available."}), nullptr,
                       nullptr, false);
        return;
    }
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->category = leaderboardID != nullptr ? leaderboardID : "";
    board->timeScope = 2;
    board->range = gamekit::Leaderboard::Range{1, 1};
    // Capturing the board keeps it alive until its answer has been handled on the main run loop.
    board->LoadScores([board](gamekit::ScoresRef scores, gamekit::ErrorRef error) {
        RunOnMainRunLoop([board, scores, error] { OnScoresLoaded(scores, error, board, nullptr, false); });
    });
}

void GameCenter::ShowLeaderboardUI(const char* leaderboardID, int64_t timeScope)
{
    if (!HasGameKitClass("GKLeaderboardViewController"))
        return;
    auto controller = std::make_shared<gamekit::LeaderboardViewController>();
    s_LeaderboardController = controller;
    if (leaderboardID != nullptr)
    {
        controller->category = leaderboardID;
        controller->timeScope = timeScope;
    }
    controller->didFinish = [](gamekit::LeaderboardViewController& shown) {
        std::shared_ptr<gamekit::LeaderboardViewController> keep = s_LeaderboardController;
        shown.DismissViewController(true);
        s_LeaderboardController = nullptr;
    };
    PresentOnRoot(controller);
}

// --- Managed leaderboards -------------------------------------------------------------------------------

NativeLeaderboard* NativeLeaderboard::Create(ScriptingObjectPtr managed)
{
    // The state is shared with loads under way and can outlive the record. It refers to the
    // managed object by handle, 0 for none. The record itself lives until Release, or until one of
    // the functions that empty the whole set deletes it.
    auto state = std::make_shared<State>();
    state->board = std::make_shared<gamekit::Leaderboard>();
    state->managed = managed != nullptr ? ScriptingGCHandleNew(managed) : 0;
    NativeLeaderboard* record = new NativeLeaderboard(std::move(state));
    s_LiveLeaderboards.insert(record);
    return record;
}

NativeLeaderboard* NativeLeaderboard::CreateWithPlayerIDs(ScriptingObjectPtr managed,
                                                          const std::vector<std::string>& playerIDs)
{
    auto state = std::make_shared<State>();
    state->board = std::make_shared<gamekit::Leaderboard>(playerIDs);
    state->managed = managed != nullptr ? ScriptingGCHandleNew(managed) : 0;
    NativeLeaderboard* record = new NativeLeaderboard(std::move(state));
    s_LiveLeaderboards.insert(record);
    return record;
}

void NativeLeaderboard::Load(const char* leaderboardID, int32_t rangeStart, int32_t rangeLength, int32_t playerScope,
                             int32_t timeScope)
{
    // Copies the shared pointer, not the state: the completion must not touch this record, which
    // may be deleted by then.
    std::shared_ptr<State> state = m_State;
    if (!HasGameKitClass("GKLeaderboard"))
    {
        QueueSocialCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    gamekit::Leaderboard& board = *state->board;
    board.category = leaderboardID != nullptr ? leaderboardID : "";
    board.timeScope = timeScope;
    board.playerScope = playerScope;
    board.range = gamekit::Leaderboard::Range{rangeStart, rangeLength};
    board.LoadScores([state](gamekit::ScoresRef scores, gamekit::ErrorRef error) {
        RunOnMainRunLoop([state, scores, error] {
            // After a release no result is delivered and no message is queued.
            if (state->disposed)
                return;
            // Looked up only now, since the object may have gone while the load ran.
            ScriptingObjectPtr managed = state->managed != 0 ? ScriptingGCHandleGetTarget(state->managed) : nullptr;
            OnScoresLoaded(scores, error, state->board, managed, true);
        });
    });
}

bool NativeLeaderboard::IsLoading() const
{
    return m_State->board->IsLoading();
}

void NativeLeaderboard::Release(NativeLeaderboard* record)
{
    // Null is accepted. Any other pointer must be a live record and is invalid afterwards, so each
    // record is released once.
    if (record == nullptr)
        return;
    s_LiveLeaderboards.erase(record);
    // Set on the shared state, so loads still running see it after the record is deleted. Zeroing
    // the handle below keeps the freed one from being used through the same state.
    record->m_State->disposed = true;
    if (record->m_State->managed != 0)
        ScriptingGCHandleFree(record->m_State->managed);
    record->m_State->managed = 0;
    delete record;
}

double GetCachedAchievementPercent(const std::string& identifier)
{
    // -1 stands for no cache or an unknown identifier and so differs from an achievement at 0
    // percent.
    if (s_AchievementCache == nullptr)
        return -1.0;
    auto found = s_AchievementCache->find(identifier);
    return found != s_AchievementCache->end() ? found->second->percentComplete : -1.0;
}

void NativeLeaderboard::ReleaseAllNativeLeaderboards()
{
    // Takes the first record anew each time, because Release erases it from the set and would
    // invalidate an iterator to it.
    while (!s_LiveLeaderboards.empty())
    {
        NativeLeaderboard* record = *s_LiveLeaderboards.begin();
        // The managed object's first field holds the record: it no longer does.
        if (record->m_State->managed != 0)
            if (ScriptingObjectPtr owner = ScriptingGCHandleGetTarget(record->m_State->managed))
                *reinterpret_cast<void**>(reinterpret_cast<char*>(owner) + sizeof(vantor::ManagedObjectHeader)) =
                    nullptr;
        // Has to follow the clearing of the owner's field: it frees the handle, and without that
        // the owner could no longer be found.
        Release(record);
    }
}

void NativeLeaderboard::ForgetAllNativeLeaderboards()
{
    // Unlike in Release the handles are not freed, as they belong to a runtime that has ended.
    // Loads still pending stop at disposed. The loop deletes the records but leaves the set
    // unchanged, so iterating over it is valid; the set is emptied afterwards.
    for (NativeLeaderboard* record : s_LiveLeaderboards)
    {
        record->m_State->disposed = true;
        delete record;
    }
    s_LiveLeaderboards.clear();
}

void ResetGameCenterAchievementsForNewRun()
{
    NativeLeaderboard::ForgetAllNativeLeaderboards();
    // Without a cache the next ReportProgress waits for the service's list before it decides what
    // to send.
    s_AchievementCache = nullptr;
    s_ShowCompletionBanner = false;
    s_AchievementsView = nullptr;
    s_LeaderboardController = nullptr;
}
