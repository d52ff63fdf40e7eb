// Compiles patched shader texts with the machine's OpenGL ES driver (Mesa's
// software renderer without a display). The driver is loaded at run time and
// the tests are skipped where there is none, so the test program has no
// link-time dependency on EGL or GLES.

#define EGL_EGL_PROTOTYPES 0
// With both macros at 0, the Khronos headers declare the PFN... pointer types but none of the core
// functions. A direct call such as glCreateShader() then fails to compile instead of bringing a
// link-time dependency back. The macros have to stand before the includes to have this effect.
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/GfxSupport/FogPatchGLES.h"

namespace
{
// Holds one current OpenGL ES context and the entry points loaded for it. The constructor does the
// whole setup and ends either with m_Available set or with a reason for WhyNot(). CompileAndLink()
// must not be called unless IsAvailable() returns true, because the function pointers may still be
// null.
class GlslCompiler
{
public:
    // The first call runs the constructor and makes the context current on the calling thread. A
    // GL context is current per thread, so later compiles have to come from that same thread.
    static GlslCompiler& Get()
    {
        static GlslCompiler compiler; // kept for the whole run: the driver must stay loaded
        return compiler;
    }

    bool IsAvailable() const { return m_Available; }
    const char* WhyNot() const { return m_Reason; }

    // Empty when both stages compile and link; else the driver's log.
    std::string CompileAndLink(const char* vertex, const char* fragment)
    {
        // Both stages are compiled even when the first one fails, so a single log can show the
        // errors of both.
        std::string log;
        const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
        // When a stage failed, the log already holds its entry, and linking would add nothing
        // useful.
        if (vs != 0 && fs != 0)
        {
            const GLuint program = m_CreateProgram();
            m_AttachShader(program, vs);
            m_AttachShader(program, fs);
            m_LinkProgram(program);
            // Starts at 0, so a status query that writes nothing counts as a failed link.
            GLint linked = 0;
            m_GetProgramiv(program, GL_LINK_STATUS, &linked);
            if (!linked)
            {
                // The zero fill keeps the text terminated whatever the driver writes. Logs are cut
                // at 4095 characters. The "link: " prefix makes the result non-empty even when the
                // driver gives no log, so a failure can't pass for success.
                char text[4096] = {};
                m_GetProgramInfoLog(program, sizeof(text), nullptr, text);
                log += std::string("link: ") + text;
            }
            // Deleting the program detaches its shaders. The deletes below then release them at
            // once instead of only marking them.
            m_DeleteProgram(program);
        }
        if (vs != 0)
            m_DeleteShader(vs);
        if (fs != 0)
            m_DeleteShader(fs);
        return log;
    }

private:
    // F is deduced from the pointer passed in, so the cast always matches the declared type of the
    // target. m_GetProcAddress must be set before the first use. Core functions such as
    // glCreateShader are looked up this way too, which needs an EGL that returns core entry points
    // and not just extensions.
    template <class F> bool Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(m_GetProcAddress(name));
        return function != nullptr;
    }

