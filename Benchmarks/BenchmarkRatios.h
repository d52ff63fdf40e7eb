#pragma once

// Side-by-side ratios for the benchmark programs: runs the registered benchmarks as BENCHMARK_MAIN
// does, keeps every run's CPU time per iteration, and after the table prints each named pair as
// "engine / peer", so one run shows how far a path is from its peer. CPU time rather than wall time:
// the machines these run on are shared, and a descheduled thread inflates wall time for whichever
// side happened to run then. With --benchmark_repetitions the medians are compared; without, the
// single run. A pair whose runs were filtered out is not printed.
//
//   KAVRA_BENCHMARK_MAIN_WITH_RATIOS({{"RootMoves_Kavra/100000", "RootMoves_GlmFlat/100000", "<= 2.5x"}})

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchmark_ratios
{
struct Ratio
{
    const char* engine;
    const char* peer;
    // Printed beside the ratio, e.g. "<= 2.5".
    const char* goal;
    // Throughput paths: print the engine's share of the peer's speed (peer time / engine time) in percent.
    bool share = false;
};

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median)
                m_Medians[name] = Seconds(run);
            else if (run.run_type == Run::RT_Iteration)
                m_Singles[name] = Seconds(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // CPU seconds per iteration of the named run (its median when repeated); negative when absent.
    double Find(const std::string& name) const
    {
        auto median = m_Medians.find(name);
        if (median != m_Medians.end())
            return median->second;
        auto single = m_Singles.find(name);
        return single != m_Singles.end() ? single->second : -1.0;
    }

private:
    static double Seconds(const Run& run)
    {
        return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    std::map<std::string, double> m_Medians;
    std::map<std::string, double> m_Singles;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool header = false;
    for (const Ratio& ratio : ratios)
    {
        double engine = reporter.Find(ratio.engine);
        double peer = reporter.Find(ratio.peer);
        if (engine <= 0.0 || peer <= 0.0)
            continue;
        if (!header)
            std::printf("\nRatios of CPU time per iteration:\n");
        header = true;
        if (ratio.share)
            std::printf("  %-40s at %5.1f %% of %-30s (goal %s)\n", ratio.engine, 100.0 * peer / engine,
                        ratio.peer, ratio.goal);
        else
            std::printf("  %-40s %6.2fx %-36s (goal %s)\n", ratio.engine, engine / peer, ratio.peer,
                        ratio.goal);
    }
    return 0;
}
} // namespace benchmark_ratios

#define KAVRA_BENCHMARK_MAIN_WITH_RATIOS(...)                                                                \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return benchmark_ratios::RunWithRatios(argc, argv,                                                   \
                                               std::vector<benchmark_ratios::Ratio> __VA_ARGS__);            \
    }
