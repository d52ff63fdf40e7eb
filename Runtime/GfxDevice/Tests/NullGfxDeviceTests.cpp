/*
 * Exercises the shared device pointer and the null device's own bookkeeping: frame counts, the
 * inside-frame flag and the lost states. The first test expects to start with no device installed,
 * so whatever ran earlier in the process must have cleared the pointer.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
TEST(GfxDeviceTest, InstalledDeviceIsTheOneFound)
{
    EXPECT_FALSE(IsGfxDevicePresent());
    NullGfxDevice device;
    SetGfxDevice(&device);
    EXPECT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(&GetGfxDevice(), &device);
    // The device is a local, so the shared pointer is cleared before it would dangle.
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_TRUE(GetGPUUnsupportedReason().empty());
}

TEST(GfxDeviceTest, NullDeviceCountsFramesAndTracksTheInsideFrameFlag)
{
    NullGfxDevice device;
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    device.PresentFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetBeginFrameCount(), 1);
    EXPECT_EQ(device.GetEndFrameCount(), 1);
    EXPECT_EQ(device.GetPresentCount(), 1);
}

TEST(GfxDeviceTest, LostStatesRecoverAsConfigured)
{
    struct Case
    {
        NullGfxDevice::LostState state;
        bool handled;
        bool validAfter;
    };
    // The last row reports success yet stays invalid, so a true result from HandleInvalidState is
    // no proof of a usable device; IsValidState has to be asked again.
    const Case cases[] = {
        {NullGfxDevice::kDeviceValid, true, true},
        {NullGfxDevice::kDeviceLostRecoverable, true, true},
        {NullGfxDevice::kDeviceLostForever, false, false},
        {NullGfxDevice::kDeviceLostFalseRecovery, true, false},
    };
    for (const Case& c : cases)
    {
        NullGfxDevice device;
        device.SetLostState(c.state);
        EXPECT_EQ(device.IsValidState(), c.state == NullGfxDevice::kDeviceValid);
        EXPECT_EQ(device.HandleInvalidState(), c.handled) << int(c.state);
        EXPECT_EQ(device.IsValidState(), c.validAfter) << int(c.state);
        EXPECT_EQ(device.GetRecoveryAttemptCount(), 1);
    }
}
} // namespace
