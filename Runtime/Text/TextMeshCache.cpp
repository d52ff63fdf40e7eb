/*
 * Keeps laid-out texts in two parallel lists, the entries and the hashes of their texts, and finds
 * them by a linear search. GetCachedTextMesh first normalises the request, then compares hashes,
 * settings and finally the text; on a miss it builds an entry through Generate, which runs
 * TextLayout and fills a mesh. Hits and draws stamp an entry with the current frame, and
 * AgeEntries deletes by that stamp. Both lists must change together, since an index found in one
 * is used in the other. A returned entry is valid until aging or a flush deletes it.
 */
#include "Runtime/Text/TextMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
// Position, colour and uv0: 24-byte vertices.
constexpr uint32_t kTextMeshChannels = 13;
// Index scratch up to this many bytes (with alignment slack) lives on the stack.
[[maybe_unused]] constexpr size_t kStackIndexBytes = 2000;
// Entries unused for more than this many frames go at the aging pass.
constexpr int kUnusedFrames = 5;

// The column of each anchor, which equals the alignment it implies: 0 left, 1 centre, 2 right. The
// tenth value serves anchor 9, which stands for any anchor, and gives left.
const int32_t kAnchorColumn[10] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};

std::vector<CachedTextMesh*>& Entries()
{
    static std::vector<CachedTextMesh*> s_Entries;
    return s_Entries;
}

// The hash of each entry's text (HashText), index by index beside the entries: a look-up compares these
// first without touching the entries.
std::vector<uint32_t>& EntryHashes()
{
    static std::vector<uint32_t> s_Hashes;
    return s_Hashes;
}

TextMeshCache::FrameCountFunction s_FrameCount = nullptr;
// An instance ID instead of a pointer: once the font is destroyed the look-up fails, and no stale
// pointer is left behind.
int32_t s_BuiltinFontID = 0;

bool SameText(const UTF16String& a, const UTF16String& b)
{
    const int32_t length = a.text != nullptr ? a.length : 0;
    if (length != (b.text != nullptr ? b.length : 0))
        return false;
    // Null and empty texts count as equal, and the length test keeps memcmp away from null
    // pointers.
    return length == 0 || std::memcmp(a.text, b.text, size_t(length) * sizeof(uint16_t)) == 0;
}

// FNV-1a over the text's code units: most entries of a cache that differ only in their texts are told
// apart by it without comparing the texts.
uint32_t HashText(const UTF16String& text)
{
    // Equal texts give equal hashes, with null and empty both giving the start value. Different
    // texts may collide, so a match here still needs SameText.
    uint32_t hash = 2166136261u;
    const int32_t length = text.text != nullptr ? text.length : 0;
    for (int32_t i = 0; i < length; ++i)
        hash = (hash ^ text.text[i]) * 16777619u;
    return hash;
}

// A float → int truncation that saturates (not a number gives 0).
int32_t TruncateTabSize(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31. Converting a float outside the int range is
    // undefined, so 3e9 gives 2147483647 here and does not reach the cast.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

float SnapIf(bool pixelCorrect, float value)
{
    // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
    return pixelCorrect ? std::floor(value + 0.5f) : value;
}

void DestroyEntry(CachedTextMesh* entry)
{
    delete entry;
}

} // namespace

CachedTextMesh::~CachedTextMesh()
{
    // The mesh goes with its entry; the PPtr is resolved first, so one that is already gone is
    // skipped.
    if (Mesh* owned = mesh)
        DestroySingleObject(owned);
}

Vector2f CachedTextMesh::GetTextOffset(const Rectf& rect) const
{
    // Only the height of the bounds is used. Horizontally the origin is the left, middle or right
    // of the rect, because the layout has already aligned the lines around x = 0.
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height, height = bounds.height;
    Vector2f offset(0.0f, 0.0f);
    switch (anchor)
    {
    case 0: offset = Vector2f(x, y); break;
    case 1: offset = Vector2f(x + w * 0.5f, y); break;
    case 2: offset = Vector2f(x + w, y); break;
    // The middle row centres the text's height: with y = 10, h = 50 and a height of 20 this gives
    // (10 + 60 - 20) × 0.5 = 25, which leaves 15 above and below.
    case 3: offset = Vector2f(x, (y + (y + h) - height) * 0.5f); break;
    case 4: offset = Vector2f(x + w * 0.5f, (y + (y + h) - height) * 0.5f); break;
    case 5: offset = Vector2f(x + w, (y + (y + h) - height) * 0.5f); break;
    case 6: offset = Vector2f(x, y + h - height); break;
    case 7: offset = Vector2f((x + (x + w)) * 0.5f, y + h - height); break;
    case 8: offset = Vector2f(x + w, y + h - height); break;
    default: break;
    }
    return Vector2f(SnapIf(pixelCorrect, offset.x), SnapIf(pixelCorrect, offset.y));
}

