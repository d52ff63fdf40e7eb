#pragma once

// What the installed graphics device can do, as scripts ask about it through the system information.
// One record for the process, filled when a device is made; until then (and on the null device of
// headless runs) it describes a basic device: render textures in the common formats, no 3D textures and
// no compute shaders. Main thread only.

#include <cstdint>

#include <string>

// The render-texture formats scripts name, 0 to 20.
constexpr int kRenderTextureFormatCount = 21;

struct GraphicsCaps
{
    std::string deviceVersion;
    int shaderLevel;
    // Render-to-texture usable at all; each format's own flag counts only when this is set.
    bool hasRenderToTexture;
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool has3DTexture;
    // 0 none, 1 restricted (no mipmaps, clamp only), 2 full.
    int npotSupport;
    // Positive when image effects are usable.
    int imageEffectCount;
    bool hasComputeShaders;

    GraphicsCaps();
};

GraphicsCaps& GetGraphicsCaps();
// Back to the basic device's answers.
void ResetGraphicsCaps();
