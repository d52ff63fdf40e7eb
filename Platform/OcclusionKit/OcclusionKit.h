#pragma once

// Cell-and-gate visibility: baked occlusion data that the renderer scene loads and queries.
//
// A data block divides a box (the view volume) into a uniform grid of cells. For every cell it stores the
// cells seen from there directly and, per gate (a door, a hatch: a box that can be open or closed), the
// cells seen only through that gate. A query from a camera position takes the camera cell's direct set
// plus the sets of the gates that are open; an object (a box of the data) or any other box is visible
// when it overlaps one of those cells, or reaches outside the view volume (the data knows nothing there).
//
// Data format (little-endian; OcclusionDataFormat.h has the constants):
//   header, 64 bytes: "KOCL", version (2; 1 is an older, deprecated layout), flags (bit 0: filled by the
//     baker; other bits 0), cells along x, y, z (product 1..65536), view volume min and max (6 floats),
//     object count S (<= 2^24), gate count G (<= 4096), gate-entry count E, a reserved 0;
//   S object records and then G gate records, 28 bytes each: box min and max (6 floats), user index
//     (int32 >= 0);
//   C direct sets (C = cell count) of W = (C + 31) / 32 words, bit b of word b / 32 = cell b;
//   C + 1 entry offsets (0, non-decreasing, last = E): cell c's gate entries are [offset c, offset c + 1);
//   E gate entries: the gate index (< G, ascending within a cell) and W words of cells seen through it.
// Cells are numbered x fastest: c = x + nx * (y + ny * z). A bitset never has bits at or beyond C.
//
// Not thread-safe per query; separate queries on one data may run on separate threads (data is read-only
// once loaded). Nothing here logs: refusals come back as a reason text and a defined result, and the
// engine side reports them.

#include <cstddef>
#include <cstdint>

namespace occlusion
{
struct Box
{
    float min[3];
    float max[3];
};

// A point p is inside when normal . p + distance >= 0.
struct Plane
{
    float normal[3];
    float distance;
};

struct Sphere
{
    float centre[3];
    float radius;
};

// The uniform grid of cells over the view volume.
struct Grid
{
    uint32_t dims[3] = {0, 0, 0};
    uint32_t cellCount = 0;
    uint32_t cellWords = 0; // 32-bit words of one cell set
    float volumeMin[3] = {0, 0, 0};
    float volumeMax[3] = {0, 0, 0};
    float invCellSize[3] = {0, 0, 0};
};

// Largest grid: the per-query cell sets are fixed-size (OcclusionBuffer holds one inline).
constexpr uint32_t kMaxCells = 65536;
constexpr uint32_t kMaxCellWords = kMaxCells / 32;
constexpr uint32_t kMaxObjects = 1u << 24;
constexpr uint32_t kMaxGates = 4096;
constexpr int kMaxPlanes = 10;

// Query results.
constexpr int kQueryOk = 0;
// The arguments cannot be used (no visibility result to write into): nothing written.
constexpr int kQueryBadArgument = 1;
// The camera position lies outside the view volume (or is not finite, or the data is of the deprecated
// format): nothing written; the caller culls by frustum instead.
constexpr int kQueryOutsideVolume = 5;

// Query flag: also test every object and every box asked of the occlusion buffer against the frustum's
// planes. Without it the cells alone decide. Every other bit is ignored.
constexpr uint32_t kQueryFrustumCull = 2;

// ---- Occlusion data ----------------------------------------------------------------------------------

struct Data;

// Loads a copy of a data block. Everything is validated before anything is kept: magic, version, sizes
// (overflow-checked), the exact total length, finite boxes with min <= max, counts within their limits,
// user indices >= 0, gate entries naming gates < G in ascending order, bitsets without bits beyond the
// cell count. Null on refusal, with *reason (when given) set to a fixed text; nothing stays allocated.
// A block of the older format version loads as deprecated data: IsDeprecated is true, it keeps its bytes
// and answers 0 to every count (the caller warns and keeps nothing).
Data* LoadOcclusionData(const void* bytes, size_t size, const char** reason = nullptr);

// Frees the data and sets the pointer to null; null is allowed. Every accessor below answers 0 (or null)
// for a null pointer, so the size of a freed block reads as 0.
void Free(Data*& data);

bool IsDeprecated(const Data* data);
// The loaded block's bytes, exactly as given to LoadOcclusionData (so a scene writes back what it read).
uint32_t GetDataSize(const Data* data);
const uint8_t* GetDataBytes(const Data* data);

int GetObjectCount(const Data* data);
// User index of object i; -1 for i outside 0..count-1.
int GetObjectUserIndex(const Data* data, int i);
int GetGateCount(const Data* data);
// User index of gate g; -1 for g outside 0..count-1.
int GetGateUserIndex(const Data* data, int g);
// Bytes of a gate-state bit array: ((gate count + 31) / 32) * 4. Bit g (bit g % 32 of 32-bit word g / 32)
// set = gate g open.
int GetGateStateBytes(const Data* data);
// Size of a visibility result's second index list: the cell count. The list receives the visible cells.
int GetSecondObjectCount(const Data* data);
// The grid: cells along each axis and the view volume; false for null or deprecated data.
bool GetGrid(const Data* data, uint32_t cells[3], Box& volume);
// Object i's box; false for i out of range.
bool GetObjectBox(const Data* data, int i, Box& box);

// ---- Query inputs and results ------------------------------------------------------------------------

// A camera's culling volume: up to 10 planes (the six of the frustum, then any extra ones), the
// world-to-clip matrix (column-major, OpenGL clip convention) and the camera position. Without planes
// (null or a count of 0) the six planes are taken from the matrix (left, right, bottom, top, near, far,
// each normalised). A count above 10 uses the first 10.
class Frustum
{
public:
    Frustum(const Plane* planes, int planeCount, const float worldToClip[16], const float cameraPosition[3]);

