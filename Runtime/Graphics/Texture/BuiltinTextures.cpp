/*
 * Builds a fixed set of small textures in code, so that rendering has neutral inputs without any
 * asset. CreateBuiltinTextures runs one builder per texture shape; the builder makes a hidden
 * object and calls a pixel function for each texel, and the object's instance ID goes into one
 * shared state table. Accessors, the published texture IDs and the property binding all go back
 * through that table by index. Binding happens only during creation, so the binder has to be
 * installed before the set is made.
 */
#include "Runtime/Graphics/Texture/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

namespace
{
// Hidden: not saved, not shown, not unloaded with the scene.
constexpr int kBuiltinHideFlags = 13;

// These values index both kBuiltinNames and BuiltinState::instanceIDs, so a new entry goes before
// kBuiltinCount and needs its name at the same position in the name table.
enum BuiltinIndex
{
    kFlatNormal,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kRamp,
    kSpotCookie,
    kAttenuation,
    kDefault2D,
    kDefault3D,
    kDefaultCube,
    kDitherMask,
    kBuiltinCount
};

constexpr const char* kBuiltinNames[kBuiltinCount] = {
    "bump",       "white",       "black",     "randomRotation", "red",         "grey",      "ramp",
    "spotCookie", "attenuation", "default2D", "default3D",      "defaultCube", "ditherMask",
};

// Holds instance IDs instead of pointers, because the objects can be destroyed from outside. An ID
// is resolved again on each use, and 0 marks a slot that has no texture.
struct BuiltinState
{
    bool created = false;
    int instanceIDs[kBuiltinCount] = {};
};

BuiltinState& State()
{
    static BuiltinState s_State;
    return s_State;
}

IBuiltinTextureBinder* s_Binder = nullptr;

// The random-rotation generator (xorshift128); its state lives on after the texture is made.
struct RotationRandom
{
    uint32_t x = 0;
    uint32_t y = 1;
    uint32_t z = 0x6C078966u;
    uint32_t w = 0x714ACB3Fu;

    // Shifts the four state words along and mixes the oldest into the newest. On the first call x
    // is 0, so t is 0 and the result is 0x714ACB3F ^ 0xE29 = 0x714AC516. The state must not become
    // all zero, or each later value would be zero too.
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        return w;
    }
};
RotationRandom s_Random;

template <class T> T* MakeHidden()
{
    auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->SetHideFlags(kBuiltinHideFlags);
    return object;
}

using VolumeFunction = void (*)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);

// Fills a volume without mip maps through the callback. If Create refuses, the object is still
// returned, unfilled, so the caller can record it and it is destroyed with the rest of the set.
Texture3D* BuildTexture3D(int width, int height, int depth, TextureFormat format, VolumeFunction function)
{
    Texture3D* texture = MakeHidden<Texture3D>();
    if (texture == nullptr || !texture->Create(width, height, depth, format, false))
        return texture;
    const int bytesPerPixel = TextureFormatBytesPerPixel(format);
    uint8_t* data = texture->GetVolumeDataForWriting();
    // x runs fastest, then y, then z, which is the order of the bytes in memory. In the 4 × 4 × 16
    // one-byte dither volume, voxel (1, 2, 3) lands at (3 * 4 + 2) * 4 + 1 = 57.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                function(data + ((size_t(z) * size_t(height) + size_t(y)) * size_t(width) + size_t(x)) *
                                    size_t(bytesPerPixel),
                         x, y, z, width, height, depth);
    texture->Apply(false);
    return texture;
}

using CubeFunction = void (*)(uint8_t* pixel, const float direction[3]);

