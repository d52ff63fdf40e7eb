#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/CoreLibrary/Reflection.h"

#include "Platform/Vantor/VantorInternal.h"
#include "Runtime/Foundation/Log/LogCapture.h"

#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vtest
{
namespace
{
class HeapTest : public VantorTest
{
};

constexpr int kCount = 200;
// A conservative collector may keep a few objects through stale stack words;
// a larger share surviving means they really were reachable.
constexpr int kTolerance = 10;

void CollectFully()
{
    ClearStack();
    for (int i = 0; i < 3; ++i)
        CollectGarbage();
}

[[gnu::noinline]] void MakeWeakTracked(std::vector<GCHandle>& weak, Class* klass)
{
    for (int i = 0; i < kCount; ++i)
        weak.push_back(HandleNew(AllocateObject(klass), kHandleWeak));
}

// The test bodies hold no object pointers themselves: a pointer left in one
// of their registers or stack slots would keep a whole graph alive.
[[gnu::noinline]] int CountAlive(const std::vector<GCHandle>& weak)
{
    int alive = 0;
    for (GCHandle h : weak)
        alive += HandleGetTarget(h) != nullptr;
    return alive;
}

void FreeAll(const std::vector<GCHandle>& handles)
{
    for (GCHandle h : handles)
        HandleFree(h);
}

TEST_F(HeapTest, UnreachableObjectsGoAndWeakHandlesClear)
{
    std::vector<GCHandle> weak;
    MakeWeakTracked(weak, ClassOf<Asset>());
    CollectFully();
    EXPECT_LE(CountAlive(weak), kTolerance);
    FreeAll(weak);
}

[[gnu::noinline]] void MakeHeldThroughHandles(std::vector<GCHandle>& strong, std::vector<GCHandle>& weak)
{
    for (int i = 0; i < kCount; ++i)
    {
        Object* o = AllocateObject(ClassOf<Asset>());
        strong.push_back(HandleNew(o, kHandleStrong));
        weak.push_back(HandleNew(o, kHandleWeak));
    }
}

TEST_F(HeapTest, ObjectsHeldOnlyByStrongHandlesSurvive)
{
    std::vector<GCHandle> strong, weak;
    MakeHeldThroughHandles(strong, weak);
    CollectFully();
    EXPECT_EQ(CountAlive(weak), kCount);
    FreeAll(strong);
    CollectFully();
    EXPECT_LE(CountAlive(weak), kTolerance);
    FreeAll(weak);
}

[[gnu::noinline]] void MakeHeldThroughStatic(std::vector<GCHandle>& weak)
{
    // Static -> array -> assets, and static -> car -> towed car -> string.
    ArrayOf<Ref<Object>>* array = ArrayOf<Ref<Object>>::New(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        Object* o = AllocateObject(ClassOf<Asset>());
        (*array)[i] = o;
        weak.push_back(HandleNew(o, kHandleWeak));
    }
    Car* car = New<Car>();
    car->cargo = array;
    car->towed = New<Car>();
    car->towed->name = StringNew("towed");
    weak.push_back(HandleNew(car->towed.ptr, kHandleWeak));
    weak.push_back(HandleNew(car->towed->name.ptr, kHandleWeak));
    Car::s_Garage = car;
}

[[gnu::noinline]] std::string TowedName()
{
    return Utf8(static_cast<Car*>(Car::s_Garage.ptr)->towed->name.ptr);
}

[[gnu::noinline]] void ClearGarage()
{
    Car::s_Garage = nullptr;
}

TEST_F(HeapTest, ObjectsReachableFromAStaticOrAnotherObjectSurvive)
{
    std::vector<GCHandle> weak;
    MakeHeldThroughStatic(weak);
    CollectFully();
    EXPECT_EQ(CountAlive(weak), static_cast<int>(weak.size()));
    EXPECT_EQ(TowedName(), "towed");
    ClearGarage();
    CollectFully();
    EXPECT_LE(CountAlive(weak), kTolerance);
    FreeAll(weak);
}

TEST_F(HeapTest, FreedAndMalformedHandlesReadAsNull)
{
    Object* o = AllocateObject(ClassOf<Asset>());
    const GCHandle h = HandleNew(o, kHandleStrong);
    EXPECT_EQ(HandleGetTarget(h), o);
    HandleFree(h);
    EXPECT_EQ(HandleGetTarget(h), nullptr);
    // The slot is reused with a new generation; the old value stays dead.
    const GCHandle h2 = HandleNew(o, kHandleStrong);
    EXPECT_NE(h2, h);
    EXPECT_EQ(HandleGetTarget(h), nullptr);
    EXPECT_EQ(HandleGetTarget(h2), o);
    HandleFree(h); // stale: ignored
    EXPECT_EQ(HandleGetTarget(h2), o);
    HandleFree(h2);
    EXPECT_EQ(HandleGetTarget(0), nullptr);
    EXPECT_EQ(HandleGetTarget(0x3fffffffu), nullptr);
    EXPECT_EQ(HandleGetTarget(0xffffffffu), nullptr);
    EXPECT_EQ(HandleNew(o, static_cast<HandleKind>(3)), 0u);
}

TEST_F(HeapTest, AStaleHandleStaysRefusedThroughEveryReuseOfItsSlot)
{
    Object* gone = AllocateObject(ClassOf<Asset>());
    Object* live = AllocateObject(ClassOf<Asset>());
    const GCHandle stale = HandleNew(gone, kHandleStrong);
    HandleFree(stale);
    const uint32_t liveCount = HandleCountLive();
    // Freed slots are reused last in, first out: every cycle lands on the stale handle's slot until it is
    // used up. Past 256 cycles a wrapping generation would make the stale value valid again.
    for (int cycle = 0; cycle < 300; ++cycle)
    {
        const GCHandle handle = HandleNew(live, kHandleStrong);
        ASSERT_NE(handle, 0u);
        ASSERT_NE(handle, stale) << "cycle " << cycle;
        EXPECT_EQ(HandleGetTarget(stale), nullptr) << "cycle " << cycle;
        HandleFree(stale); // must not unpin the live object
        HandleSetTarget(stale, gone);
        ASSERT_EQ(HandleGetTarget(handle), live) << "cycle " << cycle;
        EXPECT_EQ(HandleCountLive(), liveCount + 1);
        HandleFree(handle);
    }
    EXPECT_EQ(HandleCountLive(), liveCount);
}

// A slot freed and taken again keeps serving: no lifetime budget runs out and
// the table does not grow while nothing stays alive.
TEST_F(HeapTest, ASlotReusedPastAnyGenerationBudgetStaysInServiceAndTheTableKeepsItsSize)
{
    Object* live = AllocateObject(ClassOf<Asset>());
    const GCHandle first = HandleNew(live, kHandleStrong);
    ASSERT_NE(first, 0u);
    HandleFree(first);
    const uint32_t slots = HandleCountSlots();
    GCHandle previous = first;
    // 300,000 cycles: past the 256 reuses a narrow generation gave a slot and past the
    // 262,144 handles after which the old table took another chunk.
    for (int cycle = 0; cycle < 300000; ++cycle)
    {
        const GCHandle handle = HandleNew(live, kHandleStrong);
        ASSERT_NE(handle, 0u) << "cycle " << cycle;
        ASSERT_EQ(handle & 0x3fffff, first & 0x3fffff) << "the same slot, cycle " << cycle;
        ASSERT_GT(handle, previous) << "never a value handed out before, cycle " << cycle;
        HandleFree(handle);
        previous = handle;
    }
    EXPECT_EQ(HandleGetTarget(first), nullptr);
    EXPECT_EQ(HandleCountSlots(), slots);
}

TEST_F(HeapTest, ANewHandleFailsOnlyWhileTheTableIsFullAndCallersSeeTheFailure)
{
    Object* o = AllocateObject(ClassOf<Asset>());
    const uint32_t limit = HandleSetLiveLimit(HandleCountLive());
    {
        ScopedLogCapture capture;
        EXPECT_EQ(HandleNew(o, kHandleStrong), 0u);
        EXPECT_EQ(HandleNew(o, kHandleWeak), 0u);
        // A reflection object is still handed out, just not cached while no handle is free.
        const Method* method = FindMethod(ClassOf<Car>(), "GetWheels", 0);
        MethodBase* info = MethodGetObject(method);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(MethodFromObject(info), method);
        ASSERT_GE(capture.Count(), 2u);
        const std::string first = capture.Texts().front();
        EXPECT_EQ(first.substr(0, first.find('\n')),
                  "Too many collector handles (limit " + std::to_string(HandleCountLive()) + ")");
    }
    HandleSetLiveLimit(limit);
    const Method* method = FindMethod(ClassOf<Car>(), "GetWheels", 0);
    MethodBase* cached = MethodGetObject(method);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(MethodGetObject(method), cached);
    const GCHandle h = HandleNew(o, kHandleStrong);
    EXPECT_NE(h, 0u);
    HandleFree(h);
}

// A console printer that reads a handle's target while it prints, as the scripting layer's does when it
// looks up classes for a stack trace (their holders make handles under the class registry's lock).
GCHandle s_PrinterHandle = 0;
size_t s_PrinterReads = 0;
int ReadHandleWhilePrinting(int, const char*, va_list)
{
    if (HandleGetTarget(s_PrinterHandle) != nullptr)
        ++s_PrinterReads;
    return 0;
}

TEST_F(HeapTest, TheHandleLimitIsReportedAfterTheTableIsLetGo)
{
    Object* o = AllocateObject(ClassOf<Asset>());
    s_PrinterHandle = HandleNew(o, kHandleStrong);
    ASSERT_NE(s_PrinterHandle, 0u);
    s_PrinterReads = 0;
    const uint32_t limit = HandleSetLiveLimit(HandleCountLive());
    const ConsolePrintCallback previous = GetConsolePrintCallback();
    SetConsolePrintCallback(&ReadHandleWhilePrinting);
    // Reported under the table's lock, the printer's read would wait for that lock forever.
    EXPECT_EQ(HandleNew(o, kHandleStrong), 0u);
    SetConsolePrintCallback(previous);
    HandleSetLiveLimit(limit);
    EXPECT_EQ(s_PrinterReads, 1u);
    HandleFree(s_PrinterHandle);
    s_PrinterHandle = 0;
}

[[gnu::noinline]] GCHandle MakeRetargetedWeak(GCHandle strongKeeper)
{
    Object* first = AllocateObject(ClassOf<Asset>());
    Object* second = AllocateObject(ClassOf<Asset>());
    HandleSetTarget(strongKeeper, second);
    const GCHandle weak = HandleNew(first, kHandleWeak);
    HandleSetTarget(weak, second);
    return weak;
}

TEST_F(HeapTest, RetargetedHandlesFollowTheirNewTarget)
{
    const GCHandle keeper = HandleNew(nullptr, kHandleStrong);
    EXPECT_EQ(HandleGetTarget(keeper), nullptr);
    const GCHandle weak = MakeRetargetedWeak(keeper);
    CollectFully();
    ASSERT_NE(HandleGetTarget(weak), nullptr);
    EXPECT_EQ(HandleGetTarget(weak), HandleGetTarget(keeper));
    HandleSetTarget(keeper, nullptr);
    CollectFully();
    // One object only: it may survive through a stale stack word, so only the
    // link to the keeper is checked, not the clearing.
    EXPECT_EQ(HandleGetTarget(keeper), nullptr);
    const uint32_t live = HandleCountLive();
    HandleFree(weak);
    HandleFree(keeper);
    EXPECT_EQ(HandleCountLive(), live - 2);
}

[[gnu::noinline]] void MakeFinalizable()
{
    for (int i = 0; i < kCount; ++i)
        AllocateObject(ClassOf<Tracked>());
}

TEST_F(HeapTest, FinalisersRunOnlyOnTheMainThreadAtTheDefinedPoint)
{
    RunPendingFinalizers();
    g_Finalized = 0;
    g_FinalizedOffMain = 0;
    MakeFinalizable();
    CollectFully();
    EXPECT_EQ(g_Finalized.load(), 0) << "a collection itself runs no finaliser";
    EXPECT_TRUE(HasPendingFinalizers());

    int ranElsewhere = -1;
    std::thread worker(
        [&]
        {
            ScopedThreadAttach attach;
            ranElsewhere = RunPendingFinalizers();
        });
    worker.join();
    EXPECT_EQ(ranElsewhere, 0);
    EXPECT_EQ(g_Finalized.load(), 0);

    const int ran = RunPendingFinalizers();
    EXPECT_GE(ran, kCount - kTolerance);
    EXPECT_EQ(g_Finalized.load(), ran);
    EXPECT_EQ(g_FinalizedOffMain.load(), 0);
}

TEST_F(HeapTest, ASecondThreadAttachesAllocatesAndDetaches)
{
    GCHandle result = 0;
    bool attachedBefore = true, attachedDuring = false, attachedTwice = false, attachedAfter = true;
    std::thread worker(
        [&]
        {
            attachedBefore = ThreadIsAttached();
            attachedDuring = ThreadAttach();
            attachedTwice = ThreadAttach();
            Car* car = New<Car>();
            car->name = StringNew("from worker");
            for (int i = 0; i < 1000; ++i)
                car->cargo = ArrayOf<Ref<Object>>::New(8);
            CollectGarbage();
            result = HandleNew(car, kHandleStrong);
            ThreadDetach();
            attachedAfter = ThreadIsAttached();
        });
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedDuring);
    EXPECT_TRUE(attachedTwice);
    EXPECT_FALSE(attachedAfter);
    CollectFully();
    Car* car = static_cast<Car*>(HandleGetTarget(result));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Utf8(car->name.ptr), "from worker");
    HandleFree(result);
    EXPECT_TRUE(ThreadIsAttached()) << "the main thread is always attached";
}

