#pragma once

// The kit's scene on the pixel rig: the 64 x 64 back buffer of the engine's own OpenGL ES device, the
// kit's renderer in the render manager.

#include "Platform/UiKit/Tests/Support/UiKitSceneParts.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"

namespace uikittest
{
class UiKitFixture : public pixeltest::CameraPixelTest, public UiKitSceneParts
{
protected:
    void RegisterMoreClasses() override { RegisterKitClasses(); }

    void SetUp() override
    {
        pixeltest::CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        BuildScene(
            MakeCamera("UI Camera", Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1)));
        ASSERT_TRUE(uikit::StartUiKitRenderer());
    }

    void TearDown() override
    {
        if (IsStarted())
            DestroyScene();
        pixeltest::CameraPixelTest::TearDown();
    }
};
} // namespace uikittest
