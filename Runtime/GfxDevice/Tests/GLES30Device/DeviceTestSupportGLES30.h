#pragma once

// The ES 3.0 device test fixture: the device made through its factory on the ES 3 test context, the
// layer drawable's renderbuffers wrapped as shell surfaces and registered as its back buffer, the calls
// it makes recorded (the shared recorder, plus the framebuffer calls below), and the fake image services.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"

// One recorded framebuffer call: glInvalidateFramebuffer and glDrawBuffers keep their enum lists,
// glDeleteFramebuffers and glDeleteRenderbuffers the names, glTexImage3D (level, internal, w, h, d),
// glBindBufferBase (target, index, buffer), glBlitFramebuffer (the eight corners and the mask).
struct FramebufferCallGLES30
{
    std::string name;
    std::vector<int64_t> values;
};
const std::vector<FramebufferCallGLES30>& GetFramebufferCallsGLES30();
std::vector<std::vector<int64_t>> FramebufferCallValuesGLES30(const char* name);
void ResetFramebufferCallsGLES30();
// An enum list as a recorded call keeps it.
std::vector<int64_t> List(std::initializer_list<GLenum> values);

// A shell that counts the device-destroyed hook.
class ShellGLES30 : public LossShell
{
public:
    void OnGfxDeviceDestroyed() override { ++destroyedHooks; }
    int destroyedHooks = 0;
};

class GLES30DeviceTest : public GLTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Every recorded call (shared recorder and framebuffer calls) made by fn.
    template <class Fn> int CallsDuring(Fn fn)
    {
        ResetRecordedGLCalls();
        ResetFramebufferCallsGLES30();
        fn();
        return int(GetRecordedGLCalls().size() + GetFramebufferCallsGLES30().size());
    }
    // RGBA of the layer drawable (the back buffer) at (x, y); the framebuffer binding is restored.
    static void ReadBackBuffer(int x, int y, uint8_t rgba[4]);
    // RGBA of level 0 of a 2D texture name (or a cube face) at (x, y), through a framebuffer of its own.
    static void ReadTexture(GLuint texture, GLenum target, int x, int y, uint8_t rgba[4]);
    // Draws a 2D texture name over the whole back buffer (nearest sampling, level 0) with raw GL; the
    // device's state is invalidated afterwards.
    void DrawTextureToBackBuffer(GLuint texture);
    // Draws a full-screen quad of a colour at a depth (-1..1) with raw GL under the current GL state.
    void DrawQuad(float depth, const float rgba[4]);
    void RemakeDevice();
    void MakeDevice();
    void DestroyDevice();
    GLuint GetRigColorRenderbuffer() const { return m_RigColor; }
    GLuint GetRigDepthRenderbuffer() const { return m_RigDepth; }

    ShellGLES30 shell3;
    FakeImageServices images;
    GfxDeviceGLES30* device = nullptr;
    RenderSurfaceHandle backColor = nullptr;
    RenderSurfaceHandle backDepth = nullptr;

private:
    GLuint m_TextureProgram = 0;
    GLuint m_ColorProgram = 0;
    GLuint m_RigColor = 0;
    GLuint m_RigDepth = 0;
};
