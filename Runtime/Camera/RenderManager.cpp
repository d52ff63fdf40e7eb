/*
 * Keeps the list of cameras and draws them in depth order, those with a target texture apart from
 * those on screen. Cameras are held by instance ID and looked up again around callbacks, because a
 * callback may destroy one. While a pass runs, cameras added or removed are only queued, and
 * ApplyPendingLists carries the changes out at its end. The graphics device, player loop and
 * script bridge reach the manager through service objects and function pointers that
 * CreateRenderManager installs and DestroyRenderManager takes out. SetupLightmaps stands apart
 * from the cameras: it sets the global keywords and shader values for one object's lightmap.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Null before CreateRenderManager and after DestroyRenderManager, so the service objects below
// test it on each call.
RenderManager* s_RenderManager = nullptr;

const RenderPipelineHooks kNoHooks = {};
// Never null: without installed hooks it points to the empty table, so callers need only test the
// single hook they want.
const RenderPipelineHooks* s_Hooks = &kNoHooks;

// The lightmap keywords, looked up once when the manager is made.
struct LightmapKeywords
{
    int lightmapOff = -1;
    int lightmapOn = -1;
    int dirLightmapOff = -1;
    int dirLightmapOn = -1;
};
LightmapKeywords s_LightmapKeywords;

void LookUpLightmapKeywords()
{
    s_LightmapKeywords.lightmapOff = GetShaderKeywordIndex("LIGHTMAP_OFF");
    s_LightmapKeywords.lightmapOn = GetShaderKeywordIndex("LIGHTMAP_ON");
    s_LightmapKeywords.dirLightmapOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
    s_LightmapKeywords.dirLightmapOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON");
}

// What the graphics device asks of the rendering layer: the window rectangle and the drawn clear.
class RenderManagerGfxServices : public IGfxRenderingServices
{
public:
    void SetWindowRect(float x, float y, float width, float height) override
    {
        if (s_RenderManager != nullptr)
            s_RenderManager->SetWindowRect(Rectf{x, y, width, height});
    }
    void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color) override { ClearWithShader(clearFlags, color); }
};
RenderManagerGfxServices s_GfxServices;

// What textures and shader passes read of the current camera and the window.
class RenderManagerCameraServices : public IGraphicsCameraServices
{
public:
    // Returns false and leaves out untouched when there is no current camera or it has been
    // destroyed.
    bool GetCurrentCamera(CurrentCameraInfo& out) override
    {
        const Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        out.pixelRect = camera->GetPixelRect(true);
        out.pixelRectRounded = RectToPixelRect(out.pixelRect);
        out.renderRect = camera->GetRenderRect();
        out.hdr = camera->IsUsingHDR();
        out.projection = camera->GetProjectionMatrix();
        return true;
    }
    Rectf GetWindowRect() override
    {
        return s_RenderManager != nullptr ? s_RenderManager->GetWindowRect() : Rectf{};
    }
    // The leading :: picks the free function; without it the call would find this method and
    // recurse without end.
    void FlipScreenRectY(GfxDevice& device, GfxRect& rect) override { ::FlipScreenRectY(device, rect); }
};
RenderManagerCameraServices s_CameraServices;

// The player loop's rendering steps.
class RenderManagerPlayerServices : public IRenderingServices
{
public:
    void RendererSceneBeginFrame() override
    {
        if (const auto step = GetRenderPipelineHooks().rendererSceneBeginFrame)
            step();
    }
    void RendererSceneEndFrame() override
    {
        if (const auto step = GetRenderPipelineHooks().rendererSceneEndFrame)
            step();
    }
    void UpdateAllRenderers() override
    {
        if (s_RenderManager != nullptr)
            s_RenderManager->UpdateAllRenderers();
    }
    void RenderOffscreenCameras() override
    {
        if (s_RenderManager != nullptr)
            s_RenderManager->RenderOffscreenCameras();
    }
    void RenderOnscreenCameras() override
    {
        if (s_RenderManager != nullptr)
            s_RenderManager->RenderCameras();
    }
    // The list grows to reach the index (as the script setters do); a negative index or a component that
    // is no renderer changes nothing.
    void SetMaterialAtIndex(Component& component, int index, int materialInstanceID) override
    {
        auto* renderer = dynamic_cast<Renderer*>(&component);
        if (renderer == nullptr || index < 0)
            return;
        // Index 3 on a renderer with two materials raises the count to 4 before slot 3 is set.
        if (index >= renderer->GetMaterialCount())
            renderer->SetMaterialCount(index + 1);
        renderer->SetMaterialAtIndex(materialInstanceID, index);
    }
};
RenderManagerPlayerServices s_PlayerServices;

// "OnRenderObject" to a script behaviour (only with a script instance and an active game object).
void CallScriptOnRenderObject(Behaviour& behaviour)
{
    if (ScriptBehaviour* script = ObjectDynamicCast<ScriptBehaviour>(&behaviour))
        script->CallOnRenderObject();
}
// Called through a pointer so that tests can put in their own function; passing null to the
// override brings this default back.
void (*s_CallOnRenderObject)(Behaviour&) = &CallScriptOnRenderObject;

void AddRenderObjectBehaviour(BehaviourListNode& node)
{
    if (s_RenderManager != nullptr)
        s_RenderManager->AddOnRenderObject(node);
}

// A script's image filter on the camera of its game object.
void AddCameraImageFilter(Object& camera, const ImageFilter& filter)
{
    if (Camera* target = ObjectDynamicCast<Camera>(&camera))
        target->AddImageFilter(filter);
}

void RemoveCameraImageFilter(Object& camera, Object* behaviour, ImageFilterRenderFunction render)
{
    if (Camera* target = ObjectDynamicCast<Camera>(&camera))
        target->RemoveImageFilter(behaviour, render);
}

// Removes every occurrence and does nothing if the ID is absent, so callers need not check first.
void EraseID(RenderManager::CameraList& list, int id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// The list is a ring through its head, so linking before the head appends at the end. The node
// must already be unlinked, and head.previous is changed last because the line before still needs
// the old tail.
void LinkBefore(BehaviourListNode& head, BehaviourListNode& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}
} // namespace

void OverrideOnRenderObjectCallForTests(void (*call)(Behaviour& behaviour))
{
    s_CallOnRenderObject = call != nullptr ? call : &CallScriptOnRenderObject;
}

void SetRenderPipelineHooks(const RenderPipelineHooks* hooks)
{
    // Only the pointer is kept, so the table must stay alive until other hooks or null are set.
    s_Hooks = hooks != nullptr ? hooks : &kNoHooks;
}

const RenderPipelineHooks& GetRenderPipelineHooks()
{
    return *s_Hooks;
}

RenderManager::RenderManager()
{
    // An empty list is a head linked to itself, which spares linking and walking any null tests.
    m_OnRenderObjectHead.previous = m_OnRenderObjectHead.next = &m_OnRenderObjectHead;
}

RenderManager::~RenderManager()
{
    // The nodes belong to others and may outlive the manager, so each is unlinked rather than left
    // pointing at a dead head.
    while (m_OnRenderObjectHead.next != &m_OnRenderObjectHead)
        m_OnRenderObjectHead.next->RemoveFromList();
    m_OnRenderObjectHead.previous = m_OnRenderObjectHead.next = nullptr;
}

Camera* RenderManager::GetCurrentCamera() const
{
    return DereferenceCameraOrNull(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Also serves to move a camera: its ID is taken out of all lists first, so a call after a change
// of depth or target texture files it again without a duplicate.
void RenderManager::AddCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The latest request wins: adding cancels a queued removal, and RemoveCameraID cancels a
        // queued addition. An ID is therefore in at most one of the two queues.
        EraseID(m_CamerasToRemove, id);
        EraseID(m_CamerasToAdd, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    EraseID(m_CamerasToAdd, id);
    EraseID(m_CamerasToRemove, id);
    EraseID(m_Cameras, id);
    EraseID(m_OffscreenCameras, id);

    CameraList& list = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    auto position = list.begin();
    for (; position != list.end(); ++position)
    {
        const Camera* other = DereferenceCameraOrNull(*position);
        // Stopping at the first greater depth keeps cameras of equal depth in the order they were
        // added. With depths 0, 1, 5 a new camera of depth 1 goes just before the 5. IDs of
        // destroyed cameras are stepped over.
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(position, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    RemoveCameraID(camera.GetInstanceID());
}

void RenderManager::RemoveCameraID(int id)
{
    EraseID(m_CamerasToAdd, id);
    EraseID(m_CamerasToRemove, id);
    // During a pass the camera lists stay as they are, because the pass is walking them by index.
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(id);
    }
    else
    {
        EraseID(m_Cameras, id);
        EraseID(m_OffscreenCameras, id);
    }
    // If the current camera goes, the first on-screen camera takes its place, or 0 for none.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

// Must run after m_InsideRenderOrCull is cleared, or the calls below would just queue the same IDs
// again. Each queue is copied and emptied first, because those calls edit the queues themselves. A
// camera destroyed since it was queued for adding is dropped.
void RenderManager::ApplyPendingLists()
{
    // A removal acts on the ID even when its camera is gone, so a destroyed camera leaves the lists.
    const CameraList removals = m_CamerasToRemove;
    m_CamerasToRemove.clear();
    for (int id : removals)
        RemoveCameraID(id);
    const CameraList additions = m_CamerasToAdd;
    m_CamerasToAdd.clear();
    for (int id : additions)
        if (Camera* camera = DereferenceCameraOrNull(id))
            AddCamera(*camera);
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    const GfxRect savedViewport = m_CurrentViewport;
    // The list does not change during the pass (changes are queued); walk it by index all the same.
    for (size_t i = 0; i < m_OffscreenCameras.size(); ++i)
    {
        const int id = m_OffscreenCameras[i];
        Camera* camera = DereferenceCameraOrNull(id);
        // Set before the enabled test, so a disabled camera becomes the current one too, though it
        // is neither culled nor drawn.
        m_CurrentCamera = camera != nullptr ? id : 0;
        CullResults results;
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        camera->Cull(results);
        // A culling callback may disable the camera, or destroy it.
        camera = DereferenceCameraOrNull(id);
        if (camera == nullptr)
        {
            m_CurrentCamera = 0;
            continue;
        }
        if (camera->GetEnabled())
            camera->Render(results, 2);
        // Rendering can run callbacks that destroy the camera, so its ID is checked once more
        // before it is left as current.
        if (DereferenceCameraOrNull(id) == nullptr)
            m_CurrentCamera = 0;
    }
    // Rendering into textures may change the viewport; the one from before the pass is put back.
    m_CurrentViewport = savedViewport;
    m_InsideRenderOrCull = false;
    ApplyPendingLists();
}

// Works like the offscreen pass, with stereo cameras and two pipeline hooks added. The occlusion
// hook runs before each camera and the removal hook after each one, even when the camera's ID no
// longer leads to a camera.
void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    const RenderPipelineHooks& hooks = GetRenderPipelineHooks();
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        const int id = m_Cameras[i];
        if (hooks.rebuildOcclusionIfNeeded != nullptr)
            hooks.rebuildOcclusionIfNeeded();
        Camera* camera = DereferenceCameraOrNull(id);
        if (camera == nullptr)
        {
            m_CurrentCamera = 0;
        }
        else
        {
            m_CurrentCamera = id;
            // A stereo camera gets no cull results from here; the single call does all its work.
            if (camera->GetEnabled() && camera->GetStereoEnabled())
            {
                camera->StandaloneRenderStereo(2);
            }
            else if (camera->GetEnabled())
            {
                CullResults results;
                camera->Cull(results);
                // Culling may have disabled or destroyed the camera, so the old pointer is not
                // used again before this lookup.
                camera = DereferenceCameraOrNull(id);
                if (camera != nullptr && camera->GetEnabled())
                    camera->Render(results, 2);
            }
            if (DereferenceCameraOrNull(id) == nullptr)
                m_CurrentCamera = 0;
        }
        if (hooks.applyPendingRemovals != nullptr)
            hooks.applyPendingRemovals();
    }
    m_InsideRenderOrCull = false;
    ApplyPendingLists();
}

// Returns the number of listed cameras in any case, and writes nothing if out is null or too
// small, so a caller can ask for the size first. On-screen cameras come before offscreen ones, and
// a destroyed camera that is still listed gives a null entry.
int RenderManager::GetAllCameras(Camera** out, int capacity) const
{
    const int count = GetAllCamerasCount();
    if (out == nullptr || capacity < count)
        return count;
    int index = 0;
    for (const CameraList* list : {&m_Cameras, &m_OffscreenCameras})
        for (int id : *list)
            out[index++] = DereferenceCameraOrNull(id);
    // Clears the rest of the array: three cameras with capacity 5 leave null in slots 3 and 4.
    for (; index < capacity; ++index)
        out[index] = nullptr;
    return count;
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so one that asks for the window rectangle gets the new
    // one. Only on-screen cameras are told.
    m_WindowRect = rect;
    // A copy: a camera told of the new size must not see the list move under it.
    const CameraList cameras = m_Cameras;
    for (int id : cameras)
        if (Camera* camera = DereferenceCameraOrNull(id))
            camera->WindowSizeHasChanged();
}

void RenderManager::AddCameraRenderable(CameraRenderable* renderable, int queue)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(CameraRenderable* renderable)
{
    // The map is keyed by queue, so finding a renderable means walking all of it. It is removed
    // from every queue it was added to, and erase returns the next iterator because the erased one
    // is no longer valid.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::AddOnRenderObject(BehaviourListNode& node)
{
    // A node that is already listed moves to the end instead of being linked twice.
    node.RemoveFromList();
    LinkBefore(m_OnRenderObjectHead, node);
}

int RenderManager::GetOnRenderObjectCount() const
{
    int count = 0;
    for (const BehaviourListNode* node = m_OnRenderObjectHead.next; node != &m_OnRenderObjectHead; node = node->next)
        ++count;
    return count;
}

// Calls each behaviour listed at the start once, while letting the calls change the list. Nodes
// wait on a local head and go back to the real list one at a time. A node added during a call
// lands on the real list and waits for the next round, and a waiting node that is removed is not
// called: with A and B listed, if A's call removes B, the loop ends after A.
void RenderManager::InvokeOnRenderObject()
{
    if (m_OnRenderObjectHead.next == &m_OnRenderObjectHead)
        return;
    // Move the whole list onto a local head.
    BehaviourListNode local;
    // Needs the empty test above: an empty list's head points to itself, and local would be linked
    // to the head instead of to a node.
    local.next = m_OnRenderObjectHead.next;
    local.previous = m_OnRenderObjectHead.previous;
    local.next->previous = &local;
    local.previous->next = &local;
    m_OnRenderObjectHead.previous = m_OnRenderObjectHead.next = &m_OnRenderObjectHead;

    while (local.next != &local)
    {
        BehaviourListNode& node = *local.next;
        // Relinked before its call, so the behaviour may remove or destroy its own node; after the
        // call the loop reads only local.next.
        node.RemoveFromList();
        LinkBefore(m_OnRenderObjectHead, node);
        if (node.behaviour != nullptr)
            s_CallOnRenderObject(*node.behaviour);
    }
    local.previous = local.next = nullptr;
}

void RenderManager::UpdateAllRenderers()
{
    const RenderPipelineHooks& hooks = GetRenderPipelineHooks();
    if (hooks.syncParticleJobs != nullptr)
        hooks.syncParticleJobs();
    if (hooks.refreshChangedRenderers != nullptr)
        hooks.refreshChangedRenderers();
}

RenderManager* GetRenderManager()
{
    return s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

void CreateRenderManager()
{
    // A second call keeps the existing manager but looks up the keywords and installs the services
    // again.
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
    LookUpLightmapKeywords();
    SetGfxRenderingServices(&s_GfxServices);
    SetGraphicsCameraServices(&s_CameraServices);
    SetRenderingServices(&s_PlayerServices);
    ScriptBehaviourServices& bridge = GetBridgeBehaviourServices();
    bridge.addRenderObjectBehaviour = &AddRenderObjectBehaviour;
    bridge.addImageFilter = &AddCameraImageFilter;
    bridge.removeImageFilter = &RemoveCameraImageFilter;
}

void DestroyRenderManager()
{
    // Each service and bridge pointer is cleared only if it is still the one installed here, so a
    // replacement set by someone else stays. All of this comes before the manager is deleted.
    if (GetGfxRenderingServices() == &s_GfxServices)
        SetGfxRenderingServices(nullptr);
    if (GetGraphicsCameraServices() == &s_CameraServices)
        SetGraphicsCameraServices(nullptr);
    if (GetRenderingServices() == &s_PlayerServices)
        SetRenderingServices(nullptr);
    ScriptBehaviourServices& bridge = GetBridgeBehaviourServices();
    if (bridge.addRenderObjectBehaviour == &AddRenderObjectBehaviour)
        bridge.addRenderObjectBehaviour = nullptr;
    if (bridge.addImageFilter == &AddCameraImageFilter)
        bridge.addImageFilter = nullptr;
    if (bridge.removeImageFilter == &RemoveCameraImageFilter)
        bridge.removeImageFilter = nullptr;
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

// Lightmaps ---------------------------------------------------------------------------------------------

LightmapSet GetSceneLightmaps()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapTextureIDs() : LightmapSet();
}

namespace
{
// The shader system owns the built-in texture bindings (none outside its start-up and shutdown).
void SetBuiltinTexture(const char* name, TextureID texture)
{
    // A name that is not a built-in texture, or one without a binding at the moment, is ignored.
    int index = -1;
    if (!FindBuiltinTexture(name, index))
        return;
    if (Surfex::TexEnv* binding = Surfex::GetBuiltinTexEnv(index))
        binding->SetTextureID(texture, 2, 1.0f, 1.0f);
}
} // namespace

// Returns whether the object has a usable lightmap. Of each ON and OFF keyword pair one is enabled
// and the other disabled on every path, so nothing carries over from the object before. An index
// of -1, as RenderVertexLit passes for objects without a lightmap, takes the path that turns both
// off.
bool SetupLightmaps(const LightmapSet& lightmaps, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    const LightmapKeywords& k = s_LightmapKeywords;
    const bool valid = lightmaps.entries != nullptr && lightmapIndex >= 0 && lightmapIndex < lightmaps.count &&
                       lightmaps.entries[lightmapIndex].lightmap != 0;
    if (!valid)
    {
        EnableShaderKeyword(keywords, k.lightmapOff);
        EnableShaderKeyword(keywords, k.dirLightmapOff);
        DisableShaderKeyword(keywords, k.lightmapOn);
        DisableShaderKeyword(keywords, k.dirLightmapOn);
        return false;
    }
    EnableShaderKeyword(keywords, k.lightmapOn);
    DisableShaderKeyword(keywords, k.lightmapOff);
    // Only mode 2 turns the directional keywords on; any other mode uses the plain lightmap
    // variant.
    if (lightmaps.mode == 2)
    {
        EnableShaderKeyword(keywords, k.dirLightmapOn);
        DisableShaderKeyword(keywords, k.dirLightmapOff);
    }
    else
    {
        EnableShaderKeyword(keywords, k.dirLightmapOff);
        DisableShaderKeyword(keywords, k.dirLightmapOn);
    }
    // The keywords are set even without a device; textures and shader values need one. The result
    // is still true, as the lightmap itself is valid.
    if (!IsGfxDevicePresent())
        return true;
    GfxDevice& device = GetGfxDevice();
    const LightmapEntry& entry = lightmaps.entries[lightmapIndex];
    const TextureID black = GetBuiltinTextures().black;
    SetBuiltinTexture("kavra_Lightmap", entry.lightmap);
    // Black takes the place of a missing texture, so the one bound for an earlier object does not
    // stay in use.
    SetBuiltinTexture("kavra_LightmapInd", entry.indirect != 0 ? entry.indirect : black);
    SetBuiltinTexture("kavra_LightmapThird", entry.third != 0 ? entry.third : black);
    int index = -1;
    if (FindBuiltinVector("kavra_LightmapST", index))
        device.GetBuiltinParamValues().GetVector(index) = scaleOffset;
    // Holds the same transform as the vector, with x and y as scale and z and w as offset. A
    // scaleOffset of (0.5, 0.5, 0.25, 0) takes the coordinate (1, 1) to (0.75, 0.5). Without
    // setMatrix the matrix keeps its earlier value.
    if (setMatrix && FindBuiltinMatrix("kavra_LightmapMatrix", index))
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix(0, 0) = scaleOffset.x;
        matrix(1, 1) = scaleOffset.y;
        matrix(0, 3) = scaleOffset.z;
        matrix(1, 3) = scaleOffset.w;
        device.GetBuiltinParamValues().GetMatrix(index) = matrix;
    }
    return true;
}
