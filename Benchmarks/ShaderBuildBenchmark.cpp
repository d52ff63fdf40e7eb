// A shader text of 3 sub-shaders × 4 passes, each pass's program with 16 keyword variants for 2 platforms
// ("gles " and "gles3 " sub-programs, about 60 KB in all), through the whole shader build
// (Surfex::ParseAndBuildShaderText: parse, property sheet, passes with their states and programs, support
// check, channel masks) on the null device, beside the parse alone (Surfex::ParseShaderText) on the same
// text. Goal: the build within 1.5x of the parse. The null device makes every program as a stub that does
// nothing, so the figures are the builder's own work, not a driver's compiler.
//
// Counters (one call each, outside the timed loop): "peak" is the most heap bytes live at once during the
// call above what was live before it, "kept" what is still live after it (the built shader, or the tree),
// "temporary" the difference (what the call needed at its peak beyond its result), "new" the blocks asked
// for. "bytes" is the text's size.

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
class StubProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// The null device, whose programs are stubs that run.
class BenchDevice : public NullGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(std::string_view, GpuProgramCreateOutput&) override { return new StubProgram(); }
};

std::atomic<int64_t> s_Messages{0};

int CountMessage(int, const char*, va_list)
{
    s_Messages.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

const std::string& GeneratedShader()
{
    static const std::string text = []
    {
        const char* const lights[] = {"DIRECTIONAL", "POINT", "SPOT", "POINT_COOKIE"};
        const char* const shadows[] = {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE"};
        const char* const lightModes[] = {"ForwardBase", "ForwardAdd", "ShadowCaster", "ShadowCollector"};
        const std::string body = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex; }\n#endif\n";
        std::string shader = "Shader \"Bench/Built\" {\nProperties { _Color (\"Tint\", Color) = (1,1,1,1)"
                             " _MainTex (\"Base\", 2D) = \"white\" {} _Cutoff (\"Cut\", Range(0, 1)) = 0.5"
                             " _Src (\"Src\", Float) = 5 _Dst (\"Dst\", Float) = 10 }\n";
        for (int sub = 0; sub < 3; ++sub)
        {
            shader += "SubShader { LOD " + std::to_string(300 - sub * 100) + " Tags { \"Queue\"=\"Geometry+" +
                      std::to_string(sub) + "\" \"RenderType\"=\"Opaque\" }\n";
            for (int pass = 0; pass < 4; ++pass)
            {
                shader += std::string("Pass { Name \"P") + std::to_string(pass) +
                          "\" Tags { \"LightMode\"=\"" + lightModes[pass] +
                          "\" } ZWrite On Cull Back Blend [_Src] [_Dst] ColorMask RGB\nProgram \"vp\" {\n";
                for (const char* platform : {"gles ", "gles3 "})
                    for (const char* light : lights)
                        for (const char* shadow : shadows)
                            shader += std::string("SubProgram \"") + platform + "\" { Keywords { \"" + light +
                                      "\" \"" + shadow + "\" }\n\"" +
                                      (platform[4] == '3' ? "!!GLES3\n" : "!!GLES\n") + body + "\" }\n";
                shader += "}\nSetTexture [_MainTex] { combine texture * primary }\n}\n";
            }
            shader += "}\n";
        }
        shader += "Fallback Off\n}\n";
        return shader;
    }();
    return text;
}

// Forwards to the allocator it replaced and keeps the bytes live through it (as that allocator measures its
// blocks) and their peak; one per memory label, all adding into the same counts.
struct PeakCounts
{
    int64_t live = 0;
    int64_t peak = 0;
    int64_t blocks = 0;
    void Add(int64_t bytes)
    {
        live += bytes;
        peak = std::max(peak, live);
    }
};

class PeakAllocator : public BaseAllocator
{
public:
    PeakAllocator(BaseAllocator& inner, PeakCounts& counts)
        : BaseAllocator("Peak"), m_Inner(inner), m_Counts(counts)
    {
    }
    void* Allocate(size_t size, size_t alignment) override
    {
        void* ptr = m_Inner.Allocate(size, alignment);
        if (ptr != nullptr)
        {
            ++m_Counts.blocks;
            m_Counts.Add(int64_t(m_Inner.GetPtrSize(ptr)));
        }
        return ptr;
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        const int64_t before = ptr != nullptr ? int64_t(m_Inner.GetPtrSize(ptr)) : 0;
        void* moved = m_Inner.Reallocate(ptr, size, alignment);
        if (moved != nullptr)
        {
            ++m_Counts.blocks;
            m_Counts.Add(int64_t(m_Inner.GetPtrSize(moved)) - before);
        }
        return moved;
    }
    void Deallocate(void* ptr) override
    {
        if (ptr != nullptr)
            m_Counts.Add(-int64_t(m_Inner.GetPtrSize(ptr)));
        m_Inner.Deallocate(ptr);
    }
    bool TryDeallocate(void* ptr, size_t* freedSize) override
    {
        const int64_t size = ptr != nullptr && m_Inner.Contains(ptr) ? int64_t(m_Inner.GetPtrSize(ptr)) : 0;
        const bool freed = m_Inner.TryDeallocate(ptr, freedSize);
        if (freed)
            m_Counts.Add(-size);
        return freed;
    }
    bool Contains(const void* ptr) override { return m_Inner.Contains(ptr); }
    size_t GetPtrSize(const void* ptr) const override { return m_Inner.GetPtrSize(ptr); }

private:
    BaseAllocator& m_Inner;
    PeakCounts& m_Counts;
};

// Runs the call with every label's allocator wrapped; the counters of the state get its figures.
template <class Call> void CountMemory(benchmark::State& state, Call call)
{
    MemoryManager& memory = GetMemoryManager();
    PeakCounts counts;
    std::vector<std::unique_ptr<PeakAllocator>> wrappers;
    std::vector<std::pair<MemoryLabel, BaseAllocator*>> previous;
    for (uint32_t label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* inner = memory.GetAllocator(MemoryLabel(label));
        if (inner == nullptr || label == kMemTempAlloc)
            continue;
        wrappers.push_back(std::make_unique<PeakAllocator>(*inner, counts));
        previous.emplace_back(MemoryLabel(label),
                              memory.SetLabelAllocator(MemoryLabel(label), wrappers.back().get()));
    }
    call();
    const PeakCounts result = counts;
    for (const auto& [label, allocator] : previous)
        memory.SetLabelAllocator(label, allocator);
    state.counters["peak"] = double(result.peak);
    state.counters["kept"] = double(result.live);
    state.counters["temporary"] = double(result.peak - result.live);
    state.counters["new"] = double(result.blocks);
}

void StartShaderSystem()
{
    static const bool started = []
    {
        SetConsolePrintCallback(&CountMessage);
        static BenchDevice device;
        SetGfxDevice(&device);
        Surfex::InitializeShaderSystem();
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderFlags[1] = true;
        GetGraphicsCaps().maxTexUnits = 4;
        return true;
    }();
    (void)started;
}

Surfex::RuntimeShader* BuildOnce(const std::string& text)
{
    Surfex::ShaderReferenceIDs dependencies;
    ShaderErrors errors;
    std::string name;
    return Surfex::ParseAndBuildShaderText(text.data(), text.size(), dependencies, false, kGfxRendererNull,
                                           errors, name);
}

void Build(benchmark::State& state)
{
    StartShaderSystem();
    const std::string& text = GeneratedShader();
    Surfex::RuntimeShader* warm = BuildOnce(text); // registries filled
    if (warm == nullptr || warm->GetSubShaderCount() != 3)
    {
        state.SkipWithError("the generated shader did not build with its three sub-shaders");
        return;
    }
    KAVRA_DELETE(warm, kMemShader);
    const int64_t messages = s_Messages.load();
    Surfex::RuntimeShader* counted = nullptr;
    CountMemory(state, [&] { counted = BuildOnce(text); });
    KAVRA_DELETE(counted, kMemShader);
    for (auto _ : state)
    {
        Surfex::RuntimeShader* shader = BuildOnce(text);
        benchmark::DoNotOptimize(shader);
        KAVRA_DELETE(shader, kMemShader);
    }
    if (s_Messages.load() != messages)
        state.SkipWithError("the build printed console lines");
    state.counters["bytes"] = double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

void Parse(benchmark::State& state)
{
    StartShaderSystem();
    const std::string& text = GeneratedShader();
    {
        ShaderErrors errors;
        auto warm = Surfex::ParseShaderText(text.data(), text.size(), kGfxRendererNull, errors);
        if (!warm || errors.HasErrors())
        {
            for (const ShaderError& error : errors.GetErrors())
                std::fprintf(stderr, "line %d: %s\n", error.line, error.message.c_str());
            state.SkipWithError("the generated shader did not parse");
            return;
        }
    }
    std::unique_ptr<ParsedShader> counted;
    CountMemory(state,
                [&]
                {
                    ShaderErrors errors;
                    counted = Surfex::ParseShaderText(text.data(), text.size(), kGfxRendererNull, errors);
                });
    counted.reset();
    for (auto _ : state)
    {
        ShaderErrors errors;
        auto parsed = Surfex::ParseShaderText(text.data(), text.size(), kGfxRendererNull, errors);
        benchmark::DoNotOptimize(parsed.get());
    }
    state.counters["bytes"] = double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Parse)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Build", "Parse", "<= 1.5"})