TEST_F(HeapTest, AttachedThreadsKeepTheirObjectsThroughConcurrentCollections)
{
    constexpr int kThreads = 4;
    constexpr int kLength = 2000;
    std::atomic<int> intact{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [t, &intact]
            {
                ScopedThreadAttach attach;
                // A chain reachable only from this thread's stack.
                Car* head = nullptr;
                for (int i = 0; i < kLength; ++i)
                {
                    Car* car = New<Car>();
                    car->speed = t * kLength + i;
                    car->towed = head;
                    car->cargo = ArrayOf<Ref<Object>>::New(4); // garbage-heavy: forces collections
                    head = car;
                }
                int expected = t * kLength + kLength - 1;
                bool ok = true;
                for (Car* c = head; c; c = c->towed.ptr)
                    ok &= (c->speed == expected--);
                if (ok && expected == t * kLength - 1)
                    ++intact;
            });
    }
    std::thread collector(
        [&done]
        {
            ScopedThreadAttach attach;
            // A pause between collections: back to back, the collector retakes the allocation lock the
            // moment it lets it go, and on an idle machine a worker waiting for it may never get in.
            while (!done.load())
            {
                CollectGarbage();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    for (std::thread& w : workers)
        w.join();
    done = true;
    collector.join();
    EXPECT_EQ(intact.load(), kThreads);
}

TEST_F(HeapTest, AllocationOnAThreadThatIsNotAttachedIsReported)
{
    ScopedLogCapture capture;
    std::thread worker([] { AllocateObject(ClassOf<Asset>()); });
    worker.join();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(
        capture.All().find("Vantor: a thread that is not attached allocates managed memory (class 'Asset')"),
        std::string::npos)
        << capture.All();
}

TEST_F(HeapTest, PointerFreeClassesAreAllocatedZeroed)
{
    for (int i = 0; i < 100; ++i)
    {
        Asset* a = static_cast<Asset*>(AllocateObject(ClassOf<Asset>()));
        EXPECT_EQ(a->tag, 0);
        EXPECT_EQ(a->monitor, 0u);
        a->tag = -1;
    }
    EXPECT_EQ(ClassOf<Asset>()->runtimeFlags & kClassHasReferences, 0u);
    EXPECT_NE(ClassOf<Car>()->runtimeFlags & kClassHasReferences, 0u);
}

// Lengths whose arrays span the per-thread size classes (32 to 352 bytes) and one past them (512 bytes).
constexpr int32_t kArrayLengths[] = {0, 1, 2, 3, 5, 8, 13, 21, 40, 60};
constexpr int kPerLength = 300;

// Leaves every word of each object non-zero before it is dropped.
[[gnu::noinline]] void MakeDirtyGarbage(Object* filler)
{
    for (int32_t length : kArrayLengths)
        for (int i = 0; i < kPerLength; ++i)
        {
            ArrayOf<Ref<Object>>* array = ArrayOf<Ref<Object>>::New(length);
            array->bounds = filler;
            for (int32_t e = 0; e < length; ++e)
                (*array)[e] = filler;
        }
    for (int i = 0; i < kPerLength; ++i)
    {
        Car* car = New<Car>();
        car->speed = -1;
        car->name = static_cast<ManagedString*>(filler);
        car->gear = Gear::Reverse;
        car->front.radius = 1.0f;
        car->cargo = static_cast<ArrayOf<Ref<Object>>*>(filler);
        car->towed = car;
        car->secret = -1;
    }
}

[[gnu::noinline]] int CountDirtyNewObjects()
{
    int dirty = 0;
    for (int32_t length : kArrayLengths)
        for (int i = 0; i < kPerLength; ++i)
        {
            ArrayOf<Ref<Object>>* array = ArrayOf<Ref<Object>>::New(length);
            bool clean = array->bounds == nullptr && array->Count() == length && array->monitor == 0;
            for (int32_t e = 0; e < length; ++e)
                clean &= (*array)[e].ptr == nullptr;
            dirty += !clean;
        }
    for (int i = 0; i < kPerLength; ++i)
    {
        Car* car = New<Car>();
        dirty += car->speed != 0 || car->name.ptr != nullptr || car->gear != Gear::Neutral ||
                 car->front.radius != 0.0f || car->front.label.ptr != nullptr || car->cargo.ptr != nullptr ||
                 car->towed.ptr != nullptr || car->secret != 0 || car->monitor != 0;
    }
    return dirty;
}

TEST_F(HeapTest, ObjectsWithReferencesComeZeroedWhenTheirMemoryIsReused)
{
    const GCHandle filler = HandleNew(New<Car>(), kHandleStrong);
    for (int round = 0; round < 3; ++round)
    {
        MakeDirtyGarbage(HandleGetTarget(filler));
        CollectFully();
        EXPECT_EQ(CountDirtyNewObjects(), 0) << "round " << round;
    }
    HandleFree(filler);
}

// Adds `count` cars numbered from `first` to the held array, making three dropped ones beside each: the
// blocks they come from are then mostly garbage at the next collection, and are swept for reuse.
[[gnu::noinline]] void AddCars(GCHandle held, int first, int count)
{
    auto* cars = static_cast<ArrayOf<Ref<Object>>*>(HandleGetTarget(held));
    for (int i = first; i < first + count; ++i)
        for (int copy = 0; copy < 4; ++copy)
        {
            Car* car = New<Car>();
            car->speed = i;
            (*cars)[i] = car;
        }
}

[[gnu::noinline]] bool CarsIntactAndDistinct(GCHandle held, int count)
{
    auto* cars = static_cast<ArrayOf<Ref<Object>>*>(HandleGetTarget(held));
    std::set<Object*> seen;
    for (int i = 0; i < count; ++i)
    {
        Car* car = static_cast<Car*>((*cars)[i].ptr);
        if (car == nullptr || car->speed != i || !seen.insert(car).second)
            return false;
    }
    return true;
}

// A thread's partly used free lists live through collections: an object still waiting on one must be
// neither reclaimed nor handed out a second time.
TEST_F(HeapTest, ObjectsWaitingOnAThreadsFreeListAreNeverHandedOutTwice)
{
    constexpr int kRounds = 12, kPerRound = 7; // not a multiple of any block's object count
    const GCHandle held = HandleNew(ArrayOf<Ref<Object>>::New(kRounds * kPerRound), kHandleStrong);
    for (int round = 0; round < kRounds; ++round)
    {
        AddCars(held, round * kPerRound, kPerRound);
        CollectFully();
    }
    EXPECT_TRUE(CarsIntactAndDistinct(held, kRounds * kPerRound));

    // The same on a worker that detaches and attaches again between rounds (its lists are given back and
    // made anew), with the main thread collecting while it is detached.
    std::mutex mutex;
    std::condition_variable turnChanged;
    int filled = 0, collected = 0;
    std::thread worker(
        [&]
        {
            for (int r = 0; r < kRounds; ++r)
            {
                ThreadAttach();
                AddCars(held, r * kPerRound, kPerRound);
                ThreadDetach();
                std::unique_lock<std::mutex> lock(mutex);
                filled = r + 1;
                turnChanged.notify_all();
                turnChanged.wait(lock, [&] { return collected == r + 1; });
            }
        });
    for (int r = 0; r < kRounds; ++r)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            turnChanged.wait(lock, [&] { return filled == r + 1; });
        }
        CollectFully();
        std::lock_guard<std::mutex> lock(mutex);
        collected = r + 1;
        turnChanged.notify_all();
    }
    worker.join();
    EXPECT_TRUE(CarsIntactAndDistinct(held, kRounds * kPerRound));
    HandleFree(held);
}

