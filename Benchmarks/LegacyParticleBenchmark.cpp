// The legacy particles' per-frame CPU work beside plain peers (no packaged particle library draws these
// quads; the peers are the arithmetic and memory limit).
//
// Frame: 16250 particles through the animator's step (ageing, the colour keys, damping, force, random
// force, the rotation axis, growth, the box) and the renderer's camera-facing quads, beside a plain loop of
// the same per-particle arithmetic writing the same 36-byte vertices, and beside a memcpy of the vertex
// bytes: goal <= 2x the plain loop.
// Sort: the back-to-front gnome sort of 2,000 particles in random order, beside std::sort of their
// depths (reported: the sort is quadratic by design).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/RegisterParticleClasses.h"

namespace
{
constexpr float kDt = 1.0f / 60.0f;
// Both frame benchmarks and the vertex copy use this count, so their items-per-second figures
// compare directly.
constexpr size_t kFrameParticles = kMaxLegacyParticles;
constexpr size_t kSortParticles = 2000;

// The pointers are not owned. The engine objects live until the process ends, and view is a copy
// taken once, so moving the camera later would leave it out of date.
struct Scene
{
    GameObject* object = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = nullptr;
    ParticleRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    Matrix4x4f view;
};

// Built on the first call and shared by the benchmarks that need it. A non-null object marks it as
// built, so the engine start and the settings below happen once whichever benchmark runs first.
Scene& GetScene()
{
    static Scene s_Scene;
    if (s_Scene.object != nullptr)
        return s_Scene;
    // The particle classes join the camera engine's registration.
    RegisterParticleClasses();
    StartCameraEngineOnce();
    s_Scene.object = CreateGameObjectWithHideFlags("Legacy", true, 0, "Transform", "EllipsoidParticleEmitter",
                                                   "ParticleAnimator", "ParticleRenderer", nullptr);
    s_Scene.emitter = static_cast<EllipsoidParticleEmitter*>(
        s_Scene.object->FindComponentExactClass(ClassID::EllipsoidParticleEmitter));
    s_Scene.animator =
        static_cast<ParticleAnimator*>(s_Scene.object->FindComponentExactClass(ClassID::ParticleAnimator));
    s_Scene.renderer =
        static_cast<ParticleRenderer*>(s_Scene.object->FindComponentExactClass(ClassID::ParticleRenderer));
    s_Scene.renderer->Reset();
    // Assigned after Reset so that this value is the one that stands.
    s_Scene.renderer->maxParticleSize = 1.0f;
    // BM_PlainLoop repeats these settings by hand as its constants: force, random force, axis, the
    // 0.9 damping and the growth as 1.01. Change both together, or the two benchmarks stop doing
    // the same work.
    s_Scene.animator->force = Vector3f(0.0f, -1.0f, 0.0f);
    s_Scene.animator->rndForce = Vector3f(0.5f, 0.5f, 0.5f);
    s_Scene.animator->worldRotationAxis = Vector3f(0.0f, 0.1f, 0.0f);
    s_Scene.animator->SetDamping(0.9f);
    s_Scene.animator->sizeGrow = 0.01f;
    GameObject* eye = CreateGameObjectWithHideFlags("Eye", true, 0, "Transform", "Camera", nullptr);
    s_Scene.camera = static_cast<Camera*>(eye->FindComponentExactClass(ClassID::Camera));
    s_Scene.view = s_Scene.camera->GetWorldToCameraMatrix();
    return s_Scene;
}

// Long-lived particles in front of the camera, at spread positions and speeds.
void Fill(LegacyParticleArray& particles, size_t count)
{
    particles.resize(count);
    // The fixed seed gives every caller the same particles, so the frame benchmarks start from
    // equal data and both sorts get the same order.
    XorShiftRandom random(7);
    for (LegacyParticle& p : particles)
    {
        // The emitter's array is reused when a benchmark function is run again, so each particle
        // is first cleared of the rotation, speed and size left by the last run.
        p = LegacyParticle{};
        p.position = Vector3f(random.GetFloat() * 10.0f - 5.0f, random.GetFloat() * 10.0f - 5.0f,
                              5.0f + random.GetFloat() * 50.0f);
        p.velocity = Vector3f(random.GetFloat() - 0.5f, random.GetFloat(), random.GetFloat() - 0.5f);
        p.size = 0.2f + random.GetFloat();
        p.angularVelocity = 1.0f;
        // At 1e9 neighbouring floats are 64 apart, so subtracting 1/60 leaves the energy
        // unchanged. No particle ages out and the count stays fixed however many iterations run.
        p.energy = p.startEnergy = 1e9f;
        p.color = ColorRGBA32(255, 255, 255, 255);
    }
}

// Blends four 8-bit channels two at a time, with weight blend / 256. Differences may wrap below
// zero; the unsigned sum wraps back and the mask drops the fraction. From 0xB4FFFFFF to 0x0AFFFFFF
// at blend 255, the alpha is (180 * 256 - 170 * 255) / 256 = 10, so the result is 0x0AFFFFFF.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t blend)
{
    const uint32_t rb =
        ((a & 0x00FF00FFu) + ((blend * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu;
    // No shift back here: the upper channels were moved down by 8 before the subtraction, and the
    // multiplication by blend brings them up again.
    const uint32_t ga =
        ((a & 0xFF00FF00u) + blend * (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu))) & 0xFF00FF00u;
    return rb | ga;
}

void BM_AnimatorAndRenderer(benchmark::State& state)
{
    Scene& scene = GetScene();
    LegacyParticleArray& particles = scene.emitter->GetParticles();
    Fill(particles, kFrameParticles);
    std::vector<LegacyParticleVertex> vertices(kFrameParticles * 4);
    // No emitter step runs in this benchmark, so the frame state that the animator receives is
    // filled in by hand.
    EmitterFrameState& frame = scene.emitter->GetFrameState();
    frame.useWorldSpace = true;
    frame.maxEmitSize = 1.0f;
    frame.maxEnergy = 3.0f;
    for (auto _ : state)
    {
        // The animator goes first, so the quads are built from the positions and colours of this
        // step. The particles carry over from one iteration to the next.
        scene.animator->UpdateAnimator(particles, frame, kDt);
        scene.renderer->BuildQuads(particles, scene.view, *scene.camera, Vector3f(0.0f, 0.0f, 0.0f),
                                   vertices.data());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrameParticles));
}

// The same per-particle work written straight: the five-key fade, the three draws, the forces, the
// move, the growth, the box, and one camera-facing quad of four vertices.
void BM_PlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    LegacyParticleArray particles(kMemParticles);
    Fill(particles, kFrameParticles);
    std::vector<LegacyParticleVertex> vertices(kFrameParticles * 4);
    XorShiftRandom random(2);
    const uint32_t keys[5] = {0x0AFFFFFFu, 0xB4FFFFFFu, 0xFFFFFFFFu, 0xB4FFFFFFu, 0x0AFFFFFFu};
    const Matrix4x4f& view = scene.view;
    // View width per unit of depth. Times the depth -P.z it gives the width there, the cap on a
    // particle's size that matches a maxParticleSize of 1.
    const float limitScale = scene.camera->GetFarPlaneWidth() / scene.camera->GetFar();
    // Per-second factors turned into per-step ones: 0.9^(1/60) is about 0.99825, and sixty such
    // steps multiply back to 0.9.
    const float damp = std::pow(0.9f, kDt), grow = std::pow(1.01f, kDt);
    const Vector3f force(0.0f, -kDt, 0.0f), rnd(0.5f * kDt, 0.5f * kDt, 0.5f * kDt),
        axis(0.0f, 0.1f * kDt, 0.0f);
    for (auto _ : state)
    {
        MinMaxBox box;
        for (size_t i = 0; i < particles.size(); ++i)
        {
            LegacyParticle& p = particles[i];
            p.energy -= kDt;
            // Full energy would give t = 4 and read past the fifth key. The clamp gives 3.99999,
            // so j = 3, j + 1 = 4 and the blend weight is 255.
            float t = std::min(p.energy * 4.0f / p.startEnergy, 3.99999f);
            const uint32_t j = uint32_t(t);
            p.color = ColorRGBA32::FromPacked(
                Blend(keys[j], keys[j + 1], uint32_t((t - float(j)) * 255.0f + 0.5f)));
            // Separate variables fix the order of the draws as x, y, z. Below, 1 - 2u turns a draw
            // of 0 into +1 and a draw of 1 into -1.
            const float ux = random.GetFloat(), uy = random.GetFloat(), uz = random.GetFloat();
            p.velocity =
                p.velocity * damp + force +
                Vector3f(rnd.x * (1.0f - 2.0f * ux), rnd.y * (1.0f - 2.0f * uy), rnd.z * (1.0f - 2.0f * uz));
            // A small-angle turn: the cross product with the axis already scaled by the step is
            // added to the velocity. The move on the next line uses this new velocity.
            p.velocity = p.velocity + Cross(axis, p.velocity);
            p.position = p.position + p.velocity * kDt;
            p.size *= grow;
            box.Encapsulate(p.position);
            p.rotation += p.angularVelocity * kDt;

            const Vector3f P = view.MultiplyPoint3(p.position);
            const float h = std::min(-P.z * limitScale, p.size) * 0.5f;
            const float hs = h * std::sin(p.rotation), hk = h * std::cos(p.rotation);
            // With rotation 0, hs is 0 and hk is h, so the corners run (-h, h), (h, h), (h, -h),
            // (-h, -h), in the same order as the uv table below.
            const Vector3f corners[4] = {
                P + Vector3f(hs - hk, hs + hk, 0.0f), P + Vector3f(hs + hk, -hs + hk, 0.0f),
                P + Vector3f(-hs + hk, -hs - hk, 0.0f), P + Vector3f(-hs - hk, hs - hk, 0.0f)};
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k)
                vertices[i * 4 + size_t(k)] = {corners[k], Vector3f(0.0f, 0.0f, 1.0f), p.color, uv[k][0],
                                               uv[k][1]};
        }
        // Nothing else reads the box, so without this the compiler could drop the work of growing
        // it.
        benchmark::DoNotOptimize(box);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrameParticles));
}

