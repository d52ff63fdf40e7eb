// The font asset: its stored form (a bitmap font written through the engine's writer, a dynamic font's
// dropped records, the float size), the lookup tables, the after-load pixel-scale upgrade and index fix,
// and a dynamic font's glyph rasterising on DejaVu faces with the built-in font as the last resort.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Player/Tests/PlayerLoop/PlayerLoopTestSupport.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/GlyphRaster.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string s_FontAssetFolder;
// The service lambdas in SetUp capture nothing, so the test passes them its folder and its
// fallback names through these two variables. Null here means the font system gets no fallback
// family names.
const char* const* s_FontAssetFallbackNames = nullptr;

std::vector<uint8_t> ReadFontFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Font files store their numbers with the highest byte first, so each step shifts the value up by
// a byte and adds the next: the bytes 01 02 read with width 2 give 1 × 256 + 2 = 258. Width is at
// most 4, and at + width must lie inside the vector, since the index is not checked.
uint32_t BigEndianAt(const std::vector<uint8_t>& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// The face's bytes with every family-name record of its "name" table renamed to an unused name ID.
std::vector<uint8_t> WithoutFamilyName(std::vector<uint8_t> bytes)
{
    // The table count is the 16-bit number at offset 4. The directory starts after a 12-byte
    // header with 16 bytes per table, tag first and the table's offset 8 bytes in, so record 2
    // starts at 12 + 32 = 44.
    const uint32_t tables = BigEndianAt(bytes, 4, 2);
    for (uint32_t t = 0; t < tables; ++t)
    {
        const size_t record = 12 + 16 * size_t(t);
        if (std::memcmp(&bytes[record], "name", 4) != 0)
            continue;
        const size_t name = BigEndianAt(bytes, record + 8, 4);
        const uint32_t count = BigEndianAt(bytes, name + 2, 2);
        for (uint32_t r = 0; r < count; ++r)
        {
            // Inside the "name" table the record count is at offset 2, the records of 12 bytes
            // each start at offset 6, and the name ID is 6 bytes into a record.
            const size_t id = name + 6 + 12 * size_t(r) + 6;
            const uint32_t nameID = BigEndianAt(bytes, id, 2);
            // IDs 1 and 16 are the family and the typographic family name. Both must go, or a
            // reader could still find a family through the other. Only the high byte is
            // overwritten, which turns 1 into 0x7F01 and 16 into 0x7F10; no byte moves, so the
            // offsets in the file stay valid.
            if (nameID == 1 || nameID == 16)
                bytes[id] = 0x7F;
        }
    }
    return bytes;
}

// Records each reference with its meta flags and moves it by 2.
class FontReferenceRecorder : public GenerateIDFunctor
{
public:
    // The ID is recorded before it is moved, so seen holds what the font had, while the font's own
    // fields show whether the returned ID was written back. A null reference is recorded too, as
    // ID 0.
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({instanceID, uint32_t(metaFlags)});
        return instanceID + 2;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// Hands out one font as the built-in "Arial.ttf".
class BuiltinFontLoading : public playerlooptest::FakeLoading
{
public:
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        return classID == ClassID::Font && std::string(name) == "Arial.ttf" ? builtin : nullptr;
    }
    // While this is null the lookup of "Arial.ttf" fails like that of an unknown name, which lets
    // a test check the state before and after the built-in font exists.
    Object* builtin = nullptr;
};

class FontAsset : public texturetest::TextureFixture
{
protected:
    // The fonts folder is created but stays empty, so a face can reach these tests only through a
    // font's m_FontData. The font system is not started here: a test that needs faces calls
    // StartFonts, because the fallback names differ between tests.
    void SetUp() override
    {
        RegisterTextClasses();
        TextureFixture::SetUp();
        s_FontAssetFolder = folder / "fonts";
        std::filesystem::create_directories(s_FontAssetFolder);
        FontShellServices services;
        services.fontDirectories = []() -> const char* const*
        {
            // The list ends with a null pointer. A static array starts out zeroed and only element
            // 0 is written, so element 1 is the terminator.
            static const char* s_List[2];
            s_List[0] = s_FontAssetFolder.c_str();
            return s_List;
        };
        services.fallbackFontNames = []() -> const char* const* { return s_FontAssetFallbackNames; };
        SetFontShellServices(&services);
    }
    void TearDown() override
    {
        // The loading services go first because they can point to a local object of the test body,
        // which is already destroyed when TearDown runs. The shell services are taken away only
        // after CleanupFontSystem has finished with them.
        SetLoadingServices(nullptr);
        TextureFixture::TearDown();
        CleanupFontSystem();
        SetFontShellServices(nullptr);
        s_FontAssetFallbackNames = nullptr;
    }
    void StartFonts(const char* const* fallbackNames)
    {
        // The names are set before the start so that a call of the service from InitFontSystem
        // onwards already sees them.
        s_FontAssetFallbackNames = fallbackNames;
        InitFontSystem();
    }
    Font* NewFont()
    {
        Font* font = static_cast<Font*>(
            Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        return font;
    }
    // The rectangles are the same for each record, so tests tell records apart by index, width,
    // size and style. Their values are exact binary fractions, which lets a test compare them with
    // == after a round trip.
    static CharacterInfo Record(uint32_t index, float width, int32_t size = 0, int32_t style = 0)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf{0.25f, 0.5f, 0.125f, 0.0625f};
        info.vert = Rectf{1.0f, -2.0f, 3.0f, -4.0f};
        info.width = width;
        info.size = size;
        info.style = style;
        return info;
    }
    static ByteArray Write(Font& font)
    {
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(font, bytes, kTransferNone));
        return bytes;
    }
    // Offsets in the stored form of an unnamed font.
    static constexpr size_t kConvertCaseAt = 4 + 20;
    // Adds up the stored fields in front of m_FontSize, so it must change together with the font's
    // transfer order. For the round-trip font with 3 records, 2 kerning pairs and 5 data bytes it
    // gives 36 + 136 + 32 + 12 = 216. The first 36 is also where the record count lies, which
    // tests write as kConvertCaseAt + 12.
    static size_t FontSizeAt(const Font& font)
    {
        size_t at = kConvertCaseAt + 4 + 8; // m_DefaultMaterial
        // A count of 4 bytes, then 44 per record: the index, two rectangles of four floats and the
        // width make 40, and the flipped flag takes another 4 with its alignment. A dynamic font
        // writes the count 0 and no records.
        at += 4 + 44 * (font.IsDynamic() ? 0 : font.m_CharacterRects.size());
        at += 8 + 4 + 8 * font.m_KerningValues.size() + 4; // texture, kerning, pixel scale
        // The byte array is padded to a multiple of 4 after its count, so 5 bytes take 8.
        at += 4 + ((font.m_FontData.size() + 3) & ~size_t(3));
        return at;
    }
    TemporaryFolder folder;
};

