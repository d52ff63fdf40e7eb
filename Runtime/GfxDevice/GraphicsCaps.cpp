/*
 * Keeps the process-wide capability record: builds its defaults, resets it in place, and derives
 * the light pre-pass flag from fields a back end has to fill first.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"

GfxDeviceCaps::GfxDeviceCaps()
{
    // Level 20 together with no render to texture keeps the pre-pass flag false on an untouched
    // record.
    shaderLevel = 20;
    videoMemoryMB = 16.0f;
    maxLights = 8;
    maxAnisoLevel = 1;
    maxTexImageUnits = 8;
    maxTexCoords = 1;
    maxTexUnits = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;
    shaderSystemFlag = true;
    for (int format = 0; format <= 14; ++format)
        supportsTextureFormat[format] = true;
    // The device's default and default HDR formats.
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
    flag4 = true;
    hasScreenSpaceShadowPass = true;
    renderLoopFlag = true;
    shaderLoadingFlag = true;
}

GfxDeviceCaps& GetGraphicsCaps()
{
    // Constructed on the first call, so the order of static initialisation elsewhere does not
    // matter.
    static GfxDeviceCaps s_Caps;
    return s_Caps;
}

void ResetGraphicsCaps()
{
    // Assigns over the same object: references handed out earlier stay valid and see the defaults
    // again.
    GetGraphicsCaps() = GfxDeviceCaps();
}

void UpdateLightPrePassSupport(GfxDeviceCaps& caps)
{
    IGfxShellServices* shell = GetGfxShellServices();
    const int memoryMB = shell != nullptr ? shell->GetPhysicalMemoryMB() : GetPhysicalMemoryMB();
    caps.hasPrePassRenderLoop = caps.shaderLevel >= 30 && caps.hasRenderToTexture &&
                                caps.supportsRenderTextureFormat[1] && caps.hasRenderTargetStencil &&
                                caps.hasTwoSidedStencil && (memoryMB == 0 || memoryMB >= 450);
}

void UpdateLightPrePassSupport()
{
    UpdateLightPrePassSupport(GetGraphicsCaps());
}
