// The wheels of a car built in code on the grid track: five strips of 10 m, one sub-mesh each, whose
// materials are named for surface kinds 0-4, with vertex colours. The surface probes' kinds under real ray
// casts (the grass strip reads as verge where its triangle's first vertex is blue, also for a triangle past
// the colour array's length in thirds); the surface shake on kerbs at 20 m/s every 0.1 s; the contact force
// against the plain twin of its composition over a table of scripted slips and velocities (the combined limit
// never above H, wheelspin, the brake lerp, reverse); skid marks laid and cut on the verge.

#include <cmath>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/DrivetrainTwin.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/TyreHud.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gridwheeltest
{
namespace
{
namespace ke = kavraengine;
using ke::Vector3;

constexpr const char* kStripNames[5] = {"Asphalt", "KerbRed", "Verge", "Grass", "PitLane"};

float StripCentre(int strip)
{
    return -20.0f + 10.0f * float(strip);
}

class GridWheelTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game::GameGlobals::EnsureInitialized();
        MakeGrid();
    }
    void TearDown() override
    {
        game::TrackSetup::instance = nullptr;
        game::TyreHud::instance = nullptr;
        game::GameGlobals::DetailLevel = savedDetail;
        GameTest::TearDown();
    }

    // Strip i spans x from -25 + 10 i over 10 m and z from -50 to 50: corners a (x0, z0), b (x1, z0),
    // c (x0, z1), d (x1, z1), triangles (a, c, b) and (b, c, d). On the grass strip b is blue.
    void MakeGrid()
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->SetName("Grid");
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colours;
        for (int strip = 0; strip < 5; ++strip)
        {
            const float x0 = -25.0f + 10.0f * float(strip), x1 = x0 + 10.0f;
            positions.insert(positions.end(), {{x0, 0, -50}, {x1, 0, -50}, {x0, 0, 50}, {x1, 0, 50}});
            for (int corner = 0; corner < 4; ++corner)
                colours.push_back(ColorRGBA32(0, 0, strip == 3 && corner == 1 ? 200 : 0, 255));
        }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetColors32(colours.data(), colours.size());
        mesh->SetSubMeshCount(5, false);
        for (int strip = 0; strip < 5; ++strip)
        {
            const uint32_t a = uint32_t(strip * 4), b = a + 1, c = a + 2, d = a + 3;
            const uint32_t indices[] = {a, c, b, b, c, d};
            ASSERT_TRUE(mesh->SetTriangles(indices, 6, strip));
        }
        ::GameObject& track =
            *CreateGameObjectWithComponents("Track", "Transform", "MeshFilter", "MeshRenderer", "MeshCollider", nullptr);
        track.QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        Renderer* renderer = track.QueryComponent<Renderer>();
        renderer->SetMaterialCount(5);
        for (int strip = 0; strip < 5; ++strip)
        {
            auto* material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
            static_cast<NamedObject*>(material)->SetName(kStripNames[strip]);
            renderer->SetMaterialAtIndex(material->GetInstanceID(), strip);
        }
        MeshCollider* collider = track.QueryComponent<MeshCollider>();
        collider->SetSharedMesh(mesh);
        game::TrackSetup* setup = AddScript<game::TrackSetup>(track);
        setup->roadCollider = static_cast<ke::Collider*>(ScriptingWrapperForObject(collider));
        game::TrackSetup::instance = setup;
    }

    gametest::CarRig& Car(int strip, float z = 0.0f, bool skidMarks = false)
    {
        gametest::CarRigOptions options;
        options.flatGround = false;
        options.surfaceProbes = true;
        options.skidMarks = skidMarks;
        options.originX = StripCentre(strip);
        options.originZ = z;
        cars.emplace_back();
        cars.back().Build(options);
        return cars.back();
    }

    // The wheel's force applied by one UpdateForces call (what the next physics step will apply).
    static Vector3f ForceOf(gametest::CarRig& car, int wheel)
    {
        Rigidbody* body = car.wheels[wheel]->QueryComponent<Rigidbody>();
        const PhysicsKit::Vec3 before = body->GetActor()->GetPendingForce();
        car.wheel[wheel]->UpdateForces();
        const PhysicsKit::Vec3 after = body->GetActor()->GetPendingForce();
        return Vector3f(after.x - before.x, after.y - before.y, after.z - before.z);
    }

    std::vector<gametest::CarRig> cars;
    int savedDetail = game::GameGlobals::DetailLevel;
};

TEST_F(GridWheelTest, TheProbesReadTheKindsOfTheStrips)
{
    cars.reserve(6);
    const struct
    {
        int strip;
        float z;
        int kind;
    } rows[] = {{0, 0.0f, 0}, {1, 0.0f, 1}, {2, 0.0f, 2}, {3, -30.0f, 3}, {3, 30.0f, 2}, {4, 0.0f, 4}};
    for (const auto& row : rows)
        Car(row.strip, row.z);
    RunFrames(2);
    for (size_t i = 0; i < std::size(rows); ++i)
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(cars[i].wheel[w]->surfaceKind, rows[i].kind) << "strip " << rows[i].strip << " z " << rows[i].z
                                                                  << " wheel " << w;
}

