// Applying a shader pass the way a material does per draw: the material's keywords ORed into the global
// keyword set, the pass applied (each program slot picks its variant for the set, answered from the
// program's cache after the first time), the global set restored.
//
// - BM_ApplyPassRecorder: ApplyPass on the recording device the tests use (its text records included);
// - BM_ApplyPassNullDevice: the same on the plain null device, so the pass's own cost shows;
// - BM_FindVariantCached: one program's cached variant look-up alone (the two programs in turn), with the
//   keyword OR and restore;
// - BM_HashFindPeer: the peer, one dense_hash_map find of a 64-bit key plus the keyword OR and restore;
// - BM_MaterialSetPassRecorder: Material::SetPass on the recording device, four materials (one per keyword
//   set) over a shader asset whose pass is the one above. The material's share is its time minus
//   BM_ApplyPassRecorder's (shader look-up, sheet and change checks, the keyword scope): goal <= 100 ns.
//
// - BM_PassStateApplyLiteral / BM_PassStateApplyProperties: PassState::Apply on the null device for a pass
//   without programs whose states are literals, and for one whose blend factor, colour and alpha-test
//   reference come from material properties (its device states depend on them: the property key is
//   computed per draw and its cache entry found); beside each, BM_PlainStateCalls*: a plain loop making the
//   same device calls with the state objects and values already resolved. Goal: Apply <= 2x its loop.
//
// Four material keyword sets rotate draw by draw; the "scored" counter is how many times the variants
// were scored over the whole run, which must equal the number of distinct sets per program (8: four sets,
// two programs). Goal: a cached variant answer within 3x the peer's find; the ApplyPass rows are reported
// beside the peer (they include the device calls: two IsShaderActive, the programs handed over).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include <sparsehash/dense_hash_map>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
using namespace Surfex;

constexpr int kMaterialSets = 4;

struct Scene
{
    Scene()
    {
        InitializeShaderSystem();
        const char* names[] = {"SPOT", "POINT", "DIRECTIONAL", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "FOG_EXP2_CUSTOM"};
        for (int i = 0; i < 6; ++i)
            keywords[i] = ShaderKeywordBit(GetShaderKeywordIndex(names[i]));
        materialSets[0] = keywords[0];
        materialSets[1] = keywords[1] | keywords[3];
        materialSets[2] = keywords[2] | keywords[4];
        materialSets[3] = keywords[2] | keywords[5];
    }

    // A pass with a vertex and a fragment program of eight variants each (every subset of three keywords).
    Pass* MakePass()
    {
        ScopedLogCapture quiet;
        Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassNormal);
        PassState* state = new PassState();
        state->GetDeviceStates(0, nullptr);
        for (int slot : {int(kShaderVertex), int(kShaderFragment)})
        {
            Program* program = KAVRA_NEW(Program, kMemShader)(8, slot);
            for (int subset = 0; subset < 8; ++subset)
            {
                ShaderKeywordSet set = 0;
                for (int bit = 0; bit < 3; ++bit)
                    if ((subset & (1 << bit)) != 0)
                        set |= keywords[bit + (slot == kShaderVertex ? 0 : 2)];
                program->AddSubProgram(new SubProgram("!!GLES", nullptr), set);
            }
            state->SetProgram(slot, program);
            program->Release();
        }
        pass->SetState(state);
        return pass;
    }

    ShaderKeywordSet keywords[6] = {};
    ShaderKeywordSet materialSets[kMaterialSets] = {};
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

uint64_t ScoringCount(const Pass& pass)
{
    return pass.GetState()->GetProgram(kShaderVertex)->GetScoringCount() +
           pass.GetState()->GetProgram(kShaderFragment)->GetScoringCount();
}

template <class Device> void RunApplyPass(benchmark::State& state)
{
    Scene& scene = GetScene();
    Device device;
    SetGfxDevice(&device);
    Pass* pass = scene.MakePass();
    int draw = 0;
    for (auto _ : state)
    {
        ShaderKeywordSet& global = GetGlobalShaderKeywords();
        const ShaderKeywordSet saved = global;
        global |= scene.materialSets[draw & (kMaterialSets - 1)];
        benchmark::DoNotOptimize(pass->ApplyPass(0, nullptr, nullptr));
        global = saved;
        ++draw;
        // The recorder keeps every call's text: emptied now and then so that memory stays flat.
        if constexpr (std::is_same_v<Device, GfxDeviceRecorder>)
            if ((draw & 1023) == 0)
                device.ClearCalls();
    }
    state.counters["scored"] = double(ScoringCount(*pass));
    const uint64_t distinct = uint64_t(std::min<int64_t>(state.iterations(), kMaterialSets));
    if (ScoringCount(*pass) != 2 * distinct)
        state.SkipWithError("variants were scored more than once per distinct set");
    pass->Release();
    SetGfxDevice(nullptr);
}

