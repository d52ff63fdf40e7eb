/*
 * Creates the built-in texture set under chosen device capabilities and checks which textures
 * exist, the names they are bound to and the bytes they hold. The fixture installs a recording
 * binder before each test; Create sets two capabilities and then builds the set, and the tests
 * look textures up by name or accessor and read their CPU pixels. Expected values are worked out
 * by hand from the fill formulas. A test that needs a second set has to destroy the first one,
 * because creation does nothing while a set exists. The last two tests use no set and call the
 * fill and cube-direction helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

using namespace texturetest;

namespace
{
// Keeps the bindings in call order, with a name and its texture at the same index, so tests can
// check both the order and which names share a texture.
class RecordingBinder : public IBuiltinTextureBinder
{
public:
    void BindBuiltinTexture(const char* name, Texture* texture) override
    {
        names.push_back(name);
        textures.push_back(texture);
    }
    std::vector<std::string> names;
    std::vector<Texture*> textures;
};

class BuiltinTexturesTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        SetBuiltinTextureBinder(&binder);
    }
    void TearDown() override
    {
        // The set is destroyed before the base fixture is torn down, so no built-in texture
        // carries over into the next test.
        DestroyBuiltinTexturesForTests();
        SetBuiltinTextureBinder(nullptr);
        TextureFixture::TearDown();
    }
    void Create(bool volumes, bool alphaLum16)
    {
        // Both capabilities are set before the creation, which reads them: the first decides
        // whether volume textures are made, the second which format the attenuation texture gets.
        GetGraphicsCaps().has3DTexture = volumes;
        GetGraphicsCaps().supportsTextureFormat[kTexFormatAlphaLum16] = alphaLum16;
        CreateBuiltinTextures();
    }
    static const uint8_t* Pixels(const char* name)
    {
        auto* texture = ObjectDynamicCast<Texture2D>(FindBuiltinTextureObject(name));
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // texture is reported here and null returned. Callers still need their own check before
        // they read pixels.
        EXPECT_NE(texture, nullptr) << name;
        return texture != nullptr ? texture->GetRawImageData() : nullptr;
    }
    RecordingBinder binder;
};

TEST_F(BuiltinTexturesTest, AccessorsAreEmptyBeforeCreation)
{
    EXPECT_FALSE(AreBuiltinTexturesCreated());
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetBlackTexture(), nullptr);
    EXPECT_EQ(GetAttenuationTexture(), nullptr);
    EXPECT_EQ(GetDefaultSpotCookie(), nullptr);
    EXPECT_EQ(GetBlackTextureID(), 0u);
    // ID 0 stands for no texture, and the loop covers the dimension values that the later shape
    // test uses.
    for (int dimension = 0; dimension <= 5; ++dimension)
        EXPECT_EQ(GetDefaultTextureIDForDimension(dimension), 0u) << dimension;
}

TEST_F(BuiltinTexturesTest, CreationBindsInOrderAndASecondCallMakesNothing)
{
    Create(true, true);
    EXPECT_EQ(binder.names,
              (std::vector<std::string>{"white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp",
                                        "bump", "lightmap", "kavra_Lightmap", "kavra_LightmapInd",
                                        "kavra_LightmapThird", "_DitherMaskLOD", "kavra_RandomRotation16"}));
    EXPECT_EQ(binder.textures[0], GetWhiteTexture());
    EXPECT_EQ(binder.textures[1], GetBlackTexture());
    // Index 8 is "lightmap", which shares the black texture; indices 3 and 4 are the two spellings
    // of grey and share one texture as well.
    EXPECT_EQ(binder.textures[8], GetBlackTexture());
    EXPECT_EQ(binder.textures[3], binder.textures[4]);
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetWhiteTexture()->GetHideFlags(), 13);
    EXPECT_EQ(GetBuiltinTextures().black, GetBlackTextureID());
    EXPECT_EQ(GetBuiltinTextures().white, GetWhiteTexture()->GetTextureID());

    // The number of device calls is noted so that the second creation can be shown to send
    // nothing. The unchanged ID shows that the white texture was not replaced either.
    const size_t uploads = device.GetCalls().size();
    const TextureID white = GetWhiteTexture()->GetTextureID();
    CreateBuiltinTextures();
    EXPECT_EQ(device.GetCalls().size(), uploads);
    EXPECT_EQ(binder.names.size(), 14u);
    EXPECT_EQ(GetWhiteTexture()->GetTextureID(), white);
}

TEST_F(BuiltinTexturesTest, ASetDestroyedWithTheEngineIsMadeAgain)
{
    Create(false, false);
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    // What the engine's shutdown does to every object, and the start-up of a second player run after it.
    DestroySingleObject(white);
    // The accessor must notice that the object is gone and not return the old pointer; the next
    // creation depends on this to build the set again.
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    CreateBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetWhiteTexture()->GetRawImageData()[0], 255);
    // Without volume textures the dither mask is not bound, which leaves 13 names per creation and
    // 26 for two.
    EXPECT_EQ(binder.names.size(), 26u); // bound again
}

TEST_F(BuiltinTexturesTest, DefaultTexturesPerShape)
{
    Create(true, false);
    const TextureID flat = GetDefaultTextureIDForDimension(2);
    EXPECT_NE(flat, 0u);
    // Dimensions 0 and 5 fall back to the flat texture, while 1 has no default at all.
    EXPECT_EQ(GetDefaultTextureIDForDimension(5), flat);
    EXPECT_EQ(GetDefaultTextureIDForDimension(0), flat);
    EXPECT_EQ(GetDefaultTextureIDForDimension(1), 0u);
    auto* volume = ObjectDynamicCast<Texture3D>(FindBuiltinTextureObject("default3D"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(3), volume->GetTextureID());
    EXPECT_EQ(volume->GetVolumeData()[0], 128);
    EXPECT_TRUE(volume->IsUploaded());
    auto* cube = ObjectDynamicCast<Cubemap>(FindBuiltinTextureObject("defaultCube"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(4), cube->GetTextureID());
    EXPECT_EQ(cube->GetDataWidth(), 1);
    EXPECT_EQ(cube->GetWrapMode(), 1);
    // A face is a single pixel of four bytes, so face n starts at byte 4n and its alpha is at 4n +
    // 3; for face 5 that is byte 23.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cube->GetRawImageData()[face * 4 + 3], 128) << face;
    auto* grey = ObjectDynamicCast<Texture2D>(FindBuiltinTextureObject("default2D"));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetDataWidth(), 16);
    // Pixel 255 is the last one of the 16 × 16 texture, and offset 2 picks its blue byte.
    EXPECT_EQ(grey->GetRawImageData()[255 * 4 + 2], 128);

    // Only the red texture has a mip chain; all of them have anisotropy 0.
    for (const char* name : {"white", "black", "grey", "bump", "ramp", "randomRotation", "spotCookie",
                             "attenuation", "default2D"})
    {
        Texture* texture = FindBuiltinTextureObject(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->CountMipmaps(), 1) << name;
        EXPECT_EQ(texture->GetSettings().m_Aniso, 0) << name;
    }
    // Three levels are a full chain for a side of 4: 4, 2 and 1.
    EXPECT_EQ(FindBuiltinTextureObject("red")->CountMipmaps(), 3);
    EXPECT_EQ(FindBuiltinTextureObject("ditherMask")->GetFilterMode(), 0);
}

TEST_F(BuiltinTexturesTest, WithoutVolumeTexturesThereIsNoVolumeDefaultAndNoDitherMask)
{
    Create(false, false);
    EXPECT_EQ(GetDefaultTextureIDForDimension(3), 0u);
    EXPECT_EQ(FindBuiltinTextureObject("ditherMask"), nullptr);
    // One name fewer than the 14 of a full set.
    EXPECT_EQ(binder.names.size(), 13u);
    EXPECT_EQ(std::find(binder.names.begin(), binder.names.end(), "_DitherMaskLOD"), binder.names.end());
    EXPECT_TRUE(device.Calls("UploadTexture3D").empty());
}

TEST_F(BuiltinTexturesTest, PlainColoursAndTheRamp)
{
    Create(false, false);
    const struct
    {
        const char* name;
        uint8_t r, g, b, a;
    } colours[] = {
        {"white", 255, 255, 255, 255}, {"black", 0, 0, 0, 0},         {"red", 255, 0, 0, 0},
        {"grey", 127, 127, 127, 127},  {"bump", 127, 127, 255, 127},
    };
    for (const auto& c : colours)
    {
        // Pixel 15 starts at byte 60, so a fill that wrote only the first pixels would be noticed.
        const uint8_t* p = Pixels(c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[15 * 4 + 0], c.r) << c.name;
        EXPECT_EQ(p[15 * 4 + 1], c.g) << c.name;
        EXPECT_EQ(p[15 * 4 + 2], c.b) << c.name;
        EXPECT_EQ(p[15 * 4 + 3], c.a) << c.name;
    }
    const uint8_t* ramp = Pixels("ramp");
    // The value equals the column in both rows: column 200 of row 1 is pixel 456, at byte 1824,
    // and all four of its channels hold 200.
    for (int row = 0; row < 2; ++row)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(ramp[(row * 256 + 200) * 4 + channel], 200);
    EXPECT_EQ(ramp[255 * 4], 255);
    EXPECT_EQ(FindBuiltinTextureObject("ramp")->GetWrapMode(), 1);
}

TEST_F(BuiltinTexturesTest, SpotCookieIsARadialDisc)
{
    Create(false, false);
    Texture2D* cookie = GetDefaultSpotCookie();
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(cookie->GetTextureFormat(), TextureFormat(kTexFormatAlpha8));
    EXPECT_EQ(cookie->GetWrapMode(), 1);
    const uint8_t* p = cookie->GetRawImageData();
    // Alpha8 has one byte per pixel, so a row of the cookie is 64 bytes.
    auto at = [&](int x, int y) { return p[y * 64 + x]; };
    // Column x lies at (x - 32) / 32. The corner (0, 0) is at (-1, -1), where 1 - d is 1 - 2 = -1,
    // so the result has to be clamped to 0 before it becomes a byte.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(63, 0), 0);
    EXPECT_EQ(at(0, 63), 0);
    EXPECT_EQ(at(63, 63), 0);
    EXPECT_EQ(at(32, 32), 255);
    // u = 0.5, v = 0: 1 - 0.25 = 0.75 → 191.
    EXPECT_EQ(at(48, 32), 191);
    EXPECT_EQ(at(32, 0), 0); // d = 1 exactly: floor(0 + 0.5)
}

TEST_F(BuiltinTexturesTest, AttenuationInEightAndSixteenBits)
{
    Create(false, false);
    Texture2D* eight = GetAttenuationTexture();
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->GetTextureFormat(), TextureFormat(kTexFormatAlpha8));
    EXPECT_EQ(eight->GetDataWidth(), 1024);
    EXPECT_EQ(eight->GetWrapMode(), 1);
    EXPECT_EQ(eight->GetRawImageData()[0], 255);
    EXPECT_EQ(eight->GetRawImageData()[1023], 0);
    // t = 0.5: 1 / 13.5 → 19.
    EXPECT_EQ(eight->GetRawImageData()[512], 19);
    // Needed before the capability changes, because a second creation would keep the eight-bit
    // texture.
    DestroyBuiltinTexturesForTests();

    Create(false, true);
    Texture2D* sixteen = GetAttenuationTexture();
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->GetTextureFormat(), TextureFormat(kTexFormatAlphaLum16));
    const uint8_t* p = sixteen->GetRawImageData();
    // Entries are two bytes with the low one first, so entry 1023 sits at bytes 2046 and 2047.
    EXPECT_EQ(p[0] | (p[1] << 8), 65535);
    EXPECT_EQ(p[2046] | (p[2047] << 8), 7);
    EXPECT_EQ(builtintextures::Attenuation16(1023), 7);
    // The same entry is 7 of 65535 in sixteen bits, which is about 0.03 of 255 and rounds to 0 in
    // eight.
    EXPECT_EQ(builtintextures::Attenuation8(1023), 0);
    EXPECT_EQ(builtintextures::Attenuation16(2048), 0); // t above 1
}

TEST_F(BuiltinTexturesTest, DitherSlicesSwitchPixelsOnInOrder)
{
    Create(true, false);
    auto* mask = ObjectDynamicCast<Texture3D>(FindBuiltinTextureObject("ditherMask"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetDepth(), 16);
    EXPECT_EQ(mask->GetTextureFormat(), TextureFormat(kTexFormatAlpha8));
    const uint8_t* data = mask->GetVolumeData();
    // Draws one slice as 16 characters, row after row. A byte that is neither 0 nor 255 becomes a
    // question mark and so fails the comparison.
    auto lit = [&](int slice)
    {
        std::string pattern;
        for (int j = 0; j < 16; ++j)
            pattern += data[slice * 16 + j] == 255 ? '#' : (data[slice * 16 + j] == 0 ? '.' : '?');
        return pattern;
    };
    EXPECT_EQ(lit(0), "................");
    EXPECT_EQ(lit(1), "#...............");
    EXPECT_EQ(lit(2), "#.........#.....");
    EXPECT_EQ(lit(7), "#.#..#..#.#..#.#");
    // The upper slices are the inverse of the lower ones: 8 of 7, 14 of 1 and 15 of 0. The number
    // of lit pixels therefore goes from 7 in slice 7 to 9 in slice 8.
    EXPECT_EQ(lit(8), ".#.##.##.#.##.#."); // order 7 and above
    EXPECT_EQ(lit(14), ".###############");
    EXPECT_EQ(lit(15), "################");
}

TEST_F(BuiltinTexturesTest, RandomRotationPixelsAreRotations)
{
    Create(false, false);
    const uint8_t* p = Pixels("randomRotation");
    ASSERT_NE(p, nullptr);
    int distinct = 0;
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t* q = p + i * 4;
        EXPECT_EQ(q[0], q[3]) << i;                     // c, c
        // The bytes map -1..1 to 0..255, so a value and its negative add up to 255, give or take
        // the rounding.
        EXPECT_NEAR(int(q[1]) + int(q[2]), 255, 1) << i; // -s, s
        const float c = float(q[0]) / 255.0f * 2.0f - 1.0f;
        const float s = float(q[2]) / 255.0f * 2.0f - 1.0f;
        // One byte step is 2 / 255, about 0.008, so the squares add up to 1 only approximately.
        EXPECT_NEAR(c * c + s * s, 1.0f, 0.02f) << i;
        // Counts changes between neighbouring pixels, not unique values. The limit of 200 out of
        // 255 pairs leaves room for close angles that round to the same bytes.
        if (i > 0 && std::memcmp(q, q - 4, 4) != 0)
            ++distinct;
    }
    EXPECT_GT(distinct, 200);
    // The generator's sequence is fixed: restarted (as in a new process), it gives the same texture.
    std::vector<uint8_t> first(p, p + 1024);
    // The pixels were copied first because p points into a texture that is destroyed here.
    DestroyBuiltinTexturesForTests();
    Create(false, false);
    EXPECT_EQ(std::memcmp(first.data(), Pixels("randomRotation"), 1024), 0);
}

TEST_F(BuiltinTexturesTest, AFilledTextureIsFilledRowByRowThenUploaded)
{
    // Static so that the lambda can reach it without a capture, and cleared because a static keeps
    // its entries when the test is repeated in one process.
    static std::vector<int> s_Order;
    s_Order.clear();
    Texture2D* texture = CreateFilledTexture(
        3, 2, kTexFormatRGBA32,
        [](Texture2D&, uint8_t* texel, int x, int y, int width, int height)
        {
            s_Order.push_back(y * width + x);
            texel[0] = uint8_t(x);
            texel[1] = uint8_t(y);
            texel[2] = uint8_t(width);
            texel[3] = uint8_t(height);
        },
        true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(s_Order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_TRUE(texture->HasMipMap());
    // Column 2 of row 1 in a texture 3 wide is pixel 5, at byte 20. The fill stored x, y, width
    // and height there, hence 2, 1, 3, 2.
    const uint8_t* texel = texture->GetRawImageData() + (1 * 3 + 2) * 4;
    EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}), (std::vector<int>{2, 1, 3, 2}));
    // Sizes the texture refuses, and no function: nothing made.
    const FillTexelFunction none = [](Texture2D&, uint8_t*, int, int, int, int) {};
    EXPECT_EQ(CreateFilledTexture(0, 4, kTexFormatRGBA32, none, false), nullptr);
    EXPECT_EQ(CreateFilledTexture(4, -1, kTexFormatRGBA32, none, false), nullptr);
    EXPECT_EQ(CreateFilledTexture(4, 4, kTexFormatRGBA32, nullptr, false), nullptr);
    // The last size would need 2^42 bytes; the capture keeps whatever its refusal logs out of the
    // test output.
    ScopedLogCapture quiet;
    EXPECT_EQ(CreateFilledTexture(1 << 20, 1 << 20, kTexFormatRGBA32, none, false), nullptr);
}

TEST_F(BuiltinTexturesTest, CubeFaceDirections)
{
    float d[3];
    builtintextures::CubeFaceDirection(0, 0, 0, 4, d);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 1.0f);
    EXPECT_EQ(d[2], 1.0f);
    // Index p maps to 2p / 4 - 1 with no half-pixel offset: x = 2 gives 0, and y = 1 gives -0.5,
    // which this face negates into z. The axis the face looks along stays at 1 or -1, so
    // directions are not normalised.
    builtintextures::CubeFaceDirection(3, 2, 1, 4, d);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], -1.0f);
    EXPECT_EQ(d[2], 0.5f);
    // Here x = 3 gives 0.5, which this face negates, and y = 0 gives -1, negated to 1.
    builtintextures::CubeFaceDirection(5, 3, 0, 4, d);
    EXPECT_EQ(d[0], -0.5f);
    EXPECT_EQ(d[1], 1.0f);
    EXPECT_EQ(d[2], -1.0f);
}
} // namespace
