/*
 * Keeps a table of start-up and teardown function pairs that static constructors fill, then runs
 * it forwards and later backwards. ExecuteInitCallbacks sorts the table in place and
 * ExecuteCleanupCallbacks relies on the order it leaves, so the clean-up must follow it. A refused
 * registration is remembered in a count that makes the start-up fail.
 */
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <algorithm>

bool StaticInitCleanupTable::Register(StaticInitFunction init, StaticCleanupFunction cleanup, int order)
{
    if (m_Count >= kCapacity)
    {
        ++m_Refused;
        return false;
    }
    m_Entries[m_Count++] = Entry{order, init, cleanup};
    return true;
}

bool StaticInitCleanupTable::ExecuteInitCallbacks()
{
    if (m_Refused != 0)
        return false;
    if (m_Count == 0)
        return true;

    std::stable_sort(m_Entries, m_Entries + m_Count,
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });

    // An initialise function may register further entries; they run after the sorted ones.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].init != nullptr)
            m_Entries[i].init();
    }
    // Checked again because an initialise function may itself have registered into a full table;
    // in that case false comes back after functions have run.
    return m_Refused == 0;
}

void StaticInitCleanupTable::ExecuteCleanupCallbacks()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup();
    }
}

namespace
{
// Constant initialisation matters: another file's static constructor may register first, and a
// constructor run here later would wipe its entry.
constinit StaticInitCleanupTable s_StaticInitCleanupTable;
}

StaticInitCleanupTable& GetStaticInitCleanupTable()
{
    return s_StaticInitCleanupTable;
}

const void* RegisterStaticInitCleanup(const void* registration, StaticInitFunction init,
                                      StaticCleanupFunction cleanup, int order)
{
    s_StaticInitCleanupTable.Register(init, cleanup, order);
    return registration;
}

bool ExecuteStaticInitCallbacks()
{
    if (s_StaticInitCleanupTable.ExecuteInitCallbacks())
        return true;
    EngineString message = FormatString("Static initialisation table is full: %d registrations were refused",
                                        s_StaticInitCleanupTable.GetRefusedCount());
    LogEngineMessage(message.c_str(), 0, "", __LINE__, kLogFatal, 0, 0);
    return false;
}

void ExecuteStaticCleanupCallbacks()
{
    s_StaticInitCleanupTable.ExecuteCleanupCallbacks();
}
