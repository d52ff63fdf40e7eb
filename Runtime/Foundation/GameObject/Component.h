#pragma once

// Component: the base of everything that lives on a game object. Holds the link back to its game
// object (m_GameObject, the first stored field of every component) and the four operations the game
// object calls on its components.

#include "Runtime/Foundation/BaseClasses/EditorExtension.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

// The operation handed to Component::Deactivate.
enum DeactivateOperation : int
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3,
};

// Meta flags of every game-object link in the stored form: hidden, hierarchy reference, no undo.
constexpr TransferMetaFlags kGameObjectLinkMetaFlags = kMetaHidden | kMetaHierarchyReference | kMetaNoUndo;

// Awake-mode bits under which a component's links come from a stored form: bit 0 (read from a file, on
// the main or the loading thread) and bit 2 (read from bytes, cloned or made from code). Links read from
// outside input are made consistent at that point.
constexpr int kAwakeLinksFromStoredForm = 1 | 4;

class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)

    Component(MemoryLabel label, ObjectCreateMode mode);
    ~Component() override;

    // Resolves m_GameObject; under kAwakeLinksFromStoredForm also runs the link check below.
    void OnAfterLoad(int awakeMode) override;
    // Puts the component back into its game object's list when that list lacks it. A second transform is
    // not added: it loses its game-object link instead (with a message).
    void CheckConsistency() override;
    // The game object's name, or the class name without a game object.
    const char* GetName() const override;
    // Renames the game object; nothing without one.
    void SetName(const char* name) override;

    // OR of the message bits this component wants its game object to know about (0 here).
    virtual int GetSupportedMessagesMask() { return 0; }
    // The game object's combined mask changed.
    virtual void OnSupportedMessagesChanged(int /*mask*/) {}
    // The game object is about to destroy this component.
    virtual void OnWillDestroyComponent() {}
    // The game object left the active hierarchy (or the component is about to go).
    virtual void Deactivate(int /*operation*/) {}

    // Resolves the link; null when the component belongs to no game object.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    int GetGameObjectInstanceID() const;
    // Sets the link only; the game object's list is the caller's business.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = LazyPtr<GameObject>(gameObject); }
    const LazyPtr<GameObject>& GetGameObjectLink() const { return m_GameObject; }

    // Whether the game object exists and is active in the hierarchy.
    bool IsActive() const;

    // Sends to every component of the game object; nothing without a game object.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);
    void SendMessageToGameObject(const MessageIdentifier& message);

    // Stored form: "m_GameObject" (8 bytes), left out under kTransferInMemoryCopy.
    DECLARE_OBJECT_SERIALIZE()

protected:
    LazyPtr<GameObject> m_GameObject;
};
