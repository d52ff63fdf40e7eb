/*
 * Decodes through a GL driver opened with dlopen, so the tests need no GL library at link time.
 * The constructor resolves the entry points, creates a display and a context without any surface,
 * builds one shader program, and sets the availability flag last. IsAvailable must be true before
 * Decode is called, as Decode uses the loaded pointers unchecked; it leaves its GL error behind
 * for LastError. A context is current on one thread, so calls belong on the thread that first
 * called Get.
 */
#pragma once

// An OpenGL ES 3 context on Mesa (llvmpipe, surfaceless) that decodes compressed images the driver's way:
// the image uploaded with glCompressedTexImage2D, fetched texel by texel into a colour buffer and read
// back. The driver is loaded at run time; IsAvailable says whether it was found.

#define EGL_EGL_PROTOTYPES 0
// With prototypes off the headers still give the types and function pointer types but declare no
// functions; both macros must come before the includes to take effect.
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mesatest
{
class MesaES3
{
public:
    static MesaES3& Get()
    {
        // Built once on the first call, so a failed start is not retried and its reason can still
        // be asked for.
        static MesaES3 context; // kept for the whole run: the driver must stay loaded
        return context;
    }
    bool IsAvailable() const { return m_Available; }
    const std::string& WhyNot() const { return m_Reason; }

    // The driver's decoding of one compressed image: width × height RGBA32 pixels, row 0 first.
    std::vector<uint8_t> Decode(GLenum internalFormat, int width, int height, const std::vector<uint8_t>& data)
    {
        GLuint texture = 0;
        m_GenTextures(1, &texture);
        m_BindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter wants mipmaps; with level 0 alone the texture would be
        // incomplete and would not give its texels.
        m_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(data.size()), data.data());
        GLuint renderbuffer = 0;
        GLuint framebuffer = 0;
        m_GenRenderbuffers(1, &renderbuffer);
        m_BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Same size as the image, so each fragment stands for one texel, with 8 bits per channel
        // to match the bytes read back.
        m_RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        m_GenFramebuffers(1, &framebuffer);
        m_BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // Stays all zero if the framebuffer is not complete.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
        if (m_CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            m_Viewport(0, 0, width, height);
            // The sampler uniform is never set: its initial value 0 means texture unit 0, the
            // default active unit, where the texture is bound.
            m_UseProgram(m_Program);
            m_DrawArrays(GL_TRIANGLES, 0, 3);
            // Rows are width × 4 bytes, so the default pack alignment of 4 adds no padding.
            m_ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        // glGetError also clears the flag it returns, so the value is kept for LastError. It
        // covers the calls above, including the upload.
        m_Error = m_GetError();
        // Deleting bound objects resets their bindings to 0, so the next call starts without them.
        m_DeleteFramebuffers(1, &framebuffer);
        m_DeleteRenderbuffers(1, &renderbuffer);
        m_DeleteTextures(1, &texture);
        return pixels;
    }
    GLenum LastError() const { return m_Error; }

private:
    template <class F> bool Load(F& function, const char* name)
    {
        // F is deduced from the pointer passed in, so the generic address takes the signature of
        // the variable it is stored in.
        function = reinterpret_cast<F>(m_GetProcAddress(name));
        return function != nullptr;
    }
    // Each caller returns right after this, so m_Available stays false.
    void Fail(const char* reason) { m_Reason = reason; }

    // Gives 0 on failure, which is never the name of a shader.
    GLuint Compile(GLenum type, const char* text)
    {
        const GLuint shader = m_CreateShader(type);
        m_ShaderSource(shader, 1, &text, nullptr);
        m_CompileShader(shader);
        GLint ok = 0;
        m_GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    }

    MesaES3()
    {
        // The handles are neither kept nor closed, as the loaded pointers need both libraries for
        // the rest of the run. RTLD_GLOBAL lets libraries loaded later resolve symbols against
        // these.
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        void* gles = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (egl == nullptr || gles == nullptr)
            { Fail("libEGL.so.1 or libGLESv2.so.2 not found"); return; }
        m_GetProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(egl, "eglGetProcAddress"));
        if (m_GetProcAddress == nullptr)
            { Fail("no eglGetProcAddress"); return; }
        PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
        PFNEGLINITIALIZEPROC initialize = nullptr;
        PFNEGLBINDAPIPROC bindAPI = nullptr;
        PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
        PFNEGLCREATECONTEXTPROC createContext = nullptr;
        PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
        if (!Load(getPlatformDisplay, "eglGetPlatformDisplayEXT") || !Load(initialize, "eglInitialize") ||
            !Load(bindAPI, "eglBindAPI") || !Load(chooseConfig, "eglChooseConfig") ||
            !Load(createContext, "eglCreateContext") || !Load(makeCurrent, "eglMakeCurrent"))
            { Fail("EGL entry points missing"); return; }
        bool loaded = Load(m_GenTextures, "glGenTextures") && Load(m_BindTexture, "glBindTexture") &&
                      Load(m_TexParameteri, "glTexParameteri") &&
                      Load(m_CompressedTexImage2D, "glCompressedTexImage2D") &&
                      Load(m_DeleteTextures, "glDeleteTextures") && Load(m_GenRenderbuffers, "glGenRenderbuffers") &&
                      Load(m_BindRenderbuffer, "glBindRenderbuffer") &&
                      Load(m_RenderbufferStorage, "glRenderbufferStorage") &&
                      Load(m_DeleteRenderbuffers, "glDeleteRenderbuffers") &&
                      Load(m_GenFramebuffers, "glGenFramebuffers") && Load(m_BindFramebuffer, "glBindFramebuffer") &&
                      Load(m_FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                      Load(m_CheckFramebufferStatus, "glCheckFramebufferStatus") &&
                      Load(m_DeleteFramebuffers, "glDeleteFramebuffers") && Load(m_Viewport, "glViewport") &&
                      Load(m_UseProgram, "glUseProgram") && Load(m_DrawArrays, "glDrawArrays") &&
                      Load(m_ReadPixels, "glReadPixels") && Load(m_GetError, "glGetError") &&
                      Load(m_CreateShader, "glCreateShader") && Load(m_ShaderSource, "glShaderSource") &&
                      Load(m_CompileShader, "glCompileShader") && Load(m_GetShaderiv, "glGetShaderiv") &&
                      Load(m_CreateProgram, "glCreateProgram") && Load(m_AttachShader, "glAttachShader") &&
                      Load(m_LinkProgram, "glLinkProgram") && Load(m_GetProgramiv, "glGetProgramiv");
        if (!loaded)
            { Fail("GLES entry points missing"); return; }

        // The surfaceless platform needs no window system.
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !initialize(display, &major, &minor) || !bindAPI(EGL_OPENGL_ES_API))
            { Fail("no surfaceless EGL display"); return; }
        // EGL_SURFACE_TYPE has to be given, since its default asks for window support, which a
        // surfaceless display does not offer.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES3_BIT_KHR, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the separate test of the
        // number.
        if (!chooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
            { Fail("no ES3 config"); return; }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION_KHR, 3, EGL_NONE};
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        // Current without a surface, so there is no default framebuffer to draw to; Decode brings
        // its own.
        if (context == EGL_NO_CONTEXT || !makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            { Fail("no ES3 context"); return; }

        // No vertex buffer is needed: the IDs 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), one
        // triangle that covers the whole viewport.
        const GLuint vs = Compile(GL_VERTEX_SHADER,
                                  "#version 300 es\n"
                                  "void main() {\n"
                                  "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
                                  "  gl_Position = vec4(p, 0.0, 1.0);\n"
                                  "}\n");
        // gl_FragCoord lies at pixel centres, so (5.5, 2.5) truncates to texel (5, 2), and
        // texelFetch returns it without filtering.
        const GLuint fs = Compile(GL_FRAGMENT_SHADER,
                                  "#version 300 es\n"
                                  "precision highp float;\n"
                                  "uniform highp sampler2D t;\n"
                                  "out vec4 c;\n"
                                  "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n");
        if (vs == 0 || fs == 0)
            { Fail("shaders do not compile"); return; }
        m_Program = m_CreateProgram();
        m_AttachShader(m_Program, vs);
        m_AttachShader(m_Program, fs);
        m_LinkProgram(m_Program);
        GLint linked = 0;
        m_GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        if (!linked)
            { Fail("program does not link"); return; }
        m_Available = true;
    }

    bool m_Available = false;
    std::string m_Reason;
    // Result of the glGetError call in the latest Decode.
    GLenum m_Error = GL_NO_ERROR;
    GLuint m_Program = 0;
    // Loaded by dlsym; the other entry points come through it and may still be null if the
    // constructor stops early.
    PFNEGLGETPROCADDRESSPROC m_GetProcAddress = nullptr;
    PFNGLGENTEXTURESPROC m_GenTextures = nullptr;
    PFNGLBINDTEXTUREPROC m_BindTexture = nullptr;
    PFNGLTEXPARAMETERIPROC m_TexParameteri = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC m_CompressedTexImage2D = nullptr;
    PFNGLDELETETEXTURESPROC m_DeleteTextures = nullptr;
    PFNGLGENRENDERBUFFERSPROC m_GenRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC m_BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC m_RenderbufferStorage = nullptr;
    PFNGLDELETERENDERBUFFERSPROC m_DeleteRenderbuffers = nullptr;
    PFNGLGENFRAMEBUFFERSPROC m_GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC m_BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC m_FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC m_CheckFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC m_DeleteFramebuffers = nullptr;
    PFNGLVIEWPORTPROC m_Viewport = nullptr;
    PFNGLUSEPROGRAMPROC m_UseProgram = nullptr;
    PFNGLDRAWARRAYSPROC m_DrawArrays = nullptr;
    PFNGLREADPIXELSPROC m_ReadPixels = nullptr;
    PFNGLGETERRORPROC m_GetError = nullptr;
    PFNGLCREATESHADERPROC m_CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC m_ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC m_CompileShader = nullptr;
    PFNGLGETSHADERIVPROC m_GetShaderiv = nullptr;
    PFNGLCREATEPROGRAMPROC m_CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC m_AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC m_LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC m_GetProgramiv = nullptr;
};

} // namespace mesatest
