// 10,000 jobs of about 1 µs through the engine's job scheduler and through
// oneTBB's task_group, at 1, 2 and all hardware threads (the waiting thread
// counts as one: it runs jobs while it waits). Reports jobs per second and
// the mean time spent in the wait call ("wait_us").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
const int kJobCount = 10000;

// Zero means not yet calibrated. Both benchmarks set it before submitting any job, so the worker
// threads only read it and need no lock.
int gSpinIterations = 0;

// Each step needs the x of the step before, so the run time grows with the iteration count. Seeds
// from 0 to 1 stay in that range, and the small addend moves a seed of 0 off the fixed point at 0.
float Spin(float seed, int iterations)
{
    float x = seed;
    for (int i = 0; i < iterations; ++i)
        x = 3.7f * x * (1.0f - x) + 0.0001f;
    return x;
}

// Iterations of Spin that take about one microsecond on this machine.
int SpinIterationsPerMicrosecond()
{
    if (gSpinIterations == 0)
    {
        const int probe = 1000000;
        const auto start = std::chrono::steady_clock::now();
        // The volatile store keeps the compiler from dropping the probe, whose result is not
        // otherwise used.
        volatile float sink = Spin(0.3f, probe);
        (void)sink;
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        // If the probe took 2000 µs, this gives 1000000 / 2000 = 500 iterations. The minimum of 1
        // also keeps the result from reading as uncalibrated.
        gSpinIterations = std::max(1, static_cast<int>(probe / us));
    }
    return gSpinIterations;
}

struct Job
{
    float seed;
    float out;
};

void* RunJob(void* data)
{
    Job& job = *static_cast<Job*>(data);
    job.out = Spin(job.seed, gSpinIterations);
    return nullptr;
}

int ThreadsFor(const benchmark::State& state)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return state.range(0) == 0 ? all : static_cast<int>(state.range(0));
}

void BM_KavraJobScheduler(benchmark::State& state)
{
    SpinIterationsPerMicrosecond();
    const int threads = ThreadsFor(state);
    // The waiting thread is one of the counted threads, so an argument of 1 asks for 0 workers.
    JobScheduler scheduler(threads - 1, JobScheduler::kDefaultGroupCount, -1);
    std::vector<Job> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i].seed = static_cast<float>(i % 1000) * 0.001f;
    double waitSeconds = 0.0;
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(kJobCount);
        // The jobs point into the vector, so it must not grow or go away before the wait returns.
        for (Job& job : jobs)
            scheduler.SubmitJob(group, RunJob, &job, nullptr);
        // Only the wait is timed here; submission still counts in the iteration time, and so in
        // the job rate.
        const auto start = std::chrono::steady_clock::now();
        scheduler.WaitForGroup(group);
        waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
    state.counters["threads"] = threads;
    state.counters["wait_us"] = waitSeconds * 1e6 / static_cast<double>(state.iterations());
}

void BM_TbbTaskGroup(benchmark::State& state)
{
    SpinIterationsPerMicrosecond();
    const int threads = ThreadsFor(state);
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    // The limit caps the threads of the whole process, and the arena gives this group the same
    // number of slots, one of them for the calling thread.
    tbb::task_arena arena(threads);
    std::vector<Job> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i].seed = static_cast<float>(i % 1000) * 0.001f;
    double waitSeconds = 0.0;
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                tbb::task_group group;
                for (Job& job : jobs)
                    group.run([&job] { RunJob(&job); });
                const auto start = std::chrono::steady_clock::now();
                group.wait();
                waitSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            });
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
    state.counters["threads"] = threads;
    state.counters["wait_us"] = waitSeconds * 1e6 / static_cast<double>(state.iterations());
}
} // namespace

// Argument: hardware threads used (0 = all).
BENCHMARK(BM_KavraJobScheduler)->Arg(1)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
// Rates use wall time, since the main thread's CPU time would leave out the work done on other
// threads.
BENCHMARK(BM_TbbTaskGroup)->Arg(1)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
