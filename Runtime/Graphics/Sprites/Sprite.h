#pragma once

// The sprite asset (class 213): a rectangle cut out of a two-dimensional texture with a ready-made
// triangle mesh for it. The mesh (positions relative to the pivot, in world units, and 16-bit triangle
// indices) comes from the stored form; at run time the sprite computes its vertex texture coordinates,
// its bounds and nine-slice UV rectangles, and on request outlines traced from the texture's alpha.
// Main thread only; the graphics worker may still read the vertices after a draw, so the destructor waits
// on the render fence the sprite renderer recorded.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class Texture2D;

// settingsRaw: bits 0-1 equal to 1 mark a tightly packed sprite; bit 7 derives the vertex texture
// coordinates from uvTransform and the texture size.
enum SpriteSettingsBits
{
    kSpritePackingModeMask = 3,
    kSpritePackedTight = 1,
    kSpriteUVFromTransform = 1 << 7,
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;        // the sprite's (trimmed) texels in texture
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f); // textureRect's corner inside the sprite's rectangle
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f); // x scale, x offset, y scale, y offset
    uint8_t m_NeedsUVRefresh = 1; // not stored

    // With the refresh flag set and bit 7 of settingsRaw set: uv = (pos x scale + offset) / texture size
    // per axis (the device size for a non-power-of-two 2D texture that cannot be used at that size). Bit 7
    // clear only clears the flag; an unresolvable texture keeps it for the next call.
    void RefreshUVs();

    // Stored form (Sprite.cpp): texture, vertex positions, indices (then 4-byte alignment), textureRect,
    // textureRectOffset, settingsRaw, uvTransform.
    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr size_t kMinStoredSize = 60;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A user of a sprite (the sprite renderer, the polygon collider): told with code 0 when the sprite goes
// away and 1 when it changed.
struct SpriteUser : MeshUserListNode
{
    virtual void OnSpriteNotification(int code) = 0;

protected:
    ~SpriteUser() = default;
};
using SpriteUserList = MeshUserList<SpriteUser>;

class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)

    Sprite(MemoryLabel label, ObjectCreateMode mode);
    ~Sprite() override;

    // Computes the vertex texture coordinates.
    void OnAfterLoad(int awakeMode) override;

    // Stored form after the NamedObject part (see Sprite.cpp). Reading checks the indices against the
    // vertices and drops a mesh that names vertices it does not have.
    DECLARE_OBJECT_SERIALIZE()

    // The texture base's reload hook and the class start-up.
    static void MarkAllForUVRefresh();
    static void InitializeClass();
    static void CleanupClass();

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderDataForWriting() { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float ppu) { m_PixelsToUnits = ppu; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }

    // Transparent margins trimmed away at left, bottom, right and top.
    Vector4f GetPadding() const;
    // textureRect in texture coordinates; (0, 0, 1, 1) when the texture does not resolve.
    Vector4f GetOuterUV() const;
    // The rectangle inside the nine-slice border in texture coordinates; (0, 0, 1, 1) without texture.
    Vector4f GetInnerUV() const;
    // Centre (offset - m_Offset / ppu, 0), extents (|width|, |height|) / (2 ppu) and 0.1 in z.
    AABB GetBounds(float xOffset, float yOffset) const;

    // Traces the texture's alpha under m_Rect into paths (one per outline, in sprite-local units) with
    // simplification mode 1; extrude < 0 takes the sprite's own m_Extrude.
    void GenerateOutline(int alphaTolerance, int holeFlags, std::vector<DynamicArray<Vector2f>>& paths, int extrude,
                         float detail);

    // The render fence: set by the sprite renderer when the graphics worker may read the vertices.
    void SetRenderFence(uint32_t fence)
    {
        m_RenderFence = fence;
        m_RenderFencePending = 1;
    }
    bool IsRenderFencePending() const { return m_RenderFencePending != 0; }

    SpriteUserList& GetUsers() { return m_Users; }

private:
    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    Vector4f m_Border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_RenderFence = 0;
    uint8_t m_RenderFencePending = 0;
    SpriteUserList m_Users;
};

// The vertex channels a sprite draw writes: position, colour and uv0 always, normal and tangent when
// requested.
inline uint32_t GetSpriteChannelMask(uint32_t requested)
{
    return (requested & 0x22u) | 0x0Du;
}

// Traces the alpha of the texture under rect (texels) and produces what is asked for: paths (one per
// outline), a mesh (vertices and 16-bit indices, each triangle wound clockwise), the bounds rectangle of
// the outlines in crop texels, and the UV transform that maps positions back to texels. Positions are
// ((x - pivot) / pixelsPerUnit) with the pivot at the crop centre plus pivotOffset. Extrusion is clamped
// to 1..32; detail >= 0 simplifies by 1 - detail, a negative detail picks the amount automatically.
// Nothing is produced (and an error naming the sprite is logged) when the texture cannot be read, when
// the rectangle starts left of or below the texture or at or past its right or top edge, or when the mesh
// would need more vertices than 16-bit indices address.
void GenerateSpriteOutline(PPtr<Texture2D> texture, const Rectf& rect, const Vector2f& pivotOffset,
                           int alphaTolerance, int holeFlags, int extrude, int simplificationMode,
                           std::vector<DynamicArray<Vector2f>>* outPaths, float pixelsPerUnit, float detail,
                           std::vector<SpriteVertex>* outVertices, std::vector<uint16_t>* outIndices,
                           Rectf* outRect, Vector4f* outUVTransform, const char* spriteName = "");
