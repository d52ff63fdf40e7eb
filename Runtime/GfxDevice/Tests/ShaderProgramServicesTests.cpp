#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"

namespace
{
class CountingProgramServices : public IGfxShaderProgramServices
{
public:
    void DeleteSubProgram(Surfex::SubProgram* subProgram) override { deleted.push_back(subProgram); }
    std::vector<Surfex::SubProgram*> deleted;
};
} // namespace

TEST(GfxShaderProgramServices, DevicesFreeVariantsThroughTheInstalledServices)
{
    auto* variant = reinterpret_cast<Surfex::SubProgram*>(uintptr_t(0x1000));
    CountingProgramServices services;
    GfxDeviceRecorder device;

    // Without services the device frees nothing.
    ASSERT_EQ(GetGfxShaderProgramServices(), nullptr);
    device.DestroySubProgram(variant);

    SetGfxShaderProgramServices(&services);
    device.DestroySubProgram(variant);
    device.DestroySubProgram(nullptr);
    SetGfxShaderProgramServices(nullptr);
    ASSERT_EQ(services.deleted.size(), 1u);
    EXPECT_EQ(services.deleted[0], variant);
    EXPECT_EQ(device.GetCalls().size(), 3u);
}
