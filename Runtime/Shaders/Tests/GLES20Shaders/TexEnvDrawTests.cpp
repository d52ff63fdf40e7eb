// A pass parsed from shader text, its texture stage bound to a property sheet's texture binding, drawn by
// the ES 2.0 device's fixed-function path over the 64 × 64 back buffer and read back: the binding's scale
// and the texture's UV scale reach the draw through the shader layer's texture-environment look-ups. Also
// shader texts built by the runtime shader builder into shader assets and drawn through materials.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/BuiltShaderGLCases.h"
#include "Runtime/Shaders/Tests/PassBuildingGLCases.h"

namespace
{
class GLES20ShaderTexEnv : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!IsES2())
            GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        Texture::ResetProcessState();
        InstallGraphicsServices();
        shell.api = 2;
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
        backColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        RegisterSurfaceFramebufferGLES2(backColor, backDepth, layer);
        SetBackbufferSurfacesGLES2(backColor, backDepth);
        GfxRect whole;
        whole.width = EglTestContext::kWidth;
        whole.height = EglTestContext::kHeight;
        device->SetViewport(whole);
        // The hand-over's clear request is consumed by the first bind, before the test draws.
        device->BeforeDrawCall(false);
        Surfex::InitializeShaderSystem();
        ASSERT_NE(GetTexEnvServices(), nullptr);
        m_Started = true;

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
    }
    void TearDown() override
    {
        if (m_Started)
        {
            if (sheet != nullptr)
                sheet->Release();
            Surfex::CleanupShaderSystem();
            objectmodeltest::StopObjectModel();
            SetGfxDevice(nullptr);
            DestroySurfaceRecordGLES2(backColor);
            DestroySurfaceRecordGLES2(backDepth);
            delete device;
            device = nullptr;
            UninstallGraphicsServices();
            Texture::ResetProcessState();
            ResetGraphicsCaps();
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        }
        GLTest::TearDown();
    }

    // A 2 × 2 checker, white at (0, 0) and (1, 1), black elsewhere; point sampling, repeat.
    Texture2D* MakeChecker()
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(2, 2, kTexFormatRGBA32, 0, 1));
        uint8_t* data = texture->GetRawImageData();
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t value = (i == 0 || i == 3) ? 255 : 0;
            data[i * 4 + 0] = data[i * 4 + 1] = data[i * 4 + 2] = value;
            data[i * 4 + 3] = 255;
        }
        texture->UploadImageData(true);
        texture->SetFilterMode(0);
        texture->SetWrapMode(0);
        return texture;
    }

    // Draws the pass's stages over the whole back buffer, texture coordinates 0-1 across.
    void DrawPass(const Surfex::ParserPass& pass)
    {
        device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        std::vector<ShaderCombinerStage> stages;
        for (const Surfex::ParserTexEnv& stage : pass.textureStages)
            stages.push_back({&stage, stage.colorCombiner, stage.alphaCombiner});
        TextureCombinersHandle combiners =
            device->CreateTextureCombiners(int(stages.size()), stages.data(), sheet, true, false);
        ASSERT_NE(combiners, nullptr);
        device->SetTextureCombiners(combiners, sheet);
        device->ImmediateBegin(kPrimitiveQuads);
        device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            device->ImmediateTexCoord(0, (c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f, 0.0f);
            device->ImmediateVertex(c[0], c[1], 0.0f);
        }
        device->ImmediateEnd();
        device->DeleteTextureCombiners(combiners);
    }

    // The bright/dark runs along row y of the back buffer ("W" or "B" per run; "?" for anything else).
    static std::string Runs(int y)
    {
        std::vector<uint8_t> row(size_t(EglTestContext::kWidth) * 4);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, y, EglTestContext::kWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        std::string runs;
        for (int x = 0; x < EglTestContext::kWidth; ++x)
        {
            const uint8_t* p = &row[size_t(x) * 4];
            const char c = p[0] > 200 && p[1] > 200 && p[2] > 200 ? 'W' : p[0] < 50 && p[1] < 50 && p[2] < 50 ? 'B' : '?';
            if (runs.empty() || runs.back() != c)
                runs.push_back(c);
        }
        return runs;
    }

    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* backColor = nullptr;
    RenderSurfaceGLES2* backDepth = nullptr;
    Surfex::PropertySheet* sheet = nullptr;

