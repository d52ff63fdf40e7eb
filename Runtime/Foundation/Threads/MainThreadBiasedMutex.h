#pragma once

// A recursive mutex for state that one thread, the main thread, takes far more often than any other (the
// persistent manager's tables: the main thread takes them twice per object it loads). While no other thread
// holds or waits for it, that thread enters with a plain store and a load and leaves with a plain store: no
// atomic read-modify-write and no fence, which in a load of many small objects cost more than the work they
// guard. Other threads pay for it instead: a process-wide barrier system call per first lock.
//
// Protocol (the asymmetric form of Dekker's): the bias thread sets its "inside" flag and then finds no other
// thread counted; any other thread (and the bias thread when others are counted) counts itself, makes every
// running thread of the process pass a full memory barrier (membarrier), waits until the flag is clear and
// then takes the system mutex. The barrier orders the bias thread's flag store before its count load as
// seen by the counting thread, so one of the two always sees the other: the bias thread inside without the
// system mutex and a counted thread inside with it never overlap. Where the system has no such barrier, and
// under ThreadSanitizer (which cannot see it), the bias thread claims the flag with a sequentially consistent
// exchange instead: the same protocol with the barrier on both sides.
//
// The bias thread is the thread that is the main thread at the mutex's first lock, for the mutex's life: a
// thread made main later takes the counted way, so two threads never take the biased one.
//
// A thread waiting for the bias thread to leave spins briefly, then yields, then sleeps in steps of 50 us
// to 0.8 ms (nothing wakes it: a wake-up would cost the bias thread what it saves).

#include <pthread.h>

#include <atomic>
#include <cstdint>

class MainThreadBiasedMutex
{
public:
    // Constant-initialised: usable from static constructors on, before its own has run.
    constexpr MainThreadBiasedMutex() = default;
    ~MainThreadBiasedMutex();
    MainThreadBiasedMutex(const MainThreadBiasedMutex&) = delete;
    MainThreadBiasedMutex& operator=(const MainThreadBiasedMutex&) = delete;

    void Lock();
    // A thread that does not hold it changes nothing.
    void Unlock();
    // Whether the calling thread holds it (either way).
    bool IsHeldByCurrentThread() const;

    class AutoLock
    {
    public:
        explicit AutoLock(MainThreadBiasedMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        MainThreadBiasedMutex& m_Mutex;
    };

private:
    // The calling thread becomes the bias thread when it is the main thread and there is none yet.
    bool IsBiasThread(uintptr_t self);
    bool TryLockBiased();
    void LockCounted(uintptr_t self);

    pthread_mutex_t m_Mutex = PTHREAD_MUTEX_INITIALIZER;
    // The holder's thread tag (either way), 0 while free; only the holder writes its own tag.
    std::atomic<uintptr_t> m_Owner{0};
    // Holds the holder has not undone, and whether it entered without the system mutex; holder only.
    uint32_t m_Depth = 0;
    bool m_Biased = false;
    // Set once: the only thread that may enter without the system mutex.
    std::atomic<uintptr_t> m_BiasThread{0};
    // Set while the bias thread holds it without the system mutex (and briefly while it tries to).
    std::atomic<bool> m_BiasInside{false};
    // Threads that hold or wait for the system mutex.
    std::atomic<uint32_t> m_Counted{0};
};
