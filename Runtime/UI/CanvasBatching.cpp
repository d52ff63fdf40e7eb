/*
 * Turns a canvas's flat list of draw records into meshes and draws them. BuildCanvasBatches gives
 * each record a depth from what it overlaps, sorts by depth, material and texture, cuts the sorted
 * copy into runs that share a material and texture, and fills one mesh per group of runs that fits
 * 16-bit indices. Each run becomes one sub-mesh, with a matching entry in the material, property
 * block and placeholder tables, so sub-mesh number and table index must stay equal.
 * DrawCanvasSubMesh and QueueCanvasSubMesh later read those tables. The mask functions at the end
 * stand apart and only make and destroy stencil copies of a material.
 */
#include "Runtime/UI/CanvasBatching.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

using Kavra::Material;

namespace UI
{
namespace
{
constexpr uint32_t kCanvasChannels = 63; // position, normal, colour, uv0, uv1, tangent
// Consecutive records share one union rect per group of this size, so the overlap search can skip
// 16 records with a single test.
constexpr int kDepthGroupSize = 16;
constexpr int kHideFlagsRuntime = 13;

// A scratch array on the stack while it is under 2,000 bytes, else from the temporary label.
template <class T> class ScratchArray
{
    // The inline bytes are used as T without running a constructor or destructor, which only
    // trivial types allow.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit ScratchArray(size_t count)
    {
        // The comparison is strict: 99 sort keys of 20 bytes (1,980) stay inline, 100 keys (2,000)
        // go to the heap. Inline elements start uninitialised, so callers write before they read.
        if (count * sizeof(T) < sizeof(m_Inline))
            m_Data = reinterpret_cast<T*>(m_Inline);
        else
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
    }
    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }

private:
    alignas(16) unsigned char m_Inline[2000];
    DynamicArray<T> m_Heap{kMemTempAlloc};
    // May point into m_Inline of this same object, so a scratch array has to stay where it was
    // constructed.
    T* m_Data;
};

bool IsFiniteRect(const Rectf& r)
{
    // The far edges are tested too, because two finite values can add up to infinity: x = 3e38
    // with width = 3e38 passes the first four checks and fails the fifth.
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
}

// Touching edges count as overlap.
bool RectsOverlap(const Rectf& a, const Rectf& b)
{
    return a.x <= b.x + b.width && a.x + a.width >= b.x && a.y <= b.y + b.height && a.y + a.height >= b.y;
}

Rectf UnionRect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    Rectf out;
    out.x = x0;
    out.y = y0;
    out.width = x1 - x0;
    out.height = y1 - y0;
    return out;
}

bool IsExcluded(const CanvasRenderRecord& record)
{
    // A placeholder has no vertices but must survive, since it holds the nested canvas's place in
    // the draw order. Other records need vertices and a material.
    return (record.vertexCount <= 0 || record.vertices == nullptr || record.material == 0) &&
           record.placeholder == 0;
}

ShaderPropertyNameID PropertyID(const char* name)
{
    return ShaderPropertyName::Init(name);
}

// The byte multiplied by the record's multiplier, r, g and b in linear space when asked.
inline float ChannelValue(uint8_t byte, bool linear)
{
    const float value = float(byte) / 255.0f;
    return linear ? CanvasGammaToLinear(value) : value;
}

// Running bounds. The inverted infinities let the first Add set both corners without a special
// case.
struct Box
{
    Vector3f min = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f max = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool empty = true;

    void Add(const Vector3f& p)
    {
        min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        empty = false;
    }
    AABB ToAABB() const
    {
        // Without a point the centre would be +inf plus -inf, which is NaN, so an empty box is
        // reported as zero size at the origin.
        if (empty)
            return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return AABB((max + min) * 0.5f, (max - min) * 0.5f);
    }
};

// Writes one record's vertices at the channel pointers, advancing them.
struct VertexWriter
{
    // Next write position of each channel. The pointers carry on from record to record, so records
    // have to be written in the same order in which the index loop counts their vertices.
    uint8_t* channel[6];
    uint32_t stride[6];

