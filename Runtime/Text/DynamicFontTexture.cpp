// A dynamic font's glyph texture: packing rasterised glyphs into square blocks of an 8-bit alpha texture,
// the character requests of text layout and the scripts, and the rebuild when the glyphs do not fit.

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
// The largest font texture side, whatever the device allows [pixels].
constexpr int32_t kMaxFontTextureSize = 4096;
constexpr TextureFormat kFontTextureFormat = 1; // 8-bit alpha
// Clear buffers up to this many bytes (with alignment slack) live on the stack.
constexpr size_t kStackClearBytes = 1999;

// Counts the text mesh refreshes now running inside one another, so that only the outermost one
// reports the rebuilt texture.
int32_t s_RebuildDepth = 0;
// While this is null, PlaceCharacter draws with the font's own RenderGlyphBitmap.
GlyphRenderFunction s_GlyphRender = nullptr;

// The least power of two ≥ value; 0 for values ≤ 0, saturating at 2^30.
int32_t NextPowerOfTwoAtLeast(int64_t value)
{
    if (value <= 0)
        return 0;
    int64_t p = 1;
    while (p < value && p < (int64_t(1) << 30))
        p <<= 1;
    return int32_t(p);
}

int32_t MaximumFontTextureSize()
{
    return std::min(GetGraphicsCaps().maxTextureSize, kMaxFontTextureSize);
}

int DeviceColorSpace(const Texture2D& texture)
{
    return TextureColorSpaceForDevice(texture.GetStoredColorSpace());
}

// Copies w × h pixels (rows of `pitch` bytes, row 0 first) into the texture at (x, y), clipped to what the
// texture object really holds: its CPU image, or a device sub-rectangle of exactly the clipped pixels.
void WriteGlyphPixels(Texture2D& texture, bool readable, const uint8_t* pixels, int32_t w, int32_t h,
                      int32_t pitch, int32_t x, int32_t y)
{
    const int32_t textureWidth = texture.GetDataWidth();
    const int32_t textureHeight = texture.GetDataHeight();
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are made in 64 bits, so a position near the int32 limit cannot wrap round before it
    // is clipped.
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + w, textureWidth));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + h, textureHeight));
    if (x1 <= x0 || y1 <= y0)
        return;
    const int32_t cw = x1 - x0, ch = y1 - y0;
    // Steps over the source rows and columns cut off at the top and left: with x = -2, x0 is 0 and
    // each row starts at its third byte.
    const uint8_t* first = pixels + intptr_t(y0 - y) * pitch + (x0 - x);
    if (readable)
    {
        ImageReference image;
        if (!texture.GetImageReference(image, 0, 0) || image.GetFormat() != kFontTextureFormat)
            return;
        for (int32_t r = 0; r < ch; ++r)
            std::memcpy(image.GetRowPtr(y0 + r) + x0, first + intptr_t(r) * pitch, size_t(cw));
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (cw == w && ch == h)
    {
        // The pitch is passed as the width, which holds only for rows without spare bytes.
        // PlaceCharacter sees to that by repacking such rows when the texture is not readable.
        device.UploadTextureSubData2D(texture.GetTextureID(), pixels, pitch * h, 0, x, y, pitch, h,
                                      kFontTextureFormat, DeviceColorSpace(texture));
        return;
    }
    // The clipped rows are no longer adjacent in the source, so they are gathered into a tight
    // buffer before the upload.
    std::vector<uint8_t> clipped(size_t(cw) * size_t(ch));
    for (int32_t r = 0; r < ch; ++r)
        std::memcpy(&clipped[size_t(r) * size_t(cw)], first + intptr_t(r) * pitch, size_t(cw));
    device.UploadTextureSubData2D(texture.GetTextureID(), clipped.data(), cw * ch, 0, x0, y0, cw, ch,
                                  kFontTextureFormat, DeviceColorSpace(texture));
}
} // namespace

void SetGlyphRenderFunction(GlyphRenderFunction render)
{
    s_GlyphRender = render;
}

