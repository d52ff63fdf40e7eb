// Web form bodies beside libcurl: URL-encoding 1 MB (WebTranscoder::UrlEncode, the managed byte array in
// and out, beside curl_easy_escape) and a multipart form of a short text field and a 1 MB file part
// (a new WebForm with its 40-draw boundary, the two parts and get_data, beside curl_mime_init, two parts
// with name, data, file name and type, and curl_mime_free). libcurl writes the multipart delimiters only
// while it sends, so its figure is the parts with their copy of the data; the engine's is the whole body.
// The text is printable ASCII with one byte in eight a blank and one in eight outside the kept set.
//
// Figures (Release, medians of 3 repetitions, machine shared with other builds at a load of about 16; two
// runs):
//   BM_UrlEncodeEngine   505-647 MB/s    BM_UrlEncodeCurl   47-74 MB/s     engine / peer 0.09-0.11
//   BM_MultipartEngine   4.0-4.4 GB/s    BM_MultipartCurl   21-24 GB/s     engine / peer 4.8-6.0
// About half of the engine's multipart time is the runtime zero-filling the new 1 MB array, most of the
// rest the one copy of the contents into it. Goals: URL encoding faster than curl_easy_escape; the whole
// multipart body within a few copies of the data.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Application/WebTranscoder.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptRandom.h"

namespace
{
namespace ke = kavraengine;
using Bytes = vantor::ArrayOf<uint8_t>;

constexpr size_t kSize = 1024 * 1024;

void StartEngine()
{
    StartKavraEngineOnce();
    static const bool s_Seeded = []
    {
        ScriptRandomSeed(1);
        return true;
    }();
    (void)s_Seeded;
}

// Deterministic text: letters and digits, one byte in eight a blank, one in eight from the escaped marks.
const std::string& Text()
{
    static const std::string s_Text = []
    {
        const char kept[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const char escaped[] = "&=+%/?\"#";
        std::string text(kSize, ' ');
        uint32_t state = 12345u;
        for (char& c : text)
        {
            state = state * 1664525u + 1013904223u;
            const uint32_t pick = state >> 8;
            switch (pick % 8)
            {
            case 0:
                c = ' ';
                break;
            case 1:
                c = escaped[(pick / 8) % (sizeof(escaped) - 1)];
                break;
            default:
                c = kept[(pick / 8) % (sizeof(kept) - 1)];
            }
        }
        return text;
    }();
    return s_Text;
}

Bytes* ManagedBytes(const std::string& text)
{
    Bytes* bytes = Bytes::New(static_cast<int32_t>(text.size()));
    std::memcpy(bytes->Elements(), text.data(), text.size());
    return bytes;
}

void BM_UrlEncodeEngine(benchmark::State& state)
{
    StartEngine();
    Bytes* input = ManagedBytes(Text());
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::WebTranscoder::UrlEncode(input));
    benchmark::DoNotOptimize(input);
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_UrlEncodeEngine)->UseRealTime();

void BM_UrlEncodeCurl(benchmark::State& state)
{
    CURL* curl = curl_easy_init();
    const std::string& text = Text();
    for (auto _ : state)
    {
        char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(escaped);
        curl_free(escaped);
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_UrlEncodeCurl)->UseRealTime();

void BM_MultipartEngine(benchmark::State& state)
{
    StartEngine();
    Bytes* contents = ManagedBytes(Text());
    vantor::ManagedString* fieldName = vantor::StringNew("driver");
    vantor::ManagedString* value = vantor::StringNew("Ana Lopes");
    vantor::ManagedString* fileName = vantor::StringNew("lap.csv");
    vantor::ManagedString* fileField = vantor::StringNew("lap");
    vantor::ManagedString* type = vantor::StringNew("text/csv");
    for (auto _ : state)
    {
        ke::WebForm* form = ke::WebForm::New();
        form->AddTextField(fieldName, value);
        form->AddBinaryData(fileField, contents, fileName, type);
        benchmark::DoNotOptimize(form->get_data());
    }
    benchmark::DoNotOptimize(contents);
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_MultipartEngine)->UseRealTime();

void BM_MultipartCurl(benchmark::State& state)
{
    CURL* curl = curl_easy_init();
    const std::string& text = Text();
    for (auto _ : state)
    {
        curl_mime* mime = curl_mime_init(curl);
        curl_mimepart* field = curl_mime_addpart(mime);
        curl_mime_name(field, "driver");
        curl_mime_data(field, "Ana Lopes", CURL_ZERO_TERMINATED);
        curl_mime_type(field, "text/plain; charset=\"utf-8\"");
        curl_mimepart* file = curl_mime_addpart(mime);
        curl_mime_name(file, "lap");
        curl_mime_data(file, text.data(), text.size());
        curl_mime_filename(file, "lap.csv");
        curl_mime_type(file, "text/csv");
        benchmark::DoNotOptimize(mime);
        curl_mime_free(mime);
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_MultipartCurl)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_UrlEncodeEngine", "BM_UrlEncodeCurl"},
                                 {"BM_MultipartEngine", "BM_MultipartCurl"})