    void Write(const CanvasRenderRecord& record, float quantisedAlpha, bool linear, Box& box)
    {
        ColorRGBAf color = record.color;
        // The record's colour is converted once here and each vertex colour in ChannelValue. Alpha
        // is a coverage value and stays unconverted in both places.
        if (linear)
        {
            color.r = CanvasGammaToLinear(color.r);
            color.g = CanvasGammaToLinear(color.g);
            color.b = CanvasGammaToLinear(color.b);
        }
        // Canvas alpha, already rounded to a byte step, and the groups' alpha are baked into the
        // vertices, so a change of either reaches the screen only when the mesh is filled again. A
        // canvas alpha of 0.5 arrives as floor(128.0) / 255 = 128/255, about 0.502.
        color.a = color.a * quantisedAlpha * record.alpha;
        const Matrix4x4f& m = record.matrix;
        // Directions are freed of scale by one factor, the length of the matrix's first column: a
        // length of 2 multiplies the 3x3 part by 0.5. At 1e-6 or less the matrix is used as it is,
        // which avoids dividing by almost zero.
        const float length = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0));
        const float inverse = length <= 1e-6f ? 1.0f : 1.0f / length;
        float n[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n[r][c] = length <= 1e-6f ? m(r, c) : m(r, c) * inverse;
        for (int i = 0; i < record.vertexCount; ++i)
        {
            const UIVertex& v = record.vertices[i];
            const Vector3f position = m.MultiplyPoint3(v.position);
            const Vector3f normal(n[0][0] * v.normal.x + n[0][1] * v.normal.y + n[0][2] * v.normal.z,
                                  n[1][0] * v.normal.x + n[1][1] * v.normal.y + n[1][2] * v.normal.z,
                                  n[2][0] * v.normal.x + n[2][1] * v.normal.y + n[2][2] * v.normal.z);
            // The tangent turns like the normal, while w is carried over untouched because it is
            // not part of the direction.
            const float tangent[4] = {
                n[0][0] * v.tangent.x + n[0][1] * v.tangent.y + n[0][2] * v.tangent.z,
                n[1][0] * v.tangent.x + n[1][1] * v.tangent.y + n[1][2] * v.tangent.z,
                n[2][0] * v.tangent.x + n[2][1] * v.tangent.y + n[2][2] * v.tangent.z,
                v.tangent.w,
            };
            const ColorRGBAf vertexColor(
                ChannelValue(v.color.r, linear) * color.r, ChannelValue(v.color.g, linear) * color.g,
                ChannelValue(v.color.b, linear) * color.b, float(v.color.a) / 255.0f * color.a);
            const ColorRGBA32 bytes = vertexColor.ToColorRGBA32();
            // Channels can be interleaved in one stream, so each value is copied to its own
            // pointer, and each pointer then moves by its own stride rather than by the size
            // copied.
            std::memcpy(channel[kVertexChannelPosition], &position, 12);
            std::memcpy(channel[kVertexChannelNormal], &normal, 12);
            std::memcpy(channel[kVertexChannelColor], &bytes, 4);
            std::memcpy(channel[kVertexChannelUV0], &v.uv0, 8);
            std::memcpy(channel[kVertexChannelUV1], &v.uv1, 8);
            std::memcpy(channel[kVertexChannelTangent], tangent, 16);
            for (int c = 0; c < 6; ++c)
                channel[c] += stride[c];
            box.Add(position);
        }
    }
};
} // namespace

Rectf CanvasRectOfRecordBounds(const CanvasRenderRecord& record)
{
    // Written as a negated comparison so that a NaN bound is treated as empty along with the
    // inverted infinities of a record without vertices.
    if (!(record.boundsMin.x <= record.boundsMax.x))
        return Rectf(); // an empty box covers nothing
    const AABB box((record.boundsMax + record.boundsMin) * 0.5f, (record.boundsMax - record.boundsMin) * 0.5f);
    AABB carried;
    TransformAABBByCorners(box, record.matrix, carried);
    const Vector3f c = carried.GetCenter();
    const Vector3f e = carried.GetExtent();
    // Back from centre and extent to corner and size: centre 10 with extent 5 gives x = 5 and
    // width 10. The depth search compares rects of this form.
    return Rectf{c.x - e.x, c.y - e.y, (c.x + e.x) - (c.x - e.x), (c.y + e.y) - (c.y - e.y)};
}

float CanvasGammaToLinear(float c)
{
    return GammaToLinearSpace(c);
}

// Batched mesh entries
// -----------------------------------------------------------------------------------------------------------

