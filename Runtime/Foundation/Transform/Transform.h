#pragma once

// Transform: a game object's place in the scene. Local rotation, position and scale relative to the
// parent, the ordered child list, the cached local-to-world matrix and the change notification that
// tells interested components about moves, re-parenting and sibling changes. Main thread only; the
// matrix cache is written by getters, so concurrent readers need outside serialisation.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Bits handed to OnTransformChanged.
enum TransformChangeMask : uint32_t
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kParentChanged = 0x20,
    kExtraDataChanged = 0x40, // after load, and the rectangle updates of RectTransform
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,
};

// Scale classification of a local scale or of a whole chain.
enum TransformType : uint8_t
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,
    kNonUniformScaleTransformType = 2,
    kOddNegativeScaleTransformType = 4,
};

// A transform's matrix-valid and speculative bytes as one two-byte word.
constexpr uint16_t PackTransformMatrixState(uint8_t valid, uint8_t speculative)
{
    return std::endian::native == std::endian::little ? uint16_t(valid | (speculative << 8))
                                                      : uint16_t((valid << 8) | speculative);
}

struct MatrixColumns;

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)

    typedef DynamicArray<LazyPtr<Transform>> Children;

    // SetParent flags.
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };

    // Depth of one world-matrix rebuild done without recursion.
    static constexpr int kMatrixChainLength = 32;
    // Nested FindChildByPath calls beyond this give null.
    static constexpr int kMaxPathNesting = 2000;

    Transform(MemoryLabel label, ObjectCreateMode mode);
    ~Transform() override;

    void OnAfterLoad(int awakeMode) override;
    // Repairs non-finite or zero poses and the parent/child links after loading.
    void CheckConsistency() override;
    // A father chain that leads back to itself is cut (with a message): this transform becomes a root
    // when it is on the cycle, otherwise the first member of the cycle found. True when one was cut.
    bool BreakParentCycle();
    // The father lists this transform; every child entry resolves, names this transform as its father and
    // appears once. Entries that do not are erased with a message.
    void RepairHierarchyLinks();
    // Identity pose; notifies with 0x0B when attached to a game object.
    void Reset() override;
    // 8 (OnTransformChanged) when a component of the game object handles that message.
    int GetSupportedMessagesMask() override;
    void OnSupportedMessagesChanged(int mask) override;

    // Stored form: m_GameObject, "m_LocalRotation", "m_LocalPosition", "m_LocalScale", then, unless
    // transfer flag 0x4000, "m_Children" and "m_Father".
    DECLARE_OBJECT_SERIALIZE()

    // Hierarchy --------------------------------------------------------------------------------------

    // Resolved on use; null for a root.
    Transform* GetParent() const { return m_Father.Get(); }
    // The father's instance ID without resolving it (0 for a root).
    int GetParentInstanceID() const { return m_Father.GetInstanceID(); }
    size_t GetChildrenCount() const { return m_Children.size(); }
    // Resolved on use; index must be below GetChildrenCount(). Null when the child cannot be resolved
    // (a reference into a file that is not loaded).
    Transform* GetChildPtr(size_t index) const { return ResolveChild(index); }
    Transform& GetChild(size_t index) const { return *GetChildPtr(index); }
    // Number of ancestors, 0 for a root.
    int GetParentCount() const;
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;

    // Re-parents under parent (null: root). kWorldPositionStays keeps the world pose, otherwise the local
    // values stay. False, with nothing changed, when a game object involved is being destroyed, when an
    // involved parent is being activated (logged), or when parent is this transform or a descendant.
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    // Leaves the parent's child list; the father link is kept. With notify, the hierarchy is told.
    void RemoveFromParent(bool notify);
    // Moves to index 0 of the parent's list (0x80 sent); nothing when already first.
    void SetAsFirstSibling();

    // Raw hierarchy links without notification, for code that keeps the two-way invariant itself
    // (merging duplicate transforms, loading, cloning).
    Children& GetChildrenInternal()
    {
        HierarchyEdited(this);
        return m_Children;
    }
    const Children& GetChildrenInternal() const { return m_Children; }
    void SetParentInternal(Transform* parent)
    {
        HierarchyEdited(this);
        m_Father = LazyPtr<Transform>(parent);
    }
    // Position of child in the list, or -1. Entries are resolved while walking.
    int FindChild(const Transform& child) const;
    // Erases child's entry when present; later entries move down.
    void RemoveChild(const Transform& child);
    // Leaves the parent's child list and becomes a root of its own, without notification.
    void RemoveFromParent();

    // "a/b" relative to this transform; ".." is the parent; "/a/b" starts at an active root object.
    // Null when nothing matches. Names compare case-sensitively.
    Transform* FindChildByPath(const char* path);
    // "a/b" or "/a/b" from the active game objects (tagged ones first); null when nothing matches.
    static Transform* FindRootByPath(const char* path);

    // Sends to this game object's components, then each descendant's, depth first.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    void SendBeforeParentChanged();

    // Change notification -----------------------------------------------------------------------------

    // The only path by which changes are announced; reaches the whole subtree.
    void SendTransformChanged(uint32_t mask);
    // Invalidates the matrices of this transform and its subtree without sending anything.
    void InvalidateCachedMatrices();
    // Announces the bits recorded by the deferred setters (the first transform with pending bits on each
    // branch covers its subtree).
    void SendPendingChanges();

    bool GetHasChanged() const
    {
        SettleDeferredInvalidation();
        return m_HasChanged != 0;
    }
    void SetHasChanged(bool changed)
    {
        SettleDeferredInvalidation();
        m_HasChanged = changed ? 1 : 0;
    }
    bool GetWantsChangeMessage() const { return m_WantsChangeMessage != 0; }
    void SetWantsChangeMessage(bool wants);
    uint8_t GetPendingChangeMask() const
    {
        SettleDeferredInvalidation();
        return m_PendingChangeMask;
    }
    uint8_t GetLocalScaleType() const { return m_LocalScaleType; }
    // A matrix the batched rebuild computed ahead of its first use counts as valid only once it, or one
    // built on it, is used.
    bool IsMatrixCacheValid() const
    {
        SettleDeferredInvalidation();
        return m_MatrixValid != 0 && (m_Speculative == 0 || SpeculativeMatrixIsUsed());
    }
    void RecalculateScaleType();

    // The copy-state half of merging a duplicate transform into this one: takes the dropped one's local
    // pose and records position, rotation and scale as changed.
    void TakeLocalStateOf(const Transform& dropped);

    // Local pose --------------------------------------------------------------------------------------

    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // Normalised; shorter than 1e-5 becomes the identity.
    void SetLocalRotation(const Quaternionf& rotation);
    // Degrees.
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& scale);
    // The scale written and its type recomputed, nothing sent (the caller sends the change itself).
    void SetLocalScaleWithoutNotification(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Deferred setters for animation: nothing sent, cache left stale until SendPendingChanges. Changes
    // below 1e-5 (length of the difference) are ignored.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);

    // World pose (walk the parent chain on every call; the matrix cache is not used) -----------------

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Also the world TransformType of the chain.
    int GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix3x3() const;
    Vector3f GetLossyScale() const;

    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotification(const Vector3f& position);
    // Normalised; shorter than 1e-5 becomes the identity.
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // Chooses the local scale so the world rotation-and-scale comes as close to wanted as a diagonal local
    // scale allows; call after the rotation was set. Nothing is sent.
    void SetWorldRotationAndScale(const Matrix3x3f& wanted);
    // World axis, radians; the world position stays.
    void RotateAround(const Vector3f& worldAxis, float radians);
    // Moves the transform so that its local point lands on the world point.
    void MoveLocalPointTo(const Vector3f& worldPoint, const Vector3f& localPoint);
    Vector3f GetPositionForLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint) const;

    Vector3f TransformPoint(const Vector3f& point) const;
    // Scale components of magnitude 1e-5 or less invert to 0.
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // Matrices ------------------------------------------------------------------------------------------

    // Translation x rotation (x scale unless the local scale type is 0); returns the local scale type.
    int GetLocalMatrix(Matrix4x4f& out) const;
    // From the cache, rebuilding the invalid part of the chain; returns the world TransformType. A valid
    // matrix is one test of the matrix state and a copy, here; the rest is out of line.
    int GetLocalToWorldMatrixAndType(Matrix4x4f& out)
    {
        // Transforms made in a row lie in address order in their 256-byte slots (a scene's, a file's), and
        // readers tend to visit them in that order: the two lines of the flags and pose and of the matrix of
        // the one twelve slots on are fetched ahead. A prefetch of an address that holds no transform costs
        // nothing but the fetch.
        constexpr ptrdiff_t kReadAhead = 12 * 256;
        __builtin_prefetch(reinterpret_cast<const char*>(&m_Father) + kReadAhead, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_CachedLocalToWorld) + kReadAhead, 1);
        if (s_DeferredInvalidations.load(std::memory_order_relaxed) == 0)
        {
            const uint16_t state = MatrixState();
            if (state == kMatrixValidUsed || state == kMatrixValidSpeculative)
            {
                if (state == kMatrixValidSpeculative)
                {
                    // Its first use: an ordinary matrix from now on.
                    m_Speculative = 0;
                    --s_UnusedSpeculativeMatrices;
                }
                out = m_CachedLocalToWorld;
                return m_CachedWorldType;
            }
        }
        return ComputeLocalToWorldMatrixAndType(out);
    }
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // The scale left after removing the world position and rotation; the identity without scale.
    int GetWorldScaleMatrix(Matrix4x4f& out);
    // For renderers: with non-uniform scale, matrix = position-rotation and scaleMatrix the rest; otherwise
    // the full matrix, identity scale matrix and the product of the x scales as uniformScale.
    int GetWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;

