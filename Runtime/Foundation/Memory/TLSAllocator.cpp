/*
 * Forwards allocation calls to the stack allocator that the calling thread keeps in a thread-local
 * pointer, and adds up memory statistics over the threads' allocators. ThreadInitialize sets that
 * pointer and enters the allocator in a shared table; ThreadCleanup undoes both and destroys the
 * allocator. The allocation paths read just the pointer and take no lock. The statistics walk the
 * table under m_ThreadsMutex, which the fork hooks also hold across a process fork.
 */
#include "Runtime/Foundation/Memory/TLSAllocator.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"

// One slot for the whole process; hence the single-instance rule.
static thread_local StackAllocator* tCurrentStackAllocator = nullptr;

template <class Allocator> std::atomic<int> TLSAllocator<Allocator>::s_NumberOfInstances{0};

template <class Allocator> TLSAllocator<Allocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the count before the addition: the first instance sees 0, a second sees 1
    // and reports the error. The count goes up either way, so the destructor's subtraction
    // balances it.
    if (s_NumberOfInstances.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template <class Allocator> TLSAllocator<Allocator>::~TLSAllocator()
{
    s_NumberOfInstances.fetch_sub(1);
}

template <class Allocator> Allocator* TLSAllocator<Allocator>::GetCurrentAllocator() const
{
    return tCurrentStackAllocator;
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* allocator)
{
    Allocator* stack = static_cast<Allocator*>(allocator);
    tCurrentStackAllocator = stack;
    Mutex::AutoLock lock(m_ThreadsMutex);
    // The first empty slot is taken, so slots of finished threads are reused. With all 128 in use
    // the thread still gets its allocator, but the totals leave it out.
    for (Allocator*& slot : m_ThreadTempAllocators)
    {
        if (slot == nullptr)
        {
            slot = stack;
            break;
        }
    }
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* stack = tCurrentStackAllocator;
    if (stack == nullptr)
        return;
    tCurrentStackAllocator = nullptr;
    {
        // Once out of the table no query can reach the allocator: it is destroyed without the lock.
        Mutex::AutoLock lock(m_ThreadsMutex);
        for (Allocator*& slot : m_ThreadTempAllocators)
        {
            if (slot == stack)
            {
                slot = nullptr;
                break;
            }
        }
    }
    // The object is destroyed by hand and its memory returned separately, so it must have been
    // constructed in memory allocated under kMemManager.
    stack->~Allocator();
    FreeLabeled(stack, kMemManager);
}

template <class Allocator> void* TLSAllocator<Allocator>::Allocate(size_t size, size_t alignment)
{
    Allocator* stack = tCurrentStackAllocator;
    return stack ? stack->Allocate(size, alignment) : nullptr;
}

template <class Allocator> void* TLSAllocator<Allocator>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    Allocator* stack = tCurrentStackAllocator;
    // A pointer of another allocator yields null and is left untouched.
    if (stack == nullptr || !stack->Owns(ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, alignment);
}

template <class Allocator> void TLSAllocator<Allocator>::Deallocate(void* ptr)
{
    if (Allocator* stack = tCurrentStackAllocator)
        stack->Deallocate(ptr);
}

template <class Allocator> bool TLSAllocator<Allocator>::TryDeallocate(void* ptr, size_t* freedSize)
{
    Allocator* stack = tCurrentStackAllocator;
    if (stack == nullptr || !stack->Owns(ptr))
        return false;
    *freedSize = stack->GetPtrSize(ptr);
    // The size is read before this call because the block no longer belongs to the caller
    // afterwards.
    stack->Deallocate(ptr);
    return true;
}

template <class Allocator> bool TLSAllocator<Allocator>::Contains(const void* ptr)
{
    Allocator* stack = tCurrentStackAllocator;
    return stack != nullptr && stack->Owns(ptr);
}

template <class Allocator>
size_t TLSAllocator<Allocator>::SumOverThreads(size_t (Allocator::*counter)() const) const
{
    // Holding the lock for the whole sum keeps the allocators alive: ThreadCleanup needs it to
    // empty a slot before it destroys the object.
    Mutex::AutoLock lock(m_ThreadsMutex);
    size_t total = 0;
    for (const Allocator* stack : m_ThreadTempAllocators)
        if (stack != nullptr)
            total += (stack->*counter)();
    return total;
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&Allocator::GetAllocatedMemorySize);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetAllocatorSizeTotalUsed() const
{
    return SumOverThreads(&Allocator::GetAllocatorSizeTotalUsed);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetReservedSizeTotal() const
{
    return SumOverThreads(&Allocator::GetReservedSizeTotal);
}

template <class Allocator> void TLSAllocator<Allocator>::AtForkPrepare()
{
    // Taken before the fork so that no other thread is halfway through a table change when the
    // process is copied. The parent then unlocks, while the child, where just the forking thread
    // survives, resets the mutex.
    m_ThreadsMutex.Lock();
}

template <class Allocator> void TLSAllocator<Allocator>::AtForkParent()
{
    m_ThreadsMutex.Unlock();
}

template <class Allocator> void TLSAllocator<Allocator>::AtForkChild()
{
    m_ThreadsMutex.ResetAfterFork();
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetPtrSize(const void* ptr) const
{
    Allocator* stack = tCurrentStackAllocator;
    return stack ? stack->GetPtrSize(ptr) : 0;
}

// The member definitions live in this source file and the header declares this instantiation
// extern, so this line supplies the code other sources link against.
template class TLSAllocator<StackAllocator>;
