#pragma once

// The built-in textures' IDs (white, black, the default texture of an empty lightmap slot), recorded by
// the built-in textures' initialisation when it makes them; 0 (no texture) until then. Main thread only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct BuiltinTextureIDs
{
    TextureID white = 0;
    TextureID black = 0;
    TextureID defaultTexture = 0;
};

BuiltinTextureIDs& GetBuiltinTextures();
