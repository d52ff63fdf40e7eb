// Ground conforming of a 10,000-vertex mesh (one managed ray cast straight down per vertex against the
// four ground layers, the vertex moved by the hit distance, the mesh given its new vertices and bounds)
// beside the same 10,000 rays cast through the physics module's ray-cast query in a plain loop, on the
// same ground. The mesh gets its original vertices back between passes (not timed). Goal: within 1.3x.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/GameImage.h"
#include "Game/Race/SceneObjects.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;

constexpr int kSide = 100; // 100 x 100 vertices
constexpr float kHeight = 5.0f;

void StartEngineOnce()
{
    static const bool s_Started = []
    {
        game::HandOverGameImage();
        ke::RegisterManagedImages();
        InstallMainInternalCallList();
        StartScriptingEngine(
            []
            {
                RegisterClassCallbacksOf<TimeManager>();
                RegisterGraphicsClasses();
                RegisterShaderClasses();
                RegisterCameraClasses();
                ResetEngineModules();
                RegisterPhysicsModule();
                RegisterAllModuleClasses();
            });
        // The built-in layer names ("Default" among them: the ground's layer).
        ResetDefaultTagsAndLayers();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll", "KavraGame.dll"});
        manager->OnAfterLoad(0);
        InstallComponentScriptingHooks();
        return GetPhysicsManager() != nullptr && GetPhysicsScene() != nullptr;
    }();
    if (!s_Started)
        std::abort();
}

// The ground (a 40 m box, its top at y = 0) and the vertices of the grid, 0.1 m apart around the origin.
struct Scene
{
    GameObject* ground = nullptr;
    GameObject* decal = nullptr;
    Mesh* mesh = nullptr;
    std::vector<Vector3f> vertices;

    Scene()
    {
        ground = CreateGameObjectWithComponents("Ground", "Transform", "BoxCollider", nullptr);
        ground->GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                vertices.emplace_back(0.1f * float(x - kSide / 2), 0.0f, 0.1f * float(z - kSide / 2));
        mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->SetVertices(vertices.data(), vertices.size());
        decal = CreateGameObjectWithComponents("Decal", "Transform", "MeshFilter", nullptr);
        decal->GetTransform().SetPosition(Vector3f(0.0f, kHeight, 0.0f));
        decal->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
    }
    ~Scene()
    {
        DestroyGameObjectHierarchy(*decal);
        DestroyGameObjectHierarchy(*ground);
    }
};

void BM_GroundConformManaged(benchmark::State& state)
{
    StartEngineOnce();
    Scene scene;
    auto* filter =
        static_cast<ke::MeshFilter*>(ScriptingWrapperForObject(scene.decal->QueryComponent<MeshFilter>()));
    if (filter == nullptr)
    {
        state.SkipWithError("the mesh filter has no managed wrapper");
        return;
    }
    // The filter's own copy is what conforming changes (made on first use).
    filter->get_mesh();
    Mesh* shown = scene.decal->QueryComponent<MeshFilter>()->GetSharedMesh();
    if (shown == nullptr || shown->GetVertexCount() != uint32_t(kSide * kSide))
    {
        state.SkipWithError("the filter shows no copy of the grid");
        return;
    }
    for (auto _ : state)
    {
        game::ConformMeshToGround(filter, filter);
        state.PauseTiming();
        shown->SetVertices(scene.vertices.data(), scene.vertices.size());
        state.ResumeTiming();
    }
    game::ConformMeshToGround(filter, filter);
    std::vector<Vector3f> out(shown->GetVertexCount());
    shown->GetVertices(out.data());
    if (out.empty() || std::fabs(out[0].y + kHeight) > 1e-3f)
        state.SkipWithError("the vertices did not reach the ground");
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GroundConformManaged)->Unit(benchmark::kMillisecond);

void BM_GroundConformEngine(benchmark::State& state)
{
    StartEngineOnce();
    Scene scene;
    const int32_t mask = game::GroundLayerMask();
    RaycastHit probe;
    if (!RaycastClosest(Ray(scene.decal->GetTransform().GetPosition(), Vector3f(0.0f, -1.0f, 0.0f)), probe,
                        uint32_t(mask), INFINITY))
        state.SkipWithError("the rays miss the ground");
    const Vector3f origin = scene.decal->GetTransform().GetPosition();
    for (auto _ : state)
    {
        for (const Vector3f& vertex : scene.vertices)
        {
            RaycastHit hit;
            const bool found = RaycastClosest(Ray(origin + vertex, Vector3f(0.0f, -1.0f, 0.0f)), hit,
                                              uint32_t(mask), INFINITY);
            benchmark::DoNotOptimize(found);
            benchmark::DoNotOptimize(hit);
        }
        state.PauseTiming();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GroundConformEngine)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GroundConformManaged", "BM_GroundConformEngine", "<= 1.3"});
