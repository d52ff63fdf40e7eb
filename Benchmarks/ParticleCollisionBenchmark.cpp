// Particle world collision and the motion modules beside their peers in the same program:
// - One step of world collision for 10k particles among 200 static box colliders: quality 0 (every
//   particle cast) and quality 1 (a budget of 256 casts, the cache warm for the rest), beside one
//   BatchRaycast of the same 10k segments through the ray-cast service and, as the floor, Bullet's own
//   closest rayTest over them in a world of the same boxes. Goals: quality 0 <= 1.3x the batch cast,
//   quality 1 <= 0.5x quality 0.
// - The velocity, force and clamp modules over 100k particles beside a plain loop of the same
//   arithmetic. Goal: <= 1.5x.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// the ratios from the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
constexpr int kBoxes = 200;
constexpr size_t kCollidingParticles = 10000;
constexpr size_t kMovingParticles = 100000;
constexpr float kStep = 1.0f / 60.0f;
// At quality 1 a step may cast at most this many rays for the 10,000 particles, about one in 39.
constexpr uint64_t kQualityBudget = 256;

// 200 static boxes on a field of 60 x 60, and 10k particles falling through the space above them in 20
// clusters (smoke from tyres gathers where the wheels are).
struct Scene
{
    // Builds each box twice, as an engine collider and as a raw Bullet object, so that the
    // ray-cast service and Bullet's own rayTest answer the same segments. The fixed seed keeps the
    // layout the same from run to run.
    Scene()
    {
        physicstest::StartPhysicsEngineOnce();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(-30.0f, 30.0f), size(0.5f, 4.0f), height(0.0f, 6.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Vector3f position(place(random), height(random), place(random));
            const Vector3f extents(size(random), size(random), size(random));
            GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
            object->GetTransform().SetPosition(position);
            EngineString error;
            auto* box = static_cast<BoxCollider*>(AddComponent(*object, BoxCollider::kClassID, nullptr, &error));
            box->SetSize(extents);
            // Bullet's box shape takes half extents while the collider takes the full size, hence
            // the factor: a box 4 units wide goes in as 2.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(extents.x, extents.y, extents.z) * 0.5f));
            auto* raw = new btCollisionObject();
            raw->setCollisionShape(shapes.back().get());
            btTransform transform = btTransform::getIdentity();
            transform.setOrigin(btVector3(position.x, position.y, position.z));
            raw->setWorldTransform(transform);
            // Shape and transform must be set by now, because the world enters the object in its
            // broadphase with the bounds it has at this moment.
            world.addCollisionObject(raw);
        }
        // A step of zero length, run once all the boxes exist and before anything is cast against
        // them; no simulated time passes.
        GetPhysicsScene()->Simulate(0.0f);
        GetPhysicsScene()->FetchResults();
        world.updateAabbs();

        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        store.Resize(kCollidingParticles);
        for (size_t i = 0; i < kCollidingParticles; ++i)
        {
            // The remainders are made int before the subtraction, since size_t would wrap below
            // zero. The x centres run from -30 to 27 in steps of 3 and the z centres from -28 to
            // 20 in steps of 8: particle 23 gets 3 * 3 - 30 = -21 and 2 * 8 - 28 = -12.
            const float cx = float(int(i % 20) * 3 - 30), cz = float(int(i % 7) * 8 - 28);
            store.position[i] = Vector3f(cx + unit(random), 4.0f + 3.0f * unit(random), cz + unit(random));
            store.velocity[i] = Vector3f(2.0f * unit(random), -6.0f + unit(random), 2.0f * unit(random));
            store.lifetime[i] = store.startLifetime[i] = 5.0f;
            store.randomSeed[i] = uint32_t(i);
            // The segment ends at the stored position and starts where the particle was one step
            // earlier. At a fall speed of 6 it starts 6 / 60 = 0.1 units higher, so the rays are
            // very short.
            const Vector3f from = store.position[i] - store.velocity[i] * kStep;
            const Vector3f to = store.position[i];
            segments.push_back(SegmentBatchElement{int32_t(i), {from.x, from.y, from.z}, {to.x, to.y, to.z}});
        }
        settings.moveWithTransform = false;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    // Holds pointers to the three members above, which must stay declared before it because
    // members are constructed in declaration order.
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    ParticleStorage store;
    std::vector<SegmentBatchElement> segments;
    ParticleMainSettings settings;
};

Scene& TheScene()
{
    // Built on the first call, which the benchmarks make before their timed loops, and never
    // deleted, so the raw pointers held by the Bullet world stay valid until the program ends.
    static Scene* scene = new Scene();
    return *scene;
}

// One collision step of the scene's particles (their copy restored outside the timing).
void RunCollision(benchmark::State& state, int quality)
{
    Scene& scene = TheScene();
    CollisionModule module;
    module.SetEnabled(true);
    module.type = CollisionModule::kWorld;
    module.quality = quality;
    module.bounce = 0.6f;
    ParticleSystemRuntime runtime;
    // The step works on this copy, which leaves the scene's particles as they were when the
    // segments were made from them.
    ParticleStorage store;
    const auto reset = [&] {
        store = scene.store;
        // At quality 0 the budget equals the particle count, so it never runs short. The module
        // and its cache lie outside this reset and carry over from step to step, which is what
        // keeps the cache warm.
        runtime.rayBudget = quality > 0 ? kQualityBudget : kCollidingParticles;
    };
    // Warm: the budget's window walks through every particle once, filling the cache.
    for (size_t warm = 0; warm < kCollidingParticles / kQualityBudget + 1; ++warm)
    {
        reset();
        module.Update(scene.settings, runtime, store, 0, kStep);
    }
    size_t survivors = 0;
    for (auto _ : state)
    {
        // Copying the whole store back would otherwise be counted as part of the collision step.
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        module.Update(scene.settings, runtime, store, 0, kStep);
        survivors += store.Count();
    }
    benchmark::DoNotOptimize(survivors);
    state.counters["cells"] = double(module.GetCache().Size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCollidingParticles));
}

