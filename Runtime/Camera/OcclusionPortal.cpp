/*
 * Keeps one gate of the renderer scene in step with the portal's open flag: loading and SetOpen
 * push the effective state, and deactivation pushes open. While the gate index is -1 or there is
 * no renderer scene, nothing is pushed and just the stored flag counts.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

OcclusionPortal::OcclusionPortal(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
}

OcclusionPortal::~OcclusionPortal() = default;

bool OcclusionPortal::IsOpen() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    // A closed door whose object is switched off must not go on hiding what lies behind it.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return true;
    return m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpen());
}

void OcclusionPortal::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The gate opens but m_Open keeps its value, so a later OnAfterLoad can push the stored state
    // again.
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, true);
}

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
