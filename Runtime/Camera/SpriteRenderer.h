#pragma once

// SpriteRenderer (class 212): draws one sprite asset on its game object. The sprite's vertices (position
// and uv) go into the device's dynamic vertex buffer with the renderer's tint, and the sprite's texture
// reaches the material through the renderer's property block as "_MainTex" and "_MainTex_TexelSize".
// Sprite renderers that follow one another in the render queue are drawn as dynamic batches (renderer
// type 4's batch routine). Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"

class Texture2D;

class SpriteRenderer : public Renderer, public IBatchableRenderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)

    // Renderer type 4; casts and receives no shadows.
    SpriteRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~SpriteRenderer() override;

    // Class callbacks: initialise (the default-material loader after engine initialisation, the batch
    // routine of renderer type 4); clean-up (both forgotten).
    static void InitializeClass();
    static void CleanupClass();

    // Renderer's step, then new bounds and the sprite's texture into the property block.
    void OnAfterLoad(int mode) override;
    // One material slot holding the default sprite material (null before engine initialisation).
    void ApplyDefaultsOnCreate() override;
    // Stored form after Renderer's: "m_Sprite" (PPtr<Sprite>), "m_Color" (ColorRGBA, aligned after).
    DECLARE_OBJECT_SERIALIZE()

    // The world matrix at full scale and the local box carried through it corner by corner.
    void UpdateTransformInfo() override;
    // The sprite's bounds (z extent 0.1), zero without a sprite.
    void UpdateLocalAABB() override;
    // One draw through the device's dynamic vertex buffer; the world matrix is the caller's.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    int GetRendererType() const override { return kRendererSprite; }

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    // The sprite, resolved once and kept until the reference changes or the sprite goes away (the
    // renderer is one of the sprite's users); null when it does not resolve.
    Sprite* GetResolvedSprite() { return m_ResolvedSprite != nullptr ? m_ResolvedSprite : ResolveSprite(); }
    // The same reference changes nothing; another is stored, then new bounds and texture properties.
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // The resolved sprite's texture into the property block (nothing without a sprite).
    void UpdateSpriteProperties();
    // Index and vertex counts of the resolved sprite; both 0 without one or without indices.
    void GetRenderCounts(uint32_t& indexCount, uint32_t& vertexCount) const;
    // The tint as the vertices carry it: linear in linear colour space, then bytes.
    ColorRGBAf GetDrawColor() const;

    // The engine-initialisation callback that loads "Sprites-Default.mat" once.
    static void LoadDefaultSpriteMaterial();
    static Kavra::Material* GetDefaultSpriteMaterial();
    // Tests: the material new renderers get (null forgets it).
    static void SetDefaultSpriteMaterial(Kavra::Material* material);

private:
    struct SpriteLink : SpriteUser
    {
        explicit SpriteLink(SpriteRenderer& r) : owner(r) {}
        ~SpriteLink() = default;
        void OnSpriteNotification(int code) override
        {
            if (code == 0)
                owner.m_ResolvedSprite = nullptr;
        }
        SpriteRenderer& owner;
    };
    // Resolves the reference and joins the sprite's user list; null when it does not resolve.
    Sprite* ResolveSprite();
    // Forgets the resolved sprite and leaves its user list.
    void ForgetResolvedSprite();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Sprite* m_ResolvedSprite = nullptr;
    SpriteLink m_SpriteLink{*this};
};

// "_MainTex" = the texture's unscaled ID (dimension 2) and "_MainTex_TexelSize" = (texel size x, y, data
// width, height); without a texture ID 0 and the zero vector.
void SetSpriteTextureProperties(RendererPropertyBlock& block, Texture2D* texture);

// The channels a sprite draw writes into the dynamic buffer for the pass's assignment: those of
// GetSpriteChannelMask, with the normal added when only the tangent was asked for (the sprite kernels
// write tangents after normals only).
uint32_t GetSpriteChunkChannels(const VertexChannelBindings& channels);

// Splits a run of sprite renderers (skipping unresolvable sprites) into batches of at most 2048 indices;
// a renderer of more indices is drawn alone. Renderer type 4's batch routine.
void RenderSpriteBatches(const BatchInstance* nodes, size_t count, const VertexChannelBindings& channels);
// One dynamic batch: the first renderer's property block, then each renderer's vertices through its world
// matrix; the sprites' render fences take the device's next CPU fence.
void DrawSpriteBatch(const BatchInstance* nodes, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                     const VertexChannelBindings& channels);

enum
{
    kMaxSpriteBatchIndices = 2048
};
