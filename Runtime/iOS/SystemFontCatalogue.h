#pragma once

// The built-in catalogue of the phone's system font files, as they ship with each system version: for a
// file key (the file's name without folder and extension) the faces the file holds, with their family and
// style names and FreeType's style and face flags. The font system asks it before opening a system font
// file with FreeType; a file it does not know is read from the file instead.
//
// The catalogue holds, for every variant in use, exactly the file keys of that system version; the face
// rows this program carries are the 9.0 version's well-known ones. The keys without rows answer "not
// known", as a key outside the catalogue does, so the font system reads those files itself.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// family and style point to constant texts of the program.
struct SystemFontEntry
{
    const char* family = "";
    const char* style = "";
    int32_t styleFlags = 0; // FreeType style bits: 1 italic, 2 bold
    int32_t faceFlags = 0;  // FreeType FT_FACE_FLAG_* bits
};

class SystemFontCatalogue
{
public:
    using FaceMap = std::map<int32_t, SystemFontEntry>;
    // Keys compare as byte strings.
    using FileMap = std::map<std::string, FaceMap, std::less<>>;

    // Creates the key's face map when missing and sets the face's entry (overwriting one there).
    void AddFace(std::string_view key, int32_t face, const char* family, const char* style, int32_t styleFlags,
                 int32_t faceFlags);
    // The key with an empty face map, unless it has one.
    void AddFile(std::string_view key);
    // Null for a key the catalogue does not hold.
    const FaceMap* Find(std::string_view key) const;
    bool IsEmpty() const { return m_Files.empty(); }
    const FileMap& Files() const { return m_Files; }
    size_t FaceCount() const;

private:
    FileMap m_Files;
};

// The built-in variants, by system version.
enum class SystemFontCatalogueVariant
{
    kBelow60,
    k60,
    k70,
    k80,
    k81,
    k82,
    k90,
};

// System-version flag bits, as the shell records them at start-up.
enum : unsigned
{
    kSystemVersionFlag60 = 1u << 0,
    kSystemVersionFlag70 = 1u << 1,
    kSystemVersionFlag80 = 1u << 2,
    kSystemVersionFlag81 = 1u << 3,
    kSystemVersionFlag82 = 1u << 4,
    kSystemVersionFlag90 = 1u << 5,
};
// The highest flag set with every lower flag set as well selects the variant (none: below 6.0).
SystemFontCatalogueVariant SystemFontCatalogueVariantForFlags(unsigned flags);
// The running system's variant, from the shell's flags (no shell: below 6.0).
SystemFontCatalogueVariant RunningSystemFontCatalogueVariant();

// Fills an empty catalogue from the variant of the running system, or of the one given; a catalogue that
// holds entries is left unchanged.
void FillSystemFontCatalogue(SystemFontCatalogue& catalogue);
void FillSystemFontCatalogue(SystemFontCatalogue& catalogue, SystemFontCatalogueVariant variant);

struct SystemFontFaceInfo
{
    bool known = false;    // the catalogue has rows for the file
    int32_t faceCount = 0; // the largest face index of the file plus one (known files)
    bool found = false;    // the face is one of them
    const char* family = nullptr;
    const char* style = nullptr;
    int32_t styleFlags = 0;
    int32_t faceFlags = 0;
};

// The font system's query for one face of one file key. The process-wide catalogue is filled on the
// first query, once, from whichever thread makes it; afterwards it is only read.
SystemFontFaceInfo LookupSystemFontFace(std::string_view fileKey, int32_t face);
// The process-wide catalogue (filled first).
const SystemFontCatalogue& GetSystemFontCatalogue();
// The key of a font file path (the font system's FontFileKey): its last component (trailing "/" ignored)
// without the extension (from the last "."; a name starting with its only "." keeps it).
std::string_view SystemFontFileKey(std::string_view path);
// Empties the process-wide catalogue so that the next query fills it again (tests that change the system
// version; no query may run meanwhile).
void ResetSystemFontCatalogueForTests();

// The font system's shell services: the shell's font folders and fallback names, and this catalogue.
void InstallFontShellServices();