// The allocation path fetches the block after the one a refill took ahead of the next refill (clearing a
// block untouched since the last collection would miss the cache on every line). The guess pays only while
// the collector hands its fresh blocks out one after another in address order: a change in the collector
// that ends this leaves the fetches wasted.
TEST_F(HeapTest, FreshBlocksOfOneSizeComeInAddressOrder)
{
    constexpr int kObjects = 2000;     // 208 bytes each with the collector's extra byte: about 100 blocks
    constexpr uintptr_t kBlock = 4096; // the collector's heap block
    std::vector<uintptr_t> blocks;
    for (int i = 0; i < kObjects; ++i)
    {
        const uintptr_t block = reinterpret_cast<uintptr_t>(ArrayOf<Ref<Object>>::New(20)) & ~(kBlock - 1);
        if (blocks.empty() || blocks.back() != block)
            blocks.push_back(block);
    }
    ASSERT_GE(blocks.size(), size_t(90));
    size_t adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i)
        adjacent += blocks[i] == blocks[i - 1] + kBlock ? 1 : 0;
    // Blocks left partly used by the last collection are refilled first and lie anywhere.
    EXPECT_GE(adjacent * 4, blocks.size() * 3) << adjacent << " of " << blocks.size() - 1;
}

// One way of making an object, and what the object must be whichever path serves it.
struct AllocationCase
{
    const char* name;
    std::function<Object*()> make;
    size_t bytes;     // the object's own size
    int kind;         // the collector's kind of its block
    bool finalizer;   // its class has one
    int64_t length;   // an array's length, else -1
};

