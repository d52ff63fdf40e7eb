/*
 * Builds the stored block of occlusion data from a Description. BuildOcclusionData first validates
 * the grid, volume, objects and gates, and the occluders when baking. It then fills a Sets, either
 * in Bake, which samples sight lines between cells, or in Explicit, which copies the listed cells.
 * Last it appends the header and sections in the order from which the loader computes its
 * pointers, so the two must change together. A refusal gives an empty vector, with a reason if the
 * caller asked for one.
 */
#include "Platform/OcclusionKit/OcclusionDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Platform/OcclusionKit/OcclusionDataFormat.h"

namespace occlusion
{
namespace
{
using Bytes = std::vector<uint8_t>;
using CellSet = std::vector<uint32_t>; // cellWords words

// Appends the value in the host's byte order, so the little-endian format depends on a
// little-endian host.
void PutU32(Bytes& out, uint32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutF32(Bytes& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// Same rule as the loader's record check: finite, and flat boxes allowed.
bool ValidBox(const Box& box)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(box.min[axis]) || !std::isfinite(box.max[axis]) || !(box.min[axis] <= box.max[axis]))
            return false;
    return true;
}

bool ValidItems(const std::vector<Description::Item>& items)
{
    for (const Description::Item& item : items)
        if (!ValidBox(item.box) || item.userIndex < 0)
            return false;
    return true;
}

// Each item becomes six floats and one integer, the 28 bytes of format::kRecordSize.
void PutItems(Bytes& out, const std::vector<Description::Item>& items)
{
    for (const Description::Item& item : items)
    {
        for (int axis = 0; axis < 3; ++axis)
            PutF32(out, item.box.min[axis]);
        for (int axis = 0; axis < 3; ++axis)
            PutF32(out, item.box.max[axis]);
        PutU32(out, uint32_t(item.userIndex));
    }
}

void SetBit(CellSet& set, uint32_t cell)
{
    // Cell 70 is bit 6 of word 2.
    set[cell >> 5] |= 1u << (cell & 31);
}

// Whether the segment from a to b runs through the inside of the box for a positive length.
bool SegmentPassesThrough(const float a[3], const float b[3], const Box& box)
{
    // The part of the segment inside the box, as fractions of its length, narrowed axis by axis.
    // Going from x = 0 to x = 10 through a box from 2 to 4 leaves 0.2 to 0.4 after the x axis.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float direction = b[axis] - a[axis];
        const float low = box.min[axis] - a[axis];
        const float high = box.max[axis] - a[axis];
        if (direction == 0.0f)
        {
            // The segment runs parallel to these two faces and never crosses them, so it must lie
            // strictly between them. Running along a face does not count. This case also avoids
            // dividing by zero.
            if (!(low < 0.0f && high > 0.0f))
                return false;
            continue;
        }
        float t0 = low / direction;
        float t1 = high / direction;
        // A segment running towards lower coordinates meets the high face first.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Strict, so touching an edge or corner is no passage. A box that is flat on some axis is
        // therefore never passed through, whether it is an occluder or a gate.
        if (!(enter < leave))
            return false;
    }
    return true;
}

// Bake and Explicit both fill this, and the caller sizes both vectors to the cell count
// beforehand. A gate is in a cell's map only if something was recorded for it, and each map
// element becomes one stored entry.
struct Sets
{
    std::vector<CellSet> direct;                        // per cell
    std::vector<std::map<uint32_t, CellSet>> throughGate; // per cell: gate -> cells
};

// Tests each pair of cells once and records the result for both, so baked sets are symmetric. The
// work grows with the square of the cell count and the sixth power of k: with k = 4 a cell has 64
// samples and a pair up to 4096 segments.
void Bake(const Description& description, uint32_t cellCount, uint32_t words, Sets& sets)
{
    const uint32_t* dims = description.cells;
    const uint32_t k = description.samplesPerAxis;
    float cellSize[3];
    for (int axis = 0; axis < 3; ++axis)
        cellSize[axis] = (description.volume.max[axis] - description.volume.min[axis]) / float(dims[axis]);

    // Sample points of every cell, k^3 each, x fastest.
    const uint32_t perCell = k * k * k;
    std::vector<float> samples(size_t(cellCount) * perCell * 3);
    for (uint32_t cell = 0; cell < cellCount; ++cell)
    {
        // Undoes the numbering x + dims[0] * (y + dims[1] * z). In a grid of 4 x 3 x 2 cells, cell
        // 21 is (1, 2, 1).
        const uint32_t coords[3] = {cell % dims[0], (cell / dims[0]) % dims[1], cell / (dims[0] * dims[1])};
        for (uint32_t s = 0; s < perCell; ++s)
        {
            const uint32_t sub[3] = {s % k, (s / k) % k, s / (k * k)};
            float* point = &samples[(size_t(cell) * perCell + s) * 3];
            // Samples sit at the middles of k equal parts of the cell: at a half for k = 1, at a
            // quarter and three quarters for k = 2.
            for (int axis = 0; axis < 3; ++axis)
                point[axis] = description.volume.min[axis] +
                              (float(coords[axis]) + (float(sub[axis]) + 0.5f) / float(k)) * cellSize[axis];
        }
    }

    std::vector<uint32_t> crossed;
    for (uint32_t a = 0; a < cellCount; ++a)
    {
        // A cell sees itself whatever the occluders are; the pairs below start at a + 1.
        SetBit(sets.direct[a], a);
        for (uint32_t b = a + 1; b < cellCount; ++b)
        {
            bool direct = false;
            std::vector<uint32_t> gates;
            for (uint32_t sa = 0; sa < perCell && !direct; ++sa)
            {
                const float* from = &samples[(size_t(a) * perCell + sa) * 3];
                for (uint32_t sb = 0; sb < perCell && !direct; ++sb)
                {
                    const float* to = &samples[(size_t(b) * perCell + sb) * 3];
                    bool blocked = false;
                    for (const Box& occluder : description.occluders)
                        if (SegmentPassesThrough(from, to, occluder))
                        {
                            blocked = true;
                            break;
                        }
                    // An occluded segment says nothing about gates, so it must not add any.
                    if (blocked)
                        continue;
                    crossed.clear();
                    for (uint32_t g = 0; g < description.gates.size(); ++g)
                        if (SegmentPassesThrough(from, to, description.gates[g].box))
                            crossed.push_back(g);
                    // One open segment that meets no gate settles the pair and ends both sample
                    // loops. Otherwise each gate on the segment is noted: if it passes gates 2 and
                    // 5, the cells are recorded under both.
                    if (crossed.empty())
                        direct = true;
                    else
                        gates.insert(gates.end(), crossed.begin(), crossed.end());
                }
            }
            // Direct sight outranks the gates: any collected from earlier segments are dropped,
            // and the pair gets no gate entry.
            if (direct)
            {
                SetBit(sets.direct[a], b);
                SetBit(sets.direct[b], a);
                continue;
            }
            for (uint32_t g : gates)
            {
                // The list can name a gate many times. try_emplace keeps a set that already
                // exists, and setting a bit again changes nothing.
                auto& fromA = sets.throughGate[a].try_emplace(g, CellSet(words, 0)).first->second;
                auto& fromB = sets.throughGate[b].try_emplace(g, CellSet(words, 0)).first->second;
                SetBit(fromA, b);
                SetBit(fromB, a);
            }
        }
    }
}

// Takes the lists as given: sight is not mirrored to the other cell, and a cell sees itself only
// if listed. Lists may be shorter than the grid, which leaves the remaining cells' sets empty. On
// false the sets may be partly filled and the caller drops them.
bool Explicit(const Description& description, uint32_t cellCount, uint32_t words, Sets& sets)
{
    if (description.directCells.size() > cellCount || description.gateCells.size() > cellCount)
        return false;
    for (size_t cell = 0; cell < description.directCells.size(); ++cell)
        for (uint32_t seen : description.directCells[cell])
        {
            if (seen >= cellCount)
                return false;
            SetBit(sets.direct[cell], seen);
        }
    for (size_t cell = 0; cell < description.gateCells.size(); ++cell)
        for (const Description::GateCells& entry : description.gateCells[cell])
        {
            if (entry.gate >= description.gates.size())
                return false;
            // A gate listed twice for one cell is merged into one set, so the stored entries stay
            // unique as the loader demands.
            CellSet& set = sets.throughGate[cell].try_emplace(entry.gate, CellSet(words, 0)).first->second;
            for (uint32_t seen : entry.cells)
            {
                if (seen >= cellCount)
                    return false;
                SetBit(set, seen);
            }
        }
    return true;
}

Bytes Refuse(const char** reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return Bytes();
}
} // namespace

