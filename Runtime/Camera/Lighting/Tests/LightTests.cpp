// The light component, the light manager's culling and per-object lights, the forward and vertex light
// selection with its device set-up, and the light probes' look-up.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/Lighting/Tests/LightProbeFixture.h"
#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using culltest::CullingTest;
using culltest::TestRenderer;

// Sine and cosine of 45 degrees, the two non-zero parts of a quaternion that turns by 90 degrees.
const float kSqrt2Half = 0.70710678f;

// Reads a built-in vector back from the device by its shader name. An unknown name fails the test
// but gives a zero vector, so index -1 is not used as a subscript.
Vector4f BuiltinVector(GfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
    return index >= 0 ? device.GetBuiltinParamValues().GetVector(index) : Vector4f(0, 0, 0, 0);
}

// The fixture the light tests share: a culling test with quality settings registered as well,
// helpers that make lights and textures, and a switchable colour space. Queries, readers and the
// keyword mask are global, so SetUp and TearDown put them back to a known state around a test.
class LightTest : public CullingTest
{
protected:
    void RegisterMoreClasses() override
    {
        CullingTest::RegisterMoreClasses();
        // The quality levels the shadow and pixel-light choices read.
        RegisterClassCallbacks(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        CullingTest::SetUp();
        ASSERT_NE(GetLightManagerPtr(), nullptr);
        // The keyword mask is global and tests compare its low bits exactly, so a bit left by an
        // earlier test would make them fail.
        GetGlobalShaderKeywords() = 0;
    }
    void TearDown() override
    {
        // What a test installs here stays until it is replaced. Taking it out keeps one test's
        // light probes and colour space from being read by the next.
        SetLightmapSceneQuery(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        SetColorSpaceSettingReader(nullptr);
        GetGlobalShaderKeywords() = 0;
        CullingTest::TearDown();
    }

    // A light of a type at a position, its transform copied; active lights join the manager.
    static Light& MakeLight(const char* name, int type, const Vector3f& position, bool active = true)
    {
        // The object is created inactive, and type and position are set before Activate, so a
        // light joins the manager with both in place. Other settings made by a test come after
        // that.
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Light", nullptr);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
        gameObject->GetTransform().SetLocalPosition(position);
        light->SetType(type);
        if (active)
            gameObject->Activate();
        // A light left inactive has not joined the manager, so its copy of the transform is
        // brought up to date by hand. Tests that turn the object later, without relying on the
        // manager, call this again.
        light->RefreshTransform();
        return *light;
    }

    // A texture of a class with a size.
    static Texture2D& MakeTexture(int classID, int width, int height)
    {
        // A cubemap is handled through Texture2D too, so one helper serves both classes. They
        // differ in the number of images, six for a cubemap and one otherwise.
        auto* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitImages(width, height, TextureFormat(4), 0, classID == ClassID::Cubemap ? 6 : 1));
        return *texture;
    }

    // Switches the colour space that light colours are computed in. It may be called again within
    // one test: the player settings object is made once, and the new choice reaches the reader
    // through s_Linear.
    void UseLinearColorSpace(bool linear)
    {
        // The reader below captures nothing, so the choice is passed to it in a static member.
        s_Linear = linear;
        // The reader ignores the object it is given, so a plain texture serves as the player
        // settings; what matters is that the pointer is not null.
        if (m_PlayerSettings == nullptr)
            m_PlayerSettings = Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on
        // without the readers installed.
        ASSERT_NE(m_PlayerSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PlayerSettings);
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return s_Linear ? int(kLinearColorSpace) : int(kGammaColorSpace); });
    }

    // Shared by every test of the fixture, and so set anew by each call of UseLinearColorSpace,
    // while the object below belongs to one test.
    static inline bool s_Linear = false;
    Object* m_PlayerSettings = nullptr;
};

// Light component -------------------------------------------------------------------------------------

TEST_F(LightTest, ResetMakesAWhitePointLightAndItsFirstPrecalcPicksPointWithTheAttenuationTexture)
{
    // The attenuation texture has to exist before Precalc runs, as that is where a point light
    // without a cookie picks it up.
    CreateBuiltinTextures();
    Light& light = MakeLight("Lamp", kLightPoint, Vector3f(0, 0, 0), false);
    light.Reset();
    EXPECT_EQ(light.GetType(), kLightPoint);
    EXPECT_EQ(light.GetRange(), 10.0f);
    EXPECT_EQ(light.GetIntensity(), 1.0f);
    EXPECT_EQ(light.GetSpotAngle(), 30.0f);
    EXPECT_EQ(light.GetCookieSize(), 10.0f);
    EXPECT_EQ(light.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light.GetLightmappingMode(), 1);
    EXPECT_EQ(light.GetShadowSettings().m_Bias, 0.05f);
    EXPECT_EQ(light.GetShadowSettings().m_Resolution, -1);
    // The default spot angle is 30 degrees, so these are taken at the half angle of 15: cot 15° =
    // 3.7320508 and 1 / cos 15° = 1.0352762.
    EXPECT_FLOAT_EQ(light.GetCotanHalfSpotAngle(), 3.7320508f);
    EXPECT_FLOAT_EQ(light.GetInvCosHalfSpotAngle(), 1.0352762f);
    light.Precalc();
    EXPECT_EQ(light.GetLightKeyword(), kLightKeywordPoint);
    EXPECT_EQ(light.GetLightTexture().GetInstanceID(), PPtr<Texture>(GetAttenuationTexture()).GetInstanceID());
    // Guards the comparison above, which two null textures would also pass with equal instance
    // IDs.
    EXPECT_NE(GetAttenuationTexture(), nullptr);
}

