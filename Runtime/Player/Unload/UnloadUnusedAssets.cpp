#include "Runtime/Player/Unload/UnloadUnusedAssets.h"

#include <algorithm>
#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/PlayerLoop/FrameStatistics.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"

namespace
{
const UnloadScriptingHooks* s_ScriptingHooks = nullptr;

// Entry flags: the class ID in bits 0-28, then the persistent bit.
constexpr uint32_t kClassIDMask = (1u << 29) - 1u;
constexpr uint32_t kPersistentBit = 1u << 30;
// On the mark stack: an entry whose class is still to be tested against the no-trace classes.
constexpr uint32_t kCheckTraceTag = 1u << 31;
constexpr uint32_t kNotMapped = 0xFFFFFFFFu;

// Positive IDs below this go through the direct table: objects loaded from files count up from 2, so the
// table stays small in every ordinary scene.
constexpr int32_t kDirectTableLimit = 64000;

// Reference pass without write-back, for the collector.
constexpr TransferInstructionFlags kCollectorTransferFlags = TransferInstructionFlags(0x2002000u);

constexpr int kHideFlagDontUnload = 4;

bool IsNoTraceClass(int classID)
{
    switch (classID)
    {
    case ClassID::Texture:
    case ClassID::Texture2D:
    case ClassID::Mesh:
    case ClassID::TagManager:
    case ClassID::RenderTexture:
    case ClassID::Cubemap:
    case ClassID::ScriptMapper:
    case ClassID::ScriptAsset:
    case ClassID::Texture3D:
    case ClassID::AssetBundle:
    case ClassID::ResourceManager:
    case ClassID::NetworkManager:
    case ClassID::PreloadData:
    case ClassID::WebCamTexture:
    case ClassID::SparseTexture:
        return true;
    default:
        return false;
    }
}

void TraverseGameObject(Object& object, GarbageCollectorState& state)
{
    for (const GameObject::ComponentPair& pair :
         static_cast<GameObject&>(object).GetComponentContainerInternal())
        MarkObjectByInstanceID(state, pair.component.GetInstanceID());
}

void TraverseTransform(Object& object, GarbageCollectorState& state)
{
    const Transform& transform = static_cast<Transform&>(object);
    MarkObjectByInstanceID(state, transform.GetGameObjectInstanceID());
    for (const LazyPtr<Transform>& child : transform.GetChildrenInternal())
        MarkObjectByInstanceID(state, child.GetInstanceID());
    MarkObjectByInstanceID(state, transform.GetParentInstanceID());
}

struct TraversalTable
{
    UnloadTraversalFunction functions[kClassIDCount] = {};
    TraversalTable()
    {
        functions[ClassID::GameObject] = &TraverseGameObject;
        functions[ClassID::Transform] = &TraverseTransform;
    }
};

TraversalTable& GetTraversalTable()
{
    static TraversalTable s_Table;
    return s_Table;
}

float TicksToMilliseconds(uint64_t ticks)
{
    const float seconds = float(double(FrameTicksToNanoseconds(ticks)) * 1e-9);
    return seconds * 1000.0f;
}
} // namespace

// Hands every reference of the reference pass to the collector; the ID is returned unchanged. Defined
// after the state, so that marking is inlined into the one virtual call per reference.
class GenericSlowGarbageCollector final : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state) : m_State(state) {}
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override;

private:
    GarbageCollectorState& m_State;
};

