#include "Runtime/Foundation/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

namespace
{
constexpr float kScaleTypeEpsilon = 1e-4f;
constexpr float kRotationEpsilon = 1e-5f;
constexpr float kInverseScaleEpsilon = 1e-5f;
// (1e-5)^2 as a float product: 9.99999944e-11.
constexpr float kDeferredEpsilonSquared = 1e-5f * 1e-5f;
// One unit in the last place above the float nearest to pi/180, and one below the float nearest to
// 180/pi: the conversions round-trip 90 degrees exactly.
constexpr float kDegreesToRadians = 0.0174532942f;
constexpr float kRadiansToDegrees = 57.2957764f;

int s_PathNesting = 0;

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    float length = Magnitude(q);
    if (length < kRotationEpsilon)
        return Quaternionf::identity();
    return q / length;
}

float InverseScaleComponent(float s)
{
    return std::fabs(s) <= kInverseScaleEpsilon ? 0.0f : 1.0f / s;
}

Vector3f InverseScale(const Vector3f& s)
{
    return Vector3f(InverseScaleComponent(s.x), InverseScaleComponent(s.y), InverseScaleComponent(s.z));
}

bool IsFiniteBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

bool IsBeingDestroyed(const Transform* transform)
{
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsDestroying();
}

bool IsBeingActivated(const Transform* transform)
{
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActivating();
}

// m_CacheSlot of a transform never placed in a packed hierarchy view.
constexpr uint16_t kNoViewSlot = 0xFFFF;

void SendToGameObjectOf(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    if (GameObject* gameObject = transform->GetGameObjectPtr())
        gameObject->SendMessage(message);
}
} // namespace

// Construction and life cycle
// ------------------------------------------------------------------------------------------------

// The size the member layout is made for on 64-bit targets (see Transform.h): 256-byte slots.
static_assert(sizeof(void*) != 8 || sizeof(Transform) == 240);

Transform::Transform(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_MatrixValid(0), m_Speculative(0), m_SpeculativeSavedType(0), m_CachedWorldType(0),
      m_HasChanged(0), m_PendingChangeMask(kPositionChanged | kRotationChanged | kScaleChanged),
      m_LocalScaleType(0), m_WantsChangeMessage(0), m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(0.0f, 0.0f, 0.0f), m_CacheSlot(kNoViewSlot), m_InvalidationStamp(0), m_CacheIndex(0),
      m_Children(kMemDynamicArray)
{
    // The lines of the layout (Transform.h): the father link 48 bytes into the object, the matrix 64 on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(sizeof(void*) != 8 ||
                  (offsetof(Transform, m_Father) == 48 && offsetof(Transform, m_CachedLocalToWorld) == 112));
#pragma GCC diagnostic pop
}

Transform::~Transform()
{
    HierarchyEdited(this);
    m_Children.clear_dealloc();
}

void Transform::Reset()
{
    Super::Reset();
    SettleSpeculativeMatrices();
    SettleDeferredInvalidation();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero();
    m_LocalScale = Vector3f::one();
    RecalculateScaleType();
    m_MatrixValid = 0;
    m_HasChanged = 1;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Stored links are outside input: the father chain and, after a read, the child list are made
    // consistent before anything walks the hierarchy.
    BreakParentCycle();
    if ((awakeMode & kAwakeLinksFromStoredForm) != 0)
        RepairHierarchyLinks();
    InvalidateCachedMatrices();
    if ((awakeMode & 1) == 0)
    {
        RecalculateScaleType();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kExtraDataChanged);
    }
}

int Transform::GetSupportedMessagesMask()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->WillHandleMessage(EngineMessages::kTransformChanged))
        return 8;
    return 0;
}

void Transform::OnSupportedMessagesChanged(int mask)
{
    SetWantsChangeMessage((mask & 8) != 0);
}

void Transform::SetWantsChangeMessage(bool wants)
{
    uint8_t value = wants ? 1 : 0;
    if (value != m_WantsChangeMessage)
        HierarchyEdited(this); // the views count listeners
    m_WantsChangeMessage = value;
}

void Transform::RecalculateScaleType()
{
    const Vector3f& s = m_LocalScale;
    if (std::fabs(s.x - s.y) < kScaleTypeEpsilon && std::fabs(s.y - s.z) < kScaleTypeEpsilon)
    {
        if (std::fabs(s.x - 1.0f) < kScaleTypeEpsilon)
            m_LocalScaleType = kNoScaleTransformType;
        else if (s.x < 0.0f)
            m_LocalScaleType = kNonUniformScaleTransformType | kOddNegativeScaleTransformType;
        else
            m_LocalScaleType = kUniformScaleTransformType;
    }
    else
    {
        m_LocalScaleType = (s.x * s.y * s.z < 0.0f)
                               ? uint8_t(kNonUniformScaleTransformType | kOddNegativeScaleTransformType)
                               : uint8_t(kNonUniformScaleTransformType);
    }
}

void Transform::TakeLocalStateOf(const Transform& dropped)
{
    SettleSpeculativeMatrices();
    m_LocalPosition = dropped.m_LocalPosition;
    m_LocalRotation = dropped.m_LocalRotation;
    m_LocalScale = dropped.m_LocalScale;
    SettleDeferredInvalidation();
    m_PendingChangeMask |= kPositionChanged | kRotationChanged | kScaleChanged;
    SetAnchoredPositionFromMerge(m_LocalPosition.x, m_LocalPosition.y);
    RecalculateScaleType();
}

// Children list
// -------------------------------------------------------------------------------------------------------

Transform* Transform::ResolveChild(size_t index) const
{
    const LazyPtr<Transform>& entry = m_Children[index];
    if (entry.IsResolved())
        return entry.Get();
    // Resolving may load objects whose after-load checks grow or shrink this list: resolve a copy, and
    // write the address back (a registry look-up that loads nothing) only while the entry is still there.
    uintptr_t word = entry.GetRawWord();
    Transform* child = LazyPtr<Transform>(entry).Get();
    if (child != nullptr && index < m_Children.size() && m_Children[index].GetRawWord() == word)
        m_Children[index].Get();
    return child;
}

int Transform::FindChild(const Transform& child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (ResolveChild(i) == &child)
            return int(i);
    return -1;
}

void Transform::RemoveChild(const Transform& child)
{
    int index = FindChild(child);
    if (index >= 0)
    {
        HierarchyEdited(this);
        m_Children.erase(m_Children.begin() + index);
    }
}

int Transform::GetParentCount() const
{
    int count = 0;
    for (const Transform* walk = GetParent(); walk != nullptr; walk = walk->GetParent())
        ++count;
    return count;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* walk = this; walk != nullptr; walk = walk->GetParent())
        if (walk == &other)
            return true;
    return false;
}

void Transform::RemoveFromParent()
{
    HierarchyEdited(this);
    Transform* parent = GetParent();
    if (parent != nullptr)
        parent->RemoveChild(*this);
    m_Father = LazyPtr<Transform>();
}

void Transform::RemoveFromParent(bool notify)
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    bool tell = notify && GetGameObjectPtr() != nullptr;
    if (tell)
        SendBeforeParentChanged();
    Children& siblings = parent->m_Children;
    HierarchyEdited(parent);
    if (!siblings.empty() && siblings.back().Get() == this)
        siblings.pop_back();
    else
        parent->RemoveChild(*this);
    if (tell)
    {
        SendTransformChanged(kParentChanged);
        SendToGameObjectOf(parent, EngineMessages::kTransformChildrenChanged);
    }
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->m_Children.size() <= 1 || parent->m_Children[0].Get() == this)
        return;
    HierarchyEdited(parent);
    parent->RemoveChild(*this);
    parent->m_Children.insert(parent->m_Children.begin(), LazyPtr<Transform>(this));
    SendTransformChanged(kSiblingOrderChanged);
}

// Re-parenting
// ----------------------------------------------------------------------------------------------------------

bool Transform::SetParent(Transform* newParent, int options)
{
    Transform* oldParent = GetParent();
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    if (IsBeingActivated(oldParent) || IsBeingActivated(newParent))
    {
        LogEngineMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                         "", 583, kLogError, GetInstanceID());
        return false;
    }
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;

    SendBeforeParentChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();
    RecordRectBeforeParentChange();

    HierarchyEdited(this);
    if (newParent != nullptr)
        HierarchyEdited(newParent);
    if (oldParent != nullptr)
        oldParent->RemoveChild(*this);
    if (newParent != nullptr)
        newParent->m_Children.push_back(LazyPtr<Transform>(this));
    m_Father = LazyPtr<Transform>(newParent);

    if ((options & kWorldPositionStays) != 0)
    {
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        RestoreRectAfterParentChange();
        SendTransformChanged(kParentChanged);
    }
    else
    {
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged);
    }

    SendToGameObjectOf(oldParent, EngineMessages::kTransformChildrenChanged);
    SendToGameObjectOf(newParent, EngineMessages::kTransformChildrenChanged);
    InvalidateCachedMatrices();
    return true;
}