TEST_F(LightTest, IntensityIsClampedShadowStrengthIsNot)
{
    Light& light = MakeLight("Lamp", kLightPoint, Vector3f(0, 0, 0), false);
    // The stored intensity lies in 0 to 8. NaN has to become 0, which a clamp does not give by
    // itself, since comparisons with NaN are false.
    const struct
    {
        float set, stored;
    } cases[] = {{9.0f, 8.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        light.SetIntensity(c.set);
        EXPECT_EQ(light.GetIntensity(), c.stored) << c.set;
        // The light is white, so the red of its final colour equals the stored intensity. Reading
        // it straight after the setter shows that the derived colour follows without a call to
        // Precalc.
        EXPECT_EQ(light.GetFinalColor().r, c.stored) << c.set;
    }
    // A strength above 1 is kept as it is, unlike the intensity.
    light.SetShadowStrength(3.0f);
    EXPECT_EQ(light.GetShadowStrength(), 3.0f);
    light.SetShadowType(2);
    EXPECT_EQ(light.GetShadows(), 2);
}

TEST_F(LightTest, PrecalcChoosesTextureMatrixModeAndKeywordByType)
{
    CreateBuiltinTextures();
    Texture2D& flat = MakeTexture(ClassID::Texture2D, 16, 16);
    Texture2D& cube = MakeTexture(ClassID::Cubemap, 16, 16);
    // Textures are compared by instance ID, where 0 stands for no texture; the cases below use 0
    // for lights that have none.
    const int attenuation = PPtr<Texture>(GetAttenuationTexture()).GetInstanceID();
    const struct
    {
        int type;
        Texture* cookie;
        int texture, mode, keyword;
    } cases[] = {
        {kLightPoint, nullptr, attenuation, kLightMatrixPoint, kLightKeywordPoint},
        {kLightPoint, &cube, cube.GetInstanceID(), kLightMatrixPoint, kLightKeywordPointCookie},
        {kLightDirectional, nullptr, 0, kLightMatrixNone, kLightKeywordDirectional},
        {kLightDirectional, &flat, flat.GetInstanceID(), kLightMatrixDirectionalCookie, kLightKeywordDirectionalCookie},
        {kLightSpot, &flat, flat.GetInstanceID(), kLightMatrixSpot, kLightKeywordSpot},
        // Without render settings there is no scene spot cookie.
        {kLightSpot, nullptr, 0, kLightMatrixSpot, kLightKeywordSpot},
    };
    for (const auto& c : cases)
    {
        Light& light = MakeLight("Lamp", c.type, Vector3f(0, 0, 0), false);
        // SetCookie is enough to bring the texture, the matrix mode and the keyword up to date:
        // the test reads them next without calling Precalc.
        light.SetCookie(PPtr<Texture>(c.cookie));
        EXPECT_EQ(light.GetLightTexture().GetInstanceID(), c.texture) << c.type;
        EXPECT_EQ(light.GetLightTextureMatrixMode(), c.mode) << c.type;
        EXPECT_EQ(light.GetLightKeyword(), c.keyword) << c.type;
        light.SetLightKeyword();
        // The five keywords of the table lie in the low five bits. Since the previous case's
        // keyword is still set when this light sets its own, equality with one bit also shows that
        // the old one was cleared.
        EXPECT_EQ(GetGlobalShaderKeywords() & 0x1Fu, ShaderKeywordBit(c.keyword)) << c.type;
    }
    // An area light keeps what it had.
    Light& area = MakeLight("Area", kLightDirectional, Vector3f(0, 0, 0), false);
    // The light was made directional first so that the values it keeps are known ones.
    area.SetType(kLightArea);
    EXPECT_EQ(area.GetLightKeyword(), kLightKeywordDirectional);
    EXPECT_EQ(area.GetLightTextureMatrixMode(), kLightMatrixNone);
}

TEST_F(LightTest, FinalColourIsLinearisedInLinearSpaceAndAlphaOnlyScaled)
{
    Light& light = MakeLight("Lamp", kLightPoint, Vector3f(0, 0, 0), false);
    for (bool linear : {false, true})
    {
        // The space is switched before the setters run, so that the final colour they lead to
        // belongs to it.
        UseLinearColorSpace(linear);
        light.SetIntensity(2.0f);
        // The channels take the three branches of the conversion: 0.5 lies on the sRGB curve, 2 is
        // above one and takes the plain 2.4 power, and 0.02 is on the linear part near black.
        light.SetColor(ColorRGBAf(0.5f, 2.0f, 0.02f, 0.5f));
        const ColorRGBAf& c = light.GetFinalColor();
        // In linear space 0.5 becomes about 0.214, and intensity 2 doubles it to 0.428. Scaling
        // before the conversion would give another number, so the order matters.
        EXPECT_FLOAT_EQ(c.r, (linear ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f) * 2.0f) << linear;
        EXPECT_FLOAT_EQ(c.g, (linear ? std::pow(2.0f, 2.4f) : 2.0f) * 2.0f) << linear;
        EXPECT_FLOAT_EQ(c.b, (linear ? 0.02f / 12.92f : 0.02f) * 2.0f) << linear;
        // Alpha gets the intensity but not the conversion: 0.5 * 2 = 1 in both spaces.
        EXPECT_FLOAT_EQ(c.a, 1.0f) << linear;
    }
}

TEST_F(LightTest, ConsistencyCheckDropsWrongCookiesAndClamps)
{
    Texture2D& flat = MakeTexture(ClassID::Texture2D, 16, 16);
    Texture2D& wide = MakeTexture(ClassID::Texture2D, 32, 16);
    Texture2D& cube = MakeTexture(ClassID::Cubemap, 16, 16);
    // A point light keeps a cubemap, a directional light a flat texture of whatever shape, and a
    // spot light a square flat one. A cubemap on a spot light is dropped silently; the error is
    // for a flat texture with unequal sides.
    const struct
    {
        int type;
        Texture* cookie;
        bool kept;
        bool squareError;
    } cases[] = {
        {kLightPoint, &flat, false, false},       {kLightPoint, &cube, true, false},
        {kLightDirectional, &cube, false, false}, {kLightDirectional, &wide, true, false},
        {kLightSpot, &cube, false, false},        {kLightSpot, &wide, false, true},
        {kLightSpot, &flat, true, false},
    };
    for (const auto& c : cases)
    {
        Light& light = MakeLight("Lamp", c.type, Vector3f(0, 0, 0), false);
        light.SetCookie(PPtr<Texture>(c.cookie));
        // Captured from here on, so that messages from making the light and setting its cookie do
        // not count.
        ScopedLogCapture log;
        light.CheckConsistency();
        EXPECT_EQ(light.GetCookie().GetInstanceID(), c.kept ? c.cookie->GetInstanceID() : 0) << c.type;
        EXPECT_EQ(culltest::Messages(log),
                  c.squareError ? std::vector<std::string>{"Spotlight cookies must be square (width and height must "
                                                           "be equal)"}
                                : std::vector<std::string>{})
            << c.type;
    }

    // Loaded values out of range: spot angle 0 and 200, a negative range, bias, softness and fade.
    Light& light = MakeLight("Loaded", kLightSpot, Vector3f(0, 0, 0), false);
    // The angle is held within 1 to 179 degrees, so that its half stays clear of 0 and 90, where
    // the cotangent or 1 / cos has no finite value. The range is held at 0 or more.
    const struct
    {
        float angle, range;
        float expectedAngle, expectedRange;
    } clamps[] = {{0.0f, -3.0f, 1.0f, 0.0f}, {200.0f, 5.0f, 179.0f, 5.0f}, {180.0f, 0.0f, 179.0f, 0.0f}};
    for (const auto& c : clamps)
    {
        // The setters clamp like the check; a loaded file reaches the fields unchecked, which the check
        // then clamps the same way.
        light.SetSpotAngle(c.angle);
        light.SetRange(c.range);
        light.CheckConsistency();
        EXPECT_EQ(light.GetSpotAngle(), c.expectedAngle);
        EXPECT_EQ(light.GetRange(), c.expectedRange);
    }
    // The last case left the range at 0, and a light that reaches nowhere is not valid to render.
    EXPECT_FALSE(light.IsValidToRender());
}

TEST_F(LightTest, LightMatrixPerMode)
{
    Light& light = MakeLight("Lamp", kLightPoint, Vector3f(0, 0, 0), false);
    light.SetRange(4.0f);
    // A world matrix that just moves by (1, 2, 3), so the point (1, 1, 1) becomes (2, 3, 4) before
    // the light's own scaling.
    Matrix4x4f m = Matrix4x4f::Identity();
    m.SetPosition(Vector3f(1, 2, 3));
    const Vector3f p(1, 1, 1);

    Matrix4x4f out;
    light.GetLightMatrix(m, out);
    // A point light divides by its range: (2, 3, 4) / 4 = (0.5, 0.75, 1).
    const Vector3f point = out.MultiplyPoint3(p);
    EXPECT_FLOAT_EQ(point.x, 0.5f);
    EXPECT_FLOAT_EQ(point.y, 0.75f);
    EXPECT_FLOAT_EQ(point.z, 1.0f);

    Texture2D& flat = MakeTexture(ClassID::Texture2D, 16, 16);
    light.SetType(kLightDirectional);
    light.SetCookie(PPtr<Texture>(&flat));
    light.SetCookieSize(2.0f);
    light.GetLightMatrix(m, out);
    // A directional cookie divides x and y by the cookie size and centres them on 0.5: 0.5 + 2 / 2
    // = 1.5 and 0.5 + 3 / 2 = 2. The depth is flattened to 0.
    const Vector3f cookie = out.MultiplyPoint3(p);
    EXPECT_FLOAT_EQ(cookie.x, 0.5f + 2.0f / 2.0f);
    EXPECT_FLOAT_EQ(cookie.y, 0.5f + 3.0f / 2.0f);
    EXPECT_FLOAT_EQ(cookie.z, 0.0f);

    light.SetType(kLightSpot);
    light.GetLightMatrix(m, out);
    // The last row is (0, 0, 2 / cot, 0) times the scaled input.
    EXPECT_FLOAT_EQ(out(3, 3), 2.0f / light.GetCotanHalfSpotAngle() * (3.0f / 4.0f));
    // The spot matrix scales by 1 / range as well, here 1 / 4.
    EXPECT_FLOAT_EQ(out(0, 0), 0.25f);

    // A directional light without a cookie leaves the output untouched.
    light.SetCookie(PPtr<Texture>());
    light.SetType(kLightDirectional);
    Matrix4x4f untouched;
    // A scale of 7 is unlike what the modes above produce, so a write to the output would show.
    untouched.SetScale(Vector3f(7, 7, 7));
    light.GetLightMatrix(m, untouched);
    EXPECT_EQ(untouched(0, 0), 7.0f);
}

TEST_F(LightTest, AttenuationCurveValues)
{
    // Below t = 1 the curve is 1 / (1 + 25t): t = 0.5 gives 1 / 13.5 and t = 0.64 gives 1 / 17.
    // From t = 1 on it is cut to 0, where the formula alone would still give 1 / 26 and leave a
    // visible edge.
    const struct
    {
        float t, value;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f / 13.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {0.64f, 1.0f / 17.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(AttenuationTextureCurve(c.t), c.value, 1e-6f) << c.t;
}

TEST_F(LightTest, VertexLightDataPerTypeAndTheUnsupportedType)
{
    Light& point = MakeLight("Point", kLightPoint, Vector3f(1, 2, 3));
    point.SetRange(5.0f);
    GfxVertexLight data{};
    point.GetVertexLightData(data);
    EXPECT_EQ(data.type, kLightPoint);
    EXPECT_EQ(data.position.z, 3.0f);
    EXPECT_EQ(data.position.w, 1.0f);
    // The quadratic attenuation is 25 / range², which is 1 for range 5. The position has w = 1
    // because it is a point, and a spot angle of -1 means no cone.
    EXPECT_FLOAT_EQ(data.quadAtten, 1.0f);
    EXPECT_EQ(data.spotAngle, -1.0f);
    EXPECT_EQ(data.range, 5.0f);

    // One number past and one below the known types. The error is logged once, and the record
    // still gets the type and the default range of 10, so its fields are not left unset.
    for (int type : {4, -1})
    {
        Light& odd = MakeLight("Odd", kLightPoint, Vector3f(0, 0, 0), false);
        odd.SetType(type);
        ScopedLogCapture log;
        GfxVertexLight record{};
        odd.GetVertexLightData(record);
        EXPECT_EQ(culltest::Messages(log), std::vector<std::string>{"Unsupported light type"}) << type;
        EXPECT_EQ(record.type, type);
        EXPECT_EQ(record.range, 10.0f);
    }
}

TEST_F(LightTest, VertexLightsGoToTheDeviceScaledAndTheRestAreSwitchedOff)
{
    // The device's limit on vertex lights; with two lights given, two of these slots are left
    // over.
    GetGraphicsCaps().maxLights = 4;
    Light& a = MakeLight("A", kLightPoint, Vector3f(1, 0, 0));
    Light& b = MakeLight("B", kLightDirectional, Vector3f(0, 0, 0));
    a.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    ActiveLight records[2];
    records[0].light = &a;
    records[0].fade = 0.5f;
    records[1].light = &b;
    const ActiveLight* lights[2] = {&records[0], &records[1]};
    // Making the lights may have reached the device, so the record is emptied to count just the
    // calls of the set-up.
    device.ClearCalls();
    SetupVertexLights(2, lights);
    ASSERT_EQ(device.GetCalls().size(), 3u);
    EXPECT_EQ(device.GetCalls()[0].rfind("SetLight(0", 0), 0u) << device.GetCalls()[0];
    EXPECT_EQ(device.GetCalls()[1].rfind("SetLight(1", 0), 0u) << device.GetCalls()[1];
    // The argument is the first unused slot: lights 0 and 1 are set, and the rest from 2 on are
    // switched off with one call.
    EXPECT_EQ(device.GetCalls()[2], "DisableLights(2)");
    // Green 0.5 comes out as 0.25, matching the fade of 0.5 in the light's record.
    EXPECT_FLOAT_EQ(a.GetCachedVertexLightData().color.y, 0.25f);
    EXPECT_TRUE(a.IsVertexLightDataValid());
    // A change of colour has to invalidate the cached record, or the device would go on getting
    // the old colour.
    a.SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_FALSE(a.IsVertexLightDataValid());
}

TEST_F(LightTest, StoredFormVersion3WithItsAlignmentRoundTrips)
{
    Light& light = MakeLight("Lamp", kLightSpot, Vector3f(0, 0, 0), false);
    // The values set here differ from the defaults, so a field lost in writing or reading changes
    // the bytes or the getters checked below.
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    light.SetRange(7.0f);
    light.SetDrawHalo(true);
    light.SetActuallyLightmapped(true);
    light.SetRenderMode(2);
    light.SetCullingMask(0x00FF00FFu);
    light.SetLightmappingMode(2);
    light.SetShadowType(1);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(light);
    // Game object (8), enabled + padding (4), type, colour (16), four floats, shadows (24), cookie (8), the
    // two flags and padding (4), flare (8), render mode, culling mask, lightmapping.
    ASSERT_EQ(bytes.size(), 104u);
    auto word = [&](size_t at) {
        // Copied out rather than read through a cast pointer, which avoids assumptions about
        // alignment and aliasing.
        uint32_t value = 0;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    };
    // Offsets follow from the sizes above: 8 + 4 puts the type at 12, the colour at 16, the four
    // floats at 32, the shadows at 48, the cookie at 72, the flags at 80, the flare at 84 and the
    // last three words at 92, 96 and 100.
    EXPECT_EQ(word(12), uint32_t(kLightSpot));
    EXPECT_EQ(word(48), 1u); // shadow type
    EXPECT_EQ(bytes[80], 1u);
    EXPECT_EQ(bytes[81], 1u);
    EXPECT_EQ(word(92), 2u);
    EXPECT_EQ(word(96), 0x00FF00FFu);
    EXPECT_EQ(word(100), 2u);

    Light& copy = MakeLight("Copy", kLightPoint, Vector3f(0, 0, 0), false);
    // The reader returns how much it used. Equality with the size shows that nothing is left over,
    // and writing the copy again covers the fields that have no check of their own.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, bytes), bytes.size());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), bytes);
    EXPECT_EQ(copy.GetCullingMask(), 0x00FF00FFu);
    EXPECT_TRUE(copy.GetActuallyLightmapped());

    TypeTreeNode root;
    GenerateTypeTree(light, root, kTransferNone);
    EXPECT_EQ(root.m_Version, 3);
    const char* const names[] = {"m_Type",   "m_Color",    "m_Intensity", "m_Range",   "m_SpotAngle",
                                 "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo", "m_ActuallyLightmapped",
                                 "m_Flare",  "m_RenderMode", "m_CullingMask", "m_Lightmapping"};
    // The two children before the light's own fourteen are the game object and the enabled flag.
    ASSERT_EQ(root.m_Children.size(), 2u + 14u);
    auto child = root.m_Children.begin();
    std::advance(child, 2);
    for (const char* name : names)
        EXPECT_EQ((child++)->m_Name, name);
    const TypeTreeNode* lightmapped = FindTypeTreeNodeByPath(root, "m_ActuallyLightmapped");
    EXPECT_EQ(lightmapped->m_MetaFlag & 0x800000u, 0x800000u);
    // The alignment belongs to the second of the two flags; it produces the padding at bytes 82
    // and 83 that puts the flare at 84.
    EXPECT_NE(lightmapped->m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Shadows.m_Type")->m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Shadows.m_SoftnessFade")->m_Type, "float");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Flare")->m_Type, "PPtr<Flare>");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Cookie")->m_Type, "PPtr<Texture>");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_CullingMask")->m_Type, "BitField");
}

