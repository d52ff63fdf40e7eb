/*
 * Turns touches into control events and calls the matching targets. TouchesBegan picks one touch
 * and remembers it; TouchesEnded or TouchesCancelled forgets it and reports how it finished,
 * through SendActionsForControlEvents. While a touch is remembered, further touches are ignored.
 * Targets are keyed by object and action together, with their events merged into one bit mask.
 */
#include "Platform/Host/Button.h"

#include <algorithm>

#include "Platform/Host/TouchSource.h"

Button::Button(int buttonType, const CGRect& frame) : View(frame), m_ButtonType(buttonType)
{
}

void Button::SetTitle(const std::string& title, unsigned state)
{
    for (Title& entry : m_Titles)
    {
        if (entry.state == state)
        {
            entry.text = title;
            return;
        }
    }
    m_Titles.push_back(Title{state, title});
}

std::string Button::GetTitle(unsigned state) const
{
    const std::string* normal = nullptr;
    for (const Title& entry : m_Titles)
    {
        if (entry.state == state)
            return entry.text;
        // Kept as the fallback while the search for the exact state goes on.
        if (entry.state == kControlStateNormal)
            normal = &entry.text;
    }
    return normal != nullptr ? *normal : std::string();
}

void Button::AddTarget(void* target, Action action, unsigned controlEvents)
{
    if (action == nullptr || controlEvents == 0)
        return;
    for (Target& entry : m_Targets)
    {
        if (entry.target == target && entry.action == action)
        {
            // One entry per pair keeps an action from running twice for one event.
            entry.events |= controlEvents;
            return;
        }
    }
    m_Targets.push_back(Target{target, action, controlEvents});
}

void Button::RemoveTarget(void* target, Action action, unsigned controlEvents)
{
    for (Target& entry : m_Targets)
    {
        if (entry.target == target && (action == nullptr || entry.action == action))
            entry.events &= ~controlEvents;
    }
    // An entry whose mask reached 0 can match no event, so it goes.
    m_Targets.erase(std::remove_if(m_Targets.begin(), m_Targets.end(),
                                   [](const Target& entry) { return entry.events == 0; }),
                    m_Targets.end());
}

void Button::SendActionsForControlEvents(unsigned controlEvents)
{
    // A target removed by an earlier action in this loop is still called, since the copy keeps it.
    std::vector<Target> targets = m_Targets;
    for (const Target& entry : targets)
    {
        if ((entry.events & controlEvents) != 0)
            entry.action(entry.target, *this);
    }
}

bool Button::ContainsPoint(double x, double y) const
{
    const CGRect& bounds = GetBounds();
    // The right and bottom edges are outside: with x 0 and width 100, 99.5 is inside and 100 is
    // not.
    return x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.width && y < bounds.y + bounds.height;
}

void Button::TouchesBegan(const HostTouchEvent* event)
{
    if (event == nullptr || m_TrackedTouch != nullptr || !m_Enabled || IsHidden())
        return;
    for (const HostTouch* touch : event->touches)
    {
        HostPoint point = touch->LocationInView(this);
        if (ContainsPoint(point.x, point.y))
        {
            m_TrackedTouch = touch;
            SendActionsForControlEvents(kControlEventTouchDown);
            return;
        }
    }
}

void Button::TouchesEnded(const HostTouchEvent* event)
{
    if (event == nullptr || m_TrackedTouch == nullptr)
        return;
    for (const HostTouch* touch : event->touches)
    {
        if (touch != m_TrackedTouch)
            continue;
        // Cleared before the actions run, so IsTracking is already false for them.
        m_TrackedTouch = nullptr;
        HostPoint point = touch->LocationInView(this);
        // A button disabled during the touch reports touch-up-outside even when the finger lifts
        // inside.
        bool inside = ContainsPoint(point.x, point.y) && m_Enabled;
        SendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
        return;
    }
}

void Button::TouchesCancelled(const HostTouchEvent* event)
{
    if (event == nullptr || m_TrackedTouch == nullptr)
        return;
    for (const HostTouch* touch : event->touches)
    {
        if (touch == m_TrackedTouch)
        {
            m_TrackedTouch = nullptr;
            SendActionsForControlEvents(kControlEventTouchCancel);
            return;
        }
    }
}
