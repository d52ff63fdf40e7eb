// The colour corrections through the recording layer and in pixels on the device: the curve bake (its
// 256 steps, identity rows, clamping), the curve effect's passes in its simple, depth and selective forms,
// the identity lookup, strips converted into lookups or refused, the lookup's scale, offset and pass by
// colour space; identity curves and lookups leave the picture unchanged and a curve can remove red.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "Game/App/ImageEffects/ColorCorrection.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace
{
namespace ke = kavraengine;
using effecttest::Call;
using Lines = std::vector<std::string>;

// A straight line from (0, from) to (1, to).
ke::AnimationCurve* Line(float from, float to)
{
    // Two keys suffice, since the value between them comes from their values and tangents alone.
    // Line(0, 1) is the identity the tests start from and Line(0, 0) is zero all the way along.
    auto* keys = vantor::ArrayOf<ke::Keyframe>::New(2);
    // The keys lie one unit of time apart, so the rise is also the slope. Both tangents must carry
    // it: with tangents of 0 the cubic would ease in and out, and at t = 0.25 Line(0, 1) would
    // give 0.15625 instead of 0.25.
    const float slope = to - from;
    (*keys)[0] = ke::Keyframe{};
    (*keys)[0].m_Time = 0.0f;
    (*keys)[0].m_Value = from;
    (*keys)[0].m_InTangent = slope;
    (*keys)[0].m_OutTangent = slope;
    (*keys)[1] = (*keys)[0];
    (*keys)[1].m_Time = 1.0f;
    (*keys)[1].m_Value = to;
    return ke::AnimationCurve::New(keys);
}

// Fixture for the tests that call the effects directly and read the recorder. The effect under
// test sits on a camera made in SetUp; the pixel fixture further down derives from this one and
// uses a camera of its own.
class ColorCorrection : public effecttest::ImageEffectFrame
{
protected:
    void SetUp() override
    {
        ImageEffectFrame::SetUp();
        // Returning here doesn't stop the test body from running, so each test begins by asserting
        // IsStarted(); past that line the camera pointer may be used.
        if (!IsStarted())
            return;
        camera = &MakeEffectCamera();
    }
    game::ColorCorrectionCurves* MakeCurves()
    {
        auto* curves = AddWithShaders<game::ColorCorrectionCurves>(*camera);
        // All seven curves have to be set: a bake returns early when a main curve is missing and
        // raises when the depth blend curve is missing, so a test that wants one missing clears it
        // afterwards.
        for (vantor::Ref<ke::AnimationCurve>* curve :
             {&curves->redCurve, &curves->greenCurve, &curves->blueCurve, &curves->depthBlendCurve,
              &curves->depthRedCurve, &curves->depthGreenCurve, &curves->depthBlueCurve})
            *curve = Line(0.0f, 1.0f);
        return curves;
    }
    template <class T>
    scriptingtest::Raised Render(T* effect, ke::RenderTexture* source, ke::RenderTexture* destination)
    {
        // Calls the effect's image hook directly, with no frame rendered. A managed exception
        // comes back as a value, whose class name reads "(nothing raised)" when the call went
        // through.
        return scriptingtest::Catch([&] { effect->OnRenderImage(source, destination); });
    }

    Camera* camera = nullptr;
};

TEST_F(ColorCorrection, TheBakeRuns256StepsWritingEveryColumnOnceAndEndsAtOne)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    // Installed right before the bake, so that the exact counts below belong to this one call.
    recorder.Install();
    curves->BakeCurveTextures();
    // Seven curves each evaluated 256 times; the last t of each is 1.
    std::vector<float> times;
    // In an "evaluate" record, from is the curve and value[0] the time it was asked for. Filtering
    // by the red curve gives one curve's times in the order of the calls.
    for (const Call& call : recorder.Of("evaluate"))
        if (call.from == static_cast<vantor::Object*>(curves->redCurve.Get()))
            times.push_back(call.value[0]);
    // 256 samples from 0 to 1 with both ends included are 255 intervals, so the step is 1/255. A
    // step of 1/256 would end at about 0.996 and never read the last key.
    ASSERT_EQ(times.size(), 256u);
    EXPECT_EQ(times.front(), 0.0f);
    EXPECT_EQ(times.back(), 1.0f);
    EXPECT_EQ(recorder.Of("evaluate").size(), 7u * 256u);
    // Columns 0 … 255 once in each of the seven rows.
    const std::vector<Call> pixels = recorder.Of("pixel");
    ASSERT_EQ(pixels.size(), 7u * 256u);
    // A "pixel" record keeps the texture in to, the row in height and the column in width. The
    // texture is part of the key because row 0 exists in more than one ramp.
    std::set<std::pair<vantor::Object*, int>> rows;
    std::set<std::tuple<vantor::Object*, int, int>> cells;
    for (const Call& pixel : pixels)
    {
        rows.insert({pixel.to, pixel.height});
        cells.insert({pixel.to, pixel.height, pixel.width});
    }
    EXPECT_EQ(rows.size(), 7u);
    // 1792 writes to 1792 different cells: no cell is written twice, which the number of calls
    // alone wouldn't show.
    EXPECT_EQ(cells.size(), 7u * 256u);
    // Identity curves: the pixel of column x is x / 255 in every channel.
    ke::Texture2D* ramp = curves->rampTexture.Get();
    // Reads rows 0 to 2 of the main ramp. The columns include both ends and their neighbours,
    // where a ramp that is off by one would show first.
    for (int row = 0; row < 3; ++row)
        for (int x : {0, 1, 64, 128, 200, 254, 255})
        {
            const ke::Color c = ramp->GetPixel(x, row);
            // Half of one 8-bit step covers the rounding of the stored channel and no more: column
            // 64 holds 64 / 255, about 0.251, and a neighbour's value would already fail.
            EXPECT_NEAR(c.r, float(x) / 255.0f, 0.5f / 255.0f) << x;
            EXPECT_NEAR(c.g, float(x) / 255.0f, 0.5f / 255.0f) << x;
            EXPECT_NEAR(c.b, float(x) / 255.0f, 0.5f / 255.0f) << x;
        }
    EXPECT_EQ(ramp->get_width(), 256);
    EXPECT_EQ(ramp->get_height(), 4);
    EXPECT_EQ(curves->depthBlendTexture->get_height(), 1);
    EXPECT_EQ(ramp->get_hideFlags(), 4);
}

