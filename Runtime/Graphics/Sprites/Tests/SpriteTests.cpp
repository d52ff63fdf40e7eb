/*
 * Checks sprites from creation through storage to destruction, and the outline generator that
 * builds their meshes and collision paths, against small textures painted texel by texel. The
 * fixture brings up the texture environment first and the sprite class second, so a test can make
 * sprites and textures straight away. Tests write a sprite's render data directly, run one
 * operation and compare the result with values worked out by hand. Refusals are read from a
 * captured log together with the outputs, which must stay as they were. The device records its
 * calls as text, which is how the wait at destruction is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Graphics/PolygonPaths.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
class SpriteTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the sprite class is set up on top of the
        // environment it prepares; TearDown undoes the two in the opposite order.
        TextureFixture::SetUp();
        Sprite::InitializeClass();
    }
    void TearDown() override
    {
        Sprite::CleanupClass();
        TextureFixture::TearDown();
    }
    Sprite* NewSprite()
    {
        return static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // An RGBA32 texture whose texels are opaque where the rows (row 0 first) hold '#'.
    Texture2D* AlphaTexture(const std::vector<std::string>& rows)
    {
        // The width comes from the first row, so rows must hold at least one string and the others
        // must be as long as the first. The texels are written to the CPU copy alone: nothing is
        // uploaded here, which is enough for the outline generator. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        Texture2D* texture = NewTexture();
        const int height = int(rows.size()), width = int(rows[0].size());
        EXPECT_TRUE(texture->InitImages(width, height, kTexFormatRGBA32, 0, 1));
        uint8_t* data = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Four bytes per texel and no gap between rows: texel (2, 1) of an 8 wide texture
                // starts at byte (1 * 8 + 2) * 4 = 40. Colour is the same everywhere, so alpha
                // alone separates the shape from its surroundings.
                uint8_t* texel = data + (size_t(y) * size_t(width) + size_t(x)) * 4;
                texel[0] = 255;
                texel[1] = texel[2] = 0;
                texel[3] = rows[size_t(y)][size_t(x)] == '#' ? 255 : 0;
            }
        return texture;
    }
    // The filled range is half open in both directions: Square(8, 2, 6) marks rows and columns 2
    // to 5, a 4 x 4 block with a margin of 2. With from equal to to the loops do not run and the
    // picture stays transparent.
    static std::vector<std::string> Square(int size, int from, int to)
    {
        std::vector<std::string> rows(size_t(size), std::string(size_t(size), '.'));
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x)
                rows[size_t(y)][size_t(x)] = '#';
        return rows;
    }
    static ByteArray Write(Sprite& sprite)
    {
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(sprite, bytes, kTransferNone));
        return bytes;
    }
};

// Keeps the codes in the order they arrive, so a test can tell a missing notification from a
// repeated one.
struct RecordingUser : SpriteUser
{
    void OnSpriteNotification(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(SpriteTest, NewSpriteDefaultsAndRegistration)
{
    EXPECT_EQ(Object::ClassIDToString(213), "Sprite");
    EXPECT_TRUE(Object::IsDerivedFromClassID(213, 130));
    Sprite* sprite = NewSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
    EXPECT_EQ(sprite->GetExtrude(), 0u);
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_EQ(rd.uvTransform, Vector4f(1, 0, 1, 0));
    // A new sprite starts out marked, so its UVs are worked out at the first opportunity. Tests
    // that look for the mark being set must clear it first.
    EXPECT_EQ(rd.m_NeedsUVRefresh, 1);
    EXPECT_EQ(rd.settingsRaw, 0u);
    EXPECT_TRUE(rd.vertices.empty());
    EXPECT_FALSE(sprite->IsRenderFencePending());
    // The three values agree with one rule: bit 4 (0x10) is taken out and bits 0, 2 and 3 (0x0D)
    // are put in. So 0x10 becomes 0x0D, 0x20 keeps its own bit and becomes 0x2D, and 0x3F already
    // holds the added bits and just loses bit 4.
    EXPECT_EQ(GetSpriteChannelMask(0x3F), 0x2Fu);
    EXPECT_EQ(GetSpriteChannelMask(0x10), 0x0Du);
    EXPECT_EQ(GetSpriteChannelMask(0x20), 0x2Du);
    // Texture code reaches the sprites through this function pointer, so it must be in place once
    // SetUp has run. The reload test below depends on the same link.
    EXPECT_EQ(Texture::GetReloadHooks().markAllSpritesForUVRefresh, &Sprite::MarkAllForUVRefresh);
}

TEST_F(SpriteTest, UVRefreshFollowsBitSevenAndTheDivisorSize)
{
    // With the default transform (1, 0, 1, 0) a vertex position counts as texels, and the UV is
    // that position divided by the texture size: (8 / 16, 4 / 8) = (0.5, 0.5), or (8 / 10, 4 / 5)
    // = (0.8, 0.8). Without a texture there is no size to divide by, so the mark has to stay set
    // for a later attempt. With the bit clear the stored UV is kept and the mark is still cleared.
    struct Case
    {
        const char* name;
        int width, height;
        int npotSupport;
        uint32_t settings;
        bool textured;
        Vector2f uv;  // of the vertex at (8, 4)
        bool cleared; // the refresh flag after the call
    };
    const Case cases[] = {
        {"power of two, bit 7", 16, 8, 2, kSpriteUVFromTransform, true, Vector2f(0.5f, 0.5f), true},
        {"bit 7 clear", 16, 8, 2, 0, true, Vector2f(0, 0), true},
        {"no texture", 16, 8, 2, kSpriteUVFromTransform, false, Vector2f(0, 0), false},
        {"non-power-of-two usable", 10, 5, 2, kSpriteUVFromTransform, true, Vector2f(0.8f, 0.8f), true},
        // Not usable at its size: the device size (16 x 8) divides.
        {"non-power-of-two padded", 10, 5, 0, kSpriteUVFromTransform, true, Vector2f(0.5f, 0.5f), true},
    };
    for (const Case& c : cases)
    {
        // Set before the texture is made and applied, because the size it gets on the device
        // depends on this value: 10 x 5 becomes 16 x 8 when it is 0.
        GetGraphicsCaps().npotSupport = c.npotSupport;
        Sprite* sprite = NewSprite();
        SpriteRenderData& rd = sprite->GetRenderDataForWriting();
        if (c.textured)
        {
            Texture2D* texture = NewTexture();
            ASSERT_TRUE(texture->InitImages(c.width, c.height, kTexFormatRGBA32, 0, 1));
            texture->Apply(false, false);
            rd.texture = texture;
        }
        rd.settingsRaw = c.settings;
        SpriteVertex v;
        v.position = Vector3f(8.0f, 4.0f, 0.0f);
        // Starts at zero so that a UV left alone can be told from a computed one; both expected
        // results are non-zero in the cases that compute.
        v.uv = Vector2f(0.0f, 0.0f);
        rd.vertices.push_back(v);
        sprite->OnAfterLoad(0);
        EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, c.uv.x) << c.name;
        EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, c.uv.y) << c.name;
        EXPECT_EQ(rd.m_NeedsUVRefresh == 0, c.cleared) << c.name;
    }
}

TEST_F(SpriteTest, ReloadingTexturesMarksEverySpriteForRefresh)
{
    Sprite* a = NewSprite();
    Sprite* b = NewSprite();
    // New sprites are already marked, so without these two lines the checks after the reload would
    // pass even if it did nothing.
    a->GetRenderDataForWriting().m_NeedsUVRefresh = 0;
    b->GetRenderDataForWriting().m_NeedsUVRefresh = 0;
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(a->GetRenderData().m_NeedsUVRefresh, 1);
    EXPECT_EQ(b->GetRenderData().m_NeedsUVRefresh, 1);
}

TEST_F(SpriteTest, PaddingUVsAndBounds)
{
    Sprite* sprite = NewSprite();
    // The rectangle is 40 x 30 texels at 10 texels per unit. Offset and border are chosen with a
    // different number on each side, so that swapped sides or a wrong sign show up.
    sprite->SetRect(Rectf{10, 20, 40, 30});
    sprite->SetOffset(Vector2f(5, -10));
    sprite->SetBorder(Vector4f(4, 3, 6, 2));
    sprite->SetPixelsToUnits(10.0f);
    SpriteRenderData& rd = sprite->GetRenderDataForWriting();
    // Untrimmed, no texture.
    rd.textureRect = Rectf{10, 20, 40, 30};
    EXPECT_EQ(sprite->GetPadding(), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(sprite->GetInnerUV(), Vector4f(0, 0, 1, 1));

    // Trimmed by 2 left, 1 bottom, 3 right, 4 top in a 64 x 64 texture.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(64, 64, kTexFormatRGBA32, 0, 1));
    texture->Apply(false, false);
    rd.texture = texture;
    // Padding is what trimming removed on each side of the sprite's rectangle. Left and bottom are
    // the offset (2, 1); right is 40 - 35 - 2 = 3 and top is 30 - 25 - 1 = 4.
    rd.textureRect = Rectf{12, 21, 35, 25};
    rd.textureRectOffset = Vector2f(2, 1);
    EXPECT_EQ(sprite->GetPadding(), Vector4f(2, 1, 3, 4));
    const float s = 1.0f / 64.0f;
    // The far edges are 12 + 35 = 47 and 21 + 25 = 46. Dividing by 64 is exact in binary floating
    // point, so plain equality works.
    EXPECT_EQ(sprite->GetOuterUV(), Vector4f(12 * s, 21 * s, 47 * s, 46 * s));
    // left 12 + 4 - 2, bottom 21 + 3 - 1, right 47 - (6 - 3), top 46 - (2 - 4)
    EXPECT_EQ(sprite->GetInnerUV(), Vector4f(14 * s, 23 * s, 44 * s, 48 * s));

    // The box comes from the untrimmed rectangle: half of 40 x 30 over 10 gives extents (2, 1.5).
    // The centre is the negated offset over 10, so (5, -10) gives (-0.5, 1). The depth has a fixed
    // half size of 0.1. The two arguments are in units and are added to the centre: (1, -1) moves
    // it to (0.5, 0).
    const AABB box = sprite->GetBounds(0, 0);
    EXPECT_FLOAT_EQ(box.GetCenter().x, -0.5f);
    EXPECT_FLOAT_EQ(box.GetCenter().y, 1.0f);
    EXPECT_FLOAT_EQ(box.GetCenter().z, 0.0f);
    EXPECT_FLOAT_EQ(box.GetExtent().x, 2.0f);
    EXPECT_FLOAT_EQ(box.GetExtent().y, 1.5f);
    EXPECT_FLOAT_EQ(box.GetExtent().z, 0.1f);
    const AABB shifted = sprite->GetBounds(1, -1);
    EXPECT_FLOAT_EQ(shifted.GetCenter().x, 0.5f);
    EXPECT_FLOAT_EQ(shifted.GetCenter().y, 0.0f);
    // A negative size still gives positive extents.
    sprite->SetRect(Rectf{0, 0, -40, 30});
    EXPECT_FLOAT_EQ(sprite->GetBounds(0, 0).GetExtent().x, 2.0f);
}

TEST_F(SpriteTest, StoredFormRoundTripAndLayout)
{
    Sprite* sprite = NewSprite();
    sprite->SetName("Hero");
    sprite->SetRect(Rectf{1, 2, 3, 4});
    sprite->SetOffset(Vector2f(5, 6));
    sprite->SetBorder(Vector4f(7, 8, 9, 10));
    sprite->SetPixelsToUnits(32.0f);
    sprite->SetExtrude(2);
    SpriteRenderData& rd = sprite->GetRenderDataForWriting();
    // The vertices and fields get distinct numbers, so two fields stored in the wrong order cannot
    // cancel out in the comparison below.
    for (int i = 0; i < 3; ++i)
    {
        SpriteVertex v;
        v.position = Vector3f(float(i), float(i * 2), 0.5f);
        v.uv = Vector2f(9.0f, 9.0f); // not stored
        rd.vertices.push_back(v);
    }
    rd.indices = {0, 1, 2}; // odd count: padded before textureRect
    rd.textureRect = Rectf{11, 12, 13, 14};
    rd.textureRectOffset = Vector2f(15, 16);
    rd.settingsRaw = 0x41;
    rd.uvTransform = Vector4f(17, 18, 19, 20);

    const ByteArray bytes = Write(*sprite);
    // name 4 + 4, rect 16, offset 8, border 16, ppu 4, extrude 4, texture 8, vertices 4 + 36,
    // indices 4 + 6 + 2 padding, textureRect 16, offset 8, settings 4, uvTransform 16
    EXPECT_EQ(bytes.size(), 8u + 16u + 8u + 16u + 4u + 4u + 8u + 40u + 12u + 16u + 8u + 4u + 16u);
    float textureRectX;
    // The offset is the sum of the parts before textureRect, 116. Without the 2 padding bytes
    // after the three 16-bit indices it would start at 114. The bytes are copied out because the
    // buffer need not be aligned for a float.
    std::memcpy(&textureRectX, bytes.data() + 8 + 16 + 8 + 16 + 4 + 4 + 8 + 40 + 12, 4);
    EXPECT_EQ(textureRectX, 11.0f);

    Sprite* back = NewSprite();
    ReadObjectFromByteArray(*back, bytes, kTransferNone);
    EXPECT_STREQ(back->GetName(), "Hero");
    EXPECT_EQ(back->GetRect(), (Rectf{1, 2, 3, 4}));
    EXPECT_EQ(back->GetOffset(), Vector2f(5, 6));
    EXPECT_EQ(back->GetBorder(), Vector4f(7, 8, 9, 10));
    EXPECT_EQ(back->GetPixelsToUnits(), 32.0f);
    EXPECT_EQ(back->GetExtrude(), 2u);
    const SpriteRenderData& got = back->GetRenderData();
    // An ASSERT, since the next lines index the third vertex.
    ASSERT_EQ(got.vertices.size(), 3u);
    EXPECT_EQ(got.vertices[2].position, Vector3f(2, 4, 0.5f));
    // The UVs were 9 when written, so zero shows that they were left out of the stored form. They
    // are derived data, which is why the refresh mark must be set on the sprite that was read.
    EXPECT_EQ(got.vertices[2].uv, Vector2f(0, 0));
    EXPECT_EQ(got.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(got.textureRect, (Rectf{11, 12, 13, 14}));
    EXPECT_EQ(got.textureRectOffset, Vector2f(15, 16));
    EXPECT_EQ(got.settingsRaw, 0x41u);
    EXPECT_EQ(got.uvTransform, Vector4f(17, 18, 19, 20));
    EXPECT_EQ(got.m_NeedsUVRefresh, 1);
}

TEST_F(SpriteTest, CorruptStoredSpritesAreRefused)
{
    Sprite* sprite = NewSprite();
    sprite->SetName("Broken");
    SpriteRenderData& rd = sprite->GetRenderDataForWriting();
    rd.vertices.resize(3);
    // Three vertices allow indices 0 to 2, so 3 is the smallest one out of range. Writing accepts
    // it; the test is that reading does not.
    rd.indices = {0, 1, 3};
    {
        ScopedLogCapture log;
        Sprite* back = NewSprite();
        ReadObjectFromByteArray(*back, Write(*sprite), kTransferNone);
        EXPECT_NE(log.All().find("Sprite 'Broken' holds inconsistent data"), std::string::npos) << log.All();
        // Both lists are emptied together, so no index is left that could point past the vertices.
        EXPECT_TRUE(back->GetRenderData().vertices.empty());
        EXPECT_TRUE(back->GetRenderData().indices.empty());
    }
    // Every truncation of a good sprite reads without a crash and never keeps an index past its vertices.
    rd.indices = {0, 1, 2, 2, 1, 0};
    const ByteArray bytes = Write(*sprite);
    // A step of 3 is coprime to the 4-byte alignment, so the cuts 0, 3, 6, 9 and so on fall on
    // each position within a word: between fields, inside a value and inside padding. An empty
    // input is the first case.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        ScopedLogCapture log;
        ByteArray part;
        part.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        Sprite* back = NewSprite();
        ReadObjectFromByteArray(*back, part, kTransferNone);
        // A sprite that was dropped has no indices and passes without a comparison; one that was
        // kept must be consistent.
        for (uint16_t index : back->GetRenderData().indices)
            EXPECT_LT(index, back->GetRenderData().vertices.size()) << cut;
    }
}

TEST_F(SpriteTest, DestructionWaitsOnTheRenderFenceThenTellsUsers)
{
    Sprite* sprite = NewSprite();
    // The users are linked into the sprite's list as the objects themselves, and they outlive the
    // sprite here. Destroying it must therefore unlink them, or they would stay tied to a list
    // that is gone.
    RecordingUser first, second;
    sprite->GetUsers().push_back(first);
    sprite->GetUsers().push_back(second);
    sprite->SetRenderFence(7);
    // Forgets the calls made while setting up, so what is found afterwards comes from the
    // destruction.
    device.ClearCalls();
    DestroySingleObject(sprite);
    EXPECT_EQ(device.Calls("WaitOnCPUFence"), std::vector<std::string>{"WaitOnCPUFence(7)"});
    EXPECT_EQ(first.codes, std::vector<int>{0});
    EXPECT_EQ(second.codes, std::vector<int>{0});
    EXPECT_FALSE(first.IsInList());

    // A sprite that was never given a fence has nothing to wait for and must not stall on the
    // device.
    Sprite* idle = NewSprite();
    device.ClearCalls();
    DestroySingleObject(idle);
    EXPECT_TRUE(device.Calls("WaitOnCPUFence").empty());
}

// The outline of an opaque 4 x 4 square at (2, 2) in an 8 x 8 texture, with the sprite's pivot in the
// middle of the whole texture and 2 texels per unit.
TEST_F(SpriteTest, OutlineMeshPathsBoundsAndUVTransform)
{
    Texture2D* texture = AlphaTexture(Square(8, 2, 6));
    std::vector<DynamicArray<Vector2f>> paths;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    Vector4f uvTransform;
    // The sixth argument is the extrusion in texels, the ninth the texels per unit and the tenth
    // the detail. The outputs share one coordinate system: positions are in units around the
    // pivot, and uvTransform leads back from there to texels.
    GenerateSpriteOutline(texture, Rectf{0, 0, 8, 8}, Vector2f(0, 0), 0, 1, 1, 1, &paths, 2.0f, 1.0f, &vertices,
                          &indices, &bounds, &uvTransform, "Square");
    // Extruded by one texel, offset by one, simplified and clipped to the bounds of the offset outline.
    ASSERT_EQ(paths.size(), 1u);
    // In texels (0, 6), (0, 2), (1, 0), (6, 0), (8, 1), (8, 6), (6, 8), (2, 8) around the pivot (4, 4).
    const std::vector<Vector2f> expected = {{-2, 1}, {-2, -1}, {-1.5f, -2}, {1, -2},
                                            {2, -1.5f}, {2, 1},  {1, 2},       {-1, 2}};
    EXPECT_EQ(std::vector<Vector2f>(paths[0].begin(), paths[0].end()), expected);
    // Holds scale and offset for x, then for y. Position -2 goes to -2 * 2 + 4 = 0 and position 2
    // to 8, the two edges of the texture.
    EXPECT_EQ(uvTransform, Vector4f(2, 4, 2, 4));
    // The offset outline's bounds in crop texels: one texel of offset along the corner diagonals.
    EXPECT_NEAR(bounds.x, 0.0761205f, 1e-5f);
    // Twice 0.0761205 plus 7.8477590 is 8, so the bounds are centred on texel 4 like the square
    // itself.
    EXPECT_NEAR(bounds.width, 7.8477590f, 1e-5f);
    EXPECT_EQ(bounds.y, bounds.x);
    EXPECT_EQ(bounds.height, bounds.width);

    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);
    float area = 0.0f;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const Vector3f a = vertices[indices[t]].position, b = vertices[indices[t + 1]].position,
                       c = vertices[indices[t + 2]].position;
        // Twice the signed area of the triangle, negative when it winds clockwise. Zero is let
        // through, so a degenerate triangle is no failure.
        const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LE(twice, 0.0f) << "the reversed index list winds clockwise";
        area -= twice / 2.0f;
    }
    // The area of the path above.
    EXPECT_NEAR(area, 14.5f, 0.01f);
    for (const SpriteVertex& v : vertices)
    {
        EXPECT_EQ(v.position.z, 0.0f);
        // The generator leaves the UVs at zero; uvTransform is what they are computed from later.
        EXPECT_EQ(v.uv, Vector2f(0, 0));
    }
}

TEST_F(SpriteTest, OutlineExtrusionIsClampedAndDetailSelectsTheAmount)
{
    // An 8 x 8 square with 20 texels around it, so small and large extrusions have room to differ.
    Texture2D* texture = AlphaTexture(Square(48, 20, 28));
    // Joins the points of the paths into one list, so results can be compared as a whole. The mesh
    // outputs are null, which asks for the paths alone.
    auto outline = [&](int extrude, float detail) {
        std::vector<DynamicArray<Vector2f>> paths;
        GenerateSpriteOutline(texture, Rectf{0, 0, 48, 48}, Vector2f(0, 0), 0, 1, extrude, 0, &paths, 1.0f, detail,
                              nullptr, nullptr, nullptr, nullptr);
        std::vector<Vector2f> points;
        for (const DynamicArray<Vector2f>& path : paths)
            points.insert(points.end(), path.begin(), path.end());
        return points;
    };
    // The extrusion is held to the range 1 to 32: 0 acts as 1 and 40 as 32. The unequal pair
    // guards against an extrusion that is ignored, which would satisfy both equalities.
    EXPECT_EQ(outline(0, 1.0f), outline(1, 1.0f));
    EXPECT_EQ(outline(40, 1.0f), outline(32, 1.0f));
    EXPECT_NE(outline(32, 1.0f), outline(1, 1.0f));
    // A detail above 1 is the same as 1; a negative one is the automatic amount.
    EXPECT_EQ(outline(3, 7.0f), outline(3, 1.0f));
    EXPECT_FALSE(outline(3, -1.0f).empty());
}

TEST_F(SpriteTest, OutlineRefusals)
{
    Texture2D* texture = AlphaTexture(Square(8, 2, 6));
    struct Case
    {
        const char* name;
        Rectf rect;
        const char* message; // null: produced
    };
    // The rectangle must start inside the texture: 0 is accepted and the full width of 8 is not.
    // Its far edges may reach outside, so the one from 2 to 22 is cut instead of refused. The
    // not-a-number case matters because comparisons with it are false, so a test written as
    // "refuse if too small or too large" would let it through.
    const Case cases[] = {
        {"inside", Rectf{1, 1, 6, 6}, nullptr},
        {"cut at the right and top", Rectf{2, 2, 20, 20}, nullptr},
        {"left of the texture", Rectf{-1, 0, 8, 8}, "Sprite 'Probe' outline generation failed - the rectangle"},
        {"below the texture", Rectf{0, -0.5f, 8, 8}, "Sprite 'Probe' outline generation failed - the rectangle"},
        {"past the right edge", Rectf{8, 0, 4, 4}, "Sprite 'Probe' outline generation failed - the rectangle"},
        {"past the top edge", Rectf{0, 9, 4, 4}, "Sprite 'Probe' outline generation failed - the rectangle"},
        {"not a number", Rectf{std::nanf(""), 0, 4, 4}, "Sprite 'Probe' outline generation failed - the rectangle"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        // The outputs are filled beforehand. A refusal has to leave them alone, and a success has
        // to replace them: one path, not three plus one.
        std::vector<DynamicArray<Vector2f>> paths(3);
        std::vector<uint16_t> indices{1, 2, 3};
        std::vector<SpriteVertex> vertices(1);
        GenerateSpriteOutline(texture, c.rect, Vector2f(0, 0), 0, 1, 1, 1, &paths, 1.0f, 1.0f, &vertices,
                              &indices, nullptr, nullptr, "Probe");
        if (c.message == nullptr)
        {
            EXPECT_EQ(log.Count(), 0u) << c.name << ": " << log.All();
            EXPECT_EQ(paths.size(), 1u) << c.name;
            EXPECT_NE(indices, (std::vector<uint16_t>{1, 2, 3})) << c.name;
        }
        else
        {
            EXPECT_NE(log.All().find(c.message), std::string::npos) << c.name << ": " << log.All();
            EXPECT_EQ(paths.size(), 3u) << c.name << ": nothing produced";
            EXPECT_EQ(indices, (std::vector<uint16_t>{1, 2, 3})) << c.name;
        }
    }

    // A texture without a CPU copy cannot be read.
    Texture2D* unreadable = AlphaTexture(Square(8, 2, 6));
    // The second argument gives up the CPU copy, the one thing the generator can read from. The
    // ASSERT makes sure the refusal below has that cause.
    unreadable->Apply(false, true);
    ASSERT_FALSE(unreadable->HasCPUCopy());
    ScopedLogCapture log;
    std::vector<DynamicArray<Vector2f>> paths;
    GenerateSpriteOutline(unreadable, Rectf{0, 0, 8, 8}, Vector2f(0, 0), 0, 1, 1, 1, &paths, 1.0f, 1.0f, nullptr,
                          nullptr, nullptr, nullptr, "Probe");
    EXPECT_NE(log.All().find("Sprite outline generation failed - could not read texture pixel data. Did you forget "
                             "to make the texture readable?"),
              std::string::npos);
    EXPECT_TRUE(paths.empty());
}

// ETC2 with 8-bit alpha: an alpha block whose multiplier is 0 gives its base alpha to all 16 texels.
std::vector<uint8_t> EtcAlphaBlocks(const std::vector<uint8_t>& alphas)
{
    // Appends 16 bytes per entry, so four alphas make the 64 bytes of an 8 x 8 image.
    std::vector<uint8_t> data;
    for (uint8_t alpha : alphas)
    {
        const uint8_t block[16] = {alpha, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0, 0, 0};
        data.insert(data.end(), block, block + 16);
    }
    return data;
}

TEST_F(SpriteTest, CompressedTexturesAreDecompressedEvenBelowTheBlockSize)
{
    struct Case
    {
        int width, height;
        std::vector<uint8_t> alphas; // one per 4 x 4 block, row by row
        size_t outlines;
    };
    const Case cases[] = {
        {8, 8, {255, 0, 0, 0}, 1},
        {8, 8, {0, 0, 0, 0}, 0},
        // 2 x 2: the decoder writes a whole 4 x 4 block.
        {2, 2, {255}, 1},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitImages(c.width, c.height, kTexFormatETC2_RGBA8, 0, 1));
        const std::vector<uint8_t> blocks = EtcAlphaBlocks(c.alphas);
        // Guards the copy below: the texture's storage must be exactly as large as the blocks
        // written into it, including the single 16-byte block of the 2 x 2 case.
        ASSERT_EQ(size_t(texture->GetCompleteImageSize()), blocks.size());
        std::memcpy(texture->GetRawImageData(), blocks.data(), blocks.size());
        std::vector<DynamicArray<Vector2f>> paths;
        ScopedLogCapture log;
        GenerateSpriteOutline(texture, Rectf{0, 0, float(c.width), float(c.height)}, Vector2f(0, 0), 0, 1, 1, 1,
                              &paths, 1.0f, 1.0f, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(paths.size(), c.outlines) << c.width << ": " << log.All();
    }
}

TEST_F(SpriteTest, PolygonPathsFromASpriteTakeTheOffset)
{
    Texture2D* texture = AlphaTexture(Square(8, 2, 6));
    Sprite* sprite = NewSprite();
    sprite->SetRect(Rectf{0, 0, 8, 8});
    // One texel per unit, so the 8 x 8 sprite reaches from -4 to 4 around its pivot.
    sprite->SetPixelsToUnits(1.0f);
    sprite->GetRenderDataForWriting().texture = texture;

    PolygonPaths plain;
    plain.CreateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    PolygonPaths shifted;
    shifted.CreateFromSprite(sprite, Vector2f(1.5f, -2.0f), 200, 1, 0.25f);
    // These come before the loop because it walks both paths by the same index.
    ASSERT_EQ(plain.GetPathCount(), 1);
    ASSERT_EQ(shifted.GetPathCount(), 1);
    ASSERT_EQ(plain.GetPath(0).size(), shifted.GetPath(0).size());
    for (size_t i = 0; i < plain.GetPath(0).size(); ++i)
    {
        // Exact equality requires the same points in the same order, moved by the offset and not
        // outlined afresh from a moved picture.
        EXPECT_EQ(shifted.GetPath(0)[i].x, plain.GetPath(0)[i].x + 1.5f);
        EXPECT_EQ(shifted.GetPath(0)[i].y, plain.GetPath(0)[i].y - 2.0f);
    }
    // Sprite-local units around the pivot in the middle.
    for (const Vector2f& p : plain.GetPath(0))
    {
        EXPECT_LE(std::fabs(p.x), 4.0f);
        EXPECT_LE(std::fabs(p.y), 4.0f);
    }
    // Without a sprite the list is empty; a transparent sprite gives no path either.
    PolygonPaths none;
    none.CreateFromSprite(nullptr, Vector2f(0, 0), 200, 1, 0.25f);
    EXPECT_EQ(none.GetPathCount(), 0);
    sprite->GetRenderDataForWriting().texture = AlphaTexture(Square(8, 0, 0));
    // The list is given other content first, so the call has to replace what is there even when
    // the sprite yields nothing.
    none.MakeDefault();
    none.CreateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    EXPECT_EQ(none.GetPathCount(), 0);
}
} // namespace
