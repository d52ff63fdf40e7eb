#pragma once

// Modules register an initialise and a clean-up function from their static constructors, so that their
// global containers are made after the memory manager is ready and torn down before it goes:
//
//     static void CreateQueue();
//     static void DestroyQueue();
//     static StaticInitCleanupRegistration s_QueueRegistration(CreateQueue, DestroyQueue, 0);
//
// Initialise functions run in ascending order; entries of equal order run in registration order.
// Clean-up functions run in the exact reverse.

using StaticInitFunction = void (*)();
using StaticCleanupFunction = void (*)();

// A fixed table: no allocation, usable from any static constructor in any translation unit because it
// is constant-initialised. Tests build their own tables; the engine's is `GetStaticInitCleanupTable`.
class StaticInitCleanupTable
{
public:
    // The engine registers 25 entries.
    static constexpr int kCapacity = 40;

    constexpr StaticInitCleanupTable() = default;

    // False when the table is full: the entry is refused and counted (`GetRefusedCount`).
    bool Register(StaticInitFunction init, StaticCleanupFunction cleanup, int order);

    // Sorts by order (stable) and calls every initialise function. False, with nothing run, when any
    // registration was refused: a module whose globals would be missing must not start half set up.
    bool ExecuteInitCallbacks();
    // Calls every clean-up function in the reverse of the sorted order.
    void ExecuteCleanupCallbacks();

    int GetCount() const { return m_Count; }
    int GetRefusedCount() const { return m_Refused; }

private:
    struct Entry
    {
        int order;
        StaticInitFunction init;
        StaticCleanupFunction cleanup;
    };

    Entry m_Entries[kCapacity] = {};
    int m_Count = 0;
    int m_Refused = 0;
};

StaticInitCleanupTable& GetStaticInitCleanupTable();

// Appends one entry to the engine's table and passes the registration object back unchanged. A full
// table refuses the entry; `ExecuteStaticInitCallbacks` then reports it.
const void* RegisterStaticInitCleanup(const void* registration, StaticInitFunction init,
                                      StaticCleanupFunction cleanup, int order);

// Called once by the engine's start-up right after the main thread's memory set-up. False after a
// fatal report ("Static initialisation table is full: %d registrations were refused") when registrations
// were refused; the caller ends the start-up.
bool ExecuteStaticInitCallbacks();
// Called once at static teardown, before the memory manager's teardown.
void ExecuteStaticCleanupCallbacks();

struct StaticInitCleanupRegistration
{
    StaticInitCleanupRegistration(StaticInitFunction init, StaticCleanupFunction cleanup, int order)
    {
        RegisterStaticInitCleanup(this, init, cleanup, order);
    }
};