// Messages and look-up
// ---------------------------------------------------------------------------------------------------

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = ResolveChild(i))
            child->SendMessageToHierarchy(message, data);
}

void Transform::SendBeforeParentChanged()
{
    MessageData data;
    SendMessageToHierarchy(EngineMessages::kBeforeTransformParentChanged, data);
}

Transform* Transform::FindChildByPath(const char* path)
{
    ++s_PathNesting;
    Transform* result = s_PathNesting > kMaxPathNesting ? nullptr : FindChildByPathImpl(path);
    --s_PathNesting;
    return result;
}

Transform* Transform::FindChildByPathImpl(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return this;
    const char* slash = std::strchr(path, '/');
    size_t segmentLength = slash != nullptr ? size_t(slash - path) : std::strlen(path);

    if (segmentLength == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* parent = GetParent();
        if (parent == nullptr || slash == nullptr)
            return parent;
        return parent->FindChildByPath(slash + 1);
    }
    if (path[0] == '/')
        return FindRootByPath(path);

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = ResolveChild(i);
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != segmentLength || std::memcmp(name, path, segmentLength) != 0)
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = child->FindChildByPath(slash + 1))
            return found;
    }
    return nullptr;
}

Transform* Transform::MatchRootPath(GameObject& gameObject, const char* segment, size_t segmentLength,
                                    const char* rest, bool mustBeRoot)
{
    const char* name = gameObject.GetName();
    if (std::strlen(name) != segmentLength || std::memcmp(name, segment, segmentLength) != 0)
        return nullptr;
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr || (mustBeRoot && transform->GetParent() != nullptr))
        return nullptr;
    if (rest == nullptr || rest[0] == '\0')
        return transform;
    Transform* found = transform->FindChildByPath(rest);
    if (found == nullptr)
        return nullptr;
    GameObject* foundObject = found->GetGameObjectPtr();
    return foundObject != nullptr && foundObject->IsActiveInHierarchy() ? found : nullptr;
}

Transform* Transform::FindRootByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    const ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    size_t segmentLength = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    const char* rest = slash != nullptr ? slash + 1 : nullptr;

    Transform* result = nullptr;
    for (int list = 0; list < ActiveGameObjectLists::kListCount && result == nullptr; ++list)
    {
        const GameObjectListNode& head = lists->heads[list];
        for (GameObjectListNode* node = head.next; node != &head && result == nullptr; node = node->next)
            result = MatchRootPath(*node->owner, path, segmentLength, rest, absolute);
    }
    return result;
}

// Packed hierarchy views
// -------------------------------------------------------------------------------------------------
//
// A root move reaches every descendant twice: the notification marks each one changed, and each read
// then rebuilds one matrix from its parent's. Over transforms scattered through memory (a loaded scene)
// both walks miss the cache on nearly every object, each miss waiting for the pointer of the one before.
// So the subtree of a notification gets a packed view of itself in the order of the walk (depth first,
// children in list order): the transforms, each one's parent index, the end of its subtree and the
// number of change listeners before it. A later notification of a subtree around it makes a larger view
// that replaces it. With it:
// - a subtree without listeners, under a change that is not a parent change (which reaches every game
//   object), needs only its flags set: a flat loop over the view instead of the recursive walk;
// - each notified subtree of kMinBatch transforms or more is recorded as a dirty range, and the first
//   read of an invalid matrix rebuilds all dirty ranges in one pass, parent before child, each matrix
//   from its parent's exactly as the chain walk of GetLocalToWorldMatrixAndType computes it.
// A matrix the pass computes before anyone asks for it is speculative: read one by one, it would have
// been computed at its first use (its own read or a descendant's). The two agree unless the local pose
// changes without a notification in between (deferred setters, setters without notification, loading),
// so every such write first takes the unused matrices back (invalid again, with their old world type);
// what can be observed is then exactly what the chain walk gives. A used matrix makes the speculative
// ancestors it was built on count as used too (the chain walk would have left them valid): a use marks
// only the matrix itself, a used matrix below a speculative one is what makes that one used, and before
// a used matrix is invalidated the speculative ancestors above it are marked used.
// A view is dropped on every edit of a child list or a father link and when a listener comes or goes.
// It is not used where it could mislead: an unresolved or null child entry, a child whose father is
// another transform or a child listed twice (the plain walk visits those differently), and, for the
// matrices, a hierarchy deeper than the chain walk's fixed array (whose deep case multiplies in another
// order).
//
// A move of a hierarchy's root (a transform without a father) reaches nobody in its listener-free
// subtrees but their flags, and the reads that follow write each transform's flag line anyway. So those
// flags are not written by the walk: the view records the invalidation of each such subtree (all the
// root's descendants when none listens; otherwise each listener-free subtree the walk comes to, a single
// transform too: appending a record costs less than a miss on the transform's line), and each transform
// takes it in (pending bits cleared, matrix invalid, has-changed set, its stamp set to the record's) the
// first time anything reads or writes its flags; the batched
// rebuild takes in the records of its ranges as it passes them. The invalidation is the one the flag
// loop would have written, and nothing reads or writes those flags without taking it in first, so what
// can be observed is what the eager walk gives. A record goes when all its transforms took it in, when
// the view is dropped (written out first) and at the end of a rebuild (written out). Matrices computed
// ahead of use never meet a record: none is recorded while such a matrix is unused, a rebuild writes out
// every record before the end, and within a walk that recorded one no rebuild runs (a handler's read
// takes the chain walk), so the walk's answer to whether a used matrix was invalidated is asked for
// nothing. Records of one view are disjoint; one inside a newer subtree's record is replaced by it, and
// a subtree inside an older record is written at once.

namespace
{
// Nesting of SendTransformChanged: only an outermost call builds a packed view (an edit made by a
// message handler inside the walk must not make every later step rebuild one).
int s_NotifyDepth = 0;
// Set during a walk that began at a transform without a father.
bool s_RootWalk = false;
// The stamp of the records the current change notification made (0: none yet).
uint16_t s_WalkStamp = 0;
// Set once that walk left a subtree's flags to be taken in: the subtree's answer to whether it held a used
// matrix is not known, so for the rest of the walk no matrix is computed ahead of use (none is then
// speculative, and that answer is asked for nothing).
bool s_WalkDeferred = false;
} // namespace

struct Transform::HierarchyCache
{
    struct Range
    {
        uint32_t begin;
        uint32_t end;
    };

    HierarchyCache()
        : nodes(kMemTransform), parents(kMemTransform), spans(kMemTransform),
          dirty(kMemTransform), speculative(kMemTransform), deferred(kMemTransform)
    {
    }

    DynamicArray<Transform*> nodes;
    DynamicArray<int32_t> parents;          // -1 for the root
    // Per node: one past the last node of its subtree, and the number of listeners before it; side by side,
    // since the walk reads both for each child it comes to. One more entry than nodes (its end unused).
    struct Span
    {
        uint32_t end;
        uint32_t listenersBefore;
    };
    DynamicArray<Span> spans;
    DynamicArray<Range> dirty;
    DynamicArray<Range> speculative;
    uint32_t slot = 0;
    // Deferred invalidations of listener-free subtrees [begin, end), disjoint and sorted, each under its
    // stamp, with the number of its transforms that have not taken it in yet.
    struct Deferred
    {
        uint32_t begin;
        uint32_t end;
        uint32_t remaining;
        uint16_t stamp;
    };
    DynamicArray<Deferred> deferred;
    bool notifyUsable = true;
    bool rebuildUsable = true;
    bool building = false;
    bool dropRequested = false;
    bool listedSpeculative = false;

    uint32_t ListenersIn(uint32_t index) const
    {
        return spans[spans[index].end].listenersBefore - spans[index].listenersBefore;
    }

    // The process-wide table of views (slots hold null when free) and the views holding speculative
    // matrices. Never destroyed: transforms may outlive static destruction.
    struct Registry
    {
        Registry()
            : slots(kMemTransform), freeSlots(kMemTransform), speculativeViews(kMemTransform),
              deferredViews(kMemTransform)
        {
        }
        DynamicArray<HierarchyCache*> slots;
        DynamicArray<uint32_t> freeSlots;
        DynamicArray<HierarchyCache*> speculativeViews;
        // Views with a deferred invalidation outstanding.
        DynamicArray<HierarchyCache*> deferredViews;
        // The last stamp handed to a deferred invalidation.
        uint16_t deferredStamp = 0;
        uint32_t liveViews = 0;
        bool enabled = true;
    };
    static Registry& Get()
    {
        alignas(Registry) static unsigned char s_Storage[sizeof(Registry)];
        static Registry* s_Registry = new (s_Storage) Registry();
        return *s_Registry;
    }

