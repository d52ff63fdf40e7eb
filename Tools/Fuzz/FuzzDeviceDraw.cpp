// Shader texts built for the OpenGL ES 3.0 device on Mesa (fuzz::StartES3Device, a 32 x 32 back buffer) and
// drawn: every pass the device kept is applied with the shader's own
// property sheet, as a material's pass is (fixed-function passes with the combiner set made when the pass
// was built, GLSL programs with the variant of the fog mode), and draws a quad. The first byte picks the
// scene's fog mode (bits 0-1). Building and drawing must end without a crash, a sanitizer report or a leak.

#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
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
GfxDevice* s_Device = nullptr;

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
    s_Device = &fuzz::StartES3Device(32);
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
