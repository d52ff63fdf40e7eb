/*
 * Keeps the state of a texture binding and turns assignments into the record that FillStageRecord
 * later reads. SetTexture stores the given ID and falls back to the binding named by the default
 * name when that ID is 0; if that also gives 0, FillStageRecord calls TakeDefaultTexture at draw
 * time. Scale and offset live twice, as plain pairs and as elements of the texture matrix, and the
 * setters keep the two in step. The link to a Texture is two-sided: the texture's list holds the
 * binding's address, and the binding holds the texture and its index there, so both sides must
 * change together.
 */
#include "Runtime/Graphics/Texture/TexEnv.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/Texture/Texture.h"

namespace Surfex
{
namespace
{
// Both hooks start out null, and lookups made before they are installed give ID 0, so a binding
// resolved that early stays unbound until it is assigned again or drawn.
DefaultTextureIDProvider s_DefaultTextureIDProvider = nullptr;
TexEnvNameLookupFunction s_NameLookup = nullptr;

constexpr float kIdentityTolerance = 1e-6f;
// The line the dimension message is logged under.
constexpr int kDimensionMessageLine = 137;
} // namespace

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "unknown";
}

bool IsTextureDimensionUsable(int dimension)
{
    return dimension != kTexDim3D || GetGraphicsCaps().has3DTexture;
}

void SetDefaultTextureIDProvider(DefaultTextureIDProvider provider)
{
    s_DefaultTextureIDProvider = provider;
}

DefaultTextureIDProvider GetDefaultTextureIDProvider()
{
    return s_DefaultTextureIDProvider;
}

TextureID GetDefaultTextureID(int dimension)
{
    return s_DefaultTextureIDProvider != nullptr ? s_DefaultTextureIDProvider(dimension) : TextureID(0);
}

void SetTexEnvNameLookupFunction(TexEnvNameLookupFunction function)
{
    s_NameLookup = function;
}

TexEnvNameLookupFunction GetTexEnvNameLookupFunction()
{
    return s_NameLookup;
}

TexEnv::TexEnv(int currentDimension, int declaredDimension) : m_DeclaredDimension(declaredDimension)
{
    m_Binding.SetDefault();
    m_Binding.textureID = 0;
    m_Binding.dimension = currentDimension;
}

void TexEnv::InitFromDefault(const char* defaultTextureName, const char* matrixName, int texGenMode)
{
    // An empty default name names nothing (it is not registered as a property name).
    if (defaultTextureName != nullptr && defaultTextureName[0] != '\0')
        m_DefaultNamePropertyID = ShaderPropertyName::Init(defaultTextureName);
    if (matrixName != nullptr && matrixName[0] != '\0')
    {
        m_MatrixPropertyID = ShaderPropertyName::Init(matrixName);
        m_Binding.identityMatrix = false;
    }
    m_Binding.texGen = texGenMode;
}

// The link is not copied with the other fields, because the copy needs its own index in the
// texture's list. AddTexEnvUser sets both m_Texture and m_UserIndex; copying them directly would
// let the copy's destructor work with the original's index.
TexEnv::TexEnv(const TexEnv& other)
    : m_Binding(other.m_Binding), m_DeclaredDimension(other.m_DeclaredDimension), m_TextureID(other.m_TextureID),
      m_MatrixPropertyID(other.m_MatrixPropertyID), m_DefaultNamePropertyID(other.m_DefaultNamePropertyID)
{
    for (int i = 0; i < 2; ++i)
    {
        m_UVScale[i] = other.m_UVScale[i];
        m_Scale[i] = other.m_Scale[i];
        m_Offset[i] = other.m_Offset[i];
    }
    if (other.m_Texture != nullptr)
        other.m_Texture->AddTexEnvUser(this);
}

TexEnv::~TexEnv()
{
    LeaveTexture();
}

void TexEnv::LeaveTexture()
{
    if (m_Texture != nullptr)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
    // A list that no longer holds the binding (it was not found at its index) must not be left pointing here.
    m_Texture = nullptr;
    m_UserIndex = -1;
}

// Called while the texture walks its list, so it must not call RemoveTexEnvUser, which would
// reorder the list under that loop. The effective ID is cleared only while it equals the assigned
// one; an ID that came from a default belongs to another texture and stays.
void TexEnv::OnTextureDestroyed()
{
    m_Texture = nullptr;
    m_UserIndex = -1;
    // The texture's ID is freed with it and may be handed out again: nothing may keep drawing with it.
    if (m_Binding.textureID == m_TextureID)
        m_Binding.textureID = 0;
    m_TextureID = 0;
}

