/*
 * Exercises runtime shaders from text to applied pass: tag and queue parsing, choice of
 * sub-shaders by level of detail, fallbacks, removal of passes the device cannot run, channel
 * bindings, variant choice and parameter hashes. Most tests build a shader from inline text,
 * change a capability flag or limit, and then check both the resulting object and the exact log
 * text. Others take the builder's sub-shader step alone, so that a support check can be called on
 * passes that have not been filtered yet. Capabilities, global keywords and the global
 * level-of-detail limit are shared by all tests, so each change has to be undone. Reference counts
 * are checked where passes are shared between shaders.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
// The extra text goes between the shader's opening brace and its sub-shader, which is where a
// Properties block belongs.
std::string OnePassShader(const std::string& passBody, const std::string& extra = "")
{
    return "Shader \"Test/One\" { " + extra + " SubShader { Pass { " + passBody + " } } }";
}

// A vertex and a fragment program of the fake maker; "refusable" ones cannot run.
const char kRunningPrograms[] = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                                " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }";
// Only the vertex program is refused; the fragment program would run. One unusable stage is enough
// to make the pass unsupported.
const char kRefusedPrograms[] = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES refusable\" } }"
                                " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }";

// The shader system running, a recording ES 2.0 device with fake programs, fixed-function and grab passes
// allowed; the capability record and the global LOD are restored afterwards.
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything below changes the record, so TearDown can put back exactly what
        // was there.
        savedCaps = GetGraphicsCaps();
        InitializeShaderSystem();
        // Flag 0 allows fixed-function passes and flag 1 grab passes. A grab pass also needs
        // render to texture and a non-zero non-power-of-two support value.
        SetFixedFunction(true);
        GetGraphicsCaps().shaderFlags[1] = true;
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        // A small limit, so that a pass with five texture stages is already too many.
        GetGraphicsCaps().maxTexUnits = 4;
    }
    void TearDown() override
    {
        // Shaders go first, while the shader system is still up and the fake maker and recording
        // device, which are members, are still installed.
        for (RuntimeShader* shader : shaders)
            DestroyTestShader(shader);
        // This is a reference to the global mask; a keyword left on would change which variants
        // later tests get.
        GetGlobalShaderKeywords() = 0;
        CleanupShaderSystem();
        GetGraphicsCaps() = savedCaps;
    }
    static void SetFixedFunction(bool on) { GetGraphicsCaps().shaderFlags[0] = on; }

    // The text through the shader builder's entry; the sub-shaders selected unless asked not to.
    RuntimeShader* Build(const std::string& text, bool select = true)
    {
        RuntimeShader* shader = BuildShaderFromText(text);
        // Reported with EXPECT because ASSERT cannot be used in a function that returns a value;
        // callers check for null themselves.
        EXPECT_NE(shader, nullptr) << text;
        if (shader == nullptr)
            return nullptr;
        // Registered for deletion in TearDown. A test that deletes a shader itself must also take
        // it out of this list.
        shaders.push_back(shader);
        if (select)
            shader->SelectSubShaders();
        return shader;
    }

    GraphicsCaps savedCaps;
    // Declared before the maker, so it is built first and destroyed last; both outlive TearDown.
    ShaderTestDevice device;
    ScopedFakeProgramMaker maker;
    std::vector<RuntimeShader*> shaders;
};
} // namespace

TEST(RenderQueueParsing, NamesOffsetsAndRefusals)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t queue;
    };
    // A queue is a name's base plus an optional offset: Overlay-10 is 4000 - 10 = 3990. Names
    // ignore case, a space may stand before the number, and text after the digits is ignored. A
    // number too large for 32 bits is refused, and so is a sum that overflows: 1000 + 2147483647
    // does not fit, while 4000 - 2147483647 = -2147479647 does. A bare number or an unknown name
    // is refused.
    const Case cases[] = {
        {"Geometry", true, 2000},
        {"Transparent+1", true, 3001},
        {"Overlay-10", true, 3990},
        {"AlphaTest", true, 2450},
        {"background", true, 1000},
        {"GEOMETRY 5", true, 2005},
        {"Geometry-10", true, 1990},
        {"Transparent+1xyz", true, 3001},
        {"Background-2147485000", false, 0},
        {"Overlay-2147483647", true, -2147479647},
        {"Overlay-99999999999", false, 0},
        {"Geometry99999999999999999999999+5", false, 0},
        {"Background-99999999999999999999999", false, 0},
        {"Background+2147483647", false, 0},
        {"Transparent+ 1", false, 0},
        {"Transparentx", false, 0},
        {"2500", false, 0},
        {"Foo", false, 0},
        {"", false, 0},
        {"Geometr", false, 0},
    };
    for (const Case& c : cases)
    {
        // The odd start value shows that a refused text leaves the output alone, so a caller can
        // keep its default there.
        int32_t queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.parses) << c.text;
        EXPECT_EQ(queue, c.parses ? c.queue : -7) << c.text;
    }
    int32_t queue = 0;
    EXPECT_FALSE(ParseRenderQueue(nullptr, queue));
}

TEST_F(RuntimeShaderTest, ShaderQueueAndProjectorTagsOfTheActiveSubShader)
{
    struct Case
    {
        const char* tags;
        int32_t queue;
        bool ignoreProjector;
        const char* error;
    };
    // Tag names and queue names ignore case, while IgnoreProjector is set by "True" and not by
    // "yes". An unknown queue, a plain number included, is logged and the shader keeps the default
    // of 2000.
    const Case cases[] = {
        {"", 2000, false, nullptr},
        {"Tags { \"Queue\"=\"Transparent+1\" \"IgnoreProjector\"=\"True\" }", 3001, true, nullptr},
        {"Tags { \"queue\"=\"overlay\" \"IgnoreProjector\"=\"yes\" }", 4000, false, nullptr},
        {"Tags { \"Queue\"=\"Foo\" }", 2000, false, "Undefined Queue: 'Foo'"},
        {"Tags { \"Queue\"=\"2500\" }", 2000, false, "Undefined Queue: '2500'"},
    };
    for (const Case& c : cases)
    {
        // Opened before the build, since the queue error is logged while the shader is built or
        // its sub-shaders are selected.
        ScopedLogCapture log;
        RuntimeShader* shader = Build(std::string("Shader \"Q\" { SubShader { ") + c.tags + " Pass { } } }");
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetQueue(), c.queue) << c.tags;
        EXPECT_EQ(shader->GetIgnoreProjector(), c.ignoreProjector) << c.tags;
        EXPECT_EQ(shader->GetSubShaderQueue(0), c.queue) << c.tags;
        if (c.error != nullptr)
            EXPECT_NE(log.All().find(c.error), std::string::npos) << log.All();
        else
            EXPECT_EQ(log.All().find("Undefined Queue"), std::string::npos) << log.All();
    }
}

TEST_F(RuntimeShaderTest, LightModeTagsAndOptions)
{
    struct Case
    {
        const char* lightMode; // null: no tag
        bool lighting;
        const char* requireOptions;
        int expected;
        uint32_t options;
        bool logsError;
    };
    // The named modes are numbered 0 to 9 and matched without regard to case. An unknown name
    // gives 0 and an error. With no tag at all the mode follows the lighting state: 1 (vertex)
    // when lighting is on, otherwise 0. RequireOptions is searched for SoftVegetation as a
    // substring, so it is found between other words but not when split by a space.
    const Case cases[] = {
        {"Always", false, nullptr, 0, 0, false},
        {"vertex", false, nullptr, 1, 0, false},
        {"VertexLM", false, nullptr, 2, 0, false},
        {"VertexLMRGBM", false, nullptr, 3, 0, false},
        {"forwardbase", false, nullptr, 4, 0, false},
        {"FORWARDADD", false, nullptr, 5, 0, false},
        {"PrePassBase", false, nullptr, 6, 0, false},
        {"prepassfinal", false, nullptr, 7, 0, false},
        {"ShadowCaster", false, nullptr, 8, 0, false},
        {"shadowCOLLECTOR", false, nullptr, 9, 0, false},
        {"Forward", false, nullptr, 0, 0, true},
        {"", true, nullptr, 0, 0, true},
        {nullptr, true, nullptr, 1, 0, false},
        {nullptr, false, nullptr, 0, 0, false},
        {"Vertex", false, "softvegetation", 1, 1, false},
        {nullptr, false, "Something SoftVegetation here", 0, 1, false},
        {nullptr, false, "soft vegetation", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // The pass is made by hand, without parser or builder, so its tags are the only input
        // besides the lighting state.
        Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassNormal);
        PassState* state = new PassState();
        state->lighting = c.lighting;
        pass->SetState(state);
        if (c.lightMode != nullptr)
            pass->GetTags()[GetShaderTagID("LightMode")] = GetShaderTagID(c.lightMode);
        if (c.requireOptions != nullptr)
            pass->GetTags()[GetShaderTagID("RequireOptions")] = GetShaderTagID(c.requireOptions);
        ScopedLogCapture log;
        const std::string label = c.lightMode != nullptr ? c.lightMode : "(none)";
        EXPECT_EQ(pass->ParseLightModeTags(), c.expected) << label;
        EXPECT_EQ(pass->GetLightMode(), c.expected) << label;
        EXPECT_EQ(pass->GetOptions(), c.options) << label;
        // Mode and options share one word, the mode in the upper 16 bits: Vertex with
        // SoftVegetation is (1 << 16) | 1 = 0x10001.
        EXPECT_EQ(pass->GetLightModeWord(), (uint32_t(c.expected) << 16) | c.options) << label;
        if (c.logsError)
            EXPECT_NE(log.All().find(std::string("Invalid lightMode: ") + c.lightMode), std::string::npos) << log.All();
        else
            EXPECT_EQ(log.Count(), 0u) << label << ": " << log.All();
        // Drops the single reference held since creation; the pass is not in the fixture's list.
        pass->Release();
    }
}

TEST_F(RuntimeShaderTest, LevelOfDetailAndRenderPathSelection)
{
    // LOD 300 comes before LOD 200 so that a limit between them, such as 250, shuts out the first
    // and leaves the second.
    const std::string vertexThenForward =
        "Shader \"L\" { SubShader { LOD 300 Pass { Tags { \"LightMode\"=\"Vertex\" } } }"
        " SubShader { LOD 200 Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }";
    const std::string forwardThenPrePass =
        "Shader \"P\" { SubShader { LOD 100 Pass { Tags { \"LightMode\"=\"ForwardBase\" } } }"
        " SubShader { LOD 100 Pass { Tags { \"LightMode\"=\"PrePassBase\" } } Pass { Tags { \"LightMode\"=\"PrePassFinal\" } } } }";
    const std::string alwaysOnly = "Shader \"A\" { SubShader { LOD 100 Pass { } } }";
    const std::string lightmappedAndVertex =
        "Shader \"M\" { SubShader { Pass { Tags { \"LightMode\"=\"VertexLMRGBM\" } } Pass { Tags { \"LightMode\"=\"Vertex\" } } } }";
    const std::string prePassFirst =
        "Shader \"F\" { SubShader { LOD 100 Pass { Tags { \"LightMode\"=\"PrePassBase\" } } }"
        " SubShader { LOD 100 Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }";
    struct Case
    {
        const char* what;
        const std::string* text;
        int32_t shaderLOD;
        int32_t globalLOD;
        int32_t active;
        // One sub-shader index per render path, -1 for none: slot 0 is vertex-lit, 1 lightmapped
        // vertex-lit, 2 forward and 3 pre-pass.
        int32_t slots[4];
    };
    // The limit is the shader's own, or the global one when the shader's is -1. With 250, LOD 300
    // is too high and sub-shader 1 becomes active. With 1000 on the shader, the global 150 is
    // ignored and sub-shader 0 wins. With 100 nothing fits: all slots stay -1, yet the active
    // index is 0, so an index of 0 does not prove that a sub-shader met the limit.
    const Case cases[] = {
        {"limit 250: the LOD 200 sub-shader serves forward", &vertexThenForward, 250, INT32_MAX, 1, {-1, -1, 1, -1}},
        {"no limit: vertex-lit A, forward not taken from a later B", &vertexThenForward, -1, INT32_MAX, 0, {0, -1, -1, -1}},
        {"the global limit applies when the shader has none", &vertexThenForward, -1, 250, 1, {-1, -1, 1, -1}},
        {"the shader's limit wins over the global one", &vertexThenForward, 1000, 150, 0, {0, -1, -1, -1}},
        {"every sub-shader above the limit", &vertexThenForward, 100, INT32_MAX, 0, {-1, -1, -1, -1}},
        {"pre-pass after forward is dropped", &forwardThenPrePass, -1, INT32_MAX, 0, {-1, -1, 0, -1}},
        {"always passes serve vertex-lit and forward", &alwaysOnly, -1, INT32_MAX, 0, {0, -1, 0, -1}},
        {"lightmapped and vertex-lit passes", &lightmappedAndVertex, -1, INT32_MAX, 0, {0, 0, -1, -1}},
        {"forward after a pre-pass sub-shader is kept", &prePassFirst, -1, INT32_MAX, 0, {-1, -1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        // Built without selection, because both limits must be set before SelectSubShaders reads
        // them.
        RuntimeShader* shader = Build(*c.text, false);
        ASSERT_NE(shader, nullptr);
        SetGlobalMaximumLOD(c.globalLOD);
        shader->SetMaximumLOD(c.shaderLOD);
        shader->SelectSubShaders();
        EXPECT_EQ(shader->GetActiveSubShaderIndex(), c.active) << c.what;
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(shader->GetRenderPathSubShader(slot), c.slots[slot]) << c.what << ", slot " << slot;
    }
    // Back to no limit; TearDown does not reset this value.
    SetGlobalMaximumLOD(INT32_MAX);
}

TEST_F(RuntimeShaderTest, SubShaderClassification)
{
    RuntimeShader* shader = Build(
        "Shader \"C\" { SubShader { Tags { \"ForceNoShadowCasting\"=\"True\" \"Queue\"=\"Geometry-10\" }"
        " Pass { Tags { \"LightMode\"=\"Always\" } } Pass { Tags { \"LightMode\"=\"Vertex\" } }"
        " Pass { Tags { \"LightMode\"=\"ForwardAdd\" \"ShadowSupport\"=\"x\" } }"
        " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } Pass { Tags { \"LightMode\"=\"shadowcollector\" } } }"
        " SubShader { Tags { \"ForceNoShadowCasting\"=\"yes\" } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } } } }");
    ASSERT_NE(shader, nullptr);
    // Passes are found by their place in the sub-shader: ForwardAdd is 2, the caster 3 and the
    // collector 4. The mode names ignore case, as "shadowcollector" shows.
    const SubShader& first = *shader->GetSubShader(0);
    EXPECT_EQ(first.GetRenderPathFlags(), uint32_t(kRenderPathVertexLit)); // Always beside Vertex gives 1
    EXPECT_TRUE(first.HasForwardAddPass());
    // The ShadowSupport tag counts by being there; its value here is just "x".
    EXPECT_TRUE(first.GetForwardAddShadowSupport());
    EXPECT_EQ(first.GetShadowCasterPass(), 3);
    EXPECT_EQ(first.GetShadowCollectorPass(), 4);
    // Shadow casting is switched off by the value "True"; the second sub-shader says "yes" and
    // still casts.
    EXPECT_FALSE(first.CastsShadows());
    EXPECT_EQ(first.GetQueue(), 1990);
    EXPECT_EQ(shader->GetSubShaderQueue(0), 1990);
    const SubShader& second = *shader->GetSubShader(1);
    EXPECT_TRUE(second.CastsShadows());
    EXPECT_FALSE(second.GetForwardAddShadowSupport());
    EXPECT_EQ(second.GetShadowCasterPass(), -1);
    // Without a Queue tag the sub-shader itself answers -1. Asked through the shader, the same
    // sub-shader gives the shader's queue, and so does an index past the end, such as 7.
    EXPECT_EQ(second.GetQueue(), -1);
    EXPECT_EQ(shader->GetSubShaderQueue(1), shader->GetQueue());
    EXPECT_EQ(shader->GetSubShaderQueue(7), shader->GetQueue());

    // A forward-add pass whose programs have shadow variants supports shadows.
    RuntimeShader* shadowed = Build(OnePassShader(
        "Tags { \"LightMode\"=\"ForwardAdd\" } Program \"vp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\" } }"
        " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"));
    ASSERT_NE(shadowed, nullptr);
    // No ShadowSupport tag here: the SHADOWS_DEPTH keyword on a vertex variant is what turns the
    // support on.
    EXPECT_TRUE(shadowed->GetSubShader(0)->GetForwardAddShadowSupport());
}

TEST_F(RuntimeShaderTest, TagLookupByActiveOrFirstSubShader)
{
    RuntimeShader* shader =
        Build("Shader \"T\" { SubShader { LOD 500 Tags { \"RenderType\"=\"Opaque\" } Pass { } }"
              " SubShader { LOD 100 Tags { \"Other\"=\"Value\" } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    // Build has already selected with no limit. Selecting again at 200 rules out LOD 500 and moves
    // the active index to 1.
    SetGlobalMaximumLOD(200);
    shader->SelectSubShaders();
    // Lifting the limit does not select again by itself, so the active index stays 1 for the
    // checks below.
    SetGlobalMaximumLOD(INT32_MAX);
    ASSERT_EQ(shader->GetActiveSubShaderIndex(), 1);
    // With true the active sub-shader is asked, which has no RenderType; with false it is the
    // first one, which has. Tag names and values are compared as IDs that ignore case, so "opaque"
    // equals "Opaque", and -1 means not found.
    EXPECT_EQ(shader->GetTag(GetShaderTagID("RenderType"), true), -1);
    EXPECT_EQ(shader->GetTag(GetShaderTagID("RenderType"), false), GetShaderTagID("opaque"));
    EXPECT_EQ(shader->GetTag(GetShaderTagID("other"), true), GetShaderTagID("VALUE"));
    EXPECT_EQ(shader->GetTag(GetShaderTagID("Missing"), false), -1);
}

TEST_F(RuntimeShaderTest, FallbackCopiesShareThePasses)
{
    ScopedTestShaderTable table;
    RuntimeShader* base = Build("Shader \"Base\" { SubShader { LOD 300 Tags { \"Queue\"=\"Transparent\" } Pass { Name \"ONE\" } Pass { } }"
                                " SubShader { LOD 100 Pass { } } }");
    ASSERT_NE(base, nullptr);
    table.Add("Base", base);
    // Kept as a plain pointer to watch the reference count; it holds no reference of its own.
    Pass* shared = base->GetSubShader(0)->GetPass(0);
    EXPECT_EQ(shared->GetRefCount(), 1);

    RuntimeShader* user = Build("Shader \"User\" { SubShader { LOD 400 Pass { } } Fallback \"Base\" }");
    ASSERT_NE(user, nullptr);
    // One sub-shader of its own followed by Base's two. The copies are new sub-shaders with the
    // same LOD and tags, but they point at the same passes, so each copy adds one reference.
    ASSERT_EQ(user->GetSubShaderCount(), 3u);
    EXPECT_EQ(user->GetSubShader(1)->GetPass(0), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(user->GetSubShader(1)->GetPassCount(), 2);
    EXPECT_EQ(user->GetSubShader(1)->GetLOD(), 300);
    EXPECT_EQ(user->GetSubShader(1)->GetTag(GetShaderTagID("Queue")), GetShaderTagID("Transparent"));

    // A chain: a shader falling back to User gets User's own and Base's sub-shaders.
    table.Add("User", user);
    RuntimeShader* chained = Build("Shader \"Chained\" { SubShader { Pass { } } Fallback \"User\" }");
    ASSERT_NE(chained, nullptr);
    // One of its own plus the three that User already holds. Base is not looked up again, as its
    // sub-shaders arrive through User.
    EXPECT_EQ(chained->GetSubShaderCount(), 4u);
    EXPECT_EQ(shared->GetRefCount(), 3);

    DestroyTestShader(chained);
    DestroyTestShader(user);
    // Only base is left in the list; the two pointers deleted above would otherwise be deleted
    // again in TearDown. Base was pushed first, so resizing to 1 keeps it.
    shaders.resize(1);
    EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST_F(RuntimeShaderTest, FallbackCyclesEndAndMissingFallbacksAreReported)
{
    ScopedTestShaderTable table;
    ScopedLogCapture log;
    // A falls back to B, which is not built yet: reported, A keeps its own sub-shader.
    RuntimeShader* a = Build("Shader \"A\" { SubShader { Pass { } } Fallback \"B\" }");
    // A missing fallback is a logged problem, not a failed build.
    ASSERT_NE(a, nullptr);
    EXPECT_NE(log.All().find("Shader 'A': fallback shader 'B' not found\n"), std::string::npos) << log.All();
    EXPECT_EQ(a->GetSubShaderCount(), 1u);
    // A enters the table only after it was built, so the two shaders can name each other without
    // either look-up going round in a circle.
    table.Add("A", a);
    // B falls back to A: B gets A's sub-shader, A is unchanged.
    RuntimeShader* b = Build("Shader \"B\" { SubShader { Pass { } } Fallback \"A\" }");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSubShaderCount(), 2u);
    // Copying goes one way and happens once: B took A's sub-shader as it was, and A does not gain
    // B's afterwards.
    EXPECT_EQ(a->GetSubShaderCount(), 1u);
    // A shader whose fallback look-up finds itself adds nothing.
    a->ResolveFallback("A", nullptr, false);
    // Without this rule a shader that finds itself would append its own list, growing from 1 to 2.
    EXPECT_EQ(a->GetSubShaderCount(), 1u);
    // No fallback name: nothing, no message.
    log.Clear();
    a->ResolveFallback("", nullptr, false);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(RuntimeShaderTest, DependenciesAreReportedAndUnsupportedSubShadersDropped)
{
    ScopedTestShaderTable table;
    ScopedLogCapture log;
    SetFixedFunction(true);
    // The runnable sub-shader's device states name _Cutoff twice, _Color and a built-in vector.
    RuntimeShader* shader =
        Build(std::string("Shader \"D\" { SubShader { LOD 3 Pass { Name \"bad\"") + kRefusedPrograms +
              " } } SubShader { LOD 2 Pass { Blend [_Cutoff] [_Color], [kavra_LightColor0] One"
              " Cull [_Cutoff] } } SubShader { LOD 1 Pass { Name \"bad\"" +
              kRefusedPrograms + " } } Dependency \"Lit\" = \"Missing/Shader\" }");
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(log.All().find("Shader 'D': dependency 'Lit' shader 'Missing/Shader' not found\n"), std::string::npos)
        << log.All();
    // The sub-shaders with LOD 3 and LOD 1 each contain a refused program and are dropped; the one
    // with LOD 2 moves from index 1 to index 0.
    ASSERT_EQ(shader->GetSubShaderCount(), 1u);
    EXPECT_EQ(shader->GetSubShader(0)->GetLOD(), 2);
    // The pair is kept although the shader it names was not found. Dependency names, unlike tags,
    // are case-sensitive.
    ASSERT_NE(shader->FindDependency("Lit"), nullptr);
    EXPECT_EQ(shader->FindDependency("Lit")->second, "Missing/Shader");
    EXPECT_EQ(shader->FindDependency("lit"), nullptr);
    // State properties: each once, built-ins left out.
    const auto& properties = shader->GetStateProperties();
    // _Cutoff appears in both Blend and Cull but is listed once, and the order is that of first
    // mention. kavra_LightColor0 is the built-in that is left out.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0], ShaderPropertyName::Init("_Cutoff"));
    EXPECT_EQ(properties[1], ShaderPropertyName::Init("_Color"));
}

TEST_F(RuntimeShaderTest, RemovingUnsupportedPasses)
{
    struct PassSpec
    {
        const char* name;
        const char* lightMode; // null: no tag
        bool runs;
    };
    struct Case
    {
        const char* what;
        bool fixedFunction;
        std::vector<PassSpec> passes;
        bool result;
        // These two numbers can differ: an unsupported shadow pass stays in the array, keeping the
        // positions of the others, but is not counted.
        int passCount;
        size_t arraySize;
        bool onlyShadows;
        const char* message;      // after the refused pass's own line; null: nothing more
        uint32_t renderPathFlags; // of a kept sub-shader
    };
    // Without fixed function, a refused pass is taken out and reported. The sub-shader survives
    // that only if nothing but shadow passes remain; otherwise it is rejected. With fixed function
    // nothing extra is logged: VertexLMRGBM is dropped, and any other refused pass rejects the
    // sub-shader with its array left as it was. Refused shadow passes are tolerated both ways. The
    // path flags are 5 for Always alone (1 for vertex-lit plus 4 for forward) and 1 beside a
    // Vertex pass.
    const Case cases[] = {
        {"all supported, Always only",
         false,
         {{"A", nullptr, true}, {"B", "Always", true}},
         true,
         2,
         2,
         false,
         nullptr,
         5u},
        {"second removed, then the sub-shader rejected",
         false,
         {{"A", nullptr, true}, {"BAD", nullptr, false}},
         false,
         1,
         1,
         false,
         "WARNING: Shader Unsupported: 'S' - Pass 'BAD' removed.\nWARNING: Shader Unsupported: 'S' - Has "
         "unsupported passes\n",
         0u},
        {"only a shadow pass left",
         false,
         {{"BAD", "ForwardBase", false}, {"", "ShadowCaster", true}},
         true,
         1,
         1,
         true,
         "WARNING: Shader Unsupported: 'S' - Pass 'BAD' removed.\n",
         0u},
        {"an unsupported shadow pass stays",
         false,
         {{"A", nullptr, true}, {"BAD", "ShadowCaster", false}},
         true,
         1,
         2,
         false,
         nullptr,
         5u},
        {"every pass removed",
         false,
         {{"BAD", nullptr, false}},
         false,
         0,
         0,
         false,
         "WARNING: Shader Unsupported: 'S' - Pass 'BAD' removed.\nWARNING: Shader Unsupported: 'S' - All "
         "passes removed\n",
         0u},
        {"fixed function: VertexLMRGBM dropped silently",
         true,
         {{"", nullptr, true}, {"BAD", "VertexLMRGBM", false}},
         true,
         1,
         1,
         false,
         nullptr,
         5u},
        {"fixed function: any other unsupported pass rejects silently",
         true,
         {{"", nullptr, true}, {"BAD", nullptr, false}},
         false,
         2,
         2,
         false,
         nullptr,
         0u},
        {"fixed function: Always beside Vertex",
         true,
         {{"", "Always", true}, {"", "Vertex", true}},
         true,
         2,
         2,
         false,
         nullptr,
         1u},
        {"fixed function: an unsupported shadow collector stays",
         true,
         {{"", "Vertex", true}, {"BAD", "ShadowCollector", false}},
         true,
         1,
         2,
         false,
         nullptr,
         1u},
    };
    for (const Case& c : cases)
    {
        // Pass order in the text is the order of the specs, so counts and array sizes can be read
        // straight off the table.
        std::string passes;
        for (const PassSpec& spec : c.passes)
        {
            passes += std::string(" Pass { Name \"") + spec.name + "\"";
            if (spec.lightMode != nullptr)
                passes += std::string(" Tags { \"LightMode\"=\"") + spec.lightMode + "\" }";
            passes += std::string(spec.runs ? kRunningPrograms : kRefusedPrograms) + " }";
        }
        // The builder's sub-shader step alone: nothing is dropped before the call below.
        SubShader* subShader = BuildSubShaderFromText("Shader \"S\" { SubShader {" + passes + " } }");
        ASSERT_NE(subShader, nullptr) << c.what;
        ASSERT_EQ(subShader->GetPassArraySize(), c.passes.size()) << c.what;
        PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
        SetFixedFunction(c.fixedFunction);
        // Warnings take the shader's name from this global, hence the 'S' in the expected text. It
        // is emptied again at the end of the round.
        SetBuildingShaderName("S");
        ScopedLogCapture log;
        // The return value says whether the sub-shader can be kept; the list of passes may have
        // been changed either way.
        EXPECT_EQ(subShader->RemoveUnsupportedPasses(sheet), c.result) << c.what;
        EXPECT_EQ(subShader->GetPassCount(), c.passCount) << c.what;
        EXPECT_EQ(subShader->GetPassArraySize(), c.arraySize) << c.what;
        EXPECT_EQ(subShader->OnlyShadowPassesLeft(), c.onlyShadows) << c.what;
        // Passes count as removed only where the device reported them (no fixed function).
        EXPECT_EQ(subShader->PassesWereRemoved(), c.message != nullptr) << c.what;
        // The pass's own check explains first why it cannot run: without fixed function the refused vertex
        // program is left out, so the pass has none.
        const std::string explained =
            std::string(
                c.fixedFunction
                    ? "WARNING: Shader Unsupported: 'S' - Pass 'BAD' shader state not supported\n"
                    : "WARNING: Shader Unsupported: 'S' - Pass 'BAD' has no shader programs (Fixed-Function "
                      "not supported)\n") +
            (c.message != nullptr ? c.message : "");
        // Rounds in which every pass runs must log nothing at all, so the pass's own warning is
        // expected only if some spec was refused.
        bool hasRefusedPass = false;
        for (const PassSpec& spec : c.passes)
            hasRefusedPass |= !spec.runs;
        EXPECT_EQ(log.All(), hasRefusedPass ? explained : std::string()) << c.what;
        // The flags are worked out from the passes that are left, so this comes after the removal
        // and is skipped for a rejected sub-shader.
        if (c.result)
        {
            subShader->UpdateLightModeFlags();
            EXPECT_EQ(subShader->GetRenderPathFlags(), c.renderPathFlags) << c.what;
        }
        SetBuildingShaderName("");
        sheet->Release();
        // The sub-shader step hands over ownership, and the fixture's list knows nothing of this
        // object.
        KAVRA_DELETE(subShader, kMemShader);
    }
}

TEST_F(RuntimeShaderTest, PassSupportMessages)
{
    struct Case
    {
        const char* what;
        bool fixedFunction;
        std::string text;
        bool supported;
        const char* message; // null: no output
    };
    const std::string programs = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                                 " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }";
    // Without fixed function both a vertex and a fragment program are required. With it, a pass
    // may have no programs at all, but a program that is there and cannot run still fails it, and
    // so do five texture stages against the four units set in SetUp.
    const Case cases[] = {
        {"programs without fixed function", false, OnePassShader("Name \"P\"" + programs), true, nullptr},
        {"no programs without fixed function", false, OnePassShader("Name \"P\""), false,
         "WARNING: Shader Unsupported: 'One' - Pass 'P' has no shader programs (Fixed-Function not supported)\n"},
        {"a vertex program alone without fixed function", false,
         OnePassShader("Name \"P\" Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"), false,
         "WARNING: Shader Unsupported: 'One' - Pass 'P' has no shader programs (Fixed-Function not supported)\n"},
        {"an unsupported program", true,
         OnePassShader("Name \"P\" Program \"vp\" { SubProgram \"gles \" { \"!!GLES unsupported\" } }"
                       " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"),
         false, "WARNING: Shader Unsupported: 'One' - Pass 'P' shader state not supported\n"},
        // An unusable program is not attached: without fixed function the pass has no vertex program.
        {"an unsupported program without fixed function", false,
         OnePassShader("Name \"P\" Program \"vp\" { SubProgram \"gles \" { \"!!GLES unsupported\" } }"
                       " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"),
         false, "WARNING: Shader Unsupported: 'One' - Pass 'P' has no shader programs (Fixed-Function not supported)\n"},
        {"more stages than texture units", true,
         OnePassShader("Name \"P\" SetTexture [_A] SetTexture [_B] SetTexture [_C] SetTexture [_D] SetTexture [_E]"),
         false, "WARNING: Shader Unsupported: 'One' - Invalid texture combiner\n"},
        {"fixed function", true, OnePassShader("Name \"P\" SetTexture [_A]"), true, nullptr},
    };
    for (const Case& c : cases)
    {
        // The pass as the builder's sub-shader step made it, before any support check.
        SubShader* subShader = BuildSubShaderFromText(c.text);
        ASSERT_NE(subShader, nullptr) << c.what;
        PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
        // Belongs to the sub-shader, so it must not be used after the delete at the end of the
        // round.
        Pass& pass = *subShader->GetPass(0);
        SetFixedFunction(c.fixedFunction);
        SetBuildingShaderName("One");
        ScopedLogCapture log;
        EXPECT_EQ(pass.IsSupported(sheet), c.supported) << c.what;
        EXPECT_EQ(log.All(), c.message != nullptr ? c.message : "") << c.what;
        // Combiners are created as part of a successful check and are absent after a failed one,
        // so they can serve as a sign that the check passed.
        EXPECT_EQ(pass.GetTextureCombiners() != nullptr, c.supported) << c.what;
        SetBuildingShaderName("");
        sheet->Release();
        KAVRA_DELETE(subShader, kMemShader);
    }
}

TEST_F(RuntimeShaderTest, GrabAndUsePassSupport)
{
    Pass* grab = KAVRA_NEW(Pass, kMemShader)(kPassGrab);
    Pass* use = KAVRA_NEW(Pass, kMemShader)(kPassUse);
    // Neither kind of pass needs a property sheet for this check, so null is accepted.
    EXPECT_TRUE(grab->IsSupported(nullptr));
    EXPECT_FALSE(use->IsSupported(nullptr));
    // A use pass cannot be applied: it returns null without looking at its other arguments, which
    // are null here too.
    EXPECT_EQ(use->ApplyPass(0, nullptr, nullptr), nullptr);
    // The three requirements are cleared one at a time, each put back before the next, so that
    // each refusal has a single cause.
    GetGraphicsCaps().shaderFlags[1] = false;
    EXPECT_FALSE(grab->IsSupported(nullptr));
    GetGraphicsCaps().shaderFlags[1] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 0;
    EXPECT_FALSE(grab->IsSupported(nullptr));
    GetGraphicsCaps().npotRenderTextureSupport = 1;
    GetGraphicsCaps().hasRenderToTexture = false;
    EXPECT_FALSE(grab->IsSupported(nullptr));
    grab->Release();
    use->Release();
}

TEST_F(RuntimeShaderTest, DefaultAndSourceChannelBindings)
{
    const std::string vertexProgram = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }";
    // The texture properties differ in how their coordinates are generated, and that decides which
    // vertex data a stage needs.
    const std::string properties =
        "Properties { _Sphere (\"S\", 2D) = \"white\" { TexGen SphereMap } _Object (\"O\", 2D) = \"white\" { TexGen ObjectLinear }"
        " _Eye (\"E\", 2D) = \"white\" { TexGen EyeLinear } _Plain (\"P\", 2D) = \"white\" { } }";
    struct Case
    {
        const char* what;
        std::string pass;
        // One bit per source: 0 position, 1 normal, 2 colour, 3 first texture coordinate. So 0x9
        // is position plus the first coordinate, and 0x5 is position plus colour.
        uint32_t mask;
        std::vector<std::pair<int, int>> bound; // (input, source)
        std::vector<int> unbound;
    };
    // Inputs are numbered apart from sources: 1 is position, 2 colour, 3 normal, 4 all texture
    // coordinates at once, and 5 onwards single texture units. Two stages that both read the first
    // coordinate therefore bind inputs 5 and 6 to source 3. A sphere map needs the normal instead,
    // and an object-linear stage adds nothing beyond the position.
    const Case cases[] = {
        {"position only", "", 0x1u, {{1, 0}}, {2, 3, 5}},
        {"lighting adds the normal", "Lighting On", 0x3u, {{1, 0}, {3, 1}}, {2}},
        {"colour material adds the colour", "ColorMaterial AmbientAndDiffuse", 0x5u, {{1, 0}, {2, 2}}, {3}},
        {"plain and eye-linear stages read uv0", "SetTexture [_Plain] SetTexture [_Eye]", 0x9u, {{5, 3}, {6, 3}}, {3}},
        {"sphere map reads the normal", "SetTexture [_Sphere]", 0x3u, {{3, 1}}, {5}},
        {"object linear reads nothing", "SetTexture [_Object]", 0x1u, {}, {3, 5}},
        {"a fragment program alone binds its textures",
         "Program \"fp\" { SubProgram \"gles \" { \"!!GLES tex\" } }", 0x9u, {{5, 3}}, {}},
        {"source bindings with a vertex program lose the all-coordinates input",
         "BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord }" + vertexProgram, 0x9u, {{1, 0}}, {4}},
        {"source bindings without programs spread the all-coordinates input",
         "BindChannels { Bind \"texcoord\", texcoord } SetTexture [_Plain] SetTexture [_Sphere] SetTexture [_Eye]", 0x9u,
         {{1, 0}, {5, 3}}, {4, 6, 7}}, // eye-linear generates its coordinates here
    };
    for (const Case& c : cases)
    {
        RuntimeShader* shader = Build(OnePassShader(c.pass, properties));
        ASSERT_NE(shader, nullptr);
        // Makes sure that the pass was supported and kept; otherwise the checks below would look
        // at the wrong thing.
        ASSERT_EQ(shader->GetSubShaderCount(), 1u) << c.what;
        Pass& pass = FirstPass(*shader);
        // The needed channels come from two places, the pass's own bindings and the mask it
        // reports itself. The sub-shader's mask must cover both.
        EXPECT_EQ(pass.GetBindings().GetSourceMask() | pass.GetChannelMask(), c.mask) << c.what;
        EXPECT_EQ(shader->GetSubShader(0)->GetChannelMask(), c.mask) << c.what;
        for (const auto& binding : c.bound)
            EXPECT_EQ(pass.GetBindings().GetSourceForTarget(binding.first), binding.second)
                << c.what << ", input " << binding.first;
        // An input without a source answers -1, which is different from source 0, the position.
        for (int input : c.unbound)
            EXPECT_EQ(pass.GetBindings().GetSourceForTarget(input), -1) << c.what << ", input " << input;
    }
}

TEST_F(RuntimeShaderTest, ApplyingPassesChoosesVariantsOncePerKeywordSet)
{
    // Two vertex variants: number 0 has no keywords and number 1 asks for SPOT. The second also
    // reads the normal, so the two have different bindings.
    RuntimeShader* shader = Build(OnePassShader(
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles \" { Keywords { \"SPOT\" } \"!!GLES normal\" } }"
        " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"));
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    Program& vertex = *pass.GetState()->GetProgram(kShaderVertex);
    device.shaderActive = true;
    // Drops the calls recorded while the shader was built, so that the counts below belong to
    // ApplyPass alone.
    device.ClearCalls();

    GetGlobalShaderKeywords() = 0;
    const VertexChannelBindings* plain = pass.ApplyPass(5, shader->GetPropertySheet(), shader);
    // Compared by address: the result is the chosen vertex variant's own bindings and not a copy.
    EXPECT_EQ(plain, &vertex.GetVariant(0)->GetChannelBindings());
    EnableShaderKeyword(GetGlobalShaderKeywords(), GetShaderKeywordIndex("SPOT"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pass.ApplyPass(5, shader->GetPropertySheet(), shader), &vertex.GetVariant(1)->GetChannelBindings());
    // Four applies with two different keyword sets score the variants twice. The second and third
    // apply with SPOT reuse the earlier choice.
    EXPECT_EQ(vertex.GetScoringCount(), 2u);
    // The device state is still sent on each apply, four times here; only the choice of variant is
    // remembered.
    EXPECT_EQ(CountCalls(device, "SetFFLighting"), 4u);
    EXPECT_EQ(CountCalls(device, "SetShadersThreadable"), 4u);
    EXPECT_EQ(CountCalls(device, "SetTextureCombiners"), 0u);
}

TEST_F(RuntimeShaderTest, FixedFunctionPassesSetTheirCombiners)
{
    RuntimeShader* shader = Build(OnePassShader("SetTexture [_MainTex]"));
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    device.ClearCalls();
    // With no vertex program the pass answers with its own bindings instead of a variant's.
    EXPECT_EQ(pass.ApplyPass(0, shader->GetPropertySheet(), shader), &pass.GetBindings());
    // The device reports no active shader at this point, so the fixed-function stages have to be
    // set.
    EXPECT_EQ(CountCalls(device, "SetTextureCombiners"), 1u);
    // With a program active the combiners are left alone.
    device.shaderActive = true;
    device.ClearCalls();
    pass.ApplyPass(0, shader->GetPropertySheet(), shader);
    EXPECT_EQ(CountCalls(device, "SetTextureCombiners"), 0u);
    // Released device resources: the combiners go, and come back with the next support check.
    pass.ReleaseGpuResources();
    EXPECT_EQ(pass.GetTextureCombiners(), nullptr);
    // The pass state survives the release; only the combiners are dropped. A pass must therefore
    // go through IsSupported again before its combiners can be used.
    ASSERT_NE(pass.GetState(), nullptr);
    EXPECT_TRUE(pass.IsSupported(shader->GetPropertySheet()));
    EXPECT_NE(pass.GetTextureCombiners(), nullptr);
}

TEST_F(RuntimeShaderTest, ParameterHashFollowsValuesKeysAndPasses)
{
    for (const char* words : {"vectors:3", "vectors:200"}) // 48 bytes on the stack, 3200 on the heap
    {
        RuntimeShader* shader = Build(OnePassShader(std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES ") +
                                                    words + "\" } } Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"));
        ASSERT_NE(shader, nullptr);
        // Built from identical text, so any difference in its hash comes from the pass itself and
        // not from its parameters.
        RuntimeShader* twin = Build(OnePassShader(std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES ") +
                                                  words + "\" } } Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }"));
        // A separate sheet that the test owns and may change without touching the shader's
        // defaults.
        PropertySheet* sheet = shader->MakePropertySheet();
        ASSERT_NE(sheet, nullptr);
        // _V1 is one of the vertex program's parameters in both rounds, so its value is part of
        // the hashed bytes.
        const ShaderPropertyNameID v1 = ShaderPropertyName::Init("_V1");
        sheet->SetVectorFloats(v1, 1, 2, 3, 4);
        Pass& pass = FirstPass(*shader);
        // 42 is the caller's key; the next lines show that the key, the pass and the parameter
        // values each change the result.
        const uint32_t base = pass.ComputeParameterHash(42, sheet);
        EXPECT_EQ(pass.ComputeParameterHash(42, sheet), base) << words;
        EXPECT_NE(pass.ComputeParameterHash(43, sheet), base) << words;
        EXPECT_NE(FirstPass(*twin).ComputeParameterHash(42, sheet), base) << words;
        // A single component goes from 4 to 5 and the hash must follow. Setting it back restores
        // the first hash, so the result depends on the current values and not on how often they
        // were set.
        sheet->SetVectorFloats(v1, 1, 2, 3, 5);
        EXPECT_NE(pass.ComputeParameterHash(42, sheet), base) << words;
        sheet->SetVectorFloats(v1, 1, 2, 3, 4);
        EXPECT_EQ(pass.ComputeParameterHash(42, sheet), base) << words;
        sheet->Release();
    }
}

TEST_F(RuntimeShaderTest, FloatPropertyHash)
{
    PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    const ShaderPropertyNameID a = ShaderPropertyName::Init("_HashA");
    const ShaderPropertyNameID b = ShaderPropertyName::Init("_HashB");
    sheet->SetFloat(a, 0.5f);
    sheet->SetFloat(b, 2.0f);
    DynamicArray<ShaderPropertyNameID> names;
    names.push_back(a);
    names.push_back(b);
    // The expected hash runs over the two floats packed in the order of the names, 8 bytes in all.
    // The order of the names therefore matters, and the names themselves are not hashed.
    const float expected[2] = {0.5f, 2.0f};
    EXPECT_EQ(ComputeFloatPropertyHash(names, sheet), ComputeMurmurHash32(expected, sizeof(expected), 0x9747B28Cu));
    sheet->SetFloat(b, 2.5f);
    EXPECT_NE(ComputeFloatPropertyHash(names, sheet), ComputeMurmurHash32(expected, sizeof(expected), 0x9747B28Cu));
    sheet->Release();
}

TEST_F(RuntimeShaderTest, StateObjectsSheetCopiesAndGpuRelease)
{
    RuntimeShader* shader = Build("Shader \"O\" { Properties { _Glow (\"G\", Float) = 0.25 }"
                                  " SubShader { Pass { } Pass { } } SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr);
    // Reaches every pass of both sub-shaders, which is why there are two sub-shaders and one of
    // them has two passes.
    shader->CreateStateObjects(77, nullptr);
    // Called before the loop to show that releasing GPU resources keeps the list of device states:
    // both keys are still there, in the order they were made.
    shader->ReleaseGpuResources();
    for (size_t s = 0; s < shader->GetSubShaderCount(); ++s)
        for (size_t p = 0; p < shader->GetSubShader(s)->GetPassArraySize(); ++p)
        {
            // Key 0 made with the pass, then 77.
            const PassState* state = shader->GetSubShader(s)->GetPass(p)->GetState();
            ASSERT_EQ(state->GetDeviceStateCount(), 2u);
            EXPECT_EQ(state->GetDeviceStatesAt(0).key, 0);
            EXPECT_EQ(state->GetDeviceStatesAt(1).key, 77);
        }
    PropertySheet* copy = shader->MakePropertySheet();
    ASSERT_NE(copy, nullptr);
    // A new object with one reference, which the caller has to release. It starts with the
    // shader's property defaults, here 0.25 for _Glow.
    EXPECT_NE(copy, shader->GetPropertySheet());
    EXPECT_EQ(copy->GetRefCount(), 1);
    ASSERT_NE(copy->GetFloat(ShaderPropertyName::Init("_Glow")), nullptr);
    EXPECT_EQ(*copy->GetFloat(ShaderPropertyName::Init("_Glow")), 0.25f);
    copy->Release();
}

TEST_F(RuntimeShaderTest, AnEmptyShaderHasItsDefaults)
{
    RuntimeShader* shader = KAVRA_NEW(RuntimeShader, kMemShader)();
    // Put in the list at once, so that TearDown deletes it even if a check fails.
    shaders.push_back(shader);
    EXPECT_EQ(shader->GetQueue(), 2000);
    EXPECT_EQ(shader->GetMaximumLOD(), -1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    EXPECT_FALSE(shader->GetIgnoreProjector());
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(shader->GetRenderPathSubShader(slot), -1);
    // With no sub-shaders there is no tag to find, and the look-up answers -1 rather than reading
    // past an empty list.
    EXPECT_EQ(shader->GetTag(GetShaderTagID("Queue"), true), -1);
    // A shader without properties of its own gives null, so callers must check before using the
    // sheet.
    EXPECT_EQ(shader->MakePropertySheet(), nullptr);
    shader->SelectSubShaders();
    // Selecting with nothing to choose from leaves 0, although no sub-shader has that index. Check
    // the count before using the active one.
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
}

TEST_F(RuntimeShaderTest, PrependingCopyingAndBorrowingPasses)
{
    // Three passes: two named alike except for case, with a shadow caster between them whose
    // vertex program is refused.
    SubShader* built = BuildSubShaderFromText(
        std::string("Shader \"B\" { SubShader { Pass { Name \"BASE\" } Pass { Name \"CASTER\" Tags { "
                    "\"LightMode\"=\"ShadowCaster\" }") +
        kRefusedPrograms + " } Pass { Name \"base\" } } }");
    ASSERT_NE(built, nullptr);
    SubShader& source = *built;
    PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    // The unsupported shadow caster stays in the list but is not counted.
    {
        ScopedLogCapture log;
        EXPECT_TRUE(source.RemoveUnsupportedPasses(sheet));
    }
    sheet->Release();
    EXPECT_EQ(source.GetPassCount(), 2);
    EXPECT_EQ(source.GetPassArraySize(), 3u);

    // A copy counts every pass of the array and shares them.
    SubShader* copy = SubShader::CloneFrom(source);
    // Three against the source's two: the copy takes its count from the array and so includes the
    // unsupported shadow caster again.
    EXPECT_EQ(copy->GetPassCount(), 3);
    EXPECT_EQ(copy->GetPass(1), source.GetPass(1));
    EXPECT_EQ(source.GetPass(1)->GetRefCount(), 2);
    EXPECT_EQ(copy->GetQueue(), -1);
    // The path flags are not copied; they stay 0 until they are worked out for the copy.
    EXPECT_EQ(copy->GetRenderPathFlags(), 0u);

    // A prepended pass comes first, retained, and is counted.
    Pass* inserted = KAVRA_NEW(Pass, kMemShader)(kPassNormal);
    // The copy takes its own reference, which brings the count to 2. The test then gives up its
    // reference, and the pass lives on through the copy alone.
    copy->PrependPass(inserted);
    EXPECT_EQ(inserted->GetRefCount(), 2);
    inserted->Release();
    EXPECT_EQ(copy->GetPass(0), inserted);
    // The three copied passes plus the new one; the earlier ones each move up by one place.
    EXPECT_EQ(copy->GetPassCount(), 4);

    // Borrowing by name: the same bytes only (both names were upper-cased by the parser).
    SubShader* borrower = KAVRA_NEW(SubShader, kMemShader)();
    // Both BASE passes are taken, since the second one's name was upper-cased too. "Base" below
    // matches neither, so a caller must pass the name in upper case.
    borrower->AppendPassesNamed(source, "BASE");
    EXPECT_EQ(borrower->GetPassArraySize(), 2u);
    borrower->AppendPassesNamed(source, "Base");
    EXPECT_EQ(borrower->GetPassArraySize(), 2u);
    // Borrowed passes enter the array but are not counted, so this number says nothing about what
    // the array holds.
    EXPECT_EQ(borrower->GetPassCount(), 0);
    // Held by the source, the copy and the borrower.
    EXPECT_EQ(source.GetPass(0)->GetRefCount(), 3);

    // Each deletion gives back its references, leaving the source as sole owner with 1 each. The
    // source must go last because the checks in between still read it.
    KAVRA_DELETE(borrower, kMemShader);
    KAVRA_DELETE(copy, kMemShader);
    EXPECT_EQ(source.GetPass(0)->GetRefCount(), 1);
    EXPECT_EQ(source.GetPass(1)->GetRefCount(), 1);
    KAVRA_DELETE(built, kMemShader);
}
