#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

// What a screenshot capture needs from the graphics device, the render
// manager with its cameras, the GUI and the textures. Those subsystems fill
// these interfaces and register them with SetScreenshotServices; until they
// do, a capture fails and is reported.

struct ScreenshotRect
{
    float x, y, width, height;
};

class ScreenshotDevice
{
public:
    virtual ~ScreenshotDevice() {}
    // Reads the screen rectangle into rgba32 (width * height * 4 bytes, rows
    // from the bottom of the screen up). False when it could not.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
};

class ScreenshotCamera
{
public:
    virtual ~ScreenshotCamera() {}
    virtual ScreenshotRect GetNormalizedViewportRect() const = 0;
    virtual void SetNormalizedViewportRect(const ScreenshotRect& rect) = 0;
    // Pixels.
    virtual ScreenshotRect GetPixelRect() const = 0;
    virtual bool IsOrthographic() const = 0;
    // Makes the projection automatic again and marks it for rebuilding from
    // the camera's own parameters.
    virtual void ResetProjectionMatrix() = 0;
    virtual Matrix4x4f GetProjectionMatrix() const = 0;
    // A user-set projection: stays until ResetProjectionMatrix.
    virtual void SetProjectionMatrix(const Matrix4x4f& projection) = 0;
};

class ScreenshotRenderer
{
public:
    virtual ~ScreenshotRenderer() {}
    // The render manager's window rectangle, pixels.
    virtual ScreenshotRect GetWindowRect() const = 0;
    // Instance IDs of the on-screen cameras.
    virtual void GetOnScreenCameras(std::vector<int>& instanceIDs) const = 0;
    // Null when the camera no longer exists.
    virtual ScreenshotCamera* FindCamera(int instanceID) = 0;
    // One frame's on-screen rendering: the cameras, then the immediate-mode
    // GUI repaint and the overlay canvases.
    virtual void RenderOnScreenCameras() = 0;
    virtual void RepaintGUIAndOverlayCanvases() = 0;
};

class ScreenshotTexture
{
public:
    virtual ~ScreenshotTexture() {}
    virtual float GetMipMapBias() const = 0;
    virtual void SetMipMapBias(float bias) = 0;
    virtual bool HasMipMap() const = 0;
    virtual void ApplySettings() = 0;
};

class ScreenshotTextures
{
public:
    virtual ~ScreenshotTextures() {}
    // Every loaded texture (the class and its derived classes).
    virtual void GetAllTextures(std::vector<ScreenshotTexture*>& textures) = 0;
    // The user anisotropy limits, each 1 to 16.
    virtual void GetAnisoLimits(int& minimum, int& maximum) const = 0;
    virtual void SetAnisoLimits(int minimum, int maximum) = 0;
};

struct ScreenshotServices
{
    ScreenshotDevice* device = nullptr;
    ScreenshotRenderer* renderer = nullptr;
    ScreenshotTextures* textures = nullptr;
};

void SetScreenshotServices(const ScreenshotServices& services);
const ScreenshotServices& GetScreenshotServices();
