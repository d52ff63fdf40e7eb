#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    ScopedLogCapture m_Log;
    std::string m_StorePath;

    void SetUp() override
    {
        m_StorePath = m_Folder / "prefs/store.bin";
        PlayerPrefs::SetStorePath(m_StorePath.c_str());
    }

    void TearDown() override
    {
        PlayerPrefs::SetStorePath("");
        EXPECT_EQ(m_Log.Count(), 0u) << m_Log.All();
    }

    // Reads the store again from its file.
    void Reload() { PlayerPrefs::SetStorePath(m_StorePath.c_str()); }

    std::string FileBytes()
    {
        EngineString bytes;
        EXPECT_TRUE(ReadStringFromFile(bytes, m_StorePath.c_str()));
        return std::string(bytes.data(), bytes.size());
    }

    void WriteFileBytes(const std::string& bytes)
    {
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), m_StorePath.c_str()));
    }

    void ExpectDamagedReport(const char* reason)
    {
        ASSERT_EQ(m_Log.Count(), 1u) << m_Log.All();
        EXPECT_EQ(MessageOf(m_Log.Texts()[0]),
                  "Preferences file " + m_StorePath + " is damaged (" + reason +
                      "), moved aside to .damaged; starting with empty preferences");
        m_Log.Clear();
    }
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesKeepTheirType)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("count", 42));
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), 42);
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
    EngineString binary("a\xff\x01", 3);
    PlayerPrefs::SetString("bytes", binary);
    PlayerPrefs::Sync();
    EXPECT_TRUE(IsFileCreated(m_StorePath.c_str()));
    EXPECT_FALSE(IsFileCreated((m_StorePath + ".new").c_str()));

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
    EXPECT_EQ(FileBytes(), before);
    PlayerPrefs::Sync();
    EXPECT_NE(FileBytes(), before);
}

TEST_F(PlayerPrefsTest, ChangingTheStorePathWritesPendingChangesFirst)
{
    PlayerPrefs::SetInt("pending", 8);
    PlayerPrefs::SetStorePath((m_Folder / "other.bin").c_str());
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
    std::string whole = FileBytes();

    // Every cut, from the empty file to one byte short, loses everything and is reported.
    for (size_t cut : {size_t(0), size_t(5), size_t(16), size_t(30), whole.size() / 2, whole.size() - 1})
    {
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
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
    WriteFileBytes(flipped);
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    ExpectDamagedReport("checksum mismatch");
    EXPECT_FALSE(IsFileCreated(m_StorePath.c_str()));
    EXPECT_TRUE(IsFileCreated((m_StorePath + ".damaged").c_str()));

    WriteFileBytes("not a preferences file at all");
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    ExpectDamagedReport("not a preferences file");

    // The store keeps working and the next write makes a sound file again.
    PlayerPrefs::SetInt("fresh", 5);
    PlayerPrefs::Sync();
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", 0), 5);
}

TEST_F(PlayerPrefsTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    PlayerPrefs::SetInt("old", 1);
    PlayerPrefs::Sync();
    std::string before = FileBytes();

    // A folder where the temporary file goes makes the write fail.
    ASSERT_EQ(::mkdir((m_StorePath + ".new").c_str(), 0755), 0);
    PlayerPrefs::SetInt("new", 2);
    PlayerPrefs::Sync();
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(MessageOf(m_Log.Texts()[0]), "Could not write preferences file " + m_StorePath);
    m_Log.Clear();
    EXPECT_EQ(FileBytes(), before);

    // The change stays pending and goes out with the next successful sync.
    ASSERT_EQ(::rmdir((m_StorePath + ".new").c_str()), 0);
    PlayerPrefs::Sync();
    Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("new", 0), 2);
}

TEST_F(PlayerPrefsTest, DefaultPathIsInTheLibraryFolder)
{
    PlayerPrefs::SetStorePath("");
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
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), whole.size(), &reason), 2);
    EXPECT_EQ(reason, nullptr);

    std::string flipped = whole;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(flipped.data(), flipped.size(), &reason), -1);
    EXPECT_STREQ(reason, "checksum mismatch");
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), 7, &reason), -1);
    EXPECT_STREQ(reason, "not a preferences file");
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(whole.data(), whole.size(), nullptr), 2);

    // The store itself is untouched.
    EXPECT_EQ(PlayerPrefs::GetInt("one", 0), 1);
}
