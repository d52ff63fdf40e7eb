#include "Runtime/Camera/SpriteRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/VertexData.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
int g_DefaultSpriteMaterialID = 0;
ShaderPropertyNameID g_MainTexID = -1;
ShaderPropertyNameID g_MainTexTexelSizeID = -1;

void InitPropertyNames()
{
    if (g_MainTexID == -1)
        ShaderPropertyName::Init(g_MainTexID, "_MainTex");
    if (g_MainTexTexelSizeID == -1)
        ShaderPropertyName::Init(g_MainTexTexelSizeID, "_MainTex_TexelSize");
}
} // namespace

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemappingReferences())
        ForgetResolvedSprite();
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Color, "m_Color");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreateMode mode) : Super(kRendererSprite, label, mode)
{
    SetCastShadows(false);
    SetReceiveShadows(false);
}

SpriteRenderer::~SpriteRenderer() = default;

Sprite* SpriteRenderer::ResolveSprite()
{
    m_ResolvedSprite = m_Sprite;
    if (m_ResolvedSprite != nullptr)
        m_ResolvedSprite->GetUsers().push_back(m_SpriteLink);
    return m_ResolvedSprite;
}

void SpriteRenderer::ForgetResolvedSprite()
{
    m_ResolvedSprite = nullptr;
    m_SpriteLink.RemoveFromList();
}

void SpriteRenderer::InitializeClass()
{
    InitPropertyNames();
    GetGlobalCallbacks().afterEngineGraphicsInitialized().Register(&SpriteRenderer::LoadDefaultSpriteMaterial);
    RegisterRendererBatchRoutine(kBatchRendererSprite, &RenderSpriteBatches);
    RegisterSpriteRendererAnimationBinding();
}

void SpriteRenderer::CleanupClass()
{
    // The property names die with the shader system: a later start-up looks them up again.
    g_MainTexID = -1;
    g_MainTexTexelSizeID = -1;
    GetGlobalCallbacks().afterEngineGraphicsInitialized().Unregister(&SpriteRenderer::LoadDefaultSpriteMaterial);
    if (GetRendererBatchRoutine(kBatchRendererSprite) == &RenderSpriteBatches)
        RegisterRendererBatchRoutine(kBatchRendererSprite, nullptr);
    g_DefaultSpriteMaterialID = 0;
    CleanupSpriteRendererAnimationBinding();
}

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    ILoadingServices* loading = GetLoadingServices();
    Object* material = loading != nullptr ? loading->GetBuiltinResource(ClassID::Material, "Sprites-Default.mat")
                                          : nullptr;
    g_DefaultSpriteMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}

Kavra::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return PPtr<Kavra::Material>::Dereference(g_DefaultSpriteMaterialID);
}

void SpriteRenderer::SetDefaultSpriteMaterial(Kavra::Material* material)
{
    g_DefaultSpriteMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}

void SpriteRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    BoundsChanged();
    UpdateSpriteProperties();
}

void SpriteRenderer::ApplyDefaultsOnCreate()
{
    SetMaterialCount(1);
    SetMaterialAtIndex(g_DefaultSpriteMaterialID, 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    ForgetResolvedSprite();
    BoundsChanged();
    UpdateSpriteProperties();
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = GetResolvedSprite();
    if (sprite == nullptr)
        return;
    SetSpriteTextureProperties(GetOrCreatePropertyBlock(), sprite->GetRenderData().texture);
    UpdateCustomPropertiesHash();
}

void SpriteRenderer::GetRenderCounts(uint32_t& indexCount, uint32_t& vertexCount) const
{
    indexCount = vertexCount = 0;
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    indexCount = uint32_t(sprite->GetRenderData().indices.size());
    vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
}

ColorRGBAf SpriteRenderer::GetDrawColor() const
{
    if (GetActiveColorSpace() != 1)
        return m_Color;
    return ColorRGBAf(GammaToLinearSpace(m_Color.r), GammaToLinearSpace(m_Color.g), GammaToLinearSpace(m_Color.b),
                      m_Color.a);
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite;
    GetTransformInfoForWriting().localAABB = sprite != nullptr ? sprite->GetBounds(0.0f, 0.0f) : AABB();
}

void SpriteRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetTransformForRendering();
    if (IsTransformDirty())
    {
        // Full scale stays in the matrix: the sprite's vertices are drawn through it as they are.
        info.transformType =
            (transform.GetLocalToWorldMatrixAndType(info.worldMatrix) &
             ~(kUniformScaleTransformType | kNonUniformScaleTransformType)) |
            kNonUniformScaleTransformType;
        info.invScale = 1.0f;
    }
    if (IsBoundsDirty())
        UpdateLocalAABB();
    TransformAABBByCorners(info.localAABB, info.worldMatrix, info.worldAABB);
}

