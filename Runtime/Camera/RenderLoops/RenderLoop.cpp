/*
 * Turns the culled nodes of one camera into sorted draw lists and runs the steps of its frame in
 * order. Render first resets the per-frame state (Prepare), then splits each visible material slot
 * into the opaque or the transparent list (BuildQueues). It draws the opaque list, the skybox, the
 * after-opaque image filters and the transparent list, handing the pre-pass and vertex-lit work to
 * optional hooks. The draw loops share the queue range set here, which CameraRenderableCursor
 * copies to slot camera renderables between objects. SortPassEntries orders pass entries by one
 * key sequence, through packed 64-bit keys where they fit and a comparison sort elsewhere.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Only the pointer is kept, so the hook table must outlive its use here. Null means no hooks, and
// every call site tests both the table and the single hook before calling.
const RenderLoopPathHooks* s_PathHooks = nullptr;

// All exponent bits set: infinite or NaN.
bool IsInfiniteOrNaN(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// The low half of the sorting key is the signed layer and the high half the signed order:
// 0x0002FFFF gives layer -1 and order 2. The casts through unsigned types keep the sign of the key
// out of the shift and the mask.
int16_t SortingLayerOf(int32_t key)
{
    return int16_t(uint16_t(uint32_t(key) & 0xFFFFu));
}

int16_t SortingOrderOf(int32_t key)
{
    return int16_t(uint16_t(uint32_t(key) >> 16));
}

// A null shader or material counts as ID 0, so objects without a shader still get a fixed place in
// the order.
int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Three-way comparisons: negative when a sorts first.
template <class T> int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The reference form of the sort order, used when SortPacked gives up. SortKeyFields::Read must
// list the same keys in the same sequence and direction; a change to one without the other would
// make the order depend on which sort happened to run.
struct PassEntryLess
{
    const RenderObject* objects;
    PassSortOrder order;

    bool operator()(PassEntry left, PassEntry right) const
    {
        const uint32_t ia = PassEntryObject(left), ib = PassEntryObject(right);
        const uint32_t fa = PassEntryFlags(left), fb = PassEntryFlags(right);
        const RenderObject& a = objects[ia];
        const RenderObject& b = objects[ib];
        const bool transparent = order == kSortForwardTransparent || order == kSortVertexLitTransparent;
        const bool vertexLit = order == kSortVertexLitOpaque || order == kSortVertexLitTransparent;
        // Layer, order and queue decide before anything else, so neither distance nor state
        // grouping can move an object across a queue boundary.
        int c = Compare(SortingLayerOf(a.sortingKey), SortingLayerOf(b.sortingKey));
        if (c == 0)
            c = Compare(SortingOrderOf(a.sortingKey), SortingOrderOf(b.sortingKey));
        if (c == 0)
            c = Compare(a.queue, b.queue);
        if (c != 0)
            return c < 0;
        // For transparent objects distance outranks all state grouping, since blending needs the
        // right order. With squared distances of 100 and 4 the sort values are -100 and -4, so the
        // farther object is drawn first.
        if (transparent)
        {
            // Back to front: the smaller distance (farther away) first.
            c = Compare(a.sortDistance, b.sortDistance);
            if (c == 0)
                c = Compare(a.distanceSortingOrder, b.distanceSortingOrder);
            if (c != 0)
                return c < 0;
        }
        // The first listed pass sorts first.
        c = Compare((fb & kPassEntryFirstPass) != 0, (fa & kPassEntryFirstPass) != 0);
        if (c == 0)
            c = Compare(a.lightmapIndex, b.lightmapIndex);
        // Static batches go in descending order, except in the vertex-lit orders, where they
        // ascend. Swapping the arguments is what reverses the comparison.
        if (c == 0)
            c = vertexLit ? Compare(a.staticBatchIndex, b.staticBatchIndex) : Compare(b.staticBatchIndex, a.staticBatchIndex);
        // The batch indices are equal here, so testing a alone covers both objects. Within a
        // static batch the material slot is passed over and the shader and material IDs decide.
        if (c == 0 && a.staticBatchIndex == 0)
            c = Compare(a.materialIndex, b.materialIndex);
        if (c == 0 && !vertexLit)
            c = Compare(InstanceIDOf(a.shader), InstanceIDOf(b.shader));
        if (c == 0)
            c = Compare(InstanceIDOf(a.material), InstanceIDOf(b.material));
        if (c == 0)
            c = Compare(fa & kPassEntryPassMask, fb & kPassEntryPassMask);
        // Opaque objects use distance only after all state keys tie, so grouping by material wins
        // over front-to-back drawing.
        if (c == 0 && !transparent)
        {
            // Front to back: the larger distance (nearer) first.
            c = Compare(b.sortDistance, a.sortDistance);
            if (c == 0)
                c = Compare(b.distanceSortingOrder, a.distanceSortingOrder);
        }
        // The object index settles the remaining ties, because std::sort does not keep equal
        // elements in their listed order.
        if (c == 0)
            c = Compare(int32_t(ia), int32_t(ib));
        return c < 0;
    }
};

// The keyword name is looked up on the first call only; later calls reuse the index.
int LodFadeKeyword()
{
    static const int keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    return keyword;
}
} // namespace

void SetRenderLoopPathHooks(const RenderLoopPathHooks* hooks)
{
    s_PathHooks = hooks;
}

const RenderLoopPathHooks* GetRenderLoopPathHooks()
{
    return s_PathHooks;
}

namespace
{
// The keys of an order mapped into unsigned values that compare as the keys do, field by field.
uint32_t SortableFloat(float value, bool descending)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Negative floats: all bits flipped; positive: the sign bit set. -0 and +0 stay equal.
    if (value == 0.0f)
        bits = 0;
    // Flipping a negative value reverses its magnitude order and puts it below the positives: -2.0
    // (0xC0000000) becomes 0x3FFFFFFF, 0 becomes 0x80000000 and 1.0 (0x3F800000) becomes
    // 0xBF800000.
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return descending ? ~bits : bits;
}

// Flipping the sign bit moves the signed range onto the unsigned one in order: -1 becomes
// 0x7FFFFFFF and 0 becomes 0x80000000.
uint32_t SortableSigned32(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

uint32_t SortableSigned16(int16_t value)
{
    return uint32_t(uint16_t(value) ^ 0x8000u);
}

// The number of bits needed to hold the value: 0 needs none, 4 needs three.
int BitWidth(uint64_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The field values of one entry in the order's key sequence; the entry's object index last.
template <PassSortOrder Order> struct SortKeyFields
{
    static constexpr bool kTransparent = Order == kSortForwardTransparent || Order == kSortVertexLitTransparent;
    static constexpr bool kVertexLit = Order == kSortVertexLitOpaque || Order == kSortVertexLitTransparent;
    // Must equal the number of values Read writes, as it is also the row stride in SortPacked. The
    // vertex-lit orders have one fewer because they leave out the shader ID.
    static constexpr int kCount = 12 + (kVertexLit ? 0 : 1);

    static void Read(const RenderObject* objects, PassEntry entry, uint32_t* out)
    {
        const RenderObject& o = objects[PassEntryObject(entry)];
        const uint32_t flags = PassEntryFlags(entry);
        int n = 0;
        out[n++] = SortableSigned16(SortingLayerOf(o.sortingKey));
        out[n++] = SortableSigned16(SortingOrderOf(o.sortingKey));
        out[n++] = SortableSigned16(o.queue);
        if constexpr (kTransparent)
        {
            out[n++] = SortableFloat(o.sortDistance, false);
            out[n++] = o.distanceSortingOrder;
        }
        // Inverted so that the first listed pass gets the smaller value and sorts ahead.
        out[n++] = (flags & kPassEntryFirstPass) != 0 ? 0u : 1u;
        out[n++] = o.lightmapIndex;
        const uint32_t batch = SortableSigned32(o.staticBatchIndex);
        out[n++] = kVertexLit ? batch : ~batch;
        // Objects of a static batch all write 0, so this field cannot separate them, just as the
        // comparison sort skips the slot for them.
        out[n++] = o.staticBatchIndex == 0 ? o.materialIndex : 0u;
        if constexpr (!kVertexLit)
            out[n++] = SortableSigned32(InstanceIDOf(o.shader));
        out[n++] = SortableSigned32(InstanceIDOf(o.material));
        out[n++] = flags & kPassEntryPassMask;
        if constexpr (!kTransparent)
        {
            out[n++] = SortableFloat(o.sortDistance, true);
            // The complement reverses the order, and the cast cuts it back to 16 bits so that no
            // set upper bits widen the field: 3 becomes 0xFFFC.
            out[n++] = uint32_t(uint16_t(~o.distanceSortingOrder));
        }
        out[n++] = SortableSigned32(int32_t(PassEntryObject(entry)));
    }
};

// Main thread only: the field rows, packed keys and listed entries of the last sort, kept with their
// capacity.
DynamicArray<uint32_t>& FieldRows()
{
    static DynamicArray<uint32_t> s_Rows(kMemDynamicArray);
    return s_Rows;
}
DynamicArray<uint64_t>& PackedKeys()
{
    static DynamicArray<uint64_t> s_Keys(kMemDynamicArray);
    return s_Keys;
}
DynamicArray<PassEntry>& ListedEntries()
{
    static DynamicArray<PassEntry> s_Entries(kMemDynamicArray);
    return s_Entries;
}
} // namespace

namespace
{
// Fields that vary over the list are packed into one 64-bit key per entry that orders exactly as the key
// table does (fields that never vary cannot decide); the entry's position closes the key in place of its
// object index when the entries come in object order. Each varying field goes in as the bits below its
// highest bit that differs over the list (the bits above are the same for every entry), or, when those
// do not fit, as its offset from the list's minimum. False (nothing changed) when the entries are not in
// object order or the varying fields need more than 64 bits even so. The fields are read once into one
// row per entry.
template <PassSortOrder Order> bool SortPacked(const RenderObjectList& objects, PassEntry* entries, size_t count)
{
    using Fields = SortKeyFields<Order>;
    // Needs at least two entries, which SortPassEntries ensures; with none, count - 1 below would
    // wrap around.
    constexpr int kCount = Fields::kCount;
    // The object index (the last field) gives way to the position.
    constexpr int kKeyFields = kCount - 1;
    const RenderObject* data = objects.data();
    DynamicArray<uint32_t>& table = FieldRows();
    table.resize_uninitialized(count * size_t(kCount));
    uint32_t* rows = table.data();
    DynamicArray<PassEntry>& listed = ListedEntries();
    listed.resize_uninitialized(count);
    uint32_t previousObject = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const PassEntry entry = entries[i];
        const uint32_t object = PassEntryObject(entry);
        // The position can stand in for the object index only while the indices never decrease.
        // Equal neighbours are fine: they are several passes of one object. Nothing has been
        // written to entries yet, so the caller can still run the other sort on them.
        if (object < previousObject)
            return false;
        previousObject = object;
        listed[i] = entry;
        Fields::Read(data, entry, rows + i * size_t(kCount));
    }
    // Comparing each row with the first is enough: a bit that differs between any two rows must
    // differ from the first row in one of them.
    uint32_t differing[kKeyFields] = {};
    for (size_t i = 1; i < count; ++i)
    {
        const uint32_t* row = rows + i * size_t(kCount);
        for (int f = 0; f < kKeyFields; ++f)
            differing[f] |= row[f] ^ rows[f];
    }
    int varying[kKeyFields], widths[kKeyFields];
    uint32_t low[kKeyFields], masks[kKeyFields];
    int varyingCount = 0;
    // Positions run from 0 to count - 1, so five entries take three bits.
    const int positionBits = BitWidth(count - 1);
    int total = positionBits;
    for (int f = 0; f < kKeyFields; ++f)
    {
        if (differing[f] == 0)
            continue;
        varying[varyingCount] = f;
        // Everything above the highest differing bit is the same in all rows and can be dropped
        // without changing the order. Queues 2000 (0x7D0) and 2450 (0x992) differ by 0xE42, which
        // takes 12 bits.
        widths[varyingCount] = BitWidth(differing[f]);
        low[varyingCount] = 0;
        // The shift is done in 64 bits because a width can reach 32, which a 32-bit shift does not
        // allow.
        masks[varyingCount] = uint32_t((uint64_t(1) << widths[varyingCount]) - 1);
        total += widths[varyingCount++];
    }
    // The second attempt costs another pass over the rows for each varying field, so it runs only
    // when the cheaper widths do not fit. For queues 2000 and 2450 the offsets span 0 to 450 and
    // take 9 bits instead of 12.
    if (total > 64)
    {
        // Offsets from the minimum are never wider, and often narrower.
        total = positionBits;
        for (int v = 0; v < varyingCount; ++v)
        {
            const int f = varying[v];
            uint32_t least = rows[f], most = rows[f];
            for (size_t i = 1; i < count; ++i)
            {
                const uint32_t value = rows[i * size_t(kCount) + size_t(f)];
                least = std::min(least, value);
                most = std::max(most, value);
            }
            low[v] = least;
            widths[v] = BitWidth(uint64_t(most - least));
            // The offset from the minimum already fits its width, so nothing has to be masked off.
            masks[v] = ~0u;
            total += widths[v];
        }
        if (total > 64)
            return false;
    }
    DynamicArray<uint64_t>& keys = PackedKeys();
    keys.resize_uninitialized(count);
    uint64_t* out = keys.data();
    for (size_t i = 0; i < count; ++i)
        out[i] = 0;
    // Fields are appended from the most to the least important; each shift pushes the earlier ones
    // up, so comparing the finished integers compares the fields in turn. As the total is at most
    // 64 bits, no field is shifted out.
    for (int v = 0; v < varyingCount; ++v)
    {
        const uint32_t* values = rows + varying[v];
        const uint32_t least = low[v], mask = masks[v];
        const int width = widths[v];
        for (size_t i = 0; i < count; ++i)
            out[i] = (out[i] << width) | uint64_t((values[i * size_t(kCount)] - least) & mask);
    }
    // The position in the lowest bits makes every key unique and keeps ties in listed order. If no
    // field varies, the key is the position alone and the list stays as it was.
    for (size_t i = 0; i < count; ++i)
        out[i] = (out[i] << positionBits) | uint64_t(i);
    std::sort(out, out + count);
    const uint64_t positionMask = (uint64_t(1) << positionBits) - 1;
    // The low bits of each sorted key say which entry belongs here. The entries are read from the
    // saved copy because the original array is being overwritten.
    for (size_t i = 0; i < count; ++i)
        entries[i] = listed[out[i] & positionMask];
    return true;
}
} // namespace

void SortPassEntries(const RenderObjectList& objects, PassEntry* entries, size_t count, PassSortOrder order)
{
    if (count < 2)
        return;
    bool sorted = false;
    // The order is a template argument of the packed sort, so each case gets its own field layout
    // at compile time.
    switch (order)
    {
    case kSortForwardOpaque:
        sorted = SortPacked<kSortForwardOpaque>(objects, entries, count);
        break;
    case kSortForwardTransparent:
        sorted = SortPacked<kSortForwardTransparent>(objects, entries, count);
        break;
    case kSortVertexLitOpaque:
        sorted = SortPacked<kSortVertexLitOpaque>(objects, entries, count);
        break;
    case kSortVertexLitTransparent:
        sorted = SortPacked<kSortVertexLitTransparent>(objects, entries, count);
        break;
    }
    // Otherwise the comparison sort of the key table.
    if (!sorted)
        std::sort(entries, entries + count, PassEntryLess{objects.data(), order});
}

// Sets state that stays in force for later draws: the device's inverse scale, the built-in scale
// vector (z fade, w inverse scale) and the global fade keyword. The keyword test is an exact
// comparison, so only a fade of exactly 0.999f turns it off.
void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().scale = Vector4f(0.0f, 0.0f, lodFade, invScale);
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    if (lodFade != 0.999f)
        EnableShaderKeyword(keywords, LodFadeKeyword());
    else
        DisableShaderKeyword(keywords, LodFadeKeyword());
}

RenderLoop::RenderLoop(Camera& ownerCamera)
    : camera(ownerCamera), opaqueObjects(kMemDynamicArray), transparentObjects(kMemDynamicArray),
      forwardPassEntries(kMemDynamicArray), forwardSubShaders(kMemDynamicArray)
{
    worldToCamera.SetIdentity();
}

RenderLoop::~RenderLoop() = default;

// Must run before BuildQueues, which relies on the culling results, matrix and sort mode stored
// here.
void RenderLoop::Prepare(CullResults& results, bool skip)
{
    cullResults = &results;
    shadowCullData = results.shadowCullData;
    worldToCamera = camera.GetWorldToCameraMatrix();
    cameraPosition = camera.GetPosition();
    const int sortMode = camera.GetTransparencySortMode();
    // Mode 2 sorts by view depth and mode 1 by distance from the camera; any other mode uses depth
    // for an orthographic camera and distance for a perspective one.
    sortByViewDepth = sortMode == 2 ? true : (sortMode == 1 ? false : camera.GetOrthographic());
    skipCameraRenderables = skip;
    opaqueObjects.resize_uninitialized(0);
    transparentObjects.resize_uninitialized(0);
    // Only the count is cleared and nothing goes back to the pool, so ReleaseTempTextures has to
    // run before the next Prepare.
    tempTextureCount = 0;
    prePassDepthTexture = nullptr;
    prePassDepthNormalsTexture = nullptr;
    prePassMainShadowTexture = nullptr;
    prePassDepthIsSeparate = false;
}

// Adds one object per material slot of each visible node. The objects point into results.nodes, so
// that array must not be resized or moved while the lists are in use.
void RenderLoop::BuildQueues()
{
    CullResults& results = *cullResults;
    Shader* replacement = results.replacementShader;
    const Surfex::RuntimeShader* replacementRuntime = replacement != nullptr ? replacement->GetRuntimeShader() : nullptr;
    const bool tagged = replacement != nullptr && results.replacementTagSet;
    Kavra::Material* defaultMaterial = nullptr;
    // Renderers removed (or destroyed) by script callbacks since culling stay in the scene, marked, until
    // the camera has rendered: their visible nodes are left out by their renderer's address.
    DynamicArray<const BaseRenderer*> removed(kMemTempAlloc);
    if (const RendererScene* scene = GetRendererScenePtr())
        for (int handle : scene->GetPendingRemovals())
            if (handle >= 0 && handle < scene->GetRendererCount())
                removed.push_back(scene->GetNode(handle).renderer);
    const size_t nodeCount = results.nodes.size();
    for (size_t n = 0; n < nodeCount; ++n)
    {
        VisibleNode& node = results.nodes[n];
        if (node.renderer == nullptr || IsInfiniteOrNaN(node.invScale) ||
            std::find(removed.begin(), removed.end(), node.renderer) != removed.end())
            continue;
        BaseRenderer* renderer = node.renderer;
        const Vector3f& centre = node.worldAABB.m_Center;
        // Only the z row of the view matrix is needed for the depth of the bounds' centre. Points
        // in front of the camera come out negative, hence the negation for negViewDepth below.
        const float depth = worldToCamera(2, 0) * centre.x + worldToCamera(2, 1) * centre.y +
                            worldToCamera(2, 2) * centre.z + worldToCamera(2, 3);
        float sortValue = depth;
        if (!sortByViewDepth)
        {
            const Vector3f d(centre.x - cameraPosition.x, centre.y - cameraPosition.y, centre.z - cameraPosition.z);
            // The negated square orders like the negated distance without a square root and agrees
            // with view depth: smaller means farther in both.
            sortValue = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        const float bias = renderer->GetSortingDepthBias();
        const int materialCount = renderer->GetMaterialCount();
        const int32_t staticBatchIndex = renderer->GetStaticBatchIndex();
        const uint16_t lightmapIndex = renderer->GetLightmapIndexByte();
        for (int i = 0; i < materialCount; ++i)
        {
            Kavra::Material* material = renderer->GetMaterial(i).Get();
            if (material == nullptr)
            {
                // The default material is fetched only once an empty slot turns up, then reused
                // for the following ones.
                if (defaultMaterial == nullptr)
                    defaultMaterial = Kavra::Material::GetDefaultMaterial();
                material = defaultMaterial;
                if (material == nullptr)
                    continue;
            }
            Shader* shader = material->GetShader();
            int subShaderIndex = -1;
            if (replacement != nullptr)
            {
                // Without a replacement tag, every object uses the replacement's first sub-shader.
                subShaderIndex = 0;
                if (tagged)
                {
                    // With a tag, the object's own shader must carry it, and the replacement must
                    // have a sub-shader with the same value. Otherwise this material slot is not
                    // drawn at all, while the renderer's other slots still may be.
                    const Surfex::RuntimeShader* own = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                    const Surfex::ShaderTagID value = own != nullptr ? own->GetTag(results.replacementTagID, false) : -1;
                    if (value == -1)
                        continue;
                    subShaderIndex = replacement->FindSubShaderWithTag(results.replacementTagID, value);
                    if (subShaderIndex == -1)
                        continue;
                }
            }
            // A material's own queue wins when it is not negative. Otherwise the queue comes from
            // the shader that will draw the object: the replacement's chosen sub-shader, or the
            // material's shader, with 2000 when there is none.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacementRuntime != nullptr)
                    queue = replacementRuntime->GetSubShaderQueue(subShaderIndex);
                else
                    queue = shader != nullptr ? shader->GetRenderQueue() : 2000;
            }
            RenderObject object;
            object.material = material;
            object.queue = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            object.subShaderIndex = int16_t(subShaderIndex);
            object.materialIndex = uint16_t(i);
            object.lightmapIndex = lightmapIndex;
            object.distanceSortingOrder = renderer->GetDistanceSortingOrder();
            object.staticBatchIndex = staticBatchIndex;
            // A positive bias makes the object count as farther away: it is drawn earlier among
            // transparent objects and later among opaque ones.
            object.sortDistance = sortValue - bias;
            object.negViewDepth = -depth;
            object.node = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            object.sortingKey = renderer->GetSortingKey();
            (queue > kRenderQueueOpaqueLast ? transparentObjects : opaqueObjects).push_back(object);
        }
    }
}

void RenderLoop::Render(int renderingPath, CullResults& results, bool skip)
{
    GfxDevice& device = GetGfxDevice();
    // Saved so that the wireframe state found on entry can be put back at the end, whatever the
    // steps in between set.
    const bool wireframe = device.GetWireframe();
    Prepare(results, skip);
    BuildQueues();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    // The two ranges set in this method meet at kRenderQueueOpaqueEnd without overlapping, so a
    // camera renderable belongs to one of them only. They must be set before the draw loops run,
    // since these build their cursors from them.
    queueRangeFirst = 0;
    queueRangeEnd = kRenderQueueOpaqueEnd;
    if (renderingPath == kRenderPathPrePass)
    {
        // The light pre-pass loop comes with its own work; objects it leaves behind are drawn forward.
        RenderObjectList leftovers(kMemTempAlloc);
        if (s_PathHooks != nullptr && s_PathHooks->renderPrePass != nullptr)
            s_PathHooks->renderPrePass(*this, opaqueObjects, leftovers);
        if (!leftovers.empty())
        {
            // The leftovers reuse the main light's shadow texture from the pre-pass. The depth
            // texture hook follows so that it can take these objects into account too.
            RenderForward(*this, leftovers, true, true, prePassMainShadowTexture, linear, false);
            if (s_PathHooks != nullptr && s_PathHooks->renderCameraDepthTextures != nullptr)
                s_PathHooks->renderCameraDepthTextures(*this, leftovers);
        }
    }
    else if (renderingPath == kRenderPathForward)
        RenderForward(*this, opaqueObjects, true, false, nullptr, linear, true);
    else if (s_PathHooks != nullptr && s_PathHooks->renderVertexLit != nullptr)
        s_PathHooks->renderVertexLit(*this, opaqueObjects, true);

    // sRGB writes are on for the skybox only in linear color space, and are switched off again
    // before the image filters run.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);

    // Runs after the skybox and before the transparent objects, so the after-opaque filters see
    // the sky but no transparent surface.
    RenderImageFilters(camera.GetTargetTexture(), true);

    queueRangeFirst = kRenderQueueOpaqueEnd;
    queueRangeEnd = kRenderQueueTransparentEnd;
    if (renderingPath == kRenderPathVertexLit)
    {
        if (s_PathHooks != nullptr && s_PathHooks->renderVertexLit != nullptr)
            s_PathHooks->renderVertexLit(*this, transparentObjects, false);
    }
    else
        RenderForward(*this, transparentObjects, false, false, nullptr, linear, false);

    if (s_PathHooks != nullptr && s_PathHooks->renderCameraDepthTextures != nullptr)
        s_PathHooks->renderCameraDepthTextures(*this, transparentObjects);

    // The results belong to the caller and may not outlive this call, so no pointers to them are
    // kept.
    cullResults = nullptr;
    shadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

void RenderLoop::QueueTempTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // When the list is full, the texture goes back to the pool at once instead of waiting for
    // ReleaseTempTextures.
    if (tempTextureCount < kRenderLoopMaxTempTextures)
        tempTextures[tempTextureCount++] = texture;
    else if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(texture);
}

void RenderLoop::ReleaseTempTextures()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (int i = 0; i < tempTextureCount; ++i)
        if (pool != nullptr)
            pool->ReleaseTempBuffer(tempTextures[i]);
    // Cleared even without a pool, so a second call releases nothing twice.
    tempTextureCount = 0;
    // The grab passes' temporary textures go back with the shader system's end of frame.
}

void RenderLoop::RenderImageFilters(RenderTexture* target, bool afterOpaqueOnly)
{
    if (!IsGfxDevicePresent())
        return;
    const bool intermediate = camera.NeedsIntermediateTarget();
    // Filters need a texture to read. When the camera draws straight to the back buffer there is
    // none, so the pixels are first copied into the filters' source texture.
    const bool grab = imageFilters.HasFilters() && camera.RendersDirectToBackBuffer(intermediate);
    if (grab)
    {
        RenderTexture* source = afterOpaqueOnly
                                    ? (imageFilters.HasAfterOpaqueFilters() ? imageFilters.GetFirstTarget() : nullptr)
                                    : imageFilters.GetTargetTexture(intermediate, grab);
        if (source != nullptr)
        {
            GfxDevice& device = GetGfxDevice();
            device.ResetActiveSurfacesClearedFlag();
            const Rectf rect = camera.GetPixelRect(false);
            // Adding a half before the floor rounds to the nearest pixel, with halves going up for
            // negative values too: 10.5 gives 11 and -0.5 gives 0.
            const int x = int(std::floor(rect.x + 0.5f));
            const int y = int(std::floor(rect.y + 0.5f));
            const int width = int(std::floor(rect.width + 0.5f));
            const int height = int(std::floor(rect.height + 0.5f));
            source->GrabPixels(x, y, width, height);
            Texture::CorrectVerticalTexelSize(*source, false);
        }
    }
    imageFilters.DoRender(target, intermediate, afterOpaqueOnly, grab, camera.IsUsingHDR());
    if (!grab && afterOpaqueOnly && imageFilters.HasAfterOpaqueFilters() && ImageFilters::IsUsable())
    {
        // The transparent objects go on over the after-opaque filters' result.
        camera.SetupRender(kRenderFlagSetupTarget | kRenderFlagImageFilterResult);
    }
}

// The queue range is copied here, so a cursor must be made after the loop has set its range and
// does not follow later changes.
CameraRenderableCursor::CameraRenderableCursor(const RenderLoop& loop, const CullResults& results)
    : m_Results(results), m_End(loop.queueRangeEnd), m_Skip(loop.skipCameraRenderables), m_Next(loop.queueRangeFirst)
{
}

// Draws the camera renderables from the cursor's place up to and including the given queue, and
// tells whether it drew one. The cursor only moves forward: from 2000, DrawUpTo(2000) covers queue
// 2000 and moves on to 2001, so repeating the call draws nothing.
bool CameraRenderableCursor::DrawUpTo(int queue)
{
    RenderManager* manager = GetRenderManager();
    if (m_Skip || manager == nullptr || m_Next >= m_End)
        return false;
    // The limit is exclusive, hence the added one, and is clipped so that a high queue cannot run
    // past the range.
    const int limit = std::min(queue + 1, m_End);
    if (limit <= m_Next)
        return false;
    bool drawn = false;
    // Re-find the range each time: a renderable may add or remove renderables while it draws.
    const auto& renderables = manager->GetRenderables();
    for (auto it = renderables.lower_bound(m_Next); it != renderables.end() && it->first < limit; ++it)
    {
        it->second->RenderRenderable(m_Results);
        drawn = true;
    }
    // Moves on even when nothing was drawn, so these queues are not searched again.
    m_Next = limit;
    return drawn;
}

void CameraRenderableCursor::DrawRemaining()
{
    // DrawUpTo includes the queue it is given, so the last queue of the range is one below the
    // exclusive end.
    DrawUpTo(m_End - 1);
}