    // Goes from the libraries to the entry points, the display, the configuration and the context,
    // as each step needs the one before. The first failure records its reason and returns with
    // m_Available still false, which skips the test instead of failing it.
    GlslCompiler()
    {
        // These are the run-time library names, so no development package is needed on the
        // machine. The handles are never closed, because the stored function pointers point into
        // the libraries.
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        void* gles = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (egl == nullptr || gles == nullptr)
        {
            Fail("libEGL.so.1 or libGLESv2.so.2 not found");
            return;
        }
        m_GetProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(egl, "eglGetProcAddress"));
        if (m_GetProcAddress == nullptr)
        {
            Fail("no eglGetProcAddress");
            return;
        }
        PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
        PFNEGLINITIALIZEPROC initialize = nullptr;
        PFNEGLBINDAPIPROC bindAPI = nullptr;
        PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
        PFNEGLCREATECONTEXTPROC createContext = nullptr;
        PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
        // The || chain stops at the first missing name, so the locals after it stay null. They are
        // not used then, because the constructor returns.
        if (!Load(getPlatformDisplay, "eglGetPlatformDisplayEXT") || !Load(initialize, "eglInitialize") ||
            !Load(bindAPI, "eglBindAPI") || !Load(chooseConfig, "eglChooseConfig") ||
            !Load(createContext, "eglCreateContext") || !Load(makeCurrent, "eglMakeCurrent"))
        {
            Fail("EGL entry points missing");
            return;
        }
        if (!Load(m_CreateShader, "glCreateShader") || !Load(m_ShaderSource, "glShaderSource") ||
            !Load(m_CompileShader, "glCompileShader") || !Load(m_GetShaderiv, "glGetShaderiv") ||
            !Load(m_GetShaderInfoLog, "glGetShaderInfoLog") || !Load(m_DeleteShader, "glDeleteShader") ||
            !Load(m_CreateProgram, "glCreateProgram") || !Load(m_AttachShader, "glAttachShader") ||
            !Load(m_LinkProgram, "glLinkProgram") || !Load(m_GetProgramiv, "glGetProgramiv") ||
            !Load(m_GetProgramInfoLog, "glGetProgramInfoLog") || !Load(m_DeleteProgram, "glDeleteProgram"))
        {
            Fail("GLES entry points missing");
            return;
        }

        // The surfaceless platform needs no window system, which lets the test run on machines
        // without a display.
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // The order inside the condition matters: the display must be initialized before use, and
        // eglBindAPI decides which kind of context eglCreateContext makes further down.
        if (display == EGL_NO_DISPLAY || !initialize(display, &major, &minor) || !bindAPI(EGL_OPENGL_ES_API))
        {
            Fail("no surfaceless EGL display");
            return;
        }
        // EGL_SURFACE_TYPE is given because its default asks for window support, which a
        // surfaceless display may not offer.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES2_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // eglChooseConfig can succeed with zero matches, so the count is checked as well.
        if (!chooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        {
            Fail("no OpenGL ES configuration");
            return;
        }
        // A version 3 context accepts "#version 300 es" texts as well as GLSL ES 1.00 ones, and
        // kShaders holds both kinds.
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        // No surface is bound, since nothing is drawn: compiling and linking need just a current
        // context.
        if (context == EGL_NO_CONTEXT || !makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        {
            Fail("no OpenGL ES 3 context");
            return;
        }
        m_Available = true;
    }

    // Returns a shader the caller must delete, or 0 after adding the driver's log under the
    // stage's name. On failure the shader is deleted here, so CompileAndLink() has nothing to
    // release for a 0.
    GLuint Compile(GLenum stage, const char* text, std::string& log)
    {
        const GLuint shader = m_CreateShader(stage);
        // The null length array tells the driver that the text ends at its terminating zero.
        m_ShaderSource(shader, 1, &text, nullptr);
        m_CompileShader(shader);
        GLint compiled = 0;
        m_GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled)
            return shader;
        char text2[4096] = {};
        m_GetShaderInfoLog(shader, sizeof(text2), nullptr, text2);
        log += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + text2;
        m_DeleteShader(shader);
        return 0;
    }

    // Keeps the pointer and does not copy the text, so the reason must outlive the object; the
    // callers pass string literals.
    void Fail(const char* reason) { m_Reason = reason; }

    bool m_Available = false;
    const char* m_Reason = "";
    PFNEGLGETPROCADDRESSPROC m_GetProcAddress = nullptr;
    PFNGLCREATESHADERPROC m_CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC m_ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC m_CompileShader = nullptr;
    PFNGLGETSHADERIVPROC m_GetShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC m_GetShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC m_DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC m_CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC m_AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC m_LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC m_GetProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC m_GetProgramInfoLog = nullptr;
    PFNGLDELETEPROGRAMPROC m_DeleteProgram = nullptr;
};

