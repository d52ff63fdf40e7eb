// The text-mesh cache: matching, aging by the frame count, the flush at a font rebuild, anchor offsets,
// cursor positions, the generated mesh and the player's services.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
// Tests the cache behind GetCachedTextMesh by the pointers it returns and by its entry count. The
// fixture swaps the frame counter for s_CacheFrame, so a test moves time by assigning to it and
// then calls AgeEntries itself. Lookup makes or finds an entry, and comparing two returned
// pointers tells which of the two happened. Entries own their meshes and die at a flush, at aging
// or at a font rebuild, so a pointer from before one of these must not be followed afterwards.
int s_CacheFrame = 0;
int CacheFrame()
{
    return s_CacheFrame;
}

const ColorRGBA32 kWhite{255, 255, 255, 255};

class TextMeshCacheTest : public texttest::TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        s_CacheFrame = 0;
        // Set before any lookup, so that the cache reads the test's frame number from the start.
        TextMeshCache::SetFrameCountFunction(&CacheFrame);
    }
    void TearDown() override
    {
        // Flushing destroys the meshes of the entries, so it comes before the base fixture takes
        // down what those meshes live in.
        TextMeshCache::Flush();
        TextMeshCache::SetFrameCountFunction(nullptr);
        TextFixture::TearDown();
    }
    // The arguments not offered here stay fixed, so two calls differ only in what the test passes
    // and a new entry can be put down to that one difference.
    static CachedTextMesh* Lookup(Font* font, const std::string& text, ColorRGBA32 color = kWhite, int32_t anchor = 0,
                                  int32_t alignment = 0, float lineSpacing = 1.0f, int32_t size = 0,
                                  bool pixelCorrect = false, bool richText = false)
    {
        return GetCachedTextMesh(texttest::Text(text), font, anchor, alignment, richText, pixelCorrect, color, size,
                                 0.0f, 4.0f, lineSpacing, 0);
    }
};
} // namespace

TEST_F(TextMeshCacheTest, EqualLookupsShareAnEntryAnyDifferenceMakesAnother)
{
    Font* font = NewBitmapFont();
    CachedTextMesh* first = Lookup(font, "Kavra");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lookup(font, "Kavra"), first);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    // One step of alpha is enough for a separate entry: colours are matched exactly.
    EXPECT_NE(Lookup(font, "Kavra", ColorRGBA32(255, 255, 255, 254)), first);
    EXPECT_NE(Lookup(font, "Kavrb"), first);
    EXPECT_NE(Lookup(font, "Kavra", kWhite, 4), first);
    // The four are the first entry, the alpha of 254, the other text and anchor 4; the repeated
    // lookup added none.
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 4u);
    // Anchor 9 matches any anchor; made anew it is anchored upper left.
    EXPECT_EQ(Lookup(font, "Kavra", kWhite, 9, 2), first);
    CachedTextMesh* any = Lookup(font, "new", kWhite, 9, 1);
    EXPECT_EQ(any->anchor, 0);
    EXPECT_EQ(any->alignment, 1);
    // Alignment 3 comes from the anchor's column.
    EXPECT_EQ(Lookup(font, "col", kWhite, 5, 3)->alignment, 2);
    // Not a number never equals itself: each lookup makes an entry.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(Lookup(font, "nan", kWhite, 0, 0, nan), Lookup(font, "nan", kWhite, 0, 0, nan));
}

