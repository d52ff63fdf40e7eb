// The light pre-pass and the full-screen copies of the image filters on the engine's OpenGL ES 3.0 device
// (Mesa's software renderer through the GL tests' surfaceless context).
// - One camera frame of a plane under 32 point lights into a 256 x 256 render texture through the light
//   pre-pass path, beside the same scene through the forward path (every light a pixel light): CPU and
//   real milliseconds per frame and the frame's draw calls. Both wait for the GPU after every frame.
// - Graphics.Blit of a 256 x 256 render texture into another through a one-pass copy material, beside a
//   hand-written GL loop that draws the same quad with a program built from the same GLSL source into its
//   own 256 x 256 framebuffer. Both wait for the GPU after every copy. Reported: microseconds per copy.
//   Goal: the blit within 1.5x of the hand loop.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr int kSize = 256;

const char* const kCopyProgram = "#ifdef VERTEX\n"
                                 "attribute vec4 _glesVertex;\n"
                                 "attribute vec4 _glesMultiTexCoord0;\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "varying mediump vec2 xlv_UV;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
                                 "_glesMultiTexCoord0.xy; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform sampler2D _MainTex;\n"
                                 "varying mediump vec2 xlv_UV;\n"
                                 "void main() { gl_FragColor = texture2D(_MainTex, xlv_UV); }\n"
                                 "#endif\n";

std::string CopyShaderText()
{
    const std::string body = kCopyProgram;
    return "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { "
           "Pass { "
           "ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
           body + "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } } } } }";
}

class BlitScene : public pixeltest::CameraPixelTest
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        if (!IsStarted() || !IsES3Device())
            return false;
        source = &MakeRenderTexture(kSize);
        destination = &MakeRenderTexture(kSize);
        RenderTexture::SetActive(source);
        device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        material = MakeMaterial(MakeShader(CopyShaderText()));
        return material != nullptr;
    }
    GfxDeviceGLES20& Device() { return *device; }

    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    Kavra::Material* material = nullptr;

    // The lit scene, on the blit scene's engine and context: a camera into a 256 x 256 render texture, a
    // plane of side 8 facing it, 32 point lights of range 1.5 in an 8 x 4 grid just in front of the plane.
    // The plane's material is switched with the path.
    bool StartLit()
    {
        UpdateLightPrePassSupport();
        CreateTemporaryRenderTexturePool();
        ResetPrePassResources();
        AnswerBuiltinShader("Internal-PrePassLighting.shader", *MakeShader(pixeltest::PrePassLightingShaderText()));
        AnswerBuiltinShader("Internal-BlitCopy.shader", *MakeShader(CopyShaderText()));
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].pixelLightCount = kLights;
        camera = &MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
        camera->SetTargetTexture(&MakeRenderTexture(kSize));
        forward = MakeMaterial(MakeShader(pixeltest::ForwardDiffuseShaderText()));
        plane = &MakeMeshObject("Plane", MakeQuad(8.0f), forward, Vector3f(0, 0, 0), Quaternionf::identity());
        prePass = MakeMaterial(MakeShader(pixeltest::PrePassDiffuseShaderText()));
        for (int i = 0; i < kLights; ++i)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags("Light", false, 0, "Transform", "Light", nullptr);
            auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
            gameObject->GetTransform().SetLocalPosition(
                Vector3f(-3.5f + float(i % 8), -1.5f + float(i / 8), -0.5f));
            light->SetType(kLightPoint);
            light->SetColor(ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f));
            light->SetRange(1.5f);
            gameObject->Activate();
            light->RefreshTransform();
        }
        return GetGraphicsCaps().hasPrePassRenderLoop;
    }
    void UsePath(int path)
    {
        plane->SetMaterialAtIndex((path == 2 ? prePass : forward)->GetInstanceID(), 0);
        camera->SetRenderingPath(path);
    }
    void Frame()
    {
        RenderFrame();
        glFinish();
    }
    int Draws() const { return GetLastFrameDrawCalls(); }

    static constexpr int kLights = 32;
    Camera* camera = nullptr;
    pixeltest::TestMeshRenderer* plane = nullptr;
    Kavra::Material* forward = nullptr;
    Kavra::Material* prePass = nullptr;
    QualitySettings* quality = nullptr;
};

