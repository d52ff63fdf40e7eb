/*
 * Copies the state of halo components into one record list and draws that list for the current
 * camera as a single triangle strip. A Halo gets its handle in AddToManager; setters and transform
 * messages then go through UpdateRecord, which overwrites the record behind that handle.
 * RenderRenderable turns the records into camera-space vertices and draws them with one shared
 * hidden material. Handle 0 stands for no record, so a component holding it makes no update or
 * delete calls.
 */
#include "Runtime/Camera/Effects/Halo.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Effects/HiddenEffectMaterial.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Position, colour and uv0: the 24-byte halo vertex.
constexpr uint32_t kHaloChannels = 0x0D;
// Vertices are written into the chunk through a cast to HaloVertex, so any other size would
// misplace every vertex after the first: 12 bytes of position, 4 of colour, 8 of uv.
static_assert(sizeof(HaloVertex) == 24, "the dynamic buffer's vertex of channels 0x0D");

HiddenEffectMaterial& HaloMaterial()
{
    static HiddenEffectMaterial s_Material("Hidden/Internal-Halo");
    return s_Material;
}

void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    // The handler is registered under Halo's class ID, which is what makes this unchecked downcast
    // valid.
    static_cast<Halo*>(receiver)->UpdateRecord();
}

} // namespace

// HaloManager ---------------------------------------------------------------------------------------------

HaloManager::HaloManager(MemoryLabel label, ObjectCreateMode mode) : LevelGameManager(label, mode) {}

HaloManager::~HaloManager()
{
    if (m_Registered)
        if (RenderManager* manager = GetRenderManager())
            manager->RemoveCameraRenderable(this);
}

void HaloManager::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // A repeated load must not add the manager again, or its halos would be drawn twice per
    // camera.
    if (m_Registered)
        return;
    if (RenderManager* manager = GetRenderManager())
    {
        manager->AddCameraRenderable(this, kHaloRenderQueue);
        m_Registered = true;
    }
}

template <class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

Kavra::Material* HaloManager::GetHaloMaterial()
{
    return HaloMaterial().Get();
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    const std::vector<HaloRecord>& records = m_Records.GetRecords();
    if (records.empty() || cullResults.replacementShader != nullptr || !IsGfxDevicePresent())
        return;
    Kavra::Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    RenderManager* manager = GetRenderManager();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || shader == nullptr)
        return;

    const int count = std::min(int(records.size()), kMaxHaloCount);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Room is reserved for every record, because culling happens only while the vertices are
    // built. Three records reserve 63 vertices; if one is culled, the release below reports 42.
    if (!vbo.GetChunk(kHaloChannels, uint32_t(count * kHaloVertexCount), 0, kPrimitiveTriangleStrip,
                      &vertices, &indices))
        return;
    const int drawn = BuildHaloVertices(records.data(), count, camera->GetWorldToCameraMatrix(),
                                        camera->GetCullingMask(), static_cast<HaloVertex*>(vertices));
    // Released before the early return, so the chunk is given back even when no halo was drawn.
    vbo.ReleaseChunk(uint32_t(drawn * kHaloVertexCount), 0);
    if (drawn == 0)
        return;

    // The vertices are in camera space: both matrices are identity for the draw.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    // Without channels there is no draw, but control still reaches the lines that restore the
    // device's matrices.
    if (const VertexChannelBindings* channels =
            material->SetPassWithShader(0, shader, shader->GetActiveSubShaderIndex()))
        vbo.DrawChunk(channels->GetSourceMask());
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

HaloManager* GetHaloManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    // The context hands out a plain Object pointer, so the class ID is checked before the
    // downcast.
    if (manager == nullptr || manager->GetClassID() != ClassID::HaloManager)
        return nullptr;
    return static_cast<HaloManager*>(manager);
}

// Halo ------------------------------------------------------------------------------------------------------

Halo::Halo(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

Halo::~Halo()
{
    // RemoveFromManager zeroes the handle, so this frees a record only if the component still owns
    // one.
    if (m_HaloHandle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_HaloHandle);
}

void Halo::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged,
                                       &OnTransformChangedHandler, kMessageParamInt);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateRecord();
    // The result is dropped on purpose: the call creates the shared material at load instead of
    // during the first draw. If it yields null, RenderRenderable asks again.
    HaloManager::GetHaloMaterial();
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kMetaManagerSettings);
    transfer.Transfer(m_Size, "m_Size", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)

void Halo::SetColor(ColorRGBA32 color)
{
    m_Color = color;
    UpdateRecord();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    UpdateRecord();
}

void Halo::UpdateRecord()
{
    // Setters may run while there is no record; the values then stay in the fields until
    // AddToManager copies them.
    if (m_HaloHandle == 0 || GetGameObjectPtr() == nullptr)
        return;
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    const GameObject& gameObject = GetGameObject();
    const Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    manager->UpdateHalo(m_HaloHandle, transform->GetPosition(), m_Color, m_Size, gameObject.GetLayerMask());
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // A full manager returns 0, which makes the UpdateRecord call below do nothing and leaves this
    // halo undrawn.
    m_HaloHandle = manager->AddHalo();
    UpdateRecord();
}

void Halo::RemoveFromManager()
{
    if (m_HaloHandle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_HaloHandle);
    // With the handle cleared, later setters and the destructor leave the manager alone.
    m_HaloHandle = 0;
}

// HaloLayer -------------------------------------------------------------------------------------------------

HaloLayer::HaloLayer(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

HaloLayer::~HaloLayer() = default;

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