    static constexpr size_t kMaxRanges = 4096;
    // Smaller notified subtrees are left to the chain walk: when the reads come parent first anyway, a
    // separate pass over a few transforms only adds their misses.
    static constexpr uint32_t kMinBatch = 64;
    // m_CacheSlot of a transform whose subtree was found smaller than kMinBatch: no view is built for it
    // again until its own child list is edited (its plain walk is as cheap as a view would make it).
    static constexpr uint16_t kSmallSubtree = 0xFFFE;
    // Slots at and above kSmallSubtree are not handed out: beyond that many live views, none is built.
    static constexpr size_t kMaxSlots = kSmallSubtree;
    // A range is rebuilt only below a valid matrix, so no chain the walk would build for it is longer than
    // the depth within the view plus one: up to depth 30, every chain fits the walk's fixed array.
    static constexpr int kMaxRebuildDepth = kMatrixChainLength - 2;

    static HierarchyCache* Build(Transform& from);
    static void Drop(HierarchyCache* cache);
    static void ClearSpeculative();
    void Rebuild();
    // True when one of the matrices was valid and used.
    bool InvalidateRange(uint32_t index);

    // Listener-free subtrees smaller than this that a walk writes at once have their lines fetched ahead.
    static constexpr uint32_t kFetchedSubtree = 4;
    // The first record ending after position, or the end (records are disjoint and sorted: so are their
    // ends).
    Deferred* FirstEndingAfter(uint32_t position)
    {
        return std::partition_point(deferred.data(), deferred.data() + deferred.size(),
                                    [position](const Deferred& record) { return record.end <= position; });
    }
    // The record holding index, or null. The walk that records them comes to its listeners after every
    // record it made: past the last record's end, nothing is searched.
    Deferred* FindDeferred(uint32_t index)
    {
        if (deferred.empty() || deferred.back().end <= index)
            return nullptr;
        Deferred* record = FirstEndingAfter(index);
        return record != deferred.data() + deferred.size() && record->begin <= index ? record : nullptr;
    }
    static void TakeIn(Transform* transform, uint16_t stamp)
    {
        transform->m_PendingChangeMask = 0;
        transform->m_MatrixValid = 0;
        transform->m_HasChanged = 1;
        transform->m_InvalidationStamp = stamp;
    }
    // Writes the deferred invalidation into transform (at index of this view) unless it already took it in.
    // The record stays the hint for the next transform that asks (unless it was spent).
    void SettleDeferred(Transform* transform, uint32_t index)
    {
        Deferred* record = FindDeferred(index);
        if (record == nullptr)
            return;
        if (transform->m_InvalidationStamp != record->stamp)
        {
            TakeIn(transform, record->stamp);
            if (--record->remaining == 0)
            {
                EraseDeferred(record);
                return;
            }
        }
        s_HintRecord = record;
        s_HintSlot = slot;
    }
    // The record the last transform that asked found (reads in hierarchy order ask for the same one, one
    // transform after another), in the view of slot s_HintSlot; null once any view's records are rewritten.
    static Deferred* s_HintRecord;
    static uint32_t s_HintSlot;
    static void ForgetHint() { s_HintRecord = nullptr; }
    // Writes the records overlapping [begin, end) into the transforms there; records left with no
    // transform to write are kept (true when there are some: the caller erases them, EraseSpentDeferred).
    bool SettleDeferredIn(uint32_t begin, uint32_t end);
    void EraseSpentDeferred();
    void EraseDeferred(Deferred* record);
    // False when a record holds the subtree [begin, end) and more (its own record would nest in it).
    bool CanDefer(uint32_t begin, uint32_t end)
    {
        if (deferred.empty() || deferred.back().end <= begin)
            return true; // the walk's usual order: after every record
        Deferred* record = FindDeferred(begin);
        return record == nullptr || (record->begin == begin && record->end <= end);
    }
    // Fetches the lines the notification's walk is about to write among the children of the transform at
    // index: those of the children with listeners below them (the walk goes into them; for a listener
    // also the line of its game object link) and, unless a root walk records them (no speculative matrix
    // pending), of the small listener-free subtrees it writes at once, so that their misses overlap. With grandchildren, the same
    // one level further down: the walk goes into a first child at once, and its children's lines are then
    // on their way already.
    void FetchChildrenOf(uint32_t index, bool grandchildren) const;
    // Records the invalidation of the listener-free subtree [begin, end) under the stamp of the walk;
    // records inside it are replaced (a transform that did not take one in yet takes in the new one,
    // which writes the same flags).
    void DeferInvalidation(uint32_t begin, uint32_t end)
    {
        if (s_WalkStamp != 0 && !deferred.empty() && deferred.back().end <= begin)
        {
            // The walk's usual order, under the stamp it already has: after every record.
            ForgetHint();
            s_LastDeferredStamp.store(s_WalkStamp, std::memory_order_relaxed);
            deferred.push_back(Deferred{begin, end, end - begin, s_WalkStamp});
            return;
        }
        DeferInvalidationAnywhere(begin, end);
    }
    void DeferInvalidationAnywhere(uint32_t begin, uint32_t end);
    // The records of one walk are disjoint and share a stamp; every change notification, a nested one
    // too, begins a new one (so a transform that took in a record is never covered by a later record of
    // the same stamp).
    static uint16_t WalkStamp();
    // Writes out the deferred invalidations of this view, of every view.
    void FlushDeferred();
    static void FlushAllDeferred();
    void Unlist();
};

Transform::HierarchyCache* Transform::FindHierarchyCache(uint32_t& index) const
{
    HierarchyCache::Registry& registry = HierarchyCache::Get();
    if (m_CacheSlot >= registry.slots.size())
        return nullptr;
    HierarchyCache* cache = registry.slots[m_CacheSlot];
    if (cache == nullptr || cache->building || m_CacheIndex >= cache->nodes.size() ||
        cache->nodes[m_CacheIndex] != this)
        return nullptr;
    index = m_CacheIndex;
    return cache;
}

Transform::HierarchyCache* Transform::HierarchyCache::Build(Transform& from)
{
    Registry& registry = Get();
    if (!registry.enabled)
        return nullptr;
    // The view covers the subtree of the transform notified (building it costs what one walk of that
    // subtree costs); a later notification above it makes a larger one that replaces it.
    Transform* root = &from;

    if (registry.freeSlots.empty() && registry.slots.size() >= kMaxSlots)
        return nullptr;
    auto* cache = KAVRA_NEW(HierarchyCache, kMemTransform)();
    if (registry.freeSlots.empty())
    {
        cache->slot = uint32_t(registry.slots.size());
        registry.slots.push_back(cache);
    }
    else
    {
        cache->slot = registry.freeSlots.back();
        registry.freeSlots.pop_back();
        registry.slots[cache->slot] = cache;
    }
    ++registry.liveViews;
    cache->building = true;

    struct Frame
    {
        uint32_t index;
        uint32_t nextChild;
    };
    DynamicArray<Frame> stack(kMemTempAlloc);
    auto add = [&](Transform* node, int32_t parent)
    {
        // A view left over from before a child entry resolved covers part of this hierarchy: it goes.
        uint32_t oldIndex;
        if (HierarchyCache* stale = node->FindHierarchyCache(oldIndex); stale != nullptr && stale != cache)
            Drop(stale);
        uint32_t index = uint32_t(cache->nodes.size());
        cache->nodes.push_back(node);
        cache->parents.push_back(parent);
        cache->spans.push_back(Span{0, 0});
        node->m_CacheSlot = uint16_t(cache->slot);
        node->m_CacheIndex = index;
        // Stamps count only within a view (the view it left wrote its deferred invalidation out).
        node->m_InvalidationStamp = 0;
        stack.push_back(Frame{index, 0});
        if (int(stack.size()) - 1 > kMaxRebuildDepth)
            cache->rebuildUsable = false;
    };
    add(root, -1);
    while (!stack.empty() && !cache->dropRequested)
    {
        Frame& frame = stack.back();
        Transform* node = cache->nodes[frame.index];
        if (frame.nextChild >= node->m_Children.size())
        {
            cache->spans[frame.index].end = uint32_t(cache->nodes.size());
            stack.pop_back();
            continue;
        }
        const LazyPtr<Transform>& entry = node->m_Children[frame.nextChild++];
        uint32_t parent = frame.index;
        if (!entry.IsResolved() || entry.IsNull())
        {
            cache->notifyUsable = false;
            continue;
        }
        auto* child = reinterpret_cast<Transform*>(entry.GetRawWord());
        if (!child->m_Father.IsResolved() ||
            child->m_Father.GetRawWord() != reinterpret_cast<uintptr_t>(node))
        {
            cache->notifyUsable = false;
            continue;
        }
        if (child->m_CacheSlot == cache->slot && child->m_CacheIndex < cache->nodes.size() &&
            cache->nodes[child->m_CacheIndex] == child)
        {
            cache->notifyUsable = false; // listed twice
            continue;
        }
        add(child, int32_t(parent));
    }
    stack.clear_dealloc();
    cache->building = false;
    if (cache->dropRequested)
    {
        Drop(cache);
        return nullptr;
    }
    if (cache->nodes.size() < kMinBatch)
    {
        Drop(cache);
        from.m_CacheSlot = kSmallSubtree;
        return nullptr;
    }
    if (!cache->notifyUsable)
        cache->rebuildUsable = false;
    uint32_t listeners = 0;
    for (size_t i = 0; i < cache->nodes.size(); ++i)
    {
        cache->spans[i].listenersBefore = listeners;
        listeners += cache->nodes[i]->m_WantsChangeMessage != 0 ? 1u : 0u;
    }
    cache->spans.push_back(Span{uint32_t(cache->nodes.size()), listeners});
    return cache;
}

