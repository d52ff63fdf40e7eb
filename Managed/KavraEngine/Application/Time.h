#pragma once

// KavraEngine.Time: the engine's clocks as scripts read them, in seconds as 32-bit floats. Inside the
// fixed-step loop the time and delta are those of the fixed step.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Time : vantor::Object
{
    VANTOR_DECLARE_CLASS(Time);

    static float get_time();
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    // Held natively within 0.0001-10 s.
    static void set_fixedDeltaTime(float seconds);
    static float get_timeScale();
    // Outside 0-100 (NaN included) the engine logs the refusal and keeps the scale; nothing is raised.
    static void set_timeScale(float scale);
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};
} // namespace kavraengine
