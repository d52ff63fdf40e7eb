#pragma once

// The process's canvas manager: the canvas list (every active root canvas and every active canvas that
// overrides sorting), the renderers changed since their canvas was last prepared, and the frame's canvas
// passes behind the player loop's six canvas hooks. Made by the canvas class's initialisation, destroyed by
// its clean-up. Main thread only.

#include <map>
#include <set>

#include "Runtime/Foundation/Containers/DynamicArray.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Index in the canvas list, the list's length when absent.
    int GetRenderOrder(const Canvas& canvas) const;
    void SortCanvases();
    const DynamicArray<Canvas*>& GetCanvases() const { return m_Canvases; }

    void MarkRendererChanged(Canvas* canvas, CanvasRenderer& renderer);
    void UnmarkRendererChanged(Canvas* canvas, CanvasRenderer& renderer);
    bool IsRendererChanged(Canvas* canvas, CanvasRenderer& renderer) const;
    // Applies the changes of the canvas's changed renderers (the set is taken before the walk).
    void ApplyChanges(Canvas& canvas);
    void SendWillRenderCanvases();

    // The frame's passes.
    void UpdateScreenRects();
    void PlaceCameraCanvases();
    void QueueWorldCanvases();
    void QueueCameraCanvases();
    void QueueCanvasesForCamera(Camera& camera);
    void DrawOverlayCanvases();

private:
    DynamicArray<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_Changed;
};

// The manager while the canvas class is initialised; null otherwise.
CanvasManager* GetCanvasManager();
void CreateCanvasManager();
void DestroyCanvasManager();
// Fills (or empties) the player loop's six canvas hooks and the on-demand camera render's hook.
void InstallCanvasHooks(bool install);
// The on-demand camera render's hook: camera canvases placed, the scripts told, the canvases queued.
void BeforeCameraRender(Camera& camera);
} // namespace UI
