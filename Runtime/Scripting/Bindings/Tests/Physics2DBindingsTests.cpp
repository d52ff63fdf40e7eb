// The 2D physics callbacks reached by their registered names, over a real 2D world and the script
// runtime with the managed 2D classes of KavraEngine.dll.

#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/Bindings/Physics2DBindings.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

// The bindings tests' shared runtime: the engine image and the internal calls.
void StartBindingsTestRuntimeOnce()
{
    // Both the 2D and the 3D fixtures call this from SetUp, so the flag lets the start run once in
    // the process and later calls return at once. A failed ASSERT inside the lambda only returns
    // from it, which still counts as done: the start is not tried again.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The images and the internal call list are registered before
                       // ScriptingRuntimeInitialize runs at the end, and the metadata has to be in
                       // the folder before that folder is handed to the runtime.
                       kavraengine::RegisterKavraEngineImage();
                       RegisterCanvasBindingsTestImage();
                       InstallMainInternalCallList();
                       // Static, so the string behind the c_str() pointers lives as long as the
                       // process, whether or not the runtime keeps those pointers.
                       static const std::string folder = MakeProcessTemporaryFolder("kavra-bindings-tests");
                       ASSERT_FALSE(folder.empty());
                       ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(folder.c_str()));
                       ASSERT_TRUE(ScriptingRuntimeInitialize(folder.c_str(), folder.c_str(), 0, nullptr));
                   });
}

namespace physics2dbindingstest
{
// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer itself calls this function at start-up to read default options. Nothing in
    // the program refers to it, so the used attribute and the default visibility keep it in the
    // binary, and C linkage gives it the expected name although it stands inside a namespace.
    return "detect_stack_use_after_return=0";
}

namespace
{
// The managed signatures as the callbacks take them.
using RaycastFn = void (*)(Vector2f*, Vector2f*, float, int32_t, float, float, ScriptingRaycastHit2D*);
using RaycastAllFn = ScriptingArrayPtr (*)(Vector2f*, Vector2f*, float, int32_t, float, float);
using NonAllocFn = int32_t (*)(ScriptingRay*, ScriptingArrayPtr, float, int32_t);
using OverlapPointFn = ScriptingObjectPtr (*)(Vector2f*, int32_t, float, float);
using OverlapPointAllFn = ScriptingArrayPtr (*)(Vector2f*, int32_t, float, float);
using SetBoolFn = void (*)(ScriptingObjectPtr, int32_t);
using GetObjectFn = ScriptingObjectPtr (*)(ScriptingObjectPtr);
using SetVectorFn = void (*)(ScriptingObjectPtr, Vector2f*);

// Finds a callback by the text under which it is registered and casts the address to the signature
// the test names. The cast checks nothing, so Fn must match the real function; the list test at
// the end compares the same aliases with the binding table. An unknown name is reported before its
// null address is used.
template <class Fn> Fn Call(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    // A reinterpret_cast may not drop const, so const is removed by a cast of its own first.
    return reinterpret_cast<Fn>(const_cast<void*>(function));
}

void StartRuntimeOnce()
{
    StartBindingsTestRuntimeOnce();
}

// Gives each test a freshly started 2D engine and a freshly filled script manager record, while
// the script runtime underneath stays up from test to test.
class Physics2DBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRuntimeOnce();
        // Class registration is passed in as a function, so the engine start decides at which
        // point it runs.
        physics2dtest::StartPhysics2DEngine(&RegisterScriptingClasses);
        ScriptManagerRecord& record = UseEngineImageForScripts();
        // RaycastAll takes the element class of its result array from this field. With a null here
        // the call ends in an exception, which AnExceptionEndingAQueryFreesItsScratch uses on
        // purpose.
        record.commonClasses.raycastHit2D = vantor::ClassOf<kavraengine::RaycastHit2D>();
    }

    void TearDown() override
    {
        // The engine is stopped while the script manager record is still filled, the reverse of
        // the order in SetUp.
        physics2dtest::StopPhysics2DEngine();
        ClearScriptManagerRecord();
    }

    // The object starts with a Transform alone. A collider added to it therefore sits on the
    // ground body unless the test also adds a Rigidbody2D to the same object.
    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    // The downcast relies on T::kClassID naming T itself. EXPECT is used because the function
    // returns a value, where an ASSERT would not compile; the error text tells why a component was
    // refused.
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // A unit box on the ground body at the position (z is its depth).
    static BoxCollider2D& MakeBox(const char* name, const Vector3f& position)
    {
        return Add<BoxCollider2D>(MakeObject(name, position));
    }
    // Tests compare wrappers by address, which works because asking again for the same native
    // object gives the same wrapper.
    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperForObject(object); }

    // The stride must equal the size of the managed struct: three vectors of 8 bytes, two floats
    // and one 8-byte pointer make 24 + 8 + 8 = 40 bytes. The result is a reference into the array,
    // so tests can also fill elements through it.
    static ScriptingRaycastHit2D& HitAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<ScriptingRaycastHit2D*>(
            ScriptingArrayElementAddress(array, index, sizeof(ScriptingRaycastHit2D)));
    }
    // Floats are compared exactly, since the callback should copy the native values and not
    // compute them anew. The collider is the one field that changes form, from native pointer to
    // wrapper.
    static void ExpectSameHit(const ScriptingRaycastHit2D& managed, const RaycastHit2D& native)
    {
        EXPECT_EQ(managed.centroid, native.centroid);
        EXPECT_EQ(managed.point, native.point);
        EXPECT_EQ(managed.normal, native.normal);
        EXPECT_EQ(managed.distance, native.distance);
        EXPECT_EQ(managed.fraction, native.fraction);
        EXPECT_EQ(managed.collider, W(native.collider));
    }

    // Usable only while the 2D manager exists. QueriesWithoutTheWorldFindNothing removes it and so
    // checks the global pointer directly.
    Physics2DManager& Manager() { return *GetPhysics2DManager(); }
};

