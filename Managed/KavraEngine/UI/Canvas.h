#pragma once

// KavraEngine.Canvas: the root of a tree of canvas elements, drawn over the screen, in front of a camera
// or in the world. Most values are those of the root canvas. The engine invokes SendWillRenderCanvases by
// name once a frame before it batches and draws the canvases; the UI library rebuilds its layouts and
// meshes there.

#include "Managed/KavraEngine/Objects/Component.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct Camera;
struct Material;

enum class CanvasRenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

struct Canvas : Behaviour
{
    VANTOR_DECLARE_CLASS(Canvas);

    // KavraEngine.Canvas/WillRenderCanvases: no arguments, no result.
    struct WillRenderCanvases : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(WillRenderCanvases);
        void Invoke();
        vantor::AsyncResult* BeginInvoke(vantor::AsyncCallback* callback, vantor::Object* state);
        void EndInvoke(vantor::AsyncResult* result);
    };

    static vantor::Ref<WillRenderCanvases> willRenderCanvases;
    static void add_willRenderCanvases(WillRenderCanvases* value);
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    // Called by the engine once a frame before the canvases are drawn: runs the handlers when there are any.
    static void SendWillRenderCanvases();
    // The handlers at once, outside the frame.
    static void RebuildCanvasesNow();

    // Screen-space camera mode without a camera reads as the overlay mode.
    CanvasRenderMode get_renderMode();
    bool get_isRootCanvas();
    Camera* get_worldCamera();
    float get_scaleFactor();
    // On the root canvas; values below 0.0001 become 0.0001, NaN and the same value change nothing.
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    // The position in the engine's drawing order.
    int32_t get_renderOrder();
    int32_t get_sortingOrder();
    int32_t get_cachedSortingLayerValue();

    // The shared materials of the built-in canvas shaders, made on first use.
    static Material* GetDefaultCanvasMaterial();
    static Material* GetDefaultCanvasTextMaterial();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::CanvasRenderMode);
