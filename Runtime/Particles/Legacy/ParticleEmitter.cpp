/*
 * Advances the legacy emitters once a frame and gives birth to their particles.
 * UpdateLegacyParticles walks a linked list of emitters, and UpdateParticles emits first, then
 * hands the same particle array and frame state to the animator and the collider and queues the
 * renderer. TimedEmit turns the emission rate into a count, and EmitBorn appends the particles,
 * works out their start velocity and leaves the rest to the subclass's InitNewParticles. The list
 * and the random generators are file-wide state, so the order of updates decides which emitter
 * gets which draws.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr float kTwoPi = 6.28318530718f;

// Callers get these generators by reference through the accessors below, so a draw made anywhere
// advances the shared sequence. ReseedEmission resets only the emission generator.
XorShiftRandom s_EmissionRandom(5);
XorShiftRandom s_EllipsoidRandom(3);
XorShiftRandom s_MeshRandom(4);
XorShiftRandom s_AnimatorRandom(2);

// The update list: append order, constant-time unlinking; unlinked members at exit.
struct EmitterList
{
    ParticleEmitter* first = nullptr;
    ParticleEmitter* last = nullptr;
    size_t count = 0;
};
EmitterList s_List;

void ReseedEmission()
{
    s_EmissionRandom.SetSeed(5);
}

// The upper bound also turns an infinite energy into 1e20, so the sums and ratios built on it
// start from a finite number.
float ClampEnergy(float e)
{
    // NaN and negatives become 0.
    return e > 0.0f ? std::min(e, 1e20f) : 0.0f;
}
} // namespace

// The links and m_Listed are private to ParticleEmitter, and this friend is where they are
// written. Neither Append nor Unlink checks the present state: a second Append of the same emitter
// would corrupt the links and the count, so callers test m_Listed first.
struct LegacyEmitterListAccess
{
    static void Append(ParticleEmitter& emitter)
    {
        emitter.m_Previous = s_List.last;
        emitter.m_Next = nullptr;
        if (s_List.last != nullptr)
            s_List.last->m_Next = &emitter;
        else
            s_List.first = &emitter;
        s_List.last = &emitter;
        emitter.m_Listed = true;
        ++s_List.count;
    }
    // With A, B, C listed, unlinking B joins A to C and takes the count from 3 to 2. The emitter's
    // own links are cleared, so Next on an unlinked emitter gives null.
    static void Unlink(ParticleEmitter& emitter)
    {
        if (emitter.m_Previous != nullptr)
            emitter.m_Previous->m_Next = emitter.m_Next;
        else
            s_List.first = emitter.m_Next;
        if (emitter.m_Next != nullptr)
            emitter.m_Next->m_Previous = emitter.m_Previous;
        else
            s_List.last = emitter.m_Previous;
        emitter.m_Previous = emitter.m_Next = nullptr;
        emitter.m_Listed = false;
        --s_List.count;
    }
    static ParticleEmitter* Next(const ParticleEmitter& emitter) { return emitter.m_Next; }
};

XorShiftRandom& LegacyEmissionRandom()
{
    return s_EmissionRandom;
}
XorShiftRandom& LegacyEllipsoidRandom()
{
    return s_EllipsoidRandom;
}
XorShiftRandom& LegacyMeshRandom()
{
    return s_MeshRandom;
}
XorShiftRandom& LegacyAnimatorRandom()
{
    return s_AnimatorRandom;
}

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_Particles(kMemParticles)
{
}

// Without this the list would keep a pointer to freed memory, and the next walk would follow it.
ParticleEmitter::~ParticleEmitter()
{
    if (m_Listed)
        LegacyEmitterListAccess::Unlink(*this);
}

void ParticleEmitter::InitializeClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Register(&ReseedEmission);
}

void ParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Unregister(&ReseedEmission);
}

// The strings are the stored names. They differ from the members for useWorldSpace and oneShot, so
// renaming a member must leave its string as it is.
template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
    transfer.Transfer(m_Emit, "m_Emit", kMetaManagerSettings);
    transfer.Align();
    transfer.Transfer(minSize, "minSize", kMetaManagerSettings);
    transfer.Transfer(maxSize, "maxSize", kMetaManagerSettings);
    transfer.Transfer(minEnergy, "minEnergy", kMetaManagerSettings);
    transfer.Transfer(maxEnergy, "maxEnergy", kMetaManagerSettings);
    transfer.Transfer(minEmission, "minEmission", kMetaManagerSettings);
    transfer.Transfer(maxEmission, "maxEmission", kMetaManagerSettings);
    transfer.Transfer(worldVelocity, "worldVelocity", kMetaManagerSettings);
    transfer.Transfer(localVelocity, "localVelocity", kMetaManagerSettings);
    transfer.Transfer(rndVelocity, "rndVelocity", kMetaManagerSettings);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", kMetaManagerSettings);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", kMetaManagerSettings);
    transfer.Transfer(rndRotation, "rndRotation", kMetaManagerSettings);
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(oneShot, "m_OneShot");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

void ParticleEmitter::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    if (IsActive())
        ResetEmitterPosition();
    if (oneShot)
        ClearParticles();
    // Listing does not depend on m_Enabled: a disabled emitter stays in the list and
    // UpdateParticles returns early for it.
    SetInUpdateList(IsActive());
}

void ParticleEmitter::Deactivate(int operation)
{
    Super::Deactivate(operation);
    m_FrameState.hasEmitted = false;
    SetInUpdateList(false);
}

// An emitter that leaves the list and comes back goes to the end, so it then updates after the
// others.
void ParticleEmitter::SetInUpdateList(bool listed)
{
    if (listed && !m_Listed)
        LegacyEmitterListAccess::Append(*this);
    else if (!listed && m_Listed)
        LegacyEmitterListAccess::Unlink(*this);
}

// The emission carry is kept, so a fraction of a particle accumulated before the clear still
// counts towards the next one.
void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    SetInUpdateList(IsActive());
}

// Both positions become equal, so the movement seen by the next velocity calculation starts from
// zero.
void ParticleEmitter::ResetEmitterPosition()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    m_EmitterPosition = useWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::UpdateParticles(float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Enabled)
        return;
    // maxGrownSize restarts from maxSize every frame, before the animator runs, so growth noted in
    // an earlier frame does not linger. The renderer pads its bounds with it.
    m_FrameState.maxEmitSize = maxSize;
    m_FrameState.maxGrownSize = maxSize;
    m_FrameState.maxEnergy = ClampEnergy(maxEnergy);
    m_FrameState.useWorldSpace = useWorldSpace;
    // This records that emission was switched on, even if no particle was born, and stays set
    // until Deactivate clears it.
    if (m_Emit)
        m_FrameState.hasEmitted = true;
    m_FrameState.isEmitting = m_Emit;

    // The animator is looked up before emission because its autodestruction test decides whether
    // an empty one-shot may burst.
    auto* animator = static_cast<ParticleAnimator*>(gameObject->FindComponentExactClass(ClassID::ParticleAnimator));
    // An emptied one-shot emitter about to be destroyed does not burst again.
    if (m_Emit && !(animator != nullptr && oneShot && m_Particles.empty() && animator->ShouldAutodestruct(m_FrameState)))
        TimedEmit(dt);
    // The animator runs after emission, so newborn particles are aged in their birth frame too;
    // InitParticleEnergy adds dt to make up for that.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_FrameState, dt);
    if (auto* collider =
            static_cast<WorldParticleCollider*>(gameObject->FindComponentExactClass(ClassID::WorldParticleCollider)))
    {
        // Collision handlers may destroy this emitter or its game object.
        const int selfID = GetInstanceID();
        collider->UpdateCollider(m_Particles, m_FrameState, dt);
        // The lookup by ID must come first: it touches no member, and the short circuit keeps
        // GetGameObjectPtr from being called on a destroyed emitter.
        if (Object::LookupInstanceID(selfID) == nullptr || GetGameObjectPtr() == nullptr)
            return;
        gameObject = GetGameObjectPtr();
    }
    if (auto* renderer = static_cast<ParticleRenderer*>(gameObject->FindComponentExactClass(ClassID::ParticleRenderer)))
        renderer->SetPendingSceneUpdate(true);
}

void ParticleEmitter::TimedEmit(float dt)
{
    // Capacity: negative stored figures count as 0 before the unsigned conversion.
    const float emission = maxEmission > 0.0f ? maxEmission : 0.0f;
    const float energy = maxEnergy > 0.0f ? maxEnergy : 0.0f;
    uint32_t capacity;
    if (oneShot)
        capacity = emission > float(kMaxLegacyParticles) ? kMaxLegacyParticles : uint32_t(emission + 0.5f);
    else
    {
        // The reservation fits the steady population, births per second times life. At 50 a second
        // for 3 s that is 150, and the capacity is 151, because 150 + 0.99999994 rounds to 151 in
        // single precision.
        const float steady = emission * energy;
        capacity = steady > float(kMaxLegacyParticles) ? kMaxLegacyParticles + 1
                                                        : uint32_t(steady + 0.99999994f);
    }
    m_Particles.reserve(capacity);

    // The draw is made before the count is known, so each call takes one number even if nothing is
    // born. The weight belongs to the minimum: bounds 10 and 20 with u = 0.25 give 17.5.
    const float u = s_EmissionRandom.GetFloat();
    float rate = LegacyLerp(minEmission, maxEmission, u);
    rate = std::min(rate, float(capacity));

    uint32_t count;
    // A one-shot bursts only into an empty array, so it bursts again once its particles are gone.
    // A rate of 12.6 gives 13 particles.
    if (oneShot)
        count = m_Particles.empty() && rate > 0.0f ? uint32_t(rate + 0.5f) : 0u;
    else
    {
        // The fraction left over is carried so that low rates still emit. At 50 a second and dt =
        // 1/32, the first frame accumulates 1.5625, emits 1 and carries 0.5625; the second reaches
        // 2.125, emits 2 and carries 0.125.
        const float accumulated = rate * dt + m_EmissionCarry;
        // NaN and negatives emit nothing and carry nothing on.
        count = accumulated >= 1.0f ? (accumulated < 4294967040.0f ? uint32_t(accumulated) : 4294967040u) : 0u;
        m_EmissionCarry = accumulated >= 0.0f ? accumulated - float(count) : 0.0f;
    }
    // Particles beyond the free room are dropped, not postponed, since the carry was settled from
    // the unclipped count.
    const size_t room = m_Particles.capacity() - m_Particles.size();
    count = uint32_t(std::min<size_t>(count, room));

    Transform* transform = GetGameObject().GetTransformPtr();
    // The positions shift on every call, even when nothing is born; otherwise the movement later
    // divided by one frame's dt would span several frames.
    if (useWorldSpace && transform != nullptr)
    {
        m_PreviousEmitterPosition = m_EmitterPosition;
        m_EmitterPosition = transform->GetPosition();
    }
    else
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);

    if (count >= 1)
        EmitBorn(count, CalcInvDeltaTime(dt), dt);
}

// The direct path skips the rate, the carry and the reserved room; only the limit in EmitBorn
// applies.
void ParticleEmitter::Emit(uint32_t count, float invDt)
{
    EmitBorn(count, invDt, GetTimeManager().GetDeltaTime());
}

void ParticleEmitter::EmitBorn(uint32_t count, float invDt, float dt)
{
    // InitNewParticles has no delta time parameter, so the subclass has to read it from this
    // member.
    m_EmitDeltaTime = dt;
    if (count == 0)
        return;
    // The first birth inherits no emitter movement. With the previous position still at zero, an
    // emitter at x = 100 with an inverse dt of 50 and a scale of 0.05 would add 250 units per
    // second.
    if (m_NeedsPositionReset)
    {
        ResetEmitterPosition();
        m_NeedsPositionReset = false;
    }
    const size_t first = m_Particles.size();
    // With 16200 particles held, a request for 100 appends 50; a full array appends none.
    const size_t total = std::min<size_t>(first + count, kMaxLegacyParticles);
    if (total <= first)
        return;
    m_Particles.resize(total, LegacyParticle{});
    Vector3f startVelocity;
    Matrix3x3f orientation;
    CalcEmitVelocityAndRotation(invDt, startVelocity, orientation);
    InitNewParticles(m_Particles, startVelocity, orientation, first);
}

void ParticleEmitter::CalcEmitVelocityAndRotation(float invDt, Vector3f& startVelocity, Matrix3x3f& orientation)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    // Movement is inherited only in world space. The previous position is left alone here, so
    // repeated direct emissions in one frame measure from the same point.
    if (useWorldSpace && transform != nullptr)
    {
        m_EmitterPosition = transform->GetPosition();
        QuaternionToMatrix3x3(transform->GetRotation(), orientation);
        startVelocity = orientation.MultiplyVector3(localVelocity) + worldVelocity +
                        (m_EmitterPosition - m_PreviousEmitterPosition) * invDt * emitterVelocityScale;
    }
    else
    {
        orientation.SetIdentity();
        startVelocity = localVelocity;
        if (transform != nullptr)
        {
            Matrix3x3f rotation;
            QuaternionToMatrix3x3(transform->GetRotation(), rotation);
            // The transpose of a rotation matrix is its inverse, so this brings the world velocity
            // into the emitter's frame, where the particles live.
            startVelocity = startVelocity + rotation.MultiplyVector3Transpose(worldVelocity);
        }
        else
            startVelocity = startVelocity + worldVelocity;
    }
}

void ParticleEmitter::InitParticleEnergy(XorShiftRandom& random, LegacyParticle& particle, float dt) const
{
    const float u = random.GetFloat();
    const float e = ClampEnergy(LegacyLerp(minEnergy, maxEnergy, u));
    particle.startEnergy = e;
    // For a 3 s life and dt = 0.02 the energy starts at 3.021, leaving 3.001 after the birth
    // frame. The ratio to startEnergy can thus slightly exceed 1, which the renderer clamps.
    particle.energy = e + dt + 0.001f;
}

void ParticleEmitter::InitParticleSpin(XorShiftRandom& random, LegacyParticle& particle) const
{
    // Random rotation costs an extra draw, so toggling it shifts the later values of the
    // generator.
    if (rndRotation)
        particle.rotation = (1.0f - random.GetFloat()) * kTwoPi;
    else
        particle.rotation = 0.0f;
    const float u = random.GetFloat();
    // The result lies within rndAngularVelocity either side of angularVelocity: 90 with a spread
    // of 10 and u = 0.25 gives 95 degrees, about 1.658 radians per second.
    particle.angularVelocity =
        (angularVelocity + rndAngularVelocity * (1.0f - u) - rndAngularVelocity * u) / 360.0f * 2.0f * 3.14159265f;
}

Vector3f ParticleEmitter::RandomVelocity(XorShiftRandom& random, const Matrix3x3f& orientation) const
{
    // A uniform cosine gives directions uniform over the sphere, and the cube root below makes the
    // radius uniform by volume: a draw of 0.125 gives 0.5, as half the radius holds an eighth of
    // the volume. The draws stay in separate statements because their order within one expression
    // would be unspecified.
    const float cosPhi = 1.0f - 2.0f * random.GetFloat();
    const float sinPhi = std::sqrt(std::max(0.0f, 1.0f - cosPhi * cosPhi));
    const float theta = (1.0f - random.GetFloat()) * kTwoPi;
    const float rho = std::pow(random.GetFloat(), 1.0f / 3.0f);
    const Vector3f v(sinPhi * std::cos(theta) * rho * rndVelocity.x, sinPhi * std::sin(theta) * rho * rndVelocity.y,
                     cosPhi * rho * rndVelocity.z);
    return orientation.MultiplyVector3(v);
}

void UpdateLegacyParticles()
{
    UpdateLegacyParticles(GetTimeManager().GetDeltaTime());
}

void UpdateLegacyParticles(float dt)
{
    // The negated test also rejects a NaN delta time.
    if (!(dt >= 1e-4f))
        return;
    for (ParticleEmitter* emitter = s_List.first; emitter != nullptr;)
    {
        // The neighbour and both IDs are read before the update, which may unlink or destroy this
        // emitter.
        ParticleEmitter* next = LegacyEmitterListAccess::Next(*emitter);
        const int emitterID = emitter->GetInstanceID();
        const int nextID = next != nullptr ? next->GetInstanceID() : 0;
        emitter->UpdateParticles(dt);
        // A collision handler may have destroyed the next emitter: then the walk goes on from this one's
        // new neighbour, or stops for this frame when this one is gone too.
        if (next != nullptr && Object::LookupInstanceID(nextID) == nullptr)
        {
            Object* self = Object::LookupInstanceID(emitterID);
            next = self != nullptr ? LegacyEmitterListAccess::Next(*emitter) : nullptr;
        }
        emitter = next;
    }
}

size_t CountListedLegacyEmitters()
{
    return s_List.count;
}

ParticleEmitter* FirstListedLegacyEmitter()
{
    return s_List.first;
}
