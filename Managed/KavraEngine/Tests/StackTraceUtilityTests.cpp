/*
 * Checks how managed stack traces and exceptions become readable text. Hand-written traces and
 * exceptions go straight into StackTraceUtility and the results are compared as whole strings,
 * while the last test obtains its traces by invoking managed methods through the runtime, so their
 * frames are real. The project folder is state shared by these tests: a path that starts with it
 * is shortened, so the fixture empties it on both sides of each test and a test that needs one
 * sets it first.
 */
#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Application/StackTraceUtility.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"

#include <string>

namespace enginetest
{
namespace
{
using kavraengine::StackTraceUtility;

// The buffer has one byte more than the UTF-8 length, as room for a terminator, and the final
// resize takes that byte off again. For "I\n" the buffer is 3 bytes and the result 2, so
// comparisons with literals see no trailing NUL.
std::string Text(const vantor::ManagedString* s)
{
    std::string text(vantor::StringUtf8Length(s) + 1, '\0');
    vantor::StringToUtf8(s, text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

// Passes -1 where the other lookups here pass a real parameter count, so callers select the method
// by name alone.
const vantor::Method* UtilityMethod(const char* name)
{
    return vantor::FindMethod(vantor::ClassOf<StackTraceUtility>(), name, -1);
}

// Resets the project folder around each test.
class StackTraceUtilityTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and, in TearDown, the base clean-up comes last, so the
        // managed empty string is fetched while the base fixture is in force.
        EngineTest::SetUp();
        StackTraceUtility::SetProjectFolder(vantor::StringEmpty());
    }
    void TearDown() override
    {
        StackTraceUtility::SetProjectFolder(vantor::StringEmpty());
        EngineTest::TearDown();
    }
};

// Builds the exception without throwing it and writes its fields directly, so the trace holds
// exactly the given literal and no frames from the runtime.
vantor::Exception* MakeException(vantor::Class* klass, const char* message, const char* trace,
                                 vantor::Exception* inner = nullptr)
{
    auto* e = static_cast<vantor::Exception*>(vantor::ExceptionNew(klass, message));
    // A null trace stays a null reference rather than an empty string, which lets a test cover an
    // exception that has no trace.
    e->_stackTraceString = trace ? vantor::StringNew(trace) : nullptr;
    e->_innerException = inner;
    return e;
}
} // namespace

TEST_F(StackTraceUtilityTest, PostprocessStacktraceLines)
{
    // The folder is cut from the start of a path only: "/proj/Assets/Car.cs:12" becomes
    // "Assets/Car.cs:12", but "C:/proj/Car.cs:5" keeps its "/proj/" because it stands after the
    // drive.
    StackTraceUtility::SetProjectFolder(vantor::StringNew("/proj/"));
    struct Case
    {
        const char* input; // null: a null text
        bool strip;
        const char* expected;
    };
    // Surviving lines lose a leading "at " and the code offset after the signature, gain a "(at
    // file:line)" suffix unless the place is <unknown>, and end in one newline. The strip flag
    // also decides what a delegate wrapper in mid-trace does: with it the output ends there and
    // Game.B is lost, without it the wrapper line is kept.
    const Case cases[] = {
        {nullptr, false, ""},
        {"", false, ""},
        {"a line nothing touches", false, "a line nothing touches\n"},
        {"  at Game.Car.Drive (Int32) [0x00000] in: /proj/Assets/Car.cs:12", false,
         "Game.Car.Drive (Int32) (at Assets/Car.cs:12)\n"},
        {"  at Game.Car.Drive () [0x00000] in: <unknown>:0\r\n\n", false, "Game.Car.Drive ()\n"},
        {"at Game.Car.Stop () [0x00010] in: C:\\proj\\Car.cs:5", false,
         "Game.Car.Stop () (at C:/proj/Car.cs:5)\n"},
        {"(wrapper managed-to-native) Game.Car:Native ()\nat Game.A () [0x0] in: a:1", false,
         "Game.A () (at a:1)\n"},
        {"at KavraEngine.StackTraceUtility.ExtractStackTrace () [0x0] in: s:1\nat Game.A ()", false,
         "Game.A ()\n"},
        {"[0x0012]\nat Game.A ()", false, "[0x0012]\nGame.A ()\n"},
        {"[0x0012]\nat Game.A ()", true, "Game.A ()\n"},
        // With strip, a runtime frame followed by another runtime frame goes; the last of a run keeps its
        // name without location.
        {"at KavraEngine.Component.Send () [0x00000] in: x.cs:1\n"
         "at KavraEngine.GameObject.SendMessage (String) [0x00012] in: y.cs:2\n"
         "at Game.Car.Update () [0x00000] in: /proj/Car.cs:5",
         true, "KavraEngine.GameObject.SendMessage (String)\nGame.Car.Update () (at Car.cs:5)\n"},
        {"at KavraEngine.Component.Send () [0x00000] in: x.cs:1\n"
         "at Game.Car.Update () [0x00000] in: /proj/Car.cs:5",
         false, "KavraEngine.Component.Send () (at x.cs:1)\nGame.Car.Update () (at Car.cs:5)\n"},
        // The last line is never collapsed.
        {"at System.Thing.Run () [0x00000] in: t.cs:3", true, "System.Thing.Run () (at t.cs:3)\n"},
        {"at Game.A ()\n(wrapper delegate-invoke) <Module>:invoke\nat Game.B ()", true, "Game.A ()\n"},
        {"at Game.A ()\n(wrapper delegate-invoke) <Module>:invoke\nat Game.B ()", false,
         "Game.A ()\n(wrapper delegate-invoke) <Module>:invoke\nGame.B ()\n"},
    };
    for (const Case& c : cases)
    {
        vantor::ManagedString* input = c.input ? vantor::StringNew(c.input) : nullptr;
        EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(input, c.strip)), c.expected)
            << (c.input ? c.input : "(null)") << " strip " << c.strip;
    }
}