// Returns the named binding's effective ID as it is now; a later change to that binding is not
// followed until SetTexture runs again. Tag 0 marks an ordinary property name and passes straight
// to the lookup. The check against this stops a binding whose default name leads back to itself
// from taking its own ID.
TextureID TexEnv::ResolveDefaultTextureID() const
{
    const ShaderPropertyNameID name = m_DefaultNamePropertyID;
    if (name == -1)
        return 0;
    const uint32_t tag = static_cast<uint32_t>(name) & kShaderPropertyTagMask;
    // Only a built-in texture name below the slot count names a device binding; a built-in vector or
    // matrix name names no texture.
    if (tag != 0 && (tag != kShaderPropertyBuiltinTextureTag ||
                     (static_cast<uint32_t>(name) & kShaderPropertyIndexMask) >= uint32_t(kBuiltinTextureCount)))
        return 0;
    if (s_NameLookup == nullptr)
        return 0;
    const TexEnv* found = s_NameLookup(name);
    return found != nullptr && found != this ? found->m_Binding.textureID : TextureID(0);
}

// UV scale and mip bias go back to neutral first, so an assignment without a texture object
// inherits nothing from the previous one. The vector is only remembered here; FillScaleOffsetSlot
// writes it. The dimension check comes last, after the assignment is complete, so false reports a
// mismatch and rolls nothing back.
bool TexEnv::SetTexture(TextureID id, int dimension, Texture* texture, float* scaleOffsetVector)
{
    scaleOffsetSlot = scaleOffsetVector;
    m_TextureID = id;
    m_Binding.textureID = id != 0 ? id : ResolveDefaultTextureID();
    m_Binding.dimension = dimension;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_Binding.mipBias = 0.0f;
    if (texture == nullptr)
        return true;
    m_UVScale[0] = texture->GetUVScaleX();
    m_UVScale[1] = texture->GetUVScaleY();
    m_Binding.mipBias = texture->GetMipBias();
    // The old list must be left before joining the new one, since AddTexEnvUser overwrites the
    // index that the removal needs. Assigning the same texture again skips both steps, which keeps
    // the binding from being listed twice.
    if (texture != m_Texture)
    {
        LeaveTexture();
        texture->AddTexEnvUser(this);
    }
    const int textureDimension = texture->GetDimension();
    if (m_DeclaredDimension != kTexDimAny && textureDimension != m_DeclaredDimension)
    {
        const EngineString message =
            FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                         GetTextureDimensionName(textureDimension), GetTextureDimensionName(m_DeclaredDimension));
        LogEngineMessage(message, 0, "", kDimensionMessageLine, kLogError, 0, 0);
        return false;
    }
    return true;
}

bool TexEnv::SetTexture(Texture* texture)
{
    if (texture == nullptr)
        return SetTexture(0, kTexDimNone, nullptr, scaleOffsetSlot);
    return SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, scaleOffsetSlot);
}

void TexEnv::SetTextureID(TextureID id, int dimension, float uScale, float vScale)
{
    // SetTexture resets the UV scale to 1, 1, so the caller's values have to be stored after it.
    SetTexture(id, dimension, nullptr, scaleOffsetSlot);
    // A texture given by ID only takes no texture object's notices.
    LeaveTexture();
    m_UVScale[0] = uScale;
    m_UVScale[1] = vScale;
}

void TexEnv::BindRawTexture(TextureID id, float uScale, float vScale)
{
    m_Binding.textureID = id;
    m_Binding.mipBias = 0.0f;
    LeaveTexture();
    m_UVScale[0] = uScale;
    m_UVScale[1] = vScale;
    scaleOffsetSlot = nullptr;
}

// A null texture returns before either vector is written, so outVector and the device's vector
// keep their earlier values. Otherwise outVector must have room for four floats.
void TexEnv::SetFromTexture(Texture* texture, float* outVector, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        SetTexture(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                            float(texture->GetGLHeight())};
    if (outVector != nullptr)
        std::memcpy(outVector, texel, sizeof(texel));
    if (builtinVectorIndex >= 0 && builtinVectorIndex < kBuiltinVectorCount && IsGfxDevicePresent())
    {
        Vector4f& vector = GetGfxDevice().GetBuiltinParamValues().GetVector(builtinVectorIndex);
        vector = Vector4f(texel[0], texel[1], texel[2], texel[3]);
    }
}

