// The ES 2.0 device's texture-combiner sets: made through the texture-environment look-ups (a fake with a
// fixed texture, texgen and constant colour), installed into the unit records and read back by the
// fixed-function key and program cache.

#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"

namespace
{
// Environments are indices into the fake's table.
class FakeTexEnvServices : public ITexEnvServices
{
public:
    struct Env
    {
        TextureID texture;
        int dimension;
        int texGen;
        Vector4f color;
    };

    // Only this look-up counts its calls, so a test can tell whether the device asked for a
    // binding. A handle outside the table is no error: the caller gets the default binding.
    BuiltinTextureBinding FindTexEnvProperty(const void* texEnv, const Surfex::PropertySheet*) const override
    {
        ++lookups;
        BuiltinTextureBinding binding;
        binding.SetDefault();
        if (const Env* env = Find(texEnv))
        {
            binding.textureID = env->texture;
            binding.dimension = env->dimension;
            binding.texGen = env->texGen;
        }
        return binding;
    }
    void ResolveTexEnv(const BuiltinTextureBinding& property, ShaderPropertyNameID, uint32_t,
                       const Surfex::PropertySheet*, ResolvedTextureBinding& destination) const override
    {
        destination.Resolve(property);
    }
    // Reports -1 for both values when the handle is unknown, which keeps that case apart from the
    // texture 0 and texgen 0 that the tests put into the table.
    void GetTexEnvTexGen(const void* texEnv, TextureID& outTexture, int& outTexGen,
                         const Surfex::PropertySheet*) const override
    {
        const Env* env = Find(texEnv);
        outTexture = env != nullptr ? env->texture : TextureID(-1);
        outTexGen = env != nullptr ? env->texGen : -1;
    }
    // The handle plays no part: only dimension 3 can fail, and only while has3DTexture is off. A
    // test therefore switches a stage between valid and invalid through the capability alone.
    bool IsTexEnvValidForTexture(const void*, int dimension) const override
    {
        return dimension != 3 || GetGraphicsCaps().has3DTexture;
    }
    Vector4f GetTexEnvConstantColor(const void* texEnv, const Surfex::PropertySheet*) const override
    {
        const Env* env = Find(texEnv);
        return env != nullptr ? env->color : Vector4f(0, 0, 0, 0);
    }

    // Handles are table indices plus one, so null never names an entry. With two entries, 1 and 2
    // give envs[0] and envs[1], while 0 and 3 give null. The result points into the vector and is
    // good only until envs is assigned again.
    const Env* Find(const void* texEnv) const
    {
        const auto index = reinterpret_cast<uintptr_t>(texEnv);
        return index >= 1 && index <= envs.size() ? &envs[index - 1] : nullptr;
    }
    // The result is a number in pointer form for Find to turn back into an index; it must never be
    // dereferenced.
    static const void* Handle(size_t index) { return reinterpret_cast<const void*>(uintptr_t(index + 1)); }

    std::vector<Env> envs;
    // Mutable because the look-ups are const members of the interface.
    mutable int lookups = 0;
};

// Installs the fake for each test. The registered pointer refers to a member of the fixture, so it
// is withdrawn before the fixture goes away.
class GLES20Combiners : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        SetTexEnvServices(&fake);
    }
    void TearDown() override
    {
        SetTexEnvServices(nullptr);
        GLES20DeviceTest::TearDown();
    }

    // Uploads one four-byte texel, so that the id has a GL texture behind it whose name can be
    // compared with what the units have bound.
    TextureID MakeTexture()
    {
        const TextureID id = device->CreateTextureID();
        const uint8_t texel[4] = {255, 128, 0, 255};
        device->UploadTexture2D(id, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
        return id;
    }

    FakeTexEnvServices fake;
};

TEST_F(GLES20Combiners, AStageWhoseTextureCannotBeSampledHasNoCombinerSet)
{
    // The two entries differ only in dimension, 2 and 3, so a refusal can only come from the
    // dimension rule.
    fake.envs = {{0, 2, 0, Vector4f(0, 0, 0, 0)}, {0, 3, 0, Vector4f(0, 0, 0, 0)}};
    const ShaderCombinerStage stages[] = {{FakeTexEnvServices::Handle(0), 1, 1}, {FakeTexEnvServices::Handle(1), 1, 1}};
    GetGraphicsCaps().has3DTexture = false;
    // One stage that cannot be sampled refuses the whole set. With a count of 1 the same array
    // passes, because the second stage is then not part of the set.
    EXPECT_EQ(device->CreateTextureCombiners(2, stages, nullptr, false, false), nullptr);
    TextureCombinersHandle one = device->CreateTextureCombiners(1, stages, nullptr, false, false);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->stageCount, 1);
    // Deleting takes the handle by reference and sets it to null.
    device->DeleteTextureCombiners(one);
    EXPECT_EQ(one, nullptr);
    GetGraphicsCaps().has3DTexture = true;
    TextureCombinersHandle both = device->CreateTextureCombiners(2, stages, nullptr, false, false);
    EXPECT_NE(both, nullptr);
    device->DeleteTextureCombiners(both);
}

