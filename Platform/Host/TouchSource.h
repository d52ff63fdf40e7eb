#pragma once

// Touches in place of the phone's: one HostTouch object per finger from its began to its end, at one
// address throughout (the engine follows touches by address), delivered to views in touch events. The
// event script's touch lines go through the TouchSource, which groups a turn's lines by phase into one
// callback each. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class View;

struct HostPoint
{
    double x = 0.0;
    double y = 0.0;
};

// Phases are the platform's values.
enum HostTouchPhase : int
{
    kHostTouchBegan = 0,
    kHostTouchMoved = 1,
    kHostTouchStationary = 2,
    kHostTouchEnded = 3,
    kHostTouchCancelled = 4,
};

struct HostTouch
{
    int phase = kHostTouchBegan;
    // In points in the touch's view, origin at the top left.
    HostPoint location;
    HostPoint previousLocation;
    int tapCount = 0;
    // Seconds of the host clock.
    double timestamp = 0.0;
    View* view = nullptr;

    // The locations in another view's coordinates (through both views' frames in their common window;
    // a null reference or a view outside the touch's tree gives the touch's own coordinates).
    HostPoint LocationInView(const View* reference) const;
    HostPoint PreviousLocationInView(const View* reference) const;
};

// The touches of one callback and every live touch of the event (enumeration order = vector order).
struct HostTouchEvent
{
    std::vector<HostTouch*> touches;
    std::vector<HostTouch*> allTouches;
};

// One scripted touch update: the finger's script ID, phase and location in points in the named view
// (empty: the main touch view).
struct HostTouchUpdate
{
    int id = 0;
    int phase = kHostTouchBegan;
    double x = 0.0;
    double y = 0.0;
    int tapCount = 1;
    std::string viewName;
};

class TouchSource
{
public:
    static TouchSource& Shared();

    // Views that scripted touches may name; "main" is the default target. A view unregistered (or
    // destroyed after unregistering) drops its live touches silently.
    void RegisterView(const std::string& name, View* view);
    void UnregisterView(View* view);
    View* FindView(const std::string& name) const;

    // Collected for the turn; Flush delivers them.
    void Queue(const HostTouchUpdate& update);
    // The platform forgets the finger without an end: it leaves allTouches of later events.
    void Forget(int id);
    // The turn's touch callbacks: per phase, in the order began, moved, ended, cancelled, one callback per
    // view with that phase's touches in script order; timestamps are the given host time [s]. A
    // began for a live ID, or another phase for an unknown ID, is reported and dropped.
    void Flush(double timestamp);

    int GetLiveCount() const { return int(m_Live.size()); }
    // Everything forgotten (a new run in the same process).
    void Reset();

private:
    struct Live
    {
        int id;
        std::unique_ptr<HostTouch> touch;
    };
    Live* FindLive(int id);

    std::map<std::string, View*> m_Views;
    std::vector<Live> m_Live; // in the order the fingers went down
    std::vector<HostTouchUpdate> m_Pending;
};