TEST_F(TextMeshCacheTest, OverridesOnABitmapFontWarnWhenAnEntryIsMade)
{
    Font* font = NewBitmapFont();
    ScopedLogCapture log;
    CachedTextMesh* entry = Lookup(font, "ab", kWhite, 0, 0, 1.0f, 24);
    EXPECT_EQ(texturetest::Lines(log),
              std::vector<std::string>{"Font size and style overrides are only supported for dynamic fonts."});
    // The entry keeps size 0 and not the 24 asked for, yet the same request finds it again below.
    // Matching therefore cannot compare the raw 24 with the stored size.
    EXPECT_EQ(entry->size, 0);
    log.Clear();
    EXPECT_EQ(Lookup(font, "ab", kWhite, 0, 0, 1.0f, 24), entry);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TextMeshCacheTest, AgingDropsEntriesUnusedForMoreThanFiveFrames)
{
    Font* font = NewBitmapFont();
    s_CacheFrame = 3;
    // Making an entry does not count as using it: it is made in frame 3 but its last used frame
    // stays 0, and its age is measured from there.
    CachedTextMesh* never = Lookup(font, "never used");
    EXPECT_EQ(never->lastUsedFrame, 0);
    TextMeshCache::AgeEntries();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    // In frame 3 the age was 3 - 0 = 3 and the entry stayed; now it is 6 - 0 = 6, over the limit
    // of five.
    s_CacheFrame = 6;
    TextMeshCache::AgeEntries();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);

    s_CacheFrame = 100;
    CachedTextMesh* drawn = Lookup(font, "drawn");
    // Never drawn, so its last used frame is 0 and the first aging in frame 101 drops it. That is
    // why the loop finds a single entry from its first pass.
    Lookup(font, "other");
    drawn->Draw(0); // the null device lends no chunk: nothing is drawn, the entry is used
    EXPECT_EQ(drawn->lastUsedFrame, 100);
    // The drawn entry has ages 1 to 5 here. Five is still kept, and frame 106 makes it six.
    for (s_CacheFrame = 101; s_CacheFrame <= 105; ++s_CacheFrame)
    {
        TextMeshCache::AgeEntries();
        ASSERT_EQ(TextMeshCache::GetEntryCount(), 1u) << s_CacheFrame;
        EXPECT_EQ(TextMeshCache::GetEntries()[0], drawn);
    }
    s_CacheFrame = 106;
    TextMeshCache::AgeEntries();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);

    // Order is kept; ten thousand texts of one frame are all made, then aged.
    for (int i = 0; i < 10000; ++i)
        Lookup(font, "t" + std::to_string(i));
    // These entries were never drawn and count as old already, so the full number also shows that
    // a lookup does not age the cache by itself.
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 10000u);
    s_CacheFrame += 6;
    TextMeshCache::AgeEntries();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);
}

TEST_F(TextMeshCacheTest, AFontRebuildFlushesTheCache)
{
    SetGlyphRenderFunction(&texttest::RenderExactGlyph);
    Font* font = NewDynamicFont(16, false);
    std::string big;
    for (int i = 0; i < 17; ++i)
    {
        // The size has to be in the table before the lookup, because a character the table lacks
        // is drawn 8 x 8 and seventeen of those would not fill the texture.
        texttest::ExactGlyphs().push_back({uint32_t('A' + i), 60, 60});
        big.push_back(char('A' + i));
    }
    Lookup(font, "xyz");
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    // Seventeen large glyphs rebuild the texture: the cache empties, the new entry comes after.
    CachedTextMesh* entry = Lookup(font, big);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    EXPECT_EQ(TextMeshCache::GetEntries()[0], entry);
}

