/*
 * Builds a kit cloth from a mesh and a set of stored settings, then keeps the two in step.
 * CreateCloth releases the old cloth, fills a descriptor and hangs the new cloth on the stored
 * colliders. The setters clamp, store and push a value into the live cloth, or rebuild it for a
 * new density or a flipped tearable switch. CheckTorn compares vertex counts around the simulation
 * step and latches m_Torn, which keeps pressure off until the next rebuild.
 */
#include "Runtime/Physics/InteractiveCloth.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace Kavra
{
namespace
{
constexpr const char* kGreaterThanZero = "value must be greater than 0";
constexpr const char* kNotNegative = "value must be greater than or equal to 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";

// As the cloth's setters: the message, and the bound broken; a NaN breaks the lower bound.
float Checked(float value, bool positive, bool atMostOne, int instanceID)
{
    // The lower bounds are negated comparisons because any ordered comparison with NaN is false:
    // writing `value <= 0.0f` instead would let a NaN through to the last return. With positive
    // false, -2 becomes 0; with atMostOne set, 1.5 becomes 1.
    if (positive && !(value > 0.0f))
    {
        LogEngineMessage(kGreaterThanZero, 0, "", __LINE__, kLogError, instanceID);
        return Cloth::kSmallestPositive;
    }
    if (!positive && !(value >= 0.0f))
    {
        LogEngineMessage(kNotNegative, 0, "", __LINE__, kLogError, instanceID);
        return 0.0f;
    }
    if (atMostOne && value > 1.0f)
    {
        LogEngineMessage(kAtMostOne, 0, "", __LINE__, kLogError, instanceID);
        return 1.0f;
    }
    return value;
}
} // namespace

InteractiveCloth::InteractiveCloth(MemoryLabel label, ObjectCreateMode mode) : Cloth(label, mode)
{
    // The float settings have no initialisers in the class, so this call is what gives them their
    // first values.
    ResetSettings();
}

InteractiveCloth::~InteractiveCloth()
{
    ReleaseCloth();
}

void InteractiveCloth::ResetSettings()
{
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_TearFactor = 0.0f;
}

void InteractiveCloth::Reset()
{
    Super::Reset();
    ResetSettings();
}

template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

void InteractiveCloth::CreateCloth()
{
    // 1.-2.
    ReleaseCloth();
    // Remembered so that OnAfterLoad can tell a changed mesh reference from the one this cloth was
    // built with.
    m_BuiltMeshID = m_Mesh.GetInstanceID();
    if (m_Mesh.Dereference() == nullptr)
        return;
    // 3.-4.
    m_Torn = false;
    // Decided once and used for the mesh data, the factor and the flag, so that the three agree.
    // SetTearFactor rebuilds when this answer would change.
    const bool tearing = m_TearFactor > 0.0f;
    if (!BuildClothMeshData(true, false, tearing ? 2 : 1))
        return;
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (sdk == nullptr || scene == nullptr)
        return;
    // 5. The kit's defaults, the vertices being in world space already.
    PhysicsKit::ClothDesc desc;
    // 6.
    FillClothDescriptor(desc, true);
    // 7.
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The stored factor is an excess over 1: a stored 0.5 reaches the kit as 1.5. When it is 0 the
    // descriptor keeps its own default and the tearable flag stays off.
    if (tearing)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    if (m_Pressure > 0.0f)
        desc.flags |= PhysicsKit::kClothPressure;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= PhysicsKit::kClothCollisionTwoWay;
    if (tearing)
        desc.flags |= PhysicsKit::kClothTearable;
    // 8.
    m_ClothScene = scene;
    m_Cloth = scene->CreateCloth(desc);
    // 9.
    if (m_Cloth == nullptr)
    {
        // No cloth came into being to take over the descriptor's mesh, so it is released here, and
        // the scene pointer set just before the attempt is undone.
        m_ClothScene = nullptr;
        if (desc.clothMesh != nullptr)
            sdk->ReleaseClothMesh(*desc.clothMesh);
        return;
    }
    // A collider's shape made here may re-enter through its body: iterate over a copy.
    const std::vector<ClothAttachment> attachments = m_AttachedColliders;
    // The parameters run tearable, then two-way, the reverse of the field order in
    // ClothAttachment. Both are bool, so swapping them would still compile.
    for (const ClothAttachment& attachment : attachments)
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_Cloth == nullptr)
        return;
    PhysicsKit::Shape* shape = collider->GetOrCreateShape();
    // The cloth is tested a second time because making the shape can re-enter this object and
    // release the cloth that was live above.
    if (shape == nullptr || m_Cloth == nullptr)
        return;
    uint32_t flags = 0;
    if (twoWay)
        flags |= PhysicsKit::kClothAttachmentTwoWay;
    if (tearable)
        flags |= PhysicsKit::kClothAttachmentTearable;
    m_Cloth->AttachToShape(shape, flags);
    MarkChanged();
}

