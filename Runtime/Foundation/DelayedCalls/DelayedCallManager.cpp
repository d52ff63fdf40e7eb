#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"

#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Web/WWW.h"

namespace
{
// Web requests poll through a repeating entry; the record keeps the request's poll function, which has a
// different signature from an entry's callback.
struct WWWPollRecord
{
    WWWDelayedCallHooks::PollFn poll;
    void* userData;
    void (*cleanup)(void* userData);
};

void WWWPollTrampoline(Object* object, void* data)
{
    WWWPollRecord* record = static_cast<WWWPollRecord*>(data);
    // The poll may cancel its own entry, which frees the record: nothing of it is read afterwards.
    record->poll(object->GetInstanceID(), record->userData);
}

void WWWPollCleanup(void* data)
{
    WWWPollRecord* record = static_cast<WWWPollRecord*>(data);
    void (*cleanup)(void*) = record->cleanup;
    void* userData = record->userData;
    KAVRA_DELETE(record, kMemManager);
    if (cleanup != nullptr)
        cleanup(userData);
}

int MatchWWWPoll(void* entryData, void* matchData)
{
    const WWWPollRecord* entry = static_cast<const WWWPollRecord*>(entryData);
    const WWWPollRecord* wanted = static_cast<const WWWPollRecord*>(matchData);
    return entry->poll == wanted->poll && entry->userData == wanted->userData;
}

void WWWCallDelayed(WWWDelayedCallHooks::PollFn poll, int targetInstanceID, void* userData,
                    void (*cleanup)(void* userData))
{
    WWWPollRecord* record = KAVRA_NEW(WWWPollRecord, kMemManager){poll, userData, cleanup};
    // Every update pass from the next frame on, until the poll cancels it.
    CallDelayed(&WWWPollTrampoline, targetInstanceID, record, &WWWPollCleanup,
                kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, -1.0f);
}

void WWWCancel(int targetInstanceID, WWWDelayedCallHooks::PollFn poll, void* userData)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    WWWPollRecord wanted{poll, userData, nullptr};
    manager->CancelCallDelayed(targetInstanceID, &WWWPollTrampoline, &MatchWWWPoll, &wanted);
}

const WWWDelayedCallHooks s_WWWHooks = {&WWWCallDelayed, &WWWCancel};

void DestroyDelayedCallback(Object* object, void* /*userData*/)
{
    DestroyObjectImmediateChecked(object, false);
}
} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_Next(m_CallQueue.end()), m_PassCounter(0)
{
    SetWWWDelayedCallHooks(&s_WWWHooks);
}

DelayedCallManager::~DelayedCallManager()
{
    SetWWWDelayedCallHooks(nullptr);
    ClearAll();
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, int objectInstanceID, void* userData,
                                     DelayedCallCleanup cleanup, int modeMask, float delay,
                                     float repeatInterval)
{
    TimeManager* time = GetTimeManagerPtr();
    Entry entry;
    entry.dueTime = double(delay != 0.0f ? delay : -1.0f) + (time != nullptr ? time->GetCurTime() : 0.0);
    entry.earliestFrame =
        (modeMask & kWaitForNextFrame) ? (time != nullptr ? time->GetFrameCount() : 0) + 1 : -1;
    entry.repeatInterval = repeatInterval;
    entry.repeat = repeatInterval != 0.0f;
    entry.userData = userData;
    entry.callback = callback;
    entry.cleanup = cleanup;
    entry.objectInstanceID = objectInstanceID;
    entry.modeMask = modeMask;
    entry.passStamp = m_PassCounter;
    m_CallQueue.insert(entry);
}

DelayedCallManager::Queue::iterator DelayedCallManager::Erase(Queue::iterator it)
{
    if (it == m_Next)
        ++m_Next;
    return m_CallQueue.erase(it);
}

void DelayedCallManager::Update(int modeMask)
{
    TimeManager* time = GetTimeManagerPtr();
    double now = time != nullptr ? time->GetCurTime() : 0.0;
    int frame = time != nullptr ? time->GetFrameCount() : 0;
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

        Entry entry = queued;
        Object* object =
            entry.objectInstanceID != 0 ? Object::LookupInstanceID(entry.objectInstanceID) : nullptr;
        if (object != nullptr && entry.repeat)
        {
            Entry again = entry;
            again.dueTime += double(entry.repeatInterval);
            if (entry.modeMask & kWaitForNextFrame)
                again.earliestFrame = frame + 1;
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
            Erase(it);
            if (entry.cleanup != nullptr && entry.userData != nullptr)
                entry.cleanup(entry.userData);
        }
        it = m_Next;
    }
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
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return;
    }
    manager->CallDelayed(callback, objectInstanceID, userData, cleanup, modeMask, delay, repeatInterval);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    CallDelayed(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                kRunFixedFrameRate | kRunDynamicFrameRate, delay, 0.0f);
}
