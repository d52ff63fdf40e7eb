#pragma once

// The font asset (class 128): turns character codes into glyph records for text layout, text meshes and
// the GUI. A bitmap font holds a fixed table of records read from storage (an ASCII start offset and an
// optional case conversion of the requested codes); a dynamic font (m_ConvertCase -2) rasterises its
// glyphs on demand from outline faces (its embedded font file, its fallback fonts' faces, the operating
// system's fonts and at last the built-in "Arial.ttf"). Main thread only.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/RichText.h"

namespace Kavra
{
class Material;
}
class Texture;

// One glyph record. Stored as "CharacterInfo" version 2 (44 bytes): index, uv, vert, width, flipped, then
// alignment; size, style and the last-used frame are not stored.
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf vert{0.0f, 0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedInFrame = 0;
    bool flipped = false;
    // Position of the record in m_CharacterRects (lookup copies mark it used); not stored.
    uint32_t rectIndex = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 44;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// ((first code, second code), extra advance), kept in stored order.
using FontKerningEntry = std::pair<std::pair<uint16_t, uint16_t>, float>;

constexpr int32_t kDynamicFontConvertCase = -2;

// A cell of the dynamic texture's current block and a candidate corner of the next one [pixels].
struct FontPackingCell
{
    int32_t x, y, w, h;
};
struct FontFreePosition
{
    int32_t x, y;
};
// Ordered by x + y, then x: corners near the block's top-left corner come first.
struct FontFreePositionLess
{
    bool operator()(const FontFreePosition& a, const FontFreePosition& b) const
    {
        const int64_t sa = int64_t(a.x) + a.y, sb = int64_t(b.x) + b.y;
        return sa != sb ? sa < sb : a.x < b.x;
    }
};
using FontFreePositionSet = std::set<FontFreePosition, FontFreePositionLess>;

class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject)

    Font(MemoryLabel label, ObjectCreateMode mode);
    ~Font() override;

    // The pixel-scale upgrade of old stored fonts, the lookup tables, and for a dynamic font its names,
    // its embedded face and its texture; then the text users are told (see Font.cpp).
    void OnAfterLoad(int awakeMode) override;
    void Reset() override;

    // Stored form version 4 after the NamedObject part (see Font.cpp).
    DECLARE_OBJECT_SERIALIZE()

    // Glyph queries: size in pixels (0 and m_FontSize mean the font's own size), style FontStyle bits.
    int32_t CharacterToIndex(uint32_t code) const;
    // Marks the record used in this frame.
    bool HasCharacter(uint32_t code, int32_t size, int32_t style);
    // A dynamic font: every code above 31; a bitmap font: HasCharacter(code, 0, 0).
    bool IsCharacterAvailable(uint32_t code);
    // Whether the font can show the character: a dynamic font asks its outline faces (its own, its
    // fallback fonts', the operating system's and at last the built-in font's) for the glyph of the style;
    // a bitmap font answers HasCharacter(code, size, style).
    bool HasGlyph(uint32_t code, int32_t size, int32_t style);
    // All zero when there is no record.
    void GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped);
    // The record's width × m_Kerning, 0 without a record.
    float GetCharacterWidth(uint32_t code, int32_t size, int32_t style);
    // GetCharacterRenderInfo and GetCharacterWidth from one look-up (inline for the ASCII table).
    void GetCharacterLayoutInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped,
                                float& advance)
    {
        if (const CharacterInfo* ascii = FindAsciiRecord(code, size, style))
        {
            vert = ascii->vert;
            uv = ascii->uv;
            flipped = ascii->flipped;
            advance = ascii->width * m_Kerning;
            return;
        }
        GetCharacterLayoutInfoSlow(code, size, style, vert, uv, flipped, advance);
    }
    // The ASCII table's record of a code at the font's own size and style 0 (what every look-up of it
    // finds); null where that table does not answer (other sizes and styles, case conversion, codes
    // beyond it).
    const CharacterInfo* FindAsciiRecord(uint32_t code, int32_t size, int32_t style) const
    {
        if (style != 0 || (size != 0 && size != m_FontSize) || m_ConvertCase == 1 || m_ConvertCase == 2)
            return nullptr;
        const uint32_t index = code - uint32_t(m_AsciiStartOffset);
        return index < 256 ? &m_AsciiLookup[index] : nullptr;
    }
    float GetLineSpacing(int32_t size) const;
    float GetSizeForLineHeight(float height) const;

    // ASCII entries (index < 256, size 0, style 0): the last wins; others: the first stays.
    void AddCharacterToLookup(const CharacterInfo& info);
    // Refills both tables from m_CharacterRects (records with index -1 take their position).
    void RebuildCharacterLookup();
    // Appends a generated record and adds it to the lookup.
    void AddCharacterInfo(const CharacterInfo& info);
    // A generated record: index c − m_AsciiStartOffset, size 0 when it is m_FontSize, used this frame.
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size,
                          int32_t style, float advance);

    // The dynamic texture (DynamicFontTexture.cpp). Every glyph record goes, the texture is (re)made at
    // m_TexWidth × m_TexHeight as 8-bit alpha and cleared, packing restarts at block 0. False when the
    // size exceeds the device's maximum (the recorded size becomes the maximum), without a texture, or
    // when the texture cannot be made. A bitmap font: true.
    bool ResetDynamicTexture();
    void ResetPacking();
    // The cell inside the current block and overlapping no placed cell (touching allowed).
    bool IsCellFree(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Rasterises, packs and writes one glyph and records it; false when no block has room.
    bool PlaceCharacter(uint32_t character, int32_t size, int32_t style);
    // One dimension doubles (the width when narrower than high, else the height).
    void GrowTexture(int32_t largestSize);
    // The characters with size and style -1, then those of the records used in this frame.
    void CollectCharactersToKeep(std::vector<uint16_t>& characters, std::vector<int32_t>& sizes,
                                 std::vector<int32_t>& styles);
    // Makes sure records exist for every unit above 31 of the text at the size and style (tags change
    // them as layout does). Drops the glyphs unused this frame, then grows the texture, when they do not
    // fit; text users are told of such a rebuild. False when the glyphs cannot be made; true for a bitmap
    // font.
    bool RequestCharactersInTexture(const uint16_t* text, int length, int32_t size, int32_t style,
                                    const FormatTagList& tags = FormatTagList());
    // Counts the resets of the glyph set (wrapping): records read before another count are gone.
    uint32_t GetTextureRebuildCount() const { return m_TextureRebuildCount; }

    // Opens the embedded face into the face cache (see LoadFaceFromFontData).
    void LoadFaceFromFontData();
    // Rasterises one character of a dynamic font (see Font.cpp); false without a face or a glyph, with
    // the outputs untouched. pixels is null for an empty glyph; valid until the next rasterising.
    bool RenderGlyphBitmap(uint32_t character, int32_t size, int32_t style, const uint8_t*& pixels,
                           uint32_t& width, uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance);

    // Calls the managed "InvokeTextureRebuilt_Internal" of "Font" with this font's wrapper when the
    // scripting manager resolved it.
    void InvokeTextureRebuiltCallback();

    // The operations behind the script calls.
    Kavra::Material* GetMaterial() const;
    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }
    int32_t GetFontSize() const { return m_FontSize; }
    std::vector<std::string> GetFontNames() const { return m_FontNames; }
    // Fills the record's fields (index the code, size and style as passed) only when HasCharacter holds.
    bool GetCharacterInfo(uint32_t code, int32_t size, int32_t style, CharacterInfo& out);

    // Fields (tests, the data tools and the dynamic texture reach them directly).
    std::vector<FontKerningEntry> m_KerningValues;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_FontSize = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Kavra::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_CharacterLookup; // sorted by (index, size, style)
    std::vector<CharacterInfo> m_AsciiLookup;     // exactly 256 entries
    std::vector<uint8_t> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int32_t m_TexWidth = 256;
    int32_t m_TexHeight = 256;
    int32_t m_BlockSize = 1;
    uint32_t m_BlockIndex = 0;
    std::vector<FontPackingCell> m_PlacedRects;
    FontFreePositionSet m_FreePositions;
    FontFreePositionSet::iterator m_PositionCursor;
    // Set after a reset that failed on the maximum size, until the next successful one: the texture
    // object keeps its old size, and glyphs are packed against that size.
    bool m_PackAgainstTextureSize = false;
    uint32_t m_TextureRebuildCount = 0;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;

