/*
 * Tests the job scheduler's contract: BeginGroup reserves a group for a number of jobs, SubmitJob
 * adds them, and WaitForGroup returns once they are done and frees the group for reuse. Items,
 * result slots and other job data belong to the test and have to outlive that wait. The same work
 * is run with and without workers, and the outputs must match bit for bit. Other tests cover
 * refused calls and their log messages, the waking and stopping of idle workers, and the global
 * instance.
 */
#include "Runtime/Foundation/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
// The ASSERT here leaves only this helper, not the calling test, but it keeps entries[0] from
// being read when nothing was logged.
void ExpectOneError(const ScopedLogCapture& log, const std::string& message)
{
    const std::vector<ScopedLogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u) << log.All();
    // Comparing one character more than the message takes in its newline, so a longer message with
    // the same start fails. The position text after it is ignored.
    EXPECT_EQ(entries[0].text.compare(0, message.size() + 1, message + "\n"), 0) << entries[0].text;
    EXPECT_EQ(entries[0].level, 0) << "errors print at console level 0";
}

// A small job whose result depends only on its input: a few rounds of a
// float recurrence and an integer mix, about a microsecond of work.
struct WorkItem
{
    uint32_t seed;
    float value;
    uint32_t hash;
};

// The returned pointer carries hash ^ seed, so a caller can recompute it from the item and check
// that result and item belong together. An item starts with hash 0, which the tests read as "not
// run".
void* SmallJob(void* data)
{
    WorkItem& item = *static_cast<WorkItem*>(data);
    // Gives a start value from 0 to 0.999: seed 1042 becomes 42 * 0.001 = 0.042.
    float x = static_cast<float>(item.seed % 1000) * 0.001f;
    uint32_t h = item.seed * 2654435761u;
    for (int i = 0; i < 64; ++i)
    {
        x = 3.7f * x * (1.0f - x) + 0.0001f;
        h = (h ^ (h >> 15)) * 2246822519u + static_cast<uint32_t>(i);
    }
    item.value = x;
    item.hash = h;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(h ^ item.seed));
}

struct RunOutput
{
    std::vector<uint32_t> hashes;
    std::vector<float> values;
    std::vector<uintptr_t> results;
    bool operator==(const RunOutput& o) const
    {
        // Floats are compared by their bytes, so even a difference in the last bit counts. The
        // sizes are compared first, which keeps memcmp within both arrays.
        return hashes == o.hashes && results == o.results && values.size() == o.values.size() &&
               std::memcmp(values.data(), o.values.data(), values.size() * sizeof(float)) == 0;
    }
};

// Several threads each reserve, fill and wait for many groups of small jobs.
RunOutput RunManyGroups(JobScheduler& scheduler, int threads, int rounds, int jobsPerGroup)
{
    // The cast comes first so that the whole product is computed as size_t. With 4 threads, 40
    // rounds and 37 jobs it is 5920.
    const size_t total = static_cast<size_t>(threads) * rounds * jobsPerGroup;
    std::vector<WorkItem> items(total);
    std::vector<void*> results(total, nullptr);
    // Seeds depend on the index alone, so runs with equal arguments get equal input: item 2 gets 2
    // * 7919 + 13 = 15851. Both vectors have their full size before a thread starts, so the
    // pointers handed to jobs stay valid.
    for (size_t i = 0; i < total; ++i)
        items[i] = WorkItem{static_cast<uint32_t>(i * 7919u + 13u), 0.0f, 0};

    std::atomic<int> failures{0};
    std::vector<std::thread> owners;
    for (int t = 0; t < threads; ++t)
        owners.emplace_back(
            [&, t]
            {
                for (int r = 0; r < rounds; ++r)
                {
                    // An owner holds one group at a time, so the four owners used below stay well
                    // under the 16 groups of the scheduler.
                    const int group = scheduler.BeginGroup(jobsPerGroup);
                    if (group < 0)
                    {
                        ++failures;
                        continue;
                    }
                    // Gives each thread and round its own slice, so owners share the vectors
                    // without a lock. Thread 1 in round 2, with 40 rounds of 37 jobs, starts at
                    // (40 + 2) * 37 = 1554.
                    const size_t base = (static_cast<size_t>(t) * rounds + r) * jobsPerGroup;
                    for (int j = 0; j < jobsPerGroup; ++j)
                        if (!scheduler.SubmitJob(group, SmallJob, &items[base + j], &results[base + j]))
                            ++failures;
                    scheduler.WaitForGroup(group);
                    // Every result must be there the moment the wait returns.
                    for (int j = 0; j < jobsPerGroup; ++j)
                        if (reinterpret_cast<uintptr_t>(results[base + j]) !=
                            (items[base + j].hash ^ items[base + j].seed))
                            ++failures;
                }
            });
    // The join has to come before the vectors are read below, and before the locals that the
    // lambdas hold by reference go away.
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(failures.load(), 0);

    RunOutput out;
    for (size_t i = 0; i < total; ++i)
    {
        out.hashes.push_back(items[i].hash);
        out.values.push_back(items[i].value);
        out.results.push_back(reinterpret_cast<uintptr_t>(results[i]));
    }
    return out;
}
} // namespace

