// Decoding a 20 MB "KavraWeb" container through the stream loader, beside
// plain liblzma decoding of the same LZMA data in the same run.

#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const void* data, size_t n)
{
    size_t at = out.size();
    out.resize(at + n);
    memcpy(out.data() + at, data, n);
}

void PutBE32(Bytes& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    Append(out, b, 4);
}

void Check(bool ok, const char* what)
{
    if (!ok)
    {
        fprintf(stderr, "%s failed\n", what);
        abort();
    }
}

// Text-like runs mixed with noise: about 4:5 compression, like asset data.
Bytes MakePayloadFiles(size_t bytes)
{
    Bytes out(bytes);
    uint32_t x = 12345;
    static const char kWords[] = "transform mesh material texture shader gameObject component ";
    for (size_t i = 0; i < bytes;)
    {
        x = x * 1664525u + 1013904223u;
        size_t run = 64 + (x >> 24);
        bool noise = (x >> 8) % 3 != 0;
        for (size_t j = 0; j < run && i < bytes; ++j, ++i)
        {
            x = x * 1664525u + 1013904223u;
            out[i] = noise ? uint8_t(x >> 24) : uint8_t(kWords[(i + (x >> 30)) % (sizeof(kWords) - 1)]);
        }
    }
    return out;
}

struct Fixture
{
    Bytes lzma;      // 13-byte LZMA header and data
    Bytes container; // header and lzma
    size_t payloadSize = 0;
};

const Fixture& GetFixture()
{
    static Fixture f = []
    {
        Fixture fx;
        const size_t fileSize = 23u << 20;
        Bytes files = MakePayloadFiles(fileSize);
        Bytes payload;
        PutBE32(payload, 1);
        static const char kName[] = "sharedassets0.assets";
        Append(payload, kName, sizeof(kName));
        PutBE32(payload, uint32_t(4 + sizeof(kName) + 8));
        PutBE32(payload, uint32_t(fileSize));
        Append(payload, files.data(), files.size());
        fx.payloadSize = payload.size();

        lzma_options_lzma options;
        lzma_lzma_preset(&options, 1);
        options.dict_size = 8u << 20;
        options.ext_flags = 0;
        options.ext_size_low = uint32_t(payload.size());
        options.ext_size_high = 0;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_filter props = {LZMA_FILTER_LZMA1, &options};
        fx.lzma.resize(13);
        Check(lzma_properties_encode(&props, fx.lzma.data()) == LZMA_OK, "lzma_properties_encode");
        for (int i = 0; i < 8; ++i)
            fx.lzma[5 + i] = uint8_t(uint64_t(payload.size()) >> (8 * i));
        lzma_stream strm = LZMA_STREAM_INIT;
        Check(lzma_raw_encoder(&strm, filters) == LZMA_OK, "lzma_raw_encoder");
        fx.lzma.resize(13 + payload.size() + payload.size() / 8 + 4096);
        strm.next_in = payload.data();
        strm.avail_in = payload.size();
        strm.next_out = fx.lzma.data() + 13;
        strm.avail_out = fx.lzma.size() - 13;
        Check(lzma_code(&strm, LZMA_FINISH) == LZMA_STREAM_END, "lzma_code");
        fx.lzma.resize(fx.lzma.size() - strm.avail_out);
        lzma_end(&strm);

        Bytes header;
        static const char kSignature[] = "KavraWeb";
        Append(header, kSignature, sizeof(kSignature));
        PutBE32(header, 3);
        Append(header, "\0\0", 2);
        PutBE32(header, 0);
        uint32_t headerSize = uint32_t(header.size() + 4 + 4 + 4 + 8 + 4 + 4);
        PutBE32(header, headerSize);
        PutBE32(header, 1);
        PutBE32(header, 1);
        PutBE32(header, 0);
        PutBE32(header, uint32_t(payload.size()));
        PutBE32(header, uint32_t(headerSize + fx.lzma.size()));
        PutBE32(header, 0);
        fx.container = header;
        Append(fx.container, fx.lzma.data(), fx.lzma.size());
        return fx;
    }();
    return f;
}

// Each frame hands the loader this much of the download. Argument 0: frames
// follow each other at once (decode throughput; the main thread then also
// waits whenever the loader is 9 chunks behind). Argument 1: frames every
// 1/60 s, 128 KiB each (about 7.9 MB/s of network), measuring what the main
// thread pays per frame.
void BM_LoaderDecode(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    const bool paced = state.range(0) != 0;
    const size_t bytesPerFrame = paced ? 128 * 1024 : 512 * 1024;
    const auto frameTime = std::chrono::microseconds(16667);
    double mainSeconds = 0, worstFrame = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        WebStreamLoader* loader = WebStreamLoader::Create(nullptr, 0, 0);
        loader->Retain();
        size_t at = 0;
        auto nextFrame = std::chrono::steady_clock::now();
        while (!loader->IsDone())
        {
            auto start = std::chrono::steady_clock::now();
            if (at < f.container.size())
            {
                size_t n = std::min(bytesPerFrame, f.container.size() - at);
                at += n;
                loader->Feed(f.container.data() + at - n, n, at == f.container.size());
            }
            UpdateWebStreamLoaders();
            double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            mainSeconds += spent;
            worstFrame = std::max(worstFrame, spent);
            ++frames;
            if (paced)
            {
                nextFrame += frameTime;
                std::this_thread::sleep_until(nextFrame);
            }
            else if (at == f.container.size() && !loader->IsDone())
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        if (loader->HasError())
            state.SkipWithError(loader->GetErrorText().c_str());
        loader->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.container.size()));
    state.counters["container_MB"] = double(f.container.size()) / 1e6;
    state.counters["main_ms_per_frame"] = frames ? 1000.0 * mainSeconds / double(frames) : 0.0;
    state.counters["worst_frame_ms"] = 1000.0 * worstFrame;
    state.counters["frames"] = double(frames) / double(state.iterations());
}

void BM_PlainLiblzmaDecode(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    Bytes out(256 * 1024);
    for (auto _ : state)
    {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        Check(lzma_properties_decode(&filters[0], nullptr, f.lzma.data(), 5) == LZMA_OK,
              "lzma_properties_decode");
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = 0;
        options->ext_size_low = uint32_t(f.payloadSize);
        options->ext_size_high = 0;
        lzma_stream strm = LZMA_STREAM_INIT;
        Check(lzma_raw_decoder(&strm, filters) == LZMA_OK, "lzma_raw_decoder");
        free(options);
        strm.next_in = f.lzma.data() + 13;
        strm.avail_in = f.lzma.size() - 13;
        size_t produced = 0;
        lzma_ret r = LZMA_OK;
        while (r == LZMA_OK)
        {
            strm.next_out = out.data();
            strm.avail_out = out.size();
            r = lzma_code(&strm, LZMA_RUN);
            produced += out.size() - strm.avail_out;
            benchmark::DoNotOptimize(out.data());
        }
        lzma_end(&strm);
        if (produced != f.payloadSize)
            state.SkipWithError("plain liblzma decoded the wrong size");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.container.size()));
    state.counters["container_MB"] = double(f.container.size()) / 1e6;
}
} // namespace

BENCHMARK(BM_LoaderDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PlainLiblzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