CanvasBatchedMesh::CanvasBatchedMesh()
    : materials(kMemDynamicArray), propertyBlocks(kMemDynamicArray), placeholderFlags(kMemDynamicArray)
{
}

// Frees the property blocks only. The mesh object is destroyed in ClearCanvasBatchedMeshes, which
// therefore has to run before the entry goes away.
CanvasBatchedMesh::~CanvasBatchedMesh()
{
    for (RendererPropertyBlock* block : propertyBlocks)
        delete block;
}

Mesh* CanvasBatchedMesh::GetMesh() const
{
    // Resolved by instance ID on every call instead of keeping a pointer, so a mesh destroyed
    // elsewhere reads as null and not as a dangling address.
    return mesh.GetInstanceID() != 0 ? static_cast<Mesh*>(Object::LookupInstanceID(mesh.GetInstanceID()))
                                     : nullptr;
}

CanvasBatchedMesh& GetOrCreateCanvasBatchedMesh(CanvasBatchedMeshes& meshes, int number)
{
    // Builds the entry in place, as it cannot be copied, and returns the existing one when the
    // number is taken. Map nodes do not move, so the reference stays valid while further numbers
    // are added.
    return meshes.try_emplace(number).first->second;
}

void CreateBatchedMeshObject(CanvasBatchedMesh& entry)
{
    // An entry keeps a mesh that is still alive. When creation fails the entry stays without one,
    // and filling it then writes the tables alone.
    if (entry.GetMesh() != nullptr)
        return;
    Mesh* mesh = CreateRuntimeObject<Mesh>(4, kMemBaseObject);
    if (mesh == nullptr)
        return;
    mesh->SetHideFlags(kHideFlagsRuntime);
    mesh->SetName("BatchedMesh");
    entry.mesh = mesh;
}

void ClearCanvasBatchedMeshes(CanvasBatchedMeshes& meshes)
{
    for (auto& [number, entry] : meshes)
    {
        if (Mesh* mesh = entry.GetMesh())
            DestroySingleObject(mesh);
        // The reference and the tables are reset together with what they point to. With an empty
        // material table the entry counts no sub-meshes, so the draw functions return early, and
        // the destructor finds no block to delete a second time.
        entry.mesh = PPtr<Mesh>();
        for (RendererPropertyBlock* block : entry.propertyBlocks)
            delete block;
        entry.propertyBlocks.clear_dealloc();
        entry.materials.clear_dealloc();
        entry.placeholderFlags.clear_dealloc();
    }
}

