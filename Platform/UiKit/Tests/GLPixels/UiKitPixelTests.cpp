// The kit's frames in pixels: an orthographic UI camera of size 1 over a UIRoot of manual height 64 on
// the 64 x 64 target, so one unit is one pixel and the UI origin is the centre of the screen.

#include "Platform/UiKit/Tests/GLPixels/UiKitFixture.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Shaders/Material.h"

namespace uikittest
{
namespace
{
const pixeltest::Rgb kBlack{0, 0, 0};
const pixeltest::Rgb kRed{255, 0, 0};
const pixeltest::Rgb kGreen{0, 255, 0};
const pixeltest::Rgb kWhite{255, 255, 255};

class UiKitPixels : public UiKitFixture
{
};

TEST_F(UiKitPixels, ARedSpriteAtTheCentreCoversExactlyTheCentre)
{
    MakeSprite("Red", *panelObject, 0, 0, 32, 32, 0, ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    ExpectRegion(image, {18, 18, 46, 46}, kRed, 1);
    ExpectCoverage(image, {16, 16, 48, 48}, kBlack, 8, 1);
    ExpectOutside(image, {16, 16, 48, 48}, 1, kBlack, 1);
}

TEST_F(UiKitPixels, HalfAlphaBlackOverWhiteGivesHalfGrey)
{
    MakeSprite("White", *panelObject, 0, 0, 40, 40, 0, ColorRGBAf(1, 1, 1, 1));
    MakeSprite("Shade", *panelObject, 0, 0, 20, 20, 1, ColorRGBAf(0, 0, 0, 0.5f));
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    ExpectRegion(image, {25, 25, 39, 39}, {128, 128, 128}, 2);
    ExpectPixel(image, 15, 32, kWhite, 1);
}

TEST_F(UiKitPixels, TheHigherDepthWinsWhereTwoOverlap)
{
    // Made in the opposite order of their depths.
    MakeSprite("Top", *panelObject, 4, 0, 20, 20, 5, ColorRGBAf(0, 1, 0, 1));
    MakeSprite("Bottom", *panelObject, -4, 0, 20, 20, 1, ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, kGreen, 1);
    ExpectPixel(image, 20, 32, kRed, 1);
    ExpectPixel(image, 44, 32, kGreen, 1);
}

TEST_F(UiKitPixels, AClippedPanelCutsAWidgetAtItsEdge)
{
    panel->SetClipping(uikit::Clipping::HardClip);
    panel->SetBaseClipRegion({0, 0, 20, 64});
    MakeSprite("Wide", *panelObject, 0, 0, 40, 20, 0, ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    ExpectCoverage(image, {22, 22, 42, 42}, kBlack, 8, 1);
    ExpectPixel(image, 18, 32, kBlack, 1);
    ExpectPixel(image, 45, 32, kBlack, 1);
    ExpectPixel(image, 24, 32, kRed, 1);
}

TEST_F(UiKitPixels, AStretchedSlicedSpriteKeepsItsBorders)
{
    // 32 x 32: an 8-pixel red frame round a green middle.
    std::vector<ColorRGBAf> colors;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colors.push_back(x < 8 || x >= 24 || y < 8 || y >= 24 ? ColorRGBAf(1, 0, 0, 1)
                                                                  : ColorRGBAf(0, 1, 0, 1));
    Texture2D& framed = MakeTexture(32, 32, colors);
    uikit::UIAtlas* frames = MakeAtlas(framed, {SpriteData("frame", 0, 0, 32, 32, 8)});
    uikit::UISprite* sprite =
        MakeSprite("Frame", *panelObject, 0, 0, 56, 40, 0, ColorRGBAf(1, 1, 1, 1), frames, "frame");
    sprite->SetType(uikit::SpriteType::Sliced);
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The sprite covers x 4..60, y 12..52: red 8 pixels in from each edge, green inside.
    ExpectRegion(image, {6, 14, 10, 50}, kRed, 1);
    ExpectRegion(image, {54, 14, 58, 50}, kRed, 1);
    ExpectRegion(image, {14, 14, 50, 18}, kRed, 1);
    ExpectRegion(image, {14, 46, 50, 50}, kRed, 1);
    ExpectRegion(image, {14, 22, 50, 42}, kGreen, 1);
}

TEST_F(UiKitPixels, ARadialFillOfAQuarterLeavesThreeQuadrantsClear)
{
    uikit::UISprite* sprite = MakeSprite("Dial", *panelObject, 0, 0, 40, 40, 0, ColorRGBAf(1, 0, 0, 1));
    sprite->SetType(uikit::SpriteType::Filled);
    sprite->SetFillDirection(uikit::FillDirection::Radial360);
    sprite->SetFillAmount(0.25f);
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // From the top clockwise a quarter: the top right quadrant.
    ExpectRegion(image, {34, 34, 50, 50}, kRed, 1);
    ExpectRegion(image, {14, 34, 30, 50}, kBlack, 1);
    ExpectRegion(image, {14, 14, 30, 30}, kBlack, 1);
    ExpectRegion(image, {34, 14, 50, 30}, kBlack, 1);
}

TEST_F(UiKitPixels, APanelOnALayerOutsideTheCameraMaskDrawsNothing)
{
    GameObject& hidden = MakeObject("Hidden Panel", rootObject, kUiLayer + 1);
    AddKit<uikit::UIPanel>(hidden);
    MakeSprite("Red", hidden, 0, 0, 32, 32, 0, ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    ExpectRegion(ReadBackBuffer(), {0, 0, 64, 64}, kBlack, 1);
}

TEST_F(UiKitPixels, TheUIDrawsOverALitSceneOfTheCameraBeforeIt)
{
    // The scene camera (depth 0, everything but the UI layer) clears to blue and draws a green cube lit
    // head-on by a light of 0.6; the UI camera (depth 1) clears depth only.
    Camera& scene =
        MakeCamera("Scene Camera", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 0, 1, 1));
    scene.SetCullingMask(~(1u << kUiLayer));
    scene.SetDepth(0.0f);
    camera->SetDepth(1.0f);
    camera->SetClearFlags(kCameraClearDepthOnly);
    Kavra::Material* lit = MakeMaterial(MakeShader(pixeltest::LitAlwaysShaderText()), ColorRGBAf(0, 1, 0, 1));
    lit->SetColor(ShaderPropertyName::Init("_TestLightDir"), ColorRGBAf(0, 0, -1, 0));
    lit->SetColor(ShaderPropertyName::Init("_TestLightColor"), ColorRGBAf(0.6f, 0.6f, 0.6f, 1));
    MakeMeshObject("Cube", MakeCube(2.0f), lit, Vector3f(0, 0, 0), Quaternionf::identity());
    MakeSprite("Red", *panelObject, 12, 0, 16, 16, 0, ColorRGBAf(1, 0, 0, 1));
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    ExpectPixel(image, 44, 32, kRed, 1);
    // The lit face: green of at least the light's 0.6, below full; nothing of red or blue.
    const uint8_t* face = image.At(28, 32);
    EXPECT_LE(face[0], 1);
    EXPECT_GE(face[1], 150);
    EXPECT_LT(face[1], 255);
    EXPECT_LE(face[2], 1);
    ExpectPixel(image, 2, 2, {0, 0, 255}, 1);
}

TEST_F(UiKitPixels, SpritesOfOneAtlasDrawInOneCallAndAtlasChangesSplitBatches)
{
    RenderFrame();
    const int clearOnly = GetLastFrameDrawCalls();
    std::vector<uikit::UISprite*> sprites;
    for (int i = 0; i < 100; ++i)
        sprites.push_back(
            MakeSprite("S", *panelObject, float(i % 10) * 6 - 30, float(i / 10) * 6 - 30, 4, 4, i));
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls() - clearOnly, 1);

    // A second atlas on the same texture content but its own texture, between the depths: three batches.
    Texture2D& other = MakeTexture(8, 8, {ColorRGBAf(1, 1, 1, 1)});
    uikit::UIAtlas* second = MakeAtlas(other, {SpriteData("white", 0, 0, 8, 8)});
    for (int i = 40; i < 60; ++i)
        sprites[size_t(i)]->SetAtlas(second);
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls() - clearOnly, 3);
}
// The kit's managed state lives in collector-visible storage: a full collection before every frame takes
// nothing that is drawn.
TEST_F(UiKitPixels, AFullCollectionEveryFrameKeepsTheDrawListWhole)
{
    for (int i = 0; i < 20; ++i)
        MakeSprite("S", *panelObject, float(i), 0, 4, 4, i);
    for (int frame = 0; frame < 5; ++frame)
    {
        vantor::CollectGarbage();
        EXPECT_EQ(uikit::GetDrawList(*camera).items.size(), 20u);
        RenderFrame();
    }
}
} // namespace
} // namespace uikittest