void Transform::HierarchyCache::Drop(HierarchyCache* cache)
{
    if (cache->building)
    {
        cache->dropRequested = true;
        return;
    }
    Registry& registry = Get();
    if (!cache->deferred.empty())
        cache->FlushDeferred();
    if (!cache->speculative.empty())
        SettleSpeculativeMatrices();
    // The records of its transforms are cleared: a record that names a slot names the live view holding
    // the transform at that index (the deferred invalidation is found without checking the view).
    for (uint32_t i = 0; i < cache->nodes.size(); ++i)
    {
        Transform* node = cache->nodes[i];
        if (node->m_CacheSlot == cache->slot && node->m_CacheIndex == i)
            node->m_CacheSlot = kNoViewSlot;
    }
    registry.slots[cache->slot] = nullptr;
    registry.freeSlots.push_back(cache->slot);
    KAVRA_DELETE(cache, kMemTransform);
    if (--registry.liveViews == 0)
    {
        registry.slots.clear_dealloc();
        registry.freeSlots.clear_dealloc();
        registry.speculativeViews.clear_dealloc();
        registry.deferredViews.clear_dealloc();
    }
}

void Transform::HierarchyEdited(Transform* transform)
{
    // Never placed in a view: nothing to drop. (Objects that loading threads create and destroy end
    // here without touching the views of the main thread.)
    if (transform->m_CacheSlot == kNoViewSlot)
        return;
    if (transform->m_CacheSlot == HierarchyCache::kSmallSubtree)
    {
        transform->m_CacheSlot = kNoViewSlot;
        return;
    }
    HierarchyCache::Registry& registry = HierarchyCache::Get();
    if (registry.liveViews == 0)
        return;
    if (transform->m_CacheSlot < registry.slots.size())
    {
        HierarchyCache* cache = registry.slots[transform->m_CacheSlot];
        if (cache != nullptr && cache->building)
        {
            cache->dropRequested = true; // conservative: the record may be stale
            return;
        }
    }
    uint32_t index;
    if (HierarchyCache* cache = transform->FindHierarchyCache(index))
        HierarchyCache::Drop(cache);
}

void SetTransformHierarchyCacheEnabled(bool enabled)
{
    Transform::HierarchyCache::Registry& registry = Transform::HierarchyCache::Get();
    registry.enabled = enabled;
    for (size_t slot = 0; slot < registry.slots.size(); ++slot)
        if (Transform::HierarchyCache* cache = registry.slots[slot])
            Transform::HierarchyCache::Drop(cache);
}

// Forgets the speculative lists once every speculative matrix was used (nothing left to take back).
void Transform::HierarchyCache::ClearSpeculative()
{
    Registry& registry = Get();
    for (HierarchyCache* cache : registry.speculativeViews)
    {
        cache->speculative.clear();
        cache->listedSpeculative = false;
    }
    registry.speculativeViews.clear();
}

void Transform::SettleSpeculativeMatrices()
{
    HierarchyCache::Registry& registry = HierarchyCache::Get();
    if (registry.speculativeViews.empty())
        return;
    if (s_UnusedSpeculativeMatrices != 0)
    {
        // A speculative matrix that a used matrix below it was built on counts as used (the chain walk
        // would have computed it for that use); the others are taken back. Children come after their
        // parent in a range, so one backward pass carries the uses up.
        DynamicArray<uint8_t> usedBelow(kMemTempAlloc);
        for (HierarchyCache* cache : registry.speculativeViews)
        {
            DynamicArray<HierarchyCache::Range>& ranges = cache->speculative;
            std::sort(ranges.begin(), ranges.end(),
                      [](const HierarchyCache::Range& a, const HierarchyCache::Range& b)
                      { return a.begin != b.begin ? a.begin < b.begin : a.end > b.end; });
            uint32_t coveredEnd = 0;
            for (const HierarchyCache::Range& range : ranges)
            {
                if (range.begin < coveredEnd)
                    continue; // inside the last one
                coveredEnd = range.end;
                usedBelow.clear();
                usedBelow.resize(range.end - range.begin, 0);
                for (uint32_t i = range.end; i-- > range.begin;)
                {
                    Transform* node = cache->nodes[i];
                    bool used = usedBelow[i - range.begin] != 0 ||
                                (node->m_MatrixValid != 0 && node->m_Speculative == 0);
                    if (node->m_Speculative != 0)
                    {
                        node->m_Speculative = 0;
                        --s_UnusedSpeculativeMatrices;
                        if (!used || node->m_MatrixValid == 0)
                        {
                            node->m_MatrixValid = 0;
                            node->m_CachedWorldType = node->m_SpeculativeSavedType;
                            used = false;
                        }
                    }
                    int32_t parent = cache->parents[i];
                    if (used && parent >= int32_t(range.begin))
                        usedBelow[uint32_t(parent) - range.begin] = 1;
                }
            }
        }
        usedBelow.clear_dealloc();
    }
    HierarchyCache::ClearSpeculative();
}

void Transform::ForgetSpeculation()
{
    if (m_Speculative != 0)
    {
        m_Speculative = 0;
        --s_UnusedSpeculativeMatrices;
    }
}

// A use of a speculative matrix makes it an ordinary one. Its speculative ancestors are left as they are:
// a used matrix below one is what makes that one used (SettleSpeculativeMatrices, IsMatrixCacheValid),
// and before a used matrix is invalidated its speculative ancestors are marked used
// (KeepSpeculativeAncestors).
void Transform::ObserveSpeculativeMatrix()
{
    ForgetSpeculation();
}

void Transform::KeepSpeculativeAncestors(const LazyPtr<Transform>& father)
{
    if (s_UnusedSpeculativeMatrices == 0)
        return;
    const LazyPtr<Transform>* link = &father;
    while (link->IsResolved() && !link->IsNull())
    {
        auto* ancestor = reinterpret_cast<Transform*>(link->GetRawWord());
        if (ancestor->m_Speculative == 0 || ancestor->m_MatrixValid == 0)
            break;
        ancestor->m_Speculative = 0;
        --s_UnusedSpeculativeMatrices;
        link = &ancestor->m_Father;
    }
}

bool Transform::SpeculativeMatrixIsUsed() const
{
    uint32_t index;
    HierarchyCache* cache = FindHierarchyCache(index);
    if (cache == nullptr)
        return false;
    for (uint32_t i = index + 1; i < cache->spans[index].end; ++i)
    {
        const Transform* node = cache->nodes[i];
        if (node->m_MatrixValid != 0 && node->m_Speculative == 0)
            return true;
    }
    return false;
}

// Flags of a listener-free subtree, as the notification walk would set them.
bool Transform::HierarchyCache::InvalidateRange(uint32_t index)
{
    uint8_t used = 0;
    Transform* const* node = nodes.data() + index;
    Transform* const* end = nodes.data() + spans[index].end;
    constexpr ptrdiff_t kAhead = 32;
    // The flags below are those the records would write; the records are marked taken in first.
    if (!deferred.empty() && SettleDeferredIn(index, spans[index].end))
        EraseSpentDeferred();
    for (; node < end; ++node)
    {
        if (end - node > kAhead)
            __builtin_prefetch(&node[kAhead]->m_MatrixValid, 1);
        Transform* t = *node;
        used |= t->m_MatrixValid & uint8_t(t->m_Speculative ^ 1);
        t->m_PendingChangeMask = 0;
        t->m_MatrixValid = 0;
        t->m_HasChanged = 1;
    }
    return used != 0;
}