TEST_F(StackTraceUtilityTest, ExceptionChainsPutTheInnerDescriptionFirst)
{
    // The inner trace comes first, then a rethrow line naming the outer exception, then the outer
    // trace. The message is taken from the innermost exception, so "outer" shows up in the trace
    // alone.
    vantor::Exception* inner = MakeException(vantor::ClassOf<vantor::ArgumentException>(), "inner", "I\n");
    vantor::Exception* outer =
        MakeException(vantor::ClassOf<kavraengine::KavraException>(), "outer", "O\n", inner);
    vantor::ManagedString* message = nullptr;
    vantor::ManagedString* trace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &trace);
    EXPECT_EQ(Text(message), "ArgumentException: inner");
    // Called from native test code: no managed frames follow.
    EXPECT_EQ(Text(trace), "I\n\n Rethrow as KavraException: outer\nO\n\n");

    // A blank message leaves the type name alone; a missing trace counts as empty.
    vantor::Exception* blank = MakeException(vantor::ClassOf<vantor::ArgumentException>(), "  ", nullptr);
    StackTraceUtility::ExtractStringFromExceptionInternal(blank, &message, &trace);
    EXPECT_EQ(Text(message), "ArgumentException");
    EXPECT_EQ(Text(trace), "\n");
    // The description is the message, a newline and the trace: "ArgumentException" plus "\n" plus
    // the trace "\n" gives two newlines at the end.
    EXPECT_EQ(Text(StackTraceUtility::DescribeException(blank)), "ArgumentException\n\n");
}

