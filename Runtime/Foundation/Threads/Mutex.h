#pragma once

// Recursive mutex: the owning thread may lock it again and must unlock it as often.
//
// A plain (non-recursive) system mutex under an owner word and a depth: taking it again on the owning
// thread is a compare and an increment, and a first lock and last unlock cost the plain mutex's pair, which
// is cheaper than the system's recursive kind. Only the owner writes its own ID into the owner word, so a
// thread reads its own ID there exactly while it holds the lock.

#include <pthread.h>

#include <atomic>
#include <cstdint>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        pthread_mutex_lock(&m_Mutex);
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    // A thread that does not hold it changes nothing.
    void Unlock()
    {
        if (m_Owner.load(std::memory_order_relaxed) != CurrentThreadTag())
            return;
        if (--m_Depth != 0)
            return;
        m_Owner.store(0, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_Mutex);
    }
    // True when acquired without waiting.
    bool TryLock();
    // True when another thread holds it; the calling thread's own hold does not count.
    bool IsLocked();
    // Only in a child process after fork(), on a mutex the forking thread held: makes it unlocked.
    void ResetAfterFork();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    // Nonzero and distinct for every live thread.
    static uintptr_t CurrentThreadTag() { return uintptr_t(pthread_self()); }

    pthread_mutex_t m_Mutex;
    // The holder's tag, 0 while free.
    std::atomic<uintptr_t> m_Owner{0};
    // Locks the holder has not undone; changed only by the holder.
    uint32_t m_Depth = 0;
};
