// The shape module's analytic shapes: where particles start and which way they move, the random
// direction option, the axis of rotation, the emitter's scale and frame, and the bounds of the shapes.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/ParticleModules.h"

namespace
{
// Slack for positions that went through square roots, sines and cosines; results that should be
// exact are compared without it.
constexpr float kShapeTolerance = 1e-5f;

// n particles at the origin moving along +z at speed 2, shaped by module.
ParticleStorage Shaped(ShapeModule& module, size_t n, const Matrix4x4f& frame = Matrix4x4f::Identity(),
                       const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f), bool withAxis = false)
{
    ParticleStorage particles;
    // The axis array is requested before Resize, so it is there when the particles are added.
    if (withAxis)
        particles.EnsureAxisOfRotation();
    particles.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Particles begin at the frame's translation, so the module's offset is added to the
        // emitter's place in the world.
        particles.position[i] = frame.GetPosition();
        particles.velocity[i] = Vector3f(0.0f, 0.0f, 2.0f);
    }
    ParticleSystemRuntime runtime;
    runtime.emitterScale = scale;
    // A fixed seed makes every run draw the same particles, which keeps the checks on averages
    // repeatable.
    module.random.SetSeed(4321);
    module.Start(runtime, particles, frame, 0);
    return particles;
}

TEST(ParticleShape, TheDefaultConeOpensBy25DegreesAtTheRim)
{
    ShapeModule module;
    const ParticleStorage p = Shaped(module, 500);
    const float s = std::sin(25.0f / 360.0f * 6.2831855f);
    for (size_t i = 0; i < p.Count(); ++i)
    {
        const float r = std::hypot(p.position[i].x, p.position[i].y);
        ASSERT_LE(r, 1.0f + kShapeTolerance);
        EXPECT_EQ(p.position[i].z, 0.0f);
        // The module replaces the direction and keeps the incoming speed of 2.
        EXPECT_NEAR(Magnitude(p.velocity[i]), 2.0f, 1e-5f);
        // The direction's sideways part grows with the distance from the axis: tan 25 degrees at the rim.
        const Vector3f d = p.velocity[i] / 2.0f;
        // Before normalizing, the direction is r * sin 25 sideways and cos 25 forwards, so the
        // ratio is r * tan 25: about 0.466 at the rim, 0.233 halfway out and 0 on the axis, where
        // particles fly straight along +z.
        EXPECT_NEAR(std::hypot(d.x, d.y) / d.z, r * s / std::cos(25.0f / 360.0f * 6.2831855f), 1e-4f);
        // On the axis itself there is no outward side to compare with.
        if (r > kShapeTolerance)
        {
            EXPECT_GT(d.x * p.position[i].x + d.y * p.position[i].y, -kShapeTolerance); // outwards
        }
    }
}

