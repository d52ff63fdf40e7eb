// Building cars from owned cars: the drivable car's component graph and order, its masses, drivetrain
// fields, tyres, gear ratios and attachments, with the surplus-ratio and missing-resource cases; the display
// car's wheels placed from the specification with its paint and rims and its body height by suspension
// level; the brake light writing its material only on a change. On the prefabs of the builder made in code.

#include <cmath>
#include <string>

#include "Game/Data/CarBuilder.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Upgrades.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/GameTexts.h"
#include "Game/Race/CarDisplayStage.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace carbuildertest
{
namespace
{
namespace ke = kavraengine;
using ke::Vector3;
using rigcartest::Raised;
using servicestest::S;
using vantor::Ref;

// Fixture for builds from the first car on the roster. Its specification is the roster's own
// shared object, so SetUp copies it and TearDown writes fields back one by one. A test that
// changes a field not listed in TearDown must add it there, or the change reaches later tests.
class CarBuilderTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        RigCarTest::SetUp();
        Ref<game::CarEntry> entry = game::ContentDatabase::GetRoster()->At(0);
        name = servicestest::Utf8(entry->GetName());
        spec = entry->GetSpec();
        // Copies the specification by value, so the saved numbers stay as they were when a test
        // writes through spec.
        saved = *spec.Get();
        // The prefabs go in under the model path of this very roster entry, the path that belongs
        // to the car each test builds. With another path the builds would have no model to load.
        prefabs.Add([this](const char* path, ::Object& object) { AddResource(path, object); },
                    servicestest::Utf8(Ref<game::CarInfo>(entry->carInfo)->GetModelPath()).c_str());
        car = game::ContentDatabase::CreateGarageCar(S(name.c_str()));
        // This kit is a new object that belongs to the garage car alone, so pointing it at the
        // test rim needs no undoing. The kit in DisplayKitKey is shared and does.
        car->bodyKit = game::CarBodyKit::New();
        car->bodyKit->bodyPrefabPath = S("Rims/TestRim");
        car->bodyKit->decalPath = S("Rims/TestRimBlur");
    }
    void TearDown() override
    {
        // The roster's specification is shared: what a test changed goes back.
        Ref<game::CarSpec> s = spec;
        s->aspiration = saved.aspiration;
        s->massKg = saved.massKg;
        s->attachmentPosition = saved.attachmentPosition;
        s->frontWeightShare = saved.frontWeightShare;
        s->rearWeightShare = saved.rearWeightShare;
        s->shiftTime = saved.shiftTime;
        s->wheelbaseMm = saved.wheelbaseMm;
        s->frontTrackMm = saved.frontTrackMm;
        s->rearTrackMm = saved.rearTrackMm;
        s->frontTyreSize = saved.frontTyreSize;
        s->rearTyreSize = saved.rearTyreSize;
        // patchedKit is set by DisplayKitKey alone, so a test that never called it skips this
        // block and leaves the shared list untouched.
        if (Ref<game::CarBodyKit> kit = patchedKit)
        {
            kit->bodyPrefabPath = savedKitPrefab;
            kit->decalPath = savedKitDecal;
        }
        patchedKit = nullptr;
        savedKitPrefab = nullptr;
        savedKitDecal = nullptr;
        // The fixture lets go of its managed references before the base fixture is taken down, so
        // these members hold none of them while that runs.
        spec = nullptr;
        car = nullptr;
        RigCarTest::TearDown();
    }
    // The key of a kit of the class-wide list, its rim pointed at the test rim until the test ends.
    vantor::ManagedString* DisplayKitKey()
    {
        // The display builder is given its kit by key, not as an object, so the kit has to be one
        // from the shared list. Meant for one call per test: a second call would store the test
        // paths as the saved ones, and TearDown would then put those back.
        Ref<game::CarBodyKit> kit = game::CarBodyKit::GetAll()->At(0);
        patchedKit = kit;
        savedKitPrefab = kit->bodyPrefabPath;
        savedKitDecal = kit->decalPath;
        kit->bodyPrefabPath = S("Rims/TestRim");
        kit->decalPath = S("Rims/TestRimBlur");
        return kit->GetPrefabName();
    }
    game::CarModel* BuildDisplay(ke::Material* body, ke::Material* rim)
    {
        // The car's name goes in twice, the second time as the roster name of the specification.
        // The kit key stands between the two, and the paints come last.
        return game::CarBuilder::BuildDisplayCar(car.Get(), S(name.c_str()), DisplayKitKey(), S(name.c_str()),
                                                 body, rim);
    }
    game::CarController* Build()
    {
        // No kit key is given here, so the only kit that reaches the builder is the one SetUp hung
        // on the car. The last argument names the specification on the roster; a name that is not
        // there makes the build raise.
        return game::CarBuilder::BuildDrivableCar(car.Get(), S(name.c_str()), nullptr, S(name.c_str()));
    }
    // Gives the component's place in the body's component list, or -1 when it is not on the body.
    // Callers must rule out -1 before comparing places, because -1 sorts ahead of every real one.
    static int Order(ke::GameObject* body, ke::Component* component)
    {
        Ref<vantor::ArrayOf<Ref<ke::Component>>> all = body->GetComponents<ke::Component>();
        for (int32_t i = 0; i < all->Count(); ++i)
            if ((*all)[i].Get() == component)
                return i;
        return -1;
    }

    std::string name;
    Ref<game::CarSpec> spec;
    game::CarSpec saved{};
    Ref<game::GarageCar> car;
    gametest::CarBuildPrefabs prefabs;
    Ref<game::CarBodyKit> patchedKit;
    Ref<vantor::ManagedString> savedKitPrefab;
    Ref<vantor::ManagedString> savedKitDecal;
};

