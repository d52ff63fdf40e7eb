/*
 * Keeps collision planes in a hash table keyed by a quantised cell and one of six travel
 * directions. StorePlane and FindPlane both form their key through ComputeKey, and callers must
 * pass the same cell size to both, because the size is not part of the key. The table lives from
 * the constructor to the destructor.
 */
#include "Runtime/Foundation/GfxSupport/ParticlePlaneCache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <limits>
#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Memory/SparseHashAllocator.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/Hash.h"

namespace
{
const uint64_t kCellHashSeed = 0xdeadbeef186726feull;

struct Entry
{
    Plane plane;
    int valueA;
    int valueB;
};

struct KeyHasher
{
    size_t operator()(const ParticlePlaneCache::Key& key) const
    {
        return static_cast<size_t>(ParticlePlaneCache::HashKey(key));
    }
};

int32_t CellCoordinate(float value)
{
    // Float to int conversion is undefined outside the 32-bit range.
    const float floored = std::floor(value);
    // The literal rounds to 2147483648 as a float, so the largest value that reaches the cast is
    // 2147483520.
    if (floored >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (floored <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(floored);
}

template <class T> using TableAllocator = SparseHashAllocator<T, kMemSTL>;

// Fixes the byte order so that the hash does not depend on the host.
void PutLittleEndian(uint8_t* out, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(u);
    out[1] = static_cast<uint8_t>(u >> 8);
    out[2] = static_cast<uint8_t>(u >> 16);
    out[3] = static_cast<uint8_t>(u >> 24);
}
} // namespace

// Direction classes are 0 to 5, so keys of class 6 and 7 never occur.
struct ParticlePlaneCache::Table : google::dense_hash_map<Key, Entry, KeyHasher, std::equal_to<Key>,
                                                          TableAllocator<std::pair<const Key, Entry>>>
{
    Table()
    {
        // dense_hash_map needs its empty key before the first insertion, and neither sentinel may
        // be stored as a real key.
        set_empty_key(Key{0, 0, 0, 6});
        set_deleted_key(Key{0, 0, 0, 7});
    }
};

ParticlePlaneCache::ParticlePlaneCache() : m_Table(KAVRA_NEW(Table, kMemSTL)()) {}

ParticlePlaneCache::~ParticlePlaneCache()
{
    KAVRA_DELETE(m_Table, kMemSTL);
}

// Picks the dominant axis and its sign: (1, -3, 2) gives 3. Ties go to x, then y, and a zero
// vector gives 1.
uint32_t ParticlePlaneCache::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0u : 1u;
    if (ay >= az)
        return d.y > 0.0f ? 2u : 3u;
    return d.z > 0.0f ? 4u : 5u;
}

bool ParticlePlaneCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize,
                                    Key& key)
{
    // The negated comparison refuses a NaN cell size too.
    if (!(cellSize > 0.0f) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
        return false;
    // Flooring keeps cells equally wide across zero: with cell size 1, (-0.5, 9, 2.5) gives (-1,
    // 2, 2).
    key.x = CellCoordinate(position.x / cellSize);
    key.y = CellCoordinate(position.y / (4.0f * cellSize));
    key.z = CellCoordinate(position.z / cellSize);
    key.directionClass = DirectionClass(direction);
    return true;
}

uint64_t ParticlePlaneCache::HashKey(const Key& key)
{
    uint8_t bytes[12];
    PutLittleEndian(bytes, key.x);
    PutLittleEndian(bytes + 4, key.y);
    PutLittleEndian(bytes + 8, key.z);
    // The class changes just the three lowest bits, so the six directions of one cell get
    // different hashes.
    return ComputeMurmurHash64(bytes, sizeof(bytes), kCellHashSeed) ^ key.directionClass;
}

bool ParticlePlaneCache::StorePlane(const Vector3f& position, const Vector3f& direction, const Plane& plane,
                                    int valueA, int valueB, float cellSize)
{
    Key key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;
    (*m_Table)[key] = Entry{plane, valueA, valueB};
    return true;
}

bool ParticlePlaneCache::FindPlane(const Vector3f& position, const Vector3f& direction, Plane& plane,
                                   int& valueA, int& valueB, float cellSize) const
{
    Key key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;
    const auto it = m_Table->find(key);
    // On a miss the output arguments keep their values.
    if (it == m_Table->end())
        return false;
    plane = it->second.plane;
    valueA = it->second.valueA;
    valueB = it->second.valueB;
    return true;
}

void ParticlePlaneCache::Clear()
{
    m_Table->clear();
}

size_t ParticlePlaneCache::Size() const
{
    return m_Table->size();
}
