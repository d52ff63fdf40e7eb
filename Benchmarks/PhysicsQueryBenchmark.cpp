// The 3D physics module's queries and reports beside raw Bullet in the same program:
// - RaycastClosest and RaycastAll through 1,000 static box colliders over a static mesh collider of a
//   50k-triangle mesh (the mesh's shared kit mesh), beside btCollisionWorld::rayTest with a closest or an
//   all-hits callback on the identical shapes. Goal: within 1.2x of raw Bullet.
// - The ray-cast service's BatchRaycast of 1,000 segments, beside a loop of raw closest rayTests.
// - ProcessReports of 1,000 stay records whose objects have no receivers; `new` blocks per pass are
//   counted (goal: none after warm-up).
// - The bytes MemoryStream's growth copies while a 10 MB cook is stored in the kit's store sizes, beside
//   std::vector's push-back growth (counters only).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// engine / raw from the medians.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
// Times engine physics queries and raw Bullet calls over one shared scene, with hit counters to
// show whether both sides of a pair did similar work. World builds that scene on first use,
// putting the ground and every box into the engine and into a btCollisionWorld with the same
// positions, sizes and mesh data. The query benchmarks then loop over its prepared rays or
// segments. The report benchmark borrows the scene's box colliders and swaps in a counting
// allocator, while the two growth benchmarks need no scene.
constexpr int kBoxes = 1000;
constexpr int kRays = 2000;
// 158 x 158 cells of two triangles use 159 x 159 = 25,281 vertices. The raw mesh below is read
// with 16-bit indices, so the count must stay within 65,536; 256 cells a side would need 66,049.
constexpr int kGrid = 158; // 49,928 triangles
// Long enough for the flattest ray to pass the ground: its direction before normalising is at most
// (0.75, -1, 0.75), of length about 1.46, so 80 units drop it about 55 from a start height of 35.
constexpr float kRayLength = 80.0f;