// On kerbs a wheel at 20 m/s is lifted by 20 x 100 every 0.1 s; a standing wheel is not.
TEST_F(GridWheelTest, KerbsShakeTheWheelEveryTenthOfASecond)
{
    gametest::CarRig& car = Car(1);
    RunFrames(2);
    car.drivetrain->enabled = false;
    car.wheel[0]->surfaceKind = 1;
    Rigidbody* body = car.wheels[0]->QueryComponent<Rigidbody>();
    body->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    car.wheel[0]->bumpTimer = 0.0f;
    for (int call = 0; call < 12; ++call)
        EXPECT_EQ(ForceOf(car, 0).y, 0.0f) << call;
    body->SetVelocity(Vector3f(0.0f, -3.0f, 20.0f)); // the vertical part does not count
    car.wheel[0]->bumpTimer = 0.0f;
    std::vector<int> lifts;
    for (int call = 1; call <= 60; ++call)
    {
        const float y = ForceOf(car, 0).y;
        if (y != 0.0f)
        {
            EXPECT_FLOAT_EQ(y, 2000.0f) << call;
            lifts.push_back(call);
        }
    }
    ASSERT_GE(lifts.size(), 8u);
    ASSERT_LE(lifts.size(), 10u);
    for (size_t i = 1; i < lifts.size(); ++i)
        EXPECT_NEAR(lifts[i] - lifts[i - 1], 6, 1) << i;
}

TEST_F(GridWheelTest, TheContactForceMatchesItsTwinAndStaysWithinTheLimit)
{
    gametest::CarRig& car = Car(0);
    RunFrames(2);
    car.drivetrain->enabled = false;
    game::CarWheel* wheel = car.wheel[0];
    wheel->surfaceKind = 4; // grip 1 and no shake
    Rigidbody* body = car.wheels[0]->QueryComponent<Rigidbody>();
    const struct
    {
        const char* name;
        float slip, axleForce, vx, vz;
        int gear;
        bool shifting;
    } rows[] = {
        {"rolling", 0.02f, 800.0f, 0.0f, 20.0f, 3, false},
        {"cornering slow", 0.05f, 1000.0f, 2.0f, 10.0f, 3, false},
        {"cornering fast", 0.05f, 1000.0f, 3.0f, 30.0f, 4, false},
        {"large drive part", 0.5f, 40000.0f, 1.5f, 10.0f, 2, false},
        {"wheelspin slow", 2.0f, 12000.0f, 1.0f, 5.0f, 2, false},
        {"wheelspin fast", 0.6f, 12000.0f, 2.0f, 25.0f, 3, false},
        {"spin while shifting", 2.0f, 12000.0f, 1.0f, 5.0f, 2, true},
        {"spin in reverse gear", 2.0f, 12000.0f, 1.0f, 5.0f, 0, false},
        {"braking", -0.3f, -9000.0f, 0.5f, 20.0f, 3, false},
        {"locked", -1.0f, -9000.0f, 0.0f, 20.0f, 3, false},
        {"reversing", 0.05f, -2000.0f, 0.5f, -3.0f, 0, false},
    };
    const float tuning = car.controller->garageCar->GetTuningValue();
    for (const auto& row : rows)
    {
        car.drivetrain->frontSlip = row.slip;
        car.drivetrain->frontForce = row.axleForce;
        car.gearbox->gear = row.gear;
        car.gearbox->shifting = row.shifting;
        body->SetVelocity(Vector3f(row.vx, 0.0f, row.vz));
        const Vector3f applied = ForceOf(car, 0);
        game::TyreModel* tyre = wheel->tyre.Get();
        const Vector3 expected =
            gametest::WheelForceTwin(tyre->GetDrivePeak(), [&](float angle) { return tyre->EvaluateLateral(angle); },
                                     row.slip, row.axleForce, Vector3{row.vx, 0.0f, row.vz}, !row.shifting && row.gear != 0,
                                     tuning);
        const float h = std::fmin(wheel->driveLimit, wheel->lateralLimit);
        EXPECT_NEAR(applied.x, expected.x, 1e-2f) << row.name;
        EXPECT_NEAR(applied.z, expected.z, 1e-2f) << row.name;
        EXPECT_LE(std::sqrt(applied.x * applied.x + applied.z * applied.z), h * 1.0001f) << row.name;
        EXPECT_EQ(wheel->longSlip, row.slip) << row.name;
    }
}

