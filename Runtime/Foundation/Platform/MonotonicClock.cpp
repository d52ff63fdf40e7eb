/*
 * Supplies nanosecond time from a replaceable source and measures seconds from the first request.
 * Setting a source also forgets that start, so elapsed time begins again at 0.
 * ManualMonotonicClock installs itself as the source when constructed and moves only when
 * advanced.
 */
#include "Runtime/Foundation/Platform/MonotonicClock.h"

#include <atomic>
#include <time.h>

namespace
{
uint64_t SystemMonotonicNanoseconds(void*)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

std::atomic<MonotonicClockSource> s_Source{SystemMonotonicNanoseconds};
std::atomic<void*> s_SourceUserData{nullptr};

// The start of GetTimeSinceStartup; kNoStart until its first call.
constexpr uint64_t kNoStart = ~0ull;
std::atomic<uint64_t> s_StartNanoseconds{kNoStart};
} // namespace

void SetMonotonicClockSource(MonotonicClockSource source, void* userData)
{
    s_SourceUserData.store(userData);
    s_Source.store(source != nullptr ? source : SystemMonotonicNanoseconds);
    s_StartNanoseconds.store(kNoStart);
}

uint64_t GetMonotonicNanoseconds()
{
    return s_Source.load()(s_SourceUserData.load());
}

double GetTimeSinceStartup()
{
    uint64_t now = GetMonotonicNanoseconds();
    uint64_t start = s_StartNanoseconds.load();
    if (start == kNoStart)
    {
        // The first caller sets the start; a racing caller uses the winner's start.
        if (s_StartNanoseconds.compare_exchange_strong(start, now))
            start = now;
    }
    // Another thread may have set a start later than this thread's reading; the unsigned
    // difference would then wrap to a huge value, so 0 is returned.
    return now >= start ? static_cast<double>(now - start) * 1e-9 : 0.0;
}

ManualMonotonicClock::ManualMonotonicClock(uint64_t startNanoseconds) : m_Now(startNanoseconds)
{
    SetMonotonicClockSource(&ManualMonotonicClock::Read, this);
}

ManualMonotonicClock::~ManualMonotonicClock()
{
    // Goes back to the system clock, whatever source is installed at that moment.
    SetMonotonicClockSource(nullptr, nullptr);
}

void ManualMonotonicClock::AdvanceSeconds(double seconds)
{
    // Adding 0.5 rounds to the nearest nanosecond. Zero and negative steps are ignored, so the
    // clock does not run backwards.
    if (seconds > 0.0)
        m_Now.fetch_add(static_cast<uint64_t>(seconds * 1e9 + 0.5));
}

uint64_t ManualMonotonicClock::Read(void* self)
{
    return static_cast<ManualMonotonicClock*>(self)->m_Now.load();
}