BlitScene& GetScene()
{
    static BlitScene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        s_Scene = new BlitScene();
        if (!s_Scene->Start())
        {
            std::fprintf(stderr, "needs the ES 3 context (no MESA_GLES_VERSION_OVERRIDE)\n");
            std::exit(1);
        }
    }
    return *s_Scene;
}

void BM_Blit(benchmark::State& state)
{
    BlitScene& scene = GetScene();
    scene.Device().BeginFrame();
    ImageFilters::BlitMaterial(scene.source, scene.destination, scene.material, -1, true);
    glFinish();
    for (auto _ : state)
    {
        ImageFilters::BlitMaterial(scene.source, scene.destination, scene.material, -1, true);
        glFinish();
    }
    scene.Device().EndFrame();
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Blit)->Unit(benchmark::kMicrosecond);

BlitScene& GetLitScene()
{
    BlitScene& scene = GetScene();
    if (scene.camera == nullptr && !scene.StartLit())
    {
        std::fprintf(stderr, "the lit scene needs the light pre-pass on the ES 3 device\n");
        std::exit(1);
    }
    return scene;
}

void RunLitFrames(benchmark::State& state, int path)
{
    BlitScene& scene = GetLitScene();
    scene.UsePath(path);
    scene.Frame();
    if (path == 2 && scene.camera->CalculateRenderingPath() != 2)
    {
        state.SkipWithError("the camera fell back from the light pre-pass");
        return;
    }
    for (auto _ : state)
        scene.Frame();
    state.counters["draws"] = double(scene.Draws());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_PrePassFrame(benchmark::State& state)
{
    RunLitFrames(state, 2);
}
BENCHMARK(BM_PrePassFrame)->Unit(benchmark::kMillisecond);

// The peer: the same scene through the forward path, one additive pass per light.
void BM_ForwardFrame(benchmark::State& state)
{
    RunLitFrames(state, 1);
}
BENCHMARK(BM_ForwardFrame)->Unit(benchmark::kMillisecond);

// The peer: the same GLSL source built once, a quad of positions and texture coordinates in one buffer,
// its own source texture and framebuffer of the same size; per copy the program, framebuffer, viewport,
// texture and matrix set and one draw.
void BM_HandGLQuad(benchmark::State& state)
{
    BlitScene& scene = GetScene();
    GpuProgramCreateOutput output;
    std::unique_ptr<GpuProgram> program(MakeGlslGpuProgramGLES(kCopyProgram, output));
    if (program == nullptr || !program->IsSupported())
    {
        state.SkipWithError("the peer's program did not build");
        return;
    }
    const GLuint glProgram = static_cast<GlslGpuProgramGLES*>(program.get())->GetGLProgram(0);
    GLuint textures[2];
    glGenTextures(2, textures);
    for (GLuint texture : textures)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    const float quad[] = {0, 0, 0.1f, 0, 0, 0, 1, 0.1f, 0, 1, 1, 1, 0.1f, 1, 1,
                          0, 0, 0.1f, 0, 0, 1, 1, 0.1f, 1, 1, 1, 0, 0.1f, 1, 0};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const GLint position = glGetAttribLocation(glProgram, "_glesVertex");
    const GLint uv = glGetAttribLocation(glProgram, "_glesMultiTexCoord0");
    const GLint mvp = glGetUniformLocation(glProgram, "glstate_matrix_mvp");
    const GLint sampler = glGetUniformLocation(glProgram, "_MainTex");
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (auto _ : state)
    {
        glUseProgram(glProgram);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSize, kSize);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glUniform1i(sampler, 0);
        glUniformMatrix4fv(mvp, 1, GL_FALSE, ortho.GetPtr());
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glEnableVertexAttribArray(GLuint(uv));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    glDisableVertexAttribArray(GLuint(position));
    glDisableVertexAttribArray(GLuint(uv));
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    // GL state changed under the device.
    scene.Device().InvalidateState();
    scene.Device().ForgetBufferBindings();
}
BENCHMARK(BM_HandGLQuad)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_Blit", "BM_HandGLQuad", "<= 1.5"}, {"BM_PrePassFrame", "BM_ForwardFrame"});
