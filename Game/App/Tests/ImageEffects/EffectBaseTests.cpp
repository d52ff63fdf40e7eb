// The effect bases through the recording layer on the ES 3.0 device: material preparation for missing,
// matching, unsupported and new shaders; the device checks (depth, HDR, shader model 5, devices without
// image effects or render textures); the base's own resource check and the effects' replacement of it;
// the border quads; the distortion blit on an upside-down source; the one-shader base and its ramp effect.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/CameraEffectBase.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;
using effecttest::Call;

// Keeps the text of each captured message up to its first newline, so anything on later lines
// takes no part in the comparisons. A message without a newline is kept whole, because find then
// returns npos and substr copies to the end.
std::vector<std::string> FirstLines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

class EffectBase : public effecttest::ImageEffectFrame
{
protected:
    // The base set-up can return early without a started runtime. The camera then stays null, and
    // the IsStarted assertion that opens each test stops it before the pointer is used.
    void SetUp() override
    {
        ImageEffectFrame::SetUp();
        if (!IsStarted())
            return;
        camera = &MakeEffectCamera();
    }
    ke::Camera* ManagedCamera() { return static_cast<ke::Camera*>(ScriptingWrapperForObject(camera)); }
    // The effect's text form as the messages show it.
    static std::string Text(ke::Object* object) { return effecttest::Utf8(object->ToString()); }

    Camera* camera = nullptr;
};

TEST_F(EffectBase, PrepareMaterialHandlesMissingMatchingUnsupportedAndNewShaders)
{
    ASSERT_TRUE(IsStarted());
    auto* effect = AddEffect<game::BloomOptimized>(*camera);
    ke::Shader* shader = EffectShader(game::kOptimizedBloomShader);

    // A new material: hide flags 4, using the shader.
    ke::Material* made = effect->PrepareMaterial(shader, nullptr);
    // A fatal check, since the lines below dereference the material and pass it on as the current
    // one.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_hideFlags(), 4);
    EXPECT_TRUE(ke::Object::Equal(made->get_shader(), shader));
    // The same material while it fits; a new one for another shader.
    EXPECT_EQ(effect->PrepareMaterial(shader, made), made);
    // The second shader has to differ from the first, as the change of shader alone is what makes
    // PrepareMaterial give up a material it was handed.
    ke::Shader* other = EffectShader(game::kAdditiveShader);
    ke::Material* remade = effect->PrepareMaterial(other, made);
    EXPECT_NE(remade, made);
    EXPECT_TRUE(ke::Object::Equal(remade->get_shader(), other));
    EXPECT_TRUE(effect->get_enabled());
    EXPECT_TRUE(effect->supported);

    // An unsupported shader: the log line, unsupported and disabled.
    {
        // Built before the capture opens, so that nothing logged while this shader compiles can
        // mix with the one line expected from PrepareMaterial.
        ke::Shader* cannot = UnsupportedShader();
        ScopedLogCapture log;
        EXPECT_EQ(effect->PrepareMaterial(cannot, made), nullptr);
        EXPECT_EQ(FirstLines(log),
                  std::vector<std::string>{std::string(game::texts::kEffectUnsupportedShaderLead) +
                                           Text(cannot) + game::texts::kEffectUnsupportedShaderMiddle +
                                           Text(effect) + game::texts::kEffectUnsupportedShaderTail});
        EXPECT_FALSE(effect->supported);
        EXPECT_FALSE(effect->get_enabled());
    }

    // A missing shader: the log line and disabled, but still supported.
    effect->OnEnable();
    // The unsupported shader left the component off. Without switching it on again, the disabled
    // check after the next block would hold even if PrepareMaterial did nothing.
    effect->set_enabled(true);
    {
        ScopedLogCapture log;
        EXPECT_EQ(effect->PrepareMaterial(nullptr, made), nullptr);
        EXPECT_EQ(FirstLines(log),
                  std::vector<std::string>{std::string(game::texts::kEffectMissingShader) + Text(effect)});
    }
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_TRUE(effect->supported);
}

