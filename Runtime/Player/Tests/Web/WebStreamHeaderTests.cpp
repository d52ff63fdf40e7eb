#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace webtest;

namespace
{
int Parse(const Bytes& b, WebFileHeader* out = nullptr)
{
    WebFileHeader header;
    int r = ParseWebStreamHeader(header, b.data(), b.data() + b.size());
    if (out)
        *out = header;
    return r;
}

Bytes HeaderOnly(const ContainerOptions& options)
{
    Bytes c = BuildContainer(BuildPayload({{"a", MakeBytes(10, 1)}}), options);
    WebFileHeader h;
    EXPECT_EQ(Parse(c, &h), 0);
    c.resize(h.headerSize);
    return c;
}

void PutBE32At(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Offset of the header-size field in headers made by BuildContainer.
const size_t kHeaderSizeAt = 9 + 4 + 6 + 8 + 4;
} // namespace

TEST(WebStreamHeader, ValidVersionsTable)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        for (bool compressed : {true, false})
        {
            ContainerOptions o;
            o.compressed = compressed;
            o.formatVersion = version;
            o.levelsRequired = 1;
            o.levelEnds = {30, 40};
            Bytes c = BuildContainer(BuildPayload({{"a", MakeBytes(10, 1)}}), o);
            WebFileHeader h;
            ASSERT_EQ(Parse(c, &h), 0) << version;
            EXPECT_TRUE(h.parsed);
            EXPECT_EQ(h.compressed, compressed);
            EXPECT_EQ(h.formatVersion, version);
            EXPECT_EQ(h.versionText1, "3.x.x");
            EXPECT_EQ(h.versionText2, "4.7.2f1");
            EXPECT_EQ(h.reserved, 0xABCDu);
            EXPECT_EQ(h.levelsRequired, 1);
            ASSERT_EQ(h.levelEnds.size(), 2u);
            EXPECT_EQ(h.levelEnds[0].first, 7u);
            EXPECT_EQ(h.levelEnds[0].second, 30u);
            EXPECT_EQ(h.levelEnds[1].second, 40u);
            EXPECT_EQ(h.completeFileSize, version >= 2 ? uint32_t(c.size()) : 0u);
            // Header size counts the version-dependent trailing fields.
            EXPECT_EQ(h.headerSize,
                      9u + 4 + 6 + 8 + 4 + 4 + 4 + 4 + 16 + (version >= 2 ? 4 : 0) + (version >= 3 ? 4 : 0));
        }
    }
}

TEST(WebStreamHeader, EveryTruncationAsksForMoreBytes)
{
    ContainerOptions o;
    Bytes h = HeaderOnly(o);
    for (size_t n = 0; n < h.size(); ++n)
    {
        Bytes cut(h.begin(), h.begin() + n);
        EXPECT_EQ(Parse(cut), 1) << n;
    }
    EXPECT_EQ(Parse(h), 0);
}

TEST(WebStreamHeader, SignaturesTable)
{
    struct Case
    {
        const char* bytes;
        size_t length;
        int result;
    };
    const Case cases[] = {
        {"KavraRa", 7, 1},                          // no zero byte yet
        {"KavraRaw", 8, 1},                         // still no zero byte
        {"KavraXyz\0", 9, 2}, {"kavraweb\0", 9, 2}, // case matters
        {"<html>\0", 7, 2},   {"\0", 1, 2},
        {"Kav", 3, 1},        {"KavraRx", 7, 2}, // can no longer become a signature
        {"<html>", 6, 2},     {"", 0, 1},
    };
    for (const Case& c : cases)
    {
        Bytes b(c.bytes, c.bytes + c.length);
        EXPECT_EQ(Parse(b), c.result) << c.bytes;
    }
}

TEST(WebStreamHeader, HeaderSizeBeyondReceivedBytesNeedsMore)
{
    Bytes h = HeaderOnly(ContainerOptions());
    h.resize(50, 0);
    PutBE32At(h, kHeaderSizeAt, 60);
    EXPECT_EQ(Parse(h), 1);
}

TEST(WebStreamHeader, InconsistentFieldsTable)
{
    struct Case
    {
        const char* what;
        void (*edit)(Bytes&);
        int result;
    };
    const Case cases[] = {
        {"levels required above level count",
         [](Bytes& b)
         {
             PutBE32At(b, kHeaderSizeAt + 4, 3);
             PutBE32At(b, kHeaderSizeAt + 8, 2);
         },
         2},
        {"huge level count is not sized", [](Bytes& b) { PutBE32At(b, kHeaderSizeAt + 8, 0xFFFFFFFFu); }, 1},
        {"header size smaller than its fields", [](Bytes& b) { PutBE32At(b, kHeaderSizeAt, 20); }, 2},
        {"complete size smaller than the header", [](Bytes& b) { PutBE32At(b, b.size() - 8, 10); }, 2},
    };
    for (const Case& c : cases)
    {
        ContainerOptions o;
        o.levelEnds = {30};
        Bytes h = HeaderOnly(o);
        c.edit(h);
        EXPECT_EQ(Parse(h), c.result) << c.what;
    }
}

TEST(WebStreamHeader, Version3NeedsFourBytesAfterCompleteSize)
{
    ContainerOptions o;
    o.formatVersion = 3;
    Bytes h = HeaderOnly(o);
    // Claim a header size that ends right after the complete size: the
    // skipped field no longer fits.
    Bytes cut(h.begin(), h.end() - 4);
    PutBE32At(cut, kHeaderSizeAt, uint32_t(cut.size()));
    EXPECT_EQ(Parse(cut), 1);
}
