// The skinned mesh combiner's merge of 200 parts of 500 vertices each (vertices, normals, texture
// coordinates, 498 triangle indices, one bone per part) beside a plain std::copy concatenation of the same
// arrays from std::vectors with the same index offsets and bone weights. Each iteration merges into a new
// combiner object (made and destroyed outside the timing); the ratio is reported, no goal.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Game/Race/Track/MeshCombiner.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;
using vantor::ArrayOf;
using vantor::Ref;

constexpr int kParts = 200;
constexpr int kVertices = 500;
constexpr int kIndices = 498;

struct Host : gametest::GameTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    static ::GameObject& Object(const char* name) { return MakeObject(name); }
    template <class T> static T* Add(::GameObject& target) { return AddScript<T>(target); }
};

template <class T> T* Wrapper(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

struct PlainPart
{
    std::vector<ke::Vector3> vertices, normals;
    std::vector<ke::Vector2> uvs;
    std::vector<int32_t> triangles;
};

struct Scene
{
    Scene()
    {
        host.Start();
        root = &Host::Object("Parts");
        filters = game::SkinnedMeshCombiner::FilterArray::New(kParts);
        for (int j = 0; j < kParts; ++j)
        {
            PlainPart part;
            for (int i = 0; i < kVertices; ++i)
            {
                part.vertices.push_back(ke::Vector3{float(i), float(j), 0.0f});
                part.normals.push_back(ke::Vector3{0.0f, 0.0f, -1.0f});
                part.uvs.push_back(ke::Vector2{float(i) / kVertices, float(j) / kParts});
            }
            for (int i = 0; i < kIndices; ++i)
                part.triangles.push_back(i);
            Ref<ke::Mesh> mesh = vantor::New<ke::Mesh>();
            mesh->Construct();
            mesh->set_vertices(Managed(part.vertices));
            mesh->set_normals(Managed(part.normals));
            mesh->set_uv(Managed(part.uvs));
            mesh->set_triangles(Managed(part.triangles));
            ::GameObject& object = *CreateGameObjectWithComponents("Part", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            object.GetTransform().SetParent(&root->GetTransform());
            Ref<ke::MeshFilter> filter = Wrapper<ke::MeshFilter>(object.QueryComponent<::MeshFilter>());
            filter->set_sharedMesh(mesh.Get());
            (*filters)[j] = filter;
            plain.push_back(std::move(part));
        }
        material = Wrapper<ke::Material>(
            ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        // The managed arrays live in fields of a component of the scene, where the collector sees them.
        keeper = Host::Add<game::SkinnedMeshCombiner>(*root);
        keeper->set_enabled(false);
        keeper->meshFilters = filters;
        keeper->material = material;
    }
    template <class E> static ArrayOf<E>* Managed(const std::vector<E>& values)
    {
        ArrayOf<E>* array = ArrayOf<E>::New(int32_t(values.size()));
        std::copy(values.begin(), values.end(), array->Elements());
        return array;
    }

    Host host;
    ::GameObject* root = nullptr;
    Ref<game::SkinnedMeshCombiner::FilterArray> filters;
    Ref<ke::Material> material;
    game::SkinnedMeshCombiner* keeper = nullptr;
    std::vector<PlainPart> plain;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

void BM_CombinerStart(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        ::GameObject& holder = Host::Object("Combined");
        game::SkinnedMeshCombiner* combiner = Host::Add<game::SkinnedMeshCombiner>(holder);
        combiner->set_enabled(false);
        combiner->meshFilters = scene.keeper->meshFilters;
        combiner->material = scene.keeper->material;
        state.ResumeTiming();
        combiner->Start();
        benchmark::ClobberMemory();
        state.PauseTiming();
        DestroyObjectImmediateChecked(&holder, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CombinerStart)->Unit(benchmark::kMicrosecond);

void BM_PlainConcatenation(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        std::vector<ke::Vector3> vertices(size_t(kParts) * kVertices), normals(size_t(kParts) * kVertices);
        std::vector<ke::Vector2> uvs(size_t(kParts) * kVertices);
        std::vector<int32_t> triangles(size_t(kParts) * kIndices);
        std::vector<ke::BoneWeight> weights(size_t(kParts) * kVertices);
        size_t v = 0, t = 0;
        for (int j = 0; j < kParts; ++j)
        {
            const PlainPart& part = scene.plain[size_t(j)];
            std::transform(part.triangles.begin(), part.triangles.end(), triangles.begin() + long(t),
                           [v](int32_t index) { return index + int32_t(v); });
            t += part.triangles.size();
            std::copy(part.vertices.begin(), part.vertices.end(), vertices.begin() + long(v));
            std::copy(part.normals.begin(), part.normals.end(), normals.begin() + long(v));
            std::copy(part.uvs.begin(), part.uvs.end(), uvs.begin() + long(v));
            for (size_t i = 0; i < part.vertices.size(); ++i)
            {
                weights[v + i].set_weight0(1.0f);
                weights[v + i].set_boneIndex0(j);
            }
            v += part.vertices.size();
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(weights.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainConcatenation)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CombinerStart", "BM_PlainConcatenation"});
