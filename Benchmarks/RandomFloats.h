#pragma once

// Reproducible inputs for the math benchmarks: uniform floats in [-1, 1) from a seeded generator.

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

inline std::vector<float> RandomFloats(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = dist(rng);
    return values;
}

// count values of T, a plain block of floats (a vector, quaternion or matrix of any library), filled with
// random floats.
template <class T> std::vector<T> RandomBlocks(size_t count, unsigned seed)
{
    static_assert(sizeof(T) % sizeof(float) == 0);
    const std::vector<float> values = RandomFloats(count * (sizeof(T) / sizeof(float)), seed);
    std::vector<T> out(count);
    std::memcpy(static_cast<void*>(out.data()), values.data(), values.size() * sizeof(float));
    return out;
}
