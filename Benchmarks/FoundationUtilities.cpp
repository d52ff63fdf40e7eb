// Fixed-block pool against the C library's allocator, and the CRC-32 and MurmurHash routines against
// zlib's crc32, on the same machine in the same run.

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"

#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace
{
// Both allocation benchmarks hold this many blocks live at once, so their item rates compare
// directly.
constexpr int kBlocks = 4096;

void BM_MemoryPoolAllocateFree(benchmark::State& state)
{
    // The block size of 24 must match the malloc(24) of the peer below. The pool outlives the
    // timed loop, so its construction is not measured.
    MemoryPool pool(false, "bench", 24, 4096, kMemPoolAlloc);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = pool.Allocate();
        // Blocks go back in reverse order, the last one allocated first, and all are returned
        // before the next iteration, so the live count never exceeds kBlocks.
        for (int i = kBlocks - 1; i >= 0; --i)
            pool.Deallocate(blocks[i]);
        benchmark::ClobberMemory();
    }
    // One item is an allocate and free pair, not a single call.
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_MemoryPoolAllocateFree);

void BM_MallocFree24(benchmark::State& state)
{
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = std::malloc(24);
        for (int i = kBlocks - 1; i >= 0; --i)
            std::free(blocks[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_MallocFree24);

std::vector<unsigned char> MakeData(size_t size)
{
    std::vector<unsigned char> data(size);
    // The cast keeps the low byte: i = 0, 1, 2 give 7, 138, 13 (269 - 256). As 131 is odd, all 256
    // byte values occur before the pattern repeats.
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(i * 131u + 7u);
    return data;
}

void BM_CRC32(benchmark::State& state)
{
    // Filled before the loop, so only the checksum is timed.
    std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCRC32(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32)->Arg(32)->Arg(65536);

void BM_ZlibCRC32(benchmark::State& state)
{
    std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    // Passing 0 starts a new checksum each iteration instead of continuing the previous one.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibCRC32)->Arg(32)->Arg(65536);

void BM_MurmurHash32(benchmark::State& state)
{
    std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeMurmurHash32(data.data(), data.size(), 0x9747b28cu));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash32)->Arg(32)->Arg(65536);

void BM_MurmurHash64(benchmark::State& state)
{
    std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    // Same seed and input as the 32-bit benchmark, so only the routine differs.
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeMurmurHash64(data.data(), data.size(), 0x9747b28cu));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash64)->Arg(32)->Arg(65536);
} // namespace

BENCHMARK_MAIN();
