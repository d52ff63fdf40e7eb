/*
 * Drives an upright kit capsule by displacement and makes the transform follow it. CreateShape
 * builds the controller from the fields and adopts its actor's shape; Move then runs the kit's
 * sweep, during which the shared s_HitReport queues surfaces, and afterwards sends these to
 * scripts, records flags and velocity and places the transform. OnAnimatorMove feeds Move with
 * root motion blended with an accumulated fall speed, while outside transform changes come in
 * through TransformChanged and place the controller directly. The controller manager has to exist
 * before CreateShape can succeed. Scripts may remove the controller in the middle of a Move, so
 * m_Controller is tested again after each message.
 */
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/Vantor/VantorTypes.h"
#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitCallbacks.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Physics/ScriptCollision.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// The controller library's memory goes through the memory manager under the "Physics" label, as the rest
// of the kit's does.
class ControllerManagerAllocator : public NovodexAllocator
{
};

// Collects the surfaces a move meets, for the game objects that listen for them.
class ControllerHitReport : public PhysicsKit::UserControllerHitReport
{
public:
    PhysicsKit::ControllerAction OnShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        // User data is an untyped pointer stored as Collider*, so it must be read back as
        // Collider* before the downcast; CreateShape writes it the same way.
        auto* component = static_cast<CharacterController*>(static_cast<Collider*>(hit.controller->GetUserData()));
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            return PhysicsKit::ControllerAction::kNone;
        // Without a listener no record is queued, which spares Move the managed object it would
        // make for each hit.
        if (!component->GetGameObject().WillHandleMessage(EngineMessages::kControllerColliderHit))
            return PhysicsKit::ControllerAction::kNone;
        ControllerHitRecord record;
        record.collider = static_cast<Collider*>(hit.shape->GetUserData());
        record.point = Vector3f(float(hit.worldPos[0]), float(hit.worldPos[1]), float(hit.worldPos[2]));
        record.normal = kitmath::FromKit(hit.worldNormal);
        record.moveDirection = kitmath::FromKit(hit.dir);
        record.moveLength = hit.length;
        // Scripts are not called from inside the kit's move; Move delivers the queue once the kit
        // call has returned.
        records.push_back(record);
        return PhysicsKit::ControllerAction::kNone;
    }
    // Controllers touching each other never reach scripts.
    PhysicsKit::ControllerAction OnControllerHit(const PhysicsKit::ControllersHit&) override
    {
        return PhysicsKit::ControllerAction::kNone;
    }
    std::vector<ControllerHitRecord> records;
};

struct ControllerManagerHolder
{
    ControllerManagerAllocator* allocator = nullptr;
    PhysicsKit::ControllerManager* manager = nullptr;
};

ControllerManagerHolder s_Holder;
// One report serves all controllers, as CreateShape puts its address in each descriptor. Its queue
// therefore has to be emptied by the Move that filled it.
ControllerHitReport s_HitReport;

// The managed hit of a record, held by a strong handle (alive and in place) until the caller frees it;
// 0, with one error in the log, without the script runtime's class or when the object cannot be made.
uint64_t MakeScriptHit(CharacterController& controller, const ControllerHitRecord& record)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().controllerColliderHit;
    if (klass == nullptr)
    {
        ErrorString("A controller hit message gets null: the script runtime has no class "
                    "KavraEngine.ControllerColliderHit.");
        return 0;
    }
    ScriptingObjectPtr made = ScriptingObjectNew(klass);
    if (made == nullptr)
    {
        ErrorString(
            "A controller hit message gets null: its managed ControllerColliderHit could not be made.");
        return 0;
    }
    // The handle is taken before the wrappers are fetched, so the new object stays alive if
    // fetching them allocates managed memory. The raw pointer is then read from the handle, and
    // the fields are filled through that.
    const uint64_t handle = ScriptingGCHandleNew(made);
    ScriptingObjectPtr controllerWrapper = ScriptingWrapperForObject(&controller);
    ScriptingObjectPtr colliderWrapper = ScriptingWrapperForObject(record.collider);
    auto* hit = reinterpret_cast<ScriptingControllerColliderHit*>(ScriptingGCHandleGetTarget(handle));
    hit->controller = controllerWrapper;
    hit->collider = colliderWrapper;
    hit->point = record.point;
    hit->normal = record.normal;
    hit->moveDirection = record.moveDirection;
    hit->moveLength = record.moveLength;
    hit->push = 0;
    return handle;
}

