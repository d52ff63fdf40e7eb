/*
 * Runs C++20 coroutines as managed enumerators, with their frames allocated from the collected
 * heap. The enumerator keeps only the frame address; a step rebuilds the handle from it, resumes
 * the body up to its next suspension and reads the outcome from the promise. Once `finished` is
 * set, stepping returns false and the current value reads as null.
 */
#include "Platform/Vantor/VantorCoroutine.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"

#include <cstdlib>

namespace vantor
{
using Handle = std::coroutine_handle<ManagedCoroutine::promise_type>;

void* AllocateCoroutineFrame(size_t size)
{
    void* frame = GC_MALLOC(size);
    if (!frame)
    {
        VANTOR_ERROR("Out of managed memory allocating a coroutine frame of %zu bytes", size);
        std::abort();
    }
    return frame;
}

CoroutineEnumerator* NewCoroutineEnumerator(void* frame)
{
    CoroutineEnumerator* e =
        static_cast<CoroutineEnumerator*>(AllocateObject(ClassOf<CoroutineEnumerator>()));
    e->frame = frame;
    return e;
}

bool CoroutineMoveNext(CoroutineEnumerator* e)
{
    if (!e)
        RaiseNullReference();
    if (!e->frame || e->finished)
        return false;
    if (e->running)
        RaiseByClass(ClassOf<InvalidOperationException>(), "The enumerator is already running.");
    Handle h = Handle::from_address(e->frame);
    ManagedCoroutine::promise_type& promise = h.promise();
    promise.current = nullptr;
    // Refuses a body that steps its own enumerator: resuming a coroutine that is not suspended is
    // undefined behaviour.
    e->running = 1;
    h.resume();
    e->running = 0;
    if (promise.error)
    {
        // Marked finished before the rethrow, so a later step returns false instead of resuming
        // the ended body.
        std::exception_ptr error = promise.error;
        promise.error = nullptr;
        e->finished = 1;
        std::rethrow_exception(error);
    }
    if (h.done())
    {
        e->finished = 1;
        return false;
    }
    return true;
}

Object* CoroutineGetCurrent(CoroutineEnumerator* e)
{
    if (!e)
        RaiseNullReference();
    if (!e->frame || e->finished)
        return nullptr;
    return Handle::from_address(e->frame).promise().current;
}

} // namespace vantor