// Snapping needs both components near 1: (1.0000005, 1) is stored as (1, 1), but (1.0000005, 2) is
// stored as given and clears the flag. Returning to 1, 1 does not set the flag again, because
// other matrix elements may come from an offset or from SetMatrix.
void TexEnv::SetScale(float x, float y)
{
    if (std::fabs(x - 1.0f) <= kIdentityTolerance && std::fabs(y - 1.0f) <= kIdentityTolerance)
        x = y = 1.0f;
    else
        m_Binding.identityMatrix = false;
    m_Scale[0] = x;
    m_Scale[1] = y;
    m_Binding.textureMatrix.m_Data[0] = x;
    m_Binding.textureMatrix.m_Data[5] = y;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) <= kIdentityTolerance && std::fabs(y) <= kIdentityTolerance)
        x = y = 0.0f;
    else
        m_Binding.identityMatrix = false;
    m_Offset[0] = x;
    m_Offset[1] = y;
    m_Binding.textureMatrix.m_Data[12] = x;
    m_Binding.textureMatrix.m_Data[13] = y;
}

// Index 2 with value 0.5 sets m_Offset[0] and so matrix element 12. All four matrix elements are
// rewritten from the stored pairs, so scale and offset values placed there by SetMatrix are
// replaced even when one component changes. There is no snapping: the flag is cleared even for an
// identity value.
void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    if (index < 2)
        m_Scale[index] = value;
    else
        m_Offset[index - 2] = value;
    m_Binding.identityMatrix = false;
    float* m = m_Binding.textureMatrix.m_Data;
    m[0] = m_Scale[0];
    m[5] = m_Scale[1];
    m[12] = m_Offset[0];
    m[13] = m_Offset[1];
}

// Dropping the property ID makes FillStageRecord read the own matrix instead of the sheet's. The
// stored scale and offset pairs are not derived from the new matrix.
void TexEnv::SetMatrix(const float* matrix)
{
    if (matrix == nullptr)
        return;
    m_MatrixPropertyID = -1;
    std::memcpy(m_Binding.textureMatrix.m_Data, matrix, 16 * sizeof(float));
    m_Binding.identityMatrix = false;
}

void TexEnv::SetMipBias(float bias)
{
    m_Binding.mipBias = bias;
    if (owner != nullptr)
        owner->OnTexEnvChanged();
}

void TexEnv::SetUVScale(float u, float v)
{
    m_UVScale[0] = u;
    m_UVScale[1] = v;
    // The vector is refilled before the owner is told, so the owner already finds the new values
    // in it.
    FillScaleOffsetSlot();
    if (owner != nullptr)
        owner->OnTexEnvChanged();
}

// The UV scale multiplies the tiling only: scale 2 with UV scale 0.5 gives 1, while an offset of
// 0.25 stays 0.25.
void TexEnv::FillScaleOffsetSlot() const
{
    if (scaleOffsetSlot == nullptr)
        return;
    scaleOffsetSlot[0] = m_Scale[0] * m_UVScale[0];
    scaleOffsetSlot[1] = m_Scale[1] * m_UVScale[1];
    scaleOffsetSlot[2] = m_Offset[0];
    scaleOffsetSlot[3] = m_Offset[1];
}

// Only the effective ID is filled in; m_TextureID still tells what was assigned. A nonzero result
// stays until the next assignment, so later draws skip this path, while a result of 0 makes the
// next draw ask again.
void TexEnv::TakeDefaultTexture()
{
    m_Binding.textureID = GetDefaultTextureID(m_DeclaredDimension);
    if (m_Binding.dimension == kTexDimNone || m_Binding.dimension == kTexDimAny)
        m_Binding.dimension = kTexDim2D;
}

// Starting from the identity covers a missing sheet, a missing property and a short array: 4
// values replace elements 0 to 3, the first column, and the rest stay identity. A longer array is
// cut at 16, the size of the destination.
void TexEnv::CopySheetMatrix(ShaderPropertyNameID name, const IShaderPropertySheet* sheet, float* matrix)
{
    // The sheet's matrix of that name (built-ins, the sheet, the global sheet), else the identity.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(matrix, kIdentity, sizeof(kIdentity));
    if (sheet == nullptr)
        return;
    int count = 0, source = 0;
    const float* values = sheet->LookupFloatArray(name, 16, count, source);
    if (values != nullptr && count > 0)
        std::memcpy(matrix, values, size_t(count < 16 ? count : 16) * sizeof(float));
}
} // namespace Surfex
