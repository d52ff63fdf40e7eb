/*
 * Checks how parsed programs and passes turn into runtime ones, by building small parse trees in
 * memory and looking at the variants, parameter layouts, property sizes and device calls that come
 * out. A fake program maker stands in for the driver, so words inside a program text such as
 * "unsupported", "normal" or "error" decide what comes back for it. A test fills a ParsedProgram
 * or ParserPass, hands it to BuildProgram or BuildPass, reads the result and drops it with
 * Release. Messages and used properties gather in fixture members, so what an earlier build in the
 * same test left there is still present for the next one. The capability record is global, and
 * changes to it last until TearDown.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PassBuilding.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
// Without a keyword argument the variant belongs to the empty set, so several such variants in one
// program compete for the same place. The caller gets sole ownership and may add parameters or
// bindings before the build.
std::unique_ptr<ParsedSubProgram> Variant(const std::string& text, ShaderKeywordSet keywords = 0)
{
    auto subProgram = std::make_unique<ParsedSubProgram>();
    subProgram->text = text;
    subProgram->keywordMask = keywords;
    return subProgram;
}

// The shader system on a recording ES 2.0 device with fake programs (see RuntimeShaderTestSupport.h for
// the words that steer them); the capability record is put back afterwards.
class PassBuildingTest : public ::testing::Test
{
protected:
    // The record is saved before anything here changes it. The two capabilities are set after
    // InitializeShaderSystem, so tests start from eight units and no native shadow maps whatever
    // the machine or the start-up gave.
    void SetUp() override
    {
        savedCaps = GetGraphicsCaps();
        InitializeShaderSystem();
        GetGraphicsCaps().maxTexImageUnits = 8;
        GetGraphicsCaps().hasNativeShadowMap = false;
    }
    // Runs while the device and the program maker still exist, since the fixture's members are
    // destroyed only after TearDown; the shader system is therefore cleaned up with its device in
    // place. Built programs and passes have to be released by the test before this point.
    void TearDown() override
    {
        GetGlobalShaderKeywords() = 0;
        CleanupShaderSystem();
        GetGraphicsCaps() = savedCaps;
    }

    // Starts from the default render state, so a test sets only the fields it is about. The name
    // "P" is what the pass test reads back through GetName.
    static ParserPass MakeParserPass()
    {
        ParsedRenderState state;
        InitDefaultRenderState(state);
        state.name = "P";
        return ParserPass(state);
    }

    // Errors and used properties go to the fixture's members and add up over all builds of a test.
    // A test that expects an exact passSet.valueSize therefore reads it after its first build, and
    // a test that needs a clean error list per case calls BuildProgram with its own. The caller
    // releases the returned program.
    Program* Build(const ParsedProgram& parsed, int kind = kProgramVertex)
    {
        return BuildProgram(parsed, kind, -1, errors, passSet);
    }

    GraphicsCaps savedCaps;
    // Declared before the maker, so it is constructed first and destroyed last: the maker never
    // outlives the device.
    ShaderTestDevice device;
    ScopedFakeProgramMaker maker;
    ShaderErrors errors;
    PropertyNamesSet passSet;
    DynamicArray<ShaderPropertyNameID> subShaderList;
};

TEST_F(PassBuildingTest, UsedPropertiesAreNotedOnceWithTheirSizes)
{
    ParserPass plain = MakeParserPass();
    Pass* without = BuildPass(plain, errors, subShaderList);
    // The size for a pass without texture stages serves as the baseline, so that the sum below
    // measures only what the stages add.
    const uint32_t base = without->GetUsedProperties().valueSize;

    ParserPass staged = MakeParserPass();
    ParserTexEnv first;
    first.textureName = ID("_T");
    first.matrixName = ID("_M");
    first.constantColor.SetLiteral(1, 2, 3, 4);
    // Giving the colour a property name makes it a used property; the literal set just before must
    // not survive the build, which the check on comps[0] shows.
    first.constantColor.nameID = ID("_V");
    first.hasConstantColor = true;
    ParserTexEnv second;
    // Names the same texture as the first stage, so it must add neither size nor a list entry.
    second.textureName = ID("_T");
    ParserTexEnv builtin;
    // An ID with the 0x40000000 bit set is a built-in one, and -1 means no name. This stage is
    // kept in the pass but adds nothing to the used properties.
    builtin.textureName = ShaderPropertyNameID(0x40000003);
    builtin.matrixName = -1;
    staged.textureStages = {first, second, builtin};
    DynamicArray<ShaderPropertyNameID> stagedList;
    Pass* with = BuildPass(staged, errors, stagedList);
    // The texture _T counts 88, the matrix _M 64 and the colour _V 16. The second use of _T is
    // free: counted twice, the sum would be higher by 88.
    EXPECT_EQ(with->GetUsedProperties().valueSize, base + 88 + 64 + 16);
    EXPECT_EQ(with->GetUsedProperties().names.count(ShaderPropertyNameID(0x40000003)), 0u);
    EXPECT_EQ(with->GetUsedProperties().names.count(-1), 0u);
    ASSERT_EQ(with->GetTextureStages().size(), 3u);
    EXPECT_EQ(with->GetTextureStages()[0].constantColor.nameID, ID("_V"));
    // A named colour starts at 0 in the built pass, although the parsed stage carried the literal
    // 1 in this component.
    EXPECT_EQ(with->GetTextureStages()[0].constantColor.comps[0].val, 0.0f);
    EXPECT_TRUE(with->GetTextureStages()[0].hasConstantColor);
    EXPECT_FALSE(with->GetTextureStages()[1].hasConstantColor);
    // The sub-shader list: each ID once, in first-seen order, built-ins left out.
    const std::vector<ShaderPropertyNameID> list(stagedList.begin(), stagedList.end());
    // Only the last three entries are compared, so that anything the default state itself may put
    // in the list first does not matter. The size check keeps the iterator arithmetic below within
    // the list.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(std::vector<ShaderPropertyNameID>(list.end() - 3, list.end()),
              (std::vector<ShaderPropertyNameID>{ID("_T"), ID("_M"), ID("_V")}));
    // No program slots: channel mask 0.
    EXPECT_EQ(with->GetChannelMask(), 0u);
    // Three stages are more than a pass holds in itself: they moved to a block of their own.
    EXPECT_TRUE(with->GetTextureStages().owns_data());
    without->Release();
    with->Release();

    // Up to two stages stay in the pass, with their values.
    ParserPass twoStaged = MakeParserPass();
    twoStaged.textureStages = {first, second};
    // The list is passed in again with its earlier entries; nothing below reads it, only the
    // stages count here.
    Pass* two = BuildPass(twoStaged, errors, stagedList);
    ASSERT_EQ(two->GetTextureStages().size(), 2u);
    EXPECT_FALSE(two->GetTextureStages().owns_data());
    EXPECT_EQ(two->GetTextureStages()[0].matrixName, ID("_M"));
    EXPECT_EQ(two->GetTextureStages()[1].textureName, ID("_T"));
    EXPECT_EQ(two->GetTextureStages()[1].colorCombiner, second.colorCombiner);
    two->Release();

    // Components each count 4; a whole vector 16; the total is summed as a float and kept truncated.
    PropertyNamesSet set;
    DynamicArray<ShaderPropertyNameID> list2;
    VectorValue parts{};
    // Components 0 and 1 share the name _C and components 2 and 3 have none. One distinct name is
    // left, so the size becomes 4 and not 8 or 16.
    for (int i = 0; i < 4; ++i)
        parts.components[i] = FloatValue{0, i < 2 ? ID("_C") : -1};
    parts.nameID = -1;
    // The vector as a whole is unnamed here, which is why its components are looked at one by one.
    NoteUsedVector(list2, set, parts);
    EXPECT_EQ(set.valueSize, 4u);
    // IDs at the edges of the range. Two calls of 4 bytes each move the total only from 4 to 8 and
    // the list from one entry to two, so just one of them is taken up.
    NoteUsedProperty(list2, set, 0x3FFFFFFF, 4);
    NoteUsedProperty(list2, set, int32_t(0x80000001u), 4);
    EXPECT_EQ(set.valueSize, 8u);
    EXPECT_EQ(list2.size(), 2u);
}

TEST_F(PassBuildingTest, ProgramParametersNoteTheirDeviceSizes)
{
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES"));
    // The reference stays good while parameters are added, because the variant lives on the heap
    // behind a unique_ptr and not in the array itself.
    ParsedSubProgram& sub = *parsed.subPrograms[0];
    sub.AddValueParam(0, 1, 4, "_PV");
    sub.AddMatrixParam(0, 2, "_PM", 4);
    sub.AddTextureParam(0, "_PT", 2, 0);
    sub.AddBufferParam(3, "_PB");
    Program* program = Build(parsed);
    // In order: 16 for the four-component vector, 68 for the matrix, 88 for the texture and 8 for
    // the buffer, 180 together. A matrix declared by a program counts 68, where the matrix name of
    // a texture stage counts 64.
    EXPECT_EQ(passSet.valueSize, 16u + 68u + 88u + 8u);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& params = *program->GetVariant(0)->GetParams();
    EXPECT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetBufferParams().size(), 1u);
    // Starts at 0 so that the -1 below must have been written by FindParam; -1 means the value
    // lies outside any constant buffer.
    int cb = 0;
    EXPECT_NE(params.FindParam(ID("_PV"), &cb), nullptr);
    EXPECT_EQ(cb, -1);
    program->Release();
}

TEST_F(PassBuildingTest, KeywordSetsPreferTheirSupportedVariants)
{
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    const ShaderKeywordSet point = ShaderKeywordBit(GetShaderKeywordIndex("POINT"));
    // Numbered by first appearance: POINT is set 0, SPOT set 1; SPOT's failing variant is replaced.
    ParsedProgram parsed;
    // POINT is met before SPOT, so it comes first in the result whatever the bit order of the two
    // keywords is.
    parsed.subPrograms.push_back(Variant("!!GLES", point));
    parsed.subPrograms.push_back(Variant("!!GLES unsupported", spot));
    parsed.subPrograms.push_back(Variant("!!GLES normal", spot));
    Program* program = Build(parsed);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_EQ(program->GetVariantCount(), 2u);
    EXPECT_EQ(program->GetVariantKeywords(0), point);
    EXPECT_EQ(program->GetVariantKeywords(1), spot);
    // Bit 1 is the normal channel, which only the "normal" text asks for. It proves that the
    // second SPOT text is the one in use, as the keywords alone are the same for both.
    EXPECT_EQ(program->GetVariant(1)->GetChannelMask() & 2u, 2u);
    program->Release();

    // A set with only a failing variant makes the program unusable, and the pass with it.
    ParserPass pass = MakeParserPass();
    pass.programs[kProgramVertex] = std::make_unique<ParsedProgram>();
    pass.programs[kProgramVertex]->subPrograms.push_back(Variant("!!GLES", point));
    // Here SPOT has no other text to fall back on. The working POINT variant does not rescue the
    // program: each set needs a supported variant of its own.
    pass.programs[kProgramVertex]->subPrograms.push_back(Variant("!!GLES unsupported", spot));
    pass.programs[kProgramFragment] = std::make_unique<ParsedProgram>();
    pass.programs[kProgramFragment]->subPrograms.push_back(Variant("!!GLES"));
    Pass* built = BuildPass(pass, errors, subShaderList);
    EXPECT_TRUE(built->GetState()->HasUnsupportedProgram());
    EXPECT_FALSE(built->GetState()->IsSupported());
    // The slot of the failed program stays empty, while the fragment program built beside it is
    // kept.
    EXPECT_EQ(built->GetState()->GetProgram(kShaderVertex), nullptr);
    ASSERT_NE(built->GetState()->GetProgram(kShaderFragment), nullptr);
    // The builder's reference was dropped: the slot holds the only one.
    EXPECT_EQ(built->GetState()->GetProgram(kShaderFragment)->GetRefCount(), 1);
    built->Release();

    // Texts for other devices are never offered.
    ParsedProgram other;
    // "!!GLES3" begins with "!!GLES", so a plain test for the device's prefix would let this text
    // through. The call log must show that it was never tried, not merely that it failed.
    other.subPrograms.push_back(Variant("!!GLES3"));
    other.subPrograms.push_back(Variant("!!GLES"));
    Program* filtered = Build(other);
    EXPECT_EQ(filtered->GetVariantCount(), 1u);
    EXPECT_EQ(CountCalls(device, "CreateGpuProgram(!!GLES3"), 0u);
    filtered->Release();
}

// Both variants of a set are supported here, and both are kept: a supported variant replaces
// failing ones but not another supported one.
TEST_F(PassBuildingTest, KeywordSetsMetAgainLaterGatherTheirVariantsInTextOrder)
{
    // Forty variants of twenty sets: each set once in the first half and again in the second, so that a set
    // is found again after many others were numbered.
    constexpr int kSets = 20;
    std::vector<ShaderKeywordSet> masks;
    // Every third set also holds SPOT, so some masks share a bit and have to be told apart by the
    // whole mask.
    for (int i = 0; i < kSets; ++i)
        masks.push_back(ShaderKeywordBit(GetShaderKeywordIndex("GATHER_" + std::to_string(i))) |
                        (i % 3 == 0 ? ShaderKeywordBit(GetShaderKeywordIndex("SPOT")) : 0));
    ParsedProgram parsed;
    // The word "normal" marks the second half, so that the channel mask later tells which of a
    // set's two texts a variant came from.
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < kSets; ++i)
            parsed.subPrograms.push_back(Variant(half == 0 ? "!!GLES" : "!!GLES normal", masks[size_t(i)]));
    Program* program = Build(parsed);
    ASSERT_EQ(program->GetVariantCount(), size_t(2 * kSets));
    // The result is grouped by set and keeps text order within each. Set 7, for example, has texts
    // 7 and 27, which become variants 14 and 15; the first has channel mask 1 (position) and the
    // second 3 (position and normal).
    for (int i = 0; i < kSets; ++i)
    {
        EXPECT_EQ(program->GetVariantKeywords(size_t(2 * i)), masks[size_t(i)]) << i;
        EXPECT_EQ(program->GetVariantKeywords(size_t(2 * i + 1)), masks[size_t(i)]) << i;
        EXPECT_EQ(program->GetVariant(size_t(2 * i))->GetChannelMask(), 1u) << i;
        EXPECT_EQ(program->GetVariant(size_t(2 * i + 1))->GetChannelMask(), 3u) << i;
    }
    program->Release();
}

TEST_F(PassBuildingTest, VariantsThatDeclareNothingShareOneEmptyLayout)
{
    // The null device makes no program for these texts and describes no layout.
    ShaderTestDevice nullDevice(kGfxRendererNull);
    // The device above is not handed to Build: constructing it is enough to make the build use it
    // in place of the fixture's own.
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    const ShaderKeywordSet point = ShaderKeywordBit(GetShaderKeywordIndex("POINT"));
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES", spot));
    parsed.subPrograms.push_back(Variant("!!GLES", point));
    parsed.subPrograms.push_back(Variant("!!GLES"));
    // Added to the last variant only, so that one program holds both kinds: two variants that
    // declare nothing and one that does.
    parsed.subPrograms.back()->AddTextureParam(0, "_OwnLayoutTex", 2, 0);
    Program* program = Build(parsed);
    ASSERT_EQ(program->GetVariantCount(), 3u);
    const SubProgram& first = *program->GetVariant(0);
    const SubProgram& second = *program->GetVariant(1);
    const SubProgram& declaring = *program->GetVariant(2);
    EXPECT_EQ(first.GetGpuProgram(), nullptr);
    EXPECT_FALSE(first.HasOwnParams());
    EXPECT_FALSE(second.HasOwnParams());
    // Callers may read the layout of a variant that declares nothing without a null check, since
    // GetParams hands out the shared one.
    ASSERT_NE(first.GetParams(), nullptr);
    EXPECT_EQ(second.GetParams(), first.GetParams());
    // The slots from 1 on fall back to the layout of slot 0 when a variant has no separate ones.
    for (int slot = 1; slot < SubProgram::kParamSetCount; ++slot)
        EXPECT_EQ(first.GetParams(slot), first.GetParams()) << slot;
    // As an empty layout of its own would be: new, nothing in it, no buffer.
    EXPECT_EQ(first.GetParams()->GetStatus(), GpuProgramParameters::kStatusNew);
    EXPECT_TRUE(first.GetParams()->HasNoParameters());
    EXPECT_EQ(first.GetParams()->GetBufferSize(), 0u);
    EXPECT_EQ(first.GetParams()->FindParam(ID("_OwnLayoutTex"), nullptr), nullptr);

    // The variant that declares a texture gets a layout of its own; the shared one stays empty.
    EXPECT_TRUE(declaring.HasOwnParams());
    ASSERT_NE(declaring.GetParams(), first.GetParams());
    EXPECT_EQ(declaring.GetParams()->GetTextureParams().size(), 1u);
    EXPECT_EQ(declaring.GetParams()->GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_TRUE(first.GetParams()->GetTextureParams().empty());
    // The size of the one declared texture; the two variants with the shared layout add nothing.
    EXPECT_EQ(passSet.valueSize, 88u);
    program->Release();
}

TEST_F(PassBuildingTest, TheOfferedVariantsShareOneBlockThatGoesWithTheLastOfThem)
{
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    const ShaderKeywordSet point = ShaderKeywordBit(GetShaderKeywordIndex("POINT"));
    // Baseline for the leak checks below. The parse tree is still alive when the count is compared
    // again, so its memory does not belong to this label.
    const int64_t before = GetMemoryManager().GetAllocationCount(kMemShader);
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES unsupported", spot));
    parsed.subPrograms.push_back(Variant("!!GLES3 not offered here", spot));
    parsed.subPrograms.push_back(Variant("!!GLES", spot));
    parsed.subPrograms.push_back(Variant("!!GLES normal", point));
    Program* program = Build(parsed);
    ASSERT_EQ(program->GetVariantCount(), 2u);
    const SubProgramBlock* block = program->GetVariant(0)->GetBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(program->GetVariant(1)->GetBlock(), block);
    // Room for the three offered variants, side by side in text order; the unsupported one is gone already.
    EXPECT_EQ(block->GetCapacity(), 3u);
    // The unsupported variant was made before it was found unusable, so it still counts as made.
    // The text for the other device takes no room at all: four texts give three places.
    EXPECT_EQ(block->GetMadeCount(), 3u);
    // The dropped variant had the first place, so the two survivors hold the second and the third
    // and are neighbours in memory.
    EXPECT_EQ(program->GetVariant(1), program->GetVariant(0) + 1);
    // One reference per living variant, not per variant made.
    EXPECT_EQ(block->GetReferenceCount(), 2u);

    // With a second reference on the program the first Release must not touch the variants, and
    // the block still counts 2. The call log is emptied first so that the destruction of the
    // unsupported variant during the build is not counted below.
    program->AddRef();
    device.ClearCalls();
    program->Release();
    EXPECT_EQ(block->GetReferenceCount(), 2u);
    // Drops the last reference. The block goes with its variants, so the pointer taken above must
    // not be read from here on.
    program->Release();
    EXPECT_EQ(CountCalls(device, "DestroySubProgram"), 2u);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);

    // A program that offers nothing makes no block.
    ParsedProgram none;
    none.subPrograms.push_back(Variant("!!GLES3"));
    Program* empty = Build(none);
    EXPECT_EQ(empty->GetVariantCount(), 0u);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 1); // the program alone
    empty->Release();
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);
}

// A null-kind device whose programs describe what their text asks for: "described" a parameter layout, a
// normal-channel binding, one record per fog mode, a program kind and a message; any other text nothing.
class DescribingDevice : public ShaderTestDevice
{
public:
    // With the null kind, texts need no device prefix: "plain" and "described" are offered to this
    // device as they stand.
    DescribingDevice() : ShaderTestDevice(kGfxRendererNull) {}
    GpuProgram* CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output) override
    {
        // Noted before the record is filled in below; later, the check would find this call's own
        // description instead of leftovers from the variant before.
        seenDescribed.push_back(output.params != nullptr || output.channelBindings != nullptr ||
                                output.separateFogParams || output.programKind != 0);
        if (source.find("described") != std::string_view::npos)
        {
            output.CreateParams();
            // Feeds target 3 from source 1, a pair that neither the default bindings nor any
            // parsed ones in the test use.
            output.CreateChannelBindings().Bind(1, 3);
            output.separateFogParams = true;
            output.programKind = 1;
            if (output.errors != nullptr)
                output.errors->AddError("described program note", -1, 0, 0);
        }
        return new DescribedProgram();
    }
    // Per creation: whether the record arrived with anything already described in it.
    std::vector<bool> seenDescribed;

private:
    // Does nothing when applied; it exists so that a creation returns a real program where the
    // plain null device returns none.
    class DescribedProgram : public GpuProgram
    {
    public:
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    };
};

TEST_F(PassBuildingTest, EachVariantIsCreatedFromAFreshRecord)
{
    DescribingDevice describing;
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    const ShaderKeywordSet point = ShaderKeywordBit(GetShaderKeywordIndex("POINT"));
    const ShaderKeywordSet cookie = ShaderKeywordBit(GetShaderKeywordIndex("POINT_COOKIE"));
    ParsedProgram parsed;
    // The describing text comes first, so anything left in the record would show up in the
    // variants after it. Each text has a keyword set of its own, which keeps all four in the
    // result in this order.
    parsed.subPrograms.push_back(Variant("described", spot));
    parsed.subPrograms.push_back(Variant("plain", point));
    parsed.subPrograms.push_back(Variant("plain with bindings", cookie));
    parsed.subPrograms.back()->bindings.Bind(2, 2, false, nullptr);
    parsed.subPrograms.push_back(Variant("described again"));
    // Parsed bindings on a variant that the device also describes, to see which of the two is
    // used: target 6 must stay unbound.
    parsed.subPrograms.back()->bindings.Bind(4, 6, false, nullptr);
    Program* program = Build(parsed);
    ASSERT_EQ(program->GetVariantCount(), 4u);
    EXPECT_EQ(describing.seenDescribed, std::vector<bool>(4, false));

    const SubProgram& described = *program->GetVariant(0);
    EXPECT_TRUE(described.HasOwnParams());
    EXPECT_TRUE(described.HasSeparateFogParams());
    EXPECT_EQ(described.GetChannelBindings().GetSourceForTarget(3), 1);
    EXPECT_EQ(described.GetChannelBindings().GetSourceForTarget(1), -1);

    // Nothing of the described variant reaches the next one: it has the shared layout, one record, and the
    // bindings of a variant that binds nothing (position alone).
    const SubProgram& plain = *program->GetVariant(1);
    EXPECT_FALSE(plain.HasOwnParams());
    EXPECT_FALSE(plain.HasSeparateFogParams());
    // Target mask 2 and source mask 1 say the same from both ends: target 1 alone is bound, and it
    // reads source 0.
    EXPECT_EQ(plain.GetChannelBindings().GetTargetMask(), 1u << 1);
    EXPECT_EQ(plain.GetChannelBindings().GetSourceMask(), 1u);
    EXPECT_EQ(plain.GetChannelBindings().GetSourceForTarget(1), 0);
    EXPECT_TRUE(plain.GetChannelBindings().IsDirect());
    EXPECT_EQ(plain.GetChannelMask(), 1u);

    // A variant's own parsed bindings, when the device describes none.
    const SubProgram& bound = *program->GetVariant(2);
    EXPECT_EQ(bound.GetChannelBindings().GetTargetMask(), 1u << 2);
    EXPECT_EQ(bound.GetChannelBindings().GetSourceForTarget(2), 2);
    // The default position binding is not mixed into a variant that has bindings of its own.
    EXPECT_EQ(bound.GetChannelBindings().GetSourceForTarget(1), -1);

    // The device's bindings win over the parsed ones.
    const SubProgram& again = *program->GetVariant(3);
    EXPECT_EQ(again.GetChannelBindings().GetSourceForTarget(3), 1);
    EXPECT_EQ(again.GetChannelBindings().GetSourceForTarget(6), -1);

    // The described variants' messages joined the build's list (once: the set keeps one of equal messages).
    EXPECT_TRUE(errors.Contains("described program note", -1, false));
    // Two variants report the same message, yet the list holds one entry.
    EXPECT_EQ(errors.GetErrors().size(), 1u);
    program->Release();
}

TEST_F(PassBuildingTest, NativeShadowVariantsNeedTheCapabilityUnlessOnTheNullDevice)
{
    const ShaderKeywordSet native = ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_NATIVE"));
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES"));
    parsed.subPrograms.push_back(Variant("!!GLES", native));
    Program* without = Build(parsed);
    EXPECT_EQ(without->GetVariantCount(), 1u);
    // Keyword set 0 shows that the ordinary variant is the one that stayed.
    EXPECT_EQ(without->GetVariantKeywords(0), 0u);
    without->Release();

    // The same parse tree is built again, so the filter runs at each build and leaves the tree as
    // it was.
    GetGraphicsCaps().hasNativeShadowMap = true;
    Program* with = Build(parsed);
    EXPECT_EQ(with->GetVariantCount(), 2u);
    with->Release();

    // Switched off again first: with the capability still on, two variants on the null device
    // would prove nothing.
    GetGraphicsCaps().hasNativeShadowMap = false;
    ShaderTestDevice nullDevice(kGfxRendererNull);
    Program* onNull = Build(parsed);
    EXPECT_EQ(onNull->GetVariantCount(), 2u);
    onNull->Release();
}

TEST_F(PassBuildingTest, ConstantBuffersAreRoundedRegisteredAndChecked)
{
    struct Case
    {
        int32_t size;
        bool valid;
        // The size the device is told, or -1 where the build rejects the buffer and registers
        // nothing.
        int32_t registered;
    };
    // A size of 20 goes up to 32, while 16 and 0 are multiples of 16 already and stay. At the top,
    // INT32_MAX - 15 is 2147483632, itself a multiple of 16, and is accepted unchanged. One more,
    // INT32_MAX - 14, would round to 2147483648, which no longer fits in an int32_t, so it is
    // rejected like the negative size.
    const Case cases[] = {{20, true, 32},
                          {16, true, 16},
                          {1, true, 16},
                          {0, true, 0},
                          {-16, false, -1},
                          {INT32_MAX, false, -1},
                          {INT32_MAX - 14, false, -1},
                          {INT32_MAX - 15, true, INT32_MAX - 15}};
    for (const Case& c : cases)
    {
        ParsedProgram parsed;
        parsed.subPrograms.push_back(Variant("!!GLES"));
        ParsedSubProgram& sub = *parsed.subPrograms[0];
        sub.AddConstantBuffer("Globals", c.size);
        // Declared after the buffer, so it ends up in the buffer's own value list, which is
        // checked below.
        sub.AddValueParam(0, 0, 4, "_InBuffer");
        sub.AddConstantBufferBinding("Globals", 1);
        // No buffer is called "Other"; this binding must neither create one nor change the index
        // of "Globals".
        sub.AddConstantBufferBinding("Other", 2);
        sub.AddConstantBufferBinding("Globals", 5);
        // A list per case: in a shared one, the errors of a rejected size would still be there for
        // the valid size that follows.
        ShaderErrors caseErrors;
        device.ClearCalls();
        Program* program = BuildProgram(parsed, kProgramVertex, -1, caseErrors, passSet);
        EXPECT_EQ(program->IsSupported(), c.valid) << c.size;
        EXPECT_EQ(caseErrors.HasErrors(), !c.valid) << c.size;
        const std::string registered = "SetConstantBufferInfo(" + std::to_string(ID("Globals")) + ", " +
                                       std::to_string(c.registered) + ")";
        // Counts calls with any arguments, so a rejected buffer must not reach the device under
        // some other size either.
        EXPECT_EQ(CountCalls(device, "SetConstantBufferInfo"), c.valid ? 1u : 0u) << c.size;
        if (c.valid)
        {
            EXPECT_EQ(CountCalls(device, registered), 1u) << c.size << " " << device.GetCalls().size();
            const auto& buffers = program->GetVariant(0)->GetParams()->GetConstantBuffers();
            ASSERT_EQ(buffers.size(), 1u);
            EXPECT_EQ(buffers[0].size, c.registered);
            // The last binding of the same name.
            EXPECT_EQ(buffers[0].bindIndex, 5);
            EXPECT_EQ(buffers[0].valueParams.size(), 1u);
        }
        program->Release();
    }
    // A limit on the device's uniform blocks.
    GetGraphicsCaps().maxUniformBlockSize = 64;
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES"));
    parsed.subPrograms[0]->AddConstantBuffer("Big", 65);
    Program* big = Build(parsed);
    EXPECT_FALSE(big->IsSupported());
    big->Release();
}

TEST_F(PassBuildingTest, NegativeDeclarationsAndTooManySamplersLeaveTheVariantUnsupported)
{
    struct Case
    {
        const char* what;
        // A plain function pointer: the lambdas below convert to it only because they capture
        // nothing.
        void (*declare)(ParsedSubProgram&);
    };
    // One negative number per case and valid values for the rest, so a failure points to that
    // number. The binding case first declares a valid buffer of 16 bytes, so that its name is
    // found and only the index -7 is wrong.
    const Case cases[] = {
        {"value index", [](ParsedSubProgram& s) { s.AddValueParam(0, -1, 4, "_A"); }},
        {"value count", [](ParsedSubProgram& s) { s.AddValueParam(0, 0, -4, "_A"); }},
        {"matrix index", [](ParsedSubProgram& s) { s.AddMatrixParam(0, -2, "_A", 4); }},
        {"texture index", [](ParsedSubProgram& s) { s.AddTextureParam(-1, "_A", 2, 0); }},
        {"sampler", [](ParsedSubProgram& s) { s.AddTextureParam(0, "_A", 2, -5); }},
        {"buffer index", [](ParsedSubProgram& s) { s.AddBufferParam(-3, "_A"); }},
        {"binding",
         [](ParsedSubProgram& s)
         {
             s.AddConstantBuffer("B", 16);
             s.AddConstantBufferBinding("B", -7);
         }},
    };
    for (const Case& c : cases)
    {
        ParsedProgram parsed;
        parsed.subPrograms.push_back(Variant("!!GLES"));
        c.declare(*parsed.subPrograms[0]);
        ShaderErrors caseErrors;
        Program* program = BuildProgram(parsed, kProgramVertex, -1, caseErrors, passSet);
        EXPECT_FALSE(program->IsSupported()) << c.what;
        EXPECT_TRUE(caseErrors.HasErrors()) << c.what;
        program->Release();
    }

    // Three samplers on two units: unsupported, and nothing printed by the build itself.
    GetGraphicsCaps().maxTexImageUnits = 2;
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES"));
    // Samplers 0 to 2, one more than the two units can hold.
    for (int unit = 0; unit < 3; ++unit)
        parsed.subPrograms[0]->AddTextureParam(unit, "_S" + std::to_string(unit), 2, unit);
    ScopedLogCapture log;
    Program* program = Build(parsed);
    EXPECT_FALSE(program->IsSupported());
    // Unlike a negative declaration, too many samplers leave no error behind. The cases above
    // wrote to lists of their own, so the fixture's list is still empty here.
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(log.Count(), 0u);
    program->Release();
    // As many units as samplers is enough: the limit itself is allowed. The same parse tree now
    // builds, so the earlier failure left no mark on it.
    GetGraphicsCaps().maxTexImageUnits = 3;
    Program* fits = Build(parsed);
    EXPECT_TRUE(fits->IsSupported());
    fits->Release();
}

// A variant whose text is a view of a larger shader text reaches the device as exactly its own bytes,
// whether the terminated copy made for the device is short or long.
TEST_F(PassBuildingTest, ViewedProgramTextsReachTheDeviceAsTheirOwnBytes)
{
    // The shortest length is the bare prefix, where the loop below adds nothing. The three around
    // 1024 matter because of the terminator: 1023 bytes and a NUL make exactly 1024.
    for (size_t length : {size_t(6), size_t(200), size_t(1022), size_t(1023), size_t(1024), size_t(5000)})
    {
        SCOPED_TRACE(length);
        std::string text = "!!GLES";
        while (text.size() < length)
            text += char('a' + text.size() % 26);
        // The byte after the view is no terminator.
        const std::string shaderText = text + "\" } }";

        // Searches from the newest call backwards, as the log also holds other calls and the
        // creations of earlier lengths. The result is empty if nothing was created, which the
        // assertion below rules out before the texts are compared.
        const auto lastCreation = [this] {
            const std::vector<std::string>& calls = device.GetCalls();
            for (auto call = calls.rbegin(); call != calls.rend(); ++call)
                if (call->rfind("CreateGpuProgram(", 0) == 0)
                    return *call;
            return std::string();
        };
        ParsedProgram owned;
        owned.subPrograms.push_back(Variant(text));
        Program* fromCopy = Build(owned);
        const std::string copiedCall = lastCreation();
        ASSERT_FALSE(copiedCall.empty());

        ParsedProgram viewed;
        viewed.subPrograms.push_back(std::make_unique<ParsedSubProgram>());
        // The view covers the text but not the closing characters after it. Its bytes belong to
        // shaderText, which is declared earlier in this scope and so outlives the parse tree.
        viewed.subPrograms.back()->text.SetView(std::string_view(shaderText.data(), text.size()));
        Program* fromView = Build(viewed);
        EXPECT_EQ(lastCreation(), copiedCall);
        // Equal calls alone could both be cut short in the same way; this makes sure that the
        // whole text is in the log.
        EXPECT_NE(copiedCall.find(text), std::string::npos);
        EXPECT_EQ(fromView->GetVariantCount(), 1u);
        fromCopy->Release();
        fromView->Release();
    }
}

TEST_F(PassBuildingTest, ProgramMessagesJoinTheBuildsList)
{
    // Put in before the build to show that the program's messages are added to the list and do not
    // replace what is there.
    errors.AddShaderError("earlier message", 1, false);
    ParsedProgram parsed;
    parsed.subPrograms.push_back(Variant("!!GLES error"));
    Program* program = Build(parsed);
    EXPECT_TRUE(errors.Contains("earlier message", 1, false));
    EXPECT_TRUE(errors.Contains("fake program error", 3, false));
    program->Release();
}

TEST_F(PassBuildingTest, PassesTakeTheirStateBindingsNameTagsAndPrograms)
{
    ParserPass parsed = MakeParserPass();
    // Source 1 feeds target 3 in the pass's own bindings, which are kept apart from those of its
    // programs.
    parsed.state.channels.Bind(1, 3, false, nullptr);
    parsed.state.tags[GetShaderTagID("LightMode")] = GetShaderTagID("ForwardBase");
    // The value 5 with -1 for the property name: a fixed blend factor that reads no property.
    parsed.state.srcBlend = {5, -1};
    parsed.state.gpuProgramID = 3;
    parsed.programs[kProgramVertex] = std::make_unique<ParsedProgram>();
    parsed.programs[kProgramVertex]->subPrograms.push_back(Variant("!!GLES normal"));
    parsed.programs[0] = std::make_unique<ParsedProgram>();
    parsed.programs[0]->subPrograms.push_back(Variant("!!GLES"));
    Pass* pass = BuildPass(parsed, errors, subShaderList);
    EXPECT_EQ(pass->GetName(), "P");
    EXPECT_EQ(pass->GetTag(GetShaderTagID("LightMode")), GetShaderTagID("ForwardBase"));
    EXPECT_EQ(pass->GetBindings().GetSourceForTarget(3), 1);
    // Bits 0 and 1, position and normal, as the vertex text asks for; a pass without programs has
    // mask 0.
    EXPECT_EQ(pass->GetChannelMask(), 3u);
    const PassState& state = *pass->GetState();
    EXPECT_EQ(state.GetDeviceStatesAt(0).blend->sourceState.srcBlend, 5);
    ASSERT_NE(state.GetProgram(kShaderVertex), nullptr);
    // Slot 0 is built like the others; every program takes the pass's program number.
    ASSERT_NE(state.GetProgram(0), nullptr);
    EXPECT_EQ(state.GetProgram(kShaderVertex)->GetSourceValue(), 3);
    EXPECT_TRUE(state.IsSupported());
    pass->Release();
}
TEST_F(PassBuildingTest, SixProgramSlotsFortyTexturesAndSeventyKeywords)
{
    // Every slot filled, slot 0 included: each holds its program and all six reach the device.
    ParserPass parsed = MakeParserPass();
    for (int kind = 0; kind < kProgramTypeCount; ++kind)
    {
        parsed.programs[size_t(kind)] = std::make_unique<ParsedProgram>();
        parsed.programs[size_t(kind)]->subPrograms.push_back(Variant("!!GLES"));
    }
    Pass* pass = BuildPass(parsed, errors, subShaderList);
    for (int kind = 0; kind < kProgramTypeCount; ++kind)
        EXPECT_NE(pass->GetState()->GetProgram(kind), nullptr) << kind;
    EXPECT_TRUE(pass->GetState()->IsSupported());
    bool applied = false;
    device.ClearCalls();
    // Both the returned pointer and the flag are checked; the flag starts as false, so Apply must
    // have set it.
    EXPECT_NE(pass->GetState()->Apply(0, nullptr, nullptr, &applied), nullptr);
    EXPECT_TRUE(applied);
    pass->Release();

    // Forty texture parameters on eight units.
    ParsedProgram textures;
    textures.subPrograms.push_back(Variant("!!GLES"));
    for (int unit = 0; unit < 40; ++unit)
        textures.subPrograms[0]->AddTextureParam(unit, "_Tex" + std::to_string(unit), 2, unit);
    // The limit here is the eight units from SetUp, which forty samplers exceed by far.
    Program* program = Build(textures);
    EXPECT_FALSE(program->IsSupported());
    program->Release();

    // Seventy keywords: those past the registry's 64 get no bit, and the variant still builds.
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i)
        names.push_back("BUILD_KEYWORD_" + std::to_string(i));
    ParsedProgram keywords;
    keywords.subPrograms.push_back(Variant("!!GLES"));
    // Keeps whatever is logged about the full registry out of the test output.
    ScopedLogCapture quiet;
    keywords.subPrograms[0]->SetKeywords(names);
    const ShaderKeywordSet mask = keywords.subPrograms[0]->keywordMask;
    // Counted by looking the names up again, not assumed to be 64, since keywords registered
    // earlier already take some of the bits. An index of kMaxShaderKeywords or more means that the
    // name got none.
    int registered = 0;
    for (const std::string& name : names)
        registered += GetShaderKeywordIndex(name.c_str()) < kMaxShaderKeywords ? 1 : 0;
    EXPECT_LT(registered, 70);
    // Each registered name has a bit of its own, and the names without one leave no trace in the
    // mask.
    EXPECT_EQ(std::popcount(mask), registered);
    program = Build(keywords);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_EQ(program->GetVariantCount(), 1u);
    EXPECT_EQ(program->GetVariantKeywords(0), mask);
    program->Release();
    // The registry is full by now. Emptying it gives the tests that follow bits for their own
    // keywords; masks made before this call no longer stand for the same names.
    CleanupShaderKeywords();
}
} // namespace
