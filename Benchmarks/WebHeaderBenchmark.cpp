// Parsing a 50-line response-header text (a status line, then "Name: value" lines ending in CRLF, 2756
// bytes) into a table with lower-cased names: WWW::ParseHeaderText on the managed string, making a managed
// dictionary of managed strings, beside a hand-written std::string_view line splitter that fills a
// std::unordered_map<std::string, std::string> the same way.
//
// Figures (Release, this machine shared with other builds, median of 3 repetitions):
//   BM_ParseHeaderTextEngine     ~180 MB/s (14 us per text)
//   BM_ParseHeaderTextSplitter   ~560 MB/s (4.7 us per text)     engine / peer 3.0 to 3.5
// Goal: within a few times the plain splitter; the engine's table holds one collected string per key and
// value and a dictionary grown entry by entry, where the splitter's strings fit the small-string buffer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CLibraryAllocator.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Application/WWW.h"
#include "Platform/Vantor/VantorObjects.h"

namespace
{
namespace ke = kavraengine;

constexpr int kLines = 50;

// The status line and 49 header lines of varied names and value lengths.
const std::string& HeaderText()
{
    static const std::string s_Text = []
    {
        std::string text = "HTTP/1.1 200 OK\r\n";
        for (int i = 1; i < kLines; ++i)
        {
            text += "X-Lap-Time-" + std::to_string(i) + ": ";
            text += std::string(size_t(20 + (i * 7) % 40), char('a' + i % 26));
            text += "\r\n";
        }
        return text;
    }();
    return s_Text;
}

void BM_ParseHeaderTextEngine(benchmark::State& state)
{
    StartKavraEngineOnce();
    vantor::ManagedString* text = vantor::StringNew(HeaderText().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::WWW::ParseHeaderText(text));
    benchmark::DoNotOptimize(text);
    state.SetBytesProcessed(state.iterations() * int64_t(HeaderText().size()));
}
BENCHMARK(BM_ParseHeaderTextEngine)->UseRealTime();

// The peer's strings and table live on the C library's heap, as in a program of its own.
using CString = std::basic_string<char, std::char_traits<char>, CLibraryAllocator<char>>;
struct CStringHash
{
    size_t operator()(const CString& text) const { return std::hash<std::string_view>()(text); }
};
using CHeaderTable = std::unordered_map<CString, CString, CStringHash, std::equal_to<CString>,
                                        CLibraryAllocator<std::pair<const CString, CString>>>;

CHeaderTable SplitHeaders(std::string_view text)
{
    CHeaderTable table;
    bool first = true;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first && line.substr(0, 5) == "HTTP/")
        {
            first = false;
            table["STATUS"] = CString(line);
            continue;
        }
        first = false;
        const size_t separator = line.find(": ");
        if (separator == std::string_view::npos)
            continue;
        CString key(line.substr(0, separator));
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        table[std::move(key)] = CString(line.substr(separator + 2));
    }
    return table;
}

void BM_ParseHeaderTextSplitter(benchmark::State& state)
{
    const std::string& text = HeaderText();
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitHeaders(text));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ParseHeaderTextSplitter)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ParseHeaderTextEngine", "BM_ParseHeaderTextSplitter"})
