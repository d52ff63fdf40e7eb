#pragma once

// Display lists of the threaded device: device commands recorded once in the command-stream format and
// replayed any number of times. Values that may change between replays (global shader properties,
// built-in values, values missing at recording time) are recorded with their current value and a patch
// entry saying where the value lies in the recorded bytes and where a fresh one comes from.
//
// A list is shared by reference count between its owner and the worker replaying it: each replay takes a
// reference that the worker releases at the list's return command, so a list released by its owner
// while a call is queued lives until that call has run.
//
// Patched values in the recorded bytes (and in the stream after a call command, in this order):
//   floats     4 bytes, 4-aligned
//   vectors   16 bytes, 4-aligned
//   matrices  64 bytes, 4-aligned in the stream; in the recorded bytes as many floats as the count word
//             before the value says (at most 16)
//   textures  the 88-byte texture slot (ResolvedTextureBinding), 8-aligned
//   buffers    8 bytes, 8-aligned

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GfxDeviceClient;
class IShaderPropertySheet;

// The recorded bytes and their patch entries.
struct PatchTable
{
    DynamicArray<uint8_t> data{kMemDynamicArray};
    GfxPatchInfo patches;
};

// The texture slot a texture patch refreshes: the resolved binding, bytes 0-23 (the flag word with the
// identity-matrix bit 8 at byte 4), the texture matrix at 24-87.
static_assert(sizeof(ResolvedTextureBinding) == 88 && offsetof(ResolvedTextureBinding, flags) == 4 &&
                  offsetof(ResolvedTextureBinding, matrix) == 24,
              "a texture slot of a recorded stream is 88 bytes: binding 0-23, matrix 24-87");

// What a recording collects besides its bytes: the patches, whether a command could not be recorded,
// the shader stages set while recording and where the last fog command's values lie.
struct DisplayListContext
{
    DisplayListContext() = default;
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // Flags cleared, no fog command, the queue emptied, no patches.
    void Reset();

    enum
    {
        kNoFogCommand = -1,
        kFogDisabled = -2
    };

    CommandRingBuffer queue;
    GfxPatchInfo patches;
    bool recordFailed = false;
    bool shadersSet = false;
    bool shaderActive[kShaderTypeCount] = {};
    // -1 no fog command recorded; -2 the last one was DisableFog; else the offset of the 32-byte payload of
    // the last EnableFog in the recorded bytes.
    int32_t fogParamsOffset = kNoFogCommand;
};

// The list interface the shader passes keep.
class GfxDisplayList : public ThreadSharedObject
{
public:
    GfxDisplayList() : ThreadSharedObject(kMemGfxThread) {}
    virtual void Call() = 0;

protected:
    ~GfxDisplayList() override = default;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // bytes end with the return command; the context's patches and flags are copied. The list replays
    // through `client` (which must outlive it; null: only a worker can replay it).
    ThreadedDisplayList(const uint8_t* bytes, uint32_t size, const DisplayListContext& context,
                        GfxDeviceClient* client);

    // Refreshes the patched values and executes the list: on the worker thread when the client
    // serializes (the call command and the fresh values are written into its current queue), else at
    // once through the client's worker. Refused with an error while the client records a list.
    void Call() override;

    // Fresh values written straight into the table's bytes.
    static void ApplyPatches(PatchTable& table);
    // Fresh values appended to a command stream, in patch order.
    void WritePatchValues(CommandRingBuffer& queue) const;
    // The worker's side of WritePatchValues: the values read from the stream into the recorded bytes.
    void ApplyPatchesFromStream(CommandRingBuffer& reader);
    // The client's fog mirror and shader-stage flags after a replay.
    void UpdateClientState(GfxDeviceClient& client);

    uint8_t* GetData() { return m_Recorded.data.data(); }
    uint32_t GetSize() const { return uint32_t(m_Recorded.data.size()); }
    const PatchTable& GetRecorded() const { return m_Recorded; }
    const PatchTable& GetFogState() const { return m_FogState; }
    int32_t GetFogOffset() const { return m_FogOffset; }

protected:
    ~ThreadedDisplayList() override = default;

private:
    PatchTable m_Recorded;
    PatchTable m_FogState;
    bool m_ShadersSet = false;
    bool m_ShaderActive[kShaderTypeCount] = {};
    int32_t m_FogOffset = DisplayListContext::kNoFogCommand;
    GfxDeviceClient* m_Client = nullptr;
};
