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
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/CGProgram.h"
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
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ApplyPassNullDevice", "BM_HashFindPeer"},
                                 {"BM_ApplyPassRecorder", "BM_HashFindPeer"},
                                 {"BM_MaterialSetPassRecorder", "BM_ApplyPassRecorder"},
                                 {"BM_FindVariantCached", "BM_HashFindPeer", "<= 3"})