TEST_F(GridWheelTest, SkidMarksAreLaidAndCutOnTheVerge)
{
    game::GameGlobals::DetailLevel = 2;
    gametest::CarRig& car = Car(0, 0.0f, true);
    RunFrames(2);
    car.drivetrain->enabled = false;
    game::CarWheel* wheel = car.wheel[0];
    ASSERT_NE(wheel->skidMarks.Get(), nullptr);
    // The marks object moved into world space under the scene's object.
    ke::Transform* marks = wheel->skidMarks->GetTransform();
    EXPECT_TRUE(vantor::StringEqualsUtf8(vantor::Ref<ke::Transform>(marks->get_parent())->get_name(),
                                         game::texts::kSkidMarksSceneObject));
    EXPECT_EQ(ke::Vector3::Length(marks->get_position()), 0.0f);
    EXPECT_EQ(vantor::Ref<ke::GameObject>(marks->GetGameObject())->get_layer(), 0);
    wheel->surfaceKind = 0;
    wheel->longSlip = 0.5f;
    std::vector<int> indices;
    for (int frame = 0; frame < 12; ++frame)
    {
        wheel->LeaveSkidMark();
        indices.push_back(wheel->lastSkidIndex);
    }
    // A section every fourth frame (the timer passes 0.06 s), linked into one strip.
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(indices[3], 0);
    EXPECT_EQ(indices[7], 1);
    EXPECT_EQ(indices[11], 2);
    // The verge cuts the strip; back on the road a new strip starts.
    wheel->surfaceKind = 2;
    wheel->LeaveSkidMark();
    EXPECT_EQ(wheel->lastSkidIndex, -1);
    EXPECT_EQ(wheel->skidTimer, 0.0f);
    wheel->surfaceKind = 0;
    for (int frame = 0; frame < 4; ++frame)
        wheel->LeaveSkidMark();
    EXPECT_EQ(wheel->lastSkidIndex, 3);
    EXPECT_EQ((*wheel->skidMarks->sections)[3]->lastIndex, -1);
    // Braking slip lays nothing.
    wheel->longSlip = -0.8f;
    wheel->LeaveSkidMark();
    EXPECT_EQ(wheel->lastSkidIndex, -1);
    EXPECT_EQ(wheel->skidMarks->numMarks, 4);
}

// With a tyre HUD in the scene each wheel finds its bar by its name and shows its tyre's wear every step.
TEST_F(GridWheelTest, TheTyreHudBarsFollowTheWear)
{
    ::GameObject& hudObject = MakeObject("TyreHud");
    game::TyreHud* hud = AddScript<game::TyreHud>(hudObject);
    vantor::Ref<game::TyreBar>* slots[4] = {&hud->barFL, &hud->barFR, &hud->barRL, &hud->barRR};
    for (vantor::Ref<game::TyreBar>* slot : slots)
    {
        game::TyreBar* bar = AddScript<game::TyreBar>(MakeObject("TyreBar"));
        bar->bar = vantor::New<uikit::UIProgressBar>();
        *slot = bar;
    }
    RunFrame(); // the HUD wakes
    ASSERT_EQ(game::TyreHud::instance.Get(), hud);
    gametest::CarRig& car = Car(0);
    RunFrames(2);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(car.wheel[w]->wearBar.Get(), slots[w]->Get()) << w;
    car.drivetrain->enabled = false;
    car.wheel[2]->tyre->SetWear(0.625f);
    car.drivetrain->rearSlip = 0.0f;
    car.wheel[2]->UpdateForces();
    EXPECT_EQ((*slots[2])->bar->mValue, car.wheel[2]->tyre->GetWear());
    car.wheel[2]->tyre->SetWear(-0.5f);
    car.wheel[2]->UpdateForces();
    EXPECT_EQ((*slots[2])->bar->mValue, 0.0f);
}

// A slip, an axle force or a tyre peak (a corrupt saved value) that is not a number: the wheel applies
// nothing that step and logs it once.
TEST_F(GridWheelTest, NonFiniteValuesApplyNothing)
{
    gametest::CarRig& car = Car(4);
    RunFrames(2);
    car.drivetrain->enabled = false;
    car.wheels[0]->QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0.5f, 0.0f, 10.0f));
    ScopedLogCapture log;
    const struct
    {
        float slip, force;
    } inputs[] = {{std::nanf(""), std::nanf("")}, {0.5f, INFINITY}, {std::nanf(""), 3000.0f}};
    for (const auto& in : inputs)
    {
        car.drivetrain->frontSlip = in.slip;
        car.drivetrain->frontForce = in.force;
        const Vector3f applied = ForceOf(car, 0);
        EXPECT_EQ(applied.x, 0.0f) << in.slip << " " << in.force;
        EXPECT_EQ(applied.z, 0.0f) << in.slip << " " << in.force;
    }
    EXPECT_EQ(log.Count(), 1u) << log.All();
    EXPECT_NE(log.All().find(game::texts::kWheelForceNotFiniteLog), std::string::npos);
    car.wheel[0]->tyre->SetBaseLoad(std::nanf(""));
    car.drivetrain->frontSlip = 0.05f;
    car.drivetrain->frontForce = 3000.0f;
    for (int call = 0; call < 3; ++call)
    {
        const Vector3f applied = ForceOf(car, 0);
        EXPECT_EQ(applied.x, 0.0f);
        EXPECT_EQ(applied.y, 0.0f);
        EXPECT_EQ(applied.z, 0.0f);
    }
    EXPECT_EQ(log.Count(), 1u) << log.All();
    // A sound tyre again: the wheel pushes again.
    car.wheel[0]->tyre->SetBaseLoad(300.0f);
    EXPECT_GT(ForceOf(car, 0).z, 0.0f);
}
} // namespace
} // namespace gridwheeltest
