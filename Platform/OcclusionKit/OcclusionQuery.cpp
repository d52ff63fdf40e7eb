/*
 * Answers visibility questions from a loaded cell grid: which objects a camera may see, which
 * other boxes and spheres, and which shadow casters matter. The camera query comes first. It
 * merges the camera cell's direct set with the sets of its open gates into the caller's Buffer,
 * beside copies of the grid and the planes, and the later sphere and caster tests read that
 * Buffer. A ShadowCuller takes pointers and counts from the finished camera result when it is
 * constructed, so build it after the camera query and build a new one when that result changes. A
 * box that is not finite counts as visible or kept, so bad input costs work instead of losing
 * geometry.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "Platform/OcclusionKit/OcclusionDataFormat.h"
#include "Platform/OcclusionKit/OcclusionDataInternal.h"

namespace occlusion
{
namespace
{
// A flat box (min equal to max) passes. The last comparison is negated so that a pair which cannot
// be ordered fails too. Callers answer a failure with visible or kept.
bool FiniteBox(const float min[3], const float max[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(min[axis]) || !std::isfinite(max[axis]) || !(min[axis] <= max[axis]))
            return false;
    return true;
}

// Turns corners into the centre and half-size form that BoxOutsidePlanes takes: min 2 and max 6
// give centre 4 and extent 2.
void CentreAndExtents(const float min[3], const float max[3], float centre[3], float extents[3])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        centre[axis] = 0.5f * (min[axis] + max[axis]);
        extents[axis] = 0.5f * (max[axis] - min[axis]);
    }
}

// Whether the box `moving` swept along `sweep` (from 0 to the full vector) touches the box `target`: the
// segment 0..sweep against the box target - moving (closed slab test).
bool SweptBoxTouches(const float movingMin[3], const float movingMax[3], const float sweep[3], const float targetMin[3],
                     const float targetMax[3])
{
    // The fractions of the sweep at which the boxes can still overlap; each axis narrows the
    // range. With a moving box 0..1, a sweep of 10 and a target 5..6, low is 4 and high is 6, so
    // this axis leaves 0.4..0.6.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Shifting the moving box by any amount from low to high makes it overlap the target on
        // this axis.
        const float low = targetMin[axis] - movingMax[axis];
        const float high = targetMax[axis] - movingMin[axis];
        // Without motion on this axis the boxes must overlap here from the start. Dividing by the
        // zero sweep could give NaN, which the comparisons below would let through.
        if (sweep[axis] == 0.0f)
        {
            if (low > 0.0f || high < 0.0f)
                return false;
            continue;
        }
        float t0 = low / sweep[axis];
        float t1 = high / sweep[axis];
        // A negative sweep meets the high side first: low -6, high -4 and sweep -10 give 0.6 and
        // 0.4, which must trade places.
        if (t0 > t1)
        {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        if (t0 > enter)
            enter = t0;
        if (t1 < leave)
            leave = t1;
        // The strict comparison lets boxes that merely touch, where enter equals leave, count as a
        // hit.
        if (enter > leave)
            return false;
    }
    return true;
}

// Gate 10 is bit 2 of byte 1, so a one-byte array leaves it closed.
bool GateOpen(const uint32_t* bits, size_t bytes, uint32_t gate)
{
    // Read by byte: the array may be shorter than a whole word. Little-endian, so byte g / 8 holds bit g.
    return bits != nullptr && gate / 8 < bytes &&
           ((reinterpret_cast<const uint8_t*>(bits)[gate / 8] >> (gate % 8)) & 1u) != 0;
}

} // namespace

// ---- Frustum -------------------------------------------------------------------------------------------

Frustum::Frustum(const Plane* planes, int planeCount, const float worldToClip[16], const float cameraPosition[3])
{
    // A null matrix is stored as the identity: indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        m_WorldToClip[i] = worldToClip != nullptr ? worldToClip[i] : (i % 5 == 0 ? 1.0f : 0.0f);
    // A missing position becomes NaN, which fails the range check in QueryPortalVisibility and so
    // yields kQueryOutsideVolume.
    for (int axis = 0; axis < 3; ++axis)
        m_Position[axis] = cameraPosition != nullptr ? cameraPosition[axis] : std::numeric_limits<float>::quiet_NaN();
    // Given planes take precedence over the matrix and are copied as they are, without
    // normalising.
    if (planes != nullptr && planeCount > 0)
    {
        m_PlaneCount = planeCount < kMaxPlanes ? planeCount : kMaxPlanes;
        for (int p = 0; p < m_PlaneCount; ++p)
            m_Planes[p] = planes[p];
        return;
    }
    m_PlaneCount = 0;
    if (worldToClip == nullptr)
        return;
    // Rows of the column-major matrix: row r = (m[r], m[4 + r], m[8 + r], m[12 + r]).
    const float* m = m_WorldToClip;
    // A point is in view when -w <= x <= w, and likewise for y and z. Each row therefore serves
    // twice: w + x >= 0 is the left plane and w - x >= 0 the right one.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    for (int p = 0; p < 6; ++p)
    {
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        const int r = rows[p];
        Plane plane;
        plane.normal[0] = m[3] + sign * m[r];
        plane.normal[1] = m[7] + sign * m[4 + r];
        plane.normal[2] = m[11] + sign * m[8 + r];
        plane.distance = m[15] + sign * m[12 + r];
        const float length = std::sqrt(plane.normal[0] * plane.normal[0] + plane.normal[1] * plane.normal[1] +
                                       plane.normal[2] * plane.normal[2]);
        // A plane whose normal has no usable length stays unscaled, which avoids a division by
        // zero. It is still stored, so the matrix path always yields six planes.
        if (length > 0.0f && std::isfinite(length))
        {
            for (int axis = 0; axis < 3; ++axis)
                plane.normal[axis] /= length;
            plane.distance /= length;
        }
        m_Planes[m_PlaneCount++] = plane;
    }
}

// ---- Buffer --------------------------------------------------------------------------------------------

bool Buffer::IsBoxVisible(const float min[3], const float max[3]) const
{
    // The fill check has to come before the cells are read: m_Cells has no initial value until a
    // query writes it.
    if (!m_Filled || min == nullptr || max == nullptr || !FiniteBox(min, max))
        return true;
    uint32_t lo[3], hi[3];
    // The cells can hide the box only when CellRange gives a range. Otherwise the box goes on to
    // the plane test, which can still reject it.
    if (CellRange(m_Grid, min, max, lo, hi) && !AnyCellSet(m_Grid, m_Cells, lo, hi))
        return false;
    if (m_UseFrustum)
    {
        float centre[3], extents[3];
        CentreAndExtents(min, max, centre, extents);
        if (BoxOutsidePlanes(m_Planes, m_PlaneCount, centre, extents))
            return false;
    }
    return true;
}

// ---- Query ---------------------------------------------------------------------------------------------

size_t GetQueryBlockSize()
{
    return sizeof(Query);
}

// Constructs the query inside the caller's block without allocating, so the block must stay in
// place until DestroyQuery has run.
Query* CreateQuery(void* block, size_t blockSize, const Data* data)
{
    if (block == nullptr || data == nullptr || blockSize < sizeof(Query) ||
        reinterpret_cast<uintptr_t>(block) % alignof(Query) != 0)
        return nullptr;
    return new (block) Query(data);
}

// Runs the destructor alone, to match the placement new in CreateQuery. A delete here would
// release memory that belongs to the caller.
void DestroyQuery(Query* query)
{
    if (query != nullptr)
        query->~Query();
}

// Keeps the pointer and copies nothing: the array must stay alive while attached, and bits changed
// in it are seen by the next query.
void Query::AttachGateStates(const uint32_t* bits, size_t bytes)
{
    m_GateStates = bits;
    m_GateStateBytes = bits != nullptr ? bytes : 0;
}

// Null removes the override and brings the attached states back into use; it does not close all
// the gates.
void Query::SetGateOverride(const uint32_t* bits, size_t bytes)
{
    m_Override = bits;
    m_OverrideBytes = bits != nullptr ? bytes : 0;
    m_HasOverride = bits != nullptr;
}

// Only adds bits, so cells must already hold the camera cell's direct set.
void Query::OpenGates(uint32_t* cells, uint32_t cameraCell)
{
    const uint32_t* states = m_HasOverride ? m_Override : m_GateStates;
    const size_t stateBytes = m_HasOverride ? m_OverrideBytes : m_GateStateBytes;
    const Data& data = *m_Data;
    const uint32_t words = data.grid.cellWords;
    // An entry is one word for the gate index followed by its cell set. A grid of 100 cells needs
    // 4 words per set, so entries are 5 words apart and entry 3 starts at word 15.
    const size_t entryWords = 1 + size_t(words);
    for (uint32_t entry = data.entryOffsets[cameraCell]; entry < data.entryOffsets[cameraCell + 1]; ++entry)
    {
        const uint32_t* record = data.entries + entry * entryWords;
        if (!GateOpen(states, stateBytes, record[0]))
            continue;
        for (uint32_t w = 0; w < words; ++w)
            cells[w] |= record[1 + w];
    }
}

int Query::QueryPortalVisibility(const Frustum& frustum, Visibility& visibility, uint32_t flags)
{
    // The override serves this query only, whatever its outcome.
    struct ClearOverride
    {
        Query& query;
        ~ClearOverride() { query.SetGateOverride(nullptr, 0); }
    } clearOverride{*this};

    IndexList* objects = visibility.GetObjectList();
    Buffer* buffer = visibility.GetBuffer();
    if (objects == nullptr || buffer == nullptr)
        return kQueryBadArgument;
    const Data& data = *m_Data;
    if (data.deprecated)
        return kQueryOutsideVolume;
    const Grid& grid = data.grid;
    const float* position = frustum.GetCameraPosition();
    uint32_t cameraCoords[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written so that NaN fails too.
        if (!(position[axis] >= grid.volumeMin[axis] && position[axis] <= grid.volumeMax[axis]))
            return kQueryOutsideVolume;
        cameraCoords[axis] = CellCoordinate(position[axis], grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
    }
    // In a 4 x 3 x 2 grid the coordinates (1, 2, 1) give 1 + 4 * (2 + 3 * 1) = 21.
    const uint32_t cameraCell = cameraCoords[0] + grid.dims[0] * (cameraCoords[1] + grid.dims[1] * cameraCoords[2]);

    // Visible cells: the camera cell's direct set, the sets of the open gates, and the camera cell itself
    // (whatever the data says, the camera sees where it stands).
    uint32_t* cells = buffer->m_Cells;
    // This copy replaces the previous query's cells, so it must come before OpenGates. Words past
    // cellWords keep old contents, which is why readers stop at the grid's cell count.
    std::memcpy(cells, data.DirectSet(cameraCell), size_t(grid.cellWords) * 4);
    OpenGates(cells, cameraCell);
    cells[cameraCell >> 5] |= 1u << (cameraCell & 31);

    // The grid and planes are copied so that the buffer can answer later without the frustum or
    // the data. The planes are stored even without kQueryFrustumCull; m_UseFrustum decides whether
    // they are applied.
    buffer->m_Filled = true;
    buffer->m_Grid = grid;
    buffer->m_UseFrustum = (flags & kQueryFrustumCull) != 0;
    buffer->m_PlaneCount = frustum.GetPlaneCount();
    for (int p = 0; p < buffer->m_PlaneCount; ++p)
        buffer->m_Planes[p] = frustum.GetPlanes()[p];

    // Objects, in data order. Most objects lie in one cell: one bit decides them.
    const bool useFrustum = buffer->m_UseFrustum;
    const Plane* planes = buffer->m_Planes;
    const int planeCount = buffer->m_PlaneCount;
    const size_t count = data.objectCount;
    // One allocation holds six arrays of count floats: centre x, y, z, then extents x, y, z. With
    // 100 objects the y extents start at float 400.
    const float* cx = data.boxes.get();
    const float* cy = cx + count;
    const float* cz = cy + count;
    const float* ex = cz + count;
    const float* ey = ex + count;
    const float* ez = ey + count;
    const ObjectCells* objectCells = data.objectCells.get();
    const uint32_t rowCells = grid.dims[0];
    const uint32_t layerCells = grid.dims[0] * grid.dims[1];
    // Push appends at the current count, so the count left from earlier use has to be cleared
    // first.
    objects->SetCount(0);
    for (size_t i = 0; i < count; ++i)
    {
        const ObjectCells& where = objectCells[i];
        bool visible;
        // The spans are how many cells the object extends past its first cell on each axis. All
        // zero, and not outside, means a single cell.
        if ((where.span[0] | where.span[1] | where.span[2] | where.outside) == 0)
            visible = ((cells[where.cell >> 5] >> (where.cell & 31)) & 1u) != 0;
        else if (where.outside != 0)
            visible = true;
        else
        {
            // Undoes the cell numbering: in a 4 x 3 x 2 grid, cell 21 gives x = 21 % 4 = 1, y = 5
            // % 3 = 2 and z = 21 / 12 = 1.
            const uint32_t lo[3] = {where.cell % rowCells, (where.cell / rowCells) % grid.dims[1],
                                    where.cell / layerCells};
            const uint32_t hi[3] = {lo[0] + where.span[0], lo[1] + where.span[1], lo[2] + where.span[2]};
            visible = AnyCellSet(grid, cells, lo, hi);
        }
        if (!visible)
            continue;
        // Applies to objects reaching outside the volume as well: the cells cannot hide those, but
        // the planes can.
        if (useFrustum)
        {
            const float centre[3] = {cx[i], cy[i], cz[i]};
            const float extents[3] = {ex[i], ey[i], ez[i]};
            if (BoxOutsidePlanes(planes, planeCount, centre, extents))
                continue;
        }
        // Objects are visited in ascending order, so a list that is too small keeps the lowest
        // indices.
        objects->Push(int(i));
    }

    if (IndexList* second = visibility.GetSecondList())
    {
        second->SetCount(0);
        // Clearing the lowest set bit each round visits the cells in ascending order. Word 1 with
        // bits 2 and 4 set yields cells 34 and 36.
        for (uint32_t w = 0; w < grid.cellWords; ++w)
            for (uint32_t bits = cells[w]; bits != 0; bits &= bits - 1)
                second->Push(int(w * 32 + uint32_t(__builtin_ctz(bits))));
    }
    return kQueryOk;
}

void Query::QuerySphereVisibility(const Buffer& buffer, const Sphere* spheres, int sphereCount, IndexList& indices) const
{
    const int count = indices.GetCount();
    int* storage = indices.GetStorage();
    // Never runs ahead of k, so writing kept indices back into the same storage cannot overwrite
    // one that is still unread.
    int kept = 0;
    for (int k = 0; k < count; ++k)
    {
        const int index = storage[k];
        if (spheres == nullptr || index < 0 || index >= sphereCount)
            continue;
        const Sphere& sphere = spheres[index];
        // The box is larger than the sphere, so a sphere may be kept when just a corner of its box
        // is visible. A negative radius gives min > max, which IsBoxVisible reports as visible.
        const float min[3] = {sphere.centre[0] - sphere.radius, sphere.centre[1] - sphere.radius,
                              sphere.centre[2] - sphere.radius};
        const float max[3] = {sphere.centre[0] + sphere.radius, sphere.centre[1] + sphere.radius,
                              sphere.centre[2] + sphere.radius};
        if (buffer.IsBoxVisible(min, max))
            storage[kept++] = index;
    }
    indices.SetCount(kept);
}

void Query::QueryStaticShadowCasters(const ShadowCuller& culler, IndexList& list)
{
    // Gates play no part here, but an override lasts for one query of any kind, so this one uses
    // it up.
    SetGateOverride(nullptr, 0);
    list.SetCount(0);
    const Data& data = *m_Data;
    for (uint32_t i = 0; i < data.objectCount; ++i)
    {
        // A record starts with the six floats of the box. They are copied out bytewise because a
        // byte pointer promises no float alignment.
        const uint8_t* record = data.objectRecords + size_t(i) * format::kRecordSize;
        Box box;
        std::memcpy(box.min, record, 12);
        std::memcpy(box.max, record + 12, 12);
        if (culler.IsCasterRelevant(box))
            list.Push(int(i));
    }
}

void Query::QueryDynamicShadowCasters(const ShadowCuller& culler, const Box* boxes, int count, IndexList& list)
{
    SetGateOverride(nullptr, 0);
    // Cleared before the null check, so missing boxes leave an empty list and not the previous
    // result. A negative count does the same.
    list.SetCount(0);
    if (boxes == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (culler.IsCasterRelevant(boxes[i]))
            list.Push(i);
}

// ---- Shadow culler -------------------------------------------------------------------------------------

ShadowCuller::ShadowCuller(const Data* data, const Visibility& cameraVisibility, const float towardsLight[3],
                           const Box* receiverBoxes, int receiverCount, const IndexList& visibleReceivers,
                           const Frustum* casterVolume)
    : m_Data(data),
      m_Buffer(cameraVisibility.GetBuffer()),
      m_ReceiverBoxes(receiverBoxes),
      m_ReceiverCount(receiverBoxes != nullptr && receiverCount > 0 ? receiverCount : 0),
      m_VisibleReceivers(visibleReceivers.GetStorage()),
      m_VisibleReceiverCount(visibleReceivers.GetCount()),
      m_VisibleObjects(nullptr),
      m_VisibleObjectCount(0)
{
    // Copied before the early returns below, so the caster planes still reject casters when
    // m_KeepAll is set. The caster volume itself need not outlive the culler.
    if (casterVolume != nullptr)
    {
        m_CasterPlaneCount = casterVolume->GetPlaneCount();
        for (int p = 0; p < m_CasterPlaneCount; ++p)
            m_CasterPlanes[p] = casterVolume->GetPlanes()[p];
    }
    // m_KeepAll also protects the later code: IsCasterRelevant returns before it would use a null
    // m_Data or read an unfilled buffer.
    if (data == nullptr || data->deprecated || m_Buffer == nullptr || !m_Buffer->IsFilled() || towardsLight == nullptr)
    {
        m_KeepAll = true;
        return;
    }
    const Grid& grid = data->grid;
    // No two points of the volume are further apart than its diagonal, so a sweep of that length
    // can cross it from any point inside. A volume of 30 x 40 x 120 gives 130.
    float diagonal = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float extent = grid.volumeMax[axis] - grid.volumeMin[axis];
        diagonal += extent * extent;
    }
    diagonal = std::sqrt(diagonal);
    const float length = std::sqrt(towardsLight[0] * towardsLight[0] + towardsLight[1] * towardsLight[1] +
                                   towardsLight[2] * towardsLight[2]);
    if (!std::isfinite(diagonal) || !std::isfinite(length) || !(length > 0.0f))
    {
        m_KeepAll = true;
        return;
    }
    // Negated because shadows fall away from the light: (0, 2, 0) with a diagonal of 130 gives a
    // sweep of -130 along y.
    for (int axis = 0; axis < 3; ++axis)
        m_Sweep[axis] = -towardsLight[axis] / length * diagonal;
    if (!std::isfinite(m_Sweep[0]) || !std::isfinite(m_Sweep[1]) || !std::isfinite(m_Sweep[2]))
    {
        m_KeepAll = true;
        return;
    }

    // Storage and count are taken once, here. Refilling the list later would change the indices
    // under an old count.
    if (const IndexList* objects = cameraVisibility.GetObjectList())
    {
        m_VisibleObjects = objects->GetStorage();
        m_VisibleObjectCount = objects->GetCount();
    }

    // Bounds of the visible cells, in cell coordinates.
    uint32_t lo[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    // The bounds start inverted so that the first visible cell sets both ends. They form a box, so
    // cells (1, 2, 0) and (3, 0, 1) give (1, 0, 0)..(3, 2, 1), which can include hidden cells.
    uint32_t hi[3] = {0, 0, 0};
    for (uint32_t w = 0; w < grid.cellWords; ++w)
        for (uint32_t bits = m_Buffer->m_Cells[w]; bits != 0; bits &= bits - 1)
        {
            const uint32_t cell = w * 32 + uint32_t(__builtin_ctz(bits));
            const uint32_t coords[3] = {cell % grid.dims[0], (cell / grid.dims[0]) % grid.dims[1],
                                        cell / (grid.dims[0] * grid.dims[1])};
            for (int axis = 0; axis < 3; ++axis)
            {
                lo[axis] = coords[axis] < lo[axis] ? coords[axis] : lo[axis];
                hi[axis] = coords[axis] > hi[axis] ? coords[axis] : hi[axis];
            }
            m_AnyVisibleCell = true;
        }
    for (int axis = 0; axis < 3; ++axis)
    {
        m_VisibleLo[axis] = lo[axis];
        m_VisibleHi[axis] = hi[axis];
    }
}

bool ShadowCuller::SweepReachesCell(const Box& box, const float sweep[3]) const
{
    // Without a visible cell the stored bounds are still inverted and describe nothing.
    if (!m_AnyVisibleCell)
        return false;
    const Grid& grid = m_Data->grid;
    float sweptMin[3], sweptMax[3];
    uint32_t lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Stretches the box only towards the side it moves to: 0..1 with a sweep of -10 becomes
        // -10..1.
        sweptMin[axis] = box.min[axis] + (sweep[axis] < 0.0f ? sweep[axis] : 0.0f);
        sweptMax[axis] = box.max[axis] + (sweep[axis] > 0.0f ? sweep[axis] : 0.0f);
        if (sweptMax[axis] < grid.volumeMin[axis] || sweptMin[axis] > grid.volumeMax[axis])
            return false;
        lo[axis] = CellCoordinate(sweptMin[axis], grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
        hi[axis] = CellCoordinate(sweptMax[axis], grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
        // Narrows the range to the bounds of the visible cells: swept cells 0..7 against visible
        // 5..6 leave 5..6. An empty range on one axis settles the answer.
        lo[axis] = lo[axis] > m_VisibleLo[axis] ? lo[axis] : m_VisibleLo[axis];
        hi[axis] = hi[axis] < m_VisibleHi[axis] ? hi[axis] : m_VisibleHi[axis];
        if (lo[axis] > hi[axis])
            return false;
    }
    float cellSize[3];
    for (int axis = 0; axis < 3; ++axis)
        cellSize[axis] = (grid.volumeMax[axis] - grid.volumeMin[axis]) / float(grid.dims[axis]);
    // The stretched box covers more than a slanted sweep really passes through, so each visible
    // cell in range still needs the exact swept test.
    for (uint32_t z = lo[2]; z <= hi[2]; ++z)
        for (uint32_t y = lo[1]; y <= hi[1]; ++y)
            for (uint32_t x = lo[0]; x <= hi[0]; ++x)
            {
                const uint32_t cell = x + grid.dims[0] * (y + grid.dims[1] * z);
                if (!m_Buffer->IsCellVisible(cell))
                    continue;
                // The cell's box, grown by a little so that rounding of the cell lookup never loses a touch.
                const uint32_t coords[3] = {x, y, z};
                float cellMin[3], cellMax[3];
                for (int axis = 0; axis < 3; ++axis)
                {
                    // For a cell size of 10 the margin is 0.001: with the volume starting at 0,
                    // cell 2 is tested as 19.999..30.001.
                    const float margin = 1e-4f * cellSize[axis];
                    cellMin[axis] = grid.volumeMin[axis] + float(coords[axis]) * cellSize[axis] - margin;
                    cellMax[axis] = grid.volumeMin[axis] + float(coords[axis] + 1) * cellSize[axis] + margin;
                }
                if (SweptBoxTouches(box.min, box.max, sweep, cellMin, cellMax))
                    return true;
            }
    return false;
}

bool ShadowCuller::IsCasterRelevant(const Box& box) const
{
    if (!FiniteBox(box.min, box.max))
        return true;
    // Comes before m_KeepAll because the caster volume limits the casters even when nothing is
    // known about the camera's view.
    if (m_CasterPlaneCount > 0)
    {
        float centre[3], extents[3];
        CentreAndExtents(box.min, box.max, centre, extents);
        if (BoxOutsidePlanes(m_CasterPlanes, m_CasterPlaneCount, centre, extents))
            return false;
    }
    if (m_KeepAll)
        return true;
    for (int k = 0; k < m_VisibleReceiverCount; ++k)
    {
        const int r = m_VisibleReceivers[k];
        if (r < 0 || r >= m_ReceiverCount)
            continue;
        const Box& receiver = m_ReceiverBoxes[r];
        // A receiver box that is not finite could be anywhere, so it keeps the caster.
        if (!FiniteBox(receiver.min, receiver.max) ||
            SweptBoxTouches(box.min, box.max, m_Sweep, receiver.min, receiver.max))
            return true;
    }
    const Data& data = *m_Data;
    for (int k = 0; k < m_VisibleObjectCount; ++k)
    {
        const int i = m_VisibleObjects[k];
        // Only objects reaching outside the volume need their own test, since the part out there
        // lies in no cell. Objects wholly inside are left to the cell sweep at the end.
        if (i < 0 || uint32_t(i) >= data.objectCount || data.objectCells[size_t(i)].outside == 0)
            continue;
        Box object;
        // The index was range-checked above, so the returned bool is not needed.
        GetObjectBox(&data, i, object);
        if (SweptBoxTouches(box.min, box.max, m_Sweep, object.min, object.max))
            return true;
    }
    // Left until last because it may walk many cells; a hit on a receiver or an object avoids it.
    return SweepReachesCell(box, m_Sweep);
}
} // namespace occlusion