void Transform::HierarchyCache::FetchChildrenOf(uint32_t index, bool grandchildren) const
{
    const uint32_t end = spans[index].end;
    for (uint32_t child = index + 1; child < end; child = spans[child].end)
    {
        const uint32_t next = spans[child].end;
        if (ListenersIn(child) != 0)
        {
            const Transform* node = nodes[child];
            // The flags, the view record and the invalidation stamp the walk reads first: one line
            // (Transform.h).
            __builtin_prefetch(&node->m_MatrixValid, 1);
            if (spans[child + 1].listenersBefore != spans[child].listenersBefore)
            {
                // A listener: the line of its game object link, and, when that line was fetched a level up
                // already (children of the transform the walk is at), the game object its message goes to.
                const LazyPtr<GameObject>& link = node->GetGameObjectLink();
                if (grandchildren && link.GetRawWord() != 0 && link.IsResolved())
                {
                    const char* gameObject = reinterpret_cast<const char*>(link.GetRawWord());
                    __builtin_prefetch(gameObject, 0);
                    __builtin_prefetch(gameObject + 64, 0);
                }
                else
                    __builtin_prefetch(&link, 0);
            }
            if (grandchildren)
                FetchChildrenOf(child, false);
        }
        // A root walk with no speculative matrix pending records them instead.
        else if (!(s_RootWalk && s_UnusedSpeculativeMatrices == 0) && next - child < kFetchedSubtree)
            for (uint32_t k = child; k < next; ++k)
                __builtin_prefetch(&nodes[k]->m_MatrixValid, 1);
    }
}

std::atomic<uint32_t> Transform::s_DeferredInvalidations{0};
std::atomic<uint16_t> Transform::s_LastDeferredStamp{0};

uint16_t Transform::HierarchyCache::WalkStamp()
{
    if (s_WalkStamp != 0)
        return s_WalkStamp;
    Registry& registry = Get();
    if (registry.deferredStamp == 0xFFFF)
    {
        // Stamps run out: every record is written out and every view's transforms start again from 0.
        FlushAllDeferred();
        for (HierarchyCache* cache : registry.slots)
            if (cache != nullptr)
                for (Transform* node : cache->nodes)
                    node->m_InvalidationStamp = 0;
        registry.deferredStamp = 0;
    }
    s_WalkStamp = ++registry.deferredStamp;
    return s_WalkStamp;
}

Transform::HierarchyCache::Deferred* Transform::HierarchyCache::s_HintRecord = nullptr;
uint32_t Transform::HierarchyCache::s_HintSlot = 0;

void Transform::HierarchyCache::DeferInvalidationAnywhere(uint32_t begin, uint32_t end)
{
    ForgetHint();
    const uint16_t stamp = WalkStamp();
    const bool listed = !deferred.empty();
    Registry& registry = Get();
    // Where it goes: after the records that begin before it; those beginning inside it are replaced.
    Deferred* first = deferred.data();
    Deferred* last = first + deferred.size();
    Deferred* at = last; // the walk's usual order
    if (last != first && last[-1].begin >= begin)
        at = std::partition_point(first, last, [begin](const Deferred& record) { return record.begin < begin; });
    Deferred* inside = at;
    while (inside < last && inside->begin < end)
        ++inside;
    s_LastDeferredStamp.store(stamp, std::memory_order_relaxed);
    const Deferred record{begin, end, end - begin, stamp};
    size_t position = size_t(at - first);
    if (inside != at)
    {
        *at = record;
        deferred.erase(deferred.begin() + position + 1, deferred.begin() + (inside - first));
    }
    else
        deferred.insert(deferred.begin() + position, record);
    if (!listed)
    {
        registry.deferredViews.push_back(this);
        s_DeferredInvalidations.store(uint32_t(registry.deferredViews.size()), std::memory_order_relaxed);
    }
}

void Transform::HierarchyCache::Unlist()
{
    ForgetHint();
    Registry& registry = Get();
    deferred.clear();
    DynamicArray<HierarchyCache*>& views = registry.deferredViews;
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] == this)
        {
            views[i] = views.back();
            views.pop_back();
            break;
        }
    s_DeferredInvalidations.store(uint32_t(views.size()), std::memory_order_relaxed);
}

void Transform::HierarchyCache::EraseDeferred(Deferred* record)
{
    ForgetHint();
    if (deferred.size() == 1)
        Unlist();
    else
        deferred.erase(deferred.begin() + (record - deferred.data()));
}

void Transform::HierarchyCache::EraseSpentDeferred()
{
    ForgetHint();
    size_t kept = 0;
    for (size_t i = 0; i < deferred.size(); ++i)
        if (deferred[i].remaining != 0)
            deferred[kept++] = deferred[i];
    if (kept == 0)
        Unlist();
    else
        deferred.resize_uninitialized(kept);
}

bool Transform::HierarchyCache::SettleDeferredIn(uint32_t begin, uint32_t end)
{
    // Past the last record's end (the walk's small subtrees after the records it made) nothing is held.
    if (deferred.empty() || deferred.back().end <= begin)
        return false;
    Deferred* record = FirstEndingAfter(begin);
    bool spent = false;
    constexpr uint32_t kAhead = 32;
    Deferred* last = deferred.data() + deferred.size();
    for (; record < last && record->begin < end; ++record)
    {
        const uint32_t from = std::max(begin, record->begin);
        const uint32_t to = std::min(end, record->end);
        for (uint32_t i = from; i < to && record->remaining != 0; ++i)
        {
            if (i + kAhead < to)
                __builtin_prefetch(&nodes[i + kAhead]->m_MatrixValid, 1);
            Transform* node = nodes[i];
            if (node->m_InvalidationStamp != record->stamp)
            {
                TakeIn(node, record->stamp);
                --record->remaining;
            }
        }
        spent |= record->remaining == 0;
    }
    return spent;
}

void Transform::HierarchyCache::FlushDeferred()
{
    if (deferred.empty())
        return;
    SettleDeferredIn(0, uint32_t(nodes.size()));
    Unlist();
}

void Transform::HierarchyCache::FlushAllDeferred()
{
    Registry& registry = Get();
    while (!registry.deferredViews.empty())
        registry.deferredViews.back()->FlushDeferred();
}

void Transform::ApplyDeferredInvalidation() const
{
    // Transforms of a loading thread were never placed in a view: they stop here.
    if (m_CacheSlot >= HierarchyCache::kSmallSubtree)
        return;
    // The record the transform before found, when it holds this one too: what the search below would find
    // (a live record of the view in that slot; the records of a view are disjoint).
    if (HierarchyCache::Deferred* hint = HierarchyCache::s_HintRecord;
        hint != nullptr && m_CacheSlot == HierarchyCache::s_HintSlot &&
        m_CacheIndex - hint->begin < hint->end - hint->begin)
    {
        if (m_InvalidationStamp != hint->stamp)
        {
            HierarchyCache::TakeIn(const_cast<Transform*>(this), hint->stamp);
            if (--hint->remaining == 0)
                HierarchyCache::Get().slots[m_CacheSlot]->EraseDeferred(hint);
        }
        return;
    }
    // A record naming a slot names the live view that holds this transform at that index (Drop clears
    // the records of the transforms it held).
    HierarchyCache::Registry& registry = HierarchyCache::Get();
    if (m_CacheSlot >= registry.slots.size())
        return;
    HierarchyCache* cache = registry.slots[m_CacheSlot];
    if (cache != nullptr && !cache->deferred.empty())
        cache->SettleDeferred(const_cast<Transform*>(this), m_CacheIndex);
}

inline void Transform::ComposeLocalWith(const MatrixColumns& parentColumns)
{
    MultiplyColumnsByLocalTRS(parentColumns, m_LocalPosition, m_LocalRotation,
                              m_LocalScaleType == kNoScaleTransformType ? nullptr : &m_LocalScale,
                              m_CachedLocalToWorld);
}

