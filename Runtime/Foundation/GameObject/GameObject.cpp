/*
 * Keeps a game object's component list, its active state, its place in the lists of active objects
 * and the delivery of engine messages to its components. Each list record pairs a class ID with a
 * lazy link: searches filter on the ID and resolve the link only on a match. An activation change
 * walks the transform hierarchy, deactivates components on the way and awakens the queued ones
 * afterwards. Message handlers are first collected per class, then merged with those of base
 * classes into one table, which must exist before messages reach anything. Loading repairs the
 * list before the message mask and list membership are derived from it.
 */
#include "Runtime/Foundation/GameObject/GameObject.h"

#include <algorithm>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Exists between InitializeClass and CleanupClass; outside that span it is null, and list
// membership is then not updated.
ActiveGameObjectLists* s_ActiveGameObjectLists = nullptr;
MessageHandlerTable* s_MessageHandlerTable = nullptr;
// Holds registered handlers per class ID only until InitializeMessageHandlers resolves them into
// the table and empties it.
MessageForwarders* s_MessageForwarders = nullptr;
// Negative means not computed yet. The value is cached on first use and forgotten by CleanupClass.
int s_HighestComponentClassID = -1;
AwakeQueuedObjectsFunction s_AwakeQueuedObjects = nullptr;
TransformReplacedHook s_TransformReplacedHooks[kTransformReplacedHookCount] = {};

// Tests the recorded class ID by exact value, so a record can be ruled out without resolving its
// link.
bool IsTransformClass(int classID)
{
    return classID == ClassID::Transform || classID == ClassID::RectTransform;
}

void LinkAtFront(GameObjectListNode& head, GameObjectListNode& node)
{
    // The lists are circular with the head as sentinel, so no null tests are needed. The old first
    // node must get its new previous link while head.next still names it, so head.next is written
    // last.
    node.next = head.next;
    node.previous = &head;
    head.next->previous = &node;
    head.next = &node;
}

void Unlink(GameObjectListNode& node)
{
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Null links mark a node as being in no list, the same state CleanupClass leaves nodes in.
    node.next = nullptr;
    node.previous = nullptr;
}

void AwakeInQueueOrder(const int* instanceIDs, size_t count, int awakeMode)
{
    // Each ID is looked up just before its turn, because awakening one object may destroy another
    // that is still queued. An ID that no longer resolves is skipped.
    for (size_t i = 0; i < count; ++i)
        if (Object* object = Object::LookupInstanceID(instanceIDs[i]))
            object->OnAfterLoad(awakeMode);
}

void CallTransformReplacedHooks(GameObject& gameObject)
{
    for (TransformReplacedHook hook : s_TransformReplacedHooks)
        if (hook != nullptr)
            hook(gameObject);
}

void GrowForwarders(int classID)
{
    if (s_MessageForwarders == nullptr)
        s_MessageForwarders = KAVRA_NEW(MessageForwarders, kMemNewDelete)();
    // A class ID is used as an index, so the size must be one more than the largest ID. With a
    // highest component ID of 200, registering class 120 asks for 201 entries and class 250 asks
    // for 251. The container never shrinks here.
    size_t wanted = size_t(std::max(classID, GetHighestComponentClassID())) + 1;
    if (s_MessageForwarders->size() < wanted)
        s_MessageForwarders->resize(wanted);
}

// The engine's guarded destroy never skips the requirement check; the caller's permission to destroy
// assets plays no part in it.
void DestroyObjectImmediateUnforced(Object* object, bool /*allowDestroyingAssets*/)
{
    DestroyObjectImmediateChecked(object, false);
}
} // namespace

// Starts above 0, the version no copy was taken at.
std::atomic<uint64_t> GameObject::s_ActiveStateVersion{1};

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return s_ActiveGameObjectLists;
}

void SetAwakeQueuedObjectsFunction(AwakeQueuedObjectsFunction function)
{
    s_AwakeQueuedObjects = function;
}

AwakeQueuedObjectsFunction GetAwakeQueuedObjectsFunction()
{
    return s_AwakeQueuedObjects;
}

