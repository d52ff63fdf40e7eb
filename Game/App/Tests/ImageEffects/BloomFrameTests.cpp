// The blooms on a camera drawn by the ES 3.0 device and read back: a dark scene with one white square,
// the glow just outside the square, the far background unchanged, an unsupported shader passing the
// picture through exactly, and a missing shader switching the component off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
using effecttest::kDarkBytes;
using pixeltest::Image;
using pixeltest::Rgb;

// Renders a dark scene with one white square, first plain and then with a bloom component, and
// compares the two pictures read back from the device. A test stores the scene's camera in the
// fixture, draws the plain frame before it adds the component, sets fields and draws again. The
// shared helper projects the square through that stored camera, so the camera has to be set before
// the helper runs. The pool checks after the frames expect zero textures handed out, which shows
// that the effect gave its temporaries back.
class BloomFrame : public effecttest::ImageEffectFrame
{
protected:
    // The picture without effects, then with: the square's own pixels, its border and the far corners.
    void ExpectGlowAroundTheSquare(const Image& plain, const Image& glowing)
    {
        // The rectangle comes from the square's world corners at plus and minus 0.5, so the sample
        // points follow the camera instead of resting on fixed pixel numbers.
        const pixeltest::PixelRect square =
            ProjectedRect(*camera, {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0)});
        // The square stays white.
        const int cx = (square.x0 + square.x1) / 2;
        const int cy = (square.y0 + square.y1) / 2;
        ExpectPixel(glowing, cx, cy, Rgb{255, 255, 255}, 2);
        // Just outside each edge the bloom lifts the dark background.
        const int outside[4][2] = {
            {square.x0 - 2, cy}, {square.x1 + 1, cy}, {cx, square.y0 - 2}, {cx, square.y1 + 1}};
        for (const auto& p : outside)
        {
            const uint8_t* before = plain.At(p[0], p[1]);
            const uint8_t* after = glowing.At(p[0], p[1]);
            // The plain picture must hold the exact dark value here. Otherwise the sample would
            // lie on the square, and a comparison with it would say nothing about glow.
            EXPECT_EQ(int(before[0]), kDarkBytes.r) << p[0] << "," << p[1];
            // Red stands for the grey level. A rise of 3 levels or less still fails, so a small
            // rounding difference cannot pass as glow.
            EXPECT_GT(int(after[0]), int(before[0]) + 3) << p[0] << "," << p[1];
        }
        // The far background is unchanged.
        for (const auto& p : std::vector<std::pair<int, int>>{{1, 1}, {62, 1}, {1, 62}, {62, 62}})
            ExpectPixel(glowing, p.first, p.second, kDarkBytes, 2);
    }

    Camera* camera = nullptr;
};

TEST_F(BloomFrame, BloomGlowsAroundTheBrightSquareAndLeavesTheFarBackground)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    ASSERT_NE(bloom, nullptr);
    bloom->intensity = 1.5f;
    RenderFrame();
    ExpectGlowAroundTheSquare(plain, ReadBackBuffer());
    EXPECT_EQ(PoolHandedOut(), 0u);
}

TEST_F(BloomFrame, OptimizedBloomGlowsAtBothResolutions)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    auto* bloom = AddWithShaders<game::BloomOptimized>(*camera);
    bloom->intensity = 1.5f;
    bloom->blurPasses = 2;
    // The same component runs at both settings, so a new resolution has to take effect on the next
    // frame without the component being added again.
    for (int resolution : {0, 1})
    {
        bloom->resolution = resolution;
        RenderFrame();
        ExpectGlowAroundTheSquare(plain, ReadBackBuffer());
        EXPECT_EQ(PoolHandedOut(), 0u);
    }
}

