#include "Runtime/Particles/InitialModule.h"

#include <algorithm>
#include <limits>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

InitialModule::InitialModule() : ParticleSystemModule(true) {}

void InitialModule::ResetSeed(const ParticleMainSettings& settings)
{
    random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextRandomSeed());
}

void InitialModule::StartOne(ParticleStorage& particles, size_t i, const Matrix4x4f& frame, float t, float* lifetime)
{
    const uint32_t word = random.Get();
    const float r = XorShiftRandom::FloatOf(word);
    const uint8_t r8 = XorShiftRandom::ByteOf(word);
    const ColorRGBA32 color = startColor.Evaluate(t, r8);
    const float size = startSize.Evaluate(t, r);
    *lifetime = std::max(startLifetime.Evaluate(t, r), 0.0f);
    const float rotation = startRotation.Evaluate(t, r);
    particles.position[i] = frame.GetPosition();
    particles.velocity[i] = frame.GetAxisZ();
    particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    particles.lifetime[i] = *lifetime;
    particles.startLifetime[i] = *lifetime;
    particles.size[i] = std::max(size, 0.0f);
    particles.rotation[i] = rotation;
    if (particles.usesRotationalSpeed)
        particles.rotationalSpeed[i] = 0.0f;
    particles.color[i] = color;
}

void InitialModule::Start(const ParticleMainSettings& settings, ParticleStorage& particles, const Matrix4x4f& emitFrame,
                          size_t first, float systemTime)
{
    const float t = systemTime / settings.lengthInSec;
    for (size_t i = first; i < particles.Count(); ++i)
    {
        float lifetime = 0.0f;
        StartOne(particles, i, emitFrame, t, &lifetime);
        particles.randomSeed[i] = random.Get();
        if (particles.usesAxisOfRotation)
            particles.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int k = 0; k < particles.numEmitAccumulators; ++k)
            particles.emitAccumulator[k][i] = 0.0f;
    }
}

void InitialModule::StartFromBatches(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                                     ParticleStorage& particles, const EmissionBatch& batch)
{
    const float t = batch.time / settings.lengthInSec;
    const Matrix4x4f frame = settings.moveWithTransform ? Matrix4x4f::Identity() : runtime.localToWorld;
    size_t count = particles.Count();
    // Room for the whole batch, given back at the end for the particles that were not appended.
    const size_t n = size_t(std::min<uint64_t>(batch.count, uint64_t(std::max(maxNumParticles, 0))));
    particles.Resize(count + n);
    for (size_t k = 0; k < n; ++k)
    {
        float lifetime = 0.0f;
        StartOne(particles, count, frame, t, &lifetime);
        const float rate = k < batch.rateCount ? 1.0f : 0.0f;
        const float remaining = lifetime - batch.age - (float(k) + batch.accumulator) * batch.spacing * rate;
        if (remaining < 0.0f)
            continue;
        particles.lifetime[count] = remaining;
        particles.randomSeed[count] = random.Get();
        if (particles.usesAxisOfRotation)
            particles.axisOfRotation[count] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < particles.numEmitAccumulators; ++a)
            particles.emitAccumulator[a][count] = 0.0f;
        ++count;
    }
    particles.Resize(count);
}

Vector3f InitialModule::ReadWorldGravity()
{
    IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f InitialModule::GetGravity(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime) const
{
    const Vector3f g = runtime.worldGravity * gravityModifier;
    // localToWorld carries no scale: its inverse's rotation brings world axes into local ones.
    return settings.moveWithTransform ? runtime.worldToLocal.MultiplyVector3(g) : g;
}

void InitialModule::Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                           ParticleStorage& particles, size_t first, size_t end, float dt) const
{
    const Vector3f dv = GetGravity(settings, runtime) * dt;
    if (SqrMagnitude(dv) >= 1e-8f)
        for (size_t i = first; i < end; ++i)
            particles.velocity[i] = particles.velocity[i] + dv;
    for (size_t i = first; i < end; ++i)
        particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (particles.usesRotationalSpeed)
        for (size_t i = first; i < end; ++i)
            particles.rotationalSpeed[i] = 0.0f;
}

void InitialModule::CheckConsistency()
{
    startLifetime.scalar = ClampStored(startLifetime.scalar, 0.05f, 100000.0f);
    startLifetime.BuildOptimized();
    startSize.scalar = ClampStored(startSize.scalar, 0.0f, std::numeric_limits<float>::infinity());
    startSize.BuildOptimized();
    maxNumParticles = std::max(maxNumParticles, 0);
}

template <class TransferFunction> void InitialModule::Transfer(TransferFunction& transfer)
{
    m_Enabled = true;
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
}

template void InitialModule::Transfer(BinaryWriteTransfer&);
template void InitialModule::Transfer(BinaryReadTransfer&);
template void InitialModule::Transfer(RemapPPtrTransfer&);
template void InitialModule::Transfer(TypeTreeBuildTransfer&);