// Holds the scene twice, as engine objects and as raw Bullet objects, plus the rays and segments
// that both sides replay. Any change to one copy must be made to the other or the ratios compare
// different work.
struct World
{
    World()
    {
        // A function-local static, so the engine starts once, before the first engine object is
        // created.
        static PhysicsManager* s_Manager = physicstest::StartPhysicsEngine(&RegisterGraphicsClasses);
        (void)s_Manager;
        PhysicsKit::Scene* scene = GetPhysicsScene();
        // The bumpy grid as an engine mesh under a static mesh collider.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
        std::vector<Vector3f> points;
        std::vector<uint32_t> indices;
        // Both loops include kGrid because n cells need n + 1 points along a side. Centring on
        // kGrid / 2 makes the ground span -79 to 79, a little wider than the box positions.
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j)
                points.emplace_back(float(i - kGrid / 2), bump(random), float(j - kGrid / 2));
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
            {
                // a is a corner in row i and b the same column one row on. For i = 0, j = 0 that
                // gives a = 0 and b = 159, hence triangles (0, 1, 159) and (159, 1, 160), which
                // share the diagonal and have the same winding.
                const uint32_t a = uint32_t(i * (kGrid + 1) + j), b = a + uint32_t(kGrid) + 1;
                indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
        auto* grid =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        grid->Reset();
        grid->OnAfterLoad(4);
        grid->SetVertices(points.data(), points.size());
        grid->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        GameObject* ground = CreateGameObjectWithComponents("ground", "Transform", nullptr);
        EngineString error;
        auto* collider =
            static_cast<MeshCollider*>(AddComponent(*ground, MeshCollider::kClassID, nullptr, &error));
        collider->SetSharedMesh(grid);
        // The raw shape reads the collider's own vertex and index memory instead of a copy, so
        // both sides test identical triangles. That memory has to stay alive as long as the raw
        // mesh is queried.
        mesh = static_cast<PhysicsKit::TriangleMesh*>(collider->GetKitMesh());
        btIndexedMesh part;
        part.m_numTriangles = int(mesh->GetNbTriangles());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->GetIndices());
        // Three 16-bit indices per triangle, matching PHY_SHORT below; the vertex stride of 12 is
        // likewise three packed floats.
        part.m_triangleIndexStride = 6;
        part.m_numVertices = int(mesh->GetNbVertices());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->GetPoints());
        part.m_vertexStride = 12;
        part.m_indexType = PHY_SHORT;
        arrays.addIndexedMesh(part, PHY_SHORT);
        // The two flags ask for quantized bounds and for the tree to be built right here, so its
        // cost falls in setup and not in a timed ray. The shape keeps a pointer to arrays, which
        // must outlive it.
        rawMesh = std::make_unique<btBvhTriangleMeshShape>(&arrays, true, true);
        Add(rawMesh.get(), btTransform::getIdentity());

        // The highest box top is 30 + 3 / 2 = 31.5, below the rays' start height of 35, so no ray
        // begins inside a box.
        std::uniform_real_distribution<float> place(-75.0f, 75.0f), size(0.6f, 3.0f), height(1.0f, 30.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Vector3f position(place(random), height(random), place(random));
            const Vector3f extents(size(random), size(random), size(random));
            GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
            object->GetTransform().SetPosition(position);
            EngineString error;
            auto* box = static_cast<BoxCollider*>(AddComponent(*object, BoxCollider::kClassID, nullptr, &error));
            box->SetSize(extents);
            // btBoxShape takes half extents while SetSize gets the full size: an edge of 3 becomes
            // 1.5 here. Without the factor the raw boxes would be twice as wide and collect more
            // hits.
            boxes.push_back(std::make_unique<btBoxShape>(btVector3(extents.x, extents.y, extents.z) * 0.5f));
            btTransform transform = btTransform::getIdentity();
            transform.setOrigin(btVector3(position.x, position.y, position.z));
            Add(boxes.back().get(), transform);
        }
        // Runs after the last collider is added and before any query; with a step of zero seconds
        // no simulated time passes.
        scene->Simulate(0.0f);
        scene->FetchResults();
        // rayTest finds its candidates through the broadphase, so the bounds there must match the
        // final transforms first.
        world.updateAabbs();
        for (int r = 0; r < kRays; ++r)
        {
            const Vector3f from(place(random), 35.0f, place(random));
            Vector3f direction(place(random) * 0.01f, -1.0f, place(random) * 0.01f);
            // Unit length makes kRayLength a true distance, so the engine's ray plus maximum
            // distance and Bullet's end point from + direction * length describe the same segment.
            direction = direction / std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                              direction.z * direction.z);
            rays.push_back(Ray(from, direction));
            const Vector3f to = from + direction * kRayLength;
            segments.push_back(SegmentBatchElement{r, {from.x, from.y, from.z}, {to.x, to.y, to.z}});
        }
        // Keeps the first 1,000 of the 2,000 segments, so the batch pair covers the first half of
        // the rays.
        segments.resize(1000);
    }
    // Registers a raw object at a fixed pose. The collision world stores plain pointers, so the
    // object and its shape must live as long as the world is queried.
    void Add(btCollisionShape* shape, const btTransform& transform)
    {
        auto* object = new btCollisionObject();
        object->setCollisionShape(shape);
        object->setWorldTransform(transform);
        world.addCollisionObject(object);
    }

    PhysicsKit::TriangleMesh* mesh = nullptr;
    // The order of these members matters: they are constructed top to bottom, and dispatcher and
    // world take the addresses of the ones before them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btTriangleIndexVertexArray arrays;
    std::unique_ptr<btBvhTriangleMeshShape> rawMesh;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<Ray> rays;
    std::vector<SegmentBatchElement> segments;
};

// Builds the scene on the first call and returns the same one afterwards. Callers fetch it before
// their timing loop, so construction is not measured. It is not deleted, so no teardown runs at
// exit.
World& TheWorld()
{
    static World* world = new World();
    return *world;
}

btVector3 ToBt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

