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
