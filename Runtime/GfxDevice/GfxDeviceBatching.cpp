// Static and dynamic batching in the base device: every back end inherits them unchanged.
//
// Static batching draws meshes that share one vertex buffer with one indexed draw over the concatenation
// of their index ranges. Dynamic batching transforms small meshes and sprites on the CPU into a chunk of
// the device's streaming buffer and draws the chunk once. Both run on the thread that owns the device,
// strictly Begin, any number of adds, End.

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Math/SpriteVertexKernels.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/GfxDevice/TransformMeshVertices.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#if KAVRA_SIMD_SSE
#include <emmintrin.h>
#endif

namespace
{
const size_t kStaticBatchIndexBytes = 98304;
const size_t kStaticBatchAlignment = 32;
} // namespace

struct GfxBatchingState
{
    struct Static
    {
        bool active = false;
        uint64_t startTime = 0;
        VertexChannelBindings channels;
        uint64_t indexCount = 0;
        uint64_t vertexCount = 0;
        uint64_t meshCount = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        uint64_t minVertex = ~uint64_t(0);
        uint64_t maxVertex = 0;
        uint16_t* indexBuffer = nullptr;
    } statics;

    struct Dynamic
    {
        bool active = false;
        uint64_t startTime = 0;
        VertexChannelBindings channels;
        uint32_t channelMask = 0;
        uint64_t maxVertices = 0;
        uint64_t maxIndices = 0;
        uint64_t vertexCount = 0;
        uint64_t indexCount = 0;
        uint64_t meshCount = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        uint64_t stride = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        uint16_t lastIndex = 0; // the batch's last written index, for strip degenerates
        // The sprite kernels' channel set for channelMask (0 position, 1 with normal, 2 with normal and
        // tangent), chosen when the batch begins; -1 when sprites cannot be batched with those channels.
        int spriteChannelSet = -1;
    } dynamic;

    // Quads converted to triangles before rebasing.
    std::vector<uint16_t> scratch;

    // One queued skinning job: the copied record, then its destination VBO (stream 0 mapped).
    struct SkinEntry
    {
        alignas(16) unsigned char record[kSkinMeshRecordBytes];
        VBO* vbo;
    };
    struct Skinning
    {
        JobScheduler* scheduler = nullptr;
        int group = -1;
        // A deque: entries keep their address while jobs run on them.
        std::deque<SkinEntry> entries;
    } skinning;
};

GfxBatchingState& GfxDevice::GetBatching()
{
    if (m_Batching == nullptr)
        m_Batching = KAVRA_NEW(GfxBatchingState, kMemGfxDevice)();
    return *m_Batching;
}

void GfxDevice::ReleaseBatchingState(GfxBatchingState* state)
{
    if (state == nullptr)
        return;
    if (state->statics.indexBuffer != nullptr)
        KAVRA_FREE(kMemBatchedGeometry, state->statics.indexBuffer);
    KAVRA_DELETE(state, kMemGfxDevice);
}

void GfxDevice::BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology)
{
    GfxBatchingState::Static& s = GetBatching().statics;
    if (s.indexBuffer == nullptr)
        s.indexBuffer = static_cast<uint16_t*>(
            KAVRA_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexBytes, kStaticBatchAlignment));
    s.startTime = GetMonotonicNanoseconds();
    s.channels = channels;
    s.indexCount = 0;
    s.vertexCount = 0;
    s.meshCount = 0;
    s.topology = topology;
    s.minVertex = ~uint64_t(0);
    s.maxVertex = 0;
    s.active = true;
}

