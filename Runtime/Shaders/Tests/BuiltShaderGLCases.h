#pragma once

// Shader texts built by the runtime shader builder into Shader assets and drawn through materials on a real
// OpenGL ES device, shared by the ES 2.0 and the ES 3.0 test programs. Every program is written twice: a
// "gles " sub-program with a "!!GLES" text (the ES 2.0 device's kind; the ES 3.0 device refuses these texts)
// and a "gles3 " sub-program with a "!!GLES3" text (left out by the ES 2.0 platform filter); the GLSL ES
// 1.00 code serves both. Each case draws a quad over the whole 64 × 64 back buffer with the material's
// SetPass(0) and reads pixels back. The fixture of each program makes the device the main device, starts
// the object model with the shader classes registered and the shader system, then runs a Scene.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace builtshadergl
{
// Positions through the object-to-clip matrix; the fragment colour is the given GLSL expression.
inline std::string ProgramBody(const std::string& uniforms, const std::string& colour)
{
    return "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n" +
           uniforms + "void main() { gl_FragColor = " + colour + "; }\n#endif\n";
}

// Does not compile on either device.
inline std::string BrokenBody()
{
    return "#ifdef VERTEX\n"
           "void main() { gl_Position = not_declared_anywhere; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "void main() { gl_FragColor = vec4(1.0) }\n"
           "#endif\n";
}

// The program block with both devices' sub-programs of one body.
inline std::string Programs(const std::string& body)
{
    return " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
           "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + body + "\" } }";
}

inline std::string ColourPass(const std::string& extra = "")
{
    return "Pass { " + extra + " Cull Off ZTest Always ZWrite Off" +
           Programs(ProgramBody("uniform lowp vec4 _Color;\n", "_Color")) + " }";
}

inline std::string ConstantPass(const std::string& colour)
{
    return "Pass { Cull Off ZTest Always ZWrite Off" + Programs(ProgramBody("", colour)) + " }";
}

inline std::string BrokenPass()
{
    return "Pass { Cull Off ZTest Always ZWrite Off" + Programs(BrokenBody()) + " }";
}

const char* const kColourProperty = "Properties { _Color (\"Color\", Color) = (0, 0, 1, 1) }";

// The built-in error shader: magenta.
inline std::string ErrorShaderText()
{
    return "Shader \"Hidden/InternalErrorShader\" { SubShader { " + ConstantPass("vec4(1.0, 0.0, 1.0, 1.0)") +
           " } }";
}

// Built-in resources by name (the error shader).
class BuiltinShaders : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int) override {}
    AsyncOperation* PreloadLevel(const char*, const char*, int, int, bool) override { return nullptr; }
    void WaitForAllAsyncOperationsToComplete() override {}
    void UpdatePreloading() override {}
    void StopPreloadManager() override {}
    void DeletePreloadManager() override {}
    void InitializeBuiltinResources() override {}
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        auto found = resources.find(name);
        return classID == ClassID::Shader && found != resources.end()
                   ? Object::LookupInstanceID(found->second)
                   : nullptr;
    }
    std::map<std::string, int> resources;
};

// The runtime shader builder and the build-time look-up by name installed, the error shader built and
// offered as the built-in one; shaders and materials made here are destroyed by Finish (call it while the
// device is still up: the programs free their GL objects), which also takes the error runtime shader down.
class Scene
{
public:
    Scene()
        : m_PreviousBuilder(Surfex::GetShaderBuilder()),
          m_PreviousFind(Surfex::GetFindShaderReferenceFunction()), m_PreviousLoading(GetLoadingServices())
    {
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        Surfex::SetFindShaderReferenceFunction(&FindRuntimeShaderReference);
        SetLoadingServices(&m_Builtins);
        errorShader = MakeShader(ErrorShaderText());
        m_Builtins.resources["Internal-ErrorShader.shader"] = errorShader->GetInstanceID();
        EXPECT_EQ(Shader::GetErrorShader(), errorShader);
        EXPECT_NE(Shader::GetErrorRuntimeShader(), nullptr);
    }
    ~Scene() { Finish(); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Finish()
    {
        if (m_Finished)
            return;
        m_Finished = true;
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DestroySingleObject(*object);
        m_Objects.clear();
        Kavra::Material::CleanupClass();
        Shader::Cleanup();
        SetLoadingServices(m_PreviousLoading);
        Surfex::SetFindShaderReferenceFunction(m_PreviousFind);
        Surfex::SetShaderBuilder(m_PreviousBuilder);
    }

    // A shader asset from the text. Baked with the given dependencies: fallbacks and borrowed passes are
    // found among them by their names.
    Shader* MakeShader(const std::string& text, const std::vector<Shader*>& dependencies = {})
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(shader);
        if (!dependencies.empty())
        {
            shader->SetShaderIsBaked(true);
            for (Shader* dependency : dependencies)
                shader->GetDependencies().push_back(dependency->GetInstanceID());
        }
        shader->SetScript(EngineString(text.c_str()));
        return shader;
    }

