/*
 * Checks the platform helpers against the real operating system: where the user folders lie, the
 * mark that keeps a file out of backups, the processor count and the monotonic clock. The folder
 * root, the contents path and the environment are shared by the whole process, so a test that
 * changes one puts it back before it ends, by a closing call or by a scope object. Files are made
 * in a temporary folder, and a manual clock replaces the system clock for one scope to make exact
 * times testable.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

#include <cstdlib>
#include <string>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace
{
// Sets an environment variable for one scope.
class ScopedEnvironment
{
public:
    // A null value removes the variable for the scope. The name is kept as a bare pointer, so it
    // must outlive the object; the string literals passed here do.
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadValue = old != nullptr;
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        if (m_HadValue)
            m_Old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset is removed again instead of being set to an empty text, which
        // getenv would report as present.
        if (m_HadValue)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_HadValue = false;
};
} // namespace

TEST(PlatformFolders, ARootHoldsTheUserFolders)
{
    TemporaryFolder folder;
    SetPlatformFoldersRoot(folder.Path().c_str());
    EXPECT_EQ(GetDocumentsDirectory(), EngineString((folder / "Documents").c_str()));
    EXPECT_EQ(GetCachesDirectory(), EngineString((folder / "Library/Caches").c_str()));
    EXPECT_EQ(GetLibraryDirectory(), EngineString((folder / "Library").c_str()));

    // Asking for the plain directory names above made nothing on disk. GetPersistentDataPath and
    // GetTemporaryCachePath do create their folder, so this check must come before them.
    EXPECT_FALSE(IsDirectoryCreated((folder / "Documents").c_str()));
    EXPECT_EQ(GetPersistentDataPath(), EngineString((folder / "Documents").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((folder / "Documents").c_str()));
    EXPECT_EQ(GetTemporaryCachePath(), EngineString((folder / "Library/Caches").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((folder / "Library/Caches").c_str()));
    SetPlatformFoldersRoot("");
}

TEST(PlatformFolders, AFolderThatCannotBeMadeGivesAnEmptyPath)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteBytesToFile("x", 1, "blocker"));
    // The root is a regular file, so no folder can be created below it and both paths come back
    // empty.
    SetPlatformFoldersRoot((folder / "blocker").c_str());
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
    SetPlatformFoldersRoot("");
}

TEST(PlatformFolders, XDGDefaults)
{
    // A root would take precedence over the environment, so it is cleared first.
    SetPlatformFoldersRoot("");
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/xdg/data");
        ScopedEnvironment cache("XDG_CACHE_HOME", "/xdg/cache");
        EXPECT_EQ(GetDocumentsDirectory(), "/xdg/data/kavra/Documents");
        EXPECT_EQ(GetLibraryDirectory(), "/xdg/data/kavra/Library");
        EXPECT_EQ(GetCachesDirectory(), "/xdg/cache/kavra");
    }
    {
        // Relative XDG values are ignored in favour of the home folder.
        ScopedEnvironment data("XDG_DATA_HOME", "relative");
        ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
        ScopedEnvironment home("HOME", "/home/player");
        EXPECT_EQ(GetDocumentsDirectory(), "/home/player/.local/share/kavra/Documents");
        EXPECT_EQ(GetCachesDirectory(), "/home/player/.cache/kavra");
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
        ScopedEnvironment home("HOME", nullptr);
        // With neither XDG values nor HOME there is no base folder, and the result is empty rather
        // than a path starting at "/kavra".
        EXPECT_EQ(GetDocumentsDirectory(), "");
        EXPECT_EQ(GetLibraryDirectory(), "");
        EXPECT_EQ(GetCachesDirectory(), "");
        EXPECT_EQ(GetPersistentDataPath(), "");
    }
}

TEST(PlatformFolders, DataPathIsBesideTheContents)
{
    SetApplicationContentsPath("/opt/game");
    EXPECT_EQ(GetApplicationContentsPath(), "/opt/game");
    EXPECT_EQ(GetDataPath(), "/opt/game/Data");
    SetApplicationContentsPath("");
    // By default the executable's folder.
    EngineString contents = GetApplicationContentsPath();
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents[0], '/');
    EXPECT_TRUE(IsDirectoryCreated(contents.c_str()));
}

TEST(PlatformFolders, NoBackupMarkIsSetWhereSupportedAndNeverFails)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteBytesToFile("x", 1, "cached"));
    ScopedLogCapture log;
    // The result is judged further down, once it is known that the file system keeps user
    // attributes. The missing file's -1 and the silent log must hold on any file system, so they
    // come before the possible skip.
    int result = SetNoBackupAttribute("cached");
    EXPECT_EQ(SetNoBackupAttribute("missing-file"), -1);
    EXPECT_EQ(log.Count(), 0u);

    unsigned char value = 0;
    ssize_t size = ::getxattr((folder / "cached").c_str(), "user.com.apple.MobileBackup", &value, 1);
    if (size < 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(value, 1);
}

TEST(SystemInfo, ProcessorCount)
{
    int count = GetProcessorCount();
    EXPECT_GE(count, 1);
    EXPECT_EQ(count, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(MonotonicClock, SystemClockNeverRunsBackwards)
{
    uint64_t previous = GetMonotonicNanoseconds();
    for (int i = 0; i < 1000; ++i)
    {
        uint64_t now = GetMonotonicNanoseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    double start = GetTimeSinceStartup();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep lasts at least 20 ms; the bound of 19 ms leaves room for small differences between
    // clocks.
    EXPECT_GE(GetTimeSinceStartup() - start, 0.019);
}

TEST(MonotonicClock, AManualClockDrivesTime)
{
    {
        // Five seconds on the clock still give a startup time of 0, since time counts from the
        // first call. Then 1.5 s and 0.25 s add up to 1.75 s.
        ManualMonotonicClock clock(5000000000ull);
        EXPECT_EQ(GetMonotonicNanoseconds(), 5000000000ull);
        // The first call after the switch is the start.
        EXPECT_EQ(GetTimeSinceStartup(), 0.0);
        clock.AdvanceSeconds(1.5);
        EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 1.5);
        clock.AdvanceNanoseconds(250000000ull);
        EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 1.75);
        // A negative step does not turn the clock back: the time stays at 1.75 s.
        clock.AdvanceSeconds(-3.0);
        EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 1.75);
    }
    // Gone again: the system clock moves by itself.
    uint64_t a = GetMonotonicNanoseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(GetMonotonicNanoseconds(), a);
}