void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    // A message without a payload is ignored. The downcast of the receiver holds because the
    // handler is registered for this class's ID.
    if (auto* move = static_cast<AnimatorMoveData*>(data.GetPointer()))
        static_cast<CharacterController*>(receiver)->OnAnimatorMove(*move);
}

constexpr float kPi = 3.1415927f;
} // namespace

void CreateControllerManager()
{
    // A repeated call keeps the existing manager. The allocator is made first because the manager
    // is created with it.
    if (s_Holder.manager != nullptr)
        return;
    s_Holder.allocator = KAVRA_NEW(ControllerManagerAllocator, kMemPhysics)();
    s_Holder.manager = PhysicsKit::CreateControllerManager(s_Holder.allocator);
}

void DestroyControllerManager()
{
    // The manager goes before the allocator it was created with. Afterwards GetControllerManager
    // returns null and CreateShape makes no controller.
    PhysicsKit::ReleaseControllerManager(s_Holder.manager);
    s_Holder.manager = nullptr;
    if (s_Holder.allocator != nullptr)
        KAVRA_DELETE(s_Holder.allocator, kMemPhysics);
    s_Holder.allocator = nullptr;
}

PhysicsKit::ControllerManager* GetControllerManager()
{
    return s_Holder.manager;
}

CharacterController::CharacterController(MemoryLabel label, ObjectCreateMode mode)
    : Collider(label, mode), m_MinMoveDistance(0.0f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f), m_StepOffset(0.3f),
      m_Height(2.0f), m_Radius(0.3f), m_Center(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f)
{
}

CharacterController::~CharacterController()
{
    // This also clears m_Shape, so the base destructor finds no shape of the controller's to
    // release.
    ReleaseController();
}

void CharacterController::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kAnimatorMoveBuiltin, &HandleAnimatorMove,
                                       kMessageParamAnimatorMove);
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // Goes to Component and passes over Collider's transfer. Calling the direct base instead would
    // add its fields and change the stored layout.
    Component::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kMetaManagerSettings);
    transfer.Transfer(m_Radius, "m_Radius", kMetaManagerSettings);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaManagerSettings);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaManagerSettings);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaManagerSettings);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

void CharacterController::OnAfterLoad(int awakeMode)
{
    // An already existing controller is rebuilt in full, not adjusted: slope limit, step offset
    // and skin width reach the kit through the descriptor in CreateShape.
    if (GetGameObjectPtr() != nullptr && IsActive())
        CreateShape(nullptr);
    Collider::OnAfterLoad(awakeMode);
}

void CharacterController::Reset()
{
    Super::Reset();
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::ApplyDefaultsOnCreate()
{
    Vector3f centre;
    Vector3f extents;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // The centre is not set here, so sizes are measured from the local origin to the positive
        // edge of the bounds. Centre (0, 1, 0) with extents (0.5, 1, 0.25) gives radius 0.5 and
        // height 2 x (1 + 1) = 4.
        SetRadius(std::max(centre.x + extents.x, centre.z + extents.z));
        SetHeight(2.0f * (centre.y + extents.y));
        return;
    }
    // Without renderer bounds the radius is 0.5, not the 0.3 of the constructor and Reset.
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        LogEngineMessage("A Character Controller cannot be a trigger.", 0, "", __LINE__, kLogError, GetInstanceID());
    m_IsTrigger = false;
}

Vector3f CharacterController::GetWorldCenter() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

void CharacterController::GetScaledDimensions(float& radius, float& height) const
{
    ComputeScaledCapsule(m_Radius, m_Height, GetGameObject().GetTransform().GetLossyScale(), radius, height);
}

AABB CharacterController::GetBounds()
{
    if (m_Controller == nullptr)
        return Collider::GetBounds();
    const Vector3f p = GetWorldCenter();
    float radius, height;
    GetScaledDimensions(radius, height);
    // The kit height excludes the caps, so the radius is added back along Y. The default radius
    // 0.3 and height 2 at scale 1 give a kit height of 1.4 and a Y extent of 0.7 + 0.3 = 1.
    return AABB(p, Vector3f(radius, height / 2.0f + radius, radius));
}

