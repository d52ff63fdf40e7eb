// Building the race car of an owned roster car: CarBuilder::BuildDrivableCar (the rig prefab with its
// controller, the suspension rig and its four wheel assemblies, the drive components, the tyres from the
// specification, the gear ratios and the upgrades, the fittings, companion, extras and overlay) beside
// instantiating the same prefabs alone through the managed Object.Instantiate: the rig, the model, per
// wheel its tyre, rim, hub and angled part and its fitting, then the companion, the extras and the overlay
// (25 objects). Each iteration destroys what it made (DestroyImmediate of its roots), in both. Goal: <= 2x;
// the collector's bytes per build are reported (gc_bytes_per_call).
//
// Between iterations, untimed, one frame of the player loop runs, as it does between builds in the game:
// the behaviours a build added and destroyed before their first frame leave the engine's lists there
// (without frames their managed instances stay reachable and every later iteration of both benchmarks
// slows). And the meshes made since the start go: the wheel assemblies give each build 20 meshes of its
// own (the shaped tyres, the scaled hub and angled parts, the rims' copies), which outlive the car's
// objects as made assets do until unused assets are unloaded, as a scene change would take them.
//
// On the prefabs the car builder's tests make in code, in the car tests' rig (resources set in code).
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <iterator>
#include <set>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarBuilder.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

// The car tests' rig outside a test.
struct Host : rigcartest::RigCarTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Add(const char* path, ::Object& object) { AddResource(path, object); }
    void Frame() { RunFrame(); }
};

// The managed objects the benchmark keeps, where the collector sees them (static storage).
struct Kept
{
    Ref<vantor::ManagedString> name;
    Ref<game::GarageCar> car;
    Ref<ke::GameObject> peerPrefabs[25];
    Ref<ke::GameObject> made[25];
};
Kept s_Kept;

struct Scene
{
    Scene()
    {
        host.Start();
        Ref<game::CarEntry> entry = game::ContentDatabase::GetRoster()->At(0);
        Kept& k = s_Kept;
        k.name = vantor::StringNew(Utf8(entry->GetName()).c_str());
        const std::string modelPath = Utf8(Ref<game::CarInfo>(entry->carInfo)->GetModelPath());
        prefabs.Add([this](const char* path, ::Object& object) { host.Add(path, object); }, modelPath.c_str());
        k.car = game::ContentDatabase::CreateGarageCar(k.name.Get());
        k.car->bodyKit = game::CarBodyKit::New();
        k.car->bodyKit->bodyPrefabPath = vantor::StringNew("Rims/TestRim");
        k.car->bodyKit->decalPath = vantor::StringNew("Rims/TestRimBlur");
        // The peer's prefabs, looked up once, in the builder's order.
        size_t n = 0;
        for (const std::string& path : {std::string(game::texts::kRaceCarRigResource), modelPath})
            k.peerPrefabs[n++] = Load(path.c_str());
        for (int wheel = 0; wheel < 4; ++wheel)
            for (const char* path : {game::texts::kTyreResource, "Rims/TestRim", game::texts::kHubPartResource,
                                     game::texts::kAngledPartResource, game::texts::kWheelFittingResource})
                k.peerPrefabs[n++] = Load(path);
        for (const char* path : {game::texts::kBodyCompanionResource, game::texts::kDefaultCarExtrasResource,
                                 game::texts::kBodyOverlayResource})
            k.peerPrefabs[n++] = Load(path);
        std::vector<::Object*> meshes;
        ::Object::FindAllDerivedObjects(ClassID::Mesh, &meshes, false);
        for (::Object* mesh : meshes)
            startMeshes.insert(mesh->GetInstanceID());
    }

    // What runs between two iterations: a frame, and the meshes made since the start destroyed.
    void Between()
    {
        host.Frame();
        std::vector<::Object*> meshes;
        ::Object::FindAllDerivedObjects(ClassID::Mesh, &meshes, false);
        for (::Object* mesh : meshes)
            if (startMeshes.count(mesh->GetInstanceID()) == 0)
                DestroySingleObject(mesh);
    }

    static std::string Utf8(vantor::ManagedString* text)
    {
        char buffer[256];
        return vantor::StringToUtf8(text, buffer, sizeof buffer);
    }
    static ke::GameObject* Load(const char* path)
    {
        return vantor::Cast<ke::GameObject>(ke::Resources::Load(vantor::StringNew(path)));
    }

    void Build()
    {
        Ref<game::CarController> controller =
            game::CarBuilder::BuildDrivableCar(s_Kept.car.Get(), s_Kept.name.Get(), nullptr, s_Kept.name.Get());
        ke::Object::DestroyImmediate(controller->GetGameObject());
    }

    void Instantiate()
    {
        Kept& k = s_Kept;
        for (size_t i = 0; i < std::size(k.peerPrefabs); ++i)
            k.made[i] = vantor::Cast<ke::GameObject>(ke::Object::Instantiate(k.peerPrefabs[i].Get()));
        for (Ref<ke::GameObject>& object : k.made)
        {
            ke::Object::DestroyImmediate(object.Get());
            object = nullptr;
        }
    }

    Host host;
    gametest::CarBuildPrefabs prefabs;
    std::set<int> startMeshes;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

// Warm-up, then the timed loop of one of the scene's paths, with what runs between iterations untimed.
void RunPath(benchmark::State& state, void (Scene::*path)())
{
    Scene& scene = TheScene();
    for (int i = 0; i < 20; ++i)
        (scene.*path)();
    scene.Between();
    benchcounters::RunTimedSteps(state, [&] { (scene.*path)(); }, [&] { scene.Between(); });
}

void BM_BuildDrivableCar(benchmark::State& state)
{
    RunPath(state, &Scene::Build);
}
BENCHMARK(BM_BuildDrivableCar)->Unit(benchmark::kMicrosecond);

void BM_InstantiateCarPrefabs(benchmark::State& state)
{
    RunPath(state, &Scene::Instantiate);
}
BENCHMARK(BM_InstantiateCarPrefabs)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BuildDrivableCar", "BM_InstantiateCarPrefabs", "<= 2"});
