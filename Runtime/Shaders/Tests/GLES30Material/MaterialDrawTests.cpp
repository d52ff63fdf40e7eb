// A material whose shader has an unlit colour program with a GLSL ES sub-program for each device ("!!GLES"
// for ES 2.0, "!!GLES3" for ES 3.0; each device builds only its own kind), built by the runtime shader
// builder: the material applies its pass on the ES 3.0 device, a quad over the whole drawable is drawn, and
// the read-back shows the material's colour. Then the shared built-shader cases (BuiltShaderGLCases.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/BuiltShaderGLCases.h"
#include "Runtime/Shaders/Tests/PassBuildingGLCases.h"

namespace
{
// Positions through the object-to-clip matrix; every fragment takes the material's "_Color".
const char* const kUnlitBody = "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "uniform highp mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "uniform lowp vec4 _Color;\n"
                               "void main() { gl_FragColor = _Color; }\n"
                               "#endif\n";

// Both sub-programs carry the same body and differ only in their name and first line. The
// property's default is blue (0, 0, 1, 1), so a test that sets another colour can tell the
// material's value from the default.
std::string UnlitColorShader()
{
    // Starting from a std::string makes each + a string concatenation; two character pointers
    // could not be added.
    return std::string("Shader \"Test/Unlit Color\" { Properties { _Color (\"Color\", Color) = (0, 0, 1, 1) }"
                       " SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {") +
           " SubProgram \"gles \" { \"!!GLES\n" + kUnlitBody + "\" }" +
           " SubProgram \"gles3 \" { \"!!GLES3\n" + kUnlitBody + "\" } } } } }";
}

// Adds the shader layer and a scene to the ES 3.0 graphics fixture. The scene is made last, once
// the shader classes are registered and the shader system runs, and is the first of these to go.
class GLES30MaterialDraw : public GLES30GraphicsTest
{
protected:
    GLES30MaterialDraw() : GLES30GraphicsTest(true) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        // Without a started context the scene stays null, so each test checks IsStarted() again
        // before it dereferences the scene.
        if (!IsStarted())
            return;
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        Surfex::InitializeShaderSystem();
        scene = std::make_unique<builtshadergl::Scene>();
    }
    // The scene is released while the object model still runs; the class and system clean-up waits
    // for the later hook.
    void BeforeObjectModelStops() override { scene.reset(); }
    void AfterObjectModelStops() override
    {
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }
    std::unique_ptr<builtshadergl::Scene> scene;
};
} // namespace

TEST_F(GLES30MaterialDraw, AnUnlitColourMaterialDrawsItsColour)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    Shader* shader = scene->MakeShader(UnlitColorShader());
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    // With a single pass in the active sub-shader, SetPass(0) below selects the whole shader.
    ASSERT_EQ(shader->GetActiveSubShaderPassCount(), 1);
    Kavra::Material* material = scene->MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    // Red, unlike the blue default and the black clear, so each way of failing reads back as a
    // different colour.
    material->SetColor(ShaderPropertyName::Init("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    Matrix4x4f identity;
    identity.SetIdentity();
    // With all three matrices at identity the vertex program passes positions through unchanged,
    // so corners at -1 and 1 land on the edges of clip space and the quad fills the viewport.
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetWorldMatrix(identity);
    device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    // Pixels the quad misses would read "0,0,0".
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    // Applies the material's program and values, so it has to come before the immediate-mode
    // vertices are drawn.
    ASSERT_NE(material->SetPass(0), nullptr);
    device->ImmediateBegin(kPrimitiveQuads);
    // No vertex colour or texture coordinate is given, since the fragment program reads only
    // _Color.
    device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateVertex(-1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    // The drawing is finished before the pixels are read back.
    device->FinishRendering();

    const std::vector<uint8_t> image = meshgltest::ReadLayerImage();
    // One point in the middle and two near opposite ends of a diagonal: a quad that was too small
    // or shifted would leave the clear colour at one of them.
    EXPECT_EQ(meshgltest::PixelText(image, 32, 32), "255,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 2, 2), "255,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 61, 61), "255,0,0");
}

namespace
{
// Shader texts built into shader assets and drawn through materials (BuiltShaderGLCases.h).
class GLES30BuiltShaderDraw : public GLES30MaterialDraw
{
};
} // namespace

TEST_F(GLES30BuiltShaderDraw, TheMaterialsColour)
{
    // GTEST_SKIP returns from the test body, so the null scene is not dereferenced below.
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    builtshadergl::MaterialColourIsDrawn(*scene);
}

TEST_F(GLES30BuiltShaderDraw, BlendFactorsFromProperties)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    builtshadergl::BlendFactorsFromProperties(*scene);
}

TEST_F(GLES30BuiltShaderDraw, AFailingSubShaderGivesWayToTheNext)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    // The failing program can make the driver report errors, so they are allowed before the case
    // runs.
    AllowGLDebugErrors();
    builtshadergl::AFailingSubShaderGivesWayToTheNext(*scene);
}

TEST_F(GLES30BuiltShaderDraw, ASoleFailingProgramDrawsTheFallback)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    AllowGLDebugErrors();
    builtshadergl::ASoleFailingProgramDrawsTheFallback(*scene);
}

TEST_F(GLES30BuiltShaderDraw, ASyntaxErrorDrawsTheErrorShader)
{
    // Unlike the two cases before it, this one makes no allowance for GL debug errors.
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    builtshadergl::ASyntaxErrorDrawsTheErrorShader(*scene);
}

TEST_F(GLES30BuiltShaderDraw, AUsedPassDrawsLikeItsOriginal)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    builtshadergl::AUsedPassDrawsLikeItsOriginal(*scene);
}

namespace
{
// Programs built from "!!GLES3" texts compiled by the ES 3.0 device.
class GLES30PassBuilding : public GLES30MaterialDraw
{
};
} // namespace

TEST_F(GLES30PassBuilding, PlatformTableAndVariantsCompiledByTheDriver)
{
    if (!IsStarted())
        GTEST_SKIP() << "no ES 3.0 context";
    // Run before errors are allowed, so that the allowance covers only the variants.
    passbuildinggl::RendererExclusionTable();
    // The broken variants make the driver report compile errors.
    AllowGLDebugErrors();
    passbuildinggl::VariantsCompiledByTheDriver("!!GLES3");
    // Proves that the driver really saw and rejected broken variants; a run that compiled none of
    // them would leave the count at zero.
    EXPECT_GT(GetGLDebugErrorCount(), 0);
}
