#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Runtime/Player/Web/LzmaDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace webtest;

namespace
{
void FeedInPieces(FileStream& s, const Bytes& b, std::vector<size_t> pieces)
{
    size_t at = 0, i = 0;
    while (at < b.size())
    {
        size_t n = std::min(pieces[i++ % pieces.size()], b.size() - at);
        s.Feed(b.data() + at, n);
        at += n;
    }
}

uint32_t Crc(const Bytes& b, size_t from, size_t to)
{
    return CRC32End(CRC32Update(CRC32Begin(), b.data() + from, to - from));
}

std::vector<NamedFile> SampleFiles()
{
    return {{"mainData", MakeBytes(150000, 1)},
            {"level0", MakeBytes(70000, 2)},
            {"empty", {}},
            {"tail", MakeBytes(333, 3)}};
}
} // namespace

TEST(CRC32, KnownVector)
{
    const char text[] = "123456789";
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), text, 9)), 0xCBF43926u);
}

TEST(FileStream, DirectoryEntryOffsets)
{
    // One entry a at offset 20, size 5.
    Bytes payload = {0, 0, 0, 1, 'a', 0, 0, 0, 0, 20, 0, 0, 0, 5};
    payload.resize(25, 'x');
    UncompressedFileStream s;
    s.SetExpectedSize(payload.size());
    s.Feed(payload.data(), payload.size());
    s.Finish();
    ASSERT_EQ(s.GetError(), "");
    ASSERT_EQ(s.GetEntries().size(), 1u);
    EXPECT_EQ(s.GetEntries()[0].name, "a");
    EXPECT_EQ(s.GetEntries()[0].start, 20u);
    EXPECT_EQ(s.GetEntries()[0].end, 25u);
}

TEST(FileStream, BadDirectoriesTable)
{
    struct Case
    {
        const char* what;
        Bytes directory;
    };
    const Case cases[] = {
        {"last name without zero byte", {0, 0, 0, 1, 'a', 'b', 'c'}},
        {"offset cut short", {0, 0, 0, 1, 'a', 0, 0, 0}},
        {"count beyond the data", {0, 0, 0, 3, 'a', 0, 0, 0, 0, 20, 0, 0, 0, 5}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0, 0, 20, 0, 0, 0, 5}},
        {"entry past the payload end", {0, 0, 0, 1, 'a', 0, 0, 0, 0, 20, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"offset plus size wraps 32 bits", {0, 0, 0, 1, 'a', 0, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0x20}},
        {"too short for a count", {0, 0}},
    };
    for (const Case& c : cases)
    {
        Bytes payload = c.directory;
        payload.resize(64, 'x');
        UncompressedFileStream s;
        s.SetExpectedSize(payload.size());
        s.Feed(payload.data(), payload.size());
        s.Finish();
        EXPECT_EQ(s.GetError(), "Invalid Kavra Web File (Can't read Directory).") << c.what;
    }
    // A count of 0 is a valid, empty directory.
    Bytes empty = {0, 0, 0, 0};
    UncompressedFileStream s;
    s.SetExpectedSize(empty.size());
    s.Feed(empty.data(), empty.size());
    s.Finish();
    EXPECT_EQ(s.GetError(), "");
    EXPECT_TRUE(s.GetEntries().empty());
}

TEST(FileStream, UncompressedOddPiecesAndBlocks)
{
    std::vector<NamedFile> files = SampleFiles();
    Bytes payload = BuildPayload(files);
    UncompressedFileStream s;
    s.SetExpectedSize(payload.size());
    FeedInPieces(s, payload, {1, 7, 4093, 102401, 65537, 3});
    EXPECT_EQ(s.GetProcessedSize(), payload.size());
    s.Finish();
    ASSERT_EQ(s.GetError(), "");
    ASSERT_EQ(s.GetEntries().size(), files.size());
    for (const NamedFile& f : files)
    {
        Bytes got;
        ASSERT_TRUE(s.CopyEntryBytes(f.first, got)) << f.first;
        EXPECT_EQ(got, f.second) << f.first;
    }
}

