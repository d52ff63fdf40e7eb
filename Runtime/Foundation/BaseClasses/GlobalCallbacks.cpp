/*
 * Keeps the hook arrays: registering fills the first null slot, unregistering nulls slots in
 * place, and invoking walks the slots in index order. Null alone marks a free slot, so entries are
 * never shifted, and the one shared instance is reached through GetGlobalCallbacks.
 */
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"

#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
GlobalCallbacks s_GlobalCallbacks;
}

bool CallbackArray::Register(GlobalCallbackFunction function)
{
    // Duplicates are not looked for: a function registered twice takes two slots and runs twice
    // per Invoke, and a single Unregister removes both.
    for (GlobalCallbackFunction& slot : m_Slots)
    {
        if (slot == nullptr)
        {
            slot = function;
            return true;
        }
    }
    // Dropping a hook silently would leave a module uninformed of the event it waits for.
    LogEngineMessage("CallbackArray is full: all 6 slots are taken and the callback is not registered", 0, "",
                     __LINE__, kLogError, 0);
    return false;
}

void CallbackArray::Unregister(GlobalCallbackFunction function)
{
    // The gap is refilled first, so call order need not follow registration: with A, B, C
    // registered, removing A and adding D puts D in slot 0, ahead of B.
    for (GlobalCallbackFunction& slot : m_Slots)
        if (slot == function)
            slot = nullptr;
}

void CallbackArray::Invoke() const
{
    for (GlobalCallbackFunction slot : m_Slots)
        if (slot != nullptr)
            slot();
}

void CallbackArray::Clear()
{
    for (GlobalCallbackFunction& slot : m_Slots)
        slot = nullptr;
}

int CallbackArray::GetRegisteredCount() const
{
    int count = 0;
    for (GlobalCallbackFunction slot : m_Slots)
        count += slot != nullptr ? 1 : 0;
    return count;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}
