// The blooms' pass sequences through the recording layer: targets, materials, pass numbers, the values
// set before each blit and the temporaries, for every quality, flare style and HDR choice of Bloom, for
// BloomAndFlares with and without flares and for BloomOptimized; the edge cases of their fields.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace
{
namespace ke = kavraengine;
using effecttest::Call;
using Lines = std::vector<std::string>;

// Runs the bloom effects with a recorder in place of real drawing and compares the recorded
// operations, as text lines, with expected lists. The fixture supplies a camera and a 64 x 64
// source and destination, so half size reads 32x32 and quarter size 16x16 in those lines. Run
// renders one frame and then names the effect's materials; a test that needs to tell textures
// apart calls NameTemporaries before it asks for the detailed lines with Ops(true). Values passed
// to shaders are not part of the lines, so they are checked separately through Sets.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares whole lines, so a count for one pass number cannot pick up another that merely starts
// with the same digit.
size_t CountOf(const Lines& lines, const std::string& line)
{
    size_t count = 0;
    for (const std::string& l : lines)
        count += l == line ? 1 : 0;
    return count;
}

// The lines from the first one equal to `from` on.
Lines From(const Lines& lines, const std::string& from)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == from)
            return Lines(lines.begin() + long(i), lines.end());
    // A missing start line gives an empty list. Callers therefore check the size before they slice
    // the result, because adding the expected length to begin() would otherwise run past the end.
    return {};
}

// The lines from `before` lines ahead of the last one equal to `marker` on.
Lines Segment(const Lines& lines, const std::string& marker, size_t before)
{
    // Counting down with i-- > 0 keeps the unsigned index from wrapping at the front. The start is
    // clamped for the same reason: a marker at index 1 with two lines wanted ahead of it starts at
    // 0, not at a huge index.
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i] == marker)
            return Lines(lines.begin() + long(i >= before ? i - before : 0), lines.end());
    return {};
}

class BloomSequence : public effecttest::ImageEffectFrame
{
protected:
    // Leaves the pointers null when the runtime did not start. The tests assert IsStarted first,
    // so they stop before they use them.
    void SetUp() override
    {
        ImageEffectFrame::SetUp();
        if (!IsStarted())
            return;
        camera = &MakeEffectCamera();
        source = NewTexture(64, 64, 0);
        destination = NewTexture(64, 64, 0);
    }

    // One OnRenderImage under the recorder, the materials named by role.
    template <class T> void Run(T* effect, ke::RenderTexture* from = nullptr, ke::RenderTexture* to = nullptr)
    {
        // Null arguments fall back to the fixture's textures. The materials are named after the
        // frame because they are read from the effect's fields at that point, and a frame can put
        // new materials there. The recorder applies the names when the lines are asked for, so
        // late naming still works. A further Run starts a fresh recording, which lets loops count
        // the passes of one frame.
        RunEffect(effect, from != nullptr ? from : source, to != nullptr ? to : destination);
        NameMaterials(*effect);
    }
    void NameMaterials(game::Bloom& bloom)
    {
        recorder.Name(bloom.blendMaterial.Get(), "blend");
        recorder.Name(bloom.flareMaterial.Get(), "flare");
        recorder.Name(bloom.blurMaterial.Get(), "blur");
        recorder.Name(bloom.thresholdMaterial.Get(), "bright");
    }
    void NameMaterials(game::BloomAndFlares& bloom)
    {
        // The roles differ from those of Bloom: this effect has separate materials for vignette,
        // adding and streaks, so the same kind of step appears under other names in its lines.
        recorder.Name(bloom.screenBlendMaterial.Get(), "screen");
        recorder.Name(bloom.lensFlareMaterial.Get(), "flare");
        recorder.Name(bloom.vignetteMaterial.Get(), "vignette");
        recorder.Name(bloom.separableBlurMaterial.Get(), "blur");
        recorder.Name(bloom.additiveMaterial.Get(), "add");
        recorder.Name(bloom.anamorphicFlareMaterial.Get(), "streak");
        recorder.Name(bloom.brightPassMaterial.Get(), "bright");
    }
    void NameMaterials(game::BloomOptimized& bloom) { recorder.Name(bloom.bloomMaterial.Get(), "bloom"); }

    Camera* camera = nullptr;
    ke::RenderTexture* source = nullptr;
    ke::RenderTexture* destination = nullptr;
};

// One blur iteration of Bloom: vertical then horizontal through new quarter temporaries.
Lines BlurIteration()
{
    return {"temp 16x16 f7", "vector _BlurOffsets", "blit blur 4", "release",
            "temp 16x16 f7", "vector _BlurOffsets", "blit blur 4", "release"};
}