void Transform::HierarchyCache::Rebuild()
{
    Registry& registry = Get();
    // No matrix is computed ahead of use while an invalidation is deferred (see above): the records of
    // this view are taken in by the pass below, what it leaves and those of other views are written out.
    if (!rebuildUsable)
    {
        FlushAllDeferred();
        dirty.clear();
        return;
    }
    for (size_t v = 0; v < registry.deferredViews.size();)
        if (registry.deferredViews[v] != this)
            registry.deferredViews[v]->FlushDeferred(); // unlists it
        else
            ++v;
    if (s_UnusedSpeculativeMatrices == 0)
        ClearSpeculative();
    else if (speculative.size() + dirty.size() > kMaxRanges)
        SettleSpeculativeMatrices();
    std::sort(dirty.begin(), dirty.end(),
              [](const Range& a, const Range& b)
              { return a.begin != b.begin ? a.begin < b.begin : a.end > b.end; });
    uint32_t coveredEnd = 0;
    constexpr uint32_t kAhead = 16;
    for (const Range& range : dirty)
    {
        // Subtrees nest or are disjoint: a range that starts inside the last one lies inside it.
        if (range.begin < coveredEnd || range.end > nodes.size())
            continue;
        Transform* above = nullptr;
        if (parents[range.begin] >= 0)
            above = nodes[size_t(parents[range.begin])];
        else if (const LazyPtr<Transform>& father = nodes[range.begin]->m_Father; !father.IsResolved())
            continue; // left to the chain walk, which resolves it
        else
            above = reinterpret_cast<Transform*>(father.GetRawWord());
        if (above != nullptr)
            above->SettleDeferredInvalidation();
        if (above != nullptr && above->m_MatrixValid == 0)
            continue; // left to the chain walk
        coveredEnd = range.end;
        Deferred* record = FirstEndingAfter(range.begin);
        Deferred* const lastRecord = deferred.data() + deferred.size();
        // The parent's columns stay in registers while its children come one after another (the leaves of
        // a family do); no matrix but the child's own is written in between.
        const Transform* columnsOf = nullptr;
        MatrixColumns columns{};
        size_t madeSpeculative = 0;
        // Read once: the stores below go to transforms, which the compiler cannot tell from the view.
        Transform* const* const viewNodes = nodes.data();
        const int32_t* const viewParents = parents.data();
        const uint32_t rangeEnd = range.end;
        for (uint32_t i = range.begin; i < rangeEnd; ++i)
        {
            if (i + kAhead < rangeEnd)
            {
                // The flags and the pose, and the matrix: the two lines they take (Transform.h).
                const Transform* next = viewNodes[i + kAhead];
                __builtin_prefetch(&next->m_Father, 1);
                __builtin_prefetch(&next->m_CachedLocalToWorld, 1);
            }
            Transform* x = viewNodes[i];
            if (record < lastRecord)
            {
                while (record < lastRecord && record->end <= i)
                    ++record;
                if (record < lastRecord && record->begin <= i && x->m_InvalidationStamp != record->stamp)
                {
                    TakeIn(x, record->stamp);
                    --record->remaining;
                }
            }
            if (x->m_MatrixValid != 0)
                continue;
            Transform* parent = i == range.begin ? above : viewNodes[size_t(viewParents[i])];
            int bits;
            if (parent != nullptr)
            {
                if (parent != columnsOf)
                {
                    columns = LoadMatrixColumns(parent->m_CachedLocalToWorld);
                    columnsOf = parent;
                }
                x->ComposeLocalWith(columns);
                bits = x->m_LocalScaleType | parent->m_CachedWorldType;
            }
            else
                bits = x->ComposeWorldFrom(nullptr);
            if (x->m_Speculative == 0)
            {
                x->m_SpeculativeSavedType = x->m_CachedWorldType;
                x->m_Speculative = 1;
                ++madeSpeculative;
            }
            x->m_CachedWorldType = uint8_t(x->ResolveTransformType(bits));
            x->m_MatrixValid = 1;
        }
        s_UnusedSpeculativeMatrices += madeSpeculative;
        speculative.push_back(range);
    }
    dirty.clear();
    FlushDeferred();
    if (!speculative.empty() && !listedSpeculative)
    {
        listedSpeculative = true;
        registry.speculativeViews.push_back(this);
    }
}

// Change notification
// -------------------------------------------------------------------------------------------------

void Transform::SendTransformChanged(uint32_t mask)
{
    s_WalkStamp = 0;
    if (s_NotifyDepth != 0)
    {
        NotifySubtree(mask);
        s_WalkStamp = 0; // the walk around this one continues under a new stamp
        return;
    }
    // A walk from a hierarchy's root leaves the flags of its listener-free subtrees to be taken in.
    const bool outerRootWalk = s_RootWalk;
    const bool outerWalkDeferred = s_WalkDeferred;
    s_RootWalk = m_Father.GetRawWord() == 0;
    s_WalkDeferred = false;
    NotifySubtree(mask);
    s_RootWalk = outerRootWalk;
    s_WalkDeferred = outerWalkDeferred;
    s_WalkStamp = 0;
}

bool Transform::NotifySubtree(uint32_t mask)
{
    SettleDeferredInvalidation();
    uint32_t pending = m_PendingChangeMask;
    uint32_t combined = pending | mask;
    uint32_t childMask = combined | kPositionChanged | kChangedByAncestor;
    uint32_t delivered = pending != 0 ? (combined & ~uint32_t(kChangedByAncestor)) : combined;

    // Whether a used matrix of this subtree is invalidated, for the speculative ancestors above it.
    bool usedMatrixInvalidated = m_MatrixValid != 0 && m_Speculative == 0;
    m_PendingChangeMask = 0;
    m_MatrixValid = 0;
    m_HasChanged = 1;

    if (m_WantsChangeMessage != 0 || (delivered & kParentChanged) != 0)
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            if (m_WantsChangeMessage != 0)
                gameObject->SendMessage(EngineMessages::kTransformChanged, int(delivered));
            if ((delivered & (kParentChanged | kSiblingOrderChanged)) != 0)
            {
                gameObject->RecheckActivation();
                gameObject->SendMessage(EngineMessages::kTransformParentChanged);
            }
        }
    }

    if (SendTransformChangedToChildren(childMask))
        usedMatrixInvalidated = true;
    if (usedMatrixInvalidated)
        KeepSpeculativeAncestors(m_Father);
    return usedMatrixInvalidated;
}

bool Transform::SendTransformChangedToChildren(uint32_t childMask)
{
    // Outside every view (the transforms of a loading thread among them) a childless transform stops here
    // without looking at the views.
    if (m_CacheSlot >= HierarchyCache::kSmallSubtree && m_Children.empty())
        return false;
    HierarchyCache::Registry& registry = HierarchyCache::Get();
    uint32_t index = 0;
    HierarchyCache* cache = FindHierarchyCache(index);
    // While a usable view holds this transform it lists the children (every edit of a child list drops
    // it), so the walk does not read the child list: that is two lines more per transform it comes to.
    if ((cache != nullptr && cache->notifyUsable) ? cache->spans[index].end == index + 1 : m_Children.empty())
        return false;
    bool usedMatrixInvalidated = false;
    if (cache == nullptr && s_NotifyDepth == 0 && registry.enabled &&
        m_CacheSlot != HierarchyCache::kSmallSubtree)
    {
        HierarchyCache::Build(*this);
        cache = FindHierarchyCache(index);
    }
    if (cache != nullptr && !cache->notifyUsable)
        cache = nullptr;
    if (cache != nullptr && cache->rebuildUsable && cache->spans[index].end - index >= HierarchyCache::kMinBatch)
    {
        DynamicArray<HierarchyCache::Range>& dirty = cache->dirty;
        uint32_t end = cache->spans[index].end;
        if (dirty.empty() || index < dirty.back().begin || end > dirty.back().end)
        {
            if (dirty.size() >= HierarchyCache::kMaxRanges)
                dirty.clear(); // the subtrees stay invalid; the chain walk serves them
            dirty.push_back(HierarchyCache::Range{index, end});
        }
    }
    const uint32_t slot = cache != nullptr ? cache->slot : 0;
    // A subtree without listeners only has its flags set; a parent change reaches every game object.
    const bool flagsOnly = cache != nullptr && (childMask & kParentChanged) == 0;
    // Below a root moved from outside any walk, with no listener among the descendants and no matrix
    // computed ahead of use anywhere, the flags are left for the descendants to take in (see above).
    if (flagsOnly && s_NotifyDepth == 0 && m_Father.GetRawWord() == 0 && s_UnusedSpeculativeMatrices == 0 &&
        cache->spans[index].end - index >= HierarchyCache::kMinBatch &&
        cache->spans[cache->spans[index].end].listenersBefore == cache->spans[index + 1].listenersBefore &&
        cache->CanDefer(index + 1, cache->spans[index].end))
    {
        cache->DeferInvalidation(index + 1, cache->spans[index].end);
        return false;
    }

    ++s_NotifyDepth;
    size_t i = 0;
    if (flagsOnly)
    {
        // The children are the view's subtrees after index, in list order. The view is checked again for
        // every child: a message handler may have edited the hierarchy, and then the rest of the child
        // list is walked from entry i on.
        const uint32_t end = cache->spans[index].end;
        cache->FetchChildrenOf(index, true);
        bool viewHeld = true;
        for (uint32_t childIndex = index + 1; childIndex < end; ++i)
        {
            Transform* child = cache->nodes[childIndex];
            const uint32_t next = cache->spans[childIndex].end;
            if (cache->ListenersIn(childIndex) == 0)
            {
                // Left to be taken in only while no matrix is computed ahead of use (see above).
                if (s_RootWalk && s_UnusedSpeculativeMatrices == 0 && cache->CanDefer(childIndex, next))
                {
                    cache->DeferInvalidation(childIndex, next);
                    s_WalkDeferred = true;
                }
                else if (cache->InvalidateRange(childIndex))
                    usedMatrixInvalidated = true;
                childIndex = next;
                continue;
            }
            childIndex = next;
            if (child->NotifySubtree(childMask))
                usedMatrixInvalidated = true;
            // Only a handler can have edited the hierarchy (the flag writes and records above cannot).
            if (slot >= registry.slots.size() || registry.slots[slot] != cache)
            {
                viewHeld = false;
                ++i;
                break;
            }
        }
        // With the view still there the child list is the one it lists, all of it walked: the list itself
        // (a line of its own) is not read.
        if (viewHeld)
        {
            --s_NotifyDepth;
            return usedMatrixInvalidated;
        }
    }
    for (; i < m_Children.size(); ++i)
    {
        Transform* child = ResolveChild(i);
        if (child == nullptr)
            continue;
        if (child->NotifySubtree(childMask))
            usedMatrixInvalidated = true;
    }
    --s_NotifyDepth;
    return usedMatrixInvalidated;
}

