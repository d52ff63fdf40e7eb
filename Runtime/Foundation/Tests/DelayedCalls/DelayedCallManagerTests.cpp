/*
 * Drives a queue of delayed calls by hand: a test queues callbacks with a mode, a delay and an
 * interval, advances a clock by frames and runs passes with a mask. The recording callbacks append
 * to one static list, which shows what ran and in which order, while a counter in each tag shows
 * how often its clean-up ran. The fixture sets up time before the queue and empties the list
 * around each test. The last tests put a web request on the same queue and check who keeps it
 * alive.
 */
#include <deque>
#include <functional>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"

using namespace frametest;

namespace
{
// Every call, as "<tag>".
std::vector<std::string>& Calls()
{
    // Static because the callbacks are plain function pointers that can't capture the fixture. It
    // outlives each test, so the fixture has to clear it.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// User data of the recording callback: a tag and an optional action run inside the call.
struct Tag
{
    std::string text;
    std::function<void()> action;
    // A count rather than a flag, so that a clean-up run twice is noticed.
    int cleanups = 0;
};

void RecordTag(Object* /*object*/, void* userData)
{
    Tag* tag = static_cast<Tag*>(userData);
    // Recorded before the action runs, so the tag comes ahead of whatever the action records, and
    // it is there even if the action cancels this entry.
    Calls().push_back(tag->text);
    if (tag->action)
        tag->action();
}

void OtherRecord(Object* /*object*/, void* userData)
{
    Calls().push_back("other " + static_cast<Tag*>(userData)->text);
}

void CountCleanup(void* userData)
{
    ++static_cast<Tag*>(userData)->cleanups;
}

// Non-zero means a match. The first argument is the queued entry's data, the second the value
// handed to the cancel call.
int MatchTag(void* userData, void* matchData)
{
    return static_cast<Tag*>(userData)->text == *static_cast<std::string*>(matchData);
}

class DelayedCallTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        Calls().clear();
        time = &CreateManager<TimeManager>(ManagerContext::kTimeManager);
        calls = &CreateManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
        target = &MakeGameObject("target");
        time->Update();
        time->Update(); // time 0.02, frame 2
    }
    void TearDown() override
    {
        FrameServicesTest::TearDown();
        Calls().clear();
    }

    void Frame(double seconds)
    {
        clock.AdvanceSeconds(seconds);
        time->Update();
    }

    // Queues RecordTag on the target with a tag that lives as long as the test.
    Tag& Queue(const std::string& text, int mode, float delay, float interval = 0.0f, bool cleanup = true)
    {
        // The queue is given the address of this tag, so it must stay put while the entry exists;
        // see the container below.
        Tag& tag = tags.emplace_back(Tag{text, nullptr, 0});
        calls->CallDelayed(&RecordTag, target->GetInstanceID(), &tag, cleanup ? &CountCleanup : nullptr, mode,
                           delay, interval);
        return tag;
    }

    std::vector<std::string> Pass(int mask)
    {
        // Emptied first so that the result holds just what this pass ran, not calls left over from
        // an update made directly on the manager.
        Calls().clear();
        calls->Update(mask);
        std::vector<std::string> result = Calls();
        Calls().clear();
        return result;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    GameObject* target = nullptr;
    // A deque because adding at its end leaves references to earlier tags valid; a vector could
    // move them while the queue still points at them.
    std::deque<Tag> tags;
};

using Strings = std::vector<std::string>;
} // namespace

