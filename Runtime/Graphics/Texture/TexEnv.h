#pragma once

// Surfex::TexEnv: the live binding of one texture property of a property sheet (and of each of the
// device's built-in textures): the texture assigned, or the default it falls back to, the declared and the
// actual texture dimension, the material's tiling scale and offset, an optional texture matrix (own or
// from a matrix property), texture-coordinate generation and mip bias.
//
// A binding set from a texture object is in that texture's list of users (Texture::AddTexEnvUser): the
// texture passes its mip bias and UV scale changes to it and detaches it when it goes away (the freed
// texture ID is forgotten too; unloading for a reload only detaches). The binding leaves the list when it is given another texture object, bound to
// a raw texture or destroyed; a copy joins the list of the same texture. Changes that reach the binding
// from the texture tell its owner (TexEnvOwner). Main thread (the device front end's thread) only.
//
// What the binding needs of the layers above it comes through small hooks: the default texture of a
// dimension (SetDefaultTextureIDProvider, filled by the built-in textures), and the bindings that a
// default texture name can name (SetTexEnvNameLookupFunction, filled by the shader system: the device's
// built-in bindings and the global property sheet).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class IShaderPropertySheet;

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

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside 0-5 (never read past the table).
const char* GetTextureDimensionName(int dimension);

// Whether the device can sample a texture of that dimension: false only for 3D without 3D textures.
bool IsTextureDimensionUsable(int dimension);

// The record a fixed-function stage hands to the device: the device's resolved binding (same size and
// offsets), with the texture unit in the first word after the mip bias. flags: bits 0-3 dimension, 4-7
// texture-coordinate generation, bit 8 identity matrix.
struct TextureStageRecord
{
    TextureID textureID;
    uint32_t flags;
    float mipBias;
    int32_t textureUnit;
    uint32_t reserved[2];
    float matrix[16];
};
static_assert(sizeof(TextureStageRecord) == sizeof(ResolvedTextureBinding));
static_assert(offsetof(TextureStageRecord, textureID) == offsetof(ResolvedTextureBinding, textureID));
static_assert(offsetof(TextureStageRecord, flags) == offsetof(ResolvedTextureBinding, flags));
static_assert(offsetof(TextureStageRecord, mipBias) == offsetof(ResolvedTextureBinding, mipBias));
static_assert(offsetof(TextureStageRecord, textureUnit) == offsetof(ResolvedTextureBinding, reserved));
static_assert(offsetof(TextureStageRecord, matrix) == offsetof(ResolvedTextureBinding, matrix));
static_assert(sizeof(TextureStageRecord) == offsetof(TextureStageRecord, matrix) + 16 * sizeof(float),
              "no padding: writing every field clears the record");

// What holds bindings (the property sheets): told when a derived value changed.
class TexEnvOwner
{
public:
    virtual void OnTexEnvChanged() = 0;

protected:
    ~TexEnvOwner() = default;
};

class TexEnv;

// The device texture ID of the default texture of a dimension (0 while nothing provides one).
using DefaultTextureIDProvider = TextureID (*)(int dimension);
void SetDefaultTextureIDProvider(DefaultTextureIDProvider provider);
DefaultTextureIDProvider GetDefaultTextureIDProvider();
TextureID GetDefaultTextureID(int dimension);

// The binding a default texture name stands for: a built-in texture slot (texture-tagged IDs) or the
// global property sheet's binding of that name; null when none.
using TexEnvNameLookupFunction = const TexEnv* (*)(ShaderPropertyNameID name);
void SetTexEnvNameLookupFunction(TexEnvNameLookupFunction function);
TexEnvNameLookupFunction GetTexEnvNameLookupFunction();

