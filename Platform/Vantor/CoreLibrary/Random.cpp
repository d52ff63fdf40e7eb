/*
 * Produces a repeatable pseudo-random sequence from a seed, and the millisecond tick count that
 * serves as the default seed. Construct fills a table of 55 entries, and InternalSample then
 * subtracts two entries 21 slots apart, stores the result back and returns it. The public methods
 * scale such samples to their range; each sample advances the shared table, so the order of calls
 * decides the values. Construct must run before the first sample.
 */
#include "Platform/Vantor/CoreLibrary/Random.h"

#include <climits>

#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"

namespace vantor
{
namespace
{
constexpr int32_t kBig = INT32_MAX;
constexpr int32_t kSeed = 161803398;

// The generator's arithmetic wraps, as the class library's unchecked integers do.
int32_t WrappingSub(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the subtraction runs on unsigned values.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
} // namespace

int32_t Environment::get_TickCount()
{
    return static_cast<int32_t>(static_cast<uint32_t>(GetMonotonicNanoseconds() / 1000000u));
}

Random* Random::New()
{
    return New(Environment::get_TickCount());
}

Random* Random::New(int32_t seed)
{
    Random* random = vantor::New<Random>();
    random->Construct(seed);
    return random;
}

void Random::Construct(int32_t seed)
{
    // INT32_MIN cannot be negated and is mapped to INT32_MAX. A seed and its negative give the
    // same sequence.
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = WrappingSub(kSeed, subtraction);
    seedArray[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // Since 21 and 55 share no factor, ii visits each of 1 to 54 once: 21, 42, 8 and so on.
        // Slot 0 is never used.
        const int32_t ii = (21 * i) % 55;
        seedArray[ii] = mk;
        mk = WrappingSub(mj, mk);
        if (mk < 0)
            mk += kBig;
        mj = seedArray[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < 56; ++i)
        {
            seedArray[i] = WrappingSub(seedArray[i], seedArray[1 + (i + 30) % 55]);
            if (seedArray[i] < 0)
                seedArray[i] += kBig;
        }
    // A sample steps both indices before reading, so the first one uses slots 1 and 22.
    inext = 0;
    inextp = 21;
}

int32_t Random::InternalSample()
{
    int32_t next = inext + 1;
    if (next >= 56)
        next = 1;
    int32_t nextp = inextp + 1;
    if (nextp >= 56)
        nextp = 1;
    // A negative difference is raised by kBig, as -4 to 2147483643, and kBig itself is lowered by
    // one so that Sample stays below 1.
    int32_t value = WrappingSub(seedArray[next], seedArray[nextp]);
    if (value == kBig)
        --value;
    if (value < 0)
        value += kBig;
    seedArray[next] = value;
    inext = next;
    inextp = nextp;
    return value;
}

double Random::Sample()
{
    return InternalSample() * (1.0 / kBig);
}

double Random::SampleForLargeRange()
{
    // The second sample only chooses the sign, which nearly doubles the number of possible
    // results. The sum below runs from 0 to 4294967292 and is divided by 4294967293, so the
    // quotient stays below 1.
    int32_t result = InternalSample();
    if (InternalSample() % 2 == 0)
        result = -result;
    double d = result;
    d += kBig - 1;
    d /= 2.0 * static_cast<uint32_t>(kBig) - 1;
    return d;
}

int32_t Random::Next()
{
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        RaiseArgumentOutOfRangeException("'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        RaiseArgumentOutOfRangeException("'minValue' cannot be greater than maxValue.");
    // Computed in 64 bits because INT32_MIN to INT32_MAX spans 4294967295. Ranges above INT32_MAX
    // draw two samples, the others one.
    const int64_t range = int64_t(maxValue) - minValue;
    if (range <= INT32_MAX)
        return static_cast<int32_t>(Sample() * double(range)) + minValue;
    return static_cast<int32_t>(static_cast<int64_t>(SampleForLargeRange() * double(range)) + minValue);
}

double Random::NextDouble()
{
    return Sample();
}

namespace
{
void Random_ctor(Random* self, const Method*)
{
    Ref<Random>(self)->Construct(Environment::get_TickCount());
}
void Random_ctor_seed(Random* self, int32_t seed, const Method*)
{
    Ref<Random>(self)->Construct(seed);
}
int32_t Random_Next(Random* self, const Method*)
{
    return Ref<Random>(self)->Next();
}
int32_t Random_NextMax(Random* self, int32_t maxValue, const Method*)
{
    return Ref<Random>(self)->Next(maxValue);
}
int32_t Random_NextRange(Random* self, int32_t minValue, int32_t maxValue, const Method*)
{
    return Ref<Random>(self)->Next(minValue, maxValue);
}
double Random_NextDouble(Random* self, const Method*)
{
    return Ref<Random>(self)->NextDouble();
}
} // namespace

VANTOR_CLASS_BEGIN(Random, "System", "Random", Object, kTypePublic)
VANTOR_FIELD(inext, kFieldPrivate)
VANTOR_FIELD(inextp, kFieldPrivate)
VANTOR_METHOD(".ctor", &Random_ctor)
VANTOR_METHOD(".ctor", &Random_ctor_seed)
VANTOR_METHOD("Next", &Random_Next)
VANTOR_METHOD("Next", &Random_NextMax)
VANTOR_METHOD("Next", &Random_NextRange)
VANTOR_METHOD("NextDouble", &Random_NextDouble)
VANTOR_CLASS_END()
} // namespace vantor
