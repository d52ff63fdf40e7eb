/*
 * Builds, tears down, stores and edits one particle system, and keeps the list of systems that the
 * frame update walks. A system owns its settings, run-time record and the modules held by pointer
 * from constructor to destructor. The list is one shared array, and each listed system remembers
 * its slot in m_ActiveIndex, so the two must change together. Loading restores the stored values,
 * then prepares seeds, mesh caches and matrices before it may start playback. Deactivation,
 * destruction and the mesh callbacks wait for running jobs first. Edits that the closed-form
 * rebuild cannot reproduce set invalidateProcedural, which stops culling.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// The array holds plain pointers and owns no system; a listed system takes itself out in its
// destructor, so its entry does not outlive it.
DynamicArray<ParticleSystem*>& ActiveSystems()
{
    static DynamicArray<ParticleSystem*> systems(kMemDynamicArray);
    return systems;
}

} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
    // Each object made here has its delete in the destructor. The getters dereference these
    // pointers without a test, so none of them may be null during the system's life.
    m_Runtime = new ParticleSystemRuntime();
    m_Settings = new ParticleMainSettings();
    m_SizeModule = new SizeModule();
    m_RotationModule = new RotationModule();
    m_ColorModule = new ColorModule();
    m_UVModule = new UVModule();
    m_VelocityModule = new VelocityModule();
    m_ForceModule = new ForceModule();
    m_ExternalForcesModule = new ExternalForcesModule();
    m_ClampVelocityModule = new ClampVelocityModule();
    m_SizeBySpeedModule = new SizeBySpeedModule();
    m_RotationBySpeedModule = new RotationBySpeedModule();
    m_ColorBySpeedModule = new ColorBySpeedModule();
    m_CollisionModule = new CollisionModule();
    // SubModule is only declared at the point where the header lays out ParticleSystem, so it has
    // to be held by pointer.
    m_SubModule = new SubModule();
}

ParticleSystem::~ParticleSystem()
{
    // A listed system may be inside its job.
    SyncJobs();
    // This follows the wait, because SyncJobs walks the list and may call Finish on this system,
    // which still needs its run-time record. The deletes therefore come last.
    RemoveFromActiveList(*this);
    delete m_Runtime;
    delete m_Settings;
    delete m_SizeModule;
    delete m_RotationModule;
    delete m_ColorModule;
    delete m_UVModule;
    delete m_VelocityModule;
    delete m_ForceModule;
    delete m_ExternalForcesModule;
    delete m_ClampVelocityModule;
    delete m_SizeBySpeedModule;
    delete m_RotationBySpeedModule;
    delete m_ColorBySpeedModule;
    delete m_CollisionModule;
    delete m_SubModule;
}

void ParticleSystem::InitializeClass()
{
    GameObject::RegisterMessageHandler(
        kClassID, EngineMessages::kDidModifyMesh,
        [](Object* receiver, int, MessageData&) { static_cast<ParticleSystem*>(receiver)->OnShapeMeshModified(); }, 0);
    GameObject::RegisterMessageHandler(
        kClassID, EngineMessages::kDidDeleteMesh,
        [](Object* receiver, int, MessageData&) { static_cast<ParticleSystem*>(receiver)->OnShapeMeshDeleted(); },
        ClassID::Mesh);
    ActiveSystems().clear_dealloc();
    ActiveSystems().reserve(32);
}

void ParticleSystem::CleanupClass()
{
    SyncJobs();
    // Systems still listed are marked as unlisted before the array is emptied. Otherwise their
    // destructors would later trust an old slot number and pop from an empty array.
    for (ParticleSystem* system : ActiveSystems())
        system->m_ActiveIndex = -1;
    ActiveSystems().clear_dealloc();
}

// Lifecycle ---------------------------------------------------------------------------------------------------

void ParticleSystem::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Seeds and mesh caches are prepared before the activity test below, so an inactive system has
    // them too.
    m_InitialModule.ResetSeed(*m_Settings);
    m_ShapeModule.ResetSeed(*m_Settings);
    ResolveShapeMesh();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || awakeMode == 0 || !IsActive())
        return;
    if (const Transform* transform = static_cast<const Transform*>(gameObject->QueryComponent<Transform>()))
    {
        // PreUpdate measures the emitter's velocity from the position stored here. Taking the
        // current transform now keeps the first update from seeing a jump from an old matrix.
        m_Runtime->localToWorld = transform->GetLocalToWorldMatrixNoScale();
        m_Runtime->worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    }
    // SetParticles only ever raises maxSize, so the reset here is what lets it shrink again.
    m_Runtime->maxSize = 0.0f;
    // A binary read sets this flag in Transfer; while it stays set, CanCull answers false.
    m_Runtime->invalidateProcedural = false;
    if ((m_Particles.Count() > 0 || m_Runtime->playing) && m_ActiveIndex < 0)
        AddToActiveList(*this);
    // Play comes last because a prewarm simulates at once and needs the seeds, mesh caches and
    // matrices set above.
    if (m_Settings->playOnAwake)
        Play(true);
}

void ParticleSystem::ApplyDefaultsOnCreate()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // A renderer of a derived class counts as present as well. When the renderer class is not
    // registered the search is skipped but AddComponent is still called, so that the reason it
    // reports reaches the log.
    const int rendererClass = ClassID::ParticleSystemRenderer;
    if (Object::IsClassRegistered(rendererClass) && gameObject->FindComponentDerivedFrom(rendererClass) != nullptr)
        return;
    EngineString error;
    AddComponent(*gameObject, rendererClass, nullptr, &error);
    if (!error.empty())
        LogEngineMessage(error.c_str(), 0, "", __LINE__, kLogMessage, GetInstanceID());
}

void ParticleSystem::Deactivate(int operation)
{
    SyncJobs();
    Super::Deactivate(operation);
    // With needRestart set, the next Play of an ordinary system resets its time and loop count
    // instead of resuming.
    m_Runtime->needRestart = true;
    m_Runtime->stopEmitting = true;
    m_Runtime->playing = false;
    m_Particles.Resize(0);
    RemoveFromActiveList(*this);
}

void ParticleSystem::ResolveShapeMesh()
{
    SyncJobs();
    Mesh* mesh = m_ShapeModule.mesh;
    if (mesh != nullptr && !m_ShapeMeshUser.IsInList())
        mesh->GetObjectUsers().push_back(m_ShapeMeshUser);
    else if (mesh == nullptr)
        m_ShapeMeshUser.RemoveFromList();
    m_ShapeModule.UpdateMeshData(mesh);
}

void ParticleSystem::OnShapeMeshModified()
{
    // The wait keeps the mesh caches from being rebuilt while a job may be emitting from them.
    SyncJobs();
    m_ShapeModule.UpdateMeshData(m_ShapeModule.mesh);
}

void ParticleSystem::OnShapeMeshDeleted()
{
    SyncJobs();
    m_ShapeModule.DidDeleteMesh();
    m_ShapeMeshUser.RemoveFromList();
}

// Stored form ---------------------------------------------------------------------------------------------------

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ParticleMainSettings& s = *m_Settings;
    // Reading and writing share these calls, so their order is the order of the stored data.
    // Moving, adding or removing one changes the layout.
    transfer.Transfer(s.lengthInSec, "lengthInSec");
    transfer.Transfer(s.startDelay, "startDelay");
    transfer.Transfer(s.speed, "speed");
    transfer.Transfer(s.randomSeed, "randomSeed");
    transfer.Transfer(s.looping, "looping");
    transfer.Transfer(s.prewarm, "prewarm");
    transfer.Transfer(s.playOnAwake, "playOnAwake");
    transfer.Transfer(s.moveWithTransform, "moveWithTransform");
    // The limits are not tied to reading: each kind of transfer built from this template runs
    // Clamp and the CheckConsistency calls on the live object.
    s.Clamp();
    transfer.Transfer(m_InitialModule, "InitialModule");
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
    // The result depends on settings and modules alike, so it can be computed only after the last
    // module has been read. The test is made at compile time, and other kinds of transfer leave
    // both flags alone.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        m_Runtime->supportsProcedural = ComputeSupportsProcedural();
        m_Runtime->invalidateProcedural = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

template <class TransferFunction> void SubModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(subEmitterBirth, "subEmitterBirth");
    transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
    transfer.Transfer(subEmitterCollision, "subEmitterCollision");
    transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
    transfer.Transfer(subEmitterDeath, "subEmitterDeath");
    transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
}

int SubModule::GetSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const
{
    int n = 0;
    // Targets that do not resolve are skipped, so the output is packed. With only subEmitterBirth1
    // and subEmitterDeath resolving, out[0] and out[1] are filled and 2 is returned; later entries
    // stay untouched. A system named in two fields appears twice.
    for (const PPtr<ParticleSystem>* target : {&subEmitterBirth, &subEmitterBirth1, &subEmitterCollision,
                                               &subEmitterCollision1, &subEmitterDeath, &subEmitterDeath1})
        if (ParticleSystem* system = *target)
            out[n++] = system;
    return n;
}

// The template's body is visible only in this file, so these instantiations let code elsewhere
// link against it.
template void SubModule::Transfer(BinaryWriteTransfer&);
template void SubModule::Transfer(BinaryReadTransfer&);
template void SubModule::Transfer(RemapPPtrTransfer&);
template void SubModule::Transfer(TypeTreeBuildTransfer&);

bool ParticleSystem::ComputeSupportsProcedural() const
{
    // Without moveWithTransform the emitter's own movement enters the simulation: PreUpdate
    // derives emitterVelocity from it each frame, and that cannot be recomputed from the time
    // alone.
    if (!m_Settings->moveWithTransform)
        return false;
    // One scalar or one curve is accepted; any other state of the start lifetime rules the closed
    // form out.
    const int lifetimeState = m_InitialModule.startLifetime.minMaxState;
    if (lifetimeState != kMMCScalar && lifetimeState != kMMCCurve)
        return false;
    if (m_EmissionModule.type == EmissionModule::kEmissionTypeDistance)
        return false;
    // These modules rule it out merely by being enabled, whatever their values. Rotation, velocity
    // and force below are allowed as long as their curves pass IsValidForPolynomial.
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() ||
        m_RotationBySpeedModule->GetEnabled() || m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    if (m_RotationModule->GetEnabled() && !m_RotationModule->curve.IsValidForPolynomial())
        return false;
    if (m_VelocityModule->GetEnabled() &&
        !(m_VelocityModule->x.IsValidForPolynomial() && m_VelocityModule->y.IsValidForPolynomial() &&
          m_VelocityModule->z.IsValidForPolynomial()))
        return false;
    // A force with randomizePerFrame fails even when its three curves are valid.
    if (m_ForceModule->GetEnabled() &&
        (m_ForceModule->randomizePerFrame ||
         !(m_ForceModule->x.IsValidForPolynomial() && m_ForceModule->y.IsValidForPolynomial() &&
           m_ForceModule->z.IsValidForPolynomial())))
        return false;
    // Size, colour, UV, size by speed and colour by speed are not tested, so enabling them does
    // not prevent the closed form. A new module whose result depends on earlier steps needs a test
    // of its own above.
    return true;
}

// Script operations -----------------------------------------------------------------------------------------------

void ParticleSystem::SetEmissionRate(float rate)
{
    // Culling is off from here until a restart in Play or a load on an active object clears the
    // flag.
    m_Runtime->invalidateProcedural = true;
    m_EmissionModule.rate.scalar = rate;
    m_EmissionModule.rate.BuildOptimized();
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    m_InitialModule.startColor.maxColor = color.ToColorRGBA32(); // NaN reads as 0
}

void ParticleSystem::EnsureScriptChannels()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.EnsureAxisOfRotation();
    // Two is the most birth sub-emitters a system can name, and PreUpdate gives each of them one
    // accumulator.
    m_Particles.SetEmitAccumulatorCount(2);
}

void ParticleSystem::SetParticles(const ParticleRecord* records, size_t n)
{
    // Particles placed by a script come from no emission batch, so the closed form could not bring
    // them back.
    m_Runtime->invalidateProcedural = true;
    // The optional channels must exist and the store must have n slots before WriteRange fills
    // them.
    EnsureScriptChannels();
    m_Particles.Resize(n);
    m_Particles.WriteRange(0, n, records);
    // These pointers are taken after the Resize, which may move the arrays.
    float* lifetime = m_Particles.lifetime.data();
    const float* startLifetime = m_Particles.startLifetime.data();
    const float* size = m_Particles.size.data();
    float maxSize = m_Runtime->maxSize;
    bool anyDead = false;
    for (size_t i = 0; i < n; ++i)
    {
        // std::min returns its first argument when a comparison with NaN fails, so a NaN lifetime
        // stays NaN and is caught below. In the same way std::max ignores a NaN size.
        lifetime[i] = std::min(lifetime[i], startLifetime[i]);
        maxSize = std::max(maxSize, size[i]);
        anyDead |= !(lifetime[i] >= 0.0f); // negative or NaN
    }
    m_Runtime->maxSize = maxSize;
    // No update runs here (the bindings finish the frame first): a kill fires no death sub-emitter.
    size_t count = n;
    // The index stays put after a kill, because the slot may now hold another particle that needs
    // the same test. Kill gets count by reference, and its lowering is what ends the loop:
    // lifetimes 2, -1 and 3 leave a count of 2.
    for (size_t i = 0; anyDead && i < count;)
    {
        if (!(m_Particles.lifetime[i] >= 0.0f))
            ParticleStorage::Kill(*m_Settings, *m_Runtime, m_Particles, i, count);
        else
            ++i;
    }
    m_Particles.Resize(count);
    // A playing system's next update refreshes its box; a resting one would keep the old box.
    if (!m_Runtime->playing)
        UpdateBounds(m_Particles);
}

void ParticleSystem::GetParticles(ParticleRecord* records, size_t n)
{
    // ReadRange fills records that carry these channels, so they are created even for a plain
    // read. Records beyond the particle count are left as the caller passed them.
    EnsureScriptChannels();
    m_Particles.ReadRange(0, std::min(n, m_Particles.Count()), records);
}

// The active list ---------------------------------------------------------------------------------------------------

void ParticleSystem::AddToActiveList(ParticleSystem& system)
{
    if (system.m_ActiveIndex >= 0)
        return;
    // The size before the push is the slot the system is about to take.
    system.m_ActiveIndex = int(ActiveSystems().size());
    ActiveSystems().push_back(&system);
}

void ParticleSystem::RemoveFromActiveList(ParticleSystem& system)
{
    if (system.m_ActiveIndex < 0)
        return;
    DynamicArray<ParticleSystem*>& systems = ActiveSystems();
    const size_t slot = size_t(system.m_ActiveIndex);
    system.m_ActiveIndex = -1;
    ParticleSystem* last = systems.back();
    systems.pop_back();
    // The last entry fills the gap, so removal takes constant time but does not keep the order.
    // Removing A from A, B, C leaves C, B with C's index set to 0. A loop that removes slot i must
    // therefore look at slot i again. When the removed system was itself last, the pop was enough.
    if (last != &system)
    {
        systems[slot] = last;
        last->m_ActiveIndex = int(slot);
    }
}

size_t ParticleSystem::GetActiveCount()
{
    return ActiveSystems().size();
}

ParticleSystem* ParticleSystem::GetActive(size_t index)
{
    return index < ActiveSystems().size() ? ActiveSystems()[index] : nullptr;
}