TEST_F(TextMeshCacheTest, OffsetsByAnchorAndCursorPositions)
{
    Font* font = NewBitmapFont();
    // The odd sizes give halves to round: the middle is 10 + 101 / 2 = 60.5 across and 20 + (51 -
    // 12) / 2 = 39.5 down, which snap to 61 and 40. The bottom row is 20 + 51 - 12 = 59.
    const Rectf rect{10.0f, 20.0f, 101.0f, 51.0f};
    // An anchor with its offset before snapping. Anchor 12 lies outside the nine places and gives
    // zero, without even the rectangle's own corner.
    struct Case
    {
        int32_t anchor;
        float x, y;
    };
    // Bounds height 12 (one line of the bitmap font).
    const Case cases[] = {
        {0, 10.0f, 20.0f},  {1, 60.5f, 20.0f},  {2, 111.0f, 20.0f}, {3, 10.0f, 39.5f},  {4, 60.5f, 39.5f},
        {5, 111.0f, 39.5f}, {6, 10.0f, 59.0f},  {7, 60.5f, 59.0f},  {8, 111.0f, 59.0f}, {12, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        for (bool snapped : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.anchor) + (snapped ? " snapped" : ""));
            CachedTextMesh* entry = Lookup(font, "ab", kWhite, c.anchor, 0, 1.0f, 0, snapped);
            EXPECT_EQ(entry->bounds.height, 12.0f);
            const Vector2f offset = entry->GetTextOffset(rect);
            EXPECT_EQ(offset.x, snapped ? std::floor(c.x + 0.5f) : c.x);
            EXPECT_EQ(offset.y, snapped ? std::floor(c.y + 0.5f) : c.y);
        }
    CachedTextMesh* entry = Lookup(font, "ab");
    // Indices are clamped at both ends: -3 reads the first position, and 99 the one after the
    // second character, 10 + 2 * 6 = 22.
    const Vector2f origin = entry->GetCursorPosition(rect, -3);
    EXPECT_EQ(origin.x, 10.0f);
    EXPECT_EQ(entry->GetCursorPosition(rect, 1).x, 16.0f);
    EXPECT_EQ(entry->GetCursorPosition(rect, 99).x, 22.0f);
    // Past what layout keeps of a long text: the last laid-out position.
    CachedTextMesh* longer = Lookup(font, std::string(20000, 'a'));
    EXPECT_EQ(longer->text.length, 20000);
    // The entry keeps the whole text but fewer positions, so the index has to be limited by the
    // positions and not by the text length.
    EXPECT_EQ(longer->GetCursorPosition(rect, 19999).x, 10.0f + 6.0f * 16382.0f);
}

TEST_F(TextMeshCacheTest, TheMeshHasPositionColourAndUvAndASubMeshPerMaterial)
{
    Font* font = NewDynamicFont(16);
    CachedTextMesh* entry = GetCachedTextMesh(texttest::Text("a<material=2>b</material>c"), font, 0, 0, true, false,
                                              ColorRGBA32(10, 20, 30, 40), 0, 0.0f, 4.0f, 1.0f, 0);
    ASSERT_NE(entry, nullptr);
    Mesh* mesh = entry->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    // The text is 26 units long with its tags, and the mesh has a quad for each unit plus one
    // more. Tags thus take vertices, but the triangles below cover only a, b and c, at six indices
    // each.
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 27u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 2u);
    std::vector<uint32_t> triangles;
    mesh->GetSubMeshTriangles(triangles, 0);
    EXPECT_EQ(triangles.size(), 12u); // a and c
    mesh->GetSubMeshTriangles(triangles, 1);
    EXPECT_EQ(triangles.size(), 6u); // b
    std::vector<ColorRGBA32> colors(mesh->GetVertexCount());
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors[0].a, 40);
    const AABB& bounds = mesh->GetLocalAABB();
    EXPECT_FLOAT_EQ(bounds.GetMin().x, entry->bounds.x);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, entry->bounds.x + entry->bounds.width);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, entry->bounds.height);
    // One position before each of the 26 units and one after the last.
    EXPECT_EQ(entry->cursorPositions.size(), 27u);
    // The entry's mesh goes with it.
    const int32_t meshID = mesh->GetInstanceID();
    // The entry and its mesh are gone after this call, so the check goes through the instance ID
    // saved before it.
    TextMeshCache::Flush();
    EXPECT_EQ(Object::LookupInstanceID(meshID), nullptr);
}

TEST_F(TextMeshCacheTest, WithoutAFontTheBuiltinFontOrNothing)
{
    // The fixture provides no font to fall back on, so the lookup returns null and stores nothing;
    // callers have to check for it.
    EXPECT_EQ(Lookup(nullptr, "ab"), nullptr);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);
}

TEST_F(TextMeshCacheTest, ThePlayersTextServicesAgeAndFlush)
{
    ASSERT_NE(GetGUIServices(), nullptr);
    Font* font = NewBitmapFont();
    Lookup(font, "one");
    Lookup(font, "two");
    // Both entries were never drawn, so their age is 6 - 0, more than the 5 passed below.
    s_CacheFrame = 6;
    GetGUIServices()->GarbageCollectTextGenerationCache(5);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);
    // The collection has emptied the cache, so the flush needs a new entry to show any effect.
    Lookup(font, "three");
    GetGUIServices()->FlushTextGenerationCache();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);
}