void InteractiveCloth::CheckTorn()
{
    // Tearing adds vertices, so 103 reported against 100 simulated means a tear. The latch is
    // cleared only by CreateCloth, so later equal counts do not bring the pressure back.
    if (m_Cloth != nullptr && GetReportedVertexCount() > GetSimulatedVertexCount())
    {
        m_Torn = true;
        SetKitFlag(PhysicsKit::kClothPressure, false);
    }
}

void InteractiveCloth::ProcessMeshData()
{
    CheckTorn();
    Super::ProcessMeshData();
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTorn();
}

void InteractiveCloth::SuspendSimulation()
{
    Super::SuspendSimulation();
    // ResumeSimulation clears exactly this pair of flags, so a flag added here has to be added
    // there too.
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, false);
}

void InteractiveCloth::OnAfterLoad(int awakeMode)
{
    if (m_Cloth != nullptr)
    {
        // Loading writes the fields directly, so the setters are run on the stored values to clamp
        // them and carry them to the kit. The rebuild may leave no cloth, which each setter tests
        // for itself. Density comes after the tear factor: a rebuild made there already uses
        // m_Density.
        if (m_Mesh.GetInstanceID() != m_BuiltMeshID)
            CreateCloth();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::OnAfterLoad(awakeMode);
}

// Setters ---------------------------------------------------------------------------------------------------
void InteractiveCloth::SetFriction(float value)
{
    value = Checked(value, false, true, GetInstanceID());
    // A NaN that was loaded into the field compares unequal to everything, so it is replaced here
    // as well.
    if (value != m_Friction)
    {
        m_Friction = value;
        MarkChanged();
    }
    // Pushed even when the stored value did not change, because OnAfterLoad passes the field back
    // in while the kit cloth may still hold an older value.
    if (m_Cloth != nullptr)
        m_Cloth->SetFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = Checked(value, true, false, GetInstanceID());
    if (value != m_Density)
    {
        m_Density = value;
        MarkChanged();
    }
    // Compared with the live cloth's density, not with the previous field, so a density that
    // arrived by loading also causes the rebuild.
    if (m_Cloth != nullptr && m_Cloth->GetDensity() != m_Density)
        CreateCloth();
}

void InteractiveCloth::SetPressure(float value)
{
    value = Checked(value, false, false, GetInstanceID());
    if (value != m_Pressure)
    {
        m_Pressure = value;
        MarkChanged();
    }
    if (m_Cloth == nullptr)
        return;
    // After a tear a new pressure is still stored, but the flag stays off; CreateCloth then uses
    // the stored value for the next, untorn cloth.
    if (value > 0.0f && !m_Torn)
    {
        m_Cloth->SetPressure(value);
        SetKitFlag(PhysicsKit::kClothPressure, true);
    }
    else
        SetKitFlag(PhysicsKit::kClothPressure, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = Checked(value, false, false, GetInstanceID());
    if (value != m_CollisionResponse)
    {
        m_CollisionResponse = value;
        MarkChanged();
    }
    if (m_Cloth == nullptr)
        return;
    // Zero is expressed by clearing the flag alone; the coefficient is not sent.
    if (value > 0.0f)
    {
        m_Cloth->SetCollisionResponseCoefficient(value);
        SetKitFlag(PhysicsKit::kClothCollisionTwoWay, true);
    }
    else
        SetKitFlag(PhysicsKit::kClothCollisionTwoWay, false);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = Checked(value, false, false, GetInstanceID());
    if (value != m_TearFactor)
    {
        m_TearFactor = value;
        MarkChanged();
    }
    if (m_Cloth == nullptr)
        return;
    const bool tearable = (m_Cloth->GetFlags() & PhysicsKit::kClothTearable) != 0;
    // Crossing zero in either direction needs a rebuild, since the mesh data is built differently
    // for a tearable cloth. Going from 0 to 0.3 rebuilds, while going from 0.3 to 0.5 only sends
    // 1.5 to the live cloth.
    if ((m_TearFactor > 0.0f) != tearable)
        CreateCloth();
    else if (value > 0.0f)
        m_Cloth->SetTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = Checked(value, false, false, GetInstanceID());
    if (value != m_AttachmentTearFactor)
    {
        m_AttachmentTearFactor = value;
        MarkChanged();
    }
    if (m_Cloth != nullptr && value > 0.0f)
        m_Cloth->SetAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = Checked(value, false, true, GetInstanceID());
    if (value != m_AttachmentResponse)
    {
        m_AttachmentResponse = value;
        MarkChanged();
    }
    if (m_Cloth != nullptr)
        m_Cloth->SetAttachmentResponseCoefficient(value);
}
} // namespace Kavra
