// The binary and Base64 forms: bytes written, value tags by the round-trip rule, read errors, file forms
// that close their files on every path, and a profile-sized document through every form.

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Game/App/Tests/JsonProfileDocument.h"
#include "Game/App/Tests/JsonTestSupport.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"

namespace
{
using apptest::Compact;
using apptest::Parse;
using apptest::Text;
using apptest::Utf8;
using game::JsonNode;

class JsonBinary : public apptest::AppTest
{
};

// Copies the written form out of the managed array, so the tests can compare it with plain
// vectors. A node that writes nothing gives an empty vector.
std::vector<uint8_t> Bytes(JsonNode* node)
{
    vantor::MemoryStream* stream = vantor::MemoryStream::New();
    node->WriteBinary(stream);
    vantor::ArrayOf<uint8_t>* bytes = stream->ToArray();
    return std::vector<uint8_t>(bytes->Elements(), bytes->Elements() + bytes->Count());
}

// The empty case is skipped because data() of an empty vector may be null, and memcpy must not get
// a null pointer even for zero bytes.
vantor::ArrayOf<uint8_t>* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    vantor::ArrayOf<uint8_t>* array = vantor::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

JsonNode* Read(const std::vector<uint8_t>& bytes)
{
    return JsonNode::ReadBinary(vantor::MemoryStream::FromBytes(ManagedBytes(bytes)));
}

// The count includes the entries "." and ".." and the descriptor that opendir itself holds. These
// extras are the same on each call, so only the difference between two counts has a meaning.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd"))
    {
        while (readdir(folder))
            ++count;
        closedir(folder);
    }
    return count;
}

TEST_F(JsonBinary, AnObjectWritesItsBytes)
{
    // Tag 02 is an object, 01 00 00 00 its member count in little-endian order, 01 6b the key's
    // length and "k", 03 the tag of a text, and 01 78 its length and "x".
    EXPECT_EQ(Bytes(Parse("{\"k\":\"x\"}")),
              (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x6b, 0x03, 0x01, 0x78}));
    EXPECT_EQ(Bytes(Parse("[]")), (std::vector<uint8_t>{0x01, 0, 0, 0, 0}));
    // A placeholder or a bare node writes nothing.
    EXPECT_TRUE(Bytes(Parse("{}")->Get("x")).empty());
}

struct TagCase
{
    const char* text;
    uint8_t tag;
};

// The tags are 3 text, 4 integer, 5 double, 6 boolean and 7 float. A kind is taken only if its own
// text equals the input exactly. "05" would come back from an integer as "5", so it stays a text,
// and so does "1e-07", which a float writes as "1E-07". "2147483648" is one above the largest
// 32-bit integer and has too many digits for a float, so it becomes a double.
TEST_F(JsonBinary, AValueTakesTheFirstKindThatGivesItsTextBack)
{
    const TagCase cases[] = {
        {"5", 4},         {"-2147483648", 4}, {"05", 3},    {" 5", 3},     {"+5", 3},  {"1.5", 7},
        {"0.1", 7},       {"0.123456789", 5}, {"1E-07", 7}, {"1e-07", 3},  {"NaN", 7}, {"Infinity", 7},
        {"True", 6},      {"False", 6},       {"true", 3},  {"2147483648", 5}, {"x", 3}, {"1,000", 3},
        {"12345678", 4},  {"12345678.5", 5}, {"", 3},
    };
    for (const TagCase& c : cases)
    {
        const std::vector<uint8_t> bytes = Bytes(JsonNode::FromString(c.text));
        ASSERT_FALSE(bytes.empty()) << c.text;
        EXPECT_EQ(bytes[0], c.tag) << c.text;
        // Every kind reads back to the same text.
        EXPECT_EQ(Utf8(Read(bytes)->GetValue()), c.text);
    }
    // An integer takes four bytes after its tag, low byte first, and a boolean takes one.
    EXPECT_EQ(Bytes(JsonNode::FromString("5")), (std::vector<uint8_t>{0x04, 5, 0, 0, 0}));
    EXPECT_EQ(Bytes(JsonNode::FromString("True")), (std::vector<uint8_t>{0x06, 1}));
}