class GarbageCollectorState
{
public:
    struct Entry
    {
        Object* object;
        uint32_t flags;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Entry) == 16);

    explicit GarbageCollectorState(bool managedReferences)
        : m_ManagedReferences(managedReferences), m_Functor(*this), m_Transfer(kCollectorTransferFlags, false)
    {
        m_IDToEntry.set_empty_key(InstanceIDMap::kEmptyKey);
        m_IDToEntry.set_deleted_key(InstanceIDMap::kDeletedKey);
        m_Transfer.SetGenerateIDFunctor(&m_Functor);
    }

    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    void DeleteObjects();

    // Half the references lead to objects met before. For IDs of the direct tables a bit per table slot
    // says whether the ID was looked at already: those references end at the bit (a few kilobytes, held in
    // cache) instead of reading the table (hundreds of kilobytes, read at random). Marks are never taken
    // back while marking, so a second look-up could only answer "marked already" or "not mapped".
    void MarkInstanceID(int32_t instanceID)
    {
        uint32_t index;
        if (instanceID > 0 && m_HasDirectTable)
        {
            const size_t slot = size_t(instanceID);
            if (slot >= m_DirectTable.size() || !FirstLook(m_DirectSeen, slot))
                return;
            index = m_DirectTable[slot];
        }
        else if (instanceID < 0 && m_HasNegativeTable)
        {
            const size_t position = NegativeTablePosition(instanceID);
            if (position == kNoPosition || !FirstLook(m_NegativeSeen, position))
                return;
            index = m_NegativeTable[position];
        }
        else
            index = EntryIndexOf(instanceID);
        if (index != kNotMapped)
            MarkEntry(index);
    }

    size_t GetEntryCount() const { return m_Objects.size(); }

