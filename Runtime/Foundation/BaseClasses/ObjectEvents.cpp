#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"

namespace
{
EventManager* s_EventManager = nullptr;
}

EventManager::EventManager() : m_LiveEntries(0)
{
}

EventManager::~EventManager() = default;

EventEntry* EventManager::AllocateEntry()
{
    void* block = AllocateLabeled(sizeof(EventEntry), 16, kMemPoolAlloc, kAllocateOptionNone, "", __LINE__);
    if (block == nullptr)
        return nullptr;
    ++m_LiveEntries;
    return static_cast<EventEntry*>(block);
}

void EventManager::FreeEntry(EventEntry* entry)
{
    --m_LiveEntries;
    FreeLabeled(entry, kMemPoolAlloc);
}

void EventManager::AddEvent(EventEntry*& list, ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = AllocateEntry();
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->next = list;
    entry->callback = callback;
    list = entry;
}

void EventManager::RemoveEvent(EventEntry*& list, ObjectEventCallback callback, void* userData)
{
    for (EventEntry** link = &list; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeEntry(entry);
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
        EventEntry* next = entry->next;
        entry->callback(entry->userData, object, eventCode);
        entry = next;
    }
}

void EventManager::FreeList(EventEntry*& list)
{
    EventEntry* entry = list;
    list = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        FreeEntry(entry);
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
    if (s_EventManager == nullptr)
        s_EventManager = KAVRA_NEW(EventManager, kMemManager)();
}

void CleanupEventManager()
{
    KAVRA_DELETE(s_EventManager, kMemManager);
    s_EventManager = nullptr;
}