bool AddTransformReplacedHook(TransformReplacedHook hook)
{
    TransformReplacedHook* end = s_TransformReplacedHooks + kTransformReplacedHookCount;
    // Adding a hook that is already present succeeds without a second entry, so it is called once
    // per replacement and one removal takes it out.
    if (std::find(s_TransformReplacedHooks, end, hook) != end)
        return true;
    // The first empty slot is taken, including one freed by a removal, so hooks run in slot order,
    // which need not be the order of registration.
    TransformReplacedHook* free = std::find(s_TransformReplacedHooks, end, nullptr);
    if (free == end)
    {
        ErrorString("Too many transform replacement hooks; this one is not called.");
        return false;
    }
    *free = hook;
    return true;
}

void RemoveTransformReplacedHook(TransformReplacedHook hook)
{
    for (TransformReplacedHook& slot : s_TransformReplacedHooks)
        if (slot == hook)
            slot = nullptr;
}

int GetHighestComponentClassID()
{
    if (s_HighestComponentClassID < 0)
    {
        std::vector<int> components;
        Object::FindAllDerivedClasses(ClassID::Component, components, false);
        // Takes the last entry as the highest, which relies on the search returning IDs in
        // ascending order.
        s_HighestComponentClassID = components.empty() ? 0 : components.back();
    }
    return s_HighestComponentClassID;
}

// Class set-up
// ------------------------------------------------------------------------------------------------

GameObject::GameObject(MemoryLabel label, ObjectCreateMode mode)
    : EditorExtension(label, mode), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_IsActiveCached(kActiveCacheNotComputed), m_IsDestroying(false), m_ActivationGuard(false),
      m_SupportedMessages(0)
{
    m_Name.InitEmpty();
    // The list node leads back to its game object through owner, which lets a walk over the active
    // lists reach the object.
    m_ActiveListNode.owner = this;
    // A copy of another game object's answer made at this address must not be taken for this one's.
    SetActiveCache(kActiveCacheNotComputed);
}

GameObject::~GameObject()
{
    // The node lives inside this object, so it must leave the list before the memory goes;
    // otherwise its neighbours would keep pointing at it.
    LeaveActiveList();
    m_Name.Release();
    m_Component.clear_dealloc();
}

void GameObject::InitializeClass()
{
    // A second call must not replace the lists, since game objects may already be linked into
    // them.
    if (s_ActiveGameObjectLists != nullptr)
        return;
    s_ActiveGameObjectLists = KAVRA_NEW(ActiveGameObjectLists, kMemBaseObject)();
    SetDestroyObjectImmediateFunction(&DestroyObjectImmediateUnforced);
    for (GameObjectListNode& head : s_ActiveGameObjectLists->heads)
    {
        // A head that points to itself in both directions is an empty list, the state LinkAtFront
        // needs to work without a special first case.
        head.next = &head;
        head.previous = &head;
    }
}

