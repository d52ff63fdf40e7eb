/*
 * Keeps the state that drawable objects share: a transform copy refreshed on demand, a lightmap
 * index packed into one byte, and a pointer to a property block. Reads through GetTransformInfo
 * call the derived class's UpdateTransformInfo while a dirty flag is set. The block's values are
 * hashed through a hook table shared by all renderers, so the table must be installed before the
 * hash is computed. They can also be written into a material for the shader's fixed state.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const RendererPropertyBlockHooks* s_PropertyBlockHooks = nullptr;
constexpr uint32_t kCustomPropertiesHashSeed = 0x9747b28cu;
} // namespace

void SetRendererPropertyBlockHooks(const RendererPropertyBlockHooks* hooks)
{
    s_PropertyBlockHooks = hooks;
}

const RendererPropertyBlockHooks* GetRendererPropertyBlockHooks()
{
    return s_PropertyBlockHooks;
}

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType)
{
    m_TransformInfo.worldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The flags are still set during this call, so an override that calls GetTransformInfo or
        // GetWorldAABB on itself would recurse without end.
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = 255;
        return;
    }
    // 255 passes this test and is stored without a log entry, so it reads back as -1.
    if (index > 255 || index < -1)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = 255;
        return;
    }
    m_LightmapIndex = uint8_t(index);
}

void BaseRenderer::UpdateCustomPropertiesHash()
{
    // Cleared first, so that the early return and a hook that reports no words both leave 0
    // instead of the previous block's hash.
    m_CustomPropertiesHash = 0;
    if (m_PropertyBlock == nullptr || s_PropertyBlockHooks == nullptr || s_PropertyBlockHooks->getWords == nullptr)
        return;
    const uint32_t* words = nullptr;
    size_t count = 0;
    if (s_PropertyBlockHooks->getWords(*m_PropertyBlock, words, count) && words != nullptr)
        m_CustomPropertiesHash = ComputeMurmurHash32(words, count * sizeof(uint32_t), kCustomPropertiesHashSeed);
}

void BaseRenderer::ApplyPropertyBlockToMaterial(Kavra::Material& material, const Shader* shader, int) const
{
    // The state properties are the shader's, the same for each of its sub-shaders.
    const RendererPropertyBlock* block = GetPropertyBlock();
    const Surfex::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (block == nullptr || runtime == nullptr || runtime->GetStateProperties().empty())
        return;
    const auto& names = runtime->GetStateProperties();
    const float* values = block->GetValues().data();
    for (const RendererPropertyDescriptor& d : block->GetDescriptors())
    {
        bool listed = false;
        for (ShaderPropertyNameID name : names)
            listed = listed || name == d.name;
        if (!listed || d.textureDimension != 0)
            continue;
        // The offset counts floats, not bytes: a 1 x 4 entry at offset 4 reads floats 4 to 7.
        // Shapes other than the three below are skipped.
        const float* v = values + d.offset;
        if (d.rows == 1 && d.columns == 4)
            material.SetColor(d.name, ColorRGBAf(v[0], v[1], v[2], v[3]));
        else if (d.rows == 1 && d.columns == 1)
            material.SetFloat(d.name, v[0]);
        else if (d.rows == 4 && d.columns == 4)
            material.SetMatrix(d.name, v);
    }
}