void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount)
{
    GfxBatchingState::Static& s = GetBatching().statics;
    if (!s.active)
    {
        ErrorString("StaticBatchMesh outside a static batch");
        return;
    }
    if (indexCount == 0)
        return;
    if (indices.indices == nullptr || (firstIndexByte & 1u) != 0 || indices.count < 0 ||
        uint64_t(firstIndexByte / 2) + indexCount > uint64_t(indices.count))
    {
        ErrorString(FormatString("Static batch mesh indices out of range: %u from byte %u of %d", indexCount,
                                 firstIndexByte, indices.count));
        return;
    }
    const uint16_t* src = indices.indices + firstIndexByte / 2;
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    const bool quads = s.topology == kPrimitiveQuads;
    // Quads are stored as two triangles each: no back end draws quads from an index list.
    const uint64_t body = quads ? uint64_t(indexCount / 4) * 6 : indexCount;
    const uint64_t needed =
        body + (strip && s.indexCount != 0 ? 2 : 0) + (strip && (indexCount & 1u) != 0 ? 1 : 0);
    if (s.indexCount + needed > GetStaticBatchIndexCapacity())
    {
        ErrorString(FormatString("Static batch is full: %llu indices do not fit beside %llu of %u",
                                 (unsigned long long)needed, (unsigned long long)s.indexCount,
                                 GetStaticBatchIndexCapacity()));
        return;
    }

    s.vertexCount += vertexCount;
    s.minVertex = std::min<uint64_t>(s.minVertex, firstVertex);
    s.maxVertex = std::max<uint64_t>(s.maxVertex, uint64_t(firstVertex) + vertexCount);
    uint16_t* out = s.indexBuffer + s.indexCount;
    if (strip && s.indexCount != 0)
    {
        *out++ = s.indexBuffer[s.indexCount - 1];
        *out++ = src[0];
    }
    if (quads)
    {
        out = QuadsToTriangleIndices(out, size_t(body) * 2, src, int(indexCount / 4));
    }
    else
    {
        std::memcpy(out, src, size_t(indexCount) * 2);
        out += indexCount;
    }
    if (strip && (indexCount & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    s.indexCount = uint64_t(out - s.indexBuffer);
    s.meshCount += 1;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int)
{
    GfxBatchingState::Static& s = GetBatching().statics;
    if (!s.active)
        return;
    SetWorldMatrixAndType(matrix, transformType);
    const GfxPrimitiveType topology = s.topology == kPrimitiveQuads ? kPrimitiveTriangles : s.topology;
    const uint32_t first = s.meshCount != 0 ? uint32_t(s.minVertex) : 0;
    vbo.DrawCustomIndexed(s.channels, s.indexBuffer, uint32_t(s.indexCount), topology, first,
                          uint32_t(s.maxVertex), uint32_t(s.vertexCount));
    m_Stats.AddBatchingStats(GetPrimitiveCount(int(s.indexCount), topology), int(s.vertexCount),
                             int(s.meshCount));
    m_Stats.furtherCounters[1] += GetMonotonicNanoseconds() - s.startTime;
    s.active = false;
}

namespace
{
// Chunk kind of the streaming buffer for each batch topology: strips as indexed strips, quads as
// indexed triangles (converted while adding), lines and points indexed; line strips have none.
int DynamicChunkMode(GfxPrimitiveType topology)
{
    switch (topology)
    {
        case kPrimitiveTriangleStrip:
            return 3;
        case kPrimitiveQuads:
            return 6;
        case kPrimitiveLines:
            return 4;
        case kPrimitivePoints:
            return 5;
        default:
            return 0;
    }
}

} // namespace

namespace
{
// Each channel v > 0 ? v : 0 (NaN gives 0), then v < 1 ? v : 1, then truncated v * 255 + 0.5. The vector
// form does the same comparisons lane by lane (max and min return their second operand when the first is
// not greater or smaller, NaN included) without branches, so mixed tints do not stall the batch.
// The packer holds its constants, so that a loop over many sprites sets them up once.
struct ColorPacker
{
#if KAVRA_SIMD_SSE
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);

    uint32_t operator()(const ColorRGBAf& c) const
    {
        __m128 v = _mm_loadu_ps(&c.r);
        v = _mm_max_ps(v, zero);
        v = _mm_min_ps(v, one);
        v = _mm_add_ps(_mm_mul_ps(v, scale), half);
        __m128i bytes = _mm_cvttps_epi32(v);
        bytes = _mm_packs_epi32(bytes, bytes);
        bytes = _mm_packus_epi16(bytes, bytes);
        return uint32_t(_mm_cvtsi128_si32(bytes));
    }
#else
    uint32_t operator()(const ColorRGBAf& c) const
    {
        auto byte = [](float v) {
            v = v > 0.0f ? v : 0.0f;
            v = v < 1.0f ? v : 1.0f;
            return uint32_t(v * 255.0f + 0.5f);
        };
        return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
    }
#endif
};

inline uint32_t PackColorChannels(const ColorRGBAf& c)
{
    return ColorPacker()(c);
}

const Matrix4x4f kIdentityMatrix = Matrix4x4f::Identity();

// The sprite batch's refusals, out of the per-sprite path.
[[gnu::noinline, gnu::cold]] void ReportUnbatchableSpriteChannels(uint32_t mask)
{
    ErrorString(FormatString("Sprites cannot be batched with vertex channels 0x%x", mask));
}
[[gnu::noinline, gnu::cold]] void ReportSpriteWithoutGeometry()
{
    ErrorString("Dynamic batch sprite without vertices or indices");
}
[[gnu::noinline, gnu::cold]] void ReportSpriteBatchFull(uint32_t vertexCount, uint32_t indexCount)
{
    ErrorString(FormatString("Dynamic batch is full: %u vertices and %u indices do not fit", vertexCount, indexCount));
}

// out[i] = in[i] + base in 16 bits. Sprites bring a handful of indices each, so the short remainder is
// written without a loop (and without a vector loop's set-up): four, then two, then one (a quad's six
// indices pass the eight-wide test once). With SSE the four and the two are each the low lanes of a 16-bit
// add; otherwise four are the 16-bit lanes of a 64-bit word (the lanes are added apart, so a carry never
// crosses into the next index).
inline void RebaseIndices(uint16_t* out, const uint16_t* in, uint32_t count, uint16_t base)
{
    uint32_t i = 0;
#if KAVRA_SIMD_SSE
    const __m128i add = _mm_set1_epi16(int16_t(base));
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), add));
    if (i + 4 <= count)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)), add));
        i += 4;
    }
    if (i + 2 <= count)
    {
        int32_t pair;
        std::memcpy(&pair, in + i, sizeof(pair));
        pair = _mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(pair), add));
        std::memcpy(out + i, &pair, sizeof(pair));
        i += 2;
    }
