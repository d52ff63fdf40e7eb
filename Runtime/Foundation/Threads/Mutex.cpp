/*
 * Implements the parts of the recursive mutex that are not inline, keeping owner and depth in step
 * with the system mutex.
 */
#include "Runtime/Foundation/Threads/Mutex.h"

Mutex::Mutex()
{
    pthread_mutex_init(&m_Mutex, nullptr);
}

void Mutex::ResetAfterFork()
{
    pthread_mutex_init(&m_Mutex, nullptr);
    m_Owner.store(0, std::memory_order_relaxed);
    m_Depth = 0;
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

bool Mutex::TryLock()
{
    const uintptr_t self = CurrentThreadTag();
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return true;
    }
    if (pthread_mutex_trylock(&m_Mutex) != 0)
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    return true;
}

bool Mutex::IsLocked()
{
    // Must come first: the system mutex is not recursive, so the caller's own hold would look like
    // another thread's.
    if (m_Owner.load(std::memory_order_relaxed) == CurrentThreadTag())
        return false;
    if (pthread_mutex_trylock(&m_Mutex) != 0)
        return true;
    pthread_mutex_unlock(&m_Mutex);
    return false;
}
