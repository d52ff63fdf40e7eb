/*
 * Feeds the manager one listener pose per pass and keeps the object's filter units attached to the
 * effects group. Update and FixedUpdate both run, but the cached mode lets just one reach
 * DoUpdate, which derives velocity from the position stored by the previous pass. Enabling seeds
 * that position, joins the manager's list and attaches the filters; adding a component attaches
 * them again.
 */
#include "Runtime/Audio/AudioListener.h"

#include <vector>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
void ListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

AudioListener::~AudioListener()
{
    // The manager's list links straight into this object, so the node has to leave before the
    // memory goes.
    m_ListenerNode.Unlink();
}

void AudioListener::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidAddComponent, &ListenerDidAddComponent,
                                       ClassID::Component);
}

int AudioListener::GetVelocityUpdateMode()
{
    // Zero means not resolved yet. The answer is cached, so a Rigidbody added later doesn't change
    // it; without a game object the mode stays 0 and neither pass updates.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    return m_VelocityUpdateMode;
}

void AudioListener::Update()
{
    if (GetVelocityUpdateMode() == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (GetVelocityUpdateMode() == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    // A move of 0.5 units with an inverse delta of 50 gives 25 units per second.
    if (TimeManager* time = GetTimeManagerPtr())
        velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    manager->UpdateListenerAttributes(position, velocity, forward, up);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    // The group is null until the audio system is up and again after it closes; ReloadAudioSystem
    // calls back here once it is rebuilt.
    if (manager == nullptr || gameObject == nullptr || manager->GetFXIgnoreVolGroup() == nullptr)
        return;
    std::vector<AudioKit::DSP*> filters;
    CollectAudioFilterDSPs(*gameObject, filters, true);
    for (AudioKit::DSP* dsp : filters)
    {
        // Detaching first lets this run repeatedly on units already attached. A failed removal is
        // logged and the add is still tried.
        const int removed = dsp->remove();
        if (removed != AudioKit::kOk)
            ErrorStringObject(KitErrorText(removed), GetInstanceID());
        const int added = manager->GetFXIgnoreVolGroup()->addDSP(dsp);
        if (added != AudioKit::kOk)
            ErrorStringObject(KitErrorText(added), GetInstanceID());
    }
}

void AudioListener::ReleaseFilterDSPs()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Script filters are not AudioFilter components; CloseAudioSystem cleans those up itself.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (auto* filter = ObjectDynamicCast<AudioFilter>(gameObject->GetComponentPtrAtIndex(i)))
            filter->ReleaseDSP();
}

void AudioListener::AddToManager()
{
    // Without this seed, enabling at x = 100 with a stored 0 would show up as a huge velocity in
    // the first DoUpdate.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(m_ListenerNode);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(m_ListenerNode);
}
