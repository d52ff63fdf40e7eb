/*
 * Owns a scene's Bullet world, actors, materials and collision group tables, and runs the
 * simulation step. Simulate checks the time step, prepares reports, actors, joints and cloths,
 * lets Bullet step and then does the follow-up work; the events gathered on the way reach the user
 * only in FetchResults. Calls that change the scene are written to the SDK's recording while it is
 * on, and a refused value leaves the state as it was. Shapes name materials by slot index, and
 * material changes pass through ApplySolverSettings because the solver mode depends on the whole
 * set.
 */
#include <algorithm>

#include "Platform/PhysicsKit/ClothBullet.h"
#include "Platform/PhysicsKit/JointBullet.h"

namespace PhysicsKit
{
bool SceneDesc::IsValid() const
{
    // The finite test is needed beside the comparison because infinity is greater than zero too.
    // At least one substep must be allowed, since Bullet reads a maximum of 0 as a request for a
    // variable step.
    return IsInRange(gravity) && std::isfinite(maxTimestep) && maxTimestep > 0.0f && maxIter >= 1 &&
           (timeStepMethod == TimeStepMethod::kFixed || timeStepMethod == TimeStepMethod::kVariable);
}

void KitDebugDrawer::reportErrorWarning(const char* warning)
{
    // Bullet's own warnings are passed to the SDK's error report as internal errors, with a prefix
    // that tells where they came from.
    KIT_ERROR(m_Scene.GetSdk(), kErrorInternal, std::string("Bullet: ") + warning);
}

// The spare configuration taken from the SDK goes straight into a unique_ptr, so the Bullet side
// of the scene takes over its ownership. The numbered name is what identifies this scene in a
// recording.
Scene::Scene(Sdk& sdk, const SceneDesc& desc)
    : m_Sdk(&sdk), m_Name("scene#" + std::to_string(sdk.NextObjectId())), m_Bullet(new SceneBullet(*this, std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration>(
                                                                 sdk.TakeSpareConfiguration()))),
      m_Gravity(desc.gravity), m_MaxTimestep(desc.maxTimestep), m_MaxIter(desc.maxIter),
      m_Method(desc.timeStepMethod), m_Flags(desc.flags), m_Reports(new SceneReports)
{
    m_Joints = new SceneJoints(*this);
    // All bits set means that every group collides with every other and with itself until
    // SetGroupCollisionFlag clears a bit.
    std::fill(std::begin(m_GroupMask), std::end(m_GroupMask), 0xffffffffu);
    m_Bullet->world.setGravity(ToBullet(m_Gravity));
    // Material 0, the default material.
    m_Materials.push_back(new Material(*this, 0, MaterialDesc()));
    // Comes after the default material is stored, because it looks through the material list.
    ApplySolverSettings();
}

Scene::~Scene()
{
    // Cloths and joints hold the actors' bodies: they go first.
    delete m_Cloths;
    delete m_Joints;
    // Each actor leaves the list before it is deleted, so the list never holds a destroyed actor.
    // The Bullet world and the reports are still there during this loop and go last.
    while (!m_Actors.empty())
    {
        Actor* actor = m_Actors.back();
        m_Actors.pop_back();
        delete actor;
    }
    for (Material* material : m_Materials)
        delete material;
    delete m_Bullet;
    delete m_Reports;
}

void Scene::SetGravity(const Vec3& gravity)
{
    // The call is recorded with the values as given, before they are checked, so a refused call
    // appears in the recording too.
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".SetGravity" + FormatVec(gravity));
    if (!IsInRange(gravity))
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::SetGravity: value is not finite or out of range");
        return;
    }
    m_Gravity = gravity;
    // Bodies without gravity carry BT_DISABLE_WORLD_GRAVITY, which Bullet leaves alone here.
    m_Bullet->world.setGravity(ToBullet(gravity));
}

void Scene::SetTiming(float maxTimestep, uint32_t maxIter, TimeStepMethod method)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".SetTiming(" + FormatFloat(maxTimestep) + ", " + std::to_string(maxIter) +
                      ", " + std::to_string(uint32_t(method)) + ")");
    // A default description carries the three values through the same test that SceneDesc uses.
    // Its gravity is left at the default, so the result depends on the timing alone.
    SceneDesc check;
    check.maxTimestep = maxTimestep;
    check.maxIter = maxIter;
    check.timeStepMethod = method;
    if (!check.IsValid())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::SetTiming: invalid timing");
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    m_Method = method;
}

