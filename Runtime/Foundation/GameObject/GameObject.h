#pragma once

// GameObject: the scene node. A named, tagged, layered container of components that decides whether it
// is active in the hierarchy, propagates activation to its children and components, keeps itself in
// the lists of active game objects, delivers engine messages to its components and repairs itself after
// loading. Main thread only.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/EditorExtension.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"

class Transform;
class GameObject;
class MessageHandlerTable;

// Membership in one of the two active lists; next and previous are null when not listed.
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* previous = nullptr;
    GameObject* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// List 0: active game objects whose tag is not 0; list 1: those with tag 0. Each head is a circular
// sentinel; new members go to the front.
struct ActiveGameObjectLists
{
    enum
    {
        kTaggedList = 0,
        kUntaggedList = 1,
        kListCount = 2
    };
    GameObjectListNode heads[kListCount];

    // Members front to back.
    template <class Function> void ForEach(int list, Function function) const
    {
        const GameObjectListNode& head = heads[list];
        for (GameObjectListNode* node = head.next; node != &head;)
        {
            GameObjectListNode* next = node->next;
            function(*node->owner);
            node = next;
        }
    }
};

// Null outside the class's initialise / clean-up pair.
ActiveGameObjectLists* GetActiveGameObjectLists();

class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)

    // One entry of the component list; stored as "pair" of "first" (class ID) and "second" (reference).
    struct ComponentPair
    {
        int32_t classID = 0;
        LazyPtr<Component> component;

        static const char* GetTypeString() { return "pair"; }
        static constexpr size_t kMinStoredSize = 12;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    typedef DynamicArray<ComponentPair> Container;

    static constexpr uint8_t kActiveCacheNotComputed = 255;
    static constexpr int kLayerCount = 32;

    GameObject(MemoryLabel label, ObjectCreateMode mode);
    ~GameObject() override;

    static void InitializeClass();
    static void CleanupClass();

    // After a read from a file (mode bit 0) runs CheckConsistency first; then refreshes the
    // supported-messages mask and the active-list membership.
    void OnAfterLoad(int awakeMode) override;
    // Repairs the component list after loading (see GameObject.cpp for the messages).
    void CheckConsistency() override;
    // Layer 0, tag 0.
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also passed on to every component.
    void SetHideFlags(int flags) override;

    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Layers are 0-31; anything else is refused with an error and changes nothing.
    void SetLayer(int layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    // No effect in the player.
    void SetIsStatic(bool /*isStatic*/) {}
    bool IsStaticBatchable() const { return false; }

    // Component list queries; each resolves the entries it looks at.
    int GetComponentCount() const { return int(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *ResolveRecord(size_t(index)); }
    Component* GetComponentPtrAtIndex(int index) const
    {
        // The usual record: resolved and listed under its own class.
        const ComponentPair& listed = m_Component[size_t(index)];
        if (listed.component.IsResolved())
        {
            Component* component = listed.component.Get();
            if (component == nullptr || component->GetCachedClassID() == listed.classID)
                return component;
        }
        return ResolveRecord(size_t(index));
    }
    // The record's class: once the entry is resolved, the class of the component itself.
    int GetComponentClassIDAtIndex(int index) const { return m_Component[size_t(index)].classID; }
    // -1 when the component is not in the list.
    int GetComponentIndex(const Component* component) const;
    const Container& GetComponentContainerInternal() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    // The first component of class Transform or RectTransform, or null.
    Transform* GetTransformPtr() const;
    Transform& GetTransform() const { return *GetTransformPtr(); }
    Component* FindComponentExactClass(int classID) const;
    Component* FindComponentDerivedFrom(int classID) const;
    int CountDerivedComponents(int classID) const;
    // The first component deriving from a class of classID's conflict list, or null.
    Component* FindConflictingComponent(int classID) const;
    template <class T> T* QueryComponent() const
    {
        return static_cast<T*>(FindComponentDerivedFrom(T::kClassID));
    }

    // Appends the component, passes the hide flags, links it, runs its after-load step (8 when this
    // game object is active in the hierarchy, else 0), sends OnDidAddComponent and refreshes the mask.
    void AttachComponent(Component& component);
    // Appends and links without any notification.
    void AppendComponentRecord(Component& component);
    // Removes the record (later ones move down), unlinks the component and refreshes the mask. The
    // component itself stays alive.
    void RemoveComponentAtIndex(int index);
    void SwapComponents(int a, int b);

    // Cached; objects that belong to a file are never active in the hierarchy.
    bool IsActiveInHierarchy() const
    {
        if (m_IsActiveCached != kActiveCacheNotComputed)
            return m_IsActiveCached != 0;
        return ComputeActiveInHierarchy();
    }
    // Moves on with every write of any game object's cached active state (each new game object included).
    // An answer of IsActiveInHierarchy for a game object kept beside the version read after it is still
    // that object's answer while the version stays the same.
    static uint64_t GetActiveStateVersion() { return s_ActiveStateVersion.load(std::memory_order_relaxed); }
    bool IsSelfActive() const { return m_IsActive; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int operation = kNormalDeactivate);
    // Re-evaluates activation after the parent or sibling order changed (once it was ever computed).
    void RecheckActivation();
    // Set while the object is being activated or deactivated.
    bool IsActivating() const { return m_ActivationGuard; }
    bool IsDestroying() const { return m_IsDestroying; }
    // Marks destruction as begun and tells every component, in list order.
    void WillDestroyGameObject();

    int GetSupportedMessages() const { return int(m_SupportedMessages); }
    void RefreshSupportedMessages();
    void UpdateActiveListMembership();
    const GameObjectListNode& GetActiveListNode() const { return m_ActiveListNode; }

    // To every component whose class handles the message, in list order; the list is re-read after
    // every call, so handlers may add or remove components.
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, int value);
    void SendMessage(const MessageIdentifier& message, Object* object, int classID);
    // Whether some component will take the message (its class's handler, or its generic handler's test).
    bool WillHandleMessage(const MessageIdentifier& message) const;

    // Handler registration of component classes, from their class callbacks.
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                       MessageHandlerFunction handler, int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                           MessageCanHandleFunction canHandle);
    // Creates the table and numbers the engine messages.
    static void CreateMessageHandlerTable();
    // Copies base-class handlers down, builds the bit matrix and empties the forwarder array.
    static void InitializeMessageHandlers();
    // Null before CreateMessageHandlerTable.
    static MessageHandlerTable* GetMessageHandlerTable();

    // Keeps exactly one transform, at index 0. Duplicates are merged and destroyed (a RectTransform
    // wins over a Transform unless preferLater); persistent objects are left alone unless alsoPersistent.
    void EnsureTransformFirst(bool preferLater, bool alsoPersistent);
    static void MergeDuplicateTransform(Transform& dropped, Transform& kept, bool copyState);

    // Stored form: "m_Component" (left out under kTransferInMemoryCopy), "m_Layer", "m_Name", "m_Tag",
    // "m_IsActive".
    DECLARE_OBJECT_SERIALIZE()

private:
    struct ActivationQueue;
    void PropagateActivation(int operation);
    void ActivateAwakeRecursively(int operation, ActivationQueue& queue);
    void LeaveActiveList();
    void RemoveComponentRecord(int index);
    void ComponentMaskChanged();
    // Resolves the record's component. A stored record may name a class that is not the component's
    // own (files are outside input): the record then takes the component's real class, with a message,
    // so that class-based casts and message dispatch see what the object really is.
    Component* ResolveRecord(size_t index) const;
    // False, with the range message, for a layer of 32 or more.
    static bool IsValidLayer(uint32_t layer);
    // Fills m_IsActiveCached from this object's flag and its parents'.
    bool ComputeActiveInHierarchy() const;
    void SetActiveCache(uint8_t value) const
    {
        m_IsActiveCached = value;
        s_ActiveStateVersion.fetch_add(1, std::memory_order_relaxed);
    }
    static std::atomic<uint64_t> s_ActiveStateVersion;

    // Mutable: resolving a record writes back the address and corrects the stored class.
    mutable Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    bool m_IsDestroying;
    bool m_ActivationGuard;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
};