// An entry can run when its mode and the pass mask share a bit. The bit 8 holds it back to a later
// frame: mode 10 is 8 + 2, so mask 2 passes over it now and runs it after the next frame, while
// mask 1 shares no bit with it.
TEST_F(DelayedCallTest, ModeTable)
{
    struct Case
    {
        int mode;
        int mask;
        bool runsThisFrame;
        bool runsNextFrame;
    };
    const Case cases[] = {
        {3, 1, true, true},    {3, 2, true, true},    {3, 4, false, false}, {7, 4, true, true},
        {32, 2, false, false}, {32, 32, true, true},  {16, 16, true, true}, {16, 3, false, false},
        {10, 2, false, true},  {10, 1, false, false}, {1, 2, false, false}, {2, 2, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mask " << c.mask);
        Tag& tag = Queue("x", c.mode, 0.0f);
        bool ranNow = !Pass(c.mask).empty();
        EXPECT_EQ(ranNow, c.runsThisFrame);
        Frame(0.02);
        // The second pass is skipped when the entry has already run, since a one-shot entry leaves
        // the queue then.
        bool ranNext = ranNow || !Pass(c.mask).empty();
        EXPECT_EQ(ranNext, c.runsNextFrame);
        EXPECT_EQ(tag.cleanups, ranNext ? 1 : 0);
        calls->ClearAll();
        // The clean-up count is one on both paths: entries that ran were cleaned up then, and
        // those still waiting are cleaned up here.
        EXPECT_EQ(tag.cleanups, 1);
    }
}

TEST_F(DelayedCallTest, DueTimesOrderTheQueueAndEqualOnesKeepTheirOrder)
{
    Queue("later", 3, 0.5f);
    Queue("zero a", 3, 0.0f);
    Queue("-1", 3, -1.0f);
    Queue("-100", 3, -100.0f);
    Queue("zero b", 3, 0.0f);
    Queue("-10", 3, -10.0f);
    // Delay 0 is due one second in the past, together with -1.
    EXPECT_EQ(Pass(2), (Strings{"-100", "-10", "zero a", "-1", "zero b"}));
    EXPECT_EQ(Pass(2), Strings{});
    // The entry is due at 0.02 + 0.5 = 0.52. This long frame adds just 0.33333334 s, reaching
    // about 0.353; the next 0.2 s takes the time past it.
    Frame(0.4);
    EXPECT_EQ(Pass(2), Strings{});
    Frame(0.2);
    EXPECT_EQ(Pass(2), Strings{"later"});
    EXPECT_EQ(calls->GetEntryCount(), 0);
}

TEST_F(DelayedCallTest, ACallDueExactlyNowRunsInThatPass)
{
    // The due time is 0.02 + 0.25, exactly where the next frame lands, so this tests that equality
    // counts as due.
    Queue("due", 3, 0.25f);
    EXPECT_EQ(Pass(2), Strings{});
    Frame(0.25);
    EXPECT_EQ(Pass(2), Strings{"due"});
}

TEST_F(DelayedCallTest, EntriesQueuedDuringAPassWaitForALaterPass)
{
    Tag& first = Queue("first", 2, 0.0f);
    // A delay of -5 is overdue at once, yet the entry has to wait. If a pass took in what is
    // queued during it, a callback that queues itself again this way would never let the pass end.
    first.action = [this] { Queue("queued in pass", 2, -5.0f); };
    EXPECT_EQ(Pass(2), Strings{"first"});
    // Mask 1 shares no bit with mode 2, so the entry stays queued; the pass after it runs it with
    // no new frame in between.
    EXPECT_EQ(Pass(1), Strings{});
    EXPECT_EQ(Pass(2), Strings{"queued in pass"});
}

TEST_F(DelayedCallTest, NextFrameEntriesRunInTheFirstUpdatePassOfTheNextFrame)
{
    Tag& update = Queue("update", 3, 0.0f);
    // Mode 10 holds the entry back for the rest of this frame, and afterwards bit 2 still has to
    // match: the pass with mask 4 comes first in the new frame and leaves it alone.
    update.action = [this] { Queue("coroutine", 10, 0.0f); };
    EXPECT_EQ(Pass(2), Strings{"update"});
    EXPECT_EQ(Pass(2), Strings{}); // the late-update pass of the same frame
    EXPECT_EQ(Pass(32), Strings{});
    Frame(0.02);
    EXPECT_EQ(Pass(4), Strings{});
    EXPECT_EQ(Pass(2), Strings{"coroutine"});
}

TEST_F(DelayedCallTest, EndOfFrameEntriesRunAfterRenderingOfTheSameFrame)
{
    Tag& update = Queue("update", 2, 0.0f);
    // Mode 32 lacks the bit 8, so no new frame is needed, just a pass whose mask has that bit.
    update.action = [this] { Queue("end of frame", 32, -1.0f); };
    EXPECT_EQ(Pass(2), Strings{"update"});
    EXPECT_EQ(Pass(2), Strings{});
    EXPECT_EQ(Pass(32), Strings{"end of frame"});
}

TEST_F(DelayedCallTest, RepeatTable)
{
    struct Case
    {
        int mode;
        float interval;
        bool companions;             // one-shot entries due at 0.17 and 0.27 beside the repeating one
        std::vector<Strings> passes; // one update pass per 0.35-s frame
    };
    // The repeating entry is queued with delay 0.1 at time 0.02 (due 0.12); a frame of 0.35 s adds
    // 0.33333334 s of game time. A repeat is visited again in the same pass when its new due time lies
    // after the entry the pass visits next, so interleaved entries let it catch up.
    const Case cases[] = {
        {3, 0.1f, true, {{"tick", "b", "tick", "c", "tick"}, {"tick"}}}, // alone again: once per pass
        {10, 0.1f, true, {{"tick", "b", "c"}, {"tick"}, {"tick"}}},
        {3, 0.1f, false, {{"tick"}, {"tick"}}},
        {3, 0.5f, false, {{"tick"}, {"tick"}, {}}},
        {3, 1.0f, false, {{"tick"}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " interval " << c.interval << " " << c.companions);
        // Brings the time back to 0.02 as in the set-up, so that the due times worked out above
        // hold for each case.
        time->ResetTime();
        time->Update();
        time->Update();
        Tag& tick = Queue("tick", c.mode, 0.1f, c.interval);
        if (c.companions)
        {
            Queue("b", 3, 0.15f);
            Queue("c", 3, 0.25f);
        }
        for (const Strings& expected : c.passes)
        {
            Frame(0.35);
            EXPECT_EQ(Pass(2), expected);
        }
        // The one-shot companions are gone by now and the repeating entry alone remains.
        EXPECT_EQ(calls->GetEntryCount(), 1);
        EXPECT_EQ(tick.cleanups, 0); // repeats never clean up
        calls->ClearAll();
        EXPECT_EQ(tick.cleanups, 1);
    }
}

TEST_F(DelayedCallTest, NegativeIntervalRepeatsEveryPassUntilCancelled)
{
    // The negative interval keeps the entry overdue, so it is ready in each frame, while the bit 8
    // in mode 10 stops it from running again in the second pass of a frame.
    Tag& poll = Queue("poll", 10, 0.0f, -1.0f);
    int polls = 0;
    poll.action = [&]
    {
        if (++polls == 3)
            calls->CancelCallDelayed(target->GetInstanceID(), &RecordTag, nullptr, nullptr);
    };
    std::vector<int> counts;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.02);
        counts.push_back(int(Pass(2).size()));
        counts.push_back(int(Pass(2).size()));
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    // Two passes a frame give 1, 0 for three frames, then nothing once the entry is cancelled.
    EXPECT_EQ(poll.cleanups, 1);
}

TEST_F(DelayedCallTest, CancellingTheNextEntryDuringAPassSkipsIt)
{
    Tag& a = Queue("a", 3, -3.0f);
    Tag& b = Queue("b", 3, -2.0f, 0.0f);
    Queue("c", 3, -1.0f);
    std::string wanted = "b";
    // Removes the entry that follows the running one. The pass has to go on to c instead of to the
    // erased entry, and b still gets its clean-up although it never ran.
    a.action = [&] { calls->CancelCallDelayed(target->GetInstanceID(), &RecordTag, &MatchTag, &wanted); };
    EXPECT_EQ(Pass(2), (Strings{"a", "c"}));
    EXPECT_EQ(b.cleanups, 1);
}

TEST_F(DelayedCallTest, CancelByCallbackMatchAndPair)
{
    Tag& one = Queue("one", 3, 1.0f);
    Tag& two = Queue("two", 3, 1.0f);
    Tag& other = tags.emplace_back(Tag{"other", nullptr, 0});
    calls->CallDelayed(&OtherRecord, target->GetInstanceID(), &other, &CountCleanup, 3, 1.0f, 0.0f);
    GameObject& elsewhere = MakeGameObject("elsewhere");
    Tag& foreign = tags.emplace_back(Tag{"foreign", nullptr, 0});
    calls->CallDelayed(&RecordTag, elsewhere.GetInstanceID(), &foreign, &CountCleanup, 3, 1.0f, 0.0f);

    std::string wanted = "two";
    // Object, callback and match must all agree. The others differ in one point each: one in its
    // text, other in its callback, foreign in its object, so three entries remain.
    calls->CancelCallDelayed(target->GetInstanceID(), &RecordTag, &MatchTag, &wanted);
    EXPECT_EQ(two.cleanups, 1);
    EXPECT_EQ(one.cleanups, 0);
    EXPECT_EQ(calls->GetEntryCount(), 3);

    // Removes the target's entries of either callback without looking at their data; the same
    // callback on another object is kept.
    calls->CancelCallDelayed2(target->GetInstanceID(), &RecordTag, &OtherRecord);
    EXPECT_EQ(one.cleanups, 1);
    EXPECT_EQ(other.cleanups, 1);
    EXPECT_EQ(foreign.cleanups, 0);
    EXPECT_EQ(calls->GetEntryCount(), 1);
    EXPECT_TRUE(calls->HasDelayedCall(elsewhere.GetInstanceID(), &RecordTag));
    EXPECT_FALSE(calls->HasDelayedCall(target->GetInstanceID(), &RecordTag));
}

TEST_F(DelayedCallTest, EntriesOfGoneObjectsAreDroppedWithTheirCleanUp)
{
    GameObject& doomed = MakeGameObject("doomed");
    Tag& gone = tags.emplace_back(Tag{"gone", nullptr, 0});
    // It has a repeat interval, yet must be dropped for good once its object is found missing, not
    // queued again.
    calls->CallDelayed(&RecordTag, doomed.GetInstanceID(), &gone, &CountCleanup, 3, 0.5f, 0.1f);
    Tag& none = tags.emplace_back(Tag{"none", nullptr, 0});
    // Instance ID 0 stands for no object here: the callback is not run, but the data is still
    // cleaned up.
    calls->CallDelayed(&RecordTag, 0, &none, &CountCleanup, 3, 0.0f, 0.0f);
    calls->CallDelayed(&RecordTag, 0, nullptr, &CountCleanup, 3, 0.0f, 0.0f); // null data: no clean-up call
    DestroyObjectImmediateChecked(&doomed, false);

    ScopedLogCapture capture;
    EXPECT_EQ(Pass(2), Strings{});
    EXPECT_EQ(none.cleanups, 1);
    // Destroying the object doesn't touch the queue. Its entry stays until a pass reaches it when
    // due, at 0.52; the two frames bring the time to 0.62.
    EXPECT_EQ(gone.cleanups, 0); // not due yet
    Frame(0.3);
    Frame(0.3);
    EXPECT_EQ(Pass(2), Strings{});
    EXPECT_EQ(gone.cleanups, 1);
    EXPECT_EQ(calls->GetEntryCount(), 0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(DelayedCallTest, DestroyObjectDelayed)
{
    GameObject& doomed = MakeGameObject("doomed");
    int doomedID = doomed.GetInstanceID();
    DestroyObjectDelayed(&doomed, 0.5f);
    EXPECT_EQ(Pass(3), Strings{});
    EXPECT_NE(Object::LookupInstanceID(doomedID), nullptr);
    Frame(0.3);
    calls->Update(4); // not in the early pass
    EXPECT_NE(Object::LookupInstanceID(doomedID), nullptr);
    Frame(0.3);
    // The time is now 0.62, past the due time 0.52.
    calls->Update(1); // the fixed-step pass may run it
    EXPECT_EQ(Object::LookupInstanceID(doomedID), nullptr);

    // Destroyed before its time: the entry finds nothing and goes silently.
    GameObject& early = MakeGameObject("early");
    DestroyObjectDelayed(&early, 2.0f);
    DestroyObjectImmediateChecked(&early, false);
    ScopedLogCapture capture;
    // Eight frames of 0.3 s add 2.4 s, enough to pass the 2 s delay.
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.3);
        calls->Update(2);
    }
    EXPECT_EQ(calls->GetEntryCount(), 0);
    EXPECT_EQ(capture.Count(), 0u);

    DestroyObjectDelayed(nullptr, 0.0f);
    calls->Update(2);
    EXPECT_EQ(calls->GetEntryCount(), 0);
}

TEST_F(DelayedCallTest, DueTimesKeepMillisecondsAfterDaysOfPlay)
{
    // Three days of game time at time scale 100 (each long frame adds 33.3 s).
    time->SetTimeScale(100.0f);
    // At three days, 259200 s, neighbouring float values lie 1/64 s apart, so a delay of 0.002 s
    // would vanish in a float sum. The due time must therefore be kept in a finer type.
    while (time->GetCurTime() < 3.0 * 24.0 * 3600.0)
        Frame(1.0);
    time->SetTimeScale(1.0f);
    Frame(0.02);
    Frame(0.02);

    Queue("soon", 2, 0.002f);
    // After 0.001 s the entry is not due; a further 0.0015 s makes 0.0025 and passes the 0.002 s
    // delay.
    Frame(0.001);
    EXPECT_EQ(Pass(2), Strings{});
    Frame(0.0015);
    EXPECT_EQ(Pass(2), Strings{"soon"});
}

TEST_F(DelayedCallTest, ClearAllAndDestructionRunCleanUps)
{
    Tag& a = Queue("a", 3, 5.0f);
    Tag& b = Queue("b", 3, 5.0f, 1.0f);
    // Queued without a clean-up function, so clearing has to cope with a null one.
    Queue("no cleanup", 3, 5.0f, 0.0f, false);
    calls->ClearAll();
    EXPECT_EQ(a.cleanups, 1);
    EXPECT_EQ(b.cleanups, 1);
    EXPECT_EQ(calls->GetEntryCount(), 0);

    Tag& c = Queue("c", 3, 5.0f);
    // Destroying the manager cleans up what is still queued. The fixture's pointer must not be
    // used after this.
    DestroySingleObject(calls);
    EXPECT_EQ(GetDelayedCallManagerPtr(), nullptr);
    EXPECT_EQ(c.cleanups, 1);

    // Without a manager nothing is queued and the clean-up runs at once.
    Tag& d = tags.emplace_back(Tag{"d", nullptr, 0});
    CallDelayed(&RecordTag, target->GetInstanceID(), &d, &CountCleanup, 3, 0.0f, 0.0f);
    EXPECT_EQ(d.cleanups, 1);
}

namespace
{
// A request that does not finish by itself, so a test decides when by calling OnFinish. Its
// destructor sets a flag owned by the test, which must outlive the request.
class PendingRequest : public BufferedWWW
{
public:
    explicit PendingRequest(bool* deleted)
        : BufferedWWW("http://example.com/r", nullptr, 0, {}, false, 0, 0), m_Deleted(deleted)
    {
    }
    ~PendingRequest() override { *m_Deleted = true; }
    void Cancel() override {}
    int GetType() override { return 1; }

private:
    bool* m_Deleted;
};
} // namespace

TEST_F(DelayedCallTest, WebRequestsWaitThroughTheQueue)
{
    bool deleted = false;
    auto* request = new PendingRequest(&deleted);
    int done = 0;
    // Queues a poll on the target rather than calling back directly. The lambda captures nothing,
    // as a plain function pointer requires, so the counter travels as data.
    request->CallWhenDone([](void* counter, void*) { ++*static_cast<int*>(counter); }, &done,
                          target->GetInstanceID(), nullptr, nullptr);
    request->Release(); // the queued poll keeps the request alive
    EXPECT_EQ(calls->GetEntryCount(), 1);
    calls->Update(2);
    EXPECT_EQ(done, 0); // not before the next frame
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.02);
        calls->Update(2);
    }
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(deleted);
    // The callback is expected from the next poll. That poll then leaves the queue and gives up
    // the last reference, which deletes the request.
    request->OnFinish();
    Frame(0.02);
    calls->Update(2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(calls->GetEntryCount(), 0);
}

TEST_F(DelayedCallTest, ARequestWhoseTargetIsDestroyedIsReleased)
{
    bool deleted = false;
    auto* request = new PendingRequest(&deleted);
    GameObject& owner = MakeGameObject("owner");
    int done = 0;
    request->CallWhenDone([](void* counter, void*) { ++*static_cast<int*>(counter); }, &done,
                          owner.GetInstanceID(), nullptr, nullptr);
    request->Release();
    // With the target gone the poll is dropped when due. Its clean-up still has to release the
    // request, or the request would leak, while the done callback must not run.
    DestroyObjectImmediateChecked(&owner, false);
    Frame(0.02);
    calls->Update(2);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(deleted);
}
