#include "Platform/Host/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/View.h"

namespace
{
struct DisplayState
{
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
};

DisplayState s_Display;
thread_local GLContext* t_Current = nullptr;
int s_LiveContexts = 0;

// A layer's drawable: the renderbuffer that holds it, in a sharegroup.
struct DrawableRecord
{
    const void* sharegroup;
    GLuint renderbuffer;
    HostLayer* layer;
};
std::vector<DrawableRecord> s_Drawables;
std::vector<void*> s_Retired;

// Mesa's driver is unloaded at exit otherwise, and LeakSanitizer then reports its allocations without
// names. Loaded once, never unloaded.
void KeepMesaLoaded()
{
    static const char* const kLibraries[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so", "libEGL_mesa.so.0"};
    for (const char* library : kLibraries)
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

bool OffersLevel(int apiLevel)
{
    switch (GetHostEnvironment().options.api)
    {
    case HostRenderingAPI::kNone:
        return false;
    case HostRenderingAPI::kGLES2:
        return apiLevel == 2;
    default:
        return apiLevel == 2 || apiLevel == 3;
    }
}

EGLDisplay Display()
{
    if (s_Display.tried)
        return s_Display.display;
    s_Display.tried = true;
    // The driver reads the override when the display starts: a level 2 host gets a real 2.0 context.
    if (GetHostEnvironment().options.api == HostRenderingAPI::kGLES2)
        ::setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    KeepMesaLoaded();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    s_Display.display = display;
    return display;
}

GLuint BoundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    return GLuint(name);
}
} // namespace

GLContext* GLContext::Create(int apiLevel, GLContext* share)
{
    if (share != nullptr)
        apiLevel = share->m_API;
    if ((apiLevel != 2 && apiLevel != 3) || !OffersLevel(apiLevel))
        return nullptr;
    EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       apiLevel == 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES3_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, apiLevel, EGL_NONE};
    EGLContext context = eglCreateContext(display, config,
                                          share != nullptr ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    GLContext* made = new GLContext();
    made->m_Context = context;
    made->m_API = apiLevel;
    made->m_Sharegroup = share != nullptr ? share->m_Sharegroup : made;
    ++s_LiveContexts;
    return made;
}

GLContext::~GLContext()
{
    if (t_Current == this)
        SetCurrent(nullptr);
    // The driver context is kept: LeakSanitizer reads the driver's compiler allocations through it (a
    // destroyed context leaves them unreachable at exit). Contexts are few: one per display and run.
    if (m_Context != nullptr)
        s_Retired.push_back(m_Context);
    --s_LiveContexts;
}

bool GLContext::SetCurrent(GLContext* context)
{
    if (s_Display.display == EGL_NO_DISPLAY)
    {
        t_Current = nullptr;
        return context == nullptr;
    }
    EGLContext egl = context != nullptr ? static_cast<EGLContext>(context->m_Context) : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl))
        return false;
    t_Current = context;
    return true;
}

GLContext* GLContext::Current()
{
    return t_Current;
}

bool GLContext::RenderbufferStorageFromDrawable(HostLayer* layer)
{
    const GLuint renderbuffer = BoundRenderbuffer();
    if (renderbuffer == 0)
        return false;
    for (auto it = s_Drawables.begin(); it != s_Drawables.end(); ++it)
        if (it->sharegroup == m_Sharegroup && it->renderbuffer == renderbuffer)
        {
            s_Drawables.erase(it);
            break;
        }
    if (layer == nullptr)
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 0, 0);
        return true;
    }
    const int width = layer->GetPixelWidth();
    const int height = layer->GetPixelHeight();
    if (width <= 0 || height <= 0)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, layer->colorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES, width, height);
    s_Drawables.push_back(DrawableRecord{m_Sharegroup, renderbuffer, layer});
    return true;
}

bool GLContext::PresentRenderbuffer()
{
    const GLuint renderbuffer = BoundRenderbuffer();
    for (const DrawableRecord& drawable : s_Drawables)
        if (drawable.sharegroup == m_Sharegroup && drawable.renderbuffer == renderbuffer)
        {
            glFlush();
            ++drawable.layer->presentedFrames;
            return true;
        }
    return false;
}

void* GLContext::GetProcAddress(const char* name)
{
    return name != nullptr ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

int GLContext::LiveCount()
{
    return s_LiveContexts;
}

#if defined(__SANITIZE_ADDRESS__)
// Blocks freed only after the engine's allocators are gone at exit, which then keeps them:
// - Mesa's shader compiler (LLVM) allocates through the program's operator new and drops its caches in
//   its own exit handlers;
// - the Metal layer's execution thread (started by the first commit, joined by its static destructor at
//   exit) frees its start-up record as it ends;
// - Mesa's software driver: a few blocks of its own, reported now and then at exit on a loaded machine with
//   only the driver's frames on their stacks (never the engine's).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libLLVM\nleak:Executor::Commit\nleak:libdbus-1\nleak:swrast_dri.so\n";
}

// Mesa's drivers are loaded at run time and keep thread-local state in blocks the C library allocates with
// malloc. The sanitizer's hook on those look-ups reads a block's size from what it takes for the C
// library's chunk header, which under the sanitizer's own allocator is another record: a nonsense range
// the leak checker then walks at exit and crashes on (this toolchain's sanitizer with this C library).
// Without the hook the checker no longer treats those blocks as thread storage; they stay reachable from
// the C library's own records, so nothing is reported. Weak, so a program's own defaults win; the
// environment's options still apply over these.
extern "C" __attribute__((weak, used, visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
