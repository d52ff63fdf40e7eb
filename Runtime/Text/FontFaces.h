#pragma once

// The outline faces a dynamic font draws from: its face cache, (family name, style) → open face, with
// failed opens remembered; the search for a face through the cache, the caches of the font's fallback
// fonts and the operating system's font table; the search for a face that has a character, through the
// font's names (with " Bold" and " Italic" taken off into the style) and the fallback family names; and
// the font's embedded face. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;

class FontFaceCache
{
public:
    FontFaceCache() = default;
    // Closes every face it holds.
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // Whether the key has an entry; face is its face (null for a remembered failure).
    bool Find(const std::string& family, int32_t style, FT_FaceRec_*& face) const;
    // Takes the face (null: the failure is remembered); an entry there is closed and replaced.
    void Store(const std::string& family, int32_t style, FT_FaceRec_* face);
    size_t Size() const { return m_Faces.size(); }
    void Clear();

private:
    std::map<std::pair<std::string, int32_t>, FT_FaceRec_*> m_Faces;
};

// The font's own cache, then the fallback fonts' caches (in order; faces found there stay theirs), then
// the OS font table (a face opened from it is stored in the font's cache, a failed open too). Null when
// none has the key.
FT_FaceRec_* FindFace(FontFaceCache& cache, const std::string& family, int32_t style,
                      const std::vector<const FontFaceCache*>& fallbackCaches);
// FindFace's face when it maps the character, else (for a style) the regular face when it does.
FT_FaceRec_* FindFaceWithCharacter(FontFaceCache& cache, const std::string& family, int32_t style,
                                   const std::vector<const FontFaceCache*>& fallbackCaches, uint32_t character);
// Through the names in order (each also with its first " Bold" and " Italic" taken off into the style),
// then the process-wide fallback family names.
FT_FaceRec_* FindFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                                  const std::vector<const FontFaceCache*>& fallbackCaches, int32_t style,
                                  uint32_t character);

// Opens face 0 of a font's embedded file (the bytes must outlive the cache): "Failed to load font from
// memory" when it cannot; a face without a family name is called "Unreadeable font name."; the family goes
// to the front of names when the first name differs; stored under its style and, for a styled face, once
// more under style 0.
void LoadFaceFromFontData(FontFaceCache& cache, const std::vector<uint8_t>& fontData,
                          std::vector<std::string>& names);

// The line spacing (the face's line height) and ascent of face 0 of a font file at a pixel size, both
// rounded to whole pixels as FreeType scales them; false when the bytes do not open as a scalable face.
bool GetFontFileMetricsAtSize(const std::vector<uint8_t>& fontData, int32_t size, float& lineSpacing,
                              float& ascent);