void GameObject::CleanupClass()
{
    if (s_ActiveGameObjectLists != nullptr)
    {
        // Game objects may outlive the lists. Clearing their nodes keeps a later destructor from
        // unlinking through heads that have been deleted.
        for (GameObjectListNode& head : s_ActiveGameObjectLists->heads)
        {
            GameObjectListNode* node = head.next;
            while (node != &head)
            {
                GameObjectListNode* next = node->next;
                node->next = nullptr;
                node->previous = nullptr;
                node = next;
            }
        }
        KAVRA_DELETE(s_ActiveGameObjectLists, kMemBaseObject);
        s_ActiveGameObjectLists = nullptr;
        SetDestroyObjectImmediateFunction(nullptr);
    }
    KAVRA_DELETE(s_MessageHandlerTable, kMemNewDelete);
    s_MessageHandlerTable = nullptr;
    KAVRA_DELETE(s_MessageForwarders, kMemNewDelete);
    s_MessageForwarders = nullptr;
    // The class registry may differ at the next start-up, so the highest ID is computed again
    // then.
    s_HighestComponentClassID = -1;
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// Names, flags, layer, tag
// --------------------------------------------------------------------------------------

void GameObject::SetName(const char* name)
{
    m_Name.Set(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    // Components carry the same flags as their game object; one added later receives them in
    // AttachComponent.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolveRecord(i))
            component->SetHideFlags(flags);
}

bool GameObject::IsValidLayer(uint32_t layer)
{
    // The unsigned type lets one comparison cover both ends: SetLayer(-1) arrives as 4294967295
    // and is refused, just like 32.
    if (layer < uint32_t(kLayerCount))
        return true;
    LogEngineMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0,
                     "", 915, kLogError, 0);
    return false;
}

void GameObject::SetLayer(int layer)
{
    if (!IsValidLayer(uint32_t(layer)))
        return;
    m_Layer = uint32_t(layer);
    SendMessage(EngineMessages::kLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag decides which active list the object belongs to, so it is linked again when the tag
    // changes, before the handlers of the message run.
    UpdateActiveListMembership();
    SendMessage(EngineMessages::kLayersChanged);
}

// Component list
// --------------------------------------------------------------------------------------------------

int GameObject::GetComponentIndex(const Component* component) const
{
    // The size is read again on each pass, because resolving a record may load objects that change
    // the list.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (ResolveRecord(i) == component)
            return int(i);
    return -1;
}

Component* GameObject::ResolveRecord(size_t index) const
{
    // Nearly always the record is resolved and listed under its own class (lookups such as the transform's
    // run once per collider of a 2D query): nothing is loaded, so the list cannot change and there is
    // nothing to correct.
    const ComponentPair& listed = m_Component[index];
    if (listed.component.IsResolved())
    {
        Component* component = listed.component.Get();
        if (component == nullptr || component->GetCachedClassID() == listed.classID)
            return component;
    }
    const LazyPtr<Component>& entry = m_Component[index].component;
    uintptr_t word = entry.GetRawWord();
    // An unresolved link is resolved through a local copy. Loading may grow the list and move its
    // storage, and a reference into the old storage would then be invalid while the link is still
    // being resolved.
    Component* component = entry.IsResolved() ? entry.Get() : LazyPtr<Component>(entry).Get();
    // Resolving may load objects whose after-load checks grow or shrink this list: the record is looked
    // up again, and only corrected while it still holds this reference.
    if (component == nullptr || index >= m_Component.size() ||
        m_Component[index].component.GetRawWord() != word)
        return component;
    ComponentPair& record = m_Component[index];
    // Stores the result in the record itself. The object is loaded by now, and later calls can
    // take the short path above.
    record.component.Get();
    int classID = component->GetCachedClassID();
    if (record.classID != classID)
    {
        LogEngineMessage(FormatString("Component %s is listed as %s on its game object. Fixing!",
                                      Object::ClassIDToString(classID).c_str(),
                                      Object::ClassIDToString(record.classID).c_str()),
                         0, "", __LINE__, kLogError, GetInstanceID());
        // Searches and message delivery choose by this ID, and a handler casts to the class it
        // names, so the record must carry the component's real class.
        record.classID = classID;
    }
    return component;
}

Transform* GameObject::GetTransformPtr() const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Filtering on the recorded ID first avoids loading unrelated components just to find the
        // transform. EnsureTransformFirst normally leaves it at index 0, so the search ends on the
        // first pass.
        if (!IsTransformClass(m_Component[i].classID))
            continue;
        Component* component = ResolveRecord(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID::Transform))
            return static_cast<Transform*>(component);
    }
    return nullptr;
}

Component* GameObject::FindComponentExactClass(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].classID != classID)
            continue;
        Component* component = ResolveRecord(i);
        // The ID is compared again because resolving may have corrected it; a record that only
        // claimed to be of this class is then passed over.
        if (component != nullptr && m_Component[i].classID == classID)
            return component;
    }
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            continue;
        Component* component = ResolveRecord(i);
        if (component != nullptr && component->IsDerivedFrom(classID))
            return component;
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    // Counts by recorded class without resolving anything, so a record whose component cannot be
    // loaded still counts.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            ++count;
    return count;
}

Component* GameObject::FindConflictingComponent(int classID) const
{
    const ComponentClassIDList& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    // The conflict lists may name base classes, hence the derived-from test: an entry for
    // Collider2D also catches a record of a class derived from it.
    for (size_t i = 0; i < m_Component.size(); ++i)
        for (int conflicting : conflicts)
            if (Object::IsDerivedFromClassID(m_Component[i].classID, conflicting))
                return ResolveRecord(i);
    return nullptr;
}