void SpriteRenderer::Render(int, const VertexChannelBindings& channels)
{
    Sprite* sprite = GetResolvedSprite();
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    const uint32_t indexCount = uint32_t(sprite->GetRenderData().indices.size());
    const uint32_t vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
    const uint32_t mask = GetSpriteChunkChannels(channels);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(mask, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;
    const SpriteRenderData& rd = sprite->GetRenderData();
    const ColorRGBA32 color = GetDrawColor().ToColorRGBA32();
    uint32_t packed;
    std::memcpy(&packed, &color, sizeof(packed));
    TransformVerticesPacked(vertices, Matrix4x4f::Identity(), size_t(vertexCount) * sizeof(SpriteVertex),
                            rd.vertices.data(), packed, (mask & (1u << kVertexChannelNormal)) != 0,
                            (mask & (1u << kVertexChannelTangent)) != 0);
    std::memcpy(indices, rd.indices.data(), size_t(indexCount) * sizeof(uint16_t));
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(device, *block);
    vbo.DrawChunk(channels.GetSourceMask());
}

void SetSpriteTextureProperties(RendererPropertyBlock& block, Texture2D* texture)
{
    InitPropertyNames();
    if (texture != nullptr)
    {
        block.ReplaceTexture(g_MainTexID, 2, texture->GetUnscaledTextureID());
        const float texelSize[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                    float(texture->GetDataWidth()), float(texture->GetDataHeight())};
        block.ReplaceVector(g_MainTexTexelSizeID, texelSize);
    }
    else
    {
        block.ReplaceTexture(g_MainTexID, 2, 0);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        block.ReplaceVector(g_MainTexTexelSizeID, zero);
    }
}

uint32_t GetSpriteChunkChannels(const VertexChannelBindings& channels)
{
    uint32_t mask = GetSpriteChannelMask(channels.GetSourceMask());
    if ((mask & (1u << kVertexChannelTangent)) != 0)
        mask |= 1u << kVertexChannelNormal;
    return mask;
}

namespace
{
// The tint as drawn, with the colour-space answer asked once per batch.
ColorRGBAf DrawColor(const ColorRGBAf& tint, bool linear)
{
    if (!linear)
        return tint;
    return ColorRGBAf(GammaToLinearSpace(tint.r), GammaToLinearSpace(tint.g), GammaToLinearSpace(tint.b), tint.a);
}

// The sprites a run of nodes draws, gathered in one pass over the renderers: the device's item of each
// node that draws (a resolved sprite with indices), and the sprites whose fences the batch sets (a sprite
// drawn by several nodes in a row listed once).
struct SpriteDraws
{
    // Grown, never shrunk: room for the next batch's draws.
    std::vector<DynamicBatchSpriteItem> items;
    std::vector<Sprite*> sprites;

    // Room for capacity draws.
    void Reserve(size_t capacity)
    {
        if (items.size() < capacity)
        {
            items.resize(capacity);
            sprites.resize(capacity);
        }
    }
};

// A sprite's geometry as the batch reads it, worked out once for the nodes in a row that draw it.
struct SpriteGeometry
{
    const Sprite* sprite = nullptr;
    const SpriteVertex* vertices = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t vertexCount = 0; // 0 when the sprite has no indices
    uint32_t indexCount = 0;

    void Read(const Sprite* s)
    {
        const SpriteRenderData& rd = s->GetRenderData();
        sprite = s;
        vertices = rd.vertices.data();
        indices = rd.indices.data();
        indexCount = uint32_t(rd.indices.size());
        vertexCount = indexCount != 0 ? uint32_t(rd.vertices.size()) : 0;
    }
};

// How many nodes ahead of the one being resolved its renderer is fetched.
const size_t kResolvePrefetchDistance = 8;

// The renderer's tint and resolved sprite (adjacent members) towards the cache.
void PrefetchRendererForBatch(const BatchInstance& node)
{
    const auto* renderer = static_cast<const SpriteRenderer*>(node.renderer);
    const char* tint = reinterpret_cast<const char*>(&renderer->GetColor());
    __builtin_prefetch(tint);
    __builtin_prefetch(tint + sizeof(ColorRGBAf) + sizeof(Sprite*));
}

// The draws gathered for the running batch: items [0, itemCount) and the sprites whose fences it sets
// [0, spriteCount) (a sprite that several nodes in a row draw is listed once).
struct GatheredDraws
{
    DynamicBatchSpriteItem* items;
    Sprite** sprites;
};

// One batch: nodes [0, nodeCount), of which the gathered draws draw.
void DrawGatheredSpriteBatch(const BatchInstance* nodes, size_t nodeCount, GatheredDraws draws, size_t itemCount,
                             size_t spriteCount, uint32_t indexTotal, uint32_t vertexTotal,
                             const VertexChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (nodeCount > 0)
        if (RendererPropertyBlock* block = static_cast<SpriteRenderer*>(nodes[0].renderer)->GetPropertyBlock())
            ApplyRendererPropertyBlock(device, *block);
    const uint32_t mask = GetSpriteChunkChannels(channels);
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginDynamicBatching(channels, mask, vertexTotal, indexTotal, kPrimitiveTriangles);
    for (size_t i = 0; i < spriteCount; ++i)
        draws.sprites[i]->SetRenderFence(fence);
    if (itemCount > 0)
        device.DynamicBatchSprites(draws.items, itemCount);
    device.EndDynamicBatching(nodeCount > 0 ? nodes[0].transformType : 0);
    device.InsertCPUFence();
}

// The draws of a run of nodes, gathered and drawn batch by batch; the next batch gathers into the same
// few lines. Each renderer is read once (sprite and tint) and its draw written where the device reads it.
template <bool Linear> class SpriteBatchGatherer
{
public:
    SpriteBatchGatherer(GatheredDraws draws, const VertexChannelBindings& channels)
        : m_Draws(draws), m_Channels(channels)
    {
    }

    void Add(const BatchInstance& node, const SpriteRenderer& renderer, const SpriteGeometry& geometry,
             Sprite* sprite)
    {
        DynamicBatchSpriteItem& item = m_Draws.items[m_ItemCount++];
        item.matrix = &node.world;
        item.vertices = geometry.vertices;
        item.indices = geometry.indices;
        item.vertexCount = geometry.vertexCount;
        item.indexCount = geometry.indexCount;
        item.color = DrawColor(renderer.GetColor(), Linear);
        if (sprite != m_LastListed)
        {
            m_Draws.sprites[m_SpriteCount++] = sprite;
            m_LastListed = sprite;
        }
    }
    void Draw(const BatchInstance* nodes, size_t nodeCount, uint32_t indexTotal, uint32_t vertexTotal)
    {
        DrawGatheredSpriteBatch(nodes, nodeCount, m_Draws, m_ItemCount, m_SpriteCount, indexTotal, vertexTotal,
                                m_Channels);
        m_ItemCount = m_SpriteCount = 0;
        m_LastListed = nullptr;
    }

private:
    GatheredDraws m_Draws;
    const VertexChannelBindings& m_Channels;
    size_t m_ItemCount = 0;
    size_t m_SpriteCount = 0;
    const Sprite* m_LastListed = nullptr;
};

// The running batch is nodes [start, i) with the draws gathered since it began, and nodes without a
// sprite stay inside it and draw nothing. A batch draws at most its index limit of sprites (each that
// draws brings an index at least).
template <bool Linear>
void GatherSpriteBatches(const BatchInstance* nodes, size_t count, const VertexChannelBindings& channels,
                         GatheredDraws draws)
{
    SpriteBatchGatherer<Linear> batch(draws, channels);
    SpriteGeometry geometry;
    size_t start = 0;
    uint32_t indexTotal = 0, vertexTotal = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The renderers lie apart in memory: their lines are asked for a few nodes ahead so that the
        // reads overlap instead of waiting one after another.
        if (i + kResolvePrefetchDistance < count)
            PrefetchRendererForBatch(nodes[i + kResolvePrefetchDistance]);
        SpriteRenderer& renderer = static_cast<SpriteRenderer&>(*nodes[i].renderer);
        Sprite* sprite = renderer.GetResolvedSprite();
        if (sprite == nullptr)
            continue;
        if (sprite != geometry.sprite)
            geometry.Read(sprite);
        const uint32_t indices = geometry.indexCount;
        if (indices > kMaxSpriteBatchIndices)
        {
            if (indexTotal != 0)
                batch.Draw(nodes + start, i - start, indexTotal, vertexTotal);
            batch.Add(nodes[i], renderer, geometry, sprite);
            batch.Draw(nodes + i, 1, indices, geometry.vertexCount);
            indexTotal = vertexTotal = 0;
            start = i + 1;
            continue;
        }
        if (indexTotal + indices > kMaxSpriteBatchIndices)
        {
            batch.Draw(nodes + start, i - start, indexTotal, vertexTotal);
            indexTotal = vertexTotal = 0;
        }
        if (indexTotal == 0)
            start = i;
        if (indices != 0)
            batch.Add(nodes[i], renderer, geometry, sprite);
        indexTotal += indices;
        vertexTotal += geometry.vertexCount;
    }
    if (indexTotal != 0)
        batch.Draw(nodes + start, count - start, indexTotal, vertexTotal);
}
} // namespace