TEST_F(ColorCorrection, CurveValuesAreClampedAndNaNBecomesZero)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    recorder.Install();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The value forced on every curve and the one expected in the ramp. NaN needs a row of its own
    // because every ordered comparison with it is false, so a clamp made of plain comparisons can
    // let it through.
    const struct
    {
        float value, baked;
    } cases[] = {{nan, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {2.0f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        // Drops the previous round's pixels, so the loop below sees those of this bake alone.
        recorder.Clear();
        recorder.curveValue = c.value;
        curves->BakeCurveTextures();
        for (const Call& pixel : recorder.Of("pixel"))
        {
            // The comparison is exact: the record holds the colour handed to the texture, before
            // any rounding to bytes. 0.25 would otherwise come back as 64 / 255.
            ASSERT_EQ(pixel.value[0], c.baked) << c.value;
            // Alpha stays 1 whatever the curve returns, NaN included.
            ASSERT_EQ(pixel.value[3], 1.0f);
        }
    }
}

TEST_F(ColorCorrection, ACurveWithANaNKeyBakesNoNaNPixel)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    // Keys at 0, 0.5 and 1 with the values 0, NaN and 1. Both segments touch the NaN key, so it
    // takes part in the interpolation on either side. Unlike the test above, this one leaves the
    // evaluation to the real curve.
    auto* keys = vantor::ArrayOf<ke::Keyframe>::New(3);
    for (int i = 0; i < 3; ++i)
    {
        (*keys)[i] = ke::Keyframe{};
        (*keys)[i].m_Time = 0.5f * float(i);
        (*keys)[i].m_Value = i == 1 ? std::numeric_limits<float>::quiet_NaN() : 0.5f * float(i);
    }
    curves->redCurve = ke::AnimationCurve::New(keys);
    recorder.Install();
    curves->BakeCurveTextures();
    const std::vector<Call> pixels = recorder.Of("pixel");
    // The full count shows that the NaN doesn't cut the bake short.
    ASSERT_EQ(pixels.size(), 7u * 256u);
    for (const Call& pixel : pixels)
    {
        ASSERT_FALSE(std::isnan(pixel.value[0]));
        ASSERT_GE(pixel.value[0], 0.0f);
        ASSERT_LE(pixel.value[0], 1.0f);
    }
}

