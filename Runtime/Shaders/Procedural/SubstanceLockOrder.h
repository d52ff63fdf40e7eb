#pragma once

// The procedural system's locks and the one order they are taken in. Each lock has a rank; a thread may
// take a lock only when every lock it already holds has a lower rank (taking a lock it holds again is
// always allowed: the mutexes are recursive). The done and budget locks are taken alone: nothing else may be
// held while taking them, and nothing else taken while holding them.
//
// Debug builds keep, per thread, how often each rank is held and report any other order through the
// violation handler (the default logs the two locks and aborts); release builds check nothing.

#include "Runtime/Foundation/Threads/Mutex.h"

enum SubstanceLockRank : int
{
    kSubstanceLockInputs = 0, // the materials' inputs; always the outermost
    kSubstanceLockAnimated,
    kSubstanceLockLinking,
    kSubstanceLockLinkQueue,
    kSubstanceLockPending,
    kSubstanceLockQueue,
    kSubstanceLockCurrent,
    kSubstanceLockDone,   // alone
    kSubstanceLockBudget, // alone
    kSubstanceLockRankCount
};

const char* SubstanceLockName(SubstanceLockRank rank);

// held: the lock of the highest rank held (or an alone lock held); taking: the lock asked for.
using SubstanceLockOrderViolationHandler = void (*)(SubstanceLockRank held, SubstanceLockRank taking);
// Null restores the default (log and abort). Returns the previous handler.
SubstanceLockOrderViolationHandler
SetSubstanceLockOrderViolationHandler(SubstanceLockOrderViolationHandler handler);

// Whether this build checks the order.
bool SubstanceLockOrderIsChecked();

class SubstanceLock
{
public:
    explicit SubstanceLock(SubstanceLockRank rank) : m_Rank(rank) {}
    SubstanceLock(const SubstanceLock&) = delete;
    SubstanceLock& operator=(const SubstanceLock&) = delete;

    void Lock();
    void Unlock();
    SubstanceLockRank GetRank() const { return m_Rank; }

    class AutoLock
    {
    public:
        explicit AutoLock(SubstanceLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SubstanceLock& m_Lock;
    };

private:
    Mutex m_Mutex;
    SubstanceLockRank m_Rank;
};