Cubemap* BuildCubemap(int size, TextureFormat format, CubeFunction function)
{
    Cubemap* cube = MakeHidden<Cubemap>();
    if (cube == nullptr || !cube->InitImages(size, size, format, 0, 6))
        return cube;
    const int bytesPerPixel = TextureFormatBytesPerPixel(format);
    for (int face = 0; face < 6; ++face)
    {
        // The six faces lie one after another, each GetCompleteImageSize bytes long, so the face
        // number times that size gives the face's first pixel.
        uint8_t* data = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize());
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
            {
                float direction[3];
                builtintextures::CubeFaceDirection(face, i, j, size, direction);
                function(data + (size_t(j) * size_t(size) + size_t(i)) * size_t(bytesPerPixel), direction);
            }
    }
    cube->ApplyWithoutMipmaps();
    cube->SetWrapMode(1);
    cube->ApplySettings();
    return cube;
}

// Writes four bytes, so it suits only formats of at least four bytes per pixel. The one-byte and
// two-byte textures have pixel functions that write their own bytes.
void Fill(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

void WhitePixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 255, 255, 255, 255);
}
// Alpha is 0 as well as the colour, so a shader that reads alpha from this texture gets 0, not 1.
void BlackPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 0, 0, 0, 0);
}
void RedPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 255, 0, 0, 0);
}
void GreyPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 127, 127, 127, 127);
}
// A normal of (0, 0, 1) packed as n * 0.5 + 0.5. Unpacking 127 gives 127 / 255 * 2 - 1, about
// -0.004, so x and y are nearly but not exactly zero.
void FlatNormalPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 127, 127, 255, 127);
}
void DefaultGreyPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    Fill(p, 128, 128, 128, 128);
}
// The column number is the grey value, which works because the ramp is 256 wide. A wider texture
// would wrap back to 0 at column 256.
void RampPixel(Texture2D&, uint8_t* p, int x, int, int, int)
{
    const uint8_t v = uint8_t(x);
    Fill(p, v, v, v, v);
}
// Stores a rotation matrix (c, -s, s, c) in the four channels, each moved from -1…1 to 0…1. Angle
// 0, for instance, gives 1, 0.5, 0.5, 1 before the conversion to bytes. Each texel takes one draw
// from the generator, so the fill order decides which texel gets which angle.
void RandomRotationPixel(Texture2D&, uint8_t* p, int, int, int, int)
{
    const uint32_t value = s_Random.Next();
    // The low 23 bits divided by 2^23 give a fraction from 0 up to but not including 1, so the
    // angle stays below a full turn.
    const float angle = float(value & 0x7FFFFFu) * (1.0f / 8388608.0f) * 6.28318530718f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Fill(p, FloatChannelToByte(c * 0.5f + 0.5f), FloatChannelToByte(-s * 0.5f + 0.5f),
         FloatChannelToByte(s * 0.5f + 0.5f), FloatChannelToByte(c * 0.5f + 0.5f));
}
void SpotCookiePixel(Texture2D&, uint8_t* p, int x, int y, int, int)
{
    *p = builtintextures::SpotCookieAlpha(x, y);
}
void Attenuation8Pixel(Texture2D&, uint8_t* p, int x, int, int, int)
{
    *p = builtintextures::Attenuation8(x);
}
void Attenuation16Pixel(Texture2D&, uint8_t* p, int x, int, int, int)
{
    // The low byte is stored first. Column 64 has the value 25575 = 0x63E7, written as 0xE7 and
    // then 0x63.
    const uint16_t value = builtintextures::Attenuation16(x);
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t(value >> 8);
}
void DefaultGreyVoxel(uint8_t* p, int, int, int, int, int, int)
{
    Fill(p, 128, 128, 128, 128);
}
void DitherVoxel(uint8_t* p, int x, int y, int z, int, int, int)
{
    *p = builtintextures::DitherMaskAlpha(x, y, z);
}
void DefaultGreyCubePixel(uint8_t* p, const float*)
{
    Fill(p, 128, 128, 128, 128);
}

// Gives null both for a slot that was not filled and for a texture that has since been destroyed,
// so callers have one case to handle.
Object* Lookup(int index)
{
    const int id = State().instanceIDs[index];
    return id != 0 ? Object::LookupInstanceID(id) : nullptr;
}