// Boxes along +x at 2, 4 and 6 standing at depths 0, 1 and 2; a fourth over the second at depth -1.
class Physics2DBindingsQueryTest : public Physics2DBindingsTest
{
protected:
    void SetUp() override
    {
        // The base part must run first, as the boxes below need the engine.
        Physics2DBindingsTest::SetUp();
        a = &MakeBox("A", Vector3f(2.0f, 0.0f, 0.0f));
        b = &MakeBox("B", Vector3f(4.0f, 0.0f, 1.0f));
        c = &MakeBox("C", Vector3f(6.0f, 0.0f, 2.0f));
        // A unit box at y = 0.3 covers -0.2 to 0.8, while B covers -0.5 to 0.5. The point (4, 0.1)
        // is therefore in both boxes and (4, -0.3) in B alone.
        d = &MakeBox("D", Vector3f(4.0f, 0.3f, -1.0f));
        // A alone is put on layer 8, so the mask 1 << 8 selects it and the complement of that mask
        // leaves it out.
        a->GetGameObject().SetLayer(8);
        // The arguments are Box2D's time step, velocity iterations and position iterations. A step
        // of zero time lets the world process the new fixtures without moving anything.
        GetPhysics2DWorld()->Step(0.0f, 8, 3);
    }

    BoxCollider2D* a = nullptr;
    BoxCollider2D* b = nullptr;
    BoxCollider2D* c = nullptr;
    BoxCollider2D* d = nullptr;
};

