/*
 * Drives the preferences store through its public calls and compares what it keeps in memory,
 * writes to its file and logs. The fixture gives each test a store file in its own temporary
 * folder; setting the same path again drops the values in memory, so the next use reads the file.
 * Failures that need process limits or a replaced file are played in a forked child, which returns
 * a transcript for the parent to compare. Later tests build store files byte by byte to reach the
 * parser's checks. A log message that a test does not take or clear makes it fail at the end.
 */
#include <cstdio>
#include <gtest/gtest.h>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Platform/ChildProcess.h"

#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testsupport::InChildProcess;

// The names in a folder, sorted, one per line.
std::string FolderListing(const std::string& folder)
{
    // The set holds full paths. With the folder "/t/prefs" (8 characters) the cut starts at 9, so
    // "/t/prefs/store.bin" becomes "store.bin". The folder must be given without a trailing slash.
    EngineStringSet names;
    GetFolderContentsAtPath(folder.c_str(), names);
    std::string listing;
    for (const EngineString& name : names)
        listing += std::string(name.c_str()).substr(folder.size() + 1) + "\n";
    return listing;
}

// The members are destroyed in reverse order after TearDown, so the store has already left the
// folder when the folder object goes.
class PlayerPrefsTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    ScopedLogCapture m_Log;
    std::string m_StorePath;

    void SetUp() override
    {
        // The "prefs" folder is not made here; the store creates it with its first write. A test
        // that places a file there before any Sync has to make the folder itself.
        m_StorePath = m_Folder / "prefs/store.bin";
        PlayerPrefs::SetStorePath(m_StorePath.c_str());
    }

    void TearDown() override
    {
        // The path is reset before the log is checked, so a message caused by leaving the store is
        // counted too.
        PlayerPrefs::SetStorePath("");
        EXPECT_EQ(m_Log.Count(), 0u) << m_Log.All();
    }

    // Reads the store again from its file.
    void Reload() { PlayerPrefs::SetStorePath(m_StorePath.c_str()); }

    // The bytes are copied by length, because the file holds NUL bytes in its numbers. A failed
    // read is an EXPECT, since an ASSERT cannot return from a function that gives back a value.
    std::string FileBytes()
    {
        EngineString bytes;
        EXPECT_TRUE(ReadStringFromFile(bytes, m_StorePath.c_str()));
        return std::string(bytes.data(), bytes.size());
    }

    static std::string ReadAllBytes(const std::string& path)
    {
        EngineString bytes;
        EXPECT_TRUE(ReadStringFromFile(bytes, path.c_str())) << path;
        return std::string(bytes.data(), bytes.size());
    }

    void WriteFileBytes(const std::string& bytes)
    {
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), m_StorePath.c_str()));
    }

    // Expects exactly one message and clears it, so that TearDown finds the log empty and a
    // following round starts from zero. The ASSERT guards the index below it, but leaves only this
    // helper; the calling test goes on.
    void ExpectDamagedReport(const char* reason, const std::string& aside)
    {
        ASSERT_EQ(m_Log.Count(), 1u) << m_Log.All();
        EXPECT_EQ(MessageOf(m_Log.Texts()[0]), "Preferences file " + m_StorePath + " is damaged (" + reason +
                                                   "), moved aside to " + m_StorePath + aside +
                                                   "; starting with empty preferences");
        m_Log.Clear();
    }

    // The message lines captured so far, one per line; the capture is emptied.
    std::string TakeMessages()
    {
        std::string messages;
        for (const std::string& text : m_Log.Texts())
            messages += MessageOf(text) + "\n";
        m_Log.Clear();
        return messages;
    }
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesKeepTheirType)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("count", 42));
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), 42);
    // A value read as another kind is treated like a missing one: the caller's default comes back,
    // not 42 converted to 42.0 or "42".
    EXPECT_EQ(PlayerPrefs::GetFloat("count", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("count", "default"), "default");

    EXPECT_TRUE(PlayerPrefs::SetFloat("ratio", 3.5f));
    EXPECT_EQ(PlayerPrefs::GetFloat("ratio", 0.0f), 3.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("ratio", 7), 7);

    EXPECT_TRUE(PlayerPrefs::SetString("name", "kavra"));
    EXPECT_EQ(PlayerPrefs::GetString("name"), "kavra");
    EXPECT_EQ(PlayerPrefs::GetInt("name", 9), 9);

    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
}

TEST_F(PlayerPrefsTest, AtSignAndUnderscoreNameOneKey)
{
    PlayerPrefs::SetInt("player@score", 10);
    EXPECT_EQ(PlayerPrefs::GetInt("player_score", 0), 10);
    PlayerPrefs::SetInt("player_score", 11);
    EXPECT_EQ(PlayerPrefs::GetInt("player@score", 0), 11);

    // A key is cut at its first NUL byte.
    PlayerPrefs::SetInt(EngineString("cut\0tail", 8), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("cut", 0), 3);
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyDeleteAll)
{
    PlayerPrefs::SetString("empty", "");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::DeleteKey("never-there");

    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("empty"));
}

