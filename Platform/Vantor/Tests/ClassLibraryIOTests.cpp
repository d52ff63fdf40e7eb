// GUIDs, Base64, invariant number parsing, streams, the binary writer and reader, and folders.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/CoreLibrary/IO.h"

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

namespace vtest
{
namespace
{
class ClassLibraryIOTest : public VantorTest
{
};

// Takes the length from size(), so zero bytes inside are kept; ByteText reverses it by the array's
// length.
ArrayOf<uint8_t>* ByteArray(const std::string& bytes)
{
    ArrayOf<uint8_t>* array = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

std::string ByteText(ArrayOf<uint8_t>* array)
{
    return std::string(reinterpret_cast<const char*>(array->Elements()), array->Length());
}

// In the pattern the fixed 4 is the version digit, and [89ab] are the hex digits whose top two
// bits are 10, the standard variant.
TEST_F(ClassLibraryIOTest, NewGuidsAreRandomVersion4InTheHyphenatedForm)
{
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::string text = Utf8(Guid::NewGuid().ToString());
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // The set folds repeated values, so a single duplicate would leave fewer than 200.
    EXPECT_EQ(seen.size(), 200u);
    // Random values cannot show padding or digit order, so a fixed one does. It is zero-filled
    // first, which settles the zeros in the expected text. As an int16_t 0xcdef is negative and
    // must still print as four digits, without sign extension.
    Guid fixed{};
    fixed._a = 0x01234567;
    fixed._b = 0x89ab;
    fixed._c = static_cast<int16_t>(0xcdef);
    fixed._d = 0x10;
    fixed._k = 0xff;
    EXPECT_EQ(Utf8(fixed.ToString()), "01234567-89ab-cdef-1000-0000000000ff");
}

TEST_F(ClassLibraryIOTest, Base64ReadsAndWritesTheStandardForm)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00", "//4A"}};
    for (const auto& [bytes, text] : vectors)
    {
        // strlen stops at the zero byte of the last pair and gives 2; the added 1 restores that
        // byte, and the leading 0xff picks out the pair.
        const std::string raw(bytes, std::strlen(bytes) + (bytes[0] == '\xff' ? 1 : 0));
        EXPECT_EQ(Utf8(Convert::ToBase64String(ByteArray(raw))), text);
        EXPECT_EQ(ByteText(Convert::FromBase64String(StringNew(text))), raw);
    }
    // White space is skipped wherever it stands, even between the last letter and its padding.
    EXPECT_EQ(ByteText(Convert::FromBase64String(StringNew(" Zm9v\nYmE =\t"))), "fooba");
    // The texts break different rules: a length that is no multiple of four, data after padding,
    // too much padding, a character from the URL alphabet, a non-ASCII letter, and padding without
    // data.
    const char* bad[] = {"Zm9", "Zm9vY", "Zm=v", "Zm9v=", "Z===", "Zm9v-A==", "Zm\xc3\xa9v", "===="};
    for (const char* text : bad)
    {
        Object* e = CatchManaged([&] { Convert::FromBase64String(StringNew(text)); });
        ASSERT_NE(e, nullptr) << text;
        EXPECT_EQ(e->klass, ClassOf<FormatException>()) << text;
    }
    Object* e = CatchManaged([] { Convert::ToBase64String(nullptr); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentNullException>());
}

// The parsers report failure through their result and also reset the value: i goes from 12 to 0 on
// "1 2".
TEST_F(ClassLibraryIOTest, NumbersParseInTheInvariantCulture)
{
    int32_t i = -1;
    EXPECT_TRUE(TryParseInt32(StringNew(" +12\t"), i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(TryParseInt32(StringNew("1 2"), i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(TryParseInt32(nullptr, i));
    double d = 0;
    // Group separators are dropped before the exponent applies: -1234.5 times 0.1 is -123.45.
    EXPECT_TRUE(TryParseDouble(StringNew("-1,234.5e-1"), d));
    EXPECT_EQ(d, -123.45);
    EXPECT_FALSE(TryParseDouble(StringNew("1.2.3"), d));
    EXPECT_FALSE(TryParseDouble(StringNew("e5"), d));
    // The word must have its exact case, though blanks around it are allowed.
    EXPECT_FALSE(TryParseDouble(StringNew("infinity"), d));
    EXPECT_TRUE(TryParseDouble(StringNew(" Infinity "), d));
    EXPECT_TRUE(std::isinf(d));
    // Starts at 1 so that the zero after a failed parse is seen to be written. 3.5e38 lies above
    // the largest float, about 3.4e38, and fails, while 1e-50 is too small and succeeds as zero.
    float f = 1;
    EXPECT_FALSE(TryParseSingle(StringNew("3.5e38"), f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(TryParseSingle(StringNew("1e-50"), f));
    EXPECT_EQ(f, 0.0f);
    bool b = true;
    EXPECT_TRUE(TryParseBoolean(StringNew(" tRuE "), b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(TryParseBoolean(StringNew("yes"), b));
    // The decimal point stays '.' whatever the process locale says.
    EXPECT_TRUE(TryParseDouble(StringNew("0.25"), d));
    EXPECT_EQ(d, 0.25);
}

TEST_F(ClassLibraryIOTest, BinaryWriterAndReaderOverAMemoryStream)
{
    MemoryStream* stream = MemoryStream::New();
    BinaryWriter* writer = BinaryWriter::New(stream);
    // Values around the limits of the 7-bit groups: 127 fits one byte, 128 needs two (80 01) and
    // 16384 three (80 80 01).
    const int32_t sevenBit[] = {0, 127, 128, 16383, 16384, -1, INT32_MAX};
    for (int32_t v : sevenBit)
        writer->Write7BitEncodedInt(v);
    writer->WriteInt32(-2);
    writer->WriteSingle(1.5f);
    writer->WriteDouble(-0.25);
    writer->WriteBool(true);
    // Longer than 127, so the length no longer fits a single 7-bit group.
    const std::string longText(300, 'x');
    writer->WriteString(StringNew(longText.c_str()));
    writer->WriteString(StringNew(""));
    // A low surrogate without its lead has no UTF-8 form; the matching read expects U+FFFD (ef bf
    // bd) in its place.
    const char16_t lone[] = {u'a', 0xdc00};
    writer->WriteString(StringNewUtf16(lone, 2));
    const std::string bytes = ByteText(stream->ToArray());
    // The first five values take nine bytes; the last three bytes are the start of -1.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x00\x7f\x80\x01\xff\x7f\x80\x80\x01\xff\xff\xff", 12));
    BinaryReader* reader = BinaryReader::New(MemoryStream::FromBytes(ByteArray(bytes)));
    for (int32_t v : sevenBit)
        EXPECT_EQ(reader->Read7BitEncodedInt(), v);
    // The reads must follow the order of the writes, since they take the bytes as they come.
    EXPECT_EQ(reader->ReadInt32(), -2);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_EQ(reader->ReadDouble(), -0.25);
    EXPECT_TRUE(reader->ReadBool());
    EXPECT_EQ(Utf8(reader->ReadString()), longText);
    EXPECT_EQ(Utf8(reader->ReadString()), "");
    EXPECT_EQ(Utf8(reader->ReadString()), "a\xef\xbf\xbd");
    // The reads above have used up the bytes, so one more runs past the end.
    Object* e = CatchManaged([&] { reader->ReadByte(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<EndOfStreamException>());
    // Closed streams refuse; a read-only one refuses writes.
    reader->Close();
    e = CatchManaged([&] { reader->ReadByte(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ObjectDisposedException>());
    e = CatchManaged([&] { BinaryWriter::New(MemoryStream::FromBytes(ByteArray("ab")))->WriteByte(1); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<NotSupportedException>());
    // This stream is still open and writable, so the failure comes from the range: offset 1 plus
    // count 2 exceeds the two-byte array.
    e = CatchManaged([&] { stream->Write(ByteArray("ab"), 1, 2); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ArgumentException>());
}

TEST_F(ClassLibraryIOTest, FileStreamsAndFolders)
{
    // The process id keeps test processes that run at the same time in separate folders.
    const std::string root = TempFolder() + "/io-" + std::to_string(::getpid());
    const std::string folder = root + "/a/b/c";
    Directory::CreateDirectory(StringNew(folder.c_str()));
    EXPECT_TRUE(Directory::Exists(StringNew(folder.c_str())));
    Directory::CreateDirectory(StringNew(folder.c_str())); // present already: fine
    const std::string path = folder + "/data.bin";
    FileStream* file = FileStream::Open(StringNew(path.c_str()), FileMode::Create, FileAccess::Write);
    BinaryWriter::New(file)->WriteString(StringNew("hello"));
    file->Close();
    // A second Close must have no effect.
    file->Close();
    FileStream* input = FileStream::Open(StringNew(path.c_str()), FileMode::Open, FileAccess::Read);
    EXPECT_TRUE(input->CanSeek());
    // One length byte plus the five letters.
    EXPECT_EQ(input->GetLength(), 6);
    EXPECT_EQ(Utf8(BinaryReader::New(input)->ReadString()), "hello");
    EXPECT_EQ(input->GetPosition(), 6);
    input->Close();
    Object* e = CatchManaged([&] { input->GetPosition(); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ObjectDisposedException>());
    // A file in the way of a folder, and missing files.
    e = CatchManaged([&] { Directory::CreateDirectory(StringNew((path + "/below").c_str())); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<IOException>());
    // Here the folder exists and the file is missing; the next case lacks the folder itself, and
    // the two raise different exceptions.
    e = CatchManaged([&] { FileStream::Open(StringNew((folder + "/none").c_str()), FileMode::Open, FileAccess::Read); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<FileNotFoundException>());
    e = CatchManaged([&] { FileStream::Open(StringNew((root + "/x/y").c_str()), FileMode::Create, FileAccess::Write); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<DirectoryNotFoundException>());
    // With an error_code, remove_all reports filesystem errors without throwing, so a failed
    // clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Doubled separators before the last name go with it, and "a/" counts as a followed by an empty
// name. A bare name gives an empty text, while the root and a null path give null.
TEST_F(ClassLibraryIOTest, DirectoryNameOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.txt", "a/b"}, {"/a/b", "/a"}, {"file", ""}, {"/file", "/"}, {"a//b", "a"}, {"a/", "a"}};
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(Utf8(Path::GetDirectoryName(StringNew(path))), folder) << path;
    EXPECT_EQ(Path::GetDirectoryName(StringNew("/")), nullptr);
    EXPECT_EQ(Path::GetDirectoryName(nullptr), nullptr);
}
} // namespace
} // namespace vtest