// Covers the default fields: high quality, two blur iterations and no flares.
TEST_F(BloomSequence, HighQualityWithoutFlaresDownSamplesBlursGathersAndBlends)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    Run(bloom);
    // The requests here are the quarter texture, the half-size one, another quarter for the second
    // down-sample and a quarter for the bright pass. The two intermediate textures are released
    // before the bright pass asks for its target.
    Lines expected = {
        "temp 16x16 f7", "temp 32x32 f7", "blit blend 2", "temp 16x16 f7", "blit blend 2",
        "blit blend 6",  "release",       "release",      "temp 16x16 f7", "vector _ThresholdVector",
        "blit bright 1"};
    Lines blur = BlurIteration();
    // The first iteration's result is copied onto a cleared target. The second is blended onto
    // that target, so its contents must be restored first; a clear in that place would lose the
    // first iteration.
    expected.insert(expected.end(), blur.begin(), blur.end());
    expected.insert(expected.end(), {"target", "clear", "copy"});
    expected.insert(expected.end(), blur.begin(), blur.end());
    // The gathered result goes back through pass 6 before the final blend, which draws over a new
    // half-size copy. That copy accounts for the third release at the end.
    expected.insert(expected.end(), {"restore", "blit blend 10", "target", "clear", "blit blend 6",
                                     "float _BlendAmount", "texture _BaseImage", "temp 32x32 f7", "copy",
                                     "blit blend 1", "release", "release", "release"});
    EXPECT_EQ(recorder.Ops(), expected);

    // The targets: the picture into H, the bloom blended onto the destination from the half-size copy.
    const std::vector<Call> all = recorder.Of("blit");
    EXPECT_EQ(all.front().from, static_cast<vantor::Object*>(source));
    EXPECT_EQ(all.back().to, static_cast<vantor::Object*>(destination));
    EXPECT_EQ(recorder.Of("texture")[0].from, static_cast<vantor::Object*>(source));
    // The threshold is threshold x its colour; spreads (1 + i / 4) x step in 1/512, horizontally over the
    // aspect.
    const Call cut = recorder.Sets(game::texts::kThresholdProperty)[0];
    // Alpha is scaled along with the colour channels, so the fourth component holds the threshold
    // as well.
    EXPECT_EQ(cut.value[0], 0.5f);
    EXPECT_EQ(cut.value[3], 0.5f);
    const std::vector<Call> offsets = recorder.Sets(game::texts::kBlurOffsetsProperty);
    // Two iterations with a vertical and a horizontal pass give four offsets: even indices use y,
    // odd ones x.
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[0].value[1], 2.5f / 512.0f);
    EXPECT_EQ(offsets[1].value[0], 2.5f / 1.0f / 512.0f);
    // For i = 1 the spread is 1 + 1 / 4 = 1.25, so the offset is 1.25 x 2.5 / 512, about 0.0061.
    // The square source has aspect 1, which is why the horizontal value in the next line is equal.
    EXPECT_EQ(offsets[2].value[1], 1.25f * 2.5f / 512.0f);
    EXPECT_EQ(offsets[3].value[0], 1.25f * 2.5f / 512.0f);
    // The clears keep depth and write black.
    for (const Call& clear : recorder.Of("clear"))
    {
        EXPECT_EQ(clear.pass, 1);
        EXPECT_EQ(clear.value[0], 0.0f);
    }
    EXPECT_EQ(recorder.Sets(game::texts::kBlendAmountProperty)[0].value[0], 0.5f);
}

// Low quality leaves out the second down-sample, the gathering of iterations and the half-size
// copy at the end, so two releases remain after the final blend instead of three.
TEST_F(BloomSequence, LowQualityCopiesToHalfSizeAndBlendsTheQuarterBloomDirectly)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->quality = 0;
    bloom->blurPasses = 1;
    Run(bloom);
    Lines expected = {"temp 16x16 f7", "temp 32x32 f7",           "copy",         "blit blend 6", "release",
                      "temp 16x16 f7", "vector _ThresholdVector", "blit bright 1"};
    Lines blur = BlurIteration();
    expected.insert(expected.end(), blur.begin(), blur.end());
    expected.insert(expected.end(),
                    {"float _BlendAmount", "texture _BaseImage", "blit blend 1", "release", "release"});
    EXPECT_EQ(recorder.Ops(), expected);
}

// Values outside 1 to 10 are clamped and the field itself is overwritten, so a caller that sets 11
// reads back 10 after one frame.
TEST_F(BloomSequence, BlurPassesAreClampedToOneToTenAndStoredBack)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    const struct
    {
        int32_t given, runs;
    } cases[] = {{0, 1}, {-5, 1}, {3, 3}, {10, 10}, {11, 10}, {INT32_MAX, 10}};
    for (const auto& c : cases)
    {
        bloom->blurPasses = c.given;
        Run(bloom);
        // An iteration blurs vertically and horizontally, hence two blits for one run. Flares are
        // off by default, so no flare blur adds to this count.
        EXPECT_EQ(CountOf(recorder.Ops(), "blit blur 4"), size_t(2 * c.runs)) << c.given;
        EXPECT_EQ(bloom->blurPasses, c.runs);
    }
}

