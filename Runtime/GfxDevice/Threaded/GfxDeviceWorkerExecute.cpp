// What the worker does with each command: the real device's operation with the payload as arguments,
// write-backs into the client's records, cells and result slots, releases of read space and replies.
// Every fixed item is read through the command table (ReadGfxCommandItem checks its size and takes its
// alignment from the table), so writer and reader cannot disagree.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace
{
// Gives the ITEM macro one function to expand to. The command code and the item index are template
// arguments, so both must be constants at the point of use, which is why cases shared by two codes
// spell out the code they read with.
template <int32_t Code, int Item, class T> T Item_(CommandRingBuffer& reader)
{
    return ReadGfxCommandItem<Code, Item, T>(reader);
}
// Uses whatever variable named reader is in scope, so it works just where the command's reader has
// that name. Each use takes the next item off the stream: items must be read once, in index order.
// Two uses among the arguments of one call would run in an unspecified order, so handlers put
// earlier items into locals first.
#define ITEM(code, index, T) Item_<code, index, T>(reader)

// Plain carriers for float payloads, read from the stream as one item. Their size and member order
// are the wire layout (16 floats are 64 bytes here), so a member added or moved changes what is
// read.
struct Floats16
{
    float m[16];
};
struct Float3
{
    float x, y, z;
};
// The unit comes first, then the three coordinates: 4 + 12 = 16 bytes in one item, in the order
// the client writes them.
struct UnitFloat3
{
    int32_t unit;
    float x, y, z;
};

// Copies the 16 floats in stream order, without transposing. The source must hold at least 16
// floats; the result is a value, so it outlives the payload it came from.
Matrix4x4f ToMatrix(const float* floats)
{
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), floats, sizeof(float) * 16);
    return matrix;
}

// Reads four consecutive floats as the constructor's four arguments. The callers pass arrays of
// four, or one row of a 4x4 array.
ColorRGBAf ToColor(const float* c)
{
    return ColorRGBAf(c[0], c[1], c[2], c[3]);
}

// Rebuilds the bindings from their raw bytes, so the payload's byte array must be at least
// sizeof(VertexChannelBindings) long and hold the same layout the client copied in. Going through
// memcpy also avoids any alignment demand on the byte array.
VertexChannelBindings ToChannels(const uint8_t* bytes)
{
    VertexChannelBindings channels;
    std::memcpy(static_cast<void*>(&channels), bytes, sizeof(channels));
    return channels;
}

// A real object in a client cell.
template <class T> T* InCell(void* cell)
{
    // Null comes back in two cases: there is no cell, or the cell holds no real object. Callers
    // therefore test the result, not the cell. The cell is read when the command runs, so it shows
    // what earlier commands in the stream have stored there.
    return cell != nullptr ? *static_cast<T**>(cell) : nullptr;
}

// The real surface a record stands for where the back buffer replaces a missing one (as pass-through
// calls translate them).
RenderSurfaceHandle RealSurfaceOrBackBuffer(void* record, GfxDevice& device)
{
    // A null record must not be dereferenced, so the test short-circuits and null goes to the
    // colour lookup. A record whose colorSurface is false goes to the depth lookup, anything else
    // to the colour lookup.
    RenderSurfaceHandle handle = static_cast<RenderSurfaceHandle>(record);
    if (handle != nullptr && !handle->colorSurface)
        return GetRealDepthSurface(handle, device);
    return GetRealColorSurface(handle, device);
}
} // namespace

