/*
 * Builds, compares and calls multicast delegates, and runs asynchronous calls on a small worker
 * pool. A delegate is a chain linked from the newest member back through `previous`; combining and
 * removing build new nodes where needed and leave their operands unchanged. An asynchronous call
 * is queued as a handle to its AsyncResult, a worker runs it through the same boundary call as a
 * synchronous one, and the outcome is published under the pool mutex for EndInvoke to collect.
 */
#include "Platform/Vantor/VantorDelegate.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"
#include "Platform/Vantor/VantorInvoke.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantor
{
namespace
{
// Members oldest first. The temporary list lives in runtime memory that the
// collector does not scan; every member stays reachable through the chain
// the caller holds.
void Flatten(ManagedDelegate* d, DynamicArray<ManagedDelegate*>& out)
{
    out.clear();
    for (; d; d = d->previous)
        out.push_back(d);
    // Swaps from both ends towards the middle, turning the chain's newest-first order around. `j`
    // is one past the right element, so an empty list ends at once without an unsigned underflow.
    for (size_t i = 0, j = out.size(); i + 1 < j; ++i, --j)
    {
        ManagedDelegate* t = out[i];
        out[i] = out[j - 1];
        out[j - 1] = t;
    }
}

// Targets are compared by identity, and `previous` is ignored because this judges a single member,
// not the chain behind it.
bool SameMember(const ManagedDelegate* a, const ManagedDelegate* b)
{
    return a->klass == b->klass && a->target == b->target && a->method == b->method;
}

// Relinks a copy rather than the member itself, since that member may still belong to another
// delegate's chain.
ManagedDelegate* CloneOnto(ManagedDelegate* member, ManagedDelegate* previous)
{
    ManagedDelegate* copy = static_cast<ManagedDelegate*>(ObjectClone(member));
    copy->previous = previous;
    return copy;
}
} // namespace

void RaiseNoCode(const Method* method)
{
    RaiseByClass(ClassOf<ExecutionEngineException>(),
                 "Attempting to call method '%s' for which no ahead of time (AOT) code was generated.",
                 method ? method->name : "(null)");
}

void detail::RaiseSignatureMismatch(const Method* method)
{
    RaiseByClass(ClassOf<ExecutionEngineException>(),
                 "Method '%s' was called with other types than it is declared with.", method->name);
}

void DelegateInitialize(ManagedDelegate* delegate, Object* target, const Method* method)
{
    // A null method is accepted here and leaves the code pointer null.
    delegate->methodCode = method ? method->code : nullptr;
    delegate->target = target;
    delegate->method = method;
}

ManagedDelegate* DelegateNew(Class* delegateClass, Object* target, const Method* method)
{
    ManagedDelegate* d = static_cast<ManagedDelegate*>(ObjectNewOrThrow(delegateClass));
    DelegateInitialize(d, target, method);
    return d;
}

// The nodes of `a` are shared and those of `b` are copied on top, oldest first. With a = [A, B]
// and b = [C, D] the result is D' -> C' -> B -> A, which calls A, B, C, D. If one side is null,
// the other is returned as it is.
ManagedDelegate* DelegateCombine(ManagedDelegate* a, ManagedDelegate* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->klass != b->klass)
        RaiseArgumentException("Delegates must be of the same type.");
    DynamicArray<ManagedDelegate*> members(kMemManagedRuntime);
    Flatten(b, members);
    ManagedDelegate* chain = a;
    for (ManagedDelegate* m : members)
        chain = CloneOnto(m, chain);
    return chain;
}

// Removes the last contiguous run of `value` inside `source`. Removing [B] from [A, B, C, B] gives
// [A, B, C]; removing [B, C] from [A, B, C, D] links a copy of D onto A. Without a match `source`
// itself comes back, and null is returned when the run covers the whole list.
ManagedDelegate* DelegateRemove(ManagedDelegate* source, ManagedDelegate* value)
{
    if (!source || !value)
        return source;
    DynamicArray<ManagedDelegate*> s(kMemManagedRuntime);
    DynamicArray<ManagedDelegate*> v(kMemManagedRuntime);
    Flatten(source, s);
    Flatten(value, v);
    if (v.size() > s.size())
        return source;
    // Tries the highest start first, so the latest occurrence wins. Testing before the decrement
    // lets the unsigned index reach 0 and then stop: sizes 4 and 1 give starts 3, 2, 1, 0.
    for (size_t start = s.size() - v.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t k = 0; k < v.size() && match; ++k)
            match = SameMember(s[start + k], v[k]);
        if (!match)
            continue;
        // Members before the match are shared unchanged; later ones are copied onto them.
        ManagedDelegate* chain = start > 0 ? s[start - 1] : nullptr;
        for (size_t k = start + v.size(); k < s.size(); ++k)
            chain = CloneOnto(s[k], chain);
        return chain;
    }
    return source;
}

