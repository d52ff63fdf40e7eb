#pragma once

// Transform: a game object's place in the scene hierarchy. This holds the parent and child links and
// the flags that the game object reads and writes; poses, matrices, re-parenting with notifications and
// the stored form live with the hierarchy code.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)

    typedef DynamicArray<LazyPtr<Transform>> Children;

    // Change-mask bits recorded while a change was not yet announced.
    enum ChangeMask : uint8_t
    {
        kPositionChanged = 0x1,
        kRotationChanged = 0x2,
        kScaleChanged = 0x8,
    };

    Transform(MemoryLabel label, ObjectCreateMode mode);
    ~Transform() override;

    // Resolved on use; null for a root.
    Transform* GetParent() const { return m_Father.Get(); }
    size_t GetChildrenCount() const { return m_Children.size(); }
    // Resolved on use; index must be below GetChildrenCount(). Null when the child cannot be resolved
    // (a reference into a file that is not loaded).
    Transform* GetChildPtr(size_t index) const { return m_Children[index].Get(); }
    Transform& GetChild(size_t index) const { return *GetChildPtr(index); }
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;

    // Raw hierarchy links without notification, for code that keeps the two-way invariant itself
    // (merging duplicate transforms, loading).
    Children& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* parent) { m_Father = LazyPtr<Transform>(parent); }
    // Position of child in the list, or -1. Entries are resolved while walking.
    int FindChild(const Transform& child) const;
    // Erases child's entry when present; later entries move down.
    void RemoveChild(const Transform& child);
    // Leaves the parent's child list and clears the parent link.
    void RemoveFromParent();

    bool GetWantsChangeMessage() const { return m_WantsChangeMessage != 0; }
    void SetWantsChangeMessage(bool wants) { m_WantsChangeMessage = wants ? 1 : 0; }
    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }

    // The copy-state half of merging a duplicate transform into this one: takes the dropped one's local
    // state and records position, rotation and scale as changed.
    void TakeLocalStateOf(const Transform& dropped);

protected:
    uint8_t m_PendingChangeMask;
    uint8_t m_WantsChangeMessage;
    Children m_Children;
    LazyPtr<Transform> m_Father;
};