template <class E> AllocationCase ArrayCase(const char* name, int32_t length, int kind)
{
    return AllocationCase{name, [=] { return static_cast<Object*>(ArrayOf<E>::New(length)); },
                          sizeof(ManagedArray) + size_t(length) * sizeof(E), kind, false, length};
}

std::vector<AllocationCase> AllocationCases()
{
    const auto object = [](const char* name, Class* klass, int kind, bool finalizer) {
        return AllocationCase{name, [=] { return AllocateObject(klass); }, klass->instanceSize, kind, finalizer,
                              -1};
    };
    return {
        object("class with references", ClassOf<Car>(), GC_I_NORMAL, false),
        object("another size with references", ClassOf<Holder>(), GC_I_NORMAL, false),
        object("pointer-free class", ClassOf<Asset>(), GC_I_PTRFREE, false),
        object("pointer-free class with a finaliser", ClassOf<Tracked>(), GC_I_PTRFREE, true),
        object("class with references and a finaliser", ClassOf<TrackedHolder>(), GC_I_NORMAL, true),
        ArrayCase<Ref<Object>>("empty reference array", 0, GC_I_NORMAL),
        ArrayCase<Ref<Object>>("reference array", 4, GC_I_NORMAL),
        ArrayCase<Ref<Object>>("reference array of the largest listed size", 20, GC_I_NORMAL),
        ArrayCase<Ref<Object>>("reference array past the listed sizes", 60, GC_I_NORMAL),
        ArrayCase<Wheel>("array of values holding references", 4, GC_I_NORMAL),
        ArrayCase<int32_t>("array of plain values", 10, GC_I_PTRFREE),
    };
}

