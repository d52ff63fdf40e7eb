#pragma once

// What the device sees of the shader layer's fixed-function texture environments. A combiner stage
// reaches the device as {environment, colour word, alpha word}; the environment is the shader layer's
// record of the stage's texture property, opaque here: the device only hands it back to these look-ups,
// which the shader layer installs. Without them a stage has the default binding and a zero colour.

#include <cstdint>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Surfex
{
class PropertySheet;
}

// One fixed-function stage as CreateTextureCombiners receives it; the words are packed as CombinerState.h
// lays them out.
struct ShaderCombinerStage
{
    const void* texEnv = nullptr;
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
};

class ITexEnvServices
{
public:
    virtual ~ITexEnvServices() = default;

    // The stage's texture property resolved against the sheet: texture, dimension, texgen mode, bias,
    // identity flag and matrix; the default binding when the property is missing.
    virtual BuiltinTextureBinding FindTexEnvProperty(const void* texEnv, const Surfex::PropertySheet* props) const = 0;
    // Writes the 88-byte binding of a resolved property; matrixFlags bit 8 is the identity flag.
    virtual void ResolveTexEnv(const BuiltinTextureBinding& property, ShaderPropertyNameID textureName,
                               uint32_t matrixFlags, const Surfex::PropertySheet* props,
                               ResolvedTextureBinding& destination) const = 0;
    // The texture ID and the 4-bit texgen setting of the stage's property; -1 and -1 when it is missing.
    virtual void GetTexEnvTexGen(const void* texEnv, TextureID& outTexture, int& outTexGen,
                                 const Surfex::PropertySheet* props) const = 0;
    // False only for a 3D texture when the device has no 3D textures.
    virtual bool IsTexEnvValidForTexture(const void* texEnv, int dimension) const = 0;
    // The stage's constant colour: its colour property, else per component a literal or a float property.
    virtual Vector4f GetTexEnvConstantColor(const void* texEnv, const Surfex::PropertySheet* props) const = 0;
};

// Null until the shader layer installs its look-ups.
void SetTexEnvServices(ITexEnvServices* services);
ITexEnvServices* GetTexEnvServices();