TEST_F(BloomSequence, EveryQualityStyleAndHdrChoiceReturnsItsTemporariesAndBlendsWithTheRightPass)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    ke::RenderTexture* hdrSource = NewTexture(64, 64, 2);
    ke::Texture2D* mask = nullptr;
    // Walks 2 x 4 x 3 = 24 combinations with one component, so a value cached from the previous
    // combination would show up. The edge mask stays null throughout; tests further down cover it.
    for (int quality : {0, 1})
        for (int style : {-1, 0, 1, 2}) // -1: no flares
            for (int hdr : {0, 1, 2})   // the setting: automatic (a half-float source, HDR camera), on, off
            {
                bloom->quality = quality;
                // The case without flares keeps a valid style and sets the intensity to zero,
                // because the intensity is what switches flares off.
                bloom->flareStyle = style < 0 ? 1 : style;
                bloom->flareIntensity = style < 0 ? 0.0f : 0.8f;
                bloom->hdrSetting = hdr;
                bloom->blendPass = 0;
                bloom->flareEdgeMask = mask;
                recorder.cameraHdr = true;
                Run(bloom, hdrSource);
                // The automatic setting counts as HDR here because the source is half-float and
                // the camera is marked HDR, so only the off setting is expected to give format 7.
                const bool useHdr = hdr != 2;
                const std::string where =
                    std::to_string(quality) + "/" + std::to_string(style) + "/" + std::to_string(hdr);
                EXPECT_EQ(bloom->useHdr, useHdr) << where;
                for (const Call& temp : recorder.Of("temp"))
                    EXPECT_EQ(temp.format, useHdr ? 2 : 7) << where;
                // With blendPass 0 the effect moves to pass 1 under HDR and keeps pass 0
                // otherwise.
                EXPECT_EQ(recorder.Blits().back(), useHdr ? "blit blend 1" : "blit blend 0") << where;
                const Lines ops = recorder.Ops();
                // Style 0 draws ghosts, style 1 streaks and style 2 both, so the ghost pass and
                // the three streak passes are counted independently.
                EXPECT_EQ(CountOf(ops, "blit flare all"), style == 0 || style == 2 ? 1u : 0u) << where;
                EXPECT_EQ(CountOf(ops, "blit blur 1"), style == 1 || style == 2 ? 3u : 0u) << where;
                EXPECT_EQ(CountOf(ops, "blit blend 9"), style == 1 || style == 2 ? 1u : 0u) << where;
                EXPECT_EQ(CountOf(ops, "blit bright 0"), style == 0 ? 1u : 0u) << where;
                // Takes the recorder out before the next combination; the next Run puts it back.
                recorder.Uninstall();
            }
}

TEST_F(BloomSequence, AutomaticHdrNeedsAHalfFloatSourceAndAnHdrCameraAndTheDevice)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->blendPass = 0;
    ke::RenderTexture* hdrSource = NewTexture(64, 64, 2);
    // One row meets the three conditions and the others drop one each: the camera, the source
    // format or the device support.
    const struct
    {
        bool halfFloat, cameraHdr, device, expected;
    } cases[] = {
        {true, false, true, false}, // a format-2 source under a camera without HDR
        {false, true, true, false},
        {true, true, true, true},
        {true, true, false, false}, // the device has no half-float targets
    };
    for (const auto& c : cases)
    {
        // Installed by hand so that the camera and device answers can be set before the effect
        // runs and picks its texture format.
        recorder.Install();
        recorder.cameraHdr = c.cameraHdr;
        recorder.formats[2] = c.device;
        Run(bloom, c.halfFloat ? hdrSource : source);
        EXPECT_EQ(bloom->useHdr, c.expected);
        EXPECT_EQ(recorder.Of("temp")[0].format, c.expected ? 2 : 7);
        EXPECT_EQ(recorder.Blits().back(), c.expected ? "blit blend 1" : "blit blend 0");
        recorder.Uninstall();
    }
}

// The comparison is strictly greater than the least normal float, about 1.1754944e-38. That value
// itself gives no flares, nor does the denormal 1e-45, while 1.2e-38 does. NaN fails because a
// comparison with it is false, and infinity passes.
TEST_F(BloomSequence, TheFlaresRunOnlyAboveTheLeastNormalFloat)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    const struct
    {
        float intensity;
        bool flares;
    } cases[] = {{0.0f, false}, {1.1754944e-38f, false}, {1e-45f, false}, {-1.0f, false},
                 {kNaN, false}, {1.2e-38f, true},        {kInf, true}};
    for (const auto& c : cases)
    {
        bloom->flareIntensity = c.intensity;
        Run(bloom);
        const Lines ops = recorder.Ops();
        // The default style is streaks, so their first blur pass and the tint serve as signs that
        // the flares ran.
        EXPECT_EQ(CountOf(ops, "blit blur 2"), c.flares ? 1u : 0u) << c.intensity;
        EXPECT_EQ(CountOf(ops, "vector _FlareTint"), c.flares ? 1u : 0u) << c.intensity;
        // Without flares: Q, H, T, B, two per blur iteration, U.
        if (!c.flares)
        {
            EXPECT_EQ(recorder.Of("temp").size(), 9u);
        }
    }
}