// Runs one command whose code RunCommand has already taken off the stream. The first switch
// handles the simple state commands, the skinning bracket, display lists and context hand-over;
// the rest are routed by code range below it. A handler must consume exactly the payload the
// client wrote, used or not, because the word after it is read as the next command code. Executes
// on the worker's thread, or on the caller's thread when CallDisplayList drives the loop.
void GfxDeviceWorker::Execute(int32_t code, CommandRingBuffer& reader)
{
    // Dereferenced without a test: a device must have been created before the first command is
    // run.
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdInvalidateState:
        device.InvalidateState();
        return;
    case kGfxCmdSetDeviceMode:
        device.SetDeviceMode(ITEM(kGfxCmdSetDeviceMode, 0, int32_t));
        return;
    case kGfxCmdClear:
    {
        const GfxCmdClear clear = ITEM(kGfxCmdClear, 0, GfxCmdClear);
        // The payload was copied out of the stream, so giving the read space back afterwards does
        // not touch the values used here.
        device.Clear(uint32_t(clear.clearFlags), ToColor(clear.color), clear.depth, clear.stencil);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetUserBackfaceMode:
        // Flags cross the stream as 32-bit integers; any non-zero value counts as true.
        device.SetUserBackfaceMode(ITEM(kGfxCmdSetUserBackfaceMode, 0, int32_t) != 0);
        return;
    case kGfxCmdSetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(ITEM(kGfxCmdSetInvertProjectionMatrix, 0, int32_t) != 0);
        return;
    case kGfxCmdSetSRGBWrite:
        device.SetSRGBWrite(ITEM(kGfxCmdSetSRGBWrite, 0, int32_t) != 0);
        return;
    case kGfxCmdSetWorldMatrix:
        // The payload is a temporary that lives until the end of this statement, long enough for
        // ToMatrix to copy its floats. Keeping the pointer m in a variable would leave it
        // dangling.
        device.SetWorldMatrix(ToMatrix(ITEM(kGfxCmdSetWorldMatrix, 0, Floats16).m));
        return;
    case kGfxCmdSetViewMatrix:
        device.SetViewMatrix(ToMatrix(ITEM(kGfxCmdSetViewMatrix, 0, Floats16).m));
        return;
    case kGfxCmdSetProjectionMatrix:
        device.SetProjectionMatrix(ToMatrix(ITEM(kGfxCmdSetProjectionMatrix, 0, Floats16).m));
        return;
    case kGfxCmdSetInverseScale:
        device.SetInverseScale(ITEM(kGfxCmdSetInverseScale, 0, float));
        return;
    case kGfxCmdSetNormalizationBackface:
    {
        // Local payload structs such as this one spell out the stream layout of one command: two
        // 32-bit integers, 8 bytes.
        struct Payload
        {
            int32_t mode;
            int32_t backface;
        };
        const Payload p = ITEM(kGfxCmdSetNormalizationBackface, 0, Payload);
        // Only the low byte of backface carries the flag, so 0x101 reads as true and 0x100 as
        // false.
        device.SetNormalizationBackface(p.mode, (p.backface & 0xFF) != 0);
        return;
    }
    case kGfxCmdSetFFLighting:
    {
        // The two unused bytes pad the flags so that colorMaterial sits at offset 4; the item is 8
        // bytes long.
        struct Payload
        {
            uint8_t on;
            uint8_t separateSpecular;
            uint8_t unused[2];
            int32_t colorMaterial;
        };
        const Payload p = ITEM(kGfxCmdSetFFLighting, 0, Payload);
        device.SetFFLighting(p.on != 0, p.separateSpecular != 0, p.colorMaterial);
        return;
    }
    case kGfxCmdSetMaterial:
    {
        // Four colours of four floats and the shininess: 17 floats, 68 bytes. The colours are
        // handed to the device in the order they are stored.
        struct Payload
        {
            float colors[4][4];
            float shininess;
        };
        const Payload p = ITEM(kGfxCmdSetMaterial, 0, Payload);
        device.SetMaterial(ToColor(p.colors[0]), ToColor(p.colors[1]), ToColor(p.colors[2]),
                           ToColor(p.colors[3]), p.shininess);
        return;
    }
    case kGfxCmdSetColor:
        device.SetColor(ITEM(kGfxCmdSetColor, 0, ColorRGBAf));
        return;
    case kGfxCmdSetViewport:
        device.SetViewport(ITEM(kGfxCmdSetViewport, 0, GfxRect));
        return;
    case kGfxCmdSetScissorRect:
        device.SetScissorRect(ITEM(kGfxCmdSetScissorRect, 0, GfxRect));
        return;
    case kGfxCmdDisableScissor:
        device.DisableScissor();
        return;
    case kGfxCmdSetTexture:
    {
        const GfxCmdSetTexture p = ITEM(kGfxCmdSetTexture, 0, GfxCmdSetTexture);
        device.SetTexture(ShaderType(p.shaderType), p.unit, p.samplerUnit, TextureID(p.texture), p.dimension,
                          p.mipBias);
        return;
    }
    case kGfxCmdSetTextureParams:
    {
        const GfxCmdSetTextureParams p = ITEM(kGfxCmdSetTextureParams, 0, GfxCmdSetTextureParams);
        device.SetTextureParams(TextureID(p.texture), p.args[0], p.args[1], p.args[2], p.args[3], p.flag != 0,
                                p.lastArg);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetTextureTransform:
    {
        const GfxCmdSetTextureTransform p = ITEM(kGfxCmdSetTextureTransform, 0, GfxCmdSetTextureTransform);
        // The matrix travels and is passed on even when the identity flag is set. As with the
        // backface flag, the low byte of identity decides.
        device.SetTextureTransform(p.unit, p.dimension, p.texGen, (p.identity & 0xFF) != 0, ToMatrix(p.matrix));
        return;
    }
    case kGfxCmdSetTextureName:
    {
        // The fixed part carries the texture and the length; the characters follow it as a
        // separate block without alignment.
        const GfxCmdSetTextureName p = ITEM(kGfxCmdSetTextureName, 0, GfxCmdSetTextureName);
        std::string name;
        // A length of zero or less claims nothing, and the device is then given an empty name.
        if (p.nameLength > 0)
        {
            const uint8_t* text = reader.ClaimRead(uint32_t(p.nameLength), 1);
            // The name ends at the first zero byte or at nameLength, whichever comes first: 8
            // bytes that hold "wood" and then zeros give four characters, and 8 bytes without a
            // zero give eight. A refused claim leaves the name empty.
            if (text != nullptr)
                name.assign(reinterpret_cast<const char*>(text),
                            strnlen(reinterpret_cast<const char*>(text), size_t(p.nameLength)));
        }
        device.SetTextureName(TextureID(p.texture), name.c_str());
        return;
    }
    case kGfxCmdSetMaterialProperties:
    {
        // The two counts come first, then the records, then the values. Both arrays are claimed in
        // that order, each with an alignment of 4.
        struct Counts
        {
            int32_t records;
            int32_t values;
        };
        const Counts counts = ITEM(kGfxCmdSetMaterialProperties, 0, Counts);
        // The view points straight into the reader's memory instead of copying, so the read space
        // must not be released before SetMaterialProperties has returned.
        GfxPropertyBlockView view;
        if (counts.records > 0)
        {
            view.records = reinterpret_cast<const GfxPropertyRecord*>(
                reader.ClaimRead(uint32_t(counts.records) * sizeof(GfxPropertyRecord), 4));
            // The count follows the pointer: when the claim fails, the view shows an empty array
            // instead of a null pointer with a length.
            view.recordCount = view.records != nullptr ? size_t(counts.records) : 0;
        }
        if (counts.values > 0)
        {
            view.values =
                reinterpret_cast<const uint32_t*>(reader.ClaimRead(uint32_t(counts.values) * sizeof(uint32_t), 4));
            view.valueCount = view.values != nullptr ? size_t(counts.values) : 0;
        }
        device.SetMaterialProperties(view);
        return;
    }
    case kGfxCmdDestroySubProgram:
        device.DestroySubProgram(static_cast<Surfex::SubProgram*>(ITEM(kGfxCmdDestroySubProgram, 0, void*)));
        return;
    case kGfxCmdSetConstantBufferInfo:
    {
        // Read into a local first, because the second item is read inside the call below and must
        // come after this one.
        const int32_t id = ITEM(kGfxCmdSetConstantBufferInfo, 0, int32_t);
        device.SetConstantBufferInfo(id, ITEM(kGfxCmdSetConstantBufferInfo, 1, int32_t));
        return;
    }
    case kGfxCmdDisableLights:
        device.DisableLights(ITEM(kGfxCmdDisableLights, 0, int32_t));
        return;
    case kGfxCmdSetLight:
    {
        // The light index has to leave the stream before the light's data, hence the separate
        // statement.
        const int32_t light = ITEM(kGfxCmdSetLight, 0, int32_t);
        device.SetLight(light, ITEM(kGfxCmdSetLight, 1, GfxVertexLight));
        return;
    }
    case kGfxCmdSetAmbient:
        device.SetAmbient(ITEM(kGfxCmdSetAmbient, 0, ColorRGBAf));
        return;
    case kGfxCmdEnableFog:
        device.EnableFog(ITEM(kGfxCmdEnableFog, 0, GfxFogParams));
        return;
    case kGfxCmdDisableFog:
        device.DisableFog();
        return;
    case kGfxCmdSetWireframe:
        device.SetWireframe(ITEM(kGfxCmdSetWireframe, 0, int32_t) != 0);
        return;
    case kGfxCmdIssuePluginEvent:
        device.IssuePluginEvent(ITEM(kGfxCmdIssuePluginEvent, 0, int32_t));
        return;
    case kGfxCmdSetStereoTarget:
        device.SetStereoTarget(ITEM(kGfxCmdSetStereoTarget, 0, int32_t));
        return;
    case kGfxCmdSetDisplayTarget:
        device.SetDisplayTarget(ITEM(kGfxCmdSetDisplayTarget, 0, int32_t));
        return;

    // Skinning is a bracket of three commands. This one opens a job group for the given number of
    // jobs, the mesh commands map a VBO each and submit a job that writes into it, and the end
    // command waits for the group. The mapped VBOs stay mapped from their mesh command until the
    // end command.
    case kGfxCmdBeginSkinning:
        BeginSkinBatch(ITEM(kGfxCmdBeginSkinning, 0, int32_t));
        return;
    case kGfxCmdSkinMesh:
        SkinMesh(reader);
        return;
    case kGfxCmdEndSkinning:
        // Waits for the jobs first and only then frees the copied records and unmaps the VBOs,
        // since a running job still reads its record and writes into the mapping.
        EndSkinBatch();
        return;

    case kGfxCmdDisplayListCall:
    {
        // The list is passed as a bare pointer; what keeps it alive until this command runs is the
        // reference described below.
        ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(ITEM(kGfxCmdDisplayListCall, 0, void*));
        if (list == nullptr)
        {
            ErrorString("GfxDevice: a display-list call without a list; the stream cannot be read on");
            return;
        }
        // Done before the depth test, so that a call which is then skipped has still taken its
        // patch values off the reader.
        list->ApplyPatchesFromStream(reader);
        // A call from the main queue brings the reference its caller took; a call inside a list's bytes
        // takes its own, so that every executed return releases exactly one.
        if (m_CallDepth > 0)
            list->AddRef();
        // Levels run from 0 to m_MaxCallDepth - 1. With a maximum of 4, a call made at depth 3 is
        // entered as the fourth level, and one made at depth 4 is refused before it could index
        // past m_CallStack and m_LevelReaders.
        if (m_CallDepth >= m_MaxCallDepth)
        {
            ErrorString(FormatString("GfxDevice: display lists nest deeper than %d; the call is skipped",
                                     m_MaxCallDepth));
            // A skipped list reaches no return command, so the reference that the return would
            // have dropped is dropped here.
            list->Release();
            return;
        }
        // Nothing of the list runs inside this call. It only makes the list's bytes the current
        // reader; the loop that called RunCommand then fetches the list's commands one by one
        // until its return command. Nesting therefore costs no native stack.
        EnterDisplayList(*list);
        return;
    }
    case kGfxCmdEndRecording:
        // Drops the list's reference and makes the caller's reader current again: the enclosing
        // list, or the main queue at the outermost level. Reading resumes right after the call.
        // Outside any list it logs an error and changes nothing.
        ReturnFromDisplayList();
        return;

    case kGfxCmdQuit:
        // The context is given up here, so that the owner can destroy the device on its own thread.
        if (m_Thread != nullptr && m_OwnsContext.load(std::memory_order_acquire))
        {
            // Released before the flag below is cleared. The destructor acquires the flag, and
            // when it reads false it takes the context for its own thread before destroying the
            // device.
            device.ReleaseThreadOwnership();
            m_OwnsContext.store(false, std::memory_order_release);
        }
        // A plain bool is enough: the loop in ThreadEntry that tests it runs on the same thread as
        // this command. The loop ends after the current command, leaving whatever follows in the
        // queue unread.
        m_Quit = true;
        // The reply wakes the owner before the thread function has returned, which is why the
        // destructor still joins the thread before it touches the device.
        SignalReply();
        return;
    case kGfxCmdReleaseThreadOwnership:
        // The client gives the context back (10126): the worker takes it and owns the device again.
        device.AcquireThreadOwnership();
        // Same order as at the start of ThreadEntry: the context is taken first, then the calling
        // thread is registered as the one that owns the real device.
        SetRealGfxDeviceThreadOwnership();
        SignalReply();
        m_OwnsContext.store(true, std::memory_order_release);
        return;
    case kGfxCmdAcquireThreadOwnership:
        // The client takes the context (10127): released here before the reply.
        device.ReleaseThreadOwnership();
        // Stored before the reply, so a client that returns from WaitForReply finds OwnsContext()
        // false.
        m_OwnsContext.store(false, std::memory_order_release);
        SignalReply();
        return;
    // Codes not listed above leave the switch here and are routed by range.
    default:
        break;
    }
    // The routing relies on the numeric order of the command codes. A command added between the
    // two ends of a range goes to that range's method by position alone and needs a case there; of
    // those methods, ExecuteCompute alone logs a code it does not know. The else branches make the
    // first matching range win.
    if ((code >= kGfxCmdCreateBlendState && code <= kGfxCmdSetRasterState) ||
        (code >= kGfxCmdCreateTextureCombiners && code <= kGfxCmdSetTextureCombiners) ||
        (code >= kGfxCmdCreateGpuProgram && code <= kGfxCmdCreateShaderFogVariant) ||
        (code >= kGfxCmdDeleteGPUSkinningInfo && code <= kGfxCmdUpdateSkinBonePoses))
        ExecuteRecords(code, reader);
    else if ((code >= kGfxCmdCreateRenderColorSurface && code <= kGfxCmdSetSurfaceFlags) ||
             code == kGfxCmdGrabIntoRenderTexture)
        ExecuteSurfaces(code, reader);
    else if (code >= kGfxCmdUploadTexture2D && code <= kGfxCmdUploadTextureTile)
        ExecuteTextures(code, reader);
    else if ((code >= kGfxCmdBeginFrame && code <= kGfxCmdSynchronizeStats) || code == kGfxCmdReadRemoteCapabilities)
        ExecuteFrame(code, reader);
    else if ((code >= kGfxCmdBeginStaticBatching && code <= kGfxCmdAddBatchingStats) ||
             (code >= kGfxCmdVBOUpdateVertexData && code <= kGfxCmdDynamicVBODrawChunk))
        ExecuteGeometry(code, reader);
    else if (code >= kGfxCmdSetComputeBufferData && code <= kGfxCmdDrawNullGeometryIndirect)
        ExecuteCompute(code, reader);
    else
        // A row with a writer and no handler here would be a gap in this table.
        LogEngineMessageFormat(kLogError, 0, __LINE__, "Gfx command not handled: %d (Last command: %d)", code,
                               GetLastCommand());
}

// Handles state objects, texture combiners, GPU programs and GPU skinning. The client refers to a
// state or combiner by its own record; the create command writes the real object into the record's
// real member, and later commands look it up there. Stream order is what guarantees that a set
// command runs after the create it depends on.
void GfxDeviceWorker::ExecuteRecords(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    // Null when the back end does not offer the threadable interface. The static_cast is valid
    // only because IsThreadable was asked first. Commands that need the interface still consume
    // their payload or send their reply when this is null.
    GfxThreadableDevice* threadable = device.IsThreadable() ? static_cast<GfxThreadableDevice*>(&device) : nullptr;
    switch (code)
    {
    case kGfxCmdCreateBlendState:
    {
        // Only the record's address crosses the stream. The description is read from the record,
        // and the real state is written back into it, so the record must stay alive and its
        // sourceState unchanged until this command has run. No reply is sent, so the client does
        // not learn from this command when real is filled.
        auto* record = static_cast<ClientDeviceBlendState*>(ITEM(kGfxCmdCreateBlendState, 0, void*));
        record->real = device.CreateBlendState(record->sourceState);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateDepthState:
    {
        // Works as the blend state above: description read from the record, real state stored
        // back, no reply.
        auto* record = static_cast<ClientDeviceDepthState*>(ITEM(kGfxCmdCreateDepthState, 0, void*));
        record->real = device.CreateDepthState(record->sourceState);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateStencilState:
    {
        auto* record = static_cast<ClientDeviceStencilState*>(ITEM(kGfxCmdCreateStencilState, 0, void*));
        record->real = device.CreateStencilState(record->sourceState);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateRasterState:
    {
        auto* record = static_cast<ClientDeviceRasterState*>(ITEM(kGfxCmdCreateRasterState, 0, void*));
        record->real = device.CreateRasterState(record->sourceState);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetBlendState:
    {
        // The record pointer is item 0 and must be taken before the reference value; GetRealState
        // then maps the client's record to the real state.
        const void* record = ITEM(kGfxCmdSetBlendState, 0, void*);
        const float alphaRef = ITEM(kGfxCmdSetBlendState, 1, float);
        device.SetBlendState(GetRealState(static_cast<const DeviceBlendState*>(record)), alphaRef);
        return;
    }
    case kGfxCmdSetDepthState:
        device.SetDepthState(GetRealState(static_cast<const DeviceDepthState*>(ITEM(kGfxCmdSetDepthState, 0, void*))));
        return;
    case kGfxCmdSetStencilState:
    {
        // Same item order as for the blend state: record first, then the reference value.
        const void* record = ITEM(kGfxCmdSetStencilState, 0, void*);
        const int32_t stencilRef = ITEM(kGfxCmdSetStencilState, 1, int32_t);
        device.SetStencilState(GetRealState(static_cast<const DeviceStencilState*>(record)), stencilRef);
        return;
    }
    case kGfxCmdSetRasterState:
        device.SetRasterState(
            GetRealState(static_cast<const DeviceRasterState*>(ITEM(kGfxCmdSetRasterState, 0, void*))));
        return;
    case kGfxCmdCreateTextureCombiners:
    {
        auto* record = static_cast<ClientDeviceTextureCombiners*>(ITEM(kGfxCmdCreateTextureCombiners, 0, void*));
        // The stream carries the count and two flags, while the stage descriptions themselves are
        // read from the client's record.
        const GfxCmdTextureCombinersArgs args =
            ITEM(kGfxCmdCreateTextureCombiners, 1, GfxCmdTextureCombinersArgs);
        record->real = device.CreateTextureCombiners(args.count, record->stages, nullptr,
                                                     args.hasVertexColorOrLighting != 0, args.usesAddSpecular != 0);
        return;
    }
    case kGfxCmdDeleteTextureCombiners:
    {
        // The record's life ends here, on the worker: the client must write no later command that
        // names it. The real combiners go first because the pointer to them is kept in the record.
        auto* record = static_cast<ClientDeviceTextureCombiners*>(ITEM(kGfxCmdDeleteTextureCombiners, 0, void*));
        if (record->real != nullptr)
            device.DeleteTextureCombiners(record->real);
        DestroyClientTextureCombiners(record);
        return;
    }
    case kGfxCmdSetTextureCombiners:
    {
        auto* record = static_cast<ClientDeviceTextureCombiners*>(ITEM(kGfxCmdSetTextureCombiners, 0, void*));
        // The bindings and colours are consumed whether or not the combiners exist.
        const int count = std::clamp(record->stageCount, 0, int(kGfxMaxTextureCombinerStages));
        const uint8_t* bindings = count > 0 ? reader.ClaimRead(uint32_t(count) * kGfxTextureSlotBytes, 8) : nullptr;
        // The colours lie behind the whole binding array, not interleaved with it: for 3 stages,
        // three slots of kGfxTextureSlotBytes come first and then three Vector4f.
        const uint8_t* colors = count > 0 ? reader.ClaimRead(uint32_t(count) * sizeof(Vector4f), 4) : nullptr;
        if (record->real != nullptr && threadable != nullptr && count > 0 && bindings != nullptr &&
            colors != nullptr)
        {
            BuiltinTextureBinding textures[kGfxMaxTextureCombinerStages];
            Vector4f texColors[kGfxMaxTextureCombinerStages];
            for (int i = 0; i < count; ++i)
            {
                // The slot is copied into a local object rather than read in place; slots are
                // kGfxTextureSlotBytes apart in the stream.
                ResolvedTextureBinding slot;
                std::memcpy(static_cast<void*>(&slot), bindings + size_t(i) * kGfxTextureSlotBytes, sizeof(slot));
                // Sets the defaults first, so that any member the slot does not supply has a
                // defined value.
                textures[i].SetDefault();
                textures[i].textureID = slot.textureID;
                textures[i].dimension = slot.GetDimension();
                textures[i].texGen = slot.GetTexGen();
                textures[i].identityMatrix = slot.IsIdentityMatrix();
                textures[i].mipBias = slot.mipBias;
                textures[i].textureMatrix = slot.matrix;
                std::memcpy(&texColors[i], colors + size_t(i) * sizeof(Vector4f), sizeof(Vector4f));
            }
            threadable->SetTextureCombinersThreadable(record->real, textures, texColors);
        }
        // Comes after the device call, as bindings and colors point into the space that is given
        // back here.
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateGpuProgram:
    {
        // Source text, creation output and result slot are all addresses in the client's memory.
        // They have to stay valid until the reply, so the client has to wait for it.
        const GfxCmdCreateGpuProgram p = ITEM(kGfxCmdCreateGpuProgram, 0, GfxCmdCreateGpuProgram);
        GpuProgram* program = device.CreateGpuProgram(*static_cast<const std::string_view*>(p.source),
                                                      *static_cast<GpuProgramCreateOutput*>(const_cast<void*>(p.secondArg)));
        // The reply semaphore orders the store before the client's read.
        std::atomic_ref<GpuProgram*>(*static_cast<GpuProgram**>(p.resultSlot)).store(program, std::memory_order_release);
        // Once this is signalled the client may go on and drop what the payload points to. After
        // it, only the reader is used.
        SignalReply();
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetShaders:
    {
        // Three parallel arrays indexed by shader type, followed by the parameter bytes of the
        // types that have any.
        const GfxCmdSetShaders p = ITEM(kGfxCmdSetShaders, 0, GfxCmdSetShaders);
        // Starts out null, as do the other arrays, so a shader type without parameter bytes is
        // passed on with a null buffer.
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        // The blocks are claimed even when the device is not threadable, to keep the stream in
        // step. Sizes of 12, 0 and 7 put the first block at byte 0 and the third at byte 12, with
        // nothing claimed for the second. The buffers point into the reader's memory and are used
        // before any release.
        for (int t = 0; t < kShaderTypeCount; ++t)
        {
            programs[t] = static_cast<GpuProgram*>(const_cast<void*>(p.programs[t]));
            params[t] = static_cast<const GpuProgramParameters*>(p.parameters[t]);
            // Back to back, without alignment.
            if (p.parameterBytes[t] > 0)
                buffers[t] = reader.ClaimRead(uint32_t(p.parameterBytes[t]), 1);
        }
        if (threadable != nullptr)
            threadable->SetShadersThreadable(programs, params, buffers);
        return;
    }
    case kGfxCmdCreateShaderFogVariant:
    {
        const GfxCmdCreateShaderFogVariant p = ITEM(kGfxCmdCreateShaderFogVariant, 0, GfxCmdCreateShaderFogVariant);
        if (threadable != nullptr && p.programList != nullptr)
            threadable->CreateShaderFogVariant(static_cast<GpuProgram**>(const_cast<void*>(p.programList)),
                                               p.fogIndex);
        // Sent whether or not a variant was created: a client waiting for the reply would
        // otherwise stay blocked.
        SignalReply();
        return;
    }
    case kGfxCmdDeleteGPUSkinningInfo:
        device.DeleteGPUSkinningInfo(static_cast<GPUSkinningInfo*>(ITEM(kGfxCmdDeleteGPUSkinningInfo, 0, void*)));
        return;
    case kGfxCmdSkinOnGPU:
    {
        // The destination travels as the client proxy's cell: the real info gets the real VBO first.
        GPUSkinningInfo* info = static_cast<GPUSkinningInfo*>(ITEM(kGfxCmdSkinOnGPU, 0, void*));
        // The cell, not the VBO, is sent, so the real VBO is looked up when this command runs and
        // not when the client wrote it.
        void* cell = ITEM(kGfxCmdSkinOnGPU, 1, void*);
        const uint8_t last = ITEM(kGfxCmdSkinOnGPU, 2, uint8_t);
        if (info != nullptr)
            info->SetDestVBO(InCell<VBO>(cell));
        device.SkinOnGPU(info, last != 0);
        return;
    }
    case kGfxCmdUpdateSkinSourceData:
    {
        GPUSkinningInfo* info = static_cast<GPUSkinningInfo*>(ITEM(kGfxCmdUpdateSkinSourceData, 0, void*));
        // Vertices and skin travel as addresses, not as data. The client has to keep both arrays
        // alive and unchanged until the command has run.
        const void* vertices = ITEM(kGfxCmdUpdateSkinSourceData, 1, void*);
        const void* skin = ITEM(kGfxCmdUpdateSkinSourceData, 2, void*);
        const uint8_t dirty = ITEM(kGfxCmdUpdateSkinSourceData, 3, uint8_t);
        device.UpdateSkinSourceData(info, vertices, skin, dirty != 0);
        return;
    }
    case kGfxCmdUpdateSkinBonePoses:
    {
        GPUSkinningInfo* info = static_cast<GPUSkinningInfo*>(ITEM(kGfxCmdUpdateSkinBonePoses, 0, void*));
        const int32_t count = ITEM(kGfxCmdUpdateSkinBonePoses, 1, int32_t);
        // The poses follow the two fixed items as count matrices and are used in place.
        const uint8_t* poses = count > 0 ? reader.ClaimRead(uint32_t(count) * sizeof(Matrix4x4f), 4) : nullptr;
        // Tells two kinds of null apart. A count of zero or less is a valid request and reaches
        // the device as 0 poses; a positive count whose claim failed is dropped, because the
        // device would be told of poses that are not there.
        if (poses != nullptr || count <= 0)
            device.UpdateSkinBonePoses(info, count > 0 ? count : 0, reinterpret_cast<const Matrix4x4f*>(poses));
        return;
    }
    default:
        return;
    }
}

// Render surface commands name surfaces by client record. The create cases store the real surface
// in the record, the destroy case ends the record, and the others translate records into real
// handles just before the device call. The payloads are copied out first, so the read space can be
// given back after the device call.
void GfxDeviceWorker::ExecuteSurfaces(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdCreateRenderColorSurface:
    {
        auto* record = static_cast<ClientDeviceRenderSurface*>(ITEM(kGfxCmdCreateRenderColorSurface, 0, void*));
        const GfxCmdCreateRenderColorSurface p =
            ITEM(kGfxCmdCreateRenderColorSurface, 1, GfxCmdCreateRenderColorSurface);
        // The result goes straight into the client's record without a reply; commands later in the
        // stream find it there.
        record->real = device.CreateRenderColorSurface(TextureID(p.texture), p.width, p.height, p.samples, p.depth,
                                                       p.dimension, p.format, uint32_t(p.createFlags));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateRenderDepthSurface:
    {
        auto* record = static_cast<ClientDeviceRenderSurface*>(ITEM(kGfxCmdCreateRenderDepthSurface, 0, void*));
        const GfxCmdCreateRenderDepthSurface p =
            ITEM(kGfxCmdCreateRenderDepthSurface, 1, GfxCmdCreateRenderDepthSurface);
        record->real = device.CreateRenderDepthSurface(TextureID(p.texture), p.width, p.height, p.samples,
                                                       p.dimension, p.depthFormat, uint32_t(p.createFlags));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdDestroyRenderSurface:
    {
        auto* record = static_cast<ClientDeviceRenderSurface*>(ITEM(kGfxCmdDestroyRenderSurface, 0, void*));
        // The real handle is read before the record is deleted. Earlier commands naming this
        // record have already run, as the stream is in order, but the client may not name it in a
        // later one.
        RenderSurfaceHandle real = record->real;
        if (real != nullptr)
            device.DestroyRenderSurface(real);
        delete record;
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdDiscardContents:
    {
        // The record decides between the colour and the depth lookup; a null record goes to the
        // colour lookup.
        RenderSurfaceHandle real = RealSurfaceOrBackBuffer(ITEM(kGfxCmdDiscardContents, 0, void*), device);
        device.DiscardContents(real);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetRenderTargets:
    case kGfxCmdSetRenderTargetsWithFlags:
    {
        // Both commands begin with the same item, so it is read with the first command's code in
        // either case. The second adds the flags as item 1; for the first they are 0.
        const GfxCmdSetRenderTargets p = ITEM(kGfxCmdSetRenderTargets, 0, GfxCmdSetRenderTargets);
        const uint32_t flags =
            code == kGfxCmdSetRenderTargetsWithFlags ? uint32_t(ITEM(kGfxCmdSetRenderTargetsWithFlags, 1, int32_t)) : 0u;
        // Bounds the index into the payload's and the local colour arrays: a count of 6 is treated
        // as 4, a negative one as 0. Slots from count upwards stay null.
        const int count = std::clamp(p.count, 0, 4);
        RenderSurfaceHandle colors[4] = {};
        for (int slot = 0; slot < count; ++slot)
            colors[slot] = GetRealColorSurface(static_cast<RenderSurfaceHandle>(p.color[slot]), device);
        RenderSurfaceHandle depth = GetRealDepthSurface(static_cast<RenderSurfaceHandle>(p.depth), device);
        device.SetRenderTargetsWithFlags(count, colors, depth, p.mipLevel, p.cubeFace, flags);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdResolveColorSurface:
    {
        // Source and destination are two separate items here, read in that order; the depth
        // resolve below gets its two surfaces in a single struct.
        void* source = ITEM(kGfxCmdResolveColorSurface, 0, void*);
        void* destination = ITEM(kGfxCmdResolveColorSurface, 1, void*);
        device.ResolveColorSurface(GetRealColorSurface(static_cast<RenderSurfaceHandle>(source), device),
                                   GetRealColorSurface(static_cast<RenderSurfaceHandle>(destination), device));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdResolveDepthIntoTexture:
    {
        const GfxCmdSurfacePair p = ITEM(kGfxCmdResolveDepthIntoTexture, 0, GfxCmdSurfacePair);
        device.ResolveDepthIntoTexture(GetRealColorSurface(static_cast<RenderSurfaceHandle>(p.color), device),
                                       GetRealDepthSurface(static_cast<RenderSurfaceHandle>(p.depth), device));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdSetSurfaceFlags:
    {
        const GfxCmdSetSurfaceFlags p = ITEM(kGfxCmdSetSurfaceFlags, 0, GfxCmdSetSurfaceFlags);
        // Both masks are stored as signed integers in the payload and reinterpreted as unsigned
        // bits for the device.
        device.SetSurfaceFlags(RealSurfaceOrBackBuffer(p.surface, device), uint32_t(p.flags), uint32_t(p.keepFlags));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdGrabIntoRenderTexture:
    {
        const GfxCmdGrabIntoRenderTexture p = ITEM(kGfxCmdGrabIntoRenderTexture, 0, GfxCmdGrabIntoRenderTexture);
        // A surface that was not given stays null here. It does not go through the lookup, so this
        // command keeps "no surface" apart from the back buffer.
        device.GrabIntoRenderTexture(
            p.color != nullptr ? GetRealColorSurface(static_cast<RenderSurfaceHandle>(p.color), device) : nullptr,
            p.depth != nullptr ? GetRealDepthSurface(static_cast<RenderSurfaceHandle>(p.depth), device) : nullptr,
            p.x, p.y, p.width, p.height);
        reader.ReleaseReadData();
        return;
    }
    default:
        return;
    }
}

// Uploads share one pattern: read the fixed payload, get the pixel block through ReadStreamData,
// hand it to the device, release the read space. Depending on its size, the block lies in
// m_Scratch or in place in the reader, and in the second case it is valid only until the next
// release. The release must therefore stay behind the device call.
void GfxDeviceWorker::ExecuteTextures(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdUploadTexture2D:
    {
        const GfxCmdUploadTexture2D p = ITEM(kGfxCmdUploadTexture2D, 0, GfxCmdUploadTexture2D);
        // A negative size becomes 0 instead of a huge unsigned value: -1 cast directly would ask
        // for 4294967295 bytes.
        const uint8_t* data = ReadStreamData(reader, uint32_t(std::max(p.dataSize, 0)));
        // When the block could not be read, the upload is left out and the command still ends
        // normally.
        if (data != nullptr)
            device.UploadTexture2D(TextureID(p.texture), p.dimension, data, p.dataSize, p.width, p.height, p.format,
                                   p.rest[0], uint32_t(p.rest[1]), p.rest[2], p.rest[3], p.rest[4]);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdUploadTextureSubData2D:
    {
        const GfxCmdUploadTextureSubData2D p = ITEM(kGfxCmdUploadTextureSubData2D, 0, GfxCmdUploadTextureSubData2D);
        const uint8_t* data = ReadStreamData(reader, uint32_t(std::max(p.dataSize, 0)));
        if (data != nullptr)
            device.UploadTextureSubData2D(TextureID(p.texture), data, p.dataSize, p.rest[0], p.rest[1], p.rest[2],
                                          p.rest[3], p.rest[4], p.rest[5], p.rest[6]);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdUploadTextureCube:
    {
        const GfxCmdUploadTextureCube p = ITEM(kGfxCmdUploadTextureCube, 0, GfxCmdUploadTextureCube);
        const uint8_t* data = ReadStreamData(reader, uint32_t(std::max(p.dataSize, 0)));
        if (data != nullptr)
            device.UploadTextureCube(TextureID(p.texture), data, p.dataSize, p.rest[0], p.rest[1], p.rest[2],
                                     p.rest[3], uint32_t(p.rest[4]), p.rest[5]);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdUploadTexture3D:
    {
        // Reuses the cube payload's layout, but the rest values have another meaning: here rest[4]
        // is passed as a signed argument and rest[5] as an unsigned one, while the cube upload
        // does the reverse.
        const GfxCmdUploadTextureCube p = ITEM(kGfxCmdUploadTexture3D, 0, GfxCmdUploadTextureCube);
        const uint8_t* data = ReadStreamData(reader, uint32_t(std::max(p.dataSize, 0)));
        if (data != nullptr)
            device.UploadTexture3D(TextureID(p.texture), data, p.dataSize, p.rest[0], p.rest[1], p.rest[2],
                                   p.rest[3], p.rest[4], uint32_t(p.rest[5]));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdDeleteTexture:
        device.DeleteTexture(TextureID(ITEM(kGfxCmdDeleteTexture, 0, uint64_t)));
        reader.ReleaseReadData();
        return;
    case kGfxCmdCreateTiledTexture:
    {
        // A synchronous command: the client waits for the tile size, which is copied into its
        // result slot.
        const GfxCmdCreateTiledTexture p = ITEM(kGfxCmdCreateTiledTexture, 0, GfxCmdCreateTiledTexture);
        const GfxTileSize size =
            device.CreateTiledTexture(TextureID(p.firstArg), p.rest[0], p.rest[1], p.rest[2], p.rest[3], p.rest[4]);
        // The slot is optional; without one the size is dropped and the reply is still sent.
        if (p.resultSlot != nullptr)
            std::memcpy(p.resultSlot, &size, sizeof(size));
        reader.ReleaseReadData();
        // Behind the copy into the slot, so the client finds the size there when its wait returns.
        SignalReply();
        return;
    }
    case kGfxCmdUploadTextureTile:
    {
        const GfxCmdUploadTextureTile p = ITEM(kGfxCmdUploadTextureTile, 0, GfxCmdUploadTextureTile);
        // Unlike the other uploads, a tile without data is a request of its own: the device is
        // still called, with a null pointer and size 0. A block that could not be read ends up the
        // same way.
        const uint8_t* data = p.dataSize > 0 ? ReadStreamData(reader, uint32_t(p.dataSize)) : nullptr;
        device.UploadTextureTile(TextureID(p.firstArg), p.args[0], p.args[1], p.args[2], data,
                                 data != nullptr ? p.dataSize : 0, p.lastArg);
        reader.ReleaseReadData();
        return;
    }
    default:
        return;
    }
}

// Frame boundaries, presenting, fences, immediate mode, readbacks and statistics. Commands that
// return something write it into client memory and call SignalReply afterwards; commands without a
// reply run while the client goes on.
void GfxDeviceWorker::ExecuteFrame(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdBeginFrame:
        device.BeginFrame();
        return;
    case kGfxCmdEndFrame:
        device.EndFrame();
        return;
    case kGfxCmdPresentFrame:
    {
        const GfxCmdPresentFrame p = ITEM(kGfxCmdPresentFrame, 0, GfxCmdPresentFrame);
        // Bit 0 of hasRect tells whether a rectangle follows the payload. It must be read exactly
        // when the bit is set, or the next command code would be taken from the wrong place.
        if ((p.hasRect & 1) != 0)
        {
            const GfxPresentRect rect = reader.ReadValue<GfxPresentRect>(4);
            device.PresentFrame(&rect);
        }
        else
            device.PresentToScreen();
        // Uses the present semaphore, not the reply semaphore, so a pending present and a
        // synchronous command cannot take each other's signal. It is raised after the present call
        // has returned.
        if ((p.notAlreadyPending & 1) != 0)
            Signal();
        // The counter is set to the value the client sent and not incremented, so
        // GetPresentCounter reports the number of the last present that ran.
        m_PresentCounter.store(p.presentCounter, std::memory_order_seq_cst);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdHandleInvalidState:
    {
        bool* result = static_cast<bool*>(ITEM(kGfxCmdHandleInvalidState, 0, void*));
        const bool valid = device.HandleInvalidState();
        // Written before the reply, because the flag belongs to the waiting client and may be gone
        // once it has been woken.
        if (result != nullptr)
            *result = valid;
        SignalReply();
        return;
    }
    case kGfxCmdFinishRendering:
        // The reply follows the device call, so the client's wait covers it.
        device.FinishRendering();
        SignalReply();
        return;
    case kGfxCmdInsertCPUFence:
        reader.ReleaseReadData();
        // The release order pairs with the acquire load in WaitOnCPUFence: a client that sees the
        // new count also sees the worker's earlier writes. With fence 5 the client sleeps while
        // the counter is 4 and goes on at 5. The signed difference survives wrapping: fence 2
        // against counter 0xFFFFFFFF gives 3, still to wait.
        m_FenceCounter.fetch_add(1, std::memory_order_release);
        return;
    case kGfxCmdImmediateVertex:
    {
        const Float3 v = ITEM(kGfxCmdImmediateVertex, 0, Float3);
        device.ImmediateVertex(v.x, v.y, v.z);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdImmediateNormal:
    {
        const Float3 v = ITEM(kGfxCmdImmediateNormal, 0, Float3);
        device.ImmediateNormal(v.x, v.y, v.z);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdImmediateColor:
    {
        const ColorRGBAf c = ITEM(kGfxCmdImmediateColor, 0, ColorRGBAf);
        device.ImmediateColor(c.r, c.g, c.b, c.a);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdImmediateTexCoordAll:
    {
        const Float3 v = ITEM(kGfxCmdImmediateTexCoordAll, 0, Float3);
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdImmediateTexCoord:
    {
        const UnitFloat3 v = ITEM(kGfxCmdImmediateTexCoord, 0, UnitFloat3);
        // Takes the texture unit from the payload; the command above carries coordinates alone and
        // leaves the unit out.
        device.ImmediateTexCoord(v.unit, v.x, v.y, v.z);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdImmediateBegin:
        device.ImmediateBegin(GfxPrimitiveType(ITEM(kGfxCmdImmediateBegin, 0, int32_t)));
        return;
    case kGfxCmdImmediateEnd:
        device.ImmediateEnd();
        reader.ReleaseReadData();
        return;
    case kGfxCmdCaptureScreenshot:
    {
        const GfxCmdCaptureScreenshot p = ITEM(kGfxCmdCaptureScreenshot, 0, GfxCmdCaptureScreenshot);
        // The pixels go directly into the client's buffer, which has to stay valid until the
        // reply.
        const bool ok =
            device.CaptureScreenshot(p.left, p.bottom, p.width, p.height, static_cast<uint8_t*>(p.destination));
        if (p.result != nullptr)
            *p.result = ok;
        reader.ReleaseReadData();
        SignalReply();
        return;
    }
    case kGfxCmdReadbackImage:
    {
        const GfxCmdReadbackImage p = ITEM(kGfxCmdReadbackImage, 0, GfxCmdReadbackImage);
        // Without an image the result is false and the device is not called; the reply goes out in
        // either case.
        const bool ok = p.image != nullptr && device.ReadbackImage(*static_cast<ImageReference*>(p.image), p.left,
                                                                   p.bottom, p.width, p.height, p.destX, p.destY);
        if (p.result != nullptr)
            *p.result = ok;
        SignalReply();
        return;
    }
    case kGfxCmdReservedSyncCall:
        device.ReservedSyncCall(ITEM(kGfxCmdReservedSyncCall, 0, uint64_t));
        // Sent after the device call has returned, which makes the call synchronous for the
        // client.
        SignalReply();
        return;
    case kGfxCmdResetFrameStats:
        device.ResetFrameStats();
        return;
    case kGfxCmdBeginFrameStats:
        device.GetFrameStats().BeginFrameTiming();
        // Restarts the reader's wait time together with the frame timing, so that the amount
        // subtracted at the end covers this frame alone.
        reader.ResetReaderWaitTime();
        return;
    case kGfxCmdEndFrameStats:
    {
        GfxDeviceStats& stats = device.GetFrameStats();
        // Closes the measurement first, so that secondTime holds the full span; the wait is taken
        // off afterwards. A span of 16 with 5 spent waiting leaves 11.
        stats.EndSecondTiming();
        // Time spent waiting for commands is not rendering time.
        stats.secondTime -= float(reader.GetReaderWaitTime());
        return;
    }
    case kGfxCmdSaveStats:
        device.SaveStats();
        return;
    case kGfxCmdRestoreStats:
        device.RestoreStats();
        return;
    case kGfxCmdSynchronizeStats:
    {
        // The same mutex guards GetLastFrameStats, so a client copying the snapshot on another
        // thread gets one complete set of counters. The snapshot stays as it is until the next of
        // these commands.
        Mutex::AutoLock lock(m_StatisticsMutex);
        m_StatisticsSnapshot = device.GetFrameStats();
        return;
    }
    case kGfxCmdReadRemoteCapabilities:
    {
        // The capability record crosses as its first 288 bytes (the whole record when it is shorter).
        const uint32_t size = uint32_t(std::min<size_t>(sizeof(GfxDeviceCaps), 288));
        // The answer goes back through the reply blocks of the stream instead of a pointer into
        // client memory, and this case adds no SignalReply of its own.
        WriteReplyData(reader, &GetGraphicsCaps(), size);
        return;
    }
    default:
        return;
    }
}

// Static and dynamic batching, each a bracket of begin, meshes and end on the real device, plus
// the batching counters. Whatever is not a batching command goes on to ExecuteVBOCommand, which
// handles the VBOs and the dynamic VBO.
void GfxDeviceWorker::ExecuteGeometry(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdBeginStaticBatching:
    {
        const GfxCmdBeginStaticBatching p = ITEM(kGfxCmdBeginStaticBatching, 0, GfxCmdBeginStaticBatching);
        device.BeginStaticBatching(ToChannels(p.channels), GfxPrimitiveType(p.topology));
        return;
    }
    case kGfxCmdStaticBatchMesh:
    {
        const GfxCmdStaticBatchMesh p = ITEM(kGfxCmdStaticBatchMesh, 0, GfxCmdStaticBatchMesh);
        // The indices are sent as an address, so the client's index array has to live until this
        // command has run. The offsets and counts are stored signed and passed on unsigned.
        device.StaticBatchMesh(uint32_t(p.firstVertex), uint32_t(p.vertexCount), p.indices, uint32_t(p.firstByte),
                               uint32_t(p.indexCount));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdEndStaticBatching:
    {
        const GfxCmdEndStaticBatching p = ITEM(kGfxCmdEndStaticBatching, 0, GfxCmdEndStaticBatching);
        // The batch's VBO is found through the client's cell when the command runs.
        if (VBO* vbo = InCell<VBO>(p.vboCell))
            device.EndStaticBatching(*vbo, ToMatrix(p.matrix), p.transformType, p.channels);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdBeginDynamicBatching:
    {
        const GfxCmdBeginDynamicBatching p = ITEM(kGfxCmdBeginDynamicBatching, 0, GfxCmdBeginDynamicBatching);
        device.BeginDynamicBatching(ToChannels(p.channels), p.channelMask, size_t(p.vertexCapacity),
                                    size_t(p.indexCapacity), GfxPrimitiveType(p.topology));
        return;
    }
    case kGfxCmdDynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh p = ITEM(kGfxCmdDynamicBatchMesh, 0, GfxCmdDynamicBatchMesh);
        // Vertices and indices are addresses in client memory, as with static batches; the matrix
        // is the part that was copied into the stream.
        device.DynamicBatchMesh(ToMatrix(p.matrix), p.vertices, uint32_t(p.firstVertex), uint32_t(p.vertexCount),
                                p.indices, uint32_t(p.firstIndex), uint32_t(p.indexCount));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdDynamicBatchSprite:
    {
        const GfxCmdDynamicBatchSprite p = ITEM(kGfxCmdDynamicBatchSprite, 0, GfxCmdDynamicBatchSprite);
        const Matrix4x4f matrix = ToMatrix(p.matrix);
        // The colour is packed into four bytes, taken in memory order as red, green, blue and
        // alpha. Dividing by 255 maps 255 to 1.0 and 51 to 0.2.
        const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&p.color);
        const ColorRGBAf color(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
        // The field named unused decides whether the matrix is passed: zero hands the device a
        // null pointer instead. Vertices and indices are stored as integers and turned back into
        // pointers into client memory.
        device.DynamicBatchSprite(p.unused != 0 ? &matrix : nullptr,
                                  reinterpret_cast<const SpriteVertex*>(uintptr_t(p.vertices)),
                                  uint32_t(p.vertexCount), reinterpret_cast<const uint16_t*>(uintptr_t(p.indices)),
                                  uint32_t(p.indexCount), color);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdEndDynamicBatching:
        device.EndDynamicBatching(ITEM(kGfxCmdEndDynamicBatching, 0, int32_t));
        reader.ReleaseReadData();
        return;
    case kGfxCmdAddBatchingStats:
    {
        struct Payload
        {
            int32_t tris, verts, calls;
        };
        const Payload p = ITEM(kGfxCmdAddBatchingStats, 0, Payload);
        device.AddBatchingStats(p.tris, p.verts, p.calls);
        reader.ReleaseReadData();
        return;
    }
    default:
        // The codes that reach this point belong to VBOs, so the default hands them on instead of
        // dropping them.
        ExecuteVBOCommand(code, reader);
        return;
    }
}

// Compute buffers, programs, constant buffers and draws without vertex data. Buffers are named by
// an id that is 64 bits wide in the stream and 32 bits for the device; programs and constant
// buffers are named by client cells whose real member the create commands fill.
void GfxDeviceWorker::ExecuteCompute(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    // Size of the local tables for constant buffers. Longer lists are still read to their end, but
    // entries from index 16 on are dropped.
    const unsigned kMaxBuffers = 16;
    switch (code)
    {
    case kGfxCmdSetComputeBufferData:
    {
        const uint64_t handle = ITEM(kGfxCmdSetComputeBufferData, 0, uint64_t);
        const uint64_t size = ITEM(kGfxCmdSetComputeBufferData, 1, uint64_t);
        if (size > 0xFFFFFFFFu)
            return;
        // The scratch array grows and is not shrunk, so later commands reuse it. It is shared with
        // ReadStreamData: its contents hold until the next command that copies into it.
        if (m_Scratch.size() < size)
            m_Scratch.resize_uninitialized(size_t(size));
        // The data comes as bulk data whatever its size, without the in-place path of
        // ReadStreamData, so the client must write it as bulk data too. If the read fails, the
        // buffer is left as it was.
        if (reader.ReadBulkData(m_Scratch.data(), uint32_t(size), kGfxBulkAlignment, kGfxBulkChunkSize))
            device.SetComputeBufferData(uint32_t(handle), m_Scratch.data(), size_t(size));
        return;
    }
    case kGfxCmdGetComputeBufferData:
    {
        const uint64_t a = ITEM(kGfxCmdGetComputeBufferData, 0, uint64_t);
        const uint64_t c = ITEM(kGfxCmdGetComputeBufferData, 1, uint64_t);
        const uint64_t b = ITEM(kGfxCmdGetComputeBufferData, 2, uint64_t);
        // The stream order differs from the argument order: item 1 is the size and item 2 the
        // destination. The device writes straight into the client's memory, which therefore has to
        // stay valid until the reply below.
        device.GetComputeBufferData(uint32_t(a), reinterpret_cast<void*>(uintptr_t(b)), size_t(c));
        reader.ReleaseReadData();
        SignalReply();
        return;
    }
    case kGfxCmdCopyComputeBufferCount:
    {
        const uint64_t source = ITEM(kGfxCmdCopyComputeBufferCount, 0, uint64_t);
        const uint64_t destination = ITEM(kGfxCmdCopyComputeBufferCount, 1, uint64_t);
        const int32_t offset = ITEM(kGfxCmdCopyComputeBufferCount, 2, int32_t);
        device.CopyComputeBufferCount(uint32_t(source), uint32_t(destination), uint32_t(offset));
        return;
    }
    case kGfxCmdSetRandomWriteTargetTexture:
    {
        // Read on its own line so that the index is taken before the texture that follows it.
        const int32_t index = ITEM(kGfxCmdSetRandomWriteTargetTexture, 0, int32_t);
        device.SetRandomWriteTargetTexture(index, TextureID(ITEM(kGfxCmdSetRandomWriteTargetTexture, 1, uint64_t)));
        return;
    }
    case kGfxCmdSetRandomWriteTargetBuffer:
    {
        const int32_t index = ITEM(kGfxCmdSetRandomWriteTargetBuffer, 0, int32_t);
        device.SetRandomWriteTargetBuffer(index, uint32_t(ITEM(kGfxCmdSetRandomWriteTargetBuffer, 1, uint64_t)));
        return;
    }
    case kGfxCmdClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return;
    case kGfxCmdCreateComputeProgram:
    {
        auto* cell = static_cast<ClientComputeProgramCell*>(ITEM(kGfxCmdCreateComputeProgram, 0, void*));
        const uint64_t size = ITEM(kGfxCmdCreateComputeProgram, 1, uint64_t);
        if (size > 0xFFFFFFFFu)
            return;
        if (m_Scratch.size() < size)
            m_Scratch.resize_uninitialized(size_t(size));
        // The read comes first in the condition, so the program's bytes leave the stream even when
        // there is no cell to store the result in. The program handle is kept in the cell as an
        // integer and turned back into a handle for dispatch and destruction.
        if (reader.ReadBulkData(m_Scratch.data(), uint32_t(size), kGfxBulkAlignment, kGfxBulkChunkSize) &&
            cell != nullptr)
            cell->real = uint64_t(reinterpret_cast<uintptr_t>(device.CreateComputeProgram(m_Scratch.data(), size_t(size))));
        return;
    }
    case kGfxCmdDestroyComputeProgram:
    {
        auto* cell = static_cast<ClientComputeProgramCell*>(ITEM(kGfxCmdDestroyComputeProgram, 0, void*));
        if (cell == nullptr)
            return;
        // The real handle is taken out of the cell before the cell is deleted. The worker ends the
        // cell's life, so the client may not name it in a later command.
        ComputeProgramHandle real = reinterpret_cast<ComputeProgramHandle>(uintptr_t(cell->real));
        device.DestroyComputeProgram(real);
        delete cell;
        return;
    }
    case kGfxCmdCreateComputeConstantBuffers:
    case kGfxCmdDestroyComputeConstantBuffers:
    {
        // Both commands have the same layout, but the code is a template argument and must be a
        // constant, hence one read for each. Only the chosen branch runs, so one count is taken.
        const int32_t count = code == kGfxCmdCreateComputeConstantBuffers
                                  ? ITEM(kGfxCmdCreateComputeConstantBuffers, 0, int32_t)
                                  : ITEM(kGfxCmdDestroyComputeConstantBuffers, 0, int32_t);
        ClientComputeConstantBufferCell* cells[kMaxBuffers] = {};
        // Runs over the full count to keep the stream in step: a count of 20 reads 20 pointers and
        // keeps the first 16. A count of zero or less reads none and leaves used at 0.
        for (int32_t i = 0; i < count; ++i)
        {
            void* cell = reader.ReadValue<void*>(8);
            if (unsigned(i) < kMaxBuffers)
                cells[i] = static_cast<ClientComputeConstantBufferCell*>(cell);
        }
        const unsigned used = unsigned(std::clamp<int32_t>(count, 0, int32_t(kMaxBuffers)));
        ComputeBufferHandle handles[kMaxBuffers] = {};
        if (code == kGfxCmdCreateComputeConstantBuffers)
        {
            uint32_t sizes[kMaxBuffers] = {};
            // The sizes come from the client's cells, not from the stream. A missing cell keeps
            // its place with size 0, so the indices of cells, sizes and handles stay the same.
            for (unsigned i = 0; i < used; ++i)
                sizes[i] = cells[i] != nullptr ? cells[i]->size : 0;
            device.CreateComputeConstantBuffers(used, sizes, handles);
            // Written back after the one device call that creates the whole set; later commands
            // find the real buffers through the cells.
            for (unsigned i = 0; i < used; ++i)
                if (cells[i] != nullptr)
                    cells[i]->real = uint64_t(reinterpret_cast<uintptr_t>(handles[i]));
        }
        else
        {
            // Collects the handles before the cells holding them are deleted, then destroys the
            // buffers together. A missing cell leaves a null handle at its index.
            for (unsigned i = 0; i < used; ++i)
                if (cells[i] != nullptr)
                {
                    handles[i] = reinterpret_cast<ComputeBufferHandle>(uintptr_t(cells[i]->real));
                    delete cells[i];
                }
            device.DestroyComputeConstantBuffers(used, handles);
        }
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdCreateComputeBuffer:
    {
        const uint64_t id = ITEM(kGfxCmdCreateComputeBuffer, 0, uint64_t);
        const uint64_t count = ITEM(kGfxCmdCreateComputeBuffer, 1, uint64_t);
        const uint64_t stride = ITEM(kGfxCmdCreateComputeBuffer, 2, uint64_t);
        const int32_t flags = ITEM(kGfxCmdCreateComputeBuffer, 3, int32_t);
        device.CreateComputeBuffer(uint32_t(id), size_t(count), size_t(stride), uint32_t(flags));
        return;
    }
    case kGfxCmdDestroyComputeBuffer:
        device.DestroyComputeBuffer(uint32_t(ITEM(kGfxCmdDestroyComputeBuffer, 0, uint64_t)));
        return;
    case kGfxCmdDispatchComputeProgram:
    {
        auto* cell = static_cast<ClientComputeProgramCell*>(ITEM(kGfxCmdDispatchComputeProgram, 0, void*));
        const int32_t x = ITEM(kGfxCmdDispatchComputeProgram, 1, int32_t);
        const int32_t y = ITEM(kGfxCmdDispatchComputeProgram, 2, int32_t);
        const int32_t z = ITEM(kGfxCmdDispatchComputeProgram, 3, int32_t);
        // Without a cell there is nothing to dispatch; the three group counts have been consumed
        // by then.
        if (cell != nullptr)
            device.DispatchComputeProgram(reinterpret_cast<ComputeProgramHandle>(uintptr_t(cell->real)), unsigned(x),
                                          unsigned(y), unsigned(z));
        return;
    }
    case kGfxCmdDrawNullGeometry:
    {
        const int32_t topology = ITEM(kGfxCmdDrawNullGeometry, 0, int32_t);
        const int32_t vertices = ITEM(kGfxCmdDrawNullGeometry, 1, int32_t);
        const int32_t instances = ITEM(kGfxCmdDrawNullGeometry, 2, int32_t);
        device.DrawNullGeometry(GfxPrimitiveType(topology), vertices, instances);
        return;
    }
    case kGfxCmdDrawNullGeometryIndirect:
    {
        const int32_t topology = ITEM(kGfxCmdDrawNullGeometryIndirect, 0, int32_t);
        const uint64_t buffer = ITEM(kGfxCmdDrawNullGeometryIndirect, 1, uint64_t);
        const int32_t offset = ITEM(kGfxCmdDrawNullGeometryIndirect, 2, int32_t);
        device.DrawNullGeometryIndirect(GfxPrimitiveType(topology), uint32_t(buffer), uint32_t(offset));
        return;
    }
    case kGfxCmdUpdateComputeConstantBuffers:
    {
        const int32_t count = ITEM(kGfxCmdUpdateComputeConstantBuffers, 0, int32_t);
        const int32_t mask = ITEM(kGfxCmdUpdateComputeConstantBuffers, 1, int32_t);
        ComputeBufferHandle handles[kMaxBuffers] = {};
        // Sizes and offsets are gathered for a check; the device itself gets the sizes and one
        // pointer to the data, so it relies on the blocks lying back to back.
        uint32_t sizes[kMaxBuffers] = {};
        uint32_t offsets[kMaxBuffers] = {};
        // Each entry is the cell pointer, the size, the offset and the bind point. They are read
        // in full before the index is tested, so an entry past the table is skipped without losing
        // the position.
        for (int32_t i = 0; i < count; ++i)
        {
            auto* cell = static_cast<ClientComputeConstantBufferCell*>(reader.ReadValue<void*>(8));
            const int32_t size = reader.ReadValue<int32_t>(4);
            const int32_t offset = reader.ReadValue<int32_t>(4);
            reader.ReadValue<int32_t>(4); // the bind point: buffer i is bound at index i
            if (unsigned(i) >= kMaxBuffers)
                continue;
            handles[i] = cell != nullptr ? reinterpret_cast<ComputeBufferHandle>(uintptr_t(cell->real)) : nullptr;
            sizes[i] = uint32_t(size);
            offsets[i] = uint32_t(offset);
        }
        // The length of the whole data block follows the entries; the data itself comes as one
        // bulk block.
        const uint64_t total = reader.ReadValue<uint64_t>(8);
        if (total > 0x7FFFFFFFu)
        {
            ErrorString("GfxDevice: compute constant data larger than the stream can carry; the stream cannot be "
                        "read on");
            return;
        }
        if (m_Scratch.size() < total)
            m_Scratch.resize_uninitialized(size_t(total));
        if (!reader.ReadBulkData(m_Scratch.data(), uint32_t(total), kGfxBulkAlignment, kGfxBulkChunkSize))
            return;
        const unsigned used = unsigned(std::clamp<int32_t>(count, 0, int32_t(kMaxBuffers)));
        // The blocks follow each other in the data; a block reaching past it is a stream out of step.
        for (unsigned i = 0; i < used; ++i)
        {
            // Sizes of 64 and 32 need offsets 0 and 64 and a total of at least 96. An offset of 80
            // for the second block would leave a gap and be refused. The sums are made in 64 bits
            // so that a large offset plus a size cannot wrap and pass the test.
            const uint64_t expected = i == 0 ? 0 : uint64_t(offsets[i - 1]) + sizes[i - 1];
            if (offsets[i] != expected || uint64_t(offsets[i]) + sizes[i] > total)
            {
                // The bulk data has been consumed by now, so dropping the update leaves the reader
                // at the next command.
                ErrorString("GfxDevice: compute constant buffers whose data does not fit; skipped");
                return;
            }
        }
        device.UpdateComputeConstantBuffers(used, handles, uint32_t(mask), sizes, m_Scratch.data());
        return;
    }
    case kGfxCmdUpdateComputeResources:
    {
        // Four lists follow one another: textures, samplers, buffers and writable buffers. Each
        // starts with its own count, so a list can only be found by reading the one before it to
        // the end.
        ComputeResourceBindings bindings;
        constexpr int32_t kMax = ComputeResourceBindings::kMaxBindings;
        // Entries past 16 are read and dropped, so that the stream stays in step.
        const int32_t textures = reader.ReadValue<int32_t>(4);
        for (int32_t i = 0; i < textures; ++i)
        {
            const uint64_t texture = reader.ReadValue<uint64_t>(8);
            const int32_t bindPoint = reader.ReadValue<int32_t>(4);
            if (i < kMax)
            {
                bindings.textures[i] = texture;
                bindings.textureBindPoints[i] = bindPoint;
            }
        }
        const int32_t samplers = reader.ReadValue<int32_t>(4);
        for (int32_t i = 0; i < samplers; ++i)
        {
            // A sampler entry is a single 32-bit value, unlike the others, which pair a 64-bit id
            // with a bind point.
            const uint32_t bindPoint = reader.ReadValue<uint32_t>(4);
            if (i < kMax)
                bindings.samplerBindPoints[i] = bindPoint;
        }
        const int32_t buffers = reader.ReadValue<int32_t>(4);
        for (int32_t i = 0; i < buffers; ++i)
        {
            const uint64_t buffer = reader.ReadValue<uint64_t>(8);
            const int32_t bindPoint = reader.ReadValue<int32_t>(4);
            if (i < kMax)
            {
                bindings.buffers[i] = buffer;
                bindings.bufferBindPoints[i] = bindPoint;
            }
        }
        const int32_t writeBuffers = reader.ReadValue<int32_t>(4);
        for (int32_t i = 0; i < writeBuffers; ++i)
        {
            const uint64_t buffer = reader.ReadValue<uint64_t>(8);
            // Writable buffers carry a second id for their counter between the buffer and the bind
            // point, which makes these entries longer than those of the plain buffers.
            const uint64_t counter = reader.ReadValue<uint64_t>(8);
            const int32_t bindPoint = reader.ReadValue<int32_t>(4);
            if (i < kMax)
            {
                bindings.writeBuffers[i] = buffer;
                bindings.writeBufferCounters[i] = counter;
                bindings.writeBufferBindPoints[i] = bindPoint;
            }
        }
        // The counts are cut to what was stored: 20 textures give 16, a negative count gives 0.
        bindings.textureCount = std::clamp(textures, 0, kMax);
        bindings.samplerCount = std::clamp(samplers, 0, kMax);
        bindings.bufferCount = std::clamp(buffers, 0, kMax);
        bindings.writeBufferCount = std::clamp(writeBuffers, 0, kMax);
        // May come before the device call, because bindings holds copies and no pointer into the
        // read space.
        reader.ReleaseReadData();
        device.UpdateComputeResources(bindings);
        return;
    }
    default:
        LogEngineMessageFormat(kLogError, 0, __LINE__, "Gfx command not handled: %d (Last command: %d)", code,
                               GetLastCommand());
        // Returns with the command's payload, if it has one, still unread.
        return;
    }
}

// The real VBOs behind ThreadedVBO proxies (held in the proxies' cells) and the real device's dynamic VBO
// behind ThreadedDynamicVBO.
void GfxDeviceWorker::ExecuteVBOCommand(int32_t code, CommandRingBuffer& reader)
{
    GfxDevice& device = *m_Device;
    switch (code)
    {
    case kGfxCmdVBOCreate:
    {
        // The cell is allocated by the client and filled here. Commands later in the stream reach
        // the VBO through it, which is why the client can go on without knowing the real pointer.
        void* cell = ITEM(kGfxCmdVBOCreate, 0, void*);
        // The proxy reads the cell for its memory size without waiting for this command.
        if (cell != nullptr)
            std::atomic_ref<VBO*>(*static_cast<VBO**>(cell)).store(device.CreateVBO(), std::memory_order_release);
        return;
    }
    case kGfxCmdVBODelete:
    {
        void* cell = ITEM(kGfxCmdVBODelete, 0, void*);
        if (cell == nullptr)
            return;
        if (VBO* vbo = InCell<VBO>(cell))
            device.DeleteVBO(vbo);
        // The cell is freed even when it holds no VBO, and after the VBO has been looked up
        // through it. The client gives the cell up when it writes this command.
        FreeVBOCell(cell);
        return;
    }
    case kGfxCmdVBOUpdateVertexData:
    {
        void* cell = ITEM(kGfxCmdVBOUpdateVertexData, 0, void*);
        VertexBufferData data = ITEM(kGfxCmdVBOUpdateVertexData, 1, VertexBufferData);
        // The pointer in the payload is the client's and is not read through: that it is set
        // merely says that bytes follow. It is replaced by the address of the streamed copy before
        // the VBO sees it.
        if (data.data != nullptr)
            data.data = ReadStreamData(reader, data.dataSize);
        // Tested after the bytes have been taken from the stream, so an empty cell drops the
        // update without losing the position.
        if (VBO* vbo = InCell<VBO>(cell))
            vbo->UpdateVertexData(data);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdVBOUpdateIndexData:
    {
        void* cell = ITEM(kGfxCmdVBOUpdateIndexData, 0, void*);
        const int32_t count = ITEM(kGfxCmdVBOUpdateIndexData, 1, int32_t);
        const int32_t third = ITEM(kGfxCmdVBOUpdateIndexData, 2, int32_t);
        // Indices are 16 bits wide: 6 indices are 12 bytes. A negative count is treated as no
        // data.
        const uint32_t bytes = count > 0 ? uint32_t(count) * 2u : 0u;
        const uint8_t* indices = ReadStreamData(reader, bytes);
        IndexBufferData data;
        data.indices = bytes > 0 ? reinterpret_cast<const uint16_t*>(indices) : nullptr;
        // When the block could not be read, the count falls to 0 together with the null index
        // pointer, so the VBO is not told of indices it cannot reach.
        data.count = indices != nullptr ? std::max(count, 0) : 0;
        data.topologyMask = uint32_t(third);
        if (VBO* vbo = InCell<VBO>(cell))
            vbo->UpdateIndexData(data);
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdVBODraw:
    {
        const GfxCmdVBODraw p = ITEM(kGfxCmdVBODraw, 0, GfxCmdVBODraw);
        // A cell without a real VBO skips the draw; the payload has been consumed whole by then.
        if (VBO* vbo = InCell<VBO>(p.vboCell))
            vbo->DrawVBO(ToChannels(p.channels), uint32_t(p.firstIndexByte), uint32_t(p.indexCount), p.topology,
                         uint32_t(p.firstVertex), uint32_t(p.vertexCount));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdVBODrawCustomIndexed:
    {
        const GfxCmdVBODrawCustomIndexed p = ITEM(kGfxCmdVBODrawCustomIndexed, 0, GfxCmdVBODrawCustomIndexed);
        // Widened before the multiplication: 1500000000 indices are 3000000000 bytes, more than a
        // signed 32-bit integer holds.
        const int64_t bytes = int64_t(p.indexCount) * 2;
        if (bytes < 0 || bytes > 0xFFFFFFFFll)
            return;
        if (m_Scratch.size() < size_t(bytes))
            m_Scratch.resize_uninitialized(size_t(bytes));
        // These indices come as bulk data whatever their size and are copied to the scratch array,
        // where they stay valid for the draw below.
        if (!reader.ReadBulkData(m_Scratch.data(), uint32_t(bytes), kGfxBulkAlignment, kGfxBulkChunkSize))
            return;
        if (VBO* vbo = InCell<VBO>(p.vboCell))
            vbo->DrawCustomIndexed(ToChannels(p.channels), reinterpret_cast<const uint16_t*>(m_Scratch.data()),
                                   uint32_t(p.indexCount), p.topology, uint32_t(p.vertexRangeBegin),
                                   uint32_t(p.vertexRangeEnd), uint32_t(p.drawnVertexCount));
        return;
    }
    case kGfxCmdVBORecreate:
        if (VBO* vbo = InCell<VBO>(ITEM(kGfxCmdVBORecreate, 0, void*)))
            vbo->Recreate();
        return;
    case kGfxCmdVBOUnmapVertexStream:
    {
        reader.ReleaseReadData();
        // Three commands share this payload, and value means something else in each: the number of
        // bytes here, the stream mode in the mode command, and a flag in the dynamic-indices
        // command.
        const GfxCmdVBOStream p = ITEM(kGfxCmdVBOUnmapVertexStream, 0, GfxCmdVBOStream);
        const uint32_t bytes = p.value > 0 ? uint32_t(p.value) : 0u;
        VBO* vbo = InCell<VBO>(p.vboCell);
        // A mapping is not attempted while the device reports an invalid state. The bytes still
        // follow in the stream, so they have to be read away.
        if (vbo == nullptr || !device.IsValidState())
        {
            // The bytes are consumed without a mapping.
            reader.ReadBulkData(nullptr, bytes, kGfxBulkAlignment, kGfxBulkChunkSize);
            return;
        }
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, unsigned(p.stream)))
        {
            ErrorString("Failed to map vertex stream!");
            reader.ReadBulkData(nullptr, bytes, kGfxBulkAlignment, kGfxBulkChunkSize);
            return;
        }
        // Copies from the stream directly into the mapped vertex memory, without the scratch
        // array. The bytes must be in place before the stream is unmapped below.
        reader.ReadBulkData(mapped.buffer, bytes, kGfxBulkAlignment, kGfxBulkChunkSize);
        if (mapped.buffer != nullptr)
            vbo->UnmapVertexStream(unsigned(p.stream));
        return;
    }
    case kGfxCmdVBOSetVertexStreamMode:
    {
        const GfxCmdVBOStream p = ITEM(kGfxCmdVBOSetVertexStreamMode, 0, GfxCmdVBOStream);
        if (VBO* vbo = InCell<VBO>(p.vboCell))
            vbo->SetVertexStreamMode(unsigned(p.stream), p.value);
        return;
    }
    case kGfxCmdVBOSetIndicesDynamic:
    {
        const GfxCmdVBOStream p = ITEM(kGfxCmdVBOSetIndicesDynamic, 0, GfxCmdVBOStream);
        if (VBO* vbo = InCell<VBO>(p.vboCell))
            vbo->SetIndicesDynamic(p.value != 0);
        return;
    }
    case kGfxCmdVBOUseAsStreamOutput:
        if (VBO* vbo = InCell<VBO>(ITEM(kGfxCmdVBOUseAsStreamOutput, 0, void*)))
            vbo->UseAsStreamOutput();
        return;
    case kGfxCmdDynamicVBOReleaseChunk:
    {
        const GfxCmdDynamicVBOReleaseChunk p = ITEM(kGfxCmdDynamicVBOReleaseChunk, 0, GfxCmdDynamicVBOReleaseChunk);
        // Both products are made in 64 bits: 1000 vertices with a stride of 32 are 32000 bytes,
        // and 1500 indices are 3000.
        const int64_t vertexBytes = int64_t(p.vertexCount) * int64_t(p.vertexStride);
        const int64_t indexBytes = int64_t(p.indexCount) * 2;
        if (p.vertexCount < 0 || p.indexCount < 0 || p.vertexStride < 0 || vertexBytes > 0xFFFFFFFFll)
            return;
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Asks the real dynamic VBO for a chunk the streamed data can be written into. Without
        // indices it gets a null instead of an address, matching the index block that is then
        // absent from the stream.
        const bool ok = dynamic.GetChunk(p.channelMask, uint32_t(p.vertexCount), uint32_t(p.indexCount), p.topology,
                                         &vertices, p.indexCount != 0 ? &indices : nullptr);
        // Resets both pointers, so that the reads below get null destinations whatever a failed
        // call may have left in them.
        if (!ok)
            vertices = indices = nullptr;
        // A refused chunk still consumes its bytes (null destinations).
        reader.ReadBulkData(vertices, uint32_t(vertexBytes), kGfxBulkAlignment, kGfxBulkChunkSize);
        // The client writes an index block only when there are indices, so the read depends on the
        // same test.
        if (p.indexCount != 0)
            reader.ReadBulkData(indices, uint32_t(indexBytes), kGfxBulkAlignment, kGfxBulkChunkSize);
        // Closes the chunk after both blocks are in it. A chunk that was refused was not opened
        // and must not be released.
        if (ok)
            dynamic.ReleaseChunk(uint32_t(p.vertexCount), uint32_t(p.indexCount));
        reader.ReleaseReadData();
        return;
    }
    case kGfxCmdDynamicVBODrawChunk:
    {
        const GfxCmdDynamicVBODrawChunk p = ITEM(kGfxCmdDynamicVBODrawChunk, 0, GfxCmdDynamicVBODrawChunk);
        // Carries no vertex data: the contents came with the release-chunk command, which has to
        // stand earlier in the stream.
        device.GetDynamicVBO().DrawChunk(p.channelMask);
        reader.ReleaseReadData();
        return;
    }
    default:
        return;
    }
}