#else
    for (; i + 8 <= count; i += 8)
        for (uint32_t k = 0; k < 8; ++k)
            out[i + k] = uint16_t(in[i + k] + base);
    if (i + 4 <= count)
    {
        const uint64_t lanes = uint64_t(base) * 0x0001000100010001ull;
        const uint64_t high = 0x8000800080008000ull;
        uint64_t q;
        std::memcpy(&q, in + i, sizeof(q));
        q = ((q & ~high) + (lanes & ~high)) ^ ((q ^ lanes) & high);
        std::memcpy(out + i, &q, sizeof(q));
        i += 4;
    }
    if (i + 2 <= count)
    {
        out[i] = uint16_t(in[i] + base);
        out[i + 1] = uint16_t(in[i + 1] + base);
        i += 2;
    }
#endif
    if (i < count)
        out[i] = uint16_t(in[i] + base);
}

int ChooseSpriteChannelSet(uint32_t mask)
{
    const uint32_t spriteBase = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelUV0);
    const uint32_t withNormal = spriteBase | (1u << kVertexChannelNormal);
    const uint32_t withTangent = withNormal | (1u << kVertexChannelTangent);
    if (mask == spriteBase)
        return 0;
    if (mask == withNormal)
        return 1;
    if (mask == withTangent)
        return 2;
    return -1;
}
} // namespace

uint32_t PackBatchColor(const ColorRGBAf& c)
{
    return PackColorChannels(c);
}

