#pragma once

// The engine's timer queue: runs a function on an object after a delay, once or repeatedly, in the
// passes whose mode mask it shares. Entries name their object by instance ID, so an entry whose object
// is gone is dropped (its clean-up runs) instead of called. Due times are seconds of the time manager's
// current time (the frame clock), kept in double precision so a game running for days keeps sub-millisecond
// resolution. Main thread only; callbacks may queue and cancel entries while a pass runs.

#include <cstdint>
#include <set>

#include "Runtime/Foundation/BaseClasses/GameManager.h"

// Mode bits: the passes an entry may run in.
enum DelayedCallMode : int
{
    kRunFixedFrameRate = 1,      // the pass inside each fixed step
    kRunDynamicFrameRate = 2,    // after the update and the late-update behaviours
    kRunStartupFrame = 4,        // early, after the input axes
    kWaitForNextFrame = 8,       // not before the frame after the one it was queued (or repeated) in
    kAfterLoadingCompleted = 16, // after a scene load
    kEndOfFrame = 32,            // after rendering
};

typedef void (*DelayedCallback)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
// Non-zero when the entry's user data matches the cancel request's data.
typedef int (*DelayedCallMatch)(void* userData, void* matchData);

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)

    DelayedCallManager(MemoryLabel label, ObjectCreateMode mode);
    // Runs every entry's clean-up.
    ~DelayedCallManager() override;

    // Queues a call. delay 0 means due one second in the past; negative delays order entries due in the
    // same pass (-100 before -10 before -1) [s]. A non-zero repeat interval repeats (negative included).
    void CallDelayed(DelayedCallback callback, int objectInstanceID, void* userData,
                     DelayedCallCleanup cleanup, int modeMask, float delay, float repeatInterval);

    // One pass over the entries due now whose mode shares a bit with modeMask.
    void Update(int modeMask);
    // Unused: the player loop runs the passes with their masks.
    void Update() override {}

    // Removes the object's entries with that callback (and, with a match function, matching user data),
    // running their clean-ups.
    void CancelCallDelayed(int objectInstanceID, DelayedCallback callback, DelayedCallMatch match,
                           void* matchData);
    void CancelCallDelayed2(int objectInstanceID, DelayedCallback callbackA, DelayedCallback callbackB);
    // Runs every entry's clean-up and empties the queue.
    void ClearAll();

    int GetEntryCount() const { return int(m_CallQueue.size()); }
    // True when the object has an entry with that callback.
    bool HasDelayedCall(int objectInstanceID, DelayedCallback callback) const;

private:
    struct Entry
    {
        double dueTime;       // [s] of the frame clock
        int earliestFrame;    // -1 any frame
        float repeatInterval; // [s]
        bool repeat;
        void* userData;
        DelayedCallback callback;
        DelayedCallCleanup cleanup;
        int objectInstanceID;
        int modeMask;
        int passStamp;
    };
    struct EarlierDue
    {
        bool operator()(const Entry& a, const Entry& b) const { return a.dueTime < b.dueTime; }
    };
    // Equal due times keep their queue order: a multiset inserts after the equal ones.
    using Queue = std::multiset<Entry, EarlierDue>;

    // Removes the entry, moving m_Next past it first when it is the pass's next.
    Queue::iterator Erase(Queue::iterator it);

    Queue m_CallQueue;
    Queue::iterator m_Next;
    int m_PassCounter;
};

// The manager of ManagerContext slot 8; null before it is created.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

// Queues a call on the manager; without a manager the clean-up runs at once and nothing is queued.
void CallDelayed(DelayedCallback callback, int objectInstanceID, void* userData, DelayedCallCleanup cleanup,
                 int modeMask, float delay, float repeatInterval);

// Destroys the object (through the engine's checked destroy) once delay has passed, in the update
// passes; an object destroyed earlier is dropped silently. Null queues an entry that never resolves.
void DestroyObjectDelayed(Object* object, float delay);