TextureID IDOf(int index)
{
    Texture* texture = ObjectDynamicCast<Texture>(Lookup(index));
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// A failed build is recorded as 0, which Lookup treats as no texture, so one failure does not stop
// the rest of the set.
void Remember(int index, Texture* texture)
{
    State().instanceIDs[index] = texture != nullptr ? texture->GetInstanceID() : 0;
}

void SetAnisoZero(Texture* texture)
{
    if (texture != nullptr)
    {
        texture->GetSettingsForWriting().m_Aniso = 0;
        texture->ApplySettings();
    }
}
} // namespace

Texture2D* CreateFilledTexture(int width, int height, TextureFormat format, FillTexelFunction fill, bool mipMaps)
{
    if (width <= 0 || height <= 0 || fill == nullptr)
        return nullptr;
    Texture2D* texture = MakeHidden<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitImages(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1))
    {
        // The object was already created and nobody holds its ID yet, so it has to be destroyed
        // here before null is returned.
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->GetSettingsForWriting().m_Aniso = 0;
    const int bytesPerPixel = TextureFormatBytesPerPixel(format);
    // The callback fills only the full-size level. Smaller levels, when asked for, are derived
    // from it afterwards, so the fill must be finished before the apply call.
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(*texture, data + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel), x, y, width,
                 height);
    if (mipMaps)
        texture->ApplyWithMipmaps();
    else
        texture->ApplyWithoutMipmaps();
    return texture;
}


namespace builtintextures
{
// Falls off with the squared distance from pixel (32, 32), reaching 0 at a radius of 32 pixels.
// The centre gives 255, and pixel (48, 32) has d = 0.25 and gives floor(191.25 + 0.5) = 191. The
// test for d above 1 keeps the corners from producing a negative value for the byte conversion.
uint8_t SpotCookieAlpha(int x, int y)
{
    const float u = float(x - 32) / 32.0f;
    const float v = float(y - 32) / 32.0f;
    const float d = u * u + v * v;
    if (d > 1.0f)
        return 0;
    return uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f));
}

namespace
{
// The light attenuation curve over t = 0…1: inverse-square-like, then faded linearly to 0 from 0.64.
float LightAttenuation(float t)
{
    // Start and length add up to 1, so the fade begins at full strength and reaches 0 at t = 1
    // without a step. At t = 0.82 the base value 1 / 21.5 is halved, to about 0.023.
    const float kFadeStart = 0.64000005f;
    const float kFadeLength = 0.35999995f;
    if (t > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < kFadeStart)
        return a;
    return a * (1.0f - (t - kFadeStart) / kFadeLength);
}
} // namespace

uint8_t Attenuation8(int x)
{
    return uint8_t(std::floor(LightAttenuation(float(x) / 1024.0f) * 255.0f + 0.5f));
}

// The extra bits keep the faint tail of the curve: column 1023 rounds to 7 here but to 0 in the
// 8-bit version. Column 0 has the full value in both.
uint16_t Attenuation16(int x)
{
    return uint16_t(std::floor(LightAttenuation(float(x) / 1024.0f) * 65535.0f + 0.5f));
}

// The table ranks eight pixels of a checkerboard 0 to 7 and gives the other eight 9. Slice 3
// lights ranks 0 to 2, which is 3 of 16 pixels; slice 12 lights ranks 3 and up, the other 13.
// Slices z and 15 - z are thus exact complements, and slice 0 is empty while slice 15 is full.
uint8_t DitherMaskAlpha(int x, int y, int z)
{
    static constexpr int kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const int order = kOrder[(y & 3) * 4 + (x & 3)];
    if (z < 8)
        return order < z ? 255 : 0;
    return order >= 15 - z ? 255 : 0;
}