void Scene::GetTiming(float& maxTimestep, uint32_t& maxIter, TimeStepMethod& method) const
{
    maxTimestep = m_MaxTimestep;
    maxIter = m_MaxIter;
    method = m_Method;
}

// Bullet's solver settings from the SDK's parameters: skin width -> linear slop, bounce threshold (held
// negated) -> restitution velocity threshold.
void Scene::ApplySolverSettings()
{
    btContactSolverInfo& info = m_Bullet->world.getSolverInfo();
    info.m_linearSlop = m_Sdk->GetParameter(Parameter::kSkinWidth);
    // A bounce threshold of -2 becomes a restitution velocity threshold of 2.
    info.m_restitutionVelocityThreshold = -m_Sdk->GetParameter(Parameter::kBounceThreshold);
    // Anisotropic materials hand their friction direction to the contact: Bullet keeps it only with
    // direction caching, and then needs both directions.
    const int anisotropyModes = SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Both bits are set or cleared together and the other solver modes are left alone. The whole
    // list is searched, so the bits stay on until the last anisotropic material is released or
    // changed.
    if (HasAnisotropicMaterial())
        info.m_solverMode |= anisotropyModes;
    else
        info.m_solverMode &= ~anisotropyModes;
}

void Scene::RefreshParameters()
{
    // Copies of SDK parameters held by the solver and the actors have to be renewed after a
    // change. The skin width in the reports and the limit in ClampAngularVelocities are read at
    // each use and need nothing here.
    ApplySolverSettings();
    for (Actor* actor : m_Actors)
    {
        actor->RefreshSleepThresholds();
        actor->RefreshCCD();
    }
}

bool Scene::HasAnisotropicMaterial() const
{
    // Slots of released materials are null and have to be passed over.
    for (const Material* material : m_Materials)
        if (material != nullptr && (material->GetFlags() & kMaterialAnisotropic) != 0)
            return true;
    return false;
}

void Scene::ClampAngularVelocities()
{
    const float sdkMaximum = m_Sdk->GetParameter(Parameter::kMaxAngularVelocity);
    for (Actor* actor : m_Actors)
    {
        btRigidBody* body = actor->GetBulletBody();
        if (!actor->IsDynamic() || !body->isActive() || body->isStaticOrKinematicObject())
            continue;
        // A negative limit on the actor means that it has none of its own, and the SDK's parameter
        // applies.
        float maximum = actor->GetMaxAngularVelocity();
        if (maximum < 0.0f)
            maximum = sdkMaximum;
        const btVector3& omega = body->getAngularVelocity();
        const btScalar speed2 = omega.length2();
        // Scaling keeps the axis of rotation. For (0, 30, 40) and a limit of 25, the squared speed
        // 2500 exceeds 625, the factor is 25 / 50, and the result is (0, 15, 20). A body at rest
        // never passes the test, so there is no division by zero.
        if (speed2 > maximum * maximum)
            body->setAngularVelocity(omega * (maximum / std::sqrt(speed2)));
    }
}