void CharacterController::CreateShape(Rigidbody*)
{
    PhysicsKit::CapsuleControllerDesc desc;
    const Vector3f centre = GetWorldCenter();
    desc.position[0] = centre.x;
    desc.position[1] = centre.y;
    desc.position[2] = centre.z;
    desc.upDirection = 1;
    // The kit takes the cosine of the limit: 45 degrees gives about 0.707 and 60 gives 0.5. A
    // limit of 120 would give -0.5 and is raised to 0, the value for 90 degrees.
    desc.slopeLimit = std::cos(m_SlopeLimit / 360.0f * 2.0f * kPi);
    if (desc.slopeLimit < 0.0f)
        desc.slopeLimit = 0.0f;
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &s_HitReport;
    desc.interactionFlag = 2;
    desc.userData = static_cast<Collider*>(this);
    GetScaledDimensions(desc.radius, desc.height);
    desc.climbingMode = 1;

    // The old controller is released before the checks, so a failed rebuild leaves none instead of
    // one with outdated settings.
    ReleaseController();
    PhysicsKit::ControllerManager* manager = GetControllerManager();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // A descriptor the kit would refuse leaves the component without a controller, silently.
    if (manager == nullptr || scene == nullptr || !desc.IsValid())
        return;
    m_Controller = manager->CreateController(*scene, desc);
    if (m_Controller == nullptr)
        return;
    // The shape belongs to the controller's actor and is merely borrowed here. Its user data is
    // set so that code starting from the shape finds this collider, and its group is the layer,
    // which Move's mask refers to.
    m_Shape = m_Controller->GetActor()->GetShapes()[0];
    m_Shape->SetUserData(static_cast<Collider*>(this));
    m_Shape->SetGroup(uint16_t(GetGameObject().GetLayer()));
    // A flag stored earlier by SetDetectCollisions is applied to the new controller here.
    m_Controller->SetCollision(m_DetectCollisions);
}

