// A material whose shader has an unlit colour program with a GLSL ES sub-program for each device ("!!GLES"
// for ES 2.0, "!!GLES3" for ES 3.0; each device builds only its own kind): the material applies its pass on
// the ES 3.0 device, a quad over the whole drawable is drawn, and the read-back shows the material's colour.

#include <gtest/gtest.h>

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
#include "Runtime/Shaders/Tests/PassBuildingGLCases.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

namespace
{
// The ES 3.0 device builds only its own kind of sub-program: the "!!GLES" (ES 2.0) ones are left out, as
// the platform filter of shader building leaves out other renderers' sub-programs.
std::string KeepOwnSubPrograms(std::string text)
{
    const std::string other = "SubProgram \"gles \" { \"!!GLES\n";
    for (size_t start = text.find(other); start != std::string::npos; start = text.find(other))
    {
        const size_t end = text.find("\" }", start + other.size());
        if (end == std::string::npos)
            break;
        text.erase(start, end + 3 - start);
    }
    return text;
}

class TestBuilder : public Surfex::IShaderBuilder
{
public:
    Surfex::RuntimeShader* ParseAndBuildShader(const char* text, size_t length, Surfex::ShaderReferenceIDs&, bool,
                                               int, Shader*, ShaderErrors&) override
    {
        Surfex::RuntimeShader* shader = Surfex::BuildTestShader(KeepOwnSubPrograms(std::string(text, length)));
        if (shader != nullptr)
            Surfex::SetBuildingShaderName(shader->GetName());
        return shader;
    }
};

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

std::string UnlitColorShader()
{
    return std::string("Shader \"Test/Unlit Color\" { Properties { _Color (\"Color\", Color) = (0, 0, 1, 1) }"
                       " SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {") +
           " SubProgram \"gles \" { \"!!GLES\n" + kUnlitBody + "\" }" + " SubProgram \"gles \" { \"!!GLES3\n" +
           kUnlitBody + "\" } } } } }";
}

class GLES30MaterialDraw : public GLES30GraphicsTest
{
protected:
    GLES30MaterialDraw() : GLES30GraphicsTest(true) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        if (!IsStarted())
            return;
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&builder);
    }
    void BeforeObjectModelStops() override { Surfex::SetShaderBuilder(nullptr); }
    void AfterObjectModelStops() override
    {
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }
    TestBuilder builder;
};
} // namespace

TEST_F(GLES30MaterialDraw, AnUnlitColourMaterialDrawsItsColour)
{
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(EngineString(UnlitColorShader().c_str()));
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    ASSERT_EQ(shader->GetActiveSubShaderPassCount(), 1);
    Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    material->SetColor(ShaderPropertyName::Init("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetWorldMatrix(identity);
    device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    ASSERT_NE(material->SetPass(0), nullptr);
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateVertex(-1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    device->FinishRendering();

    const std::vector<uint8_t> image = meshgltest::ReadLayerImage();
    EXPECT_EQ(meshgltest::PixelText(image, 32, 32), "255,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 2, 2), "255,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 61, 61), "255,0,0");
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
    passbuildinggl::RendererExclusionTable();
    // The broken variants make the driver report compile errors.
    AllowGLDebugErrors();
    passbuildinggl::VariantsCompiledByTheDriver("!!GLES3");
    EXPECT_GT(GetGLDebugErrorCount(), 0);
}
