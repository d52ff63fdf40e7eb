#include "Runtime/Physics/Collider.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/Vantor/VantorTypes.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyColliders.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Physics/ScriptCollision.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
constexpr const char* kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
constexpr const char* kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// The colliders of one contact point seen from the receiver: its own, and the other side's.
template <bool kSecondSide> Collider* SelfOf(const CollisionContactPoint& contact)
{
    return kSecondSide ? contact.collider1 : contact.collider0;
}
template <bool kSecondSide> Collider* AnotherOf(const CollisionContactPoint& contact)
{
    return kSecondSide ? contact.collider0 : contact.collider1;
}

// A contact's point and normal, the six floats that follow its colliders, are moved as three words: the
// normal is turned towards the second side by flipping the sign bits of its three floats, which is what
// negating them does (bit for bit, zeros and NaNs included).
static_assert(offsetof(CollisionContactPoint, normal) == offsetof(CollisionContactPoint, point) + 12 &&
              offsetof(ScriptingContactPoint, point) == 0 && offsetof(ScriptingContactPoint, normal) == 12);
constexpr uint64_t kHighSignBit = uint64_t(1) << 63;                   // normal.x, above point.z
constexpr uint64_t kBothSignBits = kHighSignBit | (uint64_t(1) << 31); // normal.y and normal.z

inline uint64_t LoadWord(const char* from)
{
    uint64_t word;
    std::memcpy(&word, from, sizeof(word));
    return word;
}

inline void StoreWord(char* to, uint64_t word)
{
    std::memcpy(to, &word, sizeof(word));
}

// Writes the contacts array of a collision seen from one side. A contact's colliders are almost always the
// record's own pair, whose wrappers the caller made: every element is written with those first (a loop
// without calls, so nothing in it waits on memory it spilled), and the few whose colliders differ get
// their own wrappers after (making one may collect: the array, held by the caller, keeps what it holds).
template <bool kSecondSide>
void WriteContactPoints(ScriptingContactPoint* elements, const CollisionContactPoint* source, int count,
                        Collider* own, Collider* other, ScriptingObjectPtr ownWrapper,
                        ScriptingObjectPtr otherWrapper)
{
    uintptr_t othersMet = 0; // non-zero once a contact names a collider other than the pair
    for (int i = 0; i < count; ++i)
    {
        const CollisionContactPoint& contact = source[i];
        othersMet |=
            (reinterpret_cast<uintptr_t>(SelfOf<kSecondSide>(contact)) ^ reinterpret_cast<uintptr_t>(own)) |
            (reinterpret_cast<uintptr_t>(AnotherOf<kSecondSide>(contact)) ^
             reinterpret_cast<uintptr_t>(other));
        const char* from = reinterpret_cast<const char*>(&contact.point);
        const uint64_t pointXY = LoadWord(from);
        uint64_t pointZNormalX = LoadWord(from + 8);
        uint64_t normalYZ = LoadWord(from + 16);
        if (kSecondSide)
        {
            pointZNormalX ^= kHighSignBit;
            normalYZ ^= kBothSignBits;
        }
        ScriptingContactPoint& element = elements[i];
        char* to = reinterpret_cast<char*>(&element);
        StoreWord(to, pointXY);
        StoreWord(to + 8, pointZNormalX);
        StoreWord(to + 16, normalYZ);
        element.thisCollider = ownWrapper;
        element.otherCollider = otherWrapper;
    }
    if (othersMet == 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        const CollisionContactPoint& contact = source[i];
        if (Collider* self = SelfOf<kSecondSide>(contact); self != own)
            elements[i].thisCollider = ScriptingWrapperForObject(self);
        if (Collider* another = AnotherOf<kSecondSide>(contact); another != other)
            elements[i].otherCollider = ScriptingWrapperForObject(another);
    }
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void HandleForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->HandleForceRecreate();
}

// A collider that waits for a valid pose makes its shape at its current pose instead (every collider
// class, whatever its own TransformChanged does).
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    if (!collider.CreateWaitingShape())
        collider.TransformChanged(data.GetInt());
}

// What a rigid body asks of the colliders on its actor.
void ReleaseColliderShape(Object& collider)
{
    static_cast<Collider&>(collider).DestroyShape();
}

bool CanBuildColliderShape(Object& collider)
{
    const Collider& c = static_cast<Collider&>(collider);
    return c.GetEnabled() && c.IsActive();
}

void BuildColliderShape(Object& collider, Rigidbody* ignoredBody)
{
    static_cast<Collider&>(collider).CreateShape(ignoredBody);
}

void RebuildColliderShape(Object& collider)
{
    static_cast<Collider&>(collider).RecreateShape();
}