TEST_F(CarBuilderTest, TheDrivableCarCarriesItsComponentsInOrderWithMassesTyresAndDrivetrain)
{
    // The values are chosen for the checks below: a turbocharged engine so that an induction unit
    // exists to be ordered and linked, equal weight shares so that all four tyres expect one load,
    // and a zero attachment position so that no attachment is made.
    spec->aspiration = game::Aspiration::Turbocharged;
    spec->massKg = 1170;
    spec->frontWeightShare = 0.5f;
    spec->rearWeightShare = 0.5f;
    spec->attachmentPosition = Vector3::Zero();
    // Read after massKg is set, so it starts from 1170 and includes whatever the car's mass
    // upgrade does to it. The checks below use this result and not the bare 1170.
    const int32_t mass = car->GetEffectiveMass();
    Ref<game::CarController> controller;
    // Raised turns an exception into its name, so a failed build is reported as text. The
    // assertion then ends the test before the null controller is used.
    ASSERT_EQ(Raised([&] { controller = Build(); }), "(nothing raised)");
    Ref<ke::GameObject> body = controller->bodyObject;
    ASSERT_TRUE(ke::Object::Exists(body.Get()));
    // The rig sits on the controller's own object, while the drivetrain and its neighbours sit on
    // bodyObject.
    EXPECT_EQ(controller->rig.Get(),
              Ref<ke::GameObject>(controller->GetGameObject())->GetComponent<game::SuspensionRig>());
    EXPECT_EQ(controller->garageCar.Get(), car.Get());
    EXPECT_EQ(controller->spec.Get(), spec.Get());
    // Drivetrain, gearbox, steering, induction unit, ghost recorder, in this order on the body.
    const int order[] = {
        Order(body.Get(), controller->drivetrain.Get()), Order(body.Get(), controller->gearbox.Get()),
        Order(body.Get(), controller->steering.Get()), Order(body.Get(), controller->backfire.Get()),
        Order(body.Get(), controller->ghost.Get())};
    // This must come before the order check: a missing first component would give -1 and still
    // count as standing before the second.
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(order[i], 0) << i;
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(order[i - 1], order[i]) << i;
    // Linked both ways.
    EXPECT_EQ(controller->drivetrain->backfire.Get(), controller->backfire.Get());
    EXPECT_EQ(controller->backfire->drivetrain.Get(), controller->drivetrain.Get());
    // 1170 kg (with its mass upgrade) and 75 on the body; each tyre a quarter times its axle's share.
    EXPECT_EQ(static_cast<::Rigidbody*>(
                  ::Object::LookupInstanceID(
                      Ref<ke::Component>(body->get_transform()->get_rigidbody())->GetInstanceID()))
                  ->GetMass(),
              float(mass) + 75.0f);
    // If the effective mass is 1170, a quarter is 292.5 and half of that is 146.25. With equal
    // shares this loop cannot tell the front share from the rear one.
    for (game::TyreModel* tyre : {controller->tyreFL.Get(), controller->tyreFR.Get(),
                                  controller->tyreRL.Get(), controller->tyreRR.Get()})
        EXPECT_FLOAT_EQ(tyre->baseLoad, 0.5f * (float(mass) * 0.25f));
    EXPECT_EQ(controller->tyreFL->typeIndex, car->frontTyreType);
    EXPECT_EQ(controller->tyreRR->gripPenalty, car->rearGripPenalty);
    // The drivetrain's fields.
    Ref<game::Drivetrain> d = controller->drivetrain;
    // The bonus of upgrade kind 2 raises the limiter above the specification's redline, while
    // maxRpm is expected without any bonus.
    const int32_t b =
        Ref<game::UpgradeLevel>(game::UpgradeCategoryB::GetLevel(car->GetUpgradeLevel(2)))->GetIntBonus();
    EXPECT_EQ(d->engineKind, 1);
    EXPECT_EQ(d->gearbox.Get(), controller->gearbox.Get());
    EXPECT_EQ(d->peakTorque, float(car->GetEffectiveTorque()));
    EXPECT_EQ(d->limiterRpm, float(spec->redlineRpm) + float(b));
    EXPECT_EQ(d->maxRpm, float(spec->maxRpm));
    EXPECT_EQ(d->frontRadius, controller->rig->frontRadius);
    // Gearbox and drivetrain must hold the same pedals object, not equal copies, so that an input
    // written through one is seen by the other.
    EXPECT_EQ(controller->gearbox->pedals.Get(), d->pedals.Get());
    EXPECT_EQ(controller->gearbox->finalDrive, car->GetFinalDriveRatio());
    // The specification's ratios, no attachment at zero; the paint parts and rims found.
    Ref<game::GarageCar::FloatList> ratios = spec->gearRatios;
    for (int32_t i = 0; i < ratios->Count(); ++i)
        EXPECT_EQ(controller->gearbox->ratios->At(i), ratios->At(i)) << i;
    EXPECT_EQ(body->get_transform()->Find(S("AttachmentPrefab(Clone)")), nullptr);
    ASSERT_NE(controller->paintPart.Get(), nullptr);
    EXPECT_EQ(servicestest::Utf8(controller->paintPart->get_name()), "Body");
    EXPECT_EQ(servicestest::Utf8(controller->secondPaintPart->get_name()), "Trim");
    EXPECT_EQ(servicestest::Utf8(controller->qualityPart->get_name()), "Shell");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NE((*controller->rimParts)[i].Get(), nullptr) << i;
    EXPECT_EQ(controller->companion->target.Get(), body->get_transform());
}

