/*
 * Exercises the render settings object from creation to device output: defaults, stored form and
 * type tree, the reference pass, fog, ambient light, light refresh and the spot cookie, plus the
 * packing of SH coefficients into shader vectors. The fixture swaps in global hooks, readers and
 * context managers and takes them out again in tear-down. Results are read back through the
 * settings' getters, the test device's built-in shader vectors and its recorded call text. The
 * light hooks write to one shared list, which set-up empties before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/SHConstants.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/PassState.h"

using namespace cameratest;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
// The hook lambdas capture nothing, so they reach their recording through this accessor. The list
// lives as long as the program and is shared by all the tests, which is why SetUp clears it.
std::vector<std::string>& HookCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// One word per call, in call order, lets a test check which hooks ran, how often and in what
// sequence.
const RenderSettingsLightHooks kRecordingHooks = {
    [] { HookCalls().push_back("create"); },
    [] { HookCalls().push_back("destroy"); },
    [] { HookCalls().push_back("refresh"); },
};

// Answers "Soft.psd" with a chosen texture and counts the questions.
class CookieLoadingServices : public ILoadingServices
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
        // Counted before the name is checked, so a question that gets a null answer counts too.
        // The cookie test relies on this to see that a miss is asked again.
        ++questions;
        return classID == ClassID::Texture2D && std::strcmp(name, "Soft.psd") == 0 ? answer : nullptr;
    }
    // Borrowed, not owned: the test that sets it also decides when the texture dies, and must
    // reset it to null at that point.
    Object* answer = nullptr;
    int questions = 0;
};

class RenderSettingsTest : public CameraTest
{
protected:
    // The order matters. The list is emptied and the hooks and name table are in place before the
    // base SetUp, because the first test expects "create" and the former field name to be recorded
    // before it has made any settings.
    void SetUp() override
    {
        HookCalls().clear();
        SetRenderSettingsLightHooks(&kRecordingHooks);
        CreateFieldNameConversionTable();
        CameraTest::SetUp();
    }
    // Undoes what any single test may have installed, whether or not it did. The loading services
    // are a local of the cookie test's body and no longer exist here, so that pointer goes before
    // the base tear-down runs. The name table and the hooks go last, the reverse of SetUp.
    void TearDown() override
    {
        SetLoadingServices(nullptr);
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        Surfex::SetGlobalFogMode(0);
        CameraTest::TearDown();
        DestroyFieldNameConversionTable();
        SetRenderSettingsLightHooks(nullptr);
    }
    // With reset false the object keeps only what its constructor set, which lets a test tell the
    // two sets of defaults apart. The new object also becomes the current render settings; a
    // second call in one test replaces the first as the current one.
    RenderSettings& MakeSettings(bool reset = true)
    {
        auto* settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        if (reset)
            settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        return *settings;
    }
    // Switches the active colour space to linear for the rest of the test. The texture merely
    // fills the player settings slot with an object: the reader ignores its argument and returns
    // 1. Tear-down clears the slot and both callbacks.
    void UseLinearColorSpace()
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings,
                               Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return 1; });
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }
    // Looks the name up and reads that vector from the device. An unknown name fails the test but
    // leaves index at -1, so a default vector is returned instead of reading out of range.
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        return index >= 0 ? device.GetBuiltinParamValues().GetVector(index) : Vector4f();
    }
    void ExpectBuiltin(const char* name, float x, float y, float z, float w, float tolerance = 1e-5f)
    {
        const Vector4f v = Builtin(name);
        EXPECT_NEAR(v.x, x, tolerance) << name;
        EXPECT_NEAR(v.y, y, tolerance) << name;
        EXPECT_NEAR(v.z, z, tolerance) << name;
        EXPECT_NEAR(v.w, w, tolerance) << name;
    }
};

// Appends the value's raw bytes in the host's byte order, with no alignment of its own. The type
// decides the width, so literals need it spelled out: Put<uint8_t>(bytes, 0) adds one byte, while
// a plain Put(bytes, 0) would add a whole int.
template <class T> void Put(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// The binary stored form of the given values: fog (one byte and padding), colours as four floats,
// references as (file, path) pairs.
std::vector<uint8_t> StoredForm(bool fog, float density, float haloStrength, float ambientR)
{
    // Running offsets: fog and padding 0-3, fog colour 4-19, mode 20, density 24, linear start 28,
    // linear end 32, ambient 36-51, skybox reference 52-59, halo strength 60, flare strength 64,
    // fade speed 68, then the halo texture and cookie references 72-87. That makes 88 bytes. The
    // order must follow the type tree's field order, or values land in the wrong fields.
    std::vector<uint8_t> bytes;
    bytes.reserve(96);
    Put<uint8_t>(bytes, fog ? 1 : 0);
    // Three zero bytes in all fill the gap after the one-byte fog flag, so the colour starts at
    // offset 4.
    Put<uint8_t>(bytes, 0);
    Put<uint16_t>(bytes, 0);
    for (float c : {0.25f, 0.5f, 0.75f, 1.0f})
        Put(bytes, c);
    Put<int32_t>(bytes, 2);
    Put(bytes, density);
    Put(bytes, 5.0f);
    Put(bytes, 50.0f);
    for (float c : {ambientR, 0.3f, 0.4f, 1.0f})
        Put(bytes, c);
    Put<int32_t>(bytes, 0);
    Put<int32_t>(bytes, 0);
    Put(bytes, haloStrength);
    Put(bytes, 0.75f);
    Put(bytes, 4.0f);
    for (int i = 0; i < 4; ++i)
        Put<int32_t>(bytes, 0);
    return bytes;
}

TEST_F(RenderSettingsTest, TheClassCallbacksCreateAndDestroyTheLightManager)
{
    EXPECT_EQ(Object::ClassIDToString(ClassID::RenderSettings), "RenderSettings");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::RenderSettings, ClassID::LevelGameManager));
    // No settings object exists yet, so this call comes from class start-up and not from creating
    // an instance.
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"create"});
    RenderSettings& settings = MakeSettings();
    EXPECT_STREQ(settings.GetName(), "RenderSettings");
    EXPECT_EQ(GetRenderSettingsPtr(), &settings);
    // "m_Ambient" in older files reads into "m_AmbientLight".
    const FieldNameConversionTable::FormerNames* former =
        GetFieldNameConversionTable()->Find("RenderSettings", "m_AmbientLight");
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->count("m_Ambient"), 1u);
    RunClassCleanupCallbacks();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(HookCalls(), (std::vector<std::string>{"create", "destroy"}));
}

TEST_F(RenderSettingsTest, ConstructionSetsOnlyItsSubsetAndResetEveryDefault)
{
    RenderSettings& constructed = MakeSettings(false);
    EXPECT_FALSE(constructed.GetUseFog());
    EXPECT_EQ(constructed.GetFogMode(), 3);
    EXPECT_FLOAT_EQ(constructed.GetFogDensity(), 0.01f);
    EXPECT_FLOAT_EQ(constructed.GetLinearFogStart(), 0.0f);
    EXPECT_FLOAT_EQ(constructed.GetLinearFogEnd(), 300.0f);
    EXPECT_FLOAT_EQ(constructed.GetFlareFadeSpeed(), 3.0f);
    EXPECT_EQ(constructed.GetSkyboxMaterial(), nullptr);
    // Colours and strengths are Reset's.
    EXPECT_FLOAT_EQ(constructed.GetAmbientLight().r, 0.0f);
    EXPECT_FLOAT_EQ(constructed.GetHaloStrength(), 0.0f);

    RenderSettings& reset = MakeSettings(true);
    EXPECT_EQ(reset.GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(reset.GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(reset.GetHaloStrength(), 0.5f);
    EXPECT_FLOAT_EQ(reset.GetFlareStrength(), 1.0f);
    EXPECT_FLOAT_EQ(reset.GetFlareFadeSpeed(), 3.0f);
    EXPECT_EQ(reset.GetHaloTextureID(), 0);
    EXPECT_EQ(reset.GetSpotCookieID(), 0);
}

TEST_F(RenderSettingsTest, TypeTreeHasThirteenFieldsInOrderWithTheirMetaFlags)
{
    RenderSettings& settings = MakeSettings();
    TypeTreeNode root;
    GenerateTypeTree(settings, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "RenderSettings");
    const char* const names[] = {"m_Fog",          "m_FogColor",       "m_FogMode",        "m_FogDensity",
                                 "m_LinearFogStart", "m_LinearFogEnd", "m_AmbientLight",   "m_SkyboxMaterial",
                                 "m_HaloStrength", "m_FlareStrength",  "m_FlareFadeSpeed", "m_HaloTexture",
                                 "m_SpotCookie"};
    // Fatal on a mismatch, because the loop below steps the child iterator thirteen times without
    // checking for the end.
    ASSERT_EQ(root.m_Children.size(), 13u);
    auto child = root.m_Children.begin();
    for (size_t i = 0; i < 13; ++i, ++child)
    {
        EXPECT_EQ(child->m_Name, names[i]);
        // The first eight fields, m_Fog to m_SkyboxMaterial, carry the 0x800 bit and the last five
        // do not. A field moved across that border fails here even if the names still match.
        EXPECT_EQ(child->m_MetaFlag & 0x800u, i < 8 ? 0x800u : 0u) << names[i];
    }
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Fog")->m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_SkyboxMaterial")->m_Type, "PPtr<Material>");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_SpotCookie")->m_Type, "PPtr<Texture2D>");
}

TEST_F(RenderSettingsTest, StoredFormRoundTripsAndOutOfRangeValuesClampOnLoad)
{
    RenderSettings& settings = MakeSettings();
    const std::vector<uint8_t> stored = StoredForm(true, 0.5f, 0.25f, 0.2f);
    ASSERT_EQ(stored.size(), 88u);
    // The return value is the number of bytes consumed; equality with the full size shows that no
    // field was skipped or read too wide.
    EXPECT_EQ(ReadStoredForm(settings, stored), stored.size());
    EXPECT_TRUE(settings.GetUseFog());
    EXPECT_EQ(settings.GetFogMode(), 2);
    EXPECT_EQ(settings.GetFogColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(settings.GetLinearFogEnd(), 50.0f);
    EXPECT_FLOAT_EQ(settings.GetFlareStrength(), 0.75f);
    // Byte-for-byte equality also covers the padding, which must be written as zeros.
    EXPECT_EQ(WriteStoredForm(settings), stored);

    // Density -1 and 2 (and halo strength likewise) from a file are clamped by the consistency check.
    struct Case
    {
        float stored, expected;
    };
    // Both limits, an in-between value and NaN: -1 becomes 0, 2 becomes 1 and 0.5 stays. NaN has
    // to end up as 0; left alone it would fail the comparison, since NaN equals nothing.
    for (const Case c : {Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{NAN, 0.0f}, Case{0.5f, 0.5f}})
    {
        ReadStoredForm(settings, StoredForm(false, c.stored, c.stored, 0.2f));
        settings.CheckConsistency();
        EXPECT_FLOAT_EQ(settings.GetFogDensity(), c.expected) << c.stored;
        EXPECT_FLOAT_EQ(settings.GetHaloStrength(), c.expected) << c.stored;
    }
}

TEST_F(RenderSettingsTest, TheReferencePassVisitsSkyboxHaloTextureAndSpotCookie)
{
    RenderSettings& settings = MakeSettings();
    auto* halo = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    auto* cookie = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    settings.SetHaloTexture(halo);
    settings.SetSpotCookie(cookie);
    struct Collect : GenerateIDFunctor
    {
        // Returning the same ID leaves the references as they were, so the pass only observes. The
        // two lists grow together, which means metaFlags[i] belongs to seen[i].
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags flags) override
        {
            seen.push_back(id);
            metaFlags.push_back(uint32_t(flags));
            return id;
        }
        std::vector<int> seen;
        std::vector<uint32_t> metaFlags;
    } remap;
    RemapPPtrTransfer transfer(kTransferNone, true);
    transfer.SetGenerateIDFunctor(&remap);
    settings.VirtualTransferRemapPPtrs(transfer);
    // The skybox was never set, yet it is visited and reported as ID 0: null references are not
    // skipped. The order is that of the fields in the type tree.
    EXPECT_EQ(remap.seen, (std::vector<int>{0, halo->GetInstanceID(), cookie->GetInstanceID()}));
    ASSERT_EQ(remap.metaFlags.size(), 3u);
    EXPECT_EQ(remap.metaFlags[0] & 0x800u, 0x800u);
}

// Fog off gives the fixed far values whatever is stored; on, the stored values and mode.
TEST_F(RenderSettingsTest, ApplyFogWritesTheDeviceValuesAndTheGlobalFogMode)
{
    RenderSettings& settings = MakeSettings();
    settings.SetFogMode(1);
    settings.SetLinearFogStart(5.0f);
    settings.SetLinearFogEnd(50.0f);
    settings.SetFogDensity(0.25f);
    settings.SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    // Neither 0 nor 1, so both modes checked below must have been written by ApplyFog and cannot
    // be left over.
    Surfex::SetGlobalFogMode(7);
    settings.ApplyFog();
    EXPECT_EQ(Surfex::GetGlobalFogMode(), 0);
    // Each scalar is spread over all four components. The stored 5, 50 and 0.25 do not show while
    // fog is off, but the stored colour is written either way.
    ExpectBuiltin("kavra_FogStart", 10000, 10000, 10000, 10000);
    ExpectBuiltin("kavra_FogEnd", 20000, 20000, 20000, 20000);
    ExpectBuiltin("kavra_FogDensity", 0, 0, 0, 0);
    ExpectBuiltin("kavra_FogColor", 0.5f, 0.25f, 1.0f, 0.5f);

    settings.SetUseFog(true);
    settings.ApplyFog();
    EXPECT_EQ(Surfex::GetGlobalFogMode(), 1);
    ExpectBuiltin("kavra_FogStart", 5, 5, 5, 5);
    ExpectBuiltin("kavra_FogEnd", 50, 50, 50, 50);
    ExpectBuiltin("kavra_FogDensity", 0.25f, 0.25f, 0.25f, 0.25f);

    // The script's end distance applies at once; its ambient waits for the next render loop.
    settings.SetFogEndDistanceFromScript(80.0f);
    ExpectBuiltin("kavra_FogEnd", 80, 80, 80, 80);
    // Drops the calls recorded so far, so that a SetAmbient found below could only come from the
    // setter.
    device.ClearCalls();
    settings.SetAmbientLightFromScript(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(settings.GetAmbientLight(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(device.GetCallText().find("SetAmbient"), std::string::npos);

    // Linear space: the fog colour's r, g, b converted, alpha kept.
    UseLinearColorSpace();
    // With the values set above, 0.5 becomes about 0.2140 and 0.25 about 0.0509, while 1 stays 1.
    // Alpha is 0.5 as well but must come through as 0.5, which shows that it is not converted.
    settings.ApplyFog();
    ExpectBuiltin("kavra_FogColor", 0.2140411f, 0.0508761f, 1.0f, 0.5f);
}

TEST_F(RenderSettingsTest, ApplyAmbientHalvesTheColourAfterLinearising)
{
    RenderSettings& settings = MakeSettings();
    device.ClearCalls();
    settings.ApplyAmbient();
    // The whole text is compared, so this must be the only device call. The default ambient of 0.2
    // is halved to 0.1, and alpha is halved along with it, from 1 to 0.5.
    EXPECT_EQ(device.GetCallText(), "SetAmbient((0.1, 0.1, 0.1, 0.5))\n");
    UseLinearColorSpace();
    const ColorRGBAf linear = settings.GetDeviceAmbient();
    // The order of the two steps shows in the number: 0.2 is about 0.0331 in linear space, and
    // half of that is 0.0166. Halving first would convert 0.1 and give about 0.0100.
    EXPECT_NEAR(linear.r, 0.0166f, 1e-4f);
    EXPECT_NEAR(linear.b, 0.0166f, 1e-4f);
    EXPECT_FLOAT_EQ(linear.a, 0.5f);
}

TEST_F(RenderSettingsTest, FogStrengthIsSquaredExponentialForEveryMode)
{
    RenderSettings& settings = MakeSettings();
    settings.SetFogDensity(0.1f);
    // Without fog the strength is 0 at any density.
    EXPECT_EQ(settings.GetFogStrength(10.0f), 0.0f);
    settings.SetUseFog(true);
    for (int mode : {1, 2, 3})
    {
        settings.SetFogMode(mode);
        // Density 0.1 times distance 10 is 1, its square is 1, and 1 - exp(-1) is about 0.632. The
        // fog mode does not enter into it, and at distance 0 the result is 0.
        EXPECT_NEAR(settings.GetFogStrength(10.0f), 1.0f - std::exp(-1.0f), 1e-6f) << mode;
        EXPECT_NEAR(settings.GetFogStrength(0.0f), 0.0f, 1e-7f);
    }
}

TEST_F(RenderSettingsTest, OnAfterLoadAppliesFogTurnsLightsOffAndRefreshesLightsOutsideFileLoads)
{
    RenderSettings& settings = MakeSettings();
    device.ClearCalls();
    HookCalls().clear();
    // A non-zero argument applies fog and turns the lights off but leaves the refresh hook alone;
    // the call with 0 further down is the one that refreshes.
    settings.OnAfterLoad(1);
    EXPECT_NE(device.GetCallText().find("DisableLights(0)"), std::string::npos) << device.GetCallText();
    EXPECT_TRUE(HookCalls().empty());
    ExpectBuiltin("kavra_FogStart", 10000, 10000, 10000, 10000);
    settings.OnAfterLoad(0);
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"refresh"});
}

// The built-in cookie is asked for only while the remembered one does not resolve.
TEST_F(RenderSettingsTest, TheSoftCookieIsCachedByIDAndAskedForWhileMissing)
{
    CookieLoadingServices loading;
    SetLoadingServices(&loading);
    RenderSettings& settings = MakeSettings();
    EXPECT_EQ(settings.GetDefaultSpotCookie(), nullptr);
    EXPECT_EQ(settings.GetDefaultSpotCookie(), nullptr);
    // A miss is not remembered: two reads without an answer make two questions.
    EXPECT_EQ(loading.questions, 2);

    auto* soft = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    loading.answer = soft;
    EXPECT_EQ(settings.GetDefaultSpotCookie(), soft);
    EXPECT_EQ(settings.GetDefaultSpotCookie(), soft);
    // Only the first of the two reads asked. The second resolved the remembered ID by itself.
    EXPECT_EQ(loading.questions, 3);

    // A cookie of the settings' own wins.
    auto* own = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    settings.SetSpotCookie(own);
    EXPECT_EQ(settings.GetDefaultSpotCookie(), own);
    settings.SetSpotCookie(nullptr);

    // Once the found texture is gone, the registry is asked again.
    DestroySingleObject(soft);
    // The loader must stop handing out the texture that has just been destroyed.
    loading.answer = nullptr;
    EXPECT_EQ(settings.GetDefaultSpotCookie(), nullptr);
    // One more than before, so reading the settings' own cookie asked nothing, and the dead ID led
    // to a fresh question.
    EXPECT_EQ(loading.questions, 4);
}

// The seven vectors from the nine coefficients per channel; zeros give zeros with kavra_SHC.w 1.
TEST_F(RenderSettingsTest, SHConstantsPackTheNineCoefficientsPerChannel)
{
    // Each of the 27 inputs gets a different signed value (1, -1, 3, -2, 5, -3 and so on), so a
    // swapped index, channel or sign changes a result.
    float sh[kSHFloatCount];
    for (int i = 0; i < kSHFloatCount; ++i)
        sh[i] = float(i + 1) * (i % 2 == 0 ? 1.0f : -0.5f);
    SetSHConstants(device, sh);
    const double a = std::sqrt(3.14159265358979);
    const double c1 = std::sqrt(3.0) / (3 * a), c2 = std::sqrt(5.0) / (16 * a), c3 = std::sqrt(15.0) / (8 * a);
    const char* const aNames[] = {"kavra_SHAr", "kavra_SHAg", "kavra_SHAb"};
    const char* const bNames[] = {"kavra_SHBr", "kavra_SHBg", "kavra_SHBb"};
    for (int ch = 0; ch < 3; ++ch)
    {
        // The coefficients are interleaved by channel: coefficient k of channel ch is at k * 3 +
        // ch, so red's coefficient 6 is sh[18], which is 19.
        auto s = [&](int k) { return double(sh[k * 3 + ch]); };
        // The linear terms go out in the order 3, 1, 2, with the first two negated. The w
        // component joins the constant term with a part of coefficient 6: for red that is 1 / (2a)
        // - c2 * 19, about 0.282 - 1.498 = -1.216.
        ExpectBuiltin(aNames[ch], float(-c1 * s(3)), float(-c1 * s(1)), float(c1 * s(2)),
                      float(s(0) / (2 * a) - c2 * s(6)), 1e-4f);
        ExpectBuiltin(bNames[ch], float(c3 * s(4)), float(-c3 * s(5)), float(3 * c2 * s(6)), float(-c3 * s(7)), 1e-4f);
    }
    // Coefficient 8 of the three channels shares this one vector, and w is a constant 1.
    ExpectBuiltin("kavra_SHC", float(c3 / 2 * sh[24]), float(c3 / 2 * sh[25]), float(c3 / 2 * sh[26]), 1.0f, 1e-4f);

    const float zeros[kSHFloatCount] = {};
    SetSHConstants(device, zeros);
    for (const char* name : aNames)
        ExpectBuiltin(name, 0, 0, 0, 0);
    for (const char* name : bNames)
        ExpectBuiltin(name, 0, 0, 0, 0);
    ExpectBuiltin("kavra_SHC", 0, 0, 0, 1);
}
} // namespace