void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                                     size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    GfxBatchingState::Dynamic& d = GetBatching().dynamic;
    d.active = false;
    if (topology == kPrimitiveLineStrip)
    {
        // The streaming buffer has no line-strip chunk: such renderers are drawn one by one.
        ErrorString("Dynamic batching does not support line strips");
        return;
    }
    d.startTime = GetMonotonicNanoseconds();
    d.channels = channels;
    d.channelMask = channelsInVBO;
    d.maxVertices = maxVertices;
    d.maxIndices = topology == kPrimitiveQuads ? (maxIndices / 4) * 6 : maxIndices;
    d.vertexCount = 0;
    d.indexCount = 0;
    d.meshCount = 0;
    d.topology = topology;
    d.stride = GetDefaultVertexStride(channelsInVBO);
    d.lastIndex = 0;
    d.spriteChannelSet = ChooseSpriteChannelSet(channelsInVBO);
    void* vertices = nullptr;
    void* indices = nullptr;
    if (maxVertices > UINT32_MAX || d.maxIndices > UINT32_MAX)
        return;
    d.active = GetDynamicVBO().GetChunk(channelsInVBO, uint32_t(maxVertices), uint32_t(d.maxIndices),
                                        DynamicChunkMode(topology), &vertices, &indices);
    d.vertexWrite = static_cast<uint8_t*>(vertices);
    d.indexWrite = static_cast<uint16_t*>(indices);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                 uint32_t indexCount)
{
    GfxBatchingState& state = GetBatching();
    GfxBatchingState::Dynamic& d = state.dynamic;
    if (!d.active)
        return;
    if (indexCount != 0 && (indices.indices == nullptr || (firstIndexByte & 1u) != 0 || indices.count < 0 ||
                            uint64_t(firstIndexByte / 2) + indexCount > uint64_t(indices.count)))
    {
        ErrorString(FormatString("Dynamic batch mesh indices out of range: %u from byte %u of %d", indexCount,
                                 firstIndexByte, indices.count));
        return;
    }
    if (uint64_t(firstVertex) + vertexCount > vertices.vertexCount)
    {
        ErrorString(FormatString("Dynamic batch mesh vertices out of range: %u from %u of %u", vertexCount,
                                 firstVertex, vertices.vertexCount));
        return;
    }
    const bool strip = d.topology == kPrimitiveTriangleStrip;
    const bool quads = d.topology == kPrimitiveQuads;
    const uint64_t body = quads ? uint64_t(indexCount / 4) * 6 : indexCount;
    const bool degenerates = strip && d.vertexCount != 0 && indexCount != 0;
    const uint64_t needed = body + (degenerates ? 2 : 0) + (strip && (indexCount & 1u) != 0 ? 1 : 0);
    if (d.vertexCount + vertexCount > d.maxVertices || d.indexCount + needed > d.maxIndices ||
        d.vertexCount + vertexCount > 0x10000)
    {
        ErrorString(FormatString("Dynamic batch is full: %u vertices and %llu indices do not fit", vertexCount,
                                 (unsigned long long)needed));
        return;
    }

    const uint16_t* src = indices.indices + firstIndexByte / 2;
    uint32_t srcCount = indexCount;
    if (quads && indexCount != 0)
    {
        state.scratch.resize(size_t(body));
        QuadsToTriangleIndices(state.scratch.data(), state.scratch.size() * 2, src, int(indexCount / 4));
        src = state.scratch.data();
        srcCount = uint32_t(body);
    }
    const uint16_t diff = uint16_t(uint32_t(d.vertexCount) - firstVertex);
    uint16_t* out = d.indexWrite;
    if (degenerates)
    {
        *out++ = d.lastIndex;
        *out++ = uint16_t(src[0] + diff);
    }
    for (uint32_t i = 0; i < srcCount; ++i)
        *out++ = uint16_t(src[i] + diff);
    if (strip && (indexCount & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    if (out != d.indexWrite)
        d.lastIndex = out[-1];
    d.indexCount += uint64_t(out - d.indexWrite);
    d.indexWrite = out;

    TransformMeshVertices(d.channelMask, matrix, vertices, firstVertex, vertexCount, d.vertexWrite);
    d.vertexWrite += size_t(vertexCount) * d.stride;
    d.vertexCount += vertexCount;
    d.meshCount += 1;
}

namespace
{
// Sprites added to the running dynamic batch in order: each one's vertices through the sprite kernel of
// the batch's channel set (inline, so that a sprite of a few vertices costs no call and no kernel
// set-up) with its colour packed, its indices rebased. The counters and write positions are held here
// over the run rather than read and written back around every sprite.
template <int ChannelSet>
void AddBatchSpritesOfSet(GfxBatchingState::Dynamic& d, const DynamicBatchSpriteItem* items, size_t count)
{
    constexpr size_t stride = spritekernels::kOutputStride<ChannelSet>;
    const uint64_t maxVertices = std::min<uint64_t>(d.maxVertices, 0x10000);
    const uint64_t maxIndices = d.maxIndices;
    uint64_t vertexCount = d.vertexCount;
    uint64_t indexCount = d.indexCount;
    uint8_t* vertexWrite = d.vertexWrite;
    uint16_t* const indexStart = d.indexWrite;
    uint16_t* indexWrite = indexStart;
    const ColorPacker pack;
    size_t refused = 0;
    for (const DynamicBatchSpriteItem* item = items; item != items + count; ++item)
    {
        const uint32_t vertices = item->vertexCount;
        const uint32_t indices = item->indexCount;
        if (__builtin_expect((item->vertices == nullptr && vertices != 0) || (item->indices == nullptr && indices != 0),
                             0))
        {
            ReportSpriteWithoutGeometry();
            ++refused;
            continue;
        }
        if (__builtin_expect(vertexCount + vertices > maxVertices || indexCount + indices > maxIndices, 0))
        {
            ReportSpriteBatchFull(vertices, indices);
            ++refused;
            continue;
        }
        if (__builtin_expect(vertices != 0, 1))
            spritekernels::TransformSpriteVertices<ChannelSet>(
                reinterpret_cast<const unsigned char*>(item->vertices), vertices,
                spritekernels::SpriteMatrix(item->matrix != nullptr ? *item->matrix : kIdentityMatrix), vertexWrite,
                pack(item->color));
        RebaseIndices(indexWrite, item->indices, indices, uint16_t(vertexCount));
        indexWrite += indices;
        indexCount += indices;
        vertexWrite += size_t(vertices) * stride;
        vertexCount += vertices;
    }
    // The last index written is the last sprite's last index, rebased.
    if (indexWrite != indexStart)
        d.lastIndex = indexWrite[-1];
    d.vertexCount = vertexCount;
    d.indexCount = indexCount;
    d.meshCount += count - refused;
    d.vertexWrite = vertexWrite;
    d.indexWrite = indexWrite;
}

void AddBatchSprites(GfxBatchingState::Dynamic& d, const DynamicBatchSpriteItem* items, size_t count)
{
    if (!d.active || count == 0)
        return;
    switch (d.spriteChannelSet)
    {
        case 0:
            AddBatchSpritesOfSet<0>(d, items, count);
            break;
        case 1:
            AddBatchSpritesOfSet<1>(d, items, count);
            break;
        case 2:
            AddBatchSpritesOfSet<2>(d, items, count);
            break;
        default:
            for (size_t i = 0; i < count; ++i)
                ReportUnbatchableSpriteChannels(d.channelMask);
            break;
    }
}
} // namespace

void GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                   const ColorRGBAf& color)
{
    // Called once per sprite: the state is reached without the creating call once it exists.
    const DynamicBatchSpriteItem item{matrix, vertices, indices, vertexCount, indexCount, color};
    AddBatchSprites((m_Batching != nullptr ? *m_Batching : GetBatching()).dynamic, &item, 1);
}

void GfxDevice::DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count)
{
    AddBatchSprites((m_Batching != nullptr ? *m_Batching : GetBatching()).dynamic, items, count);
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    GfxBatchingState::Dynamic& d = GetBatching().dynamic;
    if (!d.active)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(uint32_t(d.vertexCount), uint32_t(d.indexCount));
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo.DrawChunk(d.channels.GetSourceMask());
    m_Stats.AddBatchingStats(GetPrimitiveCount(int(d.indexCount), d.topology == kPrimitiveQuads ? kPrimitiveTriangles : d.topology),
                             int(d.vertexCount), int(d.meshCount));
    m_Stats.furtherCounters[1] += GetMonotonicNanoseconds() - d.startTime;
    d.active = false;
}

