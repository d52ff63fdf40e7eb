/*
 * Builds, copies and changes one texture record, whose state lies partly in the binding the device
 * reads and partly in the record's own fields. Scale and offset are written to both together, so
 * that the getters and the texture matrix agree. Setting ID 0 takes the same path as clearing the
 * texture.
 */
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>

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

// The owner and scaleOffsetSlot are not copied: they keep their null defaults, so a copy belongs
// to no sheet until they are set.
TexEnv::TexEnv(const TexEnv& other)
    : m_Binding(other.m_Binding), m_DeclaredDimension(other.m_DeclaredDimension), m_Texture(other.m_Texture),
      m_MatrixName(other.m_MatrixName), m_DefaultTextureName(other.m_DefaultTextureName)
{
    for (int i = 0; i < 2; ++i)
    {
        m_UVScale[i] = other.m_UVScale[i];
        m_Scale[i] = other.m_Scale[i];
        m_Offset[i] = other.m_Offset[i];
    }
}

void TexEnv::SetTextureID(TextureID id, int dimension, float uvScaleX, float uvScaleY)
{
    if (id == 0)
    {
        ClearTexture();
        return;
    }
    m_Binding.textureID = id;
    m_Binding.dimension = dimension;
    // An ID comes without a texture object, so an earlier object must not stay beside it.
    m_Texture = nullptr;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
}

void TexEnv::ClearTexture()
{
    m_Binding.textureID = 0;
    m_Binding.dimension = kTexDimNone;
    m_Texture = nullptr;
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
} // namespace Surfex
