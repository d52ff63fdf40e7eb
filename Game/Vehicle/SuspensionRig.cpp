/*
 * Turns a car specification into a jointed physics rig in two steps. SetSpec converts the
 * dimensions to metres, picks the suspension setting and reads the tyre radii; Build then uses
 * those fields, the garage car and the body model prefab to size, place and connect the five
 * objects already under the root. Build also fills the body, sphere and spring references, so
 * GetBodyObject and the two radius setters rely on it having run. The arrays share one order:
 * front left, front right, rear left, rear right.
 */
#include "Game/Vehicle/SuspensionRig.h"

#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Shared by all rigs. The class constructor further down assigns the same two values again, so a
// new default has to be entered in both places.
float SuspensionRig::wheelMass = 25.0f;
float SuspensionRig::driverMass = 75.0f;

namespace
{
// The joint of the wheel object that is not its spring joint (the guide), or null.
ke::Joint* GuideJointOf(ke::Transform* wheel)
{
    // The first joint that does not cast to a spring joint is taken, so with a second such joint
    // on the wheel their order would decide. Build relies on each wheel having one.
    Ref<vantor::ArrayOf<Ref<ke::Joint>>> joints =
        Ref<ke::GameObject>(Ref<ke::Transform>(wheel)->GetGameObject())->GetComponents<ke::Joint>();
    for (int32_t i = 0; i < joints->Count(); ++i)
        if (vantor::As<ke::SpringJoint>((*joints)[i].Get()) == nullptr)
            return (*joints)[i].Get();
    return nullptr;
}
} // namespace

void SuspensionRig::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Starting sizes for a rig without a specification. SetSpec overwrites the dimensions and
    // radii but not bodyMass, which Build reads as it stands.
    frontRadius = 0.5f;
    rearRadius = 0.5f;
    width = 2.0f;
    height = 2.0f;
    length = 5.0f;
    wheelbase = 3.0f;
    frontTrack = 2.0f;
    rearTrack = 2.0f;
    bodyMass = 1500.0f;
}

void SuspensionRig::SetSpec(GarageCar* carArg, CarSpec* specification)
{
    // The car is used here for its upgrade level and is not stored. Build reads the garageCar
    // field, which has to be assigned separately.
    Ref<GarageCar> car(carArg);
    Ref<CarSpec> s(specification);
    spec = s;
    // The specification is in whole millimetres and the rig in metres: 1810 becomes 1.81.
    width = float(s->widthMm) * 0.001f;
    height = float(s->heightMm) * 0.001f;
    length = float(s->lengthMm) * 0.001f;
    wheelbase = float(s->wheelbaseMm) * 0.001f;
    frontTrack = float(s->frontTrackMm) * 0.001f;
    rearTrack = float(s->rearTrackMm) * 0.001f;
    // A level outside 0-2 (a damaged or foreign profile) takes the first setting, as the garage rules do.
    const int32_t level = car->GetUpgradeLevel(5);
    setting = level == 1 ? s->suspension1 : level == 2 ? s->suspension2 : s->suspension0;
    // The parsed radius is in millimetres. For 225/45R17 the sidewall is 0.45 x 225 = 101.25 and
    // half the rim 215.9, so 317.15 becomes about 0.317 m.
    frontRadius = Ref<TyreSize>(TyreSize::Parse(s->frontTyreSize.Get()))->radius * 0.001f;
    rearRadius = Ref<TyreSize>(TyreSize::Parse(s->rearTyreSize.Get()))->radius * 0.001f;
}

