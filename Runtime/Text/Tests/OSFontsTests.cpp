// The operating system's fonts on real files: the file list of a font folder with its subdirectories and
// a link loop, the table from (family, style) to faces with the canonical-style rule, the catalogue's
// answers, the fallback names, and FreeType's memory under the Font label.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
// These tests fill a temporary font folder with copied or made-up files, point the font system at
// it through FontShellServices, and check what the scan, the face table and the lookups report.
// The services must be in place before InitFontSystem, and a test has to write its files before
// the first call that scans the folder. File names matter, because files are visited in name order
// and the order decides which face a style keeps. The service lambdas capture nothing, so the
// folder's path reaches them through a file-level string.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string s_FontFolder;

// The shell's side for the tests: one folder, two fallback names, a catalogue listing "Catalogued" with
// faces 0 to 3 (face 2 missing) and nothing else.
FontCatalogueAnswer TestCatalogue(std::string_view key, int32_t face)
{
    // A key other than "Catalogued" gets this default answer, which the lookup of "Other" further
    // down expects to read as not found.
    FontCatalogueAnswer answer;
    if (key != "Catalogued")
        return answer;
    // Known and the face count are set before the face is checked, so a caller asking for the
    // missing face 2 still learns that there are four and can go on to face 3.
    answer.known = true;
    answer.faceCount = 4;
    if (face >= 0 && face <= 3 && face != 2)
    {
        static const char* const kStyles[] = {"Regular", "Bold", "", "Bold Italic"};
        // These follow FreeType's bits, italic 1 and bold 2, the reverse of the style argument of
        // the rasteriser, where bold is 1 and italic 2.
        static const int32_t kFlags[] = {0, 2, 0, 3};
        answer.found = true;
        answer.family = "Catalogue Sans";
        answer.style = kStyles[face];
        answer.styleFlags = kFlags[face];
        answer.faceFlags = 2073;
    }
    return answer;
}

class OSFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kDejaVu + "DejaVuSans.ttf")) << "fonts-dejavu-core is needed";
        s_FontFolder = folder / "fonts";
        FontShellServices services;
        services.fontDirectories = []() -> const char* const*
        {
            // The array is static because the returned pointer is read after the lambda has ended.
            // It is refilled on each call, since every test has a folder of its own.
            static const char* s_List[2];
            s_List[0] = s_FontFolder.c_str();
            s_List[1] = nullptr;
            return s_List;
        };
        services.fallbackFontNames = []() -> const char* const*
        {
            static const char* const kNames[] = {"DejaVu Sans", "Noto Sans", nullptr};
            return kNames;
        };
        services.lookupCatalogue = &TestCatalogue;
        // The services come before InitFontSystem here, and TearDown undoes the two in the
        // opposite order.
        SetFontShellServices(&services);
        InitFontSystem();
    }
    void TearDown() override
    {
        CleanupFontSystem();
        SetFontShellServices(nullptr);
    }
    void Copy(const char* from, const std::string& to)
    {
        // The font folder itself does not exist until the first Copy or Write, and copy_file does
        // not create missing directories.
        std::filesystem::create_directories(std::filesystem::path(s_FontFolder + "/" + to).parent_path());
        std::filesystem::copy_file(kDejaVu + from, s_FontFolder + "/" + to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const std::string& to, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(s_FontFolder + "/" + to).parent_path());
        // The stream is a temporary, so it is closed and its bytes are written out by the end of
        // this statement.
        std::ofstream(s_FontFolder + "/" + to, std::ios::binary) << bytes;
    }
    TemporaryFolder folder;
};

TEST_F(OSFonts, TheFilesOfTheFoldersAndTheirSubdirectoriesByExtension)
{
    Copy("DejaVuSans.ttf", "A.ttf");
    Copy("DejaVuSans-Bold.ttf", "B.TTF");
    Copy("DejaVuSans.ttf", "x.ttf.bak");
    Copy("DejaVuSans.ttf", "noext");
    Copy("DejaVuSans.ttf", ".hidden.ttf");
    // An empty .otf and a .ttc that is no collection are both listed below: the listing goes by
    // name and never by content.
    Write("empty.otf", "");
    Copy("DejaVuSans-Oblique.ttf", "sub/deeper/C.dfont");
    Write("sub/D.ttc", "not a collection");
    // A link back up: the walk must end.
    std::filesystem::create_directory_symlink(s_FontFolder, s_FontFolder + "/sub/loop");
    std::vector<std::string> files;
    GetOSFontFiles(files);
    const std::string root = s_FontFolder;
    // The whole vector is compared, so order counts too: a folder's own files by name, then those
    // of its subdirectories. The .bak file, the one without an extension and the hidden one are
    // absent.
    EXPECT_EQ(files, (std::vector<std::string>{root + "/A.ttf", root + "/B.TTF", root + "/empty.otf",
                                               root + "/sub/D.ttc", root + "/sub/deeper/C.dfont"}));
    EXPECT_EQ(GetFontDirectories(),
              (std::vector<std::string>{root, root + "/sub", root + "/sub/deeper"}));
}