std::vector<uint8_t> BuildOcclusionData(const Description& description, const char** reason)
{
    if (reason != nullptr)
        *reason = nullptr;
    uint64_t cellCount = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The product so far is at most 65536 and the factor is below 2^32, so 64 bits cannot
        // overflow.
        cellCount *= description.cells[axis];
        if (cellCount == 0 || cellCount > kMaxCells)
            return Refuse(reason, "the grid has 0 or more than 65536 cells");
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = description.volume.min[axis];
        const float high = description.volume.max[axis];
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < high) || !std::isfinite(high - low))
            return Refuse(reason, "the view volume is empty or not finite");
    }
    if (description.objects.size() > kMaxObjects)
        return Refuse(reason, "too many objects");
    if (description.gates.size() > kMaxGates)
        return Refuse(reason, "too many gates");
    if (!ValidItems(description.objects) || !ValidItems(description.gates))
        return Refuse(reason, "an object or gate has a bad box or user index");
    // Occluders and the sample count are used only by Bake, so explicit data is not refused for
    // them.
    if (description.bake)
    {
        if (description.samplesPerAxis < 1 || description.samplesPerAxis > 4)
            return Refuse(reason, "samples per axis must be 1 to 4");
        for (const Box& occluder : description.occluders)
            if (!ValidBox(occluder))
                return Refuse(reason, "an occluder has a bad box");
    }

    const uint32_t cells = uint32_t(cellCount);
    const uint32_t words = (cells + 31) / 32;
    Sets sets;
    // The sets start out zeroed, so bits beyond the cell count stay 0, as the loader requires.
    sets.direct.assign(cells, CellSet(words, 0));
    sets.throughGate.resize(cells);
    if (description.bake)
        Bake(description, cells, words, sets);
    else if (!Explicit(description, cells, words, sets))
        return Refuse(reason, "a visibility set names a cell or gate out of range");

    Bytes out;
    out.insert(out.end(), format::kMagic, format::kMagic + 4);
    PutU32(out, format::kVersion);
    PutU32(out, description.bake ? format::kFlagBaked : 0u);
    for (int axis = 0; axis < 3; ++axis)
        PutU32(out, description.cells[axis]);
    for (int axis = 0; axis < 3; ++axis)
        PutF32(out, description.volume.min[axis]);
    for (int axis = 0; axis < 3; ++axis)
        PutF32(out, description.volume.max[axis]);
    PutU32(out, uint32_t(description.objects.size()));
    PutU32(out, uint32_t(description.gates.size()));
    // The total goes into the header, so it is counted before any section is written.
    uint64_t entryCount = 0;
    for (const auto& perCell : sets.throughGate)
        entryCount += perCell.size();
    PutU32(out, uint32_t(entryCount));
    // The reserved field; the loader refuses any value but 0.
    PutU32(out, 0);
    PutItems(out, description.objects);
    PutItems(out, description.gates);
    for (const CellSet& set : sets.direct)
        for (uint32_t word : set)
            PutU32(out, word);
    // Running totals, one more than there are cells: cells with 2, 0 and 3 entries give 0, 2, 2,
    // 5.
    uint32_t offset = 0;
    PutU32(out, offset);
    for (const auto& perCell : sets.throughGate)
    {
        offset += uint32_t(perCell.size());
        PutU32(out, offset);
    }
    // std::map keeps each cell's gates ascending, as the loader requires.
    for (const auto& perCell : sets.throughGate)
        for (const auto& [gate, set] : perCell)
        {
            PutU32(out, gate);
            for (uint32_t word : set)
                PutU32(out, word);
        }
    // The loader refuses longer blocks, as it keeps the size in 32 bits.
    if (out.size() > UINT32_MAX)
        return Refuse(reason, "the data would be larger than 4 GB");
    return out;
}
} // namespace occlusion
