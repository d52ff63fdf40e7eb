#pragma once

// A button in place of the phone's: its type, a title per control state, background colour and frame,
// and targets per control event. A touch that begins and ends inside the button's bounds sends the
// touch-up-inside event to its targets; nothing draws. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/View.h"

// Control events (bits) and control states, the platform's values.
enum : unsigned
{
    kControlEventTouchDown = 1u << 0,
    kControlEventTouchUpInside = 1u << 6,
    kControlEventTouchUpOutside = 1u << 7,
    kControlEventTouchCancel = 1u << 8,
};
enum : unsigned
{
    kControlStateNormal = 0,
    kControlStateHighlighted = 1u << 0,
    kControlStateDisabled = 1u << 1,
    kControlStateSelected = 1u << 2,
};
// Button types: 0 custom, 1 rounded rectangle.
enum : int
{
    kButtonTypeCustom = 0,
    kButtonTypeRoundedRect = 1,
};

class Button : public View
{
public:
    // target: the object the action is called for (not held by the button).
    using Action = void (*)(void* target, Button& sender);

    explicit Button(int buttonType, const CGRect& frame = CGRect());

    int GetButtonType() const { return m_ButtonType; }
    void SetTitle(const std::string& title, unsigned state);
    // The state's own title, else the normal state's; empty without either.
    std::string GetTitle(unsigned state) const;
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }

    // A target and action already added for some events gains the new ones.
    void AddTarget(void* target, Action action, unsigned controlEvents);
    // Removes the events from the target's entries (a null action: every action of the target).
    void RemoveTarget(void* target, Action action, unsigned controlEvents);
    int GetTargetCount() const { return int(m_Targets.size()); }
    // Every target registered for one of the events, in the order they were added (over a copy, so an
    // action may add or remove targets).
    void SendActionsForControlEvents(unsigned controlEvents);

    // A finger that went down inside and has not lifted.
    bool IsTracking() const { return m_TrackedTouch != nullptr; }

    void TouchesBegan(const HostTouchEvent* event) override;
    void TouchesEnded(const HostTouchEvent* event) override;
    void TouchesCancelled(const HostTouchEvent* event) override;

private:
    struct Target
    {
        void* target;
        Action action;
        unsigned events;
    };
    struct Title
    {
        unsigned state;
        std::string text;
    };
    bool ContainsPoint(double x, double y) const;

    int m_ButtonType;
    bool m_Enabled = true;
    std::vector<Title> m_Titles;
    std::vector<Target> m_Targets;
    // Compared only, never followed: the touch object lives from its began to its end.
    const void* m_TrackedTouch = nullptr;
};
