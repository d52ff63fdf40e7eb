/*
 * Keeps timed callbacks in a queue sorted by due time and runs those due when a pass with a
 * matching mode comes round. Update takes an entry out before its callback runs; a repeating one
 * is first queued again under its next due time. Callbacks and clean-ups may change the queue in
 * mid-pass, so Update walks by m_Next, which Erase moves on when that very entry goes. User data
 * belongs to its entry, and the clean-up runs when the entry ends, is cancelled or is cleared.
 */
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"

#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"

namespace
{
void DestroyDelayedCallback(Object* object, void* /*userData*/)
{
    DestroyObjectImmediateChecked(object, false);
}
} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_Next(m_CallQueue.end()), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, int objectInstanceID, void* userData,
                                     DelayedCallCleanup cleanup, int modeMask, float delay,
                                     float repeatInterval)
{
    Entry entry;
    // A zero delay becomes -1: at time 10, delays of 0, -10 and 0.5 give due times 9, 0 and 10.5,
    // so the -10 entry runs first and the last one waits.
    entry.dueTime = double(delay != 0.0f ? delay : -1.0f) + GetFrameClockTime();
    entry.earliestFrame = (modeMask & kWaitForNextFrame) ? GetFrameClockFrameCount() + 1 : -1;
    entry.repeatInterval = repeatInterval;
    entry.repeat = repeatInterval != 0.0f;
    entry.userData = userData;
    entry.callback = callback;
    entry.cleanup = cleanup;
    entry.objectInstanceID = objectInstanceID;
    entry.modeMask = modeMask;
    // The stamp of a pass in progress keeps Update from running an entry queued by one of its own
    // callbacks; the next pass raises the counter and frees it.
    entry.passStamp = m_PassCounter;
    m_CallQueue.insert(entry);
}

DelayedCallManager::Queue::iterator DelayedCallManager::Erase(Queue::iterator it)
{
    // Erasing from a multiset invalidates only iterators to the erased entry, so moving m_Next off
    // it is enough to keep a running pass valid.
    if (it == m_Next)
        ++m_Next;
    return m_CallQueue.erase(it);
}

void DelayedCallManager::Update(int modeMask)
{
    double now = GetFrameClockTime();
    int frame = GetFrameClockFrameCount();
    ++m_PassCounter;

    Queue::iterator it = m_CallQueue.begin();
    while (it != m_CallQueue.end() && it->dueTime <= now)
    {
        m_Next = std::next(it);
        const Entry& queued = *it;
        if ((queued.modeMask & modeMask) == 0 || queued.passStamp == m_PassCounter ||
            queued.earliestFrame > frame)
        {
            it = m_Next;
            continue;
        }

        // Copied, since Erase destroys the queued entry before its callback and user data are
        // used.
        Entry entry = queued;
        Object* object =
            entry.objectInstanceID != 0 ? Object::LookupInstanceID(entry.objectInstanceID) : nullptr;
        if (object != nullptr && entry.repeat)
        {
            Entry again = entry;
            // Counts from the previous due time, not from now, so a late pass adds no drift: due
            // 5.0 with interval 2 gives 7.0 even when run at 5.3.
            again.dueTime += double(entry.repeatInterval);
            if (entry.modeMask & kWaitForNextFrame)
                again.earliestFrame = frame + 1;
            // Queued again before the callback runs, so the callback can find and cancel its own
            // repetition.
            m_CallQueue.insert(again);
            Erase(it);
            entry.callback(object, entry.userData);
        }
        else if (object != nullptr)
        {
            Erase(it);
            entry.callback(object, entry.userData);
            if (entry.cleanup != nullptr && entry.userData != nullptr)
                entry.cleanup(entry.userData);
        }
        else
        {
            // The object is gone or the ID was 0: the callback is skipped, and a repeating entry
            // ends here too.
            Erase(it);
            if (entry.cleanup != nullptr && entry.userData != nullptr)
                entry.cleanup(entry.userData);
        }
        it = m_Next;
    }
    // Outside a pass m_Next equals no entry, so Erase leaves it alone.
    m_Next = m_CallQueue.end();
}

void DelayedCallManager::CancelCallDelayed(int objectInstanceID, DelayedCallback callback,
                                           DelayedCallMatch match, void* matchData)
{
    // Clean-ups run after the walk: one may cancel further entries itself.
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (Queue::iterator it = m_CallQueue.begin(); it != m_CallQueue.end();)
    {
        const Entry& entry = *it;
        // The match function is asked only about entries whose object and callback already fit; a
        // null one accepts them all.
        if (entry.objectInstanceID != objectInstanceID || entry.callback != callback ||
            (match != nullptr && match(entry.userData, matchData) == 0))
        {
            ++it;
            continue;
        }
        if (entry.cleanup != nullptr && entry.userData != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
        it = Erase(it);
    }
    for (auto& [cleanup, userData] : cleanups)
        cleanup(userData);
}

void DelayedCallManager::CancelCallDelayed2(int objectInstanceID, DelayedCallback callbackA,
                                            DelayedCallback callbackB)
{
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (Queue::iterator it = m_CallQueue.begin(); it != m_CallQueue.end();)
    {
        const Entry& entry = *it;
        if (entry.objectInstanceID != objectInstanceID ||
            (entry.callback != callbackA && entry.callback != callbackB))
        {
            ++it;
            continue;
        }
        if (entry.cleanup != nullptr && entry.userData != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
        it = Erase(it);
    }
    for (auto& [cleanup, userData] : cleanups)
        cleanup(userData);
}

void DelayedCallManager::ClearAll()
{
    Queue entries;
    // The entries move to a local queue first, so a clean-up that queues or cancels calls does not
    // disturb the loop below. A pass in progress finds m_Next at the end and stops.
    entries.swap(m_CallQueue);
    m_Next = m_CallQueue.end();
    for (const Entry& entry : entries)
        if (entry.cleanup != nullptr && entry.userData != nullptr)
            entry.cleanup(entry.userData);
}

bool DelayedCallManager::HasDelayedCall(int objectInstanceID, DelayedCallback callback) const
{
    for (const Entry& entry : m_CallQueue)
        if (entry.objectInstanceID == objectInstanceID && entry.callback == callback)
            return true;
    return false;
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

void CallDelayed(DelayedCallback callback, int objectInstanceID, void* userData, DelayedCallCleanup cleanup,
                 int modeMask, float delay, float repeatInterval)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        // The callback never runs here, but the user data is still cleaned up, so the caller gives
        // it up in either case.
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return;
    }
    manager->CallDelayed(callback, objectInstanceID, userData, cleanup, modeMask, delay, repeatInterval);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // With no repeat interval, whichever of the two passes comes first once the entry is due
    // destroys the object and uses the entry up.
    CallDelayed(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                kRunFixedFrameRate | kRunDynamicFrameRate, delay, 0.0f);
}
