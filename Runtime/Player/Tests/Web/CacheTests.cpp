#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/SHA1.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace webtest;

namespace
{
int64_t g_Now = 1700000000;
int64_t FakeNow()
{
    return g_Now;
}
const int64_t kDay = 86400;

struct FakeClock
{
    FakeClock() { SetCacheTimeSource(&FakeNow); }
    ~FakeClock() { SetCacheTimeSource(nullptr); }
};

EngineString MakeEntry(const char* name, size_t bytes, int64_t lastUsed)
{
    EngineString folder = GetCacheFolderPath(CStr(AppendPathName("Shared", name)), true);
    EngineString data(bytes, 'x');
    WriteBytesToFile(data.data(), data.size(), CStr(AppendPathName(folder, "file")));
    WriteCacheEntryInfo(folder.c_str(), {"file"}, lastUsed);
    return folder;
}

void WaitForIndex(Cache& cache)
{
    for (int i = 0; i < 1000 && !cache.IsIndexReady(); ++i)
        Thread::Sleep(0.005);
    ASSERT_TRUE(cache.IsIndexReady());
}
} // namespace

TEST(Cache, EntryNamesTable)
{
    TempLibrary library;
    Cache& cache = *GetCachingManager().GetCurrentCache();
    auto name = [&](const char* url, int version) { return cache.GetCachedNameForURL(url, version); };
    // The query never matters; the version does.
    EXPECT_EQ(name("http://a.com/x/level.bundle?v=2", 0), name("http://a.com/x/level.bundle", 0));
    EngineString identity = "http://a.com/x/level.bundle@5";
    EXPECT_EQ(name("http://a.com/x/level.bundle", 5),
              SHA1HexString(identity.data(), identity.size()).c_str());
    EXPECT_NE(name("http://a.com/x/level.bundle", 5), name("http://a.com/x/level.bundle", 0));
    // Different servers or folders never share an entry.
    EXPECT_NE(name("http://a.com/x/level.bundle", 0), name("http://b.com/x/level.bundle", 0));
    EXPECT_NE(name("http://a.com/x/level.bundle", 0), name("http://a.com/y/level.bundle", 0));
    EXPECT_NE(name("http://a.com/x/level.bundle", 0), name("https://a.com/x/level.bundle", 0));
    // Credentials are not part of the identity; host case is not either.
    EXPECT_EQ(name("http://user:pw@A.com/x/level.bundle", 0), name("http://a.com/x/level.bundle", 0));
    EXPECT_EQ(name("http://a.com/x/level.bundle", 0).size(), 40u);
}

TEST(Cache, DisplayedURLsHideSecrets)
{
    struct Case
    {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"http://user:pass@example.com/a/b.bundle?token=1#f", "http://example.com/a/b.bundle"},
        {"https://example.com:8080/a?x", "https://example.com:8080/a"},
        {"http://example.com", "http://example.com"},
        {"file:///data/a.bundle", "file:///data/a.bundle"},
        {"relative/path?q=1", "relative/path"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactURLForDisplay(c.url), c.shown) << c.url;
}

TEST(Cache, ScanExpiresOldEntries)
{
    TempLibrary library;
    FakeClock clock;
    EngineString expired = MakeEntry("old", 10, g_Now - 151 * kDay);
    EngineString kept = MakeEntry("recent", 20, g_Now - 149 * kDay);
    EngineString noInfo = GetCacheFolderPath("Shared/noinfo", true);
    WriteBytesToFile("abc", 3, CStr(AppendPathName(noInfo, "f")));
    Cache& cache = *GetCachingManager().GetCurrentCache();
    WaitForIndex(cache);
    EXPECT_FALSE(IsDirectoryCreated(CStr(expired)));
    EXPECT_TRUE(IsDirectoryCreated(CStr(kept)));
    std::vector<CacheEntry> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    // Unreadable info counts as last used at time 0: first in line.
    EXPECT_EQ(index[0].path, noInfo);
    EXPECT_EQ(index[0].lastUsed, 0);
    EXPECT_EQ(index[1].path, kept);
    EXPECT_EQ(cache.GetBytesUsed(), index[0].size + index[1].size);
    // The cache info holds the expiry and the oldest entry's time.
    std::string info = ReadAll(CStr(AppendPathName(GetCacheFolderPath("Shared", false), "__info")));
    EXPECT_EQ(info, FormatString("%lld\n1\n0\n", (long long)(g_Now + 12960000)).c_str());
}