// Drops every glyph record, makes the texture object match the recorded size, clears its pixels
// and starts packing again at block 0. Callers that want to keep glyphs must collect them first
// and place them again afterwards. False means that no glyph can be placed at the recorded size,
// or that there is no usable texture.
bool Font::ResetDynamicTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    ++m_TextureRebuildCount;

    const int32_t maximum = MaximumFontTextureSize();
    // GrowTexture doubles a side without looking at the limit; it is checked here, which is also
    // what ends the growing in RequestCharactersInTexture. The recorded size falls back to the
    // maximum while the texture object keeps its old size, so the flag tells PlaceCharacter to
    // measure the object instead.
    if (m_TexWidth > maximum || m_TexHeight > maximum)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit "
                    "onto a single texture. Try using less text or a smaller font size.");
        m_TexWidth = maximum;
        m_TexHeight = maximum;
        m_PackAgainstTextureSize = true;
        return false;
    }
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if (texture == nullptr || m_TexWidth <= 0 || m_TexHeight <= 0)
        return false;

    const bool readable = GetGraphicsCaps().fontTexturesReadable;
    if (readable)
        texture->SetIsReadable(true);
    else
        texture->MarkNotReadable();

    // The object is used again only if its size fits, it has reached the device and, for a
    // readable texture, its CPU image still exists. Otherwise the images are made anew.
    const bool keep = texture->GetDataWidth() == m_TexWidth && texture->GetDataHeight() == m_TexHeight &&
                      texture->IsUploaded() && (!readable || texture->HasCPUCopy());
    if (!keep)
    {
        if (!texture->InitImages(m_TexWidth, m_TexHeight, kFontTextureFormat, 0, 1))
            return false;
        texture->UploadImageData(true);
    }

    const size_t bytes = size_t(m_TexWidth) * size_t(m_TexHeight);
    alignas(16) uint8_t stackBuffer[kStackClearBytes - 15];
    // The stack buffer holds 1984 bytes, which is exactly what the test lets through: 32 × 32 =
    // 1024 bytes stay on the stack, 64 × 32 = 2048 come from the temporary allocator and are freed
    // below.
    uint8_t* zeros = bytes + 15 <= kStackClearBytes ? stackBuffer
                                                    : static_cast<uint8_t*>(KAVRA_MALLOC(kMemTempAlloc, bytes));
    std::memset(zeros, 0, bytes);
    if (readable)
    {
        ImageReference image;
        if (texture->GetImageReference(image, 0, 0))
            for (int32_t r = 0; r < std::min(image.GetHeight(), m_TexHeight); ++r)
                std::memcpy(image.GetRowPtr(r), zeros + size_t(r) * size_t(m_TexWidth),
                            size_t(std::min(image.GetWidth(), m_TexWidth)));
        if (texture->HasCPUCopy())
            texture->UploadImageData(true);
    }
    else if (IsGfxDevicePresent())
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros, int(bytes), 0, 0, 0, m_TexWidth,
                                              m_TexHeight, kFontTextureFormat, DeviceColorSpace(*texture));
    if (zeros != stackBuffer)
        KAVRA_FREE(kMemTempAlloc, zeros);

    // The object now has the recorded size, so packing can go by m_TexWidth and m_TexHeight again.
    m_PackAgainstTextureSize = false;
    ResetPacking();
    m_BlockIndex = 0;
    // A block is at least eight font sizes wide, rounded up to a power of two, but never wider
    // than the texture. Font size 20 asks for 160 and gets 256; in a texture 128 wide it gets 128.
    // An already larger block size is kept.
    const int32_t p = NextPowerOfTwoAtLeast(8 * int64_t(m_FontSize));
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, p));
    return true;
}

// Starts an empty block with its top left corner as the one candidate position. The cursor must be
// set again here, since clearing the set invalidates the old iterator.
void Font::ResetPacking()
{
    m_PlacedRects.clear();
    m_FreePositions.clear();
    m_FreePositions.insert(FontFreePosition{0, 0});
    m_PositionCursor = m_FreePositions.begin();
}

// Coordinates are relative to the current block, and the placed cells are those of that block
// alone.
bool Font::IsCellFree(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (x < 0 || y < 0 || int64_t(x) + w > m_BlockSize || int64_t(y) + h > m_BlockSize)
        return false;
    // Cells may touch but not overlap: a cell at x = 0 that is 10 wide does not stop one at x =
    // 10, because 0 + 10 > 10 is false.
    for (const FontPackingCell& r : m_PlacedRects)
        if (r.x + r.w > x && r.y + r.h > y && r.x < x + w && r.y < y + h)
            return false;
    return true;
}

