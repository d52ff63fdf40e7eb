#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/FileStreamDiskCache.h"
#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace webtest;

namespace
{
// Owns one reference; released at the end of the test.
struct LoaderRef
{
    explicit LoaderRef(const char* url = nullptr, int version = 0, uint32_t crc = 0)
        : loader(WebStreamLoader::Create(url, version, crc))
    {
        loader->Retain();
    }
    ~LoaderRef() { loader->Release(); }
    WebStreamLoader* operator->() const { return loader; }
    WebStreamLoader* loader;
};

void FeedInPieces(WebStreamLoader& l, const Bytes& b, std::vector<size_t> pieces, bool complete = true)
{
    size_t at = 0, i = 0;
    while (at < b.size())
    {
        size_t n = std::min(pieces[i++ % pieces.size()], b.size() - at);
        at += n;
        l.Feed(b.data() + at - n, n, complete && at == b.size());
    }
}

std::vector<NamedFile> SampleLoaderFiles()
{
    return {{"mainData", MakeBytes(200000, 1)},
            {"level0", MakeBytes(90000, 2)},
            {"sharedassets0.assets", MakeBytes(12345, 3)}};
}

void ExpectFiles(WebStreamLoader& l, const std::vector<NamedFile>& files)
{
    Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
    FileStream* s = l.GetStream();
    ASSERT_NE(s, nullptr);
    for (const NamedFile& f : files)
    {
        Bytes got;
        ASSERT_TRUE(s->CopyEntryBytes(f.first, got)) << f.first;
        EXPECT_EQ(got, f.second) << f.first;
    }
}

uint32_t PayloadCRC(const std::vector<NamedFile>& files)
{
    uint32_t crc = CRC32Begin();
    for (const NamedFile& f : files)
        crc = CRC32Update(crc, f.second.data(), f.second.size());
    return CRC32End(crc);
}
} // namespace

TEST(WebStreamLoader, ContainersInOddPiecesTable)
{
    std::vector<NamedFile> files = SampleLoaderFiles();
    Bytes payload = BuildPayload(files);
    for (bool compressed : {true, false})
    {
        ContainerOptions o;
        o.compressed = compressed;
        o.levelsRequired = 1;
        o.levelEnds = {uint32_t(payload.size() - 12345), uint32_t(payload.size())};
        Bytes container = BuildContainer(payload, o);
        LoaderRef l(nullptr, 0, PayloadCRC(files));
        FeedInPieces(*l.loader, container, {1, 131071, 7, 99991, 2, 262147});
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 20.0)) << compressed;
        EXPECT_FALSE(l->HasError()) << l->GetErrorText();
        EXPECT_TRUE(l->IsReady());
        EXPECT_EQ(l->GetLevelsProcessed(), 2);
        EXPECT_EQ(l->GetStream()->GetStreamKind(), compressed ? 0 : 2);
        ExpectFiles(*l.loader, files);
    }
    EXPECT_EQ(GetActiveWebStreamLoaderCount(), 0);
    EXPECT_LE(GetPooledDownloadChunkCount(), 4);
}

TEST(WebStreamLoader, LastPartialChunkWaitsForDownloadComplete)
{
    Bytes payload = BuildPayload({{"a", MakeBytes(300000 - 14, 1)}});
    ContainerOptions o;
    o.compressed = false;
    Bytes container = BuildContainer(payload, o);
    container.resize(300000); // the file is cut: only the chunking matters here
    LoaderRef l;
    l->Feed(container.data(), container.size(), false);
    WebFileHeader h;
    ASSERT_EQ(ParseWebStreamHeader(h, container.data(), container.data() + container.size()), 0);
    // Two full chunks are processed; the third (37,856 bytes) waits.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
            return l->GetStream() && l->GetStream()->GetProcessedSize() == 2 * 131072 - h.headerSize;
        },
        10.0));
    Thread::Sleep(0.15);
    EXPECT_EQ(l->GetStream()->GetProcessedSize(), 2 * 131072 - h.headerSize);
    l->Feed(nullptr, 0, true);
    ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 10.0));
    // The container claimed more bytes than arrived.
    EXPECT_EQ(l->GetErrorText(), "Bad file length.");
    EXPECT_EQ(l->GetStream()->GetProcessedSize(), 300000 - h.headerSize);
}

TEST(WebStreamLoader, ShortPayloadIsBadFileLength)
{
    for (bool compressed : {true, false})
    {
        Bytes payload = BuildPayload({{"a", MakeBytes(50000, 1)}});
        ContainerOptions o;
        o.compressed = compressed;
        Bytes container = BuildContainer(payload, o);
        if (!compressed)
            container.resize(container.size() - 10);
        else
        {
            // Cut the payload by 10 bytes while keeping the LZMA stream whole:
            // the LZMA header claims 10 bytes more than the data holds.
            Bytes shorter = BuildContainer(Bytes(payload.begin(), payload.end() - 10), o);
            WebFileHeader h;
            ParseWebStreamHeader(h, shorter.data(), shorter.data() + shorter.size());
            uint32_t size = uint32_t(payload.size());
            for (int i = 0; i < 4; ++i)
                shorter[h.headerSize + 5 + i] = uint8_t(size >> (8 * i));
            container = shorter;
        }
        LoaderRef l;
        l->Feed(container.data(), container.size(), true);
        // Without an expected CRC the loader may report done as soon as its
        // levels are ready; the length check follows on the loader thread.
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone() && l->IsDoneFlagSet(); }, 10.0));
        EXPECT_TRUE(l->HasError());
        EXPECT_EQ(l->GetErrorText(), "Bad file length.") << compressed;
        EXPECT_TRUE(l->IsDoneFlagSet());
    }
}

