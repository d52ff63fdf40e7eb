#pragma once
// Boundaries where native code calls into managed code. Each catches managed
// exceptions and hands them to the caller: an out-parameter (cleared first,
// result null) or the log.

#include <exception>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorStackTrace.h"
#include "Platform/Vantor/VantorTypes.h"

namespace vantor
{
// Calls any method by its record. `target` is the receiver (null for static
// methods); for a method of a value type a boxed receiver is unboxed here.
// `args` holds one pointer per parameter (see Invoker). A managed exception
// goes to *exception and the result is null.
Object* RuntimeInvoke(const Method* method, void* target, void** args, Object** exception);

// Whether RuntimeInvoke would call this method on an instance without any of its preparations: it has
// code, it is an instance method and its class is not a value type. Callers that hold a method for many
// calls check it once and then call it through InvokeChecked.
bool IsDirectlyInvokable(const Method* method);

namespace detail
{
// The exception RuntimeInvoke hands over for a native failure.
Object* NativeFailureException(const std::exception& failure);
} // namespace detail

// RuntimeInvoke of a method IsDirectlyInvokable accepted, on a live instance of its class: the same
// boundary frame, the same call and the same exception hand-over, without the checks.
inline Object* InvokeChecked(const Method* method, Object* target, void** args, Object** exception)
{
    *exception = nullptr;
    try
    {
        BoundaryShadowFrame frame(method);
        return method->invoker(method, target, args);
    }
    catch (const ManagedException& e)
    {
        *exception = e.GetObject();
    }
    catch (const std::exception& e)
    {
        *exception = detail::NativeFailureException(e);
    }
    return nullptr;
}

// Same, but a managed exception is logged as an exception entry.
Object* RuntimeInvokeAndLog(const Method* method, void* target, void** args);

// Logs a managed exception: "Namespace.Class: message" with the log's
// exception mode and the given context instance ID.
void LogManagedExceptionObject(Object* exception, int contextInstanceID);

// New instance with its class initialiser run, without instance constructor.
// A class-initialiser exception is logged and gives null.
Object* ObjectNew(Class* klass);
// Runs the parameterless ".ctor" of the object's class; a boxed value gets
// its value data. A managed exception goes to *exception.
void ObjectConstruct(Object* object, Object** exception);

} // namespace vantor
