// The text-file store in a temporary documents folder (round trip, replacing, the plain concatenation of
// folder and name, and the bad-input table: empty, cut UTF-8, odd UTF-16, unreadable, missing, a file in
// the way of the folder), and the frame-rate display on the virtual clock.

#include <filesystem>
#include <fstream>
#include <string>

#include "Game/GameTexts.h"
#include "Game/Race/FpsDisplay.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/TextFileStore.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

namespace textstoretest
{
namespace
{
using game::TextFileStore;
using racetest::MakeChild;
using racetest::RaisedBy;
using servicestest::S;
using servicestest::Utf8;

class TextStoreTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        home = std::filesystem::temp_directory_path() /
               (std::string("kavra-textstore-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        SetPlatformFoldersRoot(home.string().c_str());
        store = home / "Documents" / game::texts::kTextStoreFolder;
    }
    void TearDown() override
    {
        SetPlatformFoldersRoot("");
        std::filesystem::remove_all(home);
        ServicesTest::TearDown();
    }
    void Put(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::create_directories((store / relative).parent_path());
        std::ofstream(store / relative, std::ios::binary) << bytes;
    }

    std::filesystem::path home;
    std::filesystem::path store;
};

TEST_F(TextStoreTest, RoundTripUnderTheDocumentsFolder)
{
    EXPECT_EQ(Utf8(TextFileStore::BaseFolder()), store.string());
    TextFileStore::WriteText(S("/ghosts/"), S("lap.txt"), S("r\xc3\xa9sum\xc3\xa9\nline two"));
    ASSERT_TRUE(std::filesystem::exists(store / "ghosts" / "lap.txt"));
    EXPECT_EQ(Utf8(TextFileStore::ReadText(S("/ghosts/"), S("lap.txt"))), "r\xc3\xa9sum\xc3\xa9\nline two");
    TextFileStore::WriteText(S("/ghosts/"), S("lap.txt"), S("short"));
    EXPECT_EQ(Utf8(TextFileStore::ReadText(S("/ghosts/"), S("lap.txt"))), "short");
    // Plain concatenation: without separators of its own the folder text runs into the names.
    TextFileStore::WriteText(S("ghosts"), S("x.txt"), S("joined"));
    EXPECT_TRUE(std::filesystem::exists(home / "Documents" /
                                        (std::string(game::texts::kTextStoreFolder) + "ghostsx.txt")));
}

TEST_F(TextStoreTest, BadInput)
{
    Put("in/empty.txt", "");
    Put("in/cut.txt", "ok\xe2\x82");
    Put("in/odd.txt", std::string("\xff\xfeo\0k\0!", 7));
    std::filesystem::create_directories(store / "in" / "folder.txt");
    const struct
    {
        const char* name;
        const char* raised;
        std::u16string text;
    } rows[] = {
        {"empty.txt", "(nothing raised)", u""},        {"cut.txt", "(nothing raised)", u"ok\ufffd\ufffd"},
        {"odd.txt", "(nothing raised)", u"ok\ufffd"},  {"folder.txt", "IOException", u""},
        {"missing.txt", "FileNotFoundException", u""},
    };
    for (const auto& row : rows)
    {
        vantor::Ref<vantor::ManagedString> text;
        EXPECT_EQ(RaisedBy([&] { text = TextFileStore::ReadText(S("/in/"), S(row.name)); }), row.raised)
            << row.name;
        if (text)
        {
            EXPECT_EQ(std::u16string(text->Chars(), size_t(text->length)), row.text) << row.name;
        }
    }
    EXPECT_EQ(RaisedBy([&] { TextFileStore::ReadText(S("/nowhere/"), S("a.txt")); }),
              "DirectoryNotFoundException");
    // A file where the folder should be: the folder cannot be made.
    Put("blocked", "a file");
    EXPECT_EQ(RaisedBy([&] { TextFileStore::WriteText(S("/blocked/"), S("a.txt"), S("x")); }), "IOException");
    EXPECT_EQ(RaisedBy([&] { TextFileStore::WriteText(nullptr, S("a.txt"), S("x")); }),
              "NullReferenceException");
}

TEST_F(TextStoreTest, FrameRateOnTheVirtualClock)
{
    ::GameObject& object = MakeChild("Fps", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    uikit::UILabel* label = AddBehaviour<uikit::UILabel>(object);
    game::FpsDisplay* display = AddBehaviour<game::FpsDisplay>(object);
    EXPECT_EQ(display->interval, 0.5f);
    display->label = label;
    RunFrame();
    RunFrames(70); // past the first full interval after the rig's first frames
    EXPECT_EQ(display->GetFps(), 60);
    EXPECT_EQ(Utf8(label->GetText()), std::string("60") + game::texts::kFpsSuffix);
    EXPECT_EQ(RaisedBy([&] { game::FpsMeasureIterator::New(display)->Reset(); }), "NotSupportedException");
    // Without a label the reading raises in the coroutine step (the engine logs it and ends the loop).
    game::FpsMeasureIterator* bare = game::FpsMeasureIterator::New(
        AddBehaviour<game::FpsDisplay>(MakeChild("Bare", nullptr, Vector3f(0.0f, 0.0f, 0.0f))));
    bare->MoveNext();
    EXPECT_EQ(RaisedBy([&] { bare->MoveNext(); }), "NullReferenceException");
}
} // namespace
} // namespace textstoretest
