/*
 * Collects messages that register themselves during static construction, numbers them and resolves
 * which class handles which message. Each MessageIdentifier constructor appends to a shared linked
 * list; Initialize turns that list into sorted, numbered records; ResolveCallbacks combines the
 * records with the per-class forwarders into a bit matrix that senders test. The order matters:
 * handlers are registered by message number, so Initialize has to run before forwarders are
 * filled, and ResolveCallbacks after both. MessageData carries a payload as a 64-bit value plus a
 * type, and the engine's own messages are defined at the end.
 */
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// The registered-message list: circular, doubly linked, sentinel made on first use. Zero-initialised
// before any static constructor runs, so the messages of every translation unit may list themselves.
struct MessageListNode
{
    // Null in the sentinel only; otherwise points at the registered object itself, which the node
    // does not own.
    MessageIdentifier* message;
    MessageListNode* next;
    MessageListNode* previous;
};
MessageListNode* s_MessageList = nullptr;

// Only registration goes through this function. The readers test s_MessageList for null instead,
// so listing or removing messages never allocates the sentinel.
MessageListNode& MessageList()
{
    if (s_MessageList == nullptr)
    {
        s_MessageList = KAVRA_NEW(MessageListNode, kMemPermanent)();
        s_MessageList->message = nullptr;
        // A sentinel linked to itself is the empty list, so insertion and removal need no special
        // case for the first or last node.
        s_MessageList->next = s_MessageList;
        s_MessageList->previous = s_MessageList;
    }
    return *s_MessageList;
}

// Frees the node alone; the message it points at is left untouched. The label has to match the one
// used for the allocation, kMemPermanent.
void FreeNode(MessageListNode* node)
{
    node->~MessageListNode();
    DeleteLabeled(node, kMemPermanent);
}
} // namespace

void MessageData::SetInt(int v, int kind)
{
    type = kind;
    // Going through uint32_t prevents sign extension: -1 is stored as 0x00000000FFFFFFFF, not as
    // 64 set bits.
    value = uint64_t(uint32_t(v));
}

void MessageData::SetBool(bool v)
{
    type = kMessageParamBool;
    value = v ? 1u : 0u;
}

void MessageData::SetFloat(float v)
{
    type = kMessageParamFloat;
    uint32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, not
    // as 1. GetFloat reverses exactly this.
    std::memcpy(&bits, &v, sizeof(bits));
    value = bits;
}

// Reinterprets the low 32 bits without looking at type, so the result is meaningful only after
// SetFloat; after SetInt(1) it would be a tiny denormal, not 1.0.
float MessageData::GetFloat() const
{
    uint32_t bits = uint32_t(value);
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

void MessageData::SetObject(Object* object, int classID)
{
    // For objects the type field holds a class ID, where the other setters store a parameter kind.
    // The two share one number space, as they do in a message's parameterClassID.
    type = classID;
    value = uint64_t(reinterpret_cast<uintptr_t>(object));
}

void MessageData::SetPointer(void* pointer, int kind)
{
    type = kind;
    value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
}

// MessageIdentifier
// ---------------------------------------------------------------------------------------------

MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int parameterClass,
                                     const char* parameterTypeName)
    : messageName(name), scriptParameterName(parameterTypeName), messageID(-1),
      parameterClassID(parameterClass), options(messageOptions)
{
    // Links the new node just before the sentinel, which is the tail, so the list keeps
    // construction order. The node stores this, so the object must stay at its address until it is
    // unregistered or the list is cleaned up. The number remains -1 until
    // MessageHandlerTable::Initialize assigns one.
    MessageListNode& sentinel = MessageList();
    MessageListNode* node = KAVRA_NEW(MessageListNode, kMemPermanent)();
    node->message = this;
    node->next = &sentinel;
    node->previous = sentinel.previous;
    sentinel.previous->next = node;
    sentinel.previous = node;
}

// Returns a snapshot in registration order, empty when nothing was ever registered. The pointers
// lead to the live objects, which lets Initialize write the numbers back through them.
std::vector<MessageIdentifier*> MessageIdentifier::GetRegisteredMessages()
{
    std::vector<MessageIdentifier*> messages;
    if (s_MessageList == nullptr)
        return messages;
    for (MessageListNode* node = s_MessageList->next; node != s_MessageList; node = node->next)
        messages.push_back(node->message);
    return messages;
}

// Matches by address, not by name, so another definition with the same name stays listed. A
// message that is not in the list is ignored. Tables already built keep their record of it until
// Initialize runs again.
void MessageIdentifier::Unregister(MessageIdentifier& message)
{
    if (s_MessageList == nullptr)
        return;
    for (MessageListNode* node = s_MessageList->next; node != s_MessageList; node = node->next)
    {
        if (node->message != &message)
            continue;
        node->previous->next = node->next;
        node->next->previous = node->previous;
        FreeNode(node);
        // The loop cannot continue from here: its step would read next from the node just freed.
        return;
    }
}