class TexEnv
{
public:
    // No texture; current and declared dimension as given (a sheet's new records: 0 and 5); UV scale and
    // scale 1, 1, offset 0, 0, identity matrix, no matrix property, no default name.
    explicit TexEnv(int currentDimension = kTexDimNone, int declaredDimension = kTexDimAny);
    // From a texture property's declared default (TexturePropertyDefault): both dimensions the declared
    // one; the default name and the matrix name as property IDs (a matrix name clears the identity flag).
    template <class Default>
        requires requires(const Default& d) {
            d.defaultTextureName.c_str();
            d.matrixName.c_str();
            d.dimension;
            d.texGenMode;
        }
    explicit TexEnv(const Default& declared)
        : TexEnv(declared.dimension, declared.dimension)
    {
        InitFromDefault(declared.defaultTextureName.c_str(), declared.matrixName.c_str(), declared.texGenMode);
    }
    // Joins the list of the same texture; no owner and no scale/offset vector (the copy's sheet sets them).
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    // Leaves its texture's list.
    ~TexEnv();

    // The binding's texture: its ID (0: none, then the default name's binding), its dimension, the texture
    // object (null: an ID only) and the scale/offset vector to keep up to date. A texture object whose
    // dimension differs from a declared one other than any logs "Error assigning %s texture to %s texture
    // property: Dimensions must match" and stays assigned; false then.
    bool SetTexture(TextureID id, int dimension, Texture* texture, float* scaleOffsetVector);
    // The same from a texture object (null: nothing assigned), keeping the scale/offset vector.
    bool SetTexture(Texture* texture);
    // A texture given by ID only (render targets): the binding leaves any texture's list and takes the UV
    // scale given. ID 0 clears (then the default name's binding).
    void SetTextureID(TextureID id, int dimension, float uScale, float vScale);
    // A texture that is not an asset: bound as is, mip bias 0, out of any texture's list, no vector.
    void BindRawTexture(TextureID id, float uScale, float vScale);
    // For the device's built-in textures: the texture (null clears), then its texel vector (texel width,
    // height, GL width, height) into outVector and into the device's built-in vector of that index
    // (-1: none; an index outside the table is ignored).
    void SetFromTexture(Texture* texture, float* outVector, int builtinVectorIndex);