// The quieter counterpart of PrepareMaterial: it returns null for the same two bad inputs, but
// leaves both the enabled state and the supported flag as they were. Only the missing shader is
// logged.
TEST_F(EffectBase, CreateMaterialIfSupportedKeepsTheComponentOnAndSaysNothingForAnUnsupportedShader)
{
    ASSERT_TRUE(IsStarted());
    auto* effect = AddEffect<game::BloomOptimized>(*camera);
    ke::Shader* shader = EffectShader(game::kOptimizedBloomShader);
    ke::Material* made = effect->CreateMaterialIfSupported(shader, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_hideFlags(), 4);
    EXPECT_EQ(effect->CreateMaterialIfSupported(shader, made), made);
    // One capture covers both failing calls. The count of zero is read after the unsupported
    // shader, and the later comparison with a single line shows again that only the missing shader
    // added one.
    ScopedLogCapture log;
    EXPECT_EQ(effect->CreateMaterialIfSupported(UnsupportedShader(), made), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(effect->CreateMaterialIfSupported(nullptr, made), nullptr);
    EXPECT_EQ(FirstLines(log),
              std::vector<std::string>{std::string(game::texts::kEffectMissingShader) + Text(effect)});
    EXPECT_TRUE(effect->get_enabled());
    EXPECT_TRUE(effect->supported);
}

TEST_F(EffectBase, TheDepthCheckAddsTheDepthFlagOnceAndFailsWithoutADepthFormat)
{
    ASSERT_TRUE(IsStarted());
    auto* effect = AddEffect<game::BloomOptimized>(*camera);
    ke::Camera* managed = ManagedCamera();
    // Starting from DepthNormals shows that the flag is merged into the mode, not assigned: the
    // result is 3, so the earlier bit survives. The second call must leave 3 as well, where adding
    // 1 again would give 4.
    managed->set_depthTextureMode(ke::DepthTextureMode::DepthNormals);
    recorder.Install();
    EXPECT_TRUE(effect->CheckDeviceSupport(true));
    EXPECT_EQ(static_cast<int>(managed->get_depthTextureMode()), 3);
    EXPECT_TRUE(effect->CheckDeviceSupport(true));
    EXPECT_EQ(static_cast<int>(managed->get_depthTextureMode()), 3);
    // Without depth nothing is added.
    managed->set_depthTextureMode(ke::DepthTextureMode::None);
    EXPECT_TRUE(effect->CheckDeviceSupport(false));
    EXPECT_EQ(static_cast<int>(managed->get_depthTextureMode()), 0);

    // Forces the answer for format 1 only; formats without an entry still go to the engine. The
    // mode is 0 at this point, so the last check shows that a failed depth check leaves the camera
    // untouched.
    recorder.formats[1] = false;
    EXPECT_FALSE(effect->CheckDeviceSupport(true));
    EXPECT_FALSE(effect->supported);
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_EQ(static_cast<int>(managed->get_depthTextureMode()), 0);
}

TEST_F(EffectBase, TheDeviceAnswersDecideSupportHdrAndShaderModel5)
{
    ASSERT_TRUE(IsStarted());
    auto* effect = AddEffect<game::BloomOptimized>(*camera);
    recorder.Install();
    // One row holds the forced device answers, then the arguments and results of the check. The
    // last field tells whether the device should be asked about compute shaders at all.
    struct Case
    {
        bool imageEffects, renderTextures, hdr;
        int level;
        bool compute, needHdr;
        bool expected, expectedHdr, expectedModel5, computeAsked;
    };
    // Shader model 5 needs both level 50 and compute support. At level 49 the level alone decides,
    // so compute support of true is never looked up. At level 50 with compute false the question
    // is asked once and the answer is still no. HDR support is reported on its own: a device
    // without image effects fails the check yet still shows HDR as supported.
    const Case cases[] = {
        {true, true, true, 30, true, false, true, true, false, false},
        {true, true, false, 30, true, false, true, false, false, false},
        {true, true, false, 30, true, true, false, false, false, false}, // HDR needed, not there
        {true, true, true, 50, true, true, true, true, true, true},
        {true, true, true, 50, false, false, true, true, false, true},
        {true, true, true, 49, true, false, true, true, false, false},   // the compute query is not made
        {false, true, true, 30, true, false, false, true, false, false}, // no image effects
        {true, false, true, 30, true, false, false, true, false, false}, // no render textures
    };
    for (const Case& c : cases)
    {
        recorder.imageEffects = c.imageEffects;
        recorder.renderTextures = c.renderTextures;
        recorder.formats[2] = c.hdr;
        recorder.shaderLevel = c.level;
        recorder.computeShaders = c.compute;
        // The query count below is per row, so entries from earlier rows must be gone.
        recorder.Clear();
        // Rows that fail leave the component off, so each row starts from an enabled one.
        effect->set_enabled(true);
        EXPECT_EQ(effect->CheckDeviceSupport(false, c.needHdr), c.expected) << c.level << c.imageEffects;
        EXPECT_EQ(effect->supported, c.expected);
        EXPECT_EQ(effect->get_enabled(), c.expected);
        EXPECT_EQ(effect->hdrTexturesSupported, c.expectedHdr);
        EXPECT_EQ(effect->SupportsShaderModel5(), c.expectedModel5);
        // The count spans both CheckDeviceSupport and SupportsShaderModel5, so even where the
        // question is needed it may reach the engine only once.
        EXPECT_EQ(recorder.Of("compute query").size(), c.computeAsked ? 1u : 0u);
    }
}

TEST_F(EffectBase, TheBaseCheckWarnsAndEachEffectRunsItsOwn)
{
    ASSERT_TRUE(IsStarted());
    auto* base = AddEffect<game::CameraEffectBase>(*camera);
    {
        ScopedLogCapture log;
        // The default check answers true after its warning, so an effect without a check of its
        // own would carry on as if its resources were ready.
        EXPECT_TRUE(base->CallEnsureResources());
        EXPECT_EQ(FirstLines(log), std::vector<std::string>{std::string(game::texts::kEffectBaseCheckLead) +
                                                            Text(base) + game::texts::kEffectBaseCheckTail});
    }
    // The optimized bloom's own check: it prepares its material and says nothing.
    auto* bloom = AddEffect<game::BloomOptimized>(*camera);
    bloom->bloomShader = EffectShader(game::kOptimizedBloomShader);
    ScopedLogCapture log;
    EXPECT_TRUE(bloom->CallEnsureResources());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_NE(bloom->bloomMaterial.Get(), nullptr);
}

TEST_F(EffectBase, AnUnsupportedDeviceReportsTheEffectAndPassesThePictureThrough)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    ke::RenderTexture* source = NewTexture(64, 64, 0);
    ke::RenderTexture* destination = NewTexture(64, 64, 0);
    recorder.Install();
    recorder.Name(source, "src");
    recorder.Name(destination, "dst");
    // Forced only after the effect and both textures exist, so the refusal comes from the check
    // made during OnRenderImage. The plain copy still fills the destination for this frame,
    // although the effect switches itself off.
    recorder.renderTextures = false;
    ScopedLogCapture log;
    bloom->OnRenderImage(source, destination);
    EXPECT_EQ(recorder.Ops(true), std::vector<std::string>{"copy src>dst"});
    EXPECT_EQ(FirstLines(log), std::vector<std::string>{std::string(game::texts::kEffectDisabledLead) +
                                                        Text(bloom) + game::texts::kEffectDisabledTail});
    EXPECT_FALSE(bloom->get_enabled());
}

