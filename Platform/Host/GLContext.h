#pragma once

// OpenGL ES contexts in place of the phone's EAGL contexts: Mesa's software renderer on EGL's surfaceless
// platform, one display per process (its driver stays loaded). A context answers the API level it was
// asked for (2 or 3), never the driver's version text; contexts made from another share its objects
// (one sharegroup). A context is current per thread, without a surface: drawing goes to framebuffer
// objects, and a layer's drawable is a renderbuffer whose storage the context gives it.
//
// The levels the host offers follow its --api option: none offers no context; gles2 offers level 2
// only, and sets MESA_GLES_VERSION_OVERRIDE=2.0 before the display's first use, so a level 2 context is a
// real OpenGL ES 2.0 one (the driver reads the variable once per process).

#include <cstdint>

struct HostLayer;

class GLContext
{
public:
    // A new context of apiLevel (2 or 3); with share, in share's sharegroup and at share's level. Null
    // when the host offers no such context.
    static GLContext* Create(int apiLevel, GLContext* share = nullptr);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The level asked for at creation.
    int API() const { return m_API; }
    // The group's identity: the first context of the group (kept alive by its members' use only).
    const void* sharegroup() const { return m_Sharegroup; }

    // Makes context current on the calling thread (null: none). False when EGL refuses.
    static bool SetCurrent(GLContext* context);
    static GLContext* Current();

    // The renderbuffer bound to GL_RENDERBUFFER gets the layer's drawable storage: RGBA8, or RGB565 when
    // the layer asks for it, of the layer's pixel size (bounds x scale). With no layer the storage is
    // released (0 x 0). False for a layer without pixels. Must be current.
    bool RenderbufferStorageFromDrawable(HostLayer* layer);
    // Shows the bound renderbuffer: the layer whose drawable it is counts a presented frame. False when
    // the bound renderbuffer is no layer's drawable.
    bool PresentRenderbuffer();

    // The driver's function address (EGL's lookup), for extension entry points the library does not
    // export.
    static void* GetProcAddress(const char* name);

    // Contexts alive in the process (for tests).
    static int LiveCount();

private:
    GLContext() = default;

    void* m_Context = nullptr;
    const void* m_Sharegroup = nullptr;
    int m_API = 0;
};