TEST_F(PlayerPrefsTest, SyncWritesAndAReloadReadsBack)
{
    PlayerPrefs::SetInt("KavraGraphicsQuality", 3);
    PlayerPrefs::SetFloat("volume", -0.25f);
    PlayerPrefs::SetString("profile", "{\"cars\":[1,2,3]}");
    // Bytes that are not valid UTF-8 must come back unchanged, so the store may not check or
    // convert the text.
    EngineString binary("a\xff\x01", 3);
    PlayerPrefs::SetString("bytes", binary);
    PlayerPrefs::Sync();
    // No temporary file is left beside the store.
    EXPECT_EQ(FolderListing(m_Folder / "prefs"), "store.bin\n");

    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("KavraGraphicsQuality", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), -0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("profile"), "{\"cars\":[1,2,3]}");
    EXPECT_EQ(PlayerPrefs::GetString("bytes"), binary);
}

TEST_F(PlayerPrefsTest, ChangesAreWrittenOnlyBySync)
{
    PlayerPrefs::SetInt("x", 1);
    PlayerPrefs::Sync();
    std::string before = FileBytes();
    PlayerPrefs::SetInt("x", 2);
    // The new value is in memory only; the file stays byte for byte the same until Sync.
    EXPECT_EQ(FileBytes(), before);
    PlayerPrefs::Sync();
    EXPECT_NE(FileBytes(), before);
}

TEST_F(PlayerPrefsTest, ChangingTheStorePathWritesPendingChangesFirst)
{
    PlayerPrefs::SetInt("pending", 8);
    PlayerPrefs::SetStorePath((m_Folder / "other.bin").c_str());
    // The other file does not exist, so the store there is empty. Going back then finds 8 in the
    // first file although Sync was not called: the switch itself wrote it.
    EXPECT_FALSE(PlayerPrefs::HasKey("pending"));
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("pending", 0), 8);
}

TEST_F(PlayerPrefsTest, AMissingFileIsAnEmptyStoreWithoutReport)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(PlayerPrefsTest, ATruncatedFileIsNeverHalfApplied)
{
    PlayerPrefs::SetInt("first", 1);
    PlayerPrefs::SetString("second", std::string(100, 's').c_str());
    PlayerPrefs::SetInt("third", 3);
    PlayerPrefs::Sync();
    // 171 bytes: a header of 16, the integer entries of 18 each (type 1, key length 4, key 5,
    // value 8), the string entry of 115 (1 + 4 + 6 + 4 + 100) and the checksum of 4.
    std::string whole = FileBytes();

    // Every cut, from the empty file to one byte short, loses everything and is reported.
    for (size_t cut : {size_t(0), size_t(5), size_t(16), size_t(30), whole.size() / 2, whole.size() - 1})
    {
        // The file has to be written anew for each cut, because loading a damaged file moves it
        // away from the store's path.
        WriteFileBytes(whole.substr(0, cut));
        Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("first")) << "cut at " << cut;
        EXPECT_FALSE(PlayerPrefs::HasKey("third")) << "cut at " << cut;
        ASSERT_EQ(m_Log.Count(), 1u) << "cut at " << cut;
        EXPECT_NE(m_Log.Texts()[0].find("is damaged"), std::string::npos);
        m_Log.Clear();
        EXPECT_TRUE(IsFileCreated((m_StorePath + ".damaged").c_str()));
    }
}

TEST_F(PlayerPrefsTest, DamagedFilesAreReportedMovedAsideAndStartEmpty)
{
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Sync();
    std::string whole = FileBytes();

    std::string flipped = whole;
    // Byte 20 is the high byte of the first key's length, which the flip makes huge. The report
    // still names the checksum, so the checksum is compared before any entry is trusted.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
    WriteFileBytes(flipped);
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    ExpectDamagedReport("checksum mismatch", ".damaged");
    EXPECT_FALSE(IsFileCreated(m_StorePath.c_str()));
    EXPECT_TRUE(IsFileCreated((m_StorePath + ".damaged").c_str()));

    WriteFileBytes("not a preferences file at all");
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    // The first damaged copy still holds the plain ".damaged" name, so the second gets a number
    // instead of replacing it.
    ExpectDamagedReport("not a preferences file", ".damaged-1");

    // The store keeps working and the next write makes a sound file again.
    PlayerPrefs::SetInt("fresh", 5);
    PlayerPrefs::Sync();
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", 0), 5);
}

TEST_F(PlayerPrefsTest, EveryDamagedCopyIsKeptUnderANameOfItsOwn)
{
    // Nothing has been saved in this test yet, so the folder does not exist and mkdir must
    // succeed.
    ASSERT_EQ(::mkdir((m_Folder / "prefs").c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytesToFile("older copy", 10, (m_StorePath + ".damaged").c_str()));
    const std::string damaged[] = {"first damage", "second damage", "third damage"};
    for (size_t i = 0; i < 3; ++i)
    {
        WriteFileBytes(damaged[i]);
        Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
        // The older copy occupies ".damaged", so the three rounds give ".damaged-1", ".damaged-2"
        // and ".damaged-3". The contents are compared afterwards to show that no copy was
        // overwritten.
        ExpectDamagedReport("not a preferences file", ".damaged-" + std::to_string(i + 1));
    }
    EXPECT_EQ(ReadAllBytes(m_StorePath + ".damaged"), "older copy");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAllBytes(m_StorePath + ".damaged-" + std::to_string(i + 1)), damaged[i]);
}