AABB GetCanvasBatchedMeshBounds(const CanvasBatchedMesh& entry)
{
    if (Mesh* mesh = entry.GetMesh())
        return mesh->GetLocalAABB();
    return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// Depths and order
// -----------------------------------------------------------------------------------------------------------

void ComputeCanvasRecordDepths(const CanvasRenderRecord* records, int count, CanvasSortKey* keys)
{
    // What the search reads of earlier records, packed: their rect, depth (-1 when the record takes no part:
    // excluded, or a rect that is not finite) and material and texture.
    struct Searched
    {
        Rectf rect;
        int32_t depth;
        int32_t material;
        int32_t texture;
    };
    // Rounded up: 16 records need one group, 17 need two. The arrays below hold at least one
    // element even for a count of 0.
    const int groupCount = (count + kDepthGroupSize - 1) / kDepthGroupSize;
    ScratchArray<Rectf> groupRects{size_t(std::max(groupCount, 1))};
    ScratchArray<uint8_t> groupHasRect{size_t(std::max(groupCount, 1))};
    ScratchArray<Searched> searched{size_t(std::max(count, 1))};
    for (int g = 0; g < groupCount; ++g)
        groupHasRect[g] = 0;
    for (int i = 0; i < count; ++i)
    {
        const CanvasRenderRecord& record = records[i];
        CanvasSortKey& key = keys[i];
        key.index = i;
        key.order = record.order;
        key.material = record.material;
        key.texture = record.texture;
        Searched& self = searched[size_t(i)];
        self.rect = record.rect;
        self.material = record.material;
        self.texture = record.texture;
        // Stays -1 for an excluded record and for one without a finite rect, which hides both from
        // the searches of later records.
        self.depth = -1;
        // A rect that is not finite takes no part in the overlap search, neither as searcher nor as found.
        const bool finite = IsFiniteRect(record.rect);
        const int group = i / kDepthGroupSize;
        if (finite)
        {
            // Runs before the exclusion test, so a group's rect can be larger than its drawn
            // records need. That costs some extra comparisons but cannot miss an overlap.
            groupRects[group] = groupHasRect[group] ? UnionRect(groupRects[group], record.rect) : record.rect;
            groupHasRect[group] = 1;
        }
        if (IsExcluded(record))
        {
            // The key is still written, so there is one key per record; SortCanvasRecords drops it
            // by its depth.
            key.depth = -1;
            continue;
        }
        int depth = 0;
        if (finite)
        {
            // Looks only at earlier records: groups up to the record's own, and within that group
            // no further than index i. Later records lie on top and adapt to this one instead.
            for (int g = 0; g <= group; ++g)
            {
                if (!groupHasRect[g] || !RectsOverlap(groupRects[g], record.rect))
                    continue;
                const int end = std::min((g + 1) * kDepthGroupSize, i);
                for (int j = g * kDepthGroupSize; j < end; ++j)
                {
                    const Searched& other = searched[size_t(j)];
                    if (other.depth < 0 || !RectsOverlap(other.rect, record.rect))
                        continue;
                    const bool same = other.material == record.material && other.texture == record.texture;
                    // An overlapped record with the same material and texture can share the depth,
                    // since order within the batch keeps them apart; otherwise this record must go
                    // one higher. With A and C of one material and B of another, a C that overlaps
                    // B, which overlaps A, gets depths 0, 1, 2 for A, B, C. A C that overlaps
                    // neither gets 0 and can merge with A.
                    depth = std::max(depth, same ? other.depth : other.depth + 1);
                }
            }
            self.depth = depth;
        }
        // A record whose rect is not finite is still drawn, at depth 0, because no overlap could
        // be worked out for it.
        key.depth = depth;
    }
}

bool CompareCanvasSortKeys(const CanvasSortKey& a, const CanvasSortKey& b)
{
    // Depth comes first because it alone protects what overlaps. Material and texture then bring
    // mergeable records side by side, and order keeps hierarchy order inside a run. Equal keys
    // return false, as std::sort requires.
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.order < b.order;
}

int SortCanvasRecords(const CanvasRenderRecord* records, int count, CanvasRenderRecord* out)
{
    if (count <= 0)
        return 0;
    // Small keys are sorted rather than the records with their matrices. The records are then
    // copied once by index, so out must not be the same array as records.
    ScratchArray<CanvasSortKey> keys{size_t(count)};
    ComputeCanvasRecordDepths(records, count, keys.data());
    std::sort(keys.data(), keys.data() + count, &CompareCanvasSortKeys);
    int written = 0;
    for (int i = 0; i < count; ++i)
        if (keys[i].depth >= 0)
            out[written++] = records[keys[i].index];
    return written;
}

// Batches
// -----------------------------------------------------------------------------------------------------------

const CanvasRenderRecord* NextCanvasBatch(const CanvasRenderRecord* first, const CanvasRenderRecord* end,
                                          CanvasBatch& batch)
{
    // Reads first straight away, so it must not be called with first equal to end. The batch
    // points into the sorted array, which has to outlive it.
    batch.first = first;
    // A placeholder is a batch of its own even beside another placeholder, so each nested canvas
    // has its own sub-mesh number at which it can be drawn.
    if (first->placeholder != 0)
    {
        batch.vertexCount = 0;
        batch.recordCount = 1;
        batch.hasGeometry = 0;
        return first + 1;
    }
    batch.hasGeometry = 1;
    int32_t vertices = 0;
    const CanvasRenderRecord* r = first;
    // Depth is not compared. When the last record of depth 0 and the first of depth 1 share
    // material and texture they join one batch, and their order inside it still draws the higher
    // one later.
    while (r != end && r->placeholder == 0 && r->material == first->material && r->texture == first->texture)
    {
        vertices += std::max(r->vertexCount, 0);
        ++r;
    }
    batch.vertexCount = vertices;
    batch.recordCount = int32_t(r - first);
    return r;
}

int SplitCanvasBatches(const CanvasRenderRecord* sorted, int count, CanvasBatch* batches)
{
    int written = 0;
    const CanvasRenderRecord* end = sorted + count;
    // Each step consumes at least one record, which ends the loop and limits the batches to count,
    // the room the caller provides.
    for (const CanvasRenderRecord* r = sorted; r != end;)
        r = NextCanvasBatch(r, end, batches[written++]);
    return written;
}

// Filling one mesh
// -----------------------------------------------------------------------------------------------------------

void FillCanvasBatchedMesh(const CanvasBatch* batches, int batchCount, CanvasBatchedMesh& entry,
                           float canvasAlpha)
{
    // Summed in 64 bits so that large batches cannot wrap round and slip under the limit below.
    int64_t total = 0;
    for (int k = 0; k < batchCount; ++k)
        total += batches[k].vertexCount;
    Mesh* mesh = entry.GetMesh();

    // Reached when a single batch is over the limit, because BuildCanvasBatches splits between
    // batches and never inside one. At exactly 65,535 vertices the highest index is 65,534, which
    // still fits 16 bits.
    if (total > kMaxCanvasMeshVertices)
    {
        LogEngineMessage(FormatString("Canvas element contains more than %d vertices. This is not supported",
                                      kMaxCanvasMeshVertices),
                         0, "", 0, kLogError, 0);
        // No geometry: the draw paths find no sub-mesh to draw beside the tables.
        if (mesh != nullptr)
            mesh->SetSubMeshCount(0, false);
    }
    else if (mesh != nullptr)
    {
        const uint32_t vertexCount = uint32_t(total);
        mesh->ResizeVertices(vertexCount, kCanvasChannels, mesh->GetStreamsLayout(),
                             mesh->GetVertexChannelsLayout());
        // (c / 4) x 6 indices per batch, reserved for all sub-meshes in one pass.
        DynamicArray<uint32_t> indexCounts(kMemTempAlloc);
        indexCounts.resize(size_t(batchCount));
        // Four vertices make a quad of two triangles: 10 vertices count as 2 quads and reserve 12
        // indices, and a placeholder reserves none.
        for (int k = 0; k < batchCount; ++k)
            indexCounts[size_t(k)] = uint32_t(batches[k].vertexCount / 4) * 6;
        mesh->ReserveSubMeshIndices(indexCounts.data(), size_t(batchCount), kPrimitiveTriangles);

        // Alpha quantised to a byte's step.
        const float quantised = float(int64_t(std::floor(canvasAlpha * 255.0f + 0.5f)) & 255) / 255.0f;
        const bool linear = GetActiveColorSpace() == 1;
        VertexWriter writer;
        // Read after ResizeVertices, since the channel pointers address the storage which that
        // call has sized.
        const VertexData& data = mesh->GetVertexData();
        for (int c = 0; c < 6; ++c)
        {
            writer.channel[c] = data.GetChannelPointer(c);
            writer.stride[c] = data.GetChannelStride(c);
        }
        Box meshBox;
        // All batches share one vertex array and indices count from its start, so this offset runs
        // on across the sub-meshes.
        uint32_t batchStart = 0;
        for (int k = 0; k < batchCount; ++k)
        {
            const CanvasBatch& batch = batches[k];
            Box box;
            uint16_t* indices = mesh->GetSubMeshIndexData(k);
            // Computed over the whole batch while quads are cut per record, so it can be too
            // large. Two records of 6 vertices make a batch of 12 with 18 indices reserved, yet
            // each has one whole quad: 12 are written and 6 are left to fill.
            const uint32_t reserved = uint32_t(batch.vertexCount / 4) * 6;
            uint32_t written = 0;
            uint32_t recordStart = batchStart;
            if (batch.hasGeometry)
            {
                for (int r = 0; r < batch.recordCount; ++r)
                {
                    const CanvasRenderRecord& record = batch.first[r];
                    // A skipped record moves neither the writer nor recordStart, which keeps
                    // indices and written vertices in step.
                    if (record.vertexCount <= 0 || record.vertices == nullptr)
                        continue;
                    writer.Write(record, quantised, linear, box);
                    // Whole quads of each record: a partial quad's trailing vertices are written, never
                    // indexed, and no triangle joins two records.
                    const uint32_t quads = uint32_t(record.vertexCount) / 4;
                    for (uint32_t q = 0; q < quads && indices != nullptr && written + 6 <= reserved; ++q)
                    {
                        // The vertex limit above keeps this cast from wrapping. A quad that starts
                        // at vertex 4 is indexed 4, 5, 6 and 6, 7, 4.
                        const uint16_t v = uint16_t(recordStart + q * 4);
                        const uint16_t quad[6] = {
                            v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
                        std::memcpy(indices + written, quad, sizeof(quad));
                        written += 6;
                    }
                    // Advances by all vertices, those of a partial quad included, because the
                    // writer has stored them too.
                    recordStart += uint32_t(record.vertexCount);
                }
            }
            // Partial quads leave part of the reserve: it becomes degenerate triangles on the last index.
            const uint16_t filler = written > 0 ? indices[written - 1] : uint16_t(batchStart);
            for (; indices != nullptr && written < reserved; ++written)
                indices[written] = filler;
            batchStart += uint32_t(batch.vertexCount);
            if (size_t(k) < mesh->GetSubMeshCount())
                mesh->GetSubMeshesForWriting()[k].localAABB = box.ToAABB();
            // An empty box still holds its infinities, and adding them would make the mesh bounds
            // infinite.
            if (!box.empty)
            {
                meshBox.Add(box.min);
                meshBox.Add(box.max);
            }
        }
        // Waits until every sub-mesh has its indices, filler included.
        for (int k = 0; k < batchCount; ++k)
            mesh->RecalculateSubMeshVertexRange(k);
        mesh->SetBounds(meshBox.ToAABB());
        mesh->SetChannelsDirty(kCanvasChannels, true);
    }

    // The tables, also for a mesh that failed the limit (it has no sub-meshes to draw).
    const ShaderPropertyNameID mainTex = PropertyID("_MainTex");
    // Appends one entry per batch and does not clear first, so it depends on
    // ClearCanvasBatchedMeshes having emptied the tables. Otherwise table index and sub-mesh
    // number would drift apart.
    for (int k = 0; k < batchCount; ++k)
    {
        const CanvasBatch& batch = batches[k];
        entry.materials.push_back(batch.hasGeometry ? batch.first->material : 0);
        RendererPropertyBlock* block = nullptr;
        // The block stays null without a texture, or when the ID does not resolve to one, and the
        // draw paths then apply no override.
        if (batch.hasGeometry && batch.first->texture != 0)
        {
            PPtr<Object> reference;
            reference.SetInstanceID(batch.first->texture);
            Object* object = reference.Get();
            if (object != nullptr && object->IsDerivedFrom(ClassID::Texture))
            {
                auto* texture = static_cast<Texture*>(object);
                block = new RendererPropertyBlock();
                block->AddTexture(mainTex, texture->GetDimension(), texture->GetTextureID());
            }
        }
        entry.propertyBlocks.push_back(block);
        entry.placeholderFlags.push_back(batch.hasGeometry ? 0 : 1);
    }
}

// The rebuild
// -----------------------------------------------------------------------------------------------------------

void BuildCanvasBatches(const CanvasRenderRecord* records, int count, CanvasBatchedMeshes& meshes,
                        float canvasAlpha)
{
    // The negated comparison catches NaN as well. A count of 0 does not return early, because the
    // old meshes must still be cleared.
    if (!(canvasAlpha > 0.0f) || records == nullptr)
        count = 0;
    // Clears every entry, not just those refilled below, so meshes left from a larger earlier
    // build do not keep drawing.
    ClearCanvasBatchedMeshes(meshes);
    // Stays alive to the end of the function, because the batches hold pointers into it while the
    // meshes are filled.
    DynamicArray<CanvasRenderRecord> sorted(kMemTempAlloc);
    DynamicArray<CanvasBatch> batches(kMemTempAlloc);
    int sortedCount = 0;
    int batchCount = 0;
    if (count > 0)
    {
        sorted.resize(size_t(count));
        sortedCount = SortCanvasRecords(records, count, sorted.data());
        batches.resize(size_t(std::max(sortedCount, 1)));
        batchCount = SplitCanvasBatches(sorted.data(), sortedCount, batches.data());
    }

    int number = 0;
    // Mesh 0 is made even when there is nothing to draw.
    CreateBatchedMeshObject(GetOrCreateCanvasBatchedMesh(meshes, number));
    int64_t running = 0;
    int open = 0;
    for (int k = 0; k < batchCount; ++k)
    {
        running += batches[k].vertexCount;
        // Closes the open mesh before the batch that would overflow it. Batches of 40,000, 20,000
        // and 10,000 vertices reach 70,000 at the third, so mesh 0 takes the first two and mesh 1
        // starts at 10,000. The test k > open avoids filling a mesh with no batches when its first
        // batch alone is over the limit.
        if (running > kMaxCanvasMeshVertices && k > open)
        {
            FillCanvasBatchedMesh(batches.data() + open, k - open,
                                  GetOrCreateCanvasBatchedMesh(meshes, number), canvasAlpha);
            ++number;
            CreateBatchedMeshObject(GetOrCreateCanvasBatchedMesh(meshes, number));
            running = batches[k].vertexCount;
            open = k;
        }
    }
    // The loop fills a mesh only when a later batch overflows it, so the last group is always
    // still open here.
    if (batchCount > 0)
        FillCanvasBatchedMesh(batches.data() + open, batchCount - open,
                              GetOrCreateCanvasBatchedMesh(meshes, number), canvasAlpha);
}

// Drawing and queueing
// -----------------------------------------------------------------------------------------------------------

void DrawCanvasSubMesh(const CanvasBatchedMesh& entry, int subMesh)
{
    if (subMesh < 0 || size_t(subMesh) >= entry.GetSubMeshCount() || !IsGfxDevicePresent())
        return;
    Mesh* mesh = entry.GetMesh();
    // The table and the mesh are checked separately, since a mesh over the vertex limit has table
    // entries but no sub-meshes.
    if (mesh == nullptr || size_t(subMesh) >= mesh->GetSubMeshCount())
        return;
    Object* object = Object::LookupInstanceID(entry.materials[size_t(subMesh)]);
    if (object == nullptr)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(entry.materials[size_t(subMesh)]);
        object = reference.Get();
    }
    // The type is checked before the cast, because the table holds plain instance IDs that could
    // name another kind of object.
    if (object == nullptr || !object->IsDerivedFrom(ClassID::Material))
        return;
    Material& material = *static_cast<Material*>(object);
    GfxDevice& device = GetGfxDevice();
    const int passes = material.GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        const VertexChannelBindings* channels = material.SetPass(pass);
        if (channels == nullptr)
            continue;
        // Applied again for each pass, between SetPass and the draw, so the record's texture is in
        // place for all of them.
        if (const RendererPropertyBlock* block = entry.propertyBlocks[size_t(subMesh)])
            ApplyRendererPropertyBlock(device, *block);
        DrawMesh(*channels, *mesh, subMesh);
    }
}

