/*
 * Checks how engine code raises exceptions into managed code, how those exceptions are written to
 * the log, and how log entries get a managed stack trace. Tests on ManagedExceptions raise through
 * Caught, which hands back the managed object, and then read it with ClassOf and Message or pass
 * it to the logging calls. Tests on LogStackTraces either call the stack trace callback directly
 * through RunCallback or reach it by logging with ErrorString. Both fixtures share the switches
 * and call counters behind Behaviour(), so a test sets its switches before the call under test and
 * reads the counters after it.
 */
#include <string>
#include <thread>

#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
namespace
{
class ManagedExceptions : public ScriptingTest
{
};

// Returns the managed object carried by the exception that body throws, or nullptr if body returns
// normally. A C++ exception of another type is not caught here and ends the calling test.
template <class Body> ScriptingExceptionPtr Caught(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject();
    }
    return nullptr;
}

// The buffer bounds what can be compared: the 5119-byte case below needs room for that text plus
// its terminating zero.
std::string Message(ScriptingExceptionPtr exception)
{
    char text[vantor::kExceptionMessageBufferSize];
    vantor::ExceptionGetMessageUtf8(exception, text, sizeof(text));
    return text;
}

// Joins namespace and class name with a dot, as in "System" and "ArgumentException". The exception
// should be non-null, which RaisingTable asserts before calling this.
std::string ClassOf(ScriptingExceptionPtr exception)
{
    return std::string(ScriptingClassGetNamespace(ScriptingObjectGetClass(exception))) + "." +
           ScriptingClassGetName(ScriptingObjectGetClass(exception));
}

TEST_F(ManagedExceptions, RaisingTable)
{
    struct Case
    {
        ScriptingExceptionPtr exception;
        const char* klass;
        const char* message;
    };
    // The raises happen while this array is being built, before the loop compares anything. The
    // last three rows fix the texts used when no message is given: a null message reads back as
    // empty, a failed null check as "(null)".
    const Case cases[] = {
        {Caught([] { RaiseNullReferenceException("gone %d", 1); }), "System.NullReferenceException",
         "gone 1"},
        {Caught([] { RaiseIndexOutOfRangeException("index %d", 7); }), "System.IndexOutOfRangeException",
         "index 7"},
        {Caught([] { RaiseArgumentException("bad %s", "name"); }), "System.ArgumentException", "bad name"},
        {Caught([] { RaiseSecurityException("denied"); }), "System.Security.SecurityException", "denied"},
        {Caught([] { RaiseKavraException("engine %s", "fault"); }), "KavraEngine.KavraException",
         "engine fault"},
        {Caught([] { ScriptingRaiseNullReferenceException(nullptr); }), "System.NullReferenceException", ""},
        {Caught([] { ScriptingCheckNotNull<void*>(nullptr); }), "System.NullReferenceException", "(null)"},
        {Caught([] { ScriptingCheckNotNull(0); }), "System.NullReferenceException", "(null)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass);
        // Stops the test if nothing was raised, so ClassOf and Message are not handed a null
        // object.
        ASSERT_NE(c.exception, nullptr);
        EXPECT_EQ(ClassOf(c.exception), c.klass);
        EXPECT_EQ(Message(c.exception), c.message);
    }
    // A value that passes the check comes back unchanged, for pointers and integers alike.
    EXPECT_EQ(ScriptingCheckNotNull(this), this);
    EXPECT_EQ(ScriptingCheckNotNull(3), 3);
}

TEST_F(ManagedExceptions, KavraExceptionWithoutEngineAssemblyIsSystemException)
{
    ClearScriptManagerRecord();
    // The raise has to follow the clearing: with the record filled, the same call yields
    // KavraEngine.KavraException, as RaisingTable shows.
    ScriptingExceptionPtr exception = Caught([] { RaiseKavraException("no engine"); });
    EXPECT_EQ(ClassOf(exception), "System.Exception");
    EXPECT_EQ(Message(exception), "no engine");
}

TEST_F(ManagedExceptions, LongMessagesAreCutAt5119Bytes)
{
    // "é" is two bytes: a cut in its middle would leave half a character.
    std::string text = std::string(5118, 'a') + "\xC3\xA9" + std::string(100, 'b');
    ScriptingExceptionPtr exception = Caught([&] { RaiseArgumentException("%s", text.c_str()); });
    // 5118 bytes plus the two of the accented letter make 5120, one over the limit, so the whole
    // letter is dropped and 5118 bytes remain.
    EXPECT_EQ(Message(exception), std::string(5118, 'a'));
    text = std::string(6000, 'c');
    exception = Caught([&] { RaiseArgumentException("%s", text.c_str()); });
    // With one-byte characters no boundary gets in the way, and the cut uses the full 5119 bytes.
    EXPECT_EQ(Message(exception), std::string(5119, 'c'));
}

TEST_F(ManagedExceptions, LogManagedExceptionUsesExtractedTexts)
{
    ScriptingExceptionPtr exception = Caught([] { RaiseArgumentException("wrong value"); });
    ScopedLogCapture capture;
    LogManagedException(exception, 0, "Preface: ");
    const std::string all = capture.All();
    EXPECT_NE(all.find("Preface: wrong value"), std::string::npos) << all;
    // The console shows the stack trace as extracted.
    EXPECT_NE(all.find("Preface: wrong value\nat Thrower.Fail() \n(Filename: currently not available on "
                       "vantor Line: -1)"),
              std::string::npos)
        << all;
    // The first post-processing hands the project folder over, once.
    EXPECT_EQ(Behaviour().setProjectFolderCalls, 1);
    EXPECT_EQ(Behaviour().projectFolder, "VANTORTOBEIMPLEMENTED");
    LogManagedException(exception, 0, "");
    EXPECT_EQ(Behaviour().setProjectFolderCalls, 1);
}

TEST_F(ManagedExceptions, ExtractionFailuresStillDescribeTheException)
{
    ScriptingExceptionPtr exception = Caught([] { RaiseIndexOutOfRangeException("slot 4"); });
    {
        // Extraction raising: its own error, then the class and message of the original.
        Behaviour().extractExceptionThrows = true;
        // Each block has its own capture, so the second search cannot be satisfied by text logged
        // in the first.
        ScopedLogCapture capture;
        LogManagedException(exception, 0, "");
        const std::string all = capture.All();
        EXPECT_NE(all.find("Couldn't extract exception string from exception (another exception of class "
                           "'FormatException' was thrown while processing the stack trace)"),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find("System.IndexOutOfRangeException: slot 4"), std::string::npos) << all;
    }
    {
        // No extraction method at all.
        GetScriptManagerRecord().commonClasses = CommonScriptingClasses();
        // The extraction switch from the first block is still on, but with the common classes
        // emptied the description has to come from the exception itself.
        ScopedLogCapture capture;
        LogManagedException(exception, 0, "");
        EXPECT_NE(capture.All().find("System.IndexOutOfRangeException: slot 4"), std::string::npos);
    }
}

TEST_F(ManagedExceptions, PostprocessFailureGoesToTheConsoleOnly)
{
    Behaviour().postprocessThrows = true;
    Behaviour().setProjectFolderThrows = true;
    // A recognisable starting value tells an output left alone from one that was cleared.
    std::string out = "unchanged";
    ScopedLogCapture capture;
    PostprocessStackTrace("at A()", out);
    EXPECT_EQ(out, "unchanged");
    EXPECT_NE(capture.All().find("Failed to postprocess stacktrace\n"), std::string::npos);
    // The call is counted even though it was told to throw.
    EXPECT_EQ(Behaviour().setProjectFolderCalls, 1);
}

class LogStackTraces : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        // Installed after the base set-up, so that entries logged by ErrorString pass through the
        // callback.
        SetLogPreprocessCallback(&ScriptingLogStackTraceCallback);
    }
};

