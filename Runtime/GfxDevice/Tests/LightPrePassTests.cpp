#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
struct MemoryShell : IGfxShellServices
{
    int GetSelectedRenderingAPI() override { return 0; }
    void SendFrameStats() override {}
    int GetPhysicalMemoryMB() override { return memoryMB; }
    int memoryMB = 0;
};

GfxDeviceCaps CapableRecord()
{
    GfxDeviceCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.hasRenderTargetStencil = true;
    caps.hasTwoSidedStencil = true;
    return caps;
}

TEST(LightPrePass, NeedsEveryCapabilityAndEnoughOrUnknownMemory)
{
    MemoryShell shell;
    // The global service pointer refers to a local object, so it is cleared at the end of the test
    // before shell goes out of scope.
    SetGfxShellServices(&shell);
    const struct
    {
        const char* label;
        // The lambdas in the table capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*change)(GfxDeviceCaps&);
        int memoryMB;
        bool expected;
    } kCases[] = {
        {"all, 450 MB", [](GfxDeviceCaps&) {}, 450, true},
        {"all, 449 MB", [](GfxDeviceCaps&) {}, 449, false},
        {"all, unknown memory", [](GfxDeviceCaps&) {}, 0, true},
        {"shader level 20", [](GfxDeviceCaps& c) { c.shaderLevel = 20; }, 1024, false},
        {"no render to texture", [](GfxDeviceCaps& c) { c.hasRenderToTexture = false; }, 1024, false},
        {"no depth render textures", [](GfxDeviceCaps& c) { c.supportsRenderTextureFormat[1] = false; }, 1024, false},
        {"no depth-stencil targets", [](GfxDeviceCaps& c) { c.hasRenderTargetStencil = false; }, 1024, false},
        {"no two-sided stencil", [](GfxDeviceCaps& c) { c.hasTwoSidedStencil = false; }, 1024, false},
    };
    for (const auto& test : kCases)
    {
        GfxDeviceCaps caps = CapableRecord();
        test.change(caps);
        shell.memoryMB = test.memoryMB;
        // Seeds the flag with the opposite of the expected result, so an update that leaves it
        // untouched fails in both directions.
        caps.hasPrePassRenderLoop = !test.expected;
        UpdateLightPrePassSupport(caps);
        // A non-fatal check lets the remaining cases run and the service pointer be reset; the
        // label tells which case failed.
        EXPECT_EQ(caps.hasPrePassRenderLoop, test.expected) << test.label;
    }
    SetGfxShellServices(nullptr);
}
} // namespace
