// The built-in catalogue of the system's font files: the variant each system version selects, the keys
// each variant holds, the query the font system makes, file keys of paths, and the one filling from
// several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/SystemFontCatalogue.h"

namespace
{
// Read by the shell callback each time it is called, so a test can change the flags without
// touching the callbacks or the catalogue.
unsigned s_VersionFlags = 0;

// The shell's flags of a system version, as the shell records them.
unsigned FlagsFor(SystemFontCatalogueVariant variant)
{
    // Indexed by the variant's number, lowest system first, and cumulative: entry 2 carries the
    // 6.0 and 7.0 flags. A new variant needs its entry at the matching place.
    static const unsigned kFlags[] = {0u,
                                      kSystemVersionFlag60,
                                      kSystemVersionFlag60 | kSystemVersionFlag70,
                                      kSystemVersionFlag60 | kSystemVersionFlag70 | kSystemVersionFlag80,
                                      kSystemVersionFlag60 | kSystemVersionFlag70 | kSystemVersionFlag80 |
                                          kSystemVersionFlag81,
                                      kSystemVersionFlag60 | kSystemVersionFlag70 | kSystemVersionFlag80 |
                                          kSystemVersionFlag81 | kSystemVersionFlag82,
                                      kSystemVersionFlag60 | kSystemVersionFlag70 | kSystemVersionFlag80 |
                                          kSystemVersionFlag81 | kSystemVersionFlag82 | kSystemVersionFlag90};
    return kFlags[int(variant)];
}

// Starts each test as a 9.0 system with the shared catalogue reset, so that the first query fills
// it; UseSystem changes the system later on. The catalogue outlives a test, so the teardown drops
// both callbacks and contents.
class SystemFontCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override { UseSystem(SystemFontCatalogueVariant::k90); }
    void TearDown() override
    {
        KavraSetShellCallbacks(nullptr);
        ResetSystemFontCatalogueForTests();
    }
    void UseSystem(SystemFontCatalogueVariant variant)
    {
        s_VersionFlags = FlagsFor(variant);
        KavraShellCallbacks callbacks;
        callbacks.osVersionFlags = [] { return s_VersionFlags; };
        KavraSetShellCallbacks(&callbacks);
        // Without this reset a catalogue filled under the former flags would go on answering for
        // the new system.
        ResetSystemFontCatalogueForTests();
    }
};

TEST_F(SystemFontCatalogueTest, TheHighestFlagWithEveryLowerOneSelectsTheVariant)
{
    for (int variant = 0; variant <= int(SystemFontCatalogueVariant::k90); ++variant)
        EXPECT_EQ(SystemFontCatalogueVariantForFlags(FlagsFor(SystemFontCatalogueVariant(variant))),
                  SystemFontCatalogueVariant(variant));
    // A gap stops the climb: 6.0, 7.0 and 9.0 without 8.0 is the 7.0 variant.
    EXPECT_EQ(SystemFontCatalogueVariantForFlags(kSystemVersionFlag60 | kSystemVersionFlag70 | kSystemVersionFlag90),
              SystemFontCatalogueVariant::k70);
    EXPECT_EQ(SystemFontCatalogueVariantForFlags(kSystemVersionFlag90), SystemFontCatalogueVariant::kBelow60);
    KavraSetShellCallbacks(nullptr);
    // With no shell callbacks there are no flags, which reads as a system below 6.0.
    EXPECT_EQ(RunningSystemFontCatalogueVariant(), SystemFontCatalogueVariant::kBelow60);
}