TEST_F(CarBuilderTest, InductionUnitsByAspirationShiftFloorOwnRatiosAndAttachment)
{
    const struct
    {
        game::Aspiration aspiration;
        bool unit;
    } rows[] = {{game::Aspiration::NaturallyAspirated, false},
                {game::Aspiration::Turbocharged, true},
                {game::Aspiration::Supercharged, false},
                {game::Aspiration::TwinTurbo, true}};
    // Each row builds another car. The unit is looked for both in the controller's field and on
    // the body, so one that is attached but not linked, or the reverse, fails the row.
    for (const auto& row : rows)
    {
        spec->aspiration = row.aspiration;
        Ref<game::CarController> controller = Build();
        EXPECT_EQ(controller->backfire.Get() != nullptr, row.unit) << int(row.aspiration);
        EXPECT_EQ(Ref<ke::GameObject>(controller->bodyObject)->GetComponent<game::Backfire>() != nullptr,
                  row.unit);
    }
    // Shift 0.12 less a C bonus of 0.1 is held at 0.05; the car's own ratios; an attachment off zero.
    spec->shiftTime = 0.12f;
    // The level is searched by its bonus, so the test does not depend on where 0.1 stands in the
    // table. Zero doubles as "not found", which the assertion below relies on. With this bonus the
    // shift time would be 0.12 - 0.1 = 0.02, under the floor of 0.05.
    int32_t level = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(Ref<game::UpgradeLevel>(game::UpgradeCategoryC::GetLevel(i))->GetFloatBonus() - 0.1f) <
            1e-6f)
            level = i;
    ASSERT_NE(level, 0) << "a kind-4 level with a bonus of 0.1";
    // Upgrade kind 4 is the one whose levels come from category C, just as kind 2 goes with
    // category B in the test above.
    car->SetUpgradeLevel(4, level);
    // Ratios on the car take the place of the specification's list, in the order in which they
    // were added.
    car->AddGearRatio(3.5f);
    car->AddGearRatio(3.1f);
    spec->attachmentPosition = Vector3{0.0f, 0.4f, -1.0f};
    Ref<game::CarController> controller = Build();
    // The shortened shift time ends up as the clutch time of the pedals that the drivetrain holds.
    EXPECT_EQ(Ref<game::Pedals>(controller->drivetrain->pedals)->clutchTime, 0.05f);
    EXPECT_EQ(controller->gearbox->ratios->At(0), 3.5f);
    EXPECT_EQ(controller->gearbox->ratios->At(1), 3.1f);
    Ref<ke::Transform> attachment =
        Ref<ke::GameObject>(controller->bodyObject)->get_transform()->Find(S("AttachmentPrefab(Clone)"));
    ASSERT_NE(attachment.Get(), nullptr);
    EXPECT_EQ(attachment->get_localPosition().z, -1.0f);
}

