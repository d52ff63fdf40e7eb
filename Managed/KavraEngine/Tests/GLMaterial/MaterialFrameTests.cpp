// KavraEngine.Shader, KavraEngine.Material and KavraEngine.RenderTexture through the managed API on the
// engine's OpenGL ES 3.0 device: shaders found by name, property IDs, material properties in both colour
// spaces, passes, render queues and keywords, the refusals of null and destroyed objects, and script-made
// render textures drawn into through a material's pass with the device's immediate mode, read back with
// Texture2D.ReadPixels and GetPixel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
namespace ke = kavraengine;
using scriptingtest::Catch;
using scriptingtest::Raised;
using managedframe::ExpectColor;
using managedframe::Messages;
using managedframe::ReadActive;

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

// Draws its vertices as clip-space positions (no matrices) in _Color.
std::string ClipColorProgram()
{
    // The vertex stage passes x and y through with w = 1, so no camera or matrix takes part:
    // corners from -1 to 1 cover the whole target, and x from -1 to 0 covers its left half.
    return pixeltest::Program("#ifdef VERTEX\n"
                              "attribute vec4 _glesVertex;\n"
                              "void main() { gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "uniform lowp vec4 _Color;\n"
                              "void main() { gl_FragColor = _Color; }\n"
                              "#endif\n");
}

// Colour, texture and float properties; two passes, and a third that needs soft vegetation (no quality
// level grants it here).
std::string PaintShaderText()
{
    // Cull Off lets a quad show in either winding. ZTest Always and ZWrite Off take depth out of
    // the result, so a later quad paints over an earlier one at the same z, and a depth buffer
    // that no test clears has no say.
    const std::string state = " Cull Off ZTest Always ZWrite Off " + ClipColorProgram();
    // The tests address passes by position: A is 0, B is 1 and VEG is 2. VEG still counts towards
    // passCount, which is why that is 3. There is no Queue tag, so a material starts at render
    // queue 2000.
    return "Shader \"Test/Paint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) _Tint (\"Tint\", Color) = "
           "(0, 0, 0, 1) _MainTex (\"Base\", 2D) = \"white\" {} _Gloss (\"Gloss\", Float) = 0.5 } SubShader { Pass "
           "{ Name \"A\"" + state + " } Pass { Name \"B\"" + state +
           " } Pass { Name \"VEG\" Tags { \"RequireOptions\" = \"SoftVegetation\" }" + state + " } } }";
}

std::string PlainShaderText()
{
    // It has no properties and a single pass. The tests need it as a shader whose instance ID
    // differs from that of Test/Paint, and they never draw with it.
    return "Shader \"Test/Plain\" { SubShader { Pass { Name \"P\" " + ClipColorProgram() + " } } }";
}

// One channel from gamma to linear space, as a material stores colour properties in linear colour space.
float GammaToLinear(float c)
{
    // The straight part of the sRGB curve near black: 0.04 becomes 0.04 / 12.92, about 0.0031, and
    // 0 stays 0.
    if (c <= 0.04045f)
        return c / 12.92f;
    // The curved part for the rest of the range below 1: 0.5 becomes (0.555 / 1.055) to the power
    // 2.4, about 0.214.
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    // From 1 upwards it is a bare power without the offset: 2 becomes about 5.28. Both formulas
    // give 1 at 1, so the curve has no jump there.
    return std::pow(c, 2.4f);
}

