// The saved profile of a player far into the game (40 cars, every record filled, about 50 KB of text) on
// the script runtime:
//  - save: PlayerProfile::Save (the document built, logged and stored in the in-memory preferences store),
//    with the log going nowhere and to a file, beside RapidJSON's Writer and nlohmann's dump of the same
//    document;
//  - load: PlayerProfile::Load of that text into a fresh run (parse, conversions, 40 cars), beside
//    RapidJSON and nlohmann parsing the same text. Goal: at least nlohmann's MB/s (time ratio <= 1);
//  - medal counts: PlayerProfile::CountAllMedals over the full medal record beside the same count by
//    serialising the record and memmem over the text (the limit) and by RE2. Goal: within 2x of the limit.
// Bytes are the stored text's UTF-8 bytes: MB/s is bytes_per_second / 1e6; µs per save is the real time.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <re2/re2.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameImage.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

namespace
{
using game::PlayerProfile;
namespace texts = game::texts;

// Makes a managed string from UTF-8 text. It goes through c_str(), so text with a NUL byte inside
// would be cut there; the keys built in this benchmark have none.
vantor::ManagedString* S(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// The reverse of S: copies a managed string out as UTF-8, so that the native JSON libraries and
// memmem can work on it.
std::string Utf8(const vantor::ManagedString* text)
{
    // One byte more than the text, since StringToUtf8 is given room for a terminator; the resize
    // below takes it off again. A text of 5 bytes gets a buffer of 6 and ends at size 5.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}

// Takes each message and does nothing with it, not even format it, so a row that installs it
// leaves out the cost of printing.
int DropLog(int, const char*, va_list)
{
    return 0;
}

// Opened by TheProfile and written by FileLog, so TheProfile must have run before FileLog is
// installed.
FILE* g_LogFile = nullptr;
// 0: handled, not printed again.
int FileLog(int, const char* format, va_list args)
{
    std::vfprintf(g_LogFile, format, args);
    return 0;
}

// Clears the static state that a Load fills: the account, the loaded flag, every record slot and
// the control layout. The stored text in PlayerPrefs is left alone, so the next Load has the same
// text to read.
void FreshRun()
{
    game::PlayerAccount::Reset();
    PlayerProfile::loaded = false;
    for (int32_t record = 0; record < PlayerProfile::kRecordCount; ++record)
        PlayerProfile::Slot(PlayerProfile::Record(record)) = nullptr;
    game::ControlLayout::Node = nullptr;
}

// Fills every record, 40 cars with upgrade marks and the three control sets.
void FillProfile()
{
    // Saving stays off while the setters below run. TheProfile turns it on again before the one
    // Save that stores the finished profile.
    game::GameGlobals::SavingEnabled = false;
    game::PlayerAccount::SetPlayerName(S("Benchmark Driver"));
    game::PlayerAccount::SetSoftCurrency(123456);
    game::PlayerAccount::SetPlayTime(98765.4f);
    game::ContentDatabase::GetRoster();
    // The index wraps round the roster, so there are 40 cars whatever its size: with a roster of
    // 15, car 17 would be made from entry 2.
    for (int32_t i = 0; i < 40; ++i)
    {
        vantor::Ref<game::GarageCar> car = game::ContentDatabase::CreateGarageCar(
            game::ContentDatabase::GetRoster()->At(i % game::ContentDatabase::kRosterCount)->GetName());
        // Six marks for each car, named after their category, such as "engine_1". They are set
        // through the car object before it joins the owned items.
        for (const char* category : {"engine", "brakes", "tyres", "turbo", "gearbox", "weight"})
            PlayerProfile::SetCarUpgrade(car.Get(), S(category), S(std::string(category) + "_1"));
        game::PlayerAccount::AddOwnedItem(car.Get());
    }
    // All three medals are set for each event, so the career part makes 2 x 10 x 3 = 60 SetMedal
    // calls and 20 best results.
    const char* medalKeys[] = {texts::kGoldKey, texts::kSilverKey, texts::kBronzeKey};
    for (int32_t series = 0; series < 2; ++series)
        for (int32_t event = 0; event < 10; ++event)
        {
            for (const char* medal : medalKeys)
                PlayerProfile::SetMedal(S(texts::kCareerGroupKey), S(texts::kCareerSeriesKeys[series]),
                                        S(std::to_string(event)), S(texts::kRaceOptionNames[0]), S(medal));
            PlayerProfile::SetCareerBestResult(S(texts::kCareerSeriesKeys[series]), event, S("00:31:250"));
        }
    // Modes 1 and 2 with their three variants and both race options, on every track.
    const char* tracks[] = {"paddock", "harbour",  "pineridge", "quarry",   "paddocksprint",
                            "canyon",  "airfield", "docklands", "teststrip"};
    // With two race options this makes 2 x 3 x 2 x 9 x 3 = 324 SetMedal calls, 108 for each medal
    // key. It is the bulk of the record that the counting rows search.
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t variant = 0; variant < 3; ++variant)
            for (const char* option : texts::kRaceOptionNames)
                for (const char* track : tracks)
                    for (const char* medal : medalKeys)
                        PlayerProfile::SetMedal(S(texts::kModeTitleKeys[mode]),
                                                S(mode == 0 ? texts::kMode1VariantKeys[variant]
                                                            : texts::kMode2VariantKeys[variant]),
                                                S(track), S(option), S(medal));
    // The car number is appended to the name, which gives three different car keys for each track
    // and mode, so no result overwrites another.
    for (const char* track : tracks)
    {
        PlayerProfile::MarkTrack(S(track));
        for (const char* mode : texts::kModeTitleKeys)
            for (int32_t car = 0; car < 3; ++car)
                PlayerProfile::SetRaceBestResult(S(track), S(mode),
                                                 S(texts::kCarName02 + std::to_string(car)), S("01:02:345"));
    }
    // The running number keeps the names distinct. The pair marks spread 25 items over five
    // groups: item_7 goes to group_2, and each group gets five.
    for (int32_t i = 0; i < 25; ++i)
    {
        PlayerProfile::MarkFinishOwned(S("finish_" + std::to_string(i)), false);
        PlayerProfile::MarkHubEntry(S("hub_" + std::to_string(i)), false);
        PlayerProfile::MarkAchievementAwarded(S("achievement_" + std::to_string(i)));
        PlayerProfile::SetPairMark(S("group_" + std::to_string(i % 5)), S("item_" + std::to_string(i)));
    }
    for (int32_t i = 0; i < 8; ++i)
        PlayerProfile::MarkRimFinishOwned(S("rim_" + std::to_string(i)), false);
    // A fixed size is measured before the three control sets are changed, so the layout does not
    // take its size from the machine the benchmark runs on.
    game::ControlLayoutDefaults::Measure(1024, 768);
    game::ControlLayout::SetSetAControl1(358.5f, -60.0f, 307.0f, 280.0f);
    game::ControlLayout::SetSetBControl0(-205.0f, -294.0f, 512.0f, 180.0f);
    game::ControlLayout::SetSetCControl6(-409.5f, -281.5f, 205.0f, 205.0f);
}

// What the rows share: native copies of the texts for the peers and for byte counts, and managed
// objects for the game's own calls.
struct Profile
{
    std::string text;   // the stored text, UTF-8
    std::string medals; // the medal record's compact text, UTF-8
    // These two are raw pointers, not Refs; TheProfile takes a handle on each before it returns.
    vantor::ManagedString* stored;
    vantor::ManagedString* medalKey;
};

// Starts the engine and builds the profile on the first call, then returns the same object. Every
// row calls it ahead of its timed loop, so the set-up is never measured, whichever row runs first
// or is picked by a filter.
const Profile& TheProfile()
{
    static const Profile s_Profile = []
    {
        // The game image, the managed images and the internal calls are all registered before the
        // scripting engine starts, and the engine runs before any managed string or game object is
        // made.
        game::HandOverGameImage();
        kavraengine::RegisterManagedImages();
        InstallMainInternalCallList();
        StartScriptingEngine(nullptr);
        // Installed before the first Load and Save, so their messages are dropped during the
        // set-up too.
        SetConsolePrintCallback(&DropLog);
        // A writable array, because mkdtemp replaces the X characters in place and returns the
        // same pointer.
        char pattern[] = "/tmp/kavra-bench-profile-XXXXXX";
        const char* folder = mkdtemp(pattern);
        // Without a folder there is no path for the store or the log, and building a std::string
        // from null is undefined, so the run ends here.
        if (folder == nullptr)
            std::abort();
        ::PlayerPrefs::SetStorePath((std::string(folder) + "/never-written.bin").c_str());
        g_LogFile = std::fopen((std::string(folder) + "/log.txt").c_str(), "w");
        game::PlayerAccount::EnsureInitialized();
        game::GameGlobals::EnsureInitialized();
        PlayerProfile::Load();
        FillProfile();
        // Must come before the Save below, as FillProfile switched saving off. It stays on for the
        // save rows.
        game::GameGlobals::SavingEnabled = true;
        PlayerProfile::Save();
        Profile profile;
        // Read back after the Save, so the peers parse and write the very text that the game
        // stored.
        profile.stored = PlayerProfile::GetStoredText();
        profile.text = Utf8(profile.stored);
        // The medal record on its own. The counting rows search this shorter text and base their
        // bytes on it, not on the whole profile.
        profile.medals = Utf8(PlayerProfile::medals->ToCompactString());
        profile.medalKey = S(texts::kGoldKey);
        // The handles keep both objects for the rest of the process. Their values are dropped
        // because nothing here releases them.
        vantor::HandleNew(profile.stored);
        vantor::HandleNew(profile.medalKey);
        return profile;
    }();
    return s_Profile;
}

// Non-overlapping occurrences of the key in the text, left to right.
int32_t MemmemCount(const std::string& text, const char* key)
{
    const size_t keyLength = std::strlen(key);
    int32_t count = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    // The length shrinks as the start moves on, so the search ends exactly at the end of the text.
    // The key must not be empty, as an empty match would never move the start.
    while ((at = static_cast<const char*>(memmem(at, size_t(end - at), key, keyLength))) != nullptr)
    {
        ++count;
        // Skips the whole match: "aa" in "aaaa" counts 2, not 3.
        at += keyLength;
    }
    return count;
}

// Call it after the timed loop, when iterations() is final. 50,000 bytes over 1,000 iterations
// report 50,000,000 bytes.
void SetBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_ProfileSaveNullLog(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    // Each save or load row installs the callback it needs, since rows may be interleaved and the
    // callback is shared.
    SetConsolePrintCallback(&DropLog);
    for (auto _ : state)
        PlayerProfile::Save();
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_ProfileSaveNullLog)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ProfileSaveFileLog(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    SetConsolePrintCallback(&FileLog);
    for (auto _ : state)
        PlayerProfile::Save();
    // Puts the silent callback back, so that the rows run after this one do not write to the file.
    SetConsolePrintCallback(&DropLog);
    // Outside the timing: what is still in the stdio buffer is written here, while the writes of
    // full buffers fall inside the loop.
    std::fflush(g_LogFile);
    SetBytes(state, profile.text.size());
}
// Real time also counts any wait for the log file, which CPU time would leave out.
BENCHMARK(BM_ProfileSaveFileLog)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RapidJsonWriteProfile(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    rapidjson::Document document;
    // Parsed once before the loop, so that only the writing is timed.
    document.Parse(profile.text.data(), profile.text.size());
    for (auto _ : state)
    {
        // A new buffer for each pass, so its growth is part of the cost, as it is for dump, which
        // returns a new string each time.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_RapidJsonWriteProfile)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NlohmannDumpProfile(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    // ordered_json keeps the members in the order of the text, where the plain json type would
    // sort them by key.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(profile.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.dump());
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_NlohmannDumpProfile)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ProfileLoad(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    SetConsolePrintCallback(&DropLog);
    for (auto _ : state)
    {
        // Timed along with the Load, which needs the state cleared again after each pass. The loop
        // ends on a Load, so the shared records are filled again for the save and counting rows.
        FreshRun();
        PlayerProfile::Load();
    }
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_ProfileLoad)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParseProfile(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    for (auto _ : state)
    {
        // A new document each time, so the memory for its values is counted. This Parse reads from
        // const text and leaves it unchanged for the next pass.
        rapidjson::Document document;
        document.Parse(profile.text.data(), profile.text.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_RapidJsonParseProfile)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NlohmannParseProfile(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(profile.text));
    SetBytes(state, profile.text.size());
}
BENCHMARK(BM_NlohmannParseProfile)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_CountAllMedals(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    int32_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = PlayerProfile::CountAllMedals(profile.medalKey));
    // Reported by every counting row, so that a search that finds a different number shows up
    // beside the others.
    state.counters["matches"] = count;
    state.counters["profile_bytes"] = double(profile.text.size());
    SetBytes(state, profile.medals.size());
}
BENCHMARK(BM_CountAllMedals)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same count through the regular-expression path (a pattern with a group, which the plain-text path
// leaves to the matcher).
void BM_CountAllMedalsAsPattern(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    // The Ref holds the pattern for the whole loop; it is built once, outside the timing.
    vantor::Ref<vantor::ManagedString> pattern = S(std::string("(") + texts::kGoldKey + ")");
    int32_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = PlayerProfile::CountAllMedals(pattern.Get()));
    state.counters["matches"] = count;
    SetBytes(state, profile.medals.size());
}
BENCHMARK(BM_CountAllMedalsAsPattern)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The limit: the record serialised (as the count must) and memmem over the text.
void BM_SerialiseAndMemmemMedals(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    int32_t count = 0;
    for (auto _ : state)
    {
        // Built for its cost alone. The search below runs over the UTF-8 copy kept in the profile,
        // so no conversion from the managed string is timed.
        vantor::Ref<vantor::ManagedString> text = PlayerProfile::medals->ToCompactString();
        benchmark::DoNotOptimize(text.Get());
        benchmark::DoNotOptimize(count = MemmemCount(profile.medals, texts::kGoldKey));
    }
    state.counters["matches"] = count;
    SetBytes(state, profile.medals.size());
}
BENCHMARK(BM_SerialiseAndMemmemMedals)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MemmemMedals(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    int32_t count = 0;
    for (auto _ : state)
    {
        // The search without the serialising; the gap to the row above is the price of building
        // the text.
        benchmark::DoNotOptimize(count = MemmemCount(profile.medals, texts::kGoldKey));
    }
    state.counters["matches"] = count;
    SetBytes(state, profile.medals.size());
}
BENCHMARK(BM_MemmemMedals)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Re2Medals(benchmark::State& state)
{
    const Profile& profile = TheProfile();
    // Compiled once outside the loop, so only matching is timed.
    const re2::RE2 pattern(texts::kGoldKey);
    int32_t count = 0;
    for (auto _ : state)
    {
        // Starts from zero in each pass, or the count would add up over all iterations.
        count = 0;
        // Only a view of the text: FindAndConsume moves its start past each match, so it must be
        // made anew for each pass. The matches do not overlap, as in MemmemCount.
        re2::StringPiece input(profile.medals);
        while (re2::RE2::FindAndConsume(&input, pattern))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
    SetBytes(state, profile.medals.size());
}
BENCHMARK(BM_Re2Medals)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

// The names are plain text and must match the benchmark functions registered above, so renaming
// one means changing it here too. Only the pairs with a third entry carry a limit.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ProfileLoad", "BM_NlohmannParseProfile", "<= 1"},
                                 {"BM_ProfileLoad", "BM_RapidJsonParseProfile"},
                                 {"BM_ProfileSaveNullLog", "BM_NlohmannDumpProfile"},
                                 {"BM_ProfileSaveNullLog", "BM_RapidJsonWriteProfile"},
                                 {"BM_ProfileSaveFileLog", "BM_ProfileSaveNullLog"},
                                 {"BM_CountAllMedals", "BM_SerialiseAndMemmemMedals", "<= 2"},
                                 {"BM_CountAllMedals", "BM_Re2Medals"},
                                 {"BM_CountAllMedalsAsPattern", "BM_CountAllMedals"})