constexpr RigidbodyColliderOperations kColliderOperations = {&ReleaseColliderShape, &CanBuildColliderShape,
                                                             &BuildColliderShape, &RebuildColliderShape};

// Exponent bits not all set.
bool IsFiniteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

Rigidbody* AcceptedBodyOn(GameObject& gameObject, Rigidbody* ignoredBody)
{
    auto* body = static_cast<Rigidbody*>(gameObject.FindComponentDerivedFrom(Rigidbody::kClassID));
    if (body != nullptr && gameObject.IsActiveInHierarchy() && body != ignoredBody)
        return body;
    return nullptr;
}

bool HasSolidShape(const PhysicsKit::Actor& actor)
{
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        if (!actor.GetShapes()[i]->IsTrigger())
            return true;
    return false;
}

PhysicsKit::Mat34 PoseFromMatrix(const Matrix4x4f& m)
{
    PhysicsKit::Mat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[row][column] = m.Get(row, column);
    pose.t = {m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)};
    return pose;
}

} // namespace

bool ComputeRelativePose(const Matrix4x4f& world, const Transform& body, Matrix4x4f& out)
{
    const Matrix4x4f toBody = body.GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(toBody, world, out);
    bool finite = IsFiniteFloat(out.Get(3, 3));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            finite = finite && IsFiniteFloat(out.Get(row, column));
    if (!finite)
    {
        LogEngineMessage("Invalid parameter because it was infinity or nan.", 0, "", __LINE__, kLogError, 0);
        return false;
    }
    return true;
}

Collider::Collider(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
}

Collider::~Collider()
{
    DestroyShapeBase();
}

void Collider::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kLayersChanged, &HandleLayersChanged,
                                       kMessageParamNone);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kForceRecreateCollider, &::HandleForceRecreate,
                                       kMessageParamNone);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    InstallRigidbodyColliderOperations(&kColliderOperations);
}

void Collider::CleanupClass()
{
    if (GetRigidbodyColliderOperations() == &kColliderOperations)
        InstallRigidbodyColliderOperations(nullptr);
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaManagerSettings);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaManagerSettings);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden | kMetaIntegerAsBool);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)

void Collider::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    if (GetGameObjectPtr() != nullptr && IsActive() && m_Enabled)
    {
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        GetOrCreateShape();
    }
    else
        DestroyShape();
}

void Collider::Deactivate(int)
{
    DestroyShape();
}

void Collider::OnSupportedMessagesChanged(int mask)
{
    if (m_Shape == nullptr || m_Shape->GetActor().GetUserData() != nullptr)
        return;
    const uint16_t group = (mask & 0x1) != 0 ? 2 : (mask & 0x2) != 0 ? 1 : 0;
    m_Shape->GetActor().SetGroup(group);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    DestroyShape();
    GetOrCreateShape();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManager();
    const bool raycastsHitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->SetFlag(PhysicsKit::kTriggerEnable, trigger);
    m_Shape->SetFlag(PhysicsKit::kShapeDisableRaycasting, trigger && !raycastsHitTriggers);
    NotifyBodyShapesChanged();
}

AABB Collider::GetBounds()
{
    if (m_Shape == nullptr)
        return AABB(GetGameObject().GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    PhysicsKit::Bounds3 bounds;
    bounds.min = {kLargestFloat, kLargestFloat, kLargestFloat};
    bounds.max = {-kLargestFloat, -kLargestFloat, -kLargestFloat};
    bounds = m_Shape->GetWorldBounds();
    const Vector3f low = kitmath::FromKit(bounds.min);
    const Vector3f high = kitmath::FromKit(bounds.max);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void Collider::DestroyShape()
{
    DestroyShapeBase();
}

void Collider::DestroyShapeBase()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::CCDSkeleton* skeleton = m_Shape->GetCCDSkeleton();
    PhysicsKit::Actor& actor = m_Shape->GetActor();
    if (actor.GetUserData() != nullptr)
        actor.ReleaseShape(*m_Shape);
    else
        actor.GetScene().ReleaseActor(actor);
    if (skeleton != nullptr && GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->ReleaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    DestroyShape();
    CreateShape(nullptr);
}

bool Collider::ComputeLocalPose(const Transform& collider, const Transform& body, Matrix4x4f& out)
{
    if (&collider == &body)
    {
        out.SetIdentity();
        return true;
    }
    Matrix4x4f world;
    world.SetTR(collider.GetPosition(), collider.GetRotation());
    return ComputeRelativePose(world, body, out);
}

bool Collider::ComputeLocalPoseWithCenter(const Transform& collider, const Transform& body, const Vector3f& centre,
                                          Matrix4x4f& out)
{
    Matrix4x4f world;
    world.SetTR(collider.TransformPoint(centre), collider.GetRotation());
    return ComputeRelativePose(world, body, out);
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr || (mask & kParentChanged) == 0)
        return;
    Rigidbody* wanted = FindRigidbody(nullptr);
    if (wanted != static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData()))
        RecreateShape();
}

