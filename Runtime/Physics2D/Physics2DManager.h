#pragma once

// Physics2DManager: steps the one Box2D world inside the fixed-step loop and writes the simulated poses
// back to the transforms, parents before children; once per frame it moves interpolated and
// extrapolated bodies between two steps. Bodies file themselves by hierarchy depth; the manager owns
// none of them. It also answers the world's ray and point queries and keeps the collider pairs that must
// not collide. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/ColliderPair2D.h"
#include "Runtime/Physics2D/Physics2DList.h"
#include "Runtime/Physics2D/RaycastHit2D.h"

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
    // The managed Collision2D for a ContactRecord2D being reported (CreateManagedCollision2D).
    ScriptingObject* Collision2DToManaged(void* contactRecord) override;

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

    // Queries. Depths are world z, the range normalised (infinite ends to +-FLT_MAX) and swapped when
    // given in the wrong order; the layer mask has bit n for layer n. An infinite distance casts 100000
    // units (and so does one whose end overflows); hits then carry fraction x 100000, the distance along
    // the ray. Each collider is reported once, with its nearest hit; ties are ordered by instance ID.
    // Non-finite positions or directions are reported as errors and find nothing. Main thread, never
    // inside the world's step.

    // At most capacity hits into hits, nearest first; returns the count.
    int Raycast(const Vector2f& origin, const Vector2f& direction, int layerMask, RaycastHit2D* hits,
                int capacity, float distance, float minDepth, float maxDepth);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, int layerMask,
                   DynamicArray<RaycastHit2D>& hits, float distance, float minDepth, float maxDepth);
    // The 3D ray against the 2D colliders standing at the depths it crosses, in the order it meets them:
    // point where it pierces the collider's plane, distance = fraction = that ray parameter / distance
    // (the parameter itself for an infinite distance). A ray parallel to the planes hits nothing.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int layerMask,
                           DynamicArray<RaycastHit2D>& hits, float distance);
    int GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction, int layerMask,
                                   RaycastHit2D* hits, int capacity, float distance);
    // The collider with the lowest z containing the point, or null.
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    // Every collider containing the point, by ascending z; returns the count.
    int OverlapPointAll(const Vector2f& point, int layerMask, DynamicArray<Collider2D*>& colliders,
                        float minDepth, float maxDepth);
    // The segment cast under the 2D queries (no 100000 scaling): hits by ascending fraction, those of the
    // colliders containing the origin first when casts start in colliders.
    int CastRay2D(const Vector2f& origin, const Vector2f& end, int layerMask,
                  DynamicArray<RaycastHit2D>& hits, float minDepth, float maxDepth);

    // Collider pairs kept from colliding. False for a null collider or a collider with itself.
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    // Adds or removes the pair, refilters the two colliders' contacts and wakes their bodies.
    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore);
    // Every pair holding the collider (it is deactivated or destroyed).
    void RemoveIgnoredPairs(Collider2D& collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.Size(); }

    // DynamicUpdate's work for the given times [s]: d = currentTime - fixedTime since the last step.
    void InterpolatePoses(double currentTime, double fixedTime, float fixedDeltaTime);
    // The depth-0..63 write-back alone (used by FixedUpdate, and measured on its own).
    void WriteBackPoses();
    // The depth and interpolation lists are rebuilt at the next write-back (a body joined, left or
    // changed its interpolation mode).
    void MarkListsDirty() { m_ListsDirty = true; }

private:
    void SetClassTransformMessages(int classID, bool enabled);

    // A collider's depth with its place in the list being sorted. order packs the depth (in the sort's
    // direction) above the instance ID, so that one integer comparison orders both.
    struct DepthKey
    {
        uint64_t order;
        float z;
        int instanceID;
        unsigned index;
    };
    // Fills m_DepthKeys for the colliders (their depths given, or null to look them up), sorted by z
    // (ascending or descending), ties by instance ID.
    void SortDepthKeys(Collider2D* const* colliders, const float* depths, size_t count, bool descending);
    // Sorts m_InstanceKeys ascending: for colliders all at one depth (the usual flat scene), the order
    // SortDepthKeys would give.
    void SortInstanceKeys();

    Physics2DList<Rigidbody2D> m_DepthLists[kDepthListCount];
    Physics2DList<Rigidbody2D> m_InterpolationList;
    std::vector<int> m_ColliderClassIDs;
    bool m_TransformMessagesEnabled;
    bool m_ListsDirty;
    ColliderPairSet2D m_IgnoredPairs;
    // Working arrays of the queries, kept to spare allocations.
    DynamicArray<RaycastHit2D> m_QueryHits;
    DynamicArray<RaycastHit2D> m_IntersectionHits;
    DynamicArray<Collider2D*> m_QueryColliders;
    DynamicArray<Collider2D*> m_StartColliders;
    DynamicArray<float> m_QueryDepths;
    DynamicArray<DepthKey> m_DepthKeys;
    // Instance ID (sign bit flipped) above the index: one word per collider, for SortInstanceKeys.
    DynamicArray<uint64_t> m_InstanceKeys;
    DynamicArray<uint64_t> m_InstanceKeysScratch;
    // SortInstanceKeys' bitmap of IDs (as distances from the lowest) and each distance's key index.
    DynamicArray<uint64_t> m_InstanceBits;
    DynamicArray<uint32_t> m_InstanceSlots;
};
