#pragma once

// KavraEngine.Texture and KavraEngine.Texture2D: the texture base as scripts see it (size, texel size,
// sampler modes, the device's handles) and two-dimensional textures made by scripts. Each member is one
// internal call; a null or destroyed texture raises System.NullReferenceException on the native side and
// changes nothing.

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
// The engine's pixel-format codes (0 and the gaps are no format).
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    ARGBFloat = 6,
    RGB565 = 7,
    BGR24 = 8,
    AlphaLum16 = 9,
    DXT1 = 10,
    DXT3 = 11,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    RGBAHalf = 17,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC1_RGB = 34,
    ATC_RGB4 = 35,
    ATC_RGBA8 = 36,
    EAC_R = 41,
    EAC_R_SIGNED = 42,
    EAC_RG = 43,
    EAC_RG_SIGNED = 44,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC1_4x4 = 48,
    ASTC1_5x5 = 49,
    ASTC1_6x6 = 50,
    ASTC1_8x8 = 51,
    ASTC1_10x10 = 52,
    ASTC1_12x12 = 53,
    ASTC2_4x4 = 54,
    ASTC2_5x5 = 55,
    ASTC2_6x6 = 56,
    ASTC2_8x8 = 57,
    ASTC2_10x10 = 58,
    ASTC2_12x12 = 59,
};

enum class FilterMode : int32_t
{
    Point = 0, // never anisotropic
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};

struct Texture : Object
{
    VANTOR_DECLARE_CLASS(Texture);

    // The size of the stored image, through the class's virtual slots (a subclass may override them).
    int32_t get_width();
    int32_t get_height();
    // The base raises System.Exception: a texture's size is set where it is made.
    void set_width(int32_t value);
    void set_height(int32_t value);

    static int32_t Internal_GetWidth(Texture* texture);
    static int32_t Internal_GetHeight(Texture* texture);
    // Stored unchanged; the device is told only when the value changes.
    void set_filterMode(FilterMode value);
    void set_wrapMode(TextureWrapMode value);
    // 1 / width and 1 / height of the texture on the device.
    Vector2 get_texelSize();
    static void Internal_GetTexelSize(Texture* texture, Vector2& output);
    // The device's own handle and name of the texture's GPU image (null and 0 without a device).
    void* GetNativeTexturePtr();
    int32_t GetNativeTextureID();
};

struct Texture2D : Texture
{
    VANTOR_DECLARE_CLASS(Texture2D);

    // The constructors: a new native texture of that size (ARGB32 with mip maps, and gamma-space colour
    // unless linear is asked), every byte 205 and uploaded. Sizes outside 0…10000 or an unknown format
    // raise KavraEngine.KavraException "Failed to create texture because of invalid parameters.".
    void Construct(int32_t width, int32_t height);
    void Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    void Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear);
    // A null texture raises System.NullReferenceException and makes nothing.
    static void Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                                bool linear, void* nativeTexture);

    // Uploads the CPU copy, rebuilding the mip maps first when asked (uncompressed formats); making it no
    // longer readable frees the copy after the upload. An unreadable texture raises KavraException.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TextureFormat);
VANTOR_DECLARE_ENUM(kavraengine::FilterMode);
VANTOR_DECLARE_ENUM(kavraengine::TextureWrapMode);
