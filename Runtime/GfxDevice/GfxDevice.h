#pragma once

// The graphics device as the player drives it: frame begin, end and present, the lost-device check
// and recovery, and the hand-over to rendering plug-ins. One device exists at a time, created by the
// shell after its surface and owned by it; the player only borrows it. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/EngineString.h"

class GfxDevice
{
public:
    GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice() = default;

    // False while the device is lost (the surface or context went away).
    virtual bool IsValidState() = 0;
    // Tries to restore a lost device; whether it recovered.
    virtual bool HandleInvalidState() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // The device's own per-frame draw counters back to zero.
    virtual void ResetFrameStats() = 0;
    // Forgets the cached render state, so that the next draw sets everything again.
    virtual void InvalidateState() = 0;
    // Blocks until every submitted command has executed.
    virtual void FinishRendering() = 0;
    // Around work that talks to the graphics API behind the device's back (rendering plug-ins).
    virtual void BeginExternalRendering() = 0;
    virtual void EndExternalRendering() = 0;

    // Set by BeginFrame, cleared by EndFrame.
    bool IsInsideFrame() const { return m_InsideFrame; }

protected:
    bool m_InsideFrame = false;
};

// The device that the shell installed; only valid while HasGfxDevice is true.
GfxDevice& GetGfxDevice();
bool HasGfxDevice();
// Null uninstalls. Not owned.
void SetGfxDevice(GfxDevice* device);

// Why this machine cannot run the engine's graphics; empty when it can (always, here).
EngineString CheckGPUSupport();
