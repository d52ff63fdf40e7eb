#pragma once
// Start and stop of the object model around one test, and an object's stored form as bytes, for fixtures
// that register their own classes.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace objectmodeltest
{
// Before any class is registered.
inline void StartObjectModel()
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
}

// Destroys every object left, empties the manager context and runs the class clean-ups.
inline void StopObjectModel()
{
    std::vector<Object*> remaining;
    Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
    for (Object* object : remaining)
        DestroySingleObject(object);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    RunClassCleanupCallbacks();
    CleanupObjectRegistry();
    CleanupEventManager();
    CleanupCommonStringTable();
}

inline std::vector<uint8_t> WriteStoredForm(Object& object)
{
    serialize_test::VectorCacheWriter cache(256);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone);
    object.VirtualTransferWrite(transfer);
    transfer.EndTransfer();
    return cache.bytes;
}

// The position reached.
inline uint64_t ReadStoredForm(Object& object, const std::vector<uint8_t>& bytes)
{
    serialize_test::VectorCacheReader cache(bytes, 256);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    object.VirtualTransferRead(transfer);
    return transfer.EndTransfer();
}
} // namespace objectmodeltest