private:
    void GetCharacterLayoutInfoSlow(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                    bool& flipped, float& advance);
    // Size and style after normalisation (logs the bitmap-font override error).
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style) const;
    const CharacterInfo* FindRecord(uint32_t code, int32_t size, int32_t style, bool requireWidth);
    std::vector<const FontFaceCache*> FallbackFaceCaches() const;
};

// Draws one glyph in place of RenderGlyphBitmap (tests pack exact cells with it); null restores it.
using GlyphRenderFunction = bool (*)(Font& font, uint32_t character, int32_t size, int32_t style,
                                     const uint8_t*& pixels, uint32_t& width, uint32_t& height,
                                     uint32_t& pitch, Rectf& vert, float& advance);
void SetGlyphRenderFunction(GlyphRenderFunction render);

// Told of every font texture rebuild the scripts are told of (before their callback); tests and tools.
using FontTextureRebuiltListener = void (*)(Font& font);
void SetFontTextureRebuiltListener(FontTextureRebuiltListener listener);

// Every loaded text mesh (class 102 and derived, unsorted) rebuilds its mesh through the text mesh's
// refresh function; without one (before the text mesh class is in the build) nothing is walked.
void RefreshAllTextMeshes();
using TextMeshRefreshFunction = void (*)(Object& textMesh);
void SetTextMeshRefreshFunction(TextMeshRefreshFunction refresh);
TextMeshRefreshFunction GetTextMeshRefreshFunction();

// Registers the Font class with the font system's start-up and clean-up as its class callbacks, and
// installs the player's text services (the text-mesh cache's aging and flush); TextMesh joins it.
void RegisterTextClasses();
