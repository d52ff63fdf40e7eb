#pragma once

// KavraEngine.RenderTexture: textures the device renders into. Scripts make their own (the device
// surfaces follow on first use) or borrow them from the engine's pool of temporary render textures for a
// few frames and give them back; each member is one internal call. A null or destroyed texture raises
// System.NullReferenceException on the native side (not ReleaseTemporary and active).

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

    // A new render texture of that size, depth buffer (bits as for GetTemporary) and format (the device's
    // default without one), with sRGB conversion when the project renders in linear colour space. Sizes
    // and formats the engine refuses are logged and left at its defaults.
    void Construct(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format);
    void Construct(int32_t width, int32_t height, int32_t depth);
    // A null wrapper raises System.NullReferenceException and makes nothing.
    static void Internal_CreateRenderTexture(RenderTexture* rt);

    // The size (overrides of Texture's slots). Once the device surfaces exist a new size is refused with
    // "Resizing of render texture that is loaded not supported!" in the log.
    static int32_t Internal_GetWidth(RenderTexture* mono);
    static void Internal_SetWidth(RenderTexture* mono, int32_t width);
    static int32_t Internal_GetHeight(RenderTexture* mono);
    static void Internal_SetHeight(RenderTexture* mono, int32_t height);
    // The settings below are refused the same way (each with its own text) once the surfaces exist.
    static void Internal_SetSRGBReadWrite(RenderTexture* mono, bool sRGB);
    // Bits: 0 or less none, up to 16 a 16-bit buffer, more a 24-bit one.
    void set_depth(int32_t value);
    // Accepted and ignored: render textures need no power-of-two sides.
    void set_isPowerOfTwo(bool value);
    RenderTextureFormat get_format();
    void set_format(RenderTextureFormat value);
    void set_isCubemap(bool value);
    // Lets the device drop the contents of the created surfaces (nothing before they exist).
    void DiscardContents();
    static void INTERNAL_CALL_DiscardContents(RenderTexture* self);
    // Tells the device the next draw into the surfaces keeps their contents on purpose.
    void MarkRestoreExpected();
    static void INTERNAL_CALL_MarkRestoreExpected(RenderTexture* self);
    // The device's target from now on (made on demand); null, or a destroyed texture, the screen. sRGB
    // writes follow the target in linear colour space.
    static void set_active(RenderTexture* value);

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