Vector2f CachedTextMesh::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    const int32_t length = text.text != nullptr ? text.length : 0;
    // The length itself is a valid index: the pen behind the last character.
    index = std::clamp(index, 0, length);
    // Character i uses vertices up to 4i + 3. Index 16382 gives 65532 and passes, while 16383
    // gives 65536 and falls back to 16382, the layout's limit. The 64-bit product cannot overflow
    // for long texts.
    if (int64_t(index) * 4 + 4 > 65535)
        index = kMaxLaidOutCharacters;
    const Vector2f offset = GetTextOffset(rect);
    // An index beyond the stored positions takes a default vector instead of reading past the end.
    const Vector2f cursor = size_t(index) < cursorPositions.size() ? cursorPositions[size_t(index)] : Vector2f();
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

void CachedTextMesh::Draw(uint32_t channelMask)
{
    // Stamped before the early returns, so an entry that is asked to draw stays in the cache even
    // when there is no device or no chunk.
    lastUsedFrame = TextMeshCache::GetFrameCount();
    const Mesh* drawn = mesh;
    if (drawn == nullptr || !IsGfxDevicePresent())
        return;
    const uint32_t vertexCount = drawn->GetVertexCount();
    // Scratch kept between draws, so that a frame of labels asks for no memory once its longest text was
    // drawn: one set per drawing thread, never freed (it outlives the memory manager's teardown).
    struct Scratch
    {
        std::vector<uint32_t> triangles;
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colors;
        std::vector<Vector2f> uvs;
    };
    static thread_local Scratch* t_Scratch = new Scratch;
    std::vector<uint32_t>& triangles = t_Scratch->triangles;
    std::vector<Vector3f>& positions = t_Scratch->positions;
    std::vector<ColorRGBA32>& colors = t_Scratch->colors;
    std::vector<Vector2f>& uvs = t_Scratch->uvs;
    // Read ahead of the chunk request, which needs the number of indices.
    drawn->GetTriangles(triangles);
    if (vertexCount == 0 || triangles.empty())
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kTextMeshChannels, vertexCount, uint32_t(triangles.size()), kPrimitiveTriangles, &vertices,
                      &indices))
        return;
    // Must match what the chunk's channels describe: 12 bytes of position, 4 of colour and 8 of
    // uv0. The vertices are written straight into the chunk in this form.
    struct StreamVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    static_assert(sizeof(StreamVertex) == 24);
    positions.resize(vertexCount);
    colors.resize(vertexCount);
    uvs.resize(vertexCount);
    drawn->GetVertices(positions.data());
    drawn->GetColors32(colors.data());
    drawn->GetUv(0, uvs.data());
    auto* out = static_cast<StreamVertex*>(vertices);
    for (uint32_t v = 0; v < vertexCount; ++v)
        out[v] = StreamVertex{positions[v], colors[v], uvs[v]};
    auto* outIndices = static_cast<uint16_t*>(indices);
    // Narrowing loses nothing for laid-out text: 16382 characters of four vertices make 65528, so
    // the highest vertex number is 65527.
    for (size_t i = 0; i < triangles.size(); ++i)
        outIndices[i] = uint16_t(triangles[i]);
    // The chunk is given back with the counts written before it is drawn, so nothing may write to
    // it after this line.
    vbo.ReleaseChunk(vertexCount, uint32_t(triangles.size()));
    vbo.DrawChunk(channelMask);
}

