#include "Runtime/Foundation/Threads/MainThreadBiasedMutex.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "Runtime/Foundation/Threads/Thread.h"

#if defined(__SANITIZE_THREAD__)
#define KAVRA_BIASED_MUTEX_SYMMETRIC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVRA_BIASED_MUTEX_SYMMETRIC 1
#endif
#endif

namespace
{
// Whether the process may use the expedited private barrier (registered on first use). Decided once for
// every thread, so the bias thread and the counting threads always take matching sides.
bool HasProcessBarrier()
{
#if defined(KAVRA_BIASED_MUTEX_SYMMETRIC)
    return false;
#else
    static const bool s_Registered =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return s_Registered;
#endif
}

// Every running thread of the process passes a full memory barrier before this returns.
void ProcessBarrier()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

// Waits a little longer at each call: spins first, then yields, then sleeps from 50 us up to 0.8 ms a time
// (the bias thread may hold it for a whole synchronous load).
void Backoff(int& round)
{
    if (round < 64)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    else if (round < 128)
    {
        sched_yield();
    }
    else
    {
        const int doublings = round - 128 < 4 ? round - 128 : 4;
        const timespec pause{0, long(50000) << doublings};
        nanosleep(&pause, nullptr);
    }
    if (round < 132)
        ++round;
}
} // namespace

MainThreadBiasedMutex::~MainThreadBiasedMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

bool MainThreadBiasedMutex::IsHeldByCurrentThread() const
{
    return m_Owner.load(std::memory_order_relaxed) == CurrentThreadTag();
}

bool MainThreadBiasedMutex::IsBiasThread(uintptr_t self)
{
    const uintptr_t bias = m_BiasThread.load(std::memory_order_relaxed);
    if (bias != 0)
        return bias == self;
    if (!CurrentThreadIsMainThread())
        return false;
    uintptr_t expected = 0;
    if (!m_BiasThread.compare_exchange_strong(expected, self, std::memory_order_relaxed))
        return expected == self;
    m_BiasUsesProcessBarrier = HasProcessBarrier();
    return true;
}

bool MainThreadBiasedMutex::TryLockBiasedSymmetric()
{
    m_BiasInside.store(true, std::memory_order_seq_cst);
    if (m_Counted.load(std::memory_order_seq_cst) == 0)
        return true;
    // Others hold or wait: the bias thread queues behind them like any thread.
    m_BiasInside.store(false, std::memory_order_release);
    return false;
}

void MainThreadBiasedMutex::LockSlow(uintptr_t self)
{
    const bool claimedNow = m_BiasThread.load(std::memory_order_relaxed) == 0;
    if (IsBiasThread(self))
    {
        bool entered = false;
        if (!m_BiasUsesProcessBarrier)
        {
            entered = TryLockBiasedSymmetric();
        }
        else if (claimedNow)
        {
            // Just claimed: the way in of Lock, which did not try it yet.
            m_BiasInside.store(true, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            entered = m_Counted.load(std::memory_order_acquire) == 0;
            if (!entered)
                m_BiasInside.store(false, std::memory_order_release);
        }
        if (entered)
        {
            m_Owner.store(self, std::memory_order_relaxed);
            m_Depth = 1;
            m_Biased = true;
            return;
        }
        MaybeEndLease();
        LockCounted(self, true);
        return;
    }
    LockCounted(self, false);
}

void MainThreadBiasedMutex::MaybeEndLease()
{
    if (!m_Lease.load(std::memory_order_relaxed))
        return;
    const uint32_t others = m_OtherLocks.load(std::memory_order_relaxed);
    if (others != m_SeenOtherLocks)
    {
        m_SeenOtherLocks = others;
        m_QuietLocks = 0;
        return;
    }
    if (++m_QuietLocks < kQuietLocks)
        return;
    m_QuietLocks = 0;
    bool expected = true;
    if (m_Lease.compare_exchange_strong(expected, false, std::memory_order_seq_cst))
        m_Counted.fetch_sub(1, std::memory_order_seq_cst);
}

void MainThreadBiasedMutex::LockCounted(uintptr_t self, bool bias)
{
    m_Counted.fetch_add(1, std::memory_order_seq_cst);
    if (!bias)
        m_OtherLocks.fetch_add(1, std::memory_order_relaxed);
    // The bias thread is not inside the other way (it is here). A lease seen after counting kept the count
    // above 0 from before this thread's count on: the bias thread is not inside without the system mutex
    // either, and cannot get in before this thread uncounts.
    if (!bias && !m_Lease.load(std::memory_order_seq_cst))
    {
        if (HasProcessBarrier())
            ProcessBarrier();
        int round = 0;
        while (m_BiasInside.load(std::memory_order_seq_cst))
            Backoff(round);
    }
    pthread_mutex_lock(&m_Mutex);
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    m_Biased = false;
    m_HolderIsBias = bias;
}

void MainThreadBiasedMutex::UnlockCounted()
{
    const bool bias = m_HolderIsBias;
    pthread_mutex_unlock(&m_Mutex);
    if (!bias && !m_Lease.load(std::memory_order_relaxed))
    {
        // This thread's count stays as the lease's.
        bool expected = false;
        if (m_Lease.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
            return;
    }
    m_Counted.fetch_sub(1, std::memory_order_release);
}