struct CallbackResult
{
    std::string stackTrace;
    std::string rawStackTrace;
};

// Calls the callback directly with a fixed file and line, leaving mode as the one input that
// varies between calls. The output strings are new on each call, so nothing carries over from an
// earlier result.
CallbackResult RunCallback(uint32_t mode)
{
    EngineString stackTrace, rawStackTrace, file("Game.cs");
    int line = 12;
    ScriptingLogStackTraceCallback("message", stackTrace, rawStackTrace, 0, file, line, mode, 0);
    return {stackTrace.c_str(), rawStackTrace.c_str()};
}

TEST_F(LogStackTraces, ConditionsAndSuffix)
{
    CallbackResult result = RunCallback(kLogError);
    EXPECT_EQ(result.rawStackTrace, "at Game.Update()\n[Game.cs line 12]");
    EXPECT_EQ(result.stackTrace, "processed: at Game.Update()\n[Game.cs line 12]");
    EXPECT_EQ(Behaviour().setProjectFolderCalls, 1);

    result = RunCallback(kLogScriptError); // 0x4000 set: no source position
    EXPECT_EQ(result.rawStackTrace, "at Game.Update()");

    // Earlier calls have already raised the counter, so it is compared with its value just before.
    // An equal count shows that extraction was skipped, not merely that its result was dropped.
    const int calls = Behaviour().extractStackTraceCalls;
    result = RunCallback(kLogError | kLogDontExtractStacktrace);
    EXPECT_EQ(result.rawStackTrace, "");
    EXPECT_EQ(Behaviour().extractStackTraceCalls, calls);

    // An empty trace stays empty: it gains neither the source position nor the "processed: "
    // prefix.
    Behaviour().stackTrace = "";
    result = RunCallback(kLogError);
    EXPECT_EQ(result.rawStackTrace, "");
    EXPECT_EQ(result.stackTrace, "");
}

TEST_F(LogStackTraces, WorkerThreadGetsNoTrace)
{
    CallbackResult result;
    std::thread worker([&] { result = RunCallback(kLogError); });
    // The join must come before result is read, because the worker writes it.
    worker.join();
    EXPECT_EQ(result.rawStackTrace, "");
    EXPECT_EQ(Behaviour().extractStackTraceCalls, 0);
}

TEST_F(LogStackTraces, ExtractionFailureIsAConsoleLine)
{
    Behaviour().extractStackTraceThrows = true;
    ScopedLogCapture capture;
    ErrorString("something went wrong");
    const std::string all = capture.All();
    EXPECT_NE(all.find("Failed to extract vantor stacktrace from Log message\n"), std::string::npos) << all;
    EXPECT_NE(all.find("something went wrong"), std::string::npos) << all;
    // The failure line is logged too, yet the count stays at one, so reporting a failed extraction
    // does not start another.
    EXPECT_EQ(Behaviour().extractStackTraceCalls, 1);
}

TEST_F(LogStackTraces, EntriesCarryTheManagedTrace)
{
    ScopedLogCapture capture;
    ErrorString("with trace");
    // The search ends at the opening bracket, which keeps the test independent of the source
    // position that follows.
    EXPECT_NE(capture.All().find("with trace\nat Game.Update()\n["), std::string::npos) << capture.All();
}
} // namespace
} // namespace stest