TEST_F(JsonBinary, TextsAreUtf8WithSevenBitLengthsAndLoneSurrogatesBecomeReplacements)
{
    // 201 units make 202 bytes, since U+00E9 takes two bytes in UTF-8. The length counts bytes,
    // not units.
    const std::u16string text = std::u16string(200, u'a') + u"\u00e9";
    const std::vector<uint8_t> bytes = Bytes(JsonNode::FromString(apptest::Text16(text)));
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 3);
    // 202 bytes: 0xCA 0x01.
    EXPECT_EQ(bytes[1], 0xca);
    // 202 is 1 * 128 + 74. The low seven bits, 0x4a, go first with the continuation bit set,
    // giving 0xca, and the remaining 1 follows.
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes.size(), 3u + 202u);
    // 0xd800 is a high half followed by a letter, and 0xdc00 a low half with no high half before
    // it, so each becomes U+FFFD. The last two units form a valid pair and must survive.
    const std::u16string lone = {u'a', 0xd800, u'b', 0xdc00, 0xd83d, 0xde00};
    JsonNode* back = Read(Bytes(JsonNode::FromString(apptest::Text16(lone))));
    EXPECT_EQ(apptest::Units(back->GetValue()), (std::u16string{u'a', 0xfffd, u'b', 0xfffd, 0xd83d, 0xde00}));
}

struct BadInput
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* className;
};

TEST_F(JsonBinary, BadBinaryInputRaisesWithADefinedError)
{
    // Counts are signed, so 00 00 00 80 reads as a negative number. The count 0x7fffffff is
    // accepted at first: two empty texts are read, then the third tag has no length behind it. A
    // length may take five bytes at most; five bytes of 0x80 ask for a sixth, which is a format
    // error. Ending in 0x0f sets all 32 bits and gives -1, while ending in 0x07 gives 0x7fffffff,
    // far more than the one byte that follows.
    const BadInput cases[] = {
        {"tag 0", {0x00}, "System.Exception"},
        {"tag 8", {0x08}, "System.Exception"},
        {"empty", {}, "System.IO.EndOfStreamException"},
        {"count -1", {0x01, 0xff, 0xff, 0xff, 0xff}, "System.Exception"},
        {"count 2^31", {0x02, 0x00, 0x00, 0x00, 0x80, 0x03, 0x01, 0x78, 0x03, 0x00}, "System.Exception"},
        {"count beyond the bytes", {0x01, 0xff, 0xff, 0xff, 0x7f, 0x03, 0x00, 0x03, 0x00, 0x03},
         "System.IO.EndOfStreamException"},
        {"string length 2^35", {0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "System.FormatException"},
        {"negative string length", {0x03, 0xff, 0xff, 0xff, 0xff, 0x0f}, "System.IO.IOException"},
        {"string past the end", {0x03, 0xff, 0xff, 0xff, 0xff, 0x07, 0x41}, "System.IO.EndOfStreamException"},
    };
    for (const BadInput& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apptest::Catch([&] { Read(c.bytes); }).className, c.className);
    }
    // The message of an unknown tag ends with the tag in decimal: 0x2a is 42.
    const apptest::Raised unknown = apptest::Catch([] { Read({0x2a}); });
    EXPECT_EQ(unknown.message.substr(unknown.message.size() - 2), "42");
}

TEST_F(JsonBinary, EveryTruncationOfAValidFormIsAReadError)
{
    // The array holds one value of each scalar kind, so the cuts also fall inside each kind's
    // payload. Counts and lengths stand before what they describe, so a missing byte leaves some
    // read unfinished wherever the cut is.
    const std::vector<uint8_t> whole = Bytes(Parse("{a:[1,1.5,0.123456789,True,x],b:{c:\"\xc3\xa9\"}}"));
    ASSERT_NE(Read(whole), nullptr);
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(apptest::Catch([&] { Read(part); }).className, "System.IO.EndOfStreamException") << cut;
    }
}

