#pragma once

// One OpenGL ES context per test process, on Mesa's software renderer without a display: the display of
// the surfaceless platform, an ES 3 context (or ES 2 when MESA_GLES_VERSION_OVERRIDE asks for 2.x)
// current without a surface, and a 64x64 "layer drawable" framebuffer (RGBA8 colour, depth 24 and
// stencil 8 renderbuffers) standing for the shell's back buffer: a non-zero framebuffer, as on the
// device. Making the context costs 0.3-0.5 s; it lives until the process ends, and Mesa's driver stays
// loaded so that LeakSanitizer can read its allocations.

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

#include <string>

class EglTestContext
{
public:
    enum
    {
        kWidth = 64,
        kHeight = 64
    };

    // Made on first use.
    static EglTestContext& Get();

    bool IsValid() const { return m_Valid; }
    // Why the context could not be made.
    const std::string& GetError() const { return m_Error; }
    // 3, or 2 under the ES 2.0 override.
    int GetRequestedVersion() const { return m_Version; }

    // Current on the calling thread, with the layer framebuffer bound.
    bool MakeCurrent();
    GLuint GetLayerFramebuffer() const { return m_Framebuffer; }
    // The context current on the calling thread with its GL state untouched (a context is current on one
    // thread at a time: the other thread unbinds first), and no context current on the calling thread.
    bool Bind();
    void Unbind();
    // RGBA bytes of the layer framebuffer at (x, y).
    void ReadPixel(int x, int y, unsigned char rgba[4]);

private:
    EglTestContext();

    bool m_Valid = false;
    std::string m_Error;
    int m_Version = 3;
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    GLuint m_Framebuffer = 0;
    GLuint m_Color = 0;
    GLuint m_DepthStencil = 0;
};