TEST_F(ColorCorrection, TheBakeStopsWithoutAMainCurveAndAMissingDepthCurveIsANullReference)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    recorder.Install();
    // Green is the second of the three main curves. That no pixel at all is written shows the
    // check comes before the red row, so an incomplete set leaves the ramps untouched.
    curves->greenCurve = nullptr;
    curves->BakeCurveTextures();
    EXPECT_TRUE(recorder.Of("pixel").empty());
    // Put back so that the second bake gets past the check of the main curves and reaches the
    // missing depth curve.
    curves->greenCurve = Line(0.0f, 1.0f);
    curves->depthBlendCurve = nullptr;
    const scriptingtest::Raised raised = scriptingtest::Catch([&] { curves->BakeCurveTextures(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST_F(ColorCorrection, TheCurveEffectBakesOnceThenBlitsInItsSimpleDepthAndSelectiveForms)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    // Width and height differ, so a temporary made with the two swapped would show up as 32x48
    // below.
    ke::RenderTexture* source = NewTexture(48, 32, 0);
    ke::RenderTexture* destination = NewTexture(48, 32, 0);
    recorder.Install();
    // The first render does the bake itself; nothing here calls BakeCurveTextures. It also clears
    // bakePending, which keeps later frames from baking again.
    EXPECT_EQ(Render(curves, source, destination).className, "(nothing raised)");
    EXPECT_FALSE(curves->bakePending);
    EXPECT_EQ(recorder.Of("pixel").size(), 7u * 256u);
    // Naming after the render works because the recorder puts names in when its lines are asked
    // for, not when a call is recorded.
    recorder.Name(curves->simpleMaterial.Get(), "simple");
    recorder.Name(curves->depthMaterial.Get(), "depth");
    recorder.Name(curves->selectiveMaterial.Get(), "selective");
    recorder.Name(source, "src");
    recorder.Name(destination, "dst");
    Lines blits = recorder.Blits(true);
    // "all" stands where other lines carry a pass number.
    EXPECT_EQ(blits, Lines{"blit simple all src>dst"});

    // The next frames bake nothing; the depth form sets three ramps and asks for the depth texture.
    auto* managedCamera = static_cast<ke::Camera*>(ScriptingWrapperForObject(camera));
    // Reset first, so that the mode read back after the render must have been set by that render.
    managedCamera->set_depthTextureMode(ke::DepthTextureMode::None);
    curves->depthCorrection = true;
    curves->saturation = 0.25f;
    recorder.Clear();
    Render(curves, source, destination);
    EXPECT_TRUE(recorder.Of("pixel").empty());
    // The order counts: the ramps and the saturation have to be on the material before the blit
    // that reads them.
    EXPECT_EQ(recorder.Ops(true),
              (Lines{"texture _RgbRamp", "texture _DepthBlendRamp", "texture _DepthRgbRamp",
                     "float _CurveSaturation", "blit depth all src>dst"}));
    EXPECT_EQ(static_cast<int>(managedCamera->get_depthTextureMode()), 1);
    EXPECT_EQ(recorder.Sets(game::texts::kSaturationProperty)[0].value[0], 0.25f);

    // Selective: through a temporary of the source size in the default format.
    curves->depthCorrection = false;
    // The selective form is tried with the depth form switched off, so its first blit goes through
    // the simple material.
    curves->selectiveMode = true;
    curves->keyColor = ke::Color{1.0f, 0.0f, 0.0f, 1.0f};
    recorder.Clear();
    Render(curves, source, destination);
    const std::vector<Call> temps = recorder.Of("temp");
    ASSERT_EQ(temps.size(), 1u);
    recorder.Name(temps[0].to, "tmp");
    // The corrected picture goes into the temporary, the selective pass reads it from there into
    // the destination, and the release follows that last read.
    EXPECT_EQ(recorder.Ops(true), (Lines{"temp 48x32 f7 tmp", "texture _RgbRamp", "float _CurveSaturation",
                                         "blit simple all src>tmp", "vector _KeyColor", "vector _TargetColor",
                                         "blit selective all tmp>dst", "release tmp"}));
    // value[1] is the key colour's green, 0 for the pure red set above.
    EXPECT_EQ(recorder.Sets(game::texts::kKeyColorProperty)[0].value[1], 0.0f);
    // Each temporary taken must have gone back to the pool; one kept per frame would make the pool
    // grow without end.
    EXPECT_EQ(PoolHandedOut(), 0u);

    // "Start" asks for a new bake.
    curves->Start();
    EXPECT_TRUE(curves->bakePending);
}

TEST_F(ColorCorrection, ModeOneNeedsTheDepthFormat)
{
    ASSERT_TRUE(IsStarted());
    auto* curves = MakeCurves();
    curves->mode = 1;
    recorder.Install();
    // Forced after the effect was added, so it is the render that has to find the format missing.
    recorder.formats[1] = false;
    ke::RenderTexture* source = NewTexture(16, 16, 0);
    ke::RenderTexture* destination = NewTexture(16, 16, 0);
    recorder.Name(source, "src");
    recorder.Name(destination, "dst");
    ScopedLogCapture disabled;
    Render(curves, source, destination);
    // An effect that can't run still has to fill the destination, or the picture would be lost at
    // this point of the chain.
    EXPECT_EQ(recorder.Blits(true), Lines{"copy src>dst"});
    EXPECT_FALSE(curves->supported);
}

TEST_F(ColorCorrection, TheIdentityLookupHoldsEveryEntryAtItsIndex)
{
    ASSERT_TRUE(IsStarted());
    auto* lookup = AddWithShaders<game::ColorCorrectionLookup>(*camera);
    recorder.Install();
    lookup->MakeIdentityLookup();
    ASSERT_NE(lookup->lookupTexture.Get(), nullptr);
    EXPECT_EQ(lookup->lookupTexture->get_width(), 16);
    // 16 x 16 x 16 entries.
    ASSERT_EQ(recorder.volumePixels.size(), 4096u);
    for (int k = 0; k < 16; ++k)
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
            {
                // Red runs fastest, then green, then blue: entry (15, 2, 1) lies at 15 + 32 + 256
                // = 303.
                const ke::Color c = recorder.volumePixels[size_t(i + 16 * j + 256 * k)];
                // The step is 1/15, so index 15 reaches 1. With 1/16 the brightest entry would be
                // 0.9375 and the identity would darken the picture.
                ASSERT_EQ(c.r, float(i) * 0.06666667f);
                ASSERT_EQ(c.g, float(j) * 0.06666667f);
                ASSERT_EQ(c.b, float(k) * 0.06666667f);
                ASSERT_EQ(c.a, 1.0f);
            }
    EXPECT_EQ(effecttest::Utf8(lookup->lookupSourcePath.Get()), "");
}

TEST_F(ColorCorrection, StripsConvertIntoLookupsOrAreRefused)
{
    ASSERT_TRUE(IsStarted());
    auto* lookup = AddWithShaders<game::ColorCorrectionLookup>(*camera);
    recorder.Install();
    // 256 x 16: sixteen 16 x 16 slices; each pixel's colour says where it came from.
    auto* strip = vantor::New<ke::Texture2D>();
    strip->Construct(256, 16, ke::TextureFormat::RGBA32, false);
    auto* colours = vantor::ArrayOf<ke::Color>::New(256 * 16);
    // Red holds the column and green the row. Both fit 8-bit channels exactly, so a converted
    // entry can be traced back to its pixel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x)
            (*colours)[y * 256 + x] = ke::Color{float(x) / 255.0f, float(y) / 255.0f, 0.0f, 1.0f};
    strip->SetPixels(colours);
    EXPECT_TRUE(lookup->IsValidLookupStrip(strip));
    lookup->ConvertStripToLookup(strip, vantor::StringNew("Strips/warm.png"));
    EXPECT_EQ(effecttest::Utf8(lookup->lookupSourcePath.Get()), "Strips/warm.png");
    ASSERT_EQ(recorder.volumePixels.size(), 4096u);
    // n[i + j d + k d^2] = c[k d + i + (d - 1 - j) d^2], d = 16: the strip's pixel (k d + i, d - 1 - j).
    for (const auto& corner :
         std::vector<std::array<int, 3>>{{0, 0, 0}, {15, 0, 0}, {0, 15, 15}, {15, 15, 15}})
    {
        // Entry (0, 15, 15) comes from column 15 * 16 + 0 = 240 and row 15 - 15 = 0, so red is 240
        // / 255 and green 0. The row is flipped: j = 0 reads row 15.
        const int i = corner[0], j = corner[1], k = corner[2];
        const ke::Color n = recorder.volumePixels[size_t(i + j * 16 + k * 256)];
        EXPECT_NEAR(n.r, float(k * 16 + i) / 255.0f, 0.5f / 255.0f) << i << j << k;
        EXPECT_NEAR(n.g, float(15 - j) / 255.0f, 0.5f / 255.0f) << i << j << k;
    }

    // 256 x 15, 0 x 0 and 20 x 4 (wider than its height squared) are refused with the warning naming the
    // texture; the path is cleared and the lookup kept.
    ke::Texture3D* kept = lookup->lookupTexture.Get();
    // A strip must be as wide as its height squared: 15 needs 225 and 4 needs 16. 0 x 0 meets that
    // rule, since 0 is 0 squared, so it has to be refused separately.
    for (const auto& size : std::vector<std::pair<int, int>>{{256, 15}, {0, 0}, {20, 4}})
    {
        auto* refused = vantor::New<ke::Texture2D>();
        refused->Construct(size.first, size.second);
        refused->set_name(vantor::StringNew("Narrow"));
        EXPECT_FALSE(lookup->IsValidLookupStrip(refused));
        // Set again for each size, so that the clearing is seen every time and not carried over
        // from the round before.
        lookup->lookupSourcePath = vantor::StringNew("before");
        ScopedLogCapture log;
        lookup->ConvertStripToLookup(refused, vantor::StringNew("Strips/narrow.png"));
        ASSERT_EQ(log.Count(), 1u);
        // Only the first line of the message is compared; whatever follows a line break is left
        // out.
        EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')),
                  std::string(game::texts::kLookupInvalidStripLead) + "Narrow" +
                      game::texts::kLookupInvalidStripTail);
        EXPECT_EQ(effecttest::Utf8(lookup->lookupSourcePath.Get()), "");
        // The same object as before the loop: a refused strip must not cost the effect the lookup
        // it already has.
        EXPECT_EQ(lookup->lookupTexture.Get(), kept);
    }
    EXPECT_FALSE(lookup->IsValidLookupStrip(nullptr));
    // No strip: the conversion error.
    ScopedLogCapture log;
    lookup->ConvertStripToLookup(nullptr, vantor::StringNew("none"));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')), game::texts::kLookupConversionError);
}

TEST_F(ColorCorrection, TheLookupBuildsTheIdentityFirstAndPicksItsPassByColourSpace)
{
    ASSERT_TRUE(IsStarted());
    auto* lookup = AddWithShaders<game::ColorCorrectionLookup>(*camera);
    ke::RenderTexture* source = NewTexture(16, 16, 0);
    ke::RenderTexture* destination = NewTexture(16, 16, 0);
    recorder.Install();
    // No lookup has been set, so the render builds the identity before it draws; that is the
    // "volume" at the head of the list.
    EXPECT_EQ(Render(lookup, source, destination).className, "(nothing raised)");
    recorder.Name(lookup->material.Get(), "lookup");
    EXPECT_EQ(recorder.Ops(), (Lines{"volume", "float _LookupScale", "float _LookupOffset",
                                     "texture _LookupVolume", "blit lookup 0"}));
    // With d = 16 the scale is (d - 1) / d and the offset 1 / (2d). Colour 0 then lands on 1/32
    // and colour 1 on 15/16 + 1/32 = 31/32, the centres of the first and last entry, so the ends
    // aren't blended with a neighbour.
    EXPECT_EQ(recorder.Sets(game::texts::kLookupScaleProperty)[0].value[0], 15.0f / 16.0f);
    EXPECT_EQ(recorder.Sets(game::texts::kLookupOffsetProperty)[0].value[0], 1.0f / 32.0f);

    recorder.Clear();
    recorder.colorSpace = 1;
    Render(lookup, source, destination);
    EXPECT_EQ(recorder.Blits(), Lines{"blit lookup 1"});
    // The lookup of the first render is used again; a change of colour space changes the pass
    // alone.
    EXPECT_TRUE(recorder.Of("volume").empty());

    // A lookup of size 1: scale 0, offset 0.5.
    auto* single = vantor::New<ke::Texture3D>();
    // With d = 1 the same formulas give 0 / 1 and 1 / 2, so every colour reads the centre of the
    // one entry.
    single->Construct(1, 1, 1, ke::TextureFormat::ARGB32, false);
    lookup->lookupTexture = single;
    recorder.Clear();
    Render(lookup, source, destination);
    EXPECT_EQ(recorder.Sets(game::texts::kLookupScaleProperty)[0].value[0], 0.0f);
    EXPECT_EQ(recorder.Sets(game::texts::kLookupOffsetProperty)[0].value[0], 0.5f);

    // Without 3D textures: the picture passes through and the effect reports itself.
    recorder.volumes = false;
    // Clear drops the recorded calls but keeps the forced answers: volumes was set before it and
    // still holds for the render below.
    recorder.Clear();
    recorder.Name(source, "src");
    recorder.Name(destination, "dst");
    ScopedLogCapture log;
    Render(lookup, source, destination);
    EXPECT_EQ(recorder.Blits(true), Lines{"copy src>dst"});
    EXPECT_EQ(log.Count(), 1u);

    // Disabling drops the material and destroying drops the lookup, so the two hooks run in that
    // order here.
    lookup->OnDisable();
    EXPECT_EQ(lookup->material.Get(), nullptr);
    lookup->OnDestroy();
    EXPECT_EQ(lookup->lookupTexture.Get(), nullptr);
    // The effect destroys whatever lookupTexture holds, even a texture assigned from outside, so a
    // lookup placed there must not be shared.
    EXPECT_FALSE(ke::Object::Exists(single));
}

// Pixels ---------------------------------------------------------------------------------------------

class ColorCorrectionFrame : public ColorCorrection
{
protected:
    // A grey-blue background and a square of (0.8, 0.6, 0.3).
    Camera& MakeColouredScene()
    {
        Camera& scene = MakeCamera("Colours", Vector3f(0, 0, -5), Quaternionf::identity(), effecttest::kDark);
        MakeMeshObject(
            "Square", MakeQuad(2.0f),
            MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(0.8f, 0.6f, 0.3f, 1)),
            Vector3f(0, 0, 0), Quaternionf::identity());
        // The fixture's own camera is switched off so that the new one alone draws the picture
        // read back.
        camera->GetGameObject().Deactivate();
        return scene;
    }
    void ExpectSame(const pixeltest::Image& a, const pixeltest::Image& b, int tolerance)
    {
        // An ASSERT in a helper leaves the helper only; here it keeps the loop from reading past
        // the end of the smaller image.
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        int worst = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        // One check on the largest difference reports a single number instead of one failure per
        // byte.
        EXPECT_LE(worst, tolerance);
    }
};

