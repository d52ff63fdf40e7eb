/*
 * Decides when a behaviour sits in the frame's update lists and owns the four managers that hold
 * those lists. Loading and enabling both go through UpdateEnabledState, which compares the wanted
 * state with the added flag and calls AddToManager or RemoveFromManager only on a change.
 * Deactivation leaves the lists directly. The managers must be created before a behaviour's add or
 * remove hook fetches one.
 */
#include "Runtime/Foundation/Behaviour/Behaviour.h"

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BaseBehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

BaseBehaviourManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

void Behaviour::InitializeClass()
{
    // One pointer stands for all four, which are created and cleared together, so a repeated call
    // does nothing.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = KAVRA_NEW(BehaviourManager, kMemManager)();
    s_FixedBehaviourManager = KAVRA_NEW(FixedBehaviourManager, kMemManager)();
    s_LateBehaviourManager = KAVRA_NEW(LateBehaviourManager, kMemManager)();
    s_UpdateManager = KAVRA_NEW(UpdateManager, kMemManager)();
}

void Behaviour::CleanupClass()
{
    KAVRA_DELETE(s_BehaviourManager, kMemManager);
    KAVRA_DELETE(s_FixedBehaviourManager, kMemManager);
    KAVRA_DELETE(s_LateBehaviourManager, kMemManager);
    KAVRA_DELETE(s_UpdateManager, kMemManager);
    // Cleared so that a later InitializeClass builds a new set instead of returning early.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}

Behaviour::Behaviour(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_Enabled(1), m_IsAdded(0)
{
}

// Subclasses' node members unlink themselves when destroyed, so nothing is left in a list.
Behaviour::~Behaviour() = default;

void Behaviour::OnAfterLoad(int awakeMode)
{
    Component::OnAfterLoad(awakeMode);
    // Has to follow the base call, which resolves the game object that the active state depends
    // on.
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int operation)
{
    Component::Deactivate(operation);
    // Does not ask whether the object is active, and leaves m_Enabled alone, so a later activation
    // can join the lists again.
    if (m_IsAdded)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        if (m_IsAdded == m_Enabled)
            return;
        if (m_Enabled)
        {
            // The flag changes before the virtual call, so a nested UpdateEnabledState already
            // sees the new state and does not add twice.
            m_IsAdded = 1;
            AddToManager();
        }
        else
        {
            m_IsAdded = 0;
            RemoveFromManager();
        }
    }
    else if (m_IsAdded)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flag is no object reference, so the remapping pass has nothing to do here.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden | kMetaIntegerAsBool);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
