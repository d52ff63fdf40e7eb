/*
 * Keeps a mutex-guarded flag beside a condition variable, so a notification outlasts the moment it
 * is given; several Notify calls before one WaitFor merge into a single wake-up.
 */
#include "Runtime/Foundation/Threads/WakeSignal.h"

#include <chrono>

void WakeSignal::Notify()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Notified = true;
    }
    m_Condition.notify_all();
}

bool WakeSignal::WaitFor(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Negated so that NaN, which fails every ordered comparison, also lands here.
    if (!(seconds > 0.0))
    {
        const bool notified = m_Notified;
        m_Notified = false;
        return notified;
    }
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    const bool notified = m_Condition.wait_for(lock, timeout, [this] { return m_Notified; });
    m_Notified = false;
    return notified;
}
