// The particle systems' frame update and shape emission beside plain loops (no particle-effects library
// is packaged that could serve as a peer: the loops are the memory and arithmetic limit).
//
// Update: one system of 10k and of 100k particles, and 100 systems of 1,000, through the frame driver's
// update and finish steps at dt 1/60 with 0, 1, 2 and all workers, beside a structure-of-arrays loop doing
// p += v dt and life -= dt over arrays of the same size: goal <= 2x per particle on one worker. The 100
// systems on 2 workers beside the same on none: goal >= 1.6x speed-up (a ratio <= 0.625).
// Emission: 100k particles placed by the cone, sphere, box and a 10k-triangle mesh shape, beside a loop of
// the same generator's draws with the same square roots and sines: goal <= 1.5x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

namespace
{
// The systems and the plain loop step by the same amount, one frame at 60 Hz.
constexpr float kDt = 1.0f / 60.0f;

void StartEngine()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        RegisterParticleClasses();
        s_Registered = true;
    }
    StartCameraEngineOnce();
}

// A negative argument asks for every hardware thread except one, left for the calling thread: 8
// threads give 7 workers. The library may report 0 when it can't tell, and the lower bound then
// turns -1 into 0 workers.
int WorkersOf(int64_t arg)
{
    return arg >= 0 ? int(arg) : std::max(int(std::thread::hardware_concurrency()) - 1, 0);
}

// Systems of n long-lived particles that emit nothing, playing and listed.
struct Scene
{
    std::vector<GameObject*> objects;
    // The scene owns the scheduler, while ParticleSystem is given only a raw pointer to it, so
    // that pointer has to be cleared before the scene goes away.
    std::unique_ptr<JobScheduler> scheduler;
    Scene(int systems, size_t particles, int workers)
    {
        StartEngine();
        scheduler = std::make_unique<JobScheduler>(workers, JobScheduler::kDefaultGroupCount, -1);
        // The scheduler is installed before any system is created or played, so the frames run
        // with the requested number of workers from the start.
        ParticleSystem::SetJobScheduler(scheduler.get());
        std::vector<ParticleRecord> records(particles, ParticleRecord{});
        for (size_t i = 0; i < particles; ++i)
        {
            records[i].velocity = Vector3f(float(i % 7), 1.0f, 0.5f);
            // A lifetime this long keeps particles from expiring during a run, so each iteration
            // updates the same number.
            records[i].lifetime = records[i].startLifetime = 1e9f;
            records[i].size = 1.0f;
        }
        for (int s = 0; s < systems; ++s)
        {
            GameObject* gameObject =
                CreateGameObjectWithHideFlags("Particles", true, 0, "Transform", "ParticleSystem", nullptr);
            objects.push_back(gameObject);
            auto& system = *static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(ClassID::ParticleSystem));
            // Emission is switched off and the limit raised to the requested count before the
            // records are handed over, so the population is exactly what SetParticles supplies.
            system.GetEmissionModule().SetEnabled(false);
            system.GetInitialModule().maxNumParticles = int(particles);
            system.SetParticles(records.data(), particles);
            system.Play(false);
        }
    }
    // The pointer is cleared first and the objects are destroyed next. The scheduler itself is
    // freed only after this body, when the members are destroyed, so it outlives both steps.
    ~Scene()
    {
        ParticleSystem::SetJobScheduler(nullptr);
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
    }
};

// The second benchmark argument is the worker count. Building the scene happens before the loop
// and tearing it down after it, so only whole frames are timed.
void RunFrames(benchmark::State& state, int systems, size_t particles)
{
    Scene scene(systems, particles, WorkersOf(state.range(1)));
    for (auto _ : state)
    {
        // Both steps belong to the measurement: timing the update alone could miss work that the
        // finish step completes.
        ParticleSystem::UpdateAll(kDt);
        ParticleSystem::FinishAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * systems * int64_t(particles));
}

