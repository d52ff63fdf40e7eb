#pragma once

// The loaded form of occlusion data, shared by the loader and the queries of this library.

#include <cstdint>
#include <memory>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace occlusion
{
// Where an object lies in the grid: the first cell of its range and the range's extent in cells along
// each axis (minus one). `outside`: the box reaches outside the view volume.
struct ObjectCells
{
    uint32_t cell;
    uint16_t span[3];
    uint16_t outside;
};

struct Data
{
    // The block as loaded, in 32-bit words so that the bitsets are read in place.
    std::unique_ptr<uint32_t[]> words;
    uint32_t size = 0;
    bool deprecated = false;
    uint32_t flags = 0;
    Grid grid;
    uint32_t objectCount = 0;
    uint32_t gateCount = 0;
    uint32_t entryCount = 0;

    // Views into `words`.
    const uint8_t* objectRecords = nullptr;
    const uint8_t* gateRecords = nullptr;
    const uint32_t* directSets = nullptr;   // cellCount x cellWords
    const uint32_t* entryOffsets = nullptr; // cellCount + 1
    const uint32_t* entries = nullptr;      // entryCount x (1 + cellWords)

    // Derived at load: object boxes as centre and extents, structure of arrays (cx, cy, cz, ex, ey, ez,
    // each objectCount floats), and each object's cell range.
    std::unique_ptr<float[]> boxes;
    std::unique_ptr<ObjectCells[]> objectCells;

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.get()); }
    const uint32_t* DirectSet(uint32_t cell) const { return directSets + size_t(cell) * grid.cellWords; }
};

// The cell along one axis that holds a coordinate, clamped to 0..cells-1 (NaN gives the last cell). Branch-
// free: the loader runs it six times per object.
inline uint32_t CellCoordinate(float coordinate, float volumeMin, float invCellSize, uint32_t cells)
{
    float t = (coordinate - volumeMin) * invCellSize;
    t = t > 0.0f ? t : 0.0f;
    const float last = float(cells - 1);
    t = t < last ? t : last;
    return uint32_t(t);
}

// Cell coordinate range of a box; false when the box reaches outside the volume (the range is then
// clamped to the grid). The box must be finite with min <= max.
bool CellRange(const Grid& grid, const float min[3], const float max[3], uint32_t lo[3], uint32_t hi[3]);

// Whether any cell of the range lo..hi (inclusive) is set in cells.
bool AnyCellSet(const Grid& grid, const uint32_t* cells, const uint32_t lo[3], const uint32_t hi[3]);

// Box outside one of the planes (normal . centre + distance + |normal| . extents < 0).
bool BoxOutsidePlanes(const Plane* planes, int planeCount, const float centre[3], const float extents[3]);
} // namespace occlusion