// Runs the callback and the manager's own query with the same arguments and compares the hits
// field by field. The native hits are also held against a hand-written list, so an error common to
// both paths would still show.
TEST_F(Physics2DBindingsQueryTest, RaycastAllConvertsEveryHitInOrderAndNeverGivesNull)
{
    auto raycastAll = Call<RaycastAllFn>("KavraEngine.Physics2D::INTERNAL_CALL_RaycastAll");
    struct Case
    {
        const char* what;
        Vector2f origin;
        Vector2f direction;
        float distance;
        int32_t layerMask;
        float minDepth;
        float maxDepth;
        std::vector<Collider2D*> expected;
    };
    const float inf = INFINITY;
    // Near faces stand at x = 1.5, 3.5 and 5.5, so a distance of 3 reaches A alone. The swapped
    // depths 1.5 and 0.5 still find B at depth 1, so the bounds are put in order first. Going up
    // from y = -5, the ray meets the bottom of B after 4.5 and that of D after 4.8, hence B before
    // D.
    const std::vector<Case> cases = {
        {"all, infinite", {0.0f, -0.2f}, {1.0f, 0.0f}, inf, -1, -inf, inf, {a, b, c}},
        {"short", {0.0f, -0.2f}, {1.0f, 0.0f}, 3.0f, -1, -inf, inf, {a}},
        {"layer 8 masked out", {0.0f, -0.2f}, {1.0f, 0.0f}, inf, ~(1 << 8), -inf, inf, {b, c}},
        {"depths swapped", {0.0f, -0.2f}, {1.0f, 0.0f}, inf, -1, 1.5f, 0.5f, {b}},
        {"across B and D", {4.0f, -5.0f}, {0.0f, 1.0f}, inf, -1, -inf, inf, {b, d}},
        {"away from all", {0.0f, -0.2f}, {-1.0f, 0.0f}, inf, -1, -inf, inf, {}},
        {"mask 0", {0.0f, -0.2f}, {1.0f, 0.0f}, inf, 0, -inf, inf, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        // The callback takes pointers to non-const vectors, and the row is const, so it gets
        // copies.
        Vector2f origin = row.origin;
        Vector2f direction = row.direction;
        ScriptingArrayPtr array =
            raycastAll(&origin, &direction, row.distance, row.layerMask, row.minDepth, row.maxDepth);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(array)->elementClass, vantor::ClassOf<kavraengine::RaycastHit2D>());
        DynamicArray<RaycastHit2D> native;
        Manager().RaycastAll(row.origin, row.direction, row.layerMask, native, row.distance, row.minDepth,
                             row.maxDepth);
        // Both lengths are asserted before the loop, which uses one index for the managed array,
        // the native hits and the expected list.
        ASSERT_EQ(ScriptingArrayGetLength(array), row.expected.size());
        ASSERT_EQ(native.size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i)
        {
            EXPECT_EQ(native[i].collider, row.expected[i]) << i;
            ExpectSameHit(HitAt(array, int(i)), native[i]);
        }
    }
}

TEST_F(Physics2DBindingsQueryTest, RaycastWritesTheNearestHitAndLeavesTheRecordWithoutOne)
{
    auto raycast = Call<RaycastFn>("KavraEngine.Physics2D::INTERNAL_CALL_Internal_Raycast");
    Vector2f origin(0.0f, -0.2f);
    Vector2f direction(1.0f, 0.0f);
    ScriptingRaycastHit2D hit{};
    raycast(&origin, &direction, INFINITY, -1, -INFINITY, INFINITY, &hit);
    // The ray starts at x = 0 and the left face of A stands at 2 - 0.5 = 1.5, which gives both the
    // hit point and the distance. The normal points back towards the origin.
    EXPECT_EQ(hit.collider, W(a));
    EXPECT_FLOAT_EQ(hit.point.x, 1.5f);
    EXPECT_FLOAT_EQ(hit.point.y, -0.2f);
    EXPECT_EQ(hit.normal, Vector2f(-1.0f, 0.0f));
    EXPECT_FLOAT_EQ(hit.distance, 1.5f);

    // Nothing hit: every field keeps what the caller had.
    const ScriptingRaycastHit2D before{{1, 2}, {3, 4}, {5, 6}, 7.0f, 8.0f, W(c)};
    // Each field gets a value of its own, so a write to any of them during a miss shows in the
    // byte comparison below.
    hit = before;
    Vector2f away(-1.0f, 0.0f);
    raycast(&origin, &away, INFINITY, -1, -INFINITY, INFINITY, &hit);
    EXPECT_EQ(std::memcmp(&hit, &before, sizeof(hit)), 0);
    // The direction would hit A, but mask 0 admits no layer. The record still holds the earlier
    // values here, so it is not filled again.
    raycast(&origin, &direction, INFINITY, 0, -INFINITY, INFINITY, &hit);
    EXPECT_EQ(std::memcmp(&hit, &before, sizeof(hit)), 0);
}