// Sets up both directions, the record here and the link in the component, but neither awakens the
// component nor announces it.
void GameObject::AppendComponentRecord(Component& component)
{
    ComponentPair& pair = m_Component.emplace_back();
    pair.classID = component.GetClassID();
    pair.component = LazyPtr<Component>(&component);
    component.SetGameObjectInternal(this);
}

void GameObject::AttachComponent(Component& component)
{
    // The record and link come first because the awake call and the message handlers may ask the
    // component for its game object. The mask is refreshed last, once the component has been
    // awakened and announced.
    AppendComponentRecord(component);
    component.SetHideFlags(GetHideFlags());
    // Mode 8 is the one PropagateActivation uses for components that become active. Under an
    // inactive object the component gets mode 0 and waits for a later activation.
    component.OnAfterLoad(IsActiveInHierarchy() ? 8 : 0);
    SendMessage(EngineMessages::kDidAddComponent, &component, ClassID::Component);
    RefreshSupportedMessages();
}

void GameObject::RemoveComponentRecord(int index)
{
    // Only the list entry goes. The component is not destroyed, its link still names this object
    // and the message mask is not refreshed; callers that need more do it themselves.
    m_Component.erase(m_Component.begin() + index);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Must be resolved before the erase, after which the index names the following record or none.
    Component* component = ResolveRecord(size_t(index));
    RemoveComponentRecord(index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    RefreshSupportedMessages();
}

void GameObject::SwapComponents(int a, int b)
{
    std::swap(m_Component[size_t(a)], m_Component[size_t(b)]);
}

// Activation
// --------------------------------------------------------------------------------------------------------

bool GameObject::ComputeActiveInHierarchy() const
{
    // Starts from the object's own flag; a persistent object counts as inactive whatever its flag
    // says. The parent, looked at next, can only turn a 1 into a 0.
    SetActiveCache((m_IsActive && !IsPersistent()) ? 1 : 0);
    Transform* transform = GetTransformPtr();
    if (transform != nullptr)
    {
        Transform* parent = transform->GetParent();
        if (parent != nullptr)
        {
            GameObject* parentObject = parent->GetGameObjectPtr();
            // An object that is inactive by itself does not ask its parent. A parent transform
            // without a game object makes the child inactive. Otherwise the question climbs
            // through the parents until a cached answer or a root ends it.
            const bool active =
                m_IsActiveCached == 1 && parentObject != nullptr && parentObject->IsActiveInHierarchy();
            SetActiveCache(active ? 1 : 0);
        }
    }
    return m_IsActiveCached != 0;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // Under an inactive parent the flag is still stored and the walk still runs, but the computed
    // state stays 0. The object then becomes active when its parent does.
    m_IsActive = true;
    PropagateActivation(kNormalDeactivate);
}

void GameObject::Deactivate(int operation)
{
    // The state must be asked before the flag is cleared, since it depends on the flag. If the
    // object was inactive already, nothing below it changes, so storing the flag is enough.
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        PropagateActivation(operation);
    }
    else
    {
        m_IsActive = false;
    }
}

void GameObject::RecheckActivation()
{
    // Without an earlier answer the walk would treat the state as changed and awaken or deactivate
    // every component, so an object that was never computed is left alone.
    if (m_IsActiveCached != kActiveCacheNotComputed)
        PropagateActivation(kNormalDeactivate);
}

// The components queued during one activation, awakened after the whole subtree was walked.
struct GameObject::ActivationQueue
{
    ActivationQueue() : instanceIDs(kMemTempAlloc) {}
    DynamicArray<int> instanceIDs;
};

void GameObject::PropagateActivation(int operation)
{
    // Works in two phases: the walk settles the state of the whole subtree, then the queued
    // components awaken. An awakening component therefore sees relatives in their new state, and
    // the guards are released by then, so it may change activation itself.
    ActivationQueue queue;
    ActivateAwakeRecursively(operation, queue);
    AwakeQueuedObjectsFunction awake =
        s_AwakeQueuedObjects != nullptr ? s_AwakeQueuedObjects : &AwakeInQueueOrder;
    awake(queue.instanceIDs.data(), queue.instanceIDs.size(), 8);
}