void BM_CollisionQuality0(benchmark::State& state)
{
    RunCollision(state, 0);
}
BENCHMARK(BM_CollisionQuality0)->Unit(benchmark::kMillisecond);

void BM_CollisionQuality1(benchmark::State& state)
{
    RunCollision(state, 1);
}
BENCHMARK(BM_CollisionQuality1)->Unit(benchmark::kMillisecond);

void BM_BatchRaycast(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<BatchedRaycastHit> hits(scene.segments.size());
    size_t found = 0;
    for (auto _ : state)
        found += GetIRaycast()->BatchRaycast(scene.segments.data(), scene.segments.size(), hits.data(), 0xFFFFFFFFu,
                                             false);
    // The mean per pass, so it doesn't grow with the iteration count and can be held against the
    // raw Bullet counter: a wide gap would mean that the two sets of boxes no longer match.
    state.counters["hits"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCollidingParticles));
}
BENCHMARK(BM_BatchRaycast)->Unit(benchmark::kMillisecond);

void BM_RawBulletRayTest(benchmark::State& state)
{
    Scene& scene = TheScene();
    size_t found = 0;
    for (auto _ : state)
        for (const SegmentBatchElement& segment : scene.segments)
        {
            const btVector3 from(segment.start[0], segment.start[1], segment.start[2]);
            const btVector3 to(segment.end[0], segment.end[1], segment.end[2]);
            // Made anew for each ray, because the callback keeps the closest hit fraction found so
            // far; a reused one would cut later rays short and still report the earlier hit.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            scene.world.rayTest(from, to, closest);
            found += closest.hasHit() ? 1 : 0;
        }
    state.counters["hits"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCollidingParticles));
}
BENCHMARK(BM_RawBulletRayTest)->Unit(benchmark::kMillisecond);

// The motion modules -----------------------------------------------------------------------------------

struct Movers
{
    Movers()
    {
        store.Resize(kMovingParticles);
        for (size_t i = 0; i < kMovingParticles; ++i)
        {
            store.velocity[i] = Vector3f(float(i % 13) * 0.5f, 3.0f, -float(i % 7));
            // Lifetimes run from 0.25 to 1.24 of a starting 1.5, so the particles sit at different
            // ages, from about 17% to 83% of their lives.
            store.lifetime[i] = 0.25f + float(i % 100) * 0.01f;
            store.startLifetime[i] = 1.5f;
            // The product wraps modulo 2^32, and as the factor is odd no two particles get the
            // same seed.
            store.randomSeed[i] = uint32_t(i) * 2654435761u;
        }
        // Velocity: a random constant per axis; force: a constant; clamp: the speed to 4, half damped.
        for (MinMaxCurve* curve : {&velocity.x, &velocity.y, &velocity.z})
        {
            curve->minMaxState = kMMCTwoConstants;
            curve->scalar = 2.0f;
            // Starts from an empty curve; two equal keys at times 0 and 1 then make the lower
            // bound flat.
            curve->minCurve = AnimationCurve();
            curve->minCurve.AddKey(Keyframe(0.0f, -0.5f));
            curve->minCurve.AddKey(Keyframe(1.0f, -0.5f));
            // Must follow the changes to the curve: the plain loop reads the polynomials directly.
            curve->BuildOptimized();
        }
        force.x.scalar = force.z.scalar = 0.0f;
        force.y.scalar = -9.0f;
        for (MinMaxCurve* curve : {&force.x, &force.y, &force.z})
            curve->BuildOptimized();
        clamp.magnitude.scalar = 4.0f;
        clamp.dampen = 0.5f;
        clamp.magnitude.BuildOptimized();
    }
    ParticleStorage store;
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clamp;
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
};