// Adds to the camera pixel fixture a running script runtime, a script mapper and the Test/Paint
// shader that most tests build their materials from. GoogleTest makes a new fixture object for
// each test, so the plain members start at null every time, while the static s_Space carries over.
class ManagedMaterialFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterScriptingClasses(); }
    void SetUp() override
    {
        managedframe::StartScriptRuntimeOnce("kavra-material-frames");
        // A fatal assertion in the base ends only the base's SetUp, so the check that follows has
        // to stop this one as well; mapper and paint then stay null.
        CameraPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
        mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        // The mapper has to sit in the manager context for name lookups from scripts to reach it.
        // Test/Paint is the one shader that this fixture adds to it, so a test that wants to find
        // another by name must add that one itself.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        paint = MakeShader(PaintShaderText());
        mapper->AddShader(paint->GetInstanceID(), "Test/Paint");
    }
    void TearDown() override
    {
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
        // Both hooks are process-wide function pointers set by UseColorSpace. Left in place, they
        // would carry linear space from one test into the next.
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
    }

    // The cast is unchecked: the caller must name the managed class that really wraps this native
    // object.
    template <class T> static T* W(Object* object) { return static_cast<T*>(ScriptingWrapperForObject(object)); }
    static Kavra::Material* Native(ke::Material* material)
    {
        // Goes from the wrapper to the native material by instance ID at each call. An ID that no
        // longer resolves, or one that belongs to another type, gives null, so a test that needs
        // the pointer asserts it first.
        return dynamic_cast<Kavra::Material*>(::Object::LookupInstanceID(material->GetInstanceID()));
    }
    ke::Material* NewMaterial()
    {
        // New only allocates the managed object. Construct does the work of the managed
        // constructor and ties it to a native material, so the two calls belong together.
        auto* material = vantor::New<ke::Material>();
        material->Construct(W<ke::Shader>(paint));
        return material;
    }
    void UseColorSpace(int space)
    {
        // The reader installed below is a lambda without captures, as a plain function pointer
        // requires, so the wanted space reaches it through this static. It is written before the
        // reader goes in, so a value left by an earlier test is never read.
        s_Space = space;
        if (settings == nullptr)
            settings = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        // The reader ignores the object it is handed, so the type of the settings object does not
        // matter to it.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return s_Space; });
        ASSERT_EQ(GetActiveColorSpace(), space);
    }
    // A quad of clip-space corners through the device's immediate mode.
    void Quad(float x0, float y0, float x1, float y1)
    {
        // Immediate mode draws with the pass that the last successful SetPass recorded, into the
        // active target, so both must be set before this call. The corners run around the
        // rectangle from (x0, y0).
        device->ImmediateBegin(kPrimitiveQuads);
        device->ImmediateVertex(x0, y0, 0.0f);
        device->ImmediateVertex(x1, y0, 0.0f);
        device->ImmediateVertex(x1, y1, 0.0f);
        device->ImmediateVertex(x0, y1, 0.0f);
        device->ImmediateEnd();
    }

    static inline int s_Space = kGammaColorSpace;
    Object* settings = nullptr;
    ScriptMapper* mapper = nullptr;
    // A raw pointer that the fixture never deletes or resets. The test that destroys this shader
    // does so near its end and from then on uses just the managed wrapper it took earlier.
    Shader* paint = nullptr;
};

