// Crafted web containers read through the web stream loader (and, for the step-wise cache writing,
// through the disk-cache stream in the steps the loader uses). The inputs are checked in under
// Tests/Fixtures/Hostile.

#include <gtest/gtest.h>

#include "Runtime/Player/Tests/Hostile/HostileFixtures.h"
#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/FileStreamDiskCache.h"
#include "Runtime/Player/Web/LzmaDecoder.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

using namespace hostile;

namespace
{
// Runs the whole container through a loader; returns the loader's error text ("" when it worked) and
// the named file's bytes.
std::string LoadContainer(const Bytes& container, const char* url, const char* name, Bytes& file,
                          int* streamKind = nullptr)
{
    WebStreamLoader* loader = WebStreamLoader::Create(url, 1, 0);
    loader->Retain();
    loader->Feed(container.data(), container.size(), true);
    std::string error = "timed out";
    if (webtest::PumpUntil([&] { return loader->IsDone(); }, 20.0))
    {
        error = loader->GetErrorText();
        Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
        if (FileStream* stream = loader->GetStream())
        {
            stream->CopyEntryBytes(name, file);
            if (streamKind != nullptr)
                *streamKind = stream->GetStreamKind();
        }
    }
    loader->Release();
    return error;
}

uint32_t Little32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The LZMA header fields of a "KavraWeb" container: dictionary size and claimed uncompressed size.
void ExpectLzmaHeader(const Bytes& container, uint32_t dictionary, uint32_t size)
{
    WebFileHeader header;
    ASSERT_EQ(ParseWebStreamHeader(header, container.data(), container.data() + container.size()), 0);
    ASSERT_GE(container.size(), header.headerSize + 13);
    EXPECT_EQ(Little32(container, header.headerSize + 1), dictionary);
    EXPECT_EQ(Little32(container, header.headerSize + 5), size);
}

EngineString CacheEntryFolder(const char* url, int version)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    return cache.GetCachePath(cache.GetCachedNameForURL(url, version).c_str(), false);
}
} // namespace

TEST(HostileWebStream, HugeLzmaDictionaryForASmallPayloadIsCutToTheKeptBlock)
{
    Bytes container = ReadFixture("lzma-huge-dictionary.kavraweb");
    ExpectLzmaHeader(container, kHugeDictionarySize, 32);
    ReleaseLzmaDictionaryCache();
    ASSERT_FALSE(IsLzmaDictionaryCacheAllocated());

    Bytes file;
    EXPECT_EQ(LoadContainer(container, nullptr, "a", file), "");
    EXPECT_EQ(file, HugeDictionaryFileContent());
    // The 1.5 GiB request became the usual 8 MiB one, which the kept block serves.
    EXPECT_TRUE(IsLzmaDictionaryCacheAllocated());
    EXPECT_FALSE(IsLzmaDictionaryCacheInUse());
    ReleaseLzmaDictionaryCache();
}

TEST(HostileWebStream, LzmaDictionaryAboveTheCeilingFailsTheStream)
{
    // The header claims 100 MiB of output, so the dictionary may not be cut below the 64 MiB ceiling.
    Bytes container = ReadFixture("lzma-dictionary-over-ceiling.kavraweb");
    ExpectLzmaHeader(container, kHugeDictionarySize, 100u << 20);
    Bytes file;
    EXPECT_EQ(LoadContainer(container, nullptr, "a", file),
              "Invalid Kavra Web File (Couldn't Decode LZMA Header, Error 2, props: 5d00000060)");
    EXPECT_TRUE(file.empty());
}

TEST(HostileWebStream, DirectoryOutOfStreamOrderIsCachedWhateverTheSteps)
{
    webtest::TempLibrary library;
    ScopedLogCapture log;
    Bytes container = ReadFixture("directory-out-of-order.kavraraw");
    ASSERT_EQ(container, BuildOutOfOrderDirectoryContainer());
    WebFileHeader header;
    ASSERT_EQ(ParseWebStreamHeader(header, container.data(), container.data() + container.size()), 0);
    const Bytes payload(container.begin() + header.headerSize, container.end());
    const uint32_t lateStart = OutOfOrderLateFileStart();
    const Bytes early(payload.begin() + 31, payload.begin() + lateStart);
    const Bytes late(payload.begin() + lateStart, payload.end());

    auto expectCached = [&](const char* url, int version)
    {
        EngineString folder = CacheEntryFolder(url, version);
        EXPECT_EQ(webtest::ReadAll(AppendPathName(folder, "early").c_str()),
                  std::string(early.begin(), early.end()));
        EXPECT_EQ(webtest::ReadAll(AppendPathName(folder, "late").c_str()),
                  std::string(late.begin(), late.end()));
    };
    Bytes file;
    int kind = -1;
    EXPECT_EQ(LoadContainer(container, "http://example.com/order.bundle", "late", file, &kind), "");
    EXPECT_EQ(kind, int(FileStream::kUncompressedFileStreamDiskCache));
    expectCached("http://example.com/order.bundle", 1);

    // The loader writes a larger download in steps (the first one holds the whole directory). A step
    // ending where "late" starts (the directory lists it first) used to give "late" the one open file
    // while "early" still had bytes to write.
    const std::vector<std::vector<size_t>> stepTable = {{lateStart, 1}, {31, 40, 60}, {35, 36, 7}};
    for (size_t row = 0; row < stepTable.size(); ++row)
    {
        SCOPED_TRACE(row);
        const std::vector<size_t>& steps = stepTable[row];
        std::string url = "http://example.com/steps" + std::to_string(row) + ".bundle";
        std::string error;
        {
            UncompressedFileStreamDiskCache stream(url, 0);
            stream.SetExpectedSize(payload.size());
            size_t at = 0;
            for (size_t i = 0; at < payload.size(); ++i)
            {
                size_t step = std::min(i < steps.size() ? steps[i] : steps.back(), payload.size() - at);
                stream.Feed(payload.data() + at, step);
                at += step;
            }
            stream.Finish();
            error = stream.GetError();
        }
        EXPECT_EQ(error, "");
        expectCached(url.c_str(), 0);
    }
}
