#pragma once

// The operating system's font files and the process-wide table from (family name, style) to the face of
// a file that has them, with the fallback family names every dynamic font searches after its own. Files
// the shell's catalogue lists are answered from it; the others are opened with FreeType, once per face.
// Main thread only; the lists live from InitFontLists to ReleaseFontLists (the Font class's start-up and
// clean-up).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bit 0 bold, bit 1 italic.
enum FontStyle : int32_t
{
    kStyleDefault = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};
// The key of a font file path in the system font catalogue: its last component (trailing "/" ignored)
// without the extension (from the last "."; a name starting with its only "." keeps it).
std::string_view FontFileKey(std::string_view path);
// From FreeType's style flags (2 bold, 1 italic).
int32_t FontStyleFromStyleFlags(int32_t styleFlags);

struct FontFaceInfo
{
    std::string family;
    std::string style; // empty when the face has no style name
    int32_t styleFlags = 0;
    int32_t faceFlags = 0; // bit 0: scalable
    int32_t faceCount = 0; // of the file
};

struct OSFontLocation
{
    std::string path;
    int32_t faceIndex = 0;
};
// Ordered by the family name byte-wise, then by the style.
using OSFontTable = std::map<std::pair<std::string, int32_t>, OSFontLocation>;

void InitFontLists();
// Destroys the lists and the OS font table.
void ReleaseFontLists();

// The seven fixed names, the shell's list, then "LastResort"; filled on first use.
const std::vector<std::string>& GetFallbackFontNames();
// The search folders of the last GetOSFontFiles: the shell's folders, each followed by its subdirectories.
const std::vector<std::string>& GetFontDirectories();
// The font files (extensions ttf, ttc, otf, dfont in any ASCII case) of the shell's folders and all their
// subdirectories, folder by folder in sorted order.
void GetOSFontFiles(std::vector<std::string>& out);
// Appends the subdirectories of directory, depth first in sorted order. A directory reached again (a link
// loop) is skipped, and the walk goes at most 16 levels deep.
void AddSubdirectories(const std::string& directory, std::vector<std::string>& list);
// The catalogue's answer for the file key (file name without extension): false when the file is not
// catalogued; otherwise faceCount, and found with the face's information when the face is listed.
bool LookupFontCatalogue(const std::string& fileKey, int32_t face, FontFaceInfo& info, bool& found);
// The face's information: from the catalogue when the file is listed there, else from FreeType (false when
// the face cannot be opened or has no family name).
bool GetFontFileFaceInfo(const std::string& path, int32_t face, FontFaceInfo& info);
// Builds the table once (no-op when it exists); the walk of a file stops at the first face that fails.
void BuildOSFontTable();
// Null before BuildOSFontTable.
const OSFontTable* GetOSFontTable();
// The (path, face) for a family and style, building the table first; null when none.
const OSFontLocation* FindOSFont(const std::string& family, int32_t style);
