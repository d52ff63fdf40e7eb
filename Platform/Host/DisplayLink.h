#pragma once

// The display link in place of the phone's: calls its target once every frameInterval refreshes of a
// 60 Hz display while it is in the run loop and not paused. The refreshes are the run loop's turns:
// with the virtual clock one turn per 1/60 s of host time, as fast as the machine goes, so a tick comes
// only after the turn whose blocks (the previous frame) have run; with the real clock each turn starts
// at its absolute deadline on the monotonic clock (clock_nanosleep with TIMER_ABSTIME), so a late frame
// never shifts the later deadlines. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

class DisplayLink
{
public:
    // displayLinkWithTarget:selector: — not yet in the run loop.
    static std::unique_ptr<DisplayLink> Create(std::function<void()> target);
    ~DisplayLink();

    // [Limit: >= 1; less is taken as 1] Refreshes between ticks; the next tick comes that many
    // refreshes after the last one.
    void setFrameInterval(int interval);
    int frameInterval() const { return m_Interval; }
    void setPaused(bool paused);
    bool paused() const { return m_Paused; }
    // addToRunLoop:forMode: with the main run loop; ticks start with the next refresh. Without a
    // running application nothing ticks.
    void addToRunLoop();
    void invalidate();
    bool isInRunLoop() const { return m_InRunLoop; }
    // Ticks delivered so far.
    int64_t tickCount() const { return m_Ticks; }

private:
    explicit DisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}
    void Tick();

    std::function<void()> m_Target;
    int m_Interval = 1;
    bool m_Paused = false;
    bool m_InRunLoop = false;
    int64_t m_Ticks = 0;
};