void Scene::Simulate(float dt)
{
    // Unlike most recorded calls, a step is only written down while recording: nothing moves and
    // no report is gathered.
    if (m_Sdk->IsRecording())
    {
        m_Sdk->Record(m_Name + ".Simulate(" + FormatFloat(dt) + ")");
        return;
    }
    if (!std::isfinite(dt) || dt < 0.0f)
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::Simulate: time step is negative or not finite");
        return;
    }
    // A step of zero is allowed. It refreshes the contacts without moving time on, and still goes
    // through the preparation and the reports.
    const bool stepping = dt > 0.0f;
    m_Reports->BeforeStep(*this);
    // The solver's iterations are the world's: the largest count among the awake dynamic actors.
    uint32_t iterations = 0;
    for (Actor* actor : m_Actors)
    {
        actor->BeforeStep(stepping);
        if (actor->IsAwakeDynamic())
            iterations = std::max(iterations, actor->GetSolverIterationCount());
    }
    btContactSolverInfo& info = m_Bullet->world.getSolverInfo();
    // With all dynamic actors asleep the count found is 0; the solver then keeps its last setting.
    if (iterations > 0)
        info.m_numIterations = int(iterations);
    // Joints are given the length of one Bullet step, while cloths get the whole dt. With a fixed
    // step of 0.02 and a dt of 0.05, joints receive 0.02 and cloths 0.05.
    m_Joints->BeforeStep(!stepping ? 0.0f : m_Method == TimeStepMethod::kVariable ? dt : m_MaxTimestep);
    if (m_Cloths != nullptr)
        for (Cloth* cloth : m_Cloths->cloths)
            cloth->BeforeStep(dt);

    if (!stepping)
    {
        // Bullet's stepSimulation(0, 0) detects nothing: collision detection alone keeps contacts current.
        m_Bullet->world.performDiscreteCollisionDetection();
        m_Bullet->world.clearForces();
    }
    else if (m_Method == TimeStepMethod::kVariable)
        m_Bullet->world.stepSimulation(dt, 0);
    else
        m_Bullet->world.stepSimulation(dt, int(m_MaxIter), m_MaxTimestep);
    ++m_StepCount;

    // The guards run before the reports, so sleep states are compared after the actors have had
    // their last say on this step.
    for (Actor* actor : m_Actors)
        actor->GuardAfterStep();
    if (m_Cloths != nullptr)
        for (Cloth* cloth : m_Cloths->cloths)
            cloth->AfterStep(dt);
    // Contact impulses belong to the last single Bullet step, so the reports must divide by that
    // length and not by dt. In fixed mode this is the substep, whatever dt was.
    const float lastStep = !stepping ? 0.0f : m_Method == TimeStepMethod::kVariable ? dt : m_MaxTimestep;
    m_Reports->AfterStep(*this, lastStep);
}

void Scene::FlushStream()
{
    // Only leaves a trace in the recording: Simulate has finished the step when it returns, so
    // nothing is waiting to be started.
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".FlushStream()");
}

bool Scene::FetchResults(SimulationStatus status, bool block)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".FetchResults(" + std::to_string(uint32_t(status)) + ", " +
                      (block ? "true" : "false") + ")");
    // The step is already complete, so `status` and `block` matter only to the recording and the
    // answer is always true. Callbacks run here, outside Bullet's step, where a receiver can
    // release objects without pulling them out from under the solver.
    m_Reports->Deliver(*this);
    m_Joints->Deliver();
    return true;
}

void Scene::FlushCaches()
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".FlushCaches()");
}

Actor* Scene::CreateActor(const ActorDesc& desc)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".CreateActor(" + Describe(desc) + ")");
    if (!desc.IsValid())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::CreateActor: invalid actor description");
        return nullptr;
    }
    Actor* actor = new Actor(*this, desc);
    // The actor joins the list only once it is built. If Build fails it is deleted again, and the
    // caller gets null with the scene's list unchanged.
    if (!actor->Build(desc))
    {
        delete actor;
        return nullptr;
    }
    m_Actors.push_back(actor);
    return actor;
}

void Scene::ReleaseActor(Actor& actor)
{
    // The search compares addresses only, so an actor of another scene is refused before anything
    // is changed.
    auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidOperation, "Scene::ReleaseActor: the actor is not in this scene");
        return;
    }
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".ReleaseActor(" + actor.Name() + ")");
    // The actor leaves the list first, then reports, wheels and joints let go of it, and only then
    // is it deleted. The middle steps still read its shapes, so the deletion has to stay last.
    m_Actors.erase(found);
    ForgetActor(actor);
    m_Joints->DetachActor(actor);
    delete &actor;
}

uint32_t Scene::GetNbStaticShapes() const
{
    uint32_t count = 0;
    for (const Actor* actor : m_Actors)
        if (!actor->IsDynamic())
            count += actor->GetNbShapes();
    return count;
}

uint32_t Scene::GetNbDynamicShapes() const
{
    uint32_t count = 0;
    for (const Actor* actor : m_Actors)
        if (actor->IsDynamic())
            count += actor->GetNbShapes();
    return count;
}