private:
    static constexpr size_t kNoPosition = ~size_t(0);

    // Sets the bit; whether it was clear.
    static bool FirstLook(DynamicArray<uint64_t>& bits, size_t slot)
    {
        uint64_t& word = bits[slot >> 6];
        const uint64_t bit = uint64_t(1) << (slot & 63u);
        if ((word & bit) != 0)
            return false;
        word |= bit;
        return true;
    }

    // A negative ID's slot of the (unpaged) negative table.
    size_t NegativeSlot(int32_t instanceID) const
    {
        return size_t((0u - uint32_t(instanceID)) >> m_NegativeShift);
    }

    // Where a negative ID's entry index lies in m_NegativeTable; kNoPosition when no mapped ID can be there.
    size_t NegativeTablePosition(int32_t instanceID) const
    {
        if (((0u - uint32_t(instanceID)) & m_NegativeOddMask) != 0)
            return kNoPosition;
        const size_t slot = NegativeSlot(instanceID);
        const size_t page = slot >> kNegativePageShift;
        if (page >= m_NegativePages.size() || m_NegativePages[page] == kNoPage)
            return kNoPosition;
        return m_NegativePages[page] + (slot & (kNegativePageSize - 1));
    }

    uint32_t EntryIndexOf(int32_t instanceID) const
    {
        if (instanceID == 0)
            return kNotMapped;
        if (instanceID > 0 && m_HasDirectTable)
            return size_t(instanceID) < m_DirectTable.size() ? m_DirectTable[size_t(instanceID)] : kNotMapped;
        if (instanceID < 0 && m_HasNegativeTable)
        {
            const size_t position = NegativeTablePosition(instanceID);
            return position == kNoPosition ? kNotMapped : m_NegativeTable[position];
        }
        auto found = m_IDToEntry.find(instanceID);
        return found != m_IDToEntry.end() ? found->second : kNotMapped;
    }

    // Marks live in a bit array of one bit per entry (a few kilobytes) rather than in the 16-byte entries
    // spread over the object list: most references lead to objects marked already, and the bit answers
    // those without fetching the entry.
    bool SetMarked(uint32_t index) { return FirstLook(m_MarkBits, index); }

    // The entry is not read here: it goes on the stack tagged with kCheckTraceTag, and its class is
    // tested when it is taken off (no-trace classes are then skipped). Skipped entries push nothing, so
    // the objects traversed, and their order, are those of testing before pushing.
    void MarkEntry(uint32_t index)
    {
        if (!SetMarked(index))
            return;
        // Marking goes depth first, so this entry is read soon: start fetching it now.
        __builtin_prefetch(&m_Objects[index]);
        m_MarkStack.push_back(index | kCheckTraceTag);
    }

    bool IsMarked(uint32_t index) const
    {
        return (m_MarkBits[index >> 6] & (uint64_t(1) << (index & 63u))) != 0;
    }

    void DrainMarkStack();
    void Traverse(Entry& entry);
    void TraverseScriptBehaviour(Object& behaviour);
    void WalkFrom(ScriptingObject* root);
    static void MarkReportedObjects(ScriptingObject* const* objects, int count, void* userData);
    // After unload callbacks ran: whether a doomed object is tied by a hierarchy link to an object that
    // stays, so that deleting it would leave that object pointing at freed memory.
    bool IsTiedToSurvivor(Object& object) const;
    bool IsSurvivor(int32_t instanceID) const;
    // Takes the spared objects out of ids (and indices), keeping the order.
    void SpareObjectsTiedToSurvivors(DynamicArray<int32_t>& ids, DynamicArray<uint32_t>& indices);

    // Element lists take the label in parentheses: braces would make it an element.
    DynamicArray<Entry> m_Objects = DynamicArray<Entry>(kMemGarbageCollector);
    google::dense_hash_map<int32_t, uint32_t, InstanceIDHash, std::equal_to<int32_t>,
                           InstanceIDMapAllocator<std::pair<const int32_t, uint32_t>>>
        m_IDToEntry;
    DynamicArray<uint32_t> m_DirectTable = DynamicArray<uint32_t>(kMemGarbageCollector);
    bool m_HasDirectTable = false;
    // The same for negative (run-time) IDs, slot |id| >> m_NegativeShift: objects made from code count
    // down from -2 in steps of 2, so with only even IDs mapped the table is halved (odd IDs then answer
    // "not mapped" through m_NegativeOddMask). IDs of objects made over a long run leave wide gaps, so
    // the table is paged: m_NegativePages holds, per 1024 slots, the page's start in m_NegativeTable or
    // kNoPage when no mapped ID falls there.
    static constexpr size_t kNegativePageShift = 10;
    static constexpr size_t kNegativePageSize = size_t(1) << kNegativePageShift;
    static constexpr uint32_t kNoPage = 0xFFFFFFFFu;
    DynamicArray<uint32_t> m_NegativePages = DynamicArray<uint32_t>(kMemGarbageCollector);
    DynamicArray<uint32_t> m_NegativeTable = DynamicArray<uint32_t>(kMemGarbageCollector);
    // One bit per slot of m_DirectTable and of m_NegativeTable: the slot was looked at while marking.
    DynamicArray<uint64_t> m_DirectSeen = DynamicArray<uint64_t>(kMemGarbageCollector);
    DynamicArray<uint64_t> m_NegativeSeen = DynamicArray<uint64_t>(kMemGarbageCollector);
    bool m_HasNegativeTable = false;
    uint32_t m_NegativeShift = 0;
    uint32_t m_NegativeOddMask = 0;
    DynamicArray<uint64_t> m_MarkBits = DynamicArray<uint64_t>(kMemGarbageCollector);
    DynamicArray<uint32_t> m_MarkStack = DynamicArray<uint32_t>(kMemGarbageCollector);
    bool m_ManagedReferences;
    void* m_LivenessWalk = nullptr;
    GenericSlowGarbageCollector m_Functor;
    RemapPPtrTransfer m_Transfer;
};

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, TransferMetaFlags)
{
    m_State.MarkInstanceID(instanceID);
    return instanceID;
}

void GarbageCollectorState::FindLiveObjects()
{
    std::vector<Object*> loaded;
    Object::FindAllDerivedObjects(ClassID::Object, &loaded, false);
    m_Objects.resize_uninitialized(loaded.size());
    m_MarkBits.resize((loaded.size() + 63) / 64, 0);
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        Object* object = loaded[i];
        m_Objects[i].object = object;
        m_Objects[i].flags = (uint32_t(object->GetCachedClassID()) & kClassIDMask) |
                             (object->IsPersistent() ? kPersistentBit : 0u);
    }

    size_t index = 0;
    while (index < m_Objects.size())
    {
        Entry& entry = m_Objects[index];
        const int classID = int(entry.flags & kClassIDMask);
        bool root;
        if ((entry.flags & kPersistentBit) != 0)
            root = classID == ClassID::AssetBundle;
        else if (classID == ClassID::GameObject || classID == ClassID::Transform)
        {
            // Scene game objects and transforms are never unloaded; references to them are not followed.
            entry = m_Objects.back();
            m_Objects.pop_back();
            continue;
        }
        else if (classID == ClassID::ScriptBehaviour)
            root = !static_cast<Component*>(entry.object)->GetGameObjectLink().IsNull();
        else
            root =
                Object::IsDerivedFromClassID(classID, ClassID::Component) || classID == ClassID::AssetBundle;
        if (!root)
            root = (entry.object->GetHideFlags() & kHideFlagDontUnload) != 0;
        if (root)
            MarkEntry(uint32_t(index));
        ++index;
    }
}