void Transform::InvalidateCachedMatrices()
{
    InvalidateSubtreeMatrices();
}

bool Transform::InvalidateSubtreeMatrices()
{
    SettleDeferredInvalidation();
    bool usedMatrixInvalidated = m_MatrixValid != 0 && m_Speculative == 0;
    m_MatrixValid = 0;
    m_HasChanged = 1;
    // While a file loads, a child may be awoken (and walk here) before its own stored child list has been
    // repaired, and that list can lead back up: only children that name this transform as their father
    // belong to its subtree. Father chains are cut free of cycles on load, so the walk ends.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = ResolveChild(i); child != nullptr && child->GetParent() == this)
            if (child->InvalidateSubtreeMatrices())
                usedMatrixInvalidated = true;
    if (usedMatrixInvalidated)
        KeepSpeculativeAncestors(m_Father);
    return usedMatrixInvalidated;
}

void Transform::SendPendingChanges()
{
    SettleDeferredInvalidation();
    if (m_PendingChangeMask != 0)
    {
        SendTransformChanged(m_PendingChangeMask);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = ResolveChild(i))
            child->SendPendingChanges();
}

// Consistency and stored form
// --------------------------------------------------------------------------------------------

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_CacheSlot != kNoViewSlot)
        SettleSpeculativeMatrices();

    float* components[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                             &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                             &m_LocalScale.y,    &m_LocalScale.z};
    for (float* component : components)
        if (!IsFiniteBits(*component))
            *component = 0.0f;
    m_LocalRotation = NormalizeOrIdentity(m_LocalRotation);

    BreakParentCycle();
    RepairHierarchyLinks();
}

bool Transform::BreakParentCycle()
{
    // Floyd's walk: the fast walker moves two fathers per step, so a chain that ends is left after twice
    // its length and a cycle is found within twice its length plus the path into it.
    Transform* slow = this;
    Transform* fast = this;
    for (;;)
    {
        fast = fast->GetParent();
        if (fast == nullptr)
            return false;
        fast = fast->GetParent();
        if (fast == nullptr)
            return false;
        slow = slow->GetParent();
        if (slow == fast)
            break;
    }
    // slow lies on the cycle; it is cut at this transform when this one is on it.
    Transform* cut = slow;
    for (Transform* walk = slow->GetParent(); walk != slow; walk = walk->GetParent())
    {
        if (walk == this)
        {
            cut = this;
            break;
        }
    }
    LogEngineMessage("CheckConsistency: Transform is its own ancestor; it becomes a root", 0, "", __LINE__,
                     kLogError, cut->GetInstanceID());
    cut->RemoveFromParent();
    return true;
}

void Transform::RepairHierarchyLinks()
{
    Transform* parent = GetParent();
    if (parent != nullptr && parent->FindChild(*this) < 0)
    {
        HierarchyEdited(parent);
        parent->m_Children.push_back(LazyPtr<Transform>(this));
    }

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = ResolveChild(i);
        if (child == nullptr)
        {
            LogEngineMessage("CheckConsistency: Transform child can't be loaded", 0, "", 1821, kLogError,
                             GetInstanceID());
            HierarchyEdited(this);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->GetParent() != this)
        {
            HierarchyEdited(this);
            m_Children.erase(m_Children.begin() + i);
            LogEngineMessage("CheckConsistency: Transform child has another parent", 0, "", 1845, kLogError,
                             child->GetInstanceID());
            continue;
        }
        bool removed = false;
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (ResolveChild(j) == child)
            {
                HierarchyEdited(this);
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
            {
                ++j;
            }
        }
        if (removed)
            LogEngineMessage("CheckConsistency: Transform child is linked multiple times to parent; removed "
                             "extraneous links from parent",
                             0, "", 1864, kLogError, child->GetInstanceID());
        ++i;
    }
}

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::IsWriting() && !TransferFunction::IsBuildingTypeTree())
    {
        // Reading and reference remapping rewrite the pose and the links (only a transform that was placed
        // in a view can have matrices computed ahead of use below it).
        if (m_CacheSlot != kNoViewSlot)
        {
            SettleSpeculativeMatrices();
            HierarchyEdited(this);
        }
    }
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaManagerSettings);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaManagerSettings);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaManagerSettings);
    if constexpr (TransferFunction::IsReading())
        RecalculateScaleType();
    if (!transfer.IsInMemoryCopy())
    {
        transfer.Transfer(m_Children, "m_Children", kMetaHidden | kMetaHierarchyReference | kMetaNoUndo);
        transfer.Transfer(m_Father, "m_Father", kMetaHidden | kMetaNoUndo);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// Local pose
// -------------------------------------------------------------------------------------------------------------

void Transform::RecalculateAndNotify(uint32_t mask)
{
    RecalculateScaleType();
    SendTransformChanged(mask);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    SettleSpeculativeMatrices();
    m_LocalScale = scale;
    RecalculateScaleType();
    SettleDeferredInvalidation();
    m_HasChanged = 1;
}

void Transform::SetLocalPositionAndNotify(const Vector3f& position, uint32_t mask)
{
    m_LocalPosition = position;
    SendTransformChanged(mask);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeOrIdentity(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegreesToRadians));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeOrIdentity(m_LocalRotation)) * kRadiansToDegrees;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateAndNotify(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeOrIdentity(rotation);
    m_LocalScale = scale;
    RecalculateAndNotify(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kDeferredEpsilonSquared)
        return;
    SettleSpeculativeMatrices();
    SettleDeferredInvalidation();
    m_LocalPosition = position;
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    Quaternionf difference = rotation - m_LocalRotation;
    Quaternionf sum = rotation + m_LocalRotation;
    if (Dot(difference, difference) < kDeferredEpsilonSquared || Dot(sum, sum) < kDeferredEpsilonSquared)
        return;
    SettleSpeculativeMatrices();
    SettleDeferredInvalidation();
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kRotationChanged;
    if ((m_CachedWorldType & kOddNegativeScaleTransformType) != 0)
        m_PendingChangeMask |= kScaleChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kDeferredEpsilonSquared)
        return;
    SettleSpeculativeMatrices();
    SettleDeferredInvalidation();
    m_LocalScale = scale;
    m_PendingChangeMask |= kScaleChanged;
    RecalculateScaleType();
}

// World pose
// -------------------------------------------------------------------------------------------------------------

Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf r = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        r = a->m_LocalRotation * r;
    return r;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        r = a->m_LocalRotation * r;
    }
    position = p;
    rotation = r;
}

int Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    int bits = m_LocalScaleType & (kUniformScaleTransformType | kNonUniformScaleTransformType);
    int odd = m_LocalScaleType & kOddNegativeScaleTransformType;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        r = a->m_LocalRotation * r;
        bits |= a->m_LocalScaleType & (kUniformScaleTransformType | kNonUniformScaleTransformType);
        odd ^= a->m_LocalScaleType & kOddNegativeScaleTransformType;
    }
    position = p;
    rotation = r;
    return DropUniformWhenNonUniform(bits | odd);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local;
    QuaternionToMatrix3x3(m_LocalRotation, local);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    local.MultiplyInPlace(scale);
    Transform* parent = GetParent();
    if (parent == nullptr)
        return local;
    Matrix3x3f result = parent->GetWorldRotationAndScale();
    result.MultiplyInPlace(local);
    return result;
}

Matrix3x3f Transform::GetWorldScaleMatrix3x3() const
{
    Matrix3x3f result;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), result);
    Matrix3x3f rotationAndScale = GetWorldRotationAndScale();
    result.MultiplyInPlace(rotationAndScale);
    return result;
}