void MessageIdentifier::CleanupRegisteredMessages()
{
    if (s_MessageList == nullptr)
        return;
    MessageListNode* node = s_MessageList->next;
    while (node != s_MessageList)
    {
        // Read before the node is freed, because the link lives inside it.
        MessageListNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    FreeNode(s_MessageList);
    // Back to null, so a message constructed later starts a fresh list instead of linking into
    // freed memory.
    s_MessageList = nullptr;
}

namespace
{
bool SameText(const char* a, const char* b)
{
    // strcmp must not receive null. Two nulls count as equal, and null differs from every text,
    // even an empty one.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

// Builds one record per name, in name order, from either the numbered or the unnumbered messages.
// With duplicate names the earliest registered definition wins; later ones are compared with it,
// reported when they differ, and dropped from the result.
MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notNumbered)
{
    SortedMessages sorted;
    for (MessageIdentifier* message : GetRegisteredMessages())
    {
        if (message->HasOption(kNotNumbered) != notNumbered)
            continue;
        auto inserted = sorted.emplace(message->messageName, *message);
        if (inserted.second)
            continue;
        const MessageIdentifier& first = inserted.first->second;
        EngineString conflict =
            EngineString("There are conflicting definitions of the message: ") + message->messageName +
            ". The parameter of one message has to be the same across all definitions of that "
            "message.";
        // The three comparisons are independent, so one duplicate can log up to three errors. None
        // of them stops the collection.
        if (first.parameterClassID != message->parameterClassID)
            LogEngineMessage(conflict, 0, "", __LINE__, kLogError, 0);
        if (!SameText(first.scriptParameterName, message->scriptParameterName))
            LogEngineMessage(conflict, 0, "", __LINE__, kLogError, 0);
        if (first.options != message->options)
            LogEngineMessage(EngineString("There are conflicting options of the message: ") +
                                 message->messageName,
                             0, "", __LINE__, kLogError, 0);
    }
    return sorted;
}

// MessageForwarder
// ----------------------------------------------------------------------------------------------

void MessageForwarder::RegisterMessageCallback(int messageID, MessageHandlerFunction handler,
                                               int parameterClassID)
{
    // An unnumbered message has ID -1 and is dropped here without a report, which is why
    // registering before Initialize has no effect.
    if (messageID < 0)
        return;
    if (size_t(messageID) >= m_Handlers.size())
    {
        // Both arrays grow together and keep equal length. Registering ID 5 in an empty forwarder
        // gives six slots, with 0 to 4 holding a null handler and parameter class 0.
        m_Handlers.resize(size_t(messageID) + 1, nullptr);
        m_ParameterClassIDs.resize(size_t(messageID) + 1, 0);
    }
    // Registering the same ID again replaces the earlier handler and its parameter class.
    m_Handlers[size_t(messageID)] = handler;
    m_ParameterClassIDs[size_t(messageID)] = parameterClassID;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageHandlerFunction handler,
                                                   MessageCanHandleFunction canHandle)
{
    m_GenericHandler = handler;
    m_CanHandle = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    // Growing to the longer length first makes every index of the base valid here, so the loop
    // needs no bounds test. For example, 3 own slots and 8 base slots give 8.
    size_t length = std::max(m_Handlers.size(), base.m_Handlers.size());
    m_Handlers.resize(length, nullptr);
    m_ParameterClassIDs.resize(length, 0);
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        // A handler of the derived class takes precedence over the inherited one.
        if (m_Handlers[i] != nullptr)
            continue;
        m_Handlers[i] = base.m_Handlers[i];
        // Travels with its handler, so that ResolveCallbacks checks an inherited handler against
        // the parameter class it was declared with.
        m_ParameterClassIDs[i] = base.m_ParameterClassIDs[i];
    }
    if (m_GenericHandler == nullptr)
        m_GenericHandler = base.m_GenericHandler;
}

void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    // No option is checked here, so the generic handler would take any message given to it. The
    // restriction to kSendToScripts is applied in HasMessageCallback and reaches senders through
    // the class's bit.
    MessageHandlerFunction handler = GetHandler(messageID);
    if (handler == nullptr)
        handler = m_GenericHandler;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

MessageHandlerFunction MessageForwarder::GetHandler(int messageID) const
{
    // The array reaches only as far as the highest registered ID, so a valid message number can
    // lie beyond it. That means no specific handler, not an error.
    if (messageID < 0 || size_t(messageID) >= m_Handlers.size())
        return nullptr;
    return m_Handlers[size_t(messageID)];
}

int MessageForwarder::GetParameterClassID(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_ParameterClassIDs.size())
        return 0;
    return m_ParameterClassIDs[size_t(messageID)];
}

