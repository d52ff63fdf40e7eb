#pragma once

// Object events: callbacks attached to any Object and told when it is destroyed (and, for renderers and
// animators, a few other things) without the object knowing its listeners. Main thread only.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};
static_assert(sizeof(EventEntry) == 24);

class EventManager
{
public:
    EventManager();
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Puts a new entry at the front of the list.
    void AddEvent(EventEntry*& list, ObjectEventCallback callback, void* userData);
    // Removes the first matching entry; nothing when there is none.
    void RemoveEvent(EventEntry*& list, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const EventEntry* list, ObjectEventCallback callback, void* userData);
    // Front to back; the next entry is read before each call, so a callback may remove its own entry.
    static void InvokeEvent(EventEntry* list, Object* object, int eventCode);
    // Returns every entry of the list; the head becomes null.
    void FreeList(EventEntry*& list);

    // Entries handed out and not yet returned.
    int GetLiveEntryCount() const { return m_LiveEntries; }

private:
    // Entries are 24-byte blocks carved from 4096-byte bubbles (label PoolAlloc), reused most recently
    // freed first.
    MemoryPool m_Pool;
    int m_LiveEntries;
};

// Created by the start-up callbacks; null before and after.
EventManager& GetEventManager();
void InitializeEventManager();
void CleanupEventManager();