// The same bit test and call for one object (a component).
void SendMessageIfHandled(Object& receiver, const MessageIdentifier& message, MessageData& data);

// The largest registered class ID deriving from Component; computed on first use, forgotten by the
// class's clean-up.
int GetHighestComponentClassID();

// How components queued during activation are awakened (mode 8) once the whole subtree was walked. The
// loading code installs its after-load ordering; until then they are awakened in queue order. Each
// ID is re-resolved first; IDs of destroyed objects are skipped.
typedef void (*AwakeQueuedObjectsFunction)(const int* instanceIDs, size_t count, int awakeMode);
void SetAwakeQueuedObjectsFunction(AwakeQueuedObjectsFunction function);
AwakeQueuedObjectsFunction GetAwakeQueuedObjectsFunction();

// Told with the game object after the component it answers as its transform may have become another one:
// EnsureTransformFirst kept a different transform than the first (a RectTransform took the Transform's
// place, or a missing one was added), or the load-time check dropped records. Lets components that keep
// their game object's transform take the new one (the old one may be destroyed by then). At most
// kTransformReplacedHookCount hooks; adding one already present does nothing.
typedef void (*TransformReplacedHook)(GameObject& gameObject);
constexpr int kTransformReplacedHookCount = 4;
// False, with an error, when every place is taken.
bool AddTransformReplacedHook(TransformReplacedHook hook);
void RemoveTransformReplacedHook(TransformReplacedHook hook);

// Enters GameObject, Component and Transform into the class-callbacks table (part of the core list).
void RegisterGameObjectClasses();