// The written mapping is one hash map from instance ID to entry. Lookups answer exactly as that map would,
// but dense ID ranges use direct tables: positive IDs below kDirectTableLimit, and negative IDs when their
// span is small against the number of objects (every object made from code has one, and the hash look-up
// per followed reference was the largest cost of marking).
void GarbageCollectorState::CreateObjectMapping()
{
    int32_t largest = 0;
    uint32_t largestMagnitude = 0; // of the negative IDs
    uint32_t negativeParity = 0;   // the low bits of the negative IDs' magnitudes, or-ed
    size_t negativeCount = 0;
    size_t positiveCount = 0;
    size_t zeroCount = 0;
    for (uint32_t index = 0; index < m_Objects.size(); ++index)
    {
        if (IsMarked(index))
            continue;
        const int32_t id = m_Objects[index].object->GetInstanceID();
        if (id < 0)
        {
            const uint32_t magnitude = 0u - uint32_t(id);
            largestMagnitude = std::max(largestMagnitude, magnitude);
            negativeParity |= magnitude & 1u;
            ++negativeCount;
        }
        else if (id > 0)
        {
            largest = std::max(largest, id);
            ++positiveCount;
        }
        else
            ++zeroCount;
    }

    m_HasDirectTable = largest < kDirectTableLimit;
    if (m_HasDirectTable)
    {
        m_DirectTable.resize(size_t(largest) + 1, kNotMapped);
        m_DirectSeen.resize((m_DirectTable.size() + 63) / 64, 0);
    }
    m_NegativeShift = negativeParity == 0 ? 1u : 0u;
    m_NegativeOddMask = negativeParity == 0 ? 1u : 0u;
    const size_t pageCount = (size_t(largestMagnitude >> m_NegativeShift) >> kNegativePageShift) + 1;
    // The page list itself stays small against the objects (at most 2^21 pages for the whole ID range).
    m_HasNegativeTable = negativeCount != 0 && pageCount <= std::max<size_t>(4096, m_Objects.size());
    if (m_HasNegativeTable)
    {
        m_NegativePages.resize(pageCount, kNoPage);
        for (uint32_t index = 0; index < m_Objects.size(); ++index)
        {
            const int32_t id = IsMarked(index) ? 0 : m_Objects[index].object->GetInstanceID();
            if (id < 0)
                m_NegativePages[NegativeSlot(id) >> kNegativePageShift] = 0;
        }
        uint32_t start = 0;
        for (uint32_t& page : m_NegativePages)
            if (page == 0)
            {
                page = start;
                start += uint32_t(kNegativePageSize);
            }
        // IDs scattered so thinly that pages would mostly hold nothing go to the map after all.
        if (size_t(start) <= 8 * negativeCount + kNegativePageSize)
        {
            m_NegativeTable.resize(start, kNotMapped);
            m_NegativeSeen.resize((size_t(start) + 63) / 64, 0);
        }
        else
        {
            m_HasNegativeTable = false;
            m_NegativePages.clear_dealloc();
        }
    }
    // The map holds what no table takes.
    m_IDToEntry.resize(zeroCount + (m_HasDirectTable ? 0 : positiveCount) +
                       (m_HasNegativeTable ? 0 : negativeCount));

    for (uint32_t index = 0; index < m_Objects.size(); ++index)
    {
        if (IsMarked(index))
            continue;
        const int32_t id = m_Objects[index].object->GetInstanceID();
        if (id > 0 && m_HasDirectTable)
            m_DirectTable[size_t(id)] = index;
        else if (id < 0 && m_HasNegativeTable)
            m_NegativeTable[NegativeTablePosition(id)] = index;
        else
            m_IDToEntry.insert(std::make_pair(id, index));
    }
}

