// The forward render loop on the engine's OpenGL ES 3.0 device (Mesa's software renderer through the GL
// tests' surfaceless context): 1000 mesh renderers (24-vertex cubes, one unlit material) drawn by a
// camera each frame, with dynamic batching off and on, beside a hand-written GL loop that draws the same
// 1000 cubes (the same vertex and index data, the same GLSL source) with one matrix upload and one draw
// per cube. Reported: ms per frame and the frame's draw calls (counter "draws").
// Goals: unbatched within 2x of the hand loop; dynamic batching cuts the draws at least 10x without more
// CPU time than unbatched.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
constexpr int kCubes = 1000;

const char* const kUnlitProgram = "#ifdef VERTEX\n"
                                  "attribute vec4 _glesVertex;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform lowp vec4 _Color;\n"
                                  "void main() { gl_FragColor = _Color; }\n"
                                  "#endif\n";

// The pixel-test scene, started once for the program and kept.
class ForwardScene : public pixeltest::CameraPixelTest
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        if (!IsStarted() || !IsES3Device())
            return false;
        if (!Object::IsClassRegistered(ClassID::BuildSettings))
            BuildSettings::RegisterClass();
        build = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
        camera = &MakeCamera("Main", Vector3f(0, 0, -40), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
        Kavra::Material* material = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));
        cube = &MakeCube(0.4f);
        for (int i = 0; i < kCubes; ++i)
        {
            const Vector3f position(-20.0f + 1.0f * float(i % 40), -12.0f + 1.0f * float(i / 40), 0.0f);
            MakeMeshObject("Cube", *cube, material, position, Quaternionf::identity());
            positions.push_back(position);
        }
        return true;
    }
    void Frame()
    {
        RenderFrame();
        glFinish();
    }
    int Draws() const { return GetLastFrameDrawCalls(); }
    GfxDeviceGLES20& Device() { return *device; }

    BuildSettings* build = nullptr;
    Camera* camera = nullptr;
    Mesh* cube = nullptr;
    std::vector<Vector3f> positions;
};

ForwardScene& GetScene()
{
    static ForwardScene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        s_Scene = new ForwardScene();
        if (!s_Scene->Start())
        {
            std::fprintf(stderr, "needs the ES 3 context (no MESA_GLES_VERSION_OVERRIDE)\n");
            std::exit(1);
        }
    }
    return *s_Scene;
}

void RunForward(benchmark::State& state, bool batching)
{
    ForwardScene& scene = GetScene();
    scene.build->enableDynamicBatching = batching;
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
    state.counters["draws"] = double(scene.Draws());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCubes);
}

void BM_ForwardUnbatched(benchmark::State& state)
{
    RunForward(state, false);
}
BENCHMARK(BM_ForwardUnbatched)->Unit(benchmark::kMillisecond);

void BM_ForwardDynamicBatching(benchmark::State& state)
{
    RunForward(state, true);
}
BENCHMARK(BM_ForwardDynamicBatching)->Unit(benchmark::kMillisecond);

// The peer: the same GLSL source built once, the cube's positions and indices in two GL buffers, and per
// cube the world-to-clip times world matrix and one draw; the clear of the frame as the camera does it.
void BM_HandGLLoop(benchmark::State& state)
{
    ForwardScene& scene = GetScene();
    scene.Frame();
    GpuProgramCreateOutput output;
    std::unique_ptr<GpuProgram> program(MakeGlslGpuProgramGLES(kUnlitProgram, output));
    if (program == nullptr || !program->IsSupported())
    {
        state.SkipWithError("the peer's program did not build");
        return;
    }
    const GLuint glProgram = static_cast<GlslGpuProgramGLES*>(program.get())->GetGLProgram(0);
    Mesh& cube = *scene.cube;
    std::vector<Vector3f> vertices(cube.GetVertexCount());
    cube.GetVertices(vertices.data());
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vector3f)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cube.CountIndices() * 2), cube.GetIndexData(), GL_STATIC_DRAW);
    glUseProgram(glProgram);
    const GLint mvp = glGetUniformLocation(glProgram, "glstate_matrix_mvp");
    glUniform4f(glGetUniformLocation(glProgram, "_Color"), 1.0f, 1.0f, 1.0f, 1.0f);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnable(GL_DEPTH_TEST);
    const Matrix4x4f worldToClip = scene.camera->GetWorldToClipMatrix();
    const GLsizei indexCount = GLsizei(cube.CountIndices());
    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Vector3f& position : scene.positions)
        {
            Matrix4x4f world, clip;
            world.SetIdentity();
            world.SetPosition(position);
            MultiplyMatrices4x4(worldToClip, world, clip);
            glUniformMatrix4fv(mvp, 1, GL_FALSE, clip.GetPtr());
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.counters["draws"] = double(kCubes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCubes);
    glDeleteBuffers(2, buffers);
    // GL state changed under the device.
    scene.Device().InvalidateState();
    scene.Device().ForgetBufferBindings();
}
BENCHMARK(BM_HandGLLoop)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ForwardUnbatched", "BM_HandGLLoop", "<= 2"},
                                 {"BM_ForwardDynamicBatching", "BM_ForwardUnbatched", "<= 1"});
