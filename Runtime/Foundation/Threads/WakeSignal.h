#pragma once

// A latched wake-up for one kind of waiter that also polls: Notify sets the latch and wakes whoever waits;
// WaitFor returns at once when the latch is set (taking it) or after the timeout, so a notification given
// between the waiter's last check and its wait is never lost, and a missed one costs at most the timeout.

#include <condition_variable>
#include <mutex>

class WakeSignal
{
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Notify();
    // True when woken by a notification, false when the timeout ran out. Non-positive or NaN timeouts
    // only take a latch already set.
    bool WaitFor(double seconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Notified = false;
};