// Answers for the class as a whole: a specific handler always counts, the generic one only for
// messages sent to scripts. ResolveCallbacks turns this answer into the matrix bit.
bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID) != nullptr)
        return true;
    if (m_GenericHandler != nullptr)
        return message.HasOption(MessageIdentifier::kSendToScripts);
    return false;
}

// Answers for one receiver. A specific handler settles it at once; otherwise the can-handle test
// is asked about this very object, since a generic handler may serve objects that respond to
// different messages.
bool MessageForwarder::WillHandleMessage(Object* receiver, const MessageIdentifier& message) const
{
    if (GetHandler(message.messageID) != nullptr)
        return true;
    if (m_GenericHandler == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts))
        return false;
    // A generic handler without a test counts as not handling, although HasMessageCallback reports
    // kSendToScripts messages for the same forwarder.
    if (m_CanHandle == nullptr)
        return false;
    MessageData data;
    return m_CanHandle(receiver, message.messageID, data);
}

// MessageHandlerTable
// -------------------------------------------------------------------------------------------

void MessageHandlerTable::Initialize()
{
    // Numbers depend on the whole set of names: if only "SetLightmapIndex", "OnPreCull" and
    // "ForceRecreateCollider" were registered, they would get 2, 1 and 0. Adding one message can
    // shift the others, so forwarders filled under an earlier numbering cannot be reused after a
    // new run.
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    m_Identifiers.assign(sorted.size(), MessageIdentifier());
    m_NameToID.clear();
    int n = 0;
    for (auto& [name, message] : sorted)
    {
        m_NameToID[name] = n;
        m_Identifiers[size_t(n)] = message;
        m_Identifiers[size_t(n)].messageID = n;
        ++n;
    }
    m_MessageCount = n;
    // m_Identifiers holds copies, so the numbers still have to be written to the registered
    // objects that senders use. Looking up by name gives all definitions of one message the same
    // number.
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if (message->HasOption(MessageIdentifier::kNotNumbered))
        {
            message->messageID = -1;
            continue;
        }
        auto it = m_NameToID.find(message->messageName);
        message->messageID = it != m_NameToID.end() ? it->second : -1;
    }
}

void MessageHandlerTable::ResolveCallbacks(const MessageForwarders& forwarders)
{
    // The forwarders are copied, so later changes to the caller's vector have no effect here. The
    // position in the vector is the class ID.
    m_Forwarders = forwarders;
    m_MessageCount = int(m_NameToID.size());
    m_ClassCount = int(m_Forwarders.size());
    size_t bitCount = size_t(m_MessageCount) * size_t(m_ClassCount);
    // Rounds up to whole 64-bit words: 3 classes and 50 messages need 150 bits, (150 + 63) / 64 =
    // 3 words. Assigning zeros also discards whatever SetMessageCallbackBit changed before.
    m_SupportBits.assign((bitCount + 63) / 64, 0);

    for (int c = 0; c < m_ClassCount; ++c)
    {
        const MessageForwarder& forwarder = m_Forwarders[size_t(c)];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = m_Identifiers[size_t(m)];
            bool supported;
            if (!forwarder.HasMessageCallback(message))
                supported = false;
            else if (size_t(m) >= forwarder.GetHandlerCount())
                supported = true;
            else
            {
                int declared = forwarder.GetParameterClassID(m);
                // Zero means that no class was declared, and it is accepted. This also covers an
                // empty slot whose message is taken by the generic handler.
                if (declared == 0 || declared == message.parameterClassID)
                    supported = true;
                else
                {
                    LogEngineMessage(
                        FormatString("The message: %s in the class with classID: %d uses a parameter type "
                                     "that is different from the message's parameter type: %d != %d.",
                                     message.messageName, c, declared, message.parameterClassID),
                        0, "", __LINE__, kLogError, 0);
                    // Only the bit stays clear; the handler remains in the forwarder. Senders that
                    // test the bit first therefore never call it with a payload of the wrong type.
                    supported = false;
                }
            }
            if (supported)
            {
                // Must be the same formula as in HasMessageCallback and SetMessageCallbackBit.
                // With 3 classes, class 2 and message 30 give bit 2 + 30 * 3 = 92, which is bit 28
                // of word 1.
                size_t bit = size_t(c) + size_t(m) * size_t(m_ClassCount);
                m_SupportBits[bit >> 6] |= uint64_t(1) << (bit & 63);
            }
        }
    }
}

