/*
 * Holds four vectors and hands them to the Rigidbody on the same game object whenever FixedUpdate
 * runs. AddToManager and RemoveFromManager link and unlink one list node, through which the
 * fixed-behaviour manager knows the component. The setters only store, so a new value takes effect
 * at the next FixedUpdate.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Physics/Rigidbody.h"

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_Force(0.0f, 0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f, 0.0f),
      m_Torque(0.0f, 0.0f, 0.0f), m_RelativeTorque(0.0f, 0.0f, 0.0f), m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node is a member built around this object, so it must leave the list before the object's
    // memory goes.
    m_FixedUpdateNode.RemoveFromList();
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    m_RelativeForce = Vector3f(0.0f, 0.0f, 0.0f);
    m_Torque = Vector3f(0.0f, 0.0f, 0.0f);
    m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The four vectors hold no object references, so a pass that only remaps references ends after
    // the base's part.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kSortKey);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    // Looked up anew in each step, so no pointer is kept that could outlive a removed body.
    auto* body = static_cast<Rigidbody*>(GetGameObject().FindComponentDerivedFrom(Rigidbody::kClassID));
    if (body == nullptr)
    {
        LogEngineMessage("ConstantForce requires a Rigidbody component, but non is present.", 0, "", __LINE__,
                         kLogError, GetInstanceID());
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddLocalForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddLocalTorque(m_RelativeTorque, 0);
}