struct ShaderPair
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Each pair must compile as it stands, because the test checks it unpatched first. GLSL ES
// fragment shaders have no default float precision, so a new fragment text has to qualify its
// floats or set a default.
const ShaderPair kShaders[] = {
    {"GLSL ES 1.00 textured",
     "#define gl_ModelViewProjectionMatrix glstate_matrix_mvp\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "attribute vec4 _glesVertex;\n"
     "attribute vec4 _glesMultiTexCoord0;\n"
     "uniform highp vec4 _MainTex_ST;\n"
     "varying mediump vec2 xlv_TEXCOORD0;\n"
     "void main ()\n"
     "{\n"
     "  mediump vec2 tmpvar_1;\n"
     "  tmpvar_1 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);\n"
     "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
     "  xlv_TEXCOORD0 = tmpvar_1;\n"
     "}\n",
     "uniform sampler2D _MainTex;\n"
     "varying mediump vec2 xlv_TEXCOORD0;\n"
     "void main ()\n"
     "{\n"
     "  lowp vec4 tmpvar_1;\n"
     "  tmpvar_1 = texture2D (_MainTex, xlv_TEXCOORD0);\n"
     "  gl_FragColor = tmpvar_1;\n"
     "}\n"},
    {"GLSL ES 3.00 frag data",
     "#version 300 es\n"
     "#define gl_Vertex _glesVertex\n"
     "in vec4 _glesVertex;\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "void main ()\n"
     "{\n"
     "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
     "}\n",
     "#version 300 es\n"
     "precision mediump float;\n"
     "out mediump vec4 _glesFragData[4];\n"
     "uniform lowp vec4 _Color;\n"
     "void main ()\n"
     "{\n"
     "  _glesFragData[0] = _Color;\n"
     "}\n"},
    {"compact bodies with a helper named like main", "attribute vec4 v;void main(){gl_Position=v;}",
     "precision mediump float;\n"
     "lowp vec4 mainColor(){return vec4(1.0);}\n"
     "void main(){gl_FragColor=mainColor();}\n"},
};
} // namespace

// First shows that the driver reports a broken text at all, since a compiler that accepted
// everything would make the later checks worthless. Then each pair is compiled as written and
// again after each patch variant.
TEST(FogPatchGLESCompile, PatchedShadersCompileAndLink)
{
    GlslCompiler& compiler = GlslCompiler::Get();
    if (!compiler.IsAvailable())
        GTEST_SKIP() << "no OpenGL ES driver: " << compiler.WhyNot();
    // The driver does reject what the patch must never produce: an
    // assignment spliced in before a statement's semicolon.
    EXPECT_NE(
        compiler.CompileAndLink(
            "attribute vec4 v;void main(){gl_Position=v;}",
            "precision mediump float;void main(){gl_FragColor=vec4(1.0)\n  gl_FragColor = vec4(0.0);\n;}"),
        "");
    for (const ShaderPair& pair : kShaders)
    {
        // A pair the driver refuses unpatched would say nothing about the patch, so the test stops
        // here.
        ASSERT_EQ(compiler.CompileAndLink(pair.vertex, pair.fragment), "") << pair.name << " (unpatched)";
        for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
            for (bool premultiplied : {false, true})
            {
                // The patch edits both strings in place, so every variant needs fresh copies.
                // Otherwise the second round would patch text that already carries fog.
                EngineString vertex = pair.vertex, fragment = pair.fragment;
                ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, mode, premultiplied)) << pair.name;
                EXPECT_EQ(compiler.CompileAndLink(vertex.c_str(), fragment.c_str()), "")
                    << pair.name << ", mode " << mode << (premultiplied ? ", premultiplied" : "") << "\n"
                    << vertex << "\n----\n"
                    << fragment;
            }
    }
}