TEST_F(SystemFontCatalogueTest, EveryVariantHoldsItsSystemsFileKeys)
{
    // The counts do not simply grow: 8.1 holds 121 keys where 8.0 holds 123, so files leave as
    // well as arrive, and a variant cannot be built just by adding to the one before.
    const struct
    {
        SystemFontCatalogueVariant variant;
        size_t keys;
    } kCases[] = {{SystemFontCatalogueVariant::kBelow60, 0}, {SystemFontCatalogueVariant::k60, 0},
                  {SystemFontCatalogueVariant::k70, 119},    {SystemFontCatalogueVariant::k80, 123},
                  {SystemFontCatalogueVariant::k81, 121},    {SystemFontCatalogueVariant::k82, 165},
                  {SystemFontCatalogueVariant::k90, 238}};
    std::set<std::string> all;
    for (const auto& c : kCases)
    {
        SystemFontCatalogue catalogue;
        FillSystemFontCatalogue(catalogue, c.variant);
        EXPECT_EQ(catalogue.Files().size(), c.keys) << int(c.variant);
        for (const auto& file : catalogue.Files())
            all.insert(file.first);
        // The rows this program carries are the 9.0 system's.
        EXPECT_EQ(catalogue.FaceCount(), c.variant == SystemFontCatalogueVariant::k90 ? 10u : 0u);
    }
    // The union of the variants. With 238 keys in 9.0, the other 102 belong to earlier systems
    // only.
    EXPECT_EQ(all.size(), 340u);
    // Membership as the system versions shipped the files.
    const struct
    {
        const char* key;
        std::vector<SystemFontCatalogueVariant> in;
    } kKeys[] = {
        {"Athelas", {SystemFontCatalogueVariant::k90}},
        {"_H_Helvetica", {SystemFontCatalogueVariant::k70, SystemFontCatalogueVariant::k80, SystemFontCatalogueVariant::k81}},
        {"Helvetica", {SystemFontCatalogueVariant::k82, SystemFontCatalogueVariant::k90}},
        {"AppleColorEmoji@2x", {SystemFontCatalogueVariant::k70, SystemFontCatalogueVariant::k80, SystemFontCatalogueVariant::k81, SystemFontCatalogueVariant::k90}},
        {"AppleSDGothicNeo-UltraLight", {SystemFontCatalogueVariant::k80, SystemFontCatalogueVariant::k81}},
        {"SanFranciscoText-ThinItalic", {SystemFontCatalogueVariant::k82}},
    };
    for (const auto& k : kKeys)
        for (int variant = 2; variant <= 6; ++variant)
        {
            // A new catalogue for each variant, because filling leaves one that already has
            // entries as it is.
            SystemFontCatalogue catalogue;
            FillSystemFontCatalogue(catalogue, SystemFontCatalogueVariant(variant));
            const bool expected =
                std::find(k.in.begin(), k.in.end(), SystemFontCatalogueVariant(variant)) != k.in.end();
            // Find answers for a key without faces too: Athelas is found in 9.0 although that
            // variant has no rows for it.
            EXPECT_EQ(catalogue.Find(k.key) != nullptr, expected) << k.key << " " << variant;
        }
}

TEST_F(SystemFontCatalogueTest, AFilledCatalogueIsLeftUnchangedAndAddFaceOverwrites)
{
    SystemFontCatalogue catalogue;
    catalogue.AddFace("Mine", 2, "Mine", "Bold", 2, 57);
    // Same file and face index as the call before, so this replaces the Bold row instead of adding
    // a second face.
    catalogue.AddFace("Mine", 2, "Mine", "Heavy", 0, 537);
    // Both forms of the fill see one file already present and add nothing, which is why the count
    // below stays at 1 rather than reaching 238.
    FillSystemFontCatalogue(catalogue);
    FillSystemFontCatalogue(catalogue, SystemFontCatalogueVariant::k90);
    ASSERT_EQ(catalogue.Files().size(), 1u);
    const SystemFontCatalogue::FaceMap* faces = catalogue.Find("Mine");
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->size(), 1u);
    EXPECT_STREQ(faces->at(2).style, "Heavy");
    EXPECT_EQ(faces->at(2).faceFlags, 537);
}

