#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdio>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"

namespace
{
// Formats the whole text; the runtime cuts it to its message buffer on a character boundary.
std::string FormatV(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof(small))
        return std::string(small, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

[[noreturn]] void RaiseInCoreLibrary(const char* nameSpace, const char* name, const char* format,
                                     va_list args)
{
    const std::string text = FormatV(format, args);
    vantor::RaiseByName(nameSpace, name, "%s", text.c_str());
}

bool s_ProjectFolderSet = false;
// Set while this thread is inside the log callback: entries logged from there get no second trace.
thread_local bool t_InLogCallback = false;
} // namespace

void RaiseManagedExceptionByName(const char* nameSpace, const char* name, const char* format, va_list args)
{
    RaiseInCoreLibrary(nameSpace, name, format, args);
}

void RaiseKavraException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    const std::vector<ScriptingImagePtr>& images = GetScriptManagerRecord().images;
    ScriptingClassPtr klass =
        images.empty() ? nullptr : ScriptingClassFromName(images[0], "KavraEngine", "KavraException");
    if (klass == nullptr)
        vantor::RaiseByName("System", "Exception", "%s", text.c_str());
    vantor::RaiseByClass(klass, "%s", text.c_str());
}

#define KAVRA_RAISE_IN_CORE(FUNCTION, NAMESPACE, NAME)                                                       \
    void FUNCTION(const char* format, ...)                                                                   \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        RaiseInCoreLibrary(NAMESPACE, NAME, format, args);                                                   \
    }
KAVRA_RAISE_IN_CORE(RaiseNullReferenceException, "System", "NullReferenceException")
KAVRA_RAISE_IN_CORE(RaiseIndexOutOfRangeException, "System", "IndexOutOfRangeException")
KAVRA_RAISE_IN_CORE(RaiseArgumentException, "System", "ArgumentException")
KAVRA_RAISE_IN_CORE(RaiseSecurityException, "System.Security", "SecurityException")
#undef KAVRA_RAISE_IN_CORE

void ScriptingRaiseNullReferenceException(ScriptingObjectPtr /*object*/)
{
    vantor::RaiseByName("System", "NullReferenceException", "%s", "");
}

void ScriptingRaiseCheckNotNull()
{
    vantor::RaiseByName("System", "NullReferenceException", "%s", "(null)");
}

bool ExtractExceptionStrings(ScriptingExceptionPtr exception, ManagedExceptionInfo& info)
{
    const ScriptingMethod extract =
        GetCommonScriptingClasses().stackTraceUtility_ExtractStringFromExceptionInternal;
    if (exception == nullptr || extract.IsNull())
        return false;
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    void* arguments[3] = {exception, &message, &stackTrace};
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingMethodInvoke(extract, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        const std::string text =
            std::string("Couldn't extract exception string from exception (another exception "
                        "of class '") +
            ScriptingClassGetName(ScriptingObjectGetClass(thrown)) +
            "' was thrown while processing the stack trace)";
        ErrorString(text);
        return false;
    }
    if (message != nullptr)
        info.message = ScriptingStringToUtf8(message);
    info.stackTrace = ScriptingStringToUtf8(stackTrace);
    info.processedStackTrace = info.stackTrace;
    PostprocessStackTrace(info.stackTrace.c_str(), info.processedStackTrace);
    info.errorNumber = 0;
    info.file = "currently not available on vantor";
    info.line = -1;
    return true;
}

void PostprocessStackTrace(const char* stackTrace, std::string& out)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!s_ProjectFolderSet)
    {
        s_ProjectFolderSet = true;
        if (!common.stackTraceUtility_SetProjectFolder.IsNull())
        {
            void* arguments[1] = {ScriptingStringNew("VANTORTOBEIMPLEMENTED")};
            ScriptingExceptionPtr thrown = nullptr;
            ScriptingMethodInvoke(common.stackTraceUtility_SetProjectFolder, nullptr, arguments, &thrown);
            if (thrown != nullptr)
                LogManagedException(thrown, 0, "");
        }
    }
    if (common.stackTraceUtility_PostprocessStacktrace.IsNull())
        return;
    bool keepPositions = true;
    void* arguments[2] = {ScriptingStringNew(stackTrace), &keepPositions};
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result =
        ScriptingMethodInvoke(common.stackTraceUtility_PostprocessStacktrace, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        PrintfConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToUtf8(static_cast<ScriptingStringPtr>(result));
}

void ResetStackTraceProjectFolderFlag()
{
    s_ProjectFolderSet = false;
}

void ScriptingLogStackTraceCallback(const char* /*message*/, EngineString& stackTrace,
                                    EngineString& rawStackTrace, int /*errorNumber*/, EngineString& file,
                                    int& line, uint32_t mode, int /*instanceID*/)
{
    if ((mode & kLogDontExtractStacktrace) != 0 || t_InLogCallback || !vantor::IsMainThread() ||
        !vantor::RuntimeIsStarted() || !vantor::ThreadIsAttached())
        return;
    ScriptingClassPtr klass = FindScriptingClass("KavraEngine.dll", "KavraEngine", "StackTraceUtility");
    const ScriptingMethod extract = ScriptingFindMethod(klass, "ExtractStackTrace", 0);
    if (extract.IsNull())
        return;

    t_InLogCallback = true;
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeNoArgs(extract, nullptr, &thrown);
    if (thrown != nullptr)
    {
        PrintfConsole("Failed to extract vantor stacktrace from Log message\n");
        t_InLogCallback = false;
        return;
    }
    std::string trace = ScriptingStringToUtf8(static_cast<ScriptingStringPtr>(result));
    if (trace.empty())
    {
        t_InLogCallback = false;
        return;
    }
    if ((mode & kLogFromScript) == 0)
    {
        trace += "\n[";
        trace.append(file.c_str(), file.size());
        trace += " line " + std::to_string(line) + "]";
    }
    std::string processed = trace;
    PostprocessStackTrace(trace.c_str(), processed);
    rawStackTrace.assign(trace.data(), trace.size());
    stackTrace.assign(processed.data(), processed.size());
    t_InLogCallback = false;
}

void LogManagedException(ScriptingExceptionPtr exception, int contextInstanceID, const char* preface)
{
    if (exception == nullptr)
        return;
    ++GetPlayerRunStatistics().scriptExceptions;
    ManagedExceptionInfo info;
    if (!ExtractExceptionStrings(exception, info))
    {
        // Without the managed texts the entry still says what was thrown.
        char description[vantor::kExceptionMessageBufferSize + 512];
        vantor::ExceptionDescribe(exception, description, sizeof(description));
        info.message = description;
    }
    if (preface != nullptr && preface[0] != '\0')
        info.message = preface + info.message;
    FormatAndDispatchLogEntry(info.message.c_str(), info.processedStackTrace.c_str(), info.stackTrace.c_str(),
                              info.errorNumber, info.file.c_str(), info.line, kLogManagedException,
                              contextInstanceID, 0);
}
