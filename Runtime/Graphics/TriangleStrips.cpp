/*
 * Expands 16-bit triangle strips into lists by sliding a window of three indices along them, and
 * has a strip builder do the reverse. Counting and writing use the same test for degenerate
 * windows, so a buffer sized from the count is filled exactly.
 */
#include "Runtime/Graphics/TriangleStrips.h"

#include "Runtime/Foundation/GfxSupport/TriangleStripBuilder.h"

namespace
{
inline bool IsTriangle(const uint16_t* s)
{
    return s[0] != s[1] && s[0] != s[2] && s[1] != s[2];
}

template <class T> T* WriteStripTriangles(const uint16_t* strip, size_t count, T* out)
{
    // Written as k + 2 < count because count - 2 would wrap around for strips shorter than 2.
    for (size_t k = 0; k + 2 < count; ++k)
    {
        const uint16_t* s = strip + k;
        if (!IsTriangle(s))
            continue;
        // Parity follows the strip position, not the triangles written, so skipped windows still
        // flip the order. The strip 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
        if ((k & 1) == 0)
        {
            out[0] = s[0];
            out[1] = s[1];
        }
        else
        {
            out[0] = s[1];
            out[1] = s[0];
        }
        out[2] = s[2];
        out += 3;
    }
    return out;
}
} // namespace

int CountTrianglesInStrip(const uint16_t* strip, size_t count)
{
    int triangles = 0;
    for (size_t k = 0; k + 2 < count; ++k)
        triangles += IsTriangle(strip + k) ? 1 : 0;
    return triangles;
}

void ConvertStripToTriangles(const uint16_t* strip, size_t count, uint16_t* out)
{
    WriteStripTriangles(strip, count, out);
}

void AppendStripAsTriangles(const uint16_t* strip, size_t count, UInt32Vector& out)
{
    const size_t added = 3 * size_t(CountTrianglesInStrip(strip, count));
    if (added == 0)
        return;
    // The resize may move the storage, so an offset is kept and data() is taken afterwards.
    const size_t start = out.size();
    out.resize(start + added, 0u);
    WriteStripTriangles(strip, count, out.data() + start);
}

bool BuildSingleStrip(const uint32_t* triangles, size_t indexCount, UInt32Vector& out)
{
    out.clear();
    if (indexCount == 0)
        return false;
    TriangleStripBuilder builder;
    if (!builder.Init(uint32_t(indexCount / 3), triangles, nullptr))
        return false;
    TriangleStripResult result;
    if (!builder.Compute(result) || result.stripCount != 1)
        return false;
    const uint32_t length = result.stripLengths[0];
    // Starting from an empty vector keeps an oversized old block from staying with the result.
    if (out.capacity() != length)
        UInt32Vector().swap(out);
    out.assign(result.stripVertices, result.stripVertices + length);
    return true;
}

void UInt16VectorResize(UInt16Vector& vector, size_t count, uint16_t fill)
{
    vector.resize(count, fill);
}

void UInt32VectorResize(UInt32Vector& vector, size_t count, uint32_t fill)
{
    vector.resize(count, fill);
}
