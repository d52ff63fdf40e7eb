#pragma once

// KavraEngine.Texture, KavraEngine.Texture2D, KavraEngine.Cubemap and KavraEngine.Texture3D: the texture
// base as scripts see it (size, texel size, sampler modes, the device's handles), two-dimensional textures,
// cube maps and volume textures made by scripts, and the pixels of their CPU copies. Each member is one
// internal call; a null or destroyed texture raises System.NullReferenceException on the native side and
// changes nothing.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Rect.h"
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

// The image index of each face of a cube map.
enum class CubemapFace : int32_t
{
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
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

    // The engine's built-in white texture (null while the built-in textures do not exist).
    static Texture2D* get_whiteTexture();

    // Uploads the CPU copy, rebuilding the mip maps first when asked (uncompressed formats); making it no
    // longer readable frees the copy after the upload. An unreadable texture raises KavraException.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply();

    // The pixel members below work on the CPU copy (changes reach the device at the next Apply). An
    // unreadable texture raises KavraEngine.KavraException "Texture '<name>' is not readable, ..." before
    // anything is read or written; the other failures are logged and leave the texture as it was (single
    // reads then give opaque white, rectangle reads zero colours).

    // Coordinates outside the texture are clamped or wrapped by the wrap mode.
    void SetPixel(int32_t x, int32_t y, Color color);
    static void INTERNAL_CALL_SetPixel(Texture2D* self, int32_t x, int32_t y, Color& color);
    Color GetPixel(int32_t x, int32_t y);
    // u and v are normalised: 0…1 across the texture.
    Color GetPixelBilinear(float u, float v);
    // A Color[] (row by row from row y up) into a block of a mip level; without a block, the whole level.
    void SetPixels(vantor::ManagedArray* colors);
    void SetPixels(vantor::ManagedArray* colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, vantor::ManagedArray* colors);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, vantor::ManagedArray* colors,
                   int32_t miplevel);
    // A new Color[] of the block (the whole level without one), in the same order.
    vantor::ManagedArray* GetPixels();
    vantor::ManagedArray* GetPixels(int32_t miplevel);
    vantor::ManagedArray* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
    vantor::ManagedArray* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel);
    // Copies the source rectangle of the active render target (the screen when none) to (destX, destY),
    // turned the right way up on devices that draw upside down, and rebuilds the mip maps when asked.
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    static void INTERNAL_CALL_ReadPixels(Texture2D* self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps);
    // The texture as a PNG file (byte[]); null when its format can not be encoded.
    vantor::ManagedArray* EncodeToPNG();
};

// Six square faces of one power-of-two size (its images 0-5, see CubemapFace).
struct Cubemap : Texture
{
    VANTOR_DECLARE_CLASS(Cubemap);

    // A new cube map of that face size, every byte 205 and uploaded. A size that is not a power of two
    // or a format the engine does not know raises KavraException "Failed to create texture because of
    // invalid parameters.".
    void Construct(int32_t size, TextureFormat format, bool mipmap);
    static void Internal_Create(Cubemap* cubemap, int32_t size, TextureFormat format, bool mipmap);

    // Unreadable cube maps raise KavraException as Texture2D's pixel members do.
    void SetPixel(CubemapFace face, int32_t x, int32_t y, Color color);
    static void INTERNAL_CALL_SetPixel(Cubemap* self, CubemapFace face, int32_t x, int32_t y, Color& color);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply(bool updateMipmaps);
    void Apply();
    // Blends the face edges of every mip level into their neighbours over that many pixels; needs mip maps.
    void SmoothEdges(int32_t smoothRegionWidthInPixels);
    void SmoothEdges();
};

// A volume of width × height × depth pixels with an optional mip chain.
struct Texture3D : Texture
{
    VANTOR_DECLARE_CLASS(Texture3D);

    // A new volume, every byte 205 and uploaded. Sides that are not powers of two up to 1024 or a format
    // above AlphaLum16 raise KavraException "Failed to create texture because of invalid parameters.".
    void Construct(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap);
    static void Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth,
                                TextureFormat format, bool mipmap);
    // The whole mip level from a Color[]: slice after slice, each row by row.
    void SetPixels(vantor::ManagedArray* colors, int32_t miplevel);
    void SetPixels(vantor::ManagedArray* colors);
    // Rebuilds the mip chain when asked, then uploads.
    void Apply(bool updateMipmaps);
    void Apply();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TextureFormat);
VANTOR_DECLARE_ENUM(kavraengine::CubemapFace);
VANTOR_DECLARE_ENUM(kavraengine::FilterMode);
VANTOR_DECLARE_ENUM(kavraengine::TextureWrapMode);