TEST_F(OSFonts, ALinkLoopDeeperThanTheLimitEnds)
{
    // Sixteen levels at most, even without a loop.
    std::string path = s_FontFolder;
    // Twenty nested directories are made and sixteen come back, so the walk gives up four short of
    // the bottom.
    for (int level = 0; level < 20; ++level)
        path += "/d";
    std::filesystem::create_directories(path);
    std::vector<std::string> list;
    AddSubdirectories(s_FontFolder, list);
    EXPECT_EQ(list.size(), 16u);
}

TEST_F(OSFonts, TheTableKeepsTheFirstFaceUnlessALaterOneHasTheCanonicalStyleName)
{
    Copy("DejaVuSans.ttf", "A.ttf");                        // DejaVu Sans "Book", regular
    Copy("DejaVuSansCondensed-Bold.ttf", "B1.ttf");         // "Condensed Bold", bold
    Copy("DejaVuSans-Bold.ttf", "B2.ttf");                  // "Bold": replaces B1
    Copy("DejaVuSansCondensed-Bold.ttf", "B3.ttf");         // not canonical: B2 stays
    Copy("DejaVuSansCondensed.ttf", "Z.ttf");               // not canonical: A stays
    Copy("DejaVuSans-BoldOblique.ttf", "sub/BI.ttf");
    // A file FreeType cannot open must be passed over without ending the build; Catalogued.ttf and
    // Z.ttf sort after it.
    Write("broken.ttf", std::string(4096, 'x'));
    Write("Catalogued.ttf", "never opened");
    BuildOSFontTable();
    const OSFontTable* table = GetOSFontTable();
    ASSERT_NE(table, nullptr);
    const std::string root = s_FontFolder;
    const OSFontLocation* regular = FindOSFont("DejaVu Sans", kStyleDefault);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular->path, root + "/A.ttf");
    // B1 arrives first and takes the bold slot, B2 takes it over because its style name is exactly
    // "Bold", and B3 comes too late to win it back.
    const OSFontLocation* bold = FindOSFont("DejaVu Sans", kStyleBold);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->path, root + "/B2.ttf");
    const OSFontLocation* both = FindOSFont("DejaVu Sans", kStyleBoldAndItalic);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->path, root + "/sub/BI.ttf");
    // The catalogue's faces 0, 1 and 3 (2 is not listed); the file itself is never opened.
    const OSFontLocation* catalogued = FindOSFont("Catalogue Sans", kStyleBoldAndItalic);
    ASSERT_NE(catalogued, nullptr);
    EXPECT_EQ(catalogued->path, root + "/Catalogued.ttf");
    // Style flags 3 put face 3 in the bold-italic slot. A scan that stopped at the missing face 2
    // would never reach it.
    EXPECT_EQ(catalogued->faceIndex, 3);
    EXPECT_NE(FindOSFont("Catalogue Sans", kStyleBold), nullptr);
    // Family names compare exactly.
    EXPECT_EQ(FindOSFont("dejavu sans", kStyleDefault), nullptr);
    // No oblique file has been copied yet, and the bold-oblique face does not stand in for the
    // plain italic style.
    EXPECT_EQ(FindOSFont("DejaVu Sans", kStyleItalic), nullptr);
    // Built once: a file added later is not seen.
    Copy("DejaVuSans-Oblique.ttf", "late.ttf");
    BuildOSFontTable();
    EXPECT_EQ(FindOSFont("DejaVu Sans", kStyleItalic), nullptr);
}

