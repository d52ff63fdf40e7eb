#pragma once
// Merges vertices with identical positions and rewrites a 16-bit triangle index list to the merged set.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"

// positions: count x (x, y, z) floats, compacted in place to the unique positions (newCount); indices
// are rewritten through remap (count entries, remap[i] = merged index of vertex i). True when vertices
// were merged; false, with nothing changed but remap, when all positions were distinct. Refused (false,
// an error, nothing changed) when count exceeds 65536 or an index is not below count. Two positions are
// the same when their coordinates compare equal and have the same bits, so a NaN never merges and
// +0.0 stays apart from -0.0.
bool WeldVertexPositions(float* positions, size_t count, size_t& newCount, uint16_t* indices,
                         size_t indexCount, uint16_t* remap);

// The same over dynamic arrays of 12-byte positions (Vector3f); positions is shrunk to the unique ones
// and remap is resized to the original vertex count.
template <class Position>
bool WeldVertices(DynamicArray<Position>& positions, DynamicArray<uint16_t>& indices,
                  DynamicArray<uint16_t>& remap)
{
    static_assert(sizeof(Position) == 3 * sizeof(float), "positions are three 32-bit floats");
    size_t count = positions.size();
    if (count > 65536)
        return WeldVertexPositions(nullptr, count, count, nullptr, 0, nullptr); // reports the refusal
    remap.resize_uninitialized(count);
    size_t newCount = count;
    bool merged = WeldVertexPositions(reinterpret_cast<float*>(positions.data()), count, newCount,
                                      indices.data(), indices.size(), remap.data());
    if (merged)
        positions.resize(newCount);
    return merged;
}
