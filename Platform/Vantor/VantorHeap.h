#pragma once
// The collected heap, collector handles, thread attachment and finalisers.

#include "Platform/Vantor/VantorTypes.h"

namespace vantor
{
// Starts the collector once per process. The first call must come from the
// main thread (the thread whose stack the collector takes as the main stack);
// later calls do nothing.
void InitializeCollector();
bool IsMainThread();

// Allocates a zero-filled instance of `klass` (instanceSize bytes) with its
// class word set. Classes without references are allocated pointer-free, so
// the collector does not scan them. Registers the finaliser for classes that
// have one. Never returns null: an exhausted heap ends the process with a log.
Object* AllocateObject(Class* klass);
// Zero-filled block of `size` bytes for a variable-size object (string,
// array); `pointerFree` blocks are not scanned.
Object* AllocateSized(Class* klass, size_t size, bool pointerFree);

// Makes the calling thread known to the collector before it touches managed
// memory. Idempotent; returns true when the thread is attached afterwards.
bool ThreadAttach();
// Forgets the calling thread. Does nothing for the main thread or for a
// thread that is not attached.
void ThreadDetach();
bool ThreadIsAttached();

// A full collection of the managed heap.
void CollectGarbage();
uint64_t GetCollectionCount();
size_t GetHeapSize();

// Collector handles: 32-bit values, 0 = none. A value is never handed out twice in a process, so a stale
// handle stays refused; that bounds the handles ever made to 2^30 (2^22 slots of 256 each).
//  strong: keeps the target alive (and in place, the heap never moves) until freed;
//  weak:   does not keep it alive; reads back as null once it was collected.
enum HandleKind : uint32_t
{
    kHandleStrong = 1,
    kHandleWeak = 2,
};
uint32_t HandleNew(Object* target, HandleKind kind = kHandleStrong);
// Null for 0, for a freed or malformed handle and for a weak handle whose
// target has been collected.
Object* HandleGetTarget(uint32_t handle);
void HandleSetTarget(uint32_t handle, Object* target);
// Freeing 0, a stale or a malformed handle does nothing.
void HandleFree(uint32_t handle);
uint32_t HandleCountLive();

// Runs the finalisers of collected objects whose class has one. Finalisers
// run here only: the engine calls this once per frame on the main thread. A
// call from any other thread runs nothing and returns 0. Returns the number of
// finalisers run; a managed exception from a finaliser is logged.
int RunPendingFinalizers();
// Whether collected objects are waiting for RunPendingFinalizers.
bool HasPendingFinalizers();

// RAII attachment for helper threads: attaches if needed, detaches on exit
// when it attached.
class ScopedThreadAttach
{
public:
    ScopedThreadAttach();
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

private:
    bool m_Attached;
};

} // namespace vantor
