/*
 * Checks the wind force a zone exerts on a box, the list of active zones, their summed force and
 * the stored form. A force holds the wind vector in x, y and z and the turbulence in w, both
 * scaled by a pulse that depends on the box's position and the time. Expected pulses are constants
 * worked out by hand and shared by several tests. Zones start out inactive: a test can compute a
 * force from one directly, but must activate its object before it appears in the list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Effects/WindZone.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
class WindZoneTest : public cameratest::CameraTest
{
protected:
    // Plain pointers into one game object. Nothing here owns it, so each test destroys the object
    // itself.
    struct Zone
    {
        GameObject* gameObject;
        WindZone* zone;
        Transform* transform;
    };
    Zone MakeZone(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "WindZone", nullptr);
        Zone z{gameObject, static_cast<WindZone*>(gameObject->FindComponentExactClass(ClassID::WindZone)),
               static_cast<Transform*>(gameObject->FindComponentExactClass(ClassID::Transform))};
        EXPECT_NE(z.zone, nullptr);
        z.transform->SetPosition(position);
        return z;
    }
    // Copies the list in its own order, so comparing the result checks the order as well as the
    // members.
    static std::vector<const WindZone*> ActiveZones()
    {
        std::vector<const WindZone*> zones;
        WindZone::GetActiveWindZones().ForEach([&](const WindZone& zone) { zones.push_back(&zone); });
        return zones;
    }
    // The tolerance of 1e-5 leaves room for the rounding of the hand-worked pulses and of the
    // rotations. A NaN component fails the comparison.
    static void ExpectForce(const Vector4f& force, const Vector4f& expected)
    {
        EXPECT_NEAR(force.x, expected.x, 1e-5f);
        EXPECT_NEAR(force.y, expected.y, 1e-5f);
        EXPECT_NEAR(force.z, expected.z, 1e-5f);
        EXPECT_NEAR(force.w, expected.w, 1e-5f);
    }
};

// Pulses worked by hand for magnitude 0.5 and frequency 0.01.
constexpr float kPulseAtOrigin = 1.4995f;      // angle 0: 1 + 0.5 x 3 x 0.333
// The cosines add up to 2.46955; times 0.5 x 0.333 that is 0.41118, added to 1.
constexpr float kPulseAtAngleOne = 1.4111816f; // centre x = 10 at t = 0: cos 1 + cos 0.375 + cos 0.05
// Here the sum is -1 + 0.38268 + 0.98769 = 0.37037, which leaves only 0.06167 above 1.
constexpr float kPulseAtAnglePi = 1.0616669f;  // t = 100 at the origin: cos pi + cos 0.375 pi + cos 0.05 pi

TEST_F(WindZoneTest, DefaultsAndStoredForm)
{
    Zone z = MakeZone("W");
    WindZone& zone = *z.zone;
    EXPECT_EQ(zone.GetMode(), 0);
    EXPECT_EQ(zone.GetRadius(), 20.0f);
    EXPECT_EQ(zone.GetWindMain(), 1.0f);
    EXPECT_EQ(zone.GetWindTurbulence(), 1.0f);
    EXPECT_EQ(zone.GetWindPulseMagnitude(), 0.5f);
    EXPECT_EQ(zone.GetWindPulseFrequency(), 0.01f);

    TypeTreeNode root;
    GenerateTypeTree(zone, root, kTransferNone);
    const char* const fields[][2] = {{"m_Enabled", "UInt8"},         {"m_Mode", "int"},
                                     {"m_Radius", "float"},          {"m_WindMain", "float"},
                                     {"m_WindTurbulence", "float"},  {"m_WindPulseMagnitude", "float"},
                                     {"m_WindPulseFrequency", "float"}};
    for (const auto& f : fields)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, f[0]);
        ASSERT_NE(node, nullptr) << f[0];
        EXPECT_EQ(std::string(node->m_Type.c_str()), f[1]) << f[0];
    }

    // Each value is moved away from its default, so a field lost in writing or reading would come
    // back as the default in the second zone.
    zone.SetMode(2);
    zone.SetRadius(7.5f);
    zone.SetWindMain(3.0f);
    zone.SetWindTurbulence(0.25f);
    zone.SetWindPulseMagnitude(0.0f);
    zone.SetWindPulseFrequency(2.0f);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(zone, bytes, kTransferNone));
    Zone other = MakeZone("Back");
    ASSERT_TRUE(ReadObjectFromByteArray(*other.zone, bytes, kTransferNone));
    EXPECT_EQ(other.zone->GetMode(), 2);
    // Mode 2 counts as spherical: zero is the directional mode and other values are not.
    EXPECT_TRUE(other.zone->IsSpherical());
    EXPECT_EQ(other.zone->GetRadius(), 7.5f);
    EXPECT_EQ(other.zone->GetWindMain(), 3.0f);
    EXPECT_EQ(other.zone->GetWindTurbulence(), 0.25f);
    EXPECT_EQ(other.zone->GetWindPulseMagnitude(), 0.0f);
    EXPECT_EQ(other.zone->GetWindPulseFrequency(), 2.0f);
    DestroyGameObjectHierarchy(*z.gameObject);
    DestroyGameObjectHierarchy(*other.gameObject);
}

TEST_F(WindZoneTest, ActiveListPutsTheMostRecentlyEnabledFirst)
{
    EXPECT_TRUE(WindZone::GetActiveWindZones().IsEmpty());
    Zone a = MakeZone("A");
    Zone b = MakeZone("B");
    a.gameObject->Activate();
    b.gameObject->Activate();
    EXPECT_EQ(ActiveZones(), (std::vector<const WindZone*>{b.zone, a.zone}));
    a.zone->SetEnabled(false);
    EXPECT_EQ(ActiveZones(), (std::vector<const WindZone*>{b.zone}));
    // Enabling a zone again puts it at the front and not back in its former place, so A now
    // precedes B.
    a.zone->SetEnabled(true);
    EXPECT_EQ(ActiveZones(), (std::vector<const WindZone*>{a.zone, b.zone}));
    // Deactivating the object takes its zone off the list, just as disabling the component does.
    b.gameObject->Deactivate(kNormalDeactivate);
    EXPECT_EQ(ActiveZones(), (std::vector<const WindZone*>{a.zone}));
    // A is still active when it is destroyed, and destruction has to unlink it; the list would
    // otherwise hold a dangling zone. B left the list earlier.
    DestroyGameObjectHierarchy(*a.gameObject);
    EXPECT_TRUE(WindZone::GetActiveWindZones().IsEmpty());
    DestroyGameObjectHierarchy(*b.gameObject);
}

TEST_F(WindZoneTest, DirectionalAndSphericalForces)
{
    struct Case
    {
        const char* name;
        int mode;
        Vector3f zonePosition;
        float yawDegrees;
        float pulseMagnitude;
        float time;
        AABB bounds;
        Vector4f expected;
    };
    // The box at x = 10 with extent 1 begins at x = 9, so the factor is 1 - 0.2025 = 0.7975. It
    // scales the wind and the turbulence alike.
    const float attenuation = 1.0f - 81.0f / 400.0f; // nearest point 9 away, radius 20
    // A spherical zone blows toward a point half the box's extent above its centre, here (10, 0.5,
    // 0), whose squared length is 100 + 0.25. The pulse still uses the centre, x = 10.
    const float toward = 1.0f / std::sqrt(100.25f);   // (10, 0.5, 0) normalised
    // Main wind and turbulence keep their default of 1, so the expected values are just direction,
    // pulse and attenuation. In the case at the radius, the box at x = 21 begins at 20, where the
    // attenuation reaches 0. In the case of the zone's own position, the centre at y = -0.5 plus
    // half the extent is exactly the zone.
    const Case cases[] = {
        {"directional at the origin", 0, {0, 0, 0}, 0, 0.5f, 0, AABB({0, 0, 0}, {1, 1, 1}),
         {0, 0, kPulseAtOrigin, kPulseAtOrigin}},
        {"directional turned to +x", 0, {0, 0, 0}, 90, 0.5f, 0, AABB({0, 0, 0}, {1, 1, 1}),
         {kPulseAtOrigin, 0, 0, kPulseAtOrigin}},
        {"pulse varies across the world", 0, {0, 0, 0}, 0, 0.5f, 0, AABB({10, 0, 0}, {1, 1, 1}),
         {0, 0, kPulseAtAngleOne, kPulseAtAngleOne}},
        {"pulse varies over time", 0, {0, 0, 0}, 0, 0.5f, 100, AABB({0, 0, 0}, {1, 1, 1}),
         {0, 0, kPulseAtAnglePi, kPulseAtAnglePi}},
        {"no pulse depth", 0, {0, 0, 0}, 0, 0.0f, 37, AABB({3, 0, 5}, {1, 1, 1}), {0, 0, 1, 1}},
        {"spherical, attenuated", 1, {0, 0, 0}, 0, 0.5f, 0, AABB({10, 0, 0}, {1, 1, 1}),
         {10 * toward * kPulseAtAngleOne * attenuation, 0.5f * toward * kPulseAtAngleOne * attenuation, 0,
          kPulseAtAngleOne * attenuation}},
        {"spherical, any non-zero mode", -3, {0, 0, 0}, 0, 0.0f, 0, AABB({0, 0, 0}, {2, 2, 2}), {0, 1, 0, 1}},
        {"spherical, box holds the zone", 1, {0, 0, 0}, 0, 0.5f, 0, AABB({0, 0, 0}, {2, 2, 2}),
         {0, kPulseAtOrigin, 0, kPulseAtOrigin}},
        {"spherical, at the radius", 1, {0, 0, 0}, 0, 0.5f, 0, AABB({21, 0, 0}, {1, 1, 1}), {0, 0, 0, 0}},
        {"spherical, beyond the radius", 1, {5, 5, 5}, 0, 0.5f, 0, AABB({40, 5, 5}, {1, 1, 1}), {0, 0, 0, 0}},
        // The point blown toward is the zone itself: no direction, turbulence still applies.
        {"spherical, toward its own position", 1, {0, 0, 0}, 0, 0.5f, 0, AABB({0, -0.5f, 0}, {1, 1, 1}),
         {0, 0, 0, kPulseAtOrigin}},
    };
    // One zone serves the whole table, so the loop sets mode, pulse magnitude, position and
    // rotation for each case. Radius and frequency stay at 20 and 0.01.
    Zone z = MakeZone("W");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        z.zone->SetMode(c.mode);
        z.zone->SetWindPulseMagnitude(c.pulseMagnitude);
        z.transform->SetPosition(c.zonePosition);
        // The table gives the yaw in degrees and EulerToQuaternion takes radians. A yaw of 90
        // turns the zone's forward +z to +x.
        z.transform->SetRotation(EulerToQuaternion(Vector3f(0, c.yawDegrees * 3.14159265f / 180.0f, 0)));
        ExpectForce(z.zone->ComputeWindForce(c.bounds, c.time), c.expected);
    }
    DestroyGameObjectHierarchy(*z.gameObject);
}

TEST_F(WindZoneTest, RadiusZeroGivesNothing)
{
    Zone z = MakeZone("W");
    z.zone->SetMode(1);
    z.zone->SetRadius(0.0f);
    // This box contains the zone, so both distance and radius are 0 and a plain 1 - d²/r² would
    // divide 0 by 0. The expected force is zero, not NaN.
    ExpectForce(z.zone->ComputeWindForce(AABB({0, 0, 0}, {1, 1, 1}), 0), {0, 0, 0, 0});
    // The nearest point is now 2 away, outside a radius of 0.
    ExpectForce(z.zone->ComputeWindForce(AABB({3, 0, 0}, {1, 1, 1}), 0), {0, 0, 0, 0});
    DestroyGameObjectHierarchy(*z.gameObject);
}

TEST_F(WindZoneTest, ANonFinitePulseBlowsUnpulsed)
{
    Zone z = MakeZone("W");
    z.zone->SetWindMain(2.0f);
    z.zone->SetWindTurbulence(0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Frequency and magnitude are spoiled one at a time, with NaN and with infinity, while the
    // other stays finite.
    const struct
    {
        float frequency, magnitude;
    } cases[] = {{nan, 0.5f}, {inf, 0.5f}, {0.25f, nan}, {0.25f, inf}};
    for (const auto& c : cases)
    {
        z.zone->SetWindPulseFrequency(c.frequency);
        z.zone->SetWindPulseMagnitude(c.magnitude);
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.magnitude);
        // With a pulse factor of 1 the force is just the main wind of 2 along +z and the
        // turbulence of 0.5.
        ExpectForce(z.zone->ComputeWindForce(AABB({0, 0, 5}, {1, 1, 1}), 3.0f), {0, 0, 2.0f, 0.5f});
    }
    DestroyGameObjectHierarchy(*z.gameObject);
}

TEST_F(WindZoneTest, TotalForceSumsTheActiveZones)
{
    const AABB box({0, 0, 0}, {1, 1, 1});
    // With no active zones the sum is zero.
    ExpectForce(ComputeTotalWindForce(WindZone::GetActiveWindZones(), box), {0, 0, 0, 0});

    Zone a = MakeZone("A");
    Zone b = MakeZone("B");
    // Half a turn about y makes B blow along -z, against A.
    b.transform->SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
    a.gameObject->Activate();
    b.gameObject->Activate();
    // Opposite directions cancel; turbulences add.
    ExpectForce(ComputeTotalWindForce(WindZone::GetActiveWindZones(), box), {0, 0, 0, 2 * kPulseAtOrigin});

    // Without a time manager the time is 0; a disabled zone leaves the sum.
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    // With B still counted, the winds would cancel and the turbulence would double. A total equal
    // to A's force alone shows that B has left the sum.
    b.zone->SetEnabled(false);
    const AABB away({10, 0, 0}, {1, 1, 1});
    ExpectForce(ComputeTotalWindForce(WindZone::GetActiveWindZones(), away), a.zone->ComputeWindForce(away, 0.0f));
    ExpectForce(ComputeTotalWindForce(WindZone::GetActiveWindZones(), away), {0, 0, kPulseAtAngleOne, kPulseAtAngleOne});
    DestroyGameObjectHierarchy(*a.gameObject);
    DestroyGameObjectHierarchy(*b.gameObject);
}
} // namespace