bool DelegateEquals(const ManagedDelegate* a, const ManagedDelegate* b)
{
    for (; a && b; a = a->previous, b = b->previous)
        if (!SameMember(a, b))
            return false;
    // Both chains must end together; otherwise one is merely the newer part of the other. Two null
    // delegates compare equal.
    return a == nullptr && b == nullptr;
}

uint32_t DelegateChainLength(const ManagedDelegate* d)
{
    uint32_t n = 0;
    for (; d; d = d->previous)
        ++n;
    return n;
}

// Calls the members oldest first and returns the last one's result. The first exception ends the
// run: later members are not called, earlier results are dropped and null is returned. The
// exception goes to `exception` if the caller supplied it, and is logged otherwise.
Object* DelegateInvokeBoundary(ManagedDelegate* d, void** args, Object** exception)
{
    if (exception)
        *exception = nullptr;
    if (!d)
        return nullptr;
    DynamicArray<ManagedDelegate*> members(kMemManagedRuntime);
    Flatten(d, members);
    Object* result = nullptr;
    for (ManagedDelegate* member : members)
    {
        const Method* m = member->method;
        Object* caught = nullptr;
        const bool isStatic = m && (m->flags & kMethodStatic);
        if (isStatic && member->target)
        {
            // The bound target becomes the first parameter.
            void* shifted[32];
            // The count includes the bound target, so a method with 3 parameters receives the
            // target, args[0] and args[1].
            const uint32_t count = m->parameterCount < 32 ? m->parameterCount : 32;
            shifted[0] = member->target;
            for (uint32_t i = 1; i < count; ++i)
                shifted[i] = args[i - 1];
            result = RuntimeInvoke(m, nullptr, shifted, &caught);
        }
        else
        {
            result = RuntimeInvoke(m, member->target, args, &caught);
        }
        if (!m)
        {
            try
            {
                RaiseNoCode(m);
            }
            catch (const ManagedException& e)
            {
                caught = e.GetObject();
            }
        }
        if (caught)
        {
            if (exception)
                *exception = caught;
            else
                LogManagedExceptionObject(caught, 0);
            return nullptr;
        }
    }
    return result;
}

namespace
{
// The runtime's thread pool for asynchronous delegate calls. Queued calls are held by strong handles
// (the queue lives in memory the collector does not scan); workers are started on demand up to
// kPoolThreadCount, attach themselves to the runtime and live as long as the process.
constexpr size_t kPoolThreadCount = 2;

struct DelegatePool
{
    // Guards the queue and both counters, and also the completion and EndInvoke state of the
    // AsyncResult objects.
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable done; // EndInvoke waits here for `completed`
    std::deque<GCHandle> queue;
    size_t threads = 0;
    // Workers currently inside the wait for work, including those notified but not yet awake.
    size_t idle = 0;
};

DelegatePool& GetPool()
{
    // Allocated once and not destroyed, because detached workers may still be waiting on it while
    // the process exits.
    static DelegatePool* pool = new (detail::RuntimeAlloc(sizeof(DelegatePool))) DelegatePool();
    return *pool;
}

// Unpacks the stored arguments, calls the delegate, publishes the outcome and then runs the
// callback.
void RunCall(AsyncResult* call)
{
    ArrayOf<Ref<Object>>* arguments = call->arguments.ptr;
    const uint32_t count = arguments ? arguments->Length() : 0;
    void* slots[16] = {};
    // Value-type parameters travel boxed; the invokers take the address of the value itself (a null box
    // stands for the default value).
    const Method* invoke =
        FindMethod(call->asyncDelegate->klass, "Invoke", -1, kSearchInstanceOnly | kSearchThisClassOnly);
    for (uint32_t i = 0; i < count && i < 16; ++i)
    {
        Object* argument = arguments->Elements()[i].ptr;
        const Type* parameter = invoke ? MethodGetParameterType(invoke, i) : nullptr;
        if (parameter && !parameter->byRef && ClassIsValueType(parameter->klass))
        {
            if (!argument)
                argument = AllocateObject(parameter->klass);
            slots[i] = BoxData(argument);
        }
        else
            slots[i] = argument;
    }
    Object* exception = nullptr;
    Object* result = DelegateInvokeBoundary(call->asyncDelegate.ptr, slots, &exception);
    DelegatePool& pool = GetPool();
    {
        // The outcome is written before `completed` and under the mutex, so a waiter that sees the
        // flag also sees the result, and the wakeup cannot fall between its check and its wait.
        std::lock_guard<std::mutex> lock(pool.mutex);
        call->result = result;
        call->exception = exception;
        call->completed = 1;
    }
    pool.done.notify_all();
    // Runs after completion is published, so a callback may call EndInvoke on this result without
    // blocking its own worker.
    if (call->callback.ptr)
    {
        void* callbackArguments[1] = {call};
        Object* callbackException = nullptr;
        DelegateInvokeBoundary(call->callback.ptr, callbackArguments, &callbackException);
        if (callbackException)
            LogManagedExceptionObject(callbackException, 0);
    }
}

void PoolThreadMain()
{
    ScopedThreadAttach attach;
    DelegatePool& pool = GetPool();
    for (;;)
    {
        GCHandle handle = 0;
        {
            // The lock covers only taking the handle, leaving the queue open to other threads
            // while the call runs.
            std::unique_lock<std::mutex> lock(pool.mutex);
            ++pool.idle;
            pool.work.wait(lock, [&pool] { return !pool.queue.empty(); });
            --pool.idle;
            handle = pool.queue.front();
            pool.queue.pop_front();
        }
        // The handle is freed only after the call: the result object stays in place meanwhile.
        if (AsyncResult* call = static_cast<AsyncResult*>(HandleGetTarget(handle)))
            RunCall(call);
        HandleFree(handle);
    }
}
} // namespace