// Draws one glyph, finds it a cell in the current or a later block, writes its pixels and adds its
// record. False means that there was no room or no usable size; nothing has been recorded then,
// and the caller has to rebuild the texture before trying again.
bool Font::PlaceCharacter(uint32_t character, int32_t size, int32_t style)
{
    // 1. The glyph (all zero when it cannot be drawn: an empty cell still records it).
    const uint8_t* pixels = nullptr;
    uint32_t w = 0, h = 0, pitch = 0;
    Rectf vert{0.0f, 0.0f, 0.0f, 0.0f};
    float advance = 0.0f;
    // The font's default style affects only the drawing. The record gets the style that was asked
    // for, so that later lookups with the same style find it.
    const int32_t renderStyle = int32_t(uint32_t(style) | m_DefaultStyle);
    const bool rendered = s_GlyphRender != nullptr
                              ? s_GlyphRender(*this, character, size, renderStyle, pixels, w, h, pitch, vert, advance)
                              : RenderGlyphBitmap(character, size, renderStyle, pixels, w, h, pitch, vert, advance);
    // Oversized glyphs and rows shorter than the glyph are treated as not drawn, so the copies
    // below never read across a row's end.
    if (!rendered || w > uint32_t(kMaxFontTextureSize) || h > uint32_t(kMaxFontTextureSize) ||
        (pixels != nullptr && pitch < w))
    {
        pixels = nullptr;
        w = h = pitch = 0;
        vert = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
        advance = 0.0f;
    }

    // 2. Upright: a glyph wider than high is stored a quarter turn round. A readable texture copies rows of
    // any pitch; the device takes exactly the glyph's bytes.
    const bool readable = GetGraphicsCaps().fontTexturesReadable;
    std::vector<uint8_t> turned;
    bool flipped = false;
    if (w > h)
    {
        if (pixels != nullptr)
        {
            turned.resize(size_t(w) * size_t(h));
            // Source column k becomes row w - 1 - k, and source row r becomes column h - 1 - r. In
            // a 3 × 2 glyph the first pixel goes to index 2 * 2 + 1 = 5, the last of the six.
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t k = 0; k < w; ++k)
                    turned[size_t(w - 1 - k) * h + (h - 1 - r)] = pixels[size_t(r) * pitch + k];
            pixels = turned.data();
        }
        // The swap is also done for a glyph without pixels, so that cell, uv and flipped flag
        // agree. The turned rows are tight, hence the new pitch.
        std::swap(w, h);
        pitch = w;
        flipped = true;
    }
    else if (pixels != nullptr && pitch > w && !readable)
    {
        turned.resize(size_t(w) * size_t(h));
        for (uint32_t r = 0; r < h; ++r)
            std::memcpy(&turned[size_t(r) * w], pixels + size_t(r) * pitch, w);
        pixels = turned.data();
        pitch = w;
    }

    // 3, 4. Padding and the cell.
    const int32_t pad = m_CharacterPadding;
    // The quad grows by the padding on all sides when its height runs negative from y: with y =
    // 10, height = -8 and a padding of 1 it becomes 11 and -10, reaching from 11 down to 1.
    vert.x -= float(pad);
    vert.y += float(pad);
    vert.width += 2.0f * float(pad);
    vert.height -= 2.0f * float(pad);
    const int64_t cellWidth = std::max<int64_t>(0, int64_t(w) + m_CharacterSpacing + 2 * int64_t(pad));
    const int64_t cellHeight = std::max<int64_t>(0, int64_t(h) + m_CharacterSpacing + 2 * int64_t(pad));

    // Packing runs against the recorded size, or the texture object's own one after a failed growth.
    int32_t texWidth = m_TexWidth, texHeight = m_TexHeight;
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if (m_PackAgainstTextureSize && texture != nullptr)
    {
        texWidth = texture->GetDataWidth();
        texHeight = texture->GetDataHeight();
    }
    if (m_BlockSize <= 0 || texWidth <= 0 || texHeight <= 0)
        return false;
    // Only whole blocks count: a 256 × 512 texture with blocks of 128 has 2 * 4 = 8.
    const int64_t blockCount = int64_t(texWidth / m_BlockSize) * int64_t(texHeight / m_BlockSize);

    // 5. The search: from the cursor, again from the first position, then in the next blocks. A cell
    // larger than a block fits none: the blocks are used up at once.
    if (cellWidth > m_BlockSize || cellHeight > m_BlockSize)
    {
        if (blockCount > int64_t(m_BlockIndex) + 1)
        {
            m_BlockIndex = uint32_t(blockCount - 1);
            ResetPacking();
        }
        return false;
    }
    const int32_t cw = int32_t(cellWidth), ch = int32_t(cellHeight);
    const auto searchFrom = [&](FontFreePositionSet::iterator from)
    {
        for (auto it = from; it != m_FreePositions.end(); ++it)
            if (IsCellFree(it->x, it->y, cw, ch))
                return it;
        return m_FreePositions.end();
    };
    FontFreePositionSet::iterator found;
    for (;;)
    {
        // The cursor skips positions that were passed over earlier. They may still suit a smaller
        // cell, so a failed search starts once more from the first position before the block is
        // given up.
        found = searchFrom(m_PositionCursor);
        if (found == m_FreePositions.end() && m_PositionCursor != m_FreePositions.begin())
            found = searchFrom(m_FreePositions.begin());
        if (found != m_FreePositions.end())
            break;
        if (int64_t(m_BlockIndex) + 1 >= blockCount)
            return false;
        // A block that has been left is not searched again until the texture is reset, as its
        // cells and free positions are dropped here.
        ++m_BlockIndex;
        ResetPacking();
    }

    // 6. Slide left, then up, never onto column or row 0 from further in.
    int32_t x = found->x, y = found->y;
    while (x - 1 >= 1 && IsCellFree(x - 1, y, cw, ch))
        --x;
    while (y - 1 >= 1 && IsCellFree(x, y - 1, cw, ch))
        --y;

    // 7. The cell and the new corners.
    m_PlacedRects.push_back(FontPackingCell{x, y, cw, ch});
    // The cursor moves on before the erase, which invalidates the found iterator.
    m_PositionCursor = std::next(found);
    m_FreePositions.erase(found);
    // The corners right of and below the cell become candidates. They may lie outside the block or
    // inside another cell; IsCellFree rejects them when they are tried.
    m_FreePositions.insert(FontFreePosition{x + cw, y});
    m_FreePositions.insert(FontFreePosition{x, y + ch});

    // 8, 9. Texture position and pixels.
    const int64_t blockStart = int64_t(m_BlockIndex) * m_BlockSize;
    const int32_t texX = x + int32_t(blockStart % texWidth);
    const int32_t texY = y + int32_t(int64_t(m_BlockSize) * (blockStart / texWidth));
    if (pixels != nullptr && w > 0 && h > 0 && texture != nullptr)
        WriteGlyphPixels(*texture, readable, pixels, int32_t(w), int32_t(h), int32_t(pitch), texX + pad,
                         texY + pad);

    // 10, 11. The record.
    const float fw = float(texWidth), fh = float(texHeight);
    // The rectangle covers the glyph and its padding but not the character spacing. It starts at
    // the far row and has a negative height: texY = 0, h = 20 and a padding of 1 in a texture 256
    // high give y = 22/256 and height = -22/256.
    const Rectf uv{float(texX) / fw, float(int64_t(texY) + h + 2 * int64_t(pad)) / fh,
                   float(int64_t(w) + 2 * int64_t(pad)) / fw, -float(int64_t(h) + 2 * int64_t(pad)) / fh};
    AddCharacterInfo(uv, vert, character, flipped, size, style, advance);
    return true;
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size,
                            int32_t style, float advance)
{
    CharacterInfo info;
    info.index = uint32_t(CharacterToIndex(character));
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Size 0 stands for the font's own size; RequestCharactersInTexture turns it back into
    // m_FontSize.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    // A new glyph counts as used in this frame, so a rebuild later in the same frame keeps it.
    info.lastUsedInFrame = int32_t(GetPlayerFrameCounter());
    info.flipped = flipped;
    AddCharacterInfo(info);
}

