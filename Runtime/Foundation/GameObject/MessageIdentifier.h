#pragma once

// Engine messages: named notifications between the components of one game object ("OnTriggerEnter",
// "OnLayersChanged" ...). Each message is one static MessageIdentifier; at start-up the messages are
// numbered by name, each component class registers native handlers in its MessageForwarder, and the
// MessageHandlerTable answers with one bit test whether a class handles a message. Built on the main
// thread during start-up and read-only afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"

// The value handed to every handler. type is a parameter kind (MessageParameterKind) or the class ID of
// the object carried; 0 for none.
struct MessageData
{
    int type = 0;
    uint64_t value = 0;
    // A ready-made script object ("OnControllerColliderHit").
    ScriptingObject* scriptingObject = nullptr;

    void SetInt(int v, int kind);
    void SetBool(bool v);
    void SetFloat(float v);
    void SetObject(Object* object, int classID);
    void SetPointer(void* pointer, int kind);

    int GetInt() const { return int(int32_t(uint32_t(value))); }
    bool GetBool() const { return value != 0; }
    float GetFloat() const;
    Object* GetObject() const { return reinterpret_cast<Object*>(uintptr_t(value)); }
    void* GetPointer() const { return reinterpret_cast<void*>(uintptr_t(value)); }
};

// Parameter kinds beside engine class IDs.
enum MessageParameterKind : int
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamControllerColliderHit = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVelocityChange = 100005,
    kMessageParamAnimatorMove = 100006,
    kMessageParamCollision2D = 100007,
};

class MessageIdentifier
{
public:
    enum Options : int
    {
        kNoOptions = 0,
        // A class's generic handler may take it (script behaviours receive it).
        kSendToScripts = 1,
        // Not numbered: the ID stays -1 and it cannot be sent through the table.
        kNotNumbered = 2,
        // Not delivered to a disabled script behaviour.
        kDontSendToDisabled = 4,
    };

    // Appends the record to the registered-message list with ID -1. Engine messages are constructed
    // during static initialisation; a record must outlive the list or be unregistered first.
    MessageIdentifier(const char* name, int options, int parameterClassID = 0,
                      const char* parameterTypeName = nullptr);
    // Copies are plain records, never listed.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;
    MessageIdentifier() = default;

    const char* messageName = nullptr;
    // Script-side type of an integer value ("NetworkPlayer" ...), or null.
    const char* scriptParameterName = nullptr;
    int messageID = -1;
    int parameterClassID = 0;
    int options = 0;

    bool HasOption(int option) const { return (options & option) != 0; }

    // Every registered record in definition order.
    static std::vector<MessageIdentifier*> GetRegisteredMessages();
    // Name -> copy of the first definition of each name whose kNotNumbered option equals notNumbered.
    // Later definitions that differ in parameter or options are reported as errors.
    typedef std::map<std::string, MessageIdentifier> SortedMessages;
    static SortedMessages GetSortedMessages(bool notNumbered);
    // Removes one record from the list (a record that is about to die). Unknown records are ignored.
    static void Unregister(MessageIdentifier& message);
    // Frees the list (engine shutdown); the records stay as they are.
    static void CleanupRegisteredMessages();
};

// Handler of one message: (receiver, message ID, data).
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// Whether a generic handler will take the message for this receiver.
typedef bool (*MessageCanHandleFunction)(Object* receiver, int messageID, MessageData& data);

// The handlers of one class, indexed by message ID.
class MessageForwarder
{
public:
    MessageForwarder() = default;

    // Grows both arrays to messageID + 1 when needed, then stores handler and declared parameter class.
    void RegisterMessageCallback(int messageID, MessageHandlerFunction handler, int parameterClassID);
    void RegisterAllMessagesCallback(MessageHandlerFunction handler, MessageCanHandleFunction canHandle);
    // Copies the base's handlers for every message this forwarder has none for, and its generic handler
    // when this one has none. The can-handle test is not copied.
    void AddBaseMessages(const MessageForwarder& base);

    // The specific handler, else the generic one. The caller has tested the class's bit.
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    bool HasMessageCallback(const MessageIdentifier& message) const;
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& message) const;

    // 0 when not stated.
    int GetParameterClassID(int messageID) const;
    size_t GetHandlerCount() const { return m_Handlers.size(); }
    MessageHandlerFunction GetHandler(int messageID) const;
    MessageHandlerFunction GetGenericHandler() const { return m_GenericHandler; }

private:
    std::vector<MessageHandlerFunction> m_Handlers;
    std::vector<int> m_ParameterClassIDs;
    MessageHandlerFunction m_GenericHandler = nullptr;
    MessageCanHandleFunction m_CanHandle = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandlerTable
{
public:
    // Numbers the messages: sorted by name (byte order, upper case first), 0, 1, ...; every listed
    // record receives its number, records with kNotNumbered keep -1.
    void Initialize();
    // Installs the per-class forwarders and builds the class x message bit matrix. A handler whose
    // declared parameter class differs from the message's is refused with an error.
    void ResolveCallbacks(const MessageForwarders& forwarders);

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
        return (m_SupportBits[bit >> 6] >> (bit & 63)) & 1u;
    }
    bool HasMessageCallback(int classID, const MessageIdentifier& message) const
    {
        return HasMessageCallback(classID, message.messageID);
    }
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[size_t(classID)].HandleMessage(receiver, messageID, data);
    }
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;

    // Of a numbered message; messageID must be 0 .. GetMessageCount() - 1.
    const char* GetMessageName(int messageID) const { return m_Identifiers[size_t(messageID)].messageName; }
    int GetMessageParameterClassID(int messageID) const
    {
        return m_Identifiers[size_t(messageID)].parameterClassID;
    }
    MessageIdentifier GetMessageIdentifier(int messageID) const { return m_Identifiers[size_t(messageID)]; }
    // -1 for a name that is not numbered.
    int MessageNameToID(const char* name) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    std::vector<uint64_t> m_SupportBits;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Identifiers;
    std::map<std::string, int> m_NameToID;
};

// Handler adapters for member functions: RegisterMessageHandler(class, message, &MessageHandler<T,
// &T::OnFoo>, ...) for a method taking nothing, or MessageHandlerWithData for one taking MessageData&.
template <class T, void (T::*Method)()> void MessageHandler(Object* receiver, int, MessageData&)
{
    (static_cast<T*>(receiver)->*Method)();
}
template <class T, void (T::*Method)(MessageData&)>
void MessageHandlerWithData(Object* receiver, int, MessageData& data)
{
    (static_cast<T*>(receiver)->*Method)(data);
}

// The engine messages, in definition order.
namespace EngineMessages
{
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kDidModifyMeshValidity;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDestroyedComponentNotification;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kRecreateRigidBodyDependencies2D;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kFailedToConnect;
extern MessageIdentifier kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kApplicationPause;
extern MessageIdentifier kApplicationFocus;
extern MessageIdentifier kApplicationQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidVelocityChange;
extern MessageIdentifier kDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;

constexpr int kEngineMessageCount = 61;
} // namespace EngineMessages
