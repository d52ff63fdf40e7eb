#pragma once

// Writes occlusion data (the layout OcclusionKit.h describes) from a description: for test fixtures and
// for the developer tools. The visibility sets are given explicitly or baked from occluder boxes. The same
// description always gives the same bytes.

#include <cstdint>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace occlusion
{
struct Description
{
    struct Item
    {
        Box box;
        int32_t userIndex;
    };
    // Cells seen from one cell only through one gate.
    struct GateCells
    {
        uint32_t gate;
        std::vector<uint32_t> cells;
    };

    Box volume = {};
    uint32_t cells[3] = {1, 1, 1};
    std::vector<Item> objects;
    std::vector<Item> gates;

    // Explicit visibility, indexed by cell (x fastest); shorter lists mean empty sets for the rest.
    // directCells[c]: the cells that cell c sees directly. gateCells[c]: per gate, the cells c sees only
    // through it (several entries for one gate are merged).
    std::vector<std::vector<uint32_t>> directCells;
    std::vector<std::vector<GateCells>> gateCells;

    // Baking: when set, the explicit sets above are ignored. Each cell holds samplesPerAxis^3 sample points
    // on a fixed lattice (at the centres of its sub-cells). Two cells see each other directly when a
    // segment between a sample of one and a sample of the other passes through no occluder and no gate;
    // otherwise, through gate g when such a segment passes through no occluder and through g's box (a
    // segment through several gates counts for each of them, so opening any one shows the cell: the data
    // may show too much, never too little). A cell always sees itself. Cost: cells^2 x samples^6 x
    // (occluders + gates) segment tests.
    bool bake = false;
    std::vector<Box> occluders;
    uint32_t samplesPerAxis = 2; // [Limit: 1..4]
};

// The data block, or an empty vector with *reason (when given) set when the description cannot be
// written: a grid of 0 or more than 65536 cells, an empty or non-finite volume, a box that is not finite
// or has min > max, a negative user index, too many objects or gates, a cell or gate index out of range,
// samplesPerAxis outside 1..4.
std::vector<uint8_t> BuildOcclusionData(const Description& description, const char** reason = nullptr);
} // namespace occlusion
