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
// store and load instead: the same protocol with the barrier on both sides.
//
// The bias thread is the first thread to lock the mutex while being the main thread, for the mutex's life: a
// thread made main later takes the counted way, so two threads never take the biased one.
//
// A thread other than the bias thread leaves its count behind when it unlocks (a lease): while the lease
// stands the bias thread takes the counted way too, and other threads skip the barrier and the wait, so a
// run of locks from another thread (a loading thread's look-ups) costs one barrier, not one each. The bias
// thread ends the lease after kQuietLocks of its own locks in which no other thread locked.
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

    void Lock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        if (m_BiasThread.load(std::memory_order_relaxed) == self && m_BiasUsesProcessBarrier)
        {
            // Only the bias thread writes the flag true. The compiler keeps the store before the load; the
            // counting threads' process barrier orders them for the processor.
            m_BiasInside.store(true, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (m_Counted.load(std::memory_order_acquire) == 0)
            {
                m_Owner.store(self, std::memory_order_relaxed);
                m_Depth = 1;
                m_Biased = true;
                return;
            }
            m_BiasInside.store(false, std::memory_order_release);
        }
        LockSlow(self);
    }
    // A thread that does not hold it changes nothing.
    void Unlock()
    {
        if (m_Owner.load(std::memory_order_relaxed) != CurrentThreadTag())
            return;
        if (--m_Depth != 0)
            return;
        m_Owner.store(0, std::memory_order_relaxed);
        if (m_Biased)
        {
            m_Biased = false;
            m_BiasInside.store(false, std::memory_order_release);
            return;
        }
        UnlockCounted();
    }
    // Whether the calling thread holds it (either way).
    bool IsHeldByCurrentThread() const;
    // Whether the calling thread holds it without the system mutex.
    bool IsHeldBiasedByCurrentThread() const { return IsHeldByCurrentThread() && m_Biased; }

    // Locks of the bias thread, with no other thread's between them, after which it ends a lease.
    static constexpr uint32_t kQuietLocks = 256;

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
    // A value that tells live threads apart: the thread pointer where the compiler reads it in one
    // instruction, else pthread_self.
    static uintptr_t CurrentThreadTag()
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
        return uintptr_t(__builtin_thread_pointer());
#else
        return uintptr_t(pthread_self());
#endif
    }
    // Everything but the bias thread's way in with the process barrier: claiming the bias, the bias
    // thread's way in without the barrier, and the counted way.
    void LockSlow(uintptr_t self);
    // The calling thread becomes the bias thread when it is the main thread and there is none yet.
    bool IsBiasThread(uintptr_t self);
    bool TryLockBiasedSymmetric();
    void LockCounted(uintptr_t self, bool bias);
    // The bias thread, on its counted way: ends a lease that has seen no other thread's lock for a while.
    void MaybeEndLease();
    void UnlockCounted();

    pthread_mutex_t m_Mutex = PTHREAD_MUTEX_INITIALIZER;
    // The holder's thread tag (either way), 0 while free; only the holder writes its own tag.
    std::atomic<uintptr_t> m_Owner{0};
    // Holds the holder has not undone, and whether it entered without the system mutex; holder only.
    uint32_t m_Depth = 0;
    bool m_Biased = false;
    // Set once: the only thread that may enter without the system mutex.
    std::atomic<uintptr_t> m_BiasThread{0};
    // Whether the process barrier serves the bias thread's way in; written by the bias thread when it
    // claims the bias, read only by it.
    bool m_BiasUsesProcessBarrier = false;
    // Set while the bias thread holds it without the system mutex (and briefly while it tries to).
    std::atomic<bool> m_BiasInside{false};
    // Threads that hold or wait for the system mutex, and the lease's count when one stands.
    std::atomic<uint32_t> m_Counted{0};
    std::atomic<bool> m_Lease{false};
    // Counted locks of threads other than the bias thread (wrapping); and what the bias thread saw of it and
    // its own locks since (bias thread only).
    std::atomic<uint32_t> m_OtherLocks{0};
    uint32_t m_SeenOtherLocks = 0;
    uint32_t m_QuietLocks = 0;
    // Whether the holder on the counted way is the bias thread; holder only.
    bool m_HolderIsBias = false;
};
