#pragma once

#include <atomic>
#include <cstdint>

// The engine's one monotonic clock. By default it reads clock_gettime(CLOCK_MONOTONIC); tests and tools
// can install their own source to drive time.

// A source of nanoseconds from any fixed start; it must never run backwards.
using MonotonicClockSource = uint64_t (*)(void* userData);

// Installs a source (null restores the system clock). The start of `GetTimeSinceStartup` is taken again
// on its next call. Install sources at start-up or in tests, not while other threads read the clock.
void SetMonotonicClockSource(MonotonicClockSource source, void* userData);

// Nanoseconds of the current source.
uint64_t GetMonotonicNanoseconds();

// Seconds since its first call (since the last source change).
double GetTimeSinceStartup();

// A clock that moves only when told, for tests: installs itself while alive.
class ManualMonotonicClock
{
public:
    explicit ManualMonotonicClock(uint64_t startNanoseconds = 0);
    ~ManualMonotonicClock();
    ManualMonotonicClock(const ManualMonotonicClock&) = delete;
    ManualMonotonicClock& operator=(const ManualMonotonicClock&) = delete;

    // [Limit: seconds >= 0]
    void AdvanceSeconds(double seconds);
    void AdvanceNanoseconds(uint64_t nanoseconds) { m_Now.fetch_add(nanoseconds); }
    uint64_t GetNanoseconds() const { return m_Now.load(); }

private:
    static uint64_t Read(void* self);
    std::atomic<uint64_t> m_Now;
};
