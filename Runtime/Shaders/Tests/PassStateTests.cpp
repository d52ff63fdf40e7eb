/*
 * Exercises the conversion of parsed render state into a PassState and the device calls that
 * applying it produces. Tests start from default parsed state, change the fields under test and
 * run the result through FromParsed, which already builds the device states stored under key 0.
 * They then read the descriptors kept as sourceState, or call Apply and inspect the text of the
 * calls recorded by the test device. Global fog mode, the stencil switch, the capability record
 * and the global property sheet are shared process state, so the fixture brackets each test with
 * set-up and restoration. States built inside a test body are destroyed before TearDown closes the
 * shader system.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PassBuilding.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
using Strings = std::vector<std::string>;

// The shader system running on a recording ES 2.0 device with fake programs; the capability record, the
// global fog mode and the stencil switch are put back afterwards.
class PassStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before initialisation so that TearDown can undo changes to the record made by
        // start-up as well as by the test itself.
        savedCaps = GetGraphicsCaps();
        InitializeShaderSystem();
        // Assigned after start-up so that this value stands regardless of what initialisation puts
        // in the record.
        GetGraphicsCaps().maxTexImageUnits = 8;
    }
    void TearDown() override
    {
        // The switches are reset while the shader system still runs, and the capability record is
        // restored last so that clean-up still sees the record the test ran with. The device and
        // program maker are fixture members, so they outlive this whole function.
        SetGlobalFogMode(0);
        SetPassStencilSwitch(true);
        OverridePassBlendCapsForTests(nullptr);
        GetGlobalShaderKeywords() = 0;
        CleanupShaderSystem();
        GetGraphicsCaps() = savedCaps;
    }

    // Gives each test a complete state, so a test can override one field and attribute the
    // difference in the descriptors to that field alone. The cull mode here is 2, which matters
    // for the stencil tests because culling decides which faces the shared group reaches.
    static ParsedRenderState Defaults()
    {
        ParsedRenderState state;
        InitDefaultRenderState(state);
        return state;
    }

    // Returns a state that already has its key 0 device states, so descriptors can be read without
    // an Apply. Properties that those states refer to must therefore be set on the global sheet
    // before this is called. Conversions within one test share the same two name containers.
    std::unique_ptr<PassState> Convert(const ParsedRenderState& parsed)
    {
        auto state = std::make_unique<PassState>();
        state->FromParsed(parsed, subShaderList, passSet);
        return state;
    }

    // The names of the recorded calls that are among the wanted ones, in order.
    Strings CallNames(const std::set<std::string>& wanted) const
    {
        Strings names;
        for (const std::string& call : device.GetCalls())
        {
            // Keeps the text before the first parenthesis: "SetColor((0, 1))" gives "SetColor".
            // For a call without one, find returns npos and substr keeps the whole string.
            const std::string name = call.substr(0, call.find('('));
            if (wanted.count(name) != 0)
                names.push_back(name);
        }
        return names;
    }

    // A full copy, not a reference, since the tests write straight into the live record.
    GraphicsCaps savedCaps;
    // Declared before the program maker, so it is constructed first and destroyed after it.
    ShaderTestDevice device;
    ScopedFakeProgramMaker maker;
    DynamicArray<ShaderPropertyNameID> subShaderList;
    PropertyNamesSet passSet;
};

TEST_F(PassStateTest, APassThatSaysNothingGetsTheDefaultDeviceStates)
{
    std::unique_ptr<PassState> state = Convert(Defaults());
    // One entry exists before any Apply. The assertion has to stop the test on failure, because
    // the next line takes a reference to element 0.
    ASSERT_EQ(state->GetDeviceStateCount(), 1u);
    const PassState::DeviceStates& entry = state->GetDeviceStatesAt(0);
    EXPECT_EQ(entry.key, 0);
    const BlendStateDesc& blend = entry.blend->sourceState;
    // Comparing one vector reports the whole group of values on a mismatch. The order is colour
    // source and destination, alpha source and destination, colour and alpha operation, write
    // mask, alpha test.
    EXPECT_EQ((std::vector<int>{blend.srcBlend, blend.dstBlend, blend.srcBlendAlpha, blend.dstBlendAlpha,
                                blend.blendOp, blend.blendOpAlpha, int(blend.renderTargetWriteMask),
                                blend.alphaTest}),
              (std::vector<int>{1, 0, 1, 0, 0, 0, 15, 0}));
    EXPECT_FALSE(blend.alphaToMask);
    EXPECT_TRUE(entry.depth->sourceState.depthWrite);
    EXPECT_EQ(entry.depth->sourceState.depthFunc, 4);
    EXPECT_EQ(entry.raster->sourceState.cullMode, 2);
    EXPECT_FALSE(entry.stencil->sourceState.stencilEnable);
    EXPECT_EQ(entry.stencil->sourceState.readMask, 255);
    EXPECT_EQ(entry.stencil->sourceState.stencilFuncFront, 8);
    // Fog follows the global fog values through the four built-in fog properties.
    EXPECT_EQ(state->fogMode, -1);
    EXPECT_EQ(state->fogStart.nameID, ID("kavra_FogStart"));
    EXPECT_EQ(state->fogColor.nameID, ID("kavra_FogColor"));
    // Equal descriptors give the same device objects.
    std::unique_ptr<PassState> twin = Convert(Defaults());
    // Pointer equality is intended: two separately converted passes must share one device object
    // per descriptor, not merely hold objects with equal contents.
    EXPECT_EQ(twin->GetDeviceStatesAt(0).blend, entry.blend);
    EXPECT_EQ(twin->GetDeviceStatesAt(0).stencil, entry.stencil);
}

TEST_F(PassStateTest, ConversionKeepsReferencesWithoutLiteralsAndReordersStencilGroups)
{
    // A nameID of -1 marks a literal. With a real name the literal is dropped, so {5.5, 77}
    // becomes value 0 with name 77, and two references to the same property convert equally
    // whatever literal was left beside them.
    EXPECT_EQ(ConvertStateFloat(StateFloat{5.5f, 77}).val, 0.0f);
    EXPECT_EQ(ConvertStateFloat(StateFloat{5.5f, 77}).nameID, 77);
    EXPECT_EQ(ConvertStateFloat(StateFloat{5.5f, -1}).val, 5.5f);

    StateColor whole;
    whole.SetLiteral(1, 2, 3, 4);
    // A name on the colour as a whole overrides its components: the literals 1 to 4 are cleared
    // and each component is left without a name of its own.
    whole.nameID = 9;
    const VectorValue wholeConverted = ConvertStateColor(whole);
    EXPECT_EQ(wholeConverted.nameID, 9);
    for (const FloatValue& component : wholeConverted.components)
        EXPECT_TRUE(component.val == 0.0f && component.nameID == -1);
    StateColor mixed;
    mixed.SetLiteral(1, 2, 3, 4);
    // With no name on the whole colour, components are converted one by one. The second becomes a
    // reference to 12 with value 0 while its neighbours keep their literals.
    mixed.comps[1] = {2, 12};
    const VectorValue mixedConverted = ConvertStateColor(mixed);
    EXPECT_EQ(mixedConverted.nameID, -1);
    EXPECT_EQ(mixedConverted.components[0].val, 1.0f);
    EXPECT_EQ(mixedConverted.components[1].val, 0.0f);
    EXPECT_EQ(mixedConverted.components[1].nameID, 12);
    EXPECT_EQ(mixedConverted.components[3].val, 4.0f);

    // Parsed (pass, fail, depth-fail, comparison) = (2, 0, 0, 3) becomes (3, 2, 0, 0).
    const StencilFaceValues group = ConvertStencilGroup(StencilGroup{{2, -1}, {0, -1}, {0, -1}, {3, -1}});
    EXPECT_EQ((std::vector<float>{group.comp.val, group.pass.val, group.fail.val, group.zFail.val}),
              (std::vector<float>{3, 2, 0, 0}));
    EXPECT_FALSE(IsDefaultStencilGroup(group));
    // The default parsed group has to survive the reordering and still be recognised as unset,
    // otherwise the face selection would treat an untouched group as one the pass had specified.
    EXPECT_TRUE(IsDefaultStencilGroup(ConvertStencilGroup(Defaults().stencil)));
    // A reference is never the unset group, whatever it holds.
    EXPECT_FALSE(IsDefaultStencilGroup(ConvertStencilGroup(StencilGroup{{0, -1}, {0, -1}, {0, -1}, {8, 3}})));
}

// Runs each field through conversion twice, once as a property reference and once as a literal.
// Integer fields are truncated towards zero, saturated to the 32-bit range with NaN as 0, and then
// limited in a way that depends on the field. Slope stays a float and only has non-finite input
// replaced by 0.
TEST_F(PassStateTest, PropertyValuesAreTruncatedSaturatedAndClampedInEveryField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Field = std::function<StateFloat&(ParsedRenderState&)>;
    using Read = std::function<double(const PassState::DeviceStates&)>;
    // The readers return double so that enumerations, flags, masks and floats fit one table. A
    // flag reads as 0 or 1, and these integers and floats convert to double exactly, so plain
    // equality is valid.
    const Read srcBlend = [](const PassState::DeviceStates& e) { return e.blend->sourceState.srcBlend; };
    const Read blendOp = [](const PassState::DeviceStates& e) { return e.blend->sourceState.blendOp; };
    const Read mask = [](const PassState::DeviceStates& e)
    { return e.blend->sourceState.renderTargetWriteMask; };
    const Read alphaTest = [](const PassState::DeviceStates& e) { return e.blend->sourceState.alphaTest; };
    const Read alphaToMask = [](const PassState::DeviceStates& e)
    { return e.blend->sourceState.alphaToMask; };
    const Read zWrite = [](const PassState::DeviceStates& e) { return e.depth->sourceState.depthWrite; };
    const Read zTest = [](const PassState::DeviceStates& e) { return e.depth->sourceState.depthFunc; };
    const Read cull = [](const PassState::DeviceStates& e) { return e.raster->sourceState.cullMode; };
    const Read units = [](const PassState::DeviceStates& e) { return e.raster->sourceState.depthBias; };
    const Read slope = [](const PassState::DeviceStates& e)
    { return e.raster->sourceState.slopeScaledDepthBias; };
    const Read readMask = [](const PassState::DeviceStates& e) { return e.stencil->sourceState.readMask; };
    const Read writeMask = [](const PassState::DeviceStates& e) { return e.stencil->sourceState.writeMask; };
    const Read frontComp = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilFuncFront; };
    const Read frontPass = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilPassOpFront; };
    const Read frontFail = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilFailOpFront; };
    const Read frontZFail = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilZFailOpFront; };
    const Read backComp = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilFuncBack; };
    const Read backPass = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilPassOpBack; };
    const Read backFail = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilFailOpBack; };
    const Read backZFail = [](const PassState::DeviceStates& e)
    { return e.stencil->sourceState.stencilZFailOpBack; };
    // One row: which parsed field to write, the raw value, which descriptor field to read back,
    // and the result expected there. The field accessor returns a reference so the same row can
    // store a reference first and a literal afterwards.
    struct Case
    {
        const char* what;
        Field field;
        float value;
        Read read;
        double expected;
    };
    // Factor 12.7 truncates to 12 and clamps to 10. Stencil masks keep the low byte instead: 300
    // becomes 44 and -1 becomes 255, while 1e30 saturates to INT32_MAX, whose low byte is 255.
    // Flags test the truncated integer against zero, so 0.5 is off and -1 is on. The offset 1e30
    // expects float(INT32_MAX), which rounds up to 2147483648 because a float cannot hold
    // 2147483647.
    const Case cases[] = {
        {"factor 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.srcBlend; }, 12.7f, srcBlend, 10},
        {"factor -1", [](ParsedRenderState& s) -> StateFloat& { return s.srcBlend; }, -1, srcBlend, 0},
        {"factor NaN", [](ParsedRenderState& s) -> StateFloat& { return s.srcBlend; }, nan, srcBlend, 0},
        {"operation 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.blendOp; }, 1e30f, blendOp, 20},
        {"operation 300", [](ParsedRenderState& s) -> StateFloat& { return s.blendOp; }, 300, blendOp, 20},
        {"colour mask 300", [](ParsedRenderState& s) -> StateFloat& { return s.colorMask; }, 300, mask, 15},
        {"colour mask -inf", [](ParsedRenderState& s) -> StateFloat& { return s.colorMask; }, -inf, mask, 0},
        {"alpha test NaN", [](ParsedRenderState& s) -> StateFloat& { return s.alphaTestFunc; }, nan,
         alphaTest, 0},
        {"alpha test 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.alphaTestFunc; }, 12.7f,
         alphaTest, 8},
        {"alpha to coverage 0.5", [](ParsedRenderState& s) -> StateFloat& { return s.alphaToMask; }, 0.5f,
         alphaToMask, 0},
        {"alpha to coverage NaN", [](ParsedRenderState& s) -> StateFloat& { return s.alphaToMask; }, nan,
         alphaToMask, 0},
        {"alpha to coverage -1", [](ParsedRenderState& s) -> StateFloat& { return s.alphaToMask; }, -1,
         alphaToMask, 1},
        {"depth write NaN", [](ParsedRenderState& s) -> StateFloat& { return s.zWrite; }, nan, zWrite, 0},
        {"depth write 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.zWrite; }, 1e30f, zWrite, 1},
        {"comparison 9", [](ParsedRenderState& s) -> StateFloat& { return s.zTest; }, 9, zTest, 8},
        {"comparison -1", [](ParsedRenderState& s) -> StateFloat& { return s.zTest; }, -1, zTest, 0},
        {"cull -1", [](ParsedRenderState& s) -> StateFloat& { return s.cull; }, -1, cull, 0},
        {"cull 300", [](ParsedRenderState& s) -> StateFloat& { return s.cull; }, 300, cull, 2},
        {"cull 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.cull; }, 1e30f, cull, 2},
        {"constant offset 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.offsetUnits; }, 12.7f,
         units, 12},
        {"constant offset 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.offsetUnits; }, 1e30f,
         units, double(float(INT32_MAX))},
        {"constant offset NaN", [](ParsedRenderState& s) -> StateFloat& { return s.offsetUnits; }, nan, units,
         0},
        {"slope 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.offsetFactor; }, 12.7f, slope,
         double(12.7f)},
        {"slope NaN", [](ParsedRenderState& s) -> StateFloat& { return s.offsetFactor; }, nan, slope, 0},
        {"slope inf", [](ParsedRenderState& s) -> StateFloat& { return s.offsetFactor; }, inf, slope, 0},
        {"read mask 300", [](ParsedRenderState& s) -> StateFloat& { return s.stencilReadMask; }, 300,
         readMask, 44},
        {"write mask 300", [](ParsedRenderState& s) -> StateFloat& { return s.stencilWriteMask; }, 300,
         writeMask, 44},
        {"read mask -1", [](ParsedRenderState& s) -> StateFloat& { return s.stencilReadMask; }, -1, readMask,
         255},
        {"read mask NaN", [](ParsedRenderState& s) -> StateFloat& { return s.stencilReadMask; }, nan,
         readMask, 0},
        {"write mask 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.stencilWriteMask; }, 1e30f,
         writeMask, 255},
        {"front comparison 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.comp; },
         12.7f, frontComp, 8},
        {"front pass operation 300", [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.pass; },
         300, frontPass, 7},
        {"front pass operation NaN", [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.pass; },
         nan, frontPass, 0},
        {"front pass operation -1", [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.pass; },
         -1, frontPass, 0},
        {"front fail operation 1e30", [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.fail; },
         1e30f, frontFail, 7},
        {"front depth-fail operation 12.7",
         [](ParsedRenderState& s) -> StateFloat& { return s.stencilFront.zFail; }, 12.7f, frontZFail, 7},
        {"back comparison NaN", [](ParsedRenderState& s) -> StateFloat& { return s.stencilBack.comp; }, nan,
         backComp, 0},
        {"back pass operation 300", [](ParsedRenderState& s) -> StateFloat& { return s.stencilBack.pass; },
         300, backPass, 7},
        {"back fail operation -1", [](ParsedRenderState& s) -> StateFloat& { return s.stencilBack.fail; }, -1,
         backFail, 0},
        {"back depth-fail operation 2.9",
         [](ParsedRenderState& s) -> StateFloat& { return s.stencilBack.zFail; }, 2.9f, backZFail, 2},
        // The both-faces group under back-face culling feeds the front face.
        {"both comparison 12.7", [](ParsedRenderState& s) -> StateFloat& { return s.stencil.comp; }, 12.7f,
         frontComp, 8},
        {"both pass operation NaN", [](ParsedRenderState& s) -> StateFloat& { return s.stencil.pass; }, nan,
         frontPass, 0},
        {"both fail operation 300", [](ParsedRenderState& s) -> StateFloat& { return s.stencil.fail; }, 300,
         frontFail, 7},
        {"both depth-fail operation 1e30",
         [](ParsedRenderState& s) -> StateFloat& { return s.stencil.zFail; }, 1e30f, frontZFail, 7},
    };
    const ShaderPropertyNameID property = ID("_StateValue");
    for (const Case& c : cases)
    {
        // The value must be in the global sheet before Convert, because the key 0 states are
        // resolved during conversion and no Apply follows.
        GetGlobalPropertySheet()->SetFloat(property, c.value);
        ParsedRenderState parsed = Defaults();
        // The literal 123 is a decoy: were it used in place of the property, the results would
        // differ from the table.
        c.field(parsed) = StateFloat{123.0f, property};
        std::unique_ptr<PassState> state = Convert(parsed);
        EXPECT_EQ(c.read(state->GetDeviceStatesAt(0)), c.expected) << c.what;
        // A literal gives the same result without any look-up.
        c.field(parsed) = StateFloat{c.value, -1};
        std::unique_ptr<PassState> literal = Convert(parsed);
        EXPECT_EQ(c.read(literal->GetDeviceStatesAt(0)), c.expected) << c.what << " (literal)";
    }
    // Negative overflow saturates at the lower end, and truncation goes towards zero, so -2.9
    // gives -2 and not -3.
    EXPECT_EQ(StateValueToInt(-1e30f), INT32_MIN);
    EXPECT_EQ(StateValueToInt(-2.9f), -2);
}

// The shared group reaches only faces that culling leaves visible: the front for mode 2, the back
// for mode 1, both for mode 0. A group given for the front face is used whatever the cull mode. A
// face that receives nothing keeps comparison 8 and operations 0.
TEST_F(PassStateTest, StencilFacesFollowTheCullMode)
{
    // Members follow the converted order, comparison first, whereas the parsed group puts the
    // comparison last. Code that fills a parsed group from this type has to name the members and
    // cannot copy by position.
    struct Group
    {
        float comp, pass, fail, zFail;
    };
    const Group unset{8, 0, 0, 0};
    struct Case
    {
        const char* what;
        bool bothSet;
        bool frontSet;
        float cull;
        Group front, back;
    };
    const Group both{3, 2, 0, 0};
    const Group front{5, 1, 0, 0};
    const Case cases[] = {
        {"both faces, cull back", true, false, 2, both, unset},
        {"both faces, cull off", true, false, 0, both, both},
        {"both faces, cull front", true, false, 1, unset, both},
        {"front only, cull back", false, true, 2, front, unset},
        {"front only, cull off", false, true, 0, front, unset},
        {"front only, cull front", false, true, 1, front, unset},
    };
    for (const Case& c : cases)
    {
        ParsedRenderState parsed = Defaults();
        parsed.cull = {c.cull, -1};
        // Parsed order: pass, fail, depth-fail, comparison.
        if (c.bothSet)
            parsed.stencil =
                StencilGroup{{both.pass, -1}, {both.fail, -1}, {both.zFail, -1}, {both.comp, -1}};
        if (c.frontSet)
            parsed.stencilFront =
                StencilGroup{{front.pass, -1}, {front.fail, -1}, {front.zFail, -1}, {front.comp, -1}};
        std::unique_ptr<PassState> state = Convert(parsed);
        const StencilStateDesc& d = state->GetDeviceStatesAt(0).stencil->sourceState;
        // One specified group is enough to enable the stencil test, even when the group ends up
        // only on the back face, as with the shared group under cull mode 1.
        EXPECT_TRUE(d.stencilEnable) << c.what;
        EXPECT_EQ(
            (std::vector<int>{d.stencilFuncFront, d.stencilPassOpFront, d.stencilFailOpFront,
                              d.stencilZFailOpFront}),
            (std::vector<int>{int(c.front.comp), int(c.front.pass), int(c.front.fail), int(c.front.zFail)}))
            << c.what;
        EXPECT_EQ((std::vector<int>{d.stencilFuncBack, d.stencilPassOpBack, d.stencilFailOpBack,
                                    d.stencilZFailOpBack}),
                  (std::vector<int>{int(c.back.comp), int(c.back.pass), int(c.back.fail), int(c.back.zFail)}))
            << c.what;
    }
}

// Checks the call sequence of one Apply, then changes the fog, lighting and stencil settings on
// the same object. Later results follow those edits, so Apply reads these settings on each call
// and does not fix them at conversion.
TEST_F(PassStateTest, ApplySetsFogProgramsLightingColourAndStatesInOrder)
{
    ParsedRenderState parsed = Defaults();
    parsed.lighting = true;
    // A fractional reference shows that it is truncated to 12 before it reaches the device.
    parsed.stencilRef = {12.7f, -1};
    std::unique_ptr<PassState> state = Convert(parsed);
    // Both spellings of the fog and shader calls are listed, so that an unexpected one would show
    // up in the filtered sequence instead of being dropped.
    const std::set<std::string> wanted = {
        "DisableFog",     "EnableFog", "SetShadersMainThread", "SetShadersThreadable", "SetFFLighting",
        "SetMaterial",    "SetColor",  "SetBlendState",        "SetDepthState",        "SetRasterState",
        "SetStencilState"};
    device.ClearCalls();
    bool applied = false;
    EXPECT_EQ(state->Apply(0, nullptr, nullptr, &applied), nullptr);
    EXPECT_TRUE(applied);
    Strings names = CallNames(wanted);
    // One fog call, at least one shader call and the seven calls compared below make nine.
    // Stopping here keeps the indexing and the iterator offset within the list.
    ASSERT_GE(names.size(), 9u);
    EXPECT_EQ(names[0], "DisableFog");
    // rfind with position 0 is a prefix test, so either the main-thread or the threadable form is
    // accepted.
    EXPECT_EQ(names[1].rfind("SetShaders", 0), 0u);
    EXPECT_EQ(Strings(names.begin() + 2, names.end()),
              (Strings{"SetFFLighting", "SetMaterial", "SetColor", "SetBlendState", "SetDepthState",
                       "SetRasterState", "SetStencilState"}));
    // The stencil state is sent once even though the pass leaves stencil testing disabled.
    EXPECT_EQ(CountCalls(device, "SetStencilState("), 1u);
    // Looks at the unfiltered list, so the stencil call must be the very last one recorded, with
    // the reference value as its final argument.
    EXPECT_NE(device.GetCalls().back().find(", 12)"), std::string::npos) << device.GetCalls().back();

    // Fog -1 follows the global mode; 0 turns fog off even when the scene's fog is on.
    SetGlobalFogMode(2);
    // Calls accumulate until cleared, so each count below needs a fresh recording.
    device.ClearCalls();
    state->Apply(0, nullptr, nullptr);
    EXPECT_EQ(CountCalls(device, "EnableFog"), 1u);
    EXPECT_EQ(CountCalls(device, "DisableFog"), 0u);
    state->fogMode = 0;
    device.ClearCalls();
    state->Apply(0, nullptr, nullptr);
    EXPECT_EQ(CountCalls(device, "EnableFog"), 0u);
    EXPECT_EQ(CountCalls(device, "DisableFog"), 1u);

    // Without lighting or a vertex program no material; with the stencil switch off no stencil state.
    state->lighting = false;
    SetPassStencilSwitch(false);
    device.ClearCalls();
    state->Apply(0, nullptr, nullptr);
    EXPECT_EQ(CountCalls(device, "SetMaterial"), 0u);
    EXPECT_EQ(CountCalls(device, "SetStencilState"), 0u);
    EXPECT_EQ(CountCalls(device, "SetBlendState"), 1u);
}

// A pass needs separate device states per material only if it reads a property that the shader's
// own sheet lacks. Until then Apply keeps using the key 0 entry. Once it depends on the material,
// each distinct hash of the referenced float values adds one entry, which later applies with the
// same values reuse.
TEST_F(PassStateTest, OnlyPropertiesOutsideTheShadersOwnFloatsMakeTheStatesDependOnTheMaterial)
{
    const ShaderPropertyNameID srcBlend = ID("_SrcBlend");
    const ShaderPropertyNameID other = ID("_Other");
    PropertySheet* shaderSheet = KAVRA_NEW(PropertySheet, kMemShader)();
    shaderSheet->SetFloat(srcBlend, 5);
    PropertySheet* material = KAVRA_NEW(PropertySheet, kMemShader)();

    ParsedRenderState parsed = Defaults();
    parsed.srcBlend = {0, srcBlend};
    // A name carrying the built-in vector tag is not counted as a state property: the list below
    // holds only _SrcBlend, and the reference does not make the states depend on the material.
    parsed.stencilBack.comp = {0, ShaderPropertyNameID(kShaderPropertyBuiltinVectorTag | 3)};
    std::unique_ptr<PassState> own = Convert(parsed);
    DynamicArray<ShaderPropertyNameID> shaderList;
    // Collection decides the dependency and appends to the shader-wide list, so it has to run
    // before the dependency is queried or the pass is applied.
    own->CollectStateProperties(shaderSheet, shaderList);
    EXPECT_FALSE(own->StatesDependOnProperties());
    EXPECT_EQ(own->GetStateProperties().size(), 1u);
    ASSERT_EQ(shaderList.size(), 1u);
    EXPECT_EQ(shaderList[0], srcBlend);
    // Differs from the shader's own 5 on purpose. The pass was found independent of the material,
    // so this value must not lead to a second entry.
    material->SetFloat(srcBlend, 7);
    own->Apply(0, material, nullptr);
    own->Apply(0, material, nullptr);
    EXPECT_EQ(own->GetDeviceStateCount(), 1u);

    parsed.dstBlend = {0, other};
    std::unique_ptr<PassState> dependent = Convert(parsed);
    dependent->CollectStateProperties(shaderSheet, shaderList);
    EXPECT_TRUE(dependent->StatesDependOnProperties());
    // The same list is passed again: _SrcBlend is already present and is not added twice, so only
    // _Other is new.
    EXPECT_EQ(shaderList.size(), 2u);
    material->SetFloat(other, 3);
    // The first call builds an entry for the material's values and the second finds it by key,
    // which leaves two entries: key 0 and this one.
    dependent->Apply(0, material, nullptr);
    dependent->Apply(0, material, nullptr);
    ASSERT_EQ(dependent->GetDeviceStateCount(), 2u);
    // The key is the hash of the referenced floats as read through the material. The cast to
    // unsigned lets it be compared bit for bit with the hash.
    EXPECT_EQ(uint32_t(dependent->GetDeviceStatesAt(1).key),
              ComputeFloatPropertyHash(dependent->GetStateProperties(), material));
    EXPECT_EQ(dependent->GetDeviceStatesAt(1).blend->sourceState.dstBlend, 3);
    // The source factor also comes from the material, 7 and not the shader's 5. A dependent pass
    // resolves its other references through the material too, including those the shader itself
    // declares.
    EXPECT_EQ(dependent->GetDeviceStatesAt(1).blend->sourceState.srcBlend, 7);
    material->SetFloat(other, 4);
    dependent->Apply(0, material, nullptr);
    // Adding an entry can relocate the earlier ones, so a reference or pointer to an entry must
    // not be kept across an Apply that may add another.
    EXPECT_EQ(dependent->GetDeviceStateCount(), 3u);
    // The first entry (key 0, made in the pass state itself) moved along as the list grew.
    EXPECT_EQ(dependent->GetDeviceStatesAt(0).key, 0);
    EXPECT_EQ(dependent->FindDeviceStates(0), &dependent->GetDeviceStatesAt(0));
    material->SetFloat(other, 3);
    // Returning to the value 3 reproduces the earlier hash, so the entry made for it is found
    // again and the count stays at three.
    dependent->Apply(0, material, nullptr);
    EXPECT_EQ(dependent->GetDeviceStateCount(), 3u);
    // The test holds one reference to each sheet and gives it up only after the last Apply that
    // reads through them.
    material->Release();
    shaderSheet->Release();
}

TEST_F(PassStateTest, TheStatesOfKeyZeroNeedNoListOfTheirOwn)
{
    ParsedRenderState parsed = Defaults();
    parsed.srcBlend = {0, ID("_InlineSrc")};
    parsed.dstBlend = {0, ID("_InlineDst")};
    DynamicArray<ShaderPropertyNameID> shaderList;
    // Room is reserved before the count is taken, so appending two names to this list cannot be
    // mistaken for an allocation by the pass state.
    shaderList.reserve(8);
    // Counts only allocations under the dynamic array label. The PassState object itself comes
    // from make_unique and is not what is being measured.
    const int64_t before = GetMemoryManager().GetAllocationCount(kMemDynamicArray);
    std::unique_ptr<PassState> state = Convert(parsed);
    ASSERT_EQ(state->GetDeviceStateCount(), 1u);
    EXPECT_EQ(state->GetDeviceStatesAt(0).key, 0);
    EXPECT_NE(state->GetDeviceStatesAt(0).blend, nullptr);
    // Nor do the few properties the states read.
    state->CollectStateProperties(nullptr, shaderList);
    // Both names are listed in the order source factor, then destination factor, and the list
    // holding them must fit in storage inside the pass state.
    ASSERT_EQ(state->GetStateProperties().size(), 2u);
    EXPECT_EQ(state->GetStateProperties()[0], ID("_InlineSrc"));
    EXPECT_EQ(state->GetStateProperties()[1], ID("_InlineDst"));
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemDynamicArray), before);
    // Destruction must leave the count alone as well, since the inline storage was never taken
    // from the allocator.
    state.reset();
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemDynamicArray), before);
}

// Each row starts from full blend support with at most one capability removed, so a refusal can be
// traced to that one flag. Rows that still pass mark the limits of a rule, for example that colour
// factors are refused only on their own side.
TEST_F(PassStateTest, SupportFollowsTheBlendCapabilities)
{
    struct Case
    {
        const char* what;
        float src, dst, srcAlpha, dstAlpha, op, opAlpha;
        PassBlendCaps caps;
        bool supported;
    };
    // Only these two flags are raised by hand. The rest keep their default values, and the copies
    // below each switch off a single flag.
    PassBlendCaps all;
    all.minMaxBlend = true;
    all.advancedBlendOps = true;
    PassBlendCaps noSameSide = all;
    noSameSide.sameSideColorFactors = false;
    PassBlendCaps noSeparate = all;
    noSeparate.separateAlphaBlend = false;
    PassBlendCaps noSubtract = all;
    noSubtract.subtractiveBlend = false;
    PassBlendCaps noMinMax = all;
    noMinMax.minMaxBlend = false;
    PassBlendCaps noAdvanced = all;
    noAdvanced.advancedBlendOps = false;
    // Without same-side factors, source colour (3) as the source factor is refused, yet
    // destination colour (2) as source with 3 as destination passes. Without separate alpha, 5/10
    // with alpha 1/0 is refused but 5/10 for both passes. Subtract and minimum or maximum are
    // checked on the alpha operation too, whereas a further operation such as 7 is checked only
    // for colour.
    const Case cases[] = {
        {"plain", 1, 0, 1, 0, 0, 0, PassBlendCaps(), true},
        {"source colour as source", 3, 0, 3, 0, 0, 0, noSameSide, false},
        {"one minus source colour as source", 6, 0, 6, 0, 0, 0, noSameSide, false},
        {"destination colour as destination", 1, 2, 1, 2, 0, 0, noSameSide, false},
        {"one minus destination colour as destination", 1, 4, 1, 4, 0, 0, noSameSide, false},
        {"destination colour as source", 2, 3, 2, 3, 0, 0, noSameSide, true},
        {"separate alpha factors", 5, 10, 1, 0, 0, 0, noSeparate, false},
        {"separate alpha operation", 1, 0, 1, 0, 0, 1, noSeparate, false},
        {"same alpha", 5, 10, 5, 10, 0, 0, noSeparate, true},
        {"subtract", 1, 1, 1, 1, 1, 0, noSubtract, false},
        {"reverse subtract on alpha", 1, 1, 1, 1, 0, 2, noSubtract, false},
        {"subtract supported", 1, 1, 1, 1, 1, 1, all, true},
        {"minimum", 1, 1, 1, 1, 3, 0, noMinMax, false},
        {"maximum on alpha", 1, 1, 1, 1, 0, 4, noMinMax, false},
        {"further operation", 1, 1, 1, 1, 7, 0, noAdvanced, false},
        {"further operation on alpha only", 1, 1, 1, 1, 0, 7, noAdvanced, true},
        {"further operation supported", 1, 1, 1, 1, 20, 0, all, true},
    };
    for (const Case& c : cases)
    {
        ParsedRenderState parsed = Defaults();
        parsed.srcBlend = {c.src, -1};
        parsed.dstBlend = {c.dst, -1};
        parsed.srcBlendAlpha = {c.srcAlpha, -1};
        parsed.dstBlendAlpha = {c.dstAlpha, -1};
        parsed.blendOp = {c.op, -1};
        parsed.blendOpAlpha = {c.opAlpha, -1};
        std::unique_ptr<PassState> state = Convert(parsed);
        // Set after conversion, so only the support query sees the override. It is given by
        // address, and clearing it in the same iteration keeps it from affecting the next
        // conversion.
        OverridePassBlendCapsForTests(&c.caps);
        EXPECT_EQ(state->IsSupported(), c.supported) << c.what;
        OverridePassBlendCapsForTests(nullptr);
    }
    // The devices' own table: minimum and maximum follow the capability record.
    ParsedRenderState parsed = Defaults();
    parsed.blendOp = {3, -1};
    std::unique_ptr<PassState> state = Convert(parsed);
    // The record is changed after conversion and the answer changes with it, so support is worked
    // out when asked and not stored in the pass state.
    GetGraphicsCaps().hasBlendMinMax = false;
    EXPECT_FALSE(state->IsSupported());
    GetGraphicsCaps().hasBlendMinMax = true;
    EXPECT_TRUE(state->IsSupported());
    // An unsupported program overrides the blend check: the capabilities were sufficient on the
    // line before.
    state->SetUnsupportedProgram();
    EXPECT_FALSE(state->IsSupported());
}

// Calls the colour and fog helpers directly, without a PassState and with a null property sheet,
// which is enough here because each value is a literal.
TEST_F(PassStateTest, MovedPassValueHelpersResolveLiteralsForADirectDevice)
{
    VectorValue color{};
    for (int i = 0; i < 4; ++i)
        color.components[i] = FloatValue{0.25f * float(i), -1};
    // No name on the whole vector, so its components are used individually: 0, 0.25, 0.5 and 0.75.
    color.nameID = -1;
    device.ClearCalls();
    ApplyColorState(color, nullptr);
    ApplyFogState(1, FloatValue{2, -1}, FloatValue{9, -1}, FloatValue{0.5f, -1}, color, nullptr);
    Strings calls;
    for (const std::string& call : device.GetCalls())
        if (call.rfind("SetColor", 0) == 0 || call.rfind("EnableFog", 0) == 0)
            calls.push_back(call);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetColor((0, 0.25, 0.5, 0.75))");
    // Only the start of the text is compared, which covers the explicit mode 1 but not the
    // formatting of the remaining fog values.
    EXPECT_EQ(calls[1].rfind("EnableFog(fog{mode 1", 0), 0u) << calls[1];
}
} // namespace