TEST_F(CarBuilderTest, SurplusRatiosAreLeftOutOnceAndMissingResourcesRemoveThePartCar)
{
    // The twelve ratios run from 4.0 down to 1.25. Steps of 0.25 are exact in a float, so the last
    // one kept can be compared for equality: 4.0 - 1.75 = 2.25 at index 7.
    for (int i = 0; i < 12; ++i)
        car->AddGearRatio(4.0f - 0.25f * float(i));
    ScopedLogCapture log;
    Ref<game::CarController> controller;
    ASSERT_EQ(Raised([&] { controller = Build(); }), "(nothing raised)");
    EXPECT_EQ(controller->gearbox->ratios->Count(), 8);
    EXPECT_EQ(controller->gearbox->ratios->At(7), 4.0f - 0.25f * 7.0f);
    // Four ratios are left out, 12 less the 8 kept, yet the log must carry a single message for
    // all of them. The loop counts the messages that contain the text.
    size_t surplus = 0;
    for (const std::string& text : log.Texts())
        surplus += text.find(game::texts::kGearRatioSurplusLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(surplus, 1u);
    controller = nullptr;
    // The rig of the first build has to go before the failing one. Otherwise the search by name
    // further down would find it and could not show that the failed build removed its own.
    ke::Object::DestroyImmediate(ke::GameObject::Find(S("RigPrefab(Clone)")));
    // A specification that is not on the roster: the exception goes on and the rig is gone.
    EXPECT_EQ(
        Raised([&]
               { game::CarBuilder::BuildDrivableCar(car.Get(), S(name.c_str()), nullptr, S("NoSuchCar")); }),
        "NullReferenceException");
    EXPECT_EQ(ke::GameObject::Find(S("RigPrefab(Clone)")), nullptr);
    // The same capture is still open here, so it also holds what the failing build logged before
    // its exception came through.
    EXPECT_NE(log.All().find(game::texts::kCarBuildFailedLog), std::string::npos);
}

// With a recording device for the shaders: the rim's blur shader, a paint and a lamp shader.
class CarDisplayTest : public CarBuilderTest
{
protected:
    void SetUp() override
    {
        CarBuilderTest::SetUp();
        // The shaders have to exist before a test calls Paint, which finds its shader by name.
        rendered.Begin();
        gametest::RenderedObjects::MakeCarShaders();
    }
    void TearDown() override
    {
        // The base fixture goes first, so the recording is still running while the car, the kit
        // and the rest are let go. This is the same order as in SetUp, not its reverse.
        CarBuilderTest::TearDown();
        rendered.End();
    }
    // Makes a new material at every call, so tests can tell by address which paint a part wears,
    // even where two paints have the same shader and colour.
    static ke::Material* Paint()
    {
        Ref<ke::Material> material = vantor::New<ke::Material>();
        material->Construct(ke::Shader::Find(S("Test/Paint")));
        return material.Get();
    }
    gametest::RenderedObjects rendered;
};

TEST_F(CarDisplayTest, TheDisplayCarPlacesItsWheelsFromTheSpecificationAndPaintsItsParts)
{
    // The builder halves these and turns millimetres into metres: 2570 / 2 gives wheels 1.285
    // ahead of and behind the origin, and 1490 / 2 gives 0.745 to each side.
    spec->wheelbaseMm = 2570;
    spec->frontTrackMm = 1490;
    spec->rearTrackMm = 1490;
    // A 300 mm radius: a 96.8 mm sidewall over a 16-inch rim.
    spec->frontTyreSize = S("242/40R16");
    spec->rearTyreSize = S("242/40R16");
    Ref<ke::Material> bodyPaint = Paint();
    Ref<ke::Material> rimPaint = Paint();
    rimPaint->SetColor(S("_Color"), ke::Color::Make(0.2f, 0.4f, 0.6f));
    Ref<game::CarModel> model;
    ASSERT_EQ(Raised([&] { model = BuildDisplay(bodyPaint.Get(), rimPaint.Get()); }), "(nothing raised)");
    const float radius =
        Ref<game::TyreSize>(game::TyreSize::Parse(spec->frontTyreSize.Get()))->radius * 0.001f;
    EXPECT_NEAR(radius, 0.3f, 1e-5f);
    // The model stood at the holder's origin when the wheels were placed (its height is set after).
    const Vector3 origin = model->root->get_transform()->get_position();
    // Each wheel centre stands one radius above the origin, so the tyre's lowest point is at
    // height zero. The wheels on the right are mirrored by a scale of -1 along x.
    const struct
    {
        ke::Transform* wheel;
        float x, y, z, scaleX;
    } rows[] = {{model->wheelFL.Get(), -0.745f, radius, 1.285f, 1.0f},
                {model->wheelFR.Get(), 0.745f, radius, 1.285f, -1.0f},
                {model->wheelRL.Get(), -0.745f, radius, -1.285f, 1.0f},
                {model->wheelRR.Get(), 0.745f, radius, -1.285f, -1.0f}};
    for (const auto& row : rows)
    {
        const Vector3 p = row.wheel->get_position();
        EXPECT_NEAR(p.x - origin.x, row.x, 1e-5f);
        EXPECT_NEAR(p.y - origin.y, row.y, 1e-5f);
        EXPECT_NEAR(p.z - origin.z, row.z, 1e-5f);
        EXPECT_EQ(row.wheel->get_localScale().x, row.scaleX);
        EXPECT_EQ(row.wheel->get_parent(), model->root->get_transform());
    }
    EXPECT_TRUE(model->displayFlag->displayed);
    EXPECT_EQ(model->body->get_layer(), gametest::kCarLayerIndex);
    // Compared by address: both paint parts must share the very material passed in, not an
    // instance of it.
    EXPECT_EQ(
        Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(model->paintPart->get_renderer()))->get_sharedMaterial(),
        bodyPaint.Get());
    EXPECT_EQ(Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(model->secondPaintPart->get_renderer()))
                  ->get_sharedMaterial(),
              bodyPaint.Get());
    ASSERT_NE(model->rimFL.Get(), nullptr);
    // The rims wear the rim paint (an instance of it: compared by its colour).
    for (ke::Component* rim :
         {model->rimFL.Get(), model->rimFR.Get(), model->rimRL.Get(), model->rimRR.Get()})
    {
        Ref<ke::Material> worn =
            Ref<game::CarVisual>(rim->GetComponent<game::CarVisual>())->GetCurrentMaterial();
        const ke::Color c = worn->GetMainColor();
        EXPECT_EQ(c.g, 0.4f);
        EXPECT_EQ(c.b, 0.6f);
    }
}