// Checks `count` objects of each case; answers the first fault found, or an empty text.
[[gnu::noinline]] std::string CheckAllocations(int count)
{
    for (const AllocationCase& c : AllocationCases())
        for (int i = 0; i < count; ++i)
        {
            Object* object = c.make();
            const std::string where = std::string(c.name) + ", object " + std::to_string(i) + ": ";
            size_t blockBytes = 0;
            const int kind = GC_get_kind_and_size(object, &blockBytes);
            if (GC_base(object) != object)
                return where + "not the start of a collector block";
            if (kind != c.kind)
                return where + "kind " + std::to_string(kind);
            if (blockBytes < c.bytes + (GC_get_all_interior_pointers() ? 1 : 0))
                return where + "block of " + std::to_string(blockBytes) + " bytes";
            if (object->klass == nullptr)
                return where + "no class word";
            const auto* bytes = reinterpret_cast<const unsigned char*>(object);
            const size_t lengthAt =
                size_t(reinterpret_cast<const unsigned char*>(&static_cast<ManagedArray*>(object)->length) - bytes);
            for (size_t b = sizeof(Class*); b < c.bytes; ++b)
            {
                const bool lengthByte = c.length >= 0 && b >= lengthAt && b < lengthAt + sizeof(uint64_t);
                if (!lengthByte && bytes[b] != 0)
                    return where + "byte " + std::to_string(b) + " not cleared";
            }
            if (c.length >= 0 && static_cast<ManagedArray*>(object)->length != uint64_t(c.length))
                return where + "wrong length";
            // Taking the finaliser off reports the one registered (the object is dropped right after).
            GC_finalization_proc registered = nullptr;
            void* data = nullptr;
            GC_register_finalizer_no_order(object, nullptr, nullptr, &registered, &data);
            if ((registered != nullptr) != c.finalizer)
                return where + (c.finalizer ? "no finaliser registered" : "a finaliser registered");
        }
    return "";
}