void SuspensionRig::Build()
{
    // 1. The five rig objects among the root's children, by exact name.
    Ref<ke::Transform> root = GetTransform();
    // Children with other names are passed over, and of two children with the same name the last
    // one wins. A name that is not found leaves its field as it was.
    const int32_t count = root->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = root->GetChild(i);
        Ref<vantor::ManagedString> name = child->get_name();
        if (vantor::StringEqualsUtf8(name.Get(), texts::kCarBodyName))
            body = child;
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFL))
            wheelObjFL = child;
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFR))
            wheelObjFR = child;
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRL))
            wheelObjRL = child;
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRR))
            wheelObjRR = child;
    }
    // Taken after the search, so it holds what was found. The position in this array sets the
    // meaning of the index everywhere below: 0 and 1 are the front pair, 1 and 3 the right side.
    const Ref<ke::Transform> wheels[4] = {wheelObjFL, wheelObjFR, wheelObjRL, wheelObjRR};
    // 2.
    for (const Ref<ke::Transform>& wheel : wheels)
        Ref<ke::Rigidbody>(wheel->get_rigidbody())->set_mass(wheelMass);
    // 3. The body box, its centre raised by 0.2.
    Ref<ke::BoxCollider> box = vantor::Cast<ke::BoxCollider>(body->get_collider());
    // The box is as wide and long as the car but only half as high: a height of 1.4 gives a box of
    // 0.7.
    box->set_size(Vector3{width, height * 0.5f, length});
    // The raise is added to the centre the collider already has, so building twice on the same
    // objects would lift it by 0.4.
    box->set_center(Vector3::Add(box->get_center(), Vector3{0.0f, 0.2f, 0.0f}));
    // 4.-5.
    spheres = vantor::ArrayOf<Ref<ke::SphereCollider>>::New(4);
    springs = vantor::ArrayOf<Ref<ke::SpringJoint>>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*spheres)[i] = vantor::Cast<ke::SphereCollider>(wheels[i]->get_collider());
        Ref<ke::SphereCollider>((*spheres)[i])->set_radius(i < 2 ? frontRadius : rearRadius);
        (*springs)[i] = wheels[i]->GetComponent<ke::SpringJoint>();
        // Both joints let go of their bodies here and are tied to the car body in step 7, after
        // the wheels have moved. Without this, a joint that arrived connected would not connect
        // afresh at the new place.
        Ref<ke::SpringJoint>((*springs)[i])->set_connectedBody(nullptr);
        Ref<ke::Joint>(GuideJointOf(wheels[i].Get()))->set_connectedBody(nullptr);
    }
    // 6. The wheels placed before the joints connect: the joints take their anchors, and so the springs'
    // rest offsets, from the poses they find.
    Ref<SuspensionSetting> axle = setting;
    // The wheels sit half the ride height below the body's origin: a ride height of 0.3 gives a
    // drop of -0.15.
    const float drop = -0.5f * axle->rideHeight;
    // Half the track goes to each side along x and half the wheelbase to each end along z. A front
    // track of 1.5 and a wheelbase of 2.6 put the front left wheel at (-0.75, drop, 1.3).
    const Vector3 offsets[4] = {{-0.5f * frontTrack, drop, 0.5f * wheelbase},
                                {0.5f * frontTrack, drop, 0.5f * wheelbase},
                                {-0.5f * rearTrack, drop, -0.5f * wheelbase},
                                {0.5f * rearTrack, drop, -0.5f * wheelbase}};
    // The offsets are added to the world position along the world axes and ignore the body's
    // rotation, so they match the car's own axes while the body is unrotated.
    const Vector3 bodyPosition = body->get_position();
    for (int32_t i = 0; i < 4; ++i)
        wheels[i]->set_position(Vector3::Add(bodyPosition, offsets[i]));
    // 7.
    Ref<ke::Rigidbody> bodyRigidbody = body->get_rigidbody();
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<ke::SpringJoint> spring = (*springs)[i];
        spring->set_connectedBody(bodyRigidbody.Get());
        spring->set_spring(axle->spring);
        spring->set_damper(axle->damper);
        // Equal limits leave no slack band in which the spring would stay idle.
        spring->set_minDistance(0.0f);
        spring->set_maxDistance(0.0f);
        // The guide joint is looked up a second time because only the spring joints are kept in an
        // array.
        Ref<ke::Joint>(GuideJointOf(wheels[i].Get()))->set_connectedBody(bodyRigidbody.Get());
    }
    // 8.
    bodyRigidbody->set_mass(bodyMass);
    // 9. The body model, which must be a transform.
    bodyModel = nullptr;
    // The cast gives null for anything but a transform and the model is used right after, so
    // SetBodyModel has to supply the prefab before Build.
    bodyModel = vantor::As<ke::Transform>(
        ke::Object::Instantiate(bodyModelPrefab.Get(), Vector3::Zero(), ke::Quaternion::Identity()));
    Ref<ke::Transform> model = bodyModel;
    // Parented first and then moved by world position, so the model's origin lands on the body's
    // origin whatever local offset the parenting left.
    model->set_parent(body.Get());
    model->set_position(body->get_position());
    // 10. The visual wheels.
    Ref<CarSpec> s = spec;
    wheelVisuals = vantor::ArrayOf<Ref<ke::GameObject>>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<ke::GameObject> visual(vantor::New<ke::GameObject>());
        visual->Construct(vantor::StringNew(texts::kWheelVisualName));
        (*wheelVisuals)[i] = visual;
        Ref<CarAssembler> assembler = visual->AddComponent<CarAssembler>();
        const bool front = i < 2;
        // Tyre size and wheel angle may differ between front and rear, while all four wheels share
        // the garage car's body kit.
        assembler->Assemble(front ? s->frontTyreSize.Get() : s->rearTyreSize.Get(), garageCar->bodyKit.Get(),
                            front ? s->frontWheelAngle : s->rearWheelAngle);
        Ref<ke::Transform> transform = visual->get_transform();
        // As a child of the physics wheel the visual follows its travel and its turning without
        // any code per frame.
        transform->set_parent(wheels[i].Get());
        transform->set_position(wheels[i]->get_position());
        // The assembler sets the rim toward -x, which is outward on the left side. Mirroring x on
        // indices 1 and 3 makes it face outward on the right as well.
        if (i == 1 || i == 3)
            transform->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
    }
    // 11.
    SetFrontWheelRadius(frontRadius);
    SetRearWheelRadius(rearRadius);
}

