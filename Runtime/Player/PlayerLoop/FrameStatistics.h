#pragma once

// Per-frame timings of the player loop, in ticks of the engine's monotonic clock (see
// FrameTicksToNanoseconds). Accumulated by the loop's timed phases and zeroed by every present, so a
// reader at present time sees the work since the previous present.

#include <cstdint>

struct FrameStatistics
{
    uint64_t fixedBehaviourTime = 0; // fixed-update behaviour passes of all fixed steps
    uint64_t physicsTime = 0;        // the fixed-step physics hooks of all fixed steps
    uint64_t behaviourTime = 0;      // update and late-update behaviour passes
    uint64_t delayedCallTime = 0;    // every delayed-call pass
    uint64_t skinningTime = 0;       // the skinned-mesh update
    uint64_t animationTime = 0;      // the animation hooks of fixed steps and of the update phase
    uint64_t renderTime = 0;         // render and present
    int32_t fixedStepCount = 0;      // fixed steps of the last loop
};

// The block the loop writes; the shell's frame-timing display reads it.
FrameStatistics& GetFrameStatistics();

// Tick to nanosecond ratio of the statistics clock, read once and kept. The engine's clock counts
// nanoseconds, so it is 1/1.
struct FrameTimebase
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
};
FrameTimebase GetFrameTimebase();
// ticks * numerator / denominator; 0 when the denominator is 0.
uint64_t FrameTicksToNanoseconds(uint64_t ticks);