// Colliders come sorted by depth, lowest z first: D at -1 stands before B at 1. The single query
// must agree with the first element of the full one, or give null where that array is empty.
TEST_F(Physics2DBindingsQueryTest, OverlapPointGivesWrappersByDepth)
{
    auto overlapPoint = Call<OverlapPointFn>("KavraEngine.Physics2D::INTERNAL_CALL_OverlapPoint");
    auto overlapPointAll = Call<OverlapPointAllFn>("KavraEngine.Physics2D::INTERNAL_CALL_OverlapPointAll");
    struct Case
    {
        const char* what;
        Vector2f point;
        int32_t layerMask;
        float minDepth;
        float maxDepth;
        std::vector<Collider2D*> expected;
    };
    const float inf = INFINITY;
    // At (4, 0.1) the range 0 to 5 drops D, whose depth is -1, and keeps B. The point (3, 0) falls
    // in the gap between A, which ends at 2.5, and B, which begins at 3.5.
    const std::vector<Case> cases = {
        {"D over B", {4.0f, 0.1f}, -1, -inf, inf, {d, b}},
        {"B alone below D", {4.0f, -0.3f}, -1, -inf, inf, {b}},
        {"depth range keeps B", {4.0f, 0.1f}, -1, 0.0f, 5.0f, {b}},
        {"A on layer 8", {2.0f, 0.0f}, 1 << 8, -inf, inf, {a}},
        {"A masked out", {2.0f, 0.0f}, ~(1 << 8), -inf, inf, {}},
        {"between boxes", {3.0f, 0.0f}, -1, -inf, inf, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        Vector2f point = row.point;
        ScriptingArrayPtr array = overlapPointAll(&point, row.layerMask, row.minDepth, row.maxDepth);
        ASSERT_NE(array, nullptr);
        // The array is typed by the base collider class, while its elements keep the class of
        // their own component, as the last check of this test shows for a box.
        EXPECT_EQ(ScriptingObjectGetClass(array)->elementClass, vantor::ClassOf<kavraengine::Collider2D>());
        ASSERT_EQ(ScriptingArrayGetLength(array), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(ScriptingArrayGetElement(array, int(i)), W(row.expected[i])) << i;
        EXPECT_EQ(overlapPoint(&point, row.layerMask, row.minDepth, row.maxDepth),
                  row.expected.empty() ? nullptr : W(row.expected[0]));
    }
    // A wrapper of the exact managed class.
    Vector2f inB(4.0f, -0.3f);
    EXPECT_EQ(ScriptingObjectGetClass(overlapPoint(&inB, -1, -inf, inf)),
              vantor::ClassOf<kavraengine::BoxCollider2D>());
}

TEST_F(Physics2DBindingsQueryTest, RayIntersectionNonAllocFillsAtMostTheArrayLength)
{
    auto nonAlloc = Call<NonAllocFn>("KavraEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc");
    // Down the depths through D (-1) and B (1) at (4, 0.1), slanting just enough to cross the planes as a
    // cast in 2D.
    ScriptingRay ray{Vector3f(3.9f, 0.1f, -5.0f), Vector3f(0.01f, 0.0f, 1.0f)};
    DynamicArray<RaycastHit2D> native;
    // From z = -5 the ray reaches depth -1 at x = 3.94 and depth 1 at x = 3.96, both inside the
    // boxes' 3.5 to 4.5. It crosses the planes of A and C near x = 3.95 and 3.97, far outside
    // those boxes.
    ASSERT_EQ(Manager().GetRayIntersection(ray.origin, ray.direction, -1, native, INFINITY), 2);
    ASSERT_EQ(native[0].collider, d);
    ASSERT_EQ(native[1].collider, b);

    // C is a box the ray does not meet, so a slot that was never written cannot pass for a real
    // hit.
    const ScriptingRaycastHit2D untouched{{9, 9}, {9, 9}, {9, 9}, 9.0f, 9.0f, W(c)};
    for (int length : {0, 1, 2, 4})
    {
        SCOPED_TRACE(length);
        ScriptingArrayPtr results = ScriptingArrayNew(vantor::ClassOf<kavraengine::RaycastHit2D>(),
                                                      sizeof(ScriptingRaycastHit2D), length);
        for (int i = 0; i < length; ++i)
            HitAt(results, i) = untouched;
        // With two hits on the ray, lengths 0, 1, 2 and 4 give 0, 1, 2 and 2: the array is too
        // short, exactly filled, then longer than needed. Slots past the returned count must keep
        // their old bytes.
        const int expected = std::min(length, 2);
        EXPECT_EQ(nonAlloc(&ray, results, INFINITY, -1), expected);
        for (int i = 0; i < expected; ++i)
            ExpectSameHit(HitAt(results, i), native[size_t(i)]);
        for (int i = expected; i < length; ++i)
            EXPECT_EQ(std::memcmp(&HitAt(results, i), &untouched, sizeof(untouched)), 0) << i;
    }
    // No array at all: nothing to fill.
    EXPECT_EQ(nonAlloc(&ray, nullptr, INFINITY, -1), 0);
    // A ray parallel to the planes meets nothing.
    ScriptingArrayPtr results = ScriptingArrayNew(vantor::ClassOf<kavraengine::RaycastHit2D>(), 40, 3);
    // This ray lies at depth 1, the depth of B, and seen in 2D it would run through that box. Its
    // direction has no z part, so it crosses no depth plane and finds nothing.
    ScriptingRay flat{Vector3f(0.0f, -0.2f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)};
    EXPECT_EQ(nonAlloc(&flat, results, INFINITY, -1), 0);
}

// The callback does not return normally here, yet the temporary array holding its gathered hits
// must still be freed. Block counts of the scratch label before and after the exception show
// whether it was.
TEST_F(Physics2DBindingsQueryTest, AnExceptionEndingAQueryFreesItsScratch)
{
    auto raycastAll = Call<RaycastAllFn>("KavraEngine.Physics2D::INTERNAL_CALL_RaycastAll");
    auto overlapPointAll = Call<OverlapPointAllFn>("KavraEngine.Physics2D::INTERNAL_CALL_OverlapPointAll");
    Vector2f origin(0.0f, -0.2f);
    Vector2f direction(1.0f, 0.0f);
    Vector2f point(4.0f, 0.1f);
    // Warm the manager's own working arrays, which stay.
    raycastAll(&origin, &direction, INFINITY, -1, -INFINITY, INFINITY);
    overlapPointAll(&point, -1, -INFINITY, INFINITY);

    // Taken after the two warm-up calls, so blocks that the manager keeps are already part of the
    // baseline.
    const int64_t scratchBlocks = GetMemoryManager().GetAllocationCount(kMemTempAlloc);
    {
        // The count sees blocks of the scratch label while they live.
        DynamicArray<RaycastHit2D> probe(kMemTempAlloc);
        // The push makes the probe allocate its block. The probe ends with this scope, which
        // brings the count back to the baseline before the real check.
        probe.push_back(RaycastHit2D{});
        EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTempAlloc), scratchBlocks + 1);
    }
    // The hit's managed class is gone: the hits are gathered, then the array cannot be made.
    GetScriptManagerRecord().commonClasses.raycastHit2D = nullptr;
    ScopedLogCapture log;
    const scriptingtest::Raised raised =
        scriptingtest::Catch([&] { raycastAll(&origin, &direction, INFINITY, -1, -INFINITY, INFINITY); });
    EXPECT_EQ(raised.className, "KavraException");
    EXPECT_EQ(raised.message, "Internal error.");
    ASSERT_EQ(log.Count(), 1u);
    // The 3 in the message is the number of boxes on the ray, A, B and C, so the query had
    // finished when the array creation failed.
    EXPECT_NE(log.All().find("Cannot create a managed array of 3 elements of class '(null)'"),
              std::string::npos)
        << log.All();
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTempAlloc), scratchBlocks);
    GetScriptManagerRecord().commonClasses.raycastHit2D = vantor::ClassOf<kavraengine::RaycastHit2D>();

    // Still sound afterwards.
    ScriptingArrayPtr array = overlapPointAll(&point, -1, -INFINITY, INFINITY);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(array), 2u);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemTempAlloc), scratchBlocks);
}

