#pragma once

// The threaded device's parity script, shared by the ES 2.0 and ES 3.0 device programs: scripted frames
// (clears, fixed-function and GLSL draws, immediate mode, static and dynamic batches, a streaming chunk,
// a display list called each frame with a changed global value, textures, render targets, read-backs)
// run through a back end directly and through the threaded client over the same back end. A back end's
// fixture says how its device is made with the layer drawable as back buffer and how the back buffer's
// records are destroyed.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/MapPropertySheet.h"

class GfxDevice;
class GfxDeviceClient;

// Hands the test context from thread to thread the way the shell hands its context: made current on
// the calling thread, or released there.
class HandOverShell : public FakeGLShell
{
public:
    void MakeMainContextCurrent() override;
    void ClearCurrentContext() override;
    void SendFrameStats() override { presents.fetch_add(1); }
    std::atomic<int> presents{0};
};

// The test's sheets stand for the shader system's.
class MapSheetServices : public IGfxPropertySheetServices
{
public:
    const IShaderPropertySheet* GetGlobalSheet() override { return global; }
    const IShaderPropertySheet* AsShaderPropertySheet(const Surfex::PropertySheet* sheet) override
    {
        return reinterpret_cast<const MapPropertySheet*>(sheet);
    }
    const MapPropertySheet* global = nullptr;
};

// What a run produces.
struct ParityReadbacks
{
    std::vector<std::vector<uint8_t>> screens;
    std::vector<std::vector<uint8_t>> targets;
    std::vector<bool> results;
    int drawCalls = -1;
};

// The fixture of one back end: renderer is the device kind the factory makes.
class ThreadedParityTest : public GLTest
{
protected:
    explicit ThreadedParityTest(int renderer) : m_Renderer(renderer) {}
    // Installs the shell, image and sheet services (after the back end's own checks).
    void InstallServices(int api);
    void TearDown() override;

    // The scripted frames through the back end made directly.
    ParityReadbacks RunDirect();
    // The same frames through CreateGfxDevice with the client's flags and ring size.
    ParityReadbacks RunClient(uint32_t flags, uint32_t ringSize);
    // The program tag the back end's GLSL texts start with.
    void SetProgramTag(const char* tag) { m_ProgramTag = tag; }
    // The back end's back-buffer records, destroyed once its device is gone.
    virtual void DestroyBackBufferRecords() = 0;

    static void ExpectSame(const ParityReadbacks& a, const ParityReadbacks& b);

    HandOverShell handOver;
    FakeImageServices images;
    MapSheetServices services;
    bool workerHadThread = false;

private:
    int m_Renderer;
    const char* m_ProgramTag = "!!GLES";
};
