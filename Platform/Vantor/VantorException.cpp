/*
 * Builds managed exception objects and throws them through C++ frames inside a ManagedException,
 * which keeps the object reachable for the collector until a catcher reads it with GetObject. The
 * raising helpers format or fix a message, create the object with ExceptionNew and end in Raise,
 * which stores the stack trace and throws. Rethrow throws without touching the trace. The last two
 * functions turn a caught object back into text.
 */
#include "Platform/Vantor/VantorException.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorStackTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vantor
{
ManagedException::ManagedException(Object* exception)
{
    Hold(exception);
}

// Copies share the managed object but not the hold: each takes its own handle or cell, so copies
// may be destroyed in any order.
ManagedException::ManagedException(const ManagedException& other) : std::exception(other)
{
    Hold(other.GetObject());
}

ManagedException& ManagedException::operator=(const ManagedException& other)
{
    if (this != &other)
    {
        Object* exception = other.GetObject();
        // Hold overwrites both fields without freeing them, so the old hold has to be released
        // first or its handle would stay in the table.
        Release();
        Hold(exception);
    }
    return *this;
}

ManagedException::~ManagedException()
{
    Release();
}

// An exception in flight must stay whole even when the handle table is full: it then lives in an
// uncollectable cell, which the collector scans as a root.
void ManagedException::Hold(Object* exception)
{
    m_Handle = HandleNew(exception, kHandleStrong);
    if (m_Handle != 0)
        return;
    m_Cell = static_cast<Object**>(GC_MALLOC_UNCOLLECTABLE(sizeof(Object*)));
    if (m_Cell != nullptr)
        *m_Cell = exception;
}

void ManagedException::Release()
{
    // Handle 0, which is what the cell case leaves here, does not decode to a table entry, so
    // freeing it does nothing. Clearing both fields makes a second Release harmless.
    HandleFree(m_Handle);
    m_Handle = 0;
    if (m_Cell != nullptr)
        GC_FREE(m_Cell);
    m_Cell = nullptr;
}

Object* ManagedException::GetObject() const
{
    // A cell exists only when no handle could be made, so it is looked at first; reading it also
    // avoids the handle table's lock.
    return m_Cell != nullptr ? *m_Cell : HandleGetTarget(m_Handle);
}

namespace
{
// Formats into the 5120-byte buffer; a longer text is cut to 5119 bytes and
// then back to the last whole UTF-8 character.
void FormatMessage(char (&buffer)[kExceptionMessageBufferSize], const char* format, va_list args)
{
    const int written = std::vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    if (written < 0)
    {
        buffer[0] = 0;
        return;
    }
    // vsnprintf returns the length the whole text would have had, so a value of 5120 or more means
    // the text was cut.
    size_t length = static_cast<size_t>(written);
    if (length >= sizeof(buffer))
    {
        length = sizeof(buffer) - 1;
        size_t start = length;
        // Steps back over continuation bytes to the last character's lead byte, whose value tells
        // how many bytes it needs. With two bytes of a three-byte character at 5117 and 5118,
        // start stops at 5118, need is 3 but only 2 are there, and length drops to 5117. A
        // character that just fits is kept.
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xc0) == 0x80)
            --start;
        if (start > 0)
        {
            const unsigned char lead = static_cast<unsigned char>(buffer[start - 1]);
            const size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
            if (length - (start - 1) < need)
                length = start - 1;
        }
        buffer[length] = 0;
    }
}

// A macro because va_start must run in the variadic function itself. va_end comes before Raise,
// since Raise does not return.
#define VANTOR_RAISE_FORMATTED(KLASS, FORMAT)                                                                \
    char message[kExceptionMessageBufferSize];                                                               \
    va_list args;                                                                                            \
    va_start(args, FORMAT);                                                                                  \
    FormatMessage(message, FORMAT, args);                                                                    \
    va_end(args);                                                                                            \
    Raise(ExceptionNew(KLASS, message))
} // namespace

// The class must derive from Exception, as the cast is unchecked. Fields other than the message
// stay zero from the allocation.
Object* ExceptionNew(Class* exceptionClass, const char* messageUtf8)
{
    Exception* e = static_cast<Exception*>(AllocateObject(exceptionClass));
    e->_message = StringNew(messageUtf8);
    return e;
}