TEST(Cache, FreeSpaceEvictsOldestUnusedFirst)
{
    TempLibrary library;
    FakeClock clock;
    GetCachingManager().SetCurrentCache("Shared", 100);
    Cache& cache = *GetCachingManager().GetCurrentCache();
    WaitForIndex(cache);
    EngineString older = MakeEntry("older", 1, g_Now - 10);
    EngineString newer = MakeEntry("newer", 1, g_Now - 5);
    cache.AddEntry(older.c_str(), 40);
    cache.AddEntry(newer.c_str(), 50);
    EXPECT_EQ(cache.GetFreeBytes(), 10u);
    EXPECT_TRUE(cache.FreeSpace(30));
    EXPECT_FALSE(IsDirectoryCreated(CStr(older)));
    EXPECT_TRUE(IsDirectoryCreated(CStr(newer)));
    EXPECT_EQ(cache.GetBytesUsed(), 50u);

    // An entry in use stays; the next one goes instead.
    EngineString busy = MakeEntry("busy", 1, g_Now - 100);
    cache.AddEntry(busy.c_str(), 40);
    File lock;
    ASSERT_TRUE(HoldLock(lock, AppendPathName(busy, "file")));
    EXPECT_TRUE(cache.FreeSpace(20));
    EXPECT_TRUE(IsDirectoryCreated(CStr(busy)));
    EXPECT_FALSE(IsDirectoryCreated(CStr(newer)));
    // Nothing more can go: the busy entry blocks the space.
    EXPECT_FALSE(cache.FreeSpace(90));
    lock.Close();
}

TEST(Cache, UnlimitedCacheNeverEvicts)
{
    TempLibrary library;
    FakeClock clock;
    Cache& cache = *GetCachingManager().GetCurrentCache();
    WaitForIndex(cache);
    EngineString entry = MakeEntry("e", 1, g_Now);
    cache.AddEntry(entry.c_str(), 1000);
    EXPECT_TRUE(cache.FreeSpace(uint64_t(1) << 62));
    EXPECT_TRUE(IsDirectoryCreated(CStr(entry)));
}

TEST(Cache, UpdateTimestampReorders)
{
    TempLibrary library;
    FakeClock clock;
    Cache& cache = *GetCachingManager().GetCurrentCache();
    WaitForIndex(cache);
    EngineString a = MakeEntry("a", 1, g_Now - 20), b = MakeEntry("b", 1, g_Now - 10);
    cache.AddEntry(a.c_str(), 1);
    cache.AddEntry(b.c_str(), 1);
    cache.UpdateTimestamp(a.c_str(), g_Now);
    std::vector<CacheEntry> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].path, b);
    EXPECT_EQ(index[1].path, a);
    EXPECT_EQ(index[1].lastUsed, g_Now);
}

TEST(Cache, TemporaryFoldersCleanedUnlessHeld)
{
    TempLibrary library;
    EngineString stale = CreateCacheTempFolder();
    EngineString held = CreateCacheTempFolder();
    EngineString noLock = CreateCacheTempFolder();
    ASSERT_FALSE(stale.empty());
    EXPECT_EQ(GetLastPathNameComponent(stale).size(), 32u);
    WriteBytesToFile("", 0, CStr(AppendPathName(stale, "__lock")));
    File lock;
    ASSERT_TRUE(HoldLock(lock, AppendPathName(held, "__lock")));
    WriteBytesToFile("x", 1, CStr(AppendPathName(noLock, "data")));
    GetCachingManager(); // start-up cleans
    EXPECT_FALSE(IsDirectoryCreated(CStr(stale)));
    EXPECT_FALSE(IsDirectoryCreated(CStr(noLock)));
    EXPECT_TRUE(IsDirectoryCreated(CStr(held)));
    lock.Close();
}

