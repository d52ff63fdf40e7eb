// Our physics kit's queries, reports and cooking beside raw Bullet in the same program:
// - 10,000 closest rays through 1,000 static boxes over a 50k-triangle mesh: the kit's
//   RaycastClosestShape beside btCollisionWorld::rayTest with a ClosestRayResultCallback on the same shapes
//   (the mesh as a plain btBvhTriangleMeshShape). Goal: the kit within 1.2x of raw Bullet.
// - The contact-report diff over 1,000 touching pairs of actor group 2 with no receivers: a collision-only
//   step (Simulate(0)) with the group's touch reports on, beside the same step with them off; the
//   difference per pair is the diff's cost. Allocations of `new` per step are counted (goal: none after
//   warm-up; Bullet's own arrays are its allocator's).
// - Cooking a 100k-triangle mesh and creating it, beside building a btBvhTriangleMeshShape over the same
//   arrays directly.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// kit / raw from the medians.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
using namespace PhysicsKit;

// Drops all messages, so that printing does not add to the measured times.
class QuietStream : public UserOutputStream
{
public:
    void ReportError(ErrorCode, const char*, const char*, int) override {}
    AssertResponse ReportAssertViolation(const char*, const char*, int) override
    {
        return AssertResponse::kContinue;
    }
    void Print(const char*) override {}
};

using MemoryStream = ByteStream;

QuietStream s_Quiet;

// One SDK for the whole program, made on first use and never released. Cooking is initialised
// along with it, so code that cooks a mesh has to call this first, as QueryScenes and
// BM_KitCookAndCreate do.
Sdk& TheSdk()
{
    static Sdk* sdk = [] {
        Sdk* made = CreateSdk(kSdkVersion, nullptr, &s_Quiet);
        InitCooking(nullptr, &s_Quiet);
        return made;
    }();
    return *sdk;
}

// A bumpy grid of n x n cells of 1 m from (-n/2, 0, -n/2): 2 n^2 triangles.
struct Grid
{
    explicit Grid(int n)
    {
        // The fixed seed gives the same bumps in each run, so timings from different runs are over
        // the same surface.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
        // Both loops include n, giving (n + 1) x (n + 1) points; point (i, j) has index i * (n +
        // 1) + j. For n = 158 that is 25,281 points with x and z from -79 to 79.
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                points.insert(points.end(), {float(i - n / 2), bump(random), float(j - n / 2)});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                // b is the same column in the next row. For n = 158, i = 1, j = 2: a = 161 and b =
                // 320, giving the triangles (161, 162, 320) and (320, 162, 321), both facing up.
                const uint32_t a = uint32_t(i * (n + 1) + j), b = a + uint32_t(n) + 1;
                indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
    }
    // The descriptor points into this grid's vectors, so the grid must outlive it and stay
    // unchanged while it is in use.
    TriangleMeshDesc Desc() const
    {
        TriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size() / 3);
        desc.numTriangles = uint32_t(indices.size() / 3);
        desc.points = points.data();
        desc.triangles = indices.data();
        return desc;
    }
    std::vector<float> points;
    std::vector<uint32_t> indices;
};

// 158 x 158 cells: 49,928 triangles.
constexpr int kQueryGrid = 158;
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;

