#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/FileStreamDiskCache.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace webtest;

namespace
{
EngineString EntryFolder(const char* url, int version)
{
    Cache& cache = *GetCachingManager().GetCurrentCache();
    return cache.GetCachePath(cache.GetCachedNameForURL(url, version).c_str(), false);
}

EngineStringSet TempFolders()
{
    EngineStringSet out;
    GetFolderContentsAtPath(CStr(GetCacheFolderPath("Temp", false)), out);
    return out;
}

// Writes the payload through an uncompressed disk-cache stream in steps of step bytes.
std::string CacheRaw(const Bytes& payload, const char* url, int version, size_t step, bool finish = true)
{
    UncompressedFileStreamDiskCache s(url, version);
    s.SetExpectedSize(payload.size());
    for (size_t at = 0; at < payload.size(); at += step)
        s.Feed(payload.data() + at, std::min(step, payload.size() - at));
    if (finish)
        s.Finish();
    return s.GetError();
}
} // namespace

TEST(DiskCacheStream, FilesClosedAsTheirLastByteArrives)
{
    TempLibrary library;
    ScopedLogCapture log;
    Bytes a = MakeBytes(100, 1), b = MakeBytes(100, 2);
    Bytes payload = BuildPayload({{"a", a}, {"b", b}});
    UncompressedFileStreamDiskCache s("http://example.com/x.bundle", 0);
    s.SetExpectedSize(payload.size());
    const EngineString temp = s.GetWriter().GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(IsFileCreated(CStr(AppendPathName(temp, "__lock"))));
    EXPECT_TRUE(IsFileOrDirectoryInUse(CStr(temp)));
    for (size_t at = 0; at < payload.size(); at += 100)
    {
        s.Feed(payload.data() + at, std::min<size_t>(100, payload.size() - at));
        // File a is complete (and closed) once byte 123 has arrived.
        if (at + 100 >= 124)
        {
            EXPECT_EQ(ReadAll(CStr(AppendPathName(temp, "a"))), std::string(a.begin(), a.end()));
        }
    }
    EXPECT_EQ(ReadAll(CStr(AppendPathName(temp, "b"))), std::string(b.begin(), b.end()));
    s.Finish();
    ASSERT_EQ(s.GetError(), "");
    EngineString folder = EntryFolder("http://example.com/x.bundle", 0);
    EXPECT_EQ(ReadAll(CStr(AppendPathName(folder, "a"))), std::string(a.begin(), a.end()));
    EXPECT_FALSE(IsDirectoryCreated(CStr(temp)));
    EXPECT_FALSE(IsFileCreated(CStr(AppendPathName(folder, "__lock"))));
    std::vector<CacheEntry> index = GetCachingManager().GetCurrentCache()->GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].path, folder);
    // Payload bytes plus the info file.
    EXPECT_EQ(index[0].size, 200u + ReadAll(CStr(AppendPathName(folder, "__info"))).size());
}

TEST(DiskCacheStream, CompressedStreamWritesEntries)
{
    TempLibrary library;
    ScopedLogCapture log;
    std::vector<NamedFile> files = {{"big", MakeBytes(700000, 1)}, {"small", MakeBytes(10, 2)}};
    Bytes compressed = CompressLzma(BuildPayload(files));
    CompressedFileStreamDiskCache s("https://cdn.example.com/b.bundle", 2);
    for (size_t at = 0; at < compressed.size(); at += 40000)
        s.Feed(compressed.data() + at, std::min<size_t>(40000, compressed.size() - at));
    s.Finish();
    ASSERT_EQ(s.GetError(), "");
    EXPECT_FALSE(s.IsDecoderInitialised());
    EngineString folder = EntryFolder("https://cdn.example.com/b.bundle", 2);
    for (const NamedFile& f : files)
        EXPECT_EQ(ReadAll(CStr(AppendPathName(folder, f.first))),
                  std::string(f.second.begin(), f.second.end()));
}

TEST(DiskCacheStream, ExistingEntryIsReplacedOnFinish)
{
    TempLibrary library;
    ScopedLogCapture log;
    const char* url = "http://example.com/r.bundle";
    ASSERT_EQ(CacheRaw(BuildPayload({{"old", MakeBytes(50, 1)}}), url, 1, 1000), "");
    ASSERT_EQ(CacheRaw(BuildPayload({{"new", MakeBytes(60, 2)}}), url, 1, 17), "");
    EngineString folder = EntryFolder(url, 1);
    EXPECT_FALSE(IsFileCreated(CStr(AppendPathName(folder, "old"))));
    EXPECT_TRUE(IsFileCreated(CStr(AppendPathName(folder, "new"))));
    std::vector<CacheEntry> index = GetCachingManager().GetCurrentCache()->GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].path, folder);
    EXPECT_TRUE(TempFolders().empty());
}