    int GetPlaneCount() const { return m_PlaneCount; }
    const Plane* GetPlanes() const { return m_Planes; }
    const float* GetCameraPosition() const { return m_Position; }
    const float* GetWorldToClip() const { return m_WorldToClip; }

private:
    Plane m_Planes[kMaxPlanes];
    int m_PlaneCount;
    float m_WorldToClip[16];
    float m_Position[3];
};

// Indices written by a query into the caller's storage. The count is read as min(count, capacity); a
// query sets it to the number of indices it found and writes no more than the capacity. A negative
// capacity, or null storage, counts as capacity 0.
class IndexList
{
public:
    IndexList() = default;
    IndexList(int* storage, int capacity, int count = 0)
        : m_Storage(storage), m_Capacity(storage != nullptr && capacity > 0 ? capacity : 0), m_Count(count)
    {
    }

    int* GetStorage() const { return m_Storage; }
    int GetCapacity() const { return m_Capacity; }
    int GetCount() const { return m_Count < 0 ? 0 : (m_Count < m_Capacity ? m_Count : m_Capacity); }
    void SetCount(int count) { m_Count = count; }
    // Appends when there is room; the count grows either way.
    void Push(int index)
    {
        if (m_Count >= 0 && m_Count < m_Capacity)
            m_Storage[m_Count] = index;
        ++m_Count;
    }

private:
    int* m_Storage = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
};

// The cells a query found visible, with the grid and the planes to test other boxes against. Before any
// query filled it (or after one that returned 5) it answers every box visible: it hides nothing it does
// not know. Holds its cell set inline (8 KB), so it never allocates.
class Buffer
{
public:
    Buffer() = default;

    // A box (min, max) is visible when it overlaps a visible cell or reaches outside the view volume, and
    // (when the query had kQueryFrustumCull) is not entirely outside one of the frustum's planes. A box
    // with a non-finite corner or min > max counts as visible.
    bool IsBoxVisible(const float min[3], const float max[3]) const;
    bool IsFilled() const { return m_Filled; }
    bool IsCellVisible(uint32_t cell) const
    {
        return m_Filled && cell < m_Grid.cellCount && ((m_Cells[cell >> 5] >> (cell & 31)) & 1u) != 0;
    }

private:
    friend class Query;
    friend class ShadowCuller;

    bool m_Filled = false;
    bool m_UseFrustum = false;
    int m_PlaneCount = 0;
    Grid m_Grid;
    Plane m_Planes[kMaxPlanes] = {};
    uint32_t m_Cells[kMaxCellWords];
};

// A portal-visibility result: the visible objects' indices, the buffer for other boxes, and optionally a
// second list that receives the visible cells (ascending). Neither is owned.
class Visibility
{
public:
    Visibility(IndexList* objects, Buffer* buffer) : m_Objects(objects), m_Buffer(buffer) {}

