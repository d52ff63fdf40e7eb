// A particle system's stored form read from outside bytes. The first input byte picks what the read
// system is then put through (bit 0: the start values of a few particles; bit 1: played, frame by frame
// through the pre-update, step and finish, then a prewarm window and the script records out and back);
// the rest is the stored form. Whatever was read must keep its settings and modules within their limits,
// evaluate every start curve and colour without leaving them, count its emission within its particle
// limit, be stable (written, read back and written again it gives the same bytes) and, played, never hold
// more particles than its limit. With bit 2 the rest is instead a particle system renderer's stored form:
// once checked its settings must be within their limits and stable, and its sorting and quad writing must
// handle hostile particles (NaN, huge ages) in any mode it holds.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Particles/Rendering/ParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: particle system read back inconsistent: %s\n", what);
    std::abort();
}

void CheckCurve(MinMaxCurve& curve)
{
    if (curve.minMaxState < kMMCScalar || curve.minMaxState > kMMCTwoConstants)
        Fail("curve state outside 0..3");
    for (float t : {0.0f, 0.5f, 1.0f})
        curve.Evaluate(t, 0.5f);
    curve.GetRange();
    curve.GetIntegralRange();
    curve.GetDoubleIntegralRange();
}

void CheckGradient(MinMaxGradient& gradient)
{
    if (gradient.minMaxState < kMMGColor || gradient.minMaxState > kMMGTwoGradients)
        Fail("gradient state outside 0..3");
    for (const Gradient* g : {&gradient.maxGradient, &gradient.minGradient})
        if (g->m_NumColorKeys > Gradient::kMaxKeys || g->m_NumAlphaKeys > Gradient::kMaxKeys)
            Fail("gradient key count past the slots");
    OptimizedGradient max, min;
    gradient.BuildOptimized(max, min);
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        gradient.Evaluate(t, 128);
        gradient.Evaluate(t, 128, max, min);
    }
}
void CheckRenderer(const uint8_t* bytes, size_t size)
{
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ClassID::ParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    if (renderer == nullptr)
        return;
    ByteArray stored(kMemTempAlloc);
    stored.assign(bytes, bytes + size);
    ReadObjectFromByteArray(*renderer, stored, kTransferNone);
    renderer->CheckConsistency();
    renderer->RebuildMeshCaches();
    if (!(renderer->GetMaxParticleSize() >= 0.0f) ||
        !(renderer->GetNormalDirection() >= 0.0f && renderer->GetNormalDirection() <= 1.0f))
        Fail("renderer settings outside their limits");
    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(*renderer, first, kTransferNone) &&
        ReadObjectFromByteArray(*renderer, first, kTransferNone) &&
        WriteObjectToByteArray(*renderer, second, kTransferNone) &&
        (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
        Fail("renderer's written form changed after reading it back");

    // Hostile particles through the read sort and render modes.
    constexpr size_t kCount = 6;
    ParticleStorage particles;
    particles.Resize(kCount);
    const float nan = std::nanf("");
    const float values[kCount] = {0.0f, 1.0f, nan, 1e30f, -1e30f, 70000.0f};
    for (size_t i = 0; i < kCount; ++i)
    {
        particles.position[i] = Vector3f(values[i], values[(i + 1) % kCount], -values[(i + 2) % kCount]);
        particles.velocity[i] = Vector3f(values[(i + 3) % kCount], 0.0f, 1.0f);
        particles.size[i] = values[(i + 4) % kCount];
        particles.rotation[i] = values[(i + 5) % kCount];
        particles.startLifetime[i] = 100000.0f;
        particles.lifetime[i] = values[i];
        particles.color[i] = ColorRGBA32(255, 255, 255, 255);
    }
    ParticleRenderData data;
    data.Allocate(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        data.colors[i] = particles.color[i];
        data.sizes[i] = particles.size[i];
    }
    data.AllocateUVFrames(0);
    for (size_t i = 0; i < kCount; ++i)
        data.uvFrames[i] = values[i];
    ParticleRenderContext context;
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(2, 2) = -1.0f;
    context.SetMatrices(view, Matrix4x4f::Identity());
    context.SetSizeLimit(false, 100.0f, 1000.0f, renderer->GetMaxParticleSize());
    context.tilesX = 3;
    context.tilesY = 2;
    context.velocityScale = renderer->GetVelocityScale();
    context.lengthScale = renderer->GetLengthScale();
    context.cameraVelocityScale = renderer->GetCameraVelocityScale();
    context.SetAxesAndNormals(renderer->GetRenderMode(), renderer->GetNormalDirection());
    ParticleSystemRenderer::SortParticles(context.viewWorld, particles, renderer->GetSortMode(), &data);
    std::vector<ParticleQuadVertex> quads(kCount * 4);
    ParticleSystemRenderer::WriteQuads(renderer->GetRenderMode(), context, particles, data, 0, kCount,
                                       quads.data());
    DestroySingleObject(renderer);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterParticleClasses);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t pick = input.U8();
    if ((pick & 4) != 0)
    {
        CheckRenderer(input.Rest(), input.RestSize());
        return 0;
    }
    auto* system = static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    if (system == nullptr)
        return 0;
    ByteArray stored(kMemTempAlloc);
    stored.assign(input.Rest(), input.Rest() + input.RestSize());
    ReadObjectFromByteArray(*system, stored, kTransferNone);

    const ParticleMainSettings& settings = system->GetSettings();
    if (!(settings.lengthInSec >= 0.1f && settings.lengthInSec <= 100000.0f) || !(settings.startDelay >= 0.0f) ||
        !(settings.speed >= 0.0f))
        Fail("settings outside their limits");
    InitialModule& initial = system->GetInitialModule();
    if (!(initial.startLifetime.scalar >= 0.05f && initial.startLifetime.scalar <= 100000.0f) ||
        !(initial.startSize.scalar >= 0.0f) || initial.maxNumParticles < 0)
        Fail("initial module outside its limits");
    EmissionModule& emission = system->GetEmissionModule();
    if (emission.burstCount > EmissionModule::kMaxBursts || !(emission.rate.scalar >= 0.0f))
        Fail("emission module outside its limits");
    for (MinMaxCurve* curve : {&initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation,
                               &emission.rate, &system->GetSizeModule().curve, &system->GetVelocityModule().x,
                               &system->GetClampVelocityModule().magnitude, &system->GetUVModule().frameOverTime})
        CheckCurve(*curve);
    for (MinMaxGradient* gradient : {&initial.startColor, &system->GetColorModule().gradient,
                                     &system->GetColorBySpeedModule().gradient})
        CheckGradient(*gradient);

    // Emission over a whole loop in one step and in a wrapped step: never beyond the particle limit.
    ParticleEmissionState state;
    uint32_t total = 0, rate = 0;
    emission.CalculateEmission(state, Vector3f(1.0f, 0.0f, 0.0f), 0.0f, settings.lengthInSec, settings.lengthInSec,
                               settings.lengthInSec, initial.maxNumParticles, &total, &rate);
    if (rate > uint32_t(initial.maxNumParticles) + 1u)
        Fail("emission beyond the particle limit");
    emission.CalculateEmission(state, Vector3f(), settings.lengthInSec * 0.9f, settings.lengthInSec * 0.1f, 1.0f,
                               settings.lengthInSec, initial.maxNumParticles, &total, &rate);

    ByteArray first(kMemTempAlloc);
    ByteArray second(kMemTempAlloc);
    if (WriteObjectToByteArray(*system, first, kTransferNone) && ReadObjectFromByteArray(*system, first, kTransferNone) &&
        WriteObjectToByteArray(*system, second, kTransferNone) &&
        (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
        Fail("written form changed after reading it back");

    if ((pick & 1) != 0)
    {
        // The start values of a few particles from the read modules.
        ParticleStorage& particles = system->GetParticles();
        initial.ResetSeed(settings);
        particles.Resize(4);
        initial.Start(settings, particles, Matrix4x4f::Identity(), 0, settings.lengthInSec * 0.5f);
        for (size_t i = 0; i < particles.Count(); ++i)
            if (particles.lifetime[i] < 0.0f || particles.size[i] < 0.0f)
                Fail("a started particle with a negative lifetime or size");
    }
    if ((pick & 2) != 0)
    {
        // Kept to a fuzzer's pace: a few thousand particles, ten sub-steps a frame at most.
        initial.maxNumParticles = std::min(initial.maxNumParticles, 2000);
        system->GetSettings().speed = std::min(system->GetSettings().speed, 3.0f);
        ParticleSystemRuntime& runtime = system->GetRuntime();
        runtime.playing = true;
        runtime.supportsProcedural = system->ComputeSupportsProcedural();
        const float frames[] = {1.0f / 60.0f, 0.1f, 0.0f, std::nanf(""), -1.0f, 0.1f};
        // A step never adds particles past the limit (it may keep more that it was handed).
        const size_t allowed = std::max(size_t(initial.maxNumParticles), system->GetParticleCount());
        for (float dt : frames)
        {
            system->PreUpdate(false, dt);
            system->SimulateStep(system->GetParticles(), false, false, 0, dt);
            system->Finish();
            if (system->GetParticleCount() > allowed)
                Fail("more particles than the limit after a step");
        }
        float span = 0.0f;
        if (system->GetSettings().lengthInSec <= 100.0f)
            system->ComputePrewarmWindow(span, system->GetSettings().lengthInSec * 1.5f);
        std::vector<ParticleRecord> records(system->GetParticleCount());
        system->GetParticles(records.data(), records.size());
        system->SetParticles(records.data(), records.size());
        if (system->GetParticleCount() > records.size())
            Fail("script records made particles");
    }
    DestroySingleObject(system);
    return 0;
}
