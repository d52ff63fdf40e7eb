/*
 * Keeps one table indexed directly by class ID and runs one of its four function columns at a
 * time. Registration creates and grows the table on demand, so an entry has to be made before the
 * pass that should call it. The passes share one loop, and the clean-up pass ends by freeing the
 * table.
 */
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"

#include <cstdio>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
typedef DynamicArray<ClassCallbacks> ClassCallbacksTable;
ClassCallbacksTable* s_ClassCallbacks = nullptr;

typedef ClassCallbackFunction ClassCallbacks::*CallbackMember;

// The table is re-read after every call: a callback may register further classes.
void RunPass(CallbackMember member)
{
    // A callback that registers a class can make the table grow and move, so no iterator or
    // reference is kept across the call. A class added under a higher ID than the current one is
    // still reached in this pass; one under a lower ID is not.
    for (size_t i = 0; s_ClassCallbacks != nullptr && i < s_ClassCallbacks->size(); ++i)
    {
        ClassCallbackFunction function = (*s_ClassCallbacks)[i].*member;
        if (function != nullptr)
            function();
    }
}
} // namespace

void RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                            ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                            ClassCallbackFunction cleanup)
{
    char message[160];
    if (classID < 0 || classID >= kClassIDCount)
    {
        std::snprintf(message, sizeof(message),
                      "ClassID: %d is outside the supported range 0-%d; its callbacks are not registered",
                      classID, kClassIDCount - 1);
        LogEngineMessage(message, 0, "", __LINE__, kLogError, 0);
        return;
    }
    if (s_ClassCallbacks == nullptr)
        s_ClassCallbacks = KAVRA_NEW(ClassCallbacksTable, kMemBaseObject)(kMemPermanent);
    // The ID is the index: registering ID 5 first gives six entries, and 0 to 4 stay empty and are
    // skipped by the passes.
    if (size_t(classID) >= s_ClassCallbacks->size())
        s_ClassCallbacks->resize(size_t(classID) + 1, ClassCallbacks{});

    ClassCallbacks& entry = (*s_ClassCallbacks)[size_t(classID)];
    if (!entry.IsEmpty())
    {
        std::snprintf(message, sizeof(message),
                      "ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogEngineMessage(message, 0, "", 1255, kLogFatal, 0);
    }
    entry = ClassCallbacks{registerClass, initialize, postInitialize, cleanup};
}

void UnregisterClassCallbacks(int classID)
{
    if (s_ClassCallbacks == nullptr || classID < 0 || size_t(classID) >= s_ClassCallbacks->size())
        return;
    (*s_ClassCallbacks)[size_t(classID)] = ClassCallbacks{};
}

void RunClassRegisterCallbacks()
{
    // Without a table the derivation matrix is not built either.
    if (s_ClassCallbacks == nullptr)
        return;
    RunPass(&ClassCallbacks::registerClass);
    Object::BuildDerivationMatrix();
}

void RunClassInitializeCallbacks()
{
    RunPass(&ClassCallbacks::initialize);
}

void RunClassPostInitializeCallbacks()
{
    RunPass(&ClassCallbacks::postInitialize);
}

void RunClassCleanupCallbacks()
{
    if (s_ClassCallbacks == nullptr)
        return;
    RunPass(&ClassCallbacks::cleanup);
    KAVRA_DELETE(s_ClassCallbacks, kMemBaseObject);
    // Null lets a later registration start a new table and turns further passes into no-ops.
    s_ClassCallbacks = nullptr;
}