TEST_F(Physics2DBindingsTest, InstanceSettersReachTheComponents)
{
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody2D& body = Add<Rigidbody2D>(car);
    BoxCollider2D& box = Add<BoxCollider2D>(car);
    BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f));

    auto setKinematic = Call<SetBoolFn>("KavraEngine.Rigidbody2D::set_isKinematic");
    auto setTrigger = Call<SetBoolFn>("KavraEngine.Collider2D::set_isTrigger");
    auto attached = Call<GetObjectFn>("KavraEngine.Collider2D::get_attachedRigidbody");
    auto setCenter = Call<SetVectorFn>("KavraEngine.BoxCollider2D::INTERNAL_set_center");
    auto setSize = Call<SetVectorFn>("KavraEngine.BoxCollider2D::INTERNAL_set_size");

    // Any nonzero integer is true.
    for (int32_t value : {1, 0, 2, 0, -1})
    {
        // The zeros between the other values mean that 2 and -1 each have to switch the flag on
        // from off; a comparison with 1 would fail for them.
        setKinematic(W(&body), value);
        EXPECT_EQ(body.GetIsKinematic(), value != 0) << value;
        setTrigger(W(&box), value);
        EXPECT_EQ(box.GetIsTrigger(), value != 0) << value;
        // The fixtures are fetched again on each pass and checked for emptiness before the first
        // is read, so the test does not depend on a trigger change keeping the same fixture.
        ASSERT_FALSE(box.GetFixtures().empty());
        EXPECT_EQ(box.GetFixtures()[0]->IsSensor(), value != 0) << value;
    }

    EXPECT_EQ(attached(W(&box)), W(&body));
    EXPECT_EQ(attached(W(&ground)), nullptr); // on the ground body

    Vector2f center(0.5f, -0.25f);
    setCenter(W(&box), &center);
    EXPECT_EQ(box.GetCenter(), center);
    // The width of 2 is kept, while the height of 0 is raised to BoxCollider2D::kMinSize.
    Vector2f size(2.0f, 0.0f);
    setSize(W(&box), &size);
    EXPECT_EQ(box.GetSize(), Vector2f(2.0f, BoxCollider2D::kMinSize));
}

