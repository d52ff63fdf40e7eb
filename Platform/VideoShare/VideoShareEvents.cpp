/*
 * Keeps one list of plain function pointers behind one mutex; both are created on first use, so a
 * handler can be added even while other globals are still being built.
 */
#include "Platform/VideoShare/VideoShareEvents.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace videoshare
{
namespace
{
std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<AvailabilityHandler>& Handlers()
{
    static std::vector<AvailabilityHandler> handlers;
    return handlers;
}
} // namespace

void AddAvailabilityHandler(AvailabilityHandler handler)
{
    if (handler == nullptr)
        return;
    std::lock_guard<std::mutex> hold(HandlerLock());
    Handlers().push_back(handler);
}

bool RemoveAvailabilityHandler(AvailabilityHandler handler)
{
    std::lock_guard<std::mutex> hold(HandlerLock());
    std::vector<AvailabilityHandler>& handlers = Handlers();
    // The reverse search finds the last addition, and base() of the next reverse iterator refers
    // to that same element: with A, B, A, removing A erases index 2 and leaves A, B.
    const auto last = std::find(handlers.rbegin(), handlers.rend(), handler);
    if (last == handlers.rend())
        return false;
    handlers.erase(std::next(last).base());
    return true;
}

int GetAvailabilityHandlerCount()
{
    std::lock_guard<std::mutex> hold(HandlerLock());
    return static_cast<int>(Handlers().size());
}

void RaiseAvailabilityChanged(bool available)
{
    // Calling under the lock would deadlock a handler that adds or removes, since std::mutex is
    // not recursive.
    std::vector<AvailabilityHandler> copy;
    {
        std::lock_guard<std::mutex> hold(HandlerLock());
        copy = Handlers();
    }
    for (AvailabilityHandler handler : copy)
        handler(available);
}
} // namespace videoshare