TEST_F(BloomSequence, AnamorphicStreaksStartFromThisFramesBloomWithTheirStretchesAndTint)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->flareIntensity = 2.0f;
    bloom->flareAngle = 0.5f;
    bloom->flareBlurPasses = 1;
    Run(bloom);
    // Q, H, T, B, two per blur iteration (two), F, U.
    NameTemporaries({"Q", "H", "T", "B", "", "B1", "", "B2", "F", "U"});
    // Names are assigned in the order in which the textures were requested, and an empty name
    // skips a blur iteration's intermediate texture. The lines before the first blur offset are
    // the down-sampling and are cut off here.
    const Lines ops = From(recorder.Ops(true), "vector _BlurOffsets");
    // Blur offsets are also set by the bloom's own blur, so the search first moves to the blit
    // that ends it, Q to B2, and takes the next offsets after that as the start of the flares.
    const Lines flares = From(From(ops, "blit blend 6 Q>B2"), "vector _BlurOffsets");
    // Q can serve as scratch because its contents have already been drawn into B2. The streaks
    // then alternate between Q and F, with the target marked as discarded before each blit, and
    // end in Q. B2 is restored instead, because the last blit adds the streaks to the bloom it
    // holds.
    const Lines expected = {"vector _BlurOffsets", "vector _ThresholdVector",
                            "vector _FlareTint",   "float _FlareSaturation",
                            "discard Q",           "blit blur 2 B2>Q",
                            "discard F",           "blit blur 3 Q>F",
                            "vector _BlurOffsets", "float _StreakWidth",
                            "discard Q",           "blit blur 1 F>Q",
                            "float _StreakWidth",  "discard F",
                            "blit blur 1 Q>F",     "float _StreakWidth",
                            "discard Q",           "blit blur 1 F>Q",
                            "vector _BlurOffsets", "discard F",
                            "blit blur 4 Q>F",     "vector _BlurOffsets",
                            "discard Q",           "blit blur 4 F>Q",
                            "float _BlendAmount",  "restore B2",
                            "blit blend 9 Q>B2",   "release F"};
    // Keeps the slice in the next line inside the list when the recorded sequence is too short.
    ASSERT_GE(flares.size(), expected.size());
    EXPECT_EQ(Lines(flares.begin(), flares.begin() + long(expected.size())), expected);

    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    const std::vector<Call> offsets = recorder.Sets(game::texts::kBlurOffsetsProperty);
    // The first four offsets belong to the bloom. Index 4 is the bare direction from flareAngle,
    // index 5 is that direction stretched for the streaks, and the last two belong to the
    // softening blur.
    ASSERT_EQ(offsets.size(), 4u + 4u);
    EXPECT_EQ(offsets[4].value[0], c);
    EXPECT_EQ(offsets[4].value[1], s);
    const float stretch = 2.5f / 1.0f / 512.0f;
    EXPECT_EQ(offsets[5].value[0], c * stretch);
    EXPECT_EQ(offsets[5].value[1], s * stretch);
    // The softening blur uses twice the streak's offset along the same angle: 2 x 2.5 / 512, about
    // 0.0098 before cosine and sine are applied.
    const float stretch2 = 2.0f * 2.5f / 1.0f / 512.0f;
    EXPECT_EQ(offsets[6].value[0], c * stretch2);
    const std::vector<Call> widths = recorder.Sets(game::texts::kStreakWidthProperty);
    // The width doubles from one streak pass to the next: 2.5, 5, 10.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0].value[0], 2.5f);
    EXPECT_EQ(widths[1].value[0], 5.0f);
    EXPECT_EQ(widths[2].value[0], 10.0f);
    const Call tint = recorder.Sets(game::texts::kFlareTintProperty)[0];
    // The tint's red is 0.4 x 0.75 x 2 = 0.6 and its blue 0.8 x 0.75 x 2 = 1.2, so the intensity
    // can push a channel above 1 without a clamp.
    EXPECT_EQ(tint.value[0], 0.4f * 0.75f * 2.0f);
    EXPECT_EQ(tint.value[2], 0.8f * 0.75f * 2.0f);
    // Index 0 is the bloom's own threshold, set earlier in the frame; the flares set the second
    // one.
    const Call threshold = recorder.Sets(game::texts::kThresholdProperty)[1];
    EXPECT_EQ(threshold.value[0], 0.3f);
    EXPECT_EQ(threshold.value[1], 1.0f);
    EXPECT_EQ(recorder.Sets(game::texts::kFlareSaturationProperty)[0].value[0], 0.75f);
}

TEST_F(BloomSequence, OnlyTheCombinedStyleFadesTheStreaksWithTheEdgeMask)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    auto* mask = vantor::New<ke::Texture2D>();
    mask->Construct(8, 8); // another size than the quarter textures
    bloom->flareEdgeMask = mask;
    bloom->flareIntensity = 1.0f;
    // Style 7 is outside the named range and must behave like the combined style 2, not like
    // streaks.
    for (int style : {1, 2, 7})
    {
        bloom->flareStyle = style;
        Run(bloom);
        NameTemporaries({"Q", "H", "T", "B", "", "B1", "", "B2", "F", "U"});
        const Lines ops = recorder.Ops(true);
        const bool combined = style != 1;
        EXPECT_EQ(CountOf(ops, "blit blend 3 Q>F"), combined ? 1u : 0u) << style;
        EXPECT_EQ(CountOf(ops, "blit flare all F>Q"), combined ? 1u : 0u) << style;
        // The final blend binds the source picture to the same property, so the sets are filtered
        // by object and not just counted.
        size_t maskSets = 0;
        for (const Call& set : recorder.Sets(game::texts::kBaseImageProperty))
            maskSets += set.from == static_cast<vantor::Object*>(mask) ? 1 : 0;
        EXPECT_EQ(maskSets, combined ? 1u : 0u) << style;
    }
}

