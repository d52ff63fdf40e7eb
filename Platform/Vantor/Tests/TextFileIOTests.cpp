// Text files: the reader's decoding (byte-order marks of UTF-8, UTF-16 and UTF-32, bytes that do not
// decode), the writer's UTF-8, path joining, and the documents folder of the platform's folders.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vtest
{
namespace
{
// Gives each test its own folder on disk, named after the random seed and the test, so that two
// tests do not share files.
class TextFileIOTest : public VantorTest
{
protected:
    void SetUp() override
    {
        VantorTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("kavra-textio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name can come again in a later run, so leftovers go before the
        // folder is made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The root is shared state that the documents test points at this folder, so it is
        // replaced before the folder is removed.
        SetPlatformFoldersRoot("");
        std::filesystem::remove_all(folder);
        VantorTest::TearDown();
    }
    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
        // statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::u16string Units(const ManagedString* text)
    {
        // Built from the length, so zero units inside the text are kept.
        return std::u16string(text->Chars(), static_cast<size_t>(text->length));
    }

    std::filesystem::path folder;
};

TEST_F(TextFileIOTest, DecodingByByteOrderMark)
{
    const struct
    {
        // Rows that contain zero bytes give their length, because a bare literal would end at the
        // first one.
        std::string bytes;
        bool detect;
        std::u16string text;
    } rows[] = {
        {"", true, u""},
        {"plain \xc3\xa9t\xc3\xa9", true, u"plain \u00e9t\u00e9"},
        {"\xef\xbb\xbfmarked", true, u"marked"},
        {"\xef\xbb\xbfmarked", false, u"marked"}, // the UTF-8 mark is dropped either way
        {"ab\xe2\x82", true, u"ab\ufffd\ufffd"},  // cut inside a sequence: one replacement per byte
        {std::string("\xff\xfeh\0i\0", 6), true, u"hi"},
        {std::string("\xff\xfeh\0i\0A", 7), true, u"hi\ufffd"}, // an odd byte after the pairs
        {std::string("\xfe\xff\0h\0i", 6), true, u"hi"},
        {std::string("\xff\xfe\0\0\x01\xf6\x01\0", 8), true, u"\U0001f601"},
        {std::string("\0\0\xfe\xff\0\0\0A\0\x11\0\0", 12), true, u"A\ufffd"}, // beyond U+10FFFF
        {std::string("\xfe\xff\0h", 4), false, u"\ufffd\ufffd"},              // no detection: UTF-8
    };
    for (const auto& row : rows)
    {
        // The UTF-32 little-endian mark begins with the UTF-16 one, so the longer mark has to win:
        // ff fe 00 00 01 f6 01 00 is the one character U+1F601, not UTF-16 units.
        const std::u16string got = Units(StreamReader::Decode(
            reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size(), row.detect));
        // Without detection fe ff 00 h decodes to four units, two replacements, a zero and h; the
        // row lists the first two.
        if (!row.detect && row.bytes[0] == '\xfe')
            EXPECT_EQ(got.substr(0, 2), row.text); // the lenient decoder's replacements, then the rest
        else
            EXPECT_EQ(got, row.text) << row.bytes.size();
    }
}

TEST_F(TextFileIOTest, WriterAndReaderRoundTrip)
{
    const std::string path = (folder / "note.txt").string();
    Ref<StreamWriter> writer = StreamWriter::New(StringNew(path.c_str()));
    writer->Write(StringNew("first line\nzw\xc3\xb6lf \xe2\x82\xac"));
    writer->Write(nullptr);
    writer->Flush();
    writer->Close();
    // The 4 is far smaller than the text, yet the multi-byte characters must come back whole.
    Ref<StreamReader> reader = StreamReader::New(StringNew(path.c_str()), true, 4);
    EXPECT_EQ(Utf8(reader->ReadToEnd()), "first line\nzw\xc3\xb6lf \xe2\x82\xac");
    reader->Close();
    // Replacing: a shorter text leaves nothing of the old one.
    writer = StreamWriter::New(StringNew(path.c_str()));
    writer->Write(StringNew("x"));
    writer->Close();
    // One byte also shows that the writer puts no byte-order mark in front.
    EXPECT_EQ(std::filesystem::file_size(path), 1u);
    // An unpaired surrogate is written as U+FFFD.
    const char16_t lone[] = {u'a', 0xd800};
    writer = StreamWriter::New(StringNew(path.c_str()));
    writer->Write(StringNewUtf16(lone, 2));
    writer->Close();
    EXPECT_EQ(Utf8(StreamReader::New(StringNew(path.c_str()), true, 4096)->ReadToEnd()), "a\xef\xbf\xbd");
}

TEST_F(TextFileIOTest, OpeningFailures)
{
    // A plain file named "file" lets the last row use it as if it were a folder.
    Write("file", "x");
    const struct
    {
        std::string path;
        bool write;
        Class* raised;
    } rows[] = {
        {(folder / "missing.txt").string(), false, ClassOf<FileNotFoundException>()},
        {(folder / "nowhere/missing.txt").string(), false, ClassOf<DirectoryNotFoundException>()},
        {(folder / "nowhere/new.txt").string(), true, ClassOf<DirectoryNotFoundException>()},
        {(folder / "file/inside.txt").string(), true, ClassOf<DirectoryNotFoundException>()},
    };
    for (const auto& row : rows)
    {
        Object* e = CatchManaged(
            [&]
            {
                if (row.write)
                    StreamWriter::New(StringNew(row.path.c_str()));
                else
                    StreamReader::New(StringNew(row.path.c_str()), true, 4096);
            });
        ASSERT_NE(e, nullptr) << row.path;
        // The exact class counts: a missing file in an existing folder and a missing folder are
        // told apart.
        EXPECT_EQ(e->klass, row.raised) << row.path << " " << e->klass->name;
    }
    // A folder opened as a text: the read fails with an I/O error.
    Object* e =
        CatchManaged([&] { StreamReader::New(StringNew(folder.string().c_str()), true, 4096)->ReadToEnd(); });
    ASSERT_NE(e, nullptr);
    // Opening and reading are both inside the lambda, so the error may come from either step.
    EXPECT_TRUE(ClassIsSubclassOf(e->klass, ClassOf<IOException>())) << e->klass->name;
    // The file exists here, so the zero size is what raises.
    e = CatchManaged([&] { StreamReader::New(StringNew(Write("b", "y").c_str()), true, 0); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentOutOfRangeException>());
}

TEST_F(TextFileIOTest, PathCombine)
{
    // A separator is added only where the first part lacks one, an empty part gives the other
    // part, and an absolute second part replaces the first.
    const struct
    {
        const char* first;
        const char* second;
        const char* joined;
    } rows[] = {
        {"/home/docs", "game", "/home/docs/game"},
        {"/home/docs/", "game", "/home/docs/game"},
        {"", "game", "game"},
        {"/home/docs", "", "/home/docs"},
        {"/home/docs", "/abs", "/abs"},
        {"rel", "a/b", "rel/a/b"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utf8(Path::Combine(StringNew(row.first), StringNew(row.second))), row.joined);
    Object* e = CatchManaged([] { Path::Combine(nullptr, StringNew("x")); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentNullException>());
}

TEST_F(TextFileIOTest, DocumentsFolderOfThePlatformFolders)
{
    SetPlatformFoldersRoot(folder.string().c_str());
    EXPECT_EQ(Utf8(Environment::GetFolderPath(SpecialFolder::Personal)), (folder / "Documents").string());
    // This value gives an empty text rather than an exception.
    EXPECT_EQ(Utf8(Environment::GetFolderPath(static_cast<SpecialFolder>(26))), "");
}
} // namespace
} // namespace vtest
