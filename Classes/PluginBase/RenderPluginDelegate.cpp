/*
 * Implements the render delegate's base behaviour and the delegate that fans messages out to an
 * array. "mainDisplayInited:" starts it all: the base stores the surface and subscribes to the
 * notifications its subclass answers, which then come back through the virtual PerformSelector.
 * The array version answers none of those life-cycle selectors, so it subscribes to nothing
 * itself; its messages go through Forward to the elements.
 */
#include "Classes/PluginBase/RenderPluginArrayDelegate.h"

#include "Platform/Host/Application.h"
#include "Platform/Host/NotificationCenter.h"

namespace
{
const char* const kMainDisplayInited = "mainDisplayInited:";

struct LifeCycleMessage
{
    const char* selector;
    const char* notification;
};
// The trailing colon marks a message with an argument, here the notification itself.
const LifeCycleMessage kLifeCycleMessages[] = {
    {"didFinishLaunching:", kApplicationDidFinishLaunchingNotification},
    {"didBecomeActive:", kApplicationDidBecomeActiveNotification},
    {"willResignActive:", kApplicationWillResignActiveNotification},
    {"didEnterBackground:", kApplicationDidEnterBackgroundNotification},
    {"willEnterForeground:", kApplicationWillEnterForegroundNotification},
    {"willTerminate:", kApplicationWillTerminateNotification},
};

// RespondsToSelector and PerformSelector both read these two tables, so a name added here is
// announced and forwarded alike.
const char* const kArrayWithArgument[] = {kMainDisplayInited, "onBeforeMainDisplaySurfaceRecreate:",
                                          "onOrientationChange:"};
const char* const kArrayWithoutArgument[] = {"onAfterMainDisplaySurfaceRecreate", "onFrameResolved",
                                             "onDidBecomeActive", "onWillResignActive",
                                             "onDidReceiveMemoryWarning", "onWillTerminate"};
} // namespace

// The registered callbacks capture this, so they must go before the object does.
RenderPluginDelegate::~RenderPluginDelegate()
{
    if (m_Observing)
        NotificationCenter::Default().RemoveObserver(this);
}

bool RenderPluginDelegate::RespondsToSelector(const std::string& selector) const
{
    return selector == kMainDisplayInited;
}

void* RenderPluginDelegate::PerformSelector(const std::string& selector, void* argument)
{
    if (selector == kMainDisplayInited)
        mainDisplayInited(static_cast<KavraDisplaySurfaceBase*>(argument));
    return nullptr;
}

void RenderPluginDelegate::mainDisplayInited(KavraDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    NotificationCenter& center = NotificationCenter::Default();
    // A repeated "mainDisplayInited:" replaces the old registrations; without this each life-cycle
    // message would arrive twice.
    if (m_Observing)
        center.RemoveObserver(this);
    m_Observing = true;
    // The virtual call asks the subclass, and it asks now: a selector answered only later is not
    // observed until the next "mainDisplayInited:".
    for (const LifeCycleMessage& message : kLifeCycleMessages)
        if (RespondsToSelector(message.selector))
        {
            const std::string selector = message.selector;
            // The callback goes through the virtual PerformSelector, so the subclass sees the
            // message first. The const is cast away only to fit the void* parameter; receivers
            // should treat the notification as read-only.
            center.AddObserver(this, message.notification, [this, selector](const Notification& notification)
                               { PerformSelector(selector, const_cast<Notification*>(&notification)); });
        }
}

bool RenderPluginArrayDelegate::RespondsToSelector(const std::string& selector) const
{
    for (const char* name : kArrayWithArgument)
        if (selector == name)
            return true;
    for (const char* name : kArrayWithoutArgument)
        if (selector == name)
            return true;
    return false;
}

void* RenderPluginArrayDelegate::PerformSelector(const std::string& selector, void* argument)
{
    if (selector == kMainDisplayInited)
    {
        // The qualified call runs the base version directly, so the array holds the surface before
        // any element is told.
        RenderPluginDelegate::mainDisplayInited(static_cast<KavraDisplaySurfaceBase*>(argument));
        callSelectorOnArray(selector, argument);
        return nullptr;
    }
    for (const char* name : kArrayWithArgument)
        if (selector == name)
        {
            callSelectorOnArray(selector, argument);
            return nullptr;
        }
    for (const char* name : kArrayWithoutArgument)
        if (selector == name)
        {
            // Whatever argument came in is dropped; the elements get null.
            callSelectorOnArray(selector);
            return nullptr;
        }
    return nullptr;
}

void RenderPluginArrayDelegate::callSelectorOnArray(const std::string& selector)
{
    Forward(selector, nullptr, false);
}

void RenderPluginArrayDelegate::callSelectorOnArray(const std::string& selector, void* argument)
{
    Forward(selector, argument, true);
}

void RenderPluginArrayDelegate::Forward(const std::string& selector, void* argument, bool withArgument)
{
    // A copy: a delegate may change the array while it is told.
    const std::vector<std::shared_ptr<KavraSelectorObject>> delegates = m_Delegates;
    // The copy also shares ownership, so a delegate removed during the loop stays alive and still
    // gets this message, while one added waits for the next.
    for (const std::shared_ptr<KavraSelectorObject>& delegate : delegates)
    {
        // Checked on every message because the setter and delegateArray() accept anything, null
        // included. Elements ahead of a bad one have already been told by then.
        if (delegate == nullptr || !delegate->RespondsToSelector(kMainDisplayInited))
            HandleAssertionFailure("-[RenderPluginArrayDelegate callSelectorOnArray:]", __FILE__, __LINE__,
                                   "only render delegates can be added to RenderPluginArrayDelegate");
        if (delegate->RespondsToSelector(selector))
            delegate->PerformSelector(selector, withArgument ? argument : nullptr);
    }
}
