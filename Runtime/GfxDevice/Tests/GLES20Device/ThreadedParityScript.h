#pragma once

// The threaded device's parity script, shared by the ES 2.0 and ES 3.0 device programs (the latter also
// runs it over the Metal device on our Metal layer): scripted frames (clears, fixed-function and program
// draws, immediate mode, static and dynamic batches, a streaming chunk, a display list called each frame
// with a changed global value, textures, render targets, read-backs) run through a back end directly and
// through the threaded client over the same back end. A back end's fixture says how its device is made
// with its back buffer, how the back buffer's records are destroyed, how the scene's program is made and
// what the shell does around each frame.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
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

// The scene's coloured program as a back end makes it through the device: the program of each stage with
// its layout (the creation's, or one the back end builds where the shader system would hand it over), the
// colour property it reads, and the channels its draw binds. The programs are deleted once the device is
// gone.
struct ParityProgram
{
    GfxShaderSet shaders;
    std::unique_ptr<GpuProgramCreateOutput> outputs[kShaderTypeCount];
    std::unique_ptr<GpuProgramParameters> layouts[kShaderTypeCount];
    ShaderPropertyNameID colorName = -1;
    VertexChannelBindings bindings;

    void DeletePrograms();
};

// The fixture of one back end: renderer is the device kind the factory makes.
class ThreadedParityTest : public GLTest
{
protected:
    explicit ThreadedParityTest(int renderer) : m_Renderer(renderer) {}
    // Installs the shell (handOver, or the back end's own), image and sheet services (after the back end's
    // own checks).
    void InstallServices(int api, HandOverShell* shell = nullptr);
    void TearDown() override;

    // The scripted frames through the back end made directly.
    ParityReadbacks RunDirect();
    // The same frames through CreateGfxDevice with the client's flags and ring size.
    ParityReadbacks RunClient(uint32_t flags, uint32_t ringSize);
    // The program tag the back end's GLSL texts start with.
    void SetProgramTag(const char* tag) { m_ProgramTag = tag; }
    // The back end's back-buffer records, destroyed once its device is gone.
    virtual void DestroyBackBufferRecords() = 0;
    // Makes the scene's program through device: by default the GLSL text behind the program tag, whose
    // first value is the colour.
    virtual void MakeProgram(GfxDevice& device, ParityProgram& program);
    // The shell's part of each frame, before the engine's BeginFrame and after its PresentFrame (nothing
    // on the OpenGL ES back ends).
    virtual void BeforeFrame(GfxDevice&, int) {}
    virtual void AfterFrame(GfxDevice&, int) {}

    static void ExpectSame(const ParityReadbacks& a, const ParityReadbacks& b);

    HandOverShell handOver;
    FakeImageServices images;
    MapSheetServices services;
    bool workerHadThread = false;

private:
    int m_Renderer;
    const char* m_ProgramTag = "!!GLES";
};
