/*
 * Clamps a group's alpha, tells the transforms below it when a group is loaded, added, removed or
 * re-parented, and combines group alphas for one element. No combined alpha is stored: a receiver
 * such as CanvasRenderer marks its alpha stale on the message and calls GetGroupAlpha later, which
 * walks from the element towards the root.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace UI
{
CanvasGroup::CanvasGroup(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformParentChanged,
                                       &MessageHandler<CanvasGroup, &CanvasGroup::NotifyChanged>, 0);
}

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kMetaManagerSettings);
    transfer.Transfer(m_Interactable, "m_Interactable", kMetaManagerSettings);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kMetaManagerSettings);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kMetaManagerSettings);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

void CanvasGroup::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The message is held back when bits 1 and 4 are both set; mode 1 or mode 4 alone still sends
    // it.
    if ((mode & 5) != 5)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails both comparisons of the clamp below and would pass through it unchanged, so it is
    // replaced first.
    if (std::isnan(m_Alpha))
        m_Alpha = 1.0f;
    m_Alpha = m_Alpha < 0.0f ? 0.0f : (m_Alpha > 1.0f ? 1.0f : m_Alpha);
}

void CanvasGroup::Reset()
{
    Super::Reset();
    m_Alpha = 1.0f;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::AddToManager()
{
    NotifyChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() ||
        gameObject->GetTransformPtr() == nullptr)
        return;
    MessageData data;
    gameObject->GetTransformPtr()->SendMessageToHierarchy(EngineMessages::kOnCanvasGroupChanged, data);
}

float CanvasGroup::GetGroupAlpha(Transform* transform, Transform* stop, float outerAlpha)
{
    float alpha = 1.0f;
    for (Transform* t = transform; t != nullptr && t != stop; t = t->GetParent())
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        auto* group = static_cast<CanvasGroup*>(gameObject->FindComponentExactClass(ClassID::CanvasGroup));
        // A disabled group neither dims nor ends the walk, even with m_IgnoreParentGroups set.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // Groups of 0.5 and 0.8 under an outerAlpha of 0.5 give 0.2; if the 0.8 group ignores its
        // parents, the result is 0.4.
        alpha *= group->m_Alpha;
        if (group->m_IgnoreParentGroups)
            return alpha;
    }
    return alpha * outerAlpha;
}
} // namespace UI
