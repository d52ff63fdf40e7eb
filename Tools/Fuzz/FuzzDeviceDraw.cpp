// Shader texts built for the OpenGL ES 3.0 device on Mesa (a surfaceless context of the host, drawing into
// a 32 x 32 framebuffer of its own) and drawn: every pass the device kept is applied with the shader's own
// property sheet, as a material's pass is (fixed-function passes with the combiner set made when the pass
// was built, GLSL programs with the variant of the fog mode), and draws a quad. The first byte picks the
// scene's fog mode (bits 0-1). Building and drawing must end without a crash, a sanitizer report or a leak.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Host/GLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
constexpr int kSize = 32;

class DrawShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return 3; }
    void SendFrameStats() override {}
    bool SetupGLESRendering(int, int& width, int& height) override
    {
        width = height = kSize;
        return true;
    }
};
DrawShell s_Shell;
GfxDevice* s_Device = nullptr;

[[noreturn]] void Refuse(const char* why)
{
    std::fprintf(stderr, "fuzz: device_draw: %s\n", why);
    std::abort();
}

// The back buffer: RGBA8 colour and depth-stencil renderbuffers on a framebuffer of the target's own, bound
// before the device is made; then handed to the device as its back buffer.
GLuint s_Renderbuffers[2] = {};
GLuint s_Framebuffer = 0;

void MakeBackBuffer()
{
    GLuint* renderbuffers = s_Renderbuffers;
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
    glGenFramebuffers(1, &s_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Refuse("the back buffer is incomplete");
}

void HandBackBufferToDevice()
{
    RenderSurfaceHandle color = CreateColorSurfaceGLES30(nullptr, 0, s_Renderbuffers[0], kSize, kSize, true, 1, true);
    RenderSurfaceHandle depth = CreateDepthSurfaceGLES30(nullptr, 0, s_Renderbuffers[1], kSize, kSize, true, 1, true);
    RegisterSurfaceFramebufferGLES30(color, depth, s_Framebuffer);
    SetBackbufferSurfacesGLES30(color, depth);
}

void DrawQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        device.ImmediateNormal(0.0f, 0.0f, -1.0f);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll((c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f, 0.0f);
        device.ImmediateVertex(c[0] * 0.8f, c[1] * 0.8f, 0.5f);
    }
    device.ImmediateEnd();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    GLContext* context = GLContext::Create(3);
    if (context == nullptr || !GLContext::SetCurrent(context))
        Refuse("no OpenGL ES 3 context");
    MakeBackBuffer();
    SetGfxShellServices(&s_Shell);
    s_Device = CreateGfxDeviceGLES30();
    if (s_Device == nullptr)
        Refuse("no OpenGL ES 3.0 device");
    SetGfxDevice(s_Device);
    HandBackBufferToDevice();
    GfxRect whole;
    whole.width = kSize;
    whole.height = kSize;
    s_Device->SetViewport(whole);
    Surfex::InitializeShaderSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const int fogMode = input.U8() & 3;
    Surfex::ShaderReferenceIDs dependencies;
    ShaderErrors errors;
    std::string name;
    Surfex::RuntimeShader* shader =
        Surfex::ParseAndBuildShaderText(reinterpret_cast<const char*>(input.Rest()), input.RestSize(), dependencies,
                                        false, kGfxRendererOpenGLES30, errors, name);
    if (shader != nullptr)
    {
        GfxDevice& device = *s_Device;
        device.BeginFrame();
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        Surfex::SetGlobalFogMode(fogMode);
        if (fogMode != 0)
        {
            GfxFogParams fog{};
            fog.mode = fogMode;
            fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
            fog.start = 0.0f;
            fog.end = 10.0f;
            fog.density = 0.1f;
            device.EnableFog(fog);
        }
        const Surfex::PropertySheet* sheet = shader->GetPropertySheet();
        // Twice: the second round meets every pass with what the first left (combiner sets, fog variants).
        for (int round = 0; round < 2; ++round)
            for (size_t s = 0; s < shader->GetSubShaderCount(); ++s)
            {
                Surfex::SubShader& subShader = *shader->GetSubShader(s);
                for (size_t p = 0; p < subShader.GetPassArraySize(); ++p)
                {
                    Surfex::Pass* pass = subShader.GetPass(p);
                    if (pass == nullptr || pass->GetKind() != 0 || !pass->IsSupported(sheet))
                        continue;
                    if (pass->ApplyPass(0, sheet, shader) != nullptr)
                        DrawQuad(device);
                }
            }
        device.DisableFog();
        Surfex::SetGlobalFogMode(0);
        device.EndFrame();
        KAVRA_DELETE(shader, kMemShader);
    }
    fuzz::ResetObjects();
    return 0;
}