void QueueCanvasSubMesh(Canvas& canvas, const CanvasBatchedMesh& entry, const Matrix4x4f& matrix, int subMesh,
                        int layer, Camera* camera, uint16_t drawOrder)
{
    Mesh* mesh = entry.GetMesh();
    if (mesh == nullptr || subMesh < 0 || size_t(subMesh) >= entry.GetSubMeshCount() ||
        size_t(subMesh) >= mesh->GetSubMeshCount())
        return;
    PPtr<Material> material;
    material.SetInstanceID(entry.materials[size_t(subMesh)]);
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        AddMeshIntermediateRendererWithDistanceSortingOrder(matrix, mesh, drawOrder,
                                                            canvas.GetRootCanvas().GetBounds(), material,
                                                            layer, false, false, subMesh, camera);
    if (renderer == nullptr)
        return;
    if (const RendererPropertyBlock* block = entry.propertyBlocks[size_t(subMesh)])
    {
        // Assigned by value, so the renderer keeps no pointer to the entry's block, which the next
        // rebuild deletes.
        renderer->GetInlinePropertyBlock() = *block;
        renderer->UsePropertyBlock();
    }
    Canvas* sorting = &canvas;
    // The walk stops at the root even if it does not override sorting, so there is always a canvas
    // to take the order and layer from.
    while (sorting->GetParentCanvas() != nullptr && !sorting->m_OverrideSorting)
        sorting = sorting->GetParentCanvas();
    int layerValue = 0;
    // Looked up from the layer's ID at queue time, not from the canvas's cached index, and left at
    // 0 without a tag manager.
    if (TagManager* tags = GetTagManagerPtr())
        layerValue = tags->SortingLayerIndexFromUniqueID(sorting->m_SortingLayerID);
    // Sorting order fills the upper 16 bits and layer index the lower 16. Going through uint16_t
    // stops a negative layer from spilling into the order. Order 2 with layer 1 gives 131,073;
    // order -1 with layer 0 gives -65,536, so negative orders still compare below positive ones.
    renderer->SetSortingKey(
        int32_t(uint32_t(uint16_t(sorting->m_SortingOrder)) * 65536u + uint32_t(uint16_t(layerValue))));
}