// Small scanned objects are served from the calling thread's lists before any other check, the rest by the
// collector: either way an object is the one the plain path makes. On the main thread, and on a worker that
// attaches afresh (its first objects of each size come from its first refill).
TEST_F(HeapTest, EveryAllocationPathGivesTheSameObject)
{
    EXPECT_EQ(CheckAllocations(300), "");
    CollectFully();
    EXPECT_EQ(CheckAllocations(300), "") << "after a collection";
    std::string onWorker = "not run";
    std::thread worker(
        [&]
        {
            ScopedThreadAttach attach;
            onWorker = CheckAllocations(300);
        });
    worker.join();
    EXPECT_EQ(onWorker, "") << "on an attached worker";
}

// The first array of an element class makes the array class on its way (run alone, as the test runner does,
// no array of this class exists before): the same array as every later one, its class the element class's.
TEST_F(HeapTest, TheFirstArrayOfAnElementClassMakesItsArrayClass)
{
    Class* element = ClassOf<TracerChild>();
    const bool first = element->arrayClass.load() == nullptr;
    for (int round = 0; round < 2; ++round)
    {
        ManagedArray* array = ArrayNew(element, 3);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->klass, element->arrayClass.load()) << round;
        EXPECT_EQ(array->klass, GetArrayClass(element)) << round;
        EXPECT_EQ(array->length, 3u) << round;
        size_t blockBytes = 0;
        EXPECT_EQ(GC_get_kind_and_size(array, &blockBytes), GC_I_NORMAL) << round;
        EXPECT_GE(blockBytes, sizeof(ManagedArray) + 3 * sizeof(Object*)) << round;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ArrayGetReference(array, i), nullptr) << round;
    }
    if (!first)
        std::printf("note: an array of the class was made before this test\n");
}

TEST_F(HeapTest, TheCollectorMarksOnOneThread)
{
    EXPECT_EQ(GC_get_parallel(), 0);
}

} // namespace
} // namespace vtest