// Doubles the shorter side, or the height when both are equal: 256 × 256 becomes 256 × 512, then
// 512 × 512. Only the recorded numbers change; ResetDynamicTexture must follow to resize the
// object and restart the packing.
void Font::GrowTexture(int32_t largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth = int32_t(std::min<int64_t>(int64_t(m_TexWidth) * 2, std::numeric_limits<int32_t>::max()));
    else
        m_TexHeight = int32_t(std::min<int64_t>(int64_t(m_TexHeight) * 2, std::numeric_limits<int32_t>::max()));
    // A largest size of 40 asks for blocks of 160, rounded up to 256, so that bigger glyphs find
    // room in one block.
    const int32_t q = NextPowerOfTwoAtLeast(4 * int64_t(largestSize));
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, q));
}

// Appends the glyphs used in this frame to the requested text, so that text already laid out in
// this frame gets them back after the rebuild. It has to run before ResetDynamicTexture, which
// empties m_CharacterRects.
void Font::CollectCharactersToKeep(std::vector<uint16_t>& characters, std::vector<int32_t>& sizes,
                                   std::vector<int32_t>& styles)
{
    const int32_t frame = int32_t(GetPlayerFrameCounter());
    // The three lists stay equally long. A size of -1 marks a character of the request itself,
    // whose size and style come from the format tags.
    sizes.assign(characters.size(), -1);
    styles.assign(characters.size(), -1);
    for (const CharacterInfo& record : m_CharacterRects)
    {
        if (record.lastUsedInFrame != frame)
            continue;
        characters.push_back(uint16_t(record.index));
        sizes.push_back(record.size);
        styles.push_back(record.style);
    }
}