void BM_OneSystem(benchmark::State& state)
{
    RunFrames(state, 1, size_t(state.range(0)));
}
// Two sizes and four worker settings give eight runs, with -1 meaning all workers. Wall time is
// used because CPU time is measured on the main thread by default and would leave out the workers'
// share.
BENCHMARK(BM_OneSystem)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, -1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The second argument is not read, as the loop runs on one thread. It is registered so that this
// benchmark has a run with the same arguments for each run of BM_OneSystem.
void BM_PlainLoop(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<Vector3f> position(n), velocity(n, Vector3f(1.0f, 1.0f, 0.5f));
    // Floats near 1e9 are 64 apart, so subtracting 1/60 rounds back to the same value. The
    // subtraction is still carried out, and the lives stay constant however long the loop runs.
    std::vector<float> life(n, 1e9f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            life[i] -= kDt;
            position[i] = position[i] + velocity[i] * kDt;
        }
        benchmark::DoNotOptimize(position.data());
        benchmark::DoNotOptimize(life.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_PlainLoop)->ArgsProduct({{10000, 100000}, {0, 1, 2, -1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HundredSystems(benchmark::State& state)
{
    RunFrames(state, 100, 1000);
}
// The first argument only labels the run with its particle count; the function passes 100 and 1000
// itself.
BENCHMARK(BM_HundredSystems)->ArgsProduct({{1000}, {0, 1, 2, -1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The scene has no workers whatever the arguments say. The registered 2 gives this run the same
// arguments as the two-worker run of BM_HundredSystems that it is the baseline for.
void BM_HundredSystemsNoWorkers(benchmark::State& state)
{
    Scene scene(100, 1000, 0);
    for (auto _ : state)
    {
        ParticleSystem::UpdateAll(kDt);
        ParticleSystem::FinishAll();
    }
}
BENCHMARK(BM_HundredSystemsNoWorkers)->ArgsProduct({{1000}, {2}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Emission ------------------------------------------------------------------------------------------------

constexpr size_t kEmitted = 100000;
// The values are passed as benchmark arguments through DenseRange, so they must stay consecutive,
// with kCone first and kMeshTriangles last. A shape added outside those ends would not be run.
enum EmitShape : int64_t
{
    kCone,
    kSphere,
    kBox,
    kMeshTriangles
};

// The mesh is built on the first request and kept for the rest of the process, so repeated runs of
// the mesh case share it.
Mesh& TenThousandTriangles()
{
    static Mesh* s_Mesh = nullptr;
    if (s_Mesh != nullptr)
        return *s_Mesh;
    StartEngine();
    s_Mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    // A grid of 51 by 101 points encloses 50 by 100 cells, and two triangles per cell make 10,000.
    // The heights repeat through 0, 1 and 2, so the surface isn't flat: row 2, column 4 gets 8 % 3
    // = 2.
    for (int row = 0; row <= 50; ++row)
        for (int column = 0; column <= 100; ++column)
            positions.push_back(Vector3f(float(column), float(row), float((row * column) % 3)));
    for (uint32_t row = 0; row < 50; ++row)
        for (uint32_t column = 0; column < 100; ++column)
        {
            // A row holds 101 points, so adding 101 moves to the same column one row on. Row 1,
            // column 2 gives a = 103 and the triangles 103, 104, 204 and 104, 205, 204.
            const uint32_t a = row * 101 + column;
            indices.insert(indices.end(), {a, a + 1, a + 101, a + 1, a + 102, a + 101});
        }
    s_Mesh->SetVertices(positions.data(), positions.size());
    s_Mesh->SetSubMeshCount(1, false);
    s_Mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    s_Mesh->RecalculateBounds();
    return *s_Mesh;
}

void BM_ShapeEmission(benchmark::State& state)
{
    ShapeModule shape;
    switch (state.range(0))
    {
    case kCone:
        shape.type = ShapeModule::kConeBase;
        break;
    case kSphere:
        shape.type = ShapeModule::kSphereVolume;
        break;
    case kBox:
        shape.type = ShapeModule::kBox;
        break;
    default:
        shape.type = ShapeModule::kFromMesh;
        shape.placementMode = ShapeModule::kTriangle;
        // The mesh data is handed over once, before timing, so building the grid and preparing it
        // for emission are not part of the result.
        shape.UpdateMeshData(&TenThousandTriangles());
        break;
    }
    ParticleStorage particles;
    particles.Resize(kEmitted);
    ParticleSystemRuntime runtime;
    shape.random.SetSeed(5);
    for (auto _ : state)
    {
        // Every pass starts from particles at the origin moving along z, so results don't build up
        // from one iteration to the next. The reset is inside the timed loop and its cost counts
        // towards the shape's time.
        for (size_t i = 0; i < kEmitted; ++i)
        {
            particles.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
            particles.velocity[i] = Vector3f(0.0f, 0.0f, 1.0f);
        }
        shape.Start(runtime, particles, Matrix4x4f::Identity(), 0);
        benchmark::DoNotOptimize(particles.position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEmitted));
}
BENCHMARK(BM_ShapeEmission)->DenseRange(kCone, kMeshTriangles)->Unit(benchmark::kMicrosecond);

// The same draws, roots and sines per particle, the results stored like positions and directions.
void BM_PlainDraws(benchmark::State& state)
{
    XorShiftRandom random(5);
    std::vector<Vector3f> position(kEmitted), velocity(kEmitted);
    const int64_t shape = state.range(0);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kEmitted; ++i)
        {
            // Two draws serve every shape. The sphere, box and mesh cases take a third in their
            // branches, while the cone does not.
            const float r1 = random.GetFloat(), r2 = random.GetFloat();
            Vector3f p, d;
            if (shape == kCone || shape == kMeshTriangles)
            {
                const float theta = 6.2831855f * (1.0f - r1);
                // The square root spreads points evenly over the disc's area. A value of 0.25
                // gives radius 0.5, and the inner half of the radius does hold a quarter of the
                // area.
                const float rho = std::sqrt(1.0f - r2);
                p = Vector3f(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
                d = Vector3f(0.4f * p.x, 0.4f * p.y, 0.9f);
                if (shape == kMeshTriangles)
                    p.z = random.GetFloat();
            }
            else if (shape == kSphere)
            {
                // An even z from -1 to 1 with an even angle covers the sphere's surface uniformly,
                // and the cube root then fills its volume: a draw of 0.125 gives radius 0.5, which
                // encloses an eighth of the volume.
                const float z = 1.0f - 2.0f * r1;
                const float theta = 6.2831855f * (1.0f - r2);
                const float rho = std::pow(random.GetFloat(), 0.33333334f);
                // This is the radius of the unit sphere's circle at height z; z must stay within
                // -1 and 1 for the root to be real.
                const float q = std::sqrt(1.0f - z * z);
                p = Vector3f(q * std::cos(theta) * rho, q * std::sin(theta) * rho, z * rho);
                d = p;
            }
            else
            {
                // Subtracting each draw from 0.5 centres a box of side 1 on the origin.
                p = Vector3f(0.5f - r1, 0.5f - r2, 0.5f - random.GetFloat());
                d = Vector3f(0.0f, 0.0f, 1.0f);
            }
            const float length = Magnitude(d);
            position[i] = position[i] + p;
            // Dividing by the length leaves a pure direction, and the magnitude then supplies the
            // speed, so each particle costs two more square roots.
            velocity[i] = d / length * Magnitude(velocity[i] + Vector3f(0.0f, 0.0f, 1.0f));
        }
        benchmark::DoNotOptimize(position.data());
        benchmark::DoNotOptimize(velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEmitted));
}
BENCHMARK(BM_PlainDraws)->DenseRange(kCone, kMeshTriangles)->Unit(benchmark::kMicrosecond);
} // namespace

// The first two goals hold for one worker setting only, as their text says; the other settings are
// run to show how the time scales.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_OneSystem", "BM_PlainLoop", "<= 2 on 1 worker"},
                                 {"BM_HundredSystems", "BM_HundredSystemsNoWorkers", "<= 0.625 on 2 workers"},
                                 {"BM_ShapeEmission", "BM_PlainDraws", "<= 1.5"})