void GameObject::ActivateAwakeRecursively(int operation, ActivationQueue& queue)
{
    // Component callbacks run during the walk and may try to switch this same object. The nested
    // request is refused here, because it would change the state the outer walk is still acting
    // on.
    if (m_ActivationGuard)
    {
        LogEngineMessage("GameObject is already being activated or deactivated.", 0, "", 184, kLogError,
                         GetInstanceID());
        return;
    }
    m_ActivationGuard = true;

    bool state;
    bool changed;
    if (m_IsActiveCached == kActiveCacheNotComputed)
    {
        state = IsActiveInHierarchy();
        // With no earlier answer to compare with, the state counts as changed, so a first
        // activation awakens the components even though nothing was switched.
        changed = true;
    }
    else
    {
        bool previous = m_IsActiveCached != 0;
        // Dropping the cached answer forces a new computation from the flag and the parent. The
        // parent's own cache is already up to date, because the walk settles each object before it
        // goes to its children.
        SetActiveCache(kActiveCacheNotComputed);
        state = IsActiveInHierarchy();
        changed = previous != state;
    }

    // Children before this object's own components.
    if (Transform* transform = GetTransformPtr())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* childTransform = transform->GetChildPtr(i);
            GameObject* child = childTransform != nullptr ? childTransform->GetGameObjectPtr() : nullptr;
            if (child != nullptr)
                child->ActivateAwakeRecursively(operation, queue);
        }
    }

    // Children were visited regardless, but components react only to a real change. If the flag is
    // set under a parent that stays inactive, the state goes from 0 to 0 and nothing is called.
    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = ResolveRecord(i);
            if (component == nullptr)
                continue;
            if (state)
            {
                // Renews the back link before the component is queued, so it names this object
                // when the component awakens.
                component->SetGameObjectInternal(this);
                queue.instanceIDs.push_back(component->GetInstanceID());
            }
            else
            {
                // Deactivation happens at once during the walk, while awakening waits in the
                // queue. The operation tells the component whether it is merely switched off or
                // about to be destroyed.
                component->Deactivate(operation);
            }
        }
        if (state)
            UpdateActiveListMembership();
        else
            LeaveActiveList();
    }
    m_ActivationGuard = false;
}

void GameObject::WillDestroyGameObject()
{
    // Set before the callbacks, so a mask refresh they cause ends with an empty mask and does not
    // notify components that are going away.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolveRecord(i))
            component->OnWillDestroyComponent();
}

// Supported messages and the active lists
// ------------------------------------------------------------------------

void GameObject::RefreshSupportedMessages()
{
    uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolveRecord(i))
            mask |= uint32_t(component->GetSupportedMessagesMask());
    // The mask is the OR of all components: 1 and 4 give 5. Replacing the component that supplied
    // 4 by another that also supplies 4 leaves 5, and nobody is notified.
    m_SupportedMessages = mask;
    if (mask != previous)
        ComponentMaskChanged();
}

void GameObject::ComponentMaskChanged()
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = ResolveRecord(i))
            component->OnSupportedMessagesChanged(int(m_SupportedMessages));
}

void GameObject::LeaveActiveList()
{
    if (m_ActiveListNode.IsInList())
        Unlink(m_ActiveListNode);
}

void GameObject::UpdateActiveListMembership()
{
    // Leaving first makes the call repeatable and also moves the object between the tagged and
    // untagged lists. An object that is no longer active simply stays out.
    LeaveActiveList();
    if (s_ActiveGameObjectLists == nullptr || !IsActiveInHierarchy())
        return;
    int list = m_Tag != 0 ? ActiveGameObjectLists::kTaggedList : ActiveGameObjectLists::kUntaggedList;
    LinkAtFront(s_ActiveGameObjectLists->heads[list], m_ActiveListNode);
}

void GameObject::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Read from a file: the component list is outside input, and is checked before anything relies on it.
    if ((awakeMode & 1) != 0)
        CheckConsistency();
    // Comes after the check, which may drop records or add a transform, so the mask reflects the
    // repaired list.
    RefreshSupportedMessages();
    UpdateActiveListMembership();
}

