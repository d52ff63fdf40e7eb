// Property look-ups as the device's parameter writer makes them, for 32 properties found in the sheet, the
// global sheet and nowhere (the default), against the same keys in std::map::find, a sorted vector with
// lower_bound and google::dense_hash_map. Goal: within 2x of the sorted vector.
//
// Parsing a shader text of 256 KB, mostly compiled program texts in string literals (as shader assets hold
// them), against the physical limit of one memchr pass over the same bytes. Goal: within 10x. The
// scanner reads the caller's text in place and hands out views of it, so tokens cost no allocation; what
// the parser allocates is the tree itself: its nodes, program texts and parameter lists in the parse's
// arena (blocks of about 8 KB), the tag maps (shared by the passes that copy them) and texts of the render
// states on the heap, all counted per parse in "new/parse". Token texts copied for a look-up by name use the
// parse's own temporary-text stack; what of them had to go to the heap is "tempOverflow/parse". ParseTextViews
// is the same parse as shader building makes it, the program texts kept as views of the text (which outlives
// the tree there) instead of copied into the arena. ScanTokens runs the scanner alone over the same text: the
// part of a parse that is reading tokens rather than building the tree.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
const std::string& GeneratedShader()
{
    static const std::string text = [] {
        std::string program = "!!GLES\n";
        while (program.size() < 3000)
            program += "uniform vec4 _Color; varying vec2 uv; void main() { gl_FragColor = _Color * 0.5; }\n";
        std::string shader = "Shader \"Bench/Generated\" {\nProperties { _Color (\"Tint\", Color) = (1,1,1,1) "
                             "_MainTex (\"Base\", 2D) = \"white\" {} }\nSubShader { Tags { \"Queue\"=\"Geometry\" }\n";
        int pass = 0;
        while (shader.size() < 256 * 1024 - 4096)
        {
            shader += "Pass { Name \"P" + std::to_string(pass++) +
                      "\" ZWrite On Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB\n"
                      "Program \"vp\" { SubProgram \"gles \" { Keywords { \"SPOT\" }\n"
                      "Bind \"vertex\" Vertex Vector 0 [_Color] Matrix 4 [_Object2World] SetTexture 0 [_MainTex] "
                      "2D 0\n\"" +
                      program + "\" } }\n}\n";
        }
        shader += "}\nFallback \"Diffuse\"\n}\n";
        return shader;
    }();
    return text;
}

// Blocks one parse asks of a label (outside the timed loop). kMemNewDelete: the tree's arena blocks and the
// heap blocks of its render states, none per token. kMemTempOverflow: token texts that did not fit the parse's own
// temporary-text stack (none for this text).
double AllocationsPerParse(const std::string& text, MemoryLabel label = kMemNewDelete,
                           Surfex::ProgramTextStorage programTexts = Surfex::kProgramTextCopies)
{
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator counting(*memory.GetAllocator(label));
    BaseAllocator* previous = memory.SetLabelAllocator(label, &counting);
    {
        ShaderErrors errors;
        auto shader = Surfex::ParseShaderText(text.data(), text.size(), 8, errors, nullptr, programTexts);
        benchmark::DoNotOptimize(shader.get());
    }
    memory.SetLabelAllocator(label, previous);
    return double(counting.count.load());
}