TEST_F(PlayerPrefsTest, AFileThatCannotBeReadIsLeftAsItIsAndNeverSavedOver)
{
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Sync();
    const std::string whole = FileBytes();

    // One way to make reading fail, with the reason the log must give. The flag tells the parent
    // whether the store file itself should still be there unchanged, or was replaced by the
    // preparation and has to be put back.
    struct Case
    {
        const char* name;
        // Prepares the failure in the child; the file the store finds is checked in the parent.
        void (*prepare)(const std::string& storePath);
        const char* reason;
        bool storeFileKept;
    };
    const Case cases[] = {
        // The process's own memory at address 0 is never mapped: reading it fails with an I/O error.
        {"read error",
         [](const std::string& storePath)
         {
             ::unlink(storePath.c_str());
             // The link makes the store open a file that opens normally but whose first read
             // fails, which tests the read and not the open.
             if (::symlink("/proc/self/mem", storePath.c_str()) != 0)
                 ::_exit(3);
         },
         "read error: Input/output error", false},
        {"folder in its place",
         [](const std::string& storePath)
         {
             ::unlink(storePath.c_str());
             ::mkdir(storePath.c_str(), 0755);
         },
         "not a regular file", false},
    };
    for (const Case& c : cases)
    {
        // An expectation that fails in the child would not reach the parent's test result, so the
        // child puts what it saw into one text and the parent compares that. Files the child
        // changes are the parent's files too; only memory and limits are separate.
        std::string transcript = InChildProcess(
            [&]
            {
                // The store reads its file at first use, not when the path is set. Preparing the
                // failure after this call therefore still takes effect, at HasKey.
                Reload();
                rlimit before;
                ::getrlimit(RLIMIT_NOFILE, &before);
                c.prepare(m_StorePath);
                bool found = PlayerPrefs::HasKey("kept");
                ::setrlimit(RLIMIT_NOFILE, &before);
                std::string messages = TakeMessages();
                // Both a changed value and an emptied store are refused by Sync, which gives two
                // refusal messages. The failed read itself is reported just once.
                PlayerPrefs::SetInt("new", 2);
                PlayerPrefs::Sync();
                PlayerPrefs::DeleteAll();
                PlayerPrefs::Sync();
                messages += TakeMessages();
                return std::string(found ? "kept\n" : "empty\n") + messages +
                       FolderListing(m_Folder / "prefs");
            });
        const std::string refusal = "Could not write preferences file " + m_StorePath +
                                    ": it could not be read and is not replaced\n";
        // The listing at the end shows that nothing was moved aside and no temporary file was
        // left: an unreadable file is not treated as a damaged one.
        EXPECT_EQ(transcript, "empty\nCould not read preferences file " + m_StorePath + " (" + c.reason +
                                  "); starting with empty preferences that are not saved over it\n" +
                                  refusal + refusal + "store.bin\n")
            << c.name;
        if (c.storeFileKept)
            EXPECT_EQ(FileBytes(), whole) << c.name;
        else
        {
            // The store's path now holds a link or a folder. It is removed and the good bytes are
            // written back, so that the next case and the final check start from the same file.
            DeleteFileOrDirectory(m_StorePath.c_str());
            WriteFileBytes(whole);
        }
    }
    // Opening the store again reads the file once it can be read.
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 1);
}