void Collider::UpdateStaticPose()
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    const PhysicsKit::Mat34 pose = kitmath::ToPose(transform.GetPosition(), transform.GetRotation());
    if (AcceptStaticPose(pose))
        m_Shape->SetGlobalPose(pose);
}

void Collider::UpdateStaticPoseWithCenter(const Vector3f& centre)
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    const PhysicsKit::Mat34 pose = kitmath::ToPose(transform.TransformPoint(centre), transform.GetRotation());
    if (AcceptStaticPose(pose))
        m_Shape->SetGlobalPose(pose);
}

bool Collider::AcceptStaticPose(const PhysicsKit::Mat34& pose)
{
    if (PhysicsKit::IsPlaceablePose(pose))
        return true;
    m_StaticPoseRefused = true;
    // A fresh shape is released by its maker, which says so.
    if (!m_PlacingNewShape)
        ReportRefusedPose("the shape keeps its last pose");
    return false;
}

void Collider::ReportRefusedPose(const char* outcome) const
{
    LogEngineMessage(FormatString("%s on \"%s\": the pose is not finite or beyond the physics kit's coordinate "
                                  "limit; %s.",
                                  GetClassName().c_str(), GetName(), outcome),
                     0, "", __LINE__, kLogError, GetInstanceID());
}

bool Collider::CreateWaitingShape()
{
    if (!m_WaitsForPose || m_Shape != nullptr)
        return false;
    CreateShapeIfActive(nullptr);
    return true;
}

PhysicsKit::CCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}

PhysicsKit::Shape* Collider::GetOrCreateShape()
{
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && IsActive() && m_Enabled)
        CreateShape(nullptr);
    return m_Shape;
}

void Collider::CreateShapeIfActive(Rigidbody* ignoredBody)
{
    if (GetGameObjectPtr() != nullptr && IsActive() && m_Enabled)
        CreateShape(ignoredBody);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData()) : nullptr;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        LogEngineMessage(EngineString("Setting the Material property is not supported for Colliders of type ") +
                             GetClassName().c_str() + ".",
                         0, "", __LINE__, kLogError, GetInstanceID());
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->SetMaterial(uint16_t(GetMaterialIndex() & 0xffff));
}

int Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material;
    return material != nullptr && material->GetMaterialIndex() >= 0 ? material->GetMaterialIndex() : 0;
}

Rigidbody* Collider::FindRigidbody(Rigidbody* ignoredBody) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody* body = AcceptedBodyOn(*gameObject, ignoredBody))
        return body;
    Transform* transform = gameObject->GetTransformPtr();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (GameObject* above = parent->GetGameObjectPtr())
            if (Rigidbody* body = AcceptedBodyOn(*above, ignoredBody))
                return body;
    return nullptr;
}

