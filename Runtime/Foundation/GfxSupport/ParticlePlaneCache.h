#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// The particle collision module's approximate world collision: the plane
// found by one ray cast is reused for every particle that moves through the
// same cell in the same general direction. Cells are cellSize wide in x and z
// and four times that in y.
class ParticlePlaneCache
{
public:
    // A quantised region and direction of travel.
    struct Key
    {
        int32_t x, y, z;
        uint32_t directionClass; // 0 to 5; the table's sentinels use 6 and 7
        bool operator==(const Key& o) const
        {
            return x == o.x && y == o.y && z == o.z && directionClass == o.directionClass;
        }
    };

    ParticlePlaneCache();
    ~ParticlePlaneCache();
    ParticlePlaneCache(const ParticlePlaneCache&) = delete;
    ParticlePlaneCache& operator=(const ParticlePlaneCache&) = delete;

    // Inserts or overwrites the entry of (position's cell, direction's class).
    // False when the key cannot be formed: position not finite or cellSize
    // not above 0.
    bool StorePlane(const Vector3f& position, const Vector3f& direction, const Plane& plane, int valueA,
                    int valueB, float cellSize);
    // Copies the entry out; false when there is none (or no key can be formed).
    bool FindPlane(const Vector3f& position, const Vector3f& direction, Plane& plane, int& valueA,
                   int& valueB, float cellSize) const;
    void Clear();
    size_t Size() const;

    // Cell coordinates are floored and clamped to the 32-bit range.
    static bool ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize, Key& key);
    static uint32_t DirectionClass(const Vector3f& direction);
    // MurmurHash64A of the cell's three little-endian 32-bit integers, XORed with the class.
    static uint64_t HashKey(const Key& key);

private:
    struct Table;
    Table* m_Table;
};
