// Parsing a shader text of 256 KB, mostly compiled program texts in string literals (as shader assets hold
// them), against the physical limit of one memchr pass over the same bytes. Goal: within about 10x. The
// scanner hands out views of its buffer, so tokens cost no allocation; what the parser allocates is the
// tree itself (program texts, parameter names).

#include <cstring>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ShaderErrors.h"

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

void Parse(benchmark::State& state)
{
    const std::string& text = GeneratedShader();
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
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Parse", "Memchr"})
