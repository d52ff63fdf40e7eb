/*
 * Replays recorded device commands after refreshing the values that may have changed since
 * recording. Construction copies the bytes and patch entries and cuts out a second, small table
 * with the last fog values. Call then takes one of two routes: while the client serializes, it
 * queues the call command and the fresh values, which ApplyPatchesFromStream reads back; otherwise
 * it patches the bytes in place and has them run at once. Writer and reader must walk the patches
 * in the same order, because the stream holds bare values without offsets or sizes.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
// The global sheet replays take fresh values from (the shader system's, when installed).
const IShaderPropertySheet* GlobalSheet()
{
    IGfxPropertySheetServices* services = GetGfxPropertySheetServices();
    return services != nullptr ? services->GetGlobalSheet() : nullptr;
}

const uint32_t kFogBytes = sizeof(GfxFogParams);

// The number of floats a recorded matrix holds: the count word before its value (at most 16).
uint32_t RecordedMatrixFloats(const DynamicArray<uint8_t>& data, uint64_t offset)
{
    // The count word fills the 4 bytes before the value, so an offset under 4 has none. For offset
    // 40 it is read from bytes 36 to 39; a count of 12 means 48 bytes to store, and 20 is cut to
    // 16.
    if (offset < 4 || offset > data.size())
        return 16;
    int32_t count = 0;
    std::memcpy(&count, data.data() + offset - 4, sizeof(count));
    return count < 0 ? 0u : (count > 16 ? 16u : uint32_t(count));
}

float FreshFloat(const ParameterPatch& patch)
{
    // A patch with a source reads that memory anew at each replay, so the memory has to stay valid
    // as long as the list can be called. Otherwise the name is looked up, and 0 is used if no
    // global sheet is installed.
    if (patch.source != nullptr)
        return *static_cast<const float*>(patch.source);
    int source = kPropertySourceMissing;
    return GlobalSheet() != nullptr ? *GlobalSheet()->LookupFloat(patch.nameID, source) : 0.0f;
}

Vector4f FreshVector(const ParameterPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const Vector4f*>(patch.source);
    int source = kPropertySourceMissing;
    return GlobalSheet() != nullptr ? *GlobalSheet()->LookupVector(patch.nameID, source)
                                    : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// 16 floats: the source's recorded floats, or the global sheet's matrix; the identity when the sheet has
// no such matrix or fewer than 16 floats.
Matrix4x4f FreshMatrix(const ParameterPatch& patch, uint32_t recordedFloats)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (patch.source != nullptr)
    {
        // The floats beyond the recorded count keep the identity's values. recordedFloats must not
        // exceed 16, which RecordedMatrixFloats ensures.
        std::memcpy(matrix.GetPtr(), patch.source, recordedFloats * sizeof(float));
        return matrix;
    }
    if (GlobalSheet() == nullptr)
        return matrix;
    int count = 0;
    int source = kPropertySourceMissing;
    const float* values = GlobalSheet()->LookupFloatArray(patch.nameID, 16, count, source);
    if (values != nullptr && count >= 16 && source != kPropertySourceMissing)
        std::memcpy(matrix.GetPtr(), values, 16 * sizeof(float));
    return matrix;
}

uint64_t FreshBuffer(const ParameterPatch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const uint64_t*>(patch.source);
    int source = kPropertySourceMissing;
    return GlobalSheet() != nullptr ? *GlobalSheet()->LookupBuffer(patch.nameID, source) : 0u;
}

ResolvedTextureBinding FreshTexture(const TexturePatch& patch)
{
    ResolvedTextureBinding resolved;
    int source = kPropertySourceMissing;
    // The lookup wins whenever a global sheet exists; the binding kept in the patch serves only
    // without one. A null result still gives a full slot, resolved from a default binding.
    const BuiltinTextureBinding* binding =
        GlobalSheet() != nullptr ? GlobalSheet()->LookupTexture(patch.textureName, patch.dimension, source)
                                 : patch.binding;
    if (binding != nullptr)
        resolved.Resolve(*binding);
    else
    {
        BuiltinTextureBinding none;
        none.SetDefault();
        resolved.Resolve(none);
    }
    return resolved;
}

// Writes size bytes at offset when they lie inside data.
void Store(DynamicArray<uint8_t>& data, uint64_t offset, const void* value, size_t size)
{
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes of data,
    // offset 98 and size 4, the second test sees 4 > 2 and nothing is written.
    if (offset > data.size() || size > data.size() - offset)
    {
        ErrorString("GfxDevice: a display-list patch lies outside the recorded bytes; skipped");
        return;
    }
    std::memcpy(data.data() + offset, value, size);
}

// Every patched value in patch order, handed to visit(kind, patch index, bytes, size).
template <class Visit> void ForEachFreshValue(const PatchTable& table, Visit visit)
{
    const GfxPatchInfo& p = table.patches;
    for (const ParameterPatch& patch : p.GetFloatPatches())
    {
        const float value = FreshFloat(patch);
        // visit receives the offset in the recorded bytes, the value, its size and alignment in
        // the stream, and the number of bytes to store in the recorded data.
        visit(patch.offset, &value, sizeof(value), 4u, sizeof(value));
    }
    for (const ParameterPatch& patch : p.GetVectorPatches())
    {
        const Vector4f value = FreshVector(patch);
        visit(patch.offset, &value, sizeof(value), 4u, sizeof(value));
    }
    for (const ParameterPatch& patch : p.GetMatrixPatches())
    {
        const uint32_t floats = RecordedMatrixFloats(table.data, patch.offset);
        const Matrix4x4f value = FreshMatrix(patch, floats);
        // A matrix takes its full 64 bytes in the stream whatever its count. A recorded count of
        // 12 limits the store to 48 bytes, so what follows a short matrix in the recorded bytes is
        // not overwritten.
        visit(patch.offset, value.GetPtr(), sizeof(value), 4u, floats * sizeof(float));
    }
    for (const TexturePatch& patch : p.GetTexturePatches())
    {
        // Entries without this flag put nothing in the stream; the reader has to skip them by the
        // same test.
        if ((patch.flags & TexturePatch::kPatchBinding) == 0)
            continue;
        const ResolvedTextureBinding value = FreshTexture(patch);
        visit(patch.offset, &value, sizeof(value), 8u, sizeof(value));
    }
    for (const ParameterPatch& patch : p.GetBufferPatches())
    {
        const uint64_t value = FreshBuffer(patch);
        visit(patch.offset, &value, sizeof(value), 8u, sizeof(value));
    }
}

void CopyPatchesInRange(const DynamicArray<ParameterPatch>& from, uint64_t begin, uint64_t end,
                        void (GfxPatchInfo::*add)(ShaderPropertyNameID, const void*, uint64_t), GfxPatchInfo& to)
{
    // The range is half-open and offsets are rebased to begin: with begin 100 and end 132, a patch
    // at 108 is added at 8 and one at 132 is left out.
    for (const ParameterPatch& patch : from)
        if (patch.offset >= begin && patch.offset < end)
            (to.*add)(patch.nameID, patch.source, patch.offset - begin);
}

void CopyPatches(const GfxPatchInfo& from, GfxPatchInfo& to)
{
    CopyPatchesInRange(from.GetFloatPatches(), 0, UINT64_MAX, &GfxPatchInfo::AddFloatPatch, to);
    CopyPatchesInRange(from.GetVectorPatches(), 0, UINT64_MAX, &GfxPatchInfo::AddVectorPatch, to);
    CopyPatchesInRange(from.GetMatrixPatches(), 0, UINT64_MAX, &GfxPatchInfo::AddMatrixPatch, to);
    CopyPatchesInRange(from.GetBufferPatches(), 0, UINT64_MAX, &GfxPatchInfo::AddBufferPatch, to);
    for (const TexturePatch& patch : from.GetTexturePatches())
        to.AddTexturePatch(patch);
}
} // namespace

void DisplayListContext::Reset()
{
    recordFailed = false;
    shadersSet = false;
    for (bool& active : shaderActive)
        active = false;
    // The fog offset and the patch offsets refer to the recorded bytes, so they are dropped
    // together with the queue; leftovers would point into the next recording.
    fogParamsOffset = kNoFogCommand;
    queue.Reset();
    patches.Clear();
}

ThreadedDisplayList::ThreadedDisplayList(const uint8_t* bytes, uint32_t size, const DisplayListContext& context,
                                         GfxDeviceClient* client)
    : m_Client(client)
{
    CopyPatches(context.patches, m_Recorded.patches);
    if (bytes != nullptr && size > 0)
        m_Recorded.data.assign(bytes, bytes + size);
    m_ShadersSet = context.shadersSet;
    for (int t = 0; t < kShaderTypeCount; ++t)
        m_ShaderActive[t] = context.shaderActive[t];

    const int32_t fog = context.fogParamsOffset;
    // The sign is tested before the cast, since -1 as an unsigned 64-bit value plus 32 wraps to 31
    // and could pass as in range. kFogDisabled is kept as it is, while a payload running past the
    // recorded bytes counts as no fog command.
    if (fog < 0 || uint64_t(fog) + kFogBytes > m_Recorded.data.size())
    {
        m_FogOffset = fog < 0 ? fog : DisplayListContext::kNoFogCommand;
        return;
    }
    // The last EnableFog's values, with the patches that fall inside them, moved to offset 0.
    m_FogState.data.assign(m_Recorded.data.begin() + fog, m_Recorded.data.begin() + fog + kFogBytes);
    m_FogOffset = 0;
    const uint64_t begin = uint64_t(fog);
    const uint64_t end = begin + kFogBytes;
    const GfxPatchInfo& p = context.patches;
    // Texture patches are not carried over, as an 88-byte slot cannot lie inside the 32-byte fog
    // payload.
    CopyPatchesInRange(p.GetFloatPatches(), begin, end, &GfxPatchInfo::AddFloatPatch, m_FogState.patches);
    CopyPatchesInRange(p.GetVectorPatches(), begin, end, &GfxPatchInfo::AddVectorPatch, m_FogState.patches);
    CopyPatchesInRange(p.GetMatrixPatches(), begin, end, &GfxPatchInfo::AddMatrixPatch, m_FogState.patches);
    CopyPatchesInRange(p.GetBufferPatches(), begin, end, &GfxPatchInfo::AddBufferPatch, m_FogState.patches);
}

void ThreadedDisplayList::ApplyPatches(PatchTable& table)
{
    ForEachFreshValue(table, [&](uint64_t offset, const void* value, size_t, uint32_t, size_t stored) {
        Store(table.data, offset, value, stored);
    });
}

void ThreadedDisplayList::WritePatchValues(CommandRingBuffer& queue) const
{
    // m_Recorded stays unchanged here: the values travel with the call and are stored when the
    // worker reaches it. Several queued calls of one list thus each replay with the values of
    // their own moment.
    ForEachFreshValue(m_Recorded, [&](uint64_t, const void* value, size_t size, uint32_t alignment, size_t) {
        if (uint8_t* out = queue.ClaimWrite(uint32_t(size), alignment))
            std::memcpy(out, value, size);
    });
}

void ThreadedDisplayList::ApplyPatchesFromStream(CommandRingBuffer& reader)
{
    // The same walk as the writer's, for the sizes, alignments and destinations; the values come from the
    // stream.
    struct Slot
    {
        uint64_t offset;
        uint32_t size;
        uint32_t alignment;
        uint32_t stored;
    };
    const GfxPatchInfo& p = m_Recorded.patches;
    auto apply = [&](const Slot& slot) {
        // The value is claimed before Store can reject its offset, so the read position advances
        // as the writer's did and the next value is still found.
        const uint8_t* value = reader.ClaimRead(slot.size, slot.alignment);
        if (value != nullptr)
            Store(m_Recorded.data, slot.offset, value, slot.stored);
    };
    for (const ParameterPatch& patch : p.GetFloatPatches())
        apply(Slot{patch.offset, 4, 4, 4});
    for (const ParameterPatch& patch : p.GetVectorPatches())
        apply(Slot{patch.offset, 16, 4, 16});
    for (const ParameterPatch& patch : p.GetMatrixPatches())
        apply(Slot{patch.offset, 64, 4, RecordedMatrixFloats(m_Recorded.data, patch.offset) * 4u});
    for (const TexturePatch& patch : p.GetTexturePatches())
        if ((patch.flags & TexturePatch::kPatchBinding) != 0)
            apply(Slot{patch.offset, uint32_t(sizeof(ResolvedTextureBinding)), 8, uint32_t(sizeof(ResolvedTextureBinding))});
    for (const ParameterPatch& patch : p.GetBufferPatches())
        apply(Slot{patch.offset, 8, 8, 8});
}

void ThreadedDisplayList::UpdateClientState(GfxDeviceClient& client)
{
    // The client refreshes its own copy of the fog values and so need not touch m_Recorded, which
    // the worker patches when it runs a queued call.
    if (!m_FogState.data.empty())
        ApplyPatches(m_FogState);
    // kNoFogCommand matches neither branch and leaves the client's fog mirror as it was.
    if (m_FogOffset == DisplayListContext::kFogDisabled)
        client.DisableFogMirror();
    else if (m_FogOffset >= 0)
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_FogState.data.data() + m_FogOffset, sizeof(fog));
        client.SetFogMirror(fog);
    }
    if (m_ShadersSet)
        client.SetShaderActiveMirror(m_ShaderActive);
}

void ThreadedDisplayList::Call()
{
    if (m_Client == nullptr)
    {
        ErrorString("GfxDevice: a display list without a device client cannot be called");
        return;
    }
    GfxDeviceClient& client = *m_Client;
    if (client.IsRecording())
    {
        // A call recorded into another list would nest replays the worker cannot bound and take a reference
        // no return balances.
        ErrorString("GfxDevice: a display list cannot be called while another one is recorded; nothing recorded");
        return;
    }
    if (client.IsSerializing())
    {
        CommandRingBuffer* queue = client.GetCurrentQueue();
        if (queue == nullptr)
            return;
        // Released by the worker at the list's return command.
        AddRef();
        // The list pointer goes ahead of the values because its patch table tells the reader how
        // many bytes follow.
        WriteGfxCommandCode(*queue, kGfxCmdDisplayListCall);
        WriteGfxCommandItem<kGfxCmdDisplayListCall, 0>(*queue, static_cast<void*>(this));
        WritePatchValues(*queue);
    }
    else
    {
        GfxDeviceWorker* worker = client.GetWorker();
        if (worker == nullptr)
        {
            ErrorString("GfxDevice: a display list needs the device client's worker to be replayed");
            return;
        }
        ApplyPatches(m_Recorded);
        worker->CallDisplayList(*this);
    }
    // The refusals above return earlier, so the client's mirrors change only for a list that was
    // queued or handed to the worker.
    UpdateClientState(client);
}