// Mask stencil variants
// -----------------------------------------------------------------------------------------------------------

void CreateCanvasMaskMaterials(int materialID, int& maskMaterialID, int& unmaskMaterialID)
{
    // Cleared first, so each early return and each failed copy leaves an ID of 0.
    maskMaterialID = 0;
    unmaskMaterialID = 0;
    PPtr<Object> reference;
    reference.SetInstanceID(materialID);
    Object* object = reference.Get();
    if (object == nullptr || !object->IsDerivedFrom(ClassID::Material))
        return;
    Material& source = *static_cast<Material*>(object);
    const ShaderPropertyNameID stencilID = PropertyID("_Stencil");
    const ShaderPropertyNameID stencilOpID = PropertyID("_StencilOp");
    const ShaderPropertyNameID readMaskID = PropertyID("_StencilReadMask");
    const ShaderPropertyNameID writeMaskID = PropertyID("_StencilWriteMask");
    const ShaderPropertyNameID colorMaskID = PropertyID("_ColorMask");

    const bool hasStencil = source.HasProperty(stencilID);
    const bool hasOp = source.HasProperty(stencilOpID);
    const bool hasRead = source.HasProperty(readMaskID);
    const bool hasWrite = source.HasProperty(writeMaskID);
    const float stored = source.GetFloat(stencilID);
    // Truncated; a value no 32-bit integer holds becomes 0.
    const int32_t s = std::isfinite(stored) && std::fabs(stored) < 2147483520.0f ? int32_t(stored) : 0;
    // Adding 1 to a run of low set bits gives the next free bit. A stored value of 0 gives
    // reference 1 and write mask 1; 1 gives 3 and 2; 3 gives 7 and 4. Each nesting level thus
    // writes one bit of its own and leaves the enclosing masks' bits alone.
    const float reference32 = float(uint32_t(s) | uint32_t(s + 1));
    const float writeMask = float(s + 1);

    Material* mask = Material::CreateMaterialCopy(source, kHideFlagsRuntime);
    if (mask != nullptr)
    {
        if (hasOp)
            mask->SetFloat(stencilOpID, 2.0f);
        // The mask compares only the enclosing levels' bits, as its own bit is not written yet.
        // The unmask copy below reads through reference32, which includes that bit. For a stored
        // value of 1 the read masks are 1 and 3.
        if (hasRead && hasStencil)
            mask->SetFloat(readMaskID, stored);
        if (hasWrite && hasStencil)
            mask->SetFloat(writeMaskID, writeMask);
        if (hasStencil)
            mask->SetFloat(stencilID, reference32);
        // Only the ID is handed back, so the caller has to pass it to DestroyCanvasMaskMaterials
        // when done.
        maskMaterialID = mask->GetInstanceID();
    }
    Material* unmask = Material::CreateMaterialCopy(source, kHideFlagsRuntime);
    if (unmask != nullptr)
    {
        unmask->SetFloat(stencilOpID, 1.0f);
        unmask->SetFloat(colorMaskID, 0.0f);
        if (hasRead && hasStencil)
            unmask->SetFloat(readMaskID, reference32);
        if (hasWrite && hasStencil)
            unmask->SetFloat(writeMaskID, writeMask);
        if (hasStencil)
            unmask->SetFloat(stencilID, reference32);
        unmaskMaterialID = unmask->GetInstanceID();
    }
}

void DestroyCanvasMaskMaterials(int& maskMaterialID, int& unmaskMaterialID)
{
    for (int* id : {&maskMaterialID, &unmaskMaterialID})
    {
        // An ID of 0 is skipped and both IDs end as 0, so a second call does nothing.
        Object* object = *id != 0 ? Object::LookupInstanceID(*id) : nullptr;
        if (object != nullptr && object->IsDerivedFrom(ClassID::Material))
            DestroyObjectImmediateChecked(object, false);
        *id = 0;
    }
}
} // namespace UI