// Engine messages
// -------------------------------------------------------------------------------------------------

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandlerTable* table = s_MessageHandlerTable;
    if (table == nullptr || message.messageID < 0)
        return;
    // Engine code called from a handler may destroy this game object at once (a contact report's receiver
    // destroying its own side): the walk ends as soon as the game object is gone. While no object left the
    // registry it is still there, and the look-up is spared.
    const int instanceID = GetInstanceID();
    const uint64_t unregistered = Object::GetUnregisterCount();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Asks by recorded class before resolving, so components without a handler for the message
        // are not loaded for its sake.
        if (!table->HasMessageCallback(m_Component[i].classID, message.messageID))
            continue;
        // The handler casts to the record's class: ask again with the class the resolve confirmed.
        Component* component = ResolveRecord(i);
        int classID = m_Component[i].classID;
        if (component == nullptr || !table->HasMessageCallback(classID, message.messageID))
            continue;
        table->HandleMessage(component, classID, message.messageID, data);
        if (Object::GetUnregisterCount() != unregistered && Object::LookupInstanceID(instanceID) != this)
            return;
    }
}

void GameObject::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToComponents(message, data);
}

void GameObject::SendMessage(const MessageIdentifier& message, int value)
{
    MessageData data;
    data.SetInt(value, kMessageParamInt);
    SendMessageToComponents(message, data);
}

void GameObject::SendMessage(const MessageIdentifier& message, Object* object, int classID)
{
    MessageData data;
    data.SetObject(object, classID);
    SendMessageToComponents(message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) const
{
    const MessageHandlerTable* table = s_MessageHandlerTable;
    if (table == nullptr || message.messageID < 0)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (!table->HasMessageCallback(m_Component[i].classID, message.messageID))
            continue;
        Component* component = ResolveRecord(i);
        int classID = m_Component[i].classID;
        // Having a callback is not enough: the table also asks about this particular component,
        // since a handler for all messages may be registered with a function that accepts or
        // declines each one.
        if (component != nullptr && table->HasMessageCallback(classID, message.messageID) &&
            table->WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

// Delivers to the one receiver given, by its own class, and does not go through the component list
// of a game object.
void SendMessageIfHandled(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
    if (table == nullptr)
        return;
    int classID = receiver.GetCachedClassID();
    if (table->HasMessageCallback(classID, message.messageID))
        table->HandleMessage(&receiver, classID, message.messageID, data);
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                        MessageHandlerFunction handler, int parameterClassID)
{
    // The registration only reaches the collection here; messages are dispatched to it after
    // InitializeMessageHandlers has resolved the collection into the table.
    GrowForwarders(classID);
    (*s_MessageForwarders)[size_t(classID)].RegisterMessageCallback(message.messageID, handler,
                                                                    parameterClassID);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                            MessageCanHandleFunction canHandle)
{
    GrowForwarders(classID);
    (*s_MessageForwarders)[size_t(classID)].RegisterAllMessagesCallback(handler, canHandle);
}

void GameObject::CreateMessageHandlerTable()
{
    if (s_MessageHandlerTable == nullptr)
        s_MessageHandlerTable = KAVRA_NEW(MessageHandlerTable, kMemNewDelete)();
    if (s_MessageForwarders == nullptr)
        s_MessageForwarders = KAVRA_NEW(MessageForwarders, kMemNewDelete)();
    s_MessageHandlerTable->Initialize();
}

void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandlerTable == nullptr)
        CreateMessageHandlerTable();
    int highest = -1;
    // Looks at all registered classes, not only components, so that each registered class gets an
    // entry to receive the handlers of its bases.
    for (int classID = 0; classID < kClassIDCount; ++classID)
        if (Object::IsClassRegistered(classID))
            highest = classID;
    size_t count = size_t(std::max(highest, 0)) + 1;
    if (s_MessageForwarders->size() < count)
        s_MessageForwarders->resize(count);

    MessageForwarders& forwarders = *s_MessageForwarders;
    for (size_t classID = 0; classID < forwarders.size(); ++classID)
    {
        if (!Object::IsClassRegistered(int(classID)))
            continue;
        // Climbs the whole chain until base ID 0, nearest ancestor first. Merging only the direct
        // base would miss handlers whenever that base has a higher ID and has not yet received
        // those of its own bases.
        for (int ancestor = Object::GetBaseClassID(int(classID)); ancestor != 0;
             ancestor = Object::GetBaseClassID(ancestor))
        {
            if (size_t(ancestor) < forwarders.size())
                forwarders[classID].AddBaseMessages(forwarders[size_t(ancestor)]);
        }
    }
    s_MessageHandlerTable->ResolveCallbacks(forwarders);
    // The table has taken over the handlers; GrowForwarders sizes the collection again if more are
    // registered.
    forwarders.clear();
}

MessageHandlerTable* GameObject::GetMessageHandlerTable()
{
    return s_MessageHandlerTable;
}

// Loading
// ----------------------------------------------------------------------------------------------------------

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const size_t listedCount = m_Component.size();
    // The first pass drops records whose object is not available, judged by ID alone. The index
    // advances only past records that stay: after index 1 is removed, the old record 2 is at index
    // 1 and still has to be checked.
    for (size_t i = 0; i < m_Component.size();)
    {
        int instanceID = m_Component[i].component.GetInstanceID();
        if (IsObjectAvailable(instanceID))
        {
            ++i;
            continue;
        }
        LogEngineMessage(
            FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                         Object::ClassIDToString(m_Component[i].classID).c_str()),
            0, "", 843, kLogError, GetInstanceID());
        RemoveComponentRecord(int(i));
    }

    // Resolves everything before ownership is judged. Loading a component runs its own link check,
    // which may attach components or change links that the next pass reads.
    for (size_t i = 0; i < m_Component.size(); ++i)
        ResolveRecord(i);

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolveRecord(i);
        if (component == nullptr)
        {
            LogEngineMessage(EngineString("Failed to load component (") +
                                 Object::ClassIDToString(m_Component[i].classID).c_str() + ")! Removing it!",
                             0, "", 888, kLogError, GetInstanceID());
            RemoveComponentRecord(int(i));
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        // The list names the component but the component names nobody, so the list is believed and
        // the link restored.
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogEngineMessage(EngineString("Component (") + component->GetClassName().c_str() +
                                 ") has a broken GameObject reference. Fixing!",
                             0, "", 877, kLogError, GetInstanceID());
            ++i;
            continue;
        }
        LogEngineMessage(EngineString("Failed to load component (") + component->GetClassName().c_str() +
                             ")! Removing it!",
                         0, "", 882, kLogError, GetInstanceID());
        // The component belongs to another game object. It keeps that link and only the record
        // here is removed, so two objects never both list it after the check.
        component->SetHideFlags(kHideInHierarchy | kDontSave | kNotEditable);
        RemoveComponentRecord(int(i));
    }

    // A dropped record may have been the one answered as the transform, though a later one now takes
    // its place and EnsureTransformFirst sees no change.
    const bool recordsDropped = m_Component.size() != listedCount;
    // Runs after broken records are gone, so a transform that could not be loaded is not chosen
    // and a missing one is noticed.
    EnsureTransformFirst(false, false);
    if (recordsDropped)
        CallTransformReplacedHooks(*this);
}

