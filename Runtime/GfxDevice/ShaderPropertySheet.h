#pragma once

// What the device and its programs read of a material's property sheet when they bind parameters. The
// shader system's property sheet implements it; the device layer only looks values up by property name
// ID (ShaderPropertyName). Every lookup says where the value came from, so that a recorded draw knows
// which values it must refresh when it is replayed.

#include <cstdint>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Where a looked-up value came from.
enum ShaderPropertySource
{
    kPropertySourceSheet = 0,    // the sheet itself
    kPropertySourceGlobal = 1,   // the global property sheet
    kPropertySourceBuiltin = 2,  // a device built-in value (IDs tagged in bits 30-31)
    kPropertySourceUnnamed = 3,  // name ID -1: the shared default
    kPropertySourceMissing = 4   // nowhere: the shared default
};

// True for the sources whose value can change after a draw was recorded: the global sheet, a built-in, or
// a missing value (which the global sheet may supply later).
inline bool IsPatchablePropertySource(int source)
{
    return source == kPropertySourceGlobal || source == kPropertySourceBuiltin || source == kPropertySourceMissing;
}

// The returned pointers stay valid until the sheet (or the global sheet, or the device's built-in values)
// changes; a recorded draw keeps them to refresh its values. Never null.
class IShaderPropertySheet
{
public:
    virtual ~IShaderPropertySheet() = default;

    // Missing: 0.
    virtual const float* LookupFloat(ShaderPropertyNameID name, int& outSource) const = 0;
    // Four floats; missing: the zero vector.
    virtual const Vector4f* LookupVector(ShaderPropertyNameID name, int& outSource) const = 0;
    // At most wantedCount floats (outCount says how many); built-in IDs give the device's built-in matrix,
    // a missing name the identity matrix (16 floats at most).
    virtual const float* LookupFloatArray(ShaderPropertyNameID name, int wantedCount, int& outCount,
                                          int& outSource) const = 0;
    // The binding of the texture for that dimension (5: any); missing: the default binding of the
    // dimension.
    virtual const BuiltinTextureBinding* LookupTexture(ShaderPropertyNameID name, int dimension,
                                                       int& outSource) const = 0;
    // A 64-bit buffer handle; missing: the shared zero handle.
    virtual const uint64_t* LookupBuffer(ShaderPropertyNameID name, int& outSource) const = 0;
    // The dimension and texture-coordinate generation mode of a texture property; both -1 when missing.
    virtual void LookupTextureInfo(ShaderPropertyNameID name, int& outDimension, int& outTexGen) const = 0;
};