TEST_F(BloomFrame, BloomAndFlaresGlowsWithAndWithoutItsFlares)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    bloom->blendPass = 0;
    bloom->threshold = 0.3f;
    for (bool flares : {false, true})
    {
        bloom->flaresEnabled = flares;
        RenderFrame();
        const Image glowing = ReadBackBuffer();
        const pixeltest::PixelRect square =
            ProjectedRect(*camera, {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0)});
        const int cy = (square.y0 + square.y1) / 2;
        // One pixel left of the square is enough here: it must be brighter than in the plain
        // picture both without and with flares.
        EXPECT_GT(int(glowing.At(square.x0 - 2, cy)[0]), int(plain.At(square.x0 - 2, cy)[0]) + 3) << flares;
        EXPECT_EQ(PoolHandedOut(), 0u);
    }
}

TEST_F(BloomFrame, AnamorphicStreaksRunSidewaysFromTheSquareThisFrame)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->flareIntensity = 4.0f;
    bloom->flareThreshold = 0.0f;
    bloom->flareStretch = 40.0f;
    RenderFrame();
    const Image streaked = ReadBackBuffer();
    const pixeltest::PixelRect square =
        ProjectedRect(*camera, {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0)});
    const int cx = (square.x0 + square.x1) / 2;
    const int cy = (square.y0 + square.y1) / 2;
    // Well beyond the glow sideways the streak shows; as far above, nothing.
    const int reach = (square.x1 - square.x0) + 4;
    // For a square 20 pixels wide, reach is 24, which lands 14 pixels beyond its side edge.
    EXPECT_GT(int(streaked.At(cx + reach, cy)[0]), int(plain.At(cx + reach, cy)[0]) + 3);
    EXPECT_GT(int(streaked.At(cx - reach, cy)[0]), int(plain.At(cx - reach, cy)[0]) + 3);
    // The same distance along y must stay within 2 levels of the background, so a glow that
    // spreads equally both ways fails here.
    ExpectPixel(streaked, cx, cy + reach, kDarkBytes, 2);
    EXPECT_EQ(PoolHandedOut(), 0u);
}

TEST_F(BloomFrame, AnUnsupportedShaderPassesThePictureThroughExactly)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->blurShader = UnsupportedShader();
    ScopedLogCapture log;
    RenderFrame();
    const Image through = ReadBackBuffer();
    // Byte equality without a tolerance: even a copy that rounds differently would fail.
    EXPECT_EQ(through.rgba, plain.rgba);
    EXPECT_FALSE(bloom->get_enabled());
    EXPECT_FALSE(bloom->supported);
    EXPECT_EQ(PoolHandedOut(), 0u);
}

TEST_F(BloomFrame, AMissingShaderSwitchesTheComponentOffAndItsFrameStopsAtTheMissingMaterial)
{
    ASSERT_TRUE(IsStarted());
    camera = &MakeDarkSceneWithBrightSquare();
    RenderFrame();
    const Image plain = ReadBackBuffer();
    // This helper is given no shaders, unlike AddWithShaders in the other tests, and that is what
    // sets up the missing shader case.
    auto* bloom = AddEffect<game::BloomOptimized>(*camera);
    {
        ScopedLogCapture log;
        RenderFrame();
        bool missingLine = false;
        bool nullReference = false;
        for (const std::string& text : log.Texts())
        {
            // rfind with position 0 tests only the start of the text, so further words after the
            // message are accepted.
            missingLine = missingLine || text.rfind(game::texts::kEffectMissingShader, 0) == 0;
            nullReference = nullReference || text.find("NullReferenceException") != std::string::npos;
        }
        EXPECT_TRUE(missingLine);
        EXPECT_TRUE(nullReference);
    }
    EXPECT_FALSE(bloom->get_enabled());
    // A missing shader leaves supported true, while an unsupported one clears it; both switch the
    // component off.
    EXPECT_TRUE(bloom->supported);
    // Switched off, the camera shows its picture.
    RenderFrame();
    EXPECT_EQ(ReadBackBuffer().rgba, plain.rgba);
    EXPECT_EQ(PoolHandedOut(), 0u);
}
} // namespace