TEST_F(Physics2DBindingsTest, InstanceCallsOnAGoneOrWrongInstanceRaiseNullReference)
{
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody2D& body = Add<Rigidbody2D>(car);
    BoxCollider2D& box = Add<BoxCollider2D>(car);
    // The wrappers are taken while the components live, because the second half of the test needs
    // them after the game object is destroyed.
    ScriptingObjectPtr bodyWrapper = W(&body);
    ScriptingObjectPtr boxWrapper = W(&box);
    ScriptingObjectPtr transformWrapper = W(car.GetTransformPtr());

    Vector2f value(1.0f, 1.0f);
    struct Case
    {
        const char* name;
        // The callbacks differ in signature; wrapping each in a function of the receiver alone
        // lets one loop drive them all.
        std::function<void(ScriptingObjectPtr)> call;
        ScriptingObjectPtr wrongClass;
    };
    const std::vector<Case> cases = {
        {"KavraEngine.Rigidbody2D::set_isKinematic",
         [](ScriptingObjectPtr self)
         { Call<SetBoolFn>("KavraEngine.Rigidbody2D::set_isKinematic")(self, 1); },
         boxWrapper},
        {"KavraEngine.Collider2D::set_isTrigger",
         [](ScriptingObjectPtr self) { Call<SetBoolFn>("KavraEngine.Collider2D::set_isTrigger")(self, 1); },
         bodyWrapper},
        {"KavraEngine.Collider2D::get_attachedRigidbody",
         [](ScriptingObjectPtr self)
         { Call<GetObjectFn>("KavraEngine.Collider2D::get_attachedRigidbody")(self); },
         transformWrapper},
        {"KavraEngine.BoxCollider2D::INTERNAL_set_center",
         [&value](ScriptingObjectPtr self)
         { Call<SetVectorFn>("KavraEngine.BoxCollider2D::INTERNAL_set_center")(self, &value); },
         bodyWrapper},
        {"KavraEngine.BoxCollider2D::INTERNAL_set_size",
         [&value](ScriptingObjectPtr self)
         { Call<SetVectorFn>("KavraEngine.BoxCollider2D::INTERNAL_set_size")(self, &value); },
         bodyWrapper},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(nullptr); }).className, "NullReferenceException");
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(row.wrongClass); }).className,
                  "NullReferenceException");
    }

    // The game object destroyed: the wrappers outlive their native objects.
    DestroyGameObjectHierarchy(car);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // One row addresses the rigid body; the others are collider calls and take the box's
        // wrapper. With the right class given, the exception can only come from the missing native
        // object.
        ScriptingObjectPtr self =
            std::string(row.name).find("Rigidbody2D::") != std::string::npos ? bodyWrapper : boxWrapper;
        // Destroying the native object clears the pointer its wrapper holds, and this is what the
        // callbacks can detect.
        EXPECT_EQ(ScriptingObjectGetCachedPtr(self), nullptr);
        const scriptingtest::Raised raised = scriptingtest::Catch([&] { row.call(self); });
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
}

