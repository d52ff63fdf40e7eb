/*
 * Checks how the client's device-state records map descriptions to handles, both when the real
 * device is asked directly and when creation is written to a command queue. Each create call looks
 * its description up in the shared records: a new one gets a record and one creation, a repeated
 * one returns the earlier handle. A flag picks the route, and GfxDeviceRecorder logs the device
 * calls so a test can count them. The last test covers surface records and their fallback to the
 * back buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

namespace
{
// Compares only the start of each logged call, so text after the name does not matter; an entry
// shorter than the prefix does not match.
size_t CountCalls(const GfxDeviceRecorder& device, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : device.GetCalls())
        count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

// Differs from the default in one field, dstBlend, which is kBlendZero there; that is enough to
// make a second description.
BlendStateDesc Additive()
{
    BlendStateDesc desc = BlendStateDesc::Default();
    desc.dstBlend = kBlendOne;
    return desc;
}
} // namespace

TEST(GfxClientRecords, PassThroughMakesOneRealObjectPerDescription)
{
    GfxDeviceRecorder device;
    ClientDeviceStateRecords records;
    DeviceBlendState* a = CreateClientBlendState(records, BlendStateDesc::Default(), false, nullptr, &device);
    DeviceBlendState* again =
        CreateClientBlendState(records, BlendStateDesc::Default(), false, nullptr, &device);
    DeviceBlendState* b = CreateClientBlendState(records, Additive(), false, nullptr, &device);
    EXPECT_EQ(a, again) << "one record per description";
    EXPECT_NE(a, b);
    EXPECT_EQ(CountCalls(device, "CreateBlendState"), 2u);
    EXPECT_NE(GetRealState(a), nullptr);
    EXPECT_NE(GetRealState(a), GetRealState(b));
    EXPECT_EQ(GetRealState(a)->sourceState.dstBlend, kBlendZero) << "the real object is the device's own";
    EXPECT_EQ(a->sourceState.dstBlend, kBlendZero) << "the record keeps a copy of its description";

    DeviceDepthState* depth =
        CreateClientDepthState(records, DepthStateDesc::Default(), false, nullptr, &device);
    DeviceStencilState* stencil =
        CreateClientStencilState(records, StencilStateDesc::Default(), false, nullptr, &device);
    DeviceRasterState* raster =
        CreateClientRasterState(records, RasterStateDesc::Default(), false, nullptr, &device);
    // Repeating the three calls before counting lets the counts of 1 below show that the repeats
    // did not reach the device.
    EXPECT_EQ(CreateClientDepthState(records, DepthStateDesc::Default(), false, nullptr, &device), depth);
    EXPECT_EQ(CreateClientStencilState(records, StencilStateDesc::Default(), false, nullptr, &device),
              stencil);
    EXPECT_EQ(CreateClientRasterState(records, RasterStateDesc::Default(), false, nullptr, &device), raster);
    EXPECT_EQ(CountCalls(device, "CreateDepthState"), 1u);
    EXPECT_EQ(CountCalls(device, "CreateStencilState"), 1u);
    EXPECT_EQ(CountCalls(device, "CreateRasterState"), 1u);
    EXPECT_NE(GetRealState(depth), nullptr);
    EXPECT_NE(GetRealState(stencil), nullptr);
    EXPECT_NE(GetRealState(raster), nullptr);
    // The cast gives nullptr a type, which selects the raster version; a null handle has a null
    // real state.
    EXPECT_EQ(GetRealState(static_cast<const DeviceRasterState*>(nullptr)), nullptr);
}

// Five creations with three distinct descriptions must leave three commands in the queue, in the
// order of first use.
TEST(GfxClientRecords, SerializingWritesOneCreationCommandPerDescription)
{
    CommandRingBuffer queue;
    queue.Create(CommandRingBuffer::kModeGrowable, 0);
    ClientDeviceStateRecords records;
    GfxDeviceRecorder device; // must not be asked
    DeviceBlendState* a = CreateClientBlendState(records, BlendStateDesc::Default(), true, &queue, &device);
    CreateClientBlendState(records, BlendStateDesc::Default(), true, &queue, &device);
    DeviceBlendState* b = CreateClientBlendState(records, Additive(), true, &queue, &device);
    DeviceRasterState* raster =
        CreateClientRasterState(records, RasterStateDesc::Default(), true, &queue, &device);
    CreateClientRasterState(records, RasterStateDesc::Default(), true, &queue, &device);
    EXPECT_TRUE(device.GetCalls().empty());
    EXPECT_EQ(GetRealState(a), nullptr) << "the worker fills the real object";
    EXPECT_EQ(queue.GetWriter()->publishedPosition, queue.GetWriter()->position) << "each creation submits";

    CommandRingBuffer replay;
    replay.InitFixed(queue.GetBuffer(), queue.GetCurrentSize());
    EXPECT_EQ(ReadGfxCommandCode(replay), kGfxCmdCreateBlendState);
    // The command's item is the record's address, and the next code follows directly, so the
    // description itself is not in the stream. The record has to stay at that address until the
    // command is run.
    EXPECT_EQ((ReadGfxCommandItem<kGfxCmdCreateBlendState, 0, void*>(replay)), static_cast<void*>(a));
    EXPECT_EQ(ReadGfxCommandCode(replay), kGfxCmdCreateBlendState);
    EXPECT_EQ((ReadGfxCommandItem<kGfxCmdCreateBlendState, 0, void*>(replay)), static_cast<void*>(b));
    EXPECT_EQ(ReadGfxCommandCode(replay), kGfxCmdCreateRasterState);
    EXPECT_EQ((ReadGfxCommandItem<kGfxCmdCreateRasterState, 0, void*>(replay)), static_cast<void*>(raster));
    EXPECT_EQ(replay.GetReader()->position, queue.GetCurrentSize()) << "nothing more was written";
}

TEST(GfxClientRecords, HandlesStayWhereTheyWereWhileTheMapsGrow)
{
    ClientDeviceStateRecords records;
    RasterStateDesc first = RasterStateDesc::Default();
    // FindOrInsert returns the record and whether it was new; this pointer is compared again after
    // 1999 further insertions.
    ClientDeviceRasterState* firstRecord = records.FindOrInsert(first).first;
    for (int i = 1; i < 2000; ++i)
    {
        RasterStateDesc desc = RasterStateDesc::Default();
        desc.depthBias = float(i);
        EXPECT_TRUE(records.FindOrInsert(desc).second);
    }
    EXPECT_EQ(records.GetRasterCount(), 2000u);
    const auto found = records.FindOrInsert(first);
    EXPECT_FALSE(found.second);
    EXPECT_EQ(found.first, firstRecord);
    // Descriptions are told apart by their bytes: -0 and +0 bias are two records.
    RasterStateDesc negativeZero = RasterStateDesc::Default();
    // -0.0f == 0.0f holds for floats, yet the sign bit differs, so a byte comparison sees a new
    // description.
    negativeZero.depthBias = -0.0f;
    EXPECT_TRUE(records.FindOrInsert(negativeZero).second);
}

TEST(GfxClientRecords, SurfaceRecordsWithoutARealSurfaceStandForTheBackBuffer)
{
    GfxDeviceRecorder device;
    RenderSurfaceBase backColor;
    RenderSurfaceBase backDepth;
    backDepth.colorSurface = false;
    device.SetBackBufferColorSurface(&backColor);
    device.SetBackBufferDepthSurface(&backDepth);
    RenderSurfaceBase realColor;
    ClientDeviceRenderSurface withReal;
    withReal.real = &realColor;
    ClientDeviceRenderSurface backBufferRecord;
    backBufferRecord.backBuffer = true;

    // A record's real surface wins; a back buffer record or a null one yields the device's own
    // surface, and the function called decides between colour and depth, so one record serves
    // both.
    EXPECT_EQ(GetRealColorSurface(&withReal, device), &realColor);
    EXPECT_EQ(GetRealColorSurface(&backBufferRecord, device), &backColor);
    EXPECT_EQ(GetRealColorSurface(nullptr, device), &backColor);
    EXPECT_EQ(GetRealDepthSurface(nullptr, device), &backDepth);
    EXPECT_EQ(GetRealDepthSurface(&backBufferRecord, device), &backDepth);
}
