#pragma once

// ConstantForce: pushes the Rigidbody of its own game object every fixed step with a world force, a local
// force, a world torque and a local torque (in that order, as continuous forces). Without a body on the
// game object each step logs that one is missing. Main thread only.

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class ConstantForce : public Behaviour
{
    DECLARE_OBJECT_CLASS(ConstantForce, Behaviour)

    // The fixed-update list's sort key of every constant force.
    static constexpr int kSortKey = -1;

    ConstantForce(MemoryLabel label, ObjectCreateMode mode);
    ~ConstantForce() override;

    void Reset() override;
    // Stored form after the behaviour's: "m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque".
    DECLARE_OBJECT_SERIALIZE()

    void FixedUpdate() override;

    const Vector3f& GetForce() const { return m_Force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    const Vector3f& GetTorque() const { return m_Torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    void SetRelativeForce(const Vector3f& value) { m_RelativeForce = value; }
    void SetTorque(const Vector3f& value) { m_Torque = value; }
    void SetRelativeTorque(const Vector3f& value) { m_RelativeTorque = value; }
    bool IsInFixedList() const { return m_FixedUpdateNode.IsInList(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourListNode m_FixedUpdateNode;
};
