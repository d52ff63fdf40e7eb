#pragma once

// Camera capture for the engine's webcam texture: each running camera is one capture controller, a
// capture session with the camera's input and a video-data output configured for the size and frame rate
// the engine asked for, whose frames become the current texture of the controller's video sampling and
// are handed to the engine as they arrive (WebCamFrameArrived). The engine reaches the controllers
// through the plain functions below only. Main thread only.

#include <cstdint>
#include <memory>

#include "Classes/Kavra/CMVideoSampling.h"
#include "Platform/Host/CaptureDevice.h"

struct WebCamFrameRecord;

class CameraCaptureController : public CaptureVideoDataOutputSampleBufferDelegate
{
public:
    ~CameraCaptureController() override;

    const std::shared_ptr<CaptureDevice>& captureDevice() const { return _captureDevice; }
    const std::shared_ptr<CaptureSession>& captureSession() const { return _captureSession; }
    const std::shared_ptr<CaptureDeviceInput>& captureInput() const { return _captureInput; }
    const std::shared_ptr<CaptureVideoDataOutput>& captureOutput() const { return _captureOutput; }

    // Builds the session for the device; false when access is denied or restricted, or the device gives
    // no input. fps of 0 or less (or not a number) keeps the device's frame rate.
    bool initCapture(const std::shared_ptr<CaptureDevice>& device, int width, int height, float fps);
    void start();
    void pause();
    // Stops the session, takes its input and output out and drops everything the controller holds.
    void stop();
    // Only the width decides: the table preset strictly closest to it that the session can take (ties
    // keep the smaller); none: "Cannot pick capture preset" and the high preset.
    CaptureSessionPreset pickPresetFromWidth(int width, int height);
    // The first of the active format's ranges at the least distance from fps (fps clamped into each);
    // null without an active format or for an empty list ("Cannot pick frame rate range").
    const CaptureFrameRateRange* pickFrameRateRange(float fps);
    void captureOutputDidOutputSampleBuffer(CaptureVideoDataOutput& output, const CMSampleBuffer& sample) override;

    std::shared_ptr<CaptureDevice> _captureDevice;
    std::shared_ptr<CaptureSession> _captureSession;
    std::shared_ptr<CaptureDeviceInput> _captureInput;
    std::shared_ptr<CaptureVideoDataOutput> _captureOutput;
    CMVideoSampling _cmVideoSampling{};
    // The engine's per-camera record, handed back with every frame; not owned.
    WebCamFrameRecord* _userData = nullptr;
    // The latest frame's size; 0 until the first frame.
    uint64_t _width = 0;
    uint64_t _height = 0;
};

// For each video capture device in the system's order: its name (UTF-8) and whether it faces the user.
void KavraEnumerateVideoCaptureDevices(void* user, void (*callback)(void* user, const char* name, int frontFacing));
// A controller (the caller owns it; KavraCameraCaptureStop releases it) for the device at that index of
// the same list, or null for an index outside it or a camera that cannot be used.
void* KavraCameraCaptureInit(int device, int width, int height, int fps, WebCamFrameRecord* record);
void KavraCameraCaptureStart(void* controller);
void KavraCameraCapturePause(void* controller);
void KavraCameraCaptureStop(void* controller);
void KavraCameraCaptureTextureSize(void* controller, int* width, int* height);
// The latest frame into destination as width x height tightly packed BGRA rows, bottom row first. The
// size must be the frame's (assertion failure otherwise); before the first frame nothing is copied.
void KavraCameraCaptureReadToMemory(void* controller, void* destination, int width, int height);
// The rotation of the picture for the main view's orientation [degrees].
int KavraCameraCaptureVideoRotationDeg(void* controller);
bool KavraCameraCaptureIsFlipped(void* controller);

// Hands the functions above (with the rendering-API choice and the texture-cache answer) to the engine's
// webcam texture; the removal empties its table again.
void KavraInstallWebCamCapture();
void KavraRemoveWebCamCapture();
