/*
 * Tests the path of a log entry: an optional preprocess callback may change its position and add a
 * stack trace, the text is formatted, and a level taken from the mode bits goes with it to the
 * console callback, whose result decides whether standard output prints. Most tests read the
 * outcome through ScopedLogCapture, with exact text comparison. The callbacks are process-wide
 * state, so a test that sets one puts it back before later entries are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"

// The message is followed by a line holding a single space, then the position and a blank line.
// The error number appears only when it is not 0, negative ones included, while an empty file name
// or a line of -1 is printed as it stands.
TEST(Log, ConsoleFormsByteForByte)
{
    struct Case
    {
        const char* message;
        int errorNumber;
        const char* file;
        int line;
        const char* expected;
    } cases[] = {
        {"Shader error", 0, "", 64, "Shader error\n \n(Filename:  Line: 64)\n\n"},
        {"Shader error", 7, "", 64, "Shader error\n \n(Error: 7 Filename:  Line: 64)\n\n"},
        {"Bad", -3, "Renderer.cpp", 1200, "Bad\n \n(Error: -3 Filename: Renderer.cpp Line: 1200)\n\n"},
        {"", 0, "", 0, "\n \n(Filename:  Line: 0)\n\n"},
        {"two\nlines", 0, "a.cpp", -1, "two\nlines\n \n(Filename: a.cpp Line: -1)\n\n"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture capture;
        LogEngineMessage(c.message, c.errorNumber, c.file, c.line, kLogError, 0);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Texts()[0], c.expected);
    }
}

// When bits are mixed, one of them wins: 0x2 with 0x200 gives level 2, and adding 0x4 makes it 3.
// A mode of 0 counts as an error, level 0.
TEST(Log, LevelsFromModeBits)
{
    struct Case
    {
        uint32_t mode;
        int level;
    } cases[] = {{kLogError, 0},
                 {kLogAssert, 1},
                 {kLogMessage, 3},
                 {kLogWarning, 2},
                 {kLogFatal, 0},
                 {kLogSerializationError, 0},
                 {kLogScriptMessage, 3},
                 {kLogScriptWarning, 2},
                 {kLogScriptError, 0},
                 {kLogManagedException, 3},
                 {kLogScriptCompileMessage, 3},
                 {0x80, 2},
                 {0x202 | 0x4, 3},
                 {0x2 | 0x200, 2},
                 {0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetConsoleLevelForMode(c.mode), c.level) << std::hex << c.mode;
        ScopedLogCapture capture;
        // Logs with the same mode as well, so the level that reaches the console is checked and
        // not just the lookup.
        LogEngineMessage("m", 0, "", 1, c.mode, 0);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, c.level) << std::hex << c.mode;
    }
}

TEST(Log, ConvenienceMacrosPassLineAndEmptyFile)
{
    ScopedLogCapture capture;
    // This is the line of the ErrorString call, and the next macros are expected at line + 1 and
    // line + 2. Keep the calls directly below on consecutive lines, or the expected texts no
    // longer match.
    int line = __LINE__ + 1;
    ErrorString("first");
    WarningString(EngineString("second"));
    LogFormat("third %d", 3);
    ErrorStringObject("fourth", 42);
    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, "first\n \n(Filename:  Line: " + std::to_string(line) + ")\n\n");
    EXPECT_EQ(entries[0].level, 0);
    EXPECT_EQ(entries[1].text, "second\n \n(Filename:  Line: " + std::to_string(line + 1) + ")\n\n");
    EXPECT_EQ(entries[1].level, 2);
    EXPECT_EQ(entries[2].text, "third 3\n \n(Filename:  Line: " + std::to_string(line + 2) + ")\n\n");
    EXPECT_EQ(entries[2].level, 3);
    EXPECT_EQ(entries[3].level, 0);
}

TEST(Log, LongFormattedMessagesAreWholeUpTo10239Characters)
{
    struct Case
    {
        size_t length;
        size_t logged;
    } cases[] = {
        {1023, 1023},   // the longest that fits the 1,024-byte stack buffer with its terminator
        {1024, 1024},   // the first that is formatted again at full length
        {20000, 10239}, // cut
    };
    for (const Case& c : cases)
    {
        std::string text(c.length, 'x');
        ScopedLogCapture capture;
        ErrorFormat("%s", text.c_str());
        ASSERT_EQ(capture.Count(), 1u) << c.length;
        // The message is all x, so the first newline stands at its logged length; the next check
        // shows that nothing but x comes before it. For 20000 characters both give 10239.
        EXPECT_EQ(capture.Texts()[0].find('\n'), c.logged) << c.length;
        EXPECT_EQ(capture.Texts()[0].find_first_not_of('x'), c.logged) << c.length;
    }
}

namespace
{
int gCallbackCalls = 0;

// Returns 0 so that nothing goes to standard output. If the inner entry were not dropped, it would
// call this function again and the count would pass 1.
int LoggingCallback(int, const char*, va_list)
{
    ++gCallbackCalls;
    // An entry raised while this thread is logging is dropped: no second line, no recursion.
    LogEngineMessage("inner", 0, "", 1, kLogError, 0);
    return 0;
}
} // namespace

TEST(Log, ReentrantEntryIsDropped)
{
    ConsolePrintCallback previous = GetConsolePrintCallback();
    gCallbackCalls = 0;
    SetConsolePrintCallback(LoggingCallback);
    LogEngineMessage("outer", 0, "", 1, kLogError, 0);
    // Restored before the capture below is made and before a check can fail, so this callback does
    // not stay behind for other tests.
    SetConsolePrintCallback(previous);
    EXPECT_EQ(gCallbackCalls, 1);

    // The flag is per thread and cleared afterwards: later entries print again.
    ScopedLogCapture capture;
    LogEngineMessage("after", 0, "", 2, kLogError, 0);
    std::thread other([] { LogEngineMessage("other thread", 0, "", 3, kLogError, 0); });
    // The join makes sure the other thread's entry has been logged before the count is read.
    other.join();
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(Log, CallbackResultDecidesWhetherStdoutPrints)
{
    ConsolePrintCallback previous = GetConsolePrintCallback();
    // A result of 0 keeps the text from standard output; the nonzero result further down lets it
    // through unchanged.
    SetConsolePrintCallback([](int, const char*, va_list) { return 0; });
    testing::internal::CaptureStdout();
    LogEngineMessage("suppressed", 0, "", 1, kLogError, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    SetConsolePrintCallback([](int, const char*, va_list) { return 1; });
    testing::internal::CaptureStdout();
    LogEngineMessage("through", 0, "", 1, kLogError, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "through\n \n(Filename:  Line: 1)\n\n");
    SetConsolePrintCallback(previous);
}

TEST(Log, PreprocessCallbackFillsStackTraceAndPosition)
{
    // Strings and line are passed by reference, so what is set here replaces the entry's own
    // values. Only the raw stack trace ends up in the console text; "trace" does not appear there.
    // The instance ID is written into the line to show that it arrives: 77 replaces 5.
    SetLogPreprocessCallback(
        [](const char* message, EngineString& stackTrace, EngineString& rawStackTrace, int,
           EngineString& file, int& line, uint32_t mode, int instanceID)
        {
            stackTrace = "trace";
            rawStackTrace = std::string("at Script.Update () [") + message + "]\n";
            if (mode & kLogFromScript)
                file = "Assets/Car.cs";
            line = instanceID;
        });
    ScopedLogCapture capture;
    LogEngineMessage("from script", 0, "", 5, kLogScriptError, 77);
    SetLogPreprocessCallback(nullptr);
    LogEngineMessage("plain", 0, "", 5, kLogError, 77);
    auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "from script\nat Script.Update () [from script]\n \n(Filename: Assets/Car.cs Line: 77)\n\n");
    EXPECT_EQ(texts[1], "plain\n \n(Filename:  Line: 5)\n\n");
}

// Text is split at line ends, and longer lines again at the maximum length: with 3, "abcdefgh"
// gives abc, def and gh. A maximum of -1 means 1023, so 3000 characters become 1023 + 1023 + 954.
// Carriage returns at line ends are dropped, and empty lines or empty text print nothing.
TEST(Log, LongTextIsPrintedInPieces)
{
    struct Case
    {
        std::string text;
        int maxLength;
        std::vector<std::string> pieces;
    } cases[] = {
        {std::string(3000, 'a'), -1, {std::string(1023, 'a'), std::string(1023, 'a'), std::string(954, 'a')}},
        {"\r\n\nfirst\r\n\r\nsecond\nthird", -1, {"first", "second", "third"}},
        {"abcdefgh\nij", 3, {"abc", "def", "gh", "ij"}},
        {"abc\n\n\n", 3, {"abc"}},
        {"", -1, {}},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture capture;
        PrintLongTextToConsole(c.text.c_str(), c.maxLength);
        auto entries = capture.Entries();
        ASSERT_EQ(entries.size(), c.pieces.size()) << c.text.substr(0, 20);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].text, c.pieces[i] + "\n");
            EXPECT_EQ(entries[i].level, 5);
        }
    }
}

TEST(Log, AssertionsLogInDebugBuilds)
{
    ScopedLogCapture capture;
    int value = 3;
    // An assertion that holds logs nothing. The one after it fails, but execution goes on, so the
    // entry can be checked below.
    KAVRA_ASSERT(value == 3);
    KAVRA_ASSERT(value == 4);
#ifndef NDEBUG
    ASSERT_EQ(capture.Count(), 1u);
    // A find result of 0 means that the text starts with this message; the position after it is
    // left unchecked.
    EXPECT_EQ(capture.Texts()[0].find("Assertion failed on expression: 'value == 4'\n"), 0u);
    EXPECT_EQ(capture.Entries()[0].level, 1);
#else
    EXPECT_EQ(capture.Count(), 0u);
#endif
}