void BM_ApplyPassRecorder(benchmark::State& state)
{
    RunApplyPass<GfxDeviceRecorder>(state);
}
BENCHMARK(BM_ApplyPassRecorder);

void BM_ApplyPassNullDevice(benchmark::State& state)
{
    RunApplyPass<NullGfxDevice>(state);
}
BENCHMARK(BM_ApplyPassNullDevice);

void BM_FindVariantCached(benchmark::State& state)
{
    Scene& scene = GetScene();
    NullGfxDevice device;
    SetGfxDevice(&device);
    Pass* pass = scene.MakePass();
    Program* vertex = pass->GetState()->GetProgram(kShaderVertex);
    Program* fragment = pass->GetState()->GetProgram(kShaderFragment);
    int draw = 0;
    for (auto _ : state)
    {
        ShaderKeywordSet& global = GetGlobalShaderKeywords();
        const ShaderKeywordSet saved = global;
        global |= scene.materialSets[draw++ & (kMaterialSets - 1)];
        benchmark::DoNotOptimize((((draw >> 2) & 1) != 0 ? vertex : fragment)->FindVariant(global));
        global = saved;
    }
    state.counters["scored"] = double(ScoringCount(*pass));
    pass->Release();
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_FindVariantCached);

void BM_HashFindPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    google::dense_hash_map<uint64_t, void*> map;
    map.set_empty_key(~uint64_t(0));
    for (int i = 0; i < kMaterialSets; ++i)
        map[scene.materialSets[i]] = &map;
    int draw = 0;
    for (auto _ : state)
    {
        ShaderKeywordSet& global = GetGlobalShaderKeywords();
        const ShaderKeywordSet saved = global;
        global |= scene.materialSets[draw++ & (kMaterialSets - 1)];
        auto found = map.find(global);
        benchmark::DoNotOptimize(found);
        global = saved;
    }
}
BENCHMARK(BM_HashFindPeer);

// Builds every shader asset as one sub-shader holding the scene's pass.
class BenchShaderBuilder : public IShaderBuilder
{
public:
    RuntimeShader* ParseAndBuildShader(const char*, size_t, ShaderReferenceIDs&, bool, int, Shader*,
                                       ShaderErrors&) override
    {
        RuntimeShader* shader = KAVRA_NEW(RuntimeShader, kMemShader)();
        shader->SetName("Bench");
        shader->SetPropertySheet(KAVRA_NEW(PropertySheet, kMemShader)());
        SubShader* subShader = KAVRA_NEW(SubShader, kMemShader)();
        subShader->AppendPass(GetScene().MakePass());
        shader->AddSubShader(subShader);
        return shader;
    }
};

void BM_MaterialSetPassRecorder(benchmark::State& state)
{
    Scene& scene = GetScene();
    static bool s_ObjectModel = false;
    if (!s_ObjectModel)
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        s_ObjectModel = true;
    }
    GfxDeviceRecorder device;
    SetGfxDevice(&device);
    BenchShaderBuilder builder;
    SetShaderBuilder(&builder);
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(EngineString("Shader \"Bench\" { SubShader { Pass { } } }"));
    Kavra::Material* materials[kMaterialSets];
    const char* keywordNames[kMaterialSets][2] = {
        {"SPOT", nullptr}, {"POINT", "SHADOWS_DEPTH"}, {"DIRECTIONAL", "SHADOWS_SCREEN"},
        {"DIRECTIONAL", "FOG_EXP2_CUSTOM"}};
    for (int i = 0; i < kMaterialSets; ++i)
    {
        materials[i] = Kavra::Material::CreateMaterial(shader, 0);
        for (const char* name : keywordNames[i])
            if (name != nullptr)
                materials[i]->EnableKeyword(EngineString(name));
        if (materials[i]->GetShaderKeywordSet() != scene.materialSets[i])
            state.SkipWithError("material keyword sets differ from the raw run's");
    }
    int draw = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(materials[draw & (kMaterialSets - 1)]->SetPass(0));
        ++draw;
        if ((draw & 1023) == 0)
            device.ClearCalls();
    }
    for (Kavra::Material* material : materials)
        DestroySingleObject(material);
    DestroySingleObject(shader);
    SetShaderBuilder(nullptr);
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_MaterialSetPassRecorder);