TEST_F(StackTraceUtilityTest, NullAndForeignObjectsRaise)
{
    const Raised none = Catch([] { StackTraceUtility::DescribeException(nullptr); });
    EXPECT_EQ(none.className, "ArgumentException");
    EXPECT_EQ(none.message, "ExtractStringFromExceptionInternal called with null exception");
    // A string is a valid managed object but no exception, so this reaches the type check behind
    // the null check.
    const Raised foreign = Catch([] { StackTraceUtility::DescribeException(vantor::StringNew("text")); });
    EXPECT_EQ(foreign.className, "ArgumentException");
    EXPECT_EQ(
        foreign.message,
        "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");
    EXPECT_EQ(Catch([] { StackTraceUtility::FormatStackTrace(nullptr); }).className,
              "NullReferenceException");
    EXPECT_EQ(Catch([] { StackTraceUtility::IsRuntimeFrameText(vantor::Box<int32_t>(1)); }).className,
              "InvalidCastException");
    EXPECT_TRUE(StackTraceUtility::IsRuntimeFrameText(vantor::StringNew("at KavraEngine.Object.Destroy ()")));
    EXPECT_FALSE(StackTraceUtility::IsRuntimeFrameText(vantor::StringNew("at Game.Car.Drive ()")));
}

TEST_F(StackTraceUtilityTest, TracesThroughRealInvokeBoundaries)
{
    const std::string file = enginetest::ThrowerSourceFile();
    // Keeps everything up to and including the last slash: "/a/b/x.cpp" gives "/a/b/". The slash
    // has to stay, or the shortened path would start with one.
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    StackTraceUtility::SetProjectFolder(vantor::StringNew(folder.c_str()));

    // ExtractStackTrace leaves out its own frame and names the caller with its place.
    const vantor::Method* trace = vantor::FindMethod(vantor::ClassOf<Thrower>(), "Trace", 0);
    vantor::Object* exception = nullptr;
    vantor::Object* text = vantor::RuntimeInvoke(trace, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    const std::string extracted = Text(static_cast<vantor::ManagedString*>(text));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix. The line number is left open, since it moves with edits to
    // the thrower's source.
    EXPECT_EQ(extracted.rfind("EngineTest.Thrower:Trace() (at EngineTestImage.cpp:", 0), 0u) << extracted;
    // A single newline means a single frame: neither the utility's own frame nor anything beyond
    // the invoke boundary is listed.
    EXPECT_EQ(std::count(extracted.begin(), extracted.end(), '\n'), 1) << extracted;

    // An exception raised behind a boundary, described by the engine's by-name entry.
    const vantor::Method* fail = vantor::FindMethod(vantor::ClassOf<Thrower>(), "Fail", 1);
    int32_t depth = 3;
    // The integer argument is passed by address. Its value comes back in the message checked
    // below, "failed at 3".
    void* failArgs[] = {&depth};
    vantor::RuntimeInvoke(fail, nullptr, failArgs, &exception);
    ASSERT_NE(exception, nullptr);
    vantor::ManagedString* message = nullptr;
    vantor::ManagedString* stackTrace = nullptr;
    // The exception reference is passed as it is, while the two output parameters are passed as
    // addresses of the locals that receive them.
    void* extractArgs[] = {exception, &message, &stackTrace};
    vantor::Object* failure = nullptr;
    vantor::RuntimeInvoke(UtilityMethod("ExtractStringFromExceptionInternal"), nullptr, extractArgs,
                          &failure);
    ASSERT_EQ(failure, nullptr);
    EXPECT_EQ(Text(message), "ArgumentException: failed at 3");
    const std::string raw = Text(stackTrace);
    EXPECT_EQ(raw.rfind("  at EngineTest.Thrower.Fail (Int32) [0x00000] in: ", 0), 0u) << raw;

    const std::string processed = Text(StackTraceUtility::PostprocessStacktrace(stackTrace, false));
    EXPECT_EQ(processed.rfind("EngineTest.Thrower.Fail (Int32) (at ", 0), 0u) << processed;
    EXPECT_NE(processed.find("EngineTestImage.cpp:"), std::string::npos) << processed;
    // Searches the whole text, so a folder left on any later frame fails as well, not just one on
    // the first.
    EXPECT_EQ(processed.find(folder), std::string::npos) << processed;
}
} // namespace enginetest
