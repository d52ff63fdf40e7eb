#pragma once

// Counting semaphore, initial count 0. Failures are logged ("Failed to %s a semaphore (errno:%d)").

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Wakes one waiter or raises the count.
    void Signal();
    void Signal(int count);
    // Blocks until signalled; interrupted waits are resumed. False (logged) when the wait failed: the caller
    // was not signalled.
    bool WaitForSignal();
    // Takes a signal only when one is available at once.
    bool TryWaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Valid;
};