void RenderSpriteBatches(const BatchInstance* nodes, size_t count, const VertexChannelBindings& channels)
{
    static thread_local SpriteDraws s_Draws;
    s_Draws.Reserve(std::min(count, size_t(kMaxSpriteBatchIndices)));
    const GatheredDraws draws{s_Draws.items.data(), s_Draws.sprites.data()};
    if (GetActiveColorSpace() == 1)
        GatherSpriteBatches<true>(nodes, count, channels, draws);
    else
        GatherSpriteBatches<false>(nodes, count, channels, draws);
}

void DrawSpriteBatch(const BatchInstance* nodes, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                     const VertexChannelBindings& channels)
{
    SpriteDraws storage;
    storage.Reserve(count);
    const GatheredDraws draws{storage.items.data(), storage.sprites.data()};
    auto gather = [&](auto batch) {
        SpriteGeometry geometry;
        for (size_t i = 0; i < count; ++i)
        {
            SpriteRenderer& renderer = static_cast<SpriteRenderer&>(*nodes[i].renderer);
            Sprite* sprite = renderer.GetResolvedSprite();
            if (sprite == nullptr)
                continue;
            if (sprite != geometry.sprite)
                geometry.Read(sprite);
            if (geometry.indexCount != 0)
                batch.Add(nodes[i], renderer, geometry, sprite);
        }
        batch.Draw(nodes, count, indexTotal, vertexTotal);
    };
    if (GetActiveColorSpace() == 1)
        gather(SpriteBatchGatherer<true>(draws, channels));
    else
        gather(SpriteBatchGatherer<false>(draws, channels));
}
