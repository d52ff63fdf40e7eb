#pragma once

// Threads other than the main thread that call scripts (audio filter callbacks, GameCenter completion
// handlers) attach to the script runtime through this table: four slots of {thread, runtime attachment,
// nesting count} under one mutex. A thread holds at most one slot; attaching again nests, and the
// runtime's detach happens when the outermost user detaches.

#include "Runtime/Scripting/ScriptingAPI.h"

constexpr int kCallbackThreadSlotCount = 4;

// The calling thread's identity, or null when all four slots belong to other threads (the caller must
// then run no managed code).
ScriptingThreadPtr CallbackThreadAttach(ScriptingDomainPtr domain);
// False, changing nothing, when the calling thread holds no slot.
bool CallbackThreadDetach();
// Slots in use (tests and diagnostics).
int CallbackThreadSlotsInUse();

// What an engine callback that may arrive on any thread holds while it calls scripts: attaches through
// the table when not on the main thread and detaches on every exit when it attached. When the table is
// full, CanRunManagedCode() is false: the callback skips its script call, and the first such skip of the
// process is logged.
class AttachCallbackThreadIfNotMain
{
public:
    AttachCallbackThreadIfNotMain();
    ~AttachCallbackThreadIfNotMain();
    AttachCallbackThreadIfNotMain(const AttachCallbackThreadIfNotMain&) = delete;
    AttachCallbackThreadIfNotMain& operator=(const AttachCallbackThreadIfNotMain&) = delete;

    bool CanRunManagedCode() const { return m_CanRun; }

private:
    bool m_Attached;
    bool m_CanRun;
};
