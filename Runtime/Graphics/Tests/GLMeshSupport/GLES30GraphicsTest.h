#pragma once

// The base of the rendering code's tests on the ES 3.0 device: on top of the GL rig, the object model
// started with the graphics classes registered, an ES 3.0 device made through the fake shell and
// installed, and (when asked) the layer drawable's renderbuffers registered as the device's back buffer
// with the viewport over the whole 64x64 drawable. Skips on the ES 2 context.

#include <cstdint>

#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

class GLES30GraphicsTest : public GLTest
{
protected:
    explicit GLES30GraphicsTest(bool withBackBuffer) : m_WithBackBuffer(withBackBuffer) {}
    void SetUp() override;
    // Runs BeforeObjectModelStops, stops the object model (objects release their GL resources through the
    // device), runs AfterObjectModelStops, then takes the back buffer and the device down.
    void TearDown() override;
    virtual void BeforeObjectModelStops() {}
    virtual void AfterObjectModelStops() {}
    // SetUp went through: the device is installed.
    bool IsStarted() const { return m_Started; }

    GfxDeviceGLES30* device = nullptr;
    RenderSurfaceHandle backColor = nullptr;
    RenderSurfaceHandle backDepth = nullptr;

private:
    bool m_WithBackBuffer;
    bool m_Started = false;
};

namespace gles30test
{
struct Pixel
{
    uint8_t r, g, b, a;
};

// Reads (x, y) of one level of a GL texture through a framebuffer of its own: of a 2D texture or cube
// face when layer < 0 (target GL_TEXTURE_2D or a GL_TEXTURE_CUBE_MAP_* face), else of that slice of a
// volume. Stores the framebuffer's completeness in status when given; the binding is restored.
Pixel ReadTexturePixel(GLuint name, GLenum target, int layer, int level, int x, int y,
                       GLenum* status = nullptr);
} // namespace gles30test