TEST_F(ManagedMaterialFrame, AScriptMadeRenderTextureClearedThroughAMaterialReadsBack)
{
    auto* target = vantor::New<ke::RenderTexture>();
    target->Construct(64, 64, 24);
    ::RenderTexture* native = dynamic_cast<::RenderTexture*>(::Object::LookupInstanceID(target->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    // The 24 passed to Construct is a number of depth bits, which the native texture keeps as
    // depth format 2.
    EXPECT_EQ(native->GetDepthFormat(), 2);
    EXPECT_EQ(target->get_width(), 64);

    ke::Material* material = NewMaterial();
    material->SetColor(S("_Color"), ke::Color{1.0f, 0.0f, 0.0f, 1.0f});
    device->BeginFrame();
    // The target is made active before SetPass and the quad, and stays active until ReadActive has
    // copied its pixels. Setting it to null any earlier would make the read take another target.
    ke::RenderTexture::set_active(target);
    EXPECT_TRUE(native->IsCreated());
    EXPECT_EQ(::RenderTexture::GetActive(), native);
    ASSERT_TRUE(material->SetPass(0));
    // A quad over the full clip range stands for the clear: it reaches each pixel, so the corners,
    // edges and middle sampled below must all be red.
    Quad(-1.0f, -1.0f, 1.0f, 1.0f);
    ke::Texture2D* read = ReadActive(64);
    device->EndFrame();
    for (int y : {0, 31, 63})
        for (int x : {0, 32, 63})
            ExpectColor(read, x, y, 1.0f, 0.0f, 0.0f);

    // Null makes the screen the target again.
    ke::RenderTexture::set_active(nullptr);
    EXPECT_EQ(::RenderTexture::GetActive(), nullptr);
}

TEST_F(ManagedMaterialFrame, ThePassSetByScriptsIsTheOneImmediateModeDrawsWith)
{
    auto* target = vantor::New<ke::RenderTexture>();
    target->Construct(64, 64, 0, ke::RenderTextureFormat::ARGB32);
    ke::Material* background = NewMaterial();
    background->SetColor(S("_Color"), ke::Color{0.0f, 0.0f, 1.0f, 1.0f});
    ke::Material* paintLeft = NewMaterial();
    // This colour goes in by property ID and the background's by name, so the picture also shows
    // that both forms reach the uniform.
    paintLeft->SetColor(ke::Shader::PropertyToID(S("_Color")), ke::Color{0.0f, 1.0f, 0.0f, 1.0f});

    device->BeginFrame();
    ke::RenderTexture::set_active(target);
    ASSERT_TRUE(background->SetPass(0));
    Quad(-1.0f, -1.0f, 1.0f, 1.0f);
    // Pass 1 of the second material over the left half; a refused pass changes nothing recorded.
    ASSERT_TRUE(paintLeft->SetPass(1));
    // Both materials use the same shader, so the instance ID cannot tell their passes apart. The
    // channels pointer is kept for comparison after the refusal, and the colours read back show
    // whose values were drawn.
    const ImmediateDrawingPassState recorded = GetImmediateDrawingPassState();
    EXPECT_EQ(recorded.shaderInstanceID, paint->GetInstanceID());
    EXPECT_NE(recorded.channels, nullptr);
    {
        ScopedLogCapture log;
        // Test/Paint has passes 0 to 2, so 3 is the first index past the end.
        EXPECT_FALSE(paintLeft->SetPass(3));
    }
    EXPECT_EQ(GetImmediateDrawingPassState().channels, recorded.channels);
    // The refusal left pass 1 of paintLeft current, so this quad is green without another SetPass.
    Quad(-1.0f, -1.0f, 0.0f, 1.0f);
    ke::Texture2D* read = ReadActive(64);
    device->EndFrame();
    ke::RenderTexture::set_active(nullptr);
    // Clip x = 0 falls at column 32 of 64: column 8 lies in the green left half, and column 56
    // keeps the blue of the first quad.
    ExpectColor(read, 8, 32, 0.0f, 1.0f, 0.0f);
    ExpectColor(read, 56, 32, 0.0f, 0.0f, 1.0f);
}

TEST_F(ManagedMaterialFrame, ShadersAreFoundByNameAndNamesBecomeIDs)
{
    ke::Shader* found = ke::Shader::Find(S("Test/Paint"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInstanceID(), paint->GetInstanceID());
    EXPECT_EQ(found->klass, vantor::ClassOf<ke::Shader>());
    EXPECT_TRUE(found->get_isSupported());
    // An unknown name and a null one both give null instead of raising.
    EXPECT_EQ(ke::Shader::Find(S("Test/Unknown")), nullptr);
    EXPECT_EQ(ke::Shader::Find(nullptr), nullptr);

    EXPECT_EQ(ke::Shader::PropertyToID(nullptr), -1);
    const int32_t color = ke::Shader::PropertyToID(S("_Color"));
    // Scripts and native code share one table of names, so an ID obtained on either side can be
    // used on the other.
    EXPECT_EQ(color, ShaderPropertyName::Init("_Color"));
    EXPECT_EQ(ke::Shader::PropertyToID(S("_Color")), color);
    EXPECT_NE(ke::Shader::PropertyToID(S("_Tint")), color);

    ke::Shader::set_globalMaximumLOD(250);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 250);
    ke::Shader::set_globalMaximumLOD(INT32_MAX);
}

TEST_F(ManagedMaterialFrame, MaterialsMadeByScriptsAndTheirProperties)
{
    ke::Material* material = NewMaterial();
    Kavra::Material* native = Native(material);
    ASSERT_NE(native, nullptr);
    // The native material leads back to the very object the script made, not to a second wrapper.
    EXPECT_EQ(ScriptingWrapperForObject(native), material);
    EXPECT_STREQ(native->GetName(), "Test/Paint");
    EXPECT_EQ(native->GetHideFlags(), 0);
    EXPECT_EQ(material->get_shader()->GetInstanceID(), paint->GetInstanceID());

    // By name and by ID reach the same property; an integer is stored as its float.
    material->SetFloat(S("_Gloss"), 0.25f);
    // Written by name and read by ID, so a mismatch between the two routes would show the shader's
    // default of 0.5 instead.
    EXPECT_EQ(material->GetFloat(ke::Shader::PropertyToID(S("_Gloss"))), 0.25f);
    material->SetInt(S("_Gloss"), 3);
    EXPECT_EQ(native->GetFloat(ShaderPropertyName::Init("_Gloss")), 3.0f);
    EXPECT_EQ(material->GetFloat(S("_Gloss")), 3.0f);
    EXPECT_TRUE(material->HasProperty(S("_Tint")));
    EXPECT_FALSE(material->HasProperty(S("_Missing")));
    // A null name is ID -1, which addresses nothing.
    EXPECT_FALSE(material->HasProperty(nullptr));
    EXPECT_EQ(material->GetFloat(static_cast<vantor::ManagedString*>(nullptr)), 0.0f);
    material->SetFloat(static_cast<vantor::ManagedString*>(nullptr), 9.0f);
    // A property the shader lacks reads as a colour with alpha 0, not as an error.
    EXPECT_EQ(material->GetColor(S("_Missing")).a, 0.0f);

    // The main colour and texture conveniences are the "_Color" and "_MainTex" properties.
    material->SetMainColor(ke::Color{0.5f, 0.25f, 0.125f, 1.0f});
    EXPECT_EQ(native->GetColor(ShaderPropertyName::Init("_Color")).g, 0.25f);
    EXPECT_EQ(material->GetMainColor().b, 0.125f);
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 4);
    material->SetMainTexture(texture);
    EXPECT_EQ(material->GetTexture(S("_MainTex")), texture);
    EXPECT_EQ(material->GetMainTexture(), texture);
    material->SetMainTextureScale(ke::Vector2{2.0f, 3.0f});
    material->SetMainTextureOffset(ke::Vector2{0.5f, 0.25f});
    const ke::Vector2 scale = material->GetTextureScale(S("_MainTex"));
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(scale.y, 3.0f);
    material->SetTexture(S("_MainTex"), nullptr);
    // After a null assignment the getter returns null, although the shader declares "white" as the
    // default for _MainTex.
    EXPECT_EQ(material->GetMainTexture(), nullptr);

    // A copy made from a material is named after it and has its values.
    auto* copy = vantor::New<ke::Material>();
    copy->Construct(material);
    EXPECT_EQ(copy->GetFloat(S("_Gloss")), 3.0f);
    EXPECT_NE(copy->GetInstanceID(), material->GetInstanceID());

    // Copying from a null material is logged and copies nothing.
    ScopedLogCapture log;
    // The source holds 3, so 7 tells the outcomes apart: it must survive the copy from null and
    // give way to 3 in the real copy.
    copy->SetFloat(S("_Gloss"), 7.0f);
    copy->CopyPropertiesFromMaterial(nullptr);
    EXPECT_EQ(Messages(log), std::vector<std::string>{"Trying to copy properties from null material."});
    EXPECT_EQ(copy->GetFloat(S("_Gloss")), 7.0f);
    copy->CopyPropertiesFromMaterial(material);
    EXPECT_EQ(copy->GetFloat(S("_Gloss")), 3.0f);
}

TEST_F(ManagedMaterialFrame, VectorsAreColoursAndLinearSpaceConvertsThem)
{
    struct Case
    {
        int space;
        ke::Vector4 vector;
    };
    // The second row takes the branch from 1 upwards, and the third covers the curved part (0.5),
    // the straight part (0.04) and zero. The fourth component is alpha, which no case converts.
    const Case cases[] = {
        {kGammaColorSpace, {1.0f, 2.0f, 3.0f, 4.0f}},
        {kLinearColorSpace, {1.0f, 2.0f, 3.0f, 4.0f}},
        {kLinearColorSpace, {0.5f, 0.04f, 0.0f, 0.5f}},
    };
    const ShaderPropertyNameID tint = ShaderPropertyName::Init("_Tint");
    for (const Case& c : cases)
    {
        // The space is chosen before the value is set, because the conversion happens when the
        // material stores it.
        UseColorSpace(c.space);
        ke::Material* material = NewMaterial();
        material->SetVector(S("_Tint"), c.vector);
        // Reads the property sheet itself, so the comparison sees the stored number with no getter
        // in between.
        const Vector4f* stored = Native(material)->GetPropertySheet()->GetVector(tint);
        ASSERT_NE(stored, nullptr);
        const bool linear = c.space == kLinearColorSpace;
        EXPECT_FLOAT_EQ(stored->x, linear ? GammaToLinear(c.vector.x) : c.vector.x) << c.space;
        EXPECT_FLOAT_EQ(stored->y, linear ? GammaToLinear(c.vector.y) : c.vector.y) << c.space;
        EXPECT_FLOAT_EQ(stored->z, linear ? GammaToLinear(c.vector.z) : c.vector.z) << c.space;
        // Alpha is copied unconverted and compared exactly; the other three channels go through
        // pow in linear space and get the few units of rounding that EXPECT_FLOAT_EQ allows.
        EXPECT_EQ(stored->w, c.vector.w) << c.space;
        // The ID form is the same call.
        material->SetVector(ke::Shader::PropertyToID(S("_Tint")), ke::Vector4{0.0f, 0.0f, 0.0f, 0.25f});
        // Alpha is compared because it is the same in both spaces, so one expected value serves
        // all the cases.
        EXPECT_EQ(material->GetColor(S("_Tint")).a, 0.25f);
    }
}

TEST_F(ManagedMaterialFrame, SetPassChecksTheRangeAndTheQualityLevel)
{
    ke::Material* material = NewMaterial();
    // The refusal messages quote the material's name, so it is fixed here instead of being left as
    // the shader's name.
    Native(material)->SetName("Car Paint");
    EXPECT_EQ(material->get_passCount(), 3);
    struct Case
    {
        int32_t pass;
        const char* logged;
    };
    // Valid indices are 0 to 2. The list tries both sides of that range and the lowest integer,
    // then pass 2, which is in range but refused without a message; a null text marks that.
    const Case refused[] = {
        {-1, "Trying to access pass -1, but material 'Car Paint' subshader (0) has only 3 valid passes."},
        {3, "Trying to access pass 3, but material 'Car Paint' subshader (0) has only 3 valid passes."},
        {INT32_MIN, "Trying to access pass -2147483648, but material 'Car Paint' subshader (0) has only 3 valid "
                    "passes."},
        {2, nullptr}, // needs soft vegetation
    };
    // The pass state of a pass of another shader, which the refusals below leave as it is.
    auto* other = vantor::New<ke::Material>();
    other->Construct(W<ke::Shader>(MakeShader(PlainShaderText())));
    // Recording a pass of another shader first makes a wrong update visible: if a refused call
    // recorded anything, the instance ID would change from this shader's to Test/Paint's.
    ASSERT_TRUE(other->SetPass(0));
    const ImmediateDrawingPassState before = GetImmediateDrawingPassState();
    for (const Case& c : refused)
    {
        ScopedLogCapture log;
        EXPECT_FALSE(material->SetPass(c.pass)) << c.pass;
        if (c.logged != nullptr)
            EXPECT_EQ(Messages(log), std::vector<std::string>{c.logged});
        else
            EXPECT_EQ(log.Count(), 0u);
        // Nothing recorded for a pass that was refused.
        EXPECT_EQ(GetImmediateDrawingPassState().shaderInstanceID, before.shaderInstanceID) << c.pass;
        EXPECT_EQ(GetImmediateDrawingPassState().channels, before.channels) << c.pass;
    }
    // The counterpart to the refusals: an accepted pass does replace the recorded state, so the
    // comparisons above are able to fail.
    EXPECT_TRUE(material->SetPass(1));
    EXPECT_EQ(GetImmediateDrawingPassState().shaderInstanceID, paint->GetInstanceID());
}

TEST_F(ManagedMaterialFrame, RenderQueueAndKeywords)
{
    ke::Material* material = NewMaterial();
    Kavra::Material* native = Native(material);
    EXPECT_EQ(material->get_renderQueue(), 2000);
    material->set_renderQueue(3000);
    EXPECT_EQ(native->GetCustomRenderQueue(), 3000);
    EXPECT_EQ(material->get_renderQueue(), 3000);
    material->set_renderQueue(3000);
    EXPECT_EQ(native->GetCustomRenderQueue(), 3000);
    // -1 removes the custom queue, and the getter falls back to the shader's own 2000.
    material->set_renderQueue(-1);
    EXPECT_EQ(material->get_renderQueue(), 2000);

    vantor::ManagedArray* none = material->get_shaderKeywords();
    ASSERT_NE(none, nullptr);
    // No keywords means an empty array, not null, so a script can take its length without a check.
    EXPECT_EQ(none->length, 0u);
    material->EnableKeyword(S("RACE_DAY"));
    material->EnableKeyword(S("WET"));
    // Enabling a keyword a second time adds nothing, so the list holds two entries after three
    // calls.
    material->EnableKeyword(S("RACE_DAY"));
    vantor::ManagedArray* keywords = material->get_shaderKeywords();
    ASSERT_EQ(keywords->length, 2u);
    EXPECT_EQ(ScriptingStringToUtf8(static_cast<vantor::ManagedString*>(vantor::ArrayGetReference(keywords, 0))),
              "RACE_DAY");
    EXPECT_EQ(ScriptingStringToUtf8(static_cast<vantor::ManagedString*>(vantor::ArrayGetReference(keywords, 1))),
              "WET");
    // The array must be typed as an array of System.String for managed code to use it as one.
    EXPECT_EQ(keywords->klass->elementClass, GetScriptManagerRecord().commonClasses.systemString);
}

TEST_F(ManagedMaterialFrame, ShaderSetterAndComputeBufferBinding)
{
    ke::Material* material = NewMaterial();
    Shader* plain = MakeShader(PlainShaderText());
    material->set_shader(W<ke::Shader>(plain));
    // Compares the instance ID held by the material's reference, which also covers the cleared
    // case below, where the ID is 0.
    EXPECT_EQ(Native(material)->GetShaderPPtr().GetInstanceID(), plain->GetInstanceID());
    // A null shader clears the reference: the material then works with the error shader (none here).
    material->set_shader(nullptr);
    EXPECT_EQ(Native(material)->GetShaderPPtr().GetInstanceID(), 0);
    // Binding a buffer, a released one and none takes the handles the device gave (0 without one).
    material->set_shader(W<ke::Shader>(paint));
    auto* buffer = vantor::New<ke::ComputeBuffer>();
    buffer->Construct(4, 16, ke::ComputeBufferType::Default);
    // Nothing is compared after these three calls: the test passes if binding a live buffer, a
    // released one and null neither raises nor crashes.
    material->SetBuffer(S("_Points"), buffer);
    buffer->Release();
    material->SetBuffer(S("_Points"), buffer);
    material->SetBuffer(S("_Points"), nullptr);
}

TEST_F(ManagedMaterialFrame, AScriptBuiltMeshDrawsThroughItsFilterAndRenderer)
{
    MakeCamera("Main", Vector3f(0, 0, -3), Quaternionf::identity(), pixeltest::kBackground);
    Kavra::Material* red = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(1, 0, 0, 1));
    Kavra::Material* green = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(0, 1, 0, 1));
    // The object starts with a small native quad, which the script's mesh replaces before the
    // first frame is drawn.
    MeshRenderer& nativeRenderer = MakeMeshObject("Skid", MakeQuad(0.1f), red, Vector3f(0, 0, 0), Quaternionf::identity());

    // The script's own quad, both windings so that it shows whichever way it faces.
    auto* mesh = vantor::New<ke::Mesh>();
    mesh->Construct();
    const ke::Vector3 corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    vantor::ManagedArray* vertices = vantor::ArrayNew(vantor::ClassOf<ke::Vector3>(), 4);
    // A raw copy into the managed array works because its elements are three packed floats: 4
    // vertices of 12 bytes make the 48 bytes of corners.
    std::memcpy(vantor::ArrayElementAddress(vertices, 0, 12), corners, sizeof(corners));
    mesh->set_vertices(vertices);
    // The first two triangles cover the square; the last two repeat them with their second and
    // third indices swapped, which reverses the winding.
    const int32_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    vantor::ManagedArray* triangles = vantor::ArrayNew(vantor::TypeTraits<int32_t>::Get(), 12);
    std::memcpy(vantor::ArrayElementAddress(triangles, 0, 4), indices, sizeof(indices));
    mesh->set_triangles(triangles);
    vantor::ManagedArray* colours = vantor::ArrayNew(vantor::ClassOf<ke::Color32>(), 4);
    // Four colours of four bytes each, 16 bytes of 255: opaque white at each vertex.
    std::memset(vantor::ArrayElementAddress(colours, 0, 4), 255, 16);
    mesh->set_colors32(colours);
    ASSERT_EQ(mesh->get_subMeshCount(), 1);

    ::GameObject& object = nativeRenderer.GetGameObject();
    auto* filter = W<ke::MeshFilter>(object.QueryComponent<::MeshFilter>());
    auto* renderer = W<ke::Renderer>(&nativeRenderer);
    filter->set_sharedMesh(mesh);

    RenderFrame();
    pixeltest::Image image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, pixeltest::Rgb{255, 0, 0}, 2);
    // This point lies 8 pixels from the first one in both directions, so a speck in the middle is
    // not enough, while the corner sampled next must stay background.
    ExpectPixel(image, 24, 40, pixeltest::Rgb{255, 0, 0}, 2);
    ExpectPixel(image, 1, 1, pixeltest::kBackgroundBytes, 2);

    vantor::ManagedArray* shared = vantor::ArrayNew(vantor::ClassOf<ke::Material>(), 1);
    // Elements that are references are stored through the runtime, unlike the plain values copied
    // with memcpy above.
    vantor::ArraySetReference(shared, 0, W<ke::Material>(green));
    renderer->set_sharedMaterials(shared);
    RenderFrame();
    image = ReadBackBuffer();
    // The same pixel turns from red to green with the mesh untouched, so the change comes from the
    // new material array.
    ExpectPixel(image, 32, 32, pixeltest::Rgb{0, 255, 0}, 2);

    renderer->set_enabled(false);
    RenderFrame();
    image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, pixeltest::kBackgroundBytes, 2);
}

