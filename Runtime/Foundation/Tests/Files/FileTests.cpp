/*
 * Exercises the File class and the whole-file helpers on real files: open modes, position
 * tracking, short reads, failed seeks and writes, retries and the messages that failures log. The
 * fixture creates a fresh folder and makes it the base for relative paths, so a short name such as
 * "data.bin" lands there, and it captures the log for the length of the test. Content is usually
 * prepared with WriteBytesToFile and read back with ReadStringFromFile, which are themselves
 * tested further down, so a fault in either shows up in many tests at once. An empty log is
 * asserted as deliberately as a message, because several failures must be reported through the
 * return value alone.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

#include <chrono>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Members are destroyed in reverse order, so the log capture ends before the folder clears the
// base path and deletes itself.
class FileTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    ScopedLogCapture m_Log;

    // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
    // expected file. The length is passed as an int, so content has to stay below 2 GiB.
    void MakeFile(const char* name, const std::string& content)
    {
        ASSERT_TRUE(WriteBytesToFile(content.data(), static_cast<int>(content.size()), name));
    }

    // Builds the result from pointer and size rather than from the pointer alone, so zero bytes in
    // the file do not cut it short. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::string Contents(const char* name)
    {
        EngineString text;
        EXPECT_TRUE(ReadStringFromFile(text, name));
        return std::string(text.c_str(), text.size());
    }

    // Requires exactly one entry since the last clear and compares its first line, as MessageOf
    // cuts at the first newline. Clearing at the end lets a test check several failing calls one
    // after another; without it the second call would count two entries.
    void ExpectOneError(const std::string& message)
    {
        ASSERT_EQ(m_Log.Count(), 1u) << m_Log.All();
        EXPECT_EQ(MessageOf(m_Log.Texts()[0]), message);
        EXPECT_EQ(m_Log.Entries()[0].level, 0);
        m_Log.Clear();
    }
};
} // namespace

TEST_F(FileTest, RelativePathsResolveAgainstTheBaseFolder)
{
    EXPECT_EQ(PathToAbsolutePath("level0"), EngineString((m_Folder / "level0").c_str()));
    // An absolute path passes through unchanged even while a base folder is set.
    EXPECT_EQ(PathToAbsolutePath("/etc/hosts"), "/etc/hosts");
    // With no base folder a relative path also comes back as given.
    ClearFileBaseFolder();
    EXPECT_EQ(PathToAbsolutePath("level0"), "level0");
    SetFileBaseFolder(m_Folder.Path().c_str());
}

TEST_F(FileTest, WriteModeCreatesAndTruncates)
{
    File file;
    ASSERT_TRUE(file.Open("data.bin", kWritePermission));
    EXPECT_EQ(file.GetPath(), "data.bin");
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_TRUE(file.Close());
    // Close forgets the path, so an empty path goes with a closed file.
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_EQ(GetFileLength("data.bin"), 10);

    // The same File object can be opened again after Close. Write mode drops the ten old bytes, so
    // the result is "ab" and not "ab23456789".
    ASSERT_TRUE(file.Open("data.bin", kWritePermission));
    EXPECT_TRUE(file.Write("ab", 2));
    file.Close();
    EXPECT_EQ(Contents("data.bin"), "ab");
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, AppendModeStartsAtTheEnd)
{
    MakeFile("log.bin", std::string(100, 'x'));
    File file;
    ASSERT_TRUE(file.Open("log.bin", kAppendPermission));
    // The position starts at the existing length, 100, and not at 0, so ten more bytes bring it to
    // 110.
    EXPECT_EQ(file.GetPosition(), 100);
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetPosition(), 110);
    file.Close();
    EXPECT_EQ(GetFileLength("log.bin"), 110);
}

// A C stream opened for update needs a seek or flush between a read and a following write, and a
// seek between a write and a following read, even where the position already matches. Leaving out
// the seek because the tracked position is right would break the steps below.
TEST_F(FileTest, ReadWriteModeUpdatesInPlace)
{
    MakeFile("rw.bin", "abcdefgh");
    File file;
    ASSERT_TRUE(file.Open("rw.bin", kReadWritePermission));
    char buffer[4] = {};
    EXPECT_EQ(file.Read(0, buffer, 4), 4);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
    // A write right after a read at the same position, and a read right after a write.
    EXPECT_TRUE(file.WriteAt(4, "WX", 2));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_EQ(file.Read(6, buffer, 2), 2);
    EXPECT_EQ(std::memcmp(buffer, "gh", 2), 0);
    EXPECT_TRUE(file.WriteAt(0, "Z", 1));
    file.Close();
    // Traced through: "abcdefgh" becomes "abcdWXgh" after the write at 4, then "ZbcdWXgh" after
    // the write at 0. The other bytes survive because this mode does not truncate.
    EXPECT_EQ(Contents("rw.bin"), "ZbcdWXgh");
}

TEST_F(FileTest, ReadWriteModeNeedsAnExistingFile)
{
    File file;
    // Unlike write mode, read-write mode does not create the file. The message carries the path as
    // the caller gave it, not the resolved one.
    EXPECT_FALSE(file.Open("absent.bin", kReadWritePermission));
    ExpectOneError("Failed to open file at path: absent.bin");
}

TEST_F(FileTest, UnknownModeOpensNothing)
{
    MakeFile("some.bin", "x");
    File file;
    // The file exists, so the mode value is what makes the open fail, with the same message as for
    // a missing file.
    EXPECT_FALSE(file.Open("some.bin", 4));
    EXPECT_FALSE(file.IsOpen());
    ExpectOneError("Failed to open file at path: some.bin");
}

TEST_F(FileTest, OpenFailureReportsUnlessSilent)
{
    File file;
    EXPECT_FALSE(file.Open("missing/file.bin", kReadPermission));
    ExpectOneError("Failed to open file at path: missing/file.bin");

    // The silent flag drops the message but not the failure result.
    EXPECT_FALSE(file.Open("missing/file.bin", kReadPermission, kSilentReturnOnOpenFail));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, ReadingPastTheEndReturnsWhatExists)
{
    MakeFile("short.bin", "hello");
    File file;
    ASSERT_TRUE(file.Open("short.bin", kReadPermission));
    char buffer[16] = {};
    // Five bytes less an offset of 3 leave 2, although 16 were asked for. The position advances by
    // what was read, 3 + 2 = 5.
    EXPECT_EQ(file.Read(3, buffer, 16), 2);
    EXPECT_EQ(std::memcmp(buffer, "lo", 2), 0);
    EXPECT_EQ(file.GetPosition(), 5);
    // Reading at the end is no error: it returns 0 and keeps the position at 5 instead of
    // invalidating it.
    EXPECT_EQ(file.Read(5, buffer, 16), 0);
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.GetPosition(), 5);
    file.Close();
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, SequentialReadsFollowEachOther)
{
    MakeFile("seq.bin", "abcdef");
    File file;
    ASSERT_TRUE(file.Open("seq.bin", kReadPermission));
    char buffer[3] = {};
    EXPECT_EQ(file.ReadSequential(buffer, 3), 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    // Position 3 is where the sequential read stopped, so both kinds of read share one position.
    EXPECT_EQ(file.Read(3, buffer, 3), 3);
    EXPECT_EQ(std::memcmp(buffer, "def", 3), 0);
    // Going back to 1 and reading two bytes puts the position at 3 again.
    EXPECT_EQ(file.Read(1, buffer, 2), 2);
    EXPECT_EQ(std::memcmp(buffer, "bc", 2), 0);
    EXPECT_EQ(file.GetPosition(), 3);
    file.Close();
}

TEST_F(FileTest, AFailedSeekInvalidatesThePositionAndTheNextReadSeeksAgain)
{
    MakeFile("seek.bin", "abcdef");
    File file;
    ASSERT_TRUE(file.Open("seek.bin", kReadPermission));
    char buffer[2] = {};
    EXPECT_EQ(file.Read(-4, buffer, 2), 0);
    // -1 means that the position is unknown after a failure.
    EXPECT_EQ(file.GetPosition(), -1);
    // A negative position never reaches the stream, even when it equals the invalid one.
    EXPECT_EQ(file.Read(-1, buffer, 2), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_FALSE(file.WriteAt(-1, "x", 1));
    EXPECT_EQ(file.GetPosition(), -1);
    // A read at a valid explicit position recovers from the unknown state: it seeks to 2, reads
    // two bytes and ends at 4.
    EXPECT_EQ(file.Read(2, buffer, 2), 2);
    EXPECT_EQ(std::memcmp(buffer, "cd", 2), 0);
    EXPECT_EQ(file.GetPosition(), 4);
    file.Close();
    // Seek and short-read failures are not reported.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, SequentialAccessAfterAFailedSeekContinuesFromTheStream)
{
    MakeFile("resync.bin", "abcdef");
    File file;
    ASSERT_TRUE(file.Open("resync.bin", kReadPermission));
    char buffer[2] = {};
    EXPECT_EQ(file.Read(2, buffer, 2), 2);
    EXPECT_EQ(file.Read(-1, buffer, 2), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    // The first read left the stream at 4, and the refused read changed the tracked position but
    // not the stream. The sequential read therefore yields "ef", and the position becomes known
    // again as 6.
    EXPECT_EQ(file.ReadSequential(buffer, 2), 2);
    EXPECT_EQ(std::memcmp(buffer, "ef", 2), 0);
    EXPECT_EQ(file.GetPosition(), 6);
    file.Close();
}

TEST_F(FileTest, AFailedWriteInvalidatesThePosition)
{
    MakeFile("ro.bin", "abc");
    File file;
    ASSERT_TRUE(file.Open("ro.bin", kReadPermission));
    // The file was opened for reading, so the write fails. The return value and the lost position
    // are the sole signs of it, as nothing is logged.
    EXPECT_FALSE(file.WriteAt(0, "xyz", 3));
    EXPECT_EQ(file.GetPosition(), -1);
    file.Close();
    EXPECT_EQ(Contents("ro.bin"), "abc");
    EXPECT_EQ(m_Log.Count(), 0u);
}

// Reads and writes on a File that was never opened each log one message and return 0 or false,
// while Close succeeds quietly.
TEST_F(FileTest, OperationsOnAClosedFileReport)
{
    File file;
    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 0);
    ExpectOneError("Reading failed because the file was not opened");
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    ExpectOneError("Reading failed because the file was not opened");
    EXPECT_FALSE(file.WriteAt(0, buffer, 4));
    ExpectOneError("Writing failed because the file was not opened");
    EXPECT_FALSE(file.Write(buffer, 4));
    ExpectOneError("Writing failed because the file was not opened");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, CloseReportsBufferedBytesThatCouldNotBeWritten)
{
    // The full device takes the small write into the stream's buffer; the
    // failure shows only when close flushes it.
    File file;
    ASSERT_TRUE(file.Open("/dev/full", kWritePermission));
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_FALSE(file.Close());
    ExpectOneError("Closing file /dev/full");
    // A failed close still lets go of the file: the path is empty and the object counts as closed.
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_FALSE(file.IsOpen());
    // Closing again has nothing left to fail.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, RetryingOnAMissingFileWaitsAboutFourSleepsAndReportsOnce)
{
    File file;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open("never.bin", kReadPermission, kRetryOnOpenFail));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Four sleeps in at least 0.8 seconds come to about 0.2 seconds each. The upper bound leaves
    // room for a slow machine.
    EXPECT_GE(seconds, 0.8);
    EXPECT_LT(seconds, 3.0);
    ExpectOneError("Failed to open file at path: never.bin");

    // The two flags combine: the open still fails after retrying, but without the final message.
    EXPECT_FALSE(file.Open("never.bin", kReadPermission, kRetryOnOpenFail | kSilentReturnOnOpenFail));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, RetryingSucceedsWithoutWaitingWhenTheFileIsThere)
{
    MakeFile("there.bin", "x");
    File file;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(file.Open("there.bin", kReadPermission, kRetryOnOpenFail));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The limit is about the length of one sleep, so waiting even once before the successful open
    // would fail here.
    EXPECT_LT(seconds, 0.2);
    file.Close();
}

TEST_F(FileTest, WholeFileOperations)
{
    MakeFile("whole.bin", "0123456789");
    EXPECT_EQ(GetFileLength("whole.bin"), 10);
    // A missing file has length 0 and logs nothing, so the length alone does not tell it from an
    // empty file.
    EXPECT_EQ(GetFileLength("nothing.bin"), 0);
    EXPECT_EQ(m_Log.Count(), 0u);

    char buffer[10] = {};
    EXPECT_TRUE(ReadFromFile("whole.bin", buffer, 4));
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    EXPECT_TRUE(ReadFromFile("whole.bin", buffer, 10));
    char big[11];
    // ReadFromFile succeeds when it gets the full count. Asking for 11 bytes of a 10-byte file
    // fails, while asking for 4 is fine.
    EXPECT_FALSE(ReadFromFile("whole.bin", big, 11));

    // The old text shows that reading replaces the string instead of appending to it.
    EngineString text = "stale";
    EXPECT_TRUE(ReadStringFromFile(text, "whole.bin"));
    EXPECT_EQ(text, "0123456789");

    EXPECT_FALSE(ReadStringFromFile(text, "nothing.bin"));
    // A failed read empties the string too, so callers must use the return value to tell a missing
    // file from an empty one.
    EXPECT_TRUE(text.empty());
    ExpectOneError("Failed to open file at path: nothing.bin");

    MakeFile("empty.bin", "");
    EXPECT_TRUE(ReadStringFromFile(text, "empty.bin"));
    EXPECT_TRUE(text.empty());
}

TEST_F(FileTest, FilesBeyondThe32BitLimitAreRefused)
{
    // A sparse file: no disk space is used.
    std::string path = m_Folder / "huge.bin";
    // The system call knows nothing of the base folder, hence the full path built above.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    // The size is 2147483648, one more than a signed 32-bit int can hold. The cast comes before
    // the shift because shifting a plain int that far would not fit its type.
    bool sized = ::ftruncate(descriptor, off_t(1) << 31) == 0;
    ::close(descriptor);
    if (!sized)
        GTEST_SKIP() << "the temporary folder cannot hold a 2 GiB sparse file";
    // An oversized file looks like a missing one here: length 0, and a string read that fails
    // without a message.
    EXPECT_EQ(GetFileLength("huge.bin"), 0);
    EngineString text = "stale";
    EXPECT_FALSE(ReadStringFromFile(text, "huge.bin"));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, WriteBytesToFileReportsAFullDevice)
{
    struct stat status;
    if (::stat("/dev/full", &status) != 0)
        GTEST_SKIP() << "no /dev/full";
    // The helper has to notice the failure of the flush, since four bytes fit into the stream's
    // buffer. It returns false without logging, whereas File::Close on the same device logs a
    // message.
    EXPECT_FALSE(WriteBytesToFile("data", 4, "/dev/full"));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(FileTest, WriteBytesToFileInAMissingFolderFails)
{
    // Missing folders are not created on the way, and the failed open is reported.
    EXPECT_FALSE(WriteBytesToFile("data", 4, "no/such/folder/file.bin"));
    ExpectOneError("Failed to open file at path: no/such/folder/file.bin");
}

// An empty buffer may come without storage (an empty vector's data()): nothing is handed to the C library.
TEST_F(FileTest, WritingNothingFromANullBufferSucceedsAndLeavesTheFileAsItWas)
{
    EXPECT_TRUE(WriteBytesToFile(nullptr, 0, "empty.bin"));
    EXPECT_EQ(GetFileLength("empty.bin"), 0);

    File file;
    ASSERT_TRUE(file.Open("data.bin", kWritePermission));
    EXPECT_TRUE(file.Write("abc", 3));
    EXPECT_TRUE(file.Write(nullptr, 0));
    // A write of no bytes still moves the position to 1, so the following "X" replaces the "b" of
    // "abc".
    EXPECT_TRUE(file.WriteAt(1, nullptr, 0));
    EXPECT_EQ(file.GetPosition(), 1);
    EXPECT_TRUE(file.Write("X", 1));
    file.Close();
    EXPECT_EQ(Contents("data.bin"), "aXc");
    EXPECT_EQ(m_Log.Count(), 0u);
}