void GameObject::EnsureTransformFirst(bool preferLater, bool alsoPersistent)
{
    // The transform that will remain. It starts as the first one found and can be replaced once,
    // when a second of the other class turns up.
    Transform* kept = nullptr;
    // The transform answered before: the first record that is one (GetTransformPtr's answer).
    Transform* previous = nullptr;
    bool classConflictResolved = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsTransformClass(m_Component[i].classID))
        {
            ++i;
            continue;
        }
        Component* component = ResolveRecord(i);
        if (component == nullptr || !component->IsDerivedFrom(ClassID::Transform))
        {
            ++i;
            continue;
        }
        Transform* found = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = found;
            previous = found;
            ++i;
            continue;
        }
        // Without alsoPersistent, a persistent object with several transforms is left entirely as
        // it is, including the order of its records.
        if (!alsoPersistent && IsPersistent())
            return;

        Transform* dropped = found;
        bool classesDiffer = kept->GetClassID() != found->GetClassID();
        // The class conflict is decided once. For Transform A, RectTransform B, Transform C, B
        // replaces A and then C is dropped as a plain duplicate. If the RectTransform comes first
        // it stays, unless preferLater is set.
        if (classesDiffer && !classConflictResolved)
        {
            classConflictResolved = true;
            bool keepFirst = kept->GetClassID() == ClassID::RectTransform && !preferLater;
            if (!keepFirst)
            {
                dropped = kept;
                kept = found;
            }
        }
        // Hierarchy and state are taken over while both transforms are still complete. Then the
        // record and the link go, so the dropped transform is no longer tied to this object when
        // it is destroyed.
        MergeDuplicateTransform(*dropped, *kept, classesDiffer);
        RemoveComponentRecord(GetComponentIndex(dropped));
        dropped->SetGameObjectInternal(nullptr);
        DestroySingleObject(dropped);
        // Whether the removed record was this one or the kept one before it, the record after this one
        // has moved to index i.
    }

    if (kept == nullptr)
    {
        LogEngineMessage("Transform component could not be found on game object. Adding one!", 0, "", 814,
                         kLogError, GetInstanceID());
        kept = static_cast<Transform*>(AddComponent(*this, ClassID::Transform, nullptr, nullptr));
        if (kept == nullptr)
            return;
    }
    // Looked up again, because removals shift records and a newly added transform sits further
    // back.
    int index = GetComponentIndex(kept);
    if (index > 0)
        SwapComponents(0, index);
    // Also true when a transform was just added, since previous is null then. Merely moving the
    // same transform to the front calls no hook.
    if (kept != previous)
        CallTransformReplacedHooks(*this);
}