TEST_F(LightTest, ScissorFromTheLightRectangleAndItsRestore)
{
    const GfxRect viewport{10, 20, 200, 100};
    device.ClearCalls();
    SetScissorFromLightRect(Rectf{0.25f, 0.5f, 0.5f, 0.254f}, viewport, device);
    // x 10 + 50, y 20 + 50; the far edges 160 and 95.4 round to 160 and 95.
    GfxRect expected{60, 70, 100, 25};
    // The expected rectangle takes the same flip and goes to the same device, so the two recorded
    // calls can be compared as text whichever way up the device's y axis is.
    FlipScreenRectY(device, expected);
    device.SetScissorRect(expected);
    // With true the given rectangle is set again; with false the scissor is switched off and the
    // rectangle has no part in the call.
    RestoreScissor(true, GfxRect{1, 2, 3, 4}, device);
    RestoreScissor(false, GfxRect{}, device);
    ASSERT_EQ(device.GetCalls().size(), 4u);
    EXPECT_EQ(device.GetCalls()[0], device.GetCalls()[1]);
    EXPECT_EQ(device.GetCalls()[2].rfind("SetScissorRect", 0), 0u);
    EXPECT_EQ(device.GetCalls()[3], "DisableScissor()");
}

// Light manager ---------------------------------------------------------------------------------------

TEST_F(LightTest, TheManagerKeepsAddOrderAndFollowsEnabledAndActive)
{
    Light& a = MakeLight("A", kLightPoint, Vector3f(0, 0, 0));
    Light& b = MakeLight("B", kLightDirectional, Vector3f(0, 0, 0));
    Light& c = MakeLight("C", kLightDirectional, Vector3f(0, 0, 0));
    // Walks the manager's list afresh on each call, so the same lambda shows the order after each
    // change below.
    auto names = [] {
        std::vector<std::string> out;
        for (Light* l = GetLightManager().GetFirstLight(); l != nullptr; l = GetLightManager().GetNextLight(*l))
            out.push_back(l->GetGameObject().GetName());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
    a.SetEnabled(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
    // The cast picks the list-element base, which knows whether the light is linked.
    EXPECT_FALSE(static_cast<LightListElement&>(a).IsInList());
    a.SetEnabled(true);
    // Enabling adds the light at the end and does not give it its old place back. The order
    // matters, because it settles which of equally important directional lights becomes the main
    // light.
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "A"}));
    c.SetCullingMask(1u << 3);
    // C now lights layer 3 and no other, while B keeps the full mask: layer 3 gets both, layer 4
    // just B.
    EXPECT_EQ(GetLightManager().GetLightsOfType(kLightDirectional, 3).size(), 2u);
    EXPECT_EQ(GetLightManager().GetLightsOfType(kLightDirectional, 4).size(), 1u);
    // Destroying the component has to unlink it, or the list would lead into a deleted light.
    DestroySingleObject(&b);
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "A"}));
}

// A dozen lights around a camera at the origin looking along +z (far plane 100).
TEST_F(LightTest, CullLightsGroupsOrdersAndFades)
{
    // Makes the scene's lights so that the expected list below can be derived: some are kept in a
    // group, some fade beyond the view, and others are left out for a single reason such as an
    // empty mask.
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    TestRenderer& near = MakeRenderer("Near", Vector3f(0, 0, 20));
    MakeLight("DirA", kLightDirectional, Vector3f(0, 0, 0));
    Light& dirShadowed = MakeLight("DirShadowed", kLightDirectional, Vector3f(0, 0, 0));
    // Shadows raise a directional light's importance, so this one comes before DirA although it
    // was added later.
    dirShadowed.SetShadowType(kLightShadowsHard);
    Light& dirBlack = MakeLight("DirBlack", kLightDirectional, Vector3f(0, 0, 0));
    // Black gives a directional light no importance, but it stays in the list, behind the others.
    dirBlack.SetColor(ColorRGBAf(0, 0, 0, 1));
    Light& spot = MakeLight("Spot", kLightSpot, Vector3f(0, 0, 10));
    spot.SetRange(5.0f);
    Light& point = MakeLight("Point", kLightPoint, Vector3f(0, 0, 20));
    point.SetRange(3.0f);
    // Beyond the far plane by 1.5 and by 2 radii.
    Light& offPoint = MakeLight("OffPoint", kLightPoint, Vector3f(0, 0, 103));
    // The centre is 3 beyond the far plane, 1.5 radii. The fade falls from 1 at one radius to 0 at
    // two, so it is 2 - 1.5 = 0.5 here.
    offPoint.SetRange(2.0f);
    Light& droppedPoint = MakeLight("Dropped", kLightPoint, Vector3f(0, 0, 104));
    // At 4 beyond the plane, two radii, the fade reaches 0 and the light is dropped.
    droppedPoint.SetRange(2.0f);
    // The radius used for a spot light is its range times 1 / cos of the half angle, the distance
    // to the corner of its cone; 1.0352762 belongs to the default angle of 30 degrees.
    const float spotRadius = 2.0f * 1.0352762f;
    Light& offSpot = MakeLight("OffSpot", kLightSpot, Vector3f(0, 0, 100 + 1.5f * spotRadius));
    offSpot.SetRange(2.0f);
    Light& masked = MakeLight("Masked", kLightPoint, Vector3f(0, 0, 20));
    // A light that touches no layer is left out of the list.
    masked.SetCullingMask(0);
    Light& dim = MakeLight("Dim", kLightPoint, Vector3f(0, 0, 20));
    // So weak an intensity is left out as well, although the light stands in the middle of the
    // view.
    dim.SetIntensity(0.005f);
    Light& area = MakeLight("Area", kLightArea, Vector3f(0, 0, 20));
    MakeLight("Point2", kLightPoint, Vector3f(1, 0, 30)).SetRange(3.0f);
    // Range 0 has no volume.
    MakeLight("Zero", kLightPoint, Vector3f(0, 0, 20)).SetRange(0.0f);
    // Beyond the far plane but its sphere reaches into the view: listed, not on screen.
    MakeLight("FarSpot", kLightSpot, Vector3f(0, 0, 101)).SetRange(10.0f);
    (void)area;

    CullResults results;
    Cull(camera, results);
    std::vector<std::string> order;
    for (const ActiveLight& light : results.activeLights.lights)
        order.push_back(light.light->GetGameObject().GetName());
    // The groups follow each other as directional, spot, point, off-screen spot and off-screen
    // point. Within the directional group the main light comes first; the local groups keep add
    // order here.
    EXPECT_EQ(order, (std::vector<std::string>{"DirShadowed", "DirA", "DirBlack", "Spot", "FarSpot", "Point",
                                               "Point2", "OffSpot", "OffPoint"}));
    const ActiveLights& lights = results.activeLights;
    EXPECT_TRUE(lights.hasMainLight);
    // The counts divide the list of nine into its groups, 3 + 2 + 2 + 1 + 1. Code that walks the
    // list by group depends on both the counts and the order.
    EXPECT_EQ(lights.numDirLights, 3u);
    EXPECT_EQ(lights.numSpotLights, 2u);
    EXPECT_EQ(lights.numPointLights, 2u);
    EXPECT_EQ(lights.numOffScreenSpotLights, 1u);
    EXPECT_EQ(lights.numOffScreenPointLights, 1u);
    EXPECT_NEAR(lights.lights[7].fade, 0.5f, 1e-4f);
    EXPECT_NEAR(lights.lights[8].fade, 0.5f, 1e-5f);
    // Off screen means kept for its fade alone: it has an empty screen rectangle and is not
    // visible.
    EXPECT_TRUE(lights.lights[8].offScreen);
    EXPECT_FALSE(lights.lights[8].visibleOnScreen);
    EXPECT_EQ(lights.lights[8].screenRect.width, 0.0f);
    // A directional light reaches everywhere, so its rectangle covers the full width.
    EXPECT_EQ(lights.lights[0].screenRect.width, 1.0f);
    EXPECT_TRUE(lights.lights[3].visibleOnScreen);
    // FarSpot differs from the off-screen lights: its sphere meets the view, so it counts among
    // the normal spot lights, but the cone points away beyond the far plane and nothing of it
    // shows.
    EXPECT_FALSE(lights.lights[4].visibleOnScreen);
    EXPECT_FALSE(lights.lights[4].offScreen);
    EXPECT_EQ(lights.lights[4].screenRect.width, 0.0f);
    EXPECT_TRUE(lights.lights[4].intersectsFar);
    // The visible point light's rectangle sits around the screen centre.
    const Rectf& rect = lights.lights[5].screenRect;
    EXPECT_GT(rect.width, 0.0f);
    EXPECT_NEAR(rect.x + rect.width * 0.5f, 0.5f, 1e-4f);
    EXPECT_NEAR(rect.y + rect.height * 0.5f, 0.5f, 1e-4f);
    // The light's bounding box reaches one range to each side.
    EXPECT_EQ(lights.lights[5].bounds.GetExtent().x, 3.0f);

    // Per-object lights: the renderer at z = 20 gets the three directional lights and the point light there.
    ASSERT_EQ(results.nodes.size(), 1u);
    // One offset more than there are nodes: the lights of node i are the indices from offset i up
    // to, but not including, offset i + 1.
    ASSERT_EQ(results.objectLightOffsets.size(), 2u);
    EXPECT_EQ(results.objectLightOffsets[0], 0);
    const std::vector<int> nodeLights(results.objectLightIndices.begin() + results.objectLightOffsets[0],
                                      results.objectLightIndices.begin() + results.objectLightOffsets[1]);
    // The spot light at z = 10 reaches 15 and Point2 stands at z = 30 with range 3, so neither
    // touches the box at z = 20.
    EXPECT_EQ(nodeLights, (std::vector<int>{0, 1, 2, 5}));
    // Without quality settings there are no shadows.
    for (const ActiveLight& light : lights.lights)
        EXPECT_EQ(light.shadowedLight, nullptr);
    (void)near;
}

