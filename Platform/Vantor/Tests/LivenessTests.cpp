/*
 * Tests the walk that reports live objects of a chosen class. A test builds an object graph, opens
 * a state with LivenessBegin, walks from a root or from static fields, and closes it with
 * LivenessEnd; the results are checked after that, when the last batch has been delivered. Collect
 * gathers the batches into a Report, and the two world callbacks count their calls in globals.
 * Holder::s_Root is shared by the tests that walk statics.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorLiveness.h"

#include <algorithm>
#include <set>
#include <vector>

namespace vtest
{
namespace
{
class LivenessTest : public VantorTest
{
};

// objects holds what was found in order of arrival; batches holds the size of each callback, so
// the batching can be checked apart from the contents.
struct Report
{
    std::vector<Object*> objects;
    std::vector<int> batches;
};

// The pointers are copied out at once, so the report does not depend on the batch buffer after the
// callback returns.
void Collect(Object** objects, int count, void* userData)
{
    Report* r = static_cast<Report*>(userData);
    r->objects.insert(r->objects.end(), objects, objects + count);
    r->batches.push_back(count);
}

int g_Stops = 0;
int g_Starts = 0;
void StopWorld()
{
    ++g_Stops;
}
void StartWorld()
{
    ++g_Starts;
}

Asset* MakeAsset(int32_t tag)
{
    Asset* a = New<Asset>();
    a->tag = tag;
    return a;
}

// The cast is unchecked, so this is for walks filtered by Asset. A set also hides duplicates,
// which is why the tree test checks the object count as well.
std::set<int32_t> Tags(const std::vector<Object*>& objects)
{
    std::set<int32_t> tags;
    for (Object* o : objects)
        tags.insert(static_cast<Asset*>(o)->tag);
    return tags;
}

TEST_F(LivenessTest, FindsExactlyTheObjectsReachableFromARoot)
{
    // root -> first (asset 1)
    //      -> assets[] {asset 2, asset 2 again, null, asset 3}
    //      -> wheels[] {label: string}, a value type holding a reference
    //      -> car -> towed car -> cargo {asset 4}
    // asset 5 exists but nothing reaches it.
    Holder* root = New<Holder>();
    root->first = MakeAsset(1);
    root->assets = ArrayOf<Ref<Asset>>::New(4);
    Asset* two = MakeAsset(2);
    (*root->assets)[0] = two;
    (*root->assets)[1] = two;
    (*root->assets)[3] = MakeAsset(3);
    root->wheels = ArrayOf<Wheel>::New(1);
    (*root->wheels)[0].label = StringNew("wheel");
    Asset* unreachable = MakeAsset(5);
    Car* towed = New<Car>();
    towed->cargo = ArrayOf<Ref<Object>>::New(1);
    (*towed->cargo)[0] = MakeAsset(4);
    Car* car = New<Car>();
    car->towed = towed;
    Holder* second = New<Holder>();
    second->first = car;
    (*root->assets)[2] = nullptr;
    root->routine = second;

    Report report;
    g_Stops = g_Starts = 0;
    // With batches of at most 2, the four assets have to arrive as two full ones. The world is
    // stopped before this call returns.
    LivenessState* state = LivenessBegin(ClassOf<Asset>(), 2, &Collect, &report, &StopWorld, &StartWorld);
    EXPECT_EQ(g_Stops, 1);
    LivenessFromRoot(state, root);
    LivenessEnd(state);
    EXPECT_EQ(g_Starts, 1);
    EXPECT_EQ(Tags(report.objects), (std::set<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(report.objects.size(), 4u) << "each object once";
    EXPECT_EQ(report.batches, (std::vector<int>{2, 2}));
    EXPECT_EQ(std::count(report.objects.begin(), report.objects.end(), unreachable), 0);
}

TEST_F(LivenessTest, WalksStaticFieldsAndCoroutineFrames)
{
    Holder* root = New<Holder>();
    root->first = MakeAsset(7);
    Holder::s_Root = root;
    // A coroutine whose frame is the only holder of a Car that holds an asset.
    Car* car = New<Car>();
    car->cargo = ArrayOf<Ref<Object>>::New(1);
    (*car->cargo)[0] = MakeAsset(8);
    ManagedCoroutine routine = Car_Count(car, 2, nullptr);
    // One step starts the coroutine and leaves it suspended, with its frame holding the Car.
    ASSERT_TRUE(CoroutineMoveNext(routine.enumerator));
    root->routine = routine.enumerator;

    Report report;
    // Null is accepted for both world callbacks when the caller has nothing to stop.
    LivenessState* state = LivenessBegin(ClassOf<Asset>(), 100, &Collect, &report, nullptr, nullptr);
    LivenessFromStatics(state);
    LivenessEnd(state);
    EXPECT_EQ(Tags(report.objects), (std::set<int32_t>{7, 8}));
    // Cleared so that later walks from statics in this process do not find this graph.
    Holder::s_Root = nullptr;
}

// Its own suite, so its own process: the release empties every class-wide reference of the process.
class StaticReleaseTest : public VantorTest
{
};

TEST_F(StaticReleaseTest, TheProgramsEndReleasesWhatOnlyClassWideFieldsHeld)
{
    Holder* root = New<Holder>();
    root->first = MakeAsset(9);
    Holder::s_Root = root;
    Tracer::s_Noted = 5;
    ReleaseStaticReferences();
    // The static itself is nulled, so the asset behind it is no longer found by the walk below.
    EXPECT_EQ(Holder::s_Root.Get(), nullptr);
    EXPECT_EQ(Tracer::s_Noted, 5); // numbers stay
    Report report;
    LivenessState* state = LivenessBegin(ClassOf<Asset>(), 100, &Collect, &report, nullptr, nullptr);
    LivenessFromStatics(state);
    LivenessEnd(state);
    EXPECT_TRUE(report.objects.empty());
}

TEST_F(LivenessTest, FilterIncludesDerivedClasses)
{
    Holder* root = New<Holder>();
    // Neither object is a plain Vehicle; both have to pass the filter through their base classes.
    root->first = New<SportsCar>();
    root->routine = New<Car>();
    Report report;
    LivenessState* state = LivenessBegin(ClassOf<Vehicle>(), 10, &Collect, &report, nullptr, nullptr);
    LivenessFromRoot(state, root);
    LivenessFromRoot(state, root); // a second walk reports nothing twice
    LivenessEnd(state);
    EXPECT_EQ(report.objects.size(), 2u);
}

} // namespace
} // namespace vtest