// Every descriptor number from the lowest free one on is refused.
void RefuseNewDescriptors()
{
    // dup returns the lowest free number, so everything below it is in use. If 0 to 4 are open it
    // returns 5; a limit of 5 then leaves those five working and makes the next open fail with
    // "Too many open files".
    int lowest = ::dup(0);
    ::close(lowest);
    rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit is lowered. The hard limit stays, so the caller can restore the saved
    // limits without privileges.
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A read that fails once (no descriptor free at first use) must not cost the session its writes: the read
// is tried again, and the session's changes go over the file's values.
TEST_F(PlayerPrefsTest, AReadThatFailsOnceIsRetriedAndTheSessionsChangesAreMergedIntoTheFile)
{
    PlayerPrefs::SetInt("progress", 42);
    PlayerPrefs::SetInt("old", 1);
    PlayerPrefs::SetInt("erased", 3);
    PlayerPrefs::Sync();

    std::string transcript = InChildProcess(
        [&]
        {
            Reload();
            rlimit before;
            ::getrlimit(RLIMIT_NOFILE, &before);
            RefuseNewDescriptors();
            // These changes cover the ways a session can differ from an unread file: a new key, a
            // changed one, a deleted one, and a key made and deleted again without the file having
            // known it.
            PlayerPrefs::SetInt("lap", 7);
            PlayerPrefs::SetInt("old", 2);
            PlayerPrefs::DeleteKey("erased");
            PlayerPrefs::SetInt("brief", 5);
            PlayerPrefs::DeleteKey("brief");
            // "progress" exists only in the file, so it cannot be seen while the file cannot be
            // read.
            const bool seenWhileRefused = PlayerPrefs::HasKey("progress");
            PlayerPrefs::Sync(); // still refused: nothing is written over the file
            ::setrlimit(RLIMIT_NOFILE, &before);
            std::string messages = TakeMessages();
            // With descriptors available again, this use repeats the read and lays the session's
            // changes over the file's values, without a Sync in between.
            const bool seenAfter = PlayerPrefs::HasKey("progress");
            PlayerPrefs::Sync();
            Reload();
            return messages + (seenWhileRefused ? "seen\n" : "unseen\n") + (seenAfter ? "seen\n" : "unseen\n") +
                   std::to_string(PlayerPrefs::GetInt("progress", 0)) + " " +
                   std::to_string(PlayerPrefs::GetInt("lap", 0)) + " " +
                   std::to_string(PlayerPrefs::GetInt("old", 0)) + " " +
                   std::to_string(PlayerPrefs::HasKey("erased")) + std::to_string(PlayerPrefs::HasKey("brief")) +
                   "\n" + TakeMessages();
        });
    // In the last line, 42 comes from the file, 7 is the session's new key and 2 replaces the
    // file's 1. The two zeros show that "erased" stayed deleted and "brief" did not return.
    EXPECT_EQ(transcript, "Could not read preferences file " + m_StorePath +
                              " (cannot be opened: Too many open files); starting with empty preferences that "
                              "are not saved over it\nCould not write preferences file " +
                              m_StorePath + ": it could not be read and is not replaced\nunseen\nseen\n42 7 2 00\n");

    // DeleteAll made while the file could not be read empties the file's values too.
    transcript = InChildProcess(
        [&]
        {
            Reload();
            rlimit before;
            ::getrlimit(RLIMIT_NOFILE, &before);
            RefuseNewDescriptors();
            PlayerPrefs::SetInt("gone", 1);
            PlayerPrefs::DeleteAll();
            // The order matters: a key set after DeleteAll survives, while "gone" and the file's
            // own values do not. That gives 0, 0 and 9.
            PlayerPrefs::SetInt("fresh", 9);
            ::setrlimit(RLIMIT_NOFILE, &before);
            // The report of the failed read was checked above, so it is dropped here and the
            // transcript shows only what the later calls log.
            m_Log.Clear();
            PlayerPrefs::Sync();
            Reload();
            return std::to_string(PlayerPrefs::HasKey("progress")) + std::to_string(PlayerPrefs::HasKey("gone")) +
                   std::to_string(PlayerPrefs::GetInt("fresh", 0)) + "\n" + TakeMessages();
        });
    EXPECT_EQ(transcript, "009\n");
}

// One limit on both sides: the store never writes a file its reader would take for damage.
TEST_F(PlayerPrefsTest, AValueThatWouldMakeTheFileTooLargeIsRefused)
{
    PlayerPrefs::SetInt("kept", 1);
    // Header and CRC, the integer entry and the string entry's own bytes leave this much for the text.
    const size_t room = 64u * 1024u * 1024u - (16 + 4) - (1 + 4 + 4 + 8) - (1 + 4 + 5 + 4);
    EXPECT_FALSE(PlayerPrefs::SetString("first", EngineString(room + 1, 'b')));
    EXPECT_FALSE(PlayerPrefs::HasKey("first"));
    EXPECT_TRUE(PlayerPrefs::SetString("first", EngineString(room, 'b')));
    // The store is full: nothing more fits, and a refused value leaves the old one.
    EXPECT_FALSE(PlayerPrefs::SetInt("another", 1));
    EXPECT_FALSE(PlayerPrefs::HasKey("another"));
    EXPECT_FALSE(PlayerPrefs::SetString("first", EngineString(room + 1, 'c')));
    // Replacing a value counts the new size only.
    EXPECT_TRUE(PlayerPrefs::SetString("first", "short"));
    // The long text fits only because "short" is no longer counted. If the old value's size were
    // added to the new one's, this would go over the limit.
    EXPECT_TRUE(PlayerPrefs::SetString("first", EngineString(room, 'd')));
    PlayerPrefs::Sync();
    Reload();
    EXPECT_EQ(PlayerPrefs::GetString("first").size(), room) << "the largest store still reads back";
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 1);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Sync();
}

TEST_F(PlayerPrefsTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    PlayerPrefs::SetInt("old", 1);
    PlayerPrefs::Sync();
    const std::string before = FileBytes();

    std::string transcript = InChildProcess(
        [&]
        {
            // A file-size limit of one byte makes the new file's write fail.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            rlimit small = limit;
            // The signal for passing the file-size limit would end the process by default. Since
            // it is ignored, the write returns an error that the store can report. Again only the
            // soft limit changes, so it can be raised afterwards.
            small.rlim_cur = 1;
            ::setrlimit(RLIMIT_FSIZE, &small);
            PlayerPrefs::SetInt("new", 2);
            PlayerPrefs::Sync();
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string messages = TakeMessages();
            // The old file is whole after the failed write, so the new contents cannot have been
            // written into it directly. The listing shows that the unfinished file was removed as
            // well.
            bool unchanged = FileBytes() == before;
            std::string listing = FolderListing(m_Folder / "prefs");

            // The change stays pending and goes out with the next successful sync.
            PlayerPrefs::Sync();
            Reload();
            return messages + (unchanged ? "unchanged\n" : "changed\n") + listing +
                   std::to_string(PlayerPrefs::GetInt("new", 0)) + "\n" + TakeMessages();
        });
    // The 2 at the end proves that the failed Sync did not mark the change as saved.
    EXPECT_EQ(transcript, "Could not write preferences file " + m_StorePath + "\nunchanged\nstore.bin\n2\n");
}

