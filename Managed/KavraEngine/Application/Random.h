#pragma once

// KavraEngine.Random: draws from the one script random generator of the process, in call order (main
// thread only; the generator has no lock).

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Random : vantor::Object
{
    VANTOR_DECLARE_CLASS(Random);

    // Between min and max, both included, whichever is larger.
    static float Range(float min, float max);
    // From min up to but not including max (from max + 1 up to min when max < min); min when they are
    // equal, without a draw.
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // 0 to 1, both included.
    static float get_value();
    // A point inside the unit sphere (three draws).
    static Vector3 get_insideUnitSphere();
};
} // namespace kavraengine