TEST_F(OSFonts, FaceInformationFromFreeTypeOrTheCatalogue)
{
    Copy("DejaVuSans-Bold.ttf", "B.ttf");
    Write("empty.ttf", "");
    FontFaceInfo info;
    ASSERT_TRUE(GetFontFileFaceInfo(s_FontFolder + "/B.ttf", 0, info));
    EXPECT_EQ(info.family, "DejaVu Sans");
    EXPECT_EQ(info.style, "Bold");
    EXPECT_EQ(info.styleFlags, 2);
    // Bit 0 is FreeType's flag for a scalable face.
    EXPECT_EQ(info.faceFlags & 1, 1);
    EXPECT_EQ(info.faceCount, 1);
    EXPECT_FALSE(GetFontFileFaceInfo(s_FontFolder + "/B.ttf", 1, info));
    // FreeType takes a negative index as a question about the file and can succeed without loading
    // a face, so -1 must be refused here.
    EXPECT_FALSE(GetFontFileFaceInfo(s_FontFolder + "/B.ttf", -1, info));
    EXPECT_FALSE(GetFontFileFaceInfo(s_FontFolder + "/empty.ttf", 0, info));
    EXPECT_FALSE(GetFontFileFaceInfo(s_FontFolder + "/missing.ttf", 0, info));
    FontFaceInfo listed;
    // The path does not exist, so the answer can only come from the catalogue, whose key is the
    // file name without folder and extension.
    EXPECT_TRUE(GetFontFileFaceInfo("/nowhere/Catalogued.otf", 1, listed));
    EXPECT_EQ(listed.family, "Catalogue Sans");
    EXPECT_EQ(listed.faceCount, 4);
    FontFaceInfo missing;
    EXPECT_FALSE(GetFontFileFaceInfo("/nowhere/Catalogued.otf", 2, missing));
    // The count is filled in although the call fails, which lets a loop over the faces pass the
    // gap.
    EXPECT_EQ(missing.faceCount, 4);
    // It starts as true so that the check below proves the call wrote false.
    bool found = true;
    FontFaceInfo none;
    EXPECT_FALSE(LookupFontCatalogue("Other", 0, none, found));
    EXPECT_FALSE(found);
}

TEST_F(OSFonts, AHeaderClaimingCountlessFacesEndsAtTheFirstThatFails)
{
    // A collection header claiming 2^31 - 1 fonts whose offsets lead nowhere.
    std::string collection = "ttcf";
    // The length is given because the bytes contain zeros, which would end an ordinary C string
    // early.
    collection += std::string("\x00\x01\x00\x00", 4);
    collection += std::string("\x7f\xff\xff\xff", 4);
    collection += std::string(64, '\0');
    Write("many.ttc", collection);
    Copy("DejaVuSans.ttf", "z.ttf");
    BuildOSFontTable();
    // z.ttf sorts after many.ttc, so finding its face shows that the scan left the collection and
    // went on.
    EXPECT_NE(FindOSFont("DejaVu Sans", kStyleDefault), nullptr);
}

TEST_F(OSFonts, TheFallbackNamesAreTheFixedOnesTheShellsThenLastResort)
{
    EXPECT_EQ(GetFallbackFontNames(),
              (std::vector<std::string>{"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei",
                                        "Gulim", "Malgun Gothic", "MS Gothic", "DejaVu Sans", "Noto Sans",
                                        "LastResort"}));
    // Filled once.
    SetFontShellServices(nullptr);
    // Seven fixed names, two from the shell and LastResort make ten. A list built again without
    // the shell would have eight.
    EXPECT_EQ(GetFallbackFontNames().size(), 10u);
}

TEST_F(OSFonts, FreeTypesMemoryCarriesTheFontLabel)
{
    ASSERT_NE(GetFreeTypeLibrary(), nullptr);
    EXPECT_TRUE(IsFreeTypeInitialized());
    const int64_t withLibrary = GetMemoryManager().GetAllocatedBytes(kMemFont);
    EXPECT_GT(withLibrary, 0);
    CleanupFontSystem();
    EXPECT_FALSE(IsFreeTypeInitialized());
    const int64_t without = GetMemoryManager().GetAllocatedBytes(kMemFont);
    // Only a drop is asked for, not zero, so other memory under the same label does not matter.
    EXPECT_LT(without, withLibrary);
    // Starting the system again leaves TearDown something to clean up. The equal byte count
    // afterwards shows that a full cycle leaves nothing behind under this label.
    InitFontSystem();
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemFont), withLibrary);
}
} // namespace
