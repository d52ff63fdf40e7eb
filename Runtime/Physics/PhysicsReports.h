#pragma once

// The 3D world's reports. Inside a kit step the scene calls three report objects installed by the physics
// manager; they only queue plain records in the manager (nothing of the engine is touched while the kit
// steps). After each fetch the manager's ProcessReports turns the records into the messages
// "OnTriggerEnter/Stay/Exit", "OnCollisionEnter/Stay/Exit" and "OnJointBreak" and destroys broken joints.
// Main thread only.

#include "Platform/PhysicsKit/PhysicsKit.h"

class Collider;
class Object;
class PhysicsManager;

// One trigger event: the kit's status (1 enter, 2 leave, 4 stay) and the colliders of the two shapes.
struct TriggerRecord
{
    int status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// One broken joint: the breaking impulse and the engine joint's instance ID (0 when the kit joint carried
// no engine joint).
struct BrokenJointRecord
{
    float impulse = 0.0f;
    int jointInstanceID = 0;
};

// Queues trigger records.
class TriggerMessage : public PhysicsKit::UserTriggerReport
{
public:
    explicit TriggerMessage(PhysicsManager& manager) : m_Manager(&manager) {}
    void OnTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status) override;
    const PhysicsManager* GetManager() const { return m_Manager; }

private:
    PhysicsManager* m_Manager;
};

// Queues collision records with their contact points.
class ContactMessage : public PhysicsKit::UserContactReport
{
public:
    explicit ContactMessage(PhysicsManager& manager) : m_Manager(&manager) {}
    void OnContactNotify(PhysicsKit::ContactPair& pair, uint32_t events) override;

private:
    PhysicsManager* m_Manager;
};

// Queues broken joints; wake and sleep reports are not used.
class BrokenJointMessage : public PhysicsKit::UserNotify
{
public:
    explicit BrokenJointMessage(PhysicsManager& manager) : m_Manager(&manager) {}
    void OnWake(PhysicsKit::Actor**, uint32_t) override {}
    void OnSleep(PhysicsKit::Actor**, uint32_t) override {}
    // The kit joint's user data is the engine joint: its kit pointer is cleared through the joint-break
    // handler (the kit releases the kit joint itself, as the answer true asks).
    bool OnJointBreak(float breakingValue, PhysicsKit::Joint& joint) override;

private:
    PhysicsManager* m_Manager;
};

// Clears an engine joint's kit-joint pointer when the kit breaks its joint; installed by the joints.
typedef void (*JointBreakHandler)(Object& joint);
void SetJointBreakHandler(JointBreakHandler handler);
JointBreakHandler GetJointBreakHandler();

// Makes the three report objects for the manager's queues and installs them in the main scene.
void InstallSceneReports(PhysicsManager& manager);
// Takes the three report objects out of the main scene and deletes them; with `owner`, only when they
// were made for that manager.
void RemoveSceneReports(const PhysicsManager* owner = nullptr);