TEST_F(EffectBase, BorderQuadsDrawOneBatchOfFourEdgeQuadsPerPass)
{
    ASSERT_TRUE(IsStarted());
    const std::string body =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    // Three passes let the test tell drawing once per pass from drawing once per material.
    std::string text = "Shader \"Test/ThreePasses\" { SubShader { ";
    for (int i = 0; i < 3; ++i)
        text += "Pass { ZTest Always Cull Off " + pixeltest::Program(body) + " } ";
    text += "} }";
    auto* material = vantor::New<ke::Material>();
    material->Construct(static_cast<ke::Shader*>(ScriptingWrapperForObject(MakeShader(text))));
    ke::RenderTexture* target = NewTexture(32, 16, 0);
    recorder.Install();
    recorder.Name(target, "target");
    game::CameraEffectBase::DrawBorderQuads(target, material);

    // The target, push and ortho calls come once, before all passes, and one pop ends them. A pass
    // is setpass, begin with mode 7 (quads), 16 pairs and end, which is 35 entries, so the whole
    // list has 3 + 3 * 35 + 1 = 109. The texcoord precedes its vertex because immediate mode
    // attaches the current coordinate to the next vertex.
    std::vector<std::string> expected = {"target target", "push", "ortho"};
    for (int pass = 0; pass < 3; ++pass)
    {
        expected.push_back("setpass " + std::to_string(pass));
        expected.push_back("begin 7");
        for (int vertex = 0; vertex < 16; ++vertex)
        {
            expected.push_back("texcoord");
            expected.push_back("vertex");
        }
        expected.push_back("end");
    }
    expected.push_back("pop");
    EXPECT_EQ(recorder.Ops(true), expected);
    // Nothing in the recorded list restores the former target, so it is unset here to keep later
    // drawing out of this texture.
    ke::RenderTexture::set_active(nullptr);

    // Left, right, bottom, top; corners (x1,y1) (x2,y1) (x2,y2) (x1,y2) with UVs (0,1) (1,1) (1,0) (0,0).
    const float w = 1.0f / 32.0f;
    // The strips are one texel thick in the 0 to 1 space of the ortho matrix. For 32 x 16 the
    // right strip starts at 1 - 1/32 = 0.96875 and the top one at 1 - 1/16 = 0.9375.
    const float h = 1.0f / 16.0f;
    const float quads[4][4] = {{0, 0, w, 1}, {1 - w, 0, 1, 1}, {0, 0, 1, h}, {0, 1 - h, 1, 1}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const std::vector<Call> vertices = recorder.Of("vertex");
    const std::vector<Call> coords = recorder.Of("texcoord");
    // 3 passes of 16 vertices. The loop below compares positions for the first pass only.
    ASSERT_EQ(vertices.size(), 48u);
    for (int i = 0; i < 16; ++i)
    {
        const float* q = quads[i / 4];
        // For i = 6 this is quad 1, corner 2: x is q[2] = 1, y is q[3] = 1 and the UV is (1,0).
        const int corner = i % 4;
        const float x = corner == 0 || corner == 3 ? q[0] : q[2];
        const float y = corner < 2 ? q[1] : q[3];
        // Exact comparison works since both sizes are powers of two, which makes 1/32, 1/16 and
        // their differences from 1 exact floats.
        EXPECT_EQ(vertices[i].value[0], x) << i;
        EXPECT_EQ(vertices[i].value[1], y) << i;
        EXPECT_EQ(vertices[i].value[2], 0.1f) << i;
        EXPECT_EQ(coords[i].value[0], uvs[corner][0]) << i;
        EXPECT_EQ(coords[i].value[1], uvs[corner][1]) << i;
    }
}

TEST_F(EffectBase, TheDistortionBlitMirrorsCentreAndAngleOfAnUpsideDownSource)
{
    ASSERT_TRUE(IsStarted());
    auto* material = vantor::New<ke::Material>();
    material->Construct(EffectShader(game::kAdditiveShader));
    ke::RenderTexture* source = NewTexture(16, 16, 0);
    ke::RenderTexture* destination = NewTexture(16, 16, 0);
    for (bool flipped : {false, true})
    {
        recorder.Install();
        recorder.flipTexelHeight = flipped;
        recorder.Name(material, "mat");
        game::EffectBlitHelpers::BlitDistortion(material, source, destination, 30.0f,
                                                ke::Vector2{0.25f, 0.2f}, ke::Vector2{0.5f, 0.75f});
        EXPECT_EQ(recorder.Ops(),
                  (std::vector<std::string>{"matrix _DistortionRotation", "vector _DistortionCentre",
                                            "float _DistortionAngle", "blit mat all"}));
        // A negative texel height marks the upside-down source. The angle goes from 30 to -30 and
        // the centre's y from 0.2 to 0.8, while x and the second vector stay as given.
        const float angle = flipped ? -30.0f : 30.0f;
        const Call rotation = recorder.Sets(game::texts::kDistortionMatrixProperty)[0];
        const float radians = angle * 3.14159265f / 180.0f;
        // The recorded values run down the columns, so index 1 is the positive sine and index 2
        // the negative one: about 0.866, 0.5 and -0.5 for 30 degrees.
        EXPECT_NEAR(rotation.value[0], std::cos(radians), 1e-5f);
        EXPECT_NEAR(rotation.value[1], std::sin(radians), 1e-5f);
        EXPECT_NEAR(rotation.value[2], -std::sin(radians), 1e-5f);
        const Call centre = recorder.Sets(game::texts::kDistortionCentreProperty)[0];
        EXPECT_EQ(centre.value[0], 0.25f);
        EXPECT_EQ(centre.value[1], flipped ? 1.0f - 0.2f : 0.2f);
        EXPECT_EQ(centre.value[2], 0.5f);
        EXPECT_EQ(centre.value[3], 0.75f);
        EXPECT_EQ(recorder.Sets(game::texts::kDistortionAngleProperty)[0].value[0], angle * 0.0174532924f);
    }
}

TEST_F(EffectBase, TheShaderBaseMakesItsMaterialOnceAndTheRampEffectBlitsWithTheRamp)
{
    ASSERT_TRUE(IsStarted());
    auto* ramp = AddEffect<game::ColorRampEffect>(*camera);
    ramp->Start();
    EXPECT_FALSE(ramp->get_enabled()); // no shader
    // Start switched the effect off for want of a shader; it is turned on again so that the next
    // Start is judged on its own.
    ramp->set_enabled(true);
    ramp->shader = UnsupportedShader();
    ramp->Start();
    EXPECT_FALSE(ramp->get_enabled());
    ramp->set_enabled(true);
    ramp->shader = EffectShader(game::kAdditiveShader);
    ramp->Start();
    EXPECT_TRUE(ramp->get_enabled());

    ke::RenderTexture* rampTexture = NewTexture(8, 1, 0);
    ramp->textureRamp = rampTexture;
    ke::RenderTexture* source = NewTexture(16, 16, 0);
    ke::RenderTexture* destination = NewTexture(16, 16, 0);
    recorder.Install();
    ramp->OnRenderImage(source, destination);
    ke::Material* material = ramp->material.Get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->get_hideFlags(), 13);
    // Names may be given after the calls were recorded, because Ops looks them up when it builds
    // its text. The material is first read from the effect after rendering, so it could not be
    // named sooner here.
    recorder.Name(material, "ramp");
    recorder.Name(rampTexture, "rampTexture");
    recorder.Name(source, "src");
    recorder.Name(destination, "dst");
    EXPECT_EQ(recorder.Ops(true), (std::vector<std::string>{"texture _RampImage", "blit ramp all src>dst"}));
    EXPECT_EQ(recorder.Of("texture")[0].from, static_cast<vantor::Object*>(rampTexture));
    // A second frame has to reuse the material; a new one each frame would show as a different
    // pointer.
    ramp->OnRenderImage(source, destination);
    EXPECT_EQ(ramp->material.Get(), material);
    // The effect owns the material it made, so disabling it must destroy that object. The local
    // pointer is then used only to ask whether the object still exists.
    ramp->OnDisable();
    EXPECT_FALSE(ke::Object::Exists(material));
}
} // namespace