TEST_F(CarDisplayTest, BodyHeightFollowsTheSuspensionLevelAndOtherLevelsLeaveIt)
{
    Ref<ke::Material> paint = Paint();
    Ref<game::CarModel> model = BuildDisplay(paint.Get(), paint.Get());
    // Held in level order, so that the index in the loop is also the suspension level, which is
    // upgrade kind 5.
    const game::SuspensionSetting* settings[3] = {spec->suspension0.Get(), spec->suspension1.Get(),
                                                  spec->suspension2.Get()};
    for (int32_t level = 0; level < 3; ++level)
    {
        car->SetUpgradeLevel(5, level);
        // The model is built once and the level changed on the car afterwards, so SetBodyHeight
        // has to read the car's present level at each call. The body then stands 0.05 above that
        // level's ride height.
        model->SetBodyHeight();
        EXPECT_FLOAT_EQ(model->body->get_transform()->get_localPosition().y,
                        settings[level]->rideHeight + 0.05f);
    }
    // A height of 7 serves as a marker: if level 3, for which there is no setting, moved the body
    // at all, the value would not survive the call.
    model->body->get_transform()->set_localPosition(Vector3{0.0f, 7.0f, 0.0f});
    car->upgradeLevelKind5 = 3;
    model->SetBodyHeight();
    EXPECT_EQ(model->body->get_transform()->get_localPosition().y, 7.0f);
}

