/*
 * Feeds short shader texts to the parser and compares the tree it returns, and the messages it
 * leaves in ShaderErrors, with expected values. Texts go in through Parse, or straight to
 * ParseShaderText where a test picks the program-text storage or the rules-only mode; one test
 * drives a ParseContext by hand to look at its temporary-text stack afterwards. Results are read
 * from the parsed passes, whose states hold what they inherited from the blocks around them.
 * Property names, tags and keywords are compared through the IDs of registries that the tests
 * share, so the tests ask for an ID by name and do not write its number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/TextBeforeAGuardPage.h"

using namespace Surfex;

namespace
{
// A rejected text gives a null pointer, an accepted one a tree, and either may leave messages in
// `errors`. Renderer 8 is the kind for which the tests expect sub-programs marked "gles " to be
// kept. Callers pass temporaries and read program texts after the temporary is gone, so the
// default storage must not point into the text.
std::unique_ptr<ParsedShader> Parse(const std::string& text, ShaderErrors& errors, int renderer = 8)
{
    // The length goes along with the pointer, so a NUL inside the text reaches the scanner as a
    // character and does not end the text early. The NUL cases in the error tests depend on this.
    return ParseShaderText(text.data(), text.size(), renderer, errors);
}

// A shader with one sub-shader holding one pass with the given body; `before` stands before the pass.
std::string OnePass(const std::string& body, const std::string& before = "")
{
    return "Shader \"T\" { SubShader { " + before + " Pass { " + body + " } } }";
}

// The cast is unchecked, so the first pass must be a normal one; a text that opens with a GrabPass
// or UsePass needs its type tested first. The reference points into the shader, which has to
// outlive it. An empty sub-shader or pass list makes at() throw.
const ParserPass& FirstPass(const ParsedShader& shader)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}

// Gives the state that InitDefaultRenderState fills in, so that a default can be compared without
// writing its number or property name into the test.
ParsedRenderState Defaults()
{
    ParsedRenderState state;
    InitDefaultRenderState(state);
    return state;
}

// Both halves count: a nameID of -1 goes with a literal value, while a value taken from a property
// carries that property's ID. Floats are compared exactly, which works because the expected
// numbers are written as the same literals as in the shader text.
bool SameValue(const StateFloat& a, const StateFloat& b) { return a.val == b.val && a.nameID == b.nameID; }
} // namespace

TEST(SurfexParser, OneEmptyPassHasTheRootDefaults)
{
    ShaderErrors errors;
    // The three leading bytes are the UTF-8 byte-order mark, accepted at the start of a text;
    // ErrorsWithTheirLines expects a syntax error for the same bytes further in. A hex escape
    // takes in as many hex digits as follow it, so the text may directly follow \xBF only because
    // 'S' is not one.
    auto shader = Parse("\xEF\xBB\xBFShader \"Root\" { SubShader { Pass { } } }", errors);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.GetErrors().empty());
    EXPECT_EQ(shader->name, "Root");
    ASSERT_EQ(shader->subShaders.size(), 1u);
    ASSERT_EQ(shader->subShaders[0]->passes.size(), 1u);
    const ParserPass& pass = FirstPass(*shader);
    EXPECT_EQ(pass.type, kPassNormal);
    const ParsedRenderState defaults = Defaults();
    const ParsedRenderState& s = pass.state;
    // The braces build a StateFloat of value and nameID. Their commas sit inside SameValue's
    // parentheses, so the macro still sees a single argument.
    EXPECT_TRUE(SameValue(s.zTest, {4, -1}));
    EXPECT_TRUE(SameValue(s.zWrite, {1, -1}));
    EXPECT_TRUE(SameValue(s.cull, {2, -1}));
    EXPECT_TRUE(SameValue(s.srcBlend, {1, -1}) && SameValue(s.dstBlend, {0, -1}));
    EXPECT_TRUE(SameValue(s.srcBlendAlpha, {1, -1}) && SameValue(s.dstBlendAlpha, {0, -1}));
    EXPECT_TRUE(SameValue(s.colorMask, {15, -1}));
    EXPECT_TRUE(SameValue(s.color.comps[3], {1, -1}));
    EXPECT_TRUE(SameValue(s.stencil.comp, {8, -1}));
    EXPECT_TRUE(SameValue(s.stencilReadMask, {255, -1}) && SameValue(s.stencilWriteMask, {255, -1}));
    // Fog colour and start have a property name even by default, unlike the literal defaults
    // above. A fog command with a literal therefore has to clear the nameID as well as set the
    // value, which ColoursStencilFogAndMisc checks.
    EXPECT_EQ(s.fogColor.nameID, ShaderPropertyName::Init("kavra_FogColor"));
    EXPECT_EQ(s.fogStart.nameID, ShaderPropertyName::Init("kavra_FogStart"));
    EXPECT_EQ(s.fogEnd.nameID, defaults.fogEnd.nameID);
    EXPECT_EQ(s.fogDensity.nameID, defaults.fogDensity.nameID);
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_EQ(s.gpuProgramID, -1);
    EXPECT_EQ(s.channels.targetMask, 0u);
    for (const auto& program : pass.programs)
        EXPECT_EQ(program, nullptr);
}

TEST(SurfexParser, RenderStateCommands)
{
    const int32_t zt = ShaderPropertyName::Init("_ZT");
    // The pointer to member lets each row name the one field it looks at. Commands that set
    // several fields, such as Blend or Offset, get one row per field with the same body.
    struct Case
    {
        const char* body;
        StateFloat ParsedRenderState::*field;
        StateFloat expected;
    };
    // A bracketed property leaves the value at 0 and puts its ID in nameID, as in "ZTest [_ZT]".
    // Blend and BlendOp without a comma set the alpha fields too: SrcAlpha OneMinusSrcAlpha gives
    // dstBlendAlpha 10, while ", One Zero" gives alpha its own factors. Blend Off goes back to 1
    // and 0. AlphaTest Off sets the function to 0 but keeps the earlier reference of 0.5, and the
    // ZTest after it shows that Off takes no number.
    const Case cases[] = {
        {"ZTest Off", &ParsedRenderState::zTest, {0, -1}},
        {"ZTest On", &ParsedRenderState::zTest, {4, -1}},
        {"ZTest Greater", &ParsedRenderState::zTest, {5, -1}},
        {"ZTest [_ZT]", &ParsedRenderState::zTest, {0, zt}},
        {"ZWrite Off", &ParsedRenderState::zWrite, {0, -1}},
        {"Cull Front", &ParsedRenderState::cull, {1, -1}},
        {"Cull Off", &ParsedRenderState::cull, {0, -1}},
        {"ColorMask RGB", &ParsedRenderState::colorMask, {14, -1}},
        {"ColorMask 0", &ParsedRenderState::colorMask, {0, -1}},
        {"ColorMask Off", &ParsedRenderState::colorMask, {0, -1}},
        {"AlphaToMask On", &ParsedRenderState::alphaToMask, {1, -1}},
        {"AlphaTest Greater 0.5", &ParsedRenderState::alphaTestFunc, {5, -1}},
        {"AlphaTest Greater 0.5", &ParsedRenderState::alphaTestRef, {0.5f, -1}},
        {"AlphaTest On 0.25", &ParsedRenderState::alphaTestFunc, {4, -1}},
        {"AlphaTest Greater 0.5 AlphaTest Off ZTest LEqual", &ParsedRenderState::alphaTestRef, {0.5f, -1}},
        {"AlphaTest Greater 0.5 AlphaTest Off ZTest LEqual", &ParsedRenderState::alphaTestFunc, {0, -1}},
        {"Blend SrcAlpha OneMinusSrcAlpha", &ParsedRenderState::srcBlend, {5, -1}},
        {"Blend SrcAlpha OneMinusSrcAlpha", &ParsedRenderState::dstBlendAlpha, {10, -1}},
        {"Blend SrcAlpha OneMinusSrcAlpha, One Zero", &ParsedRenderState::srcBlendAlpha, {1, -1}},
        {"Blend SrcAlpha OneMinusSrcAlpha Blend Off", &ParsedRenderState::srcBlend, {1, -1}},
        {"Blend SrcAlpha OneMinusSrcAlpha Blend Off", &ParsedRenderState::dstBlendAlpha, {0, -1}},
        {"BlendOp RevSub", &ParsedRenderState::blendOpAlpha, {2, -1}},
        {"BlendOp RevSub, Max", &ParsedRenderState::blendOpAlpha, {4, -1}},
        {"Offset -1, [_ZT]", &ParsedRenderState::offsetFactor, {-1, -1}},
        {"Offset -1, [_ZT]", &ParsedRenderState::offsetUnits, {0, zt}},
        {"Material { Shininess 0.7 }", &ParsedRenderState::shininess, {0.7f, -1}},
        {"Fog { Density 0.3 }", &ParsedRenderState::fogDensity, {0.3f, -1}},
        {"Fog { Range 1, 9 }", &ParsedRenderState::fogEnd, {9, -1}},
        {"Stencil { Ref 3 ReadMask 7 Pass Replace }", &ParsedRenderState::stencilRef, {3, -1}},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        auto shader = Parse(OnePass(c.body), errors);
        ASSERT_TRUE(shader) << c.body;
        // Member access binds tighter than .*, so this reads the row's field out of the pass's
        // state. The reference stays valid because `shader` lives to the end of the loop body.
        const StateFloat& got = FirstPass(*shader).state.*c.field;
        EXPECT_EQ(got.val, c.expected.val) << c.body;
        EXPECT_EQ(got.nameID, c.expected.nameID) << c.body;
    }
}

TEST(SurfexParser, ColoursStencilFogAndMisc)
{
    ShaderErrors errors;
    // Commands follow one another with nothing between them, so each must stop at its own last
    // argument. A command that took one word too many would upset the values checked for the next
    // one.
    auto shader = Parse(OnePass("Color (1,0,0) Material { Diffuse [_Tint] Emission (0,1,0,0.5) } "
                                "Stencil { Comp Equal PassFront IncrWrap FailBack Invert WriteMask 9 } "
                                "Fog { Mode Linear Color (0.5, 0.5, 0.5, 1) } Lighting On SeparateSpecular On "
                                "ColorMaterial AmbientAndDiffuse GpuProgramID 7.9 LOD 300.7 Name \"main\""),
                        errors);
    ASSERT_TRUE(shader);
    const ParsedRenderState& s = FirstPass(*shader).state;
    EXPECT_EQ(s.color.comps[0].val, 1);
    // The text gives three components, (1,0,0), and the fourth is filled with 1.
    EXPECT_EQ(s.color.comps[3].val, 1);
    EXPECT_EQ(s.color.nameID, -1);
    EXPECT_EQ(s.matDiffuse.nameID, ShaderPropertyName::Init("_Tint"));
    // A colour taken from a property has one nameID for the whole, and its four components are 0,
    // the alpha included. The fill of 1 belongs to literals with three components.
    EXPECT_EQ(s.matDiffuse.comps[0].val, 0);
    EXPECT_EQ(s.matDiffuse.comps[3].val, 0);
    EXPECT_EQ(s.matEmission.comps[3].val, 0.5f);
    EXPECT_EQ(s.stencil.comp.val, 3);
    // PassFront and FailBack each reach one face, whereas the plain Comp above goes to the shared
    // stencil state.
    EXPECT_EQ(s.stencilFront.pass.val, 6);
    EXPECT_EQ(s.stencilBack.fail.val, 5);
    EXPECT_EQ(s.stencilWriteMask.val, 9);
    EXPECT_EQ(s.fogMode, 1);
    // The root state names kavra_FogColor here, so -1 shows that the literal colour replaced the
    // property and did not just set numbers beside it.
    EXPECT_EQ(s.fogColor.nameID, -1);
    EXPECT_EQ(s.fogColor.comps[1].val, 0.5f);
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.separateSpecular);
    EXPECT_EQ(s.colorMaterial, 2);
    // Whole-number fields drop the fraction and do not round: 7.9 becomes 7 and 300.7 becomes 300.
    EXPECT_EQ(s.gpuProgramID, 7);
    EXPECT_EQ(s.lod, 300);
    // Pass names are stored in upper case, so "main" is found as "MAIN".
    EXPECT_EQ(s.name, "MAIN");
}

TEST(SurfexParser, CombinerWords)
{
    struct Case
    {
        const char* stage;
        uint32_t color;
        uint32_t alpha;
    };
    // The rows show how a word is put together. The top byte is the scale: 1 by default, 2 for
    // Double, 4 for Quad. The third byte follows the operator: * gives 01, + 02, +- 03, - 04, Dot3
    // 06 and Dot3RGBA 07. Forms with three sources set 0x80 there and differ in steps of 0x20:
    // Lerp 82, + A2, +- C2, - E2. Alpha after a source adds 4, turning Primary's 03 into 07.
    const Case cases[] = {
        {"SetTexture [_MainTex]", 0x01010000u, 0x01050004u},
        {"SetTexture [_MainTex] { Combine Texture * Primary Double }", 0x02010103u, 0x02010103u},
        {"SetTexture [_MainTex] { Combine Texture * Previous, Texture }", 0x01010100u, 0x01050004u},
        {"SetTexture [_MainTex] { Combine One - Texture }", 0x01090000u, 0x01090000u},
        {"SetTexture [_MainTex] { Combine Texture + Previous Quad }", 0x04010200u, 0x04010200u},
        {"SetTexture [_MainTex] { Combine Texture +- Previous }", 0x01010300u, 0x01010300u},
        {"SetTexture [_MainTex] { Combine Texture - Primary Alpha }", 0x01010407u, 0x01010407u},
        {"SetTexture [_MainTex] { Combine Texture Dot3 Previous }", 0x01010600u, 0x01010600u},
        {"SetTexture [_MainTex] { Combine Texture Dot3RGBA Previous }", 0x01010700u, 0x01010700u},
        {"SetTexture [_MainTex] { Combine Texture Lerp(Constant) Previous }", 0x01018200u, 0x01018200u},
        {"SetTexture [_MainTex] { Combine Texture * Constant + Previous }", 0x0101A200u, 0x0101A200u},
        {"SetTexture [_MainTex] { Combine Texture * Constant +- Previous }", 0x0101C200u, 0x0101C200u},
        {"SetTexture [_MainTex] { Combine Texture * Constant - Previous }", 0x0101E200u, 0x0101E200u},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        auto shader = Parse(OnePass(c.stage), errors);
        ASSERT_TRUE(shader) << c.stage;
        const ParserPass& pass = FirstPass(*shader);
        ASSERT_EQ(pass.textureStages.size(), 1u) << c.stage;
        EXPECT_EQ(pass.textureStages[0].colorCombiner, c.color) << c.stage;
        // Without a comma the alpha word equals the colour word. The exceptions in the table are
        // the stage without a Combine and the one ending in ", Texture"; both give 0x01050004, so
        // a stage that says nothing has the alpha of a plain Texture.
        EXPECT_EQ(pass.textureStages[0].alphaCombiner, c.alpha) << c.stage;
        EXPECT_EQ(pass.textureStages[0].textureName, ShaderPropertyName::Init("_MainTex"));
    }
    ShaderErrors errors;
    // Stage settings must not leak into the next stage: the first has a matrix, the second has no
    // block at all and must report -1 for it.
    auto shader = Parse(OnePass("SetTexture [_A] { ConstantColor (1,1,1,1) Matrix [_M] } SetTexture [_B]"), errors);
    ASSERT_TRUE(shader);
    const ParserPass& pass = FirstPass(*shader);
    ASSERT_EQ(pass.textureStages.size(), 2u);
    EXPECT_TRUE(pass.textureStages[0].hasConstantColor);
    EXPECT_EQ(pass.textureStages[0].matrixName, ShaderPropertyName::Init("_M"));
    EXPECT_EQ(pass.textureStages[1].matrixName, -1);
}

TEST(SurfexParser, TagsMergeFirstWinsAndTagListsLastWins)
{
    ShaderErrors errors;
    // Two opposite rules meet here. Between nested blocks the outer one wins, so the category's
    // Queue "A" stands against the sub-shader's "B". Within a single list the later entry wins, so
    // RenderType ends as "Y".
    auto shader = Parse("Shader \"T\" { Category { Tags { \"Queue\"=\"A\" } SubShader { Tags { \"Queue\"=\"B\" "
                        "\"RenderType\"=\"X\" \"RenderType\"=\"Y\" } Pass { } } } }",
                        errors);
    ASSERT_TRUE(shader);
    const ShaderTagMap& tags = shader->subShaders[0]->tags;
    // The text spells the tag "Queue", so finding it under "QUEUE" shows that tag IDs ignore case.
    EXPECT_EQ(tags.at(GetShaderTagID("QUEUE")), GetShaderTagID("A"));
    EXPECT_EQ(tags.at(GetShaderTagID("RenderType")), GetShaderTagID("Y"));
    EXPECT_EQ(FirstPass(*shader).state.tags.at(GetShaderTagID("Queue")), GetShaderTagID("A"));
}

TEST(SurfexParser, StateInheritance)
{
    ShaderErrors errors;
    // State commands act from where they stand. ZWrite Off comes before both passes and reaches
    // both; Cull Front comes between them and reaches only the second, so the first keeps the
    // default of 2.
    auto shader = Parse("Shader \"T\" { SubShader { ZWrite Off Pass { } Cull Front Pass { ZTest Less } } "
                        "SubShader { Pass { } } }",
                        errors);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const auto& first = shader->subShaders[0]->passes;
    ASSERT_EQ(first.size(), 2u);
    const auto& pass0 = static_cast<const ParserPass&>(*first[0]).state;
    const auto& pass1 = static_cast<const ParserPass&>(*first[1]).state;
    EXPECT_EQ(pass0.zWrite.val, 0);
    EXPECT_EQ(pass0.cull.val, 2);
    EXPECT_EQ(pass1.zWrite.val, 0);
    EXPECT_EQ(pass1.cull.val, 1);
    EXPECT_EQ(pass1.zTest.val, 2);
    // ZTest Less was written inside the second pass, so the first still has the default 4.
    EXPECT_EQ(FirstPass(*shader).state.zTest.val, 4);
    // A new sub-shader starts from the root state again: the ZWrite Off of the first one is gone
    // and the value is back at 1.
    const auto& other = static_cast<const ParserPass&>(*shader->subShaders[1]->passes[0]).state;
    EXPECT_EQ(other.zWrite.val, 1);
}

TEST(SurfexParser, EachPassKeepsItsOwnStateAndBlocksCopyDownIntoIt)
{
    // A pass's commands and its Material, Fog and Stencil blocks land in that pass only; the next pass, in
    // the same sub-shader or in the next category, starts again from the state around it.
    ShaderErrors errors;
    auto shader = Parse("Shader \"S\" { Category { Tags { \"Outer\"=\"1\" } ZWrite Off SubShader { "
                        "Pass { Name \"one\" Tags { \"Inner\"=\"2\" } Cull Front "
                        "Material { Diffuse (1,0,0,1) Shininess 0.25 } Fog { Mode Linear Density 0.5 } "
                        "Stencil { Ref 3 Comp Never } ZTest Less } "
                        "Pass { Material { Ambient (0,0,1,1) } } } } "
                        "Category { SubShader { Pass { Name \"three\" } } } }",
                        errors);
    // The message is chosen with a test for an empty list because begin() of an empty error list
    // must not be dereferenced, and a null shader need not come with a message.
    ASSERT_TRUE(shader) << (errors.GetErrors().empty() ? "" : errors.GetErrors().begin()->message);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    ASSERT_EQ(shader->subShaders[0]->passes.size(), 2u);
    const ParsedRenderState& one = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]).state;
    const ParsedRenderState& two = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[1]).state;
    const ParsedRenderState& three = static_cast<const ParserPass&>(*shader->subShaders[1]->passes.at(0)).state;
    EXPECT_EQ(one.name, "ONE");
    // One tag comes from the category and one from the pass's own list. The second pass below has
    // only the category's, which shows that "Inner" was not written into the shared surroundings.
    EXPECT_EQ(one.tags.size(), 2u);
    EXPECT_EQ(one.tags.count(GetShaderTagID("Inner")), 1u);
    EXPECT_EQ(one.zWrite.val, 0);
    EXPECT_EQ(one.cull.val, 1);
    EXPECT_EQ(one.zTest.val, 2);
    EXPECT_EQ(one.matDiffuse.comps[0].val, 1.0f);
    // Ambient is set by the second pass alone, and Diffuse by the first alone. Checking both
    // fields in both passes catches a material block that writes into a state the passes share.
    EXPECT_EQ(one.matAmbient.comps[2].val, 0.0f);
    EXPECT_EQ(one.shininess.val, 0.25f);
    EXPECT_EQ(one.fogMode, 1);
    EXPECT_EQ(one.fogDensity.val, 0.5f);
    EXPECT_EQ(one.stencilRef.val, 3.0f);
    EXPECT_EQ(one.stencil.comp.val, 1.0f);

    EXPECT_EQ(two.name, "");
    EXPECT_EQ(two.tags.size(), 1u);
    EXPECT_EQ(two.tags.count(GetShaderTagID("Outer")), 1u);
    EXPECT_EQ(two.zWrite.val, 0);
    EXPECT_EQ(two.cull.val, 2);
    EXPECT_EQ(two.zTest.val, 4);
    EXPECT_EQ(two.matDiffuse.comps[0].val, 0.0f);
    EXPECT_EQ(two.matAmbient.comps[2].val, 1.0f);
    EXPECT_EQ(two.shininess.val, 0.0f);
    EXPECT_EQ(two.fogMode, -1);
    EXPECT_EQ(two.stencilRef.val, 0.0f);
    EXPECT_EQ(two.stencil.comp.val, 8.0f);

    EXPECT_EQ(three.name, "THREE");
    // The second category has no tags and no ZWrite of its own, so the last pass shows that the
    // first category's settings were dropped when it closed.
    EXPECT_TRUE(three.tags.empty());
    EXPECT_EQ(three.zWrite.val, 1);
    EXPECT_EQ(three.matAmbient.comps[2].val, 0.0f);
}

TEST(SurfexParser, ChannelBindings)
{
    ShaderErrors errors;
    auto shader = Parse(OnePass("BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 "
                                "Bind \"normal\", color Bind \"Color\", Color }"),
                        errors);
    ASSERT_TRUE(shader);
    const ParsedChannelBindings& b = FirstPass(*shader).state.channels;
    // targetSource is indexed by target and holds the source bound to it: vertex is source 0 on
    // target 1, texcoord source 3 on target 5, and Color source 2 on target 2. The two masks hold
    // one bit for each target and source in use.
    EXPECT_EQ(b.targetSource[1], 0);
    EXPECT_EQ(b.targetSource[5], 3);
    EXPECT_EQ(b.targetSource[2], 2);
    EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 5) | (1u << 2));
    EXPECT_EQ(b.sourceMask, (1u << 0) | (1u << 3) | (1u << 2));
    EXPECT_TRUE(errors.Contains("Invalid channel binding (1 to 2)", 0, false));

    ParsedChannelBindings direct;
    // Source -1 is accepted for target 20. Its mask bit is expected at 31, which is -1 reduced to
    // the range 0 to 31, so bit 31 of sourceMask belongs to no ordinary source number.
    EXPECT_TRUE(direct.Bind(-1, 20, true, nullptr));
    EXPECT_EQ(direct.targetSource[20], -1);
    EXPECT_EQ(direct.sourceMask, 1u << 31);
    // The same pair is refused or taken depending on the third argument alone, and the refused
    // call must leave the target open for the second one.
    EXPECT_FALSE(direct.Bind(1, 1, true, nullptr));
    EXPECT_TRUE(direct.Bind(1, 1, false, nullptr));
}

TEST(SurfexParser, PropertiesBlock)
{
    ShaderErrors errors;
    // The properties cover each default form the parser takes: a colour with three parts,
    // four-part vectors, plain numbers, a range, and textures with and without settings in their
    // braces. The parts after the sub-shader may follow each other directly, and the number after
    // the Fallback name is accepted as well.
    auto shader = Parse("Shader \"P\" { Properties { "
                        "[HideInInspector] [MyAttr] _Color (\"Tint\", Color) = (1, 0.5, 0) "
                        "[perrendererdata] _Vec (\"V\", Vector) = (1,2,3,4) "
                        "_F (\"F\", Float) = 2.5 _I (\"I\", Int) = (1,2,3,4) "
                        "_R (\"R\", Range(0, 10)) = 3 "
                        "[Attr(x, 2)] _MainTex (\"Base\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] LightmapMode } "
                        "_Cube (\"C\", Cube) = \"\" {} "
                        "} SubShader { Pass { } } Fallback \"X\", 2 CustomEditor \"Ed\" Dependency \"a\" = \"b\" }",
                        errors);
    ASSERT_TRUE(shader) << (errors.GetErrors().empty() ? "" : errors.GetErrors().begin()->message);
    const auto& p = shader->properties;
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].kind, kShaderPropertyColor);
    // HideInInspector becomes flag 1 and is left out of the attribute list, which keeps only
    // MyAttr. The next property's attribute is written in lower case and still becomes flag 2.
    EXPECT_EQ(p[0].flags, 1);
    EXPECT_EQ(p[0].attributes, std::vector<std::string>{"MyAttr"});
    EXPECT_EQ(p[0].defaultValue[3], 1.0f);
    EXPECT_EQ(p[0].description, "Tint");
    EXPECT_EQ(p[1].flags, 2);
    EXPECT_EQ(p[1].kind, kShaderPropertyVector);
    EXPECT_EQ(p[2].kind, kShaderPropertyFloat);
    EXPECT_EQ(p[2].defaultValue[0], 2.5f);
    // The kind follows the default value here: the property is declared Int, but a default with
    // four parts makes it a vector.
    EXPECT_EQ(p[3].kind, kShaderPropertyVector);
    EXPECT_EQ(p[4].kind, kShaderPropertyRange);
    EXPECT_EQ(p[4].defaultValue[0], 3.0f);
    // A range keeps its default in element 0 and its upper limit, here 10, in element 2.
    EXPECT_EQ(p[4].defaultValue[2], 10.0f);
    EXPECT_EQ(p[5].kind, kShaderPropertyTexture);
    // An attribute with arguments is kept as one string, with the brackets, comma and space as
    // written.
    EXPECT_EQ(p[5].attributes, std::vector<std::string>{"Attr(x, 2)"});
    EXPECT_EQ(p[5].textureDefault.defaultTextureName, "white");
    EXPECT_EQ(p[5].textureDefault.dimension, 2);
    EXPECT_EQ(p[5].textureDefault.texGenMode, 1);
    EXPECT_EQ(p[5].textureDefault.matrixName, "_M");
    EXPECT_EQ(p[6].textureDefault.dimension, 4);
    EXPECT_EQ(shader->fallback, "X");
    EXPECT_EQ(shader->customEditor, "Ed");
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].second, "b");
}

TEST(SurfexParser, ProgramsAndSubPrograms)
{
    ShaderErrors errors;
    const std::string text =
        "Shader \"G\" { SubShader { Pass {\n"
        "Program \"vp\" { SubProgram \"gles3\" { \"skipped\" } SubProgram \"gles \" { Keywords { \"SPOT\" \"POINT\" }\n"
        "Bind \"vertex\" Vertex Bind \"tangent\" ATTR3 Float 0 [_A] Vector 1 [_B] Vector 2 [_C] 3 Matrix 4 [_M] "
        "MatrixHalf 8 [_H] 3 ScalarInt 9 [_I] VectorBool 10 [_V] 2 ConstBuffer \"cb\" 64 Float 0 [_InCB] "
        "BindCB \"cb\" 1 SetBuffer 2 [_Buf] SetTexture 0 [_T] 2D 3 SetTexture [_U] Cube SetTexture 5 [_W] 3D "
        "\"text\" } }\n"
        "Program \"vp\" { SubProgram { \"second\" } }\n"
        "Program \"xp\" { }\n"
        "} } }";
    auto shader = Parse(text, errors, 8);
    ASSERT_TRUE(shader);
    // Both messages are errors, yet the shader is still returned. The later "vp" block replaces
    // the earlier one, so the only sub-program left is "second", which names no platform and is
    // kept.
    EXPECT_TRUE(errors.Contains("Shader program of type 'vp' already exists", 4, false));
    EXPECT_TRUE(errors.Contains("Shader program had errors", 5, false));
    const ParserPass& pass = FirstPass(*shader);
    ASSERT_TRUE(pass.programs[kProgramVertex]);
    ASSERT_EQ(pass.programs[kProgramVertex]->subPrograms.size(), 1u);
    EXPECT_EQ(pass.programs[kProgramVertex]->subPrograms[0]->text, "second");

    // Without the duplicate the gles sub-program is the one kept.
    ShaderErrors errors2;
    // Cuts the text just before the second "vp" block and closes the pass, the sub-shader and the
    // shader again. The search string has a brace right after SubProgram, so it cannot match the
    // first block, where a platform name stands there.
    const std::string single = text.substr(0, text.find("Program \"vp\" { SubProgram {")) + "} } }";
    auto shader2 = Parse(single, errors2, 8);
    ASSERT_TRUE(shader2);
    const auto& subPrograms = FirstPass(*shader2).programs[kProgramVertex]->subPrograms;
    ASSERT_EQ(subPrograms.size(), 1u);
    const ParsedSubProgram& sp = *subPrograms[0];
    EXPECT_EQ(sp.text, "text");
    EXPECT_EQ(sp.keywordMask, ShaderKeywordSet((1u << 0) | (1u << 3)));
    EXPECT_EQ(sp.bindings.targetSource[1], 0);
    EXPECT_EQ(sp.bindings.targetSource[16], 5);
    // Only parameters outside the constant buffer are counted: _A, _B, _C, _I and _V. The Float
    // after ConstBuffer belongs to that buffer and is checked there. A vector without a count has
    // 4 components, and a number after the name overrides that, as the 3 for _C does.
    ASSERT_EQ(sp.valueParams.size(), 5u);
    EXPECT_EQ(sp.valueParams[0].count, 1);
    EXPECT_EQ(sp.valueParams[1].count, 4);
    EXPECT_EQ(sp.valueParams[2].count, 3);
    EXPECT_EQ(sp.valueParams[3].type, 1);
    EXPECT_EQ(sp.valueParams[4].type, 2);
    EXPECT_EQ(sp.valueParams[4].count, 2);
    ASSERT_EQ(sp.matrixParams.size(), 2u);
    EXPECT_EQ(sp.matrixParams[0].count, 4);
    EXPECT_EQ(sp.matrixParams[1].type, 3);
    EXPECT_EQ(sp.matrixParams[1].count, 3);
    ASSERT_EQ(sp.constantBuffers.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].size, 64);
    ASSERT_EQ(sp.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].valueParams[0].name, "_InCB");
    ASSERT_EQ(sp.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sp.constantBufferBindings[0].index, 1);
    ASSERT_EQ(sp.bufferParams.size(), 1u);
    ASSERT_EQ(sp.textureParams.size(), 3u);
    EXPECT_EQ(sp.textureParams[0].sampler, 3);
    // The second texture gives no index and takes 1 for both index and sampler, following texture
    // 0. The third gives index 5 but no sampler, so the sampler is 5 too; the first shows that a
    // written sampler, 3, may differ from its index.
    EXPECT_EQ(sp.textureParams[1].index, 1);
    EXPECT_EQ(sp.textureParams[1].sampler, 1);
    EXPECT_EQ(sp.textureParams[1].dimension, 4);
    EXPECT_EQ(sp.textureParams[2].index, 5);
    EXPECT_EQ(sp.textureParams[2].sampler, 5);

    // Renderer kind 10 wants "glesdesktop ": both platform sub-programs are skipped.
    ShaderErrors errors3;
    auto shader3 = Parse(single, errors3, 10);
    ASSERT_TRUE(shader3);
    // The program object is still created when every one of its sub-programs is skipped, so a
    // reader has to expect an empty list as well as a null pointer.
    EXPECT_TRUE(FirstPass(*shader3).programs[kProgramVertex]->subPrograms.empty());
}

// Sub-programs whose platform texts and binding names alternate, repeat and differ only in case: each keeps
// or skips, and binds, by its own text (the parser keeps the last answers of its look-ups).
TEST(SurfexParser, AlternatingPlatformsAndBindingNamesEachGetTheirOwnAnswer)
{
    struct Variant
    {
        std::string platforms;
        std::string source;
        bool kept;
        int channel; // the source channel bound to the Vertex target, -1 when the name is none
    };
    // The platform text is a list in which "gles " must occur: "d3d9 gles " matches and "gles3"
    // does not. Platforms are case-sensitive, since "GLES " is skipped, while channel names are
    // not, since "VERTEX" binds source 0. An empty platform text is skipped, unlike a sub-program
    // with no platform text at all. An unknown name such as "bogus" leaves the target at -1 but
    // keeps the sub-program.
    const Variant variants[] = {
        {"gles ", "vertex", true, 0},    {"gles ", "vertex", true, 0},    {"gles3", "normal", false, -1},
        {"gles ", "normal", true, 1},    {"gles3", "normal", false, -1},  {"d3d9 gles ", "VERTEX", true, 0},
        {"gles ", "texcoord", true, 3},  {"GLES ", "tangent", false, -1}, {"gles ", "bogus", true, -1},
        {"gles ", "texcoord1", true, 4}, {"", "vertex", false, -1},       {"opengl gles ", "color", true, 2}};
    std::string programs;
    for (const Variant& v : variants)
        programs += "SubProgram \"" + v.platforms + "\" { Bind \"" + v.source + "\" Vertex \"" + v.platforms +
                    "|" + v.source + "\" }\n";
    ShaderErrors errors;
    auto shader = Parse(OnePass("Program \"vp\" {\n" + programs + "}"), errors, 8);
    ASSERT_TRUE(shader);
    const auto& kept = FirstPass(*shader).programs[kProgramVertex]->subPrograms;
    // `next` walks the kept list while the loop walks the full table, so order is checked along
    // with content. The final comparison with the size catches sub-programs kept beyond those
    // expected.
    size_t next = 0;
    for (const Variant& v : variants)
    {
        if (!v.kept)
            continue;
        SCOPED_TRACE(v.platforms + "|" + v.source);
        ASSERT_LT(next, kept.size());
        const ParsedSubProgram& sp = *kept[next++];
        EXPECT_EQ(sp.text, v.platforms + "|" + v.source);
        EXPECT_EQ(sp.bindings.targetSource[1], v.channel);
    }
    EXPECT_EQ(next, kept.size());
}

// Keyword lists: each name's bit from the registry, the same bit for a name wherever it stands in a parse;
// names are registered only from whole lists of the sub-programs that are kept.
// Program texts kept as views of the shader text are the same texts as the copies, and lie inside the text
// (the copies outside it). The text sits in a buffer of exactly its size, so nothing may read past its end.
TEST(SurfexParser, ProgramTextViewsAreTheCopiesTexts)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> programs; // every sub-program's text, pass by pass, in program-type order
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string longText = "!!GLES " + std::string(5000, 'x') + "\n" + std::string(40, 'y');
    const Case cases[] = {
        {"one text", OnePass("Program \"vp\" { SubProgram \"gles \" { \"!!GLES a\" } }"), {"!!GLES a"}},
        {"after a byte-order mark", bom + OnePass("Program \"fp\" { SubProgram \"gles \" { \"!!GLES b\" } }"),
         {"!!GLES b"}},
        {"the last literal wins",
         OnePass("Program \"vp\" { SubProgram \"gles \" { \"first\" Float 0 [_A] \"second\" } }"), {"second"}},
        {"an empty text", OnePass("Program \"vp\" { SubProgram \"gles \" { \"\" } }"), {""}},
        {"a long text with line breaks",
         OnePass("Program \"vp\" { SubProgram \"gles \" { \"" + longText + "\" } }"), {longText}},
        {"a skipped sub-program beside a kept one",
         OnePass("Program \"vp\" { SubProgram \"gles3\" { \"skipped\" } SubProgram \"gles \" { \"kept\" } }"),
         {"kept"}},
        {"several passes and types",
         "Shader \"M\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"v1\" } SubProgram { \"v2\" } } "
         "Program \"fp\" { SubProgram \"gles \" { \"f1\" } } } Pass { Program \"fp\" { SubProgram { \"f2\" } } } } }",
         {"v1", "v2", "f1", "f2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The text ends where readable memory ends: a view or copy that reads past it stops the test.
        const TextBeforeAGuardPage exact(c.text);
        const char* const begin = exact.Text();
        ASSERT_NE(begin, nullptr);
        const char* const end = begin + c.text.size();
        // Both storages parse the same buffer, so any difference between the two results comes
        // from the storage alone.
        for (ProgramTextStorage storage : {kProgramTextCopies, kProgramTextViews})
        {
            SCOPED_TRACE(storage == kProgramTextViews ? "views" : "copies");
            ShaderErrors errors;
            auto shader = ParseShaderText(begin, c.text.size(), 8, errors, nullptr, storage);
            ASSERT_TRUE(shader);
            std::vector<std::string> texts;
            // The order is pass, then program slot, then sub-program, so vertex texts come before
            // fragment texts whatever their order in the source. The cast needs every pass in
            // these cases to be a normal one.
            for (const auto& pass : shader->subShaders.at(0)->passes)
                for (const auto& program : static_cast<const ParserPass&>(*pass).programs)
                    if (program)
                        for (const auto& sub : program->subPrograms)
                        {
                            texts.emplace_back(sub->text.View());
                            // The end is compared with < and not <= because a view is always
                            // followed by its closing quote, which is still part of the text; the
                            // read of data()[size()] below relies on that. An empty literal passes
                            // too, as its view sits right at that quote.
                            const bool inside = sub->text.data() >= begin && sub->text.data() + sub->text.size() < end;
                            EXPECT_EQ(inside, storage == kProgramTextViews) << texts.back();
                            EXPECT_EQ(sub->text.IsView(), storage == kProgramTextViews);
                            if (storage == kProgramTextViews)
                            {
                                EXPECT_EQ(sub->text.data()[sub->text.size()], '"'); // the literal's own end
                            }
                            else
                            {
                                EXPECT_EQ(sub->text.TerminatedCopy()[sub->text.size()], '\0');
                            }
                        }
            EXPECT_EQ(texts, c.programs);
        }
    }
}

TEST(SurfexParser, KeywordListsTakeTheRegistrysBits)
{
    // Goes through the registry slot by slot and compares names. Asking GetShaderKeywordIndex for
    // the name would be a look-up by name, which is the thing being tested here.
    auto registered = [](const std::string& name) {
        for (int index = 0; index < kMaxShaderKeywords; ++index)
            if (GetShaderKeywordName(index) == name)
                return true;
        return false;
    };
    // The names are peculiar to this test. If another test registered KW_PARSE_SKIPPED or
    // KW_PARSE_CUT, the checks that they are absent would fail, because the registry is not tied
    // to one parse.
    const std::string text = "Shader \"K\" { SubShader { Pass { Program \"vp\" {\n"
                             "SubProgram \"gles \" { Keywords { \"KW_PARSE_A\" \"SPOT\" } \"a\" }\n"
                             "SubProgram \"gles3\" { Keywords { \"KW_PARSE_SKIPPED\" } \"s\" }\n"
                             "SubProgram \"gles \" { Keywords { \"KW_PARSE_B\" \"KW_PARSE_A\" \"KW_PARSE_A\" } \"b\" }\n"
                             "SubProgram \"gles \" { Keywords { } \"c\" }\n"
                             "} } } }";
    ShaderErrors errors;
    auto shader = Parse(text, errors, 8);
    ASSERT_TRUE(shader);
    const auto& subPrograms = FirstPass(*shader).programs[kProgramVertex]->subPrograms;
    ASSERT_EQ(subPrograms.size(), 3u);
    const ShaderKeywordSet a = ShaderKeywordBit(GetShaderKeywordIndex("KW_PARSE_A"));
    const ShaderKeywordSet b = ShaderKeywordBit(GetShaderKeywordIndex("KW_PARSE_B"));
    EXPECT_EQ(subPrograms[0]->keywordMask, a | ShaderKeywordBit(GetShaderKeywordIndex("SPOT")));
    // KW_PARSE_A stands twice in this list and once in an earlier one; it adds the same single bit
    // each time, and the order of the names makes no difference to the mask.
    EXPECT_EQ(subPrograms[1]->keywordMask, b | a);
    EXPECT_EQ(subPrograms[2]->keywordMask, 0u);
    EXPECT_FALSE(registered("KW_PARSE_SKIPPED"));
    // A list that a syntax error cuts registers nothing.
    ShaderErrors cut;
    // The "(" breaks the list after a complete name has been read, so this fails if names are
    // registered as they are scanned and not when the list closes.
    EXPECT_FALSE(Parse("Shader \"K\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Keywords { "
                       "\"KW_PARSE_CUT\" ( } } } } } }",
                       cut, 8));
    EXPECT_FALSE(registered("KW_PARSE_CUT"));
}

// Keyword names of one length that differ in one byte (the last, or one inside the first eight), shorter
// and longer than eight bytes: each name keeps its own bit when the parse meets it again.
TEST(SurfexParser, KeywordNamesDifferingInOneByteKeepTheirOwnBits)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const size_t length : {size_t(7), size_t(8), size_t(9), size_t(17)})
    {
        // The three letters, length - 4 fillers and the final letter add up to the length: 3 + 3 +
        // 1 = 7 for the first. A length below 4 would wrap around in size_t.
        const std::string stem = "KWL" + std::string(length - 4, 'x');
        pairs.emplace_back(stem + "A", stem + "B");
    }
    // Here the difference is in the fifth character and the ends are the same, so comparing only
    // the tails of the names would mix the two up.
    pairs.emplace_back("KWLxAxxxxxxxxxxxx", "KWLxBxxxxxxxxxxxx");
    // Builds one sub-program that lists the first names of the pairs, the second names, or both.
    // The list with both comes first in the text, so the two later lists meet names the parse has
    // already seen.
    auto list = [&](bool first, bool second) {
        std::string names;
        for (const auto& [a, b] : pairs)
            names += (first ? " \"" + a + "\"" : std::string()) + (second ? " \"" + b + "\"" : std::string());
        return "SubProgram \"gles \" { Keywords {" + names + " } \"t\" }\n";
    };
    ShaderErrors errors;
    auto shader = Parse("Shader \"K\" { SubShader { Pass { Program \"vp\" {\n" + list(true, true) +
                            list(false, true) + list(true, false) + "} } } }",
                        errors, 8);
    ASSERT_TRUE(shader);
    const auto& subPrograms = FirstPass(*shader).programs[kProgramVertex]->subPrograms;
    ASSERT_EQ(subPrograms.size(), 3u);
    ShaderKeywordSet firsts = 0, seconds = 0;
    for (const auto& [a, b] : pairs)
    {
        firsts |= ShaderKeywordBit(GetShaderKeywordIndex(a));
        seconds |= ShaderKeywordBit(GetShaderKeywordIndex(b));
    }
    // Without this the masks below could agree even if both names of every pair had been given the
    // same bit.
    EXPECT_NE(firsts, seconds);
    EXPECT_EQ(subPrograms[0]->keywordMask, firsts | seconds);
    EXPECT_EQ(subPrograms[1]->keywordMask, seconds);
    EXPECT_EQ(subPrograms[2]->keywordMask, firsts);
}

TEST(SurfexParser, GrabAndUsePasses)
{
    ShaderErrors errors;
    auto shader = Parse("Shader \"T\" { SubShader { GrabPass { Name \"grab\" \"_Tex\" Tags { \"A\"=\"1\" } "
                        "Tags { \"A\"=\"2\" } } UsePass \"Other/PASS\" } Fallback Off }",
                        errors);
    ASSERT_TRUE(shader);
    const auto& passes = shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 2u);
    // The type is asserted before each cast, since the casts themselves check nothing.
    ASSERT_EQ(passes[0]->type, kPassGrab);
    const auto& grab = static_cast<const ParserGrabPass&>(*passes[0]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Tex");
    // The grab pass has two Tags blocks that both set "A". Between blocks the first wins, so the
    // value is "1", in contrast to repeats within one list.
    EXPECT_EQ(grab.tags.at(GetShaderTagID("A")), GetShaderTagID("1"));
    ASSERT_EQ(passes[1]->type, kPassUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*passes[1]).passName, "Other/PASS");
    // Fallback Off is recorded in a flag of its own and leaves the name empty, so an empty name
    // alone does not tell "off" from "not given".
    EXPECT_TRUE(shader->fallbackOff);
    EXPECT_TRUE(shader->fallback.empty());
}

TEST(SurfexParser, ErrorsWithTheirLines)
{
    struct Case
    {
        std::string text;
        const char* message;
        int line;
    };
    // 3000 open categories run past the parser's nesting limit, while the 2000 further down must
    // still parse, so the limit lies between them. In `braces` the second "{" is already wrong, so
    // that text gives a syntax error and never gets deep.
    std::string deep = "Shader \"D\" {\n";
    for (int i = 0; i < 3000; ++i)
        deep += "Category { ";
    std::string braces = "Shader \"B\" {\n" + std::string(100000, '{');
    // The NUL case gives its length, 16, because a std::string made from a plain literal would
    // stop at the NUL. Several texts end in the middle of a statement, a string or a comment, and
    // then the expected line is the one where the text ran out.
    const Case cases[] = {
        {"Shader \"T\" { SubShader { } }", "Parse error: syntax error", 1},
        {"Shader \"T\" {\n SubShader {\n Pass {\n Blend Foo", "Parse error: syntax error", 4},
        {"Shader \"T\" { SubShader { Pass { } } }\n}", "Parse error: syntax error", 2},
        {"Shader \"T\" { SubShader { Pass { } } ", "Parse error: syntax error", 1},
        {"", "Parse error: syntax error", 1},
        {"Shader \"T\" { /* open", "Parse error: Block comment not closed (EOF in comment)", 1},
        {"Shader \"T\" {\n#error stop here\n", "stop here", 2},
        {"Shader \"T\" { \"unterminated } ", "Parse error: syntax error", 1},
        {"Shader \"T\" { SubShader { Pass { $ } } }", "Parse error: syntax error", 1},
        {"Shader \"T\" { \xEF\xBB\xBF }", "Parse error: syntax error", 1},
        {std::string("Shader \"T\" {\n\0 }", 16), "Parse error: NUL character in shader text", 2},
        {deep, "Parse error: memory exhausted", 2},
        {braces, "Parse error: syntax error", 2},
        {"Shader \"" + std::string(5000, 'n') + "\" { " + std::string(5000, 'x') + " }",
         "Parse error: syntax error", 1},
        {"Shader \"\" { SubShader { Pass { Program \"zz\" { SubProgram \"", "Parse error: syntax error", 1},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_FALSE(Parse(c.text, errors)) << c.text.substr(0, 60);
        // A row does not say whether its message is an error or a warning, so either is accepted.
        // The printed text is cut to 60 characters because some cases run to many thousands.
        EXPECT_TRUE(errors.Contains(c.message, c.line, false) || errors.Contains(c.message, c.line, true))
            << c.text.substr(0, 60) << " → "
            << (errors.GetErrors().empty() ? "no error" : errors.GetErrors().begin()->message + " @" +
                                                               std::to_string(errors.GetErrors().begin()->line));
    }
    // A deep but allowed nesting parses.
    std::string allowed = "Shader \"D\" { ";
    for (int i = 0; i < 2000; ++i)
        allowed += "Category { ";
    allowed += "SubShader { Pass { } }";
    for (int i = 0; i < 2000; ++i)
        allowed += " }";
    allowed += " }";
    ShaderErrors errors;
    EXPECT_TRUE(Parse(allowed, errors));
}

// The scanner reads plain tokens ahead of the parser, but nothing that reports: what stands after the token
// a parse stops at is never read, and the errors of the parser and of the scanner carry the lines of the
// tokens they are about. Each case: the text and every error and warning it gives.
TEST(SurfexParser, ErrorsComeOnlyFromTheTextReadAndCarryTheirLines)
{
    struct Expected
    {
        const char* message;
        int line;
        bool warning;
    };
    struct Case
    {
        std::string text;
        std::vector<Expected> errors;
        bool parses = false;
    };
    const Case cases[] = {
        {"Shader \"T\" { SubShader { Pass { Blend Foo } } }\n#warning later\n/* open",
         {{"Parse error: syntax error", 1, false}}},
        {"Shader \"T\" { } }\n\n#error never\n", {{"Parse error: syntax error", 1, false}}},
        {std::string("Shader \"T\" { } } ") + '\0' + " /*", {{"Parse error: syntax error", 1, false}}},
        {"Shader \"T\" {\nSubShader { Pass {\nProgram \"zz\" { }\n#warning after the program\n} } }",
         {{"Shader program had errors", 3, false}, {"after the program", 4, true}},
         true},
        {"Shader \"T\" {\n#warning one\nSubShader {\n\n Pass { }\n#warning two\n}\n}\n#line 90\n$",
         {{"one", 2, true}, {"two", 5, true}, {"Parse error: syntax error", 90, false}}}, // a directive's break is not counted
        {"Shader \"T\" { SubShader { Pass {\n\"a\nb\"\n} } }", {{"Parse error: syntax error", 3, false}}},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(c.text, errors) != nullptr, c.parses) << c.text;
        std::string all;
        for (const ShaderError& error : errors.GetErrors())
            all += " [" + error.message + " @" + std::to_string(error.line) + (error.warning ? " w]" : "]");
        // Matching the count and then finding each expected message rules out extra messages
        // without fixing their order.
        EXPECT_EQ(errors.GetErrors().size(), c.errors.size()) << c.text << ":" << all;
        for (const Expected& expected : c.errors)
            EXPECT_TRUE(errors.Contains(expected.message, expected.line, expected.warning))
                << c.text << ": " << expected.message << " @" << expected.line << ", given" << all;
    }
}

// The texts a parse copies for its look-ups by name come from the parse's own temporary-text stack and are
// all given back: after an accepted parse, after one rejected in the middle of a statement, and after a
// text too long for the block (which spills to the overflow label and returns there too).
TEST(SurfexParser, TemporaryTextsAreGivenBackToTheParsesStack)
{
    // The parser's temporary block holds 0x8000 = 32768 bytes, so a value of 40000 characters
    // cannot fit in it.
    const std::string longValue(40000, 'v');
    struct Case
    {
        const char* label;
        std::string text;
        int result;
        bool overflows;
    };
    const Case cases[] = {
        {"look-ups by name",
         OnePass("BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 } Blend [_Src] [_Dst] "
                 "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"!!GLES\" } } "
                 "SetTexture [_MainTex] { Matrix [_TexMatrix] combine texture }",
                 "Tags { \"RenderType\"=\"Opaque\" }"),
         kParseAccepted, false},
        {"rejected inside a texture stage that holds its name",
         OnePass("SetTexture [_MainTex] { Matrix [_TexMatrix] Bogus }"), kParseSyntaxError, false},
        {"a tag value longer than the block", OnePass("", "Tags { \"LongTag\"=\"" + longValue + "\" }"),
         kParseAccepted, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ShaderErrors errors;
        // The context is set up by hand because its temporary stack has to be inspected after the
        // parse. The root state, the result and the scanner's text must all be in place before
        // ParseShaderTokens runs; the root state's ownership moves to the context.
        ParseContext context(&errors);
        EXPECT_STREQ(context.tempStrings.GetName(), "ALLOC_TEMP_STRINGS");
        EXPECT_EQ(context.tempStrings.GetBlockSize(), size_t(0x8000));
        context.rendererKind = 8;
        auto root = std::make_unique<ParsedRenderState>();
        InitDefaultRenderState(*root);
        context.PushRootState(std::move(root));
        context.result = std::make_unique<ParsedShader>();
        context.scanner.BeginText(c.text.data(), c.text.size());
        EXPECT_EQ(ParseShaderTokens(context), c.result);
        context.scanner.EndText();
        EXPECT_EQ(errors.HasErrors(), c.result != kParseAccepted);

        // The peak proves that the stack was used at all; otherwise the checks for emptiness below
        // would pass on a parser that never touched it.
        EXPECT_GT(context.tempStrings.GetPeakAllocatedMemorySize(), 0u) << "the look-ups used the stack";
        // These are read while the context is still alive, so the parse itself must have given the
        // texts back, even when a syntax error left a texture stage unfinished.
        EXPECT_TRUE(context.tempStrings.IsEmpty());
        EXPECT_EQ(context.tempStrings.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(context.tempStrings.GetNumberOfAllocations(), 0u);
        EXPECT_EQ(context.tempStrings.GetOverflowBytes(), 0u);
        // Compares a yes-or-no answer: the peak has to exceed the 40000 characters of the long
        // value exactly in the case marked as overflowing. A small spill elsewhere would not be
        // noticed here.
        EXPECT_EQ(context.tempStrings.GetPeakOverflowBytes() > longValue.size(), c.overflows);
    }

    // The copied texts are the names themselves.
    ShaderErrors errors;
    auto shader = Parse(cases[0].text, errors);
    ASSERT_TRUE(shader);
    const ParserPass& pass = FirstPass(*shader);
    ASSERT_EQ(pass.textureStages.size(), 1u);
    EXPECT_EQ(pass.textureStages[0].textureName, ShaderPropertyName::Init("_MainTex"));
    EXPECT_EQ(pass.textureStages[0].matrixName, ShaderPropertyName::Init("_TexMatrix"));
    EXPECT_EQ(shader->subShaders.at(0)->tags.at(GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    ShaderErrors longErrors;
    auto longTagged = Parse(cases[2].text, longErrors);
    ASSERT_TRUE(longTagged);
    EXPECT_EQ(longTagged->subShaders.at(0)->tags.at(GetShaderTagID("LongTag")),
              GetShaderTagID(longValue.c_str()));
}

TEST(SurfexParserThreads, TwoParsesAtOnceDoNotMeet)
{
    const std::string a = OnePass("ZTest Greater Blend One [_X] ColorMask RGB", "Tags { \"Queue\"=\"A\" }");
    const std::string b = OnePass("ZWrite Off Fog { Mode Exp } Program \"vp\" { SubProgram \"gles \" { "
                                  "Keywords { \"THREAD_KEYWORD\" } Vector 0 [_ThreadVector] \"t\" } } "
                                  "SetTexture [_T] { Combine Texture * Primary }");
    // Failures are counted in an int that belongs to one thread and is read only after join, so no
    // locking is needed. The shader and the errors are local to each round; what the two threads
    // share are the registries of names, tags and keywords.
    auto worker = [](const std::string& text, int* failures) {
        for (int i = 0; i < 200; ++i)
        {
            ShaderErrors errors;
            auto shader = ParseShaderText(text.data(), text.size(), 8, errors);
            if (!shader || !errors.GetErrors().empty())
                ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    // std::thread copies its arguments, so std::cref passes the text by reference. The strings and
    // counters outlive both threads because the joins come before the end of the test.
    std::thread first(worker, std::cref(a), &failuresA);
    std::thread second(worker, std::cref(b), &failuresB);
    first.join();
    second.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}

TEST(SurfexParser, PassesShareTheTagsAroundThemUntilTheyReadTheirOwn)
{
    // Passes copy the tags of the blocks around them; a pass reading a Tags block of its own keeps them to
    // itself (first wins against what it copied), and the sub-shader and the other passes keep theirs.
    ShaderErrors errors;
    // The first sub-shader has four passes: one without tags, one with its own, one with an empty
    // block, and one after a further Tags block of the sub-shader. Its "C" comes too late for the
    // first three passes and reaches only the fourth and the sub-shader itself.
    auto shader = Parse("Shader \"S\" { Category { Tags { \"Queue\"=\"Outer\" } SubShader { Tags { \"A\"=\"1\" } "
                        "Pass { } Pass { Tags { \"Queue\"=\"Own\" \"B\"=\"2\" } } Pass { Tags { } } "
                        "Tags { \"C\"=\"3\" } Pass { } } SubShader { Pass { } } } SubShader { Pass { } } }",
                        errors);
    ASSERT_TRUE(shader) << (errors.GetErrors().empty() ? "" : errors.GetErrors().begin()->message);
    ASSERT_EQ(shader->subShaders.size(), 3u);
    const auto tag = [](const char* name) { return GetShaderTagID(name); };
    // The return type is spelled out because a lambda would otherwise return a copy of the state,
    // and the sharing checks are about the tag maps inside the tree.
    const auto stateOf = [&](size_t subShader, size_t pass) -> const ParsedRenderState& {
        return static_cast<const ParserPass&>(*shader->subShaders.at(subShader)->passes.at(pass)).state;
    };
    ASSERT_EQ(shader->subShaders[0]->passes.size(), 4u);
    const ShaderTagMap aroundFirst{{tag("Queue"), tag("Outer")}, {tag("A"), tag("1")}};
    const ShaderTagMap own{{tag("Queue"), tag("Outer")}, {tag("A"), tag("1")}, {tag("B"), tag("2")}};
    const ShaderTagMap later{{tag("Queue"), tag("Outer")}, {tag("A"), tag("1")}, {tag("C"), tag("3")}};
    EXPECT_EQ(stateOf(0, 0).tags.Get(), aroundFirst);
    // The pass sets Queue to "Own", but the copied "Outer" came first and stays; only "B" is
    // added.
    EXPECT_EQ(stateOf(0, 1).tags.Get(), own);
    EXPECT_EQ(stateOf(0, 2).tags.Get(), aroundFirst);
    EXPECT_EQ(stateOf(0, 3).tags.Get(), later);
    EXPECT_EQ(shader->subShaders[0]->tags, later);
    EXPECT_EQ(stateOf(1, 0).tags.Get(), (ShaderTagMap{{tag("Queue"), tag("Outer")}}));
    EXPECT_EQ(shader->subShaders[1]->tags, (ShaderTagMap{{tag("Queue"), tag("Outer")}}));
    EXPECT_TRUE(stateOf(2, 0).tags.empty());
    EXPECT_TRUE(shader->subShaders[2]->tags.empty());

    // Equal contents would not be enough here: the two passes must hold the same shared map. The
    // empty Tags block of the third pass must therefore not make it take a copy.
    EXPECT_TRUE(stateOf(0, 0).tags.SharesWith(stateOf(0, 2).tags));
    EXPECT_FALSE(stateOf(0, 1).tags.SharesWith(stateOf(0, 0).tags));
    EXPECT_FALSE(stateOf(0, 3).tags.SharesWith(stateOf(0, 0).tags));
}

// "Program" blocks outside a pass (in a sub-shader's or a category's state list) go to the pending slots,
// which the next pass empties on entry: they reach no pass, yet a second one of a type before the next pass
// is still reported; a pass's own programs are its own.
TEST(SurfexParser, ProgramsOutsideAPassReachNoPassButAreStillCheckedForDuplicates)
{
    struct Case
    {
        const char* body; // the sub-shader's body
        std::vector<std::vector<const char*>> passPrograms; // per pass, the text of each slot 1-5 ("" none)
        int duplicates;                                     // "already exists" errors
    };
    // In the first case "A" and "C" are both pending, but a pass lies between them and empties the
    // slots, so nothing is reported. In the third, "C" and "D" meet without a pass between them
    // and count as one duplicate, while "E" is its pass's own. In the last, the duplicate lies
    // inside the pass and "B" replaces "A"; the empty row stands for the UsePass.
    const Case cases[] = {
        {"Program \"vp\" { SubProgram { \"A\" } } Pass { Program \"fp\" { SubProgram { \"B\" } } } "
         "Program \"vp\" { SubProgram { \"C\" } } Pass { }",
         {{"", "B", "", "", ""}, {"", "", "", "", ""}},
         0},
        {"Program \"vp\" { SubProgram { \"A\" } } Program \"vp\" { SubProgram { \"A2\" } } Pass { }",
         {{"", "", "", "", ""}},
         1},
        {"Pass { Program \"vp\" { SubProgram { \"A\" } } } Program \"vp\" { SubProgram { \"C\" } } "
         "Program \"vp\" { SubProgram { \"D\" } } Pass { Program \"vp\" { SubProgram { \"E\" } } }",
         {{"A", "", "", "", ""}, {"E", "", "", "", ""}},
         1},
        {"Pass { Program \"vp\" { SubProgram { \"A\" } } Program \"vp\" { SubProgram { \"B\" } } } "
         "UsePass \"X/Y\" Pass { Program \"hp\" { SubProgram { \"H\" } } }",
         {{"B", "", "", "", ""}, {}, {"", "", "", "H", ""}},
         1},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        const std::string text = std::string("Shader \"T\" { SubShader { ") + c.body + " } }";
        auto shader = Parse(text, errors);
        ASSERT_TRUE(shader) << c.body;
        int duplicates = 0;
        for (const ShaderError& error : errors.GetErrors())
            duplicates += error.message == "Shader program of type 'vp' already exists" ? 1 : 0;
        EXPECT_EQ(duplicates, c.duplicates) << c.body;
        const auto& passes = shader->subShaders.at(0)->passes;
        ASSERT_EQ(passes.size(), c.passPrograms.size()) << c.body;
        for (size_t p = 0; p < passes.size(); ++p)
        {
            if (passes[p]->type != kPassNormal)
                continue;
            const ParserPass& pass = static_cast<const ParserPass&>(*passes[p]);
            // Slot 0 is expected to stay empty, which is why the rows begin at slot 1.
            EXPECT_FALSE(pass.programs[0]);
            for (int slot = 1; slot < kProgramTypeCount; ++slot)
            {
                // Slot 1 is at index 0 of the row, so a row for a normal pass needs
                // kProgramTypeCount - 1 entries. The empty row is never indexed, because other
                // kinds of pass are skipped above.
                const std::string expected = c.passPrograms[p][size_t(slot - 1)];
                const auto& program = pass.programs[size_t(slot)];
                if (expected.empty())
                {
                    EXPECT_FALSE(program) << c.body << ", pass " << p << ", slot " << slot;
                    continue;
                }
                ASSERT_TRUE(program) << c.body << ", pass " << p << ", slot " << slot;
                ASSERT_EQ(program->subPrograms.size(), 1u);
                EXPECT_EQ(program->subPrograms[0]->text, expected) << c.body << ", pass " << p;
            }
        }
    }
}

// The parser walks the scanner's read-ahead queue itself and tells the scanner where it stands only before a
// message, so every message must carry the line it carries when the tokens come one at a time: a syntax
// error, a program's errors and a scanner's directive, placed at every token from before the first run's end
// to past the third's (runs of 32 tokens; "Properties { }" shifts the place by an odd count).
TEST(SurfexParser, MessagesCarryTheSameLinesWhereverTheReadAheadRunEnds)
{
    struct Event
    {
        const char* text;
        bool parses;
        int firstLine; // of the first message, from the event's first line
    };
    const Event events[] = {
        {"Blend Foo\n", false, 0},
        {"Program \"zz\" { }\n", true, 0},
        {"Program \"vp\" { }\nProgram \"vp\" { }\n", true, 1},
        {"#warning note\nZWrite Off\n", true, 0},
        {"LOD\n", false, 1}, // at the "}" after it
    };
    for (const Event& event : events)
        for (int properties = 0; properties < 2; ++properties)
            for (int fillers = 0; fillers < 50; ++fillers)
            {
                std::string text = "Shader \"T\" {\n";
                if (properties != 0)
                    text += "Properties { }\n";
                text += "SubShader { Pass {\n";
                // Every third filler ends in a carriage return and a line feed, which must count
                // as one line break; counting two would put the message off by one for each such
                // filler before it.
                for (int i = 0; i < fillers; ++i)
                    text += i % 3 == 2 ? "Cull Back\r\n" : "ZWrite On\n";
                text += std::string(event.text) + "} }\n}\n";
                const int eventLine = 3 + properties + fillers;
                std::vector<std::string> given[2];
                // The same text is parsed twice, differing only in the last argument, and both
                // runs must give the same messages, lines and kinds in the same order.
                for (int rulesOnly = 0; rulesOnly < 2; ++rulesOnly)
                {
                    ShaderErrors errors;
                    EXPECT_EQ(ParseShaderText(text.data(), text.size(), 8, errors, nullptr, kProgramTextCopies,
                                              rulesOnly != 0) != nullptr,
                              event.parses)
                        << text;
                    for (const ShaderError& error : errors.GetErrors())
                        given[rulesOnly].push_back(error.message + " @" + std::to_string(error.line) +
                                                   (error.warning ? " w" : ""));
                }
                ASSERT_FALSE(given[0].empty()) << text;
                EXPECT_EQ(given[0], given[1]) << text;
                // The line is looked for inside the string and not at its end, because a warning
                // carries " w" after the number.
                EXPECT_NE(given[0].front().find(" @" + std::to_string(eventLine + event.firstLine)), std::string::npos)
                    << text << given[0].front();
            }
}
