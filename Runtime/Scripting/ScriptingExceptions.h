#pragma once

// Managed exceptions: raising them from internal calls, turning caught ones into log entries, and the
// log callback that gives every main-thread entry the managed stack trace of the moment.

#include <cstdarg>
#include <string>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Raising: none returns; the runtime unwinds to the nearest managed handler. Messages are cut at 5119
// bytes on a character boundary.
[[noreturn]] void RaiseManagedExceptionByName(const char* nameSpace, const char* name, const char* format,
                                              va_list args) __attribute__((format(printf, 3, 0)));
// "KavraEngine"."KavraException" of the engine assembly (the script manager's first); System.Exception
// while that assembly or class is missing.
[[noreturn]] void RaiseKavraException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message.
[[noreturn]] void ScriptingRaiseNullReferenceException(ScriptingObjectPtr object);

// The value unchanged; null or 0 raises System.NullReferenceException "(null)".
[[noreturn]] void ScriptingRaiseCheckNotNull();
template <class T> inline T ScriptingCheckNotNull(T value)
{
    if (!value)
        ScriptingRaiseCheckNotNull();
    return value;
}

struct ManagedExceptionInfo
{
    std::string message;
    std::string processedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = -1;
};

// Texts of an exception through "StackTraceUtility"."ExtractStringFromExceptionInternal". False, with
// `info` unchanged, when the method is missing or raises (the latter is logged).
bool ExtractExceptionStrings(ScriptingExceptionPtr exception, ManagedExceptionInfo& info);
// Through "StackTraceUtility"."PostprocessStacktrace"; `out` unchanged when it is missing or raises
// (console line "Failed to postprocess stacktrace"). The first call hands the project folder over.
void PostprocessStackTrace(const char* stackTrace, std::string& out);
// Forgets that the project folder was handed over (tests of the first-call rule).
void ResetStackTraceProjectFolderFlag();

// The log preprocess callback: main thread, attached to the runtime, mode without 0x40000.
void ScriptingLogStackTraceCallback(const char* message, EngineString& stackTrace,
                                    EngineString& rawStackTrace, int errorNumber, EngineString& file,
                                    int& line, uint32_t mode, int instanceID);

// One exception entry (mode 0x20104, identifier 0) with the extracted texts, message prefixed by
// `preface`. Without managed extraction the message is the exception's class and message.
void LogManagedException(ScriptingExceptionPtr exception, int contextInstanceID, const char* preface);