void CharacterController::ReleaseController()
{
    // The release goes through the controller's own manager, which must still be alive at this
    // point. Both pointers are cleared because the borrowed shape goes with the controller, and a
    // second call then does nothing.
    if (m_Controller != nullptr)
        m_Controller->GetManager().ReleaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::DestroyShape()
{
    ReleaseController();
}

void CharacterController::UpdateShapeScale()
{
    if (m_Controller == nullptr)
        return;
    float radius, height;
    GetScaledDimensions(radius, height);
    // Both values are sent even when one field changed, since the cylinder height depends on the
    // radius: at height 2 and scale 1, going from radius 0.3 to 0.5 shortens it from 1.4 to 1.
    m_Controller->SetRadius(radius);
    m_Controller->SetHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateShapeScale();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    UpdateShapeScale();
}

void CharacterController::TransformChanged(int mask)
{
    if (m_Controller == nullptr)
        return;
    if ((mask & kScaleChanged) != 0)
        UpdateShapeScale();
    if ((mask & kPositionChanged) != 0)
    {
        // The controller is placed at the new centre without going through Move, and the fall
        // speed gathered before the jump is dropped. Move suppresses this callback for its own
        // transform update, which would otherwise reset the speed on every move.
        const Vector3f centre = GetWorldCenter();
        const double position[3] = {centre.x, centre.y, centre.z};
        m_Controller->SetPosition(position);
        m_VerticalSpeed = 0.0f;
    }
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    uint32_t flags = 0;
    double before[3];
    m_Controller->GetPosition(before);
    m_Controller->ReportSceneChanged();
    PhysicsManager* physics = GetPhysicsManager();
    const uint32_t layer = GetGameObject().GetLayer();
    // The layer's matrix row serves as the mask of groups to collide with. Without a manager, or
    // for a layer beyond the matrix, all bits are set and no group is masked out.
    const uint32_t groups = physics != nullptr && layer < physics->GetLayerCollisionMatrix().size()
                                ? physics->GetLayerCollisionMatrix()[layer]
                                : 0xffffffffu;
    m_Controller->Move(kitmath::ToKit(displacement), groups, m_MinMoveDistance, flags, 1.0f, nullptr);

    // Scripts that destroy objects from the hit messages only schedule the destruction.
    const bool disabled = GetDisableImmediateDestruction();
    // The previous setting is saved and put back on both exits, not simply cleared, so a Move
    // called from a hit script does not re-enable immediate destruction for the outer one. It also
    // keeps this component in memory while the loop runs.
    SetDisableImmediateDestruction(true);
    std::vector<ControllerHitRecord> records;
    // Swapping empties the shared queue before any script runs. A script that calls Move then
    // fills a fresh queue and cannot disturb this loop.
    records.swap(s_HitReport.records);
    for (const ControllerHitRecord& record : records)
    {
        const uint64_t hit = MakeScriptHit(*this, record);
        MessageData data;
        data.type = kMessageParamControllerColliderHit;
        // When no managed hit could be made the message is still sent, with a null argument. The
        // handle is freed after the send, so the object lives through the receivers.
        data.scriptingObject = hit != 0 ? reinterpret_cast<ScriptingObject*>(ScriptingGCHandleGetTarget(hit)) : nullptr;
        SendMessageToGameObject(EngineMessages::kControllerColliderHit, data);
        if (hit != 0)
            ScriptingGCHandleFree(hit);
        // This exit leaves the stored flags, the velocity and the transform as they were, though
        // the kit's flags are still returned.
        if (m_Controller == nullptr)
        {
            // A receiver disabled or removed the controller: the rest of the move's work is dropped.
            SetDisableImmediateDestruction(disabled);
            return flags;
        }
    }
    SetDisableImmediateDestruction(disabled);

    m_CollisionFlags = flags;
    // Landing ends a fall, so gravity does not keep building up while standing. An upward speed is
    // left alone even if the ground was touched.
    if ((flags & PhysicsKit::kControllerCollisionDown) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    double after[3];
    m_Controller->GetFilteredPosition(after);
    const Vector3f p0 = Vector3f(float(before[0]), float(before[1]), float(before[2]));
    const Vector3f p1 = Vector3f(float(after[0]), float(after[1]), float(after[2]));
    // This is the distance really covered, not the one asked for: a blocked move gives about 0,
    // and 0.1 units in a 0.02 second frame give 5 units per second. Several moves in one frame
    // leave the velocity of the last.
    m_Velocity = (p1 - p0) * GetTimeManager().GetInvDeltaTime();

    // The transform follows without telling the controller again.
    MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
    const int messageID = EngineMessages::kTransformChanged.messageID;
    const bool delivered = table != nullptr && table->HasMessageCallback(kClassID, messageID);
    // The bit belongs to the class, so no character controller gets the transform message during
    // the next call. The former value is restored afterwards instead of plain true, which keeps a
    // bit that was already off.
    if (table != nullptr)
        table->SetMessageCallbackBit(kClassID, messageID, false);
    GetGameObject().GetTransform().MoveLocalPointTo(p1, m_Center);
    if (table != nullptr)
        table->SetMessageCallbackBit(kClassID, messageID, delivered);
    return flags;
}

void CharacterController::OnAnimatorMove(AnimatorMoveData& data)
{
    // Leaving here keeps data.consumed as it was, so the sender can tell that the motion was not
    // applied.
    if (!m_Enabled)
        return;
    const float dt = GetTimeManager().GetDeltaTime();
    PhysicsManager* physics = GetPhysicsManager();
    const float gravityY = physics != nullptr ? physics->GetGravity().y : 0.0f;
    m_VerticalSpeed += dt * gravityY;
    const float weight = std::clamp(data.gravityWeight, 0.0f, 1.0f);
    Vector3f displacement = data.deltaPosition;
    // Gravity weight blends the fall with the animation's own vertical motion. With dt 0.02,
    // gravity -10 and a start at rest, the speed becomes -0.2; at weight 0.5 and an animated rise
    // of 0.01 the result is -0.002 + 0.005 = 0.003. The speed accumulates whatever the weight, and
    // Move zeroes it on ground contact.
    displacement.y = dt * m_VerticalSpeed * weight + data.deltaPosition.y * (1.0f - weight);
    Move(displacement);
    // The rotation goes to the transform alone, since the capsule stays upright.
    GetGameObject().GetTransform().SetRotationUnnormalized(data.rotation);
    data.consumed = true;
}
