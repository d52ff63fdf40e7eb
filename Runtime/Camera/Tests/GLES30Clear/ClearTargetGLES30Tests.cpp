/*
 * Checks on an OpenGL ES device which way ClearTarget takes: a device clear for the whole target,
 * or a shader pass when the viewport covers part of it. A recording shader shows which path ran,
 * and pixels read back show what the device clear touched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

namespace
{
class StandInClearShader : public ClearShader
{
public:
    int GetActiveSubShaderPassCount() const override { return 8; }
    // Records the pass and draws nothing, so the shader path leaves the pixels unchanged.
    void ApplyPass(int pass) override { passes.push_back(pass); }
    std::vector<int> passes;
};

class CameraClearTargetGLES30 : public GLES30DeviceTest
{
protected:
    void SetUp() override
    {
        GLES30DeviceTest::SetUp();
        // A skipped base setup ends here, before the override. TearDown still runs and resets it
        // to null.
        if (IsSkipped())
            return;
        OverrideClearShaderForTests(&shader);
        // The OpenGL ES clear fills the whole target whatever the viewport.
        ASSERT_FALSE(GetGraphicsCaps().hasViewportLimitedClear);
    }
    void TearDown() override
    {
        // The shader is a member of this fixture, so the global override must be dropped before
        // the fixture dies.
        OverrideClearShaderForTests(nullptr);
        GLES30DeviceTest::TearDown();
    }
    static void ExpectPixel(int x, int y, int r, int g, int b, int a)
    {
        uint8_t rgba[4];
        ReadBackBuffer(x, y, rgba);
        EXPECT_NEAR(rgba[0], r, 1) << x << ", " << y;
        EXPECT_NEAR(rgba[1], g, 1) << x << ", " << y;
        EXPECT_NEAR(rgba[2], b, 1) << x << ", " << y;
        EXPECT_NEAR(rgba[3], a, 1) << x << ", " << y;
    }

    StandInClearShader shader;
};

TEST_F(CameraClearTargetGLES30, TheWholeTargetIsClearedByTheDevice)
{
    GfxRect whole;
    whole.width = 64;
    whole.height = 64;
    device->SetViewport(whole);
    ClearTarget(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 0, 1.0f);
    EXPECT_TRUE(shader.passes.empty());
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153; ExpectPixel allows 1 for rounding.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{31, 17}, std::pair{0, 63}})
        ExpectPixel(x, y, 51, 102, 153, 255);
}

TEST_F(CameraClearTargetGLES30, ASubRectangleTakesTheShaderPathAndLeavesTheBorder)
{
    GfxRect whole;
    whole.width = 64;
    whole.height = 64;
    device->SetViewport(whole);
    ClearTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 0, 1.0f);
    GfxRect inner;
    inner.x = 16;
    inner.y = 16;
    inner.width = 32;
    inner.height = 32;
    device->SetViewport(inner);
    ClearTarget(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    // A colour and depth clear takes one pass, number 3. The earlier full clear added none.
    EXPECT_EQ(shader.passes, (std::vector<int>{3}));
    // The device clear did not run: everything outside the viewport keeps the first colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 40}, std::pair{48, 48}, std::pair{63, 0}})
        ExpectPixel(x, y, 0, 0, 255, 255);
    device->InvalidateState();
}
} // namespace