TEST(FileStream, PayloadOfTwoBlocksExactlyGetsThreeBlocks)
{
    Bytes payload = BuildPayload({{"a", MakeBytes(204800 - 14, 5)}});
    ASSERT_EQ(payload.size(), 204800u);
    UncompressedFileStream s;
    s.SetExpectedSize(payload.size());
    s.Feed(payload.data(), payload.size());
    EXPECT_EQ(s.GetBlockCount(), 3u);
}

TEST(FileStream, OverFeedFailsAndKeepsFirstBytes)
{
    ScopedLogCapture log;
    Bytes payload = BuildPayload({{"a", MakeBytes(1000 - 14, 5)}});
    UncompressedFileStream s;
    s.SetExpectedSize(1000);
    s.Feed(payload.data(), 600);
    s.Feed(payload.data() + 600, 600 > payload.size() - 600 ? 600 : 600);
    EXPECT_EQ(s.GetProcessedSize(), 600u);
    EXPECT_EQ(s.GetError(), "Processing more than expected, 1000 < 1200");
    EXPECT_NE(log.All().find("Processing more than expected, 1000 < 1200\n \n(Filename:  Line: "),
              std::string::npos)
        << log.All();
}

TEST(FileStream, CRCCheck)
{
    std::vector<NamedFile> files = {{"a", MakeBytes(5000, 1)}, {"b", MakeBytes(300, 2)}};
    Bytes payload = BuildPayload(files);
    size_t filesStart = payload.size() - 5300;
    uint32_t good = Crc(payload, filesStart, payload.size());

    for (uint32_t expected : {0u, good, good ^ 1u})
    {
        UncompressedFileStream s;
        s.SetExpectedSize(payload.size());
        s.SetExpectedCRC(expected);
        s.Feed(payload.data(), payload.size());
        s.Finish();
        if (expected == (good ^ 1u))
        {
            char text[200];
            snprintf(
                text, sizeof(text),
                "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                expected, good);
            EXPECT_EQ(s.GetError(), text);
        }
        else
        {
            EXPECT_EQ(s.GetError(), "") << expected;
        }
    }
}

TEST(FileStream, CompressedOddPieces)
{
    std::vector<NamedFile> files = SampleFiles();
    Bytes payload = BuildPayload(files);
    Bytes compressed = CompressLzma(payload);
    CompressedFileStreamMemory s;
    s.SetExpectedCRC(Crc(payload, payload.size() - (150000 + 70000 + 333), payload.size()));
    // The first piece must hold the 13-byte header.
    s.Feed(compressed.data(), 13);
    Bytes rest(compressed.begin() + 13, compressed.end());
    FeedInPieces(s, rest, {1, 3, 5003, 65536, 17});
    EXPECT_EQ(s.GetProcessedSize(), payload.size());
    EXPECT_EQ(s.GetExpectedSize(), payload.size());
    s.Finish();
    ASSERT_EQ(s.GetError(), "");
    EXPECT_FALSE(s.IsDecoderInitialised());
    for (const NamedFile& f : files)
    {
        Bytes got;
        ASSERT_TRUE(s.CopyEntryBytes(f.first, got)) << f.first;
        EXPECT_EQ(got, f.second) << f.first;
    }
}

TEST(FileStream, CompressedErrorsTable)
{
    Bytes good = CompressLzma(BuildPayload({{"a", MakeBytes(1000, 1)}}));
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    Bytes badProps = good;
    badProps[0] = 0xFF;
    Bytes badData = good;
    badData[13] = 0xFF; // the range coder's first byte is always 0
    Bytes hugeSize = good;
    hugeSize[8] = 0x7F; // 2 GiB and more
    const Case cases[] = {
        {"12 header bytes", Bytes(good.begin(), good.begin() + 12),
         "Invalid Kavra Web File (LZMA header to short, got 12, needed 13)."},
        {"bad properties", badProps,
         "Invalid Kavra Web File (Couldn't Decode LZMA Header, Error 4, props: ff00001000)."},
        {"bad data", badData, "Invalid Kavra Web File (Decompression Failure)."},
        {"size above the limit", hugeSize,
         "Invalid Kavra Web File (Payload size 2130707446 exceeds the limit of 1073741824 bytes)."},
    };
    for (const Case& c : cases)
    {
        CompressedFileStreamMemory s;
        s.Feed(c.bytes.data(), c.bytes.size());
        std::string error = s.GetError();
        // The properties message has no closing full stop.
        std::string expected = c.error;
        if (expected.find("props") != std::string::npos)
            expected.pop_back();
        EXPECT_EQ(error, expected) << c.what;
        // Once failed, further bytes are ignored.
        s.Feed(good.data(), good.size());
        EXPECT_EQ(s.GetError(), expected) << c.what;
    }
}

TEST(FileStream, TentativeParseWaitsForTheDirectory)
{
    std::vector<NamedFile> files = {{"first", MakeBytes(100, 1)}, {"second", MakeBytes(200000, 2)}};
    Bytes payload = BuildPayload(files);
    UncompressedFileStream s;
    s.SetExpectedSize(payload.size());
    s.Feed(payload.data(), 6); // directory cut short
    EXPECT_FALSE(s.TryParseDirectory(true));
    EXPECT_EQ(s.GetError(), "");
    s.Feed(payload.data() + 6, 200);
    EXPECT_TRUE(s.TryParseDirectory(true));
    // Only the complete file is visible.
    ASSERT_EQ(s.GetEntries().size(), 1u);
    EXPECT_EQ(s.GetEntries()[0].name, "first");
    s.Feed(payload.data() + 206, payload.size() - 206);
    s.Finish();
    EXPECT_EQ(s.GetEntries().size(), 2u);
}

TEST(LzmaDictionary, EightMiBBlockIsSharedOneAtATime)
{
    Bytes payload = BuildPayload({{"a", MakeBytes(1000, 1)}});
    Bytes compressed = CompressLzma(payload, 8u << 20);
    {
        CompressedFileStreamMemory first, second;
        first.Feed(compressed.data(), 20);
        ASSERT_EQ(first.GetError(), "");
        EXPECT_TRUE(IsLzmaDictionaryCacheInUse());
        second.Feed(compressed.data(), 20);
        ASSERT_EQ(second.GetError(), "");
        first.ReleaseDecoder();
        // The second stream has its own dictionary: the kept block is free.
        EXPECT_FALSE(IsLzmaDictionaryCacheInUse());
        second.Feed(compressed.data() + 20, compressed.size() - 20);
        second.Finish();
        EXPECT_EQ(second.GetError(), "");
    }
    EXPECT_TRUE(IsLzmaDictionaryCacheAllocated());
    ReleaseLzmaDictionaryCache();
    EXPECT_FALSE(IsLzmaDictionaryCacheAllocated());
}

TEST(FileStream, ALoweredPayloadLimitRefusesLargerAnnouncementsUntilRestored)
{
    Bytes payload = BuildPayload({{"a", MakeBytes(5000, 3)}});
    Bytes compressed = CompressLzma(payload);
    SetWebStreamPayloadLimitForTests(4096);
    {
        CompressedFileStreamMemory s;
        s.Feed(compressed.data(), compressed.size());
        EXPECT_EQ(s.GetError(),
                  FormatString("Invalid Kavra Web File (Payload size %d exceeds the limit of 4096 "
                               "bytes).",
                               int(payload.size()))
                      .c_str());
        UncompressedFileStream plain;
        plain.SetExpectedSize(payload.size());
        plain.Feed(payload.data(), payload.size());
        EXPECT_TRUE(plain.HasError());
    }
    SetWebStreamPayloadLimitForTests(0);
    EXPECT_EQ(GetWebStreamPayloadLimit(), kMaxWebStreamPayloadSize);
    CompressedFileStreamMemory s;
    s.Feed(compressed.data(), compressed.size());
    EXPECT_FALSE(s.HasError()) << s.GetError();
}