TEST(DiskCacheStream, FailedRedownloadKeepsTheCachedCopy)
{
    TempLibrary library;
    ScopedLogCapture log;
    const char* url = "http://example.com/k.bundle";
    Bytes good = BuildPayload({{"keep", MakeBytes(50, 1)}});
    ASSERT_EQ(CacheRaw(good, url, 0, 1000), "");
    {
        // Fed half, then abandoned.
        Bytes next = BuildPayload({{"keep", MakeBytes(5000, 2)}});
        UncompressedFileStreamDiskCache s(url, 0);
        s.SetExpectedSize(next.size());
        s.Feed(next.data(), 2000);
        s.Abort();
    }
    EngineString folder = EntryFolder(url, 0);
    EXPECT_EQ(ReadAll(CStr(AppendPathName(folder, "keep"))).size(), 50u);
    EXPECT_TRUE(TempFolders().empty());
}

TEST(DiskCacheStream, WriteErrorAtCloseKeepsTheCachedCopy)
{
    TempLibrary library;
    ScopedLogCapture log;
    const char* url = "http://example.com/f.bundle";
    Bytes good = MakeBytes(1000, 1);
    ASSERT_EQ(CacheRaw(BuildPayload({{"keep", good}}), url, 0, 100000), "");
    Cache& cache = *GetCachingManager().GetCurrentCache();
    for (int i = 0; i < 1000 && !cache.IsIndexReady(); ++i)
        Thread::Sleep(0.005);
    ASSERT_TRUE(cache.IsIndexReady());

    // The re-download runs in a child whose files may not grow past 200
    // bytes: the info file fits, the 1000-byte entry does not. Its one small
    // write stays in the stream's buffer, so the failure shows only when the
    // entry file is closed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        log.Clear();
        Bytes next = BuildPayload({{"keep", MakeBytes(1000, 2)}});
        int result = 0;
        {
            UncompressedFileStreamDiskCache s(url, 0);
            std::string expectedLine =
                std::string("Closing file ") + CStr(AppendPathName(s.GetWriter().GetTempFolder(), "keep"));
            s.SetExpectedSize(next.size());
            s.Feed(next.data(), next.size());
            s.Finish();
            if (s.GetError() != "Couldn't write to cache file!")
                result = 1;
            else if (log.Count() != 1 || log.Texts()[0].rfind(expectedLine + "\n", 0) != 0)
                result = 2;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the stream did not fail; 2: the close error was not reported";
    EngineString folder = EntryFolder(url, 0);
    EXPECT_EQ(ReadAll(CStr(AppendPathName(folder, "keep"))), std::string(good.begin(), good.end()));
    EXPECT_TRUE(TempFolders().empty());
}

TEST(DiskCacheStream, DestroyedBeforeFinishingLeavesNoTemporaryFolder)
{
    TempLibrary library;
    Bytes payload = BuildPayload({{"a", MakeBytes(500, 1)}});
    ASSERT_EQ(CacheRaw(payload, "http://example.com/d.bundle", 0, 100, false), "");
    EXPECT_TRUE(TempFolders().empty());
    EXPECT_FALSE(IsDirectoryCreated(CStr(EntryFolder("http://example.com/d.bundle", 0))));
}

TEST(DiskCacheStream, NotEnoughSpace)
{
    TempLibrary library;
    GetCachingManager().SetCurrentCache("Shared", 100);
    Bytes payload = BuildPayload({{"a", MakeBytes(500, 1)}});
    EXPECT_EQ(CacheRaw(payload, "http://example.com/s.bundle", 0, 1000),
              "Not enough space in cache to write file.");
    Bytes compressed = CompressLzma(payload);
    CompressedFileStreamDiskCache s("http://example.com/s.bundle", 0);
    s.Feed(compressed.data(), compressed.size());
    EXPECT_EQ(s.GetError(), "Not enough space in cache to write file.");
}

TEST(DiskCacheStream, HostileEntryNamesTable)
{
    TempLibrary library;
    const std::vector<std::vector<std::string>> cases = {
        {""},         {"."},           {".."},     {"../escape"}, {"a/../../escape"}, {"/tmp/kavra-escape"},
        {"sub/file"}, {"back\\slash"}, {"__info"}, {"__lock"},    {"dup", "dup"},
    };
    for (const std::vector<std::string>& names : cases)
    {
        std::vector<NamedFile> files;
        for (const std::string& n : names)
            files.push_back({n, MakeBytes(30, 1)});
        Bytes payload = BuildPayload(files);
        EXPECT_EQ(CacheRaw(payload, "http://example.com/h.bundle", 0, 1000), "Couldn't write to cache file!")
            << names[0];
        CompressedFileStreamDiskCache s("http://example.com/h.bundle", 0);
        Bytes compressed = CompressLzma(payload);
        s.Feed(compressed.data(), compressed.size());
        EXPECT_EQ(s.GetError(), "Couldn't write to cache file!") << names[0];
    }
    EXPECT_FALSE(IsFileCreated(CStr("/tmp/kavra-escape")));
    EXPECT_FALSE(IsFileCreated(CStr(AppendPathName(GetCacheFolderPath("", false), "escape"))));
    EXPECT_FALSE(IsFileCreated(CStr(AppendPathName(GetCacheFolderPath("Temp", false), "escape"))));
    EXPECT_FALSE(IsDirectoryCreated(CStr(EntryFolder("http://example.com/h.bundle", 0))));
    EXPECT_TRUE(TempFolders().empty());
}