// Makes passes over the characters until one finds or places them all. The first time the room
// runs out, the texture is rebuilt at the same size with only this request and the glyphs of this
// frame; each later time it grows first. The loop ends with success or when ResetDynamicTexture
// fails.
bool Font::RequestCharactersInTexture(const uint16_t* text, int length, int32_t size, int32_t style,
                                      const FormatTagList& tags)
{
    if (!IsDynamic())
        return true;
    // A glyph set made before the graphics device existed never reached it: it is made again on the device.
    const Texture2D* current = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if ((current == nullptr || (!current->IsUploaded() && IsGfxDevicePresent())) && !ResetDynamicTexture())
        return false;

    std::vector<uint16_t> characters;
    if (text != nullptr && length > 0)
        characters.assign(text, text + length);
    const int32_t frame = int32_t(GetPlayerFrameCounter());
    std::vector<int32_t> keepSizes, keepStyles;
    bool keep = false;
    int32_t largest = 0;
    bool added = false;

    bool done = false;
    while (!done)
    {
        TextFormatStack formats(1);
        formats[0].style = style;
        formats[0].size = size;
        size_t t = 0;
        const int32_t n = int32_t(characters.size());
        done = true;
        for (int32_t i = 0; i < n; ++i)
        {
            // A tag's own characters are stepped over and get no glyphs: a tag with start 0 and
            // length 3 moves i to 3. The inner loop takes tags that follow each other directly,
            // and i may then lie past the end.
            while (t < tags.size() && i >= tags[t].start)
            {
                ApplyFormatTag(formats, tags[t]);
                i += tags[t].length;
                ++t;
            }
            if (i >= n)
                break;
            int32_t q = formats.back().size, y = formats.back().style;
            // Appended glyphs use their recorded size and style, whatever formatting the tags have
            // left in effect.
            if (keep && keepSizes[size_t(i)] != -1)
            {
                q = keepSizes[size_t(i)];
                y = keepStyles[size_t(i)];
            }
            if (q == 0)
                q = m_FontSize;
            largest = std::max(largest, q);
            const uint16_t c = characters[size_t(i)];
            if (c <= 31)
                continue;
            // The ASCII table answers most requests at once (as HasCharacter would, marking the use).
            if (CharacterInfo* ascii = const_cast<CharacterInfo*>(FindAsciiRecord(c, q, y)); ascii != nullptr)
            {
                if (ascii->width != 0.0f)
                {
                    // The record in m_CharacterRects is marked as well, because
                    // CollectCharactersToKeep reads the frame from there.
                    ascii->lastUsedInFrame = frame;
                    if (ascii->rectIndex < m_CharacterRects.size())
                        m_CharacterRects[ascii->rectIndex].lastUsedInFrame = frame;
                    continue;
                }
            }
            else if (HasCharacter(c, q, y))
                continue;
            if (PlaceCharacter(c, q, y))
            {
                added = true;
                continue;
            }
            if (keep)
                GrowTexture(largest);
            else
            {
                CollectCharactersToKeep(characters, keepSizes, keepStyles);
                keep = true;
            }
            // All glyphs are gone after the reset, including those placed in this pass, so the
            // next pass starts again from the first character.
            if (!ResetDynamicTexture())
                return false;
            done = false;
            break;
        }
    }

    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    // For a readable texture PlaceCharacter wrote only to the CPU image; one upload here brings
    // all new glyphs to the device together.
    if (added && GetGraphicsCaps().fontTexturesReadable && texture != nullptr && texture->HasCPUCopy())
        texture->UploadImageData(false);

    if (keep)
    {
        // The rebuild moved the glyphs, so cached meshes hold old texture coordinates and must be
        // dropped before the texts are refreshed. A request made during that refresh may rebuild
        // again; it sees a depth above 0 and leaves the callback to the outermost call.
        ++s_RebuildDepth;
        TextMeshCache::Flush();
        RefreshAllTextMeshes();
        --s_RebuildDepth;
        if (s_RebuildDepth == 0)
            InvokeTextureRebuiltCallback();
    }
    return true;
}