// One iteration casts all 2,000 rays, so the reported time is per batch and not per ray.
void BM_RaycastClosest(benchmark::State& state)
{
    World& world = TheWorld();
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : world.rays)
        {
            RaycastHit hit;
            hits += RaycastClosest(ray, hit, 0xFFFFFFFFu, kRayLength);
        }
    benchmark::DoNotOptimize(hits);
    // Dividing by the iterations gives hits per pass, at most 2,000 here. The raw peer reports the
    // same counter, and a clear gap between the two would mean they are not testing the same
    // scene.
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastClosest)->Unit(benchmark::kMillisecond);

void BM_RawBulletClosest(benchmark::State& state)
{
    World& world = TheWorld();
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : world.rays)
        {
            const btVector3 from = ToBt(ray.origin), to = from + ToBt(ray.direction) * kRayLength;
            // Needs a fresh callback for each ray: it remembers the closest fraction so far, and a
            // reused one would reject hits farther than the previous ray's.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            world.world.rayTest(from, to, closest);
            hits += closest.hasHit();
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RawBulletClosest)->Unit(benchmark::kMillisecond);

// Counts every hit along each ray. The work of handing back the result list is part of the
// measured time, as the growth of the callback's arrays is in the raw peer.
void BM_RaycastAll(benchmark::State& state)
{
    World& world = TheWorld();
    size_t hits = 0;
    for (auto _ : state)
        for (const Ray& ray : world.rays)
            hits += RaycastAll(ray, 0xFFFFFFFFu, kRayLength).size();
    benchmark::DoNotOptimize(hits);
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMillisecond);

void BM_RawBulletAll(benchmark::State& state)
{
    World& world = TheWorld();
    size_t hits = 0;
    for (auto _ : state)
        for (const Ray& ray : world.rays)
        {
            const btVector3 from = ToBt(ray.origin), to = from + ToBt(ray.direction) * kRayLength;
            btCollisionWorld::AllHitsRayResultCallback all(from, to);
            world.world.rayTest(from, to, all);
            // The array gains an entry for each reported hit, not for each distinct object, so a
            // ray that crosses the ground mesh in two triangles counts twice.
            hits += size_t(all.m_collisionObjects.size());
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RawBulletAll)->Unit(benchmark::kMillisecond);

void BM_BatchRaycast(benchmark::State& state)
{
    World& world = TheWorld();
    // One slot per segment, allocated once outside the loop so that only the batch call is timed.
    std::vector<BatchedRaycastHit> hits(world.segments.size());
    size_t count = 0;
    for (auto _ : state)
        count += GetIRaycast()->BatchRaycast(world.segments.data(), world.segments.size(), hits.data(),
                                             0xFFFFFFFFu, false);
    benchmark::DoNotOptimize(count);
    state.counters["hits/batch"] = double(count) / double(state.iterations());
}
BENCHMARK(BM_BatchRaycast)->Unit(benchmark::kMillisecond);

// Reads its end points from the same elements the batch call receives, so both sides trace the
// same 1,000 segments.
void BM_RawBulletSegments(benchmark::State& state)
{
    World& world = TheWorld();
    size_t count = 0;
    for (auto _ : state)
        for (const SegmentBatchElement& segment : world.segments)
        {
            const btVector3 from(segment.start[0], segment.start[1], segment.start[2]);
            const btVector3 to(segment.end[0], segment.end[1], segment.end[2]);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            world.world.rayTest(from, to, closest);
            count += closest.hasHit();
        }
    benchmark::DoNotOptimize(count);
    state.counters["hits/batch"] = double(count) / double(state.iterations());
}
BENCHMARK(BM_RawBulletSegments)->Unit(benchmark::kMillisecond);

// 1,000 stay records between pairs of colliders whose objects have no receivers.
void BM_ProcessReportsWithoutReceivers(benchmark::State& state)
{
    // Called for its side effect: it starts the engine and creates the box colliders that the
    // search below must find. With none, the modulo below would divide by zero.
    World& world = TheWorld();
    (void)world;
    PhysicsManager* manager = GetPhysicsManager();
    std::vector<Object*> colliders;
    Object::FindAllDerivedObjects(BoxCollider::kClassID, &colliders, false);
    std::vector<CollisionRecord> records(1000);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i].events = PhysicsKit::kNotifyOnTouch;
        // Pairs neighbours in the list and wraps round: with 1,000 colliders, record 0 joins 0 and
        // 1, and record 999 joins 999 and 0.
        records[i].collider0 = static_cast<Collider*>(colliders[i % colliders.size()]);
        records[i].collider1 = static_cast<Collider*>(colliders[(i + 1) % colliders.size()]);
    }
    // Copies the prepared records into the manager's own queue; called before every pass.
    auto fill = [&] {
        std::vector<CollisionRecord>& queue = manager->GetCollisionRecords();
        for (const CollisionRecord& record : records)
            queue.push_back(record);
    };
    fill();
    manager->ProcessReports(); // warm-up: the queue's capacity
    MemoryManager& memory = GetMemoryManager();
    // Wraps the allocator currently behind the label and is installed only after the warm-up, so
    // first-time growth is not counted.
    CountingAllocator counting(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previous = memory.SetLabelAllocator(kMemNewDelete, &counting);
    int64_t passes = 0;
    for (auto _ : state)
    {
        // Pausing stops the clock but not the counting allocator, so new/pass also includes any
        // block the refill takes.
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        manager->ProcessReports();
        ++passes;
    }
    // Must come before the function returns, because counting lives on its stack and the memory
    // manager would be left with a dangling pointer.
    memory.SetLabelAllocator(kMemNewDelete, previous);
    state.counters["new/pass"] = double(counting.count.load()) / double(passes);
}
BENCHMARK(BM_ProcessReportsWithoutReceivers)->Unit(benchmark::kMicrosecond);

