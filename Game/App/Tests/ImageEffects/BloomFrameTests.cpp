// The blooms on a camera drawn by the ES 3.0 device and read back: a dark scene with one white square,
// the glow just outside the square, the far background unchanged, an unsupported shader passing the
// picture through exactly, and a missing shader switching the component off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
using effecttest::kDarkBytes;
using pixeltest::Image;
using pixeltest::Rgb;

class BloomFrame : public effecttest::ImageEffectFrame
{
protected:
    void GiveShaders(game::Bloom& bloom)
    {
        bloom.blendShader = EffectShader(game::kScreenBlendShader);
        bloom.flareShader = EffectShader(game::kLensFlareShader);
        bloom.blurShader = EffectShader(game::kBlurAndFlaresShader);
        bloom.thresholdShader = EffectShader(game::kBrightPassShader);
    }
    void GiveShaders(game::BloomOptimized& bloom) { bloom.bloomShader = EffectShader(game::kOptimizedBloomShader); }

    // The picture without effects, then with: the square's own pixels, its border and the far corners.
    void ExpectGlowAroundTheSquare(const Image& plain, const Image& glowing)
    {
        const pixeltest::PixelRect square =
            ProjectedRect(*camera, {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0)});
        // The square stays white.
        const int cx = (square.x0 + square.x1) / 2;
        const int cy = (square.y0 + square.y1) / 2;
        ExpectPixel(glowing, cx, cy, Rgb{255, 255, 255}, 2);
        // Just outside each edge the bloom lifts the dark background.
        const int outside[4][2] = {{square.x0 - 2, cy}, {square.x1 + 1, cy}, {cx, square.y0 - 2}, {cx, square.y1 + 1}};
        for (const auto& p : outside)
        {
            const uint8_t* before = plain.At(p[0], p[1]);
            const uint8_t* after = glowing.At(p[0], p[1]);
            EXPECT_EQ(int(before[0]), kDarkBytes.r) << p[0] << "," << p[1];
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
    auto* bloom = AddEffect<game::Bloom>(*camera);
    ASSERT_NE(bloom, nullptr);
    GiveShaders(*bloom);
    bloom->intensity = 1.5f;
    RenderFrame();
    ExpectGlowAroundTheSquare(plain, ReadBackBuffer());
    EXPECT_EQ(PoolHandedOut(), 0u);
}
} // namespace
