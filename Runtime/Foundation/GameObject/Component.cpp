/*
 * Gives a component its view of the game object it sits on, through the single link m_GameObject.
 * Name, activity and message calls resolve that link first and have an answer of their own, or do
 * nothing, when it yields null. After loading from a stored form, the link is compared with the
 * game object's own component list, and either the list gains the component or the component loses
 * its link.
 */
#include "Runtime/Foundation/GameObject/Component.h"

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

Component::Component(MemoryLabel label, ObjectCreateMode mode) : EditorExtension(label, mode) {}

Component::~Component() = default;

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Get();
}

void Component::OnAfterLoad(int awakeMode)
{
    // The link is resolved under every awake mode; the mode only decides whether the check
    // follows. AttachComponent passes 8 or 0, and 8 & 5 is 0, so attaching from inside the check
    // does not start it again. The qualified call runs this class's check, not an override.
    if (m_GameObject.Get() != nullptr && (awakeMode & kAwakeLinksFromStoredForm) != 0)
        Component::CheckConsistency();
}

void Component::CheckConsistency()
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject == nullptr)
        return;
    if (gameObject->GetComponentIndex(this) >= 0)
        return;
    // A game object keeps one transform, and destroying it only follows the hierarchy of that one.
    Transform* present = IsDerivedFrom(ClassID::Transform) ? gameObject->GetTransformPtr() : nullptr;
    if (present != nullptr && present != this)
    {
        LogEngineMessage(FormatString("CheckConsistency: GameObject already has a Transform; %s loses its "
                                      "GameObject reference.",
                                      GetClassName().c_str()),
                         0, "", __LINE__, kLogError, gameObject->GetInstanceID());
        m_GameObject = LazyPtr<GameObject>();
        return;
    }
    LogEngineMessage(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.",
                                  GetClassName().c_str()),
                     0, "", 1345, kLogError, gameObject->GetInstanceID());
    // Attaching also gives the component the game object's hide flags, awakens it and refreshes
    // the message mask, which a bare list entry would not do.
    gameObject->AttachComponent(*this);
}

const char* Component::GetName() const
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject != nullptr)
        return gameObject->GetName();
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject != nullptr)
        gameObject->SetName(name);
}

bool Component::IsActive() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject != nullptr)
        gameObject->SendMessageToComponents(message, data);
}

void Component::SendMessageToGameObject(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToGameObject(message, data);
}

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // An in-memory copy carries no link, so a component filled from one keeps the game object it
    // already has.
    if (!transfer.IsInMemoryCopy())
        transfer.Transfer(m_GameObject, "m_GameObject", kGameObjectLinkMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)

int Component::GetGameObjectInstanceID() const
{
    return m_GameObject.GetInstanceID();
}
