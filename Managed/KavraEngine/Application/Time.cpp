/*
 * Lets scripts read the engine's clocks and set the time scale and the fixed step. Each managed
 * call runs through a wrapper to a Time method and on to an engine function; no value is kept on
 * this side, so two reads can differ if the engine's clock has moved between them.
 */
#include "Managed/KavraEngine/Application/Time.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

float Time::get_time()
{
    return icall::Get_Time_get_time()();
}

float Time::get_deltaTime()
{
    return icall::Get_Time_get_deltaTime()();
}

float Time::get_unscaledTime()
{
    return icall::Get_Time_get_unscaledTime()();
}

float Time::get_unscaledDeltaTime()
{
    return icall::Get_Time_get_unscaledDeltaTime()();
}

void Time::set_fixedDeltaTime(float seconds)
{
    // The value goes over unchanged and nothing is reported back, so a caller cannot tell from
    // this call that the engine limited it.
    icall::Get_Time_set_fixedDeltaTime()(seconds);
}

float Time::get_timeScale()
{
    return icall::Get_Time_get_timeScale()();
}

void Time::set_timeScale(float scale)
{
    // No range test here; to learn whether the scale was accepted, read get_timeScale afterwards.
    icall::Get_Time_set_timeScale()(scale);
}

int32_t Time::get_frameCount()
{
    return icall::Get_Time_get_frameCount()();
}

float Time::get_realtimeSinceStartup()
{
    return icall::Get_Time_get_realtimeSinceStartup()();
}

namespace
{
// Static wrappers: the instance slot and the metadata argument are ignored.
float Time_get_time(void*, const Method*)
{
    return Time::get_time();
}
float Time_get_deltaTime(void*, const Method*)
{
    return Time::get_deltaTime();
}
float Time_get_unscaledTime(void*, const Method*)
{
    return Time::get_unscaledTime();
}
float Time_get_unscaledDeltaTime(void*, const Method*)
{
    return Time::get_unscaledDeltaTime();
}
void Time_set_fixedDeltaTime(void*, float seconds, const Method*)
{
    Time::set_fixedDeltaTime(seconds);
}
float Time_get_timeScale(void*, const Method*)
{
    return Time::get_timeScale();
}
void Time_set_timeScale(void*, float scale, const Method*)
{
    Time::set_timeScale(scale);
}
int32_t Time_get_frameCount(void*, const Method*)
{
    return Time::get_frameCount();
}
float Time_get_realtimeSinceStartup(void*, const Method*)
{
    return Time::get_realtimeSinceStartup();
}
} // namespace

VANTOR_CLASS_BEGIN(Time, "KavraEngine", "Time", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("get_time", &Time_get_time)
VANTOR_STATIC_METHOD("get_deltaTime", &Time_get_deltaTime)
VANTOR_STATIC_METHOD("get_unscaledTime", &Time_get_unscaledTime)
VANTOR_STATIC_METHOD("get_unscaledDeltaTime", &Time_get_unscaledDeltaTime)
VANTOR_STATIC_METHOD("set_fixedDeltaTime", &Time_set_fixedDeltaTime)
VANTOR_STATIC_METHOD("get_timeScale", &Time_get_timeScale)
VANTOR_STATIC_METHOD("set_timeScale", &Time_set_timeScale)
VANTOR_STATIC_METHOD("get_frameCount", &Time_get_frameCount)
VANTOR_STATIC_METHOD("get_realtimeSinceStartup", &Time_get_realtimeSinceStartup)
VANTOR_CLASS_END()
} // namespace kavraengine