TEST_F(FontAsset, ConstructionResetAndRegistration)
{
    Font* font =
        static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetClassID(), 128);
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::Font, ClassID::NamedObject));
    EXPECT_EQ(font->m_CharacterSpacing, 1);
    EXPECT_FLOAT_EQ(font->m_PixelScale, 0.1f);
    EXPECT_EQ(font->m_FontSize, 0);
    EXPECT_EQ(font->m_TexWidth, 256);
    EXPECT_EQ(font->m_AsciiLookup.size(), 256u);
    // An index of all ones marks a slot of the ASCII table that no record has filled.
    EXPECT_EQ(font->m_AsciiLookup[65].index, 0xFFFFFFFFu);
    font->m_Kerning = 3.0f;
    font->m_ConvertCase = 5;
    font->Reset();
    EXPECT_EQ(font->m_Kerning, 1.0f);
    EXPECT_FLOAT_EQ(font->m_LineSpacing, 0.1f);
    EXPECT_EQ(font->m_ConvertCase, 0);
}

TEST_F(FontAsset, BitmapFontRoundTripKeepsRecordsKerningOrderAndTruncatesTheSize)
{
    Font* font = NewFont();
    font->m_AsciiStartOffset = 32;
    font->m_LineSpacing = 18.5f;
    font->m_FontSize = 12;
    // The index 300 lies outside the 256-entry ASCII table, so the records cover both kinds of
    // lookup.
    font->m_CharacterRects = {Record(33, 7.0f), Record(34, 8.0f), Record(300, 9.0f)};
    font->m_CharacterRects[1].flipped = true;
    // The pairs are deliberately out of key order. They are stored as a map but held in a vector,
    // and the comparison after reading would fail if reading sorted them.
    font->m_KerningValues = {{{66, 65}, -1.5f}, {{65, 66}, 0.5f}};
    font->m_FontNames = {"One", "Two"};
    font->m_FontData = {1, 2, 3, 4, 5};
    font->m_Ascent = 11.0f;
    font->m_DefaultStyle = 2;
    font->m_FontRenderingMode = 3;
    ByteArray bytes = Write(*font);
    // Three 44-byte records; the size is the float 12.
    float stored = 0.0f;
    std::memcpy(&stored, bytes.data() + FontSizeAt(*font), 4);
    EXPECT_EQ(stored, 12.0f);
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + kConvertCaseAt + 12, 4);
    EXPECT_EQ(count, 3);

    struct SizeCase
    {
        float stored;
        int32_t read;
    };
    // The stored float is cut towards zero, so 12.9 gives 12 and -3.7 gives -3. A value that no
    // int32_t can hold, such as 1e30 or NaN, gives 0.
    for (const SizeCase& c : {SizeCase{12.9f, 12}, SizeCase{-3.7f, -3}, SizeCase{1e30f, 0},
                              SizeCase{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        ByteArray patched = bytes;
        std::memcpy(patched.data() + FontSizeAt(*font), &c.stored, 4);
        Font* back = NewFont();
        ASSERT_TRUE(ReadObjectFromByteArray(*back, patched, kTransferNone));
        EXPECT_EQ(back->m_FontSize, c.read) << c.stored;
        // The four cases differ only in the size, so the other fields are compared once, for the
        // 12.9 case.
        if (c.read != 12)
            continue;
        ASSERT_EQ(back->m_CharacterRects.size(), 3u);
        EXPECT_EQ(back->m_CharacterRects[2].index, 300u);
        EXPECT_TRUE(back->m_CharacterRects[1].flipped);
        EXPECT_EQ(back->m_CharacterRects[0].uv, font->m_CharacterRects[0].uv);
        EXPECT_EQ(back->m_CharacterRects[0].vert, font->m_CharacterRects[0].vert);
        EXPECT_EQ(back->m_KerningValues, font->m_KerningValues); // stored order, not sorted
        EXPECT_EQ(back->m_FontNames, font->m_FontNames);
        EXPECT_EQ(back->m_FontData, font->m_FontData);
        EXPECT_EQ(back->m_Ascent, 11.0f);
        EXPECT_EQ(back->m_DefaultStyle, 2u);
        EXPECT_EQ(back->m_FontRenderingMode, 3);
        EXPECT_EQ(back->m_AsciiStartOffset, 32);
        // Written again, the size is 12.0.
        ByteArray again = Write(*back);
        std::memcpy(&stored, again.data() + FontSizeAt(*back), 4);
        EXPECT_EQ(stored, 12.0f);
    }
}

TEST_F(FontAsset, ADynamicFontStoresNoRecordsAndDropsStoredOnes)
{
    Font* font = NewFont();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->AddCharacterInfo(Record(65, 5.0f, 20, 1));
    const ByteArray written = Write(*font);
    // Starts at -1 so that the expected 0 can only come from the written bytes.
    int32_t count = -1;
    std::memcpy(&count, written.data() + kConvertCaseAt + 12, 4);
    EXPECT_EQ(count, 0);
    // A bitmap font's records under a dynamic convert case are read and dropped.
    Font* bitmap = NewFont();
    bitmap->m_CharacterRects = {Record(1, 1.0f), Record(2, 2.0f)};
    ByteArray bytes = Write(*bitmap);
    const int32_t dynamic = kDynamicFontConvertCase;
    // Only the convert case is patched; the two records stay in the data. The reader has to step
    // over them before it drops them, because the pixel scale checked below is stored behind them
    // and would otherwise be read from the wrong place.
    std::memcpy(bytes.data() + kConvertCaseAt, &dynamic, 4);
    Font* back = NewFont();
    ASSERT_TRUE(ReadObjectFromByteArray(*back, bytes, kTransferNone));
    EXPECT_TRUE(back->IsDynamic());
    EXPECT_TRUE(back->m_CharacterRects.empty());
    EXPECT_FLOAT_EQ(back->m_PixelScale, 0.1f);
}

TEST_F(FontAsset, TheReferencePassHidesTheTextureAndTheFallbacks)
{
    Font* font = NewFont();
    Font* fallback = NewFont();
    Texture2D* texture = NewTexture();
    font->m_Texture = texture;
    // The font lists itself as a fallback, so the pass must treat the entry as a plain ID and not
    // follow it into the other font.
    font->m_FallbackFonts = {PPtr<Font>(fallback), PPtr<Font>(font)};
    FontReferenceRecorder recorder;
    RemapPPtrTransfer transfer(kTransferNone, true);
    transfer.SetGenerateIDFunctor(&recorder);
    font->VirtualTransferRemapPPtrs(transfer);
    // The references in transfer order: the null default material without flags, then the texture
    // and both fallbacks with flag 1, which is the hidden bit.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {0, 0}, {texture->GetInstanceID(), 1}, {fallback->GetInstanceID(), 1}, {font->GetInstanceID(), 1}};
    EXPECT_EQ(recorder.seen, expected);
    // Each new ID is stored back into the field it came from, here the old ID plus the recorder's
    // 2.
    EXPECT_EQ(font->m_Texture.GetInstanceID(), texture->GetInstanceID() + 2);
    EXPECT_EQ(font->m_FallbackFonts[1].GetInstanceID(), font->GetInstanceID() + 2);
    // A depth of 1 means that each meta flag pushed for a hidden field was popped again.
    EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
}

TEST_F(FontAsset, AMillionKerningPairsAndCountsPastTheData)
{
    Font* font = NewFont();
    font->m_KerningValues.resize(1000000);
    // The key is split over two 16-bit halves to keep a million pairs distinct: 999999 becomes
    // {16959, 15}, as 15 × 65536 + 16959 = 999999. The values stay below 2^24, so a float holds
    // each of them exactly.
    for (size_t i = 0; i < font->m_KerningValues.size(); ++i)
        font->m_KerningValues[i] = {{uint16_t(i), uint16_t(i >> 16)}, float(i)};
    const ByteArray bytes = Write(*font);
    Font* back = NewFont();
    ASSERT_TRUE(ReadObjectFromByteArray(*back, bytes, kTransferNone));
    ASSERT_EQ(back->m_KerningValues.size(), 1000000u);
    EXPECT_EQ(back->m_KerningValues[999999].second, 999999.0f);
    // A record count far past the data reads nothing and allocates nothing.
    Font* small = NewFont();
    ByteArray cut = Write(*small);
    // At 44 bytes a record this count would ask for about 94 GB, so it has to be checked against
    // the remaining data before the vector is resized.
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(cut.data() + kConvertCaseAt + 12, &huge, 4);
    Font* broken = NewFont();
    ScopedLogCapture log;
    // The result is left unchecked on purpose of this test's scope: what counts is that the call
    // returns and leaves no records behind.
    ReadObjectFromByteArray(*broken, cut, kTransferNone);
    EXPECT_TRUE(broken->m_CharacterRects.empty());
}

TEST_F(FontAsset, TheTypeTreeNamesVersionsAndHiddenFields)
{
    Font* font = NewFont();
    TypeTreeNode root;
    GenerateTypeTree(*font, root, kTransferNone);
    EXPECT_EQ(std::string(root.m_Type.c_str()), "Font");
    EXPECT_EQ(root.m_Version, 4);
    struct Field
    {
        const char* path;
        const char* type;
        uint32_t hidden;
    };
    // The types are those of the stored form, which can differ from the member's: m_FontSize is an
    // integer in memory but a float here, and the kerning vector appears as a map.
    for (const Field& f :
         {Field{"m_AsciiStartOffset", "int", 0}, Field{"m_DefaultMaterial", "PPtr<Material>", 0},
          Field{"m_CharacterRects", "vector", 0}, Field{"m_Texture", "PPtr<Texture>", 1},
          Field{"m_KerningValues", "map", 1}, Field{"m_PixelScale", "float", 1},
          Field{"m_FontSize", "float", 1}, Field{"m_DefaultStyle", "unsigned int", 1},
          Field{"m_FontNames", "vector", 1}, Field{"m_FallbackFonts", "vector", 1},
          Field{"m_FontRenderingMode", "int", 0}})
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, f.path);
        ASSERT_NE(node, nullptr) << f.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), f.type) << f.path;
        EXPECT_EQ(node->m_MetaFlag & kMetaHidden, f.hidden) << f.path;
    }
    const TypeTreeNode* record = FindTypeTreeNodeByPath(root, "m_CharacterRects.Array.data");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->m_Type.c_str()), "CharacterInfo");
    EXPECT_EQ(record->m_Version, 2);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_CharacterRects.Array.data.uv.height"), nullptr);
    // The size of a record exists only in memory. Stored records belong to bitmap fonts, which
    // have a single size.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_CharacterRects.Array.data.size"), nullptr);
}

