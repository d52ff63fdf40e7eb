// The size, rotation, colour and texture-sheet modules on particle stores: the render-time ones on
// copies of the colours and sizes, the rotation ones on the rotational speed during a step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Particles of the given normalised ages (lifetime 2) and speeds along x, white, seeds 1, 2, ...
ParticleStorage AppearanceStore(const std::vector<float>& ages, const std::vector<float>& speeds = {})
{
    ParticleStorage store;
    store.Resize(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
    {
        store.startLifetime[i] = 2.0f;
        // lifetime is what remains and runs down from startLifetime: an age of 0.5 leaves 1 of 2,
        // an age of 1 leaves 0.
        store.lifetime[i] = 2.0f - 2.0f * ages[i];
        store.size[i] = 2.0f;
        store.color[i] = ColorRGBA32(255, 255, 255, 255);
        store.randomSeed[i] = uint32_t(i + 1);
        // Particles beyond the end of speeds stand still, so tests that depend on age alone can
        // leave the list out.
        store.velocity[i] = Vector3f(i < speeds.size() ? speeds[i] : 0.0f, 0.0f, 0.0f);
    }
    return store;
}

// A curve from a at time 0 to b at time 1, straight.
void MakeLine(MinMaxCurve& curve, float a, float b)
{
    Keyframe keys[2] = {Keyframe(0.0f, a), Keyframe(1.0f, b)};
    // The keys are one unit of time apart, so a slope of b - a at both ends makes the cubic
    // between them a straight line. Other slopes would bend it and spoil the midpoints that the
    // tests expect.
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = b - a;
    curve.maxCurve.Assign(keys, 2);
    curve.minMaxState = kMMCCurve;
    curve.scalar = 1.0f;
    // Has to follow Assign, as it works from the curve set there.
    curve.BuildOptimized();
}

// A gradient from white to black, its alpha from 255 to endAlpha.
void MakeWhiteToBlack(MinMaxGradient& gradient, uint8_t endAlpha)
{
    // Counts and times are set explicitly, so the result does not depend on what the gradient held
    // before. An endAlpha of 255 leaves alpha constant and fades the colour alone; 0 fades both.
    gradient.minMaxState = kMMGGradient;
    Gradient& g = gradient.maxGradient;
    g.m_NumColorKeys = 2;
    g.key[0] = ColorRGBA32(255, 255, 255, 255);
    g.key[1] = ColorRGBA32(0, 0, 0, endAlpha);
    g.ctime[0] = 0;
    g.ctime[1] = 65535;
    g.m_NumAlphaKeys = 2;
    g.atime[0] = 0;
    g.atime[1] = 65535;
}

// Returns a copy, which the modules scale in place while the store keeps the original sizes.
std::vector<float> Sizes(const ParticleStorage& store)
{
    return std::vector<float>(store.size.begin(), store.size.end());
}

TEST(ParticleAppearanceModules, SizeCurvesScaleTheRenderedSizeOnly)
{
    ParticleStorage store = AppearanceStore({0.0f, 0.5f, 1.0f});
    SizeModule module;
    MakeLine(module.curve, 1.0f, 0.0f);
    std::vector<float> sizes = Sizes(store);
    // Ages come from the store and the results go into the array: the line from 1 to 0 turns sizes
    // of 2 into 2, 1 and 0.
    module.Update(store, sizes.data(), 0, 3);
    EXPECT_NEAR(sizes[0], 2.0f, 1e-5f);
    EXPECT_NEAR(sizes[1], 1.0f, 1e-5f); // half its size at half its life
    EXPECT_NEAR(sizes[2], 0.0f, 1e-5f);
    EXPECT_EQ(store.size[1], 2.0f);
    // A negative or NaN multiplier gives size 0; only the range [first, end) changes.
    for (float scalar : {-3.0f, std::nanf("")})
    {
        module.curve = MinMaxCurve();
        module.curve.scalar = scalar;
        // Update multiplies what the array already holds, so it is refilled for each scalar;
        // otherwise the zeros of the first pass would hide a failure in the second. Slot 0 lies
        // outside the range and must keep its 2.
        sizes = Sizes(store);
        module.Update(store, sizes.data(), 1, 3);
        EXPECT_EQ(sizes[0], 2.0f);
        EXPECT_EQ(sizes[1], 0.0f);
        EXPECT_EQ(sizes[2], 0.0f);
    }
}

TEST(ParticleAppearanceModules, SpeedModulesMapTheRangeOntoTheCurve)
{
    // Every age is 0, so differences between the results can come from speed alone.
    ParticleStorage store = AppearanceStore({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 10.0f, 40.0f});
    SizeBySpeedModule size;
    MakeLine(size.curve, 0.0f, 1.0f);
    // Speed 5 lies half way through 0 to 10, so the curve gives 0.5 and the size 2 becomes 1.
    // Speed 40 is held at the upper end, with the same result as speed 10.
    size.range = Vector2f(0.0f, 10.0f);
    std::vector<float> sizes = Sizes(store);
    size.Update(store, sizes.data(), 0, 4);
    EXPECT_NEAR(sizes[0], 0.0f, 1e-5f);
    EXPECT_NEAR(sizes[1], 1.0f, 1e-5f);
    EXPECT_NEAR(sizes[2], 2.0f, 1e-5f);
    EXPECT_NEAR(sizes[3], 2.0f, 1e-5f); // above the range: its end

    ColorBySpeedModule color;
    MakeWhiteToBlack(color.gradient, 255);
    color.range = Vector2f(0.0f, 10.0f);
    std::vector<ColorRGBA32> colors(store.color.begin(), store.color.end());
    color.Update(store, colors.data(), 0, 4);
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_NEAR(colors[1].r, 127, 2);
    EXPECT_LE(colors[2].r, 1);
    // The gradient's alpha stays at 255, so a fast particle turns black but not transparent.
    EXPECT_EQ(colors[2].a, 255);
}

TEST(ParticleAppearanceModules, ColourGradientsMultiplyTheParticleColour)
{
    ParticleStorage store = AppearanceStore({0.0f, 0.5f, 1.0f});
    // A tinted particle at age 0 shows that the gradient multiplies the colour and does not
    // replace it: white leaves (10, 20, 30, 40) as it is.
    store.color[0] = ColorRGBA32(10, 20, 30, 40);
    ColorModule module;
    std::vector<ColorRGBA32> colors(store.color.begin(), store.color.end());
    module.Update(store, colors.data(), 0, 3); // white: unchanged
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i], store.color[i]);

    MakeWhiteToBlack(module.gradient, 0);
    colors.assign(store.color.begin(), store.color.end());
    module.Update(store, colors.data(), 0, 3);
    EXPECT_EQ(colors[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_NEAR(colors[1].a, 127, 2); // about half at half life
    EXPECT_NEAR(colors[1].r, 127, 2);
    EXPECT_LE(colors[2].a, 1);

    // Two colours: each particle keeps its own blend, from its seed.
    module.gradient.minMaxState = kMMGTwoColors;
    // Both colours are opaque, so the blend varies in its colour channels and alpha stays at 255.
    // These are the packed values 0xFF000000 and 0xFFFFFFFF used below.
    module.gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    module.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    colors.assign(store.color.begin(), store.color.end());
    // Starts at 1 because slot 0 is tinted, while the expectation below assumes white particles.
    module.Update(store, colors.data(), 1, 3);
    for (size_t i = 1; i < 3; ++i)
    {
        // Repeats the module's own draw from the seed and its offset. The blend therefore stays
        // the same through a particle's life, and a different offset in the module would fail
        // here.
        const uint32_t r8 =
            GetParticleRandomByte(store.randomSeed[i], ParticleRandomOffset::kColorOverLifetime);
        const ColorRGBA32 blend = ColorRGBA32::FromPacked(Lerp32(0xFF000000u, 0xFFFFFFFFu, r8));
        EXPECT_EQ(colors[i], MultiplyColor(ColorRGBA32(255, 255, 255, 255), blend));
    }
}

TEST(ParticleAppearanceModules, TheSheetRunsItsWholeCyclesPerLife)
{
    UVModule sheet;
    sheet.cycles = 2.5f;
    sheet.tilesX = sheet.tilesY = 2;
    sheet.CheckConsistency();
    // The consistency check drops the fraction, so the sheet completes its last run exactly at the
    // end of the life.
    EXPECT_EQ(sheet.cycles, 2.0f);
    MakeLine(sheet.frameOverTime, 0.0f, 1.0f);
    ParticleStorage store = AppearanceStore({0.125f, 0.25f, 0.625f, 0.75f});
    // The value -1 lies outside the expected positions, so a slot that Update skipped would be
    // noticed.
    std::vector<float> positions(4, -1.0f);
    // With two cycles the position is the fraction of twice the age: 0.125 gives 0.25, and 0.625
    // gives 1.25, which wraps to 0.25.
    sheet.Update(store, positions.data(), 0, 4);
    EXPECT_NEAR(positions[0], 0.25f, 1e-5f);
    EXPECT_NEAR(positions[1], 0.5f, 1e-5f);
    EXPECT_NEAR(positions[2], 0.25f, 1e-5f); // the second run through the sheet
    EXPECT_NEAR(positions[3], 0.5f, 1e-5f);
}

TEST(ParticleAppearanceModules, ASingleRowStaysInItsRow)
{
    UVModule sheet;
    sheet.animationType = 1;
    // Columns and rows differ in number, so mixing them up would show. Row 2 of 4 covers positions
    // from 0.5 up to but not including 0.75, where the next row starts.
    sheet.tilesX = 3;
    sheet.tilesY = 4;
    sheet.rowIndex = 2;
    sheet.randomRow = false;
    sheet.CheckConsistency();
    MakeLine(sheet.frameOverTime, 0.0f, 1.0f);
    std::vector<float> ages;
    // The ages run from 0 to 0.98 and stay short of 1, the end of the curve.
    for (int i = 0; i < 50; ++i)
        ages.push_back(float(i) / 50.0f);
    ParticleStorage store = AppearanceStore(ages);
    std::vector<float> positions(ages.size());
    sheet.Update(store, positions.data(), 0, ages.size());
    for (float p : positions)
    {
        EXPECT_GE(p, 0.5f);
        EXPECT_LT(p, 0.75f);
    }
    // A random row: one of the four per particle, kept for its whole life.
    sheet.randomRow = true;
    sheet.Update(store, positions.data(), 0, ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
    {
        const float q = GetParticleRandom(store.randomSeed[i], ParticleRandomOffset::kTextureSheetRow);
        // The random number picks a row by its quarter: 0.6 gives floor(2.4) = 2 and a start of
        // 0.5. The cap at 3 keeps a value of 1 in the last row.
        const float start = std::min(std::floor(4.0f * q), 3.0f) * 0.25f;
        EXPECT_GE(positions[i], start - 1e-6f);
        EXPECT_LE(positions[i], start + 0.25f);
    }
    // The row bound is checked against the rows as read.
    sheet.rowIndex = 9;
    sheet.CheckConsistency();
    // Rows count from 0, so 9 is brought down to 3, the last of four.
    EXPECT_EQ(sheet.rowIndex, 3);
}

TEST(ParticleAppearanceModules, SpeedRangesKeepTheirEndsApart)
{
    SizeBySpeedModule size;
    size.range = Vector2f(5.0f, 5.0f);
    size.CheckConsistency();
    // A range of zero width cannot be mapped onto the curve, so the check opens a gap of 0.001.
    // The size module lowers the minimum, whereas the rotation module below raises the maximum.
    EXPECT_EQ(size.range.x, 5.0f - 0.001f);
    EXPECT_EQ(size.range.y, 5.0f);
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(5.0f, 5.0f);
    rotation.CheckConsistency();
    EXPECT_EQ(rotation.range.x, 5.0f);
    EXPECT_EQ(rotation.range.y, 5.0f + 0.001f);
}

TEST(ParticleAppearanceModules, RotationModulesAddToTheRotationalSpeed)
{
    const ParticleMainSettings settings;
    const ParticleSystemRuntime runtime;
    ParticleStorage store = AppearanceStore({0.0f, 0.5f}, {0.0f, 5.0f});
    RotationModule overLife;
    MakeLine(overLife.curve, 2.0f, 4.0f);
    RotationBySpeedModule bySpeed;
    MakeLine(bySpeed.curve, 0.0f, 1.0f);
    bySpeed.range = Vector2f(0.0f, 10.0f);
    // Without the channel: nothing.
    overLife.Update(settings, runtime, store, 0, 2);
    bySpeed.Update(settings, runtime, store, 0, 2);
    EXPECT_FALSE(store.usesRotationalSpeed);
    // Both modules leave a store without this channel alone, so it must exist before the updates
    // that are measured.
    store.EnsureRotationalSpeed();
    overLife.Update(settings, runtime, store, 0, 2);
    bySpeed.Update(settings, runtime, store, 0, 2);
    EXPECT_NEAR(store.rotationalSpeed[0], 2.0f, 1e-5f);
    // The contributions add up: the line from 2 to 4 gives 3 at half life, and speed 5 of 10 gives
    // 0.5.
    EXPECT_NEAR(store.rotationalSpeed[1], 3.0f + 0.5f, 1e-5f);

    // The closed form: rotation advanced by the start lifetime times the curve's integral over the age.
    store.rotation[0] = store.rotation[1] = 0.0f;
    overLife.UpdateProcedural(settings, runtime, store);
    EXPECT_NEAR(store.rotation[0], 0.0f, 1e-5f);
    // The curve is 2 + 2u, and its integral from 0 to 0.5 is 1 + 0.25 = 1.25. Times the start
    // lifetime of 2 that makes a turn of 2.5.
    EXPECT_NEAR(store.rotation[1], 2.0f * (2.0f * 0.5f + 0.5f * 2.0f * 0.25f), 1e-4f);
}

// Adds nothing to the scene fixture; it gives the step test a suite name of its own.
class ParticleRotationStepTest : public particletest::ParticleSceneTest
{
};

TEST_F(ParticleRotationStepTest, AStepTurnsParticlesByTheModuleSpeed)
{
    ParticleSystem& system = MakeSystem("Turning");
    // Zeroing the record makes the rotation start from 0, so the angle checked at the end is the
    // turn of this one step.
    ParticleRecord record = {};
    record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
    record.size = 1.0f;
    // Ten seconds of life keep the particle alive through the step of 0.1.
    record.lifetime = record.startLifetime = 10.0f;
    system.SetParticles(&record, 1);
    system.GetRotationModule().SetEnabled(true);
    system.GetRotationModule().curve.scalar = 2.0f; // radians per second
    // Runs after the module is enabled and before the step. The channel must be in use by then,
    // and the assertion stops the test before rotationalSpeed is indexed without it.
    system.PreUpdate(false, 0.1f);
    ASSERT_TRUE(system.GetParticles().usesRotationalSpeed);
    system.UpdateParticles(system.GetParticles(), 0, 0.1f);
    // One step of 0.1 at a speed of 2 turns the particle by 0.2, while the speed itself stays at
    // the curve's value.
    EXPECT_NEAR(system.GetParticles().rotation[0], 0.2f, 1e-5f);
    EXPECT_NEAR(system.GetParticles().rotationalSpeed[0], 2.0f, 1e-5f);
}
} // namespace
