#pragma once

// What the font system asks of the shell: its font folders, its fallback family names and its catalogue of
// the system's font files. The shell's engine side installs them at start-up; an absent entry answers an
// empty list, or "not catalogued".

#include <cstdint>
#include <string_view>

// A catalogue answer for one face of one file key.
struct FontCatalogueAnswer
{
    bool known = false;    // the catalogue lists faces of the file
    int32_t faceCount = 0; // the highest listed face index plus one
    bool found = false;    // the face is listed
    const char* family = nullptr;
    const char* style = nullptr;
    int32_t styleFlags = 0;
    int32_t faceFlags = 0;
};

struct FontShellServices
{
    // Null-terminated static lists.
    const char* const* (*fontDirectories)() = nullptr;
    const char* const* (*fallbackFontNames)() = nullptr;
    FontCatalogueAnswer (*lookupCatalogue)(std::string_view fileKey, int32_t face) = nullptr;
};

// Copied; null restores the empty table.
void SetFontShellServices(const FontShellServices* services);
const FontShellServices& GetFontShellServices();
