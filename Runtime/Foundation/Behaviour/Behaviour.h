#pragma once

// Behaviour: a component that can be switched on and off and that takes part in the frame only while it
// is enabled and its game object is active in the hierarchy. The added flag mirrors membership in the
// update lists: after every OnAfterLoad, SetEnabled and Deactivate it is set exactly when the behaviour
// is enabled and its game object is active. Subclasses say which lists they join (AddToManager and
// RemoveFromManager) and embed one BehaviourListNode per list.

#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/GameObject/Component.h"

class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component)

    Behaviour(MemoryLabel label, ObjectCreateMode mode);
    ~Behaviour() override;

    // Creates and destroys the four manager singletons (the class's start-up and clean-up callbacks).
    static void InitializeClass();
    static void CleanupClass();

    // Resolves the game object, then joins the lists when enabled and active.
    void OnAfterLoad(int awakeMode) override;
    // Leaves the lists.
    void Deactivate(int operation) override;

    // Called by the managers' passes.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // The same value does nothing (the behaviour keeps its place in the order).
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    // Joins or leaves the lists by the enabled flag and whether the game object is active.
    void UpdateEnabledState(bool active);

    // Stored form after the Component part: "m_Enabled" (UInt8, then padding to 4 bytes).
    DECLARE_OBJECT_SERIALIZE()

protected:
    // Link or unlink the behaviour's nodes in the managers it uses.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};

// Enters Behaviour (with the managers' start-up and clean-up) and DelayedCallManager into the
// class-callbacks table: the foundation's frame services.
void RegisterFrameServiceClasses();
