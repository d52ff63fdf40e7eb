/*
 * Turns a stored block of occlusion data into a Data object and answers simple questions about it.
 * LoadOcclusionData has ReadLayout check the header and total length on the caller's bytes, then
 * copies the block into 32-bit words, points the section views into that copy, checks gates, sets
 * and entries, and last derives the object boxes and cell ranges. A failed step stores a reason
 * and returns null, and the unfinished Data is released by its unique_ptr. A block of the
 * deprecated version loads with little more than its bytes and size, so its object and gate counts
 * stay zero.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "Platform/OcclusionKit/OcclusionDataFormat.h"
#include "Platform/OcclusionKit/OcclusionDataInternal.h"

static_assert(std::endian::native == std::endian::little, "the occlusion data is read in place as little-endian");

namespace occlusion
{
namespace
{
uint32_t ReadU32(const uint8_t* at)
{
    // Copied rather than cast, because ReadLayout reads the caller's bytes, which need not be
    // aligned to 4.
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

float ReadF32(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// The result is false in every case, so a check can store its reason and fail in one return
// statement. Only the pointer is stored, so the text must outlive the call; string literals do.
bool Refuse(const char** reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

// A record's box must be finite with min <= max on every axis; its user index >= 0.
bool ValidRecord(const uint8_t* record)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = ReadF32(record + 4 * axis);
        const float high = ReadF32(record + 12 + 4 * axis);
        // Equal bounds pass: a flat box or a single point is a legal record.
        if (!std::isfinite(low) || !std::isfinite(high) || !(low <= high))
            return false;
    }
    return int32_t(ReadU32(record + format::kRecordUserIndexOffset)) >= 0;
}

// No bit at or beyond the cell count in a set of cellWords words.
bool ValidSet(const uint32_t* set, const Grid& grid)
{
    // With 70 cells a set has 3 words and tailBits is 6, so the last word shifted right by 6 must
    // be 0. With a multiple of 32 cells the last word is full and there is nothing to check.
    const uint32_t tailBits = grid.cellCount & 31u;
    return tailBits == 0 || (set[grid.cellWords - 1] >> tailBits) == 0;
}

// Checks the header and the sections' sizes; fills the counts and the grid of `data`.
bool ReadLayout(const uint8_t* bytes, size_t size, Data& data, const char** reason)
{
    // Must come first: the reads below use fixed offsets inside the 64 header bytes. A null
    // pointer with size 0 also ends here.
    if (size < format::kHeaderSize)
        return Refuse(reason, "occlusion data is shorter than its header");
    if (size > UINT32_MAX)
        return Refuse(reason, "occlusion data has a wrong total length");
    if (std::memcmp(bytes + format::kMagicOffset, format::kMagic, 4) != 0)
        return Refuse(reason, "occlusion data has a wrong signature");
    const uint32_t version = ReadU32(bytes + format::kVersionOffset);
    if (version == format::kDeprecatedVersion)
    {
        // The caller keeps such a block, but nothing after the version field is read and its
        // length is not compared with anything.
        data.deprecated = true;
        return true;
    }
    if (version != format::kVersion)
        return Refuse(reason, "occlusion data has an unknown format version");
    data.flags = ReadU32(bytes + format::kFlagsOffset);
    if ((data.flags & ~format::kKnownFlags) != 0)
        return Refuse(reason, "occlusion data has unknown flags");
    if (ReadU32(bytes + format::kReservedOffset) != 0)
        return Refuse(reason, "occlusion data has a non-zero reserved field");

    Grid& grid = data.grid;
    uint64_t cellCount = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        grid.dims[axis] = ReadU32(bytes + format::kCellsOffset + 4 * size_t(axis));
        cellCount *= grid.dims[axis]; // each factor < 2^32 and the product checked per step: no overflow
        // As no dimension is 0, this also holds each single dimension to the cell limit, which the
        // 16-bit spans in ObjectCells rely on.
        if (cellCount == 0 || cellCount > kMaxCells)
            return Refuse(reason, "occlusion data has a grid of 0 or more than 65536 cells");
    }
    grid.cellCount = uint32_t(cellCount);
    grid.cellWords = (grid.cellCount + 31) / 32;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = ReadF32(bytes + format::kVolumeMinOffset + 4 * size_t(axis));
        const float high = ReadF32(bytes + format::kVolumeMaxOffset + 4 * size_t(axis));
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
            return Refuse(reason, "occlusion data has an empty or non-finite view volume");
        const float cellSize = (high - low) / float(grid.dims[axis]);
        const float inverse = float(grid.dims[axis]) / (high - low);
        // Finite bounds are not enough. From -3e38 to 3e38 the difference overflows to infinity,
        // and a width of 1e-39 makes the inverse overflow. CellCoordinate multiplies by that
        // inverse, so it has to be finite.
        if (!std::isfinite(high - low) || !(cellSize > 0.0f) || !std::isfinite(inverse))
            return Refuse(reason, "occlusion data has an empty or non-finite view volume");
        grid.volumeMin[axis] = low;
        grid.volumeMax[axis] = high;
        grid.invCellSize[axis] = inverse;
    }

    data.objectCount = ReadU32(bytes + format::kObjectCountOffset);
    data.gateCount = ReadU32(bytes + format::kGateCountOffset);
    data.entryCount = ReadU32(bytes + format::kEntryCountOffset);
    if (data.objectCount > kMaxObjects)
        return Refuse(reason, "occlusion data has too many objects");
    if (data.gateCount > kMaxGates)
        return Refuse(reason, "occlusion data has too many gates");

    // Every term is far below 2^64: counts < 2^32, cell words <= 2048.
    const uint64_t setBytes = uint64_t(grid.cellWords) * 4;
    // One object, no gates, one cell and no entries give 64 + 28 + 4 + 8 + 0 = 104 bytes. The
    // offset table has one more element than there are cells, so that each cell's end is the next
    // cell's start.
    const uint64_t expected = format::kHeaderSize + (uint64_t(data.objectCount) + data.gateCount) * format::kRecordSize +
                              uint64_t(grid.cellCount) * setBytes + (uint64_t(grid.cellCount) + 1) * 4 +
                              uint64_t(data.entryCount) * (4 + setBytes);
    // An exact match is what keeps the section pointers set up later inside the block. It also
    // limits entryCount, which has no maximum of its own.
    if (expected > UINT32_MAX || expected != uint64_t(size))
        return Refuse(reason, "occlusion data has a wrong total length");
    return true;
}
} // namespace

bool CellRange(const Grid& grid, const float min[3], const float max[3], uint32_t lo[3], uint32_t hi[3])
{
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A box face lying exactly on the volume's face still counts as inside. The loop goes on
        // after a miss, so lo and hi are filled for all three axes even when the result is false.
        if (min[axis] < grid.volumeMin[axis] || max[axis] > grid.volumeMax[axis])
            inside = false;
        lo[axis] = CellCoordinate(min[axis], grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
        hi[axis] = CellCoordinate(max[axis], grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
    }
    return inside;
}

bool AnyCellSet(const Grid& grid, const uint32_t* cells, const uint32_t lo[3], const uint32_t hi[3])
{
    // Cells along x are consecutive bits: test each row of the range a word at a time.
    for (uint32_t z = lo[2]; z <= hi[2]; ++z)
        for (uint32_t y = lo[1]; y <= hi[1]; ++y)
        {
            // Bit index of the row's first cell, with x running fastest, then y, then z. The same
            // numbering is used for ObjectCells::cell.
            const uint32_t first = lo[0] + grid.dims[0] * (y + grid.dims[1] * z);
            const uint32_t last = first + (hi[0] - lo[0]);
            for (uint32_t word = first >> 5; word <= (last >> 5); ++word)
            {
                // Starts with the whole word and trims it at the row's ends; both trims apply when
                // the row fits in one word. For cells 30 to 35, word 0 is masked to bits 30 and
                // 31, and word 1 to bits 0 to 3.
                uint32_t mask = ~0u;
                if (word == (first >> 5))
                    mask &= ~0u << (first & 31);
                if (word == (last >> 5))
                    mask &= ~0u >> (31 - (last & 31));
                if ((cells[word] & mask) != 0)
                    return true;
            }
        }
    return false;
}

bool BoxOutsidePlanes(const Plane* planes, int planeCount, const float centre[3], const float extents[3])
{
    for (int p = 0; p < planeCount; ++p)
    {
        const Plane& plane = planes[p];
        const float distance = plane.normal[0] * centre[0] + plane.normal[1] * centre[1] +
                               plane.normal[2] * centre[2] + plane.distance;
        const float reach = std::fabs(plane.normal[0]) * extents[0] + std::fabs(plane.normal[1]) * extents[1] +
                            std::fabs(plane.normal[2]) * extents[2];
        // The sum is the plane's value at the box corner farthest along the normal; if even that
        // is negative, the whole box is behind the plane. With normal (1,0,0), distance 0 and
        // centre x -3, an extent of 2 gives -1 and the box is outside, while an extent of 3 gives
        // 0 and it is not. A box can miss the planes' common volume and still be behind no single
        // plane, so false does not prove an overlap.
        if (distance + reach < 0.0f)
            return true;
    }
    return false;
}

Data* LoadOcclusionData(const void* bytes, size_t size, const char** reason)
{
    // Cleared first, so that after a successful load the reason is null and not left over from an
    // earlier call.
    if (reason != nullptr)
        *reason = nullptr;
    if (bytes == nullptr && size != 0)
    {
        Refuse(reason, "occlusion data has no bytes");
        return nullptr;
    }
    // The header is read into a local Data, so a block refused by ReadLayout costs no allocation.
    Data layout;
    if (!ReadLayout(static_cast<const uint8_t*>(bytes), size, layout, reason))
        return nullptr;

    std::unique_ptr<Data> data(new (std::nothrow) Data(std::move(layout)));
    const size_t wordCount = (size + 3) / 4;
    if (data)
        data->words.reset(new (std::nothrow) uint32_t[wordCount]);
    if (!data || !data->words)
    {
        Refuse(reason, "out of memory for occlusion data");
        return nullptr;
    }
    // A deprecated block can have a length that is not a multiple of 4: 65 bytes take 17 words,
    // and the copy leaves 3 bytes of the last one unwritten. The index is valid because ReadLayout
    // has refused anything shorter than the header.
    data->words[wordCount - 1] = 0;
    std::memcpy(data->words.get(), bytes, size);
    data->size = uint32_t(size);
    // The section views stay null here. The getters for single objects and gates do not reach
    // them, since with zero counts every index is out of range.
    if (data->deprecated)
        return data.release();

    const Grid& grid = data->grid;
    const uint8_t* base = data->Bytes();
    data->objectRecords = base + format::kHeaderSize;
    data->gateRecords = data->objectRecords + size_t(data->objectCount) * format::kRecordSize;
    // Header and records are multiples of 4 bytes: the sets start on a word.
    const size_t setsWord = (format::kHeaderSize + (size_t(data->objectCount) + data->gateCount) * format::kRecordSize) / 4;
    // The views from here on advance in words, not bytes. With one object and no gates the sets
    // start at word (64 + 28) / 4 = 23.
    data->directSets = data->words.get() + setsWord;
    data->entryOffsets = data->directSets + size_t(grid.cellCount) * grid.cellWords;
    data->entries = data->entryOffsets + grid.cellCount + 1;

    for (uint32_t g = 0; g < data->gateCount; ++g)
        if (!ValidRecord(data->gateRecords + size_t(g) * format::kRecordSize))
        {
            Refuse(reason, "occlusion data has a gate with a bad box or user index");
            return nullptr;
        }
    for (uint32_t cell = 0; cell < grid.cellCount; ++cell)
        if (!ValidSet(data->DirectSet(cell), grid))
        {
            Refuse(reason, "occlusion data has a cell set with bits beyond the cell count");
            return nullptr;
        }
    // The table must start at 0 and end at entryCount. With the check below that it never
    // decreases, each entry belongs to exactly one cell.
    if (data->entryOffsets[0] != 0 || data->entryOffsets[grid.cellCount] != data->entryCount)
    {
        Refuse(reason, "occlusion data has bad gate entry offsets");
        return nullptr;
    }
    const size_t entryWords = 1 + size_t(grid.cellWords);
    for (uint32_t cell = 0; cell < grid.cellCount; ++cell)
    {
        const uint32_t first = data->entryOffsets[cell];
        const uint32_t end = data->entryOffsets[cell + 1];
        // The upper limit has to be tested per cell, before the entries are read. Offsets 0, 9, 4
        // with 4 entries pass the check of the two ends, yet the first cell would read entries 4
        // to 8.
        if (end < first || end > data->entryCount)
        {
            Refuse(reason, "occlusion data has bad gate entry offsets");
            return nullptr;
        }
        for (uint32_t entry = first; entry < end; ++entry)
        {
            const uint32_t* record = data->entries + entry * entryWords;
            // The negative index reaches the gate number of the previous entry. Being strictly
            // greater also refuses a gate listed twice for one cell. A cell's first entry is
            // exempt, because the entry before it belongs to another cell or does not exist.
            const bool ascending = entry == first || record[0] > record[-int(entryWords)];
            if (record[0] >= data->gateCount || !ascending)
            {
                Refuse(reason, "occlusion data has a gate entry naming no gate or out of order");
                return nullptr;
            }
            if (!ValidSet(record + 1, grid))
            {
                Refuse(reason, "occlusion data has a cell set with bits beyond the cell count");
                return nullptr;
            }
        }
    }

    const size_t objects = data->objectCount;
    // Without objects both arrays stay null and the loop below does not run.
    if (objects > 0)
    {
        data->boxes.reset(new (std::nothrow) float[objects * 6]);
        data->objectCells.reset(new (std::nothrow) ObjectCells[objects]);
        if (!data->boxes || !data->objectCells)
        {
            Refuse(reason, "out of memory for occlusion data");
            return nullptr;
        }
    }
    // Six runs of `objects` floats in one allocation. With 10 objects, centre y starts at 10,
    // extents x at 30 and extents z at 50.
    float* centre[3] = {data->boxes.get(), data->boxes.get() + objects, data->boxes.get() + 2 * objects};
    float* extents[3] = {centre[2] + objects, centre[2] + 2 * objects, centre[2] + 3 * objects};
    const uint32_t rowCells = grid.dims[0];
    const uint32_t layerCells = grid.dims[0] * grid.dims[1];
    int valid = 1;
    for (size_t i = 0; i < objects; ++i)
    {
        struct Record
        {
            float min[3];
            float max[3];
            int32_t userIndex;
        } record;
        // Equal sizes mean the struct has no padding, so its fields line up with the stored
        // record.
        static_assert(sizeof(Record) == format::kRecordSize);
        std::memcpy(&record, data->objectRecords + i * format::kRecordSize, sizeof(record));
        // Checked for the whole table at once: one branch at the end instead of seven per object.
        valid &= int(record.userIndex >= 0);
        uint32_t lo[3], hi[3];
        int inside = 1;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float low = record.min[axis];
            const float high = record.max[axis];
            // A bad box does not stop the loop. Its values still go through CellCoordinate, whose
            // clamping brings even NaN or infinity to a cell of the grid before the conversion to
            // an integer.
            valid &= int(std::isfinite(low)) & int(std::isfinite(high)) & int(low <= high);
            centre[axis][i] = 0.5f * (low + high);
            extents[axis][i] = 0.5f * (high - low);
            inside &= int(low >= grid.volumeMin[axis]) & int(high <= grid.volumeMax[axis]);
            lo[axis] = CellCoordinate(low, grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
            hi[axis] = CellCoordinate(high, grid.volumeMin[axis], grid.invCellSize[axis], grid.dims[axis]);
        }
        ObjectCells& cells = data->objectCells[i];
        cells.outside = uint16_t(1 - inside);
        // In a grid of 4 x 3 x 2 cells, a range starting at (1, 2, 1) has first cell 1 + 4 * 2 +
        // 12 * 1 = 21.
        cells.cell = lo[0] + rowCells * lo[1] + layerCells * lo[2];
        for (int axis = 0; axis < 3; ++axis)
            cells.span[axis] = uint16_t(hi[axis] - lo[axis]);
    }
    // The derived arrays may hold meaningless values up to this point; they are dropped with the
    // Data on refusal.
    if (valid == 0)
    {
        Refuse(reason, "occlusion data has an object with a bad box or user index");
        return nullptr;
    }
    return data.release();
}

void Free(Data*& data)
{
    // Deleting null does nothing, and clearing the caller's pointer makes a repeated call
    // harmless.
    delete data;
    data = nullptr;
}

bool IsDeprecated(const Data* data)
{
    return data != nullptr && data->deprecated;
}

uint32_t GetDataSize(const Data* data)
{
    return data != nullptr ? data->size : 0;
}

const uint8_t* GetDataBytes(const Data* data)
{
    return data != nullptr ? data->Bytes() : nullptr;
}

int GetObjectCount(const Data* data)
{
    return data != nullptr ? int(data->objectCount) : 0;
}

int GetObjectUserIndex(const Data* data, int i)
{
    // The sign is tested before the cast, which would turn a negative index into a large one. The
    // -1 cannot be mistaken for a stored index, as the loader refuses negative ones.
    if (data == nullptr || i < 0 || uint32_t(i) >= data->objectCount)
        return -1;
    return int32_t(ReadU32(data->objectRecords + size_t(i) * format::kRecordSize + format::kRecordUserIndexOffset));
}

int GetGateCount(const Data* data)
{
    return data != nullptr ? int(data->gateCount) : 0;
}

int GetGateUserIndex(const Data* data, int g)
{
    if (data == nullptr || g < 0 || uint32_t(g) >= data->gateCount)
        return -1;
    return int32_t(ReadU32(data->gateRecords + size_t(g) * format::kRecordSize + format::kRecordUserIndexOffset));
}

int GetGateStateBytes(const Data* data)
{
    // One bit per gate, rounded up to whole 32-bit words: 33 gates need 8 bytes, and no gates need
    // 0.
    return data != nullptr ? int((data->gateCount + 31) / 32 * 4) : 0;
}

int GetSecondObjectCount(const Data* data)
{
    // The value is the number of grid cells, the product of the three dimensions.
    return data != nullptr ? int(data->grid.cellCount) : 0;
}

bool GetGrid(const Data* data, uint32_t cells[3], Box& volume)
{
    // A deprecated block has no grid to report, because ReadLayout returns before filling it. On
    // false the outputs are left untouched.
    if (data == nullptr || data->deprecated)
        return false;
    for (int axis = 0; axis < 3; ++axis)
    {
        cells[axis] = data->grid.dims[axis];
        volume.min[axis] = data->grid.volumeMin[axis];
        volume.max[axis] = data->grid.volumeMax[axis];
    }
    return true;
}

bool GetObjectBox(const Data* data, int i, Box& box)
{
    if (data == nullptr || i < 0 || uint32_t(i) >= data->objectCount)
        return false;
    // Reads the stored bounds, not the derived centre and extents, so the box comes back without
    // rounding.
    const uint8_t* record = data->objectRecords + size_t(i) * format::kRecordSize;
    std::memcpy(box.min, record, 12);
    std::memcpy(box.max, record + 12, 12);
    return true;
}
} // namespace occlusion
