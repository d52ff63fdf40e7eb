#pragma once

// The player's whole saved progress: one JSON document stored as one text in the preferences store under
// texts::kProfileKey. A static class: Save rebuilds the whole document from the live state (the account,
// the options of the global settings, the owned cars, its own nine record nodes and the control layout's
// node) and stores it; Load reads it back once per run; Reset wipes the store. Every change of saved state
// calls Save. Main thread only; nothing is locked.
//
// The record nodes and the layout node enter the document by reference, never copied. Load parses the
// whole text and checks that it is an object before it changes any live value: a text the reader refuses
// raises the reader's error, a text without an object (a number, a bare list) raises System.Exception,
// and in both cases `loaded` stays false, so the start screens never turn saving on and the stored text
// survives. Every walk down a path of members treats a text or a list where an object belongs as absent
// when reading and replaces it with a new object when writing.
//
// The records (the document's members, each an object of nested members):
//   medals        first key, second key, race option, entry key, medal key -> texts::kMarkText
//   careerBests   series key, event index (decimal) -> best result text
//   raceBests     track id, mode key, car model name -> best result text
//   pairMarks     group key, item key -> item key
//   trackMarks, bodyFinishes, rimFinishes, hubMarks   key -> key
//   achievements  key -> texts::kMarkText

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct GarageCar;
struct JsonNode;

struct PlayerProfile : vantor::Object
{
    VANTOR_DECLARE_CLASS(PlayerProfile);

    // The record slots, in the document's order; null until first written or loaded. The fields start zero
    // (false, null), their values at process start, so the class needs no initialiser.
    enum Record : int32_t
    {
        kMedals,
        kCareerBests,
        kRaceBests,
        kPairMarks,
        kTrackMarks,
        kBodyFinishes,
        kRimFinishes,
        kHubMarks,
        kAchievements,
        kRecordCount,
    };

    static bool paused; // a race is paused (read by the race HUD and cameras); not saved
    static bool loaded; // Load has completed this run
    static vantor::Ref<JsonNode> medals;
    static vantor::Ref<JsonNode> careerBests;
    static vantor::Ref<JsonNode> raceBests;
    static vantor::Ref<JsonNode> pairMarks;
    static vantor::Ref<JsonNode> trackMarks;
    static vantor::Ref<JsonNode> bodyFinishes;
    static vantor::Ref<JsonNode> rimFinishes;
    static vantor::Ref<JsonNode> hubMarks;
    static vantor::Ref<JsonNode> achievements;

    static vantor::Ref<JsonNode>& Slot(Record record);

    // The document of the live state (also written to the log).
    static JsonNode* BuildSaveDocument();
    // Builds (and logs) always; stores only while GameGlobals::SavingEnabled. A store the preferences
    // refuse raises KavraEngine.PlayerPrefsException.
    static void Save();
    // Once per run (see above for the errors).
    static void Load();
    // Every preference of the application deleted; loaded cleared and the slots emptied. The paused flag,
    // the global settings, the account and the control layout stay.
    static void Reset();
    // The stored text, empty when there is none.
    static vantor::ManagedString* GetStoredText();

    // Medals. The getters give the empty text (and the counts 0) for a null argument or a missing record.
    static void SetMedal(vantor::ManagedString* firstKey, vantor::ManagedString* secondKey,
                         vantor::ManagedString* entryKey, vantor::ManagedString* raceOptionName,
                         vantor::ManagedString* medalKey);
    static vantor::ManagedString* GetMedalMark(vantor::ManagedString* firstKey,
                                               vantor::ManagedString* secondKey,
                                               vantor::ManagedString* entryKey,
                                               vantor::ManagedString* raceOptionName,
                                               vantor::ManagedString* medalKey);
    // Matches of the key, as a regular expression, in the compact text of the option's subtree
    // (non-overlapping, left to right); a key without metacharacters is counted as plain text, which
    // gives the same count. A malformed pattern raises System.ArgumentException.
    static int32_t CountMedals(vantor::ManagedString* firstKey, vantor::ManagedString* secondKey,
                               vantor::ManagedString* raceOptionName, vantor::ManagedString* medalKey);
    static int32_t CountAllMedals(vantor::ManagedString* medalKey);
    // The matches of the pattern in the text, as CountMedals counts them.
    static int32_t CountKeyMatches(vantor::ManagedString* text, vantor::ManagedString* pattern);

    // Best results (texts as the race timer writes them). The setters overwrite and save.
    static vantor::ManagedString* GetCareerBestResult(vantor::ManagedString* seriesKey, int32_t eventIndex);
    static void SetCareerBestResult(vantor::ManagedString* seriesKey, int32_t eventIndex,
                                    vantor::ManagedString* resultText);
    static vantor::ManagedString* GetRaceBestResult(vantor::ManagedString* trackId,
                                                    vantor::ManagedString* modeKey,
                                                    vantor::ManagedString* carName);
    static void SetRaceBestResult(vantor::ManagedString* trackId, vantor::ManagedString* modeKey,
                                  vantor::ManagedString* carName, vantor::ManagedString* resultText);

    static bool HasPairMark(vantor::ManagedString* groupKey, vantor::ManagedString* itemKey);
    static void SetPairMark(vantor::ManagedString* groupKey, vantor::ManagedString* itemKey);

    // The set records; the tests never create a member.
    static bool IsTrackMarked(vantor::ManagedString* trackId);
    static void MarkTrack(vantor::ManagedString* trackId);
    static bool HasFinish(vantor::ManagedString* finishKey);
    static void MarkFinishOwned(vantor::ManagedString* finishKey, bool save);
    static void MarkFinishOwnedAndSave(vantor::ManagedString* finishKey);
    static bool HasRimFinish(vantor::ManagedString* finishKey);
    static void MarkRimFinishOwned(vantor::ManagedString* finishKey, bool save);
    static void MarkRimFinishOwnedAndSave(vantor::ManagedString* finishKey);
    static bool IsHubEntryMarked(vantor::ManagedString* entryKey);
    static void MarkHubEntry(vantor::ManagedString* entryKey, bool save);
    static void MarkHubEntryAndSave(vantor::ManagedString* entryKey);
    static bool IsAchievementAwarded(vantor::ManagedString* achievementKey);
    static void MarkAchievementAwarded(vantor::ManagedString* achievementKey);

    // A car's upgrade marks: marks[categoryKey][levelKey]. False for a null or empty key or a missing
    // category or level; the setter saves.
    static bool HasCarUpgrade(GarageCar* car, vantor::ManagedString* categoryKey,
                              vantor::ManagedString* levelKey);
    static void SetCarUpgrade(GarageCar* car, vantor::ManagedString* categoryKey,
                              vantor::ManagedString* levelKey);
};
} // namespace game