TEST_F(Physics2DBindingsTest, QueriesWithoutTheWorldFindNothing)
{
    // Takes the manager away while the runtime stays up. Array queries must then give arrays of
    // length zero and the single query null, without touching the missing manager.
    CleanupPhysics2D();
    ASSERT_EQ(GetPhysics2DManager(), nullptr);
    Vector2f origin(0.0f, 0.0f);
    Vector2f direction(1.0f, 0.0f);
    ScriptingArrayPtr hits = Call<RaycastAllFn>("KavraEngine.Physics2D::INTERNAL_CALL_RaycastAll")(
        &origin, &direction, INFINITY, -1, -INFINITY, INFINITY);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(hits), 0u);
    ScriptingArrayPtr colliders = Call<OverlapPointAllFn>(
        "KavraEngine.Physics2D::INTERNAL_CALL_OverlapPointAll")(&origin, -1, -INFINITY, INFINITY);
    ASSERT_NE(colliders, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(colliders), 0u);
    EXPECT_EQ(Call<OverlapPointFn>("KavraEngine.Physics2D::INTERNAL_CALL_OverlapPoint")(&origin, -1,
                                                                                        -INFINITY, INFINITY),
              nullptr);
    // Brought back so that TearDown stops the engine in the state SetUp left it in.
    InitializePhysics2D();
}

TEST(Physics2DBindingList, EveryCallbackTakesTheManagedSignature)
{
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    // Rows stand in table order and the two vectors are compared whole, so a missing, additional,
    // moved or differently typed callback fails. AbiOf turns each alias used by the tests above
    // into the signature text that the table stores.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"KavraEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", vantor::AbiOf<RaycastFn>()},
        {"KavraEngine.Physics2D::INTERNAL_CALL_RaycastAll", vantor::AbiOf<RaycastAllFn>()},
        {"KavraEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc", vantor::AbiOf<NonAllocFn>()},
        {"KavraEngine.Physics2D::INTERNAL_CALL_OverlapPoint", vantor::AbiOf<OverlapPointFn>()},
        {"KavraEngine.Physics2D::INTERNAL_CALL_OverlapPointAll", vantor::AbiOf<OverlapPointAllFn>()},
        {"KavraEngine.Rigidbody2D::set_isKinematic", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Collider2D::set_isTrigger", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Collider2D::get_attachedRigidbody", vantor::AbiOf<GetObjectFn>()},
        {"KavraEngine.BoxCollider2D::INTERNAL_set_center", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.BoxCollider2D::INTERNAL_set_size", vantor::AbiOf<SetVectorFn>()},
    };
    std::vector<std::pair<std::string, std::string>> found;
    for (size_t i = 0; i < count; ++i)
        if (std::string(rows[i].group) == "Physics2D")
            found.emplace_back(rows[i].name, rows[i].abi);
    EXPECT_EQ(found, expected);
}
} // namespace
} // namespace physics2dbindingstest