    Kavra::Material* MakeMaterial(Shader* shader)
    {
        Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
        if (material != nullptr)
            m_Objects.push_back(material);
        return material;
    }

    // Clears to the colour, applies the material's pass 0 and draws a quad over the whole target.
    static void Draw(Kavra::Material& material, const ColorRGBAf& clear = ColorRGBAf(0, 0, 0, 1))
    {
        GfxDevice& device = GetGfxDevice();
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(identity);
        device.SetWorldMatrix(identity);
        device.Clear(kGfxClearAll, clear, 1.0f, 0);
        ASSERT_NE(material.SetPass(0), nullptr);
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device.ImmediateEnd();
        device.FinishRendering();
    }

    Shader* errorShader = nullptr;

private:
    Surfex::IShaderBuilder* m_PreviousBuilder;
    Surfex::FindShaderReferenceFunction m_PreviousFind;
    ILoadingServices* m_PreviousLoading;
    BuiltinShaders m_Builtins;
    std::vector<Object*> m_Objects;
    bool m_Finished = false;
};

// "r,g,b" of the back buffer at (x, y).
inline std::vector<int> ReadPixel(int x, int y)
{
    uint8_t pixel[4] = {0, 0, 0, 0};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return {pixel[0], pixel[1], pixel[2]};
}

// The centre and two corners of the target hold the colour, each channel within 1.
inline void ExpectTargetColour(const std::vector<int>& expected, const char* what)
{
    const int spots[][2] = {{32, 32}, {2, 2}, {61, 61}};
    for (const auto& spot : spots)
    {
        const std::vector<int> pixel = ReadPixel(spot[0], spot[1]);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(pixel[c] - expected[c]), 1)
                << what << " at (" << spot[0] << ", " << spot[1] << "): " << pixel[0] << "," << pixel[1]
                << "," << pixel[2];
    }
}

inline void MaterialColourIsDrawn(Scene& scene)
{
    Shader* shader = scene.MakeShader(std::string("Shader \"Test/Unlit Color\" { ") + kColourProperty +
                                      " SubShader { " + ColourPass() + " } }");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_EQ(shader->GetActiveSubShaderPassCount(), 1);
    Kavra::Material* material = scene.MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    // The declared default first, then the material's own colour.
    Scene::Draw(*material);
    ExpectTargetColour({0, 0, 255}, "the declared default");
    material->SetColor(ShaderPropertyName::Init("_Color"), ColorRGBAf(0.8f, 0.2f, 0.4f, 1.0f));
    Scene::Draw(*material);
    ExpectTargetColour({204, 51, 102}, "the material's colour");
}

inline void BlendFactorsFromProperties(Scene& scene)
{
    Shader* shader = scene.MakeShader(
        "Shader \"Test/Blended\" { Properties { _Color (\"Color\", Color) = (0.4, 0.2, 0.6, 1)"
        " _Src (\"Src\", Float) = 0 _Dst (\"Dst\", Float) = 0 } SubShader { " +
        ColourPass("Blend [_Src] [_Dst]") + " } }");
    ASSERT_TRUE(shader->IsSupported());
    Kavra::Material* material = scene.MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    const ColorRGBAf clear(0.2f, 0.2f, 0.2f, 1.0f);
    // Zero Zero: nothing of the clear nor of the colour is left.
    Scene::Draw(*material, clear);
    ExpectTargetColour({0, 0, 0}, "Zero Zero");
    // One One: the colour is added to the clear.
    material->SetFloat(ShaderPropertyName::Init("_Src"), float(kBlendOne));
    material->SetFloat(ShaderPropertyName::Init("_Dst"), float(kBlendOne));
    Scene::Draw(*material, clear);
    ExpectTargetColour({153, 102, 204}, "One One");
}