namespace
{
void* RunSkinJob(void* record)
{
    if (IGfxSkinningServices* services = GetGfxSkinningServices())
        services->RunSkinMeshJob(record);
    return nullptr;
}
} // namespace

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    GfxBatchingState::Skinning& k = GetBatching().skinning;
    k.scheduler = m_SkinningScheduler != nullptr ? m_SkinningScheduler : GetJobScheduler();
    // Without a free group (BeginGroup logs it) or a scheduler the jobs run at once on this thread.
    k.group = k.scheduler != nullptr && maxSkinCount > 0 ? k.scheduler->BeginGroup(maxSkinCount) : -1;
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    IGfxSkinningServices* services = GetGfxSkinningServices();
    if (services == nullptr)
    {
        ErrorString("CPU skinning is not available");
        return false;
    }
    GfxBatchingState::Skinning& k = GetBatching().skinning;
    VertexStreamData stream;
    if (vbo != nullptr && !vbo->MapVertexStream(stream, 0))
    {
        services->ReleaseSkinMeshInfo(&skin);
        return false;
    }
    k.entries.emplace_back();
    GfxBatchingState::SkinEntry& entry = k.entries.back();
    entry.vbo = vbo;
    services->CopySkinMeshInfo(skin, entry.record, vbo != nullptr ? stream.buffer : nullptr);
    if (k.group < 0 || !k.scheduler->SubmitJob(k.group, RunSkinJob, entry.record, nullptr))
        RunSkinJob(entry.record);
    return true;
}

void GfxDevice::EndSkinning()
{
    GfxBatchingState::Skinning& k = GetBatching().skinning;
    if (k.group >= 0)
        k.scheduler->WaitForGroup(k.group);
    k.group = -1;
    IGfxSkinningServices* services = GetGfxSkinningServices();
    for (GfxBatchingState::SkinEntry& entry : k.entries)
    {
        if (entry.vbo != nullptr)
            entry.vbo->UnmapVertexStream(0);
        if (services != nullptr)
            services->ReleaseSkinMeshInfo(reinterpret_cast<const SkinMeshInfo*>(entry.record));
    }
    k.entries.clear();
}
