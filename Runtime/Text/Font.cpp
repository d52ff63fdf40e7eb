/*
 * Stores and loads the font asset, answers glyph queries and tells text users about texture
 * rebuilds. m_CharacterRects is the master list of glyph records; m_AsciiLookup and
 * m_CharacterLookup hold copies, so a change to the list reaches queries only through
 * RebuildCharacterLookup or AddCharacterInfo. After Transfer has read the fields, OnAfterLoad must
 * run to convert old records, fill both tables and, for a dynamic font, open the embedded face and
 * reset the texture. HasGlyph and RenderGlyphBitmap search outline faces for a dynamic font
 * instead of these tables.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/StoredRectf.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/GlyphRaster.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
TextMeshRefreshFunction s_TextMeshRefresh = nullptr;
FontTextureRebuiltListener s_RebuiltListener = nullptr;

// This is the sort order of m_CharacterLookup; inserting and searching must share it or the binary
// search misses records. For example (300, 0, 0) < (300, 0, 1) < (300, 12, 0) < (301, 0, 0).
bool KeyLess(const CharacterInfo& a, uint32_t index, int32_t size, int32_t style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

bool SameKey(const CharacterInfo& a, uint32_t index, int32_t size, int32_t style)
{
    return a.index == index && a.size == size && a.style == style;
}

// A stored float size: truncated toward zero; not a number or outside the integers gives 0.
int32_t FontSizeFromStored(float stored)
{
    // The negated less-than also catches not-a-number, whose comparisons are false. Without this
    // check the cast below would be undefined for values int32_t cannot hold. 12.9 becomes 12,
    // -3.7 becomes -3.
    if (!(std::fabs(stored) < 2147483520.0f))
        return 0;
    return int32_t(stored);
}
} // namespace

// The order of these calls is the stored layout: 4 bytes of index, 16 for each rectangle, 4 of
// width and 1 of flipped make 41, which the alignment fills up to 44.
template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    TransferStoredRectf(transfer, uv, "uv");
    TransferStoredRectf(transfer, vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

Font::Font(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode), m_AsciiLookup(256)
{
    ResetPacking();
}

Font::~Font() = default;

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsReading())
        m_FaceCache.Clear(); // its faces may read the bytes of m_FontData about to be replaced
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Has to come before m_CharacterRects: IsDynamic() tests this field, so on reading it must
    // already hold the stored value.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.TransferPPtrWithFlags(m_Texture, "m_Texture", kMetaHidden);
        for (PPtr<Font>& fallback : m_FallbackFonts)
            transfer.TransferPPtrWithFlags(fallback, "data", kMetaHidden);
        return;
    }
    else
    {
        // A dynamic font's records are generated: it stores none and drops what a file holds.
        if (IsDynamic() && !TransferFunction::IsBuildingTypeTree())
        {
            // Writing sends this empty array in place of the generated records. Reading fills it
            // and throws it away, which still consumes the stored records so that the later fields
            // are read from the right position.
            DynamicArray<CharacterInfo> scratch(kMemTempAlloc);
            transfer.Transfer(scratch, "m_CharacterRects");
            if constexpr (TransferFunction::IsReading())
                m_CharacterRects.clear();
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        transfer.Transfer(m_Texture, "m_Texture", kMetaHidden);
        transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kMetaHidden);
        transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHidden);
        transfer.Align();
        transfer.Transfer(m_FontData, "m_FontData", kMetaHidden);
        transfer.Align();
        // Stored as a float although the field is an integer. Only reading assigns it back, so
        // writing cannot alter a size float cannot represent, such as 16777217, which would return
        // as 16777216.
        float fontSize = float(m_FontSize);
        transfer.Transfer(fontSize, "m_FontSize", kMetaHidden);
        if constexpr (TransferFunction::IsReading())
            m_FontSize = FontSizeFromStored(fontSize);
        transfer.Transfer(m_Ascent, "m_Ascent", kMetaHidden);
        transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHidden);
        transfer.Transfer(m_FontNames, "m_FontNames", kMetaHidden);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHidden);
        transfer.Align();
        transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

int32_t Font::CharacterToIndex(uint32_t code) const
{
    if (m_ConvertCase == 2 || m_ConvertCase == 1)
    {
        // Conversion works on the low byte alone. The cast after the subtraction makes bytes below
        // the letters wrap to large values, so one comparison checks both ends. In mode 2, 'A'
        // (65) becomes 'a' (97), and a start offset of 32 gives index 65.
        uint8_t b = uint8_t(code & 0xFF);
        if (m_ConvertCase == 2 && uint8_t(b - 65) <= 25)
            b = uint8_t(b | 0x20);
        else if (m_ConvertCase == 1 && uint8_t(b - 97) <= 25)
            b = uint8_t(b & ~0x20);
        return int32_t(int8_t(b)) - m_AsciiStartOffset;
    }
    // Unsigned subtraction may wrap without undefined behaviour. With a start offset of 32, code
    // 65 gives 33, while code 10 gives -22, a huge unsigned index in FindRecord that misses the
    // ASCII table.
    return int32_t(code - uint32_t(m_AsciiStartOffset));
}

void Font::NormalizeSizeAndStyle(int32_t& size, int32_t& style) const
{
    // The font's own size has the single key 0, whether the caller passes 0 or m_FontSize;
    // otherwise one glyph would be searched under two keys.
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// The result points into a lookup table and is valid until that table is refilled or, for the
// sorted one, inserted into.
const CharacterInfo* Font::FindRecord(uint32_t code, int32_t size, int32_t style, bool requireWidth)
{
    NormalizeSizeAndStyle(size, style);
    const uint32_t index = uint32_t(CharacterToIndex(code));
    if (index < 256 && size == 0 && style == 0)
    {
        const CharacterInfo& entry = m_AsciiLookup[index];
        // An unfilled slot has width 0. With requireWidth it is refused and the search below ends
        // in null, because AddCharacterToLookup never puts such a key into the sorted table.
        // Otherwise the slot itself is returned, giving zero rectangles rather than null.
        if (!requireWidth || entry.width != 0.0f)
            return &entry;
    }
    auto found =
        std::lower_bound(m_CharacterLookup.begin(), m_CharacterLookup.end(), 0,
                         [&](const CharacterInfo& info, int) { return KeyLess(info, index, size, style); });
    if (found != m_CharacterLookup.end() && SameKey(*found, index, size, style))
        return &*found;
    return nullptr;
}

bool Font::HasCharacter(uint32_t code, int32_t size, int32_t style)
{
    const CharacterInfo* found = FindRecord(code, size, style, true);
    if (found == nullptr)
        return false;
    const int32_t frame = int32_t(GetPlayerFrameCounter());
    // The tables hold copies, so both the copy and its master record get the frame number. It is
    // not part of the sort key, so changing it in place keeps m_CharacterLookup in order.
    const_cast<CharacterInfo*>(found)->lastUsedInFrame = frame;
    if (found->rectIndex < m_CharacterRects.size())
        m_CharacterRects[found->rectIndex].lastUsedInFrame = frame;
    return true;
}

bool Font::IsCharacterAvailable(uint32_t code)
{
    if (IsDynamic())
        return code > 31;
    return HasCharacter(code, 0, 0);
}

void Font::GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                  bool& flipped)
{
    const CharacterInfo* found = FindRecord(code, size, style, false);
    vert = found != nullptr ? found->vert : Rectf{0.0f, 0.0f, 0.0f, 0.0f};
    uv = found != nullptr ? found->uv : Rectf{0.0f, 0.0f, 0.0f, 0.0f};
    flipped = found != nullptr && found->flipped;
}

void Font::GetCharacterLayoutInfoSlow(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                      bool& flipped, float& advance)
{
    const CharacterInfo* found = FindRecord(code, size, style, false);
    if (found == nullptr)
    {
        vert = uv = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
        flipped = false;
        advance = 0.0f;
        return;
    }
    vert = found->vert;
    uv = found->uv;
    flipped = found->flipped;
    advance = found->width * m_Kerning;
}

float Font::GetCharacterWidth(uint32_t code, int32_t size, int32_t style)
{
    const CharacterInfo* found = FindRecord(code, size, style, false);
    return found != nullptr ? found->width * m_Kerning : 0.0f;
}

float Font::GetLineSpacing(int32_t size) const
{
    // m_LineSpacing belongs to m_FontSize and scales in proportion: 18 at size 16 gives 36 at size
    // 32. Without both sizes it is returned unscaled.
    if (size != 0 && m_FontSize != 0)
        return float(size) * m_LineSpacing / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetSizeForLineHeight(float height) const
{
    return float(m_FontSize) * height / m_LineSpacing;
}

void Font::AddCharacterToLookup(const CharacterInfo& info)
{
    if (info.index < 256 && info.size == 0 && info.style == 0)
    {
        m_AsciiLookup[info.index] = info;
        return;
    }
    auto at = std::lower_bound(m_CharacterLookup.begin(), m_CharacterLookup.end(), 0,
                               [&](const CharacterInfo& entry, int)
                               { return KeyLess(entry, info.index, info.size, info.style); });
    if (at != m_CharacterLookup.end() && SameKey(*at, info.index, info.size, info.style))
        return;
    m_CharacterLookup.insert(at, info);
}

void Font::RebuildCharacterLookup()
{
    m_AsciiLookup.assign(256, CharacterInfo());
    m_CharacterLookup.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // A record at position 2 without an index gets index 2. The write goes to the master
        // record, so later rebuilds find it set.
        if (info.index == 0xFFFFFFFFu)
            info.index = uint32_t(i);
        // Set before the copy is made, because HasCharacter finds the master record through the
        // copy's rectIndex.
        info.rectIndex = uint32_t(i);
        AddCharacterToLookup(info);
    }
}

void Font::AddCharacterInfo(const CharacterInfo& info)
{
    m_CharacterRects.push_back(info);
    m_CharacterRects.back().rectIndex = uint32_t(m_CharacterRects.size() - 1);
    AddCharacterToLookup(m_CharacterRects.back());
}

void Font::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // A negative scale marks records still to be converted; the result is positive, so this runs
    // once. With -25.6 and a texture 256 wide, s is 0.1: a width of 5 becomes 50 and vert ends in
    // 10 and -10. It must precede RebuildCharacterLookup, which copies the records.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = m_Texture;
        if (texture == nullptr)
            if (Kavra::Material* material = m_DefaultMaterial)
                texture = material->GetTexture(ShaderPropertyName::Init("_MainTex"));
        const int dataWidth = texture != nullptr ? texture->GetDataWidth() : 0;
        // A texture without width cannot scale anything: the font keeps its pixel units.
        const float s = dataWidth > 0 ? -m_PixelScale / float(dataWidth) : 1.0f;
        m_PixelScale = s;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf{0.0f, 0.0f, 1.0f / s, -1.0f / s};
            info.width = info.width / s;
        }
        m_LineSpacing = m_LineSpacing / s;
    }
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        // Face searches walk m_FontNames, so the list must not stay empty. LoadFaceFromFontData
        // may still put the embedded family in front of this name.
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        LoadFaceFromFontData();
        ResetDynamicTexture();
        // With bit 0 of awakeMode set, the news goes to the listener and the managed callback;
        // with it clear, the text meshes are refreshed directly.
        if ((awakeMode & 1) != 0)
            InvokeTextureRebuiltCallback();
        else
            RefreshAllTextMeshes();
    }
    else if ((awakeMode & 1) == 0)
        RefreshAllTextMeshes();
}

void Font::LoadFaceFromFontData()
{
    ::LoadFaceFromFontData(m_FaceCache, m_FontData, m_FontNames);
}

namespace
{
// The built-in "Arial.ttf", whose faces are every dynamic font's last resort; null without it.
Font* BuiltinFont()
{
    ILoadingServices* loading = GetLoadingServices();
    return loading != nullptr ? dynamic_cast<Font*>(loading->GetBuiltinResource(ClassID::Font, "Arial.ttf"))
                              : nullptr;
}
} // namespace

std::vector<const FontFaceCache*> Font::FallbackFaceCaches() const
{
    std::vector<const FontFaceCache*> caches;
    caches.reserve(m_FallbackFonts.size());
    // Unresolved references are skipped. The pointers are borrowed, so the list must not outlive
    // the fallback fonts, whose own fallbacks are not followed.
    for (const PPtr<Font>& reference : m_FallbackFonts)
        if (Font* fallback = reference)
            caches.push_back(&fallback->m_FaceCache);
    return caches;
}

bool Font::HasGlyph(uint32_t code, int32_t size, int32_t style)
{
    if (!IsDynamic())
        return HasCharacter(code, size, style);
    // The search may open faces and store them in m_FaceCache, where a later RenderGlyphBitmap
    // finds them.
    if (FindFaceForCharacter(m_FaceCache, m_FontNames, FallbackFaceCaches(), style, code) != nullptr)
        return true;
    Font* builtin = BuiltinFont();
    return builtin != nullptr && FindFaceForCharacter(builtin->m_FaceCache, m_FontNames,
                                                      builtin->FallbackFaceCaches(), style, code) != nullptr;
}

bool Font::RenderGlyphBitmap(uint32_t character, int32_t size, int32_t style, const uint8_t*& pixels,
                             uint32_t& width, uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_FontSize;
    FT_FaceRec_* face =
        FindFaceForCharacter(m_FaceCache, m_FontNames, FallbackFaceCaches(), style, character);
    if (face == nullptr)
    {
        // The built-in font's caches are the last resort; what is opened there stays with it.
        Font* builtin = BuiltinFont();
        if (builtin == nullptr)
            return false;
        face = FindFaceForCharacter(builtin->m_FaceCache, m_FontNames, builtin->FallbackFaceCaches(), style,
                                    character);
        if (face == nullptr)
            return false;
    }
    GlyphBitmap bitmap;
    if (!RasterizeGlyphOnFace(face, character, float(size), style, m_FontRenderingMode, m_Ascent, bitmap))
        return false;
    pixels = bitmap.pixels;
    width = bitmap.width;
    height = bitmap.height;
    pitch = bitmap.pitch;
    vert = bitmap.vert;
    advance = bitmap.advance;
    return true;
}

void Font::InvokeTextureRebuiltCallback()
{
    // The listener runs even without scripting; the managed part below returns quietly when the
    // method or the wrapper is null.
    if (s_RebuiltListener != nullptr)
        s_RebuiltListener(*this);
    const ScriptingMethod method = GetCommonScriptingClasses().font_InvokeTextureRebuilt_Internal;
    if (method.IsNull())
        return;
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(this);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(wrapper);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

Kavra::Material* Font::GetMaterial() const
{
    return m_DefaultMaterial;
}

bool Font::GetCharacterInfo(uint32_t code, int32_t size, int32_t style, CharacterInfo& out)
{
    // Comes first because the getters below answer a missing glyph with zeros instead of failing.
    // It also marks the record used. out.lastUsedInFrame and out.rectIndex are left as the caller
    // had them.
    if (!HasCharacter(code, size, style))
        return false;
    out.index = code;
    GetCharacterRenderInfo(code, size, style, out.vert, out.uv, out.flipped);
    out.width = GetCharacterWidth(code, size, style);
    out.size = size;
    out.style = style;
    return true;
}

void SetFontTextureRebuiltListener(FontTextureRebuiltListener listener)
{
    s_RebuiltListener = listener;
}

void SetTextMeshRefreshFunction(TextMeshRefreshFunction refresh)
{
    s_TextMeshRefresh = refresh;
}

TextMeshRefreshFunction GetTextMeshRefreshFunction()
{
    return s_TextMeshRefresh;
}

void RefreshAllTextMeshes()
{
    if (s_TextMeshRefresh == nullptr)
        return;
    // All meshes are gathered first, so the search is over before a refresh changes any of them.
    std::vector<Object*> meshes;
    Object::FindAllDerivedObjects(ClassID::TextMesh, &meshes, false);
    for (Object* mesh : meshes)
        s_TextMeshRefresh(*mesh);
}

void RegisterTextClasses()
{
    InstallTextMeshCacheServices();
    RegisterClassCallbacksOf<Font>(&InitFontSystem, nullptr, &CleanupFontSystem);
    RegisterClassCallbacksOf<TextMesh>(&TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass);
}