ke::GameObject* SuspensionRig::GetBodyObject()
{
    return body->GetGameObject();
}

void SuspensionRig::SetFrontWheelRadius(float radius)
{
    // Only the collision spheres change; the frontRadius field and the visual wheels keep their
    // size.
    Ref<ke::SphereCollider>((*spheres)[0])->set_radius(radius);
    Ref<ke::SphereCollider>((*spheres)[1])->set_radius(radius);
}

void SuspensionRig::SetRearWheelRadius(float radius)
{
    Ref<ke::SphereCollider>((*spheres)[2])->set_radius(radius);
    Ref<ke::SphereCollider>((*spheres)[3])->set_radius(radius);
}

namespace
{
void TurnWheelObject(ke::Transform* wheel, float angle)
{
    // The whole local rotation is replaced, so any turn the wheel object had about x or y is lost,
    // not just the old angle about z.
    if (wheel != nullptr)
        Ref<ke::Transform>(wheel)->set_localEulerAngles(Vector3{0.0f, 0.0f, angle});
}
} // namespace

void SuspensionRig::SetFirstAngle(float angle)
{
    // Build does not apply the stored angle, so one set before the wheels are found has to be set
    // again afterwards to show on them.
    firstAngle = angle;
    TurnWheelObject(wheelObjFL.Get(), angle);
    TurnWheelObject(wheelObjFR.Get(), angle);
}

void SuspensionRig::SetSecondAngle(float angle)
{
    secondAngle = angle;
    TurnWheelObject(wheelObjRL.Get(), angle);
    TurnWheelObject(wheelObjRR.Get(), angle);
}