TEST_F(PlayerPrefsTest, TwoProcessesSavingAtOnceAlwaysLeaveAWholeFile)
{
    constexpr int kSaves = 150;
    // Larger than one write, so that saves of the two processes would interleave in a shared file.
    const std::string values[] = {std::string(40000, 'a'), std::string(40000, 'b')};
    pid_t writers[2];
    for (int w = 0; w < 2; ++w)
    {
        // Each child gets its own copy of the store in memory, and the two share only the file.
        // The children leave through _exit, so they do not run TearDown or the fixture's
        // destructors in the shared temporary folder.
        writers[w] = ::fork();
        if (writers[w] == 0)
        {
            for (int i = 0; i < kSaves; ++i)
            {
                PlayerPrefs::SetString("owner", values[w].c_str());
                PlayerPrefs::SetInt("save", i);
                PlayerPrefs::Sync();
                if (m_Log.Count() != 0)
                {
                    // The child's log capture is invisible to the parent, so the text goes to
                    // stderr and the exit status carries the failure.
                    std::fprintf(stderr, "writer %d, save %d: %s\n", w, i, m_Log.All().c_str());
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ASSERT_GT(writers[w], 0);
    }

    // Meanwhile every read finds one writer's store, whole.
    int running = 2;
    int reads = 0;
    while (running > 0)
    {
        Reload();
        EngineString owner = PlayerPrefs::GetString("owner");
        // An empty owner is normal until the first save has arrived. From then on the text must be
        // 40000 equal letters from one writer; a mixture or a short text would be a torn file.
        if (!owner.empty())
        {
            ++reads;
            EXPECT_TRUE(owner == values[0].c_str() || owner == values[1].c_str());
        }
        ASSERT_EQ(m_Log.Count(), 0u) << m_Log.All();
        for (pid_t& writer : writers)
        {
            int status = 0;
            // WNOHANG lets the loop keep reading while the writers run. A finished writer is set
            // to 0 and skipped, because waitpid with 0 would wait for any child of the process
            // group.
            if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == writer)
            {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed a save";
                writer = 0;
                --running;
            }
        }
    }
    EXPECT_GT(reads, 0);
    Reload();
    // Whichever writer saves last, its last save is number 149, and each save replaces the whole
    // file.
    EXPECT_EQ(PlayerPrefs::GetInt("save", -1), kSaves - 1);
    EXPECT_EQ(FolderListing(m_Folder / "prefs"), "store.bin\n");
}

TEST_F(PlayerPrefsTest, DefaultPathIsInTheLibraryFolder)
{
    PlayerPrefs::SetStorePath("");
    // The default path follows the folder root, which is shared by the process. TearDown resets
    // only the store path, so the test clears the root itself at the end.
    SetPlatformFoldersRoot(m_Folder.Path().c_str());
    EXPECT_EQ(PlayerPrefs::GetStorePath(),
              EngineString((m_Folder / "Library/Preferences/preferences.bin").c_str()));
    PlayerPrefs::SetInt("in-library", 1);
    PlayerPrefs::Sync();
    EXPECT_TRUE(IsFileCreated((m_Folder / "Library/Preferences/preferences.bin").c_str()));
    SetPlatformFoldersRoot("");
}

TEST_F(PlayerPrefsTest, StoreBytesParseAsTheStoreReadsItsFile)
{
    PlayerPrefs::SetInt("one", 1);
    PlayerPrefs::SetString("two", "2");
    PlayerPrefs::Sync();
    const std::string whole = FileBytes();
    const char* reason = nullptr;
    // The return value is the number of values, or -1 for damage. On success the reason is left as
    // it was; a null pointer may be passed when no reason is wanted.
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), whole.size(), &reason), 2);
    EXPECT_EQ(reason, nullptr);

    std::string flipped = whole;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(flipped.data(), flipped.size(), &reason), -1);
    EXPECT_STREQ(reason, "checksum mismatch");
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), 7, &reason), -1);
    EXPECT_STREQ(reason, "not a preferences file");
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), whole.size(), nullptr), 2);

    // Damaged bodies under a valid checksum (as a damaged writer would seal them) reach the body's checks.
    auto reseal = [](std::string body)
    {
        body.resize(body.size() - 4);
        const uint32_t crc = ComputeCRC32(body.data(), body.size());
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<char>((crc >> (8 * i)) & 0xffu));
        return body;
    };
    // Overwrites one header word in a copy of the good bytes: offset 8 is the version, offset 12
    // the entry count.
    auto withWord = [&](size_t offset, uint32_t word)
    {
        std::string body = whole;
        for (int i = 0; i < 4; ++i)
            body[offset + size_t(i)] = static_cast<char>((word >> (8 * i)) & 0xffu);
        return reseal(body);
    };
    std::string unknownType = whole;
    unknownType[16] = 9; // the first entry's value type
    std::string shortEntry = whole;
    // The file is 49 bytes long and its checksum begins at 45, so this removes byte 44, the end of
    // the last entry. Whichever entry is stored last, it becomes one byte short.
    shortEntry.erase(shortEntry.size() - 5, 1); // the last byte before the checksum
    const struct
    {
        std::string bytes;
        const char* reason;
    } damaged[] = {
        {withWord(8, 99), "unsupported version"},
        {withWord(12, 1000000), "entry count exceeds the file"},
        {reseal(unknownType), "unknown value type"},
        {reseal(shortEntry), "truncated entry"},
        {withWord(12, 1), "unexpected bytes after the last entry"},
    };
    for (const auto& c : damaged)
    {
        reason = nullptr;
        EXPECT_EQ(PlayerPrefs::ParseStoreBytes(c.bytes.data(), c.bytes.size(), &reason), -1) << c.reason;
        EXPECT_STREQ(reason, c.reason);
    }

    // The store itself is untouched.
    EXPECT_EQ(PlayerPrefs::GetInt("one", 0), 1);
}

