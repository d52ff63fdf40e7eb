/*
 * Drives the kit scene from the engine's frame loop and holds the global physics settings.
 * FirstFixedUpdate puts simulated poses back on the transforms, FixedUpdate steps the scene and
 * writes the results out, and Interpolate later replaces them with smoothed poses for display.
 * Interpolation depends on the previous pose that FixedUpdate records before each step.
 * BeforeRender steps the separate cloth scenes, as jobs where possible, and waits for them before
 * skinning data is uploaded. Settings live partly in this object and partly in the kit, so a
 * rebuilt scene gets them again through OnAfterLoad.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <cmath>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kColliderClassID = 56;
// The supported-messages bit of game objects that want "OnDidVelocityChange".
constexpr int kVelocityChangeMessageBit = 0x20;

// Uses the SDK without a null check, so callers must test for it first, as the constructor and
// Reset do.
void ApplyDefaultSettingsToKit()
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    sdk->SetParameter(PhysicsKit::Parameter::kSkinWidth, PhysicsManager::kDefaultSkinWidth);
}

// Stands in when no default asset is set. Its frictions of 0.6 differ from the 0.4 of a newly made
// PhysicMaterial; the other values are those MaterialDesc starts with.
PhysicsKit::MaterialDesc BuiltInDefaultMaterial()
{
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    return desc;
}
} // namespace

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_Gravity(0.0f, -9.81f, 0.0f), m_SolverIterationCount(6),
      m_RaycastsHitTriggers(true), m_LayerCollisionMatrix(kLayerCount, kAllLayers)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return;
    ApplyDefaultSettingsToKit();
    sdk->SetParameter(PhysicsKit::Parameter::kContinuousCollisionDetection, 1.0f);
    sdk->SetParameter(PhysicsKit::Parameter::kCCDEpsilon, 0.01f);
    SetupDefaultMaterial();
    // SetColliderTransformMessages walks this list. Without an SDK the constructor has already
    // returned, the list stays empty and no collider class is switched.
    Object::FindAllDerivedClasses(kColliderClassID, m_ColliderClassIDs, true);
    InstallSceneReports(*this);
}

PhysicsManager::~PhysicsManager()
{
    // Only this manager's reports: another manager may have installed its own since.
    RemoveSceneReports(this);
}

void PhysicsManager::InitializeClass()
{
    InitializePhysicsModule();
}

void PhysicsManager::CleanupClass()
{
    CleanupPhysicsModule();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    m_SolverIterationCount = kDefaultSolverIterationCount;
    ApplyDefaultSettingsToKit();
}

void PhysicsManager::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // A stored gravity the kit does not take loads as the default.
    if (!PhysicsKit::IsInRange(kitmath::ToKit(m_Gravity)))
    {
        LogEngineMessage(
            "PhysicsManager: the stored m_Gravity is a value the physics kit does not take; it loads "
            "as its default.",
            0, "", __LINE__, kLogError, GetInstanceID());
        m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    }
    // The gravity check comes before this return, so the field is corrected even when there is no
    // scene to receive it.
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    scene->SetGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
    ApplyLayerCollisionMatrix();
    // Material 0 is shared by the whole scene, so only the manager registered in the context
    // writes it.
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == this)
        SetupDefaultMaterial();
}

// The field and the scene change together: a refused value returns before either is touched, and
// without a scene the field alone keeps the value until OnAfterLoad applies it.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!PhysicsKit::IsInRange(kitmath::ToKit(gravity)))
    {
        LogEngineMessage(
            "PhysicsManager.SetGravity: the physics kit does not take this value; the gravity stays "
            "as it was.",
            0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }
    m_Gravity = gravity;
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
        scene->SetGravity({gravity.x, gravity.y, gravity.z});
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    SetupDefaultMaterial();
}

// Overwrites the scene's material 0 in place, so its index stays valid for whatever uses it. The
// source is the default asset's kit material if it has one, else the asset's fields, else the
// built-in description. PhysicMaterial::OnAfterLoad calls this again when the default asset
// changes, since material 0 is a copy and does not follow it.
void PhysicsManager::SetupDefaultMaterial()
{
    // Resolved before the scene check, so the result is up to date even when there is no scene to
    // write to.
    m_ResolvedDefaultMaterial = m_DefaultMaterial;
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    PhysicsKit::Material* target = scene->GetMaterialFromIndex(0);
    if (target == nullptr)
        return;
    PhysicMaterial* material = m_ResolvedDefaultMaterial;
    if (material != nullptr && material->GetKitMaterial() != nullptr)
    {
        PhysicsKit::MaterialDesc desc;
        material->GetKitMaterial()->SaveToDesc(desc);
        target->LoadFromDesc(desc);
    }
    else if (material != nullptr)
        target->LoadFromDesc(material->BuildKitDesc());
    else
        target->LoadFromDesc(BuiltInDefaultMaterial());
}

void PhysicsManager::PadLayerCollisionMatrix()
{
    // Stored data may hold fewer rows; a missing row collides with every layer.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    PadLayerCollisionMatrix();
    // Only j >= i is read, so the lower-numbered layer's row decides a pair. For layers 2 and 5
    // that is bit 5 of row 2; bit 2 of row 5 is not looked at.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            scene->SetGroupCollisionFlag(uint16_t(i), uint16_t(j), ((m_LayerCollisionMatrix[size_t(i)] >> j) & 1u) != 0);
}

// The switch is per class, not per object: while it is off, no collider of the listed classes gets
// the transform message. Each caller must turn it on again once its own transform writes are done.
void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    if (MessageHandlerTable* table = GameObject::GetMessageHandlerTable())
        for (int classID : m_ColliderClassIDs)
            table->SetMessageCallbackBit(classID, EngineMessages::kTransformChanged.messageID, enabled);
    m_ColliderTransformMessages = enabled;
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps references has no use for plain values, and leaving here also keeps
    // it from touching the kit.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        // The default material is the only reference.
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        return;
    }
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // The kit holds these five; without a kit they are written as the kit's defaults would read back,
    // except the minimum penetration (1).
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    float bounceThreshold = 2.0f;
    float sleepVelocity = 0.15f;
    float sleepAngularVelocity = 0.14f;
    float maxAngularVelocity = 7.0f;
    float minPenetration = 1.0f;
    if (sdk != nullptr)
    {
        // The kit holds this threshold negated, so a stored 2 is -2 in the kit. The sleep
        // velocities are held squared: 0.15 in the data is 0.0225 there. Reading applies the
        // opposite conversions below.
        bounceThreshold = -sdk->GetParameter(PhysicsKit::Parameter::kBounceThreshold);
        sleepVelocity = std::sqrt(sdk->GetParameter(PhysicsKit::Parameter::kDefaultSleepLinearVelocitySquared));
        sleepAngularVelocity =
            std::sqrt(sdk->GetParameter(PhysicsKit::Parameter::kDefaultSleepAngularVelocitySquared));
        maxAngularVelocity = sdk->GetParameter(PhysicsKit::Parameter::kMaxAngularVelocity);
        minPenetration = sdk->GetParameter(PhysicsKit::Parameter::kSkinWidth);
    }
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    // A local takes the raw value, so the member only ever receives the clamped one further down.
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");

    if constexpr (TransferFunction::IsReading())
    {
        if (sdk != nullptr)
        {
            // The kit refuses values outside its ranges with its own error and keeps its value.
            sdk->SetParameter(PhysicsKit::Parameter::kBounceThreshold, -bounceThreshold);
            sdk->SetParameter(PhysicsKit::Parameter::kDefaultSleepLinearVelocitySquared,
                              sleepVelocity * sleepVelocity);
            sdk->SetParameter(PhysicsKit::Parameter::kDefaultSleepAngularVelocitySquared,
                              sleepAngularVelocity * sleepAngularVelocity);
            sdk->SetParameter(PhysicsKit::Parameter::kMaxAngularVelocity, maxAngularVelocity);
            sdk->SetParameter(PhysicsKit::Parameter::kSkinWidth, minPenetration);
            // A stored 0 or negative count becomes 1, and one above the maximum becomes the
            // maximum.
            m_SolverIterationCount = solverIterationCount < 1 ? 1
                                     : solverIterationCount > kMaxSolverIterationCount ? kMaxSolverIterationCount
                                                                                       : solverIterationCount;
        }
        PadLayerCollisionMatrix();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void PhysicsManager::FirstFixedUpdate()
{
    // Undoes the last frame's interpolation before scripts see the transforms in the fixed step.
    for (RigidbodyInterpolationRecord* record = m_InterpolatedBodies.First(); record != nullptr;
         record = record->next)
    {
        Rigidbody& body = *record->body;
        PhysicsKit::Actor* actor = body.GetActor();
        // A body without an actor or a game object has no pose to restore, and a sleeping one
        // keeps the transform it has.
        if (actor == nullptr || actor->IsSleeping() || body.GetGameObjectPtr() == nullptr)
            continue;
        const PhysicsKit::Mat34 pose = actor->GetGlobalPose();
        // The quiet setter is used because this only restores the pose the actor already has; a
        // notification would report it as a move.
        body.GetGameObject().GetTransform().SetPositionAndRotationWithoutNotification(
            kitmath::FromKit(pose.t), kitmath::FromKit(PhysicsKit::QuatFromMat33(pose.M)));
    }
}

void PhysicsManager::FixedUpdate()
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // This has to run before Simulate: afterwards the actor holds the new pose, and the starting
    // point for interpolation would be gone.
    for (RigidbodyInterpolationRecord* record = m_InterpolatedBodies.First(); record != nullptr;
         record = record->next)
    {
        // A teleport mark lasts until the next fixed step; until then InterpolatePoses leaves the
        // body where it was put.
        record->teleported = 0;
        PhysicsKit::Actor* actor = record->body->GetActor();
        if (record->body->GetInterpolation() == Rigidbody::kInterpolate && actor != nullptr)
        {
            const PhysicsKit::Mat34 pose = actor->GetGlobalPose();
            record->previousPosition = kitmath::FromKit(pose.t);
            record->previousRotation = kitmath::FromKit(PhysicsKit::QuatFromMat33(pose.M));
        }
    }
    if (PhysicsKit::Scene* holding = GetHoldingScene())
        holding->FlushCaches();
    // Without a time manager the step still runs, with the default length.
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
    scene->Simulate(dt);
    scene->FlushStream();
    scene->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    // The poses come from the simulation, so colliders must not answer them as if something had
    // moved their transforms. Messages are back on before ProcessReports, so that moves made
    // during the reports are seen.
    SetColliderTransformMessages(false);
    WriteBackPoses();
    SetColliderTransformMessages(true);
    ProcessReports();
}

// Brings simulated poses to the transforms. Sleeping bodies are skipped, and so are bodies whose
// transform drives the actor, since writing there would reverse the direction of control.
// FixedUpdate must have fetched the results first.
void PhysicsManager::WriteBackPoses()
{
    m_DepthLists.ForEach(
        [](RigidbodyDepthNode& node)
        {
            Rigidbody& body = *static_cast<Rigidbody*>(node.owner);
            PhysicsKit::Actor* actor = body.GetActor();
            if (actor == nullptr || actor->IsSleeping() || body.GetTransformDrivesKinematic())
                return;
            GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject == nullptr)
                return;
            const PhysicsKit::Mat34 pose = actor->GetGlobalPose();
            gameObject->GetTransform().SetPositionAndRotation(
                kitmath::FromKit(pose.t), kitmath::FromKit(PhysicsKit::QuatFromMat33(pose.M)));
            if ((gameObject->GetSupportedMessages() & kVelocityChangeMessageBit) != 0)
            {
                // The message carries a pointer to this local, so receivers may use it only during
                // the send.
                Vector3f velocity = kitmath::FromKit(actor->GetLinearVelocity());
                MessageData data;
                data.SetPointer(&velocity, kMessageParamVelocityChange);
                gameObject->SendMessageToComponents(EngineMessages::kDidVelocityChange, data);
            }
        });
}

void PhysicsManager::Interpolate()
{
    if (GetPhysicsScene() == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    InterpolatePoses(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
}

// Sets display poses only; the actors keep theirs, and FirstFixedUpdate later brings the
// transforms back to them. Time is passed in, so the result depends on the arguments and the
// recorded poses rather than on a clock.
void PhysicsManager::InterpolatePoses(double currentTime, double lastFixedTime, float fixedDeltaTime)
{
    if (m_InterpolatedBodies.First() == nullptr)
        return;
    MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
    // Rigidbodies are silenced along with colliders here, because a displayed pose taken as a real
    // move would feed back into the simulation.
    SetColliderTransformMessages(false);
    if (table != nullptr)
        table->SetMessageCallbackBit(Rigidbody::kClassID, EngineMessages::kTransformChanged.messageID, false);

    // Both times grow for the whole run; in single precision their difference loses the fraction of a
    // step after some hours, so it is taken in double and only then narrowed.
    const float elapsed = float(currentTime - lastFixedTime);
    // With a fixed step of 0.02 and 0.005 elapsed, t is 0.25. A step of zero gives 1, which shows
    // the latest pose.
    float t = fixedDeltaTime > 0.0f ? elapsed / fixedDeltaTime : 1.0f;
    // The order of the comparisons also turns a NaN into 0, because NaN > 0 is false.
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;

    for (RigidbodyInterpolationRecord* record = m_InterpolatedBodies.First(); record != nullptr;
         record = record->next)
    {
        Rigidbody& body = *record->body;
        PhysicsKit::Actor* actor = body.GetActor();
        if (record->teleported != 0 || actor == nullptr || actor->IsSleeping() || body.GetGameObjectPtr() == nullptr)
            continue;
        const PhysicsKit::Mat34 pose = actor->GetGlobalPose();
        const Vector3f position = kitmath::FromKit(pose.t);
        const Quaternionf orientation = kitmath::FromKit(PhysicsKit::QuatFromMat33(pose.M));
        Vector3f newPosition;
        Quaternionf newRotation;
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Extrapolation runs ahead of the latest pose by the true elapsed time, not by the
            // clamped t. At 3 units per second and 0.01 seconds the body is shown 0.03 units
            // further on.
            newPosition = position + kitmath::FromKit(actor->GetLinearVelocity()) * elapsed;
            const Vector3f w = kitmath::FromKit(actor->GetAngularVelocity());
            const float speed = Magnitude(w);
            Quaternionf turn = Quaternionf::identity();
            // Below this speed the axis w / speed is not well defined, so the orientation is kept
            // as it is.
            if (speed > 1e-5f)
            {
                // A quaternion stores half the angle: at 2 radians per second over 0.01 seconds
                // the turn is 0.02 and half is 0.01.
                const float half = elapsed * speed * 0.5f;
                const Vector3f axis = w / speed * std::sin(half);
                const Quaternionf q(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(q);
                turn = length < 1e-5f ? Quaternionf::identity() : q / length;
            }
            // The turn stands on the left, so it is applied after the present orientation, about
            // the axis of w as the actor reports it.
            newRotation = turn * orientation;
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // Blends from the pose before the last step to the one after it, so the display trails
            // the simulation by up to one step. With t at 0.25, moving from 0 to 1 shows 0.25.
            newPosition = position * t + record->previousPosition * (1.0f - t);
            newRotation = Slerp(record->previousRotation, orientation, t);
        }
        else
            continue;
        body.GetGameObject().GetTransform().SetPositionAndRotation(newPosition, newRotation);
    }

    SetColliderTransformMessages(true);
    if (table != nullptr)
        table->SetMessageCallbackBit(Rigidbody::kClassID, EngineMessages::kTransformChanged.messageID, true);
}

// A step of zero length advances no time but still lets the scene produce reports, which are
// handled here. Poses are not written back to the transforms.
void PhysicsManager::SimulateZeroTime()
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    scene->Simulate(0.0f);
    scene->FlushCaches();
    scene->FlushStream();
    scene->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    ProcessReports();
}

// Replaces the main scene once nothing is left in it. Materials belong to the scene, so they are
// taken out first, the scene is swapped, and then each asset gets a new kit material. Reports and
// manager settings are tied to the scene as well and are set up again on the new one.
void PhysicsManager::RebuildSceneIfEmpty()
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // Cloths live in the scene too: a scene holding one is not empty.
    if (scene == nullptr || scene->GetNbActors() != 0 || scene->GetNbStaticShapes() != 0 ||
        scene->GetNbJoints() != 0 || scene->GetNbCloths() != 0)
        return;
    // The cloth scenes go too; one still holding a skinned cloth (its object survived the unload) stays
    // with it rather than leave the cloth without its scene.
    ReleaseClothScenes(true);

    // Every material's description is kept while its kit material goes with the old scene.
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(PhysicMaterial::kClassID, &objects, true);
    std::vector<PhysicsKit::MaterialDesc> saved(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*objects[i]);
        if (material.GetKitMaterial() != nullptr)
        {
            // The description must be read before the release on the next line, which ends the kit
            // material.
            material.GetKitMaterial()->SaveToDesc(saved[i]);
            material.ReleaseMainThreadResources();
        }
        else
            saved[i] = material.BuildKitDesc();
        // Clears the pointer but keeps the index until the new scene hands out another.
        material.SetKitMaterial(nullptr, material.GetMaterialIndex());
    }

    RemoveSceneReports();
    ReleasePhysicsScene(true);
    CreatePhysicsScene();
    scene = GetPhysicsScene();
    InstallSceneReports(*this);

    for (size_t i = 0; i < objects.size(); ++i)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*objects[i]);
        PhysicsKit::Material* kitMaterial = scene != nullptr ? scene->CreateMaterial(saved[i]) : nullptr;
        if (kitMaterial == nullptr)
        {
            LogEngineMessage(FormatString("Invalid physics material %s", material.GetName()), 0, "", __LINE__,
                             kLogError, material.GetInstanceID());
            material.SetKitMaterial(nullptr, 0);
        }
        else
            material.SetKitMaterial(kitMaterial, kitMaterial->GetMaterialIndex());
        // The asset's current fields are loaded over the saved description here. If creation
        // failed, this call tries once more from the fields.
        material.OnAfterLoad(0);
    }
    // Gives the new scene the gravity, the layer matrix and the default material. It follows the
    // loop so that material 0 is copied from a kit material that already exists.
    OnAfterLoad(0);
}

// Cloth scenes ---------------------------------------------------------------------------------------------
namespace
{
// Below this the smoothed frame time cannot scale the steps (a game started paused).
constexpr float kSmallestClothStepTime = 1e-6f;

// Serves both as the job entry point and as the direct call when no job can be submitted. The
// input is read from the registered manager, so it must stay unchanged until the group has
// finished.
void* ClothSceneJob(void* userData)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr)
        PhysicsManager::StepClothScene(*static_cast<PhysicsKit::Scene*>(userData), manager->GetClothStepInput());
    return nullptr;
}
} // namespace

void PhysicsManager::BeforeRender()
{
    StepClothScenes();
    FinishClothScenes();
}

void PhysicsManager::StepClothScenes()
{
    const TimeManager& time = GetTimeManager();
    // 1. Only a real frame time seeds the smoothing.
    const float frameTime = time.GetDeltaTime();
    // Zero means not seeded yet. Afterwards each frame counts for one hundredth: with 0.02
    // smoothed, a single slow frame of 0.12 gives 0.0198 + 0.0012 = 0.021, so one hitch barely
    // changes the cloth step.
    if (m_SmoothedDeltaTime == 0.0f)
    {
        if (frameTime > 0.0f && std::isfinite(frameTime))
            m_SmoothedDeltaTime = frameTime;
    }
    else if (std::isfinite(frameTime))
        m_SmoothedDeltaTime = 0.99f * m_SmoothedDeltaTime + 0.01f * frameTime;
    // 2.
    std::vector<PhysicsKit::Scene*>& pool = GetClothScenes();
    if (pool.empty())
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &m_SkinnedMeshesToUpload);
    // 3.
    m_ClothStepInput.gravity = m_Gravity;
    // The step input is filled in before any job is submitted, because jobs may start reading it
    // at once.
    m_ClothStepInput.fixedDeltaTime = time.GetFixedDeltaTime();
    m_ClothStepInput.smoothedDeltaTime = m_SmoothedDeltaTime;
    const bool step = m_SmoothedDeltaTime > kSmallestClothStepTime;
    JobScheduler* scheduler = m_ClothJobScheduler != nullptr ? m_ClothJobScheduler : GetJobScheduler();
    // Each pool entry submits at most one job, so the pool's size is enough for the group. A group
    // of -1 means there is none.
    m_ClothJobGroup = scheduler != nullptr ? scheduler->BeginGroup(int(pool.size())) : -1;
    // 4.
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    // Taken by reference so that a released scene can be cleared in the pool itself. Slots are set
    // to null rather than erased, which keeps the others in place.
    for (PhysicsKit::Scene*& scene : pool)
    {
        if (scene == nullptr)
            continue;
        if (scene->GetNbCloths() == 0)
        {
            if (sdk != nullptr)
                sdk->ReleaseScene(*scene);
            scene = nullptr;
            continue;
        }
        // Empty scenes are released above even when the time is too small to step.
        if (!step)
            continue;
        // A negative group is tested first, so a null scheduler is never used. If the submit
        // fails, the scene is stepped right here and is not left out of the frame.
        if (m_ClothJobGroup < 0 || !scheduler->SubmitJob(m_ClothJobGroup, &ClothSceneJob, scene, nullptr))
            ClothSceneJob(scene);
    }
}

// Must follow StepClothScenes in the same frame: it waits for the submitted jobs, then uploads the
// collected skinned meshes. Uploading earlier could overlap with jobs still updating their cloths.
// Without a group, only the upload part runs.
void PhysicsManager::FinishClothScenes()
{
    if (m_ClothJobGroup >= 0)
    {
        JobScheduler* scheduler = m_ClothJobScheduler != nullptr ? m_ClothJobScheduler : GetJobScheduler();
        if (scheduler != nullptr)
            scheduler->WaitForGroup(m_ClothJobGroup);
        m_ClothJobGroup = -1;
    }
    if (!m_SkinnedMeshesToUpload.empty())
        SkinnedMeshRenderer::CopyClothSkinningToBuffers(m_SkinnedMeshesToUpload);
    // The next StepClothScenes collects the meshes afresh, so none may be carried over.
    m_SkinnedMeshesToUpload.clear();
}

void PhysicsManager::StepClothScene(PhysicsKit::Scene& scene, const ClothStepInput& input)
{
    // 1.-3.
    const float ratio = input.fixedDeltaTime / input.smoothedDeltaTime;
    // One step then adds the velocity of one fixed step, whatever the frame rate. With 0.02 fixed
    // and 0.01 smoothed the ratio is 2, and -19.62 over 0.01 gives the same -0.1962 as -9.81 over
    // 0.02.
    const Vector3f gravity = input.gravity * ratio;
    scene.SetGravity({gravity.x, gravity.y, gravity.z});
    const uint32_t cloths = scene.GetNbCloths();
    for (uint32_t i = 0; i < cloths; ++i)
    {
        PhysicsKit::Cloth& cloth = *scene.GetCloth(i);
        const PhysicsKit::Vec3 a = cloth.GetExternalAcceleration();
        cloth.SetExternalAcceleration({a.x * ratio, a.y * ratio, a.z * ratio});
    }
    // 4.
    scene.Simulate(input.smoothedDeltaTime);
    scene.FlushStream();
    scene.FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    // 5.
    for (uint32_t i = 0; i < cloths; ++i)
    {
        // The void pointer is first turned back into the base cloth type, and only then is the
        // real type tested. Cloths that are not skinned get no update here.
        auto* owner = static_cast<Kavra::Cloth*>(scene.GetCloth(i)->GetUserData());
        if (Kavra::SkinnedCloth* skinned = ObjectDynamicCast<Kavra::SkinnedCloth>(owner))
            skinned->PostSimulationUpdate();
    }
}

PhysicsManager* GetPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}