void GarbageCollectorState::MarkObjects()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkInstanceID(manager->GetInstanceID());

    const UnloadScriptingHooks* hooks = s_ScriptingHooks;
    const bool walk = m_ManagedReferences && hooks != nullptr && hooks->beginLivenessWalk != nullptr &&
                      hooks->wrapperInstanceID != nullptr && hooks->endLivenessWalk != nullptr;
    const int capacity = int(m_Objects.size() * 2);
    if (walk)
    {
        m_LivenessWalk = hooks->beginLivenessWalk(capacity, &MarkReportedObjects, this);
        if (m_LivenessWalk != nullptr && hooks->walkFromStatics != nullptr)
            hooks->walkFromStatics(m_LivenessWalk);
    }

    DrainMarkStack();
    // A walk reports its last batch when it ends (with this capacity, usually everything it found). What
    // that marks is traversed too, under a new walk for the script instances it reaches, until nothing
    // more is marked.
    while (m_LivenessWalk != nullptr)
    {
        hooks->endLivenessWalk(m_LivenessWalk);
        m_LivenessWalk = nullptr;
        if (m_MarkStack.empty())
            break;
        m_LivenessWalk = hooks->beginLivenessWalk(capacity, &MarkReportedObjects, this);
        DrainMarkStack();
    }
}

// Marking waits on memory: the entry, then the object, then what the object refers to, each a likely
// cache miss. Entries taken off the stack therefore pass through two short queues before they are
// traversed: in the first their entry is fetched, in the second their object, so that the fetches of
// several objects overlap. This only reorders traversals; what ends up marked is the same.
void GarbageCollectorState::DrainMarkStack()
{
    constexpr uint32_t kDepth = 8; // per queue, a power of two
    constexpr uint32_t kMask = kDepth - 1;
    uint32_t fetchingEntries[kDepth];
    Entry* fetchingObjects[kDepth];
    uint32_t entriesIn = 0, entriesOut = 0, objectsIn = 0, objectsOut = 0;
    for (;;)
    {
        while (!m_MarkStack.empty() && entriesIn - entriesOut < kDepth)
        {
            const uint32_t tagged = m_MarkStack.back();
            m_MarkStack.pop_back();
            __builtin_prefetch(&m_Objects[tagged & ~kCheckTraceTag]);
            fetchingEntries[entriesIn++ & kMask] = tagged;
        }
        while (entriesIn != entriesOut && objectsIn - objectsOut < kDepth)
        {
            const uint32_t tagged = fetchingEntries[entriesOut++ & kMask];
            Entry& entry = m_Objects[tagged & ~kCheckTraceTag];
            if ((tagged & kCheckTraceTag) != 0 && IsNoTraceClass(int(entry.flags & kClassIDMask)))
                continue;
            if (entry.object != nullptr)
            {
                __builtin_prefetch(entry.object);
                __builtin_prefetch(reinterpret_cast<const char*>(entry.object) + 64);
            }
            fetchingObjects[objectsIn++ & kMask] = &entry;
        }
        if (objectsIn == objectsOut)
        {
            // Every queued entry was of a no-trace class: go on while the stack holds more.
            if (m_MarkStack.empty() && entriesIn == entriesOut)
                break;
            continue;
        }
        Traverse(*fetchingObjects[objectsOut++ & kMask]);
    }
}

void GarbageCollectorState::Traverse(Entry& entry)
{
    if (entry.object == nullptr)
        return;
    Object& object = *entry.object;
    const int classID = int(entry.flags & kClassIDMask);
    if (classID == ClassID::ScriptBehaviour && m_ManagedReferences)
    {
        TraverseScriptBehaviour(object);
        return;
    }
    if (classID < kClassIDCount)
    {
        if (UnloadTraversalFunction traverse = GetTraversalTable().functions[classID])
        {
            traverse(object, *this);
            return;
        }
    }
    object.VirtualTransferRemapPPtrs(m_Transfer);
}

