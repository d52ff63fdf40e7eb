/*
 * Connects the player loop and the on-demand camera render to the list of canvases, and tracks
 * which renderers have changes waiting. The loop calls plain hook functions, which reach the one
 * manager through s_Manager; each pass then walks a copy of the list and handles the canvases
 * whose effective render mode suits it. Renderers enter the changed map through
 * MarkRendererChanged and leave it when ApplyChanges hands them their turn. The list and the map
 * hold raw pointers and own nothing, so a canvas has to be removed before it is destroyed.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
CanvasManager* s_Manager = nullptr;

// The depth-test function of the canvas shaders: 8 always (overlay), 4 less or equal (world and camera).
void SetGUIZTestMode(float mode)
{
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetFloat(ShaderPropertyName::Init("kavra_GUIZTestMode"), mode);
}

void ScreenRectHook()
{
    // The loop's slots take functions without an argument, so each hook finds the manager through
    // the static pointer and does nothing while there is none.
    if (s_Manager != nullptr)
        s_Manager->UpdateScreenRects();
}
void CameraPlacementHook()
{
    if (s_Manager != nullptr)
        s_Manager->PlaceCameraCanvases();
}
void WillRenderHook()
{
    if (s_Manager != nullptr)
        s_Manager->SendWillRenderCanvases();
}
void WorldPassHook()
{
    if (s_Manager != nullptr)
        s_Manager->QueueWorldCanvases();
}
void CameraPassHook()
{
    if (s_Manager != nullptr)
        s_Manager->QueueCameraCanvases();
}
void OverlayPassHook()
{
    if (s_Manager != nullptr)
        s_Manager->DrawOverlayCanvases();
}

// A copy of the list: passes may change it (canvases enabled or disabled by what they call).
DynamicArray<Canvas*> Snapshot(const DynamicArray<Canvas*>& canvases)
{
    DynamicArray<Canvas*> copy(kMemTempAlloc);
    copy.assign(canvases.begin(), canvases.end());
    return copy;
}
} // namespace

CanvasManager* GetCanvasManager()
{
    return s_Manager;
}

void CreateCanvasManager()
{
    // A second call keeps the existing manager together with its canvas list and pending changes.
    if (s_Manager == nullptr)
        s_Manager = new CanvasManager();
}

void DestroyCanvasManager()
{
    delete s_Manager;
    // Cleared so that hooks still installed and later callers of GetCanvasManager see null instead
    // of a deleted object.
    s_Manager = nullptr;
}

void BeforeCameraRender(Camera& camera)
{
    if (s_Manager == nullptr)
        return;
    // The order matters: scripts run when the camera canvases already have their place, and what
    // the scripts change is still in time for the queueing.
    s_Manager->PlaceCameraCanvases();
    s_Manager->SendWillRenderCanvases();
    s_Manager->QueueCanvasesForCamera(camera);
}

void InstallCanvasHooks(bool install)
{
    // Uninstalling writes null into the same places, so the two directions have to cover the same
    // set of hooks.
    SetCameraBeforeRenderHook(install ? &BeforeCameraRender : nullptr);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.slots[kCanvasStartOfFrame] = install ? &ScreenRectHook : nullptr;
    loop.slots[kUpdateScreenSpaceCameraCanvases] = install ? &CameraPlacementHook : nullptr;
    loop.slots[kSendWillRenderCanvases] = install ? &WillRenderHook : nullptr;
    loop.slots[kPrepareWorldSpaceCanvases] = install ? &WorldPassHook : nullptr;
    loop.slots[kPrepareScreenSpaceCanvases] = install ? &CameraPassHook : nullptr;
    loop.slots[kDrawScreenOverlayCanvases] = install ? &OverlayPassHook : nullptr;
}

CanvasManager::CanvasManager() : m_Canvases(kMemDynamicArray) {}

CanvasManager::~CanvasManager() = default;

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (canvas.GetEffectiveRenderMode() == kRenderModeOverlay)
    {
        // An overlay goes in front of the first canvas with a greater sorting order, hence behind
        // those with an equal one: adding order 2 to 0, 2, 5 puts it at index 2. Canvases of other
        // modes are simply appended.
        for (size_t i = 0; i < m_Canvases.size(); ++i)
            if (m_Canvases[i]->m_SortingOrder > canvas.m_SortingOrder)
            {
                m_Canvases.insert(m_Canvases.begin() + i, &canvas);
                return;
            }
    }
    m_Canvases.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // The pending set goes too, even if the canvas was not in the list; its key is the canvas's
    // address and must not outlive it.
    m_Changed.erase(&canvas);
}

int CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    return int(found - m_Canvases.begin());
}

void CanvasManager::SortCanvases()
{
    // Each canvas's mode is found once (it walks up to the root canvas). Canvases of one mode keep the
    // mode's order (camera canvases farthest first, overlays by sorting order); between modes the mode
    // decides, which keeps the ordering consistent (the passes take one mode each).
    std::vector<std::pair<int, Canvas*>> keyed;
    keyed.reserve(m_Canvases.size());
    for (Canvas* canvas : m_Canvases)
        keyed.emplace_back(canvas->GetEffectiveRenderMode(), canvas);
    // Stability matters because the comparison treats world canvases, and canvases with equal
    // keys, as equivalent; they keep their list order. Two camera canvases with plane distances 10
    // and 100 come out as 100, 10.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<int, Canvas*>& a, const std::pair<int, Canvas*>& b)
                     {
                         if (a.first != b.first)
                             return a.first < b.first;
                         if (a.first == kRenderModeCamera)
                             return a.second->m_PlaneDistance > b.second->m_PlaneDistance;
                         if (a.first == kRenderModeOverlay)
                             return a.second->m_SortingOrder < b.second->m_SortingOrder;
                         return false;
                     });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_Canvases[i] = keyed[i].second;
}

void CanvasManager::MarkRendererChanged(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas != nullptr)
        m_Changed[canvas].insert(&renderer);
}

void CanvasManager::UnmarkRendererChanged(Canvas* canvas, CanvasRenderer& renderer)
{
    auto found = m_Changed.find(canvas);
    // An emptied set stays in the map, so having an entry does not mean that a canvas has changes;
    // ApplyChanges tests for both cases.
    if (found != m_Changed.end())
        found->second.erase(&renderer);
}

bool CanvasManager::IsRendererChanged(Canvas* canvas, CanvasRenderer& renderer) const
{
    auto found = m_Changed.find(canvas);
    return found != m_Changed.end() && found->second.count(&renderer) != 0;
}

void CanvasManager::ApplyChanges(Canvas& canvas)
{
    // One renderer at a time out of the live set: a renderer destroyed by what another one's change causes
    // has left the set by then.
    for (;;)
    {
        // Looked up again on each round, because the previous renderer's ApplyChanges may have
        // altered the map or this set.
        auto found = m_Changed.find(&canvas);
        if (found == m_Changed.end() || found->second.empty())
            return;
        CanvasRenderer* renderer = *found->second.begin();
        // Taken out before the call: a mark made during it puts the renderer back for another
        // round, and no iterator has to survive the call.
        found->second.erase(found->second.begin());
        renderer->ApplyChanges();
    }
}

void CanvasManager::SendWillRenderCanvases()
{
    // Without a scripting manager there is nobody to tell; a method that was not found is passed
    // over in the same way below.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation("KavraEngine.dll", "KavraEngine", "Canvas", "SendWillRenderCanvases");
    if (invocation.method.method != nullptr)
        invocation.Invoke();
}

void CanvasManager::UpdateScreenRects()
{
    for (Canvas* canvas : Snapshot(m_Canvases))
        canvas->UpdateScreenRect(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (Canvas* canvas : Snapshot(m_Canvases))
    {
        if (canvas->GetEffectiveRenderMode() != kRenderModeCamera)
            continue;
        // The returned mask says which kinds of transform change the placement caused; zero means
        // there is nothing to pass on to the rectangle's hierarchy.
        const uint32_t mask = canvas->PlaceInFrontOfCamera();
        if (mask != 0)
            if (RectTransform* rect = canvas->GetRectTransform())
                rect->SendTransformChanged(mask);
    }
}

void CanvasManager::QueueWorldCanvases()
{
    // The depth-test value is a global shader property, so each pass sets its own before queueing;
    // the overlay pass leaves 8 behind.
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : Snapshot(m_Canvases))
        if (canvas->GetEffectiveRenderMode() == kRenderModeWorld)
            canvas->QueueForCamera(nullptr, counter, false, false);
}

void CanvasManager::QueueCameraCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    // The camera is read from the root canvas, so a nested canvas follows its root's setting and
    // not its own m_Camera field.
    for (Canvas* canvas : Snapshot(m_Canvases))
        if (canvas->GetEffectiveRenderMode() == kRenderModeCamera)
            canvas->QueueForCamera(canvas->GetRootCanvas().m_Camera, counter, false, false);
}

void CanvasManager::QueueCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : Snapshot(m_Canvases))
    {
        const int mode = canvas->GetEffectiveRenderMode();
        // World canvases are queued for whichever camera is rendering, camera canvases just for
        // their root's camera. The two passes above are not limited to one camera.
        if (mode == kRenderModeWorld ||
            (mode == kRenderModeCamera &&
             canvas->GetRootCanvas().m_Camera.GetInstanceID() == camera.GetInstanceID()))
            canvas->QueueForCamera(&camera, counter, false, false);
    }
}

void CanvasManager::DrawOverlayCanvases()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Without a render manager the device keeps the viewport it has, and the overlays are still
    // drawn.
    if (RenderManager* render = GetRenderManagerPtr())
    {
        GfxRect viewport = RectToPixelRect(render->GetWindowRect());
        FlipScreenRectY(device, viewport);
        device.SetViewport(viewport);
    }
    SetGUIZTestMode(8.0f);
    for (Canvas* canvas : Snapshot(m_Canvases))
        if (canvas->GetEffectiveRenderMode() == kRenderModeOverlay)
            canvas->DrawOverlay();
}
} // namespace UI