TEST(JobScheduler, WorkerCountFromProcessors)
{
    // One processor is left for the calling thread, so 8 give 7 workers. The result never drops
    // below 0, even for a count of 0, and stops at 128.
    EXPECT_EQ(DefaultJobWorkerCount(1), 0);
    EXPECT_EQ(DefaultJobWorkerCount(0), 0);
    EXPECT_EQ(DefaultJobWorkerCount(2), 1);
    EXPECT_EQ(DefaultJobWorkerCount(8), 7);
    EXPECT_EQ(DefaultJobWorkerCount(129), 128);
    EXPECT_EQ(DefaultJobWorkerCount(1000), 128);
}

TEST(JobScheduler, ResultsIdenticalForAnyWorkerCount)
{
    // The run without workers sets the reference. Four owner threads still submit at once there,
    // but each job is run by the thread that submits it.
    RunOutput reference;
    {
        JobScheduler inlineScheduler(0, 16, -1);
        reference = RunManyGroups(inlineScheduler, 4, 40, 37);
    }
    for (int workers : {1, 2, 7})
    {
        JobScheduler scheduler(workers, 16, -1);
        EXPECT_EQ(scheduler.GetWorkerCount(), workers);
        EXPECT_TRUE(RunManyGroups(scheduler, 4, 40, 37) == reference) << workers << " workers";
    }
}

TEST(JobScheduler, WithoutWorkersJobsRunInsideSubmit)
{
    JobScheduler scheduler(0, 16, -1);
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    const int group = scheduler.BeginGroup(2);
    ASSERT_GE(group, 0);
    WorkItem item{42, 0.0f, 0};
    void* result = nullptr;
    ASSERT_TRUE(scheduler.SubmitJob(group, SmallJob, &item, &result));
    // A nonzero hash shows that the job ran during SubmitJob, and the result slot is filled by
    // then too.
    EXPECT_NE(item.hash, 0u) << "already done before the wait";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(result), item.hash ^ 42u);
    scheduler.WaitForGroup(group);

    // Without workers even a bad group runs the job.
    WorkItem other{7, 0.0f, 0};
    EXPECT_TRUE(scheduler.SubmitJob(-1, SmallJob, &other, nullptr));
    EXPECT_NE(other.hash, 0u);

    // Waiting frees the groups: all 16 can be taken again, many times over.
    for (int round = 0; round < 3; ++round)
    {
        int groups[16];
        // The assignment inside the macro stores the group and checks it in one step; a refused
        // BeginGroup returns -1 and ends the test.
        for (int& g : groups)
            ASSERT_GE(g = scheduler.BeginGroup(1), 0);
        for (int g : groups)
            scheduler.WaitForGroup(g);
    }
}