void Raise(Object* exception)
{
    if (!exception)
        exception = ExceptionNew(ClassOf<NullReferenceException>(), "");
    // A thrown object need not derive from Exception; one that does not has no trace field and
    // travels without a trace. For the others any earlier trace is overwritten.
    if (ClassIsSubclassOf(exception->klass, ClassOf<Exception>()))
        static_cast<Exception*>(exception)->_stackTraceString = CaptureStackTraceText(0);
    throw ManagedException(exception);
}

void Rethrow(Object* exception)
{
    // With null there is no trace to preserve, so Raise turns it into a NullReferenceException
    // with a fresh one.
    if (!exception)
        Raise(exception);
    throw ManagedException(exception);
}

void RaiseByClass(Class* exceptionClass, const char* format, ...)
{
    VANTOR_RAISE_FORMATTED(exceptionClass, format);
}

void RaiseByName(const char* nameSpace, const char* name, const char* format, ...)
{
    Class* klass = ClassFromName(GetCoreLibraryImage(), nameSpace, name);
    // A class that is found but is not an exception also falls back, because ExceptionNew would
    // write a message field it does not have.
    if (!klass || !ClassIsSubclassOf(klass, ClassOf<Exception>()))
        klass = ClassOf<Exception>();
    VANTOR_RAISE_FORMATTED(klass, format);
}

#define VANTOR_DEFINE_RAISE(FUNCTION, CLASS)                                                                 \
    void FUNCTION(const char* format, ...)                                                                   \
    {                                                                                                        \
        VANTOR_RAISE_FORMATTED(ClassOf<CLASS>(), format);                                                    \
    }

VANTOR_DEFINE_RAISE(RaiseNullReferenceException, NullReferenceException)
VANTOR_DEFINE_RAISE(RaiseIndexOutOfRangeException, IndexOutOfRangeException)
VANTOR_DEFINE_RAISE(RaiseArgumentException, ArgumentException)
VANTOR_DEFINE_RAISE(RaiseArgumentOutOfRangeException, ArgumentOutOfRangeException)
VANTOR_DEFINE_RAISE(RaiseFormatException, FormatException)
VANTOR_DEFINE_RAISE(RaiseSecurityException, SecurityException)

void RaiseNullReference()
{
    Raise(ExceptionNew(ClassOf<NullReferenceException>(),
                       "Object reference not set to an instance of an object."));
}

void RaiseIndexOutOfRange()
{
    Raise(ExceptionNew(ClassOf<IndexOutOfRangeException>(), "Index was outside the bounds of the array."));
}

void RaiseInvalidCastException(const Class* from, const Class* to)
{
    char fromName[512];
    char toName[512];
    ClassGetFullName(from, fromName, sizeof(fromName));
    ClassGetFullName(to, toName, sizeof(toName));
    RaiseByClass(ClassOf<InvalidCastException>(), "Unable to cast object of type '%s' to type '%s'.",
                 fromName, toName);
}

void RaiseTypeInitializationException(const Class* klass, Object* inner)
{
    char name[512];
    ClassGetFullName(klass, name, sizeof(name));
    char message[1024];
    std::snprintf(message, sizeof(message), "The type initializer for '%s' threw an exception.", name);
    Exception* e = static_cast<Exception*>(ExceptionNew(ClassOf<TypeInitializationException>(), message));
    // The cause keeps its own trace; Raise stamps only the new outer exception. The cast is
    // unchecked, so inner must be null or derive from Exception.
    e->_innerException = static_cast<Exception*>(inner);
    Raise(e);
}

void RaiseMissingMethodException(const char* name)
{
    RaiseByClass(ClassOf<MissingMethodException>(), "Internal call '%s' is not registered.", name);
}

void ExceptionGetMessageUtf8(const Object* exception, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return;
    // Terminated before the checks, so null and objects outside the Exception hierarchy give an
    // empty string.
    buffer[0] = 0;
    if (!exception || !ClassIsSubclassOf(exception->klass, ClassOf<Exception>()))
        return;
    StringToUtf8(static_cast<const Exception*>(exception)->_message.ptr, buffer, capacity);
}

void ExceptionDescribe(const Object* exception, char* buffer, size_t capacity)
{
    char name[512];
    ClassGetFullName(exception ? exception->klass : nullptr, name, sizeof(name));
    char message[kExceptionMessageBufferSize];
    ExceptionGetMessageUtf8(exception, message, sizeof(message));
    // Without a message the name stands alone, with no trailing colon.
    if (message[0])
        std::snprintf(buffer, capacity, "%s: %s", name, message);
    else
        std::snprintf(buffer, capacity, "%s", name);
}

} // namespace vantor
