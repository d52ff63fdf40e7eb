#pragma once

// The phone's screen manager: the size, orientation and requests live in ScreenState, written by the
// shell's entry points (KavraSetScreenSize, KavraSetSurfaceAsRenderTarget) and read by everyone.

#include "Runtime/iOS/ScreenManager.h"

// All 0 at start.
struct ScreenState
{
    // Pixel size of the main view's surface.
    int32_t systemWidth = 0;
    int32_t systemHeight = 0;
    // The rendering size reported to everyone (ScreenWidth, ScreenHeight).
    int32_t width = 0;
    int32_t height = 0;
    // Asked for by scripts or the shell; <= 0 = none.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    int32_t orientation = 0;
    int32_t requestedOrientation = 0;
};

const ScreenState& GetScreenState();
// All 0 again (a new run in the same process).
void ResetScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    // After the base stores the request, a positive size is taken in the aspect of the requested
    // orientation (the current one when automatic rotation is requested); other sizes are stored as
    // they are and read as no request.
    void QueueResolutionChange(int width, int height, bool fullScreen, int refreshRate) override;
    // True, nothing done: the shell rebuilds the surface from the requested size.
    bool ApplyResolution(int width, int height, bool fullScreen, int refreshRate) override;
    // ScreenState width and height at 60 Hz.
    ScreenResolution CurrentResolution() override;
    // 15 while the idle timer may dim the screen, else -1.
    int ScreenTimeout() const override;
    // Any value but -1 lets the screen sleep.
    void SetScreenTimeout(int seconds) override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    float ScreenDPI() const override;
    // Stores the request here and in ScreenState; a requested size whose aspect contradicts it swaps.
    void RequestOrientation(int orientation) override;
    int CurrentOrientation() const override;
    // Refused: the orientation only ever follows the view's surface (SetScreenStateSize).
    void SetScreenOrientation(int orientation) override;
};

// The main view's surface changed: the system size, the orientation made to agree with it, a
// contradicting requested size swapped, the rendering size from the request or the system size.
void SetScreenStateSize(int width, int height, int orientation);
// The surface became the render target: the rendering size, and the render manager's window rectangle
// (0, 0, width, height) when the render manager exists.
void SetRenderingSize(int width, int height);
