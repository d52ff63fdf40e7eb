#pragma once

// The webcam texture (class 158): the picture of one of the device's cameras through the shell's camera
// capture. Each camera frame arrives as a native GPU texture that is attached to the texture's ID; a CPU
// copy of the frame is made only when the pixels are asked for, at most once per frame. The texture is
// reached through the class registry (no script binding makes one). Main thread only: the shell hands
// the frames over on the main queue.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Audio/Video/BaseVideoTexture.h"
#include "Runtime/Foundation/Containers/EngineString.h"

// Shared with the shell's frame callback: allocated zero-filled when a capture opens, freed when it stops
// or the texture goes (the shell stops delivering before that).
struct WebCamFrameRecord
{
    void* controller;
    uintptr_t nativeTexture; // of the latest frame
    TextureID textureID;     // of the owning webcam texture
    bool newFrameWaiting;
    bool frameCopiedToMemory;
};

// The shell's camera capture as the webcam texture reaches it; installed by the shell at start-up. An
// absent entry answers no device, no controller, 0 or false and does nothing.
struct WebCamCaptureFunctions
{
    // Calls back once per video capture device in the platform's order: its UTF-8 name and whether it
    // faces the front.
    void (*enumerateDevices)(void* user,
                             void (*callback)(void* user, const char* name, int frontFacing)) = nullptr;
    // A controller for the device index, the record attached to its frames; null when none can be made.
    void* (*init)(int device, int width, int height, int fps, WebCamFrameRecord* record) = nullptr;
    void (*start)(void* controller) = nullptr;
    void (*pause)(void* controller) = nullptr;
    // Stops the controller and releases it.
    void (*stop)(void* controller) = nullptr;
    void (*textureSize)(void* controller, int* width, int* height) = nullptr;
    // The current frame, 4 bytes a pixel, bottom row first; the size is the frame's.
    void (*readToMemory)(void* controller, void* destination, int width, int height) = nullptr;
    int (*videoRotationDegrees)(void* controller) = nullptr;
    bool (*isFlipped)(void* controller) = nullptr;
    bool (*canUseVideoTextureCache)() = nullptr;
    // 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal.
    int (*selectedRenderingAPI)() = nullptr;
};
// Copied; null restores the empty table.
void SetWebCamCaptureFunctions(const WebCamCaptureFunctions* functions);
const WebCamCaptureFunctions& GetWebCamCaptureFunctions();

// One capture device of the device search.
struct WebCamDevice
{
    std::string name;
    bool frontFacing = false;
};

// The UTF-8 texts are equal.
bool DeviceNameEquals(const std::string& a, const std::string& b);
// The name made unique against the list: while a device of the list has it, a blank and the attempt
// number (1, 2, ...) are appended to the name built so far ("N", "N 1", "N 1 2").
std::string UniqueDeviceName(const std::vector<WebCamDevice>& devices, const std::string& name);
// The shell's devices with unique names, in the shell's order.
std::vector<WebCamDevice> BuildWebCamDeviceList();

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using Super = BaseVideoTexture;

    BaseWebCamTexture(MemoryLabel label, ObjectCreateMode mode) : BaseVideoTexture(label, mode) {}

    virtual bool IsCaptureOpen() const = 0;

    const EngineString& GetDeviceName() const { return m_DeviceName; }
    void SetDeviceName(const char* name) { m_DeviceName = name; }

protected:
    EngineString m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
    DECLARE_OBJECT_CLASS(WebCamTexture, BaseWebCamTexture)

    WebCamTexture(MemoryLabel label, ObjectCreateMode mode) : BaseWebCamTexture(label, mode) {}
    // An open capture is stopped and released before the record goes.
    ~WebCamTexture() override;

    // A copy of the current camera frame (frame width x height, bottom row first), made once per frame and
    // kept in a buffer that is reallocated only when the frame size changes.
    uint32_t* GetImageBuffer() override;
    // Takes the waiting camera frame: the video size from the capture, the frame's texture bound.
    void UpdateFrame() override;
    // Opens the capture on first use (the device by name, or the first one), starts it; playing.
    void Play() override;
    void Pause() override;
    // Stops and releases the capture and frees the image buffer.
    void Stop() override;
    int GetVideoRotationDegrees() override;
    bool IsFrameFlippedVertically() override;
    // The camera's 32-bit blue-green-red-alpha layout.
    TextureFormat GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    // False with "Can't change readable state while already playing." while playing; else true for
    // readable or when frames go through the video texture cache, false with a warning otherwise.
    bool CanSetReadable(bool readable) const override;
    bool IsCaptureOpen() const override { return m_CaptureOpen; }

    // The index of the named device (the first for an empty name); -1 after an error when there is none.
    int FindCaptureDevice(const EngineString& name);
    void OpenCapture();
    // The shell's entry for every camera frame.
    static void OnCameraFrame(uintptr_t nativeTexture, WebCamFrameRecord* record);

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const WebCamFrameRecord* GetCaptureRecord() const { return m_Record; }

private:
    void FreeRecord();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    bool m_CaptureOpen = false;
    WebCamFrameRecord* m_Record = nullptr;
};