// A 10 MB cook stored as the kit's cooking stores it: 12-byte points, then 6-byte triangles.
void BM_MemoryStreamGrowth(benchmark::State& state)
{
    const float point[3] = {1.0f, 2.0f, 3.0f};
    const uint16_t triangle[3] = {1, 2, 3};
    uint64_t copied = 0, length = 0;
    for (auto _ : state)
    {
        MemoryStream stream(0);
        // 436,907 x 12 + 873,813 x 6 = 5,242,884 + 5,242,878 = 10,485,762 bytes, two more than 10
        // MiB.
        for (int i = 0; i < 436907; ++i)
            stream.StoreBuffer(point, 12);
        for (int i = 0; i < 873813; ++i)
            stream.StoreBuffer(triangle, 6);
        // Assigned, not added, so the counters describe one stream however many iterations run.
        copied = stream.GetGrowthCopiedBytes();
        length = stream.GetLength();
    }
    state.counters["copiedMB"] = double(copied) / 1e6;
    state.counters["lengthMB"] = double(length) / 1e6;
}
BENCHMARK(BM_MemoryStreamGrowth)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VectorGrowth(benchmark::State& state)
{
    const float point[3] = {1.0f, 2.0f, 3.0f};
    const uint16_t triangle[3] = {1, 2, 3};
    uint64_t copied = 0, length = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        // Reset in each iteration because the lambda adds to it; otherwise two iterations would
        // report twice the copying.
        copied = 0;
        auto store = [&](const void* data, size_t size) {
            // Checked before the insert, while the old size is known. If 12 more bytes do not fit
            // a full 12-byte buffer, the vector reallocates and moves the 12 already there, so 12
            // is added.
            if (bytes.size() + size > bytes.capacity())
                copied += bytes.size();
            const auto* from = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), from, from + size);
        };
        for (int i = 0; i < 436907; ++i)
            store(point, 12);
        for (int i = 0; i < 873813; ++i)
            store(triangle, 6);
        length = bytes.size();
    }
    state.counters["copiedMB"] = double(copied) / 1e6;
    state.counters["lengthMB"] = double(length) / 1e6;
}
BENCHMARK(BM_VectorGrowth)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

// Each pair names the engine's benchmark first and its raw peer second. The names are strings, so
// a renamed benchmark must be renamed here too. The report benchmark has no peer and is absent.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaycastClosest", "BM_RawBulletClosest"}, {"BM_RaycastAll", "BM_RawBulletAll"},
                                 {"BM_BatchRaycast", "BM_RawBulletSegments"},
                                 {"BM_MemoryStreamGrowth", "BM_VectorGrowth"})