TEST_F(BloomSequence, GhostsThresholdTheBloomBlurInHighQualityFadeInPlaceAndComposite)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    auto* mask = vantor::New<ke::Texture2D>();
    mask->Construct(16, 16);
    bloom->flareStyle = 0;
    bloom->flareIntensity = 0.5f;
    for (bool withMask : {false, true})
    {
        bloom->flareEdgeMask = withMask ? mask : nullptr;
        Run(bloom);
        NameTemporaries({"Q", "H", "T", "B", "", "B1", "", "B2", "F", "U"});
        // The pool hands the same textures out again: B, the blur's B1 and B2 are one texture here.
        const Lines flare = Segment(recorder.Ops(true), "blit bright 0 B2>F", 2);
        // The ghosts start from the blurred bloom in B2, are thresholded into F and blurred over Q
        // back into F. Both blur targets are cleared first, unlike the streak targets, which are
        // marked as discarded.
        Lines expected = {"temp 16x16 f7 F",    "vector _ThresholdVector",
                          "blit bright 0 B2>F", "vector _BlurOffsets",
                          "target Q",           "clear",
                          "blit blur 4 F>Q",    "vector _BlurOffsets",
                          "target F",           "clear",
                          "blit blur 4 Q>F"};
        // The fade draws into F with no source texture, so F has to be restored first: its present
        // contents are what the mask fades.
        if (withMask)
            expected.insert(expected.end(), {"texture _BaseImage", "restore F", "blit blend 7 none>F"});
        expected.insert(expected.end(),
                        {"vector _GhostColor0", "vector _GhostColor1", "vector _GhostColor2",
                         "vector _GhostColor3", "restore B2", "blit flare all F>B2", "release F"});
        ASSERT_GE(flare.size(), expected.size());
        EXPECT_EQ(Lines(flare.begin(), flare.begin() + long(expected.size())), expected) << withMask;
        const std::vector<Call> ghostColors = recorder.Sets(game::texts::kGhostColorProperties[3]);
        // Colour and alpha are both scaled by flareIntensity: 0.8 x 0.5 = 0.4 and 0.75 x 0.5 =
        // 0.375.
        EXPECT_EQ(ghostColors[0].value[0], 0.8f * 0.5f);
        EXPECT_EQ(ghostColors[0].value[3], 0.75f * 0.5f);
        const std::vector<Call> offsets = recorder.Sets(game::texts::kBlurOffsetsProperty);
        // The ghost blur steps in texels of the 16-pixel quarter texture: 1.5 / 16 = 0.09375. The
        // bloom's offsets, in contrast, are counted in 1/512.
        EXPECT_EQ(offsets[4].value[1], 1.5f / 16.0f);
        EXPECT_EQ(offsets[5].value[0], 1.5f / 16.0f);
    }
}

// Not-a-number and infinite fields are handed to the shaders unchanged and raise nothing. The
// infinite flareIntensity also passes the flare test, so the bad angle, stretch and saturation are
// used as well.
TEST_F(BloomSequence, BadFieldsReachTheShadersAndTinySourcesDrawWhatTheyCan)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::Bloom>(*camera);
    bloom->blurStep = kNaN;
    bloom->intensity = kInf;
    bloom->threshold = -kInf;
    bloom->flareIntensity = kInf;
    bloom->flareAngle = kNaN;
    bloom->flareStretch = kNaN;
    bloom->flareSaturation = kNaN;
    Run(bloom);
    EXPECT_TRUE(std::isnan(recorder.Sets(game::texts::kBlurOffsetsProperty)[0].value[1]));
    EXPECT_EQ(recorder.Sets(game::texts::kBlendAmountProperty).back().value[0], kInf);

    // A 1 x 1 and a 3 x 3 source ask the pool for 0 x 0 quarters: outside a camera's frame the pool has
    // no size to put in their place and hands out nothing. Low quality draws through to the end (into
    // the missing textures, that is the screen); high quality stops with the runtime's null reference
    // where it marks the missing quarter texture. Nothing is left handed out either way; a destination
    // of another size is drawn all the same.
    bloom->flareIntensity = 0.0f;
    ke::RenderTexture* other = NewTexture(32, 8, 0);
    for (int quality : {0, 1})
        for (int side : {1, 3})
        {
            bloom->quality = quality;
            ke::RenderTexture* tiny = NewTexture(side, side, 0);
            // OnRenderImage is called directly below so that an exception can be caught, which
            // means that Run does not install the recorder here.
            recorder.Install();
            // Nothing may be added to this count, even when the high quality frame stops halfway.
            const size_t before = PoolHandedOut();
            const scriptingtest::Raised raised =
                scriptingtest::Catch([&] { bloom->OnRenderImage(tiny, other); });
            EXPECT_EQ(PoolHandedOut(), before);
            // The quarter size is an integer division: 1 / 4 and 3 / 4 both give 0.
            EXPECT_EQ(recorder.Of("temp")[0].width, 0);
            EXPECT_EQ(recorder.Of("temp")[0].to, nullptr);
            if (quality == 0)
            {
                EXPECT_EQ(raised.className, "(nothing raised)") << raised.message;
                // Run was bypassed, so the materials need their names before the last blit can be
                // compared by role.
                NameMaterials(*bloom);
                EXPECT_EQ(recorder.Blits().back(), "blit blend 1");
            }
            else
                EXPECT_EQ(raised.className, "NullReferenceException");
        }
}