TEST_F(PlayerPrefsTest, TypedReadsTakeOnlyTheirKinds)
{
    PlayerPrefs::SetInt("int", -5);
    // The low 32 bits of 2^32 + 7 are 7. Those of -2^40 - 2 are the bits of -2, because 2^40
    // touches only the upper half.
    PlayerPrefs::SetInt64("wide", (int64_t(1) << 32) + 7);
    PlayerPrefs::SetInt64("negative wide", -(int64_t(1) << 40) - 2);
    PlayerPrefs::SetBool("bool", true);
    PlayerPrefs::SetFloat("float", 3.5f);
    PlayerPrefs::SetDouble("double", 0.25);
    PlayerPrefs::SetString("string", "12");
    PlayerPrefs::SetString("empty", "");

    const struct
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        // Every integer kind reads as an integer, cut to 32 bits; nothing else does.
        {"int", -5, -1.0f, "default"},
        {"wide", 7, -1.0f, "default"},
        {"negative wide", -2, -1.0f, "default"},
        {"bool", 1, -1.0f, "default"},
        // Floats and doubles read as floats, never as integers made from them.
        {"float", 99, 3.5f, "default"},
        {"double", 99, 0.25f, "default"},
        // Strings only as strings, also when they look like numbers.
        {"string", 99, -1.0f, "12"},
        {"empty", 99, -1.0f, ""},
        {"missing", 99, -1.0f, "default"},
    };
    // The first pass reads the values from memory, the second after a trip through the file, so a
    // kind that is lost in writing or parsing shows up there.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, 99), c.asInt) << c.key;
            EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat) << c.key;
            EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.asString) << c.key;
        }
        // The kinds survive the file.
        PlayerPrefs::Sync();
        Reload();
    }
    PlayerPrefs::SetBool("bool", false);
    EXPECT_EQ(PlayerPrefs::GetInt("bool", 99), 0);
}

TEST_F(PlayerPrefsTest, DefaultsStoreReadsConvertEveryKind)
{
    PlayerPrefs::SetInt64("wide", (int64_t(1) << 40) + 3);
    PlayerPrefs::SetInt("negative", -7);
    PlayerPrefs::SetBool("true", true);
    PlayerPrefs::SetBool("false", false);
    PlayerPrefs::SetFloat("float", -2.75f);
    // The fraction .5 is exact in a double but would be lost in a float, which has too few bits
    // for a number of this size.
    PlayerPrefs::SetDouble("double", 1734567890.5);
    PlayerPrefs::SetDouble("huge", 1e300);
    PlayerPrefs::SetDouble("nan", std::nan(""));
    PlayerPrefs::SetString("text number", "  42.9xyz");
    PlayerPrefs::SetString("text negative", "-12");
    PlayerPrefs::SetString("text exponent", "2.5e3");
    // Read as a double this text rounds to 1e20; read as an integer it stops at INT64_MAX instead
    // of wrapping.
    PlayerPrefs::SetString("text overflow", "99999999999999999999");
    PlayerPrefs::SetString("text yes", "yes");
    PlayerPrefs::SetString("text no", "no");
    PlayerPrefs::SetString("text zeros", "-0007");
    PlayerPrefs::SetString("text zero", "0");
    PlayerPrefs::SetString("text hex", "0x10");
    PlayerPrefs::SetString("text word", "inf");
    PlayerPrefs::SetString("empty", "");

    const struct
    {
        const char* key;
        double asDouble;
        int64_t asInt64;
        bool asBool;
    } cases[] = {
        {"wide", 1099511627779.0, (int64_t(1) << 40) + 3, true},
        {"negative", -7.0, -7, true},
        {"true", 1.0, 1, true},
        {"false", 0.0, 0, false},
        // Numbers toward zero; out of range saturates, NaN is 0 and false.
        {"float", -2.75, -2, true},
        {"double", 1734567890.5, 1734567890, true},
        {"huge", 1e300, INT64_MAX, true},
        {"nan", std::nan(""), 0, false},
        // Texts are parsed from their start.
        {"text number", 42.9, 42, true},
        {"text negative", -12.0, -12, true},
        {"text exponent", 2500.0, 2, true},
        {"text overflow", 1e20, INT64_MAX, true},
        {"text yes", 0.0, 0, true},
        {"text no", 0.0, 0, false},
        {"text zeros", -7.0, -7, true},
        {"text zero", 0.0, 0, false},
        {"text hex", 0.0, 0, false},
        {"text word", 0.0, 0, false},
        {"empty", 0.0, 0, false},
        {"missing", 0.0, 0, false},
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& c : cases)
        {
            // NaN does not compare equal even to itself, so it needs its own check.
            if (std::isnan(c.asDouble))
                EXPECT_TRUE(std::isnan(PlayerPrefs::GetDouble(c.key))) << c.key;
            else
                EXPECT_EQ(PlayerPrefs::GetDouble(c.key), c.asDouble) << c.key;
            EXPECT_EQ(PlayerPrefs::GetInt64(c.key), c.asInt64) << c.key;
            EXPECT_EQ(PlayerPrefs::GetBool(c.key), c.asBool) << c.key;
        }
        PlayerPrefs::Sync();
        Reload();
    }
    // The engine's own typed reads are unchanged by them: a double is no integer, a text no float.
    EXPECT_EQ(PlayerPrefs::GetInt("double", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("text number", 0.5f), 0.5f);
}

