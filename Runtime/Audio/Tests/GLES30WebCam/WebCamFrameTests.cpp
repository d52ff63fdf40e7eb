// A webcam texture on the OpenGL ES 3.0 device: each camera frame is a native GL texture of one colour
// (made here as the shell's texture cache makes its frame textures), handed over through the frame
// callback; a quad whose material samples the webcam texture shows the latest frame's colour after the
// video update, the next frame's after the next one; the level-load pause keeps the shown frame until
// Play resumes the capture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// The capture of this program: one camera, frames made by the test while the capture runs.
struct GLCapture
{
    bool running = false;
    WebCamFrameRecord* record = nullptr;
    int width = 4;
    int height = 4;
};
GLCapture g_GLCapture;
int g_GLController = 0;

void EnumerateOne(void* user, void (*callback)(void*, const char*, int))
{
    callback(user, "Back Camera", 0);
}

WebCamCaptureFunctions CaptureForGL()
{
    WebCamCaptureFunctions functions;
    functions.enumerateDevices = &EnumerateOne;
    functions.init = [](int, int, int, int, WebCamFrameRecord* record) -> void*
    {
        g_GLCapture.record = record;
        return &g_GLController;
    };
    functions.start = [](void*) { g_GLCapture.running = true; };
    functions.pause = [](void*) { g_GLCapture.running = false; };
    functions.stop = [](void*)
    {
        g_GLCapture.running = false;
        g_GLCapture.record = nullptr;
    };
    functions.textureSize = [](void*, int* width, int* height)
    {
        *width = g_GLCapture.width;
        *height = g_GLCapture.height;
    };
    functions.selectedRenderingAPI = [] { return 3; };
    return functions;
}

std::string SampledTextureShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _MainTex;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, vec2(0.5, 0.5)); }\n"
                             "#endif\n";
    return "Shader \"Test/Sampled\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { "
           "Pass { "
           "Tags { \"LightMode\"=\"Always\" } Cull Off " +
           Program(body) + " } } }";
}

class WebCamFrame : public CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { WebCamTexture::RegisterClass(); }
    void SetUp() override
    {
        g_GLCapture = GLCapture();
        const WebCamCaptureFunctions functions = CaptureForGL();
        SetWebCamCaptureFunctions(&functions);
        CameraPixelTest::SetUp();
    }
    void TearDown() override
    {
        if (!frames.empty())
            glDeleteTextures(GLsizei(frames.size()), frames.data());
        CameraPixelTest::TearDown();
        SetWebCamCaptureFunctions(nullptr);
    }

    // A frame of one colour as the shell's capture delivers it: a new GL texture to the frame callback,
    // only while the capture runs.
    void DeliverFrame(Rgb color)
    {
        if (!g_GLCapture.running || g_GLCapture.record == nullptr)
            return;
        std::vector<uint8_t> pixels(size_t(g_GLCapture.width) * size_t(g_GLCapture.height) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = uint8_t(color.r);
            pixels[i + 1] = uint8_t(color.g);
            pixels[i + 2] = uint8_t(color.b);
            pixels[i + 3] = 255;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g_GLCapture.width, g_GLCapture.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        frames.push_back(name);
        WebCamTexture::OnCameraFrame(uintptr_t(name), g_GLCapture.record);
        // The device's own binding cache does not know of the bind above.
        device->InvalidateState();
    }

    Rgb CentreAfterFrame(Camera& camera)
    {
        RenderFrame();
        const Image image = ReadBackBuffer();
        const Vector3f centre = ScreenPoint(camera, Vector3f(0, 0, 0));
        const uint8_t* p = image.At(int(centre.x), int(centre.y));
        return Rgb{p[0], p[1], p[2]};
    }

    std::vector<GLuint> frames;
};

void ExpectColor(Rgb got, Rgb expected)
{
    EXPECT_NEAR(got.r, expected.r, 2);
    EXPECT_NEAR(got.g, expected.g, 2);
    EXPECT_NEAR(got.b, expected.b, 2);
}

TEST_F(WebCamFrame, AQuadShowsTheLatestCameraFrameAfterEachVideoUpdate)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -3), Quaternionf::identity(), kBackground);
    auto* texture = static_cast<WebCamTexture*>(
        Object::CreateByClassID(ClassID::WebCamTexture, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    Kavra::Material* material = MakeMaterial(MakeShader(SampledTextureShaderText()));
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), texture);
    MakeMeshObject("Screen", MakeQuad(2.0f), material, Vector3f(0, 0, 0), Quaternionf::identity());

    texture->Play();
    ASSERT_TRUE(texture->IsCaptureOpen());
    const Rgb colors[3] = {{200, 40, 10}, {20, 180, 60}, {90, 30, 220}};
    DeliverFrame(colors[0]);
    UpdateVideoTextures();
    ExpectColor(CentreAfterFrame(camera), colors[0]);
    DeliverFrame(colors[1]);
    UpdateVideoTextures();
    ExpectColor(CentreAfterFrame(camera), colors[1]);

    // A level load pauses the video textures: the capture delivers nothing, the shown frame stays.
    PauseVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    DeliverFrame(colors[2]);
    UpdateVideoTextures();
    ExpectColor(CentreAfterFrame(camera), colors[1]);
    // Play resumes the capture.
    texture->Play();
    DeliverFrame(colors[2]);
    UpdateVideoTextures();
    ExpectColor(CentreAfterFrame(camera), colors[2]);
    EXPECT_EQ(frames.size(), 3u);
    StopVideoTextures();
    EXPECT_FALSE(texture->IsCaptureOpen());
}
} // namespace
