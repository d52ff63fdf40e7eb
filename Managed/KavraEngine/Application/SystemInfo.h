#pragma once

// KavraEngine.SystemInfo: what scripts may ask about the device and its graphics.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
// The render-texture formats, 0 to 20 (7: the device's default format).
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    ShadowMap = 3,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    ARGB2101010 = 8,
    DefaultHDR = 9, // the device's default HDR format
    ARGB64 = 10,
    ARGBFloat = 11,
    RGFloat = 12,
    RGHalf = 13,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
    ARGBInt = 17,
    RGInt = 18,
    RInt = 19,
};

struct SystemInfo : vantor::Object
{
    VANTOR_DECLARE_CLASS(SystemInfo);

    static vantor::ManagedString* get_operatingSystem();
    static vantor::ManagedString* get_graphicsDeviceVersion();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    // A format outside 0-20 raises System.ArgumentException.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static int32_t get_npotSupport();
    static vantor::ManagedString* get_deviceName();
    static vantor::ManagedString* get_deviceModel();
    static bool get_supportsAccelerometer();
    static bool get_supportsGyroscope();
    static int32_t get_deviceType();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::RenderTextureFormat);
