#pragma once

// A dense hash map from instance ID to object, for tables keyed by instance ID (the registry itself is the
// direct table of InstanceIDTable.h). Empty key -1 and deleted key -2 are odd, so never valid instance IDs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Memory/SparseHashAllocator.h"

class Object;

// Robert Jenkins' 32-bit integer mix.
struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const
    {
        uint32_t a = uint32_t(instanceID);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

template <class T> using InstanceIDMapAllocator = SparseHashAllocator<T, kMemSTL>;

class InstanceIDMap : public google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                                    InstanceIDMapAllocator<std::pair<const int32_t, Object*>>>
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr size_t kInitialBuckets = 131072;

    InstanceIDMap()
        // The library sizes the table so that the expected count stays below half the buckets.
        : dense_hash_map(kInitialBuckets / 2 - 1)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }
};