TEST(JobScheduler, SeventeenthGroupIsRefused)
{
    // The limit of 16 groups holds with and without workers, so both are tried.
    for (int workers : {0, 2})
    {
        JobScheduler scheduler(workers, 16, -1);
        int groups[16];
        for (int& g : groups)
            ASSERT_GE(g = scheduler.BeginGroup(4), 0);
        {
            ScopedLogCapture log;
            EXPECT_EQ(scheduler.BeginGroup(4), -1);
            ExpectOneError(log, "JobScheduler: too many job groups");
        }
        // A bad group is refused only when there are workers; without them SubmitJob runs the job
        // whatever the group is, as the test above shows.
        if (workers > 0)
        {
            ScopedLogCapture log;
            WorkItem item{1, 0.0f, 0};
            EXPECT_FALSE(scheduler.SubmitJob(-1, SmallJob, &item, nullptr));
            ExpectOneError(log, "Invalid job group ID");
            EXPECT_EQ(item.hash, 0u);
        }
        // These groups were reserved for four jobs each but got none. The wait must return all the
        // same and free them, or the BeginGroup below would fail.
        for (int g : groups)
            scheduler.WaitForGroup(g);
        const int again = scheduler.BeginGroup(4);
        EXPECT_GE(again, 0);
        scheduler.WaitForGroup(again);
    }
}

TEST(JobScheduler, WaitOnBadGroupIsLogged)
{
    JobScheduler scheduler(2, 16, -1);
    // Valid groups are 0 to 15 here, so -1 and 16 lie just outside each end.
    for (int bad : {-1, 16, 1000})
    {
        ScopedLogCapture log;
        scheduler.WaitForGroup(bad);
        ExpectOneError(log, "Invalid job group ID");
    }
}