protected:
    // Hooks of the rectangle transform around a re-parent that keeps the world pose, and when a merge
    // copies the local position into it. Nothing here.
    virtual void RecordRectBeforeParentChange() {}
    virtual void RestoreRectAfterParentChange() {}
    virtual void SetAnchoredPositionFromMerge(float /*x*/, float /*y*/) {}
    // For the rectangle transform, which places itself: the local position written and the given mask sent.
    void SetLocalPositionAndNotify(const Vector3f& position, uint32_t mask);

private:
    // Packed, parent-before-child view of a notified subtree (Transform.cpp); see there.
    struct HierarchyCache;
    friend struct HierarchyCache;
    // Every edit of a child list or father link goes through here first: the packed view holding it is
    // dropped.
    static void HierarchyEdited(Transform* transform);
    // Before a write of the local pose that sends nothing: matrices computed ahead of use are settled.
    static void SettleSpeculativeMatrices();
    HierarchyCache* FindHierarchyCache(uint32_t& index) const;
    void ObserveSpeculativeMatrix();
    void ForgetSpeculation();
    static void KeepSpeculativeAncestors(const LazyPtr<Transform>& father);
    bool SpeculativeMatrixIsUsed() const;
    // Speculative matrices not used or taken back yet (main thread).
    static inline size_t s_UnusedSpeculativeMatrices = 0;
    // m_MatrixValid and m_Speculative read together (they lie side by side): valid and used, valid and
    // computed ahead of use.
    static constexpr uint16_t kMatrixValidUsed = PackTransformMatrixState(1, 0);
    static constexpr uint16_t kMatrixValidSpeculative = PackTransformMatrixState(1, 1);
    uint16_t MatrixState() const
    {
        uint16_t state;
        std::memcpy(&state, &m_MatrixValid, sizeof(state));
        return state;
    }
    // GetLocalToWorldMatrixAndType past a valid matrix: deferred invalidations taken in, the matrix
    // rebuilt.
    int ComputeLocalToWorldMatrixAndType(Matrix4x4f& out);
    // Number of views whose root's descendants were invalidated by a move without their flags written yet
    // (see Transform.cpp). Read by any thread that asks for the flags; written on the main thread.
    static std::atomic<uint32_t> s_DeferredInvalidations;
    // The stamp of the last one recorded: a transform holding it has taken in its view's.
    static std::atomic<uint16_t> s_LastDeferredStamp;
    // Before the change flags or the matrix-valid flag are read or written: an invalidation recorded for
    // this transform but not yet written is written now.
    void SettleDeferredInvalidation() const
    {
        if (s_DeferredInvalidations.load(std::memory_order_relaxed) != 0 &&
            m_InvalidationStamp != s_LastDeferredStamp.load(std::memory_order_relaxed))
            ApplyDeferredInvalidation();
    }
    void ApplyDeferredInvalidation() const;
    friend void SetTransformHierarchyCacheEnabled(bool enabled);
    // Each returns whether a valid, used matrix of the subtree was invalidated (the speculative ancestors
    // it was built on then count as used).
    bool NotifySubtree(uint32_t mask);
    bool SendTransformChangedToChildren(uint32_t childMask);
    bool InvalidateSubtreeMatrices();

    Transform* ResolveChild(size_t index) const;
    void SetRotationRaw(const Quaternionf& rotation, bool normalize);
    Transform* FindChildByPathImpl(const char* path);
    static Transform* MatchRootPath(GameObject& gameObject, const char* segment, size_t segmentLength,
                                    const char* rest, bool mustBeRoot);
    // The cached matrix = parentMatrix x the local matrix (bit for bit the product of GetLocalMatrix).
    void ComposeLocalWith(const Matrix4x4f& parentMatrix);
    // The same from the parent matrix's columns already loaded (the batched rebuild keeps them across
    // siblings); inline in Transform.cpp.
    void ComposeLocalWith(const MatrixColumns& parentColumns);
    // The cached matrix made from the parent's valid one (the local matrix with no parent); gives the type
    // bits before they are resolved.
    int ComposeWorldFrom(const Transform* parent);
    // The world type from the composed bits: without a call while no odd-negative bit asks for the walk up
    // the chain.
    int ResolveTransformType(int bits) const
    {
        if ((bits & kOddNegativeScaleTransformType) != 0)
            return ResolveOddNegativeType(bits);
        return DropUniformWhenNonUniform(bits);
    }
    int ResolveOddNegativeType(int bits) const;
    // Non-uniform scale takes the place of uniform scale.
    static int DropUniformWhenNonUniform(int bits)
    {
        return (bits & kNonUniformScaleTransformType) != 0 ? (bits & ~kUniformScaleTransformType) : bits;
    }
    int ComputeDeepLocalToWorld(Matrix4x4f& out);
    // The read of an invalid matrix whose parent's is invalid too: the view's rebuild, else the chain walk.
    int ComputeChainLocalToWorld(Matrix4x4f& out);
    void RecalculateAndNotify(uint32_t mask);

    // Laid out for the matrix passes: the father link, the flags, the local pose and the view record
    // (what the notification writes and what a read needs before it multiplies), then the cached matrix,
    // then the child list and the fill. The 240 bytes take a 256-byte slot of the small-block heap (208
    // would take a 224-byte one: 32 bytes more per transform), and those start 64 bytes past a 128-byte
    // boundary of their segment: the father link begins a line and the matrix the next, so what a rebuild
    // or a read touches is the two lines of one aligned pair. In a 224-byte slot every other transform
    // spread it over three lines.
    LazyPtr<Transform> m_Father;
    // m_MatrixValid and m_Speculative side by side, two-byte aligned: the read tests both at once.
    alignas(2) uint8_t m_MatrixValid;
    // Set while the matrix was computed by the batched rebuild and not used yet; the cached world type it
    // replaced is kept beside it, so that the matrix can be taken back (see Transform.cpp).
    uint8_t m_Speculative;
    uint8_t m_SpeculativeSavedType;
    uint8_t m_CachedWorldType;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_LocalScaleType;
    uint8_t m_WantsChangeMessage;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // Where this transform was last placed in a packed hierarchy view: a hint, checked against the view.
    uint16_t m_CacheSlot;
    // The deferred invalidation of its view this transform's flags already include (see Transform.cpp).
    uint16_t m_InvalidationStamp;
    uint32_t m_CacheIndex;
    Matrix4x4f m_CachedLocalToWorld;
    Children m_Children;
    // Unused: makes the transform take a 256-byte slot (see above).
    unsigned char m_SlotFill[32];
};

// Switches the packed hierarchy views off (true by default). For tests comparing them with the plain
// walks; switching drops every view.
void SetTransformHierarchyCacheEnabled(bool enabled);