void GarbageCollectorState::TraverseScriptBehaviour(Object& behaviour)
{
    MarkInstanceID(static_cast<Component&>(behaviour).GetGameObjectInstanceID());
    const UnloadScriptingHooks* hooks = s_ScriptingHooks;
    if (hooks == nullptr)
        return;
    if (hooks->scriptAssetInstanceID != nullptr)
        MarkInstanceID(hooks->scriptAssetInstanceID(behaviour));
    if (m_LivenessWalk == nullptr || hooks->walkFromRoot == nullptr)
        return;
    if (hooks->behaviourInstance != nullptr)
        WalkFrom(hooks->behaviourInstance(behaviour));
    if (hooks->forEachCoroutineEnumerator != nullptr)
        hooks->forEachCoroutineEnumerator(
            behaviour,
            [](ScriptingObject* enumerator, void* self)
            { static_cast<GarbageCollectorState*>(self)->WalkFrom(enumerator); },
            this);
}

void GarbageCollectorState::WalkFrom(ScriptingObject* root)
{
    if (root != nullptr)
        s_ScriptingHooks->walkFromRoot(m_LivenessWalk, root);
}

void GarbageCollectorState::MarkReportedObjects(ScriptingObject* const* objects, int count, void* userData)
{
    GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
    for (int i = 0; i < count; ++i)
        state.MarkInstanceID(objects[i] != nullptr ? s_ScriptingHooks->wrapperInstanceID(objects[i]) : 0);
}

void GarbageCollectorState::DeleteObjects()
{
    // IDs, not pointers, from here on: the unload callbacks may destroy any object.
    DynamicArray<int32_t> ids(kMemGarbageCollector);
    DynamicArray<uint32_t> indices(kMemGarbageCollector);
    DynamicArray<int32_t> scripts(kMemGarbageCollector);
    for (uint32_t index = 0; index < m_Objects.size(); ++index)
    {
        if (IsMarked(index))
            continue;
        const int32_t id = m_Objects[index].object->GetInstanceID();
        ids.push_back(id);
        indices.push_back(index);
        if ((m_Objects[index].flags & kClassIDMask) == uint32_t(ClassID::ScriptBehaviour))
            scripts.push_back(id);
    }

    bool callbacksRan = false;
    const UnloadScriptingHooks* hooks = s_ScriptingHooks;
    if (hooks != nullptr && hooks->willUnloadScriptBehaviour != nullptr)
    {
        for (int32_t id : scripts)
        {
            Object* behaviour = Object::LookupInstanceID(id);
            if (behaviour == nullptr || !behaviour->IsDerivedFrom(ClassID::ScriptBehaviour))
                continue;
            hooks->willUnloadScriptBehaviour(*behaviour);
            callbacksRan = true;
        }
    }
    if (callbacksRan)
        SpareObjectsTiedToSurvivors(ids, indices);

    DeleteObjectsByInstanceID(ids.data(), ids.size());
}

bool GarbageCollectorState::IsSurvivor(int32_t instanceID) const
{
    if (instanceID == 0 || Object::LookupInstanceID(instanceID) == nullptr)
        return false;
    const uint32_t index = EntryIndexOf(instanceID);
    return index == kNotMapped || IsMarked(index);
}

bool GarbageCollectorState::IsTiedToSurvivor(Object& object) const
{
    if (GameObject* gameObject = ObjectDynamicCast<GameObject>(&object))
    {
        for (const GameObject::ComponentPair& pair : gameObject->GetComponentContainerInternal())
            if (IsSurvivor(pair.component.GetInstanceID()))
                return true;
        return false;
    }
    Component* component = ObjectDynamicCast<Component>(&object);
    if (component == nullptr)
        return false;
    if (IsSurvivor(component->GetGameObjectInstanceID()))
        return true;
    if (Transform* transform = ObjectDynamicCast<Transform>(component))
    {
        if (IsSurvivor(transform->GetParentInstanceID()))
            return true;
        for (const LazyPtr<Transform>& child : transform->GetChildrenInternal())
            if (IsSurvivor(child.GetInstanceID()))
                return true;
    }
    return false;
}

