#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"

#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

#include <new>

namespace
{
// Writes the command code, then the record's address as its item 0, and submits both together.
// Only the address travels, so the record must stay in place until the command has been carried
// out.
template <int32_t Code, class Record> void WriteCreation(CommandRingBuffer& queue, Record* record)
{
    WriteGfxCommandCode(queue, Code);
    WriteGfxCommandItem<Code, 0>(queue, static_cast<void*>(record));
    queue.SubmitWriteData();
}

// Shared body of the four state creators; `found.second` says whether the map has just made the
// record. A known description returns its record with no command and no device call, and while
// serializing that record's `real` may still be null. Record must derive from Handle, as the
// return converts one pointer to the other.
template <int32_t Code, class Handle, class Record, class Desc, class Make>
Handle* CreateRecord(std::pair<Record*, bool> found, const Desc& desc, bool serializing,
                     CommandRingBuffer* queue, GfxDevice* realDevice, Make make)
{
    Record* record = found.first;
    if (found.second)
    {
        // A queue is used only when serializing; without one the real device is tried instead.
        // With neither, `real` stays null, and later requests for the same description will not
        // try again.
        if (serializing && queue != nullptr)
            WriteCreation<Code>(*queue, record);
        else if (realDevice != nullptr)
            record->real = make(*realDevice, desc);
    }
    return record;
}
} // namespace

DeviceBlendState* CreateClientBlendState(ClientDeviceStateRecords& records, const BlendStateDesc& desc,
                                         bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice)
{
    // The overload of FindOrInsert chosen by the description's type selects the map, and the
    // lambda supplies the matching device call. The three creators below differ only in these
    // types and the command code.
    return CreateRecord<kGfxCmdCreateBlendState, DeviceBlendState>(
        records.FindOrInsert(desc), desc, serializing, queue, realDevice,
        [](GfxDevice& device, const BlendStateDesc& d) { return device.CreateBlendState(d); });
}

DeviceDepthState* CreateClientDepthState(ClientDeviceStateRecords& records, const DepthStateDesc& desc,
                                         bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice)
{
    return CreateRecord<kGfxCmdCreateDepthState, DeviceDepthState>(
        records.FindOrInsert(desc), desc, serializing, queue, realDevice,
        [](GfxDevice& device, const DepthStateDesc& d) { return device.CreateDepthState(d); });
}

DeviceStencilState* CreateClientStencilState(ClientDeviceStateRecords& records, const StencilStateDesc& desc,
                                             bool serializing, CommandRingBuffer* queue,
                                             GfxDevice* realDevice)
{
    return CreateRecord<kGfxCmdCreateStencilState, DeviceStencilState>(
        records.FindOrInsert(desc), desc, serializing, queue, realDevice,
        [](GfxDevice& device, const StencilStateDesc& d) { return device.CreateStencilState(d); });
}

DeviceRasterState* CreateClientRasterState(ClientDeviceStateRecords& records, const RasterStateDesc& desc,
                                           bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice)
{
    return CreateRecord<kGfxCmdCreateRasterState, DeviceRasterState>(
        records.FindOrInsert(desc), desc, serializing, queue, realDevice,
        [](GfxDevice& device, const RasterStateDesc& d) { return device.CreateRasterState(d); });
}

RenderSurfaceHandle GetRealColorSurface(RenderSurfaceHandle record, GfxDevice& realDevice)
{
    // The cast is unchecked, so the handle must be a client record and not a surface of the real
    // device.
    RenderSurfaceHandle real =
        record != nullptr ? static_cast<ClientDeviceRenderSurface*>(record)->real : nullptr;
    // A record whose real surface has not been stored yet also gets the back buffer, so the result
    // can change once it has been.
    return real != nullptr ? real : realDevice.GetBackBufferColorSurface();
}

RenderSurfaceHandle GetRealDepthSurface(RenderSurfaceHandle record, GfxDevice& realDevice)
{
    RenderSurfaceHandle real =
        record != nullptr ? static_cast<ClientDeviceRenderSurface*>(record)->real : nullptr;
    return real != nullptr ? real : realDevice.GetBackBufferDepthSurface();
}

ClientDeviceTextureCombiners* CreateClientTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                           bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    ClientDeviceTextureCombiners* record = KAVRA_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    // A negative count is treated as zero, which leaves `stages` null.
    record->stageCount = count > 0 ? count : 0;
    record->hasVertexColorOrLighting = hasVertexColorOrLighting;
    record->usesAddSpecular = usesAddSpecular;
    if (record->stageCount > 0)
    {
        record->stages = static_cast<ShaderCombinerStage*>(KAVRA_MALLOC_ALIGNED(
            kMemGfxThread, sizeof(ShaderCombinerStage) * size_t(record->stageCount), alignof(ShaderCombinerStage)));
        // The memory is raw, so each stage is constructed in place. Null `stages` with a count of
        // 3 gives three default stages, not an empty set. The copies are shallow: `texEnv` still
        // points at the caller's environment, which has to outlive its use.
        for (int i = 0; i < record->stageCount; ++i)
            new (&record->stages[i]) ShaderCombinerStage(stages != nullptr ? stages[i] : ShaderCombinerStage{});
    }
    return record;
}

void DestroyClientTextureCombiners(ClientDeviceTextureCombiners* record)
{
    if (record == nullptr)
        return;
    // Stages hold just a pointer and two words, so their memory is freed without running
    // destructors. `real` is not touched; whoever owns the real combiners must delete them before
    // this record goes.
    if (record->stages != nullptr)
        KAVRA_FREE(kMemGfxThread, record->stages);
    record->stages = nullptr;
    KAVRA_DELETE(record, kMemGfxThread);
}

void* AllocateVBOCell()
{
    // The cell holds a single VBO pointer, initially null so that an unfilled cell can be told
    // from a filled one.
    void* cell = KAVRA_MALLOC_ALIGNED(kMemGfxThread, sizeof(VBO*), alignof(VBO*));
    *static_cast<VBO**>(cell) = nullptr;
    return cell;
}

void FreeVBOCell(void* cell)
{
    // Frees the cell alone; the VBO it points to is left as it is.
    if (cell != nullptr)
        KAVRA_FREE(kMemGfxThread, cell);
}
