// Frame pacing of the host's display link on the real clock: 10 s at targets 60 and 30 (link intervals
// 1 and 2 of a 60 Hz refresh) with an empty frame run as one block per tick, as the shell runs its
// frames. Measured: tick-to-tick intervals and the intervals between frame starts; their mean error
// against the nominal interval (goal on an idle machine: within 0.05 %), the 99th percentile of the
// absolute deviation (goal: under 1 ms) and the drift of the last tick from its nominal time (goal: no
// growth, well under one interval). Peers in the same program: a bare absolute-deadline loop (the floor)
// and a loop of relative sleeps, which drifts by its own work and wake-up latency every period. The
// virtual clock's frames per second are a regression figure for the host's per-frame overhead.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/DisplayLink.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"

namespace
{
constexpr double kRunSeconds = 10.0;
constexpr int64_t kRefreshNanoseconds = 1000000000ll / 60;

int64_t Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000ll + now.tv_nsec;
}

struct PacingRecord
{
    std::vector<int64_t> ticks;
    std::vector<int64_t> frameStarts;
};
PacingRecord* s_Record = nullptr;
int s_Interval = 1;

// The shell's frame scheme: the tick pauses the link and queues the frame; the frame resumes it.
class PacingDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(const LaunchOptions&) override
    {
        m_Link = DisplayLink::Create(
            [this]
            {
                if (s_Record != nullptr)
                    s_Record->ticks.push_back(Now());
                m_Link->setPaused(true);
                MainQueueAsync(
                    [this]
                    {
                        if (s_Record != nullptr)
                            s_Record->frameStarts.push_back(Now());
                        benchmark::ClobberMemory();
                        m_Link->setPaused(false);
                    });
            });
        m_Link->setFrameInterval(s_Interval);
        m_Link->addToRunLoop();
        return true;
    }

private:
    std::unique_ptr<DisplayLink> m_Link;
};

std::unique_ptr<ApplicationDelegate> MakePacingDelegate()
{
    return std::make_unique<PacingDelegate>();
}

bool RunHost(const char* clock, int64_t ticks)
{
    static bool s_Registered = false;
    if (!s_Registered)
        RegisterApplicationDelegateClass("PacingDelegate", &MakePacingDelegate);
    s_Registered = true;
    std::string count = std::to_string(ticks);
    const char* argv[] = {"bench", "--clock", clock, "--ticks", count.c_str()};
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(5, argv, options, error) || !ConfigureHostEnvironment(options, error))
        return false;
    int status = Application::Run(5, argv, "PacingDelegate");
    TeardownHostEnvironment();
    return status == 0;
}

// Mean error (per cent of nominal), 99th percentile of |interval - nominal| (ms) and the drift of the
// last event from first + n * nominal (ms).
void ReportIntervals(benchmark::State& state, const std::vector<int64_t>& times, int64_t nominal,
                     const char* prefix)
{
    if (times.size() < 3)
    {
        state.SkipWithError("too few intervals");
        return;
    }
    std::vector<double> deviations;
    double sum = 0.0;
    for (size_t i = 1; i < times.size(); ++i)
    {
        double interval = double(times[i] - times[i - 1]);
        sum += interval;
        deviations.push_back(std::fabs(interval - double(nominal)));
    }
    double mean = sum / double(deviations.size());
    std::sort(deviations.begin(), deviations.end());
    double p99 = deviations[std::min(deviations.size() - 1, size_t(double(deviations.size()) * 0.99))];
    double drift = double(times.back() - times.front()) - double(nominal) * double(times.size() - 1);
    std::string name = prefix;
    state.counters[name + "_mean_error_pct"] = (mean - double(nominal)) / double(nominal) * 100.0;
    state.counters[name + "_p99_dev_ms"] = p99 / 1e6;
    state.counters[name + "_drift_ms"] = drift / 1e6;
}

void BM_DisplayLinkRealClock(benchmark::State& state)
{
    s_Interval = int(state.range(0));
    PacingRecord record;
    for (auto _ : state)
    {
        record = PacingRecord();
        s_Record = &record;
        if (!RunHost("real", int64_t(kRunSeconds * 60.0)))
            state.SkipWithError("the host did not run");
        s_Record = nullptr;
    }
    int64_t nominal = kRefreshNanoseconds * s_Interval;
    ReportIntervals(state, record.ticks, nominal, "tick");
    ReportIntervals(state, record.frameStarts, nominal, "frame");
    state.counters["frames"] = double(record.frameStarts.size());
}
BENCHMARK(BM_DisplayLinkRealClock)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("interval")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The floor: absolute deadlines and nothing else.
void BM_BareAbsoluteDeadlineLoop(benchmark::State& state)
{
    int64_t nominal = kRefreshNanoseconds * state.range(0);
    std::vector<int64_t> times;
    for (auto _ : state)
    {
        times.clear();
        int64_t start = Now();
        int64_t count = int64_t(kRunSeconds * 1e9) / nominal;
        for (int64_t i = 0; i < count; ++i)
        {
            int64_t due = start + i * nominal;
            timespec deadline{time_t(due / 1000000000ll), long(due % 1000000000ll)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0)
                ;
            times.push_back(Now());
        }
    }
    ReportIntervals(state, times, nominal, "tick");
}
BENCHMARK(BM_BareAbsoluteDeadlineLoop)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("interval")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Relative sleeps: every period adds its work and the wake-up latency, so the loop drifts.
void BM_RelativeSleepLoop(benchmark::State& state)
{
    int64_t nominal = kRefreshNanoseconds * state.range(0);
    std::vector<int64_t> times;
    for (auto _ : state)
    {
        times.clear();
        int64_t count = int64_t(kRunSeconds * 1e9) / nominal;
        for (int64_t i = 0; i < count; ++i)
        {
            timespec pause{0, long(nominal)};
            nanosleep(&pause, nullptr);
            times.push_back(Now());
        }
    }
    ReportIntervals(state, times, nominal, "tick");
}
BENCHMARK(BM_RelativeSleepLoop)->Arg(1)->Arg(2)->ArgName("interval")->Iterations(1)->Unit(benchmark::kSecond);

// Frames per second of the virtual clock (no sleeping): the host's own cost per frame.
void BM_DisplayLinkVirtualClock(benchmark::State& state)
{
    s_Interval = 1;
    constexpr int64_t kTicks = 60000;
    double frames = 0.0;
    for (auto _ : state)
    {
        PacingRecord record;
        s_Record = &record;
        if (!RunHost("virtual", kTicks))
            state.SkipWithError("the host did not run");
        s_Record = nullptr;
        frames += double(record.frameStarts.size());
    }
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DisplayLinkVirtualClock)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