TEST_F(FontAsset, CaseConversionIndicesAndTheTwoTables)
{
    Font* font = NewFont();
    font->m_ConvertCase = 2;
    font->m_AsciiStartOffset = 32;
    // Case 2 converts to lower case before the start offset is taken off: 'A' becomes 'a' = 97,
    // and 97 - 32 = 65.
    EXPECT_EQ(font->CharacterToIndex('A'), 65);
    // With a conversion only the low byte of the code counts: 0x141 is cut to 0x41 = 'A' and gives
    // 65 again. That byte is signed, so 0xE9 is -23 and the index -23 - 32 = -55. An index can
    // therefore be negative, and a table lookup must allow for that.
    EXPECT_EQ(font->CharacterToIndex(0x141), 65);
    EXPECT_EQ(font->CharacterToIndex(0xE9), -55);
    font->m_ConvertCase = 1;
    // Case 1 converts to upper case: 'a' becomes 65, and 65 - 32 = 33. With case 0 below, the code
    // keeps its full width.
    EXPECT_EQ(font->CharacterToIndex('a'), 33);
    font->m_ConvertCase = 0;
    EXPECT_EQ(font->CharacterToIndex(0x141), 0x141 - 32);
    font->m_ConvertCase = 2;
    // Duplicates: the last ASCII record wins; for the sorted table the first stays.
    font->m_CharacterRects = {Record(97, 1.0f), Record(97, 2.0f), Record(300, 3.0f), Record(300, 4.0f),
                              Record(66, 0.0f)};
    font->m_AsciiStartOffset = 0;
    // Records were assigned directly, so the lookup tables know nothing of them until this call.
    // The query for 'A' then goes through 'a' = 97 to the second of the two records.
    font->RebuildCharacterLookup();
    EXPECT_EQ(font->GetCharacterWidth('A', 0, 0), 2.0f);
    // The conversion is switched off because it would cut 300 to one byte, and the sorted table
    // would not be reached.
    font->m_ConvertCase = 0;
    EXPECT_EQ(font->GetCharacterWidth(300, 0, 0), 3.0f);
    EXPECT_TRUE(font->HasCharacter(300, 0, 0));
    EXPECT_FALSE(font->HasCharacter(301, 0, 0));
    EXPECT_EQ(font->GetCharacterWidth(301, 0, 0), 0.0f);
    // A zero-width ASCII entry: no character, though its render information is there.
    EXPECT_FALSE(font->HasCharacter(66, 0, 0));
    Rectf vert, uv;
    // Starts as true so that the false below proves the call wrote it.
    bool flipped = true;
    font->GetCharacterRenderInfo(66, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, (Rectf{1.0f, -2.0f, 3.0f, -4.0f}));
    EXPECT_FALSE(flipped);
    font->GetCharacterRenderInfo(0xE9, 0, 0, vert, uv, flipped);
    EXPECT_EQ(uv, (Rectf{0.0f, 0.0f, 0.0f, 0.0f}));
    // Kerning scales the width; a size equal to the font's is no override.
    font->m_Kerning = 2.0f;
    font->m_FontSize = 14;
    // The record's width 2 times the kerning 2. The size 14 equals m_FontSize and so counts as no
    // override, which keeps it free of the error checked next.
    EXPECT_EQ(font->GetCharacterWidth('a', 14, 0), 4.0f);
    // Overrides on a bitmap font: one error per query, answered as without them.
    {
        ScopedLogCapture log;
        EXPECT_TRUE(font->HasCharacter('a', 0, 1));
        EXPECT_EQ(font->GetCharacterWidth('a', 20, 0), 4.0f);
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_NE(log.All().find("Font size and style overrides are only supported for dynamic fonts."),
                  std::string::npos);
    }
    EXPECT_TRUE(font->IsCharacterAvailable('a'));
    EXPECT_FALSE(font->IsCharacterAvailable('B'));
    // Line spacing at a size, and the size for a line height.
    font->m_LineSpacing = 21.0f;
    // The spacing scales with the size: 21 × 28 / 14 = 42. Size 0 stands for the font's own size
    // and gives 21 unchanged. GetSizeForLineHeight is the inverse: 14 × 42 / 21 = 28.
    EXPECT_FLOAT_EQ(font->GetLineSpacing(28), 42.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(0), 21.0f);
    EXPECT_FLOAT_EQ(font->GetSizeForLineHeight(42.0f), 28.0f);
    // The script operation fills only for a present character, with the code and the sizes as passed.
    CharacterInfo out;
    out.width = -1.0f;
    EXPECT_FALSE(font->GetCharacterInfo('B', 0, 0, out));
    EXPECT_EQ(out.width, -1.0f);
    // The record itself has size 0; the result carries the 14 that was asked for. Its width
    // includes the kerning, 3 × 2 = 6.
    EXPECT_TRUE(font->GetCharacterInfo(300, 14, 0, out));
    EXPECT_EQ(out.index, 300u);
    EXPECT_EQ(out.size, 14);
    EXPECT_EQ(out.width, 6.0f);
}