private:
    bool m_Started = false;
};
} // namespace

TEST_F(GLES20ShaderTexEnv, ScaleAndTheTexturesUVScaleReachTheFixedFunctionDraw)
{
    const std::string text = "Shader \"Checker\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } "
                             "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";
    ShaderErrors errors;
    auto shader = Surfex::ParseShaderText(text.data(), text.size(), 8, errors);
    ASSERT_TRUE(shader);
    ASSERT_TRUE(errors.GetErrors().empty());
    const auto& pass = static_cast<const Surfex::ParserPass&>(*shader->subShaders.at(0)->passes.at(0));
    ASSERT_EQ(pass.textureStages.size(), 1u);

    const ShaderPropertyNameID mainTex = ShaderPropertyName::Init("_MainTex");
    sheet = KAVRA_NEW(Surfex::PropertySheet, kMemShader)();
    sheet->GetOrCreateTextureEntry(mainTex).texEnv->SetDeclaredDimension(shader->properties.at(0).textureDefault.dimension);
    Texture2D* checker = MakeChecker();
    Surfex::TexEnv& binding = sheet->SetTexture(mainTex, checker);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Two checker columns across, alternating between the two rows.
    DrawPass(pass);
    EXPECT_EQ(Runs(8), "WB");
    EXPECT_EQ(Runs(56), "BW");

    // The binding's scale (2, 1): four columns.
    binding.SetScale(2, 1);
    DrawPass(pass);
    EXPECT_EQ(Runs(8), "WBWB");
    EXPECT_EQ(Runs(56), "BWBW");

    // The texture's UV scale (0.5, 1), which reaches the binding only through the texture's list: two again.
    checker->SetUVScale(0.5f, 1.0f);
    checker->NotifyUVScaleChanged();
    EXPECT_EQ(binding.GetUVScaleX(), 0.5f);
    DrawPass(pass);
    EXPECT_EQ(Runs(8), "WB");
    EXPECT_EQ(Runs(56), "BW");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
// Programs built from "!!GLES" texts compiled by the ES 2.0 device.
class GLES20PassBuilding : public GLES20ShaderTexEnv
{
};
} // namespace

TEST_F(GLES20PassBuilding, PlatformTableAndVariantsCompiledByTheDriver)
{
    passbuildinggl::RendererExclusionTable();
    // The broken variants make the driver report compile errors.
    AllowGLDebugErrors();
    passbuildinggl::VariantsCompiledByTheDriver("!!GLES");
    EXPECT_GT(GetGLDebugErrorCount(), 0);
}

namespace
{
// Built shaders drawn through materials: the shader and material classes registered, the runtime builder,
// the look-up by name and the error shader installed (see BuiltShaderGLCases.h).
class GLES20BuiltShaderDraw : public GLES20ShaderTexEnv
{
protected:
    void SetUp() override
    {
        GLES20ShaderTexEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        scene = std::make_unique<builtshadergl::Scene>();
    }
    void TearDown() override
    {
        scene.reset();
        GLES20ShaderTexEnv::TearDown();
    }
    std::unique_ptr<builtshadergl::Scene> scene;
};
} // namespace

TEST_F(GLES20BuiltShaderDraw, TheMaterialsColour)
{
    builtshadergl::MaterialColourIsDrawn(*scene);
}

TEST_F(GLES20BuiltShaderDraw, BlendFactorsFromProperties)
{
    builtshadergl::BlendFactorsFromProperties(*scene);
}

TEST_F(GLES20BuiltShaderDraw, AFailingSubShaderGivesWayToTheNext)
{
    AllowGLDebugErrors();
    builtshadergl::AFailingSubShaderGivesWayToTheNext(*scene);
}

TEST_F(GLES20BuiltShaderDraw, ASoleFailingProgramDrawsTheFallback)
{
    AllowGLDebugErrors();
    builtshadergl::ASoleFailingProgramDrawsTheFallback(*scene);
}

TEST_F(GLES20BuiltShaderDraw, ASyntaxErrorDrawsTheErrorShader)
{
    builtshadergl::ASyntaxErrorDrawsTheErrorShader(*scene);
}

TEST_F(GLES20BuiltShaderDraw, AUsedPassDrawsLikeItsOriginal)
{
    builtshadergl::AUsedPassDrawsLikeItsOriginal(*scene);
}