TEST_F(ColorCorrectionFrame, IdentityCurvesKeepThePictureAndAZeroRedCurveRemovesRed)
{
    ASSERT_TRUE(IsStarted());
    Camera& scene = MakeColouredScene();
    RenderFrame();
    // Taken before the effect is added, as the picture the corrected frames are measured against.
    const pixeltest::Image plain = ReadBackBuffer();
    auto* curves = AddWithShaders<game::ColorCorrectionCurves>(scene);
    for (vantor::Ref<ke::AnimationCurve>* curve :
         {&curves->redCurve, &curves->greenCurve, &curves->blueCurve, &curves->depthBlendCurve,
          &curves->depthRedCurve, &curves->depthGreenCurve, &curves->depthBlueCurve})
        *curve = Line(0.0f, 1.0f);
    RenderFrame();
    ExpectSame(plain, ReadBackBuffer(), 1);

    curves->redCurve = Line(0.0f, 0.0f);
    // The ramps were baked in the frame before, and later frames don't bake again, so a new curve
    // has no effect until this call.
    curves->RefreshCurveTextures();
    RenderFrame();
    const pixeltest::Image noRed = ReadBackBuffer();
    // The square's green 0.6 * 255 is 153 and its blue 0.3 * 255 is 76.5, rounded to 77. Its red
    // of 204 is gone.
    ExpectPixel(noRed, 32, 32, pixeltest::Rgb{0, 153, 77}, 2);
    // The corner shows the background, whose green and blue must stay as they were.
    ExpectPixel(noRed, 2, 2, pixeltest::Rgb{0, effecttest::kDarkBytes.g, effecttest::kDarkBytes.b}, 2);
}

TEST_F(ColorCorrectionFrame, TheIdentityLookupKeepsThePictureInBothColourSpaces)
{
    ASSERT_TRUE(IsStarted());
    Camera& scene = MakeColouredScene();
    RenderFrame();
    const pixeltest::Image plain = ReadBackBuffer();
    auto* lookup = AddWithShaders<game::ColorCorrectionLookup>(scene);
    recorder.Install();
    // The ES 2.0 device has no 3D textures: the effect reports itself and passes the picture through.
    ScopedLogCapture reports;
    for (int space : {0, 1})
    {
        // Survives the Clear below, which removes calls and not settings.
        recorder.colorSpace = space;
        recorder.Clear();
        RenderFrame();
        recorder.Name(lookup->material.Get(), "lookup");
        // Only the last blit is compared, and what the device supports decides which of the two
        // lines is right.
        EXPECT_EQ(recorder.Blits().back(), IsES3Device() ? "blit lookup " + std::to_string(space) : "copy");
        ExpectSame(plain, ReadBackBuffer(), 1);
    }
}
} // namespace
