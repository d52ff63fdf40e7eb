// A line renderer draws a ribbon from red to blue on the ES 3.0 device: the strip's 24-byte vertices go
// through the device's dynamic buffer as a triangle strip, and the read-back shows the ribbon's width and
// its colour blend where it lies and the clear colour elsewhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
const char* const kVertexColorShader =
    "Shader \"Test/Line\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {"
    " SubProgram \"gles3 \" { \"!!GLES3\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main() { gl_FragColor = xlv_COLOR; }\n"
    "#endif\n"
    "\" } } } } }";

class GLES30LineDraw : public GLES30GraphicsTest
{
protected:
    GLES30LineDraw() : GLES30GraphicsTest(true) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        if (!IsStarted())
            return;
        RegisterShaderClasses();
        RegisterClassCallbacks(Camera::kClassID, &Camera::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(LineRenderer::kClassID, &LineRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegisterCallbacks();
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        CreateRenderManager();
    }
    void BeforeObjectModelStops() override { Surfex::SetShaderBuilder(nullptr); }
    void AfterObjectModelStops() override
    {
        DestroyRenderManager();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }
};

int Channel(const std::string& pixel, int index)
{
    size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = pixel.find(',', start) + 1;
    return std::stoi(pixel.substr(start));
}
} // namespace

TEST_F(GLES30LineDraw, ARibbonFromRedToBlue)
{
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(EngineString(kVertexColorShader));
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);

    // A camera without a game object looks down +z from the origin; it is the current camera.
    auto* camera = static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
    GetRenderManager()->SetCurrentCamera(camera);

    // World points at z 0.5, half a unit wide: with identity view and projection the ribbon covers clip x
    // -0.5 .. 0.5 and y -0.25 .. 0.25, pixels 16 .. 47 across and 24 .. 39 up of the 64 x 64 drawable.
    auto* line = static_cast<LineRenderer*>(
        Object::CreateByClassID(ClassID::LineRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    line->SetUseWorldSpace(true);
    const Vector3f points[3] = {Vector3f(-0.5f, 0, 0.5f), Vector3f(0, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)};
    line->SetPositions(points, 3);
    line->SetWidth(0.5f, 0.5f);
    line->SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));

    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    ScopedLogCapture log;
    const VertexChannelBindings* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    line->Render(0, *channels);
    device->FinishRendering();
    EXPECT_EQ(log.Count(), 0u) << log.All();

    const std::vector<uint8_t> image = meshgltest::ReadLayerImage();
    const std::string left = meshgltest::PixelText(image, 17, 32);
    const std::string middle = meshgltest::PixelText(image, 32, 26);
    const std::string right = meshgltest::PixelText(image, 46, 37);
    EXPECT_GT(Channel(left, 0), 230) << left;
    EXPECT_LT(Channel(left, 2), 25) << left;
    EXPECT_NEAR(Channel(middle, 0), 128, 12) << middle;
    EXPECT_NEAR(Channel(middle, 2), 128, 12) << middle;
    EXPECT_GT(Channel(right, 2), 230) << right;
    EXPECT_LT(Channel(right, 0), 25) << right;
    // Outside the width and past the ends: the clear colour.
    EXPECT_EQ(meshgltest::PixelText(image, 32, 20), "0,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 32, 43), "0,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 12, 32), "0,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 52, 32), "0,0,0");
}
