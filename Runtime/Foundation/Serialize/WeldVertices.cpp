#include "Runtime/Foundation/Serialize/WeldVertices.h"

#include <bit>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

static uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

static bool SamePosition(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && Bits(a[0]) == Bits(b[0]) &&
           Bits(a[1]) == Bits(b[1]) && Bits(a[2]) == Bits(b[2]);
}

bool WeldVertexPositions(float* positions, size_t count, size_t& newCount, uint16_t* indices,
                         size_t indexCount, uint16_t* remap)
{
    newCount = count;
    if (count > 65536)
    {
        LogSerializeFormat(kLogModeError, __LINE__,
                           "WeldVertices: %zu vertices exceed the 16-bit index range.", count);
        return false;
    }
    for (size_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] >= count)
        {
            LogSerializeFormat(kLogModeError, __LINE__,
                               "WeldVertices: index %u at %zu is out of range (%zu vertices).", indices[i], i,
                               count);
            return false;
        }
    }
    if (count == 0)
        return false;

    size_t bucketCount = std::bit_ceil(count);
    // Bucket heads, then one chain link per unique vertex; -1 ends a chain.
    int32_t* table =
        static_cast<int32_t*>(AllocateLabeled((count + bucketCount) * sizeof(int32_t), 16, kMemTempAlloc));
    std::memset(table, 0xFF, (count + bucketCount) * sizeof(int32_t));
    int32_t* heads = table;
    int32_t* next = table + bucketCount;

    size_t unique = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float* p = positions + 3 * i;
        uint32_t h = (Bits(p[0]) + 11u * Bits(p[1]) - 17u * Bits(p[2])) & 0x7FFFFFFFu;
        size_t bucket = ((h >> 12) ^ h ^ (h >> 22)) & (bucketCount - 1);
        int32_t match = -1;
        for (int32_t j = heads[bucket]; j != -1; j = next[j])
        {
            if (SamePosition(positions + 3 * j, p))
            {
                match = j;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = static_cast<uint16_t>(match);
            continue;
        }
        remap[i] = static_cast<uint16_t>(unique);
        std::memmove(positions + 3 * unique, p, 3 * sizeof(float));
        next[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    FreeLabeled(table, kMemTempAlloc);

    if (unique == count)
        return false;
    newCount = unique;
    for (size_t i = 0; i < indexCount; ++i)
        indices[i] = remap[indices[i]];
    return true;
}