AsyncResult* DelegateBeginInvoke(ManagedDelegate* d, Object* const* arguments, uint32_t argumentCount,
                                 AsyncCallback* callback, Object* state)
{
    if (!d)
        RaiseNullReference();
    // Matches the 16 argument slots a worker has for the call.
    if (argumentCount > 16)
        RaiseArgumentException("An asynchronous delegate call takes at most 16 arguments.");
    AsyncResult* call = New<AsyncResult>();
    call->asyncDelegate = d;
    call->callback = callback;
    call->asyncState = state;
    if (argumentCount > 0)
    {
        call->arguments = ArrayOf<Ref<Object>>::New(static_cast<int32_t>(argumentCount));
        for (uint32_t i = 0; i < argumentCount; ++i)
            call->arguments->Elements()[i] = arguments[i];
    }
    // The queue holds the call through a handle: without one the call would never run and EndInvoke
    // would wait for good, so the call fails here instead.
    const GCHandle pinned = HandleNew(call, kHandleStrong);
    if (pinned == 0)
        RaiseByClass(ClassOf<InvalidOperationException>(),
                     "The asynchronous call could not be queued: no collector handle is free.");
    DelegatePool& pool = GetPool();
    bool startThread = false;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.queue.push_back(pinned);
        // Compares waiting workers with all queued calls: one idle worker and one call need no new
        // thread, while a second call queued before that worker wakes starts one. `threads` is
        // raised under the lock, so concurrent callers cannot exceed the limit.
        if (pool.idle < pool.queue.size() && pool.threads < kPoolThreadCount)
        {
            ++pool.threads;
            startThread = true;
        }
    }
    if (startThread)
        std::thread(&PoolThreadMain).detach();
    // A worker that has not reached its wait yet misses this notification but still finds the
    // call, as it tests the queue before sleeping.
    pool.work.notify_one();
    return call;
}

Object* DelegateEndInvoke(AsyncResult* result)
{
    if (!result)
        RaiseByClass(ClassOf<ArgumentNullException>(), "The asynchronous result is null.");
    DelegatePool& pool = GetPool();
    {
        std::unique_lock<std::mutex> lock(pool.mutex);
        if (result->endInvokeCalled)
            RaiseByClass(ClassOf<InvalidOperationException>(),
                         "EndInvoke can only be called once for each asynchronous operation.");
        // Set before waiting, so a second EndInvoke is refused even while the first is still
        // blocked.
        result->endInvokeCalled = 1;
        pool.done.wait(lock, [result] { return result->completed != 0; });
    }
    // An exception from the delegate surfaces here, on the thread that collects the result, not on
    // the worker.
    if (Object* exception = result->exception.ptr)
        Rethrow(exception);
    return result->result.ptr;
}

} // namespace vantor
