#pragma once

// The two callback objects handed to the physics kit when the module creates its SDK: every kit
// allocation goes through the memory manager under the "Physics" label, and the kit's errors, asserts and
// prints reach the engine log. One static instance of each lives for the whole run; the allocator may be
// called from any thread the kit works on (the memory manager is thread-safe).

#include "Platform/PhysicsKit/PhysicsKit.h"

class NovodexAllocator : public PhysicsKit::UserAllocator
{
public:
    // All four allocation entries: 16-byte aligned, "Physics" label; the kit's file, line, class name
    // and memory type are ignored.
    void* MallocDebug(size_t size, const char* fileName, int line) override;
    void* MallocDebug(size_t size, const char* fileName, int line, const char* className,
                      PhysicsKit::MemoryType type) override;
    void* Malloc(size_t size) override;
    void* Malloc(size_t size, PhysicsKit::MemoryType type) override;
    void* Realloc(void* memory, size_t size) override;
    // A null pointer is a no-op.
    void Free(void* memory) override;
    void CheckDataIntegrity() override {}
};

class ErrorStream : public PhysicsKit::UserOutputStream
{
public:
    // The kit's debug warnings (206) are dropped; everything else is an error naming the kit's source
    // file and line.
    void ReportError(PhysicsKit::ErrorCode code, const char* message, const char* file, int line) override;
    // Logged as an assert; the kit continues.
    PhysicsKit::AssertResponse ReportAssertViolation(const char* message, const char* file, int line) override;
    void Print(const char* message) override;
};

NovodexAllocator& GetNovodexAllocator();
ErrorStream& GetPhysicsErrorStream();
