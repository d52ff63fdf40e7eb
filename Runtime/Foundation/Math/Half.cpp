#include "Runtime/Foundation/Math/Half.h"

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int exponentField = 0; exponentField < 256; ++exponentField)
    {
        const int e = exponentField - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24)
        {
            // Too small for a half denormal: signed zero.
            base = 0;
            shift = 24;
        }
        else if (e <= -15)
        {
            // Half denormals: the implicit leading bit moves into the mantissa.
            base = static_cast<uint16_t>(0x0400 >> (-e - 14));
            shift = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            base = static_cast<uint16_t>((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            // Overflow to infinity.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            // Infinity and NaN keep their top mantissa bits.
            base = 0x7C00;
            shift = 13;
        }
        tables.base[exponentField] = base;
        tables.shift[exponentField] = shift;
    }
    tables.initialised = true;
}

const FloatToHalfTables& GetFloatToHalfTables()
{
    static const FloatToHalfTables tables = []
    {
        FloatToHalfTables t{};
        BuildFloatToHalfTables(t);
        return t;
    }();
    return tables;
}

void FloatToHalfArray(const FloatToHalfTables& tables, const float* in, uint16_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = FloatToHalf(tables, in[i]);
}