void Parse(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    {
        ShaderErrors errors;
        auto warm = Surfex::ParseShaderText(text.data(), text.size(), 8, errors); // registries filled
    }
    state.counters["new/parse"] = AllocationsPerParse(text);
    state.counters["tempOverflow/parse"] = AllocationsPerParse(text, kMemTempOverflow);
    for (auto _ : state)
    {
        ShaderErrors errors;
        auto shader = Surfex::ParseShaderText(text.data(), text.size(), 8, errors);
        if (!shader)
            state.SkipWithError("the generated shader did not parse");
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Parse);

// The same parse as shader building makes it (ParseAndBuildShaderText frees the tree before the text): the
// program texts kept as views of the text instead of copied into the tree.
void ParseTextViews(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    state.counters["new/parse"] = AllocationsPerParse(text, kMemNewDelete, Surfex::kProgramTextViews);
    for (auto _ : state)
    {
        ShaderErrors errors;
        auto shader =
            Surfex::ParseShaderText(text.data(), text.size(), 8, errors, nullptr, Surfex::kProgramTextViews);
        if (!shader)
            state.SkipWithError("the generated shader did not parse");
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParseTextViews);

// The scanner alone over the same text: what of the parse is reading tokens rather than building the tree.
void ScanTokens(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    for (auto _ : state)
    {
        ShaderErrors errors;
        Surfex::SurfexScanner scanner(&errors);
        scanner.BeginText(text.data(), text.size());
        Surfex::TokenValue value;
        int tokens = 0;
        while (scanner.NextToken(value) != Surfex::kTokenEnd)
            ++tokens;
        scanner.EndText();
        benchmark::DoNotOptimize(tokens);
        state.counters["tokens"] = tokens;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ScanTokens);

void Memchr(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
    for (auto _ : state)
    {
        const void* found = std::memchr(text.data(), '\x01', text.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Memchr);

constexpr int kLookupProperties = 32;

// 32 names: a third in the sheet, a third in the global sheet, a third nowhere.
struct LookupSetup
{
    std::vector<ShaderPropertyNameID> names;
    Surfex::PropertySheet* sheet = nullptr;
    std::map<ShaderPropertyNameID, Vector4f> map;
    std::vector<std::pair<ShaderPropertyNameID, Vector4f>> sorted;
    google::dense_hash_map<ShaderPropertyNameID, Vector4f> dense;

    LookupSetup()
    {
        Surfex::InitializeShaderSystem();
        sheet = KAVRA_NEW(Surfex::PropertySheet, kMemShader)();
        dense.set_empty_key(-2);
        for (int i = 0; i < kLookupProperties; ++i)
        {
            const ShaderPropertyNameID name = ShaderPropertyName::Init(("_BenchProperty" + std::to_string(i)).c_str());
            names.push_back(name);
            const Vector4f value(float(i), 0, 0, 1);
            if (i % 3 == 0)
            {
                sheet->SetVector(name, value);
                sheet->SetFloat(name, float(i));
                sheet->SetTextureWithID(name, TextureID(i + 1), 4, 4, 0.25f, 0.25f, 1, 1);
            }
            else if (i % 3 == 1)
            {
                Surfex::GetGlobalPropertySheet()->SetVector(name, value);
                Surfex::GetGlobalPropertySheet()->SetFloat(name, float(i));
                Surfex::GetGlobalPropertySheet()->SetTextureWithID(name, TextureID(i + 1), 4, 4, 0.25f, 0.25f, 1, 1);
            }
            if (i % 3 != 2)
            {
                map[name] = value;
                sorted.emplace_back(name, value);
                dense[name] = value;
            }
        }
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
};

LookupSetup& Lookups()
{
    static LookupSetup setup;
    return setup;
}

void LookupVector(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
    {
        for (ShaderPropertyNameID name : setup.names)
        {
            int source = 0;
            benchmark::DoNotOptimize(setup.sheet->LookupVector(name, source));
            benchmark::DoNotOptimize(source);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(LookupVector);

void LookupFloat(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
    {
        for (ShaderPropertyNameID name : setup.names)
        {
            int source = 0;
            benchmark::DoNotOptimize(setup.sheet->LookupFloat(name, source));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(LookupFloat);

void LookupTexture(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
    {
        for (ShaderPropertyNameID name : setup.names)
        {
            int source = 0;
            benchmark::DoNotOptimize(setup.sheet->LookupTexture(name, 2, source));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(LookupTexture);

// The peers look each name up once (a hit or a miss), as the sheet's first step does.
void StdMapFind(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
        for (ShaderPropertyNameID name : setup.names)
            benchmark::DoNotOptimize(setup.map.find(name));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(StdMapFind);

void SortedVectorLowerBound(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
    {
        for (ShaderPropertyNameID name : setup.names)
        {
            auto found = std::lower_bound(setup.sorted.begin(), setup.sorted.end(), name,
                                          [](const auto& entry, ShaderPropertyNameID key) { return entry.first < key; });
            const Vector4f* value = found != setup.sorted.end() && found->first == name ? &found->second : nullptr;
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(SortedVectorLowerBound);

void DenseHashMapFind(benchmark::State& state)
{
    LookupSetup& setup = Lookups();
    for (auto _ : state)
        for (ShaderPropertyNameID name : setup.names)
            benchmark::DoNotOptimize(setup.dense.find(name));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookupProperties);
}
BENCHMARK(DenseHashMapFind);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Parse", "Memchr", "<= 10"}, {"ParseTextViews", "Memchr", "<= 10"},
                                 {"ScanTokens", "Memchr"},
                                 {"LookupVector", "SortedVectorLowerBound", "<= 2"},
                                 {"LookupFloat", "SortedVectorLowerBound", "<= 2"},
                                 {"LookupTexture", "SortedVectorLowerBound", "<= 2"}, {"LookupVector", "StdMapFind"},
                                 {"LookupVector", "DenseHashMapFind"})
