#pragma once

// Physics2DManager: steps the one Box2D world inside the fixed-step loop and writes the simulated poses
// back to the transforms, parents before children; once per frame it moves interpolated and
// extrapolated bodies between two steps. Bodies file themselves by hierarchy depth; the manager owns
// none of them. Main thread only.

#include <vector>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DList.h"

class Collider2D;
class Rigidbody2D;

class Physics2DManager : public IPhysics2D
{
public:
    // Depths of 63 and more share the last list, kept in order of real depth.
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;

    // One fixed step: interpolation bookkeeping, world step, write-back by depth, contact report.
    void FixedUpdate() override;
    // Once per frame after the fixed-step loop: interpolated and extrapolated bodies moved.
    void DynamicUpdate() override;

    // Files (or re-files) the body under its transform's hierarchy depth; returns the depth (capped at
    // 63).
    int AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);

    // Switches delivery of OnTransformChanged to every non-abstract Collider2D class.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }

    // The collision listener's records of the body or collider (state 4: re-created, 0: dropped).
    void RemoveRigidbodyContacts(Rigidbody2D& body);
    void SetColliderContactsState(Collider2D& collider, int state);
    void RemoveColliderContacts(Collider2D& collider);
    // Ignored pairs are not part of this module yet: nothing to drop.
    void RemoveIgnoredPairs(Collider2D&) {}

    // DynamicUpdate's work for the given times [s]: d = currentTime - fixedTime since the last step.
    void InterpolatePoses(double currentTime, double fixedTime, float fixedDeltaTime);
    // The depth-0..63 write-back alone (used by FixedUpdate, and measured on its own).
    void WriteBackPoses();
    // The depth and interpolation lists are rebuilt at the next write-back (a body joined, left or
    // changed its interpolation mode).
    void MarkListsDirty() { m_ListsDirty = true; }

private:
    void SetClassTransformMessages(int classID, bool enabled);

    Physics2DList<Rigidbody2D> m_DepthLists[kDepthListCount];
    Physics2DList<Rigidbody2D> m_InterpolationList;
    std::vector<int> m_ColliderClassIDs;
    bool m_TransformMessagesEnabled;
    bool m_ListsDirty;
};