// BloomAndFlares ---------------------------------------------------------------------------------------

TEST_F(BloomSequence, BloomAndFlaresWithoutFlaresBrightensBlursAndBlends)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    Run(bloom);
    // This effect requests its four textures at the start, in this order, so these names hold for
    // the whole frame.
    NameTemporaries({"H", "Q", "S", "T"});
    // The first blur iteration reads the bright picture in S and ends in Q; the second runs from Q
    // over T back to Q. A texture is marked as discarded after the blit that reads it, and the
    // final blend reads Q.
    Lines expected = {"temp 32x32 f7 H",
                      "temp 16x16 f7 Q",
                      "temp 16x16 f7 S",
                      "temp 16x16 f7 T",
                      "blit screen 2 src>H",
                      "blit screen 2 H>Q",
                      "release H",
                      "vector _ThresholdVector",
                      "float _AlphaMaskAmount",
                      "blit bright all Q>S",
                      "discard Q",
                      "vector _BlurOffsets",
                      "blit blur all S>T",
                      "discard S",
                      "vector _BlurOffsets",
                      "blit blur all T>Q",
                      "discard T",
                      "vector _BlurOffsets",
                      "blit blur all Q>T",
                      "discard Q",
                      "vector _BlurOffsets",
                      "blit blur all T>Q",
                      "discard T",
                      "float _BlendAmount",
                      "texture _BaseImage",
                      "blit screen 1 Q>dst",
                      "release Q",
                      "release S",
                      "release T"};
    EXPECT_EQ(recorder.Ops(true), expected);
    const std::vector<Call> offsets = recorder.Sets(game::texts::kBlurOffsetsProperty);
    EXPECT_EQ(offsets[0].value[1], 1.5f / 512.0f);
    // The spread grows by half a step for each iteration here, against a quarter in Bloom: for i =
    // 1 it is 1.5 x 1.5 = 2.25, over 512 about 0.0044.
    EXPECT_EQ(offsets[2].value[1], 1.5f * 1.5f / 512.0f);
    const Call threshold = recorder.Sets(game::texts::kThresholdProperty)[0];
    EXPECT_EQ(threshold.value[0], 0.5f);
    // The second component is 1 / (1 - threshold), so a threshold of 0.5 gives 2.
    EXPECT_EQ(threshold.value[1], 2.0f);
    EXPECT_EQ(recorder.Sets(game::texts::kAlphaMaskProperty)[0].value[0], 0.5f);
}

TEST_F(BloomSequence, BloomAndFlaresWithFlaresOffIgnoresEveryFlareField)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    Run(bloom);
    const Lines plain = recorder.Ops();
    // A thousand flare blurs would lengthen the sequence at once if the switch did not cover them.
    // The comparison is of operations, not of the values sent with them.
    bloom->flareBlurPasses = 1000;
    bloom->flareStyle = 2;
    bloom->flareStretch = kNaN;
    bloom->flareIntensity = kInf;
    bloom->flareThreshold = 1.0f;
    bloom->flareTint1 = ke::Color{kNaN, kNaN, kNaN, kNaN};
    auto* mask = vantor::New<ke::Texture2D>();
    mask->Construct(4, 4);
    bloom->flareEdgeMask = mask;
    Run(bloom);
    EXPECT_EQ(recorder.Ops(), plain);
}

TEST_F(BloomSequence, BloomAndFlaresThresholdOneWithoutHdrSendsInfinityAndWithHdrOne)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    bloom->threshold = 1.0f;
    Run(bloom);
    // 1 / (1 - 1) is a float division by zero, which gives positive infinity, and that reaches the
    // shader as it is.
    EXPECT_EQ(recorder.Sets(game::texts::kThresholdProperty)[0].value[1], kInf);
    bloom->hdrSetting = 1;
    Run(bloom);
    // With HDR on, the second component is 1 at the same threshold, so no infinity arises.
    EXPECT_EQ(recorder.Sets(game::texts::kThresholdProperty)[0].value[1], 1.0f);
    EXPECT_EQ(recorder.Of("temp")[0].format, 2);
    EXPECT_EQ(recorder.Blits().back(), "blit screen 1");
}