Movers& TheMovers()
{
    static Movers* movers = new Movers();
    return *movers;
}

void BM_MotionModules(benchmark::State& state)
{
    Movers& m = TheMovers();
    for (auto _ : state)
    {
        // The velocity pass adds to this array, so without the clearing the sums would grow from
        // one iteration to the next. The velocities themselves aren't restored: each pass goes on
        // from what the last one left, and the clamp pulls high speeds back.
        std::fill(m.store.animatedVelocity.begin(), m.store.animatedVelocity.end(), Vector3f(0.0f, 0.0f, 0.0f));
        m.velocity.Update(m.settings, m.runtime, m.store, 0, kMovingParticles, kStep);
        m.force.Update(m.settings, m.runtime, m.store, 0, kMovingParticles, kStep);
        m.clamp.Update(m.settings, m.runtime, m.store, 0, kMovingParticles);
        benchmark::DoNotOptimize(m.store.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMovingParticles));
}
BENCHMARK(BM_MotionModules)->Unit(benchmark::kMicrosecond);

void BM_PlainMotionLoop(benchmark::State& state)
{
    Movers& m = TheMovers();
    ParticleStorage& s = m.store;
    // The velocity's polynomials (its constants in optimised form), evaluated as the module does.
    const OptimizedPolynomialCurve* low[3] = {&m.velocity.x.polyMin, &m.velocity.y.polyMin, &m.velocity.z.polyMin};
    // Using the module's own polynomials gives both sides the same curve arithmetic, so the ratio
    // shows what the modules add around it.
    const OptimizedPolynomialCurve* high[3] = {&m.velocity.x.polyMax, &m.velocity.y.polyMax, &m.velocity.z.polyMax};
    const Vector3f force(0.0f, -9.0f * kStep, 0.0f);
    // These and the force above repeat the values set in Movers; change them together, or the two
    // benchmarks no longer do the same work.
    const float limit = 4.0f, dampen = 0.5f;
    for (auto _ : state)
    {
        Vector3f* velocity = s.velocity.data();
        Vector3f* animated = s.animatedVelocity.data();
        for (size_t i = 0; i < kMovingParticles; ++i)
            animated[i] = Vector3f(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < kMovingParticles; ++i)
        {
            // The age as a fraction of the whole life, as lifetime counts down: 0.75 left of 1.5
            // gives 0.5. The divisor is 1.5 for every particle, so never zero.
            const float t = (s.startLifetime[i] - s.lifetime[i]) / s.startLifetime[i];
            // Drawn from the particle's seed, so its place between the two bounds is the same on
            // each pass: r = 0.25 takes three quarters of the low value and a quarter of the high
            // one.
            const Vector3f r = GetParticleRandom3(s.randomSeed[i], ParticleRandomOffset::kVelocityOverLifetime);
            float v[3];
            for (int a = 0; a < 3; ++a)
                v[a] = (1.0f - r[a]) * low[a]->Evaluate(t) + r[a] * high[a]->Evaluate(t);
            animated[i] = animated[i] + Vector3f(v[0], v[1], v[2]);
        }
        // One loop per module, in the modules' order, so that the peer also walks the arrays once
        // for each.
        for (size_t i = 0; i < kMovingParticles; ++i)
            velocity[i] = velocity[i] + force;
        for (size_t i = 0; i < kMovingParticles; ++i)
        {
            const Vector3f v = velocity[i] + animated[i];
            const float speed = Magnitude(v);
            // A particle nearly at rest gets a zero direction instead of a division by almost
            // nothing.
            const Vector3f direction = speed > 1e-5f ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
            // Takes away half of what exceeds the limit: a speed of 6 becomes 4 * 0.5 + 0.5 * 6 =
            // 5, and 4 or less stays as it is.
            const float clamped = speed > limit ? limit * dampen + (1.0f - dampen) * speed : speed;
            // The clamp applies to the sum of both velocities, but only the particle's own part is
            // stored; left in, the animated part would be counted again on the next pass.
            velocity[i] = direction * clamped - animated[i];
        }
        benchmark::DoNotOptimize(velocity);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMovingParticles));
}
BENCHMARK(BM_PlainMotionLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// The names must match the benchmark functions above. The pair without a bound has no goal: it
// shows the cost of the ray-cast service over bare Bullet.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CollisionQuality0", "BM_BatchRaycast", "<= 1.3"},
                                 {"BM_CollisionQuality1", "BM_CollisionQuality0", "<= 0.5"},
                                 {"BM_BatchRaycast", "BM_RawBulletRayTest"},
                                 {"BM_MotionModules", "BM_PlainMotionLoop", "<= 1.5"})