// Of directional lights of equal importance the first in the light list is the main light, whichever it
// is; luminance weighs green above blue; a black light alone is no main light.
TEST_F(LightTest, TheMainLightIsTheFirstOfTheMostImportantDirectionalLights)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    MakeRenderer("Box", Vector3f(0, 0, 10));
    // Culls the scene as it stands and names the main light, or gives an empty string without one.
    // The name is copied into the result because the cull results end with the call.
    auto mainLightName = [&camera]() -> std::string
    {
        CullResults results;
        Cull(camera, results);
        if (!results.activeLights.hasMainLight)
            return "";
        return results.activeLights.lights[0].light->GetGameObject().GetName();
    };
    // The first two cases swap the names of equal lights, which rules out a choice by name. The
    // last two swap the order of unequal ones, which rules out a choice by position.
    const struct Case
    {
        const char* first;
        ColorRGBAf firstColour;
        const char* second;
        ColorRGBAf secondColour;
        const char* main;
    } cases[] = {
        {"White1", ColorRGBAf(1, 1, 1, 1), "White2", ColorRGBAf(1, 1, 1, 1), "White1"},
        {"White2", ColorRGBAf(1, 1, 1, 1), "White1", ColorRGBAf(1, 1, 1, 1), "White2"},
        {"Blue", ColorRGBAf(0, 0, 1, 1), "Green", ColorRGBAf(0, 1, 0, 1), "Green"},
        {"Green", ColorRGBAf(0, 1, 0, 1), "Blue", ColorRGBAf(0, 0, 1, 1), "Green"},
    };
    for (const Case& c : cases)
    {
        Light& first = MakeLight(c.first, kLightDirectional, Vector3f(0, 0, 0));
        first.SetColor(c.firstColour);
        Light& second = MakeLight(c.second, kLightDirectional, Vector3f(0, 0, 0));
        second.SetColor(c.secondColour);
        EXPECT_EQ(mainLightName(), c.main) << c.first << " then " << c.second;
        // Switched off so that the next case starts with its own two lights alone.
        first.SetEnabled(false);
        second.SetEnabled(false);
    }
    MakeLight("Black", kLightDirectional, Vector3f(0, 0, 0)).SetColor(ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(mainLightName(), "");
}

TEST_F(LightTest, ShadowCastingLightsWithAQualityLevelThatHasShadows)
{
    // The quality settings are made and put in place by the test itself, because the fixture
    // registers the class but installs no instance.
    auto* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(quality, nullptr);
    quality->m_QualitySettings.assign(1, QualitySettings::GetBuiltinLevel(3));
    quality->m_CurrentQuality = 0;
    // The rest of the test would show nothing with a level that has no shadows, so that is ruled
    // out first.
    ASSERT_NE(quality->GetCurrent().shadows, 0);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const float shadowDistance = quality->GetCurrent().shadowDistance;

    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    MakeRenderer("Box", Vector3f(0, 0, 10));
    MakeLight("Sun", kLightDirectional, Vector3f(0, 0, 0)).SetShadowType(kLightShadowsSoft);
    MakeLight("Unshadowed", kLightDirectional, Vector3f(0, 0, 0));
    MakeLight("Near", kLightPoint, Vector3f(0, 0, 10)).SetShadowType(kLightShadowsHard);
    // The nearest point of this light is still 15 beyond the shadow distance: 20 for the centre
    // less a range of 5.
    Light& far = MakeLight("Far", kLightPoint, Vector3f(0, 0, shadowDistance + 20.0f));
    far.SetShadowType(kLightShadowsHard);
    far.SetRange(5.0f);
    // The shadow resolution: the light's own, or the quality level's for -1.
    Light& sun = *GetLightManager().GetFirstLight();
    EXPECT_EQ(sun.GetShadowResolution(), quality->GetCurrent().shadowResolution);
    CullResults results;
    Cull(camera, results);
    const ActiveLights& lights = results.activeLights;
    ASSERT_EQ(lights.lights.size(), 4u);
    EXPECT_EQ(std::string(lights.lights[0].light->GetGameObject().GetName()), "Sun");
    ASSERT_EQ(GetQualitySettingsPtr(), quality);
    EXPECT_TRUE(lights.lights[0].castsShadowsThisFrame);
    EXPECT_TRUE(lights.lights[2].castsShadowsThisFrame);
    // The shadowed lights are stored as indices into the active list. Entry 1 holds 2, because
    // light 1 casts no shadow.
    ASSERT_EQ(results.shadowedLights.size(), 2u);
    EXPECT_EQ(results.shadowedLights[0], 0);
    EXPECT_EQ(results.shadowedLights[1], 2);
    // The active light points at its entry in the shadowed list, so that list must not grow or
    // move once these pointers are set.
    EXPECT_EQ(lights.lights[0].shadowedLight, &results.shadowedLights[0]);
    EXPECT_EQ(lights.lights[1].shadowedLight, nullptr);
    EXPECT_EQ(lights.lights[2].shadowedLight, &results.shadowedLights[1]);
    // Beyond the shadow distance: no shadows this frame.
    EXPECT_FALSE(lights.lights[3].castsShadowsThisFrame);
    EXPECT_EQ(lights.lights[3].shadowedLight, nullptr);
    // Taken out again, since other tests expect to run without quality settings.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

TEST_F(LightTest, NoLightsAndAThousandLights)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    MakeRenderer("Box", Vector3f(0, 0, 10));
    {
        // With no lights the offsets still have one entry more than the nodes, and both are 0, so
        // readers need no special case for an empty list.
        CullResults results;
        Cull(camera, results);
        EXPECT_FALSE(results.activeLights.hasMainLight);
        EXPECT_TRUE(results.activeLights.lights.empty());
        EXPECT_EQ(results.objectLightOffsets.size(), 2u);
        EXPECT_EQ(results.objectLightOffsets[1], 0);
    }
    // The index is split into a 10 x 10 x 10 grid: x and y run from -5 to 4 and z from 10 to 19.
    // The farthest light is about 11.4 from the box's centre, within the range of 20, so the box
    // must be given all thousand.
    for (int i = 0; i < 1000; ++i)
        MakeLight("P", kLightPoint, Vector3f(float(i % 10) - 5.0f, float(i / 100) - 5.0f, 10.0f + float((i / 10) % 10)))
            .SetRange(20.0f);
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(results.activeLights.lights.size(), 1000u);
    EXPECT_FALSE(results.activeLights.hasMainLight);
    EXPECT_EQ(results.objectLightOffsets[1], 1000);
}

TEST_F(LightTest, ALightBehindTheCameraIsOffScreenAndABakedLightIsLeftOut)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    // The sphere reaches into the view but the clipped volume projects to nothing: off screen, fade 1.
    Light& behind = MakeLight("Behind", kLightPoint, Vector3f(0, 0, -2.1f));
    behind.SetRange(2.0f);
    Light& baked = MakeLight("Baked", kLightPoint, Vector3f(0, 0, 10));
    baked.SetActuallyLightmapped(true);
    // Baked only and already in the lightmaps: such a light adds nothing at run time and does not
    // enter the list.
    baked.SetLightmappingMode(kLightmappingBakedOnly);
    Light& autoBaked = MakeLight("AutoBaked", kLightPoint, Vector3f(0, 0, 10));
    // Also in the lightmaps, but with the default mode 1, so it stays listed for objects that have
    // no lightmap.
    autoBaked.SetActuallyLightmapped(true);
    Light& realtime = MakeLight("Realtime", kLightPoint, Vector3f(0, 0, 12));
    realtime.SetRange(4.0f);
    TestRenderer& plain = MakeRenderer("Plain", Vector3f(0, 0, 10));
    TestRenderer& lightmapped = MakeRenderer("Lightmapped", Vector3f(0, 0, 11));
    // An index of 0 makes this renderer lightmapped; the plain one keeps its default.
    lightmapped.SetLightmapIndex(0);
    (void)plain;
    CullResults results;
    Cull(camera, results);
    std::vector<std::string> order;
    for (const ActiveLight& light : results.activeLights.lights)
        order.push_back(light.light->GetGameObject().GetName());
    ASSERT_EQ(order, (std::vector<std::string>{"AutoBaked", "Realtime", "Behind"}));
    // Lightmapping 1 without shadows this frame: in the list, not on screen, empty rectangle.
    EXPECT_FALSE(results.activeLights.lights[0].visibleOnScreen);
    EXPECT_EQ(results.activeLights.lights[0].screenRect.width, 0.0f);
    // The record carries the light's lightmapping mode, by which lights already held by the
    // lightmaps can be told from the others.
    EXPECT_EQ(results.activeLights.lights[0].lightmapMode, 1);
    EXPECT_TRUE(results.activeLights.lights[2].offScreen);
    EXPECT_EQ(results.activeLights.lights[2].fade, 1.0f);
    // A lightmapped renderer leaves out the lights the lightmaps hold.
    ASSERT_EQ(results.nodes.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The lights of node i lie between two neighbouring offsets.
        const std::vector<int> nodeLights(results.objectLightIndices.begin() + results.objectLightOffsets[i],
                                          results.objectLightIndices.begin() + results.objectLightOffsets[i + 1]);
        const bool isLightmapped = results.nodes[i].renderer == static_cast<BaseRenderer*>(&lightmapped);
        // Nodes are recognised by their renderer, so the order culling puts them in does not
        // matter. The lightmapped one gets Realtime alone, the plain one AutoBaked as well; Behind
        // reaches neither.
        EXPECT_EQ(nodeLights, isLightmapped ? std::vector<int>{1} : (std::vector<int>{0, 1})) << i;
    }
}

TEST_F(LightTest, UnsupportedTypesAreReportedAndALightAtTheNearPlaneIsVisible)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    // The lights join the manager as point lights and get their odd type afterwards, so culling
    // meets the type in its own list. It reports each one and leaves it out.
    for (int type : {4, -1})
        MakeLight("Odd", kLightPoint, Vector3f(0, 0, 10)).SetType(type);
    Light& straddling = MakeLight("Straddling", kLightPoint, Vector3f(0, 0, 0.3f));
    // The sphere runs from z = -1.7 to 2.3, around the camera and across the near plane.
    straddling.SetRange(2.0f);
    ScopedLogCapture log;
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(culltest::Messages(log), (std::vector<std::string>{"Unsupported light type", "Unsupported light type"}));
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    const ActiveLight& light = results.activeLights.lights[0];
    EXPECT_TRUE(light.visibleOnScreen);
    EXPECT_TRUE(light.intersectsNear);
    EXPECT_FALSE(light.intersectsFar);
    // Clipped at the near plane, the box covers the whole viewport.
    EXPECT_FLOAT_EQ(light.screenRect.width, 1.0f);
    EXPECT_FLOAT_EQ(light.screenRect.height, 1.0f);
}