TEST(ParticleShape, PositionsAndDirectionsOfEachShape)
{
    // A shape with its cone angle and random direction flag. The angle matters for the cone types;
    // at 0 the cone is a cylinder and its directions are exactly +z.
    struct Case
    {
        int type;
        float angle;
        bool randomDirection;
    } cases[] = {
        {ShapeModule::kSphereVolume, 25.0f, false},   {ShapeModule::kSphereSurface, 25.0f, false},
        {ShapeModule::kHemisphereVolume, 25.0f, false}, {ShapeModule::kHemisphereSurface, 25.0f, false},
        {ShapeModule::kConeBase, 0.0f, false},        {ShapeModule::kBox, 25.0f, false},
        {ShapeModule::kConeBaseEdge, 0.0f, false},    {ShapeModule::kConeVolume, 0.0f, false},
        {ShapeModule::kConeSurface, 0.0f, false},     {ShapeModule::kConeBase, 30.0f, true},
        {ShapeModule::kSphereSurface, 25.0f, true},
    };
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        module.radius = 2.0f;
        module.angle = c.angle;
        module.length = 3.0f;
        // The box sizes are full edge lengths, so positions reach half of them: 2 on x, 0.5 on y
        // and 0 on z.
        module.boxX = 4.0f;
        module.boxY = 1.0f;
        module.boxZ = 0.0f;
        module.randomDirection = c.randomDirection;
        const ParticleStorage p = Shaped(module, 300);
        Vector3f meanDirection(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < p.Count(); ++i)
        {
            const Vector3f& x = p.position[i];
            // Dividing by the incoming speed of 2 leaves a unit vector if the module has kept the
            // speed.
            const Vector3f d = p.velocity[i] / 2.0f;
            ASSERT_NEAR(Magnitude(d), 1.0f, 1e-5f) << c.type;
            meanDirection = meanDirection + d;
            switch (c.type)
            {
            case ShapeModule::kSphereSurface:
                EXPECT_NEAR(Magnitude(x), 2.0f, 1e-5f);
                if (!c.randomDirection)
                {
                    // x / 2 is the outward unit normal on a sphere of radius 2, so a dot product
                    // of 1 means the particle leaves straight outwards.
                    EXPECT_NEAR(Dot(d, x) / 2.0f, 1.0f, 1e-5f);
                }
                break;
            case ShapeModule::kSphereVolume:
                EXPECT_LE(Magnitude(x), 2.0f + kShapeTolerance);
                break;
            case ShapeModule::kHemisphereVolume:
            case ShapeModule::kHemisphereSurface:
                EXPECT_GE(x.z, 0.0f);
                EXPECT_GE(d.z, 0.0f);
                break;
            case ShapeModule::kBox: // a flat box: the xy rectangle, always along +z
                EXPECT_LE(std::fabs(x.x), 2.0f);
                EXPECT_LE(std::fabs(x.y), 0.5f);
                EXPECT_EQ(x.z, 0.0f);
                EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f));
                break;
            case ShapeModule::kConeBase:
                if (c.randomDirection) // still inside the cone
                {
                    // A direction at most 30 degrees from +z has a z part of at least cos 30,
                    // about 0.866.
                    EXPECT_GE(d.z, std::cos(30.0f / 360.0f * 6.2831855f) - kShapeTolerance);
                }
                else
                {
                    EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f)); // angle 0
                }
                break;
            case ShapeModule::kConeBaseEdge:
                EXPECT_NEAR(std::hypot(x.x, x.y), 2.0f, 1e-5f);
                EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f));
                break;
            case ShapeModule::kConeVolume:
            case ShapeModule::kConeSurface:
                EXPECT_GE(x.z, 0.0f);
                EXPECT_LE(x.z, 3.0f + kShapeTolerance);
                EXPECT_EQ(d, Vector3f(0.0f, 0.0f, 1.0f));
                if (c.type == ShapeModule::kConeSurface)
                {
                    // With angle 0 the side does not widen, so the distance from the axis is the
                    // base radius at any height.
                    EXPECT_NEAR(std::hypot(x.x, x.y), 2.0f, 1e-5f);
                }
                break;
            }
        }
        meanDirection = meanDirection / float(p.Count());
        // The mean of 300 independent uniform unit vectors has a length of about 1 / sqrt(300), or
        // 0.06, so 0.15 leaves room. Directions kept to one half of the sphere would give about
        // 0.5.
        if (c.type == ShapeModule::kSphereSurface && c.randomDirection) // uniform on the sphere
        {
            EXPECT_LT(Magnitude(meanDirection), 0.15f);
        }
    }
}