TEST(Cache, InfoFilesTable)
{
    TempLibrary library;
    EngineString folder = GetCacheFolderPath("x", true);
    size_t written = WriteCacheEntryInfo(folder.c_str(), {"a", "b c"}, 1234);
    std::string text = ReadAll(CStr(AppendPathName(folder, "__info")));
    EXPECT_EQ(text, "-1\n1234\n2\na\nb c\n");
    EXPECT_EQ(written, text.size());

    struct Case
    {
        const char* text;
        bool withFiles;
        bool result;
        int64_t lastUsed;
    };
    const Case cases[] = {
        {"-1\n1234\n2\na\nb\n", true, true, 1234},
        {"-1\n1234\n2\na\n", true, false, 1234}, // a name missing
        {"-1\n1234\n0\n", true, false, 1234},    // no names at all
        {"-1\n1234\n0\n", false, true, 1234},
        {"5\n1234\n1\na\n", false, false, 0}, // not an entry info
        {"-1\n", false, false, 0},
        {"", false, false, 0},
        {"-1\n\n\n77\n1\na\n", true, true, 77}, // empty lines are dropped
    };
    for (const Case& c : cases)
    {
        WriteBytesToFile(c.text, strlen(c.text), CStr(AppendPathName(folder, "__info")));
        int64_t lastUsed = 0;
        CacheFileNames files;
        EXPECT_EQ(ReadCacheEntryInfo(folder.c_str(), &lastUsed, c.withFiles ? &files : nullptr), c.result)
            << c.text;
        EXPECT_EQ(lastUsed, c.lastUsed) << c.text;
        // The file reader wraps the parse of the bytes.
        int64_t parsedLastUsed = 0;
        CacheFileNames parsedFiles;
        EXPECT_EQ(ParseCacheEntryInfo(c.text, strlen(c.text), &parsedLastUsed,
                                      c.withFiles ? &parsedFiles : nullptr),
                  c.result)
            << c.text;
        EXPECT_EQ(parsedLastUsed, c.lastUsed) << c.text;
        EXPECT_EQ(parsedFiles, files) << c.text;
    }
    EXPECT_FALSE(ReadCacheEntryInfo(GetCacheFolderPath("missing", false).c_str(), nullptr, nullptr));
    EXPECT_EQ(WriteCacheEntryInfo(GetCacheFolderPath("missing/deeper", false).c_str(), {}, 1), 0u);
}

TEST(Cache, StoredExpirationIsKept)
{
    TempLibrary library;
    FakeClock clock;
    EngineString folder = GetCacheFolderPath("Other", true);
    WriteBytesToFile("99\n1\n0\n", 7, CStr(AppendPathName(folder, "__info")));
    Cache cache;
    cache.Open("Other", false);
    EXPECT_EQ(cache.GetExpirationTime(), 99);
    EXPECT_TRUE(cache.IsIndexReady());
    // Setting it as the current cache refreshes the stored expiry first.
    GetCachingManager().SetCurrentCache("Other", 1000);
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetExpirationTime(), g_Now + 12960000);
    WaitForIndex(*GetCachingManager().GetCurrentCache());
}