// The face must be 0 to 5 and n above 0. The result is not normalised: the face's own axis is
// exactly 1 or -1. Coordinates are taken at the pixel's first edge, so with n = 4 they run -1,
// -0.5, 0, 0.5. Face 0 with i = 3 and j = 1 gives (1, 0.5, -0.5).
void CubeFaceDirection(int face, int i, int j, int n, float direction[3])
{
    struct FaceAxes
    {
        int sAxis;
        float sSign;
        int tAxis;
        float tSign;
        int fixedAxis;
        float fixedValue;
    };
    static constexpr FaceAxes kFaces[6] = {
        {2, -1.0f, 1, -1.0f, 0, 1.0f}, {2, 1.0f, 1, -1.0f, 0, -1.0f}, {0, 1.0f, 2, 1.0f, 1, 1.0f},
        {0, 1.0f, 2, -1.0f, 1, -1.0f}, {0, 1.0f, 1, -1.0f, 2, 1.0f},  {0, -1.0f, 1, -1.0f, 2, -1.0f},
    };
    const FaceAxes& axes = kFaces[face];
    direction[axes.sAxis] = axes.sSign * (float(i) / float(n) * 2.0f - 1.0f);
    direction[axes.tAxis] = axes.tSign * (float(j) / float(n) * 2.0f - 1.0f);
    direction[axes.fixedAxis] = axes.fixedValue;
}
} // namespace builtintextures

// Creation and destruction rewrite this one object in place, so a reference kept by a caller shows
// the current IDs.
BuiltinTextureIDs& GetBuiltinTextures()
{
    static BuiltinTextureIDs s_Textures;
    return s_Textures;
}

// Only stores the pointer: nothing is bound here and no ownership is taken, so the binder must
// stay alive while it is installed.
void SetBuiltinTextureBinder(IBuiltinTextureBinder* binder)
{
    s_Binder = binder;
}

IBuiltinTextureBinder* GetBuiltinTextureBinder()
{
    return s_Binder;
}

void CreateBuiltinTextures()
{
    BuiltinState& state = State();
    // Made once per engine run: a set the engine's shutdown destroyed (a player started again in the same
    // process) is made anew.
    if (state.created && Lookup(kWhite) != nullptr)
        return;
    // Clears IDs left from a destroyed set, so slots skipped below, such as the volume textures on
    // a device without them, read as empty.
    state = BuiltinState();
    state.created = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool volumes = caps.has3DTexture;

    Remember(kFlatNormal, CreateFilledTexture(4, 4, kTexFormatRGBA32, &FlatNormalPixel, false));
    Remember(kWhite, CreateFilledTexture(4, 4, kTexFormatRGBA32, &WhitePixel, false));
    Remember(kBlack, CreateFilledTexture(4, 4, kTexFormatRGBA32, &BlackPixel, false));
    Remember(kRandomRotation, CreateFilledTexture(16, 16, kTexFormatRGBA32, &RandomRotationPixel, false));
    Remember(kRed, CreateFilledTexture(4, 4, kTexFormatRGBA32, &RedPixel, true));
    Remember(kGrey, CreateFilledTexture(4, 4, kTexFormatRGBA32, &GreyPixel, false));
    Texture2D* ramp = CreateFilledTexture(256, 2, kTexFormatRGBA32, &RampPixel, false);
    if (ramp != nullptr)
        ramp->SetWrapMode(1);
    Remember(kRamp, ramp);
    Texture2D* cookie = CreateFilledTexture(64, 64, kTexFormatAlpha8, &SpotCookiePixel, false);
    if (cookie != nullptr)
        cookie->SetWrapMode(1);
    Remember(kSpotCookie, cookie);
    // The 16-bit format is preferred where the device supports it; otherwise the same curve is
    // stored in 8 bits.
    Texture2D* attenuation = caps.supportsTextureFormat[kTexFormatAlphaLum16]
                                 ? CreateFilledTexture(1024, 1, kTexFormatAlphaLum16, &Attenuation16Pixel, false)
                                 : CreateFilledTexture(1024, 1, kTexFormatAlpha8, &Attenuation8Pixel, false);
    if (attenuation != nullptr)
        attenuation->SetWrapMode(1);
    Remember(kAttenuation, attenuation);
    Remember(kDefault2D, CreateFilledTexture(16, 16, kTexFormatRGBA32, &DefaultGreyPixel, false));
    if (volumes)
        Remember(kDefault3D, BuildTexture3D(1, 1, 1, kTexFormatRGBA32, &DefaultGreyVoxel));
    Remember(kDefaultCube, BuildCubemap(1, kTexFormatRGBA32, &DefaultGreyCubePixel));
    if (volumes)
    {
        Texture3D* dither = BuildTexture3D(4, 4, 16, kTexFormatAlpha8, &DitherVoxel);
        if (dither != nullptr)
        {
            // The filter mode is set before SetAnisoZero because that function ends with
            // ApplySettings, which then covers both changes.
            dither->GetSettingsForWriting().m_FilterMode = 0;
            SetAnisoZero(dither);
        }
        Remember(kDitherMask, dither);
    }

    // Recorded before the binder check, so the IDs are available even when no binder is installed.
    BuiltinTextureIDs& ids = GetBuiltinTextures();
    ids.white = IDOf(kWhite);
    ids.black = IDOf(kBlack);
    ids.defaultTexture = IDOf(kDefault2D);

    if (s_Binder == nullptr)
        return;
    const struct
    {
        const char* property;
        int index;
    } bindings[] = {
        {"white", kWhite},
        {"black", kBlack},
        {"red", kRed},
        {"gray", kGrey},
        {"grey", kGrey},
        {"grayscaleRamp", kRamp},
        {"greyscaleRamp", kRamp},
        {"bump", kFlatNormal},
        {"lightmap", kBlack},
        {"kavra_Lightmap", kBlack},
        {"kavra_LightmapInd", kBlack},
        {"kavra_LightmapThird", kBlack},
        {"_DitherMaskLOD", kDitherMask},
        {"kavra_RandomRotation16", kRandomRotation},
    };
    // A property whose texture does not exist is skipped and left as it was, as with the dither
    // mask on a device without volume textures.
    for (const auto& binding : bindings)
        if (Texture* texture = ObjectDynamicCast<Texture>(Lookup(binding.index)))
            s_Binder->BindBuiltinTexture(binding.property, texture);
}