// A volume wholly in front of the near plane is projected corner by corner: the rectangle must be the one
// the face clipping gives.
TEST_F(LightTest, ScreenRectanglesOfVolumesInFrontMatchTheClippedFaces)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    LightCullingCamera view;
    // The same view goes into the function under test and into the reference computation, so
    // differences can come from the projection of the corners alone.
    GetLightCullingCamera(camera, view);
    // Both shapes, near and far, in the middle and to the side. The last box reaches from z = -1
    // to 3, around the camera, and so cannot be projected corner by corner.
    const struct
    {
        int type;
        Vector3f position;
        float range;
    } cases[] = {{kLightPoint, Vector3f(0, 0, 10), 2.0f},  {kLightPoint, Vector3f(5, -3, 20), 4.0f},
                 {kLightSpot, Vector3f(1, 1, 5), 6.0f},     {kLightSpot, Vector3f(-2, 0, 30), 3.0f},
                 {kLightPoint, Vector3f(40, 0, 10), 2.0f}, {kLightPoint, Vector3f(0, 0, 1), 2.0f}};
    for (const auto& c : cases)
    {
        // The rectangle is asked for directly, without a culling pass, so the light can stay
        // inactive.
        Light& light = MakeLight("L", c.type, c.position, false);
        light.SetRange(c.range);
        Rectf rect;
        const bool nonEmpty = ComputeLightScreenRect(light, view, rect);

        Vector3f p[8];
        std::vector<Vector3f> vertices;
        std::vector<uint8_t> counts;
        if (c.type == kLightSpot)
        {
            Matrix4x4f toWorld;
            ASSERT_TRUE(InvertMatrix3DAffine(light.GetWorldToLocalMatrix(), toWorld));
            // Gives five points: the apex as point 0 and the corners of the base as points 1 to 4.
            GetSpotLightPyramid(toWorld, p, c.range, light.GetCotanHalfSpotAngle());
            // The base and the four sides of the pyramid; -1 in the last place marks a triangle.
            const int faces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
            for (const auto& face : faces)
            {
                const int size = face[3] < 0 ? 3 : 4;
                for (int k = 0; k < size; ++k)
                    vertices.push_back(p[face[k]]);
                // The clipping takes one flat run of vertices and a size per face, so both must be
                // filled in the same order.
                counts.push_back(uint8_t(size));
            }
        }
        else
        {
            // The bits of the corner number choose the side: bit 0 for x, bit 1 for y, bit 2 for
            // z. Corner 5 is at +x, -y, +z.
            for (int i = 0; i < 8; ++i)
                p[i] = c.position + Vector3f((i & 1) ? c.range : -c.range, (i & 2) ? c.range : -c.range,
                                             (i & 4) ? c.range : -c.range);
            const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            for (const auto& face : faces)
            {
                for (int k = 0; k < 4; ++k)
                    vertices.push_back(p[face[k]]);
                counts.push_back(4);
            }
        }
        // The near plane's distance along the view direction. The clipping plane lies slightly
        // beyond it, by an amount that grows with the range and with that distance, as the
        // rounding error of the coordinates does.
        const float n = Dot(view.viewDirection, view.position + view.viewDirection * view.nearClip);
        const Plane plane(view.viewDirection, -n - 1e-4f * (c.range + std::fabs(n)));
        MinMaxBox box;
        CalculatePolygonsScreenRect(vertices.data(), counts.data(), int(counts.size()), plane, view.worldToClip, box);
        // Clip space runs from -1 to 1 and the rectangle from 0 to 1, so -0.5 becomes 0.25, while
        // a size is just halved. The comparisons are exact: both ways must give the same floats.
        EXPECT_EQ(rect.x, (box.m_Min.x + 1.0f) * 0.5f) << c.position.x;
        EXPECT_EQ(rect.y, (box.m_Min.y + 1.0f) * 0.5f) << c.position.x;
        EXPECT_EQ(rect.width, (box.m_Max.x - box.m_Min.x) * 0.5f) << c.position.x;
        EXPECT_EQ(rect.height, (box.m_Max.y - box.m_Min.y) * 0.5f) << c.position.x;
        // One positive side is enough for non-empty, so a box seen as a line still counts.
        EXPECT_EQ(nonEmpty, box.m_Min.x < box.m_Max.x || box.m_Min.y < box.m_Max.y) << c.position.x;
    }
}

TEST_F(LightTest, AnAddedLightFollowsItsTransform)
{
    Light& light = MakeLight("Lamp", kLightPoint, Vector3f(1, 2, 3));
    // The transform is changed after the light was added, and the test does not refresh the light
    // itself: an active light has to notice.
    light.GetGameObject().GetTransform().SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(light.GetWorldPosition().x, 4.0f);
    // World to local undoes the movement, hence the minus sign.
    EXPECT_EQ(light.GetWorldToLocalMatrix().GetPosition().z, -6.0f);
}

// The batched node-light finder gives every node the lights FindNodeLights gives it, over rotated and
// scaled nodes, sprites, layers, lightmapped and probe-lit renderers, nodes with NaN values, and more local
// lights than fill whole groups of four.
TEST_F(LightTest, TheNodeLightFinderAgreesWithFindNodeLights)
{
    Camera& camera = MakeCameraAt("Camera", Vector3f(0, 0, 0));
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    uint32_t seed = 12345u;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. The upper 24 bits
        // divided by 2^24 fit a float exactly and stay below 1.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    MakeLight("Sun", kLightDirectional, Vector3f(0, 0, 0));
    Light& bakedSun = MakeLight("BakedSun", kLightDirectional, Vector3f(0, 0, 0));
    bakedSun.SetActuallyLightmapped(true);
    // Filled before the lights are made, so that the character pointers handed on stay valid to
    // the end of the test.
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i)
        names.push_back("Local" + std::to_string(i));
    for (int i = 0; i < 11; ++i)
    {
        // Lights 1, 4, 7 and 10 are spot lights, the other seven point lights. The order in which
        // next() runs within one argument list is up to the compiler, so scenes may differ between
        // compilers; both finders still see the same one.
        const bool spot = i % 3 == 1;
        Light& light = MakeLight(names[size_t(i)].c_str(), spot ? kLightSpot : kLightPoint,
                                 Vector3f((next() - 0.5f) * 30.0f, (next() - 0.5f) * 20.0f, 5.0f + next() * 40.0f));
        light.SetRange(3.0f + next() * 12.0f);
        if (spot)
        {
            light.SetSpotAngle(20.0f + next() * 100.0f);
            light.GetGameObject().GetTransform().SetLocalRotation(
                EulerToQuaternion(Vector3f(next() * 6.0f, next() * 6.0f, next() * 6.0f)));
            // The rotation was set after MakeLight took its copy of the transform.
            light.RefreshTransform();
        }
        // One spot light and one point light held by lightmaps, so the exclusion is tried on both
        // kinds.
        if (i == 4 || i == 9)
            light.SetActuallyLightmapped(true);
        // This light shines on layer 3 alone, which the masks below both include and leave out.
        if (i == 6)
            light.SetCullingMask(1u << 3);
    }
    TestRenderer& anchor = MakeRenderer("Anchor", Vector3f(0, 0, 20));
    (void)anchor;
    CullResults results;
    Cull(camera, results);
    const ActiveLights& activeLights = results.activeLights;
    // More than eight local lights mean at least two full groups of four and a rest, so both full
    // and partly filled groups are tried.
    ASSERT_GT(activeLights.lights.size() - activeLights.numDirLights, 8u);

    std::vector<VisibleNode> nodes;
    for (int i = 0; i < 300; ++i)
    {
        VisibleNode node;
        const Vector3f position((next() - 0.5f) * 40.0f, (next() - 0.5f) * 30.0f, next() * 50.0f);
        // Every other node has y scale 1, and a quarter of the nodes are not rotated, so plain
        // boxes occur beside turned and unevenly scaled ones.
        const Vector3f scale(0.25f + next() * 3.0f, i % 2 == 0 ? 1.0f : 0.25f + next() * 3.0f, 0.25f + next() * 3.0f);
        const Quaternionf rotation = i % 4 == 0 ? Quaternionf(0, 0, 0, 1)
                                                : EulerToQuaternion(Vector3f(next() * 6.0f, next() * 6.0f, next() * 6.0f));
        node.worldMatrix.SetTRS(position, rotation, scale);
        const Vector3f extent(next() * 2.0f, next() * 2.0f, next() * 2.0f);
        node.localAABB = AABB(Vector3f((next() - 0.5f) * 0.5f, 0.0f, 0.0f), extent);
        node.worldAABB = AABB(position, extent * std::max(scale.x, std::max(scale.y, scale.z)));
        node.invScale = 1.0f / scale.x;
        nodes.push_back(node);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so "a < b" and "not a >= b" answer differently. The batched
    // test has to reject or accept such nodes just as the single one does, whichever input holds
    // the NaN.
    nodes[10].worldAABB.m_Center.x = nan;
    nodes[11].worldMatrix(1, 3) = nan;
    nodes[12].invScale = nan;
    nodes[13].localAABB.m_Extent.z = nan;
    // A box without size is a single point and must still be handled alike.
    nodes[14].localAABB.m_Extent = Vector3f(0, 0, 0);

    NodeLightFinder finder;
    // Gathers the lights once for the many nodes that follow. The active list has to stay as it is
    // while the finder is used.
    finder.Prepare(activeLights);
    size_t accepted = 0, tested = 0;
    for (int rendererType : {int(kRendererMesh), int(kRendererSprite)})
        for (uint32_t layerMask : {1u, 1u << 3, 0u})
            for (int flags = 0; flags < 4; ++flags)
                for (size_t i = 0; i < nodes.size(); ++i)
                {
                    // The four values of flags cover the combinations of the two switches.
                    const bool exclude = (flags & 1) != 0, dual = (flags & 2) != 0;
                    DynamicArray<int> expected(kMemTempAlloc), actual(kMemTempAlloc);
                    // Both functions must append to the list they are given. An entry already
                    // there shows up a function that clears the list, and is taken off again when
                    // the accepted lights are counted.
                    expected.push_back(-7);
                    actual.push_back(-7);
                    FindNodeLights(activeLights, nodes[i], rendererType, layerMask, exclude, dual, expected);
                    finder.Find(nodes[i], rendererType, layerMask, exclude, dual, actual);
                    // Order counts as well as content, since the lists are used as they come.
                    // Stopping at the first difference keeps the output short over 7200
                    // comparisons.
                    ASSERT_EQ(std::vector<int>(actual.begin(), actual.end()),
                              std::vector<int>(expected.begin(), expected.end()))
                        << "node " << i << " type " << rendererType << " mask " << layerMask << " flags " << flags;
                    accepted += expected.size() - 1;
                    tested += activeLights.lights.size();
                }
    // Both answers occur often.
    EXPECT_GT(accepted, tested / 20);
    // If nearly all lights were accepted or refused, the two finders could agree by accident;
    // between 5 and 50 per cent keeps the comparison meaningful.
    EXPECT_LT(accepted, tested / 2);

    // The finder culling uses gives the same lists.
    std::vector<int> perNode;
    // The renderers of this scene are meshes on layer 0 without lightmaps, so FindNodeLights
    // called with those values must repeat what culling stored.
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        DynamicArray<int> expected(kMemTempAlloc);
        FindNodeLights(activeLights, results.nodes[i], kRendererMesh, 1u, false, false, expected);
        EXPECT_EQ(std::vector<int>(results.objectLightIndices.begin() + results.objectLightOffsets[i],
                                   results.objectLightIndices.begin() + results.objectLightOffsets[i + 1]),
                  std::vector<int>(expected.begin(), expected.end()));
    }
}

