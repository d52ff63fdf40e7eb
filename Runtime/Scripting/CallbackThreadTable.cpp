/*
 * Lends threads an attachment to the script runtime while they run callbacks, using a fixed table
 * with one slot per thread and a count for nested use. The guard class attaches in its constructor
 * and detaches in its destructor, and leaves the main thread out. One mutex covers all access to
 * the slots. Each successful attach needs a detach on the same thread, because slots are found by
 * the calling thread's id.
 */
#include "Runtime/Scripting/CallbackThreadTable.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// A default-constructed thread id marks the slot as free.
struct Slot
{
    std::thread::id thread;
    ScriptingThreadPtr attachment = nullptr;
    int32_t count = 0;
    // The thread was attached to the runtime before it took the slot: its own attachment is left alone.
    bool wasAttached = false;
};

struct Table
{
    std::mutex mutex;
    Slot slots[kCallbackThreadSlotCount];
};

Table& GetTable()
{
    static Table s_Table;
    return s_Table;
}

// Identity handed to callers: one address per thread, valid while the thread lives.
ScriptingThreadPtr ThreadIdentity()
{
    static thread_local char s_Identity;
    return &s_Identity;
}

std::atomic<bool> s_SkipLogged{false};
} // namespace

ScriptingThreadPtr CallbackThreadAttach(ScriptingDomainPtr domain)
{
    Table& table = GetTable();
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The whole table is searched for the thread's own slot first; a free slot may come earlier,
    // and taking it would give one thread two slots.
    for (Slot& slot : table.slots)
        if (slot.thread == self)
        {
            ++slot.count;
            return ThreadIdentity();
        }
    for (Slot& slot : table.slots)
        if (slot.thread == std::thread::id())
        {
            // Must be read before attaching, since afterwards the thread would count as attached
            // either way.
            slot.wasAttached = ScriptingThreadIsAttached();
            slot.attachment = ScriptingThreadAttach(domain);
            // The id is not stored yet, so after a failure the slot still counts as free.
            if (slot.attachment == nullptr)
                return nullptr;
            slot.thread = self;
            slot.count = 1;
            return ThreadIdentity();
        }
    return nullptr;
}

bool CallbackThreadDetach()
{
    Table& table = GetTable();
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (Slot& slot : table.slots)
    {
        if (slot.thread != self)
            continue;
        // After two nested attaches, the first detach leaves 1 and the second reaches 0 and frees
        // the slot.
        if (--slot.count == 0)
        {
            if (!slot.wasAttached)
                ScriptingThreadDetach(slot.attachment);
            slot = Slot();
        }
        return true;
    }
    return false;
}

int CallbackThreadSlotsInUse()
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    int used = 0;
    for (const Slot& slot : table.slots)
        used += slot.thread != std::thread::id() ? 1 : 0;
    return used;
}

AttachCallbackThreadIfNotMain::AttachCallbackThreadIfNotMain() : m_Attached(false), m_CanRun(true)
{
    // Leaves m_CanRun true and m_Attached false, so the destructor detaches nothing.
    if (CurrentThreadIsMainThread())
        return;
    m_Attached = CallbackThreadAttach(ScriptingGetRootDomain()) != nullptr;
    m_CanRun = m_Attached;
    // The exchange is reached only on a failure, so a successful attach doesn't use up the single
    // log message.
    if (!m_CanRun && !s_SkipLogged.exchange(true))
        ErrorString("A script callback was skipped: four other threads are already attached to the script "
                    "runtime for callbacks.");
}

AttachCallbackThreadIfNotMain::~AttachCallbackThreadIfNotMain()
{
    if (m_Attached)
        CallbackThreadDetach();
}
