#pragma once

// The engine's thread object: every background thread is started through it. The entry function polls
// IsQuitSignaled when it loops.

#include <atomic>
#include <cstddef>
#include <pthread.h>

#include "Runtime/Foundation/Threads/Mutex.h"

typedef pthread_t ThreadID;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    // Releases nothing of the platform thread: the owner must have joined it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; stackSize in bytes, 0 = platform default; processor is a hint without effect here.
    // A failed creation is logged and leaves the thread not running (false).
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // Raises the quit request first when asked to, then joins. Blocks until the entry function returns.
    void WaitForExit(bool signalQuit = false);
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    void SignalQuit() { m_QuitRequested.store(true, std::memory_order_release); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    // Applied only while running and when it differs from the stored value; skipped while a WaitForExit
    // joins the thread.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    // Name shown in the self-join message; not owned.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    // The platform handle; null before Run and after a join.
    pthread_t GetHandle() const;
    bool HasHandle() const;
    // Whether the calling thread is this thread.
    bool IsCurrentThread() const;

    // Suspends the calling thread [seconds]; resolution 1 microsecond; an interrupted sleep is not resumed.
    static void Sleep(double seconds);
    // The platform sleep request for Sleep(seconds).
    static void SplitSleepTime(double seconds, long& wholeSeconds, long& nanoseconds);
    static bool CurrentThreadIsMainThread();

    // Target scheduling value of a priority within [minimum, maximum] given the creation priority.
    static int PriorityToSchedulingValue(int priority, int minimum, int maximum, int creationPriority);

private:
    static void* ThreadEntry(void* self);
    void ApplyPriority(int priority);

    // The handle fields, guarded by m_HandleMutex from creation through the priority set-up and around
    // join-and-clear; the thread itself may join (and clear) while Run is still setting it up.
    mutable Mutex m_HandleMutex;
    pthread_t m_Thread{};
    bool m_HasThread = false;
    // A join of the handle is under way (WaitForExit); priority changes are skipped meanwhile.
    bool m_Joining = false;
    // Written by the thread itself first thing, so that it knows itself before Run has returned.
    std::atomic<pthread_t> m_SelfID{};
    std::atomic<bool> m_SelfKnown{false};
    int m_CreationPriority = 0;
    int m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_EntryFunction = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

ThreadID GetCurrentThreadID();
// Records the calling thread as the main thread.
void SetMainThreadID();
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();
