/*
 * Finds the FreeType face that can draw a character and keeps opened faces by family and style.
 * FindFaceForCharacter walks the names, FindFaceWithCharacter tries the style and then the default
 * one, and FindFace looks in the cache, the fallback caches and the system's fonts.
 * LoadFaceFromFontData seeds the cache with the embedded font. A cache owns the faces stored in
 * it; the searches hand out borrowed pointers that die with Clear.
 */
#include "Runtime/Text/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
bool MapsCharacter(FT_Face face, uint32_t character)
{
    // FreeType returns glyph index 0 for a character the face does not map.
    return face != nullptr && FT_Get_Char_Index(face, character) != 0;
}

// The first occurrence of part taken out of name: whether there was one.
bool TakeOut(std::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(part));
    return true;
}

// FreeType does not copy the bytes, so data must stay unchanged and alive until the face is
// released.
FT_Face OpenMemoryFace(const std::vector<uint8_t>& data)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || data.empty() ||
        FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face) != 0)
        return nullptr;
    return face;
}
} // namespace

FontFaceCache::~FontFaceCache()
{
    Clear();
}

// True with a null face means that opening was tried before and failed; on false, face is
// untouched.
bool FontFaceCache::Find(const std::string& family, int32_t style, FT_FaceRec_*& face) const
{
    auto entry = m_Faces.find({family, style});
    if (entry == m_Faces.end())
        return false;
    face = entry->second;
    return true;
}

// Takes ownership of the face. A different face already in the slot is released; storing the same
// one again leaves it open.
void FontFaceCache::Store(const std::string& family, int32_t style, FT_FaceRec_* face)
{
    FT_FaceRec_*& slot = m_Faces[{family, style}];
    if (slot != nullptr && slot != face)
        FT_Done_Face(slot);
    slot = face;
}

void FontFaceCache::Clear()
{
    for (auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

FT_FaceRec_* FindFace(FontFaceCache& cache, const std::string& family, int32_t style,
                      const std::vector<const FontFaceCache*>& fallbackCaches)
{
    FT_FaceRec_* face = nullptr;
    if (cache.Find(family, style, face))
        return face;
    // A hit is not stored here as well: the other cache owns the face, and two owners would
    // release it twice.
    for (const FontFaceCache* fallback : fallbackCaches)
        if (fallback != nullptr && fallback != &cache && fallback->Find(family, style, face))
            return face;
    const OSFontLocation* location = FindOSFont(family, style);
    if (location == nullptr)
        return nullptr;
    FT_Library library = GetFreeTypeLibrary();
    FT_Face opened = nullptr;
    if (library == nullptr || FT_New_Face(library, location->path.c_str(), location->faceIndex, &opened) != 0)
        opened = nullptr;
    // A failed opening is stored as null, so the next search does not try the file again.
    cache.Store(family, style, opened);
    return opened;
}

FT_FaceRec_* FindFaceWithCharacter(FontFaceCache& cache, const std::string& family, int32_t style,
                                   const std::vector<const FontFaceCache*>& fallbackCaches, uint32_t character)
{
    FT_FaceRec_* face = FindFace(cache, family, style, fallbackCaches);
    if (MapsCharacter(face, character))
        return face;
    if (style != kStyleDefault)
    {
        face = FindFace(cache, family, kStyleDefault, fallbackCaches);
        if (MapsCharacter(face, character))
            return face;
    }
    return nullptr;
}

FT_FaceRec_* FindFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                                  const std::vector<const FontFaceCache*>& fallbackCaches, int32_t style,
                                  uint32_t character)
{
    for (const std::string& name : names)
    {
        if (FT_FaceRec_* face = FindFaceWithCharacter(cache, name, style, fallbackCaches, character))
            return face;
        // The full name was tried first. For "Foo Bold Italic" this searches "Foo" with the bold
        // and italic bits added to the requested style.
        std::string plain = name;
        int32_t plainStyle = style;
        if (TakeOut(plain, " Bold"))
            plainStyle |= kStyleBold;
        if (TakeOut(plain, " Italic"))
            plainStyle |= kStyleItalic;
        if (FT_FaceRec_* face = FindFaceWithCharacter(cache, plain, plainStyle, fallbackCaches, character))
            return face;
    }
    for (const std::string& name : GetFallbackFontNames())
        if (FT_FaceRec_* face = FindFaceWithCharacter(cache, name, style, fallbackCaches, character))
            return face;
    return nullptr;
}

void LoadFaceFromFontData(FontFaceCache& cache, const std::vector<uint8_t>& fontData,
                          std::vector<std::string>& names)
{
    if (fontData.empty())
        return;
    FT_Face face = OpenMemoryFace(fontData);
    if (face == nullptr)
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    // In front, the embedded family is the first one FindFaceForCharacter tries. The check keeps
    // repeated loads from adding it again.
    if (names.empty() || names.front() != family)
        names.insert(names.begin(), family);
    const int32_t style = FontStyleFromStyleFlags(int32_t(face->style_flags));
    cache.Store(family, style, face);
    // Lets the default-style retry of FindFaceWithCharacter find the embedded font too. It needs a
    // second face, since each slot releases its own.
    if (style != kStyleDefault)
        if (FT_Face regular = OpenMemoryFace(fontData))
            cache.Store(family, kStyleDefault, regular);
}

bool GetFontFileMetricsAtSize(const std::vector<uint8_t>& fontData, int32_t size, float& lineSpacing,
                              float& ascent)
{
    FT_Face face = OpenMemoryFace(fontData);
    if (face == nullptr)
        return false;
    // FreeType counts in 1/64 units, and at 72 dpi a point is a pixel: size 16 is passed as 1024,
    // and a height of 1184 reads back as 18.5.
    const bool sized = FT_IS_SCALABLE(face) && size > 0 && FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) == 0;
    if (sized)
    {
        lineSpacing = float(face->size->metrics.height) / 64.0f;
        ascent = float(face->size->metrics.ascender) / 64.0f;
    }
    FT_Done_Face(face);
    return sized;
}
