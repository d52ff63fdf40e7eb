// The game's JSON library on the managed runtime beside RapidJSON's DOM (the fast reference) and
// nlohmann's ordered_json (the goal's peer: it keeps members in insertion order, as the game's objects
// do), on the same generated 50 KB profile text:
//  - parse: the text into a tree (the game's from the managed text it reads from the preferences store,
//    the peers from the UTF-8 bytes);
//  - write: the tree as compact text (the form the profile is stored in).
// Bytes are the UTF-8 text's: MB/s is bytes_per_second / 1e6. Goal: the game's parse and write each at
// most 1.5 times nlohmann's time.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tests/AppRuntime.h"
#include "Game/App/Tests/JsonProfileDocument.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"

namespace
{
const std::string& Profile()
{
    static const std::string s_Text = apptest::ProfileDocument(50 * 1024);
    return s_Text;
}

// The managed text and its tree, kept alive by strong handles across the runs.
struct GameProfile
{
    vantor::ManagedString* text;
    game::JsonNode* tree;
};

const GameProfile& Game()
{
    static GameProfile s_Profile = []
    {
        if (!apptest::StartAppRuntime())
            std::abort();
        vantor::ManagedString* text = vantor::StringNewWithLength(Profile().data(), Profile().size());
        game::JsonNode* tree = game::JsonNode::Parse(text);
        vantor::HandleNew(text);
        vantor::HandleNew(tree);
        return GameProfile{text, tree};
    }();
    return s_Profile;
}

void BM_GameJsonParse(benchmark::State& state)
{
    const GameProfile& profile = Game();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::JsonNode::Parse(profile.text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_GameJsonParse)->UseRealTime();

void BM_NlohmannParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(Profile()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_NlohmannParse)->UseRealTime();

void BM_RapidJsonParse(benchmark::State& state)
{
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(Profile().data(), Profile().size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_RapidJsonParse)->UseRealTime();

void BM_GameJsonWrite(benchmark::State& state)
{
    const GameProfile& profile = Game();
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.tree->ToCompactString());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_GameJsonWrite)->UseRealTime();

void BM_NlohmannWrite(benchmark::State& state)
{
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(Profile());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.dump());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_NlohmannWrite)->UseRealTime();

void BM_RapidJsonWrite(benchmark::State& state)
{
    rapidjson::Document document;
    document.Parse(Profile().data(), Profile().size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Profile().size()));
}
BENCHMARK(BM_RapidJsonWrite)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GameJsonParse", "BM_NlohmannParse", "<= 1.5"},
                                 {"BM_GameJsonWrite", "BM_NlohmannWrite", "<= 1.5"},
                                 {"BM_GameJsonParse", "BM_RapidJsonParse"},
                                 {"BM_GameJsonWrite", "BM_RapidJsonWrite"})
