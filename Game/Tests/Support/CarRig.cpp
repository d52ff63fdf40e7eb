/*
 * Assembles a drivable test car out of native engine objects and managed game scripts, with no
 * scene or prefab file. Build works from the outside in: ground first, then the root with its
 * controller, the body, and the four wheels, whose joints need the body's rigidbody to exist
 * already. The pointers it stores in the rig are what ReadyToDrive, Speed and the tests work on
 * afterwards, so Build has to run before either of them. The objects belong to the scene, and the
 * rig never destroys them.
 */
#include "Game/Tests/Support/CarRig.h"

#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gametest
{
namespace
{
namespace ke = kavraengine;

// The cast is unchecked: T has to be the managed class that matches the native object's own type.
template <class T> T* WrapperOf(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

::GameObject& Child(const char* name, ::GameObject& parent, const Vector3f& localPosition)
{
    ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
    // The parent is set before the position, so the offset is in the parent's frame whatever
    // SetParent does to the old position.
    object.GetTransform().SetParent(&parent.GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}
} // namespace

::GameObject& MakeFlatGround(float top)
{
    // Tiles of 400 m (one box of this length loses the kit's contact precision), 4 km along +z.
    ::GameObject* first = nullptr;
    for (int tile = 0; tile < 10; ++tile)
    {
        ::GameObject& ground = *CreateGameObjectWithComponents("Ground", "Transform", "BoxCollider", nullptr);
        // The box is 1 m thick and placed by its centre, so half a metre below top puts its upper
        // face at top. Tile 0 covers z from -200 to 200 and tile 9 covers 3400 to 3800, edge to
        // edge.
        ground.GetTransform().SetPosition(Vector3f(0.0f, top - 0.5f, 400.0f * float(tile)));
        ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(400.0f, 1.0f, 400.0f));
        if (first == nullptr)
            first = &ground;
    }
    return *first;
}

void CarRig::Build(const CarRigOptions& options)
{
    if (options.flatGround)
        MakeFlatGround(options.groundHeight);
    if (options.skidMarks)
        CreateGameObjectWithComponents(game::texts::kSkidMarksSceneObject, "Transform", nullptr);
    vantor::Ref<game::TyreSize> size = game::TyreSize::Parse(vantor::StringNew(options.tyreSize));
    // The 0.001 turns the parsed radius from millimetres into metres.
    const float radius = size->radius * 0.001f;
    // The height of a wheel's centre when its sphere just touches the ground.
    const float rideHeight = options.groundHeight + radius;

    root = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    // The root stays at y = 0 whatever the ground height, so the children's local heights are
    // world heights too.
    root->GetTransform().SetPosition(Vector3f(options.originX, 0.0f, options.originZ));
    controller = GameTest::AddScript<game::CarController>(*root);
    body = &Child(game::texts::kCarBodyName, *root, Vector3f(0.0f, rideHeight + 0.45f, 0.0f));
    AddComponent(*body, ClassID::Rigidbody, nullptr, nullptr);
    AddComponent(*body, ClassID::BoxCollider, nullptr, nullptr);
    bodyRigidbody = body->QueryComponent<Rigidbody>();
    bodyRigidbody->SetMass(1245.0f);
    bodyRigidbody->SetInterpolation(Rigidbody::kInterpolate);
    body->QueryComponent<BoxCollider>()->SetSize(Vector3f(1.8f, 0.6f, 4.2f));
    game::BodyDynamics* motion = GameTest::AddScript<game::BodyDynamics>(*body);
    drivetrain = GameTest::AddScript<game::Drivetrain>(*body);
    gearbox = GameTest::AddScript<game::Gearbox>(*body);
    // The two scripts are wired by hand in both directions. The gearbox takes the pedals the
    // drivetrain already has, so both must be added before this point.
    drivetrain->gearbox = gearbox;
    gearbox->pedals = drivetrain->pedals;
    drivetrain->frontRadius = radius;
    drivetrain->rearRadius = radius;
    drivetrain->BuildTorqueCurve();

    vantor::Ref<game::GarageCar> owned = game::GarageCar::New();
    owned->SetTuningValue(0.5f);
    controller->garageCar = owned;
    controller->spec = game::CarSpec::New(); // the body's motion component lowers the centre of mass by it
    controller->body = WrapperOf<ke::Transform>(&body->GetTransform());
    controller->bodyMotion = motion;

    static const char* const kNames[4] = {game::texts::kWheelNameFL, game::texts::kWheelNameFR,
                                          game::texts::kWheelNameRL, game::texts::kWheelNameRR};
    // Same order as kNames and the rig's arrays: x is negative on the left and z positive at the
    // front, giving a track of 1.56 m and a wheelbase of 2.6 m.
    static const Vector3f kCorners[4] = {{-0.78f, 0.0f, 1.3f}, {0.78f, 0.0f, 1.3f}, {-0.78f, 0.0f, -1.3f},
                                         {0.78f, 0.0f, -1.3f}};
    // Wheels hang under the root, not under the body, so that only the joints tie the two
    // together. Each starts 1 cm clear of the ground.
    for (int i = 0; i < 4; ++i)
    {
        ::GameObject& w = Child(kNames[i], *root, kCorners[i] + Vector3f(0.0f, rideHeight + 0.01f, 0.0f));
        wheels[i] = &w;
        AddComponent(w, ClassID::Rigidbody, nullptr, nullptr);
        AddComponent(w, ClassID::SphereCollider, nullptr, nullptr);
        Rigidbody& rb = *w.QueryComponent<Rigidbody>();
        rb.SetMass(25.0f);
        w.QueryComponent<SphereCollider>()->SetRadius(radius);
        auto& spring = *static_cast<Kavra::SpringJoint*>(AddComponent(w, Kavra::SpringJoint::kClassID, nullptr, nullptr));
        spring.SetSpring(54000.0f);
        spring.SetDamper(500.0f);
        spring.SetMinDistance(0.0f);
        spring.SetMaxDistance(0.0f);
        // The wheel's sphere reaches into the body's box, whose underside is only 0.15 m above the
        // ride height. With collision on, the contact would push the two apart against the spring.
        spring.SetEnableCollision(false);
        spring.SetConnectedBody(bodyRigidbody);
        AddWheelGuide(w).SetConnectedBody(bodyRigidbody);
        ::GameObject& pivot = Child(game::texts::kWheelPivotText, w, Vector3f(0.0f, 0.0f, 0.0f));
        Child(game::texts::kWheelSpinnerName, pivot, Vector3f(0.0f, 0.0f, 0.0f));
        if (options.skidMarks)
        {
            ::GameObject& marks = Child(game::texts::kSkidMarksChildName, w, Vector3f(0.0f, 0.0f, 0.0f));
            AddComponent(marks, ClassID::MeshFilter, nullptr, nullptr);
            GameTest::AddScript<game::SkidMarks>(marks);
        }
        game::TyreModel* tyre = GameTest::AddScript<game::TyreModel>(w);
        tyre->SetSizeText(vantor::StringNew(options.tyreSize));
        wheel[i] = GameTest::AddScript<game::CarWheel>(w);
        wheel[i]->forcesEnabled = true;
        if (options.surfaceProbes)
            GameTest::AddScript<game::SurfaceProbe>(w);
        // The controller has a separate field for each corner, so the index picks the same corner
        // in all three groups: i = 2 fills wheelObjRL, wheelRL and tyreRL.
        ke::Transform* t = WrapperOf<ke::Transform>(&w.GetTransform());
        vantor::Ref<game::CarController> c = controller;
        (i == 0 ? c->wheelObjFL : i == 1 ? c->wheelObjFR : i == 2 ? c->wheelObjRL : c->wheelObjRR) = t;
        (i == 0 ? c->wheelFL : i == 1 ? c->wheelFR : i == 2 ? c->wheelRL : c->wheelRR) = wheel[i];
        (i == 0 ? c->tyreFL : i == 1 ? c->tyreFR : i == 2 ? c->tyreRL : c->tyreRR) = tyre;
    }
}

void CarRig::ReadyToDrive()
{
    gearbox->gear = 1;
    gearbox->shiftEnabled = true;
}

float CarRig::Speed() const
{
    // The length of the whole velocity vector: falling and sliding count too, and reversing gives
    // a positive value.
    return Magnitude(bodyRigidbody->GetVelocity());
}
} // namespace gametest
