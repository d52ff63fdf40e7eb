#pragma once

// Triangle-strip helpers for 16-bit index data: counting and expanding strips into triangle lists, building
// one strip from a triangle list, and fill-resizing of index vectors.
//
// A strip position k (0 .. count - 3) makes a triangle when its three indices k, k + 1, k + 2 are pairwise
// different; the triangle is (s[k], s[k + 1], s[k + 2]) at even positions and (s[k + 1], s[k], s[k + 2])
// at odd ones, so every triangle keeps the strip's winding.

#include <cstddef>
#include <cstdint>
#include <vector>

using UInt16Vector = std::vector<uint16_t>;
using UInt32Vector = std::vector<uint32_t>;

// The number of non-degenerate positions of the strip; 0 for fewer than 3 indices.
int CountTrianglesInStrip(const uint16_t* strip, size_t count);
// Writes the strip's triangles to out, which has room for 3 x CountTrianglesInStrip indices.
void ConvertStripToTriangles(const uint16_t* strip, size_t count, uint16_t* out);
// Appends the strip's triangles to out, widened to 32 bits.
void AppendStripAsTriangles(const uint16_t* strip, size_t count, UInt32Vector& out);
// One strip over the whole triangle list (indexCount / 3 triangles). Empties out first; false with no
// indices, when the strip builder refuses the list, or when it yields other than exactly one strip.
bool BuildSingleStrip(const uint32_t* triangles, size_t indexCount, UInt32Vector& out);

// Shrinks the vector to count or appends fill values up to count.
void UInt16VectorResize(UInt16Vector& vector, size_t count, uint16_t fill);
void UInt32VectorResize(UInt32Vector& vector, size_t count, uint32_t fill);
