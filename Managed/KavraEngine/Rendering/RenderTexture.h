#pragma once

// KavraEngine.RenderTexture: textures the device renders into. Scripts borrow them from the engine's pool
// of temporary render textures for a few frames and give them back; each member is one internal call.

#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Rendering/Texture.h"

namespace kavraengine
{
// How the colour surface converts on reads and writes: sRGB when the project renders in linear colour
// space, never, or always (the sRGB cases never for the device's default HDR format).
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

struct RenderTexture : Texture
{
    VANTOR_DECLARE_CLASS(RenderTexture);

    // A temporary render texture of that size (a size below 1 follows the current camera: -n is its n-th
    // part), depth buffer (bits: 0 or less none, up to 16 a 16-bit one, more a 24-bit one), format,
    // colour conversion and samples per pixel. Its contents are undefined: a reused texture is discarded
    // when handed out. Null when the request cannot be met (a cube that is not square and a power of two,
    // anti-aliasing other than 1, 2, 4 or 8, a camera size without a camera).
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite, int32_t antiAliasing);
    // Default conversion, one sample.
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format);
    // No depth buffer, the device's default format, default conversion, one sample.
    static RenderTexture* GetTemporary(int32_t width, int32_t height);
    // Back to the pool for a later GetTemporary to reuse; unused ones are destroyed after a few frames.
    // Null or a destroyed texture: nothing. A texture not lent by GetTemporary (or given back twice) is
    // reported in the log and left alone.
    static void ReleaseTemporary(RenderTexture* temp);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::RenderTextureReadWrite);