TEST_F(JsonBinary, ReadingStopsAtTheDepthLimit)
{
    // Each level is an array tag with a count of 1, and the innermost value is the text "z". The
    // bytes are built by hand so that the depth is exact.
    auto nested = [](int depth)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), {0x01, 0x01, 0x00, 0x00, 0x00});
        bytes.insert(bytes.end(), {0x03, 0x01, 0x7a});
        return bytes;
    };
    // The limit is inclusive: this many nested arrays still read, and one more raises.
    EXPECT_NE(Read(nested(game::kJsonBinaryMaxDepth)), nullptr);
    EXPECT_EQ(apptest::Catch([&] { Read(nested(game::kJsonBinaryMaxDepth + 1)); }).className, "System.Exception");
    EXPECT_EQ(apptest::Catch([&] { Read(nested(100000)); }).className, "System.Exception");
    // Written from text nested 10^5 deep, the binary form is made without recursion.
    std::string deep(100000, '[');
    deep += "1" + std::string(100000, ']');
    // Each array takes five bytes, a tag and a count. The "1" inside is an integer, a tag and four
    // bytes, hence the last 5.
    EXPECT_EQ(Bytes(Parse(deep.c_str())).size(), 100000u * 5u + 5u);
}

TEST_F(JsonBinary, Base64RoundTripAndItsErrors)
{
    JsonNode* root = Parse("{k:x}");
    vantor::ManagedString* text = root->ToBase64();
    // The form is ten bytes long, one more than a multiple of three, so the text ends in two
    // padding signs.
    EXPECT_EQ(Utf8(text), "AgEAAAABawMBeA==");
    EXPECT_EQ(Compact(JsonNode::FromBase64(text)), "{\"k\":\"x\"}");
    // Blanks are skipped, as the platform does.
    EXPECT_EQ(Compact(JsonNode::FromBase64(Text(" AgEA AAAB\r\nawMBeA= =\t"))), "{\"k\":\"x\"}");
    // In order: a sign outside the alphabet, a length of 15, three padding signs, padding in the
    // middle, a single sign, and a sign after the padding.
    const char* bad[] = {"AgEA*AAB", "AgEAAAABawMBeA=", "AgEAAAABawMBe===", "AgE=AAAB", "A", "AgEAAAABawMBeA==A"};
    for (const char* b : bad)
        EXPECT_EQ(apptest::Catch([&] { JsonNode::FromBase64(Text(b)); }).className, "System.FormatException") << b;
    // This text decodes without error to the single byte 01, an array tag. The error comes from
    // the binary reader, which finds no count.
    EXPECT_EQ(apptest::Catch([] { JsonNode::FromBase64(Text("AQ==")); }).className, "System.IO.EndOfStreamException");
    EXPECT_EQ(apptest::Catch([] { JsonNode::FromBase64(nullptr); }).className, "System.ArgumentNullException");
}

