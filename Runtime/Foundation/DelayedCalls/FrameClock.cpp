/*
 * Holds one borrowed pointer to the installed clock table and reads time and frame count through
 * it, or 0 without a table.
 */
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"

namespace
{
const FrameClock* g_FrameClock = nullptr;
}

void SetFrameClock(const FrameClock* clock)
{
    g_FrameClock = clock;
}

const FrameClock* GetFrameClock()
{
    return g_FrameClock;
}

double GetFrameClockTime()
{
    return g_FrameClock != nullptr ? g_FrameClock->curTime() : 0.0;
}

int GetFrameClockFrameCount()
{
    return g_FrameClock != nullptr ? g_FrameClock->frameCount() : 0;
}
