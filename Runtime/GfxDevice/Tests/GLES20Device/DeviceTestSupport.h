#pragma once

// The ES 2.0 device test fixture: the device made through its factory on the test context, the layer
// drawable registered as its back buffer through the shell paths, the state calls it makes counted, and
// a fake image service that converts the handful of formats the tests use, writes a known pattern for
// every decode and records each request.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

// One wrapped GL call: its name and up to six integer arguments.
struct RecordedGLCall
{
    std::string name;
    int64_t args[6];
};
// Every wrapped call since the last reset.
const std::vector<RecordedGLCall>& GetRecordedGLCalls();
int CountRecordedGLCalls(const char* name);
void ResetRecordedGLCalls();
// The draw path's wrapped calls (draws, buffer objects, attribute arrays), kept apart from the state calls.
const std::vector<RecordedGLCall>& GetDrawGLCalls();
int CountDrawGLCalls(const char* name);
void ResetDrawGLCalls();

// The context's glGetIntegerv answer for name.
GLint Integer(GLenum name);

// The coloured program of the draw tests: _Color scaled by kavra_Scale.w at the MVP position. GLSL ES 1.00
// text, which both back ends compile (the parity script puts the back end's program tag in front).
extern const char* const kColorScaleProgram;

class FakeImageServices : public IGfxImageServices
{
public:
    bool BlitImage(const ImageReference& destination, const ImageReference& source) override;
    void FlipImageY(const ImageReference& image) override;
    bool DecompressImage(uint32_t format, int width, int height, const uint8_t* source, int sourceBytes,
                         int destinationWidth, int destinationHeight, uint8_t* destination) override;

    // The decode pattern: pixel (x, y) of the decoded block = (16 x, 16 y, 0xA5, 0xFF).
    static void Pattern(int x, int y, uint8_t rgba[4]);

    struct Request
    {
        std::string kind;
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        int width;
        int height;
    };
    std::vector<Request> requests;
    // Families DecompressImage refuses.
    std::vector<uint32_t> undecodable;
};

// A shell whose loss answer the test sets.
class LossShell : public FakeGLShell
{
public:
    bool CheckContextLost(bool& lost) override
    {
        ++lossQueries;
        lost = reportLost;
        return canTell;
    }
    void SendFrameStats() override { ++presents; }
    void MakeMainContextCurrent() override { ++contextCalls; }
    void ClearCurrentContext() override { --contextCalls; }
    int presents = 0;
    int contextCalls = 0;
    bool reportLost = false;
    bool canTell = true;
    int lossQueries = 0;
};

class GLES20DeviceTest : public GLTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device's state calls made by fn.
    template <class Fn> int CallsDuring(Fn fn)
    {
        ResetRecordedGLCalls();
        const int before = GetGLCallCount(GLCall::kGetIntegerv);
        fn();
        return int(GetRecordedGLCalls().size()) + (GetGLCallCount(GLCall::kGetIntegerv) - before);
    }
    // RGBA of the bound framebuffer at (x, y); the binding is kept.
    static void ReadPixel(int x, int y, uint8_t rgba[4]);
    // RGBA of the layer drawable (the back buffer) at (x, y); the framebuffer binding is restored.
    static void ReadBackBuffer(int x, int y, uint8_t rgba[4]);
    // RGBA of level 0 of a 2D texture name (or a cube face) at (x, y), through a framebuffer of its own.
    static void ReadTexture(GLuint texture, GLenum target, int x, int y, uint8_t rgba[4]);
    // Draws a 2D texture name over the whole back buffer (nearest sampling) with raw GL.
    void DrawTextureToBackBuffer(GLuint texture);
    // Makes the device again after a capability override.
    void RemakeDevice();

    LossShell lossShell;
    FakeImageServices images;
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* backColor = nullptr;
    RenderSurfaceGLES2* backDepth = nullptr;

private:
    void MakeDevice();
    void DestroyDevice();
    GLuint m_Program = 0;
};