TEST_F(CarDisplayTest, TheBrakeLightWritesItsMaterialOnlyOnAChange)
{
    Ref<game::CarController> controller = Build();
    ::GameObject& lamp = MakeObject("BrakeLamp");
    AddComponent(lamp, ClassID::MeshRenderer, nullptr, nullptr);
    {
        Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(
            static_cast<ke::Transform*>(ScriptingWrapperForObject(&lamp.GetTransform()))->get_renderer());
        renderer->set_material(Paint());
    }
    Ref<ke::Transform> lampTransform =
        static_cast<ke::Transform*>(ScriptingWrapperForObject(&lamp.GetTransform()));
    // The lamp has to hang under the body before Start runs, because Start takes the drivetrain
    // from the car the lamp belongs to. The assertion after it confirms that it is this car's.
    lampTransform->set_parent(Ref<ke::GameObject>(controller->bodyObject)->get_transform());
    game::BrakeLight* light = AddBehaviour<game::BrakeLight>(lamp);
    light->Start();
    ASSERT_EQ(light->drivetrain.Get(), controller->drivetrain.Get());
    Ref<ke::Material> material = light->material;
    Ref<game::Pedals> pedals = controller->drivetrain->pedals;
    // The light begins as off, so the first frame at 0 writes nothing. Going to 0.6 writes 1; 0.8
    // and 1.0 are still "on" and write nothing; the return to 0 writes 0 once. The value written
    // is on or off, not the amount of braking.
    const struct
    {
        float brake;
        float written; // what the material holds after the frame; -1 marks "not written"
    } frames[] = {{0.0f, -1.0f}, {0.6f, 1.0f}, {0.8f, -1.0f}, {1.0f, -1.0f}, {0.0f, 0.0f}, {0.0f, -1.0f}};
    for (const auto& frame : frames)
    {
        // A marker value shows whether the frame wrote the material.
        material->SetFloat(S(game::texts::kBrakeLevelProperty), -1.0f);
        pedals->brake = frame.brake;
        light->Update();
        EXPECT_EQ(material->GetFloat(S(game::texts::kBrakeLevelProperty)), frame.written) << frame.brake;
    }
}
// Adds the materials that the model factory loads by path, so that a test can hand over just a
// car. The body and rim paints differ in colour, and the five detail materials are told apart by
// address.
class CarModelFactoryTest : public CarDisplayTest
{
protected:
    void SetUp() override
    {
        CarDisplayTest::SetUp();
        // The paths are built from the finishes this car really has, a prefix followed by the
        // finish's key, so a car with other finishes still finds its paints.
        const std::string bodyKey = servicestest::Utf8(car->bodyFinish->GetKey());
        const std::string rimKey = servicestest::Utf8(car->rimFinish->GetKey());
        bodyPaint = AddPaint((std::string(game::texts::kBodyFinishPrefix) + bodyKey).c_str());
        bodyPaint->SetColor(S("_Color"), ke::Color::Make(0.9f, 0.1f, 0.1f));
        rimPaint = AddPaint((std::string(game::texts::kRimFinishPrefix) + rimKey).c_str());
        rimPaint->SetColor(S("_Color"), ke::Color::Make(0.2f, 0.4f, 0.6f));
        for (int i = 0; i < 5; ++i)
            detail[i] = AddPaint(game::texts::kDetailMaterialNames[i]);
    }
    void TearDown() override
    {
        bodyPaint = nullptr;
        rimPaint = nullptr;
        for (auto& d : detail)
            d = nullptr;
        // These textures are static and would outlive the test. They are cleared here so that the
        // next test does not begin with the environment of the last.
        game::EnvironmentMapState::defaultTexture = nullptr;
        game::EnvironmentMapState::currentTexture = nullptr;
        CarDisplayTest::TearDown();
    }
    ke::Material* AddPaint(const char* path)
    {
        Ref<ke::Material> material = Paint();
        // AddResource takes the native object, so the managed material is traced back to it
        // through its instance ID.
        AddResource(path, *::Object::LookupInstanceID(material->GetInstanceID()));
        return material.Get();
    }
    // Gives the shared material of the first part with this name under the root, or null when
    // there is no such part, so a missing part fails a comparison with a detail material and does
    // not crash the test.
    static ke::Material* SharedOf(ke::GameObject* root, const char* part)
    {
        Ref<ke::Transform> found = game::ChildSearch::FindFirstByName(root, S(part));
        return found ? Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(found->get_renderer()))
                           ->get_sharedMaterial()
                     : nullptr;
    }
    Ref<ke::Material> bodyPaint;
    Ref<ke::Material> rimPaint;
    Ref<ke::Material> detail[5];
};

