// The callbacks of KavraEngine.Time, KavraEngine.Random and KavraEngine.PlayerPrefs. The time readers read
// the time manager's active record (the fixed step's while the fixed-step loop runs); the random callbacks
// draw from the one script random generator, seeded here when the program is loaded; the preference
// callbacks pass keys and values as UTF-8 to the preference store, null strings as empty ones.

#include <cstdint>
#include <ctime>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

namespace
{
// Seeds the generator once, before any script can draw.
struct LoadTimeSeed
{
    LoadTimeSeed() { ScriptRandomSeedFromTime(std::time(nullptr)); }
} g_LoadTimeSeed;

EngineString Utf8Arg(ScriptingStringPtr text)
{
    ScriptStringArg arg(text);
    return EngineString(arg.CStr(), arg.AsUtf8().size());
}
} // namespace

// Before the time manager exists every reader answers 0 and the setters change nothing.
float Time_get_time()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_get_unscaledTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetUnscaledTime()) : 0.0f;
}

float Time_get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
}

void Time_set_fixedDeltaTime(float seconds)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFixedDeltaTime(seconds);
}

float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

// Outside 0-100, NaN included, the manager logs the refusal and keeps its scale.
void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(scale);
}

int32_t Time_get_frameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}

float Random_Range(float min, float max)
{
    return ScriptRandomRangeFloat(min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return ScriptRandomRangeInt(min, max);
}

float Random_get_value()
{
    return ScriptRandomNextFloat();
}

void Random_INTERNAL_get_insideUnitSphere(Vector3f* result)
{
    *result = ScriptRandomInsideUnitSphere();
}

ScriptingBool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    return ToScriptingBool(PlayerPrefs::SetInt(Utf8Arg(key), value));
}

ScriptingBool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    return ToScriptingBool(PlayerPrefs::SetFloat(Utf8Arg(key), value));
}

ScriptingBool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return ToScriptingBool(PlayerPrefs::SetString(Utf8Arg(key), Utf8Arg(value)));
}

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(Utf8Arg(key), defaultValue);
}

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(Utf8Arg(key), defaultValue);
}

// Never null: a missing key with a null default answers the empty string.
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    const EngineString value = PlayerPrefs::GetString(Utf8Arg(key), Utf8Arg(defaultValue));
    return ScriptingStringNewWithLength(value.c_str(), value.size());
}

ScriptingBool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return ToScriptingBool(PlayerPrefs::HasKey(Utf8Arg(key)));
}

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(Utf8Arg(key));
}

void PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TimeRandomPrefsBindings.def"
#undef KAVRA_BINDING