void Collider::FinishShapeCreation(PhysicsKit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignoredBody)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // A collider that already waits is not reported again while its pose stays refused.
    const bool wasWaiting = m_WaitsForPose;
    m_WaitsForPose = false;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= PhysicsKit::kTriggerEnable;
        PhysicsManager* manager = GetPhysicsManager();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= PhysicsKit::kShapeDisableRaycasting;
    }
    Rigidbody* body = FindRigidbody(ignoredBody);
    desc.userData = this;
    if (applyMaterial)
        desc.materialIndex = uint16_t(GetMaterialIndex() & 0xffff);
    desc.group = uint16_t(GetGameObject().GetLayer());
    if (!desc.IsValid())
    {
        LogEngineMessage(kIllegalParameters, 0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }

    if (body == nullptr)
    {
        PhysicsKit::ActorDesc actorDesc;
        actorDesc.shapes.push_back(&desc);
        PhysicsKit::Actor* actor = scene->CreateActor(actorDesc);
        if (actor == nullptr)
        {
            LogEngineMessage(kCouldNotCreateActor, 0, "", __LINE__, kLogError, GetInstanceID());
            return;
        }
        // The pose is the class's own (its centre, its ray's origin), so the fresh shape is placed by
        // UpdateStaticPose before anything can see it; a pose the kit does not place releases it again, and
        // the collider waits for a valid one instead of leaving a shape at the origin.
        m_Shape = actor->GetShapes()[0];
        m_PlacingNewShape = true;
        m_StaticPoseRefused = false;
        UpdateStaticPose();
        m_PlacingNewShape = false;
        if (m_StaticPoseRefused)
        {
            DestroyShapeBase();
            m_WaitsForPose = true;
            if (!wasWaiting)
                ReportRefusedPose("the collider gets its shape once its transform is valid");
            return;
        }
        OnSupportedMessagesChanged(GetGameObject().GetSupportedMessages());
        return;
    }

    if (body->GetCollisionDetectionMode() != 0)
    {
        if (body->GetCollisionDetectionMode() == 2)
            desc.shapeFlags |= PhysicsKit::kShapeDynamicDynamicCCD;
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
    }
    body->CreateActor(true);
    PhysicsKit::Actor* actor = body->GetActor();
    if (actor == nullptr)
    {
        if (desc.ccdSkeleton != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
        // A body that waits for a valid pose has said so; it rebuilds its colliders once it has an actor.
        if (!body->WaitsForValidPose())
            LogEngineMessage(kCouldNotCreateActor, 0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }
    Matrix4x4f pose;
    if (ComputeLocalPose(GetGameObject().GetTransform(), body->GetGameObject().GetTransform(), pose))
    {
        desc.localPose = PoseFromMatrix(pose);
        m_Shape = actor->CreateShape(desc);
    }
    else
        m_WaitsForPose = true; // the next transform change tries again
    // A skeleton no shape took is released here (a shape holds its own reference).
    if (desc.ccdSkeleton != nullptr && m_Shape == nullptr && GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
    // The body keeps its mass and takes the centre and inertia of its shapes (an actor without a solid
    // shape keeps what it has: the kit refuses to compute from nothing).
    if (!m_IsTrigger && !IsDerivedFrom(kRaycastColliderClassID) && HasSolidShape(*actor))
        actor->UpdateMassFromShapes(0.0f, body->GetMass());
}

void Collider::NotifyBodyShapesChanged()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetAttachedRigidbody();
    if (m_Shape == nullptr || body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    PhysicsKit::CCDSkeleton* old = m_Shape->GetCCDSkeleton();
    m_Shape->SetCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (old != nullptr && GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->ReleaseCCDSkeleton(*old);
}

void Collider::OnLayersChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetGroup(uint16_t(GetGameObject().GetLayer()));
}

void Collider::HandleForceRecreate()
{
    if (IsActive() && m_Enabled)
        CreateShape(nullptr);
}

ScriptingObject* Collider::CreateScriptCollision(const CollisionRecord& record)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingClassPtr collisionClass = classes.collision;
    ScriptingClassPtr contactPointClass = classes.contactPoint;
    if (collisionClass == nullptr || contactPointClass == nullptr)
    {
        ErrorString("A collision message gets null: the script runtime has no class KavraEngine.Collision or "
                    "KavraEngine.ContactPoint.");
        return nullptr;
    }
    // The array and the collision come first: they are held by this frame from then on (the collector does
    // not move objects), so nothing made after can take them. The wrappers of the record's own objects are
    // each held by its native object. A contact's colliders are the record's own in the same order, so
    // their wrappers are the ones already read; another contact's wrappers may collect, which leaves the
    // held objects alive and in place.
    const int count = int(record.contacts.size());
    ScriptingArrayPtr contacts =
        ScriptingArrayNew(contactPointClass, int(sizeof(ScriptingContactPoint)), count);
    if (contacts == nullptr)
        return nullptr; // the array maker logged why
    ScriptingObjectPtr collision = ScriptingObjectNew(collisionClass);
    if (collision == nullptr)
    {
        ErrorString("A collision message gets null: its managed Collision could not be made.");
        return nullptr;
    }
    const bool side = record.side != 0;
    Collider* own = side ? record.collider1 : record.collider0;
    Collider* other = side ? record.collider0 : record.collider1;
    const ScriptingObjectPtr rigidbody =
        ScriptingWrapperForObject(side ? record.rigidbody0 : record.rigidbody1);
    const ScriptingObjectPtr collider = ScriptingWrapperForObject(other);
    const ScriptingObjectPtr ownWrapper = ScriptingWrapperForObject(own);
    // The elements are written in place, the array held by this frame while a contact's wrapper is made.
    auto* elements = reinterpret_cast<ScriptingContactPoint*>(contacts->Data());
    if (side)
        WriteContactPoints<true>(elements, record.contacts.data(), count, own, other, ownWrapper, collider);
    else
        WriteContactPoints<false>(elements, record.contacts.data(), count, own, other, ownWrapper, collider);
    ScriptingCollision& mirror = *reinterpret_cast<ScriptingCollision*>(collision);
    mirror.relativeVelocity = side ? record.relativeVelocity : -record.relativeVelocity;
    mirror.rigidbody = rigidbody;
    mirror.collider = collider;
    mirror.contacts = contacts;
    return reinterpret_cast<ScriptingObject*>(collision);
}