// Forward light selection -----------------------------------------------------------------------------

class ForwardLightsTest : public LightTest
{
protected:
    // Active lights of point lights at the node's centre with these intensities, then their indices.
    void AddPointLights(std::initializer_list<float> intensities, int renderMode = 0)
    {
        // Builds the records by hand, without a culling pass, so a test decides exactly which
        // lights the object has. Calls add up: later lights go behind those already there.
        for (float intensity : intensities)
        {
            Light& light = MakeLight("P", kLightPoint, Vector3f(0, 0, 0), false);
            light.SetIntensity(intensity);
            ActiveLight& record = active.lights.push_back();
            // The new element is given the defaults first, so that fields not named below are not
            // left undefined.
            record = ActiveLight();
            record.light = &light;
            record.type = kLightPoint;
            record.renderMode = renderMode;
            record.cullingMask = 0xFFFFFFFFu;
            indices.push_back(int(active.lights.size() - 1));
        }
    }
    // Returns the new record so that a test can change it. The reference lasts until the next
    // light is added, when the array may move. A main light has to be added first: the flag says
    // that there is one, and its place is record 0.
    ActiveLight& AddDirectional(float intensity, bool main)
    {
        Light& light = MakeLight("D", kLightDirectional, Vector3f(0, 0, 0), false);
        light.SetIntensity(intensity);
        ActiveLight& record = active.lights.push_back();
        record = ActiveLight();
        record.light = &light;
        record.type = kLightDirectional;
        record.cullingMask = 0xFFFFFFFFu;
        indices.push_back(int(active.lights.size() - 1));
        active.hasMainLight = active.hasMainLight || main;
        active.numDirLights++;
        return record;
    }
    // Runs the selection for a unit box at the origin, where the point lights stand. The returned
    // block lies inside the fixture's buffer, so it is valid until the next call, which clears
    // that buffer.
    const ForwardLightBlock& Build(int pixelLightCount, bool lightmapped = false, bool noAddPass = false,
                                   bool vertexOnly = false)
    {
        buffer.clear();
        node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        node.localAABB = node.worldAABB;
        node.worldMatrix.SetIdentity();
        const size_t offset = BuildForwardLights(buffer, indices.data(), int(indices.size()), active, node, lightmapped,
                                                 false, vertexOnly, pixelLightCount, noAddPass, ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
        // The selection gives an offset rather than a pointer, because the buffer may move while
        // it grows.
        return *reinterpret_cast<const ForwardLightBlock*>(buffer.data() + offset);
    }
    // Tests give their lights different intensities, so these identify the lights and show their
    // order at the same time.
    std::vector<float> Intensities(const ActiveLight* const* lights, int count)
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i)
            out.push_back(lights[i]->light->GetIntensity());
        return out;
    }

    ActiveLights active{kMemTempAlloc};
    std::vector<int> indices;
    DynamicArray<uint8_t> buffer{kMemTempAlloc};
    VisibleNode node;
};

TEST_F(ForwardLightsTest, OneDirectionalLightIsTheMainLightAndTheSHHoldsTheAmbient)
{
    AddDirectional(1.0f, true);
    const ForwardLightBlock& block = Build(2);
    EXPECT_EQ(block.mainLight, &active.lights[0]);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    // The ambient colour is stored times 2 * sqrt(pi), 3.5449078, the factor SetSHConstants
    // divides by again. Red 0.2 is held as about 0.709 and reaches the shader as 0.2.
    EXPECT_FLOAT_EQ(block.sh[0], 0.2f * 3.5449078f);
    EXPECT_FLOAT_EQ(block.sh[2], 0.4f * 3.5449078f);
    // Ambient light has no direction, so all terms after the three constant ones stay 0; the main
    // light must not be added to them.
    for (int k = 3; k < 27; ++k)
        EXPECT_EQ(block.sh[k], 0.0f) << k;

    // On the device: the ambient-only SH gives the ambient colour as the constant term.
    SetupForwardBaseLights(block);
    EXPECT_NEAR(BuiltinVector(device, "kavra_SHAr").w, 0.2f, 1e-6f);
    EXPECT_NEAR(BuiltinVector(device, "kavra_SHAb").w, 0.4f, 1e-6f);
    EXPECT_EQ(BuiltinVector(device, "kavra_SHBr").x, 0.0f);
    EXPECT_EQ(BuiltinVector(device, "_LightColor0").x, 1.0f);
    // For a directional light the vector points back to the light; unturned, the light shines
    // along +z.
    EXPECT_EQ(BuiltinVector(device, "_WorldSpaceLightPos0").z, -1.0f);
    EXPECT_TRUE(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), kLightKeywordDirectional));
    EXPECT_FALSE(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), GetShaderKeywordIndex("VERTEXLIGHT_ON")));
}

TEST_F(ForwardLightsTest, FivePointLightsWithTwoPixelLightsFadeTheSecondIntoTheVertexLights)
{
    AddPointLights({5, 4, 3, 2, 1});
    const ForwardLightBlock& block = Build(2);
    EXPECT_EQ(block.mainLight, nullptr);
    // The second pixel light appears in both lists. It is drawn partly as an additive light and
    // partly as a vertex light, so that it does not jump when the choice changes.
    EXPECT_EQ(Intensities(block.GetAddLights(), block.addLightCount), (std::vector<float>{5, 4}));
    EXPECT_EQ(Intensities(block.GetVertexLights(), block.vertexLightCount), (std::vector<float>{4, 3, 2, 1}));
    // The fade measures how far the last additive light stands above the first one left out: (4 -
    // 3) / (5 - 3 + 0.001), about 0.49975.
    EXPECT_NEAR(block.lastAddLightFade, (4.0f - 3.0f) / (5.0f - 3.0f + 0.001f), 1e-6f);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);

    // The base pass: four vertex-light slots, the first scaled by the rest of the faded light.
    SetupForwardBaseLights(block);
    EXPECT_TRUE(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    // The vertex slot holds the part that the additive pass leaves: 2 * 4 * (1 - 0.49975), about
    // 4.002. The factor 2 is applied to unfaded vertex lights as well, as the next check shows.
    EXPECT_NEAR(BuiltinVector(device, "kavra_LightColor0").x, 2.0f * 4.0f * (1.0f - block.lastAddLightFade), 1e-5f);
    EXPECT_FLOAT_EQ(BuiltinVector(device, "kavra_LightColor3").x, 2.0f * 1.0f);
    // 25 / range², with the default range of 10.
    EXPECT_FLOAT_EQ(BuiltinVector(device, "kavra_4LightAtten0").y, 25.0f / 100.0f);
    // Without a main light the colour must be cleared to black, or the base pass would use that of
    // an earlier object.
    EXPECT_EQ(BuiltinVector(device, "_LightColor0").x, 0.0f);

    // The last additive light's own pass.
    SetupForwardAddLight(*block.GetAddLights()[1], block.lastAddLightFade);
    // The additive pass takes the other part, 4 * 0.49975, so the two shares add up to the whole
    // light.
    EXPECT_NEAR(BuiltinVector(device, "_LightColor0").x, 4.0f * block.lastAddLightFade, 1e-5f);
    // w is 1 because the vector is a position, not a direction.
    EXPECT_EQ(BuiltinVector(device, "_WorldSpaceLightPos0").w, 1.0f);
    EXPECT_TRUE(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), kLightKeywordPoint));
    EXPECT_EQ(GetGlobalShaderKeywords() & 0x1Fu, ShaderKeywordBit(kLightKeywordPoint));
    int matrix = -1;
    ASSERT_TRUE(FindBuiltinMatrix("_LightMatrix0", matrix));
    // The point light's matrix scales by 1 / range, here 1 / 10.
    EXPECT_FLOAT_EQ(device.GetBuiltinParamValues().GetMatrix(matrix)(0, 0), 0.1f);
}

TEST_F(ForwardLightsTest, SelectionCases)
{
    const struct Case
    {
        // A row says how many of the five lights, of intensity 5 down to 1, are forced into or out
        // of the additive passes by render mode, and what the selection must then give.
        const char* name;
        int pixelLights;
        bool lightmapped;
        bool noAddPass;
        int importantLights; // the first lights get render mode 1
        int notImportantLights; // the last lights get render mode 2
        int adds, vertices;
        bool shBeyondAmbient;
    } cases[] = {
        {"pixel 0: four vertex lights, the fifth in the SH", 0, false, false, 0, 0, 0, 4, true},
        {"pixel 1: one additive light (nothing to fade into), four vertex lights", 1, false, false, 0, 0, 1, 4, false},
        {"render mode 1 with pixel 0 is still additive", 0, false, false, 1, 0, 1, 4, false},
        {"no add pass: even render mode 1 becomes vertex or SH", 2, false, true, 1, 0, 0, 4, true},
        {"lightmapped: only additive lights stay", 1, true, false, 0, 0, 1, 0, false},
        {"render mode 2 is never additive", 5, false, false, 0, 5, 0, 4, true},
    };
    for (const Case& c : cases)
    {
        // The indices point into the active list, so the two are emptied together.
        active.Clear();
        indices.clear();
        for (int i = 0; i < 5; ++i)
        {
            // Mode 1 goes to the strongest lights, from the front, and mode 2 to the weakest, from
            // the back; the rest keep 0 and are chosen by importance.
            const int mode = i < c.importantLights ? 1 : (i >= 5 - c.notImportantLights ? 2 : 0);
            AddPointLights({float(5 - i)}, mode);
        }
        const ForwardLightBlock& block = Build(c.pixelLights, c.lightmapped, c.noAddPass);
        EXPECT_EQ(block.addLightCount, c.adds) << c.name;
        EXPECT_EQ(block.vertexLightCount, c.vertices) << c.name;
        EXPECT_LE(block.vertexLightCount, 4) << c.name;
        bool beyond = false;
        for (int k = 3; k < 27; ++k)
            beyond = beyond || block.sh[k] != 0.0f;
        // The constant term needs a look too, since light that has no direction would show up
        // there and nowhere else. The tolerance allows for rounding of the ambient value.
        beyond = beyond || std::fabs(block.sh[0] - 0.2f * 3.5449078f) > 1e-6f;
        // This tells where a light missing from both lists went: into the SH, or, for a
        // lightmapped object, nowhere.
        EXPECT_EQ(beyond, c.shBeyondAmbient) << c.name;
    }
}

