/*
 * Sets up one OpenGL ES context on Mesa's surfaceless EGL platform and an offscreen framebuffer
 * that stands in for a window's drawable. The constructor does all the work in order; at the first
 * failed step it stores a message in m_Error and returns before m_Valid is set. MakeCurrent and
 * Bind then return false. Get creates the object on first use and shares it from then on.
 */
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include <dlfcn.h>

#include <cstdlib>

namespace
{
// Mesa's driver and EGL vendor library are unloaded at exit otherwise, and LeakSanitizer then reports
// their allocations without names. Loaded once, never unloaded.
void KeepMesaLoaded()
{
    static const char* const kLibraries[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so", "libEGL_mesa.so.0"};
    // A library that is not at a path is skipped, as the result of dlopen is ignored.
    // RTLD_NODELETE keeps a loaded one in memory.
    for (const char* library : kLibraries)
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

int VersionFromEnvironment()
{
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    // Just the first character counts: "2.0" gives 2, while "3.1" or an unset variable gives 3.
    return override != nullptr && override[0] == '2' ? 2 : 3;
}
} // namespace

EglTestContext& EglTestContext::Get()
{
    // Never deleted, so no EGL call runs during static destruction.
    static EglTestContext* s_Context = new EglTestContext();
    return *s_Context;
}

EglTestContext::EglTestContext()
{
    KeepMesaLoaded();
    m_Version = VersionFromEnvironment();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        m_Error = "eglGetPlatformDisplayEXT is missing";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        m_Error = "no surfaceless EGL display";
        return;
    }
    // Stored before the later steps can fail, which is why Unbind tests the display and not
    // m_Valid.
    m_Display = display;
    eglBindAPI(EGL_OPENGL_ES_API);
    // The surface type is spelled out because EGL asks for window support by default, and this
    // platform has no windows.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       m_Version == 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
    {
        m_Error = "no EGL config for OpenGL ES";
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, m_Version, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        m_Error = "eglCreateContext failed";
        return;
    }
    m_Context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        m_Error = "eglMakeCurrent without a surface failed";
        return;
    }

    // A context made current without a surface has no usable default framebuffer, so drawing needs
    // this one.
    glGenRenderbuffers(1, &m_Color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
    glGenRenderbuffers(1, &m_DepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
    // One packed renderbuffer serves both depth and stencil. It is attached twice because ES 2.0
    // has no combined attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        m_Error = "the layer framebuffer is not complete";
        return;
    }
    glViewport(0, 0, kWidth, kHeight);
    m_Valid = true;
}

bool EglTestContext::MakeCurrent()
{
    if (!m_Valid)
        return false;
    if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
        return false;
    // Code under test may have bound another framebuffer or moved the viewport, so both are set
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    return true;
}

// Needs the context to be current. Coordinates start at the lower left, and the framebuffer stays
// bound afterwards.
void EglTestContext::ReadPixel(int x, int y, unsigned char rgba[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Unlike MakeCurrent, leaves the framebuffer binding and viewport as they were.
bool EglTestContext::Bind()
{
    return m_Valid && eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

// Releases the context from the calling thread; EGL lets it be current on one thread at a time, so
// another can Bind it after this.
void EglTestContext::Unbind()
{
    if (m_Display != nullptr)
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