TEST(WebStreamLoader, ExpectedCRCDelaysDoneUntilTheEnd)
{
    std::vector<NamedFile> files = {{"first", MakeBytes(1000, 1)}, {"second", MakeBytes(300000, 2)}};
    Bytes payload = BuildPayload(files);
    ContainerOptions o;
    o.compressed = false;
    o.levelsRequired = 1;
    o.levelEnds = {uint32_t(payload.size() - 300000), uint32_t(payload.size())};
    Bytes container = BuildContainer(payload, o);
    const size_t firstPart = 2 * 131072;

    for (uint32_t crc : {0u, PayloadCRC(files)})
    {
        LoaderRef l(nullptr, 0, crc);
        l->Feed(container.data(), firstPart, false);
        ASSERT_TRUE(PumpUntil([&] { return l->IsReady(); }, 10.0));
        EXPECT_EQ(l->GetLevelsProcessed(), 1);
        EXPECT_EQ(l->IsDone(), crc == 0) << crc;
        l->Feed(container.data() + firstPart, container.size() - firstPart, true);
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone() && l->GetLevelsProcessed() == 2; }, 10.0));
        EXPECT_FALSE(l->HasError()) << l->GetErrorText();
    }

    LoaderRef bad(nullptr, 0, PayloadCRC(files) ^ 0x10u);
    bad->Feed(container.data(), container.size(), true);
    ASSERT_TRUE(PumpUntil([&] { return bad->IsDone(); }, 10.0));
    EXPECT_EQ(bad->GetErrorText(),
              FormatString(
                  "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                  PayloadCRC(files) ^ 0x10u, PayloadCRC(files))
                  .c_str());
}

TEST(WebStreamLoader, HeaderFailuresTable)
{
    Bytes payload = BuildPayload({{"a", MakeBytes(100, 1)}});
    ContainerOptions raw1;
    raw1.compressed = false;
    raw1.formatVersion = 1; // no complete size: a plain payload has no size
    Bytes garbage = {'K', 'a', 'v', 'r', 'a', 'W', 'e', 'b', 0, 0, 0, 0, 3, 'x'};
    const Bytes cases[] = {BuildContainer(payload, raw1), garbage};
    for (const Bytes& c : cases)
    {
        LoaderRef l;
        l->Feed(c.data(), c.size(), true);
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 10.0));
        EXPECT_EQ(l->GetErrorText(), "Invalid Kavra Web File (Can't parse header).");
    }
}

TEST(WebStreamLoader, StopBeforeCompleteDoesNotBlock)
{
    ContainerOptions o;
    o.compressed = false;
    Bytes container = BuildContainer(BuildPayload({{"a", MakeBytes(2000000, 1)}}), o);
    LoaderRef l;
    l->Feed(container.data(), 200000, false);
    double start = GetTimeSinceStartup();
    l->StopAndUpdate();
    EXPECT_LT(GetTimeSinceStartup() - start, 0.5);
    // Feeding after the stop never waits for chunks that nobody takes.
    l->Feed(container.data() + 200000, container.size() - 200000, false);
    EXPECT_LT(GetTimeSinceStartup() - start, 2.0);
}

TEST(WebStreamLoader, StopAfterCompleteFinishesTheStream)
{
    std::vector<NamedFile> files = {{"a", MakeBytes(400000, 1)}};
    Bytes container = BuildContainer(BuildPayload(files), ContainerOptions());
    LoaderRef l;
    l->Feed(container.data(), container.size(), true);
    l->StopAndUpdate();
    EXPECT_TRUE(l->IsDoneFlagSet());
    EXPECT_TRUE(l->IsDone());
    ExpectFiles(*l.loader, files);
}

TEST(WebStreamLoader, ReferencesAndShutdown)
{
    Bytes container = BuildContainer(BuildPayload({{"a", MakeBytes(1000, 1)}}), ContainerOptions());
    WebStreamLoader* l = WebStreamLoader::Create(nullptr, 0, 0);
    l->Retain();
    l->Retain();
    EXPECT_EQ(GetActiveWebStreamLoaderCount(), 1);
    l->Feed(container.data(), 100, false);
    ShutdownWebStreamLoaders();
    EXPECT_EQ(GetActiveWebStreamLoaderCount(), 0);
    l->Release();
    l->Release(); // the last one destroys it
    DestroyDownloadChunkPool();
    EXPECT_EQ(GetPooledDownloadChunkCount(), 0);
}