// A light's importance is its intensity times its luminance 0.3 r + 0.59 g + 0.11 b: with room for one
// pixel light, the more luminous of two lights at the same distance is it.
TEST_F(ForwardLightsTest, LuminanceWeightsDecideWhichLightIsThePixelLight)
{
    const ColorRGBAf red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    const struct Case
    {
        // The last row pairs 0.5 * 0.59 with 1 * 0.3, close enough to fail if a weight were
        // slightly off. Rows four and five turn on blue's weight in the same way.
        ColorRGBAf firstColour;
        float firstIntensity;
        ColorRGBAf secondColour;
        float secondIntensity;
        int pixelLight; // which of the two
    } cases[] = {
        {blue, 1.0f, green, 1.0f, 1}, // 0.11 against 0.59
        {green, 1.0f, blue, 1.0f, 0},
        {red, 1.0f, green, 0.6f, 1}, // 0.3 against 0.354
        {red, 1.0f, blue, 3.0f, 1},  // 0.3 against 0.33
        {red, 1.0f, blue, 2.5f, 0},  // 0.3 against 0.275
        {green, 0.5f, red, 1.0f, 1}, // 0.295 against 0.3
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        active.Clear();
        indices.clear();
        // Both lights stand at the same place with the same range, so distance cannot decide. The
        // colours are set afterwards, which has to reach the importance as well.
        AddPointLights({c.firstIntensity, c.secondIntensity});
        active.lights[0].light->SetColor(c.firstColour);
        active.lights[1].light->SetColor(c.secondColour);
        const ForwardLightBlock& block = Build(1);
        ASSERT_EQ(block.addLightCount, 1) << i;
        EXPECT_EQ(block.GetAddLights()[0], &active.lights[size_t(c.pixelLight)]) << i;
    }
}

// The camera's main light has a cookie, so another directional light becomes the object's main light:
// the camera's main light is then one of the object's per-pixel lights, not dropped.
TEST_F(ForwardLightsTest, ACookieMainLightIsAdditiveWhenAnotherLightIsTheObjectsMainLight)
{
    // The reference is used before the next light is added; after that the array may have moved.
    ActiveLight& cookieMain = AddDirectional(1.0f, true);
    cookieMain.hasCookie = true;
    ActiveLight& important = AddDirectional(0.5f, false);
    // Marked important so that it is sure to be considered per pixel in spite of its lower
    // intensity.
    important.renderMode = kLightRenderModeImportant;
    const ForwardLightBlock& block = Build(2);
    EXPECT_EQ(block.mainLight, &active.lights[1]);
    // One light becomes the main light and the other the single additive one, so neither is lost
    // and neither is drawn twice.
    ASSERT_EQ(block.addLightCount, 1);
    EXPECT_EQ(block.GetAddLights()[0], &active.lights[0]);
}

TEST_F(ForwardLightsTest, VertexLitObjectsGetAtMostTheDeviceLimitOfVertexLights)
{
    // Ten lights are offered against a limit of eight, so two must be left out.
    GetGraphicsCaps().maxLights = 8;
    AddPointLights({9, 8, 7, 6, 5, 4, 3, 2, 1});
    AddDirectional(1.0f, false);
    const ForwardLightBlock& block = Build(2, false, false, true);
    // Vertex-lit objects have one list for everything: no main light, no additive lights, and an
    // SH of zero, without even the ambient colour.
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.vertexLightCount, 8);
    EXPECT_EQ(block.addLightCount, 0);
    for (float value : block.sh)
        EXPECT_EQ(value, 0.0f);
    DynamicArray<uint8_t> list(kMemTempAlloc);
    // The limit is read when a list is built, so changing it here applies to the next call.
    GetGraphicsCaps().maxLights = 4;
    const size_t offset = BuildVertexLights(list, indices.data(), int(indices.size()), active, node);
    // The count stands at the start of the list, and the light pointers begin one pointer size
    // further on. BuildVertexLights also returns an offset into the buffer.
    int32_t count = 0;
    std::memcpy(&count, list.data() + offset, sizeof(count));
    EXPECT_EQ(count, 4);
    // The first light was asked to have intensity 9, which SetIntensity clamps to 8, so 8 is what
    // the strongest light shows.
    EXPECT_EQ(reinterpret_cast<const ActiveLight* const*>(list.data() + offset + sizeof(void*))[0]->light->GetIntensity(), 8.0f);
}

TEST_F(ForwardLightsTest, OneDirectionalLightInTheSHMatchesItsHandProjection)
{
    // Light arriving from +y: the light looks down -y.
    Light& light = MakeLight("D", kLightDirectional, Vector3f(0, 0, 0), false);
    // A quarter turn about x, which takes the light's +z direction to -y.
    light.GetGameObject().GetTransform().SetLocalRotation(Quaternionf(kSqrt2Half, 0, 0, kSqrt2Half));
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(1.0f);
    ActiveLight record;
    record.light = &light;
    record.type = kLightDirectional;
    // AddLightToSH adds to what is there, so the array has to start at zero.
    float sh[27] = {};
    AddLightToSH(node, record, sh, 1.0f);
    const float channel[3] = {1.0f, 0.5f, 0.25f};
    for (int ch = 0; ch < 3; ++ch)
    {
        // The direction to the light is (0, 1, 0), so each basis function has a simple value. For
        // red v is about 5.9136, the constant term about 1.668 and the y term about -2.889.
        const float v = 2.0f * channel[ch] * 2.956793f;
        EXPECT_NEAR(sh[0 + ch], v * 0.2820948f, 1e-5f);
        EXPECT_NEAR(sh[3 + ch], v * -0.48860252f, 1e-5f);
        EXPECT_NEAR(sh[6 + ch], 0.0f, 1e-5f);
        EXPECT_NEAR(sh[9 + ch], 0.0f, 1e-5f);
        EXPECT_NEAR(sh[12 + ch], 0.0f, 1e-5f);
        EXPECT_NEAR(sh[15 + ch], 0.0f, 1e-5f);
        // This function is proportional to z² - 1/3, and with z = 0 the -1/3 is left.
        EXPECT_NEAR(sh[18 + ch], v * 0.9461747f * -0.33333334f, 1e-5f);
        EXPECT_NEAR(sh[21 + ch], 0.0f, 1e-5f);
        // This one is proportional to x² - y², which is -1 for a light along y. The terms expected
        // to be 0 contain x or z as a factor.
        EXPECT_NEAR(sh[24 + ch], v * 0.54627424f * -1.0f, 1e-5f);
    }
}

// Light probes ----------------------------------------------------------------------------------------

// The hand-built mesh of LightProbeFixture.h.
class LightProbesTest : public LightTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: it registers the classes that creating the probes needs.
        LightTest::SetUp();
        probes = static_cast<LightProbes*>(
            Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        Build();
    }

    // Replaces whatever the probes hold, so a test can call it again to get back to the standard
    // mesh or to switch the kind of outer cell.
    void Build(int outerType = -2) { lightprobefixture::Build(*probes, outerType); }

    // A look-up without a renderer, so nothing is remembered between calls: the walk starts at the
    // cell passed in, and the cell found comes back in the same variable.
    std::vector<float> Lookup(const Vector3f& p, int& cell)
    {
        float sh[27];
        float weights[4];
        float t = 0;
        probes->GetInterpolatedLightProbe(p, nullptr, sh, cell, weights, t);
        return std::vector<float>(sh, sh + 27);
    }

    LightProbes* probes = nullptr;
};

TEST_F(LightProbesTest, InterpolationInsideAtTheCentroidAndAtAVertex)
{
    // No cell has this number, so the walk starts at cell 0.
    int cell = -1;
    std::vector<float> sh = Lookup(Vector3f(0.25f, 0.25f, 0.25f), cell);
    EXPECT_EQ(cell, 0);
    // At the centroid the four weights are 1/4 each: (100 + 200 + 300 + 400) / 4 = 250.
    // Coefficient k adds k, so the last one gives 276.
    EXPECT_NEAR(sh[0], 250.0f, 1e-3f);
    EXPECT_NEAR(sh[26], 276.0f, 1e-3f);
    cell = -1;
    sh = Lookup(Vector3f(1, 0, 0), cell);
    EXPECT_EQ(cell, 0);
    // At probe 1 its weight is 1 and the rest are 0: 200 + 5.
    EXPECT_NEAR(sh[5], 205.0f, 1e-4f);
    // On a face: still the inner cell, weights of that face only.
    cell = -1;
    sh = Lookup(Vector3f(0.5f, 0.5f, 0.0f), cell);
    EXPECT_EQ(cell, 0);
    // Halfway between probes 1 and 2: (200 + 300) / 2. A weight of 0 still counts as inside, so
    // the walk does not go on to the outer cell behind the face.
    EXPECT_NEAR(sh[0], 250.0f, 1e-3f);
}

TEST_F(LightProbesTest, OutsideTheHullOnEachSideAndWalkingFromAFarCell)
{
    // A point outside is lit as its projection onto the nearest face. For the first one the
    // weights of probes 0, 2 and 3 are 0.5, 0.2 and 0.3, which gives 50 + 60 + 120 = 230. The last
    // projects to the middle of the slanted face: (200 + 300 + 400) / 3.
    const struct
    {
        Vector3f p;
        int cell;
        float sh0;
    } cases[] = {
        {Vector3f(-2.0f, 0.2f, 0.3f), 2, 100.0f + 0.2f * 200.0f + 0.3f * 300.0f},
        {Vector3f(0.2f, -3.0f, 0.3f), 3, 100.0f + 0.2f * 100.0f + 0.3f * 300.0f},
        {Vector3f(0.2f, 0.3f, -1.0f), 4, 100.0f + 0.2f * 100.0f + 0.3f * 200.0f},
        {Vector3f(2.0f, 2.0f, 2.0f), 1, 300.0f},
    };
    // The result must not depend on the start. -1 and 99 are out of range and become 0; from a
    // wrong outer cell the walk has to go back through the inner cell, the one neighbour outer
    // cells have.
    for (const auto& c : cases)
        for (int start : {-1, 0, 1, 2, 3, 4, 99})
        {
            int cell = start;
            float weights[4];
            float t = 0;
            float sh[27];
            probes->GetInterpolatedLightProbe(c.p, nullptr, sh, cell, weights, t);
            EXPECT_EQ(cell, c.cell) << c.p.x << " from " << start;
            // An outer cell blends the three probes of its face, so its fourth weight is 0.
            EXPECT_EQ(weights[3], 0.0f);
            EXPECT_NEAR(sh[0], c.sh0, 1e-2f) << c.p.x << " from " << start;
        }
}

TEST_F(LightProbesTest, TheRendererRemembersItsCellAndAStaleCellRestartsAtZero)
{
    TestRenderer& renderer = MakeRenderer("R", Vector3f(0, 0, 0));
    // A cell number far beyond the five there are, as may remain after the probes were exchanged
    // for a smaller set. It must not be used as an index.
    renderer.SetLastLightProbeCell(1000);
    float sh[27];
    float weights[4];
    float t = 0;
    int cell = -1;
    probes->GetInterpolatedLightProbe(Vector3f(-2.0f, 0.2f, 0.3f), &renderer, sh, cell, weights, t);
    EXPECT_EQ(cell, 2);
    // The new cell replaces the stale one, so the next look-up starts where this one ended.
    EXPECT_EQ(renderer.GetLastLightProbeCell(), 2);
}