Vector3f Transform::GetLossyScale() const
{
    Matrix3x3f m = GetWorldScaleMatrix3x3();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* x = this; x != nullptr; x = x->GetParent())
        p = RotateVectorByQuat(x->m_LocalRotation, Scale(x->m_LocalScale, p)) + x->m_LocalPosition;
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Transform* parent = GetParent();
    Vector3f v = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v - m_LocalPosition);
    if (m_LocalScaleType != kNoScaleTransformType)
        v = Scale(v, InverseScale(m_LocalScale));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    Vector3f a = InverseTransformDirection(worldAxis);
    float lengthSquared = SqrMagnitude(a);
    if (lengthSquared <= 1e-5f)
        return;
    a = a / std::sqrt(lengthSquared);
    float half = radians * 0.5f;
    float s = std::sin(half);
    Quaternionf r(a.x * s, a.y * s, a.z * s, std::cos(half));
    m_LocalRotation = Normalize(m_LocalRotation * r);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    SettleSpeculativeMatrices();
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotationRaw(const Quaternionf& rotation, bool normalize)
{
    SettleSpeculativeMatrices();
    Transform* parent = GetParent();
    Quaternionf local = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    m_LocalRotation = normalize ? NormalizeOrIdentity(local) : local;
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationRaw(rotation, true);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    SetRotationRaw(rotation, false);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    SetRotationRaw(rotation, false);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    SetRotationRaw(rotation, true);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& wanted)
{
    SettleSpeculativeMatrices();
    m_LocalScale = Vector3f::one();
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse.MultiplyInPlace(wanted);
    m_LocalScale = Vector3f(inverse.Get(0, 0), inverse.Get(1, 1), inverse.Get(2, 2));
    RecalculateScaleType();
}

Vector3f Transform::GetPositionForLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    return worldPoint - TransformPoint(localPoint) + GetPosition();
}

void Transform::MoveLocalPointTo(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(GetPositionForLocalPointAt(worldPoint, localPoint));
}

// Matrices
// -------------------------------------------------------------------------------------------------------------

int Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_LocalScaleType == kNoScaleTransformType)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_LocalScaleType;
}

void Transform::ComposeLocalWith(const Matrix4x4f& parentMatrix)
{
    MultiplyByLocalTRS(parentMatrix, m_LocalPosition, m_LocalRotation,
                       m_LocalScaleType == kNoScaleTransformType ? nullptr : &m_LocalScale, m_CachedLocalToWorld);
}

int Transform::ComposeWorldFrom(const Transform* parent)
{
    if (parent != nullptr)
    {
        ComposeLocalWith(parent->m_CachedLocalToWorld);
        return m_LocalScaleType | parent->m_CachedWorldType;
    }
    GetLocalMatrix(m_CachedLocalToWorld);
    return m_LocalScaleType;
}

int Transform::ResolveOddNegativeType(int bits) const
{
    int odd = 0;
    for (const Transform* a = this; a != nullptr; a = a->GetParent())
    {
        odd ^= a->m_LocalScaleType & kOddNegativeScaleTransformType;
        bits |= a->m_LocalScaleType & (kUniformScaleTransformType | kNonUniformScaleTransformType);
    }
    return DropUniformWhenNonUniform((bits & ~kOddNegativeScaleTransformType) | odd);
}

int Transform::ComputeDeepLocalToWorld(Matrix4x4f& out)
{
    SettleDeferredInvalidation();
    if (m_MatrixValid != 0)
    {
        if (m_Speculative != 0)
            ObserveSpeculativeMatrix();
        out = m_CachedLocalToWorld;
        return m_CachedWorldType;
    }
    Matrix4x4f m;
    GetLocalMatrix(m);
    int bits = m_LocalScaleType;
    Matrix4x4f local;
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        a->SettleDeferredInvalidation();
        if (a->m_MatrixValid != 0)
        {
            if (a->m_Speculative != 0)
                a->ObserveSpeculativeMatrix();
            MultiplyMatrix4x4(a->m_CachedLocalToWorld, m, m);
            bits |= a->m_CachedWorldType;
            break;
        }
        a->GetLocalMatrix(local);
        MultiplyMatrix4x4(local, m, m);
        bits |= a->m_LocalScaleType;
    }
    m_CachedLocalToWorld = m;
    m_CachedWorldType = uint8_t(ResolveTransformType(bits));
    m_MatrixValid = 1;
    ForgetSpeculation();
    out = m;
    return bits;
}

int Transform::ComputeLocalToWorldMatrixAndType(Matrix4x4f& out)
{
    SettleDeferredInvalidation();
    if (m_MatrixValid != 0)
    {
        if (m_Speculative != 0)
            ObserveSpeculativeMatrix();
        out = m_CachedLocalToWorld;
        return m_CachedWorldType;
    }
    // A read that comes after its parent's (reads in hierarchy order) computes its matrix from the
    // parent's in the same touch: the one step of the chain walk below, without its set-up. The view's
    // pass over its dirty ranges is for reads out of that order, where it visits the dirty transforms
    // parent first instead of chain by chain.
    Transform* parent = GetParent();
    if (parent != nullptr)
        parent->SettleDeferredInvalidation();
    if (parent != nullptr && parent->m_MatrixValid == 0)
        return ComputeChainLocalToWorld(out);
    if (parent != nullptr && parent->m_Speculative != 0)
        parent->ObserveSpeculativeMatrix();
    m_CachedWorldType = uint8_t(ResolveTransformType(ComposeWorldFrom(parent)));
    m_MatrixValid = 1;
    ForgetSpeculation();
    out = m_CachedLocalToWorld;
    return m_CachedWorldType;
}

int Transform::ComputeChainLocalToWorld(Matrix4x4f& out)
{
    uint32_t index;
    // Inside a walk that left flags to be taken in, no matrix is computed ahead of use (see above).
    if (HierarchyCache* cache = FindHierarchyCache(index);
        cache != nullptr && !cache->dirty.empty() && (s_NotifyDepth == 0 || !s_WalkDeferred))
    {
        cache->Rebuild();
        if (m_MatrixValid != 0)
        {
            ObserveSpeculativeMatrix();
            out = m_CachedLocalToWorld;
            return m_CachedWorldType;
        }
    }

    Transform* chain[kMatrixChainLength];
    int count = 0;
    chain[count++] = this;
    Transform* top = GetParent();
    if (top != nullptr)
        top->SettleDeferredInvalidation();
    while (top != nullptr && top->m_MatrixValid == 0 && count < kMatrixChainLength - 1)
    {
        chain[count++] = top;
        top = top->GetParent();
        if (top != nullptr)
            top->SettleDeferredInvalidation();
    }
    int bits = 0;
    if (top != nullptr && top->m_MatrixValid == 0)
    {
        Matrix4x4f ignored;
        bits = top->ComputeDeepLocalToWorld(ignored);
    }
    else if (top != nullptr && top->m_Speculative != 0)
    {
        top->ObserveSpeculativeMatrix();
    }

    Transform* above = top;
    for (int i = count - 1; i >= 0; --i)
    {
        Transform* x = chain[i];
        bits |= x->ComposeWorldFrom(above);
        x->m_CachedWorldType = uint8_t(x->ResolveTransformType(bits));
        x->m_MatrixValid = 1;
        x->ForgetSpeculation();
        above = x;
    }
    out = m_CachedLocalToWorld;
    return m_CachedWorldType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    GetLocalToWorldMatrixAndType(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleType != kNoScaleTransformType)
    {
        Matrix4x4f scale;
        scale.SetScale(InverseScale(m_LocalScale));
        MultiplyMatrix4x4(scale, m, m);
    }
    if (Transform* parent = GetParent())
    {
        Matrix4x4f parentMatrix = parent->GetWorldToLocalMatrix();
        MultiplyMatrix4x4(m, parentMatrix, m);
    }
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f localToWorld;
    int type = GetLocalToWorldMatrixAndType(localToWorld);
    if ((type & (kUniformScaleTransformType | kNonUniformScaleTransformType)) == 0)
    {
        out.SetIdentity();
        return type;
    }
    MultiplyMatrix4x4(GetWorldToLocalMatrixNoScale(), localToWorld, out);
    out.SetPosition(Vector3f::zero());
    return type;
}

int Transform::GetWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix,
                                        float& uniformScale) const
{
    Matrix4x4f world;
    GetLocalMatrix(world);
    Vector3f position = m_LocalPosition;
    Quaternionf rotation = m_LocalRotation;
    float scaleProduct = m_LocalScale.x;
    int bits = m_LocalScaleType & (kUniformScaleTransformType | kNonUniformScaleTransformType);
    int odd = m_LocalScaleType & kOddNegativeScaleTransformType;
    Matrix4x4f local;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        a->GetLocalMatrix(local);
        MultiplyMatrix4x4(local, world, world);
        position =
            RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, position)) + a->m_LocalPosition;
        rotation = a->m_LocalRotation * rotation;
        scaleProduct *= a->m_LocalScale.x;
        bits |= a->m_LocalScaleType & (kUniformScaleTransformType | kNonUniformScaleTransformType);
        odd ^= a->m_LocalScaleType & kOddNegativeScaleTransformType;
    }
    int type = DropUniformWhenNonUniform(bits | odd);
    if ((type & kNonUniformScaleTransformType) != 0)
    {
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrix4x4(inverse, world, scaleMatrix);
        scaleMatrix.SetPosition(Vector3f::zero());
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
    }
    else
    {
        matrix = world;
        scaleMatrix.SetIdentity();
        uniformScale = scaleProduct;
    }
    return type;
}
