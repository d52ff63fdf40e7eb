#pragma once

// The textures that exist without any asset: white, black, red, grey, a flat normal map, a greyscale ramp,
// a random-rotation texture, the light attenuation and default spot-cookie textures, neutral defaults for
// each texture shape and the dither mask of level-of-detail cross-fades. CreateBuiltinTextures makes them
// once the graphics layer runs (from the engine's after-graphics-initialised callbacks), hands them to the
// device's built-in texture properties through the installed binder, and keeps them for the accessors
// (null or 0 before creation). Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureFormat.h"

class Texture;
class Texture2D;

// The built-in textures' IDs (white, black, the default texture of an empty lightmap slot), recorded by
// CreateBuiltinTextures; 0 (no texture) until then.
struct BuiltinTextureIDs
{
    TextureID white = 0;
    TextureID black = 0;
    TextureID defaultTexture = 0;
};

BuiltinTextureIDs& GetBuiltinTextures();

// Sets a device built-in texture property (by its name: "white", "_DitherMaskLOD"...) to a texture with
// its texel size and data size; a null texture binds nothing. Filled by the shader system, which owns the
// device's built-in texture bindings.
class IBuiltinTextureBinder
{
public:
    virtual void BindBuiltinTexture(const char* name, Texture* texture) = 0;

protected:
    ~IBuiltinTextureBinder() = default;
};
void SetBuiltinTextureBinder(IBuiltinTextureBinder* binder);
IBuiltinTextureBinder* GetBuiltinTextureBinder();

// A hidden run-time 2D texture (hide flags 13, anisotropy 0) of one image of that size and format whose
// texels the function fills, rows from y = 0 and each row from x = 0 (with the texture, the texel's bytes,
// x, y, width and height), then uploaded, mip maps built when asked. Null for a size the texture refuses.
// The built-in textures below and the GUI's clip texture are made by it.
using FillTexelFunction = void (*)(Texture2D& texture, uint8_t* texel, int x, int y, int width, int height);
Texture2D* CreateFilledTexture(int width, int height, TextureFormat format, FillTexelFunction fill, bool mipMaps);

// Creates the set (a second call does nothing) and binds the properties.
void CreateBuiltinTextures();
bool AreBuiltinTexturesCreated();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetDefaultSpotCookie();
TextureID GetBlackTextureID();
// The default grey texture of a shape: 0 (none), 2 and 5 (any) the 2D one, 3 the volume one (0 on a device
// without volume textures), 4 the cube one; 0 for others. The property sheets' default-texture provider.
TextureID GetDefaultTextureIDForDimension(int dimension);

// The built-ins by name, for tests and tools: "white", "black", "red", "grey", "bump", "ramp",
// "randomRotation", "spotCookie", "attenuation", "default2D", "default3D", "defaultCube", "ditherMask".
Texture* FindBuiltinTextureObject(const char* name);

// Destroys the set and forgets it; the random-rotation generator starts again (tests).
void DestroyBuiltinTexturesForTests();

// The pixel functions, each writing the pixel at `pixel`.
namespace builtintextures
{
// One pixel of the 64×64 spot cookie's alpha.
uint8_t SpotCookieAlpha(int x, int y);
// The attenuation of column x of 1024, as 8 bits and as the 16-bit value.
uint8_t Attenuation8(int x);
uint16_t Attenuation16(int x);
// The LOD dither mask's alpha of pixel (x, y) of slice z.
uint8_t DitherMaskAlpha(int x, int y, int z);
// The direction of pixel (i, j) of face f of an n × n cube face.
void CubeFaceDirection(int face, int i, int j, int n, float direction[3]);
} // namespace builtintextures