// One set of shapes held twice, in a kit scene and in a raw collision world, with one list of rays
// for both, so the two ray benchmarks answer the same questions.
struct QueryScenes
{
    QueryScenes() : grid(kQueryGrid)
    {
        Sdk& sdk = TheSdk();
        MemoryStream cooked;
        CookTriangleMesh(grid.Desc(), cooked);
        mesh = sdk.CreateTriangleMesh(cooked);
        SceneDesc desc;
        scene = sdk.CreateScene(desc);
        TriangleMeshShapeDesc floor;
        floor.meshData = mesh;
        ActorDesc ground;
        ground.shapes.push_back(&floor);
        scene->CreateActor(ground);

        // Raw Bullet over the mesh's own (welded, 16-bit) arrays.
        btIndexedMesh part;
        // Bullet keeps these pointers and does not copy the arrays, so the kit's mesh has to stay
        // alive as long as rawMesh is in use.
        part.m_numTriangles = int(mesh->GetNbTriangles());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->GetIndices());
        // Three 16-bit indices make 6 bytes; a vertex of three floats makes the 12 below.
        part.m_triangleIndexStride = 6;
        part.m_numVertices = int(mesh->GetNbVertices());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->GetPoints());
        part.m_vertexStride = 12;
        part.m_indexType = PHY_SHORT;
        // The index type is passed again because addIndexedMesh stores its own argument, which
        // defaults to 32-bit integers, over the one in part.
        arrays.addIndexedMesh(part, PHY_SHORT);
        rawMesh = std::make_unique<btBvhTriangleMeshShape>(&arrays, true, true);
        Add(rawMesh.get(), btTransform::getIdentity());

        std::mt19937 random(92);
        // Box centres stay within 75 m of the middle, inside the mesh's 79 m. The highest possible
        // box top is 30 + 1.5 = 31.5 m, below the 35 m at which the rays start, so no ray begins
        // inside a box.
        std::uniform_real_distribution<float> place(-75.0f, 75.0f), size(0.3f, 1.5f), height(1.0f, 30.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            BoxShapeDesc box;
            // Braces fix the order of the random draws from left to right, so the sizes do not
            // depend on the compiler's argument order.
            box.dimensions = Vec3{size(random), size(random), size(random)};
            ActorDesc actor;
            actor.globalPose.t = Vec3{place(random), height(random), place(random)};
            actor.shapes.push_back(&box);
            scene->CreateActor(actor);
            // The raw box is made from the same half extents and pose as the kit's, so the two
            // worlds hold matching shapes.
            boxes.push_back(std::make_unique<btBoxShape>(ToBullet(box.dimensions)));
            Add(boxes.back().get(), ToBullet(actor.globalPose));
        }
        // Both worlds are brought up to date here, once, so that this work stays out of the timed
        // ray loops.
        scene->Simulate(0.0f);
        world.updateAabbs();
        for (int r = 0; r < kRays; ++r)
        {
            const btVector3 from(place(random), 35.0f, place(random));
            // Sideways parts reach 0.75 for each metre down, so rays lean by varying amounts and
            // some that start near the rim can pass outside the mesh.
            btVector3 direction(place(random) * 0.01f, -1.0f, place(random) * 0.01f);
            direction.normalize();
            rays.push_back(Ray{FromBullet(from), FromBullet(direction)});
        }
    }
    ~QueryScenes()
    {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    // Adds a bare collision object, since ray tests need no rigid body. The world does not own it;
    // the destructor deletes it. The shape stays with the caller and must outlive the object.
    void Add(btCollisionShape* shape, const btTransform& transform)
    {
        auto* object = new btCollisionObject();
        object->setCollisionShape(shape);
        object->setWorldTransform(transform);
        world.addCollisionObject(object);
    }

    // Order matters for the members below: the world takes the addresses of the three Bullet
    // objects before it, and rawMesh refers to arrays, so it is declared later and destroyed
    // earlier.
    Grid grid;
    TriangleMesh* mesh = nullptr;
    Scene* scene = nullptr;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btTriangleIndexVertexArray arrays;
    std::unique_ptr<btBvhTriangleMeshShape> rawMesh;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<Ray> rays;
};

// Built on first use and shared by both ray benchmarks. They call it before their timing loops, so
// the construction is not measured.
QueryScenes& Queries()
{
    static QueryScenes* scenes = new QueryScenes();
    return *scenes;
}

// Long enough to get below the mesh: the most slanted direction has length about 1.46 before
// normalising, so 80 m along it still drops about 55 m, and 35.4 m is enough.
constexpr float kRayLength = 80.0f;

void BM_KitClosestRays(benchmark::State& state)
{
    QueryScenes& scenes = Queries();
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : scenes.rays)
        {
            RaycastHit hit;
            hits += scenes.scene->RaycastClosestShape(ray, kAllShapes, hit, 0xffffffff, kRayLength) != nullptr;
        }
    benchmark::DoNotOptimize(hits);
    // Hits per pass over all the rays. The raw side reports the same counter, so a clear
    // difference between the two would mean that they are not doing the same work.
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_KitClosestRays)->Unit(benchmark::kMillisecond);

void BM_RawBulletClosestRays(benchmark::State& state)
{
    QueryScenes& scenes = Queries();
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : scenes.rays)
        {
            // Bullet takes an end point where the kit takes a direction and a length, so the
            // conversion is part of the raw side's time.
            const btVector3 from = ToBullet(ray.orig), to = from + ToBullet(ray.dir) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            scenes.world.rayTest(from, to, closest);
            hits += closest.hasHit();
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RawBulletClosestRays)->Unit(benchmark::kMillisecond);

