#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// ARGB32, Depth, RGB565, ARGB4444, ARGB1555 and the device's default format.
constexpr int kBasicFormats[] = {0, 1, 4, 5, 6, 7};
} // namespace

GraphicsCaps::GraphicsCaps()
    : deviceVersion("Null Device 1.0"), shaderLevel(20),
      hasRenderToTexture(true), supportsRenderTextureFormat{}, has3DTexture(false), npotSupport(1),
      imageEffectCount(1), hasComputeShaders(false)
{
    for (int format : kBasicFormats)
        supportsRenderTextureFormat[format] = true;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps s_Caps;
    return s_Caps;
}

void ResetGraphicsCaps()
{
    GetGraphicsCaps() = GraphicsCaps();
}