void CachedTextMesh::Generate(Font& font)
{
    // The layout keeps a reference to this array, so it must be declared first and outlive the
    // layout.
    DynamicArray<UIVertex> vertices(kMemTempAlloc);
    TextLayout layout(text, font, color, size, Vector2f(wrapWidth, std::numeric_limits<float>::max()), richText,
                      style, 1.0f, lineSpacing, 1.0f, alignment, TruncateTabSize(tabSize), pixelCorrect, false,
                      vertices);
    // Prepare sets up the arrays that Layout fills, so the order matters. Height is in effect
    // unlimited, and the answers about fitting are not used.
    layout.Prepare();
    layout.Layout();
    bounds = layout.GetBounds();

    // An existing mesh is cleared and refilled, so it keeps its identity; a new one is made only
    // when none resolves. If that fails the entry stays without a mesh, which Draw and
    // TextMesh::ApplyToMesh both check for.
    Mesh* target = mesh;
    if (target == nullptr)
    {
        target = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (target == nullptr)
            return;
        target->Reset();
        target->OnAfterLoad(4);
        target->SetHideFlags(13);
        mesh = target;
    }
    else
        target->Clear(true);

    const size_t count = layout.GetVertexCount();
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    // Splits the interleaved vertices into one array per channel, taking just the three channels
    // the layout writes.
    for (size_t v = 0; v < count; ++v)
    {
        positions[v] = vertices[v].position;
        colors[v] = vertices[v].color;
        uvs[v] = vertices[v].uv0;
    }
    target->SetVertices(positions.data(), count);
    target->SetColors32(colors.data(), count);
    target->SetUv(0, uvs.data(), count);
    // A sub-mesh for each material that holds triangles, in material order.
    int32_t subMeshes = 0;
    for (int32_t m = 0; m < layout.GetMaterialCount(); ++m)
        subMeshes += layout.GetIndices(m).size() != 0 ? 1 : 0;
    // An empty text still gets one sub-mesh, which then receives no indices.
    target->SetSubMeshCount(size_t(std::max(subMeshes, 1)), false);
    int32_t subMesh = 0;
    for (int32_t m = 0; m < layout.GetMaterialCount(); ++m)
    {
        const DynamicArray<uint16_t>& list = layout.GetIndices(m);
        if (list.size() == 0)
            continue;
        // The sub-mesh number advances only for lists that hold something, so it can differ from
        // the material number. Lists of 6, 0 and 12 indices put material 0 in sub-mesh 0 and
        // material 2 in sub-mesh 1.
        target->SetIndices(list.data(), uint32_t(list.size()), subMesh++, kPrimitiveTriangles, 0x01);
    }
    const Vector3f low(bounds.x, bounds.y, 0.0f), high(bounds.x + bounds.width, bounds.y + bounds.height, 0.0f);
    Vector3f center((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 0.0f);
    Vector3f extent((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, 0.0f);
    // An infinite or not-a-number layout size would spread into the mesh bounds, so the box
    // collapses to a point at the origin instead.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(extent.x) || !std::isfinite(extent.y))
        center = extent = Vector3f(0.0f, 0.0f, 0.0f);
    target->SetBounds(AABB(center, extent));
    target->SetChannelsDirty(kTextMeshChannels, true);

    const DynamicArray<Vector2f>& cursors = layout.GetCursorPositions();
    // Copied because the layout and its arrays end with this function.
    cursorPositions.assign(cursors.begin(), cursors.end());
}

void TextMeshCache::AgeEntries()
{
    std::vector<CachedTextMesh*>& entries = Entries();
    if (entries.empty())
        return;
    const int32_t frame = GetFrameCount();
    // Runs backwards so that erasing an entry shifts only those already visited. An entry last
    // used in frame 10 stays in frame 15 (difference 5) and goes in frame 16.
    for (size_t i = entries.size(); i-- > 0;)
    {
        // Signed difference: a frame count that wrapped still ages.
        if (int32_t(uint32_t(frame) - uint32_t(entries[i]->lastUsedFrame)) > kUnusedFrames)
        {
            DestroyEntry(entries[i]);
            entries.erase(entries.begin() + ptrdiff_t(i));
            // The same index is erased here to keep the hashes in step with the entries.
            EntryHashes().erase(EntryHashes().begin() + ptrdiff_t(i));
        }
    }
}

void TextMeshCache::Flush()
{
    // Every pointer handed out earlier is invalid after this.
    std::vector<CachedTextMesh*>& entries = Entries();
    for (size_t i = entries.size(); i-- > 0;)
        DestroyEntry(entries[i]);
    entries.clear();
    EntryHashes().clear();
}

size_t TextMeshCache::GetEntryCount()
{
    return Entries().size();
}

const std::vector<CachedTextMesh*>& TextMeshCache::GetEntries()
{
    return Entries();
}

void TextMeshCache::SetFrameCountFunction(FrameCountFunction function)
{
    s_FrameCount = function;
}

int TextMeshCache::GetFrameCount()
{
    if (s_FrameCount != nullptr)
        return s_FrameCount();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                  bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t size, float wrapWidth,
                                  float tabSize, float lineSpacing, int32_t style)
{
    if (font == nullptr)
        font = GetBuiltinTextFont();
    if (font == nullptr)
        return nullptr;
    // Worked out before size and style are zeroed, as the warning below needs the values asked
    // for.
    const bool overridden = !font->IsDynamic() && (size != 0 || style != 0);
    // Zeroing makes requests that differ only in ignored overrides share one entry.
    if (!font->IsDynamic())
        size = style = 0;
    // Resolved before the search, so that a request with alignment 3 and one with the alignment
    // spelled out find the same entry: anchor 5 gives 2. The clamp keeps the table index within 0
    // to 9.
    if (alignment == 3)
        alignment = kAnchorColumn[std::clamp(anchor, 0, 9)];
    const int32_t fontID = font->GetInstanceID();
    const uint32_t textHash = HashText(text);
    const std::vector<uint32_t>& hashes = EntryHashes();
    for (size_t i = 0; i < hashes.size(); ++i)
    {
        if (hashes[i] != textHash)
            continue;
        CachedTextMesh* entry = Entries()[i];
        if (entry->fontID != fontID)
            continue;
        // With anchor 9 neither anchor nor alignment is compared, so the first entry that matches
        // otherwise is taken.
        if (anchor != 9 && (entry->anchor != anchor || entry->alignment != alignment))
            continue;
        // Floats are compared exactly; a width that differs in its last bit gets an entry of its
        // own.
        if (entry->wrapWidth != wrapWidth || entry->tabSize != tabSize || entry->lineSpacing != lineSpacing)
            continue;
        if (entry->size != size || entry->style != style || entry->richText != richText ||
            entry->pixelCorrect != pixelCorrect)
            continue;
        if (entry->color.r != color.r || entry->color.g != color.g || entry->color.b != color.b ||
            entry->color.a != color.a)
            continue;
        if (!SameText(entry->text, text))
            continue;
        entry->lastUsedFrame = TextMeshCache::GetFrameCount();
        return entry;
    }
    // Placed after the search, so the warning comes when an entry is built and not on each hit.
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* entry = new CachedTextMesh();
    entry->wrapWidth = wrapWidth;
    // Anchor 9 is a search wildcard and not a position, so the entry is stored as upper left.
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontID = fontID;
    entry->size = size;
    entry->style = style;
    entry->color = color;
    entry->pixelCorrect = pixelCorrect;
    entry->text = text;
    // The entry joins the lists only once it is built, so a Flush that happens during the layout
    // cannot delete it halfway.
    entry->Generate(*font);
    Entries().push_back(entry);
    EntryHashes().push_back(textHash);
    return entry;
}

Font* GetBuiltinTextFont()
{
    Font* font = dynamic_cast<Font*>(Object::LookupInstanceID(s_BuiltinFontID));
    if (font != nullptr)
        return font;
    ILoadingServices* loading = GetLoadingServices();
    Object* builtin = loading != nullptr ? loading->GetBuiltinResource(ClassID::Font, "Arial.ttf") : nullptr;
    font = dynamic_cast<Font*>(builtin);
    // Storing 0 when the font is missing makes the next call ask the loading services again.
    s_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

void TextMeshCacheServices::GarbageCollectTextGenerationCache(int)
{
    // The frame argument is ignored; kUnusedFrames sets the limit.
    TextMeshCache::AgeEntries();
}

void TextMeshCacheServices::FlushTextGenerationCache()
{
    TextMeshCache::Flush();
}

void InstallTextMeshCacheServices()
{
    // Static because its address is handed over and must stay valid after this function returns; a
    // repeated call installs the same object.
    static TextMeshCacheServices s_Services;
    SetGUIServices(&s_Services);
}
