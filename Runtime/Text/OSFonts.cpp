/*
 * Builds and serves the process-wide map from family and style to a font file and face index. The
 * first FindOSFont triggers the build: the shell's folders are expanded into their subdirectories,
 * files are filtered by extension, and each face is described by the shell's catalogue or, for
 * files it does not know, by FreeType. Directories, fallback names and table share one block that
 * Lists() creates on demand. The names and the table are filled once per life of that block, so
 * the shell's services must be installed before the first lookup.
 */
#include "Runtime/Text/OSFonts.h"

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"

namespace
{
// The lists exist between InitFontLists and ReleaseFontLists.
struct FontLists
{
    std::vector<std::string> directories;
    std::vector<std::string> fallbackNames;
    OSFontTable* table = nullptr;
};
FontLists* s_Lists = nullptr;

FontLists& Lists()
{
    if (s_Lists == nullptr)
        InitFontLists();
    return *s_Lists;
}

constexpr int kMaxDirectoryDepth = 16;

// The extension of the last path component, in lower case (ASCII letters only); empty without a ".".
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/font" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

// The callers pass each entry straight to stat or keep it as a font's path, so entries have to be
// usable paths and not bare names.
std::vector<std::string> SortedEntries(const std::string& directory)
{
    EngineStringSet entries;
    GetFolderContentsAtPath(directory.c_str(), entries);
    std::vector<std::string> sorted;
    for (const EngineString& entry : entries)
        sorted.emplace_back(entry.c_str());
    return sorted;
}

void AddSubdirectoriesBelow(const std::string& directory, std::vector<std::string>& list,
                            std::set<std::pair<dev_t, ino_t>>& visited, int depth)
{
    if (depth >= kMaxDirectoryDepth)
        return;
    for (const std::string& entry : SortedEntries(directory))
    {
        struct stat info;
        if (::stat(entry.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        // stat follows links, so device and inode identify the real directory whatever path led to
        // it. It is recorded before the descent, which is what stops a link pointing back up from
        // being walked again.
        if (!visited.insert({info.st_dev, info.st_ino}).second)
            continue;
        list.push_back(entry);
        AddSubdirectoriesBelow(entry, list, visited, depth + 1);
    }
}

// Indexed by the style value 0 to 3, so the order must follow FontStyle.
const char* const kCanonicalStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
} // namespace

// "/fonts/My.Font.ttf" gives "My.Font", and ".hidden" stays whole because its dot is at index 0.
// The result is a view into path, so the caller's characters must outlive it.
std::string_view FontFileKey(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

int32_t FontStyleFromStyleFlags(int32_t styleFlags)
{
    // FreeType's two bits are the other way round from FontStyle: flags 1 (italic) become 2, flags
    // 2 (bold) become 1, and 3 stays 3.
    return ((styleFlags & 2) != 0 ? kStyleBold : 0) | ((styleFlags & 1) != 0 ? kStyleItalic : 0);
}

void InitFontLists()
{
    if (s_Lists == nullptr)
        s_Lists = new FontLists();
}

void ReleaseFontLists()
{
    if (s_Lists == nullptr)
        return;
    // The table is held by a plain pointer that FontLists does not free itself, so it goes first.
    // Every reference or pointer handed out from the lists or the table ends here.
    delete s_Lists->table;
    delete s_Lists;
    s_Lists = nullptr;
}

const std::vector<std::string>& GetFallbackFontNames()
{
    std::vector<std::string>& names = Lists().fallbackNames;
    // An empty list means "not filled yet". Since fixed names are put in, this holds once only,
    // and names from a shell installed later are not picked up until the lists are released.
    if (!names.empty())
        return names;
    names = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "Malgun Gothic",
             "MS Gothic"};
    const FontShellServices& shell = GetFontShellServices();
    if (shell.fallbackFontNames != nullptr)
        for (const char* const* name = shell.fallbackFontNames(); name != nullptr && *name != nullptr; ++name)
            names.emplace_back(*name);
    names.emplace_back("LastResort");
    return names;
}

const std::vector<std::string>& GetFontDirectories()
{
    return Lists().directories;
}

void AddSubdirectories(const std::string& directory, std::vector<std::string>& list)
{
    // The root is marked before the walk, so a link below it that leads back is not listed as its
    // own subdirectory. The set lives for one call: if the shell names both a folder and a folder
    // inside it, the inner one is listed twice.
    std::set<std::pair<dev_t, ino_t>> visited;
    struct stat info;
    if (::stat(directory.c_str(), &info) == 0)
        visited.insert({info.st_dev, info.st_ino});
    AddSubdirectoriesBelow(directory, list, visited, 0);
}

void GetOSFontFiles(std::vector<std::string>& out)
{
    out.clear();
    std::vector<std::string>& directories = Lists().directories;
    directories.clear();
    const FontShellServices& shell = GetFontShellServices();
    if (shell.fontDirectories != nullptr)
        for (const char* const* directory = shell.fontDirectories(); directory != nullptr && *directory != nullptr;
             ++directory)
        {
            directories.emplace_back(*directory);
            AddSubdirectories(*directory, directories);
        }
    for (const std::string& directory : directories)
        for (const std::string& entry : SortedEntries(directory))
        {
            const std::string extension = LowerExtension(entry);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                out.push_back(entry);
        }
}

// There are three outcomes: false when the file is not catalogued; true with found false when the
// file is known but this face is not; true with found true when info is filled.
bool LookupFontCatalogue(const std::string& fileKey, int32_t face, FontFaceInfo& info, bool& found)
{
    found = false;
    const FontShellServices& shell = GetFontShellServices();
    if (shell.lookupCatalogue == nullptr)
        return false;
    const FontCatalogueAnswer answer = shell.lookupCatalogue(fileKey, face);
    if (!answer.known)
        return false;
    // Set even when the face is not listed, so that BuildOSFontTable can step over the gap and try
    // the next index.
    info.faceCount = answer.faceCount;
    if (answer.found)
    {
        found = true;
        info.family = answer.family != nullptr ? answer.family : "";
        info.style = answer.style != nullptr ? answer.style : "";
        info.styleFlags = answer.styleFlags;
        info.faceFlags = answer.faceFlags;
    }
    return true;
}

bool GetFontFileFaceInfo(const std::string& path, int32_t face, FontFaceInfo& info)
{
    bool found = false;
    // A catalogued file is never opened here: an unlisted face of such a file is reported as
    // absent without asking FreeType.
    if (LookupFontCatalogue(std::string(FontFileKey(path)), face, info, found))
        return found;
    FT_Library library = GetFreeTypeLibrary();
    FT_Face opened = nullptr;
    // A negative index would make FreeType merely probe the file, so it is refused first.
    if (library == nullptr || face < 0 || FT_New_Face(library, path.c_str(), face, &opened) != 0)
        return false;
    // Filled before the name is checked: a face without a family returns false, yet the caller
    // still learns how many faces follow.
    info.faceCount = int32_t(opened->num_faces);
    const bool named = opened->family_name != nullptr;
    if (named)
    {
        info.family = opened->family_name;
        info.style = opened->style_name != nullptr ? opened->style_name : "";
        info.styleFlags = int32_t(opened->style_flags);
        info.faceFlags = int32_t(opened->face_flags);
    }
    // The names were copied into info above; the face's own strings end with it.
    FT_Done_Face(opened);
    return named;
}

void BuildOSFontTable()
{
    FontLists& lists = Lists();
    if (lists.table != nullptr)
        return;
    lists.table = new OSFontTable();
    std::vector<std::string> files;
    GetOSFontFiles(files);
    for (const std::string& path : files)
    {
        // The true number is known only once face 0 has answered: a collection of three faces
        // raises count from 1 to 3 on the first pass.
        int32_t count = 1;
        for (int32_t face = 0; face < count; ++face)
        {
            // Fresh for each face, so that a failed open leaves faceCount at 0 and ends the loop.
            FontFaceInfo info;
            const bool known = GetFontFileFaceInfo(path, face, info);
            // A face that cannot be opened ends the file's walk: a header may claim any number of faces.
            if (info.faceCount <= face)
                break;
            count = info.faceCount;
            if (!known || (info.faceFlags & 1) == 0)
                continue;
            const int32_t style = FontStyleFromStyleFlags(info.styleFlags);
            // The first face found takes the key, and a later one replaces it only if its style
            // name is the canonical one. A bold-flagged "Heavy" thus gives way to "Bold" of the
            // same family; between two faces both named "Bold", the later wins. The path and index
            // test ignores a file that was listed twice.
            auto [entry, added] = lists.table->try_emplace({info.family, style}, OSFontLocation{path, face});
            if (!added && (entry->second.path != path || entry->second.faceIndex != face) &&
                info.style == kCanonicalStyleNames[style])
                entry->second = OSFontLocation{path, face};
        }
    }
}

const OSFontTable* GetOSFontTable()
{
    return s_Lists != nullptr ? s_Lists->table : nullptr;
}

const OSFontLocation* FindOSFont(const std::string& family, int32_t style)
{
    BuildOSFontTable();
    const OSFontTable& table = *Lists().table;
    auto entry = table.find({family, style});
    // The pointer leads into the map and stays valid until ReleaseFontLists, as nothing is added
    // after the build.
    return entry != table.end() && !entry->second.path.empty() ? &entry->second : nullptr;
}
