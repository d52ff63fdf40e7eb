#pragma once

// Programs that run an engine path beside its peers end with one line per pair of runs that differ only in
// the function: the engine's real time per iteration over the peer's (below 1: the engine is faster; with
// several threads, per-iteration times are wall time over all threads' iterations, so the line is the
// inverse of the throughput ratio). With repetitions the medians are compared. The ratio of the reported
// CPU times follows (the timing thread's, unless a benchmark measures the whole process): on a loaded
// machine, where a thread waits for a core, it shows the work apart from that wait.
//
//   KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"LabelledDefault", "Mimalloc"}, {"LabelledDefault", "GlibcMalloc"})
//
// A third member gives the pair's goal as text, printed beside the ratio: {"Engine", "Peer", "<= 2"}; a
// fourth, false, leaves the CPU times' ratio out (benchmarks whose work runs in child processes).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchmarkRatios
{
struct Pair
{
    const char* engine;
    const char* peer;
    const char* goal = nullptr;
    bool cpuRatio = true;
};

class Reporter : public benchmark::ConsoleReporter
{
public:
    explicit Reporter(std::initializer_list<Pair> pairs) : m_Pairs(pairs) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate;
            if (median && run.aggregate_name != "median")
                continue;
            benchmark::BenchmarkName rest = run.run_name;
            rest.function_name.clear();
            Key key{run.run_name.function_name, rest.str()};
            Entry& entry = m_Seconds[key];
            if (median || !entry.median)
                entry =
                    Entry{run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
                          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit), median};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const Pair& pair : m_Pairs)
        {
            for (const auto& [key, engine] : m_Seconds)
            {
                if (key.first != pair.engine)
                    continue;
                auto peer = m_Seconds.find(Key{pair.peer, key.second});
                if (peer == m_Seconds.end() || peer->second.seconds <= 0)
                    continue;
                if (!header)
                {
                    std::printf("\nengine / peer (real time per iteration%s)\n",
                                engine.median ? ", medians" : "");
                    header = true;
                }
                std::printf("  %s%s / %s: %.2f%s%s%s", pair.engine,
                            key.second.empty() ? "" : ("/" + key.second).c_str(), pair.peer,
                            engine.seconds / peer->second.seconds, pair.goal != nullptr ? " (goal " : "",
                            pair.goal != nullptr ? pair.goal : "", pair.goal != nullptr ? ")" : "");
                if (pair.cpuRatio && peer->second.cpuSeconds > 0)
                    std::printf("; CPU time %.2f", engine.cpuSeconds / peer->second.cpuSeconds);
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }

private:
    typedef std::pair<std::string, std::string> Key; // function name, the rest of the run name
    struct Entry
    {
        double seconds = 0;
        double cpuSeconds = 0;
        bool median = false;
    };
    std::vector<Pair> m_Pairs;
    std::map<Key, Entry> m_Seconds;
};

inline int Main(int argc, char** argv, std::initializer_list<Pair> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace BenchmarkRatios

#define KAVRA_BENCHMARK_MAIN_WITH_RATIOS(...)                                                                \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return BenchmarkRatios::Main(argc, argv, {__VA_ARGS__});                                             \
    }