// A callback may attach a new component to a doomed game object, or move a doomed transform under a live
// one (or the reverse). Such a hierarchy is kept whole, with everything it uses, until a later run.
void GarbageCollectorState::SpareObjectsTiedToSurvivors(DynamicArray<int32_t>& ids,
                                                        DynamicArray<uint32_t>& indices)
{
    // Pointers of destroyed objects become null, so that marking skips them.
    for (size_t i = 0; i < ids.size(); ++i)
        m_Objects[indices[i]].object = Object::LookupInstanceID(ids[i]);

    DynamicArray<uint32_t> tied(kMemGarbageCollector);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = m_Objects[indices[i]].object;
        if (object != nullptr && IsTiedToSurvivor(*object))
            tied.push_back(indices[i]);
    }
    if (tied.empty())
        return;
    // The liveness walk has ended: spared scripts are followed through their stored references.
    m_ManagedReferences = false;
    for (uint32_t index : tied)
    {
        SetMarked(index);
        m_MarkStack.push_back(index);
    }
    DrainMarkStack();

    size_t out = 0;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (IsMarked(indices[i]))
            continue;
        ids[out] = ids[i];
        indices[out] = indices[i];
        ++out;
    }
    ids.resize(out);
    indices.resize(out);
}

void UnloadUnusedAssets(bool includeManagedReferences)
{
    const uint64_t start = GetMonotonicNanoseconds();
    const int loadedBefore = Object::GetRegisteredObjectCount();
    uint64_t findTicks, mappingTicks, markTicks, deleteTicks;
    {
        GarbageCollectorState state(includeManagedReferences);
        uint64_t phaseStart = GetMonotonicNanoseconds();
        state.FindLiveObjects();
        uint64_t phaseEnd = GetMonotonicNanoseconds();
        findTicks = phaseEnd - phaseStart;

        phaseStart = phaseEnd;
        state.CreateObjectMapping();
        phaseEnd = GetMonotonicNanoseconds();
        mappingTicks = phaseEnd - phaseStart;

        phaseStart = phaseEnd;
        state.MarkObjects();
        phaseEnd = GetMonotonicNanoseconds();
        markTicks = phaseEnd - phaseStart;

        if (Object::GetRegisteredObjectCount() != loadedBefore)
            ErrorString(
                "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
                "or crashes.");

        phaseStart = GetMonotonicNanoseconds();
        state.DeleteObjects();
        deleteTicks = GetMonotonicNanoseconds() - phaseStart;
    }

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadUnusedSerializedFiles();
    const uint64_t totalTicks = GetMonotonicNanoseconds() - start;

    const int loadedNow = Object::GetRegisteredObjectCount();
    PrintfConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  loadedBefore - loadedNow, loadedNow);
    PrintfConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  double(TicksToMilliseconds(totalTicks)), double(TicksToMilliseconds(findTicks)),
                  double(TicksToMilliseconds(mappingTicks)), double(TicksToMilliseconds(markTicks)),
                  double(TicksToMilliseconds(deleteTicks)));
}

void MarkObjectByInstanceID(GarbageCollectorState& state, int32_t instanceID)
{
    state.MarkInstanceID(instanceID);
}

void RegisterUnloadTraversal(int classID, UnloadTraversalFunction function)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    GetTraversalTable().functions[classID] = function;
}

UnloadTraversalFunction GetUnloadTraversal(int classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return nullptr;
    return GetTraversalTable().functions[classID];
}

void SetUnloadScriptingHooks(const UnloadScriptingHooks* hooks)
{
    s_ScriptingHooks = hooks;
}

const UnloadScriptingHooks* GetUnloadScriptingHooks()
{
    return s_ScriptingHooks;
}