TEST_F(PlayerPrefsTest, StringsAreCutAtTheirFirstNul)
{
    // The 12 bytes are "kept", the NUL and "dropped".
    PlayerPrefs::SetString("text", EngineString("kept\0dropped", 12));
    EXPECT_EQ(PlayerPrefs::GetString("text"), "kept");
}

TEST_F(PlayerPrefsTest, DeleteAllRemovesTheEngineKeysToo)
{
    const char* keys[] = {"KavraGraphicsQuality", "StatsDone", "LastTime", "GamePlayCount", "NeverRate",
                          "AppRated_1.0",         "profile"};
    for (const char* key : keys)
        PlayerPrefs::SetString(key, "x");
    // Changes this key from a string to an integer, so deletion is tried on both kinds.
    PlayerPrefs::SetInt("KavraGraphicsQuality", 2);
    PlayerPrefs::Sync();
    PlayerPrefs::DeleteAll();
    // The keys were already saved, so this second Sync has to write the emptied store; otherwise
    // the reload would bring them back.
    PlayerPrefs::Sync();
    Reload();
    for (const char* key : keys)
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

namespace
{
// A store file of the given version and entries, sealed with its checksum.
std::string SealedStore(uint32_t version, const std::string& entries, uint32_t count)
{
    std::string bytes = "KavraPrf";
    auto word = [&](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    };
    word(version);
    word(count);
    bytes += entries;
    word(ComputeCRC32(bytes.data(), bytes.size()));
    return bytes;
}

// Builds one entry: a type byte, the key's length in four bytes, low byte first, the key and the
// raw value. A string value must bring its own four-byte length, as this function adds none.
std::string Entry(uint8_t type, const std::string& key, const std::string& value)
{
    std::string entry(1, static_cast<char>(type));
    const uint32_t length = uint32_t(key.size());
    for (int i = 0; i < 4; ++i)
        entry.push_back(static_cast<char>((length >> (8 * i)) & 0xffu));
    return entry + key + value;
}
} // namespace

// Byte strings with NULs need their lengths spelled out. 00 00 40 3f is 0x3f400000, the float
// 0.75. "Ann" stands in a literal of its own, because its A is a hex digit and would be read as
// part of the escape before it.
TEST_F(PlayerPrefsTest, VersionOneFilesStillLoad)
{
    // Version 1 kept 32-bit integers: -2 as four bytes.
    const std::string entries = Entry(1, "level", std::string("\xfe\xff\xff\xff", 4)) +
                                Entry(2, "volume", std::string("\x00\x00\x40\x3f", 4)) +
                                Entry(3, "name",
                                      std::string("\x03\x00\x00\x00"
                                                  "Ann",
                                                  7));
    ASSERT_TRUE(CreateDirectoryRecursive((m_Folder / "prefs").c_str()));
    WriteFileBytes(SealedStore(1, entries, 3));
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), -2);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");

    // Saving writes the current version, which reads back the same.
    PlayerPrefs::SetInt("saved", 1);
    PlayerPrefs::Sync();
    // Bytes 8 to 11 are the version, now 2: a file loaded as version 1 is not written back in the
    // old form.
    EXPECT_EQ(FileBytes().substr(8, 4), std::string("\x02\x00\x00\x00", 4));
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), -2);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
}

