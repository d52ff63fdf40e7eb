/*
 * Exercises the label-based memory routines against the one manager that start-up has already
 * activated, so the tests share its allocators, counters and log. Blocks come from
 * AllocateLabeled, the new operators or the KAVRA macros, and the tests then ask the manager which
 * allocator holds them, how many bytes their label counts and what was logged. Out-of-memory paths
 * are reached by pointing a label at an allocator that returns null. Because the state is shared,
 * byte and block counts are compared with values read beforehand, swapped labels are restored at
 * the end of a scope, and cases that would wreck the manager run in a child process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// An allocator that never has memory: forces the out-of-memory paths.
class FailingAllocator : public BaseAllocator
{
public:
    FailingAllocator() : BaseAllocator("FAILING") {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    // False for every pointer, so a lookup by address passes over this allocator and blocks made
    // earlier under a swapped label can still be traced to their real owner.
    bool Contains(const void*) override { return false; }
};

// Works for powers of two only, where alignment - 1 is a mask of the low bits. For 64 the mask is
// 0x3F: address 0x1040 gives 0 and passes, 0x1050 leaves 0x10 and fails.
bool IsAligned(const void* p, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
}
} // namespace

// Allocators are compared by index, so the order of registration is checked as well as the set.
// The temporary and the fallback allocator have getters of their own and do not appear among the
// five.
TEST(MemoryManager, ActiveAfterStaticStartUpOnTheMainThread)
{
    MemoryManager& manager = GetMemoryManager();
    EXPECT_TRUE(manager.IsActive());
    EXPECT_TRUE(CurrentThreadIsMainThread());
    // Fatal on a mismatch, because the loop below asks for indices 0 to 4.
    ASSERT_EQ(manager.GetAllocatorCount(), 5);
    const char* expected[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                              "ALLOC_PROFILER"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(manager.GetRegisteredAllocator(i)->GetName(), expected[i]);
    // Idempotent: the engine's start-up calls it again.
    BaseAllocator* temp = manager.GetTempAllocator();
    // A second run that built its allocators anew would show up as another temporary allocator or
    // as a count above 5.
    InitializeMainThreadAllocators();
    EXPECT_EQ(manager.GetTempAllocator(), temp);
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
}

// Pairs numeric label values with names, so inserting a label in the middle of the enum breaks
// this test. 86 is the highest value here with a name of its own; 87 and 1000 both give Custom.
TEST(MemoryManager, LabelNames)
{
    struct Case
    {
        uint32_t label;
        const char* name;
    } cases[] = {{0, "Default"},    {2, "NewDelete"},     {13, "Texture"},      {22, "FMOD"},
                 {31, "IO2"},       {45, "TempOverflow"}, {57, "StaticString"}, {59, "UTF16String"},
                 {79, "TempAlloc"}, {86, "WinRTTLS"},     {87, "Custom"},       {1000, "Custom"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(static_cast<MemoryLabel>(c.label)), c.name) << c.label;
}

// The switch lists only the labels that are routed away from ALLOC_DEFAULT. A new label is
// therefore expected in the default allocator until it gets a case here.
TEST(MemoryManager, RoutesEveryLabelByTheTable)
{
    MemoryManager& manager = GetMemoryManager();
    for (uint32_t i = 0; i < kMemLabelCount; ++i)
    {
        MemoryLabel label = static_cast<MemoryLabel>(i);
        const char* expected = "ALLOC_DEFAULT";
        switch (i)
        {
        case kMemTempAlloc:
            expected = "ALLOC_TEMP_THREAD";
            break;
        case kMemStaticString:
            expected = "ALLOC_FALLBACK";
            break;
        case kMemNewDelete:
            expected = "IOS new_delete";
            break;
        case kMemDynamicGeometry:
        case kMemVertexData:
        case kMemImmediateGeometry:
        case kMemGeometry:
        case kMemBatchedGeometry:
        case kMemTexture:
            expected = "ALLOC_GFX";
            break;
        case kMemBaseObject:
            expected = "ALLOC_GAMEOBJECT";
            break;
        case kMemProfiler:
        case kMemMemoryProfiler:
        case kMemMemoryProfilerString:
            expected = "ALLOC_PROFILER";
            break;
        }
        // Must stop the test on null, since the next line calls GetName through the pointer.
        ASSERT_NE(manager.GetAllocator(label), nullptr) << i;
        EXPECT_STREQ(manager.GetAllocator(label)->GetName(), expected) << GetMemoryLabelName(label);

        // A block of the label lands in that allocator and is freed there.
        if (label == kMemTempAlloc)
            continue;
        void* p = AllocateLabeled(48, 16, label);
        ASSERT_NE(p, nullptr);
        // Compares allocator pointers, not names: the owner found from the address alone has to be
        // the very allocator that the label is routed to.
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), manager.GetAllocator(label))
            << GetMemoryLabelName(label);
        FreeLabeled(p, label);
    }
    // 87 is cast to a label that has no entry in the table, and the answer is null instead of a
    // default allocator.
    EXPECT_EQ(manager.GetAllocator(static_cast<MemoryLabel>(87)), nullptr);
}

// The guarantee is the next power of two at or above the request and at least 16: 0, 1 and 4 give
// 16, 17 gives 32 and 48 gives 64. The labels cover several allocators, since each has to keep
// this promise itself. The check is a lower bound, so a block that happens to lie on a larger
// boundary passes too.
TEST(MemoryManager, AlignmentIsRoundedUpToSixteen)
{
    struct Case
    {
        size_t requested;
        size_t guaranteed;
    } cases[] = {{0, 16}, {1, 16}, {4, 16}, {16, 16}, {17, 32}, {32, 32}, {48, 64}, {64, 64}, {256, 256}};
    for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemStaticString, kMemTempAlloc, kMemTexture})
    {
        for (const Case& c : cases)
        {
            void* p = AllocateLabeled(10, c.requested, label);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, c.guaranteed)) << GetMemoryLabelName(label) << " " << c.requested;
            // Writes exactly the ten bytes asked for, whatever padding the alignment added.
            std::memset(p, 0xAB, 10);
            FreeLabeled(p, label);
        }
    }
}

// C++ requires a non-null pointer for a zero-size request, distinct from other live blocks. The
// request is served as 4 bytes here, which the write and GetPtrSize both rely on.
TEST(MemoryManager, OperatorNewOfZeroGivesDistinctBlocks)
{
    char* a = static_cast<char*>(::operator new(0));
    char* b = static_cast<char*>(::operator new(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    std::memset(a, 1, 4); // 4 bytes are really there
    // The std::string on the right makes this a comparison of text; two plain char pointers would
    // be compared by address.
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(a)->GetName(), std::string("IOS new_delete"));
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(a)->GetPtrSize(a), 4u);
    ::operator delete(a);
    ::operator delete(b);

    // 64 is above the usual alignment of operator new, so from C++17 on the expression selects the
    // overload that takes an alignment, and delete selects its counterpart.
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    Wide* w = new Wide();
    EXPECT_TRUE(IsAligned(w, 64));
    delete w;
}

// One failed request writes two entries: the report with an overview of the allocators, then the
// same text once more as a fatal entry. The texts are matched character for character, so a change
// of wording or spacing in the report has to be repeated here.
TEST(MemoryManager, OutOfMemoryReportText)
{
    FailingAllocator failing;
    // Declared after failing so that it is destroyed before it: the label gets its old allocator
    // back while failing still exists.
    ScopedLabelAllocator swap(kMemTexture, &failing);
    ScopedLogCapture capture;
    // Asks for alignment 8, yet the report says 16, because the reported value is the one already
    // raised to the minimum. 77 is passed as the line number and returns in both entries.
    void* p = AllocateLabeled(1000, 8, kMemTexture, kAllocateOptionNone, "", 77);
    EXPECT_EQ(p, nullptr);

    auto entries = capture.Entries();
    // Fatal on a mismatch, because entries 0 and 1 are read by index below.
    ASSERT_EQ(entries.size(), 2u);
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 1000B with 16 alignment. MemoryLabel: Texture\n"
                             "Allocation happend at: Line:77 in \n"
                             "Memory overview\n\n"
                             "\n[ ALLOC_DEFAULT ] used: ";
    const std::string& report = entries[0].text;
    EXPECT_EQ(entries[0].level, 5);
    // Compares only the leading part. The text stops right before the number of bytes used by
    // ALLOC_DEFAULT, which depends on what ran earlier.
    EXPECT_EQ(report.substr(0, head.size()), head);
    for (const char* name :
         {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
        EXPECT_NE(report.find(std::string("\n[ ") + name + " ] used: "), std::string::npos) << name;
    EXPECT_NE(report.find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"), std::string::npos);
    // The overview covers the registered allocators; the fallback and the temporary allocator get
    // no section of their own.
    EXPECT_EQ(report.find("ALLOC_FALLBACK"), std::string::npos);
    EXPECT_EQ(report.find("ALLOC_TEMP_THREAD"), std::string::npos);
    // Then the same text as a fatal log entry (level 0).
    EXPECT_EQ(entries[1].level, 0);
    EXPECT_EQ(entries[1].text, report + "\n \n(Filename:  Line: 77)\n\n");
}

// The option passed directly and KAVRA_MALLOC_NULL both have to return null without a log entry.
// With kAllocateOptionNone the same failure writes two.
TEST(MemoryManager, OutOfMemoryWithNullAcceptedIsSilent)
{
    FailingAllocator failing;
    ScopedLabelAllocator swap(kMemTexture, &failing);
    ScopedLogCapture capture;
    EXPECT_EQ(AllocateLabeled(100, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    EXPECT_EQ(KAVRA_MALLOC_NULL(kMemTexture, 100), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}

// A label value without an allocator is handled like exhausted memory: the call returns null and
// the report names the label Custom.
TEST(MemoryManager, CustomLabelHasNoAllocatorAndReportsCustom)
{
    ScopedLogCapture capture;
    EXPECT_EQ(AllocateLabeled(32, 16, static_cast<MemoryLabel>(200), kAllocateOptionNone, "", 5), nullptr);
    ASSERT_GE(capture.Count(), 1u);
    EXPECT_NE(capture.Texts()[0].find("MemoryLabel: Custom\n"), std::string::npos);
}

// Moving a block to another label needs the new block first; the old one may be given up only
// after that. When the new allocator has nothing, the caller gets null and still owns p, with its
// contents, in the allocator of Texture.
TEST(MemoryManager, FailedReallocKeepsTheOldBlock)
{
    char* p = static_cast<char*>(AllocateLabeled(64, 16, kMemTexture));
    // 8 bytes are the 7 characters and the terminator, which the string comparison at the end
    // needs.
    std::memcpy(p, "keep me", 8);
    FailingAllocator failing;
    {
        // Another label whose allocator fails: the move cannot happen and p stays valid.
        ScopedLabelAllocator swap(kMemAudio, &failing);
        ScopedLogCapture capture;
        EXPECT_EQ(ReallocateLabeled(p, 4096, 16, kMemAudio, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_EQ(capture.Count(), 0u);
    }
    EXPECT_STREQ(p, "keep me");
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTexture)->Contains(p));
    FreeLabeled(p, kMemTexture);
}

// The statement runs in a child process, so the label can stay on the failing allocator and the
// console callback can stay installed without touching other tests. A throwing new may not hand
// out null, as the caller would construct into it; the process has to end with the report instead.
// If new did return, the statement would finish and the death test would fail.
TEST(MemoryManager, ThrowingNewNeverReturnsNull)
{
    EXPECT_DEATH(
        {
            // The console is standard output; the death test reads standard error.
            SetConsolePrintCallback(
                [](int, const char* format, va_list args)
                {
                    vfprintf(stderr, format, args);
                    return 0;
                });
            FailingAllocator failing;
            GetMemoryManager().SetLabelAllocator(kMemNewDelete, &failing);
            int* p = new int(5);
            fprintf(stderr, "returned %p\n", static_cast<void*>(p));
        },
        "Could not allocate memory: System out of memory!");
}

// The nothrow forms report the failure like any other request but then return null, so the caller
// can go on.
TEST(MemoryManager, NothrowNewReportsAndReturnsNull)
{
    ScopedLogCapture capture;
    int* p;
    char* array;
    {
        // Only the two requests belong in this scope. Global operator new draws on NewDelete, so a
        // std::string or a test message that needs the heap would fail as well while the label is
        // swapped. The results are therefore checked after the label is restored.
        FailingAllocator failing;
        ScopedLabelAllocator swap(kMemNewDelete, &failing);
        p = new (std::nothrow) int(5);
        array = new (std::nothrow) char[0];
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(array, nullptr);
    // Two entries for each failed request: 0 and 1 belong to the int, 2 and 3 to the array.
    ASSERT_EQ(capture.Count(), 4u);
    // A position of 0 means that the report starts with this text. The 4B are the size of the int.
    EXPECT_EQ(capture.Texts()[0].find("Could not allocate memory: System out of memory!\n"
                                      "Trying to allocate: 4B with 16 alignment. MemoryLabel: NewDelete\n"
                                      "Allocation happend at: Line:0 in Overloaded New\n"),
              0u);
    EXPECT_NE(capture.Texts()[2].find("in Overloaded New[]\n"), std::string::npos);
}

// Each case takes a block from one label to another whose allocator differs or may differ, so the
// contents have to be copied. The cases include growing, shrinking and an unchanged size, and
// sources on the temporary stack and in the fallback heap.
TEST(MemoryManager, ReallocAcrossLabelsKeepsContents)
{
    MemoryManager& manager = GetMemoryManager();
    struct Case
    {
        MemoryLabel from;
        MemoryLabel to;
        size_t oldSize;
        size_t newSize;
    } cases[] = {
        {kMemDefault, kMemTexture, 300, 5000},   {kMemTexture, kMemDefault, 5000, 300},
        {kMemNewDelete, kMemAudio, 1000, 2000},  {kMemStaticString, kMemString, 700, 1400},
        {kMemTempAlloc, kMemDefault, 256, 4096}, {kMemBaseObject, kMemProfiler, 64, 64},
    };
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(AllocateLabeled(c.oldSize, 16, c.from));
        ASSERT_NE(p, nullptr);
        // The pattern repeats only after 256 bytes, since 7 and 256 have no common factor, so a
        // copy that is shifted by a few bytes is noticed. Byte 0 holds 3, byte 36 holds 255 and
        // byte 37 wraps from 262 to 6.
        for (size_t i = 0; i < c.oldSize; ++i)
            p[i] = static_cast<unsigned char>(i * 7 + 3);
        unsigned char* q = static_cast<unsigned char*>(ReallocateLabeled(p, c.newSize, 16, c.to));
        ASSERT_NE(q, nullptr);
        // Only the smaller of both sizes is defined after the move: 5000 to 300 keeps 300 bytes,
        // 300 to 5000 also keeps 300 and leaves the rest unspecified.
        size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
        {
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 3))
                << GetMemoryLabelName(c.from) << "->" << GetMemoryLabelName(c.to) << " at " << i;
        }
        BaseAllocator* owner = manager.GetAllocatorContainingPtr(q);
        ASSERT_NE(owner, nullptr);
        if (c.to != kMemTempAlloc)
        {
            EXPECT_EQ(owner, manager.GetAllocator(c.to));
        }
        // The block now belongs to the target label, so it is freed under c.to; p is gone once the
        // move has succeeded.
        FreeLabeled(q, c.to);
    }
}

// Grows from 10 to 100000 bytes with the alignment raised from 16 to 64, then shrinks to 4. For
// TempAlloc the large size still fits the main thread's 0x80000-byte stack.
TEST(MemoryManager, ReallocSameLabelGrowsAndShrinks)
{
    for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemStaticString, kMemTempAlloc})
    {
        char* p = static_cast<char*>(AllocateLabeled(10, 16, label));
        std::memcpy(p, "0123456789", 10);
        p = static_cast<char*>(ReallocateLabeled(p, 100000, 64, label));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 64));
        // The length is given because the block holds ten characters and no terminator.
        EXPECT_EQ(std::string(p, 10), "0123456789") << GetMemoryLabelName(label);
        p = static_cast<char*>(ReallocateLabeled(p, 4, 16, label));
        EXPECT_EQ(std::string(p, 4), "0123");
        FreeLabeled(p, label);
    }
}

TEST(MemoryManager, FreeOfForeignPointerIsLoggedAndLeftAlone)
{
    static char notOurs[64];
    ScopedLogCapture capture;
    // The array has static storage, so it belongs to no allocator. The offset leaves 16 bytes of
    // it in front of the pointer, and a read of a header just below the pointer would stay inside
    // the array.
    FreeLabeled(notOurs + 16, kMemDefault);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.Texts()[0].find("no allocator contains it"), std::string::npos);
    EXPECT_EQ(capture.Entries()[0].level, 0);
    // Labels of another allocator: a block of label Default freed as Texture still goes home.
    void* p = AllocateLabeled(40, 16, kMemDefault);
    // The owner is found from the address, so the label passed here does not have to match the one
    // the block was made with, and no second entry is logged.
    FreeLabeled(p, kMemTexture);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(p));
}

// A plain std::thread does not pass through Thread::Run and has no temporary stack. A TempAlloc
// request on it is served by the default allocator instead of failing.
TEST(MemoryManager, TempAllocOnAThreadWithoutStackUsesDefault)
{
    MemoryManager& manager = GetMemoryManager();
    void* p = nullptr;
    bool contained = false;
    std::thread plain(
        [&]
        {
            p = AllocateLabeled(128, 16, kMemTempAlloc);
            contained = manager.GetAllocator(kMemDefault)->Contains(p);
            FreeLabeled(p, kMemTempAlloc);
        });
    plain.join();
    EXPECT_TRUE(contained);
    // p is already freed and serves only as an address. The default allocator knows its live
    // blocks exactly and no longer claims it.
    EXPECT_FALSE(manager.GetAllocator(kMemDefault)->Contains(p));
}

TEST(MemoryManager, TempAllocOnTheMainThreadIsAStackBump)
{
    MemoryManager& manager = GetMemoryManager();
    // The cast is unchecked: it relies on the manager keeping its temporary allocator as exactly
    // this template instance.
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(manager.GetTempAllocator());
    StackAllocator* stack = temp->GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    // 512 KiB for the main thread. A test that changes the size has to restore it, or this line
    // fails in a later test.
    EXPECT_EQ(stack->GetBlockSize(), 0x80000u);
    char* a = static_cast<char*>(AllocateLabeled(100, 16, kMemTempAlloc));
    char* b = static_cast<char*>(AllocateLabeled(100, 16, kMemTempAlloc));
    EXPECT_TRUE(stack->InBlock(a));
    EXPECT_EQ(b, a + 112 + 16); // 100 rounded to 112, then the next 16-byte header
    // Freed in reverse order, so each free is at the top of the stack and gives its space back at
    // once.
    FreeLabeled(b, kMemTempAlloc);
    FreeLabeled(a, kMemTempAlloc);
    EXPECT_TRUE(stack->IsEmpty());
}

// Thread::Run sets up a stack of 0x10000 bytes, 64 KiB, against 0x80000 on the main thread. The
// thread only records what it sees; the checks follow after WaitForExit, when it can no longer
// write to result.
TEST(MemoryManager, ThreadsStartedThroughThreadGetTheirOwnStack)
{
    struct Result
    {
        size_t blockSize = 0;
        bool inBlock = false;
    } result;
    Thread thread;
    thread.Run(
        [](void* user) -> void*
        {
            auto* r = static_cast<Result*>(user);
            auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetTempAllocator());
            StackAllocator* stack = temp->GetCurrentAllocator();
            // Without a stack the thread leaves result at its initial 0 and false, so the checks
            // below fail instead of the thread crashing.
            if (stack == nullptr)
                return nullptr;
            r->blockSize = stack->GetBlockSize();
            void* p = AllocateLabeled(64, 16, kMemTempAlloc);
            r->inBlock = stack->InBlock(p);
            FreeLabeled(p, kMemTempAlloc);
            return nullptr;
        },
        &result);
    thread.WaitForExit();
    EXPECT_EQ(result.blockSize, 0x10000u);
    EXPECT_TRUE(result.inBlock);
}

// Workers add their stack to the total when they start and take it away when they exit, while
// another thread keeps summing. The sum may rise for a while but must not fall below the starting
// value, and it has to return to that value at the end.
TEST(MemoryManager, TemporaryTotalsAreSummedWhileThreadsStartAndExit)
{
    BaseAllocator* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    const size_t reservedBefore = temp->GetReservedSizeTotal();
    std::atomic<bool> stop{false};
    std::atomic<bool> belowMainThread{false};
    // Queries run on a thread of their own while others start with a stack allocator and free it on exit.
    std::thread query(
        [&]
        {
            while (!stop.load())
            {
                if (temp->GetReservedSizeTotal() < reservedBefore)
                    belowMainThread = true;
                // The results are dropped on purpose: the calls walk the per-thread stacks while
                // threads come and go, and a stale entry would show as a crash.
                temp->GetAllocatedMemorySize();
                temp->GetAllocatorSizeTotalUsed();
            }
        });
    // 20 rounds of 4 workers give 80 starts and exits for the query thread to run into.
    for (int round = 0; round < 20; ++round)
    {
        Thread workers[4];
        for (Thread& worker : workers)
            worker.Run(
                [](void*) -> void*
                {
                    void* p = AllocateLabeled(256, 16, kMemTempAlloc);
                    FreeLabeled(p, kMemTempAlloc);
                    return nullptr;
                },
                nullptr);
        for (Thread& worker : workers)
            worker.WaitForExit();
    }
    // Set only after the last round, so the queries overlap with all the workers. The flag is read
    // after the join.
    stop = true;
    query.join();
    EXPECT_FALSE(belowMainThread.load());
    EXPECT_EQ(temp->GetReservedSizeTotal(), reservedBefore);
}

// The first registration of a key wins. The second is logged as fatal, naming both callers and
// sizes, and leaves the recorded size at 4096.
TEST(MemoryManager, TrackedAllocations)
{
    ScopedLogCapture capture;
    const uint64_t key = 0x1234560;
    RegisterTrackedAllocation(key, 4096, nullptr, "gles.cpp", 10);
    RegisterTrackedAllocation(key, 8192, nullptr, "metal.cpp", 20);
    ASSERT_EQ(capture.Count(), 1u);
    const std::string expected =
        "allocation 0x0x1234560 already registered @ gles.cpp:l10 size 4096; now calling "
        "from metal.cpp:l20 size 8192?\n \n(Filename:  Line: ";
    // The comparison ends in front of the line number in the tail, so this test does not depend on
    // its value.
    EXPECT_EQ(capture.Texts()[0].substr(0, expected.size()), expected);
    EXPECT_EQ(capture.Entries()[0].level, 0);
    size_t size = 0;
    EXPECT_TRUE(IsTrackedAllocation(key, &size));
    EXPECT_EQ(size, 4096u);
    UnregisterTrackedAllocation(0, "", 0);
    UnregisterTrackedAllocation(key, "", 0);
    EXPECT_FALSE(IsTrackedAllocation(key));
}

// Runs in a child process because the manager stays shut down afterwards. Checks made in the child
// would not reach the parent's results, so they are gathered in ok and returned as the exit code.
// The order matters: early is made before the cleanup and freed after it, when the allocator that
// knew it is gone.
TEST(MemoryManager, MainThreadCleanupReturnsEveryLabelToTheFallback)
{
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            void* early = AllocateLabeled(64, 16, kMemDefault);
            CleanupMainThreadAllocators();
            bool ok = !manager.IsActive() && manager.GetAllocatorCount() == 0 &&
                      manager.GetTempAllocator() == nullptr;
            for (uint32_t i = 0; i < kMemLabelCount; ++i)
                ok =
                    ok && manager.GetAllocator(static_cast<MemoryLabel>(i)) == manager.GetFallbackAllocator();
            // Everything now comes from the fallback heap; blocks only a destroyed allocator knew are
            // ignored.
            void* late = AllocateLabeled(64, 16, kMemTexture);
            ok = ok && manager.GetFallbackAllocator()->Contains(late);
            FreeLabeled(late, kMemTexture);
            FreeLabeled(early, kMemDefault);
            _exit(ok ? 0 : 1); // no leak check: blocks of destroyed allocators are ignored by design
        },
        testing::ExitedWithCode(0), "");
}

// Frees a fallback block under Texture, whose own allocator never saw it. The address decides, so
// the block returns to the fallback heap without a log entry.
TEST(MemoryManager, BlockFromTheFallbackHeapIsFreedThereUnderAnyLabel)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    // What static constructors got before activation.
    void* early = fallback->Allocate(200, 16);
    ASSERT_TRUE(fallback->Contains(early));
    EXPECT_EQ(manager.GetAllocatorContainingPtr(early), fallback);
    // Read after the allocation, so it includes the 200 bytes, and the free has to lower it by
    // exactly the size asked for.
    size_t before = fallback->GetAllocatedMemorySize();
    ScopedLogCapture capture;
    FreeLabeled(early, kMemTexture);
    EXPECT_EQ(fallback->GetAllocatedMemorySize(), before - 200);
    EXPECT_EQ(capture.Count(), 0u);
}

// Four threads make 3000 blocks each under seven labels, and other threads then free them. The
// label is not stored with a block but worked out again from its index, so both sides must use the
// same formula and the same list of labels.
TEST(MemoryManager, ManyThreadsManyLabelsAndCrossThreadFrees)
{
    // Blocks made on one thread are freed on another; temporary blocks stay on their thread.
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    struct Work
    {
        int index;
        std::vector<void*> handOff;
        bool ok = true;
    };
    // Sized once, before the threads start: they hold pointers to the elements, which growing the
    // vector would invalidate.
    std::vector<Work> work(kThreads);
    const MemoryLabel labels[] = {kMemDefault, kMemTexture,      kMemBaseObject, kMemNewDelete,
                                  kMemString,  kMemStaticString, kMemProfiler};
    std::vector<Thread> threads(kThreads);
    for (int t = 0; t < kThreads; ++t)
    {
        work[t].index = t;
        threads[t].Run(
            [](void* user) -> void*
            {
                Work* w = static_cast<Work*>(user);
                // The lambda captures nothing, so it cannot use the outer array and has its own.
                // The two must stay identical in content and order, or blocks are freed under the
                // wrong label.
                const MemoryLabel labels[] = {kMemDefault, kMemTexture,      kMemBaseObject, kMemNewDelete,
                                              kMemString,  kMemStaticString, kMemProfiler};
                for (int i = 0; i < kBlocks; ++i)
                {
                    // Block 5 of thread 3 gets entry (5 + 3) % 7 = 1, Texture.
                    MemoryLabel label = labels[(i + w->index) % 7];
                    // Sizes run from 16 to at most 4015: i = 0 gives 16, i = 31 gives 16 + 4061 %
                    // 4000 = 77. With at least 16 bytes, the first and the last byte written below
                    // are different ones.
                    size_t size = static_cast<size_t>(16 + (i * 131) % 4000);
                    unsigned char* p = static_cast<unsigned char*>(AllocateLabeled(size, 16, label));
                    p[0] = static_cast<unsigned char>(w->index);
                    p[size - 1] = static_cast<unsigned char>(i);
                    w->handOff.push_back(p);
                    // Made and freed within the iteration, so nothing is left on this thread's
                    // stack when the thread ends.
                    void* scratch = AllocateLabeled(size, 16, kMemTempAlloc);
                    std::memset(scratch, 0, size);
                    FreeLabeled(scratch, kMemTempAlloc);
                }
                return nullptr;
            },
            &work[t]);
    }
    for (Thread& t : threads)
        t.WaitForExit();
    // Free everything on other threads, label by label as made.
    std::vector<std::thread> freers;
    for (int t = 0; t < kThreads; ++t)
    {
        freers.emplace_back(
            [&, t]
            {
                // Each freeing thread takes the list of the next maker, and thread 3 wraps to list
                // 0. Each list thus has exactly one freeing thread, and ok needs no lock.
                Work& w = work[(t + 1) % kThreads];
                for (size_t i = 0; i < w.handOff.size(); ++i)
                {
                    unsigned char* p = static_cast<unsigned char*>(w.handOff[i]);
                    // Read before the free. A different first byte means that another block or
                    // thread wrote over this one.
                    w.ok = w.ok && p[0] == w.index;
                    FreeLabeled(p, labels[(i + static_cast<size_t>(w.index)) % 7]);
                }
            });
    }
    for (std::thread& t : freers)
        t.join();
    for (const Work& w : work)
        EXPECT_TRUE(w.ok);
    // The fallback heap answers by pool range (a freed block in a live pool still lies inside it); the
    // mapped allocators know exactly.
    for (MemoryLabel label : labels)
    {
        if (label == kMemStaticString)
            continue;
        for (void* p : work[0].handOff)
            ASSERT_FALSE(GetMemoryManager().GetAllocator(label)->Contains(p)) << GetMemoryLabelName(label);
    }
}

// Checks objects and containers tied to a label through the bytes that the label's allocator
// reports, which are the sizes asked for, without overhead.
TEST(MemoryManager, LabelledObjectsAndStlContainers)
{
    struct Base
    {
        virtual ~Base() = default;
        int a = 1;
    };
    struct Other
    {
        virtual ~Other() = default;
        int b = 2;
    };
    // With two polymorphic bases, the Other part lies behind the Base part, so a pointer to it
    // differs from the address of the block.
    struct Derived : Base, Other
    {
        explicit Derived(int v) : value(v) {}
        int value;
    };
    BaseAllocator* gameObject = GetMemoryManager().GetAllocator(kMemBaseObject);
    size_t before = gameObject->GetAllocatedMemorySize();
    Derived* d = KAVRA_NEW(Derived, kMemBaseObject)(7);
    EXPECT_EQ(d->value, 7);
    EXPECT_EQ(gameObject->GetAllocatedMemorySize(), before + sizeof(Derived));
    Other* asOther = d; // not the block's address
    // The macro has to get from the Other part back to the start of the whole object before it
    // frees, or the allocator would receive an address inside the block. The virtual destructors
    // let the Derived destructor run through this pointer.
    KAVRA_DELETE(asOther, kMemBaseObject);
    EXPECT_EQ(gameObject->GetAllocatedMemorySize(), before);

    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemTexture);
    size_t gfxBefore = gfx->GetAllocatedMemorySize();
    {
        // The vector asks once for exactly 1000 elements: 1000 times 4 bytes is the 4000 expected
        // below.
        std::vector<int, StlAllocator<int, kMemTexture>> pixels(1000, 5);
        EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore + 4000);
    }
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore);
}

// After fork the child has only the calling thread. A lock that busy held at that moment would
// have no owner left to release it, and the child's first allocation would wait forever. The heaps
// therefore have to be in a usable state on the child's side.
TEST(MemoryManager, ForkWhileAnotherThreadAllocatesLeavesTheChildUsable)
{
    std::atomic<bool> stop{false};
    std::thread busy(
        [&]
        {
            while (!stop.load())
                FreeLabeled(AllocateLabeled(64, 16, kMemDefault), kMemDefault);
        });
    // Repeated because a single fork may miss the moment at which busy is inside the allocator.
    for (int i = 0; i < 20; ++i)
    {
        pid_t child = fork();
        if (child == 0)
        {
            void* p = AllocateLabeled(64, 16, kMemDefault);
            FreeLabeled(p, kMemDefault);
            // StaticString lives in the fallback heap, so this covers a second heap besides the
            // default one.
            FreeLabeled(AllocateLabeled(64, 16, kMemStaticString), kMemStaticString);
            // _exit skips static destructors and exit handlers, which belong to the parent; the
            // exit code carries the result.
            _exit(p != nullptr ? 0 : 1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    stop = true;
    busy.join();
}

// Counters follow the sizes asked for, without padding for alignment: 100 + 28 = 128. Growing the
// second block to 1000 gives 1100 and leaves the number of blocks as it was.
TEST(MemoryManager, CountsLiveBytesPerLabel)
{
    MemoryManager& manager = GetMemoryManager();
    for (MemoryLabel label : {kMemTerrain, kMemTempAlloc, kMemNewDelete, kMemStaticString, kMemVertexData})
    {
        const int64_t bytes = manager.GetAllocatedBytes(label);
        const int64_t count = manager.GetAllocationCount(label);
        void* a = AllocateLabeled(100, 16, label);
        void* b = AllocateLabeled(28, 64, label);
        EXPECT_EQ(manager.GetAllocatedBytes(label), bytes + 128) << GetMemoryLabelName(label);
        EXPECT_EQ(manager.GetAllocationCount(label), count + 2);
        b = ReallocateLabeled(b, 1000, 64, label);
        EXPECT_EQ(manager.GetAllocatedBytes(label), bytes + 1100) << GetMemoryLabelName(label);
        FreeLabeled(b, label);
        FreeLabeled(a, label);
        EXPECT_EQ(manager.GetAllocatedBytes(label), bytes) << GetMemoryLabelName(label);
        EXPECT_EQ(manager.GetAllocationCount(label), count);
    }
    // A block from before activation grown under its label after activation.
    const int64_t bytes = manager.GetAllocatedBytes(kMemTerrain);
    // Taken straight from the allocator and not through a label, so no label counts these 50
    // bytes.
    void* early = manager.GetFallbackAllocator()->Allocate(50, 16);
    void* moved = ReallocateLabeled(early, 500, 16, kMemTerrain);
    EXPECT_TRUE(manager.GetAllocator(kMemTerrain)->Contains(moved));
    EXPECT_EQ(manager.GetAllocatedBytes(kMemTerrain), bytes + 450); // the 50 were never counted here
    FreeLabeled(moved, kMemTerrain);
    // Growing added 500 - 50 = 450 and the free took off the full 500, which leaves -50. The label
    // stays 50 lower for the rest of the process, so other checks of it have to compare with a
    // value read beforehand.
    EXPECT_EQ(manager.GetAllocatedBytes(kMemTerrain), bytes - 50);
}

// Small blocks are made straight from the small-block heap of the label's allocator: a label pointed at
// another allocator must stop using the heap it had, and blocks made before go back to their owner.
TEST(MemoryManager, SmallBlocksFollowALabelPointedAtAnotherAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* own = manager.GetAllocator(kMemUtility);
    const int64_t bytes = manager.GetAllocatedBytes(kMemUtility);
    const int64_t count = manager.GetAllocationCount(kMemUtility);
    // Made while the label still has its own allocator, to be freed later while the label points
    // elsewhere.
    void* before = AllocateLabeled(48, 16, kMemUtility);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(own->Contains(before));
    {
        FailingAllocator failing;
        ScopedLabelAllocator scoped(kMemUtility, &failing);
        ScopedLogCapture capture;
        // Sizes from 1 to 20000 bytes, because small blocks take a shorter path than large ones. A
        // heap still remembered from the old allocator would serve the small sizes instead of
        // returning null.
        for (size_t size : {size_t(1), size_t(48), size_t(8000), size_t(20000)})
            EXPECT_EQ(AllocateLabeled(size, 16, kMemUtility, kAllocateOptionReturnNullIfOutOfMemory), nullptr)
                << size;
        EXPECT_EQ(capture.Count(), 0u);
        // Made under the label before it was pointed away: its owner frees it, counted under the label.
        FreeLabeled(before, kMemUtility);
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_FALSE(own->Contains(before));
    }
    // The failed requests left nothing in the counters, and the free of before took its 48 bytes
    // off, so both values are back at the start.
    EXPECT_EQ(manager.GetAllocatedBytes(kMemUtility), bytes);
    EXPECT_EQ(manager.GetAllocationCount(kMemUtility), count);
    // With the scope ended, small blocks have to come from the original heap again.
    void* after = AllocateLabeled(48, 16, kMemUtility);
    EXPECT_TRUE(own->Contains(after));
    EXPECT_EQ(manager.GetAllocatedBytes(kMemUtility), bytes + 48);
    FreeLabeled(after, kMemUtility);
    EXPECT_EQ(manager.GetAllocatedBytes(kMemUtility), bytes);
    EXPECT_EQ(manager.GetAllocationCount(kMemUtility), count);
}

// The makers have exited when the total is read, so their share of the count must outlive them: 8
// blocks of 1000 bytes give 8000. The freeing thread made none of the blocks, so the total comes
// out right only if its frees offset allocations counted on other threads.
TEST(MemoryManager, LabelCountsSurviveTheThreadsThatMadeThem)
{
    MemoryManager& manager = GetMemoryManager();
    const int64_t bytes = manager.GetAllocatedBytes(kMemNavigation);
    // Has all its slots before the threads start, so each thread writes to its own without a lock.
    std::vector<void*> blocks(8);
    std::vector<std::thread> makers;
    for (int t = 0; t < 8; ++t)
        makers.emplace_back([&blocks, t] { blocks[t] = AllocateLabeled(1000, 16, kMemNavigation); });
    for (std::thread& t : makers)
        t.join();
    EXPECT_EQ(manager.GetAllocatedBytes(kMemNavigation), bytes + 8000);
    std::thread freer(
        [&]
        {
            for (void* p : blocks)
                FreeLabeled(p, kMemNavigation);
        });
    freer.join();
    EXPECT_EQ(manager.GetAllocatedBytes(kMemNavigation), bytes);
}

TEST(MemoryManager, OutOfMemoryReportWithAPreprocessCallbackThatCannotAllocate)
{
    // The scripting bridge's callback fills stack-trace strings (label String). When that label has no
    // memory either, the report still comes out once, without recursion.
    FailingAllocator failing;
    ScopedLabelAllocator texture(kMemTexture, &failing);
    ScopedLabelAllocator strings(kMemString, &failing);
    // Runs while an entry is being logged, so a failed request for memory in here happens in the
    // middle of the first report and could start another.
    SetLogPreprocessCallback([](const char*, EngineString& stackTrace, EngineString&, int, EngineString&,
                                int&, uint32_t, int) { stackTrace.assign(200, 's'); });
    ScopedLogCapture capture;
    EXPECT_EQ(AllocateLabeled(64, 16, kMemTexture, kAllocateOptionNone, "", 9), nullptr);
    // The callback is global and has to be removed here, or it would keep changing the entries of
    // later tests.
    SetLogPreprocessCallback(nullptr);
    auto texts = capture.Texts();
    // Two entries, as without a callback; a report started from inside the first would raise the
    // number.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].find("Could not allocate memory: System out of memory!\n"), 0u);
    EXPECT_EQ(texts[1], texts[0] + "\n \n(Filename:  Line: 9)\n\n");
}