namespace
{
// A named pipe nobody writes to: opening it for reading blocks.
EngineString MakePipe(const EngineString& path)
{
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Lets a reader stuck on the pipe go (it reads an end of file), so that a
// scan that opened it fails the test instead of hanging it.
void ReleaseReaders(const EngineString& pipe)
{
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
}
} // namespace

TEST(Cache, FolderSizeCountsOnlyRegularFiles)
{
    TempLibrary library;
    EngineString folder = GetCacheFolderPath("Shared/sized", true);
    WriteBytesToFile("0123456789", 10, CStr(AppendPathName(folder, "file")));
    EngineString sub = AppendPathName(folder, "sub");
    ASSERT_TRUE(CreateDirectoryRecursive(sub.c_str()));
    WriteBytesToFile("abc", 3, CStr(AppendPathName(sub, "inner")));
    EngineString pipe = MakePipe(AppendPathName(folder, "pipe"));
    // Links are not followed, to a file or a folder outside.
    EngineString outside = AppendPathName(EngineString(library.Path().c_str()), "outside");
    ASSERT_TRUE(CreateDirectoryRecursive(outside.c_str()));
    EngineString bigFile = AppendPathName(outside, "big");
    EngineString big(5000, 'x');
    WriteBytesToFile(big.data(), int(big.size()), bigFile.c_str());
    ASSERT_EQ(symlink(bigFile.c_str(), CStr(AppendPathName(folder, "linkToFile"))), 0);
    ASSERT_EQ(symlink(outside.c_str(), CStr(AppendPathName(folder, "linkToFolder"))), 0);

    // Sized on another thread, so that a size that opened the pipe fails the
    // test instead of hanging it.
    std::atomic<bool> done{false};
    uint64_t sizes[3] = {};
    std::thread sizing(
        [&]
        {
            sizes[0] = GetFolderSize(folder.c_str());
            sizes[1] = GetFolderSize(pipe.c_str());
            sizes[2] = GetFolderSize(CStr(AppendPathName(folder, "linkToFolder")));
            done = true;
        });
    for (int i = 0; i < 1000 && !done; ++i)
        Thread::Sleep(0.005);
    bool finished = done;
    ReleaseReaders(pipe);
    sizing.join();
    ASSERT_TRUE(finished) << "sizing is blocked on a named pipe";
    EXPECT_EQ(sizes[0], 13u);
    EXPECT_EQ(sizes[1], 0u);
    EXPECT_EQ(sizes[2], 0u);
}

TEST(Cache, ScanNeverOpensSpecialFiles)
{
    TempLibrary library;
    FakeClock clock;
    EngineString plain = MakeEntry("plain", 10, g_Now - kDay);
    EngineString piped = MakeEntry("piped", 20, g_Now - 2 * kDay);
    EngineString pipe = MakePipe(AppendPathName(piped, "stuck"));
    // An entry whose info file is a pipe reads as one without info.
    EngineString noInfo = GetCacheFolderPath("Shared/pipedinfo", true);
    WriteBytesToFile("abc", 3, CStr(AppendPathName(noInfo, "f")));
    EngineString infoPipe = MakePipe(AppendPathName(noInfo, "__info"));
    // A link in the cache folder is no entry.
    ASSERT_EQ(symlink(plain.c_str(), CStr(GetCacheFolderPath("Shared/link", false))), 0);

    Cache& cache = *GetCachingManager().GetCurrentCache();
    for (int i = 0; i < 1000 && !cache.IsIndexReady(); ++i)
        Thread::Sleep(0.005);
    bool ready = cache.IsIndexReady();
    for (int i = 0; i < 1000 && !cache.IsIndexReady(); ++i)
    {
        ReleaseReaders(pipe);
        ReleaseReaders(infoPipe);
        Thread::Sleep(0.005);
    }
    ASSERT_TRUE(ready) << "the scan is blocked on a named pipe";
    std::vector<CacheEntry> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0].path, noInfo);
    EXPECT_EQ(index[0].lastUsed, 0);
    EXPECT_EQ(index[0].size, 3u);
    EXPECT_EQ(index[1].path, piped);
    EXPECT_EQ(index[1].size, 20u + ReadAll(CStr(AppendPathName(piped, "__info"))).size());
    EXPECT_EQ(index[2].path, plain);
    // The pipes are still there: nothing removed them either.
    EXPECT_EQ(GetFolderSize(piped.c_str()), index[1].size);
}

TEST(Cache, CacheInfoParsesFromBytes)
{
    struct Case
    {
        const char* text;
        size_t size; // 0: the whole text
        bool result;
        int64_t expiration;
        int64_t oldest;
    };
    const Case cases[] = {
        {"100\n", 0, true, 100, -1},         {"100\n1\n55\n", 0, true, 100, 55},
        {"100\n0\n55\n", 0, false, 100, -1}, // no version below 1
        {"100\n1\n", 0, false, 100, -1},     {"", 0, false, -1, -1},
        {"\n\n", 0, false, -1, -1},          {"100\n1\n559", 8, true, 100, 55}, // only the given bytes count
    };
    for (const Case& c : cases)
    {
        int64_t expiration = -1;
        int64_t oldest = -1;
        EXPECT_EQ(ParseCacheInfo(c.text, c.size != 0 ? c.size : strlen(c.text), &expiration, &oldest),
                  c.result)
            << c.text;
        EXPECT_EQ(expiration, c.expiration) << c.text;
        EXPECT_EQ(oldest, c.oldest) << c.text;
    }
}