TEST_F(ManagedMaterialFrame, NullAndDestroyedMaterialsAndShadersRaise)
{
    ke::Material* material = NewMaterial();
    // The wrapper is taken while the shader is alive, because the last two checks need one whose
    // native object is gone.
    ke::Shader* shader = W<ke::Shader>(paint);
    const auto expectNull = [](const Raised& raised, const char* what)
    {
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        EXPECT_EQ(raised.message, "") << what;
    };
    expectNull(Catch([] { vantor::New<ke::Material>()->Construct(static_cast<ke::Shader*>(nullptr)); }),
               "no shader");
    expectNull(Catch([] { vantor::New<ke::Material>()->Construct(static_cast<ke::Material*>(nullptr)); }),
               "no source");
    // Destroys the native material alone. The managed object stays reachable, and from here on
    // each call on it must raise as it would on null.
    DestroySingleObject(Native(material));
    expectNull(Catch([&] { material->SetFloat(S("_Gloss"), 1.0f); }), "SetFloat");
    expectNull(Catch([&] { material->GetColor(0); }), "GetColor");
    expectNull(Catch([&] { material->SetPass(0); }), "SetPass");
    expectNull(Catch([&] { material->get_shaderKeywords(); }), "keywords");
    expectNull(Catch([&] { material->set_renderQueue(1); }), "queue");
    // The shader goes last, after the checks on the material that was built from it.
    DestroySingleObject(paint);
    expectNull(Catch([&] { shader->get_isSupported(); }), "isSupported");
    // A destroyed shader is refused in the same way as the null one at the start of this test.
    expectNull(Catch([&] { vantor::New<ke::Material>()->Construct(shader); }), "destroyed shader");
}

} // namespace
