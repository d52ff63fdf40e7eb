#pragma once

// The font asset (class 128): turns character codes into glyph records for text layout, text meshes and
// the GUI. A bitmap font holds a fixed table of records read from storage (an ASCII start offset and an
// optional case conversion of the requested codes); a dynamic font (m_ConvertCase -2) rasterises its
// glyphs on demand from outline faces (its embedded font file, its fallback fonts' faces, the operating
// system's fonts and at last the built-in "Arial.ttf"). Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Text/FontFaces.h"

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

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 44;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// ((first code, second code), extra advance), kept in stored order.
using FontKerningEntry = std::pair<std::pair<uint16_t, uint16_t>, float>;

constexpr int32_t kDynamicFontConvertCase = -2;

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
    // All zero when there is no record.
    void GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped);
    // The record's width × m_Kerning, 0 without a record.
    float GetCharacterWidth(uint32_t code, int32_t size, int32_t style);
    float GetLineSpacing(int32_t size) const;
    float GetSizeForLineHeight(float height) const;

    // ASCII entries (index < 256, size 0, style 0): the last wins; others: the first stays.
    void AddCharacterToLookup(const CharacterInfo& info);
    // Refills both tables from m_CharacterRects (records with index -1 take their position).
    void RebuildCharacterLookup();
    // Appends a generated record and adds it to the lookup.
    void AddCharacterInfo(const CharacterInfo& info);
    // Empties the generated glyph tables of a dynamic font (the dynamic texture's packing joins it).
    bool ResetDynamicTexture();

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
    // Makes sure records exist for the text (UTF-16) at the size and style, without rich-text tags. The
    // dynamic texture does the work; until it is built, only records already present answer.
    void RequestCharactersInTexture(const uint16_t* text, int length, int32_t size, int32_t style);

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
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;

private:
    // Size and style after normalisation (logs the bitmap-font override error).
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style) const;
    const CharacterInfo* FindRecord(uint32_t code, int32_t size, int32_t style, bool requireWidth);
    std::vector<const FontFaceCache*> FallbackFaceCaches() const;
};

// Every loaded text mesh (class 102 and derived, unsorted) rebuilds its mesh through the text mesh's
// refresh function; without one (before the text mesh class is in the build) nothing is walked.
void RefreshAllTextMeshes();
using TextMeshRefreshFunction = void (*)(Object& textMesh);
void SetTextMeshRefreshFunction(TextMeshRefreshFunction refresh);
TextMeshRefreshFunction GetTextMeshRefreshFunction();

// Registers the Font class with the font system's start-up and clean-up as its class callbacks.
void RegisterTextClasses();