TEST(ParticleShape, ScaleFrameAndAxisOfRotation)
{
    ShapeModule module;
    module.type = ShapeModule::kConeBaseEdge;
    module.angle = 0.0f;
    // A frame turned a quarter about x (local +z is world -y) at (0, 0, 5), scaled 3 on x.
    Matrix4x4f frame = Matrix4x4f::Identity();
    // The matrix is stored by columns: elements 4 to 6 are where local +y goes, now (0, 0, 1), and
    // 8 to 10 where local +z goes, now (0, -1, 0). Elements 12 to 14 are the translation.
    frame[5] = 0.0f;
    frame[6] = 1.0f;
    frame[9] = -1.0f;
    frame[10] = 0.0f;
    frame[14] = 5.0f;
    // The scale is handed over through the runtime and is not part of the frame, whose columns
    // stay unit length.
    const ParticleStorage p = Shaped(module, 50, frame, Vector3f(3.0f, 1.0f, 1.0f), true);
    for (size_t i = 0; i < p.Count(); ++i)
    {
        const Vector3f local = p.position[i] - Vector3f(0.0f, 0.0f, 5.0f);
        // Local (3 cos, sin, 0) turned about x: (3 cos, 0, sin).
        EXPECT_NEAR(local.y, 0.0f, 1e-5f);
        // The rim circle of radius 1 becomes an ellipse with half axes 3 and 1. At 60 degrees the
        // point is (1.5, 0, 0.866), and 2.25 / 9 + 0.75 = 1.
        EXPECT_NEAR(local.x * local.x / 9.0f + local.z * local.z, 1.0f, 1e-4f);
        // The speed stays 2 along world -y: the emitter's scale stretches positions, not
        // velocities.
        EXPECT_NEAR(p.velocity[i].y, -2.0f, 1e-5f);
        // A straight-up direction has no axis of its own: the one across the turned position.
        EXPECT_NEAR(Magnitude(p.axisOfRotation[i]), 1.0f, 1e-5f);
        EXPECT_EQ(p.axisOfRotation[i].z, 0.0f);
    }
}

TEST(ParticleShape, BoundsOfTheShapes)
{
    struct Case
    {
        int type;
        bool randomDirection;
        // Expected corners. The sphere reaches radius 1 plus the longest travel 4, so 5. The box,
        // of size 1, reaches 0.5 + 4 = 4.5 along +z, while its low z stays at -0.5 despite the
        // shortest travel of 2, so the place of birth is still covered. With random directions the
        // travel counts on every side.
        Vector3f lo, hi;
    } cases[] = {
        // radius 1, travel 2..4, scale 1
        {ShapeModule::kSphereVolume, false, {-5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, 5.0f}},
        {ShapeModule::kHemisphereSurface, false, {-5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 5.0f}},
        {ShapeModule::kBox, false, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 4.5f}},
        {ShapeModule::kBox, true, {-4.5f, -4.5f, -4.5f}, {4.5f, 4.5f, 4.5f}},
    };
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        module.radius = 1.0f;
        module.randomDirection = c.randomDirection;
        Vector3f lo, hi;
        module.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), 2.0f, 4.0f);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(lo[axis], c.lo[axis], 1e-5f) << c.type << " " << axis;
            EXPECT_NEAR(hi[axis], c.hi[axis], 1e-5f) << c.type << " " << axis;
        }
    }
    // The cone opens by sin 25 degrees sideways over the travel.
    ShapeModule cone;
    Vector3f lo, hi;
    // The scale of 2 applies to the radius and not to the travel, so x reaches 2 + 4 * sin 25,
    // about 3.69. On z the full travel of 4 counts, not 4 * cos 25, because particles near the
    // axis fly straight ahead.
    cone.CalculateBounds(lo, hi, Vector3f(2.0f, 2.0f, 2.0f), 0.0f, 4.0f);
    const float s = std::sin(25.0f / 360.0f * 6.2831855f);
    EXPECT_NEAR(hi.x, 2.0f + 4.0f * s, 1e-5f);
    EXPECT_NEAR(lo.y, -2.0f - 4.0f * s, 1e-5f);
    EXPECT_NEAR(hi.z, 4.0f, 1e-5f);
    EXPECT_EQ(lo.z, 0.0f);
}
} // namespace