TEST_F(JsonBinary, TheFileFormsCreateTheFolderAndCloseTheirFilesOnEveryPath)
{
    const std::string folder = apptest::TemporaryFolder("binary");
    // Neither "saves" nor "slot 1" exists yet, so the write has to make two levels of folders.
    const std::string path = folder + "/saves/slot 1/profile.bin";
    JsonNode* root = Parse("{a:[1,2],b:True}");
    const int before = OpenDescriptors();
    root->WriteBinaryFile(Text(path.c_str()));
    EXPECT_EQ(Compact(JsonNode::ReadBinaryFile(Text(path.c_str()))), Compact(root));
    EXPECT_EQ(OpenDescriptors(), before);

    // A truncated file: the read fails, the file is closed.
    truncate(path.c_str(), 7);
    // Seven bytes end right after the first key: tag 1, count 4, key length 1 and key 1. The read
    // fails at the tag of that key's value.
    EXPECT_EQ(apptest::Catch([&] { JsonNode::ReadBinaryFile(Text(path.c_str())); }).className,
              "System.IO.EndOfStreamException");
    EXPECT_EQ(OpenDescriptors(), before);
    // A write that fails once the file is open.
    EXPECT_EQ(apptest::Catch([&] { root->WriteBinaryFile(Text("/dev/full")); }).className, "System.IO.IOException");
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error comes
    // while the descriptor is held.
    EXPECT_EQ(OpenDescriptors(), before);
    // Missing files and folders in the way.
    EXPECT_EQ(apptest::Catch([&] { JsonNode::ReadBinaryFile(Text((folder + "/none.bin").c_str())); }).className,
              "System.IO.FileNotFoundException");
    EXPECT_EQ(apptest::Catch([&] { JsonNode::ReadBinaryFile(Text((folder + "/no/none.bin").c_str())); }).className,
              "System.IO.DirectoryNotFoundException");
    // The path names a regular file here, so no folder can be made in its place.
    EXPECT_EQ(apptest::Catch([&] { root->WriteBinaryFile(Text((path + "/below").c_str())); }).className,
              "System.IO.IOException");
    // A read-only folder (the superuser writes anyway).
    const std::string locked = folder + "/locked";
    mkdir(locked.c_str(), 0555);
    if (geteuid() != 0)
    {
        EXPECT_EQ(apptest::Catch([&] { root->WriteBinaryFile(Text((locked + "/p.bin").c_str())); }).className,
                  "System.UnauthorizedAccessException");
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(JsonBinary, TheCompressedFormsAlwaysRaise)
{
    JsonNode* root = Parse("[1]");
    const std::string folder = apptest::TemporaryFolder("compressed");
    vantor::ManagedString* path = Text((folder + "/c.bin").c_str());
    const apptest::Raised raised[] = {
        apptest::Catch([&] { root->WriteCompressedBinary(vantor::MemoryStream::New()); }),
        apptest::Catch([&] { root->WriteCompressedBinaryFile(path); }),
        apptest::Catch([&] { root->ToCompressedBase64(); }),
        apptest::Catch([&] { JsonNode::ReadCompressedBinary(vantor::MemoryStream::New()); }),
        apptest::Catch([&] { JsonNode::ReadCompressedBinaryFile(path); }),
        apptest::Catch([&] { JsonNode::FromCompressedBase64(Text("AQ==")); }),
    };
    for (const apptest::Raised& r : raised)
    {
        EXPECT_EQ(r.className, "System.Exception");
        // An empty stream, a file path and a Base64 text all give the same message, so the error
        // does not depend on the input.
        EXPECT_EQ(r.message, raised[0].message);
    }
    // The write raised without leaving a file behind.
    EXPECT_EQ(access((folder + "/c.bin").c_str(), F_OK), -1);
}

TEST_F(JsonBinary, AProfileSizedDocumentRoundTripsThroughEveryForm)
{
    const std::string text = apptest::ProfileDocument(50 * 1024);
    ASSERT_GE(text.size(), 50u * 1024u);
    JsonNode* root = Parse(text.c_str());
    ASSERT_NE(root, nullptr);
    const std::string compact = Compact(root);
    // The generator must emit exactly what the compact writer would: quoted scalars, the same
    // escapes and no blanks. The other forms are then compared with this one text.
    EXPECT_EQ(compact, text);
    EXPECT_EQ(Compact(JsonNode::Parse(root->ToCompactString())), compact);
    EXPECT_EQ(Compact(JsonNode::Parse(root->ToIndentedString(Text("\t")))), compact);
    EXPECT_EQ(Compact(Read(Bytes(root))), compact);
    EXPECT_EQ(Compact(JsonNode::FromBase64(root->ToBase64())), compact);
    const std::string path = apptest::TemporaryFolder("profile") + "/profile.bin";
    root->WriteBinaryFile(Text(path.c_str()));
    EXPECT_EQ(Compact(JsonNode::ReadBinaryFile(Text(path.c_str()))), compact);
    // Every scalar kind is in it.
    std::vector<uint8_t> bytes = Bytes(root);
    for (uint8_t tag = 3; tag <= 7; ++tag)
        EXPECT_NE(std::find(bytes.begin(), bytes.end(), tag), bytes.end()) << int(tag);
}
} // namespace
