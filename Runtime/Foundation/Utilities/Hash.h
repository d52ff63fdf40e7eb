#pragma once

#include <cstddef>
#include <cstdint>

// MurmurHash2A (the incremental variant of MurmurHash2): multiplier 0x5bd1e995, shift 24. Words are read
// little-endian whatever the host, so stored hashes match across platforms. The length is mixed in last,
// so an empty block does not hash to its seed.
uint32_t ComputeMurmurHash32(const void* data, size_t length, uint32_t seed);

// MurmurHash64A as published: multiplier 0xc6a4a7935bd1e995, shift 47.
uint64_t ComputeMurmurHash64(const void* data, size_t length, uint64_t seed);
