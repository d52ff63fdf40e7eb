/*
 * Checks command line parsing, yes/no preferences, the system copy buffer and user authorization,
 * mostly through tables of cases. The parsed command line and the preference store are global, so
 * each case replaces the state of the one before, and the fixtures put it back when a test ends.
 * The authorization tests use both the shared manager and a local one, following the reference
 * count of a pending operation until the reply releases it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/Foundation/Utilities/PreferenceYesNo.h"
#include "Runtime/Foundation/Utilities/SystemCopyBuffer.h"
#include "Runtime/Foundation/Utilities/UserAuthorization.h"
#include "Runtime/Player/Async/AsyncOperation.h"

namespace
{
// Keeps the argument texts alive for the parsed vector.
class CommandLineTest : public ::testing::Test
{
protected:
    // The pointers are taken from the texts once they stand in m_Texts, and they stay valid until
    // the next Parse replaces them. The old pointers are cleared first, so no case sees arguments
    // of an earlier one.
    void Parse(std::vector<std::string> arguments)
    {
        m_Texts = std::move(arguments);
        m_Pointers.clear();
        for (const std::string& text : m_Texts)
            m_Pointers.push_back(text.c_str());
        ParseCommandLine(int(m_Pointers.size()), m_Pointers.data());
    }
    // Parsing zero arguments empties the global state, which would otherwise refer to texts that
    // die with the fixture. NothingParsed also depends on this when it runs after other tests.
    void TearDown() override { ParseCommandLine(0, nullptr); }

    static std::vector<std::string> Values(const char* name)
    {
        // Copied into std::string so that the lists can be compared directly with those in the
        // tables.
        std::vector<std::string> values;
        for (const EngineString& value : GetCommandLineArgumentValues(name))
            values.emplace_back(value.c_str());
        return values;
    }

private:
    std::vector<std::string> m_Texts;
    std::vector<const char*> m_Pointers;
};
} // namespace

TEST_F(CommandLineTest, SwitchesTable)
{
    // A switch matches with exactly one leading dash and the whole name, in any ASCII case.
    // "--batchmode" fails because a dash remains after the first, and "-batchmodex" because the
    // name goes on.
    struct Case
    {
        std::vector<std::string> arguments;
        bool batchmode, automated;
    } cases[] = {
        {{"/app/Kavra", "-BatchMode"}, true, false},
        {{"/app/Kavra", "-BATCHMODE"}, true, false},
        {{"/app/Kavra", "batchmode"}, false, false},
        {{"/app/Kavra", "--batchmode"}, false, false},
        {{"/app/Kavra", "-automated"}, false, true},
        {{"-batchmode"}, true, false}, // the program path counts as an argument
        {{"/app/Kavra", "-batchmodex"}, false, false},
        {{"/app/Kavra", "-automated", "-batchmode"}, true, true},
        {{"/app/Kavra"}, false, false},
    };
    for (const Case& c : cases)
    {
        Parse(c.arguments);
        EXPECT_EQ(IsBatchmode(), c.batchmode) << c.arguments.back();
        EXPECT_EQ(IsAutomated(), c.automated) << c.arguments.back();
        // A session is interactive only when neither switch is given; either one alone ends that.
        EXPECT_EQ(IsInteractiveSession(), !c.batchmode && !c.automated) << c.arguments.back();
    }
}

TEST_F(CommandLineTest, OptionValuesTable)
{
    // Values run from the option to the next argument with a dash or to the end. The first
    // occurrence of an option counts: "-level 1 -level 2 9" yields only "1". An option that is
    // missing or has no value gives an empty list and an empty first value.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* option;
        std::vector<std::string> values;
        std::string first;
    } cases[] = {
        {{"app", "-fmoddebuglevel", "3", "4", "-x"}, "fmoddebuglevel", {"3", "4"}, "3"},
        {{"app", "-fmoddebuglevel", "-x"}, "fmoddebuglevel", {}, ""},
        {{"app", "-FmodDebugLevel", "7"}, "fmoddebuglevel", {"7"}, "7"},
        {{"app", "-level", "1", "-level", "2", "9"}, "level", {"1"}, "1"},
        {{"app", "-level"}, "level", {}, ""},
        {{"app", "level", "1"}, "level", {}, ""},
        {{"app", "-a", "x", "y"}, "a", {"x", "y"}, "x"},
    };
    for (const Case& c : cases)
    {
        Parse(c.arguments);
        // The message reads the second argument, so each case needs at least two.
        EXPECT_EQ(Values(c.option), c.values) << c.arguments[1];
        EXPECT_EQ(std::string(GetFirstCommandLineArgumentValue(c.option).c_str()), c.first) << c.arguments[1];
    }
}

TEST_F(CommandLineTest, CaseFoldingIsAsciiOnly)
{
    // C3 89 and C3 A9 are the upper and lower case of one accented letter in UTF-8. Folding turns
    // TAPE into tape but leaves these bytes alone, so only the spelling with the same bytes
    // matches.
    Parse({"app", "-\xC3\x89TAPE"});
    EXPECT_FALSE(HasCommandLineArgument("\xC3\xA9tape"));
    EXPECT_TRUE(HasCommandLineArgument("\xC3\x89tape"));
}

TEST_F(CommandLineTest, NothingParsed)
{
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetCommandLineArgumentValues("x").empty());
    EXPECT_TRUE(IsInteractiveSession());
}

namespace
{
class PreferenceTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    ScopedLogCapture m_Log;
    std::string m_StorePath;
    void SetUp() override
    {
        m_StorePath = m_Folder / "prefs.bin";
        PlayerPrefs::SetStorePath(m_StorePath.c_str());
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the store path is changed while the temporary
        // folder still exists.
        PlayerPrefs::SetStorePath("");
        // Anything logged during a test fails it, and the message shows the text.
        EXPECT_EQ(m_Log.Count(), 0u) << m_Log.All();
    }
};
} // namespace

TEST_F(PreferenceTest, YesNoTable)
{
    // Only the exact words "yes" and "no" decide; any other text gives the default. "Yes" is
    // listed with both defaults to show that the result follows the default and not the text.
    struct Case
    {
        const char* stored; // null: missing key
        bool defaultValue, expected;
    } cases[] = {
        {"yes", false, true},  {"no", true, false},     {"Yes", false, false}, {"Yes", true, true},
        {nullptr, true, true}, {nullptr, false, false}, {"", true, true},      {"yes ", false, false},
    };
    for (const Case& c : cases)
    {
        // Without this, a case with a missing key would read the value stored by the case before
        // it.
        PlayerPrefs::DeleteAll();
        if (c.stored != nullptr)
            SetPreferenceString("option", c.stored);
        EXPECT_EQ(GetPreferenceYesNo("option", c.defaultValue), c.expected)
            << (c.stored ? c.stored : "(missing)");
    }
    SetPreferenceYesNo("flag", true);
    EXPECT_EQ(std::string(GetPreferenceString("flag").c_str()), "yes");
    SetPreferenceYesNo("flag", false);
    EXPECT_EQ(std::string(GetPreferenceString("flag").c_str()), "no");
    EXPECT_EQ(std::string(GetPreferenceString("missing").c_str()), "");
}

TEST(SystemCopyBuffer, ReplacesAndCopies)
{
    SetSystemCopyBuffer("");
    EXPECT_TRUE(GetSystemCopyBuffer().empty());
    SetSystemCopyBuffer("lap 1:02.345");
    EngineString copy = GetSystemCopyBuffer();
    // Changing the returned string must not reach the buffer, which the next check reads again.
    copy += "!";
    EXPECT_EQ(std::string(GetSystemCopyBuffer().c_str()), "lap 1:02.345");
    // Null empties the buffer like an empty text.
    SetSystemCopyBuffer(nullptr);
    EXPECT_TRUE(GetSystemCopyBuffer().empty());
}

namespace
{
class CountingOperation : public AsyncOperation
{
public:
    // The counter belongs to the test and is held by reference, so it can be read after the
    // operation has deleted itself. It has to outlive the operation.
    explicit CountingOperation(int& deleted) : m_Deleted(deleted) {}
    ~CountingOperation() override { ++m_Deleted; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

private:
    int& m_Deleted;
};

struct CleanupCounter
{
    int cleanups = 0;
};
} // namespace

TEST(UserAuthorization, NoRequestThroughoutARun)
{
    // This manager is shared by the whole process, so the test starts it from a known state.
    GetUserAuthorizationManager().Reset();
    EXPECT_EQ(GetUserAuthorizationRequestMode(), 0u);
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(GetUserAuthorizationManager().GetGrantedModes(), 3u);
    // With no request pending, a reply changes neither the requested nor the granted modes.
    ReplyToUserAuthorizationRequest(false, true);
    EXPECT_EQ(GetUserAuthorizationRequestMode(), 0u);
    EXPECT_EQ(GetUserAuthorizationManager().GetGrantedModes(), 3u);
}

TEST(UserAuthorization, ReplyCompletesAndReleasesThePendingOperation)
{
    UserAuthorizationManager manager;
    int deleted = 0;
    auto* operation = new CountingOperation(deleted);
    CleanupCounter counter;
    operation->SetCoroutineCallback(nullptr, nullptr, &counter,
                                    [](void* data) { ++static_cast<CleanupCounter*>(data)->cleanups; });
    manager.Request(0, nullptr);
    manager.Request(kUserAuthorizationWebCam, operation);
    // One reference belongs to the creator and one to the manager.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    EXPECT_EQ(manager.GetRequestedMode(), 1u);
    operation->Release(); // the requester's own reference
    EXPECT_EQ(deleted, 0);

    // The manager now holds the last reference, so the reply deletes the operation. The pointer
    // must not be used after this.
    manager.Reply(true, false);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.GetRequestedMode(), 0u);
    EXPECT_EQ(manager.GetGrantedModes(), 3u);
}
