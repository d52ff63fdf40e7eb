#pragma once

// Surfex::TexEnv: the texture record of a property sheet's texture property (and of the six per-dimension
// defaults): the texture in effect, its dimension, the property's declared dimension, UV scale, scale and
// offset, texture matrix, texture-coordinate generation, mip bias and the default-texture name. The device
// binds it through its BuiltinTextureBinding part.
//
// Written here is what the property sheet reads and changes. Setting a texture object (and the texture's
// list of records, Texture::AddTexEnvUser / RemoveTexEnvUser) joins when the texture base offers them;
// until then textures are set by ID (render targets, tests).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

namespace Surfex
{
class PropertySheet;

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
    kTexDimCount = 6
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside 0-5.
const char* GetTextureDimensionName(int dimension);

class TexEnv
{
public:
    // No texture; current and declared dimension as given (a sheet's new records: 0 and 5); UV scale and
    // scale 1, 1, offset 0, 0, identity matrix.
    explicit TexEnv(int currentDimension = kTexDimNone, int declaredDimension = kTexDimAny);
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;

    // A texture given by ID (no texture object): current dimension as given, UV scale as given.
    void SetTextureID(TextureID id, int dimension, float uvScaleX, float uvScaleY);
    // No texture, current dimension 0, UV scale 1, 1.
    void ClearTexture();

    // Values within 1e-6 of the identity (scale 1, 1; offset 0, 0) are stored exactly and keep the identity
    // flag; others clear it. Both are written into the texture matrix (scale at 0 and 5, offset at 12, 13).
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetTexGen(int mode) { m_Binding.texGen = mode; }
    void SetMatrixName(int32_t name) { m_MatrixName = name; }
    void SetDefaultTextureName(int32_t name) { m_DefaultTextureName = name; }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
    void SetMipBias(float bias) { m_Binding.mipBias = bias; }

    // Whether the record can serve a lookup for that dimension: it has a texture and its dimension is the
    // wanted one, or any (5) is wanted.
    bool Matches(int wantedDimension) const
    {
        return m_Binding.textureID != 0 && (wantedDimension == kTexDimAny || m_Binding.dimension == wantedDimension);
    }

    const BuiltinTextureBinding& GetBinding() const { return m_Binding; }
    TextureID GetTextureID() const { return m_Binding.textureID; }
    int GetDimension() const { return m_Binding.dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    int GetTexGen() const { return m_Binding.texGen; }
    int32_t GetMatrixName() const { return m_MatrixName; }
    int32_t GetDefaultTextureName() const { return m_DefaultTextureName; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    bool IsIdentityMatrix() const { return m_Binding.identityMatrix; }
    const Texture* GetTexture() const { return m_Texture; }

    PropertySheet* owner = nullptr;
    // The entry's scale/offset slot (null until the sheet resolves it).
    float* scaleOffsetSlot = nullptr;

private:
    BuiltinTextureBinding m_Binding;
    int m_DeclaredDimension;
    const Texture* m_Texture = nullptr;
    float m_UVScale[2] = {1, 1};
    float m_Scale[2] = {1, 1};
    float m_Offset[2] = {0, 0};
    int32_t m_MatrixName = -1;
    int32_t m_DefaultTextureName = -1;
};
} // namespace Surfex
