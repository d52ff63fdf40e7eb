/*
 * Moves a sprite between its stored and run-time forms, derives its UVs, padding and bounds, and
 * turns texture alpha into outlines or a mesh. Loading fills m_RD, checks the indices and raises
 * the refresh flag; OnAfterLoad then lets RefreshUVs compute the texture coordinates, which need
 * the texture to resolve. A hook registered with the texture base raises that flag again on every
 * sprite, and the next RefreshUVs call does the work. Outline requests go through
 * GenerateSpriteOutline, which crops the texels, runs OutlineTracer in crop texels and converts
 * the result to units around the pivot.
 */
#include "Runtime/Graphics/Sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/StoredRectf.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprites/OutlineTracer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// Stored records of the sprite (external linkage: their traits are read only at compile time).
namespace spritestoredform
{
// A stored vertex holds its position only; texture coordinates are computed after loading.
struct StoredSpriteVertex
{
    Vector3f pos = Vector3f(0.0f, 0.0f, 0.0f);

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMightContainReference = false;
    // Three 4-byte floats, the whole of one stored record.
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
    }
};
} // namespace spritestoredform

namespace
{
using spritestoredform::StoredSpriteVertex;

template <class TransferFunction> void TransferRect(TransferFunction& transfer, Rectf& rect, const char* name)
{
    TransferStoredRectf(transfer, rect, name);
}

bool IsPowerOfTwo(int v)
{
    // A power of two has one bit set, so clearing its lowest bit leaves 0: 64 & 63 is 0, while 96
    // & 95 is 64. The v > 0 test is needed because 0 would pass the mask.
    return v > 0 && (v & (v - 1)) == 0;
}

// The texture's device size as floats; false when it does not resolve.
bool TextureSize(const PPtr<Texture2D>& reference, float& width, float& height)
{
    Texture2D* texture = reference;
    // On false, width and height are left unassigned, so a caller must return before reading them.
    if (texture == nullptr)
        return false;
    width = float(texture->GetGLWidth());
    height = float(texture->GetGLHeight());
    return true;
}
} // namespace