TEST_F(BloomSequence, BloomAndFlaresRaisesBlurPassesToOneWithoutAnUpperLimit)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    // Passes below 1 are raised and stored back, but 25 stays 25 and gives 50 blits; Bloom would
    // have stopped at 10.
    for (const auto& c : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-3, 1}, {25, 25}})
    {
        bloom->blurPasses = c.first;
        Run(bloom);
        EXPECT_EQ(CountOf(recorder.Ops(), "blit blur all"), size_t(2 * c.second));
        EXPECT_EQ(bloom->blurPasses, c.second);
    }
}

TEST_F(BloomSequence, BloomAndFlaresFlareStylesRunTheirPassesWithDiscardMarks)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomAndFlares>(*camera);
    bloom->flaresEnabled = true;
    bloom->flareBlurPasses = 1;
    // Shared by styles 1 and 2. The seven blits alternate between S and T beginning with a write
    // to S, and since seven is odd the result ends in S, where the tails of both styles read it. A
    // second flare blur pass would add two more blits and end in S again.
    const Lines streaks = {"vector _ThresholdVector",
                           "vector _FlareTint",
                           "blit streak 2 T>S",
                           "discard T",
                           "blit streak 3 S>T",
                           "discard S",
                           "vector _BlurOffsets",
                           "float _StreakWidth",
                           "blit streak 1 T>S",
                           "discard T",
                           "float _StreakWidth",
                           "blit streak 1 S>T",
                           "discard S",
                           "float _StreakWidth",
                           "blit streak 1 T>S",
                           "discard T",
                           "vector _BlurOffsets",
                           "blit blur all S>T",
                           "discard S",
                           "vector _BlurOffsets",
                           "blit blur all T>S",
                           "discard T"};
    // Style 1 adds the streaks to Q directly. Style 2 runs vignette and ghosts over T and S before
    // it adds. Style 0 skips the streaks, takes its bright pass from Q and draws the ghosts into Q
    // without the add material.
    const struct
    {
        int style;
        Lines tail;
    } cases[] = {
        {1, {"float _BlendAmount", "blit add all S>Q", "discard S"}},
        {2,
         {"float _VignetteAmount", "blit vignette all S>T", "discard S", "vector _GhostColor0",
          "vector _GhostColor1", "vector _GhostColor2", "vector _GhostColor3", "blit flare all T>S",
          "discard T", "float _BlendAmount", "blit add all S>Q", "discard S"}},
        {0,
         {"vector _ThresholdVector", "float _AlphaMaskAmount", "blit bright all Q>T", "discard Q",
          "float _VignetteAmount", "blit vignette all T>S", "discard T", "vector _GhostColor0",
          "vector _GhostColor1", "vector _GhostColor2", "vector _GhostColor3", "blit flare all S>Q",
          "discard S"}},
    };
    for (const auto& c : cases)
    {
        bloom->flareStyle = c.style;
        Run(bloom);
        NameTemporaries({"H", "Q", "S", "T"});
        Lines expected = c.style == 0 ? Lines{} : streaks;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        expected.insert(expected.end(), {"float _BlendAmount", "texture _BaseImage", "blit screen 1 Q>dst"});
        const Lines ops = recorder.Ops(true);
        // From the end of the bloom's blur (its last "discard T") to the final blend.
        size_t start = 0;
        // The bloom's blur writes T to Q once per iteration, so the last match wins. Two is added
        // to step over that blit and the discard of T after it. The flare blurs run between S and
        // T and cannot match.
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i] == "blit blur all T>Q")
                start = i + 2;
        ASSERT_GE(ops.size(), start + expected.size()) << c.style;
        EXPECT_EQ(Lines(ops.begin() + long(start), ops.begin() + long(start + expected.size())), expected)
            << c.style;
    }
    // The streak threshold (t, 1 / (1 - t)); the ghosts' bright pass with mask 0; the vignette amounts.
    bloom->flareStyle = 0;
    Run(bloom);
    const std::vector<Call> thresholds = recorder.Sets(game::texts::kThresholdProperty);
    EXPECT_EQ(thresholds[1].value[0], 0.3f);
    // For t = 0.3 this is about 1.43.
    EXPECT_EQ(thresholds[1].value[1], 1.0f / (1.0f - 0.3f));
    // The ghosts' bright pass sends 0 for the alpha mask, whereas the bloom's own, at index 0,
    // sends 0.5 by default.
    EXPECT_EQ(recorder.Sets(game::texts::kAlphaMaskProperty)[1].value[0], 0.0f);
    EXPECT_EQ(recorder.Sets(game::texts::kVignetteAmountProperty)[0].value[0], 0.975f);
}

