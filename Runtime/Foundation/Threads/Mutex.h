#pragma once

// Recursive mutex: the owning thread may lock it again and must unlock it as often.

#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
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
    pthread_mutex_t m_Mutex;
};
