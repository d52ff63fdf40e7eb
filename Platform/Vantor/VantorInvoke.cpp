/*
 * Carries calls from native code into managed methods and keeps exceptions from unwinding into the
 * native caller. InvokeRaising does the preparation and the call and may throw; RuntimeInvoke
 * wraps it and turns a failure into an exception object for the caller or the log. Constructors
 * and finalisers go through RuntimeInvoke as well, while ObjectNew has its own handler for class
 * initialisers.
 */
#include "Platform/Vantor/VantorInvoke.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"
#include "Platform/Vantor/VantorStackTrace.h"

#include "Runtime/Foundation/Log/LogAssert.h"

namespace vantor
{
namespace
{
Object* InvokeRaising(const Method* method, void* target, void** args)
{
    // Raised here, inside RuntimeInvoke's try block, so a method without code reaches the caller
    // as an ordinary managed exception.
    if (!method->invoker || !method->code)
        RaiseByClass(ClassOf<ExecutionEngineException>(),
                     "Attempting to call method '%s' for which no ahead of time (AOT) code was generated.",
                     method->name);
    if (method->flags & kMethodStatic)
    {
        // The class initialiser must have run before a static method can read class-wide fields.
        // Any receiver passed in is dropped.
        EnsureClassInitialized(method->klass);
        target = nullptr;
    }
    else if (target && ClassIsValueType(method->klass))
    {
        // The receiver must be a boxed object here, not a pointer to raw value data.
        target = Unbox(static_cast<Object*>(target), method->klass);
    }
    // Pushed after the preparation, so the class initialiser does not run under this method's
    // frame.
    ScopedShadowFrame frame(method, nullptr, 0);
    return method->invoker(method, target, args);
}
} // namespace

Object* RuntimeInvoke(const Method* method, void* target, void** args, Object** exception)
{
    if (exception)
        *exception = nullptr;
    // Null is returned with no exception set, so the caller cannot tell this from a method that
    // returned null.
    if (!method)
        return nullptr;
    Object* caught = nullptr;
    try
    {
        return InvokeRaising(method, target, args);
    }
    catch (const ManagedException& e)
    {
        caught = e.GetObject();
    }
    catch (const std::exception& e)
    {
        // A native failure must not unwind through the caller's frames.
        caught = detail::NativeFailureException(e);
    }
    // Both kinds of failure end here. Without an out-pointer the exception is logged rather than
    // lost.
    if (exception)
        *exception = caught;
    else
        LogManagedExceptionObject(caught, 0);
    return nullptr;
}

bool IsDirectlyInvokable(const Method* method)
{
    // Each condition rules out one step of InvokeRaising: the raise for missing code, the class
    // initialiser of static methods and the unboxing of value types.
    return method != nullptr && method->invoker != nullptr && method->code != nullptr &&
           (method->flags & kMethodStatic) == 0 && !ClassIsValueType(method->klass);
}

Object* detail::NativeFailureException(const std::exception& failure)
{
    return ExceptionNew(ClassOf<ExecutionEngineException>(), failure.what());
}

Object* RuntimeInvokeAndLog(const Method* method, void* target, void** args)
{
    // Passing a local out-pointer keeps RuntimeInvoke from logging, so the exception is logged
    // once, here.
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(method, target, args, &exception);
    if (exception)
        LogManagedExceptionObject(exception, 0);
    return result;
}

void LogManagedExceptionObject(Object* exception, int contextInstanceID)
{
    char text[kExceptionMessageBufferSize + 600];
    ExceptionDescribe(exception, text, sizeof(text));
    LogEngineMessage(text, 0, "", 0, kLogManagedException, contextInstanceID);
}

namespace
{
// The first object of a class runs its initialiser, whose exception the caller only sees as null.
[[gnu::noinline]] Object* ObjectNewInitializingClass(Class* klass)
{
    try
    {
        EnsureClassInitialized(klass);
        return AllocateObject(klass);
    }
    catch (const ManagedException& e)
    {
        // The caller only learns "null"; the reason goes to the log.
        LogManagedExceptionObject(e.GetObject(), 0);
        return nullptr;
    }
}
} // namespace

Object* ObjectNew(Class* klass)
{
    if (!klass)
        return nullptr;
    // An initialised class (the common case) needs no handler: making the object raises nothing.
    if (ClassIsInitialized(klass))
        return AllocateObject(klass);
    return ObjectNewInitializingClass(klass);
}

void ObjectConstruct(Object* object, Object** exception)
{
    if (exception)
        *exception = nullptr;
    if (!object)
        return;
    // Base classes are not searched: running an inherited constructor would leave this class's own
    // part unset. If the class has no parameterless constructor, the object stays as allocated and
    // no exception is reported.
    const Method* ctor = FindMethod(object->klass, ".ctor", 0, kSearchInstanceOnly | kSearchThisClassOnly);
    if (ctor)
        RuntimeInvoke(ctor, object, nullptr, exception);
}

namespace detail
{
void RunFinalizer(Object* object)
{
    const Method* finalizer = object->klass->finalizer;
    if (!finalizer)
        return;
    // An exception ends only this finaliser; it is logged and control returns normally to the
    // caller.
    Object* exception = nullptr;
    RuntimeInvoke(finalizer, object, nullptr, &exception);
    if (exception)
        LogManagedExceptionObject(exception, 0);
}
} // namespace detail

} // namespace vantor
