/*
 * Forwards each draw to the engine's generator and keeps no state of its own, so the order of
 * calls alone decides which numbers a script gets. The wrappers below hand the same members to the
 * runtime.
 */
#include "Managed/KavraEngine/Application/Random.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

float Random::Range(float min, float max)
{
    return icall::Get_Random_Range()(min, max);
}

// The upper bound is left out: (0, 3) gives 0, 1 or 2, while the reversed (3, 0) gives 1, 2 or 3.
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return icall::Get_Random_RandomRangeInt()(min, max);
}

float Random::get_value()
{
    return icall::Get_Random_get_value()();
}

Vector3 Random::get_insideUnitSphere()
{
    // The engine call writes the vector through a pointer instead of returning it, so a local has
    // to exist first; it starts zeroed.
    Vector3 result{};
    icall::Get_Random_INTERNAL_get_insideUnitSphere()(&result);
    return result;
}

namespace
{
float Random_Range(void*, float min, float max, const Method*)
{
    return Random::Range(min, max);
}
int32_t Random_RandomRangeInt(void*, int32_t min, int32_t max, const Method*)
{
    return Random::RandomRangeInt(min, max);
}
float Random_get_value(void*, const Method*)
{
    return Random::get_value();
}
Vector3 Random_get_insideUnitSphere(void*, const Method*)
{
    return Random::get_insideUnitSphere();
}
} // namespace

VANTOR_CLASS_BEGIN(Random, "KavraEngine", "Random", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Range", &Random_Range)
VANTOR_STATIC_METHOD("RandomRangeInt", &Random_RandomRangeInt)
VANTOR_STATIC_METHOD("get_value", &Random_get_value)
VANTOR_STATIC_METHOD("get_insideUnitSphere", &Random_get_insideUnitSphere)
VANTOR_CLASS_END()
} // namespace kavraengine