// 1,000 boxes of actor group 2 resting on a plane of group 1; touch reports for (1, 2) on or off.
struct ReportScene
{
    // The boxes are 0.8 m wide and stand 1 m apart, so they do not touch each other and each makes
    // one pair, with the plane.
    explicit ReportScene(bool reports)
    {
        SceneDesc desc;
        desc.gravity = Vec3{0, -9.81f, 0};
        scene = TheSdk().CreateScene(desc);
        PlaneShapeDesc plane;
        ActorDesc ground;
        ground.group = 1;
        ground.shapes.push_back(&plane);
        scene->CreateActor(ground);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.4f, 0.4f, 0.4f};
        BodyDesc body;
        body.mass = 1.0f;
        for (int i = 0; i < 1000; ++i)
        {
            ActorDesc actor;
            // A centre at 0.39 with a half height of 0.4 puts the box's underside at -0.01, so
            // contact exists from the first step.
            actor.globalPose.t = Vec3{float(i % 40) * 1.0f, 0.39f, float(i / 40) * 1.0f};
            actor.body = &body;
            actor.group = 2;
            actor.shapes.push_back(&box);
            scene->CreateActor(actor);
        }
        // Both variants make this call; zero flags leave the pair without touch reports, so the
        // scenes differ in nothing else.
        scene->SetActorGroupPairFlags(1, 2, reports ? uint32_t(kNotifyOnTouch) : 0u);
        // Warm-up: contacts found, pair states made.
        for (int i = 0; i < 4; ++i)
        {
            scene->Simulate(0.0f);
            scene->FetchResults();
        }
    }
    Scene* scene;
};

void RunReports(benchmark::State& state, bool reports)
{
    // Both scenes are built on the first call, whichever variant runs first, so each is measured
    // with the other present in memory.
    static ReportScene* on = new ReportScene(true);
    static ReportScene* off = new ReportScene(false);
    Scene* scene = (reports ? on : off)->scene;
    MemoryManager& memory = GetMemoryManager();
    // Wraps the allocator currently behind the label. It is installed after the scenes are built
    // and warmed up, so their allocations are not counted.
    CountingAllocator counting(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previous = memory.SetLabelAllocator(kMemNewDelete, &counting);
    for (auto _ : state)
    {
        scene->Simulate(0.0f);
        scene->FetchResults();
    }
    // The counting allocator is a local, so the previous one must be put back before this function
    // returns.
    memory.SetLabelAllocator(kMemNewDelete, previous);
    // An average over the run: one stray allocation in 1,000 steps shows as 0.001, not as zero.
    state.counters["allocations/step"] = double(counting.count.load()) / double(state.iterations());
    // The divisor for the cost per pair: if the two variants differ by 50 microseconds a step, the
    // diff costs 50 ns a pair.
    state.counters["pairs"] = 1000;
}

void BM_KitStepWithTouchReports(benchmark::State& state)
{
    RunReports(state, true);
}
BENCHMARK(BM_KitStepWithTouchReports)->Unit(benchmark::kMicrosecond);

void BM_KitStepWithoutReports(benchmark::State& state)
{
    RunReports(state, false);
}
BENCHMARK(BM_KitStepWithoutReports)->Unit(benchmark::kMicrosecond);

// 224 x 224 cells: 100,352 triangles (and 50,625 points, below the 16-bit limit).
constexpr int kCookGrid = 224;

// Shared by both building benchmarks and fetched before their loops, so generating the points is
// not timed.
Grid& CookGrid()
{
    static Grid* grid = new Grid(kCookGrid);
    return *grid;
}

void BM_KitCookAndCreate(benchmark::State& state)
{
    Grid& grid = CookGrid();
    Sdk& sdk = TheSdk();
    for (auto _ : state)
    {
        // A new stream for each round, because cooking writes to it and creation reads it back;
        // its own memory cost is part of the measured time.
        MemoryStream cooked;
        CookTriangleMesh(grid.Desc(), cooked);
        TriangleMesh* mesh = sdk.CreateTriangleMesh(cooked);
        benchmark::DoNotOptimize(mesh);
        // The SDK lives as long as the program, so without this the meshes would pile up from one
        // iteration to the next. The raw side's delete is timed likewise.
        sdk.ReleaseTriangleMesh(*mesh);
    }
}
BENCHMARK(BM_KitCookAndCreate)->Unit(benchmark::kMillisecond);

void BM_RawBulletBvhBuild(benchmark::State& state)
{
    Grid& grid = CookGrid();
    for (auto _ : state)
    {
        // Uses the grid's arrays in place: both strides are 12 bytes, three 32-bit indices or
        // three floats.
        btTriangleIndexVertexArray arrays(int(grid.indices.size() / 3), reinterpret_cast<int*>(grid.indices.data()),
                                          12, int(grid.points.size() / 3), grid.points.data(), 12);
        // The last argument has the constructor build the tree at once, so this line holds the
        // work being measured.
        auto* shape = new btBvhTriangleMeshShape(&arrays, true, true);
        benchmark::DoNotOptimize(shape);
        delete shape;
    }
}
BENCHMARK(BM_RawBulletBvhBuild)->Unit(benchmark::kMillisecond);
} // namespace

// The second pair compares the kit with itself, reports on over reports off, so its ratio shows
// the added cost of the reports and not a distance from raw Bullet.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KitClosestRays", "BM_RawBulletClosestRays"},
                                 {"BM_KitStepWithTouchReports", "BM_KitStepWithoutReports"},
                                 {"BM_KitCookAndCreate", "BM_RawBulletBvhBuild"})
