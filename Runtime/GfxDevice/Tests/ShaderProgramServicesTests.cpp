#include <gtest/gtest.h>

#include <string>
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

namespace
{
// Counts the batches apart from the variants handed over one by one.
class BatchCountingProgramServices : public CountingProgramServices
{
public:
    void DeleteSubPrograms(Surfex::SubProgram* const* subPrograms, size_t count) override
    {
        batches.push_back(count);
        IGfxShaderProgramServices::DeleteSubPrograms(subPrograms, count);
    }
    std::vector<size_t> batches;
};
} // namespace

TEST(GfxShaderProgramServices, AProgramsVariantsGoInOneBatchOrOneByOneWhereTheDeviceSeesEach)
{
    Surfex::SubProgram* const variants[] = {reinterpret_cast<Surfex::SubProgram*>(uintptr_t(0x1000)), nullptr,
                                            reinterpret_cast<Surfex::SubProgram*>(uintptr_t(0x2000))};
    BatchCountingProgramServices services;
    NullGfxDevice null;
    GfxDeviceRecorder recorder;

    // Without services nothing is freed.
    null.DestroySubPrograms(variants, 3);
    EXPECT_TRUE(services.deleted.empty());

    SetGfxShaderProgramServices(&services);
    // The null device hands the whole list over at once (null entries skipped by the services); an empty list
    // reaches nobody.
    null.DestroySubPrograms(variants, 3);
    null.DestroySubPrograms(variants, 0);
    ASSERT_EQ(services.batches, std::vector<size_t>{3u});
    EXPECT_EQ(services.deleted, (std::vector<Surfex::SubProgram*>{variants[0], variants[2]}));

    // The recorder (and a device made on it that frees variants itself) sees every one, in order.
    services.deleted.clear();
    recorder.DestroySubPrograms(variants, 3);
    SetGfxShaderProgramServices(nullptr);
    EXPECT_EQ(services.batches.size(), 1u);
    EXPECT_EQ(services.deleted, (std::vector<Surfex::SubProgram*>{variants[0], variants[2]}));
    ASSERT_EQ(recorder.GetCalls().size(), 3u);
    for (const std::string& call : recorder.GetCalls())
        EXPECT_EQ(call.rfind("DestroySubProgram(", 0), 0u) << call;
}