bool MessageHandlerTable::WillHandleMessage(Object* receiver, int classID, int messageID) const
{
    // The unsigned casts reject negative values with the same comparison: -1 becomes 4294967295.
    // An unnumbered message is thus answered with false before anything is indexed. The matrix bit
    // is not consulted afterwards; the forwarder decides.
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return false;
    return m_Forwarders[size_t(classID)].WillHandleMessage(receiver, m_Identifiers[size_t(messageID)]);
}

int MessageHandlerTable::MessageNameToID(const char* name) const
{
    // A std::string key cannot be built from a null pointer, so null is looked up as empty text.
    auto it = m_NameToID.find(name != nullptr ? name : "");
    return it != m_NameToID.end() ? it->second : -1;
}

// The engine messages
// ---------------------------------------------------------------------------------------------

namespace EngineMessages
{
namespace
{
// kSendToScripts is what lets a class's generic handler receive a message. Messages below without
// it reach specific handlers only.
constexpr int kScripts = MessageIdentifier::kSendToScripts;
constexpr int kScriptsIfEnabled = MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled;
} // namespace

// Definition order is the order of the registered-message list.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", kScripts, ClassID::Collider);
MessageIdentifier kOnTriggerExit("OnTriggerExit", kScripts, ClassID::Collider);
MessageIdentifier kOnTriggerStay("OnTriggerStay", kScripts, ClassID::Collider);
// Not an object class but a parameter kind, held in the same field as the class IDs. A handler
// declaring another nonzero value is refused by ResolveCallbacks.
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kScripts, kMessageParamCollision);
MessageIdentifier kOnCollisionExit("OnCollisionExit", kScripts, kMessageParamCollision);
MessageIdentifier kOnCollisionStay("OnCollisionStay", kScripts, kMessageParamCollision);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", kScripts, kMessageParamCollision2D);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", kScripts, kMessageParamCollision2D);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", kScripts, kMessageParamCollision2D);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", kScripts, ClassID::Collider2D);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", kScripts, ClassID::Collider2D);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", kScripts, ClassID::Collider2D);
MessageIdentifier kOnJointBreak("OnJointBreak", kScripts, kMessageParamFloat);
// Has no script option, so a generic handler does not make a class count as handling it; a class
// needs its own handler.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, kMessageParamInt);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", kScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", kScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", kScripts);
MessageIdentifier kOnParticleCollision("OnParticleCollision", kScripts, ClassID::GameObject);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", 0);
// The text differs from the variable's name, and the text is what sorting and MessageNameToID use.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, ClassID::Mesh);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0);
MessageIdentifier kLayersChanged("OnLayersChanged", 0);
// Stays at -1: it gets no place in the matrix, and looking up its name also gives -1.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kNotNumbered);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, ClassID::Component);
MessageIdentifier kBecameVisible("OnBecameVisible", kScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", kScripts);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kScriptsIfEnabled);
MessageIdentifier kPreCull("OnPreCull", kScriptsIfEnabled);
MessageIdentifier kPostRender("OnPostRender", kScriptsIfEnabled);
MessageIdentifier kPreRender("OnPreRender", kScriptsIfEnabled);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kScripts,
                                         kMessageParamControllerColliderHit);
MessageIdentifier kAnimatorMove("OnAnimatorMove", kScriptsIfEnabled);
// A separate message from the one above: this one carries a parameter and needs a specific
// handler, while "OnAnimatorMove" can reach generic handlers.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kMessageParamAnimatorMove);
MessageIdentifier kAnimatorIK("OnAnimatorIK", kScriptsIfEnabled, kMessageParamInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0);
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0,
                                                   ClassID::Rigidbody2D);
// The payload is an int; the last argument records the type name on the script side. Every
// definition of this message has to give the same one, or GetSortedMessages logs a conflict.
MessageIdentifier kServerInitialized("OnServerInitialized", kScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", kScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", kScripts);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", kScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", kScripts, kMessageParamInt,
                                          "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", kScripts, kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kScripts,
                                                 kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kScripts, kMessageParamInt,
                                                "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", kScripts, kMessageParamInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kScripts, kMessageParamInt);
MessageIdentifier kApplicationPause("OnApplicationPause", kScripts, kMessageParamBool);
MessageIdentifier kApplicationFocus("OnApplicationFocus", kScripts, kMessageParamBool);
MessageIdentifier kApplicationQuit("OnApplicationQuit", kScripts);
MessageIdentifier kTerrainChanged("OnTerrainChanged", kScripts, kMessageParamInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", kScripts, kMessageParamInt);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", kScripts, kMessageParamInt);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0);
// kDontSendToDisabled is independent of the script option: this message carries it without being
// open to generic handlers.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kDontSendToDisabled,
                                     kMessageParamVelocityChange);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", kScripts);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kScripts);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", kScripts);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", kScripts);
} // namespace EngineMessages
