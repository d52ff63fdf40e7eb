/*
 * Wraps an unnamed POSIX semaphore private to the process. The constructor records whether
 * sem_init succeeded, and posts, waits and the destructor check that flag first, so they never
 * touch a semaphore that was not set up.
 */
#include "Runtime/Foundation/Threads/Semaphore.h"

#include <cerrno>

#include "Runtime/Foundation/Log/LogAssert.h"

static void ReportSemaphoreFailure(const char* verb, int code)
{
    LogEngineMessageFormat(kLogError, 0, __LINE__, "Failed to %s a semaphore (errno:%d)\n", verb, code);
}

Semaphore::Semaphore()
{
    m_Valid = sem_init(&m_Semaphore, 0, 0) == 0;
    if (!m_Valid)
        ReportSemaphoreFailure("open", errno);
}

Semaphore::~Semaphore()
{
    if (m_Valid && sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close", errno);
}

void Semaphore::Signal()
{
    // An invalid semaphore never reaches sem_post, which leaves errno meaningless here; EINVAL is
    // reported in its place.
    if (!m_Valid || sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", m_Valid ? errno : EINVAL);
}

void Semaphore::Signal(int count)
{
    for (int i = 0; i < count; ++i)
        Signal();
}

bool Semaphore::WaitForSignal()
{
    if (!m_Valid)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return false;
    }
    for (;;)
    {
        if (sem_wait(&m_Semaphore) == 0)
            return true;
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on", errno);
            return false;
        }
    }
}

bool Semaphore::TryWaitForSignal()
{
    if (!m_Valid)
        return false;
    for (;;)
    {
        if (sem_trywait(&m_Semaphore) == 0)
            return true;
        // A count of zero gives EAGAIN, an ordinary outcome when polling, so nothing is logged.
        if (errno != EINTR)
            return false;
    }
}
