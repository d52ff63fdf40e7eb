/*
 * Holds a reference to a mesh and forwards it to the components on the same game object that draw
 * or emit from it. Loading, being added to an object and assigning a mesh all end in PushMesh,
 * which updates the mesh renderer and, through an optional hook, the mesh particle emitter. Class
 * initialisation installs the message handler and a reader callback that lets other code fetch the
 * mesh ID.
 */
#include "Runtime/Camera/Renderers/MeshFilter.h"

#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshFilterMesh.h"

namespace
{
MeshParticleEmitterMeshHook s_MeshParticleEmitterMeshHook = nullptr;

void OnDidAddComponentHandler(Object* receiver, int, MessageData&)
{
    // The cast relies on the handler being registered for this class's ID only.
    static_cast<MeshFilter*>(receiver)->PushMesh(true);
}

// The mesh collider's Reset reads the filter's mesh through this.
bool ReadMeshFilterMesh(GameObject& gameObject, int& meshInstanceID)
{
    auto* filter = static_cast<MeshFilter*>(gameObject.FindComponentDerivedFrom(ClassID::MeshFilter));
    meshInstanceID = filter != nullptr ? filter->GetSharedMeshRef() : 0;
    // The result separates a filter without a mesh (true, ID 0) from no filter at all (false, ID
    // 0).
    return filter != nullptr;
}
} // namespace

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidAddComponent, &OnDidAddComponentHandler,
                                       ClassID::Component);
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    SetMeshFilterMeshReader(&ReadMeshFilterMesh);
}

void MeshFilter::CleanupClass()
{
    // A reader installed by someone else in the meantime is left in place.
    if (GetMeshFilterMeshReader() == &ReadMeshFilterMesh)
        SetMeshFilterMeshReader(nullptr);
}

void MeshFilter::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Loading fills m_Mesh directly, without SetSharedMesh, so the renderer has to be told here.
    PushMesh(true);
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return PPtr<Mesh>::Dereference(m_Mesh.GetInstanceID());
}

void MeshFilter::SetSharedMesh(int meshInstanceID)
{
    m_Mesh = PPtr<Mesh>::FromInstanceID(meshInstanceID);
    // With false, assigning the same mesh again still reaches the renderer.
    PushMesh(false);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::InstantiateForOwner(GetSharedMesh(), this);
    const int id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    // Stores and pushes only when the instance differs from the mesh already referenced; a null
    // result counts as ID 0.
    if (id != m_Mesh.GetInstanceID())
        SetSharedMesh(id);
    return mesh;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void MeshFilter::PushMesh(bool onlyWhenDifferent)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object there is nobody to notify; the handler for added components pushes
    // later.
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
    if (renderer != nullptr && (!onlyWhenDifferent || renderer->GetSharedMeshID() != m_Mesh.GetInstanceID()))
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
    // The emitter is notified on every push, even when the renderer was skipped because its mesh
    // already matched.
    if (s_MeshParticleEmitterMeshHook != nullptr)
        if (Component* emitter = gameObject->FindComponentExactClass(ClassID::MeshParticleEmitter))
            s_MeshParticleEmitterMeshHook(*emitter, m_Mesh.GetInstanceID());
}

void SetMeshParticleEmitterMeshHook(MeshParticleEmitterMeshHook hook)
{
    s_MeshParticleEmitterMeshHook = hook;
}

MeshParticleEmitterMeshHook GetMeshParticleEmitterMeshHook()
{
    return s_MeshParticleEmitterMeshHook;
}