// Tells that creation has run, not that the textures still exist: the flag stays true if the
// objects are destroyed elsewhere.
bool AreBuiltinTexturesCreated()
{
    return State().created;
}

Texture2D* GetWhiteTexture()
{
    return ObjectDynamicCast<Texture2D>(Lookup(kWhite));
}

Texture2D* GetBlackTexture()
{
    return ObjectDynamicCast<Texture2D>(Lookup(kBlack));
}

Texture2D* GetAttenuationTexture()
{
    return ObjectDynamicCast<Texture2D>(Lookup(kAttenuation));
}

Texture2D* GetDefaultSpotCookie()
{
    return ObjectDynamicCast<Texture2D>(Lookup(kSpotCookie));
}

TextureID GetBlackTextureID()
{
    return IDOf(kBlack);
}

TextureID GetDefaultTextureIDForDimension(int dimension)
{
    switch (dimension)
    {
    case 0:
    case 2:
    case 5:
        return IDOf(kDefault2D);
    case 3:
        return IDOf(kDefault3D);
    case 4:
        return IDOf(kDefaultCube);
    default:
        return 0;
    }
}

// Matching is exact and uses the built-in names, not the bound property names: "grey" is found but
// "gray" is not. Null also means a known name whose texture was not made or is gone.
Texture* FindBuiltinTextureObject(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int index = 0; index < kBuiltinCount; ++index)
        if (std::strcmp(kBuiltinNames[index], name) == 0)
            return ObjectDynamicCast<Texture>(Lookup(index));
    return nullptr;
}

void DestroyBuiltinTexturesForTests()
{
    BuiltinState& state = State();
    for (int index = 0; index < kBuiltinCount; ++index)
    {
        if (Object* object = Lookup(index))
            DestroySingleObject(object);
        state.instanceIDs[index] = 0;
    }
    state.created = false;
    // Starting the generator again makes the next set's random-rotation texture match that of a
    // first creation.
    s_Random = RotationRandom();
    GetBuiltinTextures() = BuiltinTextureIDs();
}
