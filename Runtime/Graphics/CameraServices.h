#pragma once

// What textures and shader passes read of the camera system, which sits above them: the camera rendering
// now (its pixel and render rectangles, whether it renders in HDR, its projection), the render manager's
// window rectangle and the device's screen-rectangle flip. The render manager installs it when it is
// created and removes it when destroyed; without it there is no current camera, the window rectangle is
// empty and rectangles are not flipped. Main thread only.

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// A rectangle in float pixels rounded to whole pixels: the corners to the nearest pixel (halves up), the
// size from the rounded far corner.
GfxRect RectToPixelRect(const Rectf& rect);

// The current camera as one snapshot.
struct CurrentCameraInfo
{
    // The camera's pixel rectangle (origin 0, 0) and the same rounded to whole pixels.
    Rectf pixelRect{0.0f, 0.0f, 0.0f, 0.0f};
    GfxRect pixelRectRounded{0, 0, 0, 0};
    // The whole target texture (0, 0, width, height) when the camera renders into one, else its pixel
    // rectangle.
    Rectf renderRect{0.0f, 0.0f, 0.0f, 0.0f};
    // The camera renders this frame into HDR buffers.
    bool hdr = false;
    Matrix4x4f projection{};
};

class IGraphicsCameraServices
{
public:
    virtual ~IGraphicsCameraServices() = default;
    // False (out untouched) when no camera is current.
    virtual bool GetCurrentCamera(CurrentCameraInfo& out) = 0;
    // The render manager's window rectangle in pixels.
    virtual Rectf GetWindowRect() = 0;
    // Turns a window rectangle into the device's origin convention.
    virtual void FlipScreenRectY(GfxDevice& device, GfxRect& rect) = 0;
};

// Null uninstalls. Not owned.
void SetGraphicsCameraServices(IGraphicsCameraServices* services);
IGraphicsCameraServices* GetGraphicsCameraServices();