void BM_VertexCopy(benchmark::State& state)
{
    // The vectors are zero-filled here, so their memory is already touched before timing. One copy
    // moves 65,000 vertices of 36 bytes, 2,340,000 bytes.
    std::vector<LegacyParticleVertex> source(kFrameParticles * 4), target(kFrameParticles * 4);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(LegacyParticleVertex));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrameParticles));
}

void BM_GnomeSort(benchmark::State& state)
{
    Scene& scene = GetScene();
    LegacyParticleArray unsorted(kMemParticles), particles(kMemParticles);
    Fill(unsorted, kSortParticles);
    for (auto _ : state)
    {
        // The sort works in place, so each iteration must restore the random order. The copy is
        // timed, but BM_StdSortOfDepths makes the same one.
        particles = unsorted;
        ParticleRenderer::SortBackToFront(particles, scene.view);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}

void BM_StdSortOfDepths(benchmark::State& state)
{
    Scene& scene = GetScene();
    LegacyParticleArray unsorted(kMemParticles), particles(kMemParticles);
    Fill(unsorted, kSortParticles);
    std::vector<float> depths(kSortParticles);
    const Matrix4x4f& view = scene.view;
    for (auto _ : state)
    {
        particles = unsorted;
        for (size_t i = 0; i < kSortParticles; ++i)
        {
            const Vector3f& p = particles[i].position;
            // Only the rotation part of the view's third row is used. The translation would add
            // the same amount to each depth and could not change the order.
            depths[i] = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z;
        }
        // View space looks along -z, so ascending order puts the farthest first. Only floats move
        // here, not whole particles.
        std::sort(depths.begin(), depths.end());
        benchmark::DoNotOptimize(depths.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}
} // namespace

BENCHMARK(BM_AnimatorAndRenderer);
BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_VertexCopy);
BENCHMARK(BM_GnomeSort);
BENCHMARK(BM_StdSortOfDepths);

// The strings repeat the function names registered above, so a renamed benchmark must be renamed
// here too.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_AnimatorAndRenderer", "BM_PlainLoop", "<= 2"},
                                 {"BM_AnimatorAndRenderer", "BM_VertexCopy"},
                                 {"BM_GnomeSort", "BM_StdSortOfDepths", "reported"})