    void SetSecondList(IndexList* cells) { m_Cells = cells; }
    IndexList* GetObjectList() const { return m_Objects; }
    Buffer* GetBuffer() const { return m_Buffer; }
    IndexList* GetSecondList() const { return m_Cells; }

private:
    IndexList* m_Objects;
    Buffer* m_Buffer;
    IndexList* m_Cells = nullptr;
};

// Finds the shadow casters whose shadow may fall on something the camera sees. A caster's box swept away
// from the light by the view volume's diagonal must reach a cell the camera sees, a visible receiver's box,
// or the box of a visible object that reaches outside the view volume (what is there counts as visible).
// Occluders never block a shadow here: the culler is conservative and never drops a caster whose shadow
// can fall on something visible.
//
// Made from: the data; the camera's visibility result (filled by QueryPortalVisibility); the direction
// towards the light (any length; zero or not finite keeps every caster); the receivers' boxes and their
// count; the visible receivers' indices into those boxes (indices out of range are ignored); and, when
// given, the casters' culling volume, whose planes every caster box must also meet. Keeps pointers to the
// boxes and the visibility, which must outlive it. When the camera's buffer holds no query answer, every
// caster is kept.
class ShadowCuller
{
public:
    ShadowCuller(const Data* data, const Visibility& cameraVisibility, const float towardsLight[3],
                 const Box* receiverBoxes, int receiverCount, const IndexList& visibleReceivers,
                 const Frustum* casterVolume = nullptr);

    // Whether a caster with this box is kept.
    bool IsCasterRelevant(const Box& box) const;

private:
    friend class Query;

    bool SweepReachesCell(const Box& box, const float sweep[3]) const;

    const Data* m_Data;
    const Buffer* m_Buffer;
    bool m_KeepAll = false;
    float m_Sweep[3] = {0, 0, 0};
    const Box* m_ReceiverBoxes;
    int m_ReceiverCount;
    const int* m_VisibleReceivers;
    int m_VisibleReceiverCount;
    // Visible objects of the camera query that reach outside the view volume (indices into the data).
    const int* m_VisibleObjects;
    int m_VisibleObjectCount;
    Plane m_CasterPlanes[kMaxPlanes];
    int m_CasterPlaneCount = 0;
    // Bounds of the visible cells (cell coordinates) for a quick refusal.
    uint32_t m_VisibleLo[3] = {0, 0, 0};
    uint32_t m_VisibleHi[3] = {0, 0, 0};
    bool m_AnyVisibleCell = false;
};

// ---- Query -------------------------------------------------------------------------------------------

// Made in a block the caller provides (GetQueryBlockSize bytes, aligned to alignof(std::max_align_t)) and
// destroyed by the caller. Keeps a pointer to the data, which must outlive it.
class Query
{
public:
    // Gate states, not owned: bit g of the array set = gate g open. Bytes beyond `bytes` read as closed;
    // without an array every gate is closed.
    void AttachGateStates(const uint32_t* bits, size_t bytes);
    // Gate states for the next query only, in place of the attached ones; null for none.
    void SetGateOverride(const uint32_t* bits, size_t bytes);

    // Visible objects and cells from the frustum's camera position into visibility. Returns kQueryOk,
    // kQueryOutsideVolume (nothing written) or kQueryBadArgument (no object list or no buffer; nothing
    // written). flags: kQueryFrustumCull, other bits ignored.
    int QueryPortalVisibility(const Frustum& frustum, Visibility& visibility, uint32_t flags);

    // Keeps, in place and in order, the indices of the list whose sphere's bounding box the buffer reports
    // visible. Indices outside 0..sphereCount-1 are dropped.
    void QuerySphereVisibility(const Buffer& buffer, const Sphere* spheres, int sphereCount,
                               IndexList& indices) const;

    // The data's objects that the culler keeps, ascending, into list.
    void QueryStaticShadowCasters(const ShadowCuller& culler, IndexList& list);
    // The indices (0..count-1, ascending) of the boxes that the culler keeps, into list.
    void QueryDynamicShadowCasters(const ShadowCuller& culler, const Box* boxes, int count, IndexList& list);

    const Data* GetData() const { return m_Data; }

private:
    friend Query* CreateQuery(void* block, size_t blockSize, const Data* data);
    explicit Query(const Data* data) : m_Data(data) {}

    void OpenGates(uint32_t* cells, uint32_t cameraCell);

    const Data* m_Data;
    const uint32_t* m_GateStates = nullptr;
    size_t m_GateStateBytes = 0;
    const uint32_t* m_Override = nullptr;
    size_t m_OverrideBytes = 0;
    bool m_HasOverride = false;
};

size_t GetQueryBlockSize();
// Null when the block is null, too small or misaligned, or the data is null.
Query* CreateQuery(void* block, size_t blockSize, const Data* data);
// Ends the query's life; the caller frees the block. Null is allowed.
void DestroyQuery(Query* query);
} // namespace occlusion
