// Screenshots and the skinned mesh combiner on the GL pixel rig (Mesa's software renderer, surfaceless
// context), with the managed runtime over the engine and game images.
// - ScreenshotCapture's screen capture of 1136 x 640 (read-back of the active target into an ARGB32
//   texture, PNG encode, file write) beside glReadPixels of the same target and libpng writing the same
//   pixels to a file directly. The target is a 1136 x 640 render texture (the rig's own back buffer is
//   smaller); the screen reports its size. Goal: at most 1.3 times the peer.
// - SkinnedMeshCombiner::Start over 200 parts of 500 vertices each (vertices, normals, texture
//   coordinates, 498 triangle indices, one bone per part) beside a plain std::copy concatenation of the
//   same arrays from std::vectors with the same index offsets and bone weights. Each iteration merges into
//   a new combiner object (made and destroyed outside the timing); the ratio is reported, no goal.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Game/Race/Track/MeshCombiner.h"
#include "Game/Race/Track/Screenshots.h"
#include "Game/Race/Track/Tests/GLPixels/TrackPixelTest.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
namespace ke = kavraengine;
using trackpixeltest::Wrapper;
using vantor::ArrayOf;
using vantor::Ref;

constexpr int kShotWidth = 1136;
constexpr int kShotHeight = 640;
constexpr int kParts = 200;
constexpr int kVertices = 500;
constexpr int kIndices = 498;

// The pixel rig outside a test.
struct Rig : trackpixeltest::TrackPixelTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Draw() { RenderFrame(); }
    using CameraPixelTest::device;
    using CameraPixelTest::MakeCamera;
    using CameraPixelTest::MakeMaterial;
    using CameraPixelTest::MakeMeshObject;
    using CameraPixelTest::MakeQuad;
    using TrackPixelTest::contents;
    using TrackPixelTest::unlit;
};

struct PlainPart
{
    std::vector<ke::Vector3> vertices, normals;
    std::vector<ke::Vector2> uvs;
    std::vector<int32_t> triangles;
};

template <class E> ArrayOf<E>* Managed(const std::vector<E>& values)
{
    ArrayOf<E>* array = ArrayOf<E>::New(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->Elements());
    return array;
}

struct Scene
{
    Scene()
    {
        rig.Start();
        ScreenHostFunctions size;
        size.width = [] { return kShotWidth; };
        size.height = [] { return kShotHeight; };
        SetScreenHostFunctions(&size);
        // The target: a two-colour view of a camera drawing into the 1136 x 640 render texture.
        ::GameObject& holder = uikittest::MakeObject("Shots");
        capture = uikittest::AddKit<game::ScreenshotCapture>(holder);
        capture->fileName = vantor::StringNew("Bench");
        Ref<ke::RenderTexture> texture = vantor::New<ke::RenderTexture>();
        texture->Construct(kShotWidth, kShotHeight, 24);
        capture->renderTexture = texture; // held by the behaviour, where the collector sees it
        ::Camera& camera = rig.MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 0, 1, 1));
        Wrapper<ke::Camera>(camera)->set_targetTexture(texture.Get());
        rig.MakeMeshObject("Red", rig.MakeQuad(2.0f), rig.MakeMaterial(rig.unlit, ColorRGBAf(1, 0, 0, 1)),
                           Vector3f(-1.2f, 0, 3), Quaternionf::identity());
        rig.Draw();
        plainPath = rig.contents + "/Data_Plain.png";

        // The combiner's parts.
        ::GameObject& root = uikittest::MakeObject("Parts");
        keeper = uikittest::AddKit<game::SkinnedMeshCombiner>(root);
        keeper->set_enabled(false);
        Ref<game::SkinnedMeshCombiner::FilterArray> filters = game::SkinnedMeshCombiner::FilterArray::New(kParts);
        keeper->meshFilters = filters; // the managed arrays live in fields of a component of the scene
        keeper->material = Wrapper<ke::Material>(*rig.MakeMaterial(rig.unlit));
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
            ::GameObject& object =
                *CreateGameObjectWithComponents("Part", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            object.GetTransform().SetParent(&root.GetTransform());
            Ref<ke::MeshFilter> filter = Wrapper<ke::MeshFilter>(*object.QueryComponent<::MeshFilter>());
            filter->set_sharedMesh(mesh.Get());
            (*filters)[j] = filter;
            plain.push_back(std::move(part));
        }
    }

    Rig rig;
    game::ScreenshotCapture* capture = nullptr;
    game::SkinnedMeshCombiner* keeper = nullptr;
    std::string plainPath;
    std::vector<PlainPart> plain;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

void BM_CaptureScreen(benchmark::State& state)
{
    Scene& scene = TheScene();
    ScopedLogCapture quiet; // the saved-file line of every capture
    for (auto _ : state)
    {
        scene.rig.device->BeginFrame();
        ke::RenderTexture::set_active(scene.capture->renderTexture.Get());
        scene.capture->Save(scene.capture->ReadScreenPng());
        ke::RenderTexture::set_active(nullptr);
        scene.rig.device->EndFrame();
    }
}
BENCHMARK(BM_CaptureScreen)->Unit(benchmark::kMillisecond);

void BM_ReadPixelsAndLibpng(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint8_t> pixels(size_t(kShotWidth) * kShotHeight * 4);
    for (auto _ : state)
    {
        scene.rig.device->BeginFrame();
        ke::RenderTexture::set_active(scene.capture->renderTexture.Get());
        glReadPixels(0, 0, kShotWidth, kShotHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ke::RenderTexture::set_active(nullptr);
        scene.rig.device->EndFrame();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kShotWidth;
        image.height = kShotHeight;
        image.format = PNG_FORMAT_RGBA;
        // Bottom row first, as read: a negative stride (in components) writes it last; the buffer is given
        // by its lowest address.
        png_image_write_to_file(&image, scene.plainPath.c_str(), 0, pixels.data(), -kShotWidth * 4, nullptr);
        png_image_free(&image);
    }
}
BENCHMARK(BM_ReadPixelsAndLibpng)->Unit(benchmark::kMillisecond);

void BM_CombinerStart(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        ::GameObject& holder = uikittest::MakeObject("Combined");
        game::SkinnedMeshCombiner* combiner = uikittest::AddKit<game::SkinnedMeshCombiner>(holder);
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

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CaptureScreen", "BM_ReadPixelsAndLibpng", "<= 1.3"},
                                 {"BM_CombinerStart", "BM_PlainConcatenation"});
