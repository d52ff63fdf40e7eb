#pragma once

// The kit's test scene headless: the recording device's camera test with a 64 x 64 screen and window,
// the UI scene of UiKitSceneParts built in it and torn down after.

#include "Platform/UiKit/Tests/Support/UiKitSceneParts.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"

namespace uikittest
{
class UiKitHeadlessScene : public cameratest::CameraTest, public UiKitSceneParts
{
protected:
    void RegisterMoreClasses() override { RegisterKitClasses(); }

    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        shell.screenWidth = 64;
        shell.screenHeight = 64;
        manager->SetWindowRect(Rectf{0, 0, 64, 64});
        BuildScene(MakeCamera("UI Camera"));
    }

    void TearDown() override
    {
        DestroyScene();
        cameratest::CameraTest::TearDown();
    }
};
} // namespace uikittest