TEST(WebStreamLoader, CachedDownloadGoesToDisk)
{
    TempLibrary library;
    std::vector<NamedFile> files = SampleLoaderFiles();
    Bytes payload = BuildPayload(files);
    for (bool compressed : {true, false})
    {
        ScopedLogCapture log;
        ContainerOptions o;
        o.compressed = compressed;
        Bytes container = BuildContainer(payload, o);
        const char* url = "http://user:secret@example.com/bundles/level.bundle?token=abc";
        LoaderRef l(url, 3, 0);
        FeedInPieces(*l.loader, container, {65535, 3, 131072});
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 20.0));
        ASSERT_FALSE(l->HasError()) << l->GetErrorText();
        EXPECT_EQ(l->GetStream()->GetStreamKind(), compressed ? 1 : 3);
        Cache& cache = *GetCachingManager().GetCurrentCache();
        EngineString folder = cache.GetCachePath(cache.GetCachedNameForURL(url, 3).c_str(), false);
        for (const NamedFile& f : files)
        {
            std::string text = ReadAll(CStr(AppendPathName(folder, f.first)));
            EXPECT_EQ(Bytes(text.begin(), text.end()), f.second);
        }
        CacheFileNames names;
        EXPECT_TRUE(ReadCacheEntryInfo(folder.c_str(), nullptr, &names));
        EXPECT_EQ(names, (CacheFileNames{"mainData", "level0", "sharedassets0.assets"}));
        EXPECT_EQ(log.All(),
                  "http://example.com/bundles/level.bundle cached to " + std::string(folder.c_str()) + "\n");
        // No temporary folder is left behind.
        EngineStringSet temp;
        GetFolderContentsAtPath(CStr(GetCacheFolderPath("Temp", false)), temp);
        EXPECT_TRUE(temp.empty());
    }
    // Both downloads went to the same entry; it is counted once.
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetIndex().size(), 1u);
}

TEST(WebStreamLoader, FullCacheFallsBackToMemory)
{
    TempLibrary library;
    GetCachingManager().SetCurrentCache("Shared", 1000);
    std::vector<NamedFile> files = {{"a", MakeBytes(5000, 1)}};
    for (bool compressed : {true, false})
    {
        ContainerOptions o;
        o.compressed = compressed;
        Bytes container = BuildContainer(BuildPayload(files), o);
        LoaderRef l("http://example.com/a.bundle", 0, 0);
        l->Feed(container.data(), container.size(), true);
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 10.0));
        EXPECT_FALSE(l->HasError()) << l->GetErrorText();
        EXPECT_EQ(l->GetStream()->GetStreamKind(), compressed ? 0 : 2);
        ExpectFiles(*l.loader, files);
    }
}

TEST(WebStreamLoader, NoLibraryFolderKeepsDownloadsInMemory)
{
    // Neither a configured root nor HOME: the platform has no library folder.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    std::string data = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    SetPlatformFoldersRoot("");
    DestroyCachingManager();
    {
        ScopedLogCapture log;
        std::vector<NamedFile> files = {{"a", MakeBytes(5000, 1)}};
        Bytes container = BuildContainer(BuildPayload(files), ContainerOptions());
        LoaderRef l("http://example.com/a.bundle", 0, 0);
        l->Feed(container.data(), container.size(), true);
        ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 10.0));
        EXPECT_FALSE(l->HasError()) << l->GetErrorText();
        EXPECT_EQ(l->GetStream()->GetStreamKind(), 0);
        ExpectFiles(*l.loader, files);
        EXPECT_NE(log.All().find("Caching is disabled: the user library folder is not available."),
                  std::string::npos);
        EXPECT_EQ(GetCacheFolderPath("", false), "");
        EXPECT_EQ(GetCacheFolderPath("Shared", true), "");
    }
    DestroyCachingManager();
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
    if (!data.empty())
        setenv("XDG_DATA_HOME", data.c_str(), 1);
}

TEST(WebStreamLoader, AtMostNineChunksWait)
{
    std::vector<NamedFile> files = {{"a", MakeBytes(3000000, 1)}};
    ContainerOptions o;
    o.compressed = false;
    Bytes container = BuildContainer(BuildPayload(files), o);
    LoaderRef l;
    std::atomic<bool> feeding{true};
    std::atomic<int> most{0};
    std::thread watcher(
        [&]
        {
            while (feeding.load())
            {
                most = std::max(most.load(), l->GetOutstandingChunks());
                std::this_thread::yield();
            }
        });
    // One call: the main thread waits whenever the loader is 9 chunks behind.
    l->Feed(container.data(), container.size(), true);
    feeding = false;
    watcher.join();
    EXPECT_LE(most.load(), kMaxOutstandingDownloadChunks);
    ASSERT_TRUE(PumpUntil([&] { return l->IsDone(); }, 20.0));
    EXPECT_FALSE(l->HasError()) << l->GetErrorText();
    ExpectFiles(*l.loader, files);
    EXPECT_EQ(l->GetOutstandingChunks(), 0);
}