TEST_F(SystemFontCatalogueTest, AlNileAnswersItsFourFacesOnTheNineSystem)
{
    const struct
    {
        const char* family;
        const char* style;
        int styleFlags;
    } kFaces[] = {{"Al Nile", "Regular", 0}, {"Al Nile", "Bold", 2}, {".Al Nile PUA", "Regular", 0},
                  {".Al Nile PUA", "Bold", 2}};
    // As the font system walks a file: face 0, 1 ... while below the count.
    int reported = 0;
    // The loop has no condition of its own: it ends when the face index reaches the reported
    // count. Face 4 is therefore looked up as well, and has to answer known with a count of 4
    // before the break.
    for (int32_t face = 0;; ++face)
    {
        const SystemFontFaceInfo info = LookupSystemFontFace("AlNile", face);
        ASSERT_TRUE(info.known);
        EXPECT_EQ(info.faceCount, 4);
        if (face >= info.faceCount)
            break;
        ASSERT_TRUE(info.found) << face;
        EXPECT_STREQ(info.family, kFaces[face].family);
        EXPECT_STREQ(info.style, kFaces[face].style);
        EXPECT_EQ(info.styleFlags, kFaces[face].styleFlags);
        EXPECT_EQ(info.faceFlags, 2073);
        ++reported;
    }
    EXPECT_EQ(reported, 4);
    // One below the range, the first past it and one far beyond. The known flag speaks for the
    // file and stays true; found speaks for the face, and without it the family is null.
    for (int32_t face : {-1, 4, 10000})
    {
        const SystemFontFaceInfo info = LookupSystemFontFace("AlNile", face);
        EXPECT_TRUE(info.known) << face;
        EXPECT_FALSE(info.found) << face;
        EXPECT_EQ(info.family, nullptr);
    }
}

TEST_F(SystemFontCatalogueTest, TheTellingRowsOfTheNineSystem)
{
    // These six files have one face each; with the four of AlNile they make up the ten faces of
    // the 9.0 variant. Style flags 2 and 3 go with Bold and Bold Italic, 0 with the plain styles.
    const struct
    {
        const char* key;
        const char* family;
        const char* style;
        int styleFlags;
        int faceFlags;
    } kRows[] = {{"AcademyEngraved", "Academy Engraved LET", "Plain", 0, 2073},
                 {"Arial", "Arial", "Regular", 0, 2137},
                 {"ArialBoldItalic", "Arial", "Bold Italic", 3, 2137},
                 {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0, 2105},
                 {"LastResort", ".LastResort", "Regular", 0, 2073},
                 {"Fallback", ".PhoneFallback", "Regular", 0, 2073}};
    for (const auto& row : kRows)
    {
        const SystemFontFaceInfo info = LookupSystemFontFace(row.key, 0);
        ASSERT_TRUE(info.found) << row.key;
        EXPECT_EQ(info.faceCount, 1) << row.key;
        EXPECT_STREQ(info.family, row.family);
        EXPECT_STREQ(info.style, row.style);
        EXPECT_EQ(info.styleFlags, row.styleFlags);
        EXPECT_EQ(info.faceFlags, row.faceFlags);
    }
}

TEST_F(SystemFontCatalogueTest, KeysWithoutRowsOrOutsideTheCatalogueAreNotKnown)
{
    // Held by the 9.0 variant without rows, held by no variant, empty, a long key, and a 7.0 system's
    // look-up of a 9.0-only file.
    for (const std::string& key : {std::string("Athelas"), std::string("NoSuchFont"), std::string(),
                                   std::string(4096, 'A'), std::string("alnile")})
        for (int32_t face : {-1, 0, 3, 10000})
        {
            // Athelas is a key of the catalogue, yet not known: that takes rows, not just a key.
            // Keys are matched by exact case, so alnile does not reach AlNile, and the face index
            // makes no difference.
            const SystemFontFaceInfo info = LookupSystemFontFace(key, face);
            EXPECT_FALSE(info.known) << key.size() << " " << face;
            EXPECT_EQ(info.faceCount, 0);
            EXPECT_FALSE(info.found);
        }
    UseSystem(SystemFontCatalogueVariant::k70);
    EXPECT_FALSE(LookupSystemFontFace("Athelas", 0).known);
    // AlNile has its rows in the 9.0 variant only, so here even a face index that exists there is
    // not known.
    EXPECT_FALSE(LookupSystemFontFace("AlNile", 3).known);
    // The look-ups that failed filled the catalogue but added no keys of their own to the 119.
    EXPECT_EQ(GetSystemFontCatalogue().Files().size(), 119u);
}