// A pass state converted from a parsed state: literal blending with stencil (both faces), or the same with
// the source factor, the colour and the alpha-test reference taken from material properties.
struct StateScene
{
    explicit StateScene(bool properties)
    {
        InitializeShaderSystem();
        ParsedRenderState parsed;
        InitDefaultRenderState(parsed);
        parsed.srcBlend = {5, -1};
        parsed.dstBlend = {10, -1};
        parsed.stencil = StencilGroup{{2, -1}, {0, -1}, {0, -1}, {3, -1}};
        parsed.stencilRef = {1, -1};
        parsed.fogMode = 0;
        material = KAVRA_NEW(PropertySheet, kMemShader)();
        if (properties)
        {
            parsed.srcBlend = {0, ShaderPropertyName::Init("_SrcFactor")};
            parsed.color.nameID = ShaderPropertyName::Init("_Color");
            parsed.alphaTestRef = {0, ShaderPropertyName::Init("_Cutoff")};
            material->SetFloat(ShaderPropertyName::Init("_SrcFactor"), 5);
            material->SetFloat(ShaderPropertyName::Init("_Cutoff"), 0.5f);
            material->SetVectorFloats(ShaderPropertyName::Init("_Color"), 1, 0.5f, 0.25f, 1);
        }
        DynamicArray<ShaderPropertyNameID> subShaderList;
        PropertyNamesSet used;
        state.FromParsed(parsed, subShaderList, used);
        PropertySheet* shaderSheet = KAVRA_NEW(PropertySheet, kMemShader)();
        DynamicArray<ShaderPropertyNameID> shaderList;
        state.CollectStateProperties(shaderSheet, shaderList);
        shaderSheet->Release();
        // The entry the draws use, made before timing as a material's first use makes it.
        state.Apply(0, material, nullptr);
        const int32_t key = state.StatesDependOnProperties()
                                ? int32_t(ComputeFloatPropertyHash(state.GetStateProperties(), material))
                                : 0;
        entry = *state.FindDeviceStates(key);
        int source = 0;
        alphaRef = properties ? *material->LookupFloat(ShaderPropertyName::Init("_Cutoff"), source) : 0.0f;
        const Vector4f& c = properties ? *material->LookupVector(ShaderPropertyName::Init("_Color"), source)
                                       : Vector4f(0, 0, 0, 1);
        color = ColorRGBAf(c.x, c.y, c.z, c.w);
    }
    ~StateScene()
    {
        state.ReleasePrograms();
        material->Release();
    }

    PassState state;
    PropertySheet* material = nullptr;
    PassState::DeviceStates entry{};
    float alphaRef = 0.0f;
    ColorRGBAf color;
};

void RunPassStateApply(benchmark::State& state, bool properties)
{
    NullGfxDevice device;
    SetGfxDevice(&device);
    {
        StateScene scene(properties);
        if (scene.state.StatesDependOnProperties() != properties)
            state.SkipWithError("the states' property dependence is not the one measured");
        for (auto _ : state)
            benchmark::DoNotOptimize(scene.state.Apply(0, scene.material, nullptr));
        state.counters["entries"] = double(scene.state.GetDeviceStateCount());
    }
    SetGfxDevice(nullptr);
}

void RunPlainStateCalls(benchmark::State& state, bool properties)
{
    NullGfxDevice device;
    SetGfxDevice(&device);
    {
        StateScene scene(properties);
        const GfxShaderSet none;
        // Through the device interface, as render code reaches the device.
        GfxDevice* gfx = &GetGfxDevice();
        benchmark::DoNotOptimize(gfx);
        for (auto _ : state)
        {
            gfx->DisableFog();
            GraphicsHelper::SetShaders(*gfx, none, scene.material, 0);
            gfx->SetFFLighting(false, false, 0);
            gfx->SetColor(scene.color);
            gfx->SetBlendState(scene.entry.blend, scene.alphaRef);
            gfx->SetDepthState(scene.entry.depth);
            gfx->SetRasterState(scene.entry.raster);
            gfx->SetStencilState(scene.entry.stencil, 1);
            benchmark::ClobberMemory();
        }
    }
    SetGfxDevice(nullptr);
}

void BM_PassStateApplyLiteral(benchmark::State& state)
{
    RunPassStateApply(state, false);
}
BENCHMARK(BM_PassStateApplyLiteral);

void BM_PlainStateCallsLiteral(benchmark::State& state)
{
    RunPlainStateCalls(state, false);
}
BENCHMARK(BM_PlainStateCallsLiteral);

void BM_PassStateApplyProperties(benchmark::State& state)
{
    RunPassStateApply(state, true);
}
BENCHMARK(BM_PassStateApplyProperties);

void BM_PlainStateCallsProperties(benchmark::State& state)
{
    RunPlainStateCalls(state, true);
}
BENCHMARK(BM_PlainStateCallsProperties);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ApplyPassNullDevice", "BM_HashFindPeer"},
                                 {"BM_ApplyPassRecorder", "BM_HashFindPeer"},
                                 {"BM_MaterialSetPassRecorder", "BM_ApplyPassRecorder"},
                                 {"BM_FindVariantCached", "BM_HashFindPeer", "<= 3"},
                                 {"BM_PassStateApplyLiteral", "BM_PlainStateCallsLiteral", "<= 2"},
                                 {"BM_PassStateApplyProperties", "BM_PlainStateCallsProperties", "<= 2"})