TEST(JobScheduler, SubmittingPastTheReservationIsRefused)
{
    JobScheduler scheduler(2, 16, -1);
    const int group = scheduler.BeginGroup(3);
    ASSERT_GE(group, 0);
    // Items 0 to 2 fill the reservation and item 3 is the one refused; its hash must still be 0 at
    // the end.
    std::vector<WorkItem> items(5, WorkItem{9, 0.0f, 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(scheduler.SubmitJob(group, SmallJob, &items[i], nullptr));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(scheduler.SubmitJob(group, SmallJob, &items[3], nullptr));
        ExpectOneError(log, "JobScheduler: job group " + std::to_string(group) +
                                " already holds the 3 jobs it was reserved for");
    }
    // The refused job must not upset the count of the group: the wait still returns with the three
    // accepted jobs done.
    scheduler.WaitForGroup(group);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(items[i].hash, 0u);
    EXPECT_EQ(items[3].hash, 0u);
}

TEST(JobScheduler, ZeroJobGroupAndJobsFinishedBeforeTheWait)
{
    JobScheduler scheduler(3, 16, -1);
    const int empty = scheduler.BeginGroup(0);
    ASSERT_GE(empty, 0);
    {
        ScopedLogCapture log;
        // The null item is fine only because the job must not run: SmallJob would dereference it.
        EXPECT_FALSE(scheduler.SubmitJob(empty, SmallJob, nullptr, nullptr));
    }
    scheduler.WaitForGroup(empty);

    const int group = scheduler.BeginGroup(8);
    std::vector<WorkItem> items(8, WorkItem{3, 0.0f, 0});
    std::atomic<int> done{0};
    struct Counted
    {
        WorkItem* item;
        std::atomic<int>* done;
    };
    // Filled completely before the first submit, since a push_back that reallocates would move
    // entries that jobs already point to.
    std::vector<Counted> counted;
    for (WorkItem& item : items)
        counted.push_back(Counted{&item, &done});
    // The job is a plain function pointer, so the lambda can capture nothing; item and counter
    // travel through the data pointer instead.
    for (Counted& c : counted)
        scheduler.SubmitJob(
            group,
            [](void* p) -> void*
            {
                Counted& c = *static_cast<Counted*>(p);
                SmallJob(c.item);
                c.done->fetch_add(1);
                return nullptr;
            },
            &c, nullptr);
    // Workers may or may not pick them up; the wait always completes the group.
    scheduler.WaitForGroup(group);
    EXPECT_EQ(done.load(), 8);
}

namespace
{
// Two jobs of one group that finish only together: the first waits (at most five seconds) for the second
// to start, so with the caller on the first, the second has to run on a worker.
struct Rendezvous
{
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> firstSawSecond{false};
};

// The deadline turns a missing worker into a failed check instead of a test that hangs.
void* WaitForSecond(void* data)
{
    Rendezvous& r = *static_cast<Rendezvous*>(data);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!r.secondStarted.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // Reads the flag once more, so a second job that starts just as the time runs out still counts
    // as seen.
    r.firstSawSecond.store(r.secondStarted.load());
    return nullptr;
}

void* StartSecond(void* data)
{
    Rendezvous& r = *static_cast<Rendezvous*>(data);
    r.secondStarted.store(true);
    return nullptr;
}
} // namespace

// Idle workers poll for a while, then sleep: a group submitted at once after the last one (workers still
// polling) and one submitted after a pause (workers asleep) both reach a worker.
TEST(JobScheduler, IdleWorkersTakeNewJobsWhetherPollingOrAsleep)
{
    struct Case
    {
        const char* name;
        int workers;
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        {"one worker, at once", 1, std::chrono::milliseconds(0)},
        {"one worker, after a pause", 1, std::chrono::milliseconds(20)},
        {"three workers, at once", 3, std::chrono::milliseconds(0)},
        {"three workers, after a pause", 3, std::chrono::milliseconds(20)},
    };
    for (const Case& c : cases)
    {
        JobScheduler scheduler(c.workers, 16, -1);
        // The scheduler is kept for all 20 rounds, so from the second round on the workers are
        // idle after earlier work rather than freshly started.
        for (int round = 0; round < 20; ++round)
        {
            std::this_thread::sleep_for(c.pause);
            // Lives on the stack of this round, so both jobs must be finished when WaitForGroup
            // returns.
            Rendezvous r;
            const int group = scheduler.BeginGroup(2);
            ASSERT_GE(group, 0);
            ASSERT_TRUE(scheduler.SubmitJob(group, WaitForSecond, &r, nullptr));
            ASSERT_TRUE(scheduler.SubmitJob(group, StartSecond, &r, nullptr));
            scheduler.WaitForGroup(group);
            ASSERT_TRUE(r.secondStarted.load()) << c.name << ", round " << round;
            // Had no worker taken a job, the caller would have run the second only after the first gave up.
            EXPECT_TRUE(r.firstSawSecond.load()) << c.name << ", round " << round;
        }
    }
}

// The destructor stops workers in each state: polling right after a group, asleep, and never used.
TEST(JobScheduler, DestroyedWhileWorkersPollOrSleep)
{
    // The number is the pause between the wait and the destructor: 0 destroys right after the
    // group, 20 gives the workers time to fall asleep, and -1 skips the work. The continue leaves
    // the loop body, which destroys the scheduler at once.
    for (int pauseMs : {0, 20, -1})
    {
        JobScheduler scheduler(4, 16, -1);
        if (pauseMs < 0)
            continue;
        std::vector<WorkItem> items(16, WorkItem{5, 0.0f, 0});
        const int group = scheduler.BeginGroup(int(items.size()));
        for (WorkItem& item : items)
            scheduler.SubmitJob(group, SmallJob, &item, nullptr);
        scheduler.WaitForGroup(group);
        for (const WorkItem& item : items)
            EXPECT_NE(item.hash, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

TEST(JobScheduler, GlobalSchedulerLifecycle)
{
    // Expects no global scheduler at the start, so a test that creates one has to destroy it again
    // before it ends.
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 16);
    // The worker count can differ between machines, so only its range is checked.
    EXPECT_GE(GetJobScheduler()->GetWorkerCount(), 0);
    EXPECT_LE(GetJobScheduler()->GetWorkerCount(), 128);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
}