// Materials -------------------------------------------------------------------------------------------------
bool MaterialDesc::IsValid() const
{
    // The finite test also turns away NaN and infinity.
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!nonNegative(dynamicFriction) || !nonNegative(staticFriction) || !nonNegative(dynamicFrictionV) ||
        !nonNegative(staticFrictionV) || !std::isfinite(restitution) || restitution < 0.0f ||
        restitution > 1.0f)
        return false;
    // Checked whether or not the material is anisotropic, so that stored directions are finite
    // numbers in any case.
    if (!IsFinite(dirOfAnisotropy) || frictionCombineMode > kCombineMax ||
        restitutionCombineMode > kCombineMax)
        return false;
    if ((flags & kMaterialAnisotropic) != 0)
    {
        const float length2 = dirOfAnisotropy.x * dirOfAnisotropy.x + dirOfAnisotropy.y * dirOfAnisotropy.y +
                              dirOfAnisotropy.z * dirOfAnisotropy.z;
        // The direction must have unit length, within 0.001 on the squared length: (0.8, 0.6, 0)
        // gives 1 and passes, (1, 1, 0) gives 2 and fails. Without the anisotropic flag the length
        // does not matter.
        if (std::fabs(length2 - 1.0f) > 1e-3f)
            return false;
    }
    return true;
}

Material* Scene::CreateMaterial(const MaterialDesc& desc)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".CreateMaterial(" + Describe(desc) + ")");
    if (!desc.IsValid())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::CreateMaterial: invalid material description");
        return nullptr;
    }
    // Takes the lowest free slot after the default material: with slots 0, A, null, C the new
    // material gets index 2. If none is free it is appended. The index has to fit in 16 bits, so
    // 65535 is the last one.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    if (index > 0xffff)
    {
        KIT_ERROR(*m_Sdk, kErrorOutOfMemory, "Scene::CreateMaterial: every material index is in use");
        return nullptr;
    }
    Material* material = new Material(*this, uint16_t(index), desc);
    if (index == m_Materials.size())
        m_Materials.push_back(material);
    else
        m_Materials[index] = material;
    // The new material may be the first anisotropic one, which switches the solver mode.
    ApplySolverSettings();
    return material;
}

void Scene::ReleaseMaterial(Material& material)
{
    auto found = std::find(m_Materials.begin(), m_Materials.end(), &material);
    if (found == m_Materials.end())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidOperation,
                  "Scene::ReleaseMaterial: the material is not in this scene");
        return;
    }
    // Slot 0 is what shapes fall back to, so it must remain filled for the life of the scene.
    if (found == m_Materials.begin())
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidOperation, "Scene::ReleaseMaterial: the default material stays");
        return;
    }
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".ReleaseMaterial(" + std::to_string(material.GetMaterialIndex()) + ")");
    *found = nullptr;
    // Shapes that still name the index fall back to the default material.
    for (Actor* actor : m_Actors)
        for (uint32_t i = 0; i < actor->GetNbShapes(); ++i)
            actor->GetShapes()[i]->ResolveMaterial();
    delete &material;
    // Only empty slots at the end are cut off. Those in the middle stay, because moving a material
    // would change the index that shapes use: 0, null, C remains as it is when C is alive.
    while (m_Materials.size() > 1 && m_Materials.back() == nullptr)
        m_Materials.pop_back();
    ApplySolverSettings();
}

Material* Scene::GetMaterialFromIndex(uint16_t index) const
{
    // Null means either an index past the end or a slot whose material was released.
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

uint32_t Scene::GetNbMaterials() const
{
    // Empty slots are left out and the default material is counted, so the result is at least 1.
    return uint32_t(
        std::count_if(m_Materials.begin(), m_Materials.end(), [](Material* m) { return m != nullptr; }));
}

bool Material::Apply(const MaterialDesc& desc, const char* operation)
{
    Sdk& sdk = m_Scene->GetSdk();
    if (!desc.IsValid())
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, std::string("Material::") + operation + ": invalid value");
        return false;
    }
    // Reached only with a valid description, so a failed call keeps all the old values. The solver
    // settings follow because the flags may have changed.
    m_Desc = desc;
    m_Scene->ApplySolverSettings();
    return true;
}

bool Material::LoadFromDesc(const MaterialDesc& desc)
{
    if (m_Scene->GetSdk().IsRecording())
        m_Scene->GetSdk().Record("material " + std::to_string(m_Index) + ".LoadFromDesc(" + Describe(desc) +
                                 ")");
    return Apply(desc, "LoadFromDesc");
}