TEST_F(GLES20Combiners, SettingASetFillsTheUnitsAndUninstallsTheProgram)
{
    const TextureID texture = MakeTexture();
    // The packed words are 0x01010100 and 0x01000000. Unit 1 uses one for colour and the other for
    // alpha, so swapped channels would show in the checks below.
    const uint32_t modulate = 1u << 24 | 1u << 16 | 1u << 8;
    const uint32_t replacePrevious = 1u << 24;
    fake.envs = {{texture, 2, 0, Vector4f(0.25f, 0.5f, 0.75f, 1.0f)}, {texture, 2, 2, Vector4f(1, 0, 0, 1)}};
    const ShaderCombinerStage stages[] = {{FakeTexEnvServices::Handle(0), modulate, modulate},
                                          {FakeTexEnvServices::Handle(1), modulate, replacePrevious}};
    TextureCombinersHandle set = device->CreateTextureCombiners(2, stages, nullptr, false, false);
    ASSERT_NE(set, nullptr);

    DeviceStateGLES& state = device->GetState();
    // As if a GLSL program were installed, texgen bits on units beyond the set and unit 3 active.
    static const int kSomeProgram = 0;
    // Any non-null address will do, since the check below only asks that the pointer has become
    // null.
    state.program = reinterpret_cast<const GpuProgram*>(&kSomeProgram);
    // 0xFF sets the bits of units 0 to 7. After a set of two stages, bits 2 to 7 have to be gone,
    // and the mask ~3u leaves units 0 and 1 out of that check. 0xF0 covers only units 4 to 7, so
    // there the whole word must reach zero.
    state.texGenNeedsPosition = 0xFFu;
    state.texGenNeedsNormal = 0xF0u;
    // GL and the cached unit are moved together; if they disagreed, the cache would no longer
    // describe the context.
    glActiveTexture(GL_TEXTURE3);
    state.activeTextureUnit = 3;

    device->SetTextureCombiners(set, nullptr);
    EXPECT_EQ(state.unitsInUse, 2);
    EXPECT_EQ(state.program, nullptr);
    EXPECT_EQ(state.texGenNeedsPosition & ~3u, 0u);
    EXPECT_EQ(state.texGenNeedsNormal, 0u);
    EXPECT_EQ(state.activeTextureUnit, 0);
    // GL is asked as well as the cache, since the cached 0 alone would not prove that the unit was
    // really switched.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(uint32_t(state.units[0].colorCombiner), modulate);
    EXPECT_EQ(uint32_t(state.units[1].alphaCombiner), replacePrevious);
    EXPECT_EQ(state.units[0].envColor.g, 0.5f);
    EXPECT_EQ(state.units[1].envColor.r, 1.0f);
    EXPECT_EQ(state.units[1].boundName, int64_t(GetGLTextureName(texture)));
    // GL reports the 2D binding of the active unit, so unit 1 is made active for the query. Unit 0
    // is then restored by hand to agree with the device's cached unit.
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLuint(bound), GetGLTextureName(texture));

    // The key the next draw builds carries the set, and its program links on this device.
    FixedFunctionStateKey key;
    // The key is built from the unit records in the state and not from the set, so the set has to
    // be installed first.
    BuildFixedFunctionStateKeyGLES(state, -1, key);
    EXPECT_EQ(key.unitCount, 2);
    EXPECT_EQ(key.colorCombiners[1], modulate);
    EXPECT_EQ(key.alphaCombiners[1], replacePrevious);
    FixedFunctionProgramGLES* program = device->GetFixedFunctionPrograms().GetProgram(key);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->GetGLProgram(), 0u);
    EXPECT_EQ(device->GetFixedFunctionPrograms().GetGLSLVersion(), 200);
    // A lost context takes every fixed-function shader and program with it.
    device->ResetDynamicResources();
    EXPECT_EQ(device->GetFixedFunctionPrograms().GetProgramCount(), 0u);
    EXPECT_EQ(device->GetFixedFunctionPrograms().GetVertexShaderCount(), 0u);
    EXPECT_EQ(device->GetFixedFunctionPrograms().GetFragmentShaderCount(), 0u);
    // The key is plain data and still describes the same units after the reset, so asking again
    // must build a fresh program. The pointer obtained before the reset is not used any more.
    EXPECT_NE(device->GetFixedFunctionPrograms().GetProgram(key)->GetGLProgram(), 0u);

    // A set without stage descriptions passes the previous stage on.
    TextureCombinersHandle bare = device->CreateTextureCombiners(1, nullptr, nullptr, false, false);
    // Going from two stages to one must lower the unit count and replace unit 0's modulate word.
    device->SetTextureCombiners(bare, nullptr);
    EXPECT_EQ(state.unitsInUse, 1);
    EXPECT_EQ(uint32_t(state.units[0].colorCombiner), replacePrevious);
    device->DeleteTextureCombiners(bare);
    device->DeleteTextureCombiners(set);
    // Null sets change nothing.
    device->SetTextureCombiners(nullptr, nullptr);
    // The count is still the 1 of the bare set, although that set has been deleted: neither the
    // deletion nor the null set resets the unit records.
    EXPECT_EQ(state.unitsInUse, 1);
}

TEST_F(GLES20Combiners, WithoutLookUpsStagesHaveNoTextureAndAZeroColour)
{
    // Withdraws the fake that the fixture installed. This has to come before the creation, which
    // is where the stages are looked up.
    SetTexEnvServices(nullptr);
    const ShaderCombinerStage stages[] = {{FakeTexEnvServices::Handle(0), 1u << 24, 1u << 24}};
    TextureCombinersHandle set = device->CreateTextureCombiners(1, stages, nullptr, false, false);
    ASSERT_NE(set, nullptr);
    device->SetTextureCombiners(set, nullptr);
    const DeviceStateGLES& state = device->GetState();
    EXPECT_EQ(state.unitsInUse, 1);
    EXPECT_EQ(state.units[0].envColor.a, 0.0f);
    // The fake still exists but is no longer registered, so a count above 0 would mean that the
    // device had kept the old pointer.
    EXPECT_EQ(fake.lookups, 0);
    device->DeleteTextureCombiners(set);
}
} // namespace