namespace
{
void SuspensionRig_cctor(void*, const Method*)
{
    // Assigns the shared masses anew, so values set before the class constructor runs do not
    // survive it.
    SuspensionRig::wheelMass = 25.0f;
    SuspensionRig::driverMass = 75.0f;
}
// This and the functions below adapt the methods to the registered calling form: self is held in a
// Ref during the call, and the trailing Method argument is not used.
void SuspensionRig_ctor(SuspensionRig* self, const Method*)
{
    Ref<SuspensionRig>(self)->Construct();
}
void SuspensionRig_SetSpec(SuspensionRig* self, GarageCar* car, CarSpec* spec, const Method*)
{
    Ref<SuspensionRig>(self)->SetSpec(car, spec);
}
void SuspensionRig_Build(SuspensionRig* self, const Method*)
{
    Ref<SuspensionRig>(self)->Build();
}
void SuspensionRig_SetBodyModel(SuspensionRig* self, ke::Transform* prefab, const Method*)
{
    Ref<SuspensionRig>(self)->SetBodyModel(prefab);
}
ke::GameObject* SuspensionRig_GetBodyObject(SuspensionRig* self, const Method*)
{
    return Ref<SuspensionRig>(self)->GetBodyObject();
}
void SuspensionRig_SetFrontWheelRadius(SuspensionRig* self, float radius, const Method*)
{
    Ref<SuspensionRig>(self)->SetFrontWheelRadius(radius);
}
void SuspensionRig_SetRearWheelRadius(SuspensionRig* self, float radius, const Method*)
{
    Ref<SuspensionRig>(self)->SetRearWheelRadius(radius);
}
void SuspensionRig_SetFirstAngle(SuspensionRig* self, float angle, const Method*)
{
    Ref<SuspensionRig>(self)->SetFirstAngle(angle);
}
void SuspensionRig_SetSecondAngle(SuspensionRig* self, float angle, const Method*)
{
    Ref<SuspensionRig>(self)->SetSecondAngle(angle);
}
} // namespace

VANTOR_CLASS_BEGIN(SuspensionRig, "", "SuspensionRig", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(wheelMass, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(driverMass, vantor::kFieldPublic)
VANTOR_FIELD(frontRadius, vantor::kFieldPublic)
VANTOR_FIELD(rearRadius, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRR, vantor::kFieldPublic)
VANTOR_FIELD(garageCar, vantor::kFieldPublic)
VANTOR_FIELD(spec, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(length, vantor::kFieldPublic)
VANTOR_FIELD(wheelbase, vantor::kFieldPublic)
VANTOR_FIELD(frontTrack, vantor::kFieldPublic)
VANTOR_FIELD(rearTrack, vantor::kFieldPublic)
VANTOR_FIELD(bodyMass, vantor::kFieldPublic)
VANTOR_FIELD(setting, vantor::kFieldPublic)
VANTOR_FIELD(bodyModel, vantor::kFieldPublic)
VANTOR_FIELD(wheelVisuals, vantor::kFieldPublic)
VANTOR_FIELD(body, vantor::kFieldPublic)
VANTOR_FIELD(spheres, vantor::kFieldPublic)
VANTOR_FIELD(springs, vantor::kFieldPublic)
VANTOR_FIELD(bodyModelPrefab, vantor::kFieldPublic)
VANTOR_FIELD(firstValue, vantor::kFieldPublic)
VANTOR_FIELD(secondValue, vantor::kFieldPublic)
VANTOR_FIELD(thirdValue, vantor::kFieldPublic)
VANTOR_FIELD(firstAngle, vantor::kFieldPublic)
VANTOR_FIELD(secondAngle, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &SuspensionRig_cctor)
VANTOR_METHOD(".ctor", &SuspensionRig_ctor)
VANTOR_METHOD("SetSpec", &SuspensionRig_SetSpec)
VANTOR_METHOD("Build", &SuspensionRig_Build)
VANTOR_METHOD("SetBodyModel", &SuspensionRig_SetBodyModel)
VANTOR_METHOD("GetBodyObject", &SuspensionRig_GetBodyObject)
VANTOR_METHOD("SetFrontWheelRadius", &SuspensionRig_SetFrontWheelRadius)
VANTOR_METHOD("SetRearWheelRadius", &SuspensionRig_SetRearWheelRadius)
VANTOR_METHOD("SetFirstAngle", &SuspensionRig_SetFirstAngle)
VANTOR_METHOD("SetSecondAngle", &SuspensionRig_SetSecondAngle)
VANTOR_CLASS_END()
} // namespace game