TEST_F(SystemFontCatalogueTest, ASecondQueryNeitherRefillsNorChangesTheCatalogue)
{
    LookupSystemFontFace("AlNile", 0);
    // Addresses are kept besides the count, since a refill could end with equal contents in new
    // storage.
    const SystemFontCatalogue* first = &GetSystemFontCatalogue();
    const size_t keys = first->Files().size();
    const SystemFontEntry* row = &first->Find("AlNile")->at(3);
    // The system version cannot change during a run; even if the flags did, the catalogue stays.
    s_VersionFlags = FlagsFor(SystemFontCatalogueVariant::k70);
    // Face 3 of AlNile would no longer be known if the changed flags led to a refill as 7.0.
    const SystemFontFaceInfo info = LookupSystemFontFace("AlNile", 3);
    EXPECT_TRUE(info.found);
    EXPECT_EQ(&GetSystemFontCatalogue(), first);
    EXPECT_EQ(first->Files().size(), keys);
    EXPECT_EQ(&first->Find("AlNile")->at(3), row);
}

TEST_F(SystemFontCatalogueTest, TheHostsOwnFontFilesAreLeftToTheFontSystem)
{
    std::vector<std::string> keys;
    std::error_code fault;
    // The error_code overloads keep an absent directory from throwing; the key list then stays
    // empty and the assertion after the loop says what to install.
    for (std::filesystem::recursive_directory_iterator entry("/usr/share/fonts/truetype/dejavu", fault), end;
         !fault && entry != end; entry.increment(fault))
        if (entry->is_regular_file(fault))
            keys.emplace_back(SystemFontFileKey(entry->path().string()));
    ASSERT_FALSE(keys.empty()) << "fonts-dejavu-core is needed";
    for (const std::string& key : keys)
        EXPECT_FALSE(LookupSystemFontFace(key, 0).known) << key;
}

TEST_F(SystemFontCatalogueTest, TheKeyOfAPathIsItsLastComponentWithoutTheExtension)
{
    // Only the last dot of the last component starts an extension: My.Font.Name.otf keeps two
    // dots, and the dot of fonts.d plays no part. A leading dot belongs to the name, so .hidden is
    // kept whole. A closing slash is ignored, and a path without a name gives an empty key.
    const struct
    {
        const char* path;
        const char* key;
    } kCases[] = {{"/System/Library/Fonts/Core/AlNile.ttc", "AlNile"},
                  {"AlNile.ttc", "AlNile"},
                  {"/fonts/AlNile", "AlNile"},
                  {"/fonts/AppleColorEmoji@2x.ttf", "AppleColorEmoji@2x"},
                  {"/fonts/My.Font.Name.otf", "My.Font.Name"},
                  {"/fonts/AlNile.ttc/", "AlNile"},
                  {"/fonts/.hidden", ".hidden"},
                  {"/fonts/trailing.", "trailing"},
                  {"/fonts.d/Plain", "Plain"},
                  {"/", ""},
                  {"", ""}};
    for (const auto& c : kCases)
        EXPECT_EQ(SystemFontFileKey(c.path), c.key) << c.path;
}

TEST_F(SystemFontCatalogueTest, TwoThreadsMakingTheFirstQueryAtOnceSeeOneFilledCatalogue)
{
    SystemFontFaceInfo answers[2];
    // The setup left the catalogue unfilled, so whichever look-up comes first has to fill it while
    // the other waits; a look-up let in halfway could miss its rows.
    std::thread first([&] { answers[0] = LookupSystemFontFace("AlNile", 3); });
    std::thread second([&] { answers[1] = LookupSystemFontFace("Arial", 0); });
    first.join();
    second.join();
    EXPECT_STREQ(answers[0].family, ".Al Nile PUA");
    EXPECT_EQ(answers[0].faceCount, 4);
    EXPECT_STREQ(answers[1].style, "Regular");
    EXPECT_EQ(GetSystemFontCatalogue().Files().size(), 238u);
}
} // namespace
