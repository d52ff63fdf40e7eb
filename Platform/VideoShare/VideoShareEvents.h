#pragma once

// The kit's static event with one boolean: raised when recording becomes available (true) or unavailable
// (false) to this application, as the phone's kit announces it. Handlers are plain functions; the same one
// may be added twice and then runs twice, as with a multicast event.
//
// Adding and removing may happen on any thread (one lock guards the list); a raise calls a copy of the list
// on the raising thread, outside the lock, so a handler may add or remove handlers. The host raises it
// on its main thread (the event script's "video-kit available|unavailable").

namespace videoshare
{
using AvailabilityHandler = void (*)(bool available);

// A null handler is ignored.
void AddAvailabilityHandler(AvailabilityHandler handler);
// Removes the handler's last addition; false when it was not added.
bool RemoveAvailabilityHandler(AvailabilityHandler handler);
// The handlers added and not removed.
int GetAvailabilityHandlerCount();
// Calls each handler in the order they were added.
void RaiseAvailabilityChanged(bool available);
} // namespace videoshare
