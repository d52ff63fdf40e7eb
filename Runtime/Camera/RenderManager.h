#pragma once

// The render manager: the one object that knows every camera that may draw this frame and in which
// order. Cameras without a target texture draw on screen, the others into their texture; each list is
// sorted by depth (equal depths in the order of (re)adding) and holds instance IDs, never pointers: a
// camera is looked up each time it is used and an ID that no longer resolves is skipped. The player loop
// runs the off-screen pass, then the on-screen pass; additions and removals requested while a pass runs
// (a script callback enabling or disabling a camera) are queued and applied, removals first, when it
// ends. Besides the lists the manager keeps the window rectangle, the camera rendering now, the pixel
// viewport of the current camera render, the custom renderables drawn by the render loops at their queue
// position, and the script behaviours that receive "OnRenderObject".
//
// Created by the class initialisation of GraphicsSettings at engine start and destroyed by its clean-up.
// Main thread only.

#include <cstdint>
#include <map>

#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
struct CullResults;

// Something the render loops draw at a render-queue position among their own objects (halos, projectors).
class CameraRenderable
{
public:
    virtual ~CameraRenderable() = default;
    virtual void RenderRenderable(const CullResults& cullResults) = 0;
};

class RenderManager
{
public:
    // Instance IDs, under the DynamicArray label.
    using CameraList = DynamicArray<int>;
    using Renderables = std::multimap<int, CameraRenderable*>;

    RenderManager();
    // Unlinks every OnRenderObject node.
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // The camera rendering now, or the last one that rendered; null when its ID is 0 or stale.
    Camera* GetCurrentCamera() const;
    int GetCurrentCameraID() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera);

    // Registration. Inside a pass both are queued; outside they act at once. An ID is at most once in
    // the two camera lists together and at most once in each queue.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The two per-frame passes (render flags 2 for every camera).
    void RenderOffscreenCameras();
    void RenderCameras();
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    const CameraList& GetCamerasToAdd() const { return m_CamerasToAdd; }
    const CameraList& GetCamerasToRemove() const { return m_CamerasToRemove; }

    // Off-screen and on-screen cameras together (stale IDs included, as the lists hold them).
    int GetAllCamerasCount() const { return int(m_Cameras.size() + m_OffscreenCameras.size()); }
    // The on-screen cameras, then the off-screen ones, in list order, then null up to capacity; the
    // count of cameras. With capacity below that count nothing is written (the caller reports it).
    int GetAllCameras(Camera** out, int capacity) const;

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Stores the rectangle and tells every on-screen camera that the window size changed.
    void SetWindowRect(const Rectf& rect);

    // The pixel viewport of the camera render being set up.
    const GfxRect& GetCurrentViewport() const { return m_CurrentViewport; }
    GfxRect& GetCurrentViewportForWriting() { return m_CurrentViewport; }

    // Equal queues keep insertion order. Removal erases every entry of the renderable, whatever its key.
    void AddCameraRenderable(CameraRenderable* renderable, int queue);
    void RemoveCameraRenderable(CameraRenderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Links the behaviour's node at the end of the OnRenderObject list (moving it when it is listed).
    void AddOnRenderObject(BehaviourListNode& node);
    // "OnRenderObject" to every listed behaviour; callbacks may add and remove behaviours: one removed
    // in its own callback leaves normally, one added is not called in this pass.
    void InvokeOnRenderObject();
    int GetOnRenderObjectCount() const;

    // The per-frame update: the particle systems' pending jobs, then the renderers whose transform or
    // bounds changed refresh their place in the renderer scene.
    void UpdateAllRenderers();

private:
    void RemoveCameraID(int instanceID);
    void ApplyPendingLists();

    int m_CurrentCamera = 0;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    Rectf m_WindowRect{0.0f, 0.0f, 128.0f, 128.0f};
    GfxRect m_CurrentViewport{0, 0, 128, 128};
    Renderables m_Renderables;
    // Sentinel head of the circular OnRenderObject list.
    BehaviourListNode m_OnRenderObjectHead;
};

// Tests stand in for the script call InvokeOnRenderObject makes per behaviour (null: the script call).
void OverrideOnRenderObjectCallForTests(void (*call)(Behaviour& behaviour));

// Null before creation and after destruction; callers test it before use. The two are the same.
RenderManager* GetRenderManager();
RenderManager* GetRenderManagerPtr();
// Also install the manager's device and player services and its script-behaviour entry, and remove them.
void CreateRenderManager();
void DestroyRenderManager();

// Lightmaps of the current scene as the render loops bind them: per entry the lightmap, its second
// (directional) and third texture (0: missing), and the lightmaps mode (2: directional).
struct LightmapEntry
{
    TextureID lightmap = 0;
    TextureID indirect = 0;
    TextureID third = 0;
};
struct LightmapSet
{
    const LightmapEntry* entries = nullptr;
    int count = 0;
    int mode = 0;
};
// The scene's lightmaps: the lightmap settings' texture-ID table (none without lightmap settings).
LightmapSet GetSceneLightmaps();

// Binds one renderer's lightmaps and chooses the lightmap keywords: with a valid index whose entry has
// a lightmap, "LIGHTMAP_ON" and "DIRLIGHTMAP_ON" (directional mode) or "DIRLIGHTMAP_OFF", the three
// textures (the built-in black texture for a missing second or third), "kavra_LightmapST" = scaleOffset
// and, with setMatrix, "kavra_LightmapMatrix"; true. Otherwise both "OFF" keywords; false.
bool SetupLightmaps(const LightmapSet& lightmaps, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix);
