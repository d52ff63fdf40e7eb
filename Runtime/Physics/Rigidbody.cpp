/*
 * Ties a Rigidbody component to a kit actor, which sits in the main scene while the component is
 * active and in a holding scene while it is not. The fields hold the settings, and the setters
 * pass them on to the actor if there is one. OnAfterLoad creates the actor, applies the settings
 * and places it; later moves arrive as messages in TransformChanged. Changing scene means saving
 * the body state, releasing the actor and its shapes, and creating a new actor. A body whose
 * transform cannot be placed waits without an actor until a transform message brings a valid pose.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RigidbodyColliders.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// The transform-change bit of a move that must reach a kinematic body only as its move target.
constexpr int kMoveOnly = 0x10;
// The kit's default body flags: energy sleep test and visualisation.
constexpr uint32_t kDefaultBodyFlags = PhysicsKit::kBodyVisualization | PhysicsKit::kBodyEnergySleepTest;
constexpr float kLargestFloat = 3.4028235e38f;

// The cast relies on InitializeClass registering this handler under the Rigidbody class ID; the
// message's integer is the change mask.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (auto* move = static_cast<AnimatorMoveData*>(data.GetPointer()))
        static_cast<Rigidbody*>(receiver)->ApplyAnimatorMove(*move);
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Sends to the object itself first and then depth first to its descendants. Null children are
// skipped, and the child count is read again on each pass, so a handler that changes it does not
// leave a stale bound.
void SendToHierarchy(Transform& transform, const MessageIdentifier& message)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        gameObject->SendMessage(message);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChildPtr(i))
            SendToHierarchy(*child, message);
}

// The colliders (shape user data) of an actor's shapes, on the stack up to kStackShapeCount, else in a
// TempAlloc block.
class GatheredColliders
{
public:
    explicit GatheredColliders(const PhysicsKit::Actor& actor)
    {
        const uint32_t shapeCount = actor.GetNbShapes();
        // The buffer is sized by the shape count, while m_Count grows only for shapes with user
        // data, so the entries fit even if some are skipped.
        m_Colliders = shapeCount <= uint32_t(Rigidbody::kStackShapeCount)
                          ? m_Stack
                          : static_cast<Object**>(KAVRA_MALLOC(kMemTempAlloc, shapeCount * sizeof(Object*)));
        PhysicsKit::Shape* const* shapes = actor.GetShapes();
        for (uint32_t i = 0; i < shapeCount; ++i)
            if (shapes[i]->GetUserData() != nullptr)
                m_Colliders[m_Count++] = static_cast<Object*>(shapes[i]->GetUserData());
    }
    ~GatheredColliders()
    {
        // The pointer itself tells which storage is in use, so only a block from the allocator is
        // freed.
        if (m_Colliders != m_Stack)
            KAVRA_FREE(kMemTempAlloc, m_Colliders);
    }
    // A copy would point into the other object's stack array or free the same block twice.
    GatheredColliders(const GatheredColliders&) = delete;
    GatheredColliders& operator=(const GatheredColliders&) = delete;

    size_t Count() const { return m_Count; }
    bool OnHeap() const { return m_Colliders != m_Stack; }
    Object& operator[](size_t i) const { return *m_Colliders[i]; }

private:
    Object* m_Stack[Rigidbody::kStackShapeCount];
    Object** m_Colliders = nullptr;
    size_t m_Count = 0;
};

// Counts the gathers in ReleaseActor that outgrew the stack array; those in
// SetCollisionDetectionMode are not counted.
size_t s_HeapGatherCount = 0;
const RigidbodyColliderOperations* s_ColliderOperations = nullptr;
} // namespace

void InstallRigidbodyColliderOperations(const RigidbodyColliderOperations* operations)
{
    // Only the pointer is kept, so the table must outlive its use here. Null is allowed: callers
    // then leave the collider steps out.
    s_ColliderOperations = operations;
}

const RigidbodyColliderOperations* GetRigidbodyColliderOperations()
{
    return s_ColliderOperations;
}

size_t GetRigidbodyHeapGatherCount()
{
    return s_HeapGatherCount;
}

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_UseGravity(true),
      m_IsKinematic(false), m_Constraints(0), m_CollisionDetection(0), m_Interpolate(kNoInterpolation)
{
    // The node leads back to its body, so a list of nodes is enough to reach the bodies.
    m_DepthNode.owner = this;
}

// The shapes are released but not rebuilt, because the body they would belong to is going away.
// The actor must go as well, since its user data is a raw pointer to this object.
Rigidbody::~Rigidbody()
{
    m_DepthNode.Unlink();
    ReleaseActor(false);
}

void Rigidbody::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kAnimatorMoveBuiltin, &HandleAnimatorMove,
                                       kMessageParamAnimatorMove);
}

// The order of the calls is the stored layout, so a field moved here changes how existing data is
// read.
template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaManagerSettings);
    transfer.Transfer(m_Drag, "m_Drag", kMetaManagerSettings);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaManagerSettings);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaManagerSettings);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Pads the stream after the small fields so that the next integers start aligned.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kMetaCharacterMap | kMetaHidden);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void Rigidbody::SanitizeStoredValues()
{
    // Stored data is outside input: a mass below the kit's least (NaN too) would keep the actor from
    // being made, foreign constraint bits would turn into the kinematic and gravity flags, and an unknown
    // interpolation mode would leave the interpolation pass without a pose to write.
    if (!(m_Mass >= kMinimumMass))
        m_Mass = kMinimumMass;
    m_Constraints &= kConstraintMask;
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kNoInterpolation;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    SanitizeStoredValues();
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Interpolate = kNoInterpolation;
    // With an actor the defaults must reach the kit too, so this branch uses the setters and actor
    // calls; the one below only has fields to write.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        m_AngularDrag = 0.05f;
        m_Actor->SetAngularDamping(0.05f);
        m_Drag = 0.0f;
        m_Actor->SetLinearDamping(0.0f);
        SetConstraints(0);
        m_Actor->ClearBodyFlag(PhysicsKit::kBodyKinematic);
        m_IsKinematic = false;
        // The mode is already set to none here, so this removes any interpolation record.
        UpdateInterpolationRecord();
        m_TransformDrivesKinematic = 0;
        m_Actor->ClearBodyFlag(PhysicsKit::kBodyDisableGravity);
        // A body that fell asleep without gravity would otherwise stay where it is after gravity
        // returns.
        m_Actor->WakeUp(kWakeCounter);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
        return;
    }
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0.0f;
    m_Constraints = 0;
    m_IsKinematic = false;
    UpdateInterpolationRecord();
    m_TransformDrivesKinematic = 0;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    // Keeping the applied mode equal to the stored one makes a later request for mode 0 a no-op.
    m_AppliedCollisionDetection = 0;
}

// The order matters: values are made valid before an actor is built from them, the actor exists
// before settings and pose are applied, and the depth sort comes last because it needs an actor in
// the main scene.
void Rigidbody::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    SanitizeStoredValues();
    const bool active = IsActive();
    CreateActor(active);
    // CreateActor does nothing when an actor already sits in the right scene, so freshly loaded
    // values reach such an actor only through these calls.
    if ((awakeMode & 1) == 0 && m_Actor != nullptr)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->SetLinearDamping(m_Drag);
        m_Actor->SetAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    if (active)
        PlaceActorAtTransform();
    // PlaceActorAtTransform raises this flag for kinematic bodies only; a value left from an
    // earlier kinematic state is cleared here.
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_TransformDrivesKinematic = 0;
    if ((awakeMode & 8) != 0 && GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr)
        SendToHierarchy(GetGameObject().GetTransform(), EngineMessages::kForceRecreateCollider);

    SortByDepth();
}

// Unlinking first means a body that fails the test ends up in no depth list. The depth is the
// transform's parent count: 0 for a root, 2 for a grandchild.
void Rigidbody::SortByDepth()
{
    m_DepthNode.Unlink();
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Actor != nullptr && m_InMainScene && manager != nullptr && GetGameObjectPtr() != nullptr &&
        GetGameObject().GetTransformPtr() != nullptr)
        manager->SortRigidbodyByDepth(GetGameObject().GetTransform().GetParentCount(), m_DepthNode);
}

// Without a transform there is no pose to refuse, so the answer is true; PlaceActorAtTransform
// leaves such a body alone as well.
bool Rigidbody::HasPlaceablePose() const
{
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return true;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    return PhysicsKit::IsPlaceablePose(kitmath::ToPose(position, rotation));
}

// Repeats the tail of OnAfterLoad for a body that had been refused for its pose. The pose is
// tested again first, so a move from one bad pose to another costs only the test and logs nothing.
void Rigidbody::CreateWaitingActor()
{
    if (!IsActive() || !HasPlaceablePose())
        return;
    CreateActor(true);
    if (m_Actor == nullptr)
        return;
    PlaceActorAtTransform();
    if (!m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_TransformDrivesKinematic = 0;
    SortByDepth();
    // The colliders that found this body without an actor have no shape yet, and its joints no kit joint.
    SendToHierarchy(GetGameObject().GetTransform(), EngineMessages::kForceRecreateCollider);
    GameObject& gameObject = GetGameObject();
    // Only joints on this object that still lack a kit joint are made, so existing ones are not
    // created twice.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* joint = ObjectDynamicCast<Kavra::Joint>(&gameObject.GetComponentAtIndex(i)))
            if (joint->GetKitJoint() == nullptr)
                joint->Create();
}

// Ensures that the actor is in the requested scene, and returns at once if it is. Callers must
// test m_Actor afterwards, since a missing scene, a pose that cannot be placed or a refusal by the
// kit can leave it null.
void Rigidbody::CreateActor(bool inMainScene)
{
    if (m_Actor != nullptr && m_InMainScene == inMainScene)
        return;
    PhysicsKit::Scene* scene = inMainScene ? GetPhysicsScene() : GetHoldingScene();
    if (scene == nullptr)
        return;
    // Only the main scene demands a valid pose. A body can still be parked in the holding scene
    // with a bad one.
    if (inMainScene && !HasPlaceablePose())
    {
        // An actor made here would sit at the origin and its write-back would overwrite the transform.
        if (!m_WaitsForPose)
            LogEngineMessage(
                FormatString("Rigidbody on \"%s\": the pose is not finite or beyond the physics "
                             "kit's coordinate limit; the body gets its actor once its transform is valid.",
                             GetName()),
                0, "", __LINE__, kLogError, GetInstanceID());
        // Silences the message on further attempts until an actor is about to be made again.
        m_WaitsForPose = true;
        if (m_Actor != nullptr)
            ReleaseActor(false); // a parked actor in the holding scene must not be joined by colliders
        return;
    }
    m_WaitsForPose = false;

    PhysicsKit::BodyDesc body;
    // These values are a neutral start: SaveBodyToDesc replaces them when an actor is moved, and
    // the else branch fills in the stored settings for a first actor.
    body.massSpaceInertia = {0.0f, 0.0f, 0.0f};
    body.mass = 0.0f;
    body.wakeUpCounter = kWakeCounter;
    body.linearDamping = 0.0f;
    body.angularDamping = 0.05f;
    body.maxAngularVelocity = -1.0f;
    body.CCDMotionThreshold = 0.0f;
    body.flags = kDefaultBodyFlags;
    body.sleepLinearVelocity = -1.0f;
    body.sleepAngularVelocity = -1.0f;
    PhysicsManager* manager = GetPhysicsManager();
    body.solverIterationCount =
        uint32_t(manager != nullptr ? manager->GetSolverIterationCount() : PhysicsManager::kDefaultSolverIterationCount);
    body.sleepEnergyThreshold = -1.0f;
    body.sleepDamping = 0.0f;
    body.contactReportThreshold = kLargestFloat;

    // The state has to be saved before the release, because afterwards there is no actor to read
    // it from.
    if (m_Actor != nullptr)
    {
        // The whole body state moves to the new actor.
        m_Actor->SaveBodyToDesc(body);
        ReleaseActor(true);
    }
    else
    {
        // The first actor has no shapes to derive an inertia from, so it starts with a unit
        // inertia and the stored mass; UpdateMassDistribution refines this later.
        body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= PhysicsKit::kBodyDisableGravity;
        if (m_IsKinematic)
            body.flags |= PhysicsKit::kBodyKinematic;
        // The constraint bits share their values with the kit's frozen flags, so they go in
        // without translation. The mask keeps other body flags from being set this way.
        body.flags |= uint32_t(m_Constraints & kConstraintMask);
    }

    PhysicsKit::ActorDesc desc;
    desc.body = &body;
    desc.density = 0.0f;
    desc.userData = this;
    m_Actor = scene->CreateActor(desc);
    m_InMainScene = inMainScene;
    // The collision group is not part of the settings above, so a new actor must be given it from
    // the messages the object currently handles.
    if (m_Actor != nullptr && inMainScene && GetGameObjectPtr() != nullptr)
        OnSupportedMessagesChanged(GetGameObject().GetSupportedMessages());
    // ReleaseActor deletes the record during a move, so a body with interpolation needs a new one
    // once the new actor is in the main scene.
    UpdateInterpolationRecord();
}

// Shapes are released one by one through the collider operations before the actor goes, so
// colliders do not keep pointers to shapes that died with it. With rebuildColliders, those that
// can have a shape get a new one afterwards.
void Rigidbody::ReleaseActor(bool rebuildColliders)
{
    if (m_Actor != nullptr)
    {
        const RigidbodyColliderOperations* colliders = GetRigidbodyColliderOperations();
        // Gathered while the actor still lists its shapes; the list is needed again after the
        // actor is gone.
        GatheredColliders gathered(*m_Actor);
        if (gathered.OnHeap())
            ++s_HeapGatherCount;
        if (colliders != nullptr)
            for (size_t i = 0; i < gathered.Count(); ++i)
                colliders->releaseShape(gathered[i]);
        m_Actor->GetScene().ReleaseActor(*m_Actor);
        m_Actor = nullptr;
        // m_Actor is already null here, and the body is passed along so that the build can tell
        // which body is in transition.
        if (rebuildColliders && colliders != nullptr)
            for (size_t i = 0; i < gathered.Count(); ++i)
                if (colliders->canBuildShape(gathered[i]))
                    colliders->buildShape(gathered[i], this);
    }
    if (m_InterpolationRecord != nullptr)
    {
        RigidbodyInterpolationList::Unlink(*m_InterpolationRecord);
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
    }
    // No shape made under the old mode is left, so the stored mode counts as applied and the next
    // call with the same mode does not rebuild.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_DepthNode.Unlink();
}

void Rigidbody::UpdateMassDistribution()
{
    // A centre of mass set by hand turns the automatic distribution off, and this test keeps shape
    // or mass changes from overwriting it.
    if (!m_ImplicitMassDistribution || m_Actor == nullptr)
        return;
    PhysicsKit::Shape* const* shapes = m_Actor->GetShapes();
    // Looks for one solid shape. Triggers and raycast colliders do not count, and a shape without
    // an owner does. A body with a trigger and a ray falls through to the fixed values below;
    // adding a box makes the kit compute the distribution from the shapes for a total of m_Mass.
    for (uint32_t i = 0; i < m_Actor->GetNbShapes(); ++i)
    {
        const PhysicsKit::Shape& shape = *shapes[i];
        if (shape.IsTrigger())
            continue;
        const auto* owner = static_cast<const Object*>(shape.GetUserData());
        if (owner != nullptr && owner->IsDerivedFrom(kRaycastColliderClassID))
            continue;
        m_Actor->UpdateMassFromShapes(0.0f, m_Mass);
        return;
    }
    m_Actor->SetMass(m_Mass);
    m_Actor->SetCMassOffsetLocalPosition({0.0f, 0.0f, 0.0f});
    m_Actor->SetMassSpaceInertiaTensor({1.0f, 1.0f, 1.0f});
}

// Keeps one rule: a record exists only while interpolation is on and an actor is in the main scene
// with a manager present. Code that changes one of these must call this again. A record that is
// already there is kept along with its contents.
void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Interpolate != kNoInterpolation && m_Actor != nullptr && m_InMainScene && manager != nullptr)
    {
        if (m_InterpolationRecord == nullptr)
        {
            m_InterpolationRecord = new RigidbodyInterpolationRecord();
            m_InterpolationRecord->body = this;
            manager->GetInterpolatedBodies().PushFront(*m_InterpolationRecord);
        }
        return;
    }
    if (m_InterpolationRecord != nullptr)
    {
        RigidbodyInterpolationList::Unlink(*m_InterpolationRecord);
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
    }
}

void Rigidbody::PlaceActorAtTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    const PhysicsKit::Mat34 pose = kitmath::ToPose(position, rotation);
    m_Actor->SetGlobalPose(pose);
    if (m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
    {
        // A kinematic body also gets the pose as its move target, so that the target agrees with
        // where it was just put.
        m_Actor->MoveGlobalPose(pose);
        m_TransformDrivesKinematic = 1;
    }
}

void Rigidbody::OnSupportedMessagesChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    // Bit 1 wins over bit 2: masks 1 and 3 give group 2, mask 2 gives group 1, and a mask with
    // neither gives 0.
    m_Actor->SetGroup((mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0);
}

void Rigidbody::Deactivate(int operation)
{
    // The actor is parked with its state so that activation can restore it. When the whole object
    // is being destroyed the move is skipped, and the destructor releases the actor.
    if (operation != kWillDestroyGameObjectDeactivate)
        CreateActor(false);
    m_DepthNode.Unlink();
}

// Has no effect without interpolation. It is called where a non-kinematic body is put somewhere at
// once instead of being simulated there.
void Rigidbody::MarkTeleported()
{
    if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->teleported = 1;
}

// Setters ---------------------------------------------------------------------------------------------
// A value the kit refuses (non-finite, or below its least) still goes to the kit, which reports it with
// its invalid-parameter error; the field and the actor keep their values.

void Rigidbody::SetMass(float mass)
{
    if (!(std::isfinite(mass) && mass >= kMinimumMass))
    {
        if (m_Actor != nullptr)
            m_Actor->SetMass(mass);
        return;
    }
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // With automatic distribution the inertia must follow the mass, so the whole distribution is
    // computed again; with a manual centre only the mass changes.
    if (m_ImplicitMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->SetMass(mass);
}

// The actor is handed the value unfiltered, while the field takes only finite values from 0 up: a
// drag of -1 reaches the kit but m_Drag stays as it was.
void Rigidbody::SetDrag(float drag)
{
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
    if (std::isfinite(drag) && drag >= 0.0f)
        m_Drag = drag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
    if (std::isfinite(drag) && drag >= 0.0f)
        m_AngularDrag = drag;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor != nullptr)
    {
        if (useGravity)
        {
            m_Actor->ClearBodyFlag(PhysicsKit::kBodyDisableGravity);
            // Gravity does not move a sleeping body, so it is woken to start falling.
            m_Actor->WakeUp(kWakeCounter);
        }
        else
            m_Actor->RaiseBodyFlag(PhysicsKit::kBodyDisableGravity);
    }
    m_UseGravity = useGravity;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->RaiseBodyFlag(PhysicsKit::kBodyKinematic);
        else
            m_Actor->ClearBodyFlag(PhysicsKit::kBodyKinematic);
    }
    m_IsKinematic = kinematic;
    UpdateInterpolationRecord();
    // The flag is cleared on a change in either direction; the next transform message or placement
    // raises it again for a kinematic body.
    m_TransformDrivesKinematic = 0;
}

void Rigidbody::SetConstraints(int constraints)
{
    const int kept = constraints & kConstraintMask;
    if (m_Actor != nullptr)
    {
        // A freed axis must not stay asleep.
        if ((m_Constraints & ~kept) != 0)
            m_Actor->WakeUp(kWakeCounter);
        // Raising flags only adds bits, so the old frozen bits are cleared first; otherwise a
        // freed axis would remain locked.
        m_Actor->ClearBodyFlag(PhysicsKit::kBodyFrozen);
        m_Actor->RaiseBodyFlag(uint32_t(kept));
    }
    m_Constraints = kept;
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compares with the applied mode and not with the stored field, because loading writes the
    // field directly. If shapes were built with mode 0 and 1 is loaded, OnAfterLoad passes 1,
    // which differs from the applied 0, and the shapes are rebuilt.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    const RigidbodyColliderOperations* colliders = GetRigidbodyColliderOperations();
    if (m_Actor == nullptr || colliders == nullptr)
        return;
    // Gathered first: a rebuild changes the actor's shape list.
    GatheredColliders gathered(*m_Actor);
    for (size_t i = 0; i < gathered.Count(); ++i)
        colliders->rebuildShape(gathered[i]);
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode > kExtrapolate ? uint8_t(kNoInterpolation) : mode;
    UpdateInterpolationRecord();
}

// The centre lives only in the actor, so a call without one is lost. A finite centre also ends the
// automatic distribution; a non-finite one goes to the kit but leaves the automatic mode on.
void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->SetCMassOffsetLocalPosition(kitmath::ToKit(centre));
    if (IsFinite(centre))
        m_ImplicitMassDistribution = false;
}

void Rigidbody::SetMaxAngularVelocity(float maximum)
{
    if (m_Actor != nullptr)
        m_Actor->SetMaxAngularVelocity(maximum);
}

// Velocities have no field here: without an actor the call does nothing and GetVelocity returns
// zero.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetLinearVelocity(kitmath::ToKit(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetAngularVelocity(kitmath::ToKit(velocity));
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Handled apart so that a refused position neither marks the body as teleported nor clears the
    // kinematic flag.
    if (!IsFinite(position))
    {
        m_Actor->SetGlobalPosition(kitmath::ToKit(position));
        return;
    }
    if (m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
    {
        m_Actor->SetGlobalPosition(kitmath::ToKit(position));
        // Setting the target along with the position keeps an older target from pulling the body
        // away again. The flag is cleared because this pose did not come from the transform.
        m_Actor->MoveGlobalPosition(kitmath::ToKit(position));
        m_TransformDrivesKinematic = 0;
        return;
    }
    MarkTeleported();
    m_Actor->SetGlobalPosition(kitmath::ToKit(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!kitmath::IsFinite(rotation))
    {
        m_Actor->SetGlobalOrientationQuat(kitmath::ToKit(rotation));
        return;
    }
    if (m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
    {
        m_Actor->SetGlobalOrientationQuat(kitmath::ToKit(rotation));
        m_Actor->MoveGlobalOrientationQuat(kitmath::ToKit(rotation));
        m_TransformDrivesKinematic = 0;
        return;
    }
    MarkTeleported();
    m_Actor->SetGlobalOrientationQuat(kitmath::ToKit(rotation));
}

// Unlike SetRotation, this gives a kinematic body only a target and leaves its present orientation
// to the step. A dynamic body is turned at once, but without the teleport mark, so its
// interpolation record is not told of a jump.
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    const PhysicsKit::Mat33 orientation = PhysicsKit::Mat33FromQuat(kitmath::ToKit(rotation));
    if (m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
    {
        m_Actor->MoveGlobalOrientation(orientation);
        m_TransformDrivesKinematic = 0;
    }
    else
        m_Actor->SetGlobalOrientation(orientation);
}

// Queries ---------------------------------------------------------------------------------------------

float Rigidbody::GetMass() const
{
    // Reads the actor and not the field, so a body without an actor reports 0 even if m_Mass is
    // set.
    return m_Actor != nullptr ? m_Actor->GetMass() : 0.0f;
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? kitmath::FromKit(m_Actor->GetCMassLocalPosition()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? kitmath::FromKit(m_Actor->GetLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? kitmath::FromKit(m_Actor->GetAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? kitmath::FromKit(m_Actor->GetGlobalPosition()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? kitmath::FromKit(m_Actor->GetGlobalOrientationQuat()) : Quaternionf::identity();
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

// Forces ----------------------------------------------------------------------------------------------

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Kinematic bodies are skipped in this and the other force methods. The mode is cast without a
    // range check, so callers must pass a valid ForceMode value.
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_Actor->AddForce(kitmath::ToKit(force), PhysicsKit::ForceMode(mode), true);
}

void Rigidbody::AddLocalForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_Actor->AddLocalForce(kitmath::ToKit(force), PhysicsKit::ForceMode(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_Actor->AddTorque(kitmath::ToKit(torque), PhysicsKit::ForceMode(mode), true);
}

void Rigidbody::AddLocalTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_Actor->AddLocalTorque(kitmath::ToKit(torque), PhysicsKit::ForceMode(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor != nullptr && !m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
        m_Actor->AddForceAtPos(kitmath::ToKit(force), kitmath::ToKit(position), PhysicsKit::ForceMode(mode),
                               true);
}

// Messages --------------------------------------------------------------------------------------------

void Rigidbody::TransformChanged(int mask)
{
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    if (m_Actor == nullptr)
    {
        // A waiting body treats each transform message as a chance to get its actor;
        // CreateWaitingActor places it, so nothing more is needed here.
        if (m_WaitsForPose)
            CreateWaitingActor();
        return;
    }
    const bool kinematic = m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic);
    // The manager's own write-back of simulated poses.
    PhysicsManager* manager = GetPhysicsManager();
    // An awake dynamic body is driven by the simulation, and sending its own pose back would count
    // as a teleport. Kinematic and sleeping bodies pass, since a change to them has to reach the
    // actor.
    if (manager != nullptr && !manager->GetColliderTransformMessages() && !kinematic && !m_Actor->IsSleeping())
        return;

    Transform& transform = GetGameObject().GetTransform();
    // A new parent changes the body's depth: it is filed again so that the write-back still reaches
    // parents before children.
    if ((mask & kParentChanged) != 0 && m_InMainScene && manager != nullptr && m_DepthNode.IsLinked())
        manager->SortRigidbodyByDepth(transform.GetParentCount(), m_DepthNode);
    // For a kinematic body kMoveOnly together with a position change only sets the move target, so
    // the body travels there in the step. Without that bit it is put there and given the target
    // too. A dynamic body ignores the bit.
    const bool setDirectly = !kinematic || (mask & kMoveOnly) == 0;
    // A scale change sends the full pose even if neither position nor rotation is flagged; the
    // single-part branches below leave the other half of the actor's pose untouched.
    if ((mask & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) ||
        (mask & kScaleChanged) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        const PhysicsKit::Mat34 pose = kitmath::ToPose(position, rotation);
        if (setDirectly)
            m_Actor->SetGlobalPose(pose);
        if (kinematic)
            m_Actor->MoveGlobalPose(pose);
    }
    else if ((mask & kRotationChanged) != 0)
    {
        const PhysicsKit::Quat rotation = kitmath::ToKit(transform.GetRotation());
        if (setDirectly)
            m_Actor->SetGlobalOrientationQuat(rotation);
        if (kinematic)
            m_Actor->MoveGlobalOrientationQuat(rotation);
    }
    else if ((mask & kPositionChanged) != 0)
    {
        const PhysicsKit::Vec3 position = kitmath::ToKit(transform.GetPosition());
        if (setDirectly)
            m_Actor->SetGlobalPosition(position);
        if (kinematic)
            m_Actor->MoveGlobalPosition(position);
    }
    else
        return;
    // Reached only when a pose was passed on, since the branch above returns for masks with no
    // relevant bit.
    if (kinematic)
        m_TransformDrivesKinematic = 1;
    else
        MarkTeleported();
}

// Applies an animation step once: the consumed mark stops a second receiver from adding the same
// movement again. The position comes as a delta but the rotation as an absolute value.
void Rigidbody::ApplyAnimatorMove(AnimatorMoveData& data)
{
    if (m_Actor == nullptr || data.consumed)
        return;
    if (m_Actor->ReadBodyFlag(PhysicsKit::kBodyKinematic))
    {
        SetPosition(GetPosition() + data.deltaPosition);
        SetRotation(data.rotation);
    }
    else
    {
        const Quaternionf orientation = GetRotation();
        const Vector3f velocity = GetVelocity();
        const float weight = data.gravityWeight;
        TimeManager* time = GetTimeManagerPtr();
        // Turns a movement per frame into a velocity: 0.1 units in a frame of 0.02 seconds is
        // multiplied by 50 and gives 5 units per second. Without a time manager the delta is used
        // as it is.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        if (!m_Actor->ReadBodyFlag(PhysicsKit::kBodyDisableGravity))
        {
            PhysicsManager* manager = GetPhysicsManager();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
            m_Actor->AddForce(kitmath::ToKit(gravity * -(1.0f - weight)), PhysicsKit::ForceMode::kForce, true);
        }
        // The animation drives the body-frame x and z; y blends the body's own fall by the gravity weight.
        const Quaternionf inverse = Conjugate(orientation);
        Vector3f animated = RotateVectorByQuat(inverse, data.deltaPosition * inverseDelta);
        const Vector3f own = RotateVectorByQuat(inverse, velocity);
        // With weight 0.25, an own y velocity of -4 and an animated one of 2, the result is -1 +
        // 1.5 = 0.5. Weight 1 keeps the body's own fall, weight 0 takes the animation's y. The
        // blend runs along the body's y axis, which is the world's vertical only while the body is
        // upright.
        animated.y = weight * own.y + (1.0f - weight) * animated.y;
        m_Actor->SetLinearVelocity(kitmath::ToKit(RotateVectorByQuat(orientation, animated)));
        MoveRotation(data.rotation);
    }
    data.consumed = true;
}
