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
// AllocateSized's block for an array of `length` elements (`size` bytes with the header), its length set.
ManagedArray* AllocateArray(Class* arrayClass, size_t size, bool pointerFree, uint64_t length);
// The same, or null when the collector has no block of that size (the caller raises).
ManagedArray* TryAllocateArray(Class* arrayClass, size_t size, bool pointerFree, uint64_t length);

// Makes the calling thread known to the collector before it touches managed
// memory. Idempotent; returns true when the thread is attached afterwards.
bool ThreadAttach();
// Forgets the calling thread. Does nothing for the main thread or for a
// thread that is not attached.
void ThreadDetach();
bool ThreadIsAttached();

// A full collection of the managed heap.
void CollectGarbage();
// At the program's end: every class-wide field of a reference type, of every loaded class, is set to null,
// so that a last collection finalises what only class-wide fields kept (their native objects with them).
// Never for a process that starts the runtime's scripts again: their class-wide values would be gone.
void ReleaseStaticReferences();
uint64_t GetCollectionCount();
size_t GetHeapSize();

// Collector handles: 64-bit values, 0 = none. A value is never handed out twice in a process, so a stale
// handle stays refused; each of the 2^22 slots serves 2^40 handles in turn, so freed slots keep returning
// for the life of any process. HandleNew fails (0, with an error logged) only while the live handles
// fill the table (2^22, or the limit HandleSetLiveLimit set): callers treat 0 as failure.
//  strong: keeps the target alive (and in place, the heap never moves) until freed;
//  weak:   does not keep it alive; reads back as null once it was collected.
using GCHandle = uint64_t;
enum HandleKind : uint32_t
{
    kHandleStrong = 1,
    kHandleWeak = 2,
};
GCHandle HandleNew(Object* target, HandleKind kind = kHandleStrong);
// Null for 0, for a freed or malformed handle and for a weak handle whose
// target has been collected.
Object* HandleGetTarget(GCHandle handle);
void HandleSetTarget(GCHandle handle, Object* target);
// Freeing 0, a stale or a malformed handle does nothing.
void HandleFree(GCHandle handle);
uint32_t HandleCountLive();
// Slots the table holds (it grows by chunks of 1024 and never shrinks).
uint32_t HandleCountSlots();
// Caps the live handles (at most 2^22); returns the previous cap. Tests lower it to reach HandleNew's failure.
uint32_t HandleSetLiveLimit(uint32_t limit);

// Runs the finalisers of collected objects whose class has one. Finalisers
// run here only: the engine calls this once per frame on the main thread. A
// call from any other thread runs nothing and returns 0. Returns the number of
// finalisers run; a managed exception from a finaliser is logged.
int RunPendingFinalizers();
// Whether collected objects are waiting for RunPendingFinalizers.
bool HasPendingFinalizers();
// The collector will not run the object's finaliser (System.GC.SuppressFinalize); null does nothing.
void SuppressFinalize(Object* object);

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