TEST_F(LightProbesTest, TheWalkStopsWhenItOscillates)
{
    // The inner cell sends the walk across face 3 although the point lies beyond face 1: the outer cell
    // there sends it straight back.
    DynamicArray<LightProbeTetrahedron> cells = probes->GetTetrahedra();
    // The point has a negative weight for vertex 1, so the walk leaves by that face and now
    // arrives in cell 4. There the point lies on the inner side of the face, and the walk is sent
    // back to cell 0.
    cells[0].neighbors[1] = 4;
    // SetData takes its arrays by value, so passing the object's own arrays copies them before
    // they are replaced.
    probes->SetData(probes->GetPositions(), probes->GetCoefficients(), std::move(cells), probes->GetHullRays());
    int cell = 0;
    float weights[4];
    float t = 0;
    int steps = 0;
    EXPECT_FALSE(probes->FindTetrahedron(Vector3f(-2.0f, 0.2f, 0.3f), cell, weights, t, steps));
    EXPECT_EQ(cell, 0);
    // The walk goes 0, 4, 0 and ends after two steps, well before the limit of one step per cell.
    EXPECT_EQ(steps, 2);
}

TEST_F(LightProbesTest, ASingleHullCellAndAFlatCell)
{
    // Cell 2 of the mesh, the one beyond the face x = 0, becomes the sole cell. It has to lose its
    // neighbours, because a link to a cell that does not exist would be refused by the check.
    DynamicArray<LightProbeTetrahedron> single;
    single.push_back(probes->GetTetrahedra()[2]);
    single[0].neighbors[0] = single[0].neighbors[1] = single[0].neighbors[2] = single[0].neighbors[3] = -1;
    probes->SetData(probes->GetPositions(), probes->GetCoefficients(), std::move(single), probes->GetHullRays());
    int cell = -1;
    std::vector<float> sh = Lookup(Vector3f(-2.0f, 0.2f, 0.3f), cell);
    EXPECT_EQ(cell, 0);
    // The same blend as in the full mesh: 100 + 40 + 90 = 230.
    EXPECT_NEAR(sh[0], 100.0f + 0.2f * 200.0f + 0.3f * 300.0f, 1e-2f);
    // From the inner side of its face the walk leaves the mesh: no lighting.
    cell = -1;
    sh = Lookup(Vector3f(0.25f, 0.25f, 0.25f), cell);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(sh[0], 0.0f);

    // Coplanar probes: a cell whose matrix is not finite gives no lighting rather than NaN.
    DynamicArray<LightProbeTetrahedron> flat;
    LightProbeTetrahedron tetrahedron;
    for (int i = 0; i < 4; ++i)
        tetrahedron.indices[i] = i;
    // Infinity times zero is NaN, so the weights computed from this matrix are NaN. A test for
    // weights >= 0 fails on them, and the cell does not count as found.
    for (float& value : tetrahedron.matrix.m)
        value = std::numeric_limits<float>::infinity();
    flat.push_back(tetrahedron);
    probes->SetData(probes->GetPositions(), probes->GetCoefficients(), std::move(flat), probes->GetHullRays());
    cell = -1;
    // The neighbours are at their default of -1, so there is nowhere to walk on to.
    sh = Lookup(Vector3f(0.1f, 0.0f, 0.0f), cell);
    for (float value : sh)
        EXPECT_EQ(value, 0.0f);
}

TEST_F(LightProbesTest, TheCubicWithoutLinearTermsHasAFiniteRoot)
{
    // Cubics with a known root: t³ + 8, t³, t³ - 27 and (t + 1)³. In these the two terms of
    // Cardano's formula vanish or coincide, which is where a division by zero could arise.
    const struct
    {
        double a, b, c, root;
    } cases[] = {{0, 0, 8, -2}, {0, 0, 0, 0}, {0, 0, -27, 3}, {3, 3, 1, -1}};
    for (const auto& c : cases)
        EXPECT_NEAR(SolveLightProbeCubic(c.a, c.b, c.c), c.root, 1e-9) << c.c;
    // Three real roots: one of them.
    const double t = SolveLightProbeCubic(-6, 11, -6);
    EXPECT_NEAR(((t - 6) * t + 11) * t - 6, 0.0, 1e-9);

    // Outer cells solving the cubic t³ + d0 = 0 give finite lighting.
    Build(-1);
    // The point is 2 away from the face, so d0 = -2 and the sweep parameter is the cube root of 2,
    // about 1.26. It no longer equals the distance, so the lighting is checked for being finite
    // and not for a value.
    int cell = -1;
    const std::vector<float> sh = Lookup(Vector3f(-2.0f, 0.2f, 0.3f), cell);
    EXPECT_EQ(cell, 2);
    for (float value : sh)
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(LightProbesTest, InconsistentCellsAreDroppedWithAnErrorAndGiveZeroLighting)
{
    // A field below 4 is a probe index and one from 4 on is neighbour field - 4. The mesh has 16
    // probes and 5 cells, so each value lies beyond its array; the outer cells are covered as well
    // as the inner one.
    const struct
    {
        int cell, field, value;
    } cases[] = {{0, 0, 99}, {0, 3, -7 + 7 + 40}, {2, 1, 4000}, {1, 4 + 2, 77}};
    for (const auto& c : cases)
    {
        // The previous case left the probes without cells, so the mesh is built again before it is
        // damaged in one place.
        Build();
        DynamicArray<LightProbeTetrahedron> cells = probes->GetTetrahedra();
        if (c.field < 4)
            cells[size_t(c.cell)].indices[c.field] = c.value;
        else
            cells[size_t(c.cell)].neighbors[c.field - 4] = c.value;
        // Begins after the good mesh was built, so the single message counted belongs to the
        // damaged one.
        ScopedLogCapture log;
        probes->SetData(probes->GetPositions(), probes->GetCoefficients(), std::move(cells), probes->GetHullRays());
        EXPECT_EQ(log.Count(), 1u) << c.value;
        // One bad cell costs the asset its whole mesh, not just that cell, since the others may
        // lead into it.
        EXPECT_EQ(probes->GetTetrahedraCount(), 0);
        // A start cell that was valid before the cells were dropped; it must come back as -1 and
        // not be looked up.
        int cell = 3;
        const std::vector<float> sh = Lookup(Vector3f(0.25f, 0.25f, 0.25f), cell);
        EXPECT_EQ(cell, -1);
        for (float value : sh)
            EXPECT_EQ(value, 0.0f);
    }
    // Without any cell at all, nothing is logged.
    ScopedLogCapture log;
    probes->SetData(DynamicArray<Vector3f>(), DynamicArray<LightProbeCoefficients>(), DynamicArray<LightProbeTetrahedron>(),
                    DynamicArray<Vector3f>());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(LightProbesTest, StoredFormKeepsTheMatrixRowByRowAndReadsBackTheSameCells)
{
    DynamicArray<LightProbeTetrahedron> cells = probes->GetTetrahedra();
    // The twelve values differ and name their place: row 1, column 2 holds 1012. A stored matrix
    // with rows and columns exchanged could not be mistaken for the right one.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            cells[0].matrix.Get(r, c) = float(1000 + r * 10 + c);
    // The check after SetData looks at indices and neighbours, not at the matrix, so these made-up
    // values pass.
    probes->SetData(probes->GetPositions(), probes->GetCoefficients(), std::move(cells), probes->GetHullRays());
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*probes);
    std::vector<float> rowByRow;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rowByRow.push_back(float(1000 + r * 10 + c));
    bool found = false;
    // The search goes in steps of 4 bytes for the twelve floats in row order, so the test does not
    // depend on where the cells begin in the stored form. In memory the matrix is column by
    // column, so a plain copy of it would not be found.
    for (size_t at = 0; at + 48 <= bytes.size() && !found; at += 4)
        found = std::memcmp(&bytes[at], rowByRow.data(), 48) == 0;
    EXPECT_TRUE(found);

    auto* copy = static_cast<LightProbes*>(
        Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, bytes), bytes.size());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), bytes);
    // Reading checks the cells as well, so a count of five also shows that a correct mesh passes
    // that check.
    ASSERT_EQ(copy->GetTetrahedraCount(), 5);
    EXPECT_EQ(copy->GetTetrahedra()[0].matrix.Get(1, 2), 1012.0f);
    // The negative fourth index marks an outer cell and names its kind, so it has to survive
    // storing and must not be refused as an index out of range.
    EXPECT_EQ(copy->GetTetrahedra()[2].indices[3], -2);

    TypeTreeNode root;
    GenerateTypeTree(*probes, root, kTransferNone);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "bakedCoefficients.Array.data")->m_Type, "LightmapData");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "tetrahedra.Array.data.matrix")->m_Type, "Matrix3x4f");
    EXPECT_NE(FindTypeTreeNodeByPath(root, "tetrahedra.Array.data.matrix.e01"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "bakedPositions")->m_MetaFlag & 1u, 1u);
}

// A renderer that asks for light probes.
class ProbeRenderer : public BaseRenderer
{
public:
    ProbeRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return PPtr<Kavra::Material>(); }
    bool GetUseLightProbes() const override { return true; }
};

TEST_F(LightProbesTest, ObjectsUsingProbesAddThemToTheirSHFromTheirRememberedCell)
{
    // The table's entries are plain function pointers, to which a lambda with captures does not
    // convert, so the probes are reached through a static. It is assigned anew on each run of the
    // test.
    static LightProbes* s_Probes = nullptr;
    s_Probes = probes;
    // SetLightmapSceneQuery keeps the address and does not copy the table, so the table must
    // outlive the installation; TearDown takes it out again.
    static const LightmapSceneQuery kQuery = {[] { return s_Probes; }, [] { return 0; }};
    ActiveLights active(kMemTempAlloc);
    ProbeRenderer renderer;
    VisibleNode node;
    node.renderer = &renderer;
    // The centre of the world box is the point looked up: beyond the face x = 0, in cell 2.
    node.worldAABB = AABB(Vector3f(-2.0f, 0.2f, 0.3f), Vector3f(0.1f, 0.1f, 0.1f));
    DynamicArray<uint8_t> buffer(kMemTempAlloc);
    // Without lightmap settings there are no probes.
    BuildForwardLights(buffer, nullptr, 0, active, node, false, false, false, 2, false, ColorRGBAf(0, 0, 0, 1));
    // The buffer was empty, so the block begins at its start and the returned offset is not
    // needed. The ambient colour is black, which leaves the SH at 0 without probes.
    EXPECT_EQ(reinterpret_cast<const ForwardLightBlock*>(buffer.data())->sh[0], 0.0f);
    EXPECT_FALSE(AreLightProbesUsable());

    SetLightmapSceneQuery(&kQuery);
    EXPECT_TRUE(AreLightProbesUsable());
    // Emptied so that the second block also begins at the start of the buffer.
    buffer.clear();
    BuildForwardLights(buffer, nullptr, 0, active, node, false, false, false, 2, false, ColorRGBAf(0, 0, 0, 1));
    // No lights and no ambient colour, so the value is the probes' blend alone: 100 + 40 + 90 =
    // 230.
    EXPECT_NEAR(reinterpret_cast<const ForwardLightBlock*>(buffer.data())->sh[0], 100.0f + 0.2f * 200.0f + 0.3f * 300.0f,
                1e-2f);
    // The look-up was made on the renderer's behalf, so the cell it ended in is stored for the
    // next frame.
    EXPECT_EQ(renderer.GetLastLightProbeCell(), 2);
}
} // namespace
