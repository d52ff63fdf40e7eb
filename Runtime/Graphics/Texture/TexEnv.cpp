#include "Runtime/Graphics/Texture/TexEnv.h"

#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture.h"

namespace Surfex
{
const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "unknown";
}

TexEnv::TexEnv(int currentDimension, int declaredDimension) : m_DeclaredDimension(declaredDimension)
{
    m_Binding.SetDefault();
    m_Binding.textureID = 0;
    m_Binding.dimension = currentDimension;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_Binding(other.m_Binding), m_DeclaredDimension(other.m_DeclaredDimension),
      m_MatrixName(other.m_MatrixName), m_DefaultTextureName(other.m_DefaultTextureName)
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
    // A list that no longer holds the record (it was not found at its index) must not be left pointing here.
    m_Texture = nullptr;
    m_UserIndex = -1;
}

bool TexEnv::SetTexture(Texture* texture)
{
    if (texture == nullptr)
    {
        ClearTexture();
        return true;
    }
    if (texture != m_Texture)
    {
        LeaveTexture();
        texture->AddTexEnvUser(this);
    }
    m_Binding.textureID = texture->GetTextureID();
    m_Binding.dimension = texture->GetDimension();
    m_Binding.mipBias = texture->GetMipBias();
    m_UVScale[0] = texture->GetUVScaleX();
    m_UVScale[1] = texture->GetUVScaleY();
    if (m_DeclaredDimension != kTexDimAny && m_DeclaredDimension != m_Binding.dimension)
    {
        ErrorFormat("Error assigning %s texture to %s texture property: Dimensions must match",
                    GetTextureDimensionName(m_Binding.dimension),
                    GetTextureDimensionName(m_DeclaredDimension));
        return false;
    }
    return true;
}

void TexEnv::SetTextureID(TextureID id, int dimension, float uvScaleX, float uvScaleY)
{
    if (id == 0)
    {
        ClearTexture();
        return;
    }
    LeaveTexture();
    m_Binding.textureID = id;
    m_Binding.dimension = dimension;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
}

void TexEnv::ClearTexture()
{
    m_Binding.textureID = 0;
    m_Binding.dimension = kTexDimNone;
    LeaveTexture();
    m_UVScale[0] = m_UVScale[1] = 1.0f;
}

void TexEnv::SetScale(float x, float y)
{
    if (std::fabs(x - 1.0f) <= 1e-6f && std::fabs(y - 1.0f) <= 1e-6f)
        x = y = 1.0f;
    else
        m_Binding.identityMatrix = false;
    m_Scale[0] = x;
    m_Scale[1] = y;
    m_Binding.textureMatrix[0] = x;
    m_Binding.textureMatrix[5] = y;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) <= 1e-6f && std::fabs(y) <= 1e-6f)
        x = y = 0.0f;
    else
        m_Binding.identityMatrix = false;
    m_Offset[0] = x;
    m_Offset[1] = y;
    m_Binding.textureMatrix[12] = x;
    m_Binding.textureMatrix[13] = y;
}

void TexEnv::SetMipBias(float bias)
{
    m_Binding.mipBias = bias;
    if (owner != nullptr)
        owner->OnTexEnvChanged();
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    FillScaleOffsetSlot();
    if (owner != nullptr)
        owner->OnTexEnvChanged();
}

void TexEnv::FillScaleOffsetSlot() const
{
    if (scaleOffsetSlot == nullptr)
        return;
    scaleOffsetSlot[0] = m_UVScale[0] * m_Scale[0];
    scaleOffsetSlot[1] = m_UVScale[1] * m_Scale[1];
    scaleOffsetSlot[2] = m_Offset[0];
    scaleOffsetSlot[3] = m_Offset[1];
}
} // namespace Surfex
