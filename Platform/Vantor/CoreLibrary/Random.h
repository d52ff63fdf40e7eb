#pragma once
// System.Environment's tick count (the class is declared with the file classes) and System.Random, the class library's subtractive generator. The
// tick count is the milliseconds of the engine's monotonic clock (wrapping), so a host that runs on a
// virtual clock gives every run the same seeds.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/IO.h"

namespace vantor
{
struct Random : Object
{
    VANTOR_DECLARE_CLASS(Random);
    int32_t inext;
    int32_t inextp;
    int32_t seedArray[56];

    // Seeded from Environment.TickCount.
    static Random* New();
    static Random* New(int32_t seed);
    void Construct(int32_t seed);

    // 0 .. 2147483646.
    int32_t Next();
    // 0 .. maxValue - 1 (0 for 0); a negative maxValue raises System.ArgumentOutOfRangeException.
    int32_t Next(int32_t maxValue);
    // minValue .. maxValue - 1 (minValue when equal); minValue above maxValue raises
    // System.ArgumentOutOfRangeException.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // 0 <= value < 1.
    double NextDouble();

private:
    int32_t InternalSample();
    double Sample();
    double SampleForLargeRange();
};
} // namespace vantor
