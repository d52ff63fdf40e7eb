#pragma once

// The engine's one logging entry point and the console it writes to.

#include <cstdarg>
#include <cstdint>

#include "Runtime/Foundation/Containers/EngineString.h"

// Mode bits of a log entry. Console level: 3 when any of 0x404 is set, else 2 for any of 0x280, else 1
// for 0x2, else 0.
enum LogModeFlags : uint32_t
{
    kLogError = 0x1,
    kLogAssert = 0x2,
    kLogMessage = 0x4,
    kLogFatalBit = 0x10,
    kLogAssetImportWarning = 0x80,
    kLogScriptingErrorBit = 0x100,
    kLogWarning = 0x200,
    kLogScriptingLogBit = 0x400,
    kLogScriptCompileBit = 0x800,
    kLogFromScript = 0x4000,     // no source-position line in the stack trace
    kLogFatalCondition = 0x8000, // out of memory, class ID registered twice, a module failing to start
    kLogManagedExceptionBit = 0x20000,
    kLogDontExtractStacktrace = 0x40000,

    kLogSerializationError = 0x11,
    kLogFatal = 0x8011,
    kLogScriptMessage = 0x4400,
    kLogScriptWarning = 0x4200,
    kLogScriptError = 0x4100,
    kLogScriptCompileMessage = 0x804,
    kLogManagedException = 0x20104,
};

// Console level for a set of mode bits (0 error .. 3 message).
int GetConsoleLevelForMode(uint32_t mode);

// Engine callers pass an empty file text and their source line; instanceID is the object the entry is
// about (0 = none); identifier is carried through and not shown.
void LogEngineMessage(const char* message, int errorNumber, const char* file, int line, uint32_t mode,
                      int instanceID, int identifier = 0);
inline void LogEngineMessage(const EngineString& message, int errorNumber, const char* file, int line,
                             uint32_t mode, int instanceID, int identifier = 0)
{
    LogEngineMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}

// The formatter behind LogEngineMessage; also used directly for managed exceptions. An entry raised on a
// thread that is already inside it is dropped.
void FormatAndDispatchLogEntry(const char* message, const char* stackTrace, const char* rawStackTrace,
                               int errorNumber, const char* file, int line, uint32_t mode, int instanceID,
                               int identifier);

// Filled by the scripting bridge: may write both stack-trace texts and replace the file text and line.
// The message is the caller's text and is read only.
typedef void (*LogPreprocessCallback)(const char* message, EngineString& stackTrace,
                                      EngineString& rawStackTrace, int errorNumber, EngineString& file,
                                      int& line, uint32_t mode, int instanceID);
void SetLogPreprocessCallback(LogPreprocessCallback callback);
LogPreprocessCallback GetLogPreprocessCallback();

// Receives every console text before standard output; returning 0 means handled, not printed again.
typedef int (*ConsolePrintCallback)(int level, const char* format, va_list args);
void SetConsolePrintCallback(ConsolePrintCallback callback);
ConsolePrintCallback GetConsolePrintCallback();

void PrintConsoleV(int level, const char* format, va_list args);
// PrintConsoleV at level 5.
void PrintfConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a long multi-line text one line at a time, lines cut into pieces of at most maxPieceLength
// characters (-1: 1023).
void PrintLongTextToConsole(const char* text, int maxPieceLength = -1);

// printf-style entry: formats and logs with an empty file text.
void LogEngineMessageFormat(uint32_t mode, int instanceID, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

namespace logdetail
{
inline const char* Text(const char* s)
{
    return s;
}
inline const char* Text(const EngineString& s)
{
    return s.c_str();
}
template <class S> inline auto Text(const S& s) -> decltype(s.c_str())
{
    return s.c_str();
}
} // namespace logdetail

#define ErrorString(msg) LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogError, 0)
#define WarningString(msg) LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogWarning, 0)
#define LogString(msg) LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogMessage, 0)
#define AssertString(msg) LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogAssert, 0)
#define ErrorStringObject(msg, instanceID)                                                                   \
    LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogError, (instanceID))
#define WarningStringObject(msg, instanceID)                                                                 \
    LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogWarning, (instanceID))
#define LogStringObject(msg, instanceID)                                                                     \
    LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogMessage, (instanceID))

#define ErrorFormat(...) LogEngineMessageFormat(kLogError, 0, __LINE__, __VA_ARGS__)
#define WarningFormat(...) LogEngineMessageFormat(kLogWarning, 0, __LINE__, __VA_ARGS__)
#define LogFormat(...) LogEngineMessageFormat(kLogMessage, 0, __LINE__, __VA_ARGS__)
#define ErrorFormatObject(instanceID, ...)                                                                   \
    LogEngineMessageFormat(kLogError, (instanceID), __LINE__, __VA_ARGS__)
#define WarningFormatObject(instanceID, ...)                                                                 \
    LogEngineMessageFormat(kLogWarning, (instanceID), __LINE__, __VA_ARGS__)

// Programmer errors: logged as assertions in debug builds, compiled out of release builds.
#ifndef NDEBUG
#define KAVRA_ASSERT(cond)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            LogEngineMessage("Assertion failed on expression: '" #cond "'", 0, "", __LINE__, kLogAssert, 0); \
    } while (0)
#define KAVRA_ASSERT_MSG(cond, msg)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            LogEngineMessage(logdetail::Text(msg), 0, "", __LINE__, kLogAssert, 0);                          \
    } while (0)
#else
// Not evaluated, but still compiled: no unused-variable warnings in release builds.
#define KAVRA_ASSERT(cond) ((void)sizeof(!(cond)))
#define KAVRA_ASSERT_MSG(cond, msg) ((void)sizeof(!(cond)))
#endif
