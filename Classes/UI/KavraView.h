#pragma once

// The engine's rendering view. KavraRenderingView's layer class is chosen for the rendering API at
// start-up (InitializeForAPI); KavraView, the main display's view and the root view of the main window,
// keeps the surface size it reported to the engine, the content orientation and whether the surface
// must be rebuilt, and forwards touches to the engine. Main thread only.

#include "Classes/Kavra/DisplayManager.h"
#include "Platform/Host/View.h"

// Also the display connection's view: its layer's bounds and scale, the layer object.
class KavraRenderingView : public View, public DisplayView
{
public:
    // The view class's layer class: null until InitializeForAPI gave it a body.
    using LayerClassFunction = const char* (*)();
    static LayerClassFunction GetLayerClass();
    // "CAEAGLLayer" for API 2 or 3, "CAMetalLayer" for 4, none otherwise.
    static void InitializeForAPI(int api);
    // Forgets the layer class (a new run in the same process).
    static void ResetLayerClass();

    explicit KavraRenderingView(const CGRect& frame);

    CGSize GetLayerBoundsSize() const override { return CGSize{layer().boundsWidth, layer().boundsHeight}; }
    float GetContentScaleFactor() const override { return float(View::GetContentScaleFactor()); }
    void SetContentScaleFactor(float scale) override { View::SetContentScaleFactor(scale); }
    void* GetLayer() override { return &layer(); }
};

class KavraView : public KavraRenderingView
{
public:
    // initWithFrame:scaleFactor: (initWithFrame: is scale 1).
    KavraView(const CGRect& frame, double scale);
    // Leaves the touch source's view table.
    ~KavraView() override;
    // initFromMainScreen: the main screen's bounds and native scale.
    static std::shared_ptr<KavraView> CreateFromMainScreen();
    bool IsKavraView() const override { return true; }

    // Stores the size and tells the engine the surface's pixel size and the content orientation.
    void onUpdateSurfaceSize(const CGSize& size);
    void LayoutSubviews() override;
    void willRotateTo(int code);
    void didRotate();
    int contentOrientation() const { return m_CurOrientation; }
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();
    bool needsRecreate() const { return m_RecreateView; }
    const CGSize& surfaceSize() const { return m_SurfaceSize; }

    void TouchesBegan(const HostTouchEvent* event) override;
    void TouchesMoved(const HostTouchEvent* event) override;
    void TouchesEnded(const HostTouchEvent* event) override;
    void TouchesCancelled(const HostTouchEvent* event) override;

private:
    void initImpl(const CGRect& frame, double scale);

    CGSize m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};
