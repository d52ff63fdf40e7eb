/*
 * Wraps a recursive mutex with a rank check in debug builds. Lock() asks CheckOrder whether this
 * thread may take the rank, takes the mutex and counts the rank in t_HeldCount; Unlock() takes the
 * count back. A wrong order goes to the handler in g_ViolationHandler, which can be swapped at run
 * time.
 */
#include "Runtime/Shaders/Procedural/SubstanceLockOrder.h"

#include <atomic>
#include <cstdlib>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
// Indexed by rank, so the names must keep the order of the enum.
const char* const kLockNames[kSubstanceLockRankCount] = {
    "inputs", "animated", "linking", "link-queue", "pending", "queue", "current", "done", "budget"};

void DefaultViolation(SubstanceLockRank held, SubstanceLockRank taking)
{
    ErrorFormat("Procedural system lock order violated: the %s lock taken while holding the %s lock",
                SubstanceLockName(taking), SubstanceLockName(held));
    std::abort();
}

std::atomic<SubstanceLockOrderViolationHandler> g_ViolationHandler{&DefaultViolation};

#ifndef NDEBUG
bool IsAlone(int rank)
{
    return rank == kSubstanceLockDone || rank == kSubstanceLockBudget;
}

// How often this thread holds each rank.
thread_local int t_HeldCount[kSubstanceLockRankCount] = {};

void CheckOrder(SubstanceLockRank taking)
{
    if (t_HeldCount[taking] > 0)
        return; // recursive
    // The scan runs from the top, so the highest held rank alone decides: holding queue (5) and
    // taking linking (2) reports, since 5 > 2.
    for (int rank = kSubstanceLockRankCount - 1; rank >= 0; --rank)
    {
        if (t_HeldCount[rank] == 0)
            continue;
        if (rank > taking || IsAlone(rank) || IsAlone(taking))
            g_ViolationHandler.load()(static_cast<SubstanceLockRank>(rank), taking);
        return;
    }
}
#endif
} // namespace

const char* SubstanceLockName(SubstanceLockRank rank)
{
    return rank >= 0 && rank < kSubstanceLockRankCount ? kLockNames[rank] : "unknown";
}

SubstanceLockOrderViolationHandler
SetSubstanceLockOrderViolationHandler(SubstanceLockOrderViolationHandler handler)
{
    return g_ViolationHandler.exchange(handler != nullptr ? handler : &DefaultViolation);
}

bool SubstanceLockOrderIsChecked()
{
#ifndef NDEBUG
    return true;
#else
    return false;
#endif
}

void SubstanceLock::Lock()
{
#ifndef NDEBUG
    // Checked before blocking, so a wrong order is reported even where the mutex would deadlock.
    CheckOrder(m_Rank);
#endif
    m_Mutex.Lock();
#ifndef NDEBUG
    ++t_HeldCount[m_Rank];
#endif
}

void SubstanceLock::Unlock()
{
#ifndef NDEBUG
    --t_HeldCount[m_Rank];
#endif
    m_Mutex.Unlock();
}