void GameObject::MergeDuplicateTransform(Transform& dropped, Transform& kept, bool copyState)
{
    kept.SetWantsChangeMessage(dropped.GetWantsChangeMessage());

    if (Transform* parent = dropped.GetParent())
    {
        dropped.SetParentInternal(nullptr);
        Transform::Children& siblings = parent->GetChildrenInternal();
        int entry = parent->FindChild(dropped);
        if (entry >= 0)
        {
            // If kept has a parent already, the dropped entry is just removed. Otherwise kept
            // takes over the same slot, so the order among siblings is preserved.
            if (kept.GetParent() != nullptr)
                siblings.erase(siblings.begin() + entry);
            else
            {
                siblings[size_t(entry)] = LazyPtr<Transform>(&kept);
                kept.SetParentInternal(parent);
            }
        }
    }

    Transform::Children& children = dropped.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i].Get();
        // A child that kept already lists is skipped, or it would appear there twice.
        if (child == nullptr || kept.FindChild(*child) >= 0)
            continue;
        child->SetParentInternal(&kept);
        kept.GetChildrenInternal().push_back(LazyPtr<Transform>(child));
    }
    // Emptied before the caller destroys the dropped transform, so the destruction does not follow
    // links to children that now belong to kept.
    children.clear_dealloc();

    // Set by the caller when the two classes differ. Between transforms of the same class, kept
    // retains its own local state.
    if (copyState)
        kept.TakeLocalStateOf(dropped);
}

// Stored form
// -------------------------------------------------------------------------------------------------------

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // As with the component's own link, an in-memory copy leaves out the list, so the target keeps
    // its own components.
    if (!transfer.IsInMemoryCopy())
        transfer.Transfer(m_Component, "m_Component", kGameObjectLinkMetaFlags);
    // A pass that only remaps references has no use for the remaining fields, none of which refers
    // to an object.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        if constexpr (TransferFunction::IsReading())
        {
            // The layer mask shifts by the layer: a stored layer outside 0-31 is refused like SetLayer
            // refuses it, and the layer stays what it was.
            uint32_t layer = m_Layer;
            transfer.Transfer(layer, "m_Layer");
            if (IsValidLayer(layer))
                m_Layer = layer;
        }
        else
        {
            transfer.Transfer(m_Layer, "m_Layer");
        }
        // The name travels through a temporary string in both directions and is copied back into
        // m_Name only on reading.
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name");
        if constexpr (TransferFunction::IsReading())
            m_Name.Set(name.c_str(), GetMemoryLabel());
        transfer.Transfer(m_Tag, "m_Tag");
        // Only the object's own flag is stored. Whether it is active in the hierarchy depends on
        // its parents and is computed again.
        transfer.Transfer(m_IsActive, "m_IsActive");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

void RegisterGameObjectClasses()
{
    RegisterClassCallbacks(ClassID::GameObject, &GameObject::RegisterClass, &GameObject::InitializeClass,
                           nullptr, &GameObject::CleanupClass);
    RegisterClassCallbacksOf<Component>();
    RegisterClassCallbacksOf<Transform>();
}
