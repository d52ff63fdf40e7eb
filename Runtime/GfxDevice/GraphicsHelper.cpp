/*
 * Routes a shader set to a device by one of two paths. A device that is not threadable receives
 * the set and the sheet as they are; a threadable one gets programs, finished layouts and
 * temporary buffers of resolved values. The layouts must be ready before the buffers are filled,
 * since their order decides where a value lands.
 */
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

const IShaderPropertySheet* GraphicsHelper::GetShaderPropertySheet(const Surfex::PropertySheet* props)
{
    IGfxPropertySheetServices* services = GetGfxPropertySheetServices();
    return services != nullptr && props != nullptr ? services->AsShaderPropertySheet(props) : nullptr;
}

void GraphicsHelper::SetShaders(GfxDevice& device, const GfxShaderSet& shaders, const Surfex::PropertySheet* props,
                                int fogMode)
{
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(shaders, props);
        return;
    }
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    const int renderer = device.GetRenderer();
    const bool fogVariants = renderer == kGfxRendererNull || renderer == kGfxRendererOpenGLES20 ||
                             renderer == kGfxRendererOpenGLES20Compatible || renderer == kGfxRendererOpenGLES30;
    // Renderers outside the four above, and negative modes, use the records of fog mode 0.
    const int fog = fogVariants && fogMode > 0 ? fogMode : 0;
    const IShaderPropertySheet* sheet = GetShaderPropertySheet(props);

    // Indexed by shader type; a null entry stands for a type without a program, layout or values.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    uint8_t* buffers[kShaderTypeCount] = {};
    bool variantNeeded = false;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        programs[type] = shaders.programs[type];
        params[type] = shaders.ParamsFor(type, fog);
        if (params[type] != nullptr && params[type]->GetStatus() != GpuProgramParameters::kStatusReady)
            variantNeeded = true;
    }
    // A fog mode's record is unfinished until its variant exists: the variant is made on the first draw
    // under that mode, then the record is finished here, on the main thread.
    if (variantNeeded)
    {
        threadable.CreateShaderFogVariant(programs, fog);
        for (const GpuProgramParameters* p : params)
            if (p != nullptr)
                p->MakeReady();
    }
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        const GpuProgramParameters* p = params[type];
        if (p == nullptr || p->GetBufferSize() == 0)
            continue;
        buffers[type] = static_cast<uint8_t*>(KAVRA_MALLOC(kMemShader, p->GetBufferSize()));
        // Zeroed because PrepareValues may write less than the bound, or not run at all without a
        // sheet; a matrix then reads as a count of 0 floats.
        std::memset(buffers[type], 0, p->GetBufferSize());
        if (sheet != nullptr)
            p->PrepareValues(*sheet, buffers[type], buffers[type], nullptr, nullptr);
    }
    const uint8_t* constBuffers[kShaderTypeCount] = {};
    for (int type = 0; type < kShaderTypeCount; ++type)
        constBuffers[type] = buffers[type];
    // The buffers are freed right after this call, so the device must not keep pointers into them.
    threadable.SetShadersThreadable(programs, params, constBuffers);
    for (uint8_t* buffer : buffers)
        if (buffer != nullptr)
            KAVRA_FREE(kMemShader, buffer);
}

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}
