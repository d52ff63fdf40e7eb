#pragma once
// Managed exceptions. A managed exception object travels through C++ frames as
// a ManagedException, which keeps the object alive through a strong handle
// (C++ exception storage is invisible to the collector), or, when no handle is
// free, through a cell of its own that the collector scans. Every place where
// native code calls into managed code catches it (RuntimeInvoke and the other
// boundaries in VantorInvoke.h) and hands the object on.

#include "Platform/Vantor/VantorTypes.h"

#include <exception>

namespace vantor
{
class ManagedException : public std::exception
{
public:
    explicit ManagedException(Object* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException& other);
    ~ManagedException() override;

    Object* GetObject() const;
    const char* what() const noexcept override { return "managed exception"; }

private:
    void Hold(Object* exception);
    void Release();

    uint64_t m_Handle = 0;
    Object** m_Cell = nullptr;
};

// Formatted messages are cut to this many bytes less one, on a UTF-8
// character boundary.
constexpr size_t kExceptionMessageBufferSize = 5120;

// New instance of an exception class (no constructor run) with its message.
Object* ExceptionNew(Class* exceptionClass, const char* messageUtf8);
// Raising stores the current thread's managed trace in the exception;
// Rethrow raises an exception that already carries its trace unchanged.
[[noreturn]] void Raise(Object* exception);
[[noreturn]] void Rethrow(Object* exception);
[[noreturn]] void RaiseByClass(Class* exceptionClass, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A class of the core library by namespace and name; an unknown class raises
// System.Exception with the message instead.
[[noreturn]] void RaiseByName(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseFormatException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidCastException(const Class* from, const Class* to);
[[noreturn]] void RaiseTypeInitializationException(const Class* klass, Object* inner);
[[noreturn]] void RaiseMissingMethodException(const char* name);

// Message of an exception as UTF-8 (empty for null or no message).
void ExceptionGetMessageUtf8(const Object* exception, char* buffer, size_t capacity);
// "Namespace.Name: message" for logs.
void ExceptionDescribe(const Object* exception, char* buffer, size_t capacity);

} // namespace vantor
