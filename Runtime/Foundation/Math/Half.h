#pragma once

#include <cstdint>
#include <cstring>

// Float-to-half lookup tables indexed by the 8-bit exponent field of a float: the half code of f is
// sign | base[E] | (mantissa >> shift[E]). Truncates toward zero, overflows to infinity (0x7C00).
struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    bool initialised;
};

void BuildFloatToHalfTables(FloatToHalfTables& tables);

// Tables built once on first use (thread-safe).
const FloatToHalfTables& GetFloatToHalfTables();

inline uint16_t FloatToHalf(const FloatToHalfTables& tables, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return static_cast<uint16_t>(((bits >> 16) & 0x8000) | tables.base[exponent] |
                                 ((bits & 0x7FFFFF) >> tables.shift[exponent]));
}

// Converts count floats to half codes with the tables.
void FloatToHalfArray(const FloatToHalfTables& tables, const float* in, uint16_t* out, int count);
