/*
 * Ages, colours, moves and grows the live legacy particles once per update, and destroys the game
 * object when an autodestructing system has run empty. UpdateAnimator handles the empty case
 * first, then rebuilds the bounds in EmitterFrameState through SimulateParticles and derives the
 * largest size from them and the emitter's maxima. Per-second settings are turned into per-step
 * factors before the particle loop. Dead particles are replaced by the last one, so the array's
 * order is not stable.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
void ReseedAnimator()
{
    LegacyAnimatorRandom().SetSeed(2);
}

// NaN fails the comparison and becomes 0; 1.5 becomes 1.
float ClampDamping(float damping)
{
    return damping > 0.0f ? std::min(damping, 1.0f) : 0.0f;
}

// Each element is stored under its own name, so these strings are part of the stored form.
const char* const kColorNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                    "colorAnimation[3]", "colorAnimation[4]"};
} // namespace

// Blends two channels per multiplication, leaving 8 spare bits above each for the product. A
// negative difference wraps around, and the masks drop the borrowed bits. Blend 0 returns a
// exactly; a channel going from 0 to 255 at blend 128 gives 128 * 255 >> 8 = 127.
uint32_t BlendLegacyColor(uint32_t a, uint32_t b, uint32_t blend)
{
    const uint32_t rb =
        ((a & 0x00FF00FFu) + ((blend * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu;
    const uint32_t ga =
        ((a & 0xFF00FF00u) + blend * (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu))) & 0xFF00FF00u;
    return rb | ga;
}

ParticleAnimator::ParticleAnimator(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

void ParticleAnimator::InitializeClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Register(&ReseedAnimator);
}

void ParticleAnimator::CleanupClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Unregister(&ReseedAnimator);
}

void ParticleAnimator::SetDamping(float damping)
{
    m_Damping = ClampDamping(damping);
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Clamps before writing, and again at the end for a value just read.
    m_Damping = ClampDamping(m_Damping);
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colorAnimation[i], kColorNames[i], kMetaManagerSettings);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", kMetaManagerSettings);
    transfer.Transfer(rndForce, "rndForce", kMetaManagerSettings);
    transfer.Transfer(force, "force", kMetaManagerSettings);
    transfer.Transfer(m_Damping, "damping", kMetaManagerSettings);
    transfer.Transfer(stopSimulation, "stopSimulation", kMetaHidden);
    // Only on or off is stored; states 1 and 2 both save as true.
    bool autodestruct = m_AutodestructState != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::IsReading())
        SetAutodestruct(autodestruct);
    m_Damping = ClampDamping(m_Damping);
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

bool ParticleAnimator::ShouldAutodestruct(const EmitterFrameState& state) const
{
    // State 2 means particles have been seen alive, so an empty array is enough. In state 1 the
    // emitter must have emitted and stopped, or a system that has not started yet would be
    // destroyed.
    return m_AutodestructState != 0 && IsInPlayMode() &&
           (m_AutodestructState == 2 || (state.hasEmitted && !state.isEmitting));
}

void ParticleAnimator::UpdateAnimator(LegacyParticleArray& particles, EmitterFrameState& state, float dt)
{
    if (particles.empty())
    {
        // Due at the delayed-call manager's next pass.
        if (ShouldAutodestruct(state) && GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Comes before the stopSimulation return, so a halted system still notes that it had
    // particles.
    if (m_AutodestructState == 1)
        m_AutodestructState = 2;
    if (stopSimulation)
        return;
    state.ResetBounds();
    SimulateParticles(particles, state, dt);
    // An upper bound: the largest emitted size grown over the longest energy. Size 1, sizeGrow 1
    // and energy 3 give 8. When particles shrink, the emitted size is already the largest.
    state.maxGrownSize =
        sizeGrow >= 0.0f ? state.maxEmitSize * std::pow(1.0f + sizeGrow, state.maxEnergy) : state.maxEmitSize;
}

void ParticleAnimator::SimulateParticles(LegacyParticleArray& particles, EmitterFrameState& state, float dt)
{
    XorShiftRandom& random = LegacyAnimatorRandom();
    const Vector3f forceStep = force * dt;
    // Damping is the share of velocity kept per second, so the power makes the result independent
    // of the step length: 0.25 over half a second keeps 0.5. Growth works the same way.
    const float dampStep = std::pow(m_Damping, dt);
    const float growStep = std::pow(sizeGrow + 1.0f, dt);
    const Vector3f rndStep = rndForce * dt;
    Vector3f axis;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    const Quaternionf rotation =
        transform != nullptr ? transform->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Both axes are brought into the space the particles are simulated in; the conjugate undoes
    // the object's rotation.
    if (state.useWorldSpace)
        axis = RotateVectorByQuat(rotation, localRotationAxis) + worldRotationAxis;
    else
        axis = RotateVectorByQuat(Conjugate(rotation), worldRotationAxis) + localRotationAxis;
    const Vector3f axisStep = axis * dt;
    // Reversed, because remaining energy counts down: birth lands near keys[4], which is
    // colorAnimation[0], and death near keys[0]. At half energy t is 2, which gives
    // colorAnimation[2].
    const uint32_t keys[5] = {colorAnimation[4].GetPacked(), colorAnimation[3].GetPacked(),
                              colorAnimation[2].GetPacked(), colorAnimation[1].GetPacked(),
                              colorAnimation[0].GetPacked()};

    for (size_t i = 0; i < particles.size();)
    {
        LegacyParticle& p = particles[i];
        p.energy -= dt;
        // Written as a negation so that a NaN energy also removes the particle.
        if (!(p.energy > 0.0f))
        {
            p = particles.back();
            particles.pop_back();
            // i stays put: the particle moved in from the back has not been simulated yet.
            continue;
        }
        if (doesAnimateColor)
        {
            // An unusable start energy (0 or NaN) counts as the particle's birth.
            float t = p.energy * 4.0f / p.startEnergy;
            // The cap keeps j at 3 or less, so keys[j + 1] stays inside the array. NaN fails this
            // comparison, so it has to come before the lower clamp.
            t = t < 3.99999f ? t : 3.99999f;
            t = t > 0.0f ? t : 0.0f;
            const uint32_t j = uint32_t(t);
            const uint32_t blend = uint32_t((t - float(j)) * 255.0f + 0.5f);
            p.color = ColorRGBA32::FromPacked(BlendLegacyColor(keys[j], keys[j + 1], blend));
        }
        // Drawn even when rndForce is zero, so that setting does not shift the sequence for later
        // particles.
        const float ux = random.GetFloat();
        const float uy = random.GetFloat();
        const float uz = random.GetFloat();
        p.velocity = p.velocity * dampStep + forceStep +
                     Vector3f(rndStep.x * (1.0f - 2.0f * ux), rndStep.y * (1.0f - 2.0f * uy),
                              rndStep.z * (1.0f - 2.0f * uz));
        // Turns the velocity by a first-order step, which also lengthens it slightly: (1, 0, 0)
        // with axisStep (0, 0.1, 0) becomes (1, 0, -0.1).
        p.velocity = p.velocity + Cross(axisStep, p.velocity);
        p.position = p.position + p.velocity * dt;
        p.size *= growStep;
        state.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}
