/*
 * Exercises the directory functions against a real temporary folder, in which relative paths are
 * resolved. Direct system calls set up what those functions don't make, such as links and pipes,
 * and check results independently. The tests cover creating, listing, deleting and moving, then
 * the question whether a path is in use, where doubt counts as yes. A last test lets threads race
 * to create the same folder.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

#include <atomic>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
class DirectoryTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    // Captures log output so that tests can also require expected failures to stay silent.
    ScopedLogCapture m_Log;

    // A failed ASSERT returns from this helper alone, so the test records the failure but carries
    // on.
    void Touch(const char* name) { ASSERT_TRUE(WriteBytesToFile("x", 1, name)); }
};
} // namespace

TEST_F(DirectoryTest, ExistenceTests)
{
    Touch("file");
    // System calls know nothing of the base folder used for relative paths, so they need the full
    // path.
    ASSERT_EQ(::mkdir((m_Folder / "dir").c_str(), 0755), 0);
    EXPECT_TRUE(IsFileCreated("file"));
    EXPECT_FALSE(IsDirectoryCreated("file"));
    EXPECT_TRUE(IsDirectoryCreated("dir"));
    EXPECT_FALSE(IsFileCreated("dir"));
    EXPECT_FALSE(IsFileCreated("none"));
    EXPECT_FALSE(IsDirectoryCreated("none"));
    EXPECT_TRUE(IsDirectoryCreated(m_Folder.Path().c_str()));
}

TEST_F(DirectoryTest, CreateDirectoryAtPath)
{
    EXPECT_TRUE(CreateDirectoryAtPath("one"));
    EXPECT_TRUE(IsDirectoryCreated("one"));
    // An existing directory counts as success, whereas a missing parent or a file of that name is
    // a failure.
    EXPECT_TRUE(CreateDirectoryAtPath("one"));
    EXPECT_FALSE(CreateDirectoryAtPath("missing/two"));
    Touch("blocker");
    EXPECT_FALSE(CreateDirectoryAtPath("blocker"));

    struct stat status;
    ASSERT_EQ(::stat((m_Folder / "one").c_str(), &status), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once. The
    // expected mode depends on it: a mask of 022 leaves 0755, one of 077 leaves 0700.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0755u & ~mask);
}

TEST_F(DirectoryTest, CreateDirectoryRecursive)
{
    EXPECT_TRUE(CreateDirectoryRecursive("a/b/c"));
    EXPECT_TRUE(IsDirectoryCreated("a"));
    EXPECT_TRUE(IsDirectoryCreated("a/b"));
    EXPECT_TRUE(IsDirectoryCreated("a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive("a/b/c"));

    Touch("a/file");
    // An existing last component is accepted just when it is a directory, unlike in the repeated
    // call above.
    EXPECT_FALSE(CreateDirectoryRecursive("a/file"));
    EXPECT_FALSE(CreateDirectoryRecursive("a/file/deeper/still"));

    EXPECT_TRUE(CreateDirectoryRecursive((m_Folder / "abs/x/y").c_str()));
    EXPECT_TRUE(IsDirectoryCreated("abs/x/y"));
}

TEST_F(DirectoryTest, CreateDirectoryRecursiveStopsAtAFileInTheWay)
{
    ASSERT_TRUE(CreateDirectoryAtPath("a"));
    Touch("a/b");
    // The file must be neither replaced nor removed to make room for the folder.
    EXPECT_FALSE(CreateDirectoryRecursive("a/b/c"));
    EXPECT_TRUE(IsFileCreated("a/b"));
}

TEST_F(DirectoryTest, IgnoredFolderEntries)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    // Ignored are the empty name, names starting with a dot, "cvs" as the whole name in any case,
    // and endings "~" and ".tmp" in any case. "tmp" lacks the dot and "x.tmpl" goes on after it,
    // so both are kept.
    const Case cases[] = {
        {"", true},        {".", true},     {"..", true},     {".hidden", true},
        {"cvs", true},     {"CVS", true},   {"Cvs", true},    {"cvsx", false},
        {"b~", true},      {"c.TMP", true}, {"c.tmp", true},  {".tmp", true},
        {"x.tmpl", false}, {"tmp", false},  {"a.txt", false}, {"sub", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIgnoredFolderEntry(c.name), c.ignored) << '"' << c.name << '"';
}

TEST_F(DirectoryTest, FolderListingSkipsIgnoredEntries)
{
    ASSERT_TRUE(CreateDirectoryAtPath("folder"));
    for (const char* name : {"folder/a.txt", "folder/.hidden", "folder/b~", "folder/c.TMP"})
        Touch(name);
    ASSERT_TRUE(CreateDirectoryAtPath("folder/CVS"));
    ASSERT_TRUE(CreateDirectoryAtPath("folder/sub"));

    // A relative path is listed in the base folder and the entries keep the path as given.
    EngineStringSet entries;
    ASSERT_TRUE(GetFolderContentsAtPath("folder", entries));
    EngineStringSet expected;
    // Files and folders are both listed, one level deep.
    expected.insert("folder/a.txt");
    expected.insert("folder/sub");
    EXPECT_EQ(entries, expected);

    EngineStringSet absolute;
    // The trailing slash must not be doubled in the entries.
    ASSERT_TRUE(GetFolderContentsAtPath((m_Folder / "folder/").c_str(), absolute));
    ASSERT_EQ(absolute.size(), 2u);
    // Relies on the set being ordered: "a.txt" sorts before "sub".
    EXPECT_EQ(*absolute.begin(), EngineString((m_Folder / "folder/a.txt").c_str()));

    EngineStringSet none;
    EXPECT_FALSE(GetFolderContentsAtPath("no-folder", none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DirectoryTest, DeleteFileOrDirectory)
{
    EXPECT_FALSE(DeleteFileOrDirectory("missing"));
    Touch("single");
    EXPECT_TRUE(DeleteFileOrDirectory("single"));
    EXPECT_FALSE(IsFileCreated("single"));

    ASSERT_TRUE(CreateDirectoryRecursive("tree/a/b"));
    Touch("tree/a/b/file");
    // The listing above would skip this name. Deleting must not, since a directory that still
    // holds an entry can't be removed.
    Touch("tree/.hidden");
    EXPECT_TRUE(DeleteFileOrDirectory("tree"));
    EXPECT_FALSE(IsDirectoryCreated("tree"));
}

TEST_F(DirectoryTest, AnEmptyPathNeverNamesTheBaseFolder)
{
    Touch("precious");
    // Joined to the base folder, an empty path would name that folder itself, and deleting it
    // would take everything inside along. It has to be refused, both as source and as destination.
    EXPECT_FALSE(DeleteFileOrDirectory(""));
    EXPECT_FALSE(MoveFileOrDirectory("", "elsewhere"));
    EXPECT_FALSE(MoveFileOrDirectory("precious", ""));
    EXPECT_TRUE(IsFileCreated("precious"));
}

TEST_F(DirectoryTest, DeletingALinkToADirectoryRemovesOnlyTheLink)
{
    ASSERT_TRUE(CreateDirectoryAtPath("target"));
    Touch("target/kept");
    ASSERT_EQ(::symlink((m_Folder / "target").c_str(), (m_Folder / "link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory("link"));
    struct stat status;
    // lstat looks at the link itself. stat would follow it and so report on the target instead.
    EXPECT_NE(::lstat((m_Folder / "link").c_str(), &status), 0);
    EXPECT_TRUE(IsFileCreated("target/kept"));

    // A link inside a deleted tree is removed, its target left alone.
    ASSERT_TRUE(CreateDirectoryAtPath("tree"));
    // Walking into this link would empty the target folder, so the deletion has to test for links
    // before it descends.
    ASSERT_EQ(::symlink((m_Folder / "target").c_str(), (m_Folder / "tree/link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory("tree"));
    EXPECT_TRUE(IsFileCreated("target/kept"));
}

TEST_F(DirectoryTest, MoveResolvesRelativePaths)
{
    Touch("from.bin");
    ASSERT_TRUE(CreateDirectoryAtPath("into"));
    EXPECT_TRUE(MoveFileOrDirectory("from.bin", "into/to.bin"));
    EXPECT_FALSE(IsFileCreated("from.bin"));
    EXPECT_TRUE(IsFileCreated("into/to.bin"));
    // Moving a directory takes its contents along, as the next check shows.
    EXPECT_TRUE(MoveFileOrDirectory("into", "renamed"));
    EXPECT_TRUE(IsFileCreated("renamed/to.bin"));
    EXPECT_FALSE(MoveFileOrDirectory("absent", "elsewhere"));
}

TEST_F(DirectoryTest, InUseFollowsAdvisoryLocks)
{
    EXPECT_FALSE(IsFileOrDirectoryInUse("missing"));
    ASSERT_TRUE(CreateDirectoryRecursive("cache/entry"));
    Touch("cache/entry/data");
    Touch("cache/entry/__lock");
    // The lock file exists but nobody holds a lock on it, so its mere presence must not count as
    // use.
    EXPECT_FALSE(IsFileOrDirectoryInUse("cache/entry/data"));
    EXPECT_FALSE(IsFileOrDirectoryInUse("cache"));

    File holder;
    ASSERT_TRUE(holder.Open("cache/entry/__lock", kReadWritePermission));
    // Holder and checker are the same process, so the lock must belong to the open file. Classic
    // POSIX record locks belong to the process and would show no conflict here.
    ASSERT_TRUE(holder.TryLockExclusive());
    EXPECT_TRUE(IsFileOrDirectoryInUse("cache/entry/__lock"));
    // A held lock marks the folders above it as in use, but not the file beside it.
    EXPECT_TRUE(IsFileOrDirectoryInUse("cache/entry"));
    EXPECT_TRUE(IsFileOrDirectoryInUse("cache"));
    EXPECT_FALSE(IsFileOrDirectoryInUse("cache/entry/data"));

    holder.Unlock();
    EXPECT_FALSE(IsFileOrDirectoryInUse("cache"));
    holder.Close();
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DirectoryTest, WhatCannotBeCheckedCountsAsInUse)
{
    ASSERT_TRUE(CreateDirectoryAtPath("special"));
    // Opening a pipe for reading normally blocks until a writer appears, so the check must not
    // wait on one. It counts as in use, and so does the folder that holds it.
    ASSERT_EQ(::mkfifo((m_Folder / "special/pipe").c_str(), 0600), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse("special/pipe"));
    EXPECT_TRUE(IsFileOrDirectoryInUse("special"));

    // A link is not followed: removing it never disturbs the target's users.
    ASSERT_EQ(::symlink((m_Folder / "special").c_str(), (m_Folder / "link").c_str()), 0);
    EXPECT_FALSE(IsFileOrDirectoryInUse("link"));
}

TEST_F(DirectoryTest, AFolderThatCannotBeListedCountsAsInUse)
{
    ASSERT_TRUE(CreateDirectoryAtPath("closed"));
    Touch("closed/file");

    // With no descriptor left the folder cannot be opened, whoever runs the test.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor. If 0 to 5 are taken it gives 6, and a limit of 6
    // then allows just the numbers already in use, so each further open fails.
    int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The result is stored and the limit restored before anything is checked, because the second
    // call below needs a descriptor to list the folder.
    bool inUse = IsFileOrDirectoryInUse("closed");
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(inUse);
    EXPECT_FALSE(IsFileOrDirectoryInUse("closed"));
}

// Creators racing for one new folder all succeed: the one whose mkdir finds it already made by another
// reports success, not failure (two processes saving preferences for the first time meet here).
class DirectoryRaceTest : public DirectoryTest
{
};

TEST_F(DirectoryRaceTest, ConcurrentCreatorsOfOneFolderAllSucceed)
{
    constexpr int kThreads = 4;
    // Whether threads collide depends on timing, so the race is repeated, each round with a new
    // path whose three levels are all missing.
    for (int round = 0; round < 100; ++round)
    {
        const std::string path = m_Folder / ("round-" + std::to_string(round) + "/x/y");
        std::atomic<int> waiting{kThreads};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&]
                {
                    waiting.fetch_sub(1);
                    // Each thread spins until the last one has counted itself in, so that they
                    // start creating at nearly the same moment.
                    while (waiting.load() > 0)
                    {
                    }
                    if (!CreateDirectoryRecursive(path.c_str()))
                        failures.fetch_add(1);
                });
        // All threads are joined before the assertion, which returns from the test on failure;
        // destroying a thread that is still joinable would end the process.
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(failures.load(), 0) << path;
    }
}