inline void AFailingSubShaderGivesWayToTheNext(Scene& scene)
{
    ScopedLogCapture driverLines;
    Shader* shader = scene.MakeShader("Shader \"Test/Second\" { SubShader { " + BrokenPass() +
                                      " } SubShader { " + ConstantPass("vec4(0.0, 0.0, 1.0, 1.0)") + " } }");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1u);
    Kavra::Material* material = scene.MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    Scene::Draw(*material);
    ExpectTargetColour({0, 0, 255}, "the second sub-shader");
}

inline void ASoleFailingProgramDrawsTheFallback(Scene& scene)
{
    ScopedLogCapture driverLines;
    Shader* fallback = scene.MakeShader("Shader \"Test/Green\" { SubShader { " +
                                        ConstantPass("vec4(0.0, 1.0, 0.0, 1.0)") + " } }");
    ASSERT_TRUE(fallback->IsSupported());
    Shader* shader = scene.MakeShader(
        "Shader \"Test/Failing\" { SubShader { " + BrokenPass() + " } Fallback \"Test/Green\" }", {fallback});
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_NE(driverLines.All().find("Unsupported: 'Test/Failing' - Pass '' shader state not supported"),
              std::string::npos)
        << driverLines.All();
    ASSERT_NE(shader->GetRuntimeShader(), fallback->GetRuntimeShader());
    ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1u);
    // The fallback's pass is shared, not copied.
    EXPECT_EQ(shader->GetRuntimeShader()->GetSubShader(0)->GetPass(0),
              fallback->GetRuntimeShader()->GetSubShader(0)->GetPass(0));
    Kavra::Material* material = scene.MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    Scene::Draw(*material);
    ExpectTargetColour({0, 255, 0}, "the fallback");
}

inline void ASyntaxErrorDrawsTheErrorShader(Scene& scene)
{
    ScopedLogCapture log;
    Shader* shader = scene.MakeShader("Shader \"Test/Typo\" { SubShader { Pass { Cull Sideways } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
    EXPECT_NE(log.All().find("Unsupported: 'Test/Typo' - Setting to default shader."), std::string::npos)
        << log.All();
    Kavra::Material* material = scene.MakeMaterial(shader);
    ASSERT_NE(material, nullptr);
    Scene::Draw(*material);
    ExpectTargetColour({255, 0, 255}, "the error shader");
}

inline void AUsedPassDrawsLikeItsOriginal(Scene& scene)
{
    Shader* source = scene.MakeShader(std::string("Shader \"Test/Source\" { ") + kColourProperty +
                                      " SubShader { " + ColourPass("Name \"Colour\"") + " } }");
    ASSERT_TRUE(source->IsSupported());
    Shader* user = scene.MakeShader(std::string("Shader \"Test/User\" { ") + kColourProperty +
                                        " SubShader { UsePass \"Test/Source/COLOUR\" } }",
                                    {source});
    ASSERT_TRUE(user->IsSupported());
    ASSERT_EQ(user->GetActiveSubShaderPassCount(), 1);
    EXPECT_EQ(user->GetRuntimeShader()->GetSubShader(0)->GetPass(0),
              source->GetRuntimeShader()->GetSubShader(0)->GetPass(0));
    const ColorRGBAf colour(0.8f, 0.2f, 0.4f, 1.0f);
    for (Shader* shader : {source, user})
    {
        Kavra::Material* material = scene.MakeMaterial(shader);
        ASSERT_NE(material, nullptr);
        material->SetColor(ShaderPropertyName::Init("_Color"), colour);
        Scene::Draw(*material);
        ExpectTargetColour({204, 51, 102}, shader == source ? "the original" : "the used pass");
    }
}
} // namespace builtshadergl
