#pragma once

// Surfex::TexEnv: the texture record of a property sheet's texture property (and of the six per-dimension
// defaults): the texture in effect, its dimension, the property's declared dimension, UV scale, scale and
// offset, texture matrix, texture-coordinate generation, mip bias and the default-texture name. The device
// binds it through its BuiltinTextureBinding part.
//
// A record set from a texture object is in that texture's list of users (Texture::AddTexEnvUser): the
// texture passes its mip bias and UV scale changes to it, and detaches it (texture pointer null) when it
// goes away. The record leaves the list when it is given another texture, cleared or destroyed; a copy
// joins the list of the same texture. Changes that reach the record from the texture tell its owner
// (TexEnvOwner), so the sheet's users see the binding changed. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

namespace Surfex
{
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

// What holds texture records (the property sheets): told when a texture's notice changed a record.
class TexEnvOwner
{
public:
    virtual void OnTexEnvChanged() = 0;

protected:
    ~TexEnvOwner() = default;
};

class TexEnv
{
public:
    // No texture; current and declared dimension as given (a sheet's new records: 0 and 5); UV scale and
    // scale 1, 1, offset 0, 0, identity matrix.
    explicit TexEnv(int currentDimension = kTexDimNone, int declaredDimension = kTexDimAny);
    // Joins the list of the same texture; no owner and no scale/offset slot (the copy's sheet sets them).
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    // Leaves its texture's list.
    ~TexEnv();

    // A texture object: its ID, dimension, UV scale and mip bias, joining its list of users (and leaving the
    // previous texture's). Null clears. False, with "Error assigning %s texture to %s texture property:
    // Dimensions must match" logged, when the declared dimension is not any and differs from the texture's;
    // the texture stays set.
    bool SetTexture(Texture* texture);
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

    // The texture's notices. Each stores the value and tells the owner; the UV scale also refills the
    // scale/offset slot (scale times UV scale, offset).
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);
    // The scale/offset slot, when there is one, becomes (UV scale x * scale x, UV scale y * scale y, offset).
    void FillScaleOffsetSlot() const;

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
    float GetMipBias() const { return m_Binding.mipBias; }
    int32_t GetMatrixName() const { return m_MatrixName; }
    int32_t GetDefaultTextureName() const { return m_DefaultTextureName; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    bool IsIdentityMatrix() const { return m_Binding.identityMatrix; }
    // The texture object whose list holds this record (null for none, an ID-only texture or after the
    // texture went away) and the record's index in that list (-1 then).
    Texture* GetTexture() const { return m_Texture; }
    int GetUserIndex() const { return m_UserIndex; }

    TexEnvOwner* owner = nullptr;
    // The entry's scale/offset slot (null until the sheet resolves it).
    float* scaleOffsetSlot = nullptr;

private:
    friend class ::Texture;
    void LeaveTexture();

    BuiltinTextureBinding m_Binding;
    int m_DeclaredDimension;
    Texture* m_Texture = nullptr;
    int m_UserIndex = -1;
    float m_UVScale[2] = {1, 1};
    float m_Scale[2] = {1, 1};
    float m_Offset[2] = {0, 0};
    int32_t m_MatrixName = -1;
    int32_t m_DefaultTextureName = -1;
};
} // namespace Surfex
