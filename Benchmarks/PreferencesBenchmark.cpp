// PlayerPrefs::Sync of a 256 KB profile beside the plain write + fsync + rename of the same bytes, on the
// same disk in the same run (goal: the store's save at most 1.2 times the plain one). Both start from
// memory: the store is loaded, the peer's bytes are prepared.

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
std::string Folder()
{
    static std::string s_Folder = []
    {
        char pattern[] = "/tmp/kavra-prefs-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return s_Folder;
}

// The game's profile: one JSON text of 256 KB, and a few settings.
std::string Profile()
{
    std::string profile = "{\"cars\":[";
    for (int i = 0; profile.size() < 256 * 1024 - 64; ++i)
        profile += "{\"id\":" + std::to_string(i) + ",\"paint\":\"#a0b0c0\",\"best\":61.125},";
    profile += "{}]}";
    return profile;
}

void BM_PlayerPrefsSync(benchmark::State& state)
{
    const std::string path = Folder() + "/store.prefs";
    PlayerPrefs::SetStorePath(path.c_str());
    PlayerPrefs::SetString("profile", Profile().c_str());
    PlayerPrefs::SetInt("KavraGraphicsQuality", 3);
    PlayerPrefs::Sync();
    int tick = 0;
    for (auto _ : state)
    {
        // One changed value makes the save due, as a pause after a race does.
        PlayerPrefs::SetInt("tick", ++tick);
        PlayerPrefs::Sync();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(256 * 1024));
    PlayerPrefs::SetStorePath("");
}
BENCHMARK(BM_PlayerPrefsSync)->UseRealTime();

void BM_WriteFsyncRename(benchmark::State& state)
{
    // The store's own bytes, read once.
    const std::string storePath = Folder() + "/store.prefs";
    std::string bytes;
    if (FILE* file = std::fopen(storePath.c_str(), "rb"))
    {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    if (bytes.empty())
        bytes = Profile();
    const std::string path = Folder() + "/plain.bin";
    const std::string temporary = path + ".tmp";
    for (auto _ : state)
    {
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        size_t at = 0;
        while (at < bytes.size())
        {
            ssize_t written = ::write(descriptor, bytes.data() + at, bytes.size() - at);
            if (written <= 0)
                break;
            at += size_t(written);
        }
        ::fsync(descriptor);
        ::close(descriptor);
        ::rename(temporary.c_str(), path.c_str());
        int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(256 * 1024));
}
BENCHMARK(BM_WriteFsyncRename)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlayerPrefsSync", "BM_WriteFsyncRename"})