TEST_F(CarModelFactoryTest, ADisplayModelWithItsMirroredCopyHangsUnderTheHolderWithItsDetails)
{
    // The colour parts of a shader that keeps the colour.
    for (const char* part : {"CaliperLeft", "CaliperRight"})
    {
        // The prefab is changed before anything is built from it, so the models built below take
        // over the new material.
        Ref<ke::Transform> prefabPart =
            static_cast<ke::Transform*>(ScriptingWrapperForObject(&prefabs.model->GetTransform()))
                ->Find(S(part));
        Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(prefabPart->get_renderer()))->set_material(Paint());
    }
    // The factory receives the car alone, without a kit key, so the kit from the shared list has
    // to be on the car before the build.
    car->bodyKit = game::ContentDatabase::FindBodyKitByPrefab(DisplayKitKey());
    Ref<game::CarModelFactory> factory = game::CarModelFactory::New();
    ASSERT_EQ(servicestest::Utf8(factory->holder->get_name()), game::texts::kCarModelHolderName);
    // A second factory finds the same holder.
    EXPECT_EQ(Ref<game::CarModelFactory>(game::CarModelFactory::New())->holder.Get(), factory->holder.Get());
    Ref<game::CarModel> model;
    ASSERT_EQ(Raised(
                  [&]
                  {
                      model = factory->BuildCarModel(car.Get(), true, 0, Vector3{0.0f, 30.0f, 0.0f},
                                                     Vector3{0.0f, 20.0f, 0.0f});
                  }),
              "(nothing raised)");
    Ref<ke::Transform> holderTransform = factory->holder->get_transform();
    EXPECT_EQ(model->holder.Get(), factory->holder.Get());
    EXPECT_EQ(model->root->get_transform()->get_parent(), holderTransform.Get());
    // The first vector turns the holder, and with it both the model and its copy. The second is
    // the steering of the front wheels, read here as a local angle so that the holder's 30 degrees
    // do not enter into it.
    EXPECT_NEAR(holderTransform->GetEulerAngles().y, 30.0f, 1e-3f);
    EXPECT_NEAR(model->wheelFL->get_localEulerAngles().y, 20.0f, 1e-3f);
    ASSERT_NE(model->reflectionRoot.Get(), nullptr);
    Ref<ke::Transform> copy = model->reflectionRoot->get_transform();
    EXPECT_EQ(copy->get_parent(), holderTransform.Get());
    // Only the height is mirrored, so the copy lies upside down beneath the model.
    EXPECT_EQ(copy->get_localScale().y, -1.0f);
    EXPECT_EQ(copy->get_localScale().x, 1.0f);
    // The model's details: A, B, C at quality 0 (= D), D, D on the display-only part, E.
    Ref<ke::GameObject> root = model->root;
    EXPECT_EQ(SharedOf(root.Get(), "Glass"), detail[0].Get());
    EXPECT_EQ(SharedOf(root.Get(), "Lamp"), detail[1].Get());
    {
        // ChromeTrim is kept out of the search so that the part compared is Chrome itself. At
        // quality 0 it wears detail[3], and the trim must not have been given that material along
        // with it.
        Ref<ke::Transform> chrome =
            game::ChildSearch::FindFirstByNameExcluding(root.Get(), S("Chrome"), S("ChromeTrim"));
        EXPECT_EQ(Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(chrome->get_renderer()))->get_sharedMaterial(),
                  detail[3].Get());
        EXPECT_NE(SharedOf(root.Get(), "ChromeTrim"), detail[3].Get());
    }
    EXPECT_EQ(SharedOf(root.Get(), "Grille"), detail[3].Get());
    EXPECT_EQ(SharedOf(root.Get(), "Badge"), detail[3].Get());
    EXPECT_EQ(SharedOf(root.Get(), "Tint"), detail[4].Get());
    // The copy keeps its model's glass, lamp and tint materials.
    Ref<ke::GameObject> mirrored = model->reflectionRoot;
    EXPECT_NE(SharedOf(mirrored.Get(), "Glass"), detail[0].Get());
    EXPECT_NE(SharedOf(mirrored.Get(), "Tint"), detail[4].Get());
    EXPECT_EQ(SharedOf(mirrored.Get(), "Badge"), detail[3].Get());
    // The colour parts in the default paint; the low-detail part off at quality 0.
    Ref<game::PaintColor> paint =
        spec->detailPaint ? spec->detailPaint : Ref<game::PaintColor>(game::PaintColor::CreateDefault());
    for (const char* part : {"CaliperLeft", "CaliperRight"})
    {
        Ref<ke::Transform> found = game::ChildSearch::FindFirstByName(root.Get(), S(part));
        const ke::Color c = Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(found->get_renderer()))
                                ->get_material()
                                ->GetColor(S("_Color"));
        EXPECT_EQ(c.r, paint->GetColor().r) << part;
        EXPECT_EQ(c.b, paint->GetColor().b) << part;
    }
    if (car->GetSpecInt() == 0)
    {
        Ref<ke::Transform> low = model->body->get_transform()->Find(S("LowDetail"));
        ASSERT_NE(low.Get(), nullptr);
        EXPECT_FALSE(Ref<ke::GameObject>(low->GetGameObject())->get_activeSelf());
    }
    // The paint part in the body finish.
    EXPECT_EQ(
        Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(model->paintPart->get_renderer()))->get_sharedMaterial(),
        bodyPaint.Get());
}

