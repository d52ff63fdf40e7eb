/*
 * Manages singly linked lists of listeners whose heads belong to the callers, while the entries
 * come from one shared pool. Adding and removing take the head by reference so they can change it,
 * and m_LiveEntries follows each block taken or returned. The manager is created and deleted
 * through the static registration, or created earlier by the first GetEventManager call.
 */
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"

#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
EventManager* s_EventManager = nullptr;
StaticInitCleanupRegistration s_EventManagerRegistration(&InitializeEventManager, &CleanupEventManager, 0);
} // namespace

EventManager::EventManager()
    : m_Pool(false, "EventManager", int(sizeof(EventEntry)), 4096, kMemPoolAlloc), m_LiveEntries(0)
{
}

EventManager::~EventManager() = default;

void EventManager::AddEvent(EventEntry*& list, ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool.Allocate());
    if (entry == nullptr)
        return;
    ++m_LiveEntries;
    entry->userData = userData;
    // The newest listener is called first: adding A and then B gives the order B, A. Adding the
    // same pair twice makes two entries.
    entry->next = list;
    entry->callback = callback;
    list = entry;
}

void EventManager::RemoveEvent(EventEntry*& list, ObjectEventCallback callback, void* userData)
{
    // Walking the address of each link lets the head and a middle entry be unlinked by the same
    // assignment.
    for (EventEntry** link = &list; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        // The user data is part of the match, so one function can listen for several owners and be
        // removed for just one of them.
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool.Deallocate(entry);
            --m_LiveEntries;
            return;
        }
    }
}

bool EventManager::HasEvent(const EventEntry* list, ObjectEventCallback callback, void* userData)
{
    for (const EventEntry* entry = list; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* list, Object* object, int eventCode)
{
    EventEntry* entry = list;
    while (entry != nullptr)
    {
        // Only the current entry may be removed by its callback; the following one is already held
        // here and must stay alive. Entries added during the walk go to the front and are not
        // called in this pass.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, object, eventCode);
        entry = next;
    }
}

void EventManager::FreeList(EventEntry*& list)
{
    EventEntry* entry = list;
    // The caller's head is emptied before the blocks go back to the pool, so it never points at a
    // returned entry.
    list = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        m_Pool.Deallocate(entry);
        --m_LiveEntries;
        entry = next;
    }
}

EventManager& GetEventManager()
{
    if (s_EventManager == nullptr)
        InitializeEventManager();
    return *s_EventManager;
}

void InitializeEventManager()
{
    // Does nothing when a manager exists, so the start-up callback and an early GetEventManager
    // call may come in either order.
    if (s_EventManager == nullptr)
        s_EventManager = KAVRA_NEW(EventManager, kMemManager)();
}

void CleanupEventManager()
{
    KAVRA_DELETE(s_EventManager, kMemManager);
    // Null lets a later InitializeEventManager create a new manager.
    s_EventManager = nullptr;
}
