/*
 * Turns queued touch updates into touch callbacks on views that are registered by name. Queue only
 * stores an update; Flush takes the whole batch, runs it phase by phase, and calls each view once
 * per phase with that phase's touches. A touch stays in the live list from its began update until
 * it ends, is cancelled, or its view is unregistered, and it keeps the view it began on. Views are
 * held as raw pointers, so a view must be unregistered before it is destroyed.
 */
#include "Platform/Host/TouchSource.h"

#include <algorithm>

#include "Platform/Host/HostLog.h"
#include "Platform/Host/View.h"

namespace
{
// The point's place in the coordinates of the view's outermost ancestor.
HostPoint ToRoot(const View* view, HostPoint point)
{
    for (; view != nullptr; view = view->GetSuperview())
    {
        CGRect frame = view->GetFrame();
        const CGRect& bounds = view->GetBounds();
        // A parent's bounds origin shifts its content. With a frame at 10, 20 and a bounds origin
        // of 0, 5, the point 3, 4 becomes 13, 19 one level up.
        point.x += frame.x - bounds.x;
        point.y += frame.y - bounds.y;
    }
    return point;
}

const View* RootOf(const View* view)
{
    while (view != nullptr && view->GetSuperview() != nullptr)
        view = view->GetSuperview();
    return view;
}

HostPoint InView(const View* own, const View* reference, HostPoint point)
{
    // With no reference, or one in another tree, there is no common root to convert through, so
    // the point stays in the touch's own view coordinates.
    if (reference == nullptr || own == nullptr || reference == own || RootOf(own) != RootOf(reference))
        return point;
    HostPoint root = ToRoot(own, point);
    // The steps are plain shifts, so subtracting the reference's zero point is enough. The root's
    // own frame is in both sums and cancels out: a root point of 11, 21 and an origin of 4, 5 give
    // 7, 16.
    HostPoint origin = ToRoot(reference, HostPoint());
    return HostPoint{root.x - origin.x, root.y - origin.y};
}
} // namespace

HostPoint HostTouch::LocationInView(const View* reference) const
{
    return InView(view, reference, location);
}

HostPoint HostTouch::PreviousLocationInView(const View* reference) const
{
    // The stored point is in the view's coordinates and is converted with the frames as they are
    // now, not as they were at the earlier update.
    return InView(view, reference, previousLocation);
}

TouchSource& TouchSource::Shared()
{
    static TouchSource source;
    return source;
}

void TouchSource::RegisterView(const std::string& name, View* view)
{
    if (view == nullptr)
        m_Views.erase(name);
    else
        m_Views[name] = view;
}

// One view may be registered under several names, so the whole map is searched. Its live touches
// are dropped without a cancelled callback, and later updates for their ids are logged as not
// down.
void TouchSource::UnregisterView(View* view)
{
    for (auto it = m_Views.begin(); it != m_Views.end();)
        it = it->second == view ? m_Views.erase(it) : std::next(it);
    std::erase_if(m_Live, [view](const Live& live) { return live.touch->view == view; });
}

View* TouchSource::FindView(const std::string& name) const
{
    // An empty name means the view registered as "main".
    auto found = m_Views.find(name.empty() ? std::string("main") : name);
    return found != m_Views.end() ? found->second : nullptr;
}

void TouchSource::Queue(const HostTouchUpdate& update)
{
    m_Pending.push_back(update);
}

void TouchSource::Forget(int id)
{
    std::erase_if(m_Live, [id](const Live& live) { return live.id == id; });
}

// The pointer holds only until m_Live next changes.
TouchSource::Live* TouchSource::FindLive(int id)
{
    for (Live& live : m_Live)
        if (live.id == id)
            return &live;
    return nullptr;
}

void TouchSource::Reset()
{
    m_Views.clear();
    m_Live.clear();
    m_Pending.clear();
}

void TouchSource::Flush(double timestamp)
{
    if (m_Pending.empty())
        return;
    std::vector<HostTouchUpdate> pending;
    // Updates queued from inside a callback land in the emptied m_Pending and wait for the next
    // flush.
    pending.swap(m_Pending);
    // Touches with an update get their real phase below; the others show as stationary in
    // allTouches.
    for (Live& live : m_Live)
        live.touch->phase = kHostTouchStationary;

    // Phase order wins over queue order: began, moved and ended for one id in a single batch give
    // three callbacks. Began runs before ended touches are forgotten, so an id can begin again
    // only in a later flush.
    for (int phase : {kHostTouchBegan, kHostTouchMoved, kHostTouchEnded, kHostTouchCancelled})
    {
        // The phase's touches per view, views in the order the script first names them.
        std::vector<std::pair<View*, std::vector<HostTouch*>>> callbacks;
        std::vector<int> finished;
        for (const HostTouchUpdate& update : pending)
        {
            if (update.phase != phase)
                continue;
            Live* live = FindLive(update.id);
            HostTouch* touch = nullptr;
            if (phase == kHostTouchBegan)
            {
                // The name matters only here; later updates go to the view the touch began on,
                // whatever name they carry.
                View* view = FindView(update.viewName);
                if (live != nullptr || view == nullptr)
                {
                    HostLog(live != nullptr ? "touch %d began while it is down; the line is dropped"
                                            : "touch %d began on no known view; the line is dropped",
                            update.id);
                    continue;
                }
                // Each touch has its own allocation, so the raw pointers gathered in callbacks
                // stay good when m_Live grows.
                m_Live.push_back(Live{update.id, std::make_unique<HostTouch>()});
                touch = m_Live.back().touch.get();
                touch->view = view;
                touch->location = HostPoint{update.x, update.y};
                touch->previousLocation = touch->location;
            }
            else
            {
                if (live == nullptr)
                {
                    HostLog("touch %d is not down; the line is dropped", update.id);
                    continue;
                }
                touch = live->touch.get();
                touch->previousLocation = touch->location;
                touch->location = HostPoint{update.x, update.y};
                // Only noted for now, because the callbacks below still need the touch.
                if (phase != kHostTouchMoved)
                    finished.push_back(update.id);
            }
            touch->phase = phase;
            touch->tapCount = update.tapCount;
            touch->timestamp = timestamp;
            // A linear search keeps the views in first-named order, and two touches on one view
            // share a single callback.
            auto slot = std::find_if(callbacks.begin(), callbacks.end(),
                                     [touch](const auto& entry) { return entry.first == touch->view; });
            if (slot == callbacks.end())
                slot = callbacks.insert(callbacks.end(), {touch->view, {}});
            slot->second.push_back(touch);
        }
        for (auto& [view, touches] : callbacks)
        {
            HostTouchEvent event;
            event.touches = touches;
            // Gathered anew for each view, since an earlier callback may have unregistered a view
            // and dropped its touches. Touches on other views are included.
            for (Live& live : m_Live)
                event.allTouches.push_back(live.touch.get());
            switch (phase)
            {
            case kHostTouchBegan:
                view->TouchesBegan(&event);
                break;
            case kHostTouchMoved:
                view->TouchesMoved(&event);
                break;
            case kHostTouchEnded:
                view->TouchesEnded(&event);
                break;
            default:
                view->TouchesCancelled(&event);
                break;
            }
        }
        // Runs after the phase's callbacks, so ended touches were still in allTouches, but the
        // next phase no longer sees them.
        for (int id : finished)
            Forget(id);
    }
}
