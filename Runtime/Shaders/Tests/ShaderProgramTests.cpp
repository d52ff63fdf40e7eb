/*
 * Checks how a shader program picks one of its variants for a set of keywords, and who frees the
 * variants and when. Programs are built from short texts whose words tell the fake program maker
 * what to produce, and the recording device shows what was destroyed. The first tests cover
 * scoring, caching and support, the middle ones a variant's own parameters and errors, and the
 * last ones variants that share one block of memory. Those last tests compare allocation counts
 * with a value taken at their start, so a block or layout that is kept too long or freed too early
 * shows up as a wrong count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
// Looking up a name that is not yet known registers it, so any word may be used here. "SPOT" has
// index 0 and gives bit 0; the order of the names does not matter.
ShaderKeywordSet Keywords(const std::vector<std::string>& names)
{
    ShaderKeywordSet set = 0;
    for (const std::string& name : names)
        EnableShaderKeyword(set, GetShaderKeywordIndex(name));
    return set;
}

class ShaderProgramTest : public ::testing::Test
{
protected:
    // The device and the maker are members, so they exist before the shader system starts and
    // outlive its cleanup.
    void SetUp() override { InitializeShaderSystem(); }
    void TearDown() override { CleanupShaderSystem(); }

    // A program whose variants have the given keyword sets (texts "!!GLES <words>").
    Program* MakeProgram(const std::vector<ShaderKeywordSet>& variantSets, const std::string& words = "")
    {
        // The program takes over the variants, and the test owns the one reference returned and
        // must release it. Variant i belongs to set i as long as the device accepts every text.
        Program* program = KAVRA_NEW(Program, kMemShader)(int(variantSets.size()), kShaderVertex);
        for (ShaderKeywordSet set : variantSets)
            program->AddSubProgram(new SubProgram(("!!GLES " + words).c_str(), nullptr), set);
        return program;
    }

    ShaderTestDevice device;
    ScopedFakeProgramMaker maker;
};
} // namespace

TEST_F(ShaderProgramTest, VariantScoringTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> variants;
        std::vector<std::string> wanted;
        // Index into variants of the one that must be chosen.
        int expected;
    };
    // A variant gains 1 for each wanted keyword it has and loses 16 for each one that was not
    // asked for. The first row scores 1, 2 and -16, so index 1 wins; the fifth scores -32 and -16,
    // so the less penalised index 1 wins. A wanted keyword that no variant has changes nothing,
    // and on a tie the earlier variant stays.
    const Case cases[] = {
        {"the variant with both wanted keywords", {{"SPOT"}, {"SPOT", "SHADOWS_DEPTH"}, {"POINT"}}, {"SPOT", "SHADOWS_DEPTH"}, 1},
        {"an unwanted keyword costs sixteen", {{"SHADOWS_SCREEN"}, {}}, {}, 1},
        {"equal sets: the first", {{"SPOT"}, {"SPOT"}}, {"SPOT"}, 0},
        {"a wanted keyword no variant has", {{"POINT"}, {"SPOT"}}, {"SPOT", "FOG_EXP2_CUSTOM"}, 1},
        {"all variants penalised: the least", {{"SPOT", "POINT"}, {"DIRECTIONAL"}}, {}, 1},
        {"one point per wanted keyword", {{}, {"SPOT"}, {"SPOT", "SHADOWS_DEPTH"}}, {"SPOT", "SHADOWS_DEPTH", "POINT"}, 2},
    };
    for (const Case& c : cases)
    {
        std::vector<ShaderKeywordSet> sets;
        for (const auto& names : c.variants)
            sets.push_back(Keywords(names));
        Program* program = MakeProgram(sets);
        // A variant dropped while adding would shift the indexes that the table relies on.
        ASSERT_EQ(program->GetVariantCount(), sets.size()) << c.what;
        EXPECT_EQ(program->FindVariant(Keywords(c.wanted)), program->GetVariant(size_t(c.expected))) << c.what;
        program->Release();
    }
}

TEST_F(ShaderProgramTest, EachDistinctSetIsScoredOnceAndNullAnswersAreCached)
{
    Program* program = MakeProgram({Keywords({"SPOT"}), Keywords({"POINT"})});
    // Starts at a value that FindVariant does not report here, so the 0 below proves it was
    // written.
    int out = 7;
    SubProgram* spot = program->FindVariant(Keywords({"SPOT"}), &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(spot, program->GetVariant(0));
    EXPECT_EQ(program->FindVariant(Keywords({"SPOT"})), spot);
    EXPECT_EQ(program->FindVariant(Keywords({"POINT"})), program->GetVariant(1));
    // Asking for "SPOT" again after "POINT" shows that the cache keeps more than the latest set.
    // Four look-ups thus cost two scorings.
    EXPECT_EQ(program->FindVariant(Keywords({"SPOT"})), spot);
    EXPECT_EQ(program->GetScoringCount(), 2u);
    EXPECT_EQ(program->GetCachedSetCount(), 2u);
    program->Release();

    // A program with a source value but no variants answers null (reported as a failed look-up), and caches
    // that too.
    Program* empty = KAVRA_NEW(Program, kMemShader)(0, kShaderFragment);
    empty->SetSourceValue(3);
    EXPECT_EQ(empty->FindVariant(Keywords({"SPOT"}), &out), nullptr);
    EXPECT_EQ(out, 1);
    // The repeated look-up comes from the cache, as the single scoring shows, yet it still has to
    // report the failure through the second argument.
    EXPECT_EQ(empty->FindVariant(Keywords({"SPOT"}), &out), nullptr);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(empty->GetScoringCount(), 1u);
    EXPECT_EQ(empty->GetCachedSetCount(), 1u);
    EXPECT_TRUE(empty->IsSupported());
    empty->Release();

    // Without variants and without a source value nothing is scored or cached.
    Program* absent = KAVRA_NEW(Program, kMemShader)(0, kShaderFragment);
    EXPECT_EQ(absent->FindVariant(0), nullptr);
    EXPECT_EQ(absent->GetScoringCount(), 0u);
    EXPECT_EQ(absent->GetCachedSetCount(), 0u);
    EXPECT_FALSE(absent->IsSupported());
    absent->Release();
}

TEST_F(ShaderProgramTest, TheAllOnesSetIsAnsweredWithoutTheCache)
{
    // Every keyword counts as wanted in the all-ones set, so the first variant scores 2 and the
    // second 1.
    Program* program = MakeProgram({Keywords({"SPOT", "POINT"}), Keywords({"SPOT"})});
    const ShaderKeywordSet all = ~ShaderKeywordSet(0);
    EXPECT_EQ(program->FindVariant(all), program->GetVariant(0));
    EXPECT_EQ(program->FindVariant(all), program->GetVariant(0));
    EXPECT_EQ(program->GetCachedSetCount(), 0u);
    // Both look-ups were scored afresh, because this set is never stored.
    EXPECT_EQ(program->GetScoringCount(), 2u);
    // Other sets still go through the cache afterwards.
    EXPECT_EQ(program->FindVariant(Keywords({"SPOT"})), program->GetVariant(1));
    EXPECT_EQ(program->GetCachedSetCount(), 1u);
    program->Release();
}

TEST_F(ShaderProgramTest, UnsupportedVariantsFailTheProgramAndAreDestroyedAtOnce)
{
    Program* program = KAVRA_NEW(Program, kMemShader)(2, kShaderVertex);
    // A null variant is not stored and does not mark the program as failed for good, since the
    // next good variant makes it supported.
    program->AddSubProgram(nullptr, 0);
    EXPECT_FALSE(program->HasVariants());
    EXPECT_FALSE(program->IsSupported());

    program->AddSubProgram(new SubProgram("!!GLES fine", nullptr), Keywords({"SPOT"}));
    EXPECT_TRUE(program->IsSupported());
    // Clearing the log means that the single destruction counted below is that of the rejected
    // variant.
    device.ClearCalls();
    program->AddSubProgram(new SubProgram("!!GLES unsupported", nullptr), Keywords({"POINT"}));
    EXPECT_EQ(program->GetVariantCount(), 1u);
    // The good variant is still held, but one rejected variant is enough to make the whole program
    // unsupported.
    EXPECT_TRUE(program->HasFailed());
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(CountCalls(device, "DestroySubProgram"), 1u);
    program->Release();

    // A program whose only offered variant did not build (no program text for this device).
    Program* missing = KAVRA_NEW(Program, kMemShader)(1, kShaderVertex);
    missing->AddSubProgram(new SubProgram("!!GLES3 not for ES 2.0", nullptr), 0);
    EXPECT_FALSE(missing->IsSupported());
    missing->Release();
}

TEST_F(ShaderProgramTest, RendererKindFourKeepsEveryVariant)
{
    // This device takes the fixture's place for the rest of the test, so the program has to be
    // released before the end of the scope. The text used here is the one rejected on the other
    // device.
    ShaderTestDevice nullKind(kGfxRendererNull);
    Program* program = KAVRA_NEW(Program, kMemShader)(1, kShaderVertex);
    program->AddSubProgram(new SubProgram("!!GLES unsupported", nullptr), 0);
    EXPECT_EQ(program->GetVariantCount(), 1u);
    EXPECT_TRUE(program->IsSupported());
    program->Release();
}

TEST_F(ShaderProgramTest, ChannelMaskAndShadowKeywordFlag)
{
    Program* plain = MakeProgram({Keywords({"SPOT"})});
    EXPECT_EQ(plain->GetChannelMask(), 1u);
    EXPECT_FALSE(plain->UsesShadowKeywords());
    plain->Release();

    for (const char* shadow : {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE"})
    {
        Program* program = KAVRA_NEW(Program, kMemShader)(2, kShaderVertex);
        program->AddSubProgram(new SubProgram("!!GLES", nullptr), 0);
        program->AddSubProgram(new SubProgram("!!GLES normal", nullptr), Keywords({shadow, "POINT"}));
        // The program's mask joins those of its variants: 1 from the plain text and 3 from the one
        // with "normal", so 1 | 3 = 3.
        EXPECT_EQ(program->GetChannelMask(), 3u) << shadow;
        // The first variant has no keywords, so one variant with a shadow keyword is enough to set
        // the flag.
        EXPECT_TRUE(program->UsesShadowKeywords()) << shadow;
        program->Release();
    }

    Program* none = KAVRA_NEW(Program, kMemShader)(0, kShaderVertex);
    EXPECT_EQ(none->GetChannelMask(), 0u);
    none->Release();
}

TEST_F(ShaderProgramTest, TheLastReleaseHandsEveryVariantToTheDevice)
{
    Program* program = MakeProgram({0, Keywords({"SPOT"}), Keywords({"POINT"})});
    program->AddRef();
    device.ClearCalls();
    // The extra reference keeps the program alive, so no variant may be destroyed yet.
    program->Release();
    EXPECT_EQ(CountCalls(device, "DestroySubProgram"), 0u);
    program->Release();
    EXPECT_EQ(CountCalls(device, "DestroySubProgram"), 3u);
}

TEST_F(ShaderProgramTest, VariantCreationCopiesTheDeviceDescriptionAndErrors)
{
    ShaderErrors errors;
    // An older entry is put in first, so that replacing the list can be told from adding to it.
    errors.AddShaderError("earlier", 1, false);
    SubProgram variant("!!GLES tex normal error", &errors);
    ASSERT_NE(variant.GetGpuProgram(), nullptr);
    EXPECT_TRUE(variant.IsGpuProgramSupported());
    EXPECT_EQ(variant.GetChannelMask(), 3u);
    EXPECT_EQ(variant.GetChannelBindings().GetSourceForTarget(3), 1);
    // Without separate fog parameters every slot answers with the same object, so callers can ask
    // for any valid slot without checking first.
    for (int slot = 0; slot < SubProgram::kParamSetCount; ++slot)
        EXPECT_EQ(variant.GetParams(slot), variant.GetParams(0));
    EXPECT_EQ(variant.GetParams(0)->GetTextureParams().size(), 1u);
    EXPECT_EQ(variant.GetParams(SubProgram::kParamSetCount), nullptr);
    // The device's errors replace what the list held.
    EXPECT_FALSE(errors.Contains("earlier", 1, false));
    EXPECT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "fake program error");

    ShaderErrors untouched;
    untouched.AddShaderError("kept", 2, true);
    // Nothing goes wrong with this text, and then the list keeps its old entry; it is only
    // replaced when there are errors to report.
    SubProgram quiet("!!GLES", &untouched);
    EXPECT_TRUE(untouched.Contains("kept", 2, true));
}

TEST_F(ShaderProgramTest, SeparateFogSetsAreUnfinishedCopiesMadeOnFirstUse)
{
    SubProgram variant("!!GLES tex fogsets", nullptr);
    ASSERT_TRUE(variant.HasSeparateFogParams());
    const GpuProgramParameters* first = variant.GetParams(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetStatus(), GpuProgramParameters::kStatusReady);
    for (int slot = 1; slot < SubProgram::kParamSetCount; ++slot)
    {
        const GpuProgramParameters* fog = variant.GetParams(slot);
        ASSERT_NE(fog, nullptr) << slot;
        EXPECT_NE(fog, first) << slot;
        // The copy takes over the texture parameters but not the ready status, so it still has to
        // be finished before it counts as ready.
        EXPECT_EQ(fog->GetStatus(), GpuProgramParameters::kStatusChanged) << slot;
        EXPECT_EQ(fog->GetTextureParams().size(), 1u) << slot;
        // A second request must return the same copy, otherwise work done on the first would be
        // lost.
        EXPECT_EQ(variant.GetParams(slot), fog) << slot;
    }
    EXPECT_NE(variant.GetParams(1), variant.GetParams(2));
    EXPECT_EQ(variant.GetParams(-1), nullptr);
}

TEST_F(ShaderProgramTest, ABlockGoesWithWhicheverOfItsReferencesIsDroppedLast)
{
    const int64_t before = GetMemoryManager().GetAllocationCount(kMemShader);
    EXPECT_EQ(SubProgramBlock::Create(0), nullptr);

    // The variants go first: the maker's release frees the block.
    SubProgramBlock* block = SubProgramBlock::Create(3);
    ASSERT_NE(block, nullptr);
    // One allocation holds all three slots, and the count stays there however many variants are
    // made in it.
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 1);
    SubProgram* first = block->Make("!!GLES", nullptr);
    SubProgram* second = block->Make("!!GLES normal", nullptr);
    ASSERT_NE(first, nullptr);
    // Variants lie next to each other in the block in the order they are made.
    ASSERT_EQ(second, first + 1);
    EXPECT_EQ(first->GetBlock(), block);
    EXPECT_EQ(second->GetChannelMask(), 3u);
    EXPECT_TRUE(second->IsGpuProgramSupported());
    DeleteSubProgram(second);
    DeleteSubProgram(first);
    // Both variants are gone, but the maker's reference still holds the block.
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 1);
    block->Release();
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);

    // The maker goes first, leaving an unused slot: the last variant frees the block.
    block = SubProgramBlock::Create(3);
    first = block->Make("!!GLES", nullptr);
    second = block->Make("!!GLES", nullptr);
    block->Release();
    // Two variants, two references: the third slot was never used and holds none, so it cannot
    // keep the block alive.
    EXPECT_EQ(block->GetReferenceCount(), 2u);
    DeleteSubProgram(first);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 1);
    DeleteSubProgram(second);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);

    // A full block makes nothing more; a variant of its own is deleted as such.
    block = SubProgramBlock::Create(1);
    first = block->Make("!!GLES", nullptr);
    // The refused call must not leave a reference behind, or the block would outlive its only
    // variant and the final count would be too high.
    EXPECT_EQ(block->Make("!!GLES", nullptr), nullptr);
    block->Release();
    SubProgram* alone = new SubProgram("!!GLES", nullptr);
    EXPECT_EQ(alone->GetBlock(), nullptr);
    // The same function frees both kinds: a variant without a block is deleted by itself, one with
    // a block gives up its reference.
    DeleteSubProgram(alone);
    DeleteSubProgram(nullptr);
    DeleteSubProgram(first);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);
}

TEST_F(ShaderProgramTest, VariantsFreedTogetherLetEachBlockGoWithItsLastVariant)
{
    const int64_t before = GetMemoryManager().GetAllocationCount(kMemShader);
    SubProgramBlock* first = SubProgramBlock::Create(2);
    SubProgramBlock* second = SubProgramBlock::Create(3);
    SubProgram* a0 = first->Make("!!GLES", nullptr);
    SubProgram* b0 = second->Make("!!GLES", nullptr);
    SubProgram* a1 = first->Make("!!GLES normal", nullptr);
    SubProgram* b1 = second->Make("!!GLES", nullptr);
    first->Release();
    second->Release(); // its unused slot goes with the maker
    SubProgram* alone = new SubProgram("!!GLES", nullptr);

    // Runs of one block interleaved with another block's, a variant of its own and a null entry.
    SubProgram* const some[] = {a0, b0, alone, nullptr};
    DeleteSubPrograms(some, 4);
    // Reading the blocks is still valid here because a1 and b1 hold them. Each had two variants
    // and lost one, so both allocations remain.
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 2);

    SubProgram* const rest[] = {a1, b1};
    DeleteSubPrograms(rest, 2);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);
    DeleteSubPrograms(nullptr, 0);

    // More blocks than are counted at once, each variant's block met twice.
    SubProgram* many[12];
    // Variants of one block sit six places apart, so the array runs through blocks 0 to 5 twice. A
    // block must not be freed at its first entry, since the second one still lives in it.
    for (int block = 0; block < 6; ++block)
    {
        SubProgramBlock* made = SubProgramBlock::Create(2);
        many[block] = made->Make("!!GLES", nullptr);
        many[block + 6] = made->Make("!!GLES", nullptr);
        made->Release();
    }
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before + 6);
    DeleteSubPrograms(many, 12);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), before);
}

TEST_F(ShaderProgramTest, VariantsFreedTogetherFreeTheLayoutsOfTheirOwnAmongRunsOfOneBlock)
{
    // On a device that makes no programs and describes no layouts, so that only the layout given below is
    // a variant's own.
    ShaderTestDevice nullDevice(kGfxRendererNull);
    // Registering the name may allocate memory that stays, which would otherwise be mistaken for a
    // layout that was not freed.
    ID("_OwnTex"); // registered for good before counting
    const int64_t shaderBefore = GetMemoryManager().GetAllocationCount(kMemShader);
    SubProgramBlock* first = SubProgramBlock::Create(3);
    SubProgramBlock* second = SubProgramBlock::Create(2);
    SubProgram* a0 = first->Make("!!GLES", nullptr);
    SubProgram* a1 = first->Make("!!GLES", nullptr);
    SubProgram* a2 = first->Make("!!GLES", nullptr);
    SubProgram* b0 = second->Make("!!GLES", nullptr);
    SubProgram* b1 = second->Make("!!GLES", nullptr);
    first->Release();
    second->Release();
    // Both checks fix the starting point: with no program and no layout yet, the growth measured
    // below comes from the layout built for a1.
    ASSERT_EQ(a1->GetGpuProgram(), nullptr);
    ASSERT_FALSE(a1->HasOwnParams());
    // Counted from here: the device's record of the calls above stays as it is.
    const int64_t newBefore = GetMemoryManager().GetAllocationCount(kMemNewDelete);
    // Asking for the parameters to build gives a1 a layout of its own, allocated outside the
    // block, so freeing the block's memory alone would not release it.
    a1->GetParamsForBuild().AddTextureParam(0, -1, "_OwnTex", 2, nullptr);
    EXPECT_GT(GetMemoryManager().GetAllocationCount(kMemNewDelete), newBefore);

    // Runs of one block (the first with a layout of its own in it), then the other's, then the first's again.
    SubProgram* const all[] = {a0, a1, b0, b1, a2};
    DeleteSubPrograms(all, 5);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), shaderBefore);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemNewDelete), newBefore);
}

TEST_F(ShaderProgramTest, VariantsFreedTogetherHandEachGpuProgramToTheRealDeviceOnce)
{
    SubProgramBlock* block = SubProgramBlock::Create(3);
    SubProgram* made = block->Make("!!GLES", nullptr);
    // A text the ES 2.0 device makes nothing from: the variant has no program to hand over.
    SubProgram* empty = block->Make("!!GLES3", nullptr);
    block->Release();
    SubProgram* alone = new SubProgram("!!GLES normal", nullptr);
    ASSERT_NE(made->GetGpuProgram(), nullptr);
    ASSERT_EQ(empty->GetGpuProgram(), nullptr);
    // Forgets the calls made while building, so that only the batch is counted.
    device.ClearCalls();
    SubProgram* const batch[] = {made, empty, alone};
    DeleteSubPrograms(batch, 3);
    // Three variants but two programs: the empty one must not cause a call.
    EXPECT_EQ(CountCalls(device, "DestroyGpuProgram"), 2u);
    for (const std::string& call : device.GetCalls())
    {
        if (call.starts_with("DestroyGpuProgram"))
        {
            // The whole text is compared, so a call recorded with any other argument fails the
            // test even if the number of calls is right.
            EXPECT_EQ(call, "DestroyGpuProgram(ptr)");
        }
    }
}