TEST_F(PlayerPrefsTest, KindsAFileVersionDoesNotKnowAreDamage)
{
    // Types 4 (double) and 5 (bool) exist from version 2 on, so the same entries are unknown in a
    // version 1 file. An integer of four bytes was whole in version 1 but is half of one in
    // version 2. Versions 0 and 3 lie just outside the known range.
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {SealedStore(1, Entry(4, "d", std::string(8, '\0')), 1), "unknown value type"},
        {SealedStore(1, Entry(5, "b", std::string(1, '\1')), 1), "unknown value type"},
        {SealedStore(2, Entry(5, "b", std::string(1, '\2')), 1), "bad bool value"},
        {SealedStore(2, Entry(1, "i", std::string(4, '\0')), 1), "truncated entry"},
        {SealedStore(2, Entry(4, "d", std::string(7, '\0')), 1), "truncated entry"},
        {SealedStore(0, "", 0), "unsupported version"},
        {SealedStore(3, "", 0), "unsupported version"},
    };
    for (const auto& c : cases)
    {
        const char* reason = nullptr;
        EXPECT_EQ(PlayerPrefs::ParseStoreBytes(c.bytes.data(), c.bytes.size(), &reason), -1) << c.reason;
        EXPECT_STREQ(reason, c.reason);
    }
    // Bools with empty keys are the smallest entries.
    std::string many;
    // Such an entry takes 1 + 4 + 0 + 1 = 6 bytes, so 100 of them take 600. A count check that
    // assumed larger entries would refuse this file.
    for (int i = 0; i < 100; ++i)
        many += Entry(5, "", std::string(1, '\1'));
    const std::string bools = SealedStore(2, many, 100);
    // The 100 entries share the empty key, so one value remains: repeated keys are accepted, and
    // the result counts values and not entries.
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(bools.data(), bools.size(), nullptr), 1);
}

TEST_F(PlayerPrefsTest, AGarbageFileInHomeIsMovedAsideAndAnotherProcessReadsTheNewStore)
{
    PlayerPrefs::SetStorePath("");
    SetPlatformFoldersRoot(m_Folder.Path().c_str());
    ASSERT_TRUE(PlayerPrefs::SetDefaultStoreName("com.kavra.racer.prefs"));
    const std::string path = m_Folder / "Library/Preferences/com.kavra.racer.prefs";
    EXPECT_EQ(PlayerPrefs::GetStorePath(), EngineString(path.c_str()));

    // The garbage must be in place before the store's first use, which is the HasKey below.
    // Nothing has been saved under this name, so the folder is made by hand.
    ASSERT_TRUE(CreateDirectoryRecursive((m_Folder / "Library/Preferences").c_str()));
    std::string garbage;
    // The bytes run 0, 239, 222 and so on, a fixed pattern that does not begin with the store's
    // signature.
    for (int i = 0; i < 300; ++i)
        garbage.push_back(static_cast<char>((i * 7919) & 0xff));
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), int(garbage.size()), path.c_str()));
    EXPECT_FALSE(PlayerPrefs::HasKey("profile"));
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(MessageOf(m_Log.Texts()[0]), "Preferences file " + path +
                                               " is damaged (not a preferences file), moved aside to " +
                                               path + ".damaged; starting with empty preferences");
    m_Log.Clear();
    EXPECT_EQ(ReadAllBytes(path + ".damaged"), garbage);

    PlayerPrefs::SetString("profile", "{\"cars\":[1]}");
    PlayerPrefs::SetInt64("coins", int64_t(1) << 33);
    PlayerPrefs::SetDouble("best", 61.125);
    PlayerPrefs::SetBool("rated", true);
    PlayerPrefs::Sync();

    // A new process finds everything in the file.
    std::string transcript = InChildProcess(
        [&]
        {
            // The child inherits the parent's values in memory. Setting the path again drops them,
            // so the results below can only come from the file.
            PlayerPrefs::SetStorePath("");
            return std::string(PlayerPrefs::GetString("profile").c_str()) + " " +
                   std::to_string(PlayerPrefs::GetInt("coins", -1)) + " " +
                   std::to_string(PlayerPrefs::GetFloat("best", 0.0f)) + " " +
                   std::to_string(PlayerPrefs::GetInt("rated", -1)) + " " + TakeMessages();
        });
    // 2^33 has 32 zero bits at its low end, so "coins" read as a 32-bit integer is 0, not the
    // default -1. Nothing follows the final space, since the child logged no message.
    EXPECT_EQ(transcript, "{\"cars\":[1]} 0 61.125000 1 ");

    // The default name and the folder root belong to the process and not to the fixture, so they
    // are put back for the tests that follow.
    ASSERT_TRUE(PlayerPrefs::SetDefaultStoreName(nullptr));
    SetPlatformFoldersRoot("");
}

TEST_F(PlayerPrefsTest, TheDefaultNameMustBeAPlainFileName)
{
    PlayerPrefs::SetStorePath("");
    SetPlatformFoldersRoot(m_Folder.Path().c_str());
    // A name with a slash could lead out of the preferences folder, and "." and ".." name folders.
    // A refused name leaves the current one in force, as the path below shows.
    for (const char* bad : {"../escape.prefs", "a/b.prefs", ".", ".."})
        EXPECT_FALSE(PlayerPrefs::SetDefaultStoreName(bad)) << bad;
    EXPECT_EQ(PlayerPrefs::GetStorePath(),
              EngineString((m_Folder / "Library/Preferences/preferences.bin").c_str()));

    // Renaming writes pending changes to the old file first.
    PlayerPrefs::SetInt("before", 1);
    ASSERT_TRUE(PlayerPrefs::SetDefaultStoreName("other.prefs"));
    EXPECT_FALSE(PlayerPrefs::HasKey("before"));
    // An empty name goes back to preferences.bin. The value set before the renaming is found there
    // without a Sync, and it was not carried into other.prefs.
    ASSERT_TRUE(PlayerPrefs::SetDefaultStoreName(""));
    EXPECT_EQ(PlayerPrefs::GetInt("before", 0), 1);
    SetPlatformFoldersRoot("");
}