// The order of the calls is the stored layout, so reading and writing share one body; moving a
// field changes the format.
template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    // The texture is the one reference in this record, so a pass that only remaps references can
    // stop here without walking the mesh.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        bool fromImage = false;
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.GetCachedReader().HasPendingResourceImage())
            {
                // The vertex records (position and texture coordinate) lie in the resource image.
                fromImage = true;
                int32_t count = 0;
                const void* source = transfer.ReadResourceImageArray(count, sizeof(SpriteVertex));
                // A null source or a count of zero or less empties the mesh's vertices instead of
                // keeping old ones.
                vertices.resize(source != nullptr && count > 0 ? size_t(count) : 0);
                // A raw copy: the records in the image must match the memory layout of
                // SpriteVertex exactly, so changing that struct breaks data stored this way.
                if (!vertices.empty())
                    std::memcpy(static_cast<void*>(vertices.data()), source, vertices.size() * sizeof(SpriteVertex));
            }
        }
        if (!fromImage)
        {
            // Without a resource image the positions pass through a temporary array of
            // position-only records, filled from vertices when writing and copied back when
            // reading.
            std::vector<StoredSpriteVertex> stored;
            if constexpr (!TransferFunction::IsReading())
            {
                stored.resize(vertices.size());
                for (size_t i = 0; i < stored.size(); ++i)
                    stored[i].pos = vertices[i].position;
            }
            transfer.Transfer(stored, "vertices");
            if constexpr (TransferFunction::IsReading())
            {
                // Vertices past the old count start at zero; kept ones keep their texture coordinates
                // until the refresh after loading.
                vertices.resize(stored.size());
                for (size_t i = 0; i < stored.size(); ++i)
                    vertices[i].position = stored[i].pos;
            }
        }
        transfer.Transfer(indices, "indices");
        // Indices take 2 bytes each, so an odd count such as 3 ends 2 bytes off a 4-byte boundary;
        // the padding puts the floats that follow back on it.
        transfer.Align();
        TransferRect(transfer, textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        // Only the render data is visited here, because the sprite's other own fields are plain
        // numbers.
        transfer.Transfer(m_RD, "m_RD");
        return;
    }
    else
    {
        TransferRect(transfer, m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();

        if constexpr (TransferFunction::IsReading())
        {
            // Loaded positions have no matching texture coordinates yet, so the flag must be up
            // before OnAfterLoad calls RefreshUVs, which otherwise returns at once.
            m_RD.m_NeedsUVRefresh = 1;
            const size_t vertexCount = m_RD.vertices.size();
            // With 4 vertices, index 3 passes and 4 fails. An empty index list passes, even with
            // no vertices.
            const bool indicesFit = std::all_of(m_RD.indices.begin(), m_RD.indices.end(),
                                                [vertexCount](uint16_t i) { return i < vertexCount; });
            if (!indicesFit)
            {
                ErrorFormatObject(GetInstanceID(),
                                  "Sprite '%s' holds inconsistent data: an index names a vertex that does not "
                                  "exist. Its mesh was dropped.",
                                  GetName());
                // Both arrays go together, so that later readers never meet indices without their
                // vertices. The rectangle, border and texture survive, and the sprite still loads.
                m_RD.vertices.clear();
                m_RD.indices.clear();
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)

Sprite::Sprite(MemoryLabel label, ObjectCreateMode mode) : Super(label, mode) {}

Sprite::~Sprite()
{
    // The wait has to come first: the vertex array is freed when the members are destroyed after
    // this body, and the graphics worker may still be reading it.
    if (m_RenderFencePending)
    {
        GetGfxDevice().WaitOnCPUFence(m_RenderFence);
        m_RenderFencePending = 0;
    }
    // Users are told while they are still linked and the sprite's members still exist; unlinking
    // first would leave nobody to notify.
    m_Users.ForEach([](SpriteUser& user) { user.OnSpriteNotification(0); });
    m_Users.UnlinkAll();
}

void Sprite::OnAfterLoad(int)
{
    m_RD.RefreshUVs();
}

void SpriteRenderData::RefreshUVs()
{
    if (!m_NeedsUVRefresh)
        return;
    // Without bit 7 the texture coordinates are taken as they are, so there is nothing to compute,
    // and clearing the flag makes later calls return early.
    if ((settingsRaw & kSpriteUVFromTransform) == 0)
    {
        m_NeedsUVRefresh = 0;
        return;
    }
    Texture2D* resolved = texture;
    // The flag stays set on this path, so a later call tries again once the texture resolves.
    if (resolved == nullptr)
        return;
    float width = float(resolved->GetDataWidth());
    float height = float(resolved->GetDataHeight());
    if (resolved->GetDimension() == 2 &&
        (!IsPowerOfTwo(resolved->GetDataWidth()) || !IsPowerOfTwo(resolved->GetDataHeight())) &&
        !resolved->CanUseNonPowerOfTwoSize())
    {
        width = float(resolved->GetGLWidth());
        height = float(resolved->GetGLHeight());
    }
    // Example for x: position 0.16, scale 100, offset 72 and width 256 give (16 + 72) / 256 =
    // 0.34375.
    for (SpriteVertex& v : vertices)
        v.uv = Vector2f((v.position.x * uvTransform.x + uvTransform.y) / width,
                        (v.position.y * uvTransform.z + uvTransform.w) / height);
    m_NeedsUVRefresh = 0;
}

// Only raises the flags. Texture coordinates stay as they were until RefreshUVs runs on each
// sprite, so marking many sprites is cheap and needs no texture.
void Sprite::MarkAllForUVRefresh()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Sprite, &ids, true);
    for (int id : ids)
        if (Sprite* sprite = PPtr<Sprite>::FromInstanceID(id))
            sprite->m_RD.m_NeedsUVRefresh = 1;
}

void Sprite::InitializeClass()
{
    // The hooks are read, changed and written back as a whole, so the other hooks in the structure
    // keep their values.
    Texture::ReloadHooks hooks = Texture::GetReloadHooks();
    hooks.markAllSpritesForUVRefresh = &Sprite::MarkAllForUVRefresh;
    Texture::SetReloadHooks(hooks);
}

void Sprite::CleanupClass()
{
    Texture::ReloadHooks hooks = Texture::GetReloadHooks();
    // Another function installed in the meantime is left alone; only this class's own hook is
    // removed.
    if (hooks.markAllSpritesForUVRefresh == &Sprite::MarkAllForUVRefresh)
        hooks.markAllSpritesForUVRefresh = nullptr;
    Texture::SetReloadHooks(hooks);
}

// Example: a 100 x 80 sprite whose 60 x 50 textureRect sits at offset (10, 20) has 10 left, 20
// bottom, 100 - 70 = 30 right and 80 - 70 = 10 top.
Vector4f Sprite::GetPadding() const
{
    return Vector4f(m_RD.textureRectOffset.x, m_RD.textureRectOffset.y,
                    m_Rect.width - (m_RD.textureRectOffset.x + m_RD.textureRect.width),
                    m_Rect.height - (m_RD.textureRectOffset.y + m_RD.textureRect.height));
}

Vector4f Sprite::GetOuterUV() const
{
    float width, height;
    if (!TextureSize(m_RD.texture, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / width, r.y / height, (r.x + r.width) / width, (r.y + r.height) / height);
}

Vector4f Sprite::GetInnerUV() const
{
    float width, height;
    if (!TextureSize(m_RD.texture, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& r = m_RD.textureRect;
    const Vector4f padding = GetPadding();
    // The border is measured from the untrimmed rectangle but r is trimmed, so the trimmed margin
    // is taken off each border. With r.x 200, offset 10 and a left border of 15, the inner edge
    // lies at texel 205.
    const float left = r.x + m_Border.x - m_RD.textureRectOffset.x;
    const float bottom = r.y + m_Border.y - m_RD.textureRectOffset.y;
    const float right = r.x + r.width - (m_Border.z - padding.z);
    const float top = r.y + r.height - (m_Border.w - padding.w);
    return Vector4f(left / width, bottom / height, right / width, top / height);
}

// Example: a width of 200, m_Offset.x 50 and 100 pixels per unit give cx -0.5 and hx 1, so with
// xOffset 0 the box spans -1.5 to 0.5.
AABB Sprite::GetBounds(float xOffset, float yOffset) const
{
    const float ppu = m_PixelsToUnits;
    const float cx = xOffset - m_Offset.x / ppu;
    const float cy = yOffset - m_Offset.y / ppu;
    const float hx = m_Rect.width / (2.0f * ppu);
    const float hy = m_Rect.height / (2.0f * ppu);
    // The box enclosing the corners (cx - hx, cy + hy, 0.1) and (cx + hx, cy - hy, -0.1).
    MinMaxBox box;
    box.Encapsulate(Vector3f(cx - hx, cy + hy, 0.1f));
    box.Encapsulate(Vector3f(cx + hx, cy - hy, -0.1f));
    return box.ToAABB();
}

void Sprite::GenerateOutline(int alphaTolerance, int holeFlags, std::vector<DynamicArray<Vector2f>>& paths,
                             int extrude, float detail)
{
    // The minimum is taken while the value is still unsigned; a huge m_Extrude cast to int first
    // could turn negative. A result of 0 is still raised to 1 by the clamp in
    // GenerateSpriteOutline.
    if (extrude < 0)
        extrude = int(std::min<uint32_t>(m_Extrude, 32));
    GenerateSpriteOutline(m_RD.texture, m_Rect, m_Offset, alphaTolerance, holeFlags, extrude, 1, &paths,
                          m_PixelsToUnits, detail, nullptr, nullptr, nullptr, nullptr, GetName());
}

void GenerateSpriteOutline(PPtr<Texture2D> textureReference, const Rectf& rect, const Vector2f& pivotOffset,
                           int alphaTolerance, int holeFlags, int extrude, int simplificationMode,
                           std::vector<DynamicArray<Vector2f>>* outPaths, float pixelsPerUnit, float detail,
                           std::vector<SpriteVertex>* outVertices, std::vector<uint16_t>* outIndices,
                           Rectf* outRect, Vector4f* outUVTransform, const char* spriteName)
{
    Texture2D* texture = textureReference;
    if (texture == nullptr)
        return;
    if (spriteName == nullptr)
        spriteName = "";
    const int W = texture->GetDataWidth();
    const int H = texture->GetDataHeight();
    // Converting NaN or a float beyond the int range to int is undefined, so such rectangles are
    // caught before the casts. The 1e9 limit lies well inside a 32-bit int.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height) && std::fabs(rect.x) < 1e9f && std::fabs(rect.y) < 1e9f &&
                        std::fabs(rect.x + rect.width) < 1e9f && std::fabs(rect.y + rect.height) < 1e9f;
    // Rounding down here and up at the far edges covers partly touched texels: x 10.25 with width
    // 20.5 gives left 10, right 31 and 21 columns. The -1 sends a bad rectangle into the refusal
    // below.
    const int left = finite ? int(std::floor(rect.x)) : -1;
    const int bottom = finite ? int(std::floor(rect.y)) : -1;
    // Limited at the right and top edges only: a rectangle starting outside the texture is refused.
    if (left < 0 || bottom < 0 || left >= W || bottom >= H)
    {
        ErrorFormat("Sprite '%s' outline generation failed - the rectangle (%g, %g, %g, %g) lies outside its "
                    "texture of %d x %d texels.",
                    spriteName, rect.x, rect.y, rect.width, rect.height, W, H);
        return;
    }
    const int right = std::min(int(std::ceil(rect.x + rect.width)), W);
    const int top = std::min(int(std::ceil(rect.y + rect.height)), H);
    // A negative width or height can put the far edge before the near one; the crop is then empty
    // instead of negative.
    const int cw = std::max(0, right - left);
    const int ch = std::max(0, top - bottom);

    OutlineTracer tracer;
    const int extrusion = std::clamp(extrude, 1, 32);
    // Detail and amount run in opposite directions: detail 0.75 gives amount 0.25, and any detail
    // of 1 or more gives 0. A negative detail passes through unchanged, as the tracer's signal for
    // the automatic amount.
    const float amount = detail >= 0.0f ? std::clamp(1.0f - detail, 0.0f, 1.0f) : detail;
    ImageReference level;
    // The size checks keep the crop inside the image's rows and columns, since left, right, bottom
    // and top were limited by the data size and not by the image.
    if (texture->GetTextureFormat() == kTexFormatRGBA32 && texture->GetImageReference(level, 0, 0) &&
        level.GetFormat() == kTexFormatRGBA32 && level.GetWidth() >= W && level.GetHeight() >= H)
    {
        // The texels are already RGBA32: traced where they lie, rows a texture row apart.
        tracer.Trace(level.GetRowPtr(bottom) + size_t(left) * 4, cw, ch, alphaTolerance, holeFlags, extrusion,
                     simplificationMode, amount, 1.0f, size_t(level.GetRowBytes()));
    }
    else
    {
        // Compressed formats decompress into blocks of at least their minimum size.
        const int minimum = std::max(1, TextureFormatMinDecompressSize(texture->GetTextureFormat()));
        const int fullWidth = std::max(W, minimum);
        const int fullHeight = std::max(H, minimum);
        // The factors are widened to size_t before multiplying, so a large texture does not
        // overflow int. This block must be freed on both ways out of the branch.
        uint8_t* full = static_cast<uint8_t*>(
            KAVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(fullWidth) * size_t(fullHeight) * 4, 16));
        if (!texture->ExtractMipRGBA32(0, full))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?");
            KAVRA_FREE(kMemTempAlloc, full);
            return;
        }
        // The crop is read in place: rows a full row apart.
        tracer.Trace(full + (size_t(bottom) * size_t(fullWidth) + size_t(left)) * 4, cw, ch, alphaTolerance, holeFlags,
                     extrusion, simplificationMode, amount, 1.0f, size_t(fullWidth) * 4);
        // The tracer keeps its results in its own polygons and holds no pointer to the texels, so
        // the buffer can go before the outlines are read.
        KAVRA_FREE(kMemTempAlloc, full);
    }

    // The pivot in crop texels, subtracted from every traced point. For a rectangle at x 40, 64
    // columns wide and with no pivot offset, px is 32, so point 48 at 100 pixels per unit becomes
    // 0.16.
    const float px = float(cw) * 0.5f + pivotOffset.x - (rect.x - float(left));
    const float py = float(ch) * 0.5f + pivotOffset.y - (rect.y - float(bottom));
    const float ppu = pixelsPerUnit;
    // Same layout as uvTransform, and it undoes the conversion to units: in that example scale 100
    // and offset 32 + 40 = 72 turn 0.16 back into texel 88, which is 40 + 48.
    if (outUVTransform != nullptr)
        *outUVTransform = Vector4f(ppu, px + rect.x, ppu, py + rect.y);

    if (outPaths != nullptr)
    {
        // Sized to the outline count, so paths from an earlier call are overwritten or dropped; no
        // outlines means an empty list.
        outPaths->resize(tracer.GetOutlineCount());
        for (size_t i = 0; i < tracer.GetOutlineCount(); ++i)
        {
            const OutlinePolygon polygon = tracer.GetOutline(i);
            DynamicArray<Vector2f>& path = (*outPaths)[i];
            path.clear();
            path.reserve(polygon.points.size());
            for (const OutlinePoint& p : polygon.points)
                path.push_back(Vector2f((p.x - px) / ppu, (p.y - py) / ppu));
        }
    }

    if (outVertices != nullptr || outIndices != nullptr)
    {
        std::vector<Vector2f> points;
        std::vector<int32_t> indices;
        tracer.Tessellate(points, indices);
        // At the limit of 65535 points the highest index is 65534. Beyond it the vertex and index
        // outputs keep their old contents, as they do when there are no triangles.
        if (points.size() > 65535)
        {
            ErrorFormat("Sprite '%s' outline generation failed - the outline mesh needs %u vertices, more than "
                        "16-bit indices address.",
                        spriteName, unsigned(points.size()));
        }
        else if (!indices.empty())
        {
            if (outIndices != nullptr)
            {
                outIndices->clear();
                outIndices->reserve(indices.size());
                // Walking backwards reverses the winding of each triangle as well as their order:
                // 0 1 2, 2 1 3 becomes 3 1 2, 2 1 0. The decrement inside the test lets the
                // unsigned counter stop after index 0.
                for (size_t i = indices.size(); i-- > 0;)
                    outIndices->push_back(uint16_t(indices[i]));
            }
            if (outVertices != nullptr)
            {
                outVertices->clear();
                outVertices->reserve(points.size());
                for (const Vector2f& p : points)
                {
                    SpriteVertex v;
                    v.position = Vector3f((p.x - px) / ppu, (p.y - py) / ppu, 0.0f);
                    // Texture coordinates are left at zero; outUVTransform carries the scale and
                    // offset from which they can be computed.
                    v.uv = Vector2f(0.0f, 0.0f);
                    outVertices->push_back(v);
                }
            }
        }
    }

    if (outRect != nullptr)
    {
        // These bounds stay in crop texels, without the pivot or unit conversion. When nothing
        // solid was traced, the whole crop stands in.
        Rectf bounds;
        if (!tracer.GetBounds(bounds))
            bounds = Rectf{0.0f, 0.0f, float(cw), float(ch)};
        *outRect = bounds;
    }
}
