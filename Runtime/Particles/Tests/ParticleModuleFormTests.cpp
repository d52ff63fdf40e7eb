// The stored forms of the shape and optional modules: every field named and typed in order, a module
// with values other than its defaults read back and written again byte for byte, and the checks that
// keep stored values in range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Particles/ParticleModules.h"

namespace
{
using Fields = std::vector<std::pair<std::string, std::string>>;

// Pins the stored form of the particle modules: which fields are written, in which order and under
// which names and types, and what CheckConsistency makes of values out of range. FieldsOf turns a
// module's type tree into a list of name and type pairs, which is compared as a whole, so a field
// that is renamed, moved, added or dropped fails the test. ExpectRoundTrip writes a module, reads
// the bytes into a default one and compares a second write with the first. The remaining tests
// call CheckConsistency directly on modules with bad values and pin a number of defaults.
template <class Module> Fields FieldsOf(Module& module, const char* typeName)
{
    TypeTreeNode root;
    curvetest::BuildTypeTree(module, typeName, typeName, root);
    Fields fields;
    // Only the direct children are listed, so a curve or gradient counts as one field and its
    // inner layout is not checked here.
    for (const TypeTreeNode& child : root.m_Children)
        fields.emplace_back(std::string(child.m_Name.c_str()), std::string(child.m_Type.c_str()));
    return fields;
}

// Written, read into a default module, written again: the same bytes.
template <class Module> void ExpectRoundTrip(Module& module)
{
    // Comparing bytes covers the stored fields without naming them. The caller has to set values
    // that differ from the defaults: a field missing from the transfer keeps its default in the
    // second module and would otherwise go unnoticed.
    const std::vector<uint8_t> bytes = curvetest::WriteValue(module);
    Module read;
    // The read must use up exactly what was written. A shorter or longer read would shift whatever
    // follows the module in a stream.
    EXPECT_EQ(curvetest::ReadValue(read, bytes), bytes.size());
    EXPECT_EQ(curvetest::WriteValue(read), bytes);
    EXPECT_EQ(read.GetEnabled(), module.GetEnabled());
}

TEST(ParticleModuleForms, EveryModuleStoresItsFieldsInOrder)
{
    const Fields enabledOnly = {{"enabled", "bool"}};
    // Puts the enabled flag, which the modules share and store first, in front of a module's own
    // fields.
    auto with = [&](Fields more) {
        Fields all = enabledOnly;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    ShapeModule shape;
    EXPECT_EQ(FieldsOf(shape, "ShapeModule"),
              with({{"type", "int"}, {"radius", "float"}, {"angle", "float"}, {"length", "float"}, {"boxX", "float"},
                    {"boxY", "float"}, {"boxZ", "float"}, {"placementMode", "int"}, {"m_Mesh", "PPtr<Mesh>"},
                    {"randomDirection", "bool"}}));
    SizeModule size;
    EXPECT_EQ(FieldsOf(size, "SizeModule"), with({{"curve", "MinMaxCurve"}}));
    RotationModule rotation;
    EXPECT_EQ(FieldsOf(rotation, "RotationModule"), with({{"curve", "MinMaxCurve"}}));
    ColorModule color;
    EXPECT_EQ(FieldsOf(color, "ColorModule"), with({{"gradient", "MinMaxGradient"}}));
    UVModule uv;
    EXPECT_EQ(FieldsOf(uv, "UVModule"),
              with({{"frameOverTime", "MinMaxCurve"}, {"tilesX", "int"}, {"tilesY", "int"}, {"animationType", "int"},
                    {"rowIndex", "int"}, {"cycles", "float"}, {"randomRow", "bool"}}));
    VelocityModule velocity;
    EXPECT_EQ(FieldsOf(velocity, "VelocityModule"),
              with({{"x", "MinMaxCurve"}, {"y", "MinMaxCurve"}, {"z", "MinMaxCurve"}, {"inWorldSpace", "bool"}}));
    ForceModule force;
    EXPECT_EQ(FieldsOf(force, "ForceModule"), with({{"x", "MinMaxCurve"}, {"y", "MinMaxCurve"}, {"z", "MinMaxCurve"},
                                                    {"inWorldSpace", "bool"}, {"randomizePerFrame", "bool"}}));
    ExternalForcesModule external;
    EXPECT_EQ(FieldsOf(external, "ExternalForcesModule"), with({{"multiplier", "float"}}));
    ClampVelocityModule clamp;
    EXPECT_EQ(FieldsOf(clamp, "ClampVelocityModule"),
              with({{"x", "MinMaxCurve"}, {"y", "MinMaxCurve"}, {"z", "MinMaxCurve"}, {"magnitude", "MinMaxCurve"},
                    {"separateAxis", "bool"}, {"inWorldSpace", "bool"}, {"dampen", "float"}}));
    SizeBySpeedModule sizeBySpeed;
    EXPECT_EQ(FieldsOf(sizeBySpeed, "SizeBySpeedModule"), with({{"curve", "MinMaxCurve"}, {"range", "Vector2f"}}));
    RotationBySpeedModule rotationBySpeed;
    EXPECT_EQ(FieldsOf(rotationBySpeed, "RotationBySpeedModule"), with({{"curve", "MinMaxCurve"}, {"range", "Vector2f"}}));
    ColorBySpeedModule colorBySpeed;
    EXPECT_EQ(FieldsOf(colorBySpeed, "ColorBySpeedModule"), with({{"gradient", "MinMaxGradient"}, {"range", "Vector2f"}}));
    // The six planes are stored as separate named fields rather than as an array, so changing
    // their number changes the stored layout.
    CollisionModule collision;
    EXPECT_EQ(FieldsOf(collision, "CollisionModule"),
              with({{"type", "int"}, {"plane0", "PPtr<Transform>"}, {"plane1", "PPtr<Transform>"},
                    {"plane2", "PPtr<Transform>"}, {"plane3", "PPtr<Transform>"}, {"plane4", "PPtr<Transform>"},
                    {"plane5", "PPtr<Transform>"}, {"dampen", "float"}, {"bounce", "float"},
                    {"energyLossOnCollision", "float"}, {"minKillSpeed", "float"}, {"particleRadius", "float"},
                    {"collidesWith", "BitField"}, {"quality", "int"}, {"voxelSize", "float"},
                    {"collisionMessages", "bool"}}));
}

TEST(ParticleModuleForms, ModulesWithOtherValuesRoundTripByteForByte)
{
    ShapeModule shape;
    // kBox differs from the default kConeBase, so losing the type in the transfer would show.
    shape.type = ShapeModule::kBox;
    shape.radius = 2.5f;
    shape.boxZ = 4.0f;
    shape.randomDirection = true;
    ExpectRoundTrip(shape);
    SizeModule size;
    size.SetEnabled(true);
    size.curve.minMaxState = kMMCCurve;
    size.curve.scalar = 3.0f;
    ExpectRoundTrip(size);
    ColorModule color;
    color.gradient.minMaxState = kMMGTwoColors;
    color.gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    ExpectRoundTrip(color);
    UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.cycles = 3.0f;
    // randomRow defaults to true, so false is the value that proves it is stored.
    uv.randomRow = false;
    ExpectRoundTrip(uv);
    ForceModule force;
    force.SetEnabled(true);
    force.randomizePerFrame = true;
    force.y.scalar = -10.0f;
    ExpectRoundTrip(force);
    ClampVelocityModule clamp;
    clamp.separateAxis = true;
    clamp.dampen = 0.25f;
    ExpectRoundTrip(clamp);
    RotationBySpeedModule rotationBySpeed;
    rotationBySpeed.range = Vector2f(2.0f, 9.0f);
    ExpectRoundTrip(rotationBySpeed);
    CollisionModule collision;
    collision.type = 1;
    // Two separate bits set, against a default with all 32 set, show that the mask is kept bit by
    // bit.
    collision.collidesWith.m_Bits = 0x5u;
    collision.quality = 2;
    collision.collisionMessages = true;
    ExpectRoundTrip(collision);
    // The shape module's stored bytes: enabled and padding, 7 x 4 numbers, the mesh (file and path ID),
    // randomDirection and padding.
    EXPECT_EQ(curvetest::WriteValue(shape).size(), size_t(4 + 8 * 4 + 8 + 4));
}

TEST(ParticleModuleForms, ChecksKeepStoredValuesInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ShapeModule shape;
    shape.type = 12;
    shape.placementMode = -1;
    shape.angle = 200.0f;
    shape.radius = 0.0f;
    shape.length = -1.0f;
    shape.boxX = nan;
    // Values are moved to the nearest allowed one: type 12 to 9, angle 200 to 90, a negative
    // length to 0. The radius stops at 0.01 rather than 0, so the shape does not shrink to a
    // point. NaN has no nearest value and becomes 0.
    shape.CheckConsistency();
    EXPECT_EQ(shape.type, 9);
    EXPECT_EQ(shape.placementMode, 0);
    EXPECT_EQ(shape.angle, 90.0f);
    EXPECT_EQ(shape.radius, 0.01f);
    EXPECT_EQ(shape.length, 0.0f);
    EXPECT_EQ(shape.boxX, 0.0f);

    // Each row holds the stored values first and the expected ones after them. The rows cover
    // values too low, values too high and NaN.
    const struct
    {
        int tilesX, tilesY, animationType, rowIndex;
        float cycles, frame;
        int tilesXAfter, tilesYAfter, animationTypeAfter, rowIndexAfter;
        float cyclesAfter, frameAfter;
    } uvCases[] = {{0, 0, 5, 3, 1.5f, 2.0f, 1, 1, 1, 0, 1.0f, 1.0f},
                   {4, 3, -1, 7, 3.7f, -1.0f, 4, 3, 0, 2, 3.0f, 0.0f},
                   {2, 2, 1, -4, nan, nan, 2, 2, 1, 0, 1.0f, 0.0f}};
    for (const auto& c : uvCases)
    {
        UVModule uv;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.animationType = c.animationType;
        uv.rowIndex = c.rowIndex;
        uv.cycles = c.cycles;
        uv.frameOverTime.scalar = c.frame;
        uv.CheckConsistency();
        EXPECT_EQ(uv.tilesX, c.tilesXAfter);
        EXPECT_EQ(uv.tilesY, c.tilesYAfter);
        EXPECT_EQ(uv.animationType, c.animationTypeAfter);
        // The row limit is tilesY - 1 after tilesY itself has been corrected: 7 with 3 rows
        // becomes 2, and 3 with 0 rows becomes 0 because tilesY is raised to 1 first. Checking the
        // row before the tiles would give a limit of -1.
        EXPECT_EQ(uv.rowIndex, c.rowIndexAfter);
        // Cycles lose their fraction rather than being rounded, so 3.7 becomes 3 and 1.5 becomes
        // 1. NaN falls back to 1, not to 0 as the frame value does.
        EXPECT_EQ(uv.cycles, c.cyclesAfter);
        EXPECT_EQ(uv.frameOverTime.scalar, c.frameAfter);
    }

    ClampVelocityModule clamp;
    clamp.dampen = 3.0f;
    clamp.magnitude.scalar = -2.0f;
    clamp.x.scalar = nan;
    // Dampen is held to at most 1 and the speed limit cannot be negative. The NaN on the x curve
    // is replaced although separateAxis was not switched on here.
    clamp.CheckConsistency();
    EXPECT_EQ(clamp.dampen, 1.0f);
    EXPECT_EQ(clamp.magnitude.scalar, 0.0f);
    EXPECT_EQ(clamp.x.scalar, 0.0f);

    SizeBySpeedModule sizeBySpeed;
    sizeBySpeed.range = Vector2f(5.0f, 2.0f);
    sizeBySpeed.CheckConsistency();
    // The ends are kept 0.001 apart, so the width of the range stays above 0 even when they are
    // stored in reverse order.
    EXPECT_EQ(sizeBySpeed.range, Vector2f(1.999f, 2.0f)); // the low end moves
    RotationBySpeedModule rotationBySpeed;
    rotationBySpeed.range = Vector2f(5.0f, 2.0f);
    rotationBySpeed.CheckConsistency();
    // The same reversed input as above gives another result, because this module keeps the low end
    // and raises the high one. Sharing one check between the two modules would change how stored
    // ranges load.
    EXPECT_EQ(rotationBySpeed.range, Vector2f(5.0f, 5.001f)); // the high end moves
    ColorBySpeedModule colorBySpeed;
    colorBySpeed.range = Vector2f(nan, 3.0f);
    colorBySpeed.CheckConsistency();
    // One NaN end resets the whole range to the default (0, 1); the valid 3 at the other end is
    // not kept.
    EXPECT_EQ(colorBySpeed.range, Vector2f(0.0f, 1.0f));

    CollisionModule collision;
    collision.dampen = -1.0f;
    collision.bounce = 5.0f;
    collision.energyLossOnCollision = 2.0f;
    collision.particleRadius = 0.0f;
    collision.minKillSpeed = -3.0f; // left as stored
    collision.CheckConsistency();
    EXPECT_EQ(collision.dampen, 0.0f);
    // Bounce may go up to 2, so a particle can leave a surface faster than it arrived, while
    // dampen and energy loss are fractions held between 0 and 1.
    EXPECT_EQ(collision.bounce, 2.0f);
    EXPECT_EQ(collision.energyLossOnCollision, 1.0f);
    EXPECT_EQ(collision.particleRadius, 0.01f);
    EXPECT_EQ(collision.minKillSpeed, -3.0f);
}

// A module made in code starts from these values, and the round trips above depend on them for
// their contrast. The shape module starts enabled, while the size and collision modules have to be
// switched on.
TEST(ParticleModuleForms, DefaultsOfTheOptionalModules)
{
    EXPECT_TRUE(ShapeModule().GetEnabled());
    EXPECT_EQ(ShapeModule().type, ShapeModule::kConeBase);
    EXPECT_FALSE(SizeModule().GetEnabled());
    EXPECT_FALSE(CollisionModule().GetEnabled());
    // All bits set: a new collision module excludes no layer.
    EXPECT_EQ(CollisionModule().collidesWith.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(CollisionModule().bounce, 1.0f);
    EXPECT_TRUE(UVModule().randomRow);
    // 1 is also the upper bound that CheckConsistency enforces, so a new module starts at the
    // strongest setting.
    EXPECT_EQ(ClampVelocityModule().dampen, 1.0f);
    EXPECT_EQ(ExternalForcesModule().multiplier, 1.0f);
    EXPECT_EQ(ColorBySpeedModule().range, Vector2f(0.0f, 1.0f));
}
} // namespace