TEST_F(BloomSequence, EveryFloatFieldNaNOrInfiniteRunsToTheEndOfTheFrame)
{
    ASSERT_TRUE(IsStarted());
    auto* flares = AddWithShaders<game::BloomAndFlares>(*camera);
    auto* optimized = AddWithShaders<game::BloomOptimized>(*camera);
    flares->flaresEnabled = true;
    for (float bad : {kNaN, kInf, -kInf})
        for (int style : {0, 1, 2})
        {
            // The pointer list sets the same bad value in seven fields at once, so these cases
            // cover the values together and not one field at a time.
            for (float* field :
                 {&flares->blurStep, &flares->alphaMask, &flares->intensity, &flares->threshold,
                  &flares->flareStretch, &flares->flareIntensity, &flares->flareThreshold})
                *field = bad;
            flares->flareStyle = style;
            Run(flares);
            // Reaching the final blend as the last blit shows that no step ended the frame early.
            EXPECT_EQ(recorder.Blits().back(), "blit screen 1") << bad << style;
            for (float* field : {&optimized->threshold, &optimized->intensity, &optimized->blurScale})
                *field = bad;
            Run(optimized);
            EXPECT_EQ(recorder.Blits().back(), "blit bloom 0") << bad;
        }
}

// BloomOptimized ---------------------------------------------------------------------------------------

TEST_F(BloomSequence, BloomOptimizedDownSamplesBlursInPingPongAndCombines)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomOptimized>(*camera);
    bloom->blurPasses = 2;
    Run(bloom);
    // An iteration requests a new target before each blit and releases the old source after it, so
    // at most two temporaries are out at a time. One texture is left for the combine, and the last
    // release returns it.
    const Lines iteration = {"vector _BloomParams", "temp 16x16 f0", "blit bloom 2", "release",
                             "temp 16x16 f0",       "blit bloom 3",  "release"};
    Lines expected = {"vector _BloomParams", "temp 16x16 f0", "blit bloom 1"};
    expected.insert(expected.end(), iteration.begin(), iteration.end());
    expected.insert(expected.end(), iteration.begin(), iteration.end());
    expected.insert(expected.end(), {"texture _BloomImage", "blit bloom 0", "release"});
    EXPECT_EQ(recorder.Ops(), expected);
    const std::vector<Call> params = recorder.Sets(game::texts::kBloomParamsProperty);
    // One set for the down-sample and one for each of the two iterations.
    ASSERT_EQ(params.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The down-sample and the first iteration both send 0.5; the second adds its index and
        // sends 1.5.
        EXPECT_EQ(params[size_t(i)].value[0], 0.5f + float(i == 0 ? 0 : i - 1));
        EXPECT_EQ(params[size_t(i)].value[2], 0.25f);
        EXPECT_EQ(params[size_t(i)].value[3], 0.75f);
    }
    const Lines blits = recorder.Blits(true);
    // The last seven characters are the texture pair, so this checks that the combine reads the
    // source picture and writes the destination, whatever pass stands before it.
    EXPECT_EQ(blits.back().substr(blits.back().size() - 7), "src>dst");
}

TEST_F(BloomSequence, BloomOptimizedVariantsResolutionAndZeroPasses)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomOptimized>(*camera);
    // Zero is accepted here, unlike in the other two effects: the down-sampled picture goes
    // straight into the combine.
    bloom->blurPasses = 0;
    Run(bloom);
    EXPECT_EQ(recorder.Ops(), (Lines{"vector _BloomParams", "temp 16x16 f0", "blit bloom 1",
                                     "texture _BloomImage", "blit bloom 0", "release"}));

    bloom->blurPasses = 1;
    bloom->blurVariant = 1;
    bloom->resolution = 1;
    bloom->blurScale = 2.0f;
    ke::RenderTexture* wide = NewTexture(1136, 640, 0);
    ke::RenderTexture* wideOut = NewTexture(1136, 640, 0);
    Run(bloom, wide, wideOut);
    // Resolution 1 halves the source: 1136 / 2 = 568 and 640 / 2 = 320, for the blur textures as
    // well as the first one.
    for (const Call& temp : recorder.Of("temp"))
    {
        EXPECT_EQ(temp.width, 568);
        EXPECT_EQ(temp.height, 320);
    }
    // The second variant uses passes 4 and 5 in place of 2 and 3; the down-sample and the combine
    // keep their numbers.
    EXPECT_EQ(recorder.Blits(), (Lines{"blit bloom 1", "blit bloom 4", "blit bloom 5", "blit bloom 0"}));
    // At half size blurScale reaches the shader unscaled, as 2.0.
    EXPECT_EQ(recorder.Sets(game::texts::kBloomParamsProperty)[0].value[0], 2.0f);
}

TEST_F(BloomSequence, BloomOptimizedDestroysItsMaterialWhenDisabledAndMakesANewOne)
{
    ASSERT_TRUE(IsStarted());
    auto* bloom = AddWithShaders<game::BloomOptimized>(*camera);
    Run(bloom);
    // This pointer is kept across the disabling so that the test can see the old material go and
    // later tell it from the new one.
    ke::Material* first = bloom->bloomMaterial.Get();
    ASSERT_TRUE(ke::Object::Exists(first));
    bloom->set_enabled(false);
    EXPECT_FALSE(ke::Object::Exists(first));
    bloom->set_enabled(true);
    // A frame has to run before the new material is checked, since the test does not expect
    // enabling alone to provide it.
    Run(bloom);
    EXPECT_TRUE(ke::Object::Exists(bloom->bloomMaterial.Get()));
    EXPECT_FALSE(ke::Object::Equal(bloom->bloomMaterial.Get(), first));
}
} // namespace