TEST_F(CarModelFactoryTest, TheRaceCarIsPaintedByParts)
{
    Ref<game::CarModelFactory> factory = game::CarModelFactory::New();
    Ref<game::CarController> controller;
    ASSERT_EQ(Raised([&] { controller = factory->BuildRaceCar(car.Get()); }), "(nothing raised)");
    EXPECT_EQ(Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(controller->paintPart->get_renderer()))
                  ->get_sharedMaterial(),
              bodyPaint.Get());
    EXPECT_EQ(Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(controller->secondPaintPart->get_renderer()))
                  ->get_sharedMaterial(),
              bodyPaint.Get());
    Ref<ke::GameObject> body = controller->bodyObject;
    EXPECT_EQ(SharedOf(body.Get(), "Glass"), detail[0].Get());
    EXPECT_NE(SharedOf(body.Get(), "Badge"), detail[3].Get()); // display models only
    for (int32_t i = 0; i < 4; ++i)
    {
        // The visual may sit on the rim object or below it, hence the search through the children.
        // A blue of 0.6 marks the rim paint, as the body paint has 0.1.
        Ref<ke::Component> rim = (*controller->rimParts)[i];
        Ref<ke::Material> worn =
            Ref<game::CarVisual>(rim->GetComponentInSelfOrChildren<game::CarVisual>())->GetCurrentMaterial();
        EXPECT_EQ(worn->GetMainColor().b, 0.6f) << i;
    }
}
TEST_F(CarModelFactoryTest, TheDisplayStageShowsTheSelectedCarInTheShowroomEnvironment)
{
    // The texture and the scene materials must be registered before Start, which loads them by
    // path.
    Ref<ke::Texture2D> sunny = vantor::New<ke::Texture2D>();
    sunny->Construct(4, 4);
    AddResource((std::string(game::texts::kEnvironmentTexturePrefix) + "Sunny").c_str(),
                *::Object::LookupInstanceID(sunny->GetInstanceID()));
    for (const char* path : game::texts::kSharedSceneMaterialNames)
        AddPaint(path);
    car->bodyKit = game::ContentDatabase::FindBodyKitByPrefab(DisplayKitKey());
    Ref<game::GarageCar> savedSelection = game::PlayerAccount::GetSelectedCar();
    game::PlayerAccount::SelectedCar = car;
    game::CarDisplayStage* stage = AddBehaviour<game::CarDisplayStage>(MakeObject("Stage"));
    const std::string raised = Raised([&] { stage->Start(); });
    // The selection is static, so it is put back before the result is checked: a failing ASSERT
    // leaves the test at once and would otherwise leave this car selected for later tests.
    game::PlayerAccount::SelectedCar = savedSelection;
    ASSERT_EQ(raised, "(nothing raised)");
    EXPECT_EQ(game::EnvironmentMapState::defaultTexture.Get(), sunny.Get());
    EXPECT_EQ(game::EnvironmentMapState::GetCurrent(), sunny.Get());
    EXPECT_EQ(stage->car.Get(), car.Get());
    Ref<ke::Transform> holder = stage->factory->holder->get_transform();
    // Exactly one child is required before GetChild(0) is read, which also shows that the stage
    // hung a single display holder under the factory's holder.
    ASSERT_EQ(holder->get_childCount(), 1);
    EXPECT_EQ(servicestest::Utf8(holder->GetChild(0)->get_name()), game::texts::kDisplayHolderName);
}
} // namespace
} // namespace carbuildertest