    // Values within 1e-6 of the identity (scale 1, 1; offset 0, 0) are stored exactly and leave the
    // identity flag alone; others clear it for good. The matrix follows (scale 0 and 5, offset 12, 13).
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y; clears the identity flag. Other indices are ignored.
    void SetScaleOffsetComponent(int index, float value);
    // An own matrix (16 floats, column order): the matrix property is dropped.
    void SetMatrix(const float* matrix);
    void SetTexGenMode(int mode) { m_Binding.texGen = mode; }
    void SetMatrixPropertyID(ShaderPropertyNameID id) { m_MatrixPropertyID = id; }
    void SetDefaultNamePropertyID(ShaderPropertyNameID id) { m_DefaultNamePropertyID = id; }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }

    // The texture's notices: store the value and raise the owner's change flag; the UV scale also
    // refills the scale/offset vector.
    void SetMipBias(float bias);
    void SetUVScale(float u, float v);
    // The scale/offset vector, when there is one, becomes (scale x * u, scale y * v, offset x, offset y).
    void FillScaleOffsetSlot() const;

    // The stage record of a fixed-function stage. With nothing bound the binding takes the device's
    // default texture of its declared dimension (a current dimension of 0 or 5 becomes 2). The matrix: the
    // override property's, else the matrix property's, else the own one (only that keeps the identity
    // flag); a UV scale other than 1, 1 scales the first two rows.
    // Once per stage and draw: the common case (own matrix) stays inline, the rest out of line.
    void FillStageRecord(int textureUnit, ShaderPropertyNameID matrixOverride, const IShaderPropertySheet* sheet,
                         TextureStageRecord& out)
    {
        if (m_Binding.textureID == 0)
            TakeDefaultTexture();
        // Every field is written (the record has no padding): the same as zeroing it first.
        out.textureID = m_Binding.textureID;
        out.textureUnit = textureUnit;
        out.mipBias = m_Binding.mipBias;
        out.reserved[0] = out.reserved[1] = 0;
        const uint32_t flags = (uint32_t(m_Binding.dimension) & 15u) | ((uint32_t(m_Binding.texGen) & 15u) << 4);
        const ShaderPropertyNameID matrixName = matrixOverride != -1 ? matrixOverride : m_MatrixPropertyID;
        bool identity = false;
        if (matrixName == -1)
        {
            std::memcpy(out.matrix, m_Binding.textureMatrix.m_Data, sizeof(out.matrix));
            identity = m_Binding.identityMatrix;
        }
        else
            CopySheetMatrix(matrixName, sheet, out.matrix);
        // UV scale exactly (1, 1), compared as one 64-bit pattern (1.0f has a single encoding).
        uint64_t uvBits;
        std::memcpy(&uvBits, m_UVScale, sizeof(uvBits));
        if (uvBits != kUnitUVScaleBits)
        {
            ApplyUVScale(out.matrix);
            identity = false;
        }
        out.flags = flags | (identity ? 0x100u : 0u);
    }

    // Whether the binding serves a lookup for that dimension: something is bound and its dimension is the
    // wanted one, or any (5) is wanted.
    bool Matches(int wantedDimension) const
    {
        return m_Binding.textureID != 0 && (wantedDimension == kTexDimAny || m_Binding.dimension == wantedDimension);
    }

    // The device's view: effective texture ID, dimension, matrix, texgen, mip bias, identity flag.
    const BuiltinTextureBinding& GetBinding() const { return m_Binding; }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetEffectiveTextureID() const { return m_Binding.textureID; }
    int GetDimension() const { return m_Binding.dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    int GetTexGen() const { return m_Binding.texGen; }
    float GetMipBias() const { return m_Binding.mipBias; }
    ShaderPropertyNameID GetMatrixPropertyID() const { return m_MatrixPropertyID; }
    ShaderPropertyNameID GetDefaultNamePropertyID() const { return m_DefaultNamePropertyID; }
    const float* GetMatrix() const { return m_Binding.textureMatrix.m_Data; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    bool IsIdentityMatrix() const { return m_Binding.identityMatrix; }
    // The texture object whose list holds this binding (null for none, a raw texture or after the texture
    // went away) and the binding's index in that list (-1 then).
    Texture* GetTexture() const { return m_Texture; }
    int GetUserIndex() const { return m_UserIndex; }

    TexEnvOwner* owner = nullptr;
    // The sheet's "_ST" vector of this property (null: none).
    float* scaleOffsetSlot = nullptr;

private:
    friend class ::Texture;
    void InitFromDefault(const char* defaultTextureName, const char* matrixName, int texGenMode);
    void LeaveTexture();
    // The texture went away: the link and both IDs are cleared (its ID no longer names anything).
    void OnTextureDestroyed();
    TextureID ResolveDefaultTextureID() const;
    static constexpr uint64_t kUnitUVScaleBits = 0x3F8000003F800000ull; // (1.0f, 1.0f)
    // The slow paths of FillStageRecord, kept out of its line.
    [[gnu::noinline, gnu::cold]] void TakeDefaultTexture();
    // Elements 0, 4, 8, 12 times the UV scale's u, 1, 5, 9, 13 times its v.
    void ApplyUVScale(float* matrix) const
    {
        for (int column = 0; column < 4; ++column)
        {
            matrix[column * 4 + 0] *= m_UVScale[0];
            matrix[column * 4 + 1] *= m_UVScale[1];
        }
    }
    [[gnu::noinline]] static void CopySheetMatrix(ShaderPropertyNameID name, const IShaderPropertySheet* sheet,
                                                  float* matrix);

    BuiltinTextureBinding m_Binding; // textureID: the effective ID
    int m_DeclaredDimension;
    TextureID m_TextureID = 0;
    Texture* m_Texture = nullptr;
    int m_UserIndex = -1;
    float m_UVScale[2] = {1, 1};
    float m_Scale[2] = {1, 1};
    float m_Offset[2] = {0, 0};
    ShaderPropertyNameID m_MatrixPropertyID = -1;
    ShaderPropertyNameID m_DefaultNamePropertyID = -1;
};
} // namespace Surfex