TEST_F(FontAsset, DynamicLookupsBySizeAndStyle)
{
    Font* font = NewFont();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = 16;
    // A record at the font's own size is kept under size 0. The query with 16, which is
    // m_FontSize, must be turned into 0 first, or it would miss this record.
    font->AddCharacterInfo(Record(65, 10.0f, 0, 0));
    font->AddCharacterInfo(Record(65, 20.0f, 32, 0));
    font->AddCharacterInfo(Record(65, 30.0f, 32, 1));
    ScopedLogCapture log;
    EXPECT_EQ(font->GetCharacterWidth('A', 16, 0), 10.0f);
    EXPECT_EQ(font->GetCharacterWidth('A', 32, 0), 20.0f);
    EXPECT_EQ(font->GetCharacterWidth('A', 32, 1), 30.0f);
    EXPECT_FALSE(font->HasCharacter('A', 32, 2));
    // A dynamic font can make glyphs on demand, so a character counts as available without a
    // record; control codes such as the tab do not.
    EXPECT_TRUE(font->IsCharacterAvailable(0x4E00));
    EXPECT_FALSE(font->IsCharacterAvailable('\t'));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FontAsset, AfterLoadUpgradesThePixelScaleAndNumbersUnindexedRecords)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(256, 4, kTexFormatAlpha8, 0, 1));
    Font* font = NewFont();
    font->m_Texture = texture;
    // A negative scale marks the old form, measured in relation to the texture width. The factor
    // is 256 / 0.5 = 512, so the width 0.5 becomes 256, the line spacing 0.25 becomes 128 and the
    // scale itself 0.5 / 256 = 0.001953125. The vertex rectangle does not keep its recorded
    // position or proportions.
    font->m_PixelScale = -0.5f;
    font->m_LineSpacing = 0.25f;
    font->m_CharacterRects.assign(9, Record(40, 0.5f));
    font->m_CharacterRects[7].index = 0xFFFFFFFFu;
    font->OnAfterLoad(1);
    EXPECT_EQ(font->m_PixelScale, 0.001953125f);
    EXPECT_EQ(font->m_CharacterRects[0].vert, (Rectf{0.0f, 0.0f, 512.0f, -512.0f}));
    EXPECT_EQ(font->m_CharacterRects[0].width, 256.0f);
    EXPECT_EQ(font->m_LineSpacing, 128.0f);
    // A record without an index takes its position in the list. The query below finds it, so the
    // lookup tables are built after the numbering.
    EXPECT_EQ(font->m_CharacterRects[7].index, 7u);
    EXPECT_EQ(font->GetCharacterWidth(7, 0, 0), 256.0f);

    // Without a texture (or one of width 0) the scale becomes 1; a scale that is not a number stays.
    Font* bare = NewFont();
    bare->m_PixelScale = -1.0f;
    bare->m_LineSpacing = 3.0f;
    bare->OnAfterLoad(1);
    EXPECT_EQ(bare->m_PixelScale, 1.0f);
    EXPECT_EQ(bare->m_LineSpacing, 3.0f);
    Font* nan = NewFont();
    nan->m_PixelScale = std::numeric_limits<float>::quiet_NaN();
    nan->OnAfterLoad(1);
    // NaN is unequal to itself, so EXPECT_EQ could not show that the value stayed.
    EXPECT_TRUE(std::isnan(nan->m_PixelScale));
}

