/*
 * Ties a link to the single Application that owns the refresh turns. Adding the link hands over a
 * callback to Tick, then the pause state; interval and pause changes made outside the run loop
 * stay in the members until then.
 */
#include "Platform/Host/DisplayLink.h"

#include "Platform/Host/Application.h"

std::unique_ptr<DisplayLink> DisplayLink::Create(std::function<void()> target)
{
    return std::unique_ptr<DisplayLink>(new DisplayLink(std::move(target)));
}

DisplayLink::~DisplayLink()
{
    invalidate();
}

void DisplayLink::setFrameInterval(int interval)
{
    m_Interval = interval < 1 ? 1 : interval;
    if (m_InRunLoop)
        if (Application* application = Application::Shared())
            application->SetDisplayLinkInterval(m_Interval);
}

void DisplayLink::setPaused(bool paused)
{
    m_Paused = paused;
    if (m_InRunLoop)
        if (Application* application = Application::Shared())
            application->SetDisplayLinkPaused(paused);
}

void DisplayLink::addToRunLoop()
{
    Application* application = Application::Shared();
    if (application == nullptr || m_InRunLoop)
        return;
    m_InRunLoop = true;
    // The callback holds a bare this, so the link must leave the run loop before it dies; the
    // destructor does that through invalidate.
    application->SetDisplayLink([this] { Tick(); }, m_Interval);
    application->SetDisplayLinkPaused(m_Paused);
}

void DisplayLink::invalidate()
{
    if (!m_InRunLoop)
        return;
    // Cleared here so that the destructor's call after an explicit one does nothing.
    m_InRunLoop = false;
    if (Application* application = Application::Shared())
        application->RemoveDisplayLink();
}

void DisplayLink::Tick()
{
    ++m_Ticks;
    if (m_Target)
        m_Target();
}
