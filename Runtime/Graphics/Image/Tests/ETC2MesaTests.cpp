// The ETC2 decoder against Mesa's: the same blocks uploaded with glCompressedTexImage2D on an OpenGL ES 3
// context (llvmpipe, surfaceless), fetched texel by texel into a colour buffer and read back. The
// driver is loaded at run time; without one the tests are skipped.

#define EGL_EGL_PROTOTYPES 0
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Tests/TextureBlockBuilder.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
class MesaES3
{
public:
    static MesaES3& Get()
    {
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
        m_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(data.size()), data.data());
        GLuint renderbuffer = 0;
        GLuint framebuffer = 0;
        m_GenRenderbuffers(1, &renderbuffer);
        m_BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        m_RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        m_GenFramebuffers(1, &framebuffer);
        m_BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
        if (m_CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            m_Viewport(0, 0, width, height);
            m_UseProgram(m_Program);
            m_DrawArrays(GL_TRIANGLES, 0, 3);
            m_ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        m_Error = m_GetError();
        m_DeleteFramebuffers(1, &framebuffer);
        m_DeleteRenderbuffers(1, &renderbuffer);
        m_DeleteTextures(1, &texture);
        return pixels;
    }
    GLenum LastError() const { return m_Error; }

private:
    template <class F> bool Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(m_GetProcAddress(name));
        return function != nullptr;
    }
    void Fail(const char* reason) { m_Reason = reason; }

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

        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !initialize(display, &major, &minor) || !bindAPI(EGL_OPENGL_ES_API))
            { Fail("no surfaceless EGL display"); return; }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES3_BIT_KHR, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        if (!chooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
            { Fail("no ES3 config"); return; }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION_KHR, 3, EGL_NONE};
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT || !makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            { Fail("no ES3 context"); return; }

        const GLuint vs = Compile(GL_VERTEX_SHADER,
                                  "#version 300 es\n"
                                  "void main() {\n"
                                  "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
                                  "  gl_Position = vec4(p, 0.0, 1.0);\n"
                                  "}\n");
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
    GLenum m_Error = GL_NO_ERROR;
    GLuint m_Program = 0;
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

// Deterministic 64-bit words.
uint64_t NextWord(uint64_t& state)
{
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    uint64_t x = state;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 32);
}

// The hand-built blocks of every mode (with and without the flag bit 33), then random blocks.
std::vector<uint64_t> ColourUnits(int count)
{
    using namespace texblocks;
    std::vector<uint64_t> units = {ETC2IndividualBlock(),   ETC2DifferentialBlock(true), ETC2DifferentialBlock(false),
                                   ETC2TBlock(true),        ETC2TBlock(false),           ETC2HBlock(true),
                                   ETC2HBlock(false),       ETC2PlanarBlock(),           ETC2PlanarBlock() & ~(1ull << 33)};
    uint64_t state = 12345;
    while (int(units.size()) < count)
        units.push_back(NextWord(state));
    return units;
}

void CompareWithMesa(TextureFormat format, GLenum internalFormat, int width, int height)
{
    MesaES3& mesa = MesaES3::Get();
    if (!mesa.IsAvailable())
        GTEST_SKIP() << mesa.WhyNot();
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    const std::vector<uint64_t> colour = ColourUnits(blocks);
    std::vector<uint8_t> data;
    uint64_t state = 777;
    for (int b = 0; b < blocks; ++b)
    {
        if (format == kTexFormatETC2_RGBA8)
        {
            const std::vector<uint8_t> alpha = texblocks::BigEndian(NextWord(state));
            data.insert(data.end(), alpha.begin(), alpha.end());
        }
        const std::vector<uint8_t> unit = texblocks::BigEndian(colour[size_t(b)]);
        data.insert(data.end(), unit.begin(), unit.end());
    }
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(width, height, format)));
    const std::vector<uint8_t> expected = mesa.Decode(internalFormat, width, height, data);
    ASSERT_EQ(mesa.LastError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> ours(size_t(width) * size_t(height) * 4, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(format, width, height, data.data(), width, height, ours.data()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            const int block = (y / 4) * ((width + 3) / 4) + x / 4;
            EXPECT_TRUE(std::equal(ours.begin() + long(i), ours.begin() + long(i) + 4, expected.begin() + long(i)))
                << "format " << format << " pixel " << x << "," << y << " block " << block << ": ours " << int(ours[i])
                << " " << int(ours[i + 1]) << " " << int(ours[i + 2]) << " " << int(ours[i + 3]) << ", Mesa "
                << int(expected[i]) << " " << int(expected[i + 1]) << " " << int(expected[i + 2]) << " "
                << int(expected[i + 3]);
        }
}

TEST(ETC2AgainstMesa, RGB)
{
    CompareWithMesa(kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 64, 64);
}

TEST(ETC2AgainstMesa, PunchThroughAlpha)
{
    CompareWithMesa(kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 64, 64);
}

TEST(ETC2AgainstMesa, EACAlpha)
{
    CompareWithMesa(kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 64, 64);
}

TEST(ETC2AgainstMesa, OddSides)
{
    CompareWithMesa(kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 6, 6);
}
} // namespace
