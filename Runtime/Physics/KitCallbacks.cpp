/*
 * Routes the physics kit's memory requests and messages into the engine. The allocation entries
 * funnel through one helper, while resizing and freeing use the same physics label directly;
 * errors, asserts and prints become log messages of matching severity. Both callback objects are
 * file-level statics reached through the two getters at the end.
 */
#include "Runtime/Physics/KitCallbacks.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr size_t kKitAlignment = 16;

NovodexAllocator s_Allocator;
ErrorStream s_ErrorStream;

void* AllocateForKit(size_t size)
{
    // The recorded line is this one for every kit allocation, since the kit's own file and line
    // are not passed down.
    return AllocateLabeled(size, kKitAlignment, kMemPhysics, kAllocateOptionNone, "", __LINE__);
}

const char* OrEmpty(const char* text)
{
    // Kit callbacks may carry null texts; the log call gets an empty string instead.
    return text != nullptr ? text : "";
}
} // namespace

void* NovodexAllocator::MallocDebug(size_t size, const char*, int)
{
    return AllocateForKit(size);
}

void* NovodexAllocator::MallocDebug(size_t size, const char*, int, const char*, PhysicsKit::MemoryType)
{
    return AllocateForKit(size);
}

void* NovodexAllocator::Malloc(size_t size)
{
    return AllocateForKit(size);
}

void* NovodexAllocator::Malloc(size_t size, PhysicsKit::MemoryType)
{
    return AllocateForKit(size);
}

void* NovodexAllocator::Realloc(void* memory, size_t size)
{
    // Alignment and label match AllocateForKit, so a resized block can still go through Free.
    return ReallocateLabeled(memory, size, kKitAlignment, kMemPhysics, kAllocateOptionNone, "", __LINE__);
}

void NovodexAllocator::Free(void* memory)
{
    if (memory != nullptr)
        FreeLabeled(memory, kMemPhysics);
}

void ErrorStream::ReportError(PhysicsKit::ErrorCode code, const char* message, const char* file, int line)
{
    // Dropped before any logging; all other codes are logged at error level, whatever their
    // severity in the kit.
    if (code == PhysicsKit::kErrorDebugWarning)
        return;
    LogEngineMessage(OrEmpty(message), 0, OrEmpty(file), line, kLogError, 0);
}

PhysicsKit::AssertResponse ErrorStream::ReportAssertViolation(const char* message, const char* file, int line)
{
    LogEngineMessage(OrEmpty(message), 0, OrEmpty(file), line, kLogAssert, 0);
    return PhysicsKit::AssertResponse::kContinue;
}

void ErrorStream::Print(const char* message)
{
    LogEngineMessage(OrEmpty(message), 0, "", 0, kLogMessage, 0);
}

NovodexAllocator& GetNovodexAllocator()
{
    return s_Allocator;
}

ErrorStream& GetPhysicsErrorStream()
{
    return s_ErrorStream;
}