// Each setter records its call, changes one field in a copy and passes the copy to Apply, so a
// single value is checked together with the fields already set. Setting the anisotropic flag while
// the stored direction is not of unit length is therefore refused; the direction has to be set
// first.
#define KIT_MATERIAL_SETTER(Name, Type, Field, Format)                                                       \
    void Material::Name(Type value)                                                                          \
    {                                                                                                        \
        if (m_Scene->GetSdk().IsRecording())                                                                 \
            m_Scene->GetSdk().Record("material " + std::to_string(m_Index) + "." #Name "(" + Format(value) + \
                                     ")");                                                                   \
        MaterialDesc desc = m_Desc;                                                                          \
        desc.Field = value;                                                                                  \
        Apply(desc, #Name);                                                                                  \
    }

namespace
{
std::string FormatUnsigned(uint32_t value)
{
    return std::to_string(value);
}
} // namespace

KIT_MATERIAL_SETTER(SetDynamicFriction, float, dynamicFriction, FormatFloat)
KIT_MATERIAL_SETTER(SetStaticFriction, float, staticFriction, FormatFloat)
KIT_MATERIAL_SETTER(SetRestitution, float, restitution, FormatFloat)
KIT_MATERIAL_SETTER(SetDynamicFrictionV, float, dynamicFrictionV, FormatFloat)
KIT_MATERIAL_SETTER(SetStaticFrictionV, float, staticFrictionV, FormatFloat)
KIT_MATERIAL_SETTER(SetDirOfAnisotropy, const Vec3&, dirOfAnisotropy, FormatVec)
KIT_MATERIAL_SETTER(SetFlags, uint32_t, flags, FormatUnsigned)
KIT_MATERIAL_SETTER(SetFrictionCombineMode, uint32_t, frictionCombineMode, FormatUnsigned)
KIT_MATERIAL_SETTER(SetRestitutionCombineMode, uint32_t, restitutionCombineMode, FormatUnsigned)
#undef KIT_MATERIAL_SETTER

// Groups
// ------------------------------------------------------------------------------------------------------
void Scene::SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".SetGroupCollisionFlag(" + std::to_string(group1) + ", " +
                      std::to_string(group2) + ", " + (enable ? "true" : "false") + ")");
    // The masks have one bit per group, so a larger number would index past the array and shift
    // too far.
    if (group1 >= kGroupCount || group2 >= kGroupCount)
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::SetGroupCollisionFlag: group out of range (0-31)");
        return;
    }
    // The table is kept symmetric: switching off groups 1 and 3 clears bit 3 in mask 1 and bit 1
    // in mask 3. If both groups are the same, the two lines change the same bit.
    const uint32_t old1 = m_GroupMask[group1], old2 = m_GroupMask[group2];
    if (enable)
    {
        m_GroupMask[group1] |= 1u << group2;
        m_GroupMask[group2] |= 1u << group1;
    }
    else
    {
        m_GroupMask[group1] &= ~(1u << group2);
        m_GroupMask[group2] &= ~(1u << group1);
    }
    // Actors take their filters from these masks, so they must be refreshed after a change; a call
    // that changes nothing skips the walk over them.
    if (old1 == m_GroupMask[group1] && old2 == m_GroupMask[group2])
        return;
    for (Actor* actor : m_Actors)
        actor->RefreshFilter();
}

bool Scene::GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return false;
    return (m_GroupMask[group1] & (1u << group2)) != 0;
}

uint32_t Scene::ActorFilterMask(uint32_t groupBits) const
{
    // Joins the masks of the groups named in `groupBits`: for 0b101 it is mask 0 combined with
    // mask 2. A group is in the result if at least one of them collides with it.
    uint32_t mask = 0;
    for (uint32_t group = 0; group < kGroupCount; ++group)
        if ((groupBits & (1u << group)) != 0)
            mask |= m_GroupMask[group];
    return mask;
}

void Scene::SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".SetActorGroupPairFlags(" + std::to_string(group1) + ", " +
                      std::to_string(group2) + ", " + std::to_string(flags) + ")");
    // The smaller group goes into the upper 16 bits, so both orders of the arguments lead to the
    // same entry: groups 5 and 2 give 0x00020005, as do 2 and 5.
    const uint32_t key = uint32_t(std::min(group1, group2)) << 16 | std::max(group1, group2);
    m_ActorPairFlags[key] = flags;
}

uint32_t Scene::GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    const uint32_t key = uint32_t(std::min(group1, group2)) << 16 | std::max(group1, group2);
    auto found = m_ActorPairFlags.find(key);
    // A pair that was never set has no flags, so its contacts are not reported.
    return found != m_ActorPairFlags.end() ? found->second : 0;
}
} // namespace PhysicsKit
