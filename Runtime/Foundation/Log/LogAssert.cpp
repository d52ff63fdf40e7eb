#include "Runtime/Foundation/Log/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

// The log path allocates nothing unless a preprocess callback fills texts or a formatted message is long:
// it must keep working while the memory manager reports running out of memory.

static std::atomic<LogPreprocessCallback> gPreprocessCallback{nullptr};
static std::atomic<ConsolePrintCallback> gConsolePrintCallback{nullptr};
static thread_local bool tIsLogging = false;

int GetConsoleLevelForMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

void SetLogPreprocessCallback(LogPreprocessCallback callback)
{
    gPreprocessCallback.store(callback);
}

LogPreprocessCallback GetLogPreprocessCallback()
{
    return gPreprocessCallback.load();
}

void SetConsolePrintCallback(ConsolePrintCallback callback)
{
    gConsolePrintCallback.store(callback);
}

ConsolePrintCallback GetConsolePrintCallback()
{
    return gConsolePrintCallback.load();
}

static void PrintConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void PrintConsole(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(level, format, args);
    va_end(args);
}

void PrintConsoleV(int level, const char* format, va_list args)
{
    if (ConsolePrintCallback callback = gConsolePrintCallback.load())
    {
        va_list copy;
        va_copy(copy, args);
        int handled = callback(level, format, copy);
        va_end(copy);
        if (handled == 0)
            return;
    }
    static FILE* const console = stdout;
    if (console == nullptr)
        return;
    vfprintf(console, format, args);
    fflush(console);
}

void PrintfConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(5, format, args);
    va_end(args);
}

void FormatAndDispatchLogEntry(const char* message, const char* /*stackTrace*/, const char* rawStackTrace,
                               int errorNumber, const char* file, int line, uint32_t mode, int /*instanceID*/,
                               int /*identifier*/)
{
    if (tIsLogging)
        return;
    tIsLogging = true;

    // The console text is the message, a line feed and the raw stack trace; it is passed in two pieces so
    // that nothing has to be joined (and allocated) here.
    const int level = GetConsoleLevelForMode(mode);
    message = message ? message : "";
    rawStackTrace = rawStackTrace ? rawStackTrace : "";
    file = file ? file : "";
    if (errorNumber != 0)
        PrintConsole(level, "%s\n%s \n(Error: %li Filename: %s Line: %li)\n\n", message, rawStackTrace,
                     static_cast<long>(errorNumber), file, static_cast<long>(line));
    else
        PrintConsole(level, "%s\n%s \n(Filename: %s Line: %li)\n\n", message, rawStackTrace, file,
                     static_cast<long>(line));

    tIsLogging = false;
}

void LogEngineMessage(const char* message, int errorNumber, const char* file, int line, uint32_t mode,
                      int instanceID, int identifier)
{
    LogPreprocessCallback preprocess = gPreprocessCallback.load();
    if (preprocess == nullptr)
    {
        FormatAndDispatchLogEntry(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
        return;
    }
    // An entry raised while this thread is already logging is dropped anyway: skip the callback too.
    if (tIsLogging)
        return;
    bool filled = false;
    try
    {
        EngineString stackTrace;
        EngineString rawStackTrace;
        EngineString fileText(file ? file : "");
        preprocess(message ? message : "", stackTrace, rawStackTrace, errorNumber, fileText, line, mode,
                   instanceID);
        filled = true;
        FormatAndDispatchLogEntry(message, stackTrace.c_str(), rawStackTrace.c_str(), errorNumber,
                                  fileText.c_str(), line, mode, instanceID, identifier);
    }
    catch (const std::bad_alloc&)
    {
        // No memory for the stack-trace texts (for example while out of memory is reported): the entry
        // still goes out, without them.
        if (!filled)
            FormatAndDispatchLogEntry(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
    }
}

void LogEngineMessageFormat(uint32_t mode, int instanceID, int line, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length >= static_cast<int>(sizeof(buffer)))
    {
        // Same cut as the engine's string formatter: 10239 characters.
        constexpr int kMaxLength = 10239;
        EngineString text;
        text.resize(static_cast<size_t>(length < kMaxLength ? length : kMaxLength) + 1);
        vsnprintf(text.data(), text.size(), format, copy);
        text.pop_back();
        va_end(copy);
        LogEngineMessage(text.c_str(), 0, "", line, mode, instanceID);
        return;
    }
    va_end(copy);
    LogEngineMessage(length < 0 ? "" : buffer, 0, "", line, mode, instanceID);
}

void PrintLongTextToConsole(const char* text, int maxPieceLength)
{
    if (text == nullptr)
        return;
    const size_t maxLength = maxPieceLength < 0 ? 1023 : static_cast<size_t>(maxPieceLength);
    if (maxLength == 0)
        return;
    const char* p = text;
    while (*p == '\n' || *p == '\r')
        ++p;
    while (*p != '\0')
    {
        size_t lineLength = strcspn(p, "\n\r");
        size_t pieceLength = lineLength > maxLength ? maxLength : lineLength;
        PrintfConsole("%.*s\n", static_cast<int>(pieceLength), p);
        p += pieceLength;
        if (pieceLength == lineLength)
            while (*p == '\n' || *p == '\r')
                ++p;
    }
}