TEST_F(FontAsset, ADynamicFontWithoutNamesGetsArialAndItsEmbeddedFace)
{
    StartFonts(nullptr);
    Font* font = NewFont();
    font->m_ConvertCase = kDynamicFontConvertCase;
    ScopedLogCapture log;
    font->OnAfterLoad(0);
    EXPECT_NE(log.All().find("Font does not contain font names!"), std::string::npos);
    EXPECT_EQ(font->m_FontNames, std::vector<std::string>{"Arial"});
    Font* embedded = NewFont();
    embedded->m_ConvertCase = kDynamicFontConvertCase;
    embedded->m_FontNames = {"Arial"};
    embedded->m_FontData = ReadFontFile(kDejaVuSans);
    embedded->OnAfterLoad(1);
    // The family read from the embedded face goes in front of the given names, so the search by
    // name meets the embedded face first.
    EXPECT_EQ(embedded->m_FontNames, (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    EXPECT_EQ(embedded->m_FaceCache.Size(), 1u);
    // A face without a family name.
    Font* nameless = NewFont();
    nameless->m_ConvertCase = kDynamicFontConvertCase;
    nameless->m_FontNames = {"Arial"};
    nameless->m_FontData = WithoutFamilyName(ReadFontFile(kDejaVuSans));
    nameless->OnAfterLoad(1);
    EXPECT_EQ(nameless->m_FontNames, (std::vector<std::string>{"Unreadeable font name.", "Arial"}));
    // Garbage bytes: the error, and the font goes on.
    Font* broken = NewFont();
    broken->m_ConvertCase = kDynamicFontConvertCase;
    broken->m_FontNames = {"X"};
    broken->m_FontData = {0, 1, 0, 0, 9, 9, 9};
    broken->OnAfterLoad(1);
    EXPECT_NE(log.All().find("Failed to load font from memory"), std::string::npos);
    EXPECT_EQ(broken->m_FaceCache.Size(), 0u);
}

TEST_F(FontAsset, TheMetricsOfAFontFileAtASize)
{
    StartFonts(nullptr);
    // Both start at a value no success produces, so the checks after a failed call can show that
    // the output was left alone.
    float lineSpacing = -1.0f, ascent = -1.0f;
    ASSERT_TRUE(GetFontFileMetricsAtSize(ReadFontFile(kDejaVuSans), 16, lineSpacing, ascent));
    EXPECT_GT(lineSpacing, 16.0f);
    EXPECT_GT(ascent, 10.0f);
    EXPECT_LT(ascent, lineSpacing);
    // The spacing comes out as a whole number of pixels.
    EXPECT_EQ(lineSpacing, std::floor(lineSpacing));
    lineSpacing = -1.0f;
    EXPECT_FALSE(GetFontFileMetricsAtSize({1, 2, 3}, 16, lineSpacing, ascent));
    EXPECT_FALSE(GetFontFileMetricsAtSize(ReadFontFile(kDejaVuSans), 0, lineSpacing, ascent));
    EXPECT_EQ(lineSpacing, -1.0f);
}

TEST_F(FontAsset, RenderGlyphBitmapMatchesTheFaceAndFallsBackToTheBuiltinFont)
{
    static const char* const kNames[] = {"DejaVu Sans", nullptr};
    StartFonts(kNames);
    Font* font = NewFont();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"Kavra Test"};
    font->m_FontSize = 16;
    font->m_Ascent = 12.0f;
    font->m_FontData = ReadFontFile(kDejaVuSans);
    font->OnAfterLoad(1);
    // The embedded face's family now leads the names. It also matches the fallback name given to
    // StartFonts, which the last part of this test relies on.
    ASSERT_EQ(font->m_FontNames.front(), "DejaVu Sans");
    FT_FaceRec_* face = nullptr;
    ASSERT_TRUE(font->m_FaceCache.Find("DejaVu Sans", 0, face));
    for (char c : std::string("Kavra"))
    {
        const uint8_t* pixels = nullptr;
        uint32_t width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        ASSERT_TRUE(font->RenderGlyphBitmap(uint32_t(c), 0, 0, pixels, width, height, pitch, vert, advance));
        // The pixels are copied before the second rasterising, which works on the same face and
        // may overwrite the memory they point to.
        const std::vector<uint8_t> ours(pixels, pixels + size_t(height) * pitch);
        GlyphBitmap raw;
        // The size 0 of the call above resolves to m_FontSize, so the direct call has to pass 16,
        // together with the font's ascent 12, to give the same bitmap and rectangle.
        ASSERT_TRUE(RasterizeGlyphOnFace(face, uint32_t(c), 16.0f, 0, 0, 12.0f, raw));
        EXPECT_EQ(width, raw.width);
        EXPECT_EQ(vert, raw.vert);
        EXPECT_EQ(advance, raw.advance);
        EXPECT_EQ(ours, std::vector<uint8_t>(raw.pixels, raw.pixels + size_t(raw.height) * raw.pitch));
    }
    // A space is an empty glyph with an advance.
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(1);
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_TRUE(font->RenderGlyphBitmap(' ', 16, 0, pixels, width, height, pitch, vert, advance));
    EXPECT_EQ(pixels, nullptr);
    EXPECT_GT(advance, 0.0f);
    // A size no font texture holds is not rendered.
    EXPECT_FALSE(font->RenderGlyphBitmap('A', 99999999, 0, pixels, width, height, pitch, vert, advance));

    // A font whose names reach no face: nothing without the built-in font, then the built-in font's cache.
    Font* lonely = NewFont();
    lonely->m_ConvertCase = kDynamicFontConvertCase;
    lonely->m_FontNames = {"Nobody"};
    lonely->m_FontSize = 16;
    lonely->OnAfterLoad(1);
    advance = -1.0f;
    EXPECT_FALSE(lonely->RenderGlyphBitmap('K', 0, 0, pixels, width, height, pitch, vert, advance));
    EXPECT_EQ(advance, -1.0f);
    BuiltinFontLoading loading;
    SetLoadingServices(&loading);
    // The services are there now but still return null for the built-in font, which has to end in
    // the same failure.
    EXPECT_FALSE(lonely->RenderGlyphBitmap('K', 0, 0, pixels, width, height, pitch, vert, advance));
    // "Nobody" matches nothing, but the fallback name "DejaVu Sans" is found in this font's cache.
    // The face is only borrowed: the cache of the asking font stays empty.
    loading.builtin = font;
    EXPECT_TRUE(lonely->RenderGlyphBitmap('K', 0, 0, pixels, width, height, pitch, vert, advance));
    EXPECT_GT(advance, 0.0f);
    EXPECT_EQ(lonely->m_FaceCache.Size(), 0u);
    // A character no face has.
    EXPECT_FALSE(lonely->RenderGlyphBitmap(0xF8FF, 0, 0, pixels, width, height, pitch, vert, advance));
}

TEST_F(FontAsset, FallbackFontsLendTheirFacesOneLevelDeepEvenInACycle)
{
    StartFonts(nullptr);
    Font* a = NewFont();
    Font* b = NewFont();
    for (Font* font : {a, b})
    {
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = 16;
    }
    a->m_FontNames = {"DejaVu Sans"};
    b->m_FontNames = {"DejaVu Sans"};
    // Only b has font data. With the same family name on both fonts and an empty font folder, a
    // can get the face from b's cache alone.
    b->m_FontData = ReadFontFile(kDejaVuSans);
    a->m_FallbackFonts = {PPtr<Font>(b)};
    b->m_FallbackFonts = {PPtr<Font>(a)};
    a->OnAfterLoad(1);
    b->OnAfterLoad(1);
    const uint8_t* pixels = nullptr;
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_TRUE(a->RenderGlyphBitmap('A', 0, 0, pixels, width, height, pitch, vert, advance));
    EXPECT_EQ(a->m_FaceCache.Size(), 0u);
    // A character that no face has forces the search through all candidates, so this call would
    // not return if fallbacks were followed round the cycle.
    EXPECT_FALSE(a->RenderGlyphBitmap(0xF8FF, 0, 0, pixels, width, height, pitch, vert, advance));
}
} // namespace
