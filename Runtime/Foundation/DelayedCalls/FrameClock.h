#pragma once

// The frame time the foundation's timers run on. The time manager lives in the player core above the
// foundation, so it installs its readers here when it is created; without them time stands at 0 and
// the frame count at 0. Main thread only.

struct FrameClock
{
    double (*curTime)(); // [s] the current (scaled) game time
    int (*frameCount)(); // frames since start-up
};

// Installs the readers (null: none). The table must outlive its installation.
void SetFrameClock(const FrameClock* clock);
const FrameClock* GetFrameClock();
double GetFrameClockTime();
int GetFrameClockFrameCount();
