/*
 * Runs one car as a whole: it ties the body and four wheels together, turns their state into
 * events and time penalties, and applies poses, physics switching, specifications and quality
 * levels. Awake finds the body and wheels by name and hooks the body's collision callbacks, so the
 * other methods rely on it having run. Update polls the wheels and the body each frame, while the
 * collision handlers work when BodyDynamics calls them; both raise the public events and may add
 * time through RaceTimer. SetPose, DropToGround, EnablePhysics and FreezePhysics act on the body
 * and wheels found in Awake, and ApplySpec copies a CarSpec into the tyres, drivetrain, gearbox
 * and body mass. The free functions and class tables at the end expose all this to the managed
 * runtime.
 */
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Upgrades.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
// An event without subscribers is null, so firing it does nothing and callers need no check of
// their own.
void Fire(vantor::Action* action)
{
    if (action != nullptr)
        vantor::DelegateInvoke<void>(action);
}

bool Holds(vantor::ManagedString* name, const char* text)
{
    return vantor::StringContainsUtf8(name, text);
}

// Reached only behind the offTrackPenalty and collisionPenalty switches, so a car with both
// switched off needs no RaceTimer in its scene.
void AddPenalty(float seconds)
{
    Ref<RaceTimer>(RaceTimer::instance)->AddPenalty(seconds);
}

ke::Rigidbody* BodyOf(ke::Transform* transform)
{
    return Ref<ke::Transform>(transform)->get_rigidbody();
}

// Declared ahead of their definitions because Awake takes their addresses through MethodOf. The
// unnamed namespace further down is the same one, so these are the functions defined there.
void CarController_OnBodyCollision(CarController* self, ke::Collision* collision, const Method*);
void CarController_OnBodyCollisionStay(CarController* self, ke::Collision* collision, const Method*);
} // namespace

ObjectHitHandler* ObjectHitHandler::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<ObjectHitHandler>(target, method);
}

// OnBodyCollision passes 1 or 2 here; a hit on anything else does not raise the object hit event.
void ObjectHitHandler::Invoke(int32_t kind)
{
    vantor::DelegateInvoke<void>(this, kind);
}

// The body and wheels must sit below the car root under the fixed names and carry their components
// before this runs. The spec, drivetrain and gearbox are not looked up here; they have to be
// assigned from outside before the methods that use them are called.
void CarController::Awake()
{
    Ref<ke::Transform> root = GetTransform();
    body = root->Find(vantor::StringNew(texts::kCarBodyName));
    wheelObjFL = root->Find(vantor::StringNew(texts::kWheelNameFL));
    wheelObjFR = root->Find(vantor::StringNew(texts::kWheelNameFR));
    wheelObjRL = root->Find(vantor::StringNew(texts::kWheelNameRL));
    wheelObjRR = root->Find(vantor::StringNew(texts::kWheelNameRR));
    bodyMotion = body->GetComponent<BodyDynamics>();
    // Collisions are reported by the body's BodyDynamics and not by the car root, so the car binds
    // its own handlers to that component.
    Ref<BodyCollisionHandler> enter =
        BodyCollisionHandler::New(this, vantor::MethodOf<&CarController_OnBodyCollision>());
    Ref<BodyCollisionHandler> stay =
        BodyCollisionHandler::New(this, vantor::MethodOf<&CarController_OnBodyCollisionStay>());
    // Combining adds this handler to those already registered; a plain assignment would drop other
    // listeners. Combine returns the base delegate type, hence the cast.
    bodyMotion->collisionEntered = static_cast<BodyCollisionHandler*>(
        vantor::DelegateCombine(bodyMotion->collisionEntered.Get(), enter.Get()));
    bodyMotion->collisionStaying = static_cast<BodyCollisionHandler*>(
        vantor::DelegateCombine(bodyMotion->collisionStaying.Get(), stay.Get()));
    wheelFL = wheelObjFL->GetComponent<CarWheel>();
    wheelFR = wheelObjFR->GetComponent<CarWheel>();
    wheelRL = wheelObjRL->GetComponent<CarWheel>();
    wheelRR = wheelObjRR->GetComponent<CarWheel>();
    tyreFL = wheelObjFL->GetComponent<TyreModel>();
    tyreFR = wheelObjFR->GetComponent<TyreModel>();
    tyreRL = wheelObjRL->GetComponent<TyreModel>();
    tyreRR = wheelObjRR->GetComponent<TyreModel>();
}

void CarController::Start()
{
    // The group takes over the handlers that triggerZoneEvent holds at this moment, so a listener
    // has to subscribe before Start to be called when a zone is passed. A scene without a trigger
    // group skips this.
    if (Ref<TriggerGroup> group = TriggerGroup::instance)
        group->onZonePassed = static_cast<vantor::Action*>(
            vantor::DelegateCombine(group->onZonePassed.Get(), triggerZoneEvent.Get()));
    FindQualityObjects();
}

// Searches below the body by name, so Awake must have found the body first. ApplyQualityLevel
// calls this too when it runs before Start.
void CarController::FindQualityObjects()
{
    Ref<ke::GameObject> bodyGameObject = body->GetGameObject();
    qualityObjectA =
        ChildSearch::FindFirstByName(bodyGameObject.Get(), vantor::StringNew(texts::kQualityObjectNameA));
    qualityObjectB =
        ChildSearch::FindFirstByName(bodyGameObject.Get(), vantor::StringNew(texts::kQualityObjectNameB));
}

// The wheel and penalty events report a state, not a change: they fire again in each frame as long
// as the condition holds. A listener that wants one reaction per incident has to remember that
// itself.
void CarController::Update()
{
    // Once the body object is gone there is nothing to watch, and the reads below would fail.
    if (!ke::Object::Exists(body.Get()))
        return;
    const float dt = ke::Time::get_deltaTime();
    // 1. Wheels off the track (surface kinds 2 and 3).
    int32_t off = 0;
    for (const Ref<CarWheel>& wheel : {wheelFL, wheelFR, wheelRL, wheelRR})
        if (wheel->surfaceKind == 2 || wheel->surfaceKind == 3)
            ++off;
    // The two cases exclude each other: with four wheels off only the four-wheel event fires, not
    // the three-wheel one as well. Two wheels or fewer count as on the track.
    if (off == 4)
    {
        // The event does not depend on the penalty switch. With the switch on, each frame adds its
        // own length, so two seconds with all wheels off cost two extra seconds at any frame rate.
        Fire(fourWheelsOffEvent.Get());
        if (offTrackPenalty)
            AddPenalty(dt);
    }
    else if (off == 3)
    {
        Fire(threeWheelsOffEvent.Get());
    }
    // 2.
    Ref<BodyDynamics> motion = bodyMotion;
    // Needs all three at once: speed above the limit, a gear other than 0, and the flag set on the
    // body. This only raises the event; no time is added here.
    if (motion->speed > kPenaltySpeed && Ref<Gearbox>(gearbox)->gear != 0 && motion->penaltyFlag)
        Fire(penaltyEvent.Get());
    // 3. Overturn watch: the time upside down falls again while upright.
    if (body->GetUpAxis().y < 0.0f)
    {
        // Time upside down accumulates and drains at the same rate: 1.0 s overturned followed by
        // 0.4 s upright leaves 0.6 s. A car that rolls back and forth can therefore still reach
        // the limit, while a short tumble fades away.
        overturnedTime += dt;
        if (overturnedTime >= kOverturnSeconds)
        {
            // Starting again from zero makes the event repeat after another full kOverturnSeconds
            // if the car is still upside down, instead of firing in every frame.
            overturnedTime = 0.0f;
            Fire(overturnedEvent.Get());
        }
    }
    else
    {
        overturnedTime = ke::Mathf::Max(overturnedTime - dt, 0.0f);
    }
}

// Classifies the object hit by text inside its name, then raises events, plays a sound scaled by
// impact speed, and charges the penalty. The order matters for listeners: the object hit event
// comes first, then the general collision event, and the hard hit event last.
void CarController::OnBodyCollision(ke::Collision* collisionArg)
{
    Ref<ke::Collision> collision(collisionArg);
    // 1.
    Ref<vantor::ManagedString> name = Ref<ke::Transform>(collision->GetTransform())->get_name();
    // An ignored object ends the handling here, before events, sound and the collision count.
    if (Holds(name.Get(), texts::kCollisionIgnoreText))
        return;
    // 2.-3.
    const float v = Vector3::Length(collision->GetRelativeVelocity());
    // Looked up at the first collision that counts and kept for later ones.
    if (!impactSounds)
        impactSounds = body->GetComponentInSelfOrChildren<ImpactSounds>();
    // 4.
    int32_t kind = 0;
    if (Holds(name.Get(), texts::kCollisionKind1Text))
    {
        kind = 1;
        if (objectHitEvent)
            objectHitEvent->Invoke(1);
    }
    // This is a separate test and not an else: a name that contains texts of both kinds raises the
    // event with 1 and then with 2, and counts as kind 2 afterwards.
    if (Holds(name.Get(), texts::kCollisionKind2Texts[0]) ||
        Holds(name.Get(), texts::kCollisionKind2Texts[1]))
    {
        kind = 2;
        if (objectHitEvent)
            objectHitEvent->Invoke(2);
    }
    Fire(collisionEvent.Get());
    // 5.
    const float e = ke::Mathf::Min(v * 0.03f, 1.0f);
    // The strength e grows with the relative speed and stops at 1: a speed of 20 gives 0.6, and
    // from about 33.4 upwards it is full. The volume then scales e by the sound factor and the
    // player's effects volume.
    Ref<SoundManager> sounds = SoundManager::GetInstance();
    const float volume = e * sounds->SoundFactorE * sounds->GetEffectsVolume();
    if (kind != 0)
        impactSounds->PlayObjectHit(volume * 4.0f);
    else
        impactSounds->PlayImpact(volume);
    // 6.
    if (collisionPenalty)
    {
        // Charges the frame in which contact begins; OnBodyCollisionStay charges the frames that
        // follow, so a long scrape costs about as much time as it lasts.
        AddPenalty(ke::Time::get_deltaTime());
        // Every fourth counted collision costs one extra second: the counter passes 3, the second
        // is added, and counting starts again from 0. Collisions are not counted while the penalty
        // is switched off.
        if (++collisionCount > 3)
        {
            AddPenalty(1.0f);
            collisionCount = 0;
        }
    }
    // 7.
    if (e >= 0.5f && kind == 0)
        Fire(hardHitEvent.Get());
}

// Adds contact time only. It raises no event, plays no sound and leaves collisionCount alone, so
// one long contact counts as one collision.
void CarController::OnBodyCollisionStay(ke::Collision*)
{
    if (collisionPenalty)
        AddPenalty(ke::Time::get_deltaTime());
}

// Places the body at p with Euler angles e [degrees] and sets each wheel at its corner as given by
// the specification, so spec must be assigned first. The wheels are moved explicitly because each
// has its own rigid body.
void CarController::SetPose(Vector3 p, Vector3 e)
{
    Ref<CarSpec> s = spec;
    body->set_position(p);
    body->SetEulerAngles(e);
    // The wheel centres lie half the ride height below p; a ride height of 0.2 puts them 0.1
    // lower.
    const float h = Ref<SuspensionSetting>(s->suspension2)->rideHeight;
    // The factor halves a length and turns millimetres into metres: a track of 1500 mm gives 0.75
    // m to each side, and a wheelbase of 2600 mm puts the axles 1.3 m ahead of and behind p.
    const float front = 0.0005f * float(s->frontTrackMm);
    const float rear = 0.0005f * float(s->rearTrackMm);
    const float axle = 0.0005f * float(s->wheelbaseMm);
    const Vector3 offsets[4] = {{-front, -0.5f * h, axle},
                                {front, -0.5f * h, axle},
                                {-rear, -0.5f * h, -axle},
                                {rear, -0.5f * h, -axle}};
    // The corners turn with the body: at a yawed pose world-axis offsets would put each wheel at another
    // corner, and the joints would drag it across.
    const ke::Quaternion turn = ke::Quaternion::FromEulerDegrees(e);
    // Same order as the offsets above: front left, front right, rear left, rear right. Changing
    // one list without the other would swap corners.
    const Ref<ke::Transform> wheels[4] = {wheelObjFL, wheelObjFR, wheelObjRL, wheelObjRR};
    for (int32_t i = 0; i < 4; ++i)
    {
        wheels[i]->set_position(Vector3::Add(p, ke::Quaternion::RotateVector(turn, offsets[i])));
        wheels[i]->SetEulerAngles(e);
    }
    // A car placed outside a race scene (garage, showroom) has no director to tell.
    if (Ref<CameraDirector> director = CameraDirector::instance)
        director->ResetActiveCamera();
}

// Only creates the iterator; nothing happens until it is run as a coroutine, whose steps are in
// MoveNext.
vantor::Object* CarController::ResetCameraNextFrame()
{
    return vantor::New<CameraResetIterator>();
}

// The first call hands out a wait for the end of the frame, and the second, made after that wait,
// resets the camera and ends. Later calls find state 2, do nothing and return false.
bool CameraResetIterator::MoveNext()
{
    if (state == 0)
    {
        state = 1;
        current = ke::WaitForEndOfFrame::New();
        return true;
    }
    if (state == 1)
    {
        // The state moves on before the reset is called, so the reset cannot be run a second time
        // by another call.
        state = 2;
        current = nullptr;
        Ref<CameraDirector>(CameraDirector::instance)->ResetActiveCamera();
    }
    return false;
}

// Iterators of this kind run once, so restarting is refused; ResetCameraNextFrame gives a fresh
// one for each use.
void CameraResetIterator::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}

// Lowers the car so that the wheels touch the ground beneath them. The left wheel of each axle is
// measured for both sides, and its collider must be a sphere, since the radius is read from it.
void CarController::DropToGround()
{
    const float rf =
        Ref<ke::SphereCollider>(vantor::Cast<ke::SphereCollider>(wheelObjFL->get_collider()))->get_radius();
    const float rr =
        Ref<ke::SphereCollider>(vantor::Cast<ke::SphereCollider>(wheelObjRL->get_collider()))->get_radius();
    // One hit record serves both rays, which works because the front distance is copied out before
    // the rear ray overwrites it. Both distances are measured before anything moves.
    ke::RaycastHit hit{};
    const float df =
        ke::Physics::Raycast(wheelObjFL->get_position(), Vector3::NegAxisY(), hit) ? hit.m_Distance : 0.0f;
    const float dr =
        ke::Physics::Raycast(wheelObjRL->get_position(), Vector3::NegAxisY(), hit) ? hit.m_Distance : 0.0f;
    // The ray starts at the wheel centre, which has to end up one radius above the ground: with a
    // distance of 0.8 and a radius of 0.3 the axle drops by 0.5. A centre closer to the ground
    // than its radius gives a negative drop and is lifted.
    const Vector3 frontDrop{0.0f, -(df - rf), 0.0f};
    const Vector3 rearDrop{0.0f, -(dr - rr), 0.0f};
    // The body follows the front axle; the rear wheels use their own distance, so on uneven ground
    // they may move by a different amount.
    for (const Ref<ke::Transform>& t : {body, wheelObjFL, wheelObjFR})
        t->set_position(Vector3::Add(t->get_position(), frontDrop));
    for (const Ref<ke::Transform>& t : {wheelObjRL, wheelObjRR})
        t->set_position(Vector3::Add(t->get_position(), rearDrop));
}

// Counterpart of FreezePhysics: the rigid bodies become dynamic again, and body motion and
// drivetrain resume.
void CarController::EnablePhysics()
{
    SetLayerOnSelf(vantor::StringNew(texts::kCarLayer));
    frozen = false;
    Ref<ke::Rigidbody>(BodyOf(body.Get()))->set_isKinematic(false);
    bodyMotion->set_enabled(true);
    Ref<Drivetrain>(drivetrain)->enabled = true;
    for (const Ref<CarWheel>& wheel : {wheelFL, wheelFR, wheelRL, wheelRR})
    {
        Ref<ke::Rigidbody>(wheel->get_rigidbody())->set_isKinematic(false);
        wheel->forcesEnabled = true;
    }
    // Must come after SetLayerOnSelf at the top, which puts the car layer on the whole hierarchy
    // including the wheels; in the other order the wheels would lose their own layer.
    Ref<vantor::ManagedString> wheelLayer = vantor::StringNew(texts::kWheelLayer);
    for (const Ref<ke::Transform>& wheel : {wheelObjFL, wheelObjFR, wheelObjRL, wheelObjRR})
        SetLayer(wheel->GetGameObject(), wheelLayer.Get());
}

// Makes the body and wheels kinematic, so forces no longer move them, and stops the body motion
// and drivetrain scripts. The layer is set recursively from the root, so the wheels get the frozen
// layer too, until EnablePhysics gives them back their own.
void CarController::FreezePhysics()
{
    SetLayerOnSelf(vantor::StringNew(texts::kFrozenCarLayer));
    frozen = true;
    for (const Ref<ke::Transform>& t : {body, wheelObjFL, wheelObjFR, wheelObjRL, wheelObjRR})
        Ref<ke::Rigidbody>(BodyOf(t.Get()))->set_isKinematic(true);
    bodyMotion->set_enabled(false);
    Ref<Drivetrain>(drivetrain)->enabled = false;
}

void CarController::ClearSkidMarks()
{
    // The front left wheel answers for all four: either every wheel has skid marks or none has.
    if (!wheelFL->skidMarks)
        return;
    for (const Ref<CarWheel>& wheel : {wheelFL, wheelFR, wheelRL, wheelRR})
        Ref<SkidMarks>(wheel->skidMarks)->Reset();
}

// Loads the material once and gives it to all four wheel colliders, which need to exist already.
void CarController::SetWheelMaterial(const char* path)
{
    // A resource of another type gives none (the world's default).
    Ref<ke::PhysicMaterial> material = vantor::As<ke::PhysicMaterial>(
        ke::Resources::Load(vantor::StringNew(path), ke::TypeOf<ke::PhysicMaterial>()));
    for (const Ref<ke::Transform>& wheel : {wheelObjFL, wheelObjFR, wheelObjRL, wheelObjRR})
        Ref<ke::Collider>(wheel->get_collider())->set_material(material.Get());
}

void CarController::SetPhysicMaterialA()
{
    SetWheelMaterial(texts::kWheelPhysicMaterialA);
}

void CarController::SetPhysicMaterialB()
{
    SetWheelMaterial(texts::kWheelPhysicMaterialB);
}

// Copies the specification into the running parts. The spec, drivetrain, gearbox and pedals must
// be assigned and Awake must have run. It sets values outright instead of adding to them, so it
// can be called again after the spec changes.
void CarController::ApplySpec()
{
    Ref<CarSpec> s = spec;
    // 1.
    tyreFL->SetTypeIndex(s->frontTyreType);
    tyreFR->SetTypeIndex(s->frontTyreType);
    tyreRL->SetTypeIndex(s->rearTyreType);
    tyreRR->SetTypeIndex(s->rearTyreType);
    // 2. Peak torque '@' its rpm, the unit removed.
    Ref<vantor::ManagedString> torque =
        vantor::StringReplace(s->torqueText.Get(), vantor::StringNew(texts::kPowerUnitText), nullptr);
    // With the unit removed, a text such as 400@4500 splits into a peak torque of 400 and 4500
    // rpm. Both halves must be plain numbers with a decimal point, since they are parsed
    // independently of the player's language.
    Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>> parts = vantor::StringSplit(torque.Get(), u'@');
    Ref<Drivetrain> d = drivetrain;
    d->peakTorque = vantor::SingleParseInvariant((*parts)[0].Get());
    d->peakTorqueRpm = vantor::SingleParseInvariant((*parts)[1].Get());
    // 3. The specification's own upgrade levels of the brake, engine and shift kinds.
    const int32_t brakeValue =
        Ref<UpgradeLevel>(UpgradeCategoryA::GetLevel(s->upgradeLevelKind1))->GetValue();
    const int32_t rpmBonus =
        Ref<UpgradeLevel>(UpgradeCategoryB::GetLevel(s->upgradeLevelKind2))->GetIntBonus();
    // This bonus shortens the shift: a shift time of 0.30 less a bonus of 0.10 gives a clutch time
    // of 0.20. The lower bound of 0.05 keeps a large bonus from making the time zero or negative.
    const float shiftBonus =
        Ref<UpgradeLevel>(UpgradeCategoryC::GetLevel(s->upgradeLevelKind4))->GetFloatBonus();
    // 4.
    d->SetFrontShare(s->frontDriveShare);
    d->SetRearShare(s->rearDriveShare);
    d->maxRpm = float(s->maxRpm);
    // The engine upgrade raises only the limiter: a redline of 7000 with a bonus of 300 gives
    // 7300, while maxRpm stays as specified.
    d->limiterRpm = float(rpmBonus + s->redlineRpm);
    d->specValueA = float(s->engineFigureA);
    d->specValueB = float(s->engineFigureB);
    d->accelScale = s->outputScale;
    d->engineBrakeFactor = s->outputBlend;
    d->brakeTorque = float(brakeValue);
    // 5.
    Ref<Gearbox> g = gearbox;
    g->ratios = s->gearRatios;
    g->finalDrive = s->finalDrive;
    // 6.
    Ref<Pedals>(d->pedals)->clutchTime = ke::Mathf::Max(s->shiftTime - shiftBonus, 0.05f);
    // 7.-8.
    d->BuildTorqueCurve();
    // The driver's mass is added on top, so the specification has to give the car's mass without a
    // driver.
    Ref<ke::Rigidbody>(BodyOf(body.Get()))->set_mass(float(s->massKg) + SuspensionRig::driverMass);
}

// Level 0 selects the low body shader; any other value selects the high one and shows both quality
// objects, with no steps in between.
void CarController::ApplyQualityLevel(int32_t level)
{
    // The race set-up applies the level in the frame that built the car, before its Start.
    if (!qualityObjectA || !qualityObjectB)
        FindQualityObjects();
    Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(qualityPart->get_renderer());
    Ref<ke::Material> material = renderer->get_material();
    if (level != 0)
    {
        material->set_shader(ke::Shader::Find(vantor::StringNew(texts::kBodyShaderHigh)));
        Ref<ke::GameObject>(qualityObjectA->GetGameObject())->SetActive(true);
        Ref<ke::GameObject>(qualityObjectB->GetGameObject())->SetActive(true);
        return;
    }
    material->set_shader(ke::Shader::Find(vantor::StringNew(texts::kBodyShaderLow)));
    // At the low level the two objects are hidden only if the garage car's value is 0; for other
    // values they stay as they were, shown or hidden.
    if (Ref<GarageCar>(garageCar)->GetSpecInt() == 0)
    {
        Ref<ke::GameObject>(qualityObjectA->GetGameObject())->SetActive(false);
        Ref<ke::GameObject>(qualityObjectB->GetGameObject())->SetActive(false);
    }
}

void CarController::SetLayerOnSelf(vantor::ManagedString* layerName)
{
    SetLayer(GetGameObject(), layerName);
}

// Static, so it also serves objects other than the car. The layer goes to the target and
// everything below it, which overwrites layers set earlier on its children.
void CarController::SetLayer(ke::GameObject* target, vantor::ManagedString* layerName)
{
    LayerUtil::SetLayerRecursively(Ref<ke::GameObject>(target)->get_transform(), layerName);
}

namespace
{
// From here on, thin adapters give each member function the plain form that the class tables
// register, with a trailing method pointer they do not use. Game logic belongs in the members, not
// here.
void ObjectHitHandler_ctor(ObjectHitHandler* self, vantor::Object* target, void* method, const Method*)
{
    // The runtime passes the bound method as an untyped pointer, which is turned back into a
    // Method before the delegate stores it.
    vantor::DelegateInitialize(Ref<ObjectHitHandler>(self).ptr, target, static_cast<const Method*>(method));
}
void ObjectHitHandler_Invoke(ObjectHitHandler* self, int32_t kind, const Method*)
{
    Ref<ObjectHitHandler>(self)->Invoke(kind);
}
void CarController_ctor(CarController* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CarController>(self).Get());
}
void CarController_Awake(CarController* self, const Method*)
{
    Ref<CarController>(self)->Awake();
}
void CarController_Start(CarController* self, const Method*)
{
    Ref<CarController>(self)->Start();
}
void CarController_Update(CarController* self, const Method*)
{
    Ref<CarController>(self)->Update();
}
void CarController_OnBodyCollision(CarController* self, ke::Collision* collision, const Method*)
{
    Ref<CarController>(self)->OnBodyCollision(collision);
}
void CarController_OnBodyCollisionStay(CarController* self, ke::Collision* collision, const Method*)
{
    Ref<CarController>(self)->OnBodyCollisionStay(collision);
}
void CarController_SetPose(CarController* self, Vector3 p, Vector3 e, const Method*)
{
    Ref<CarController>(self)->SetPose(p, e);
}
void CarController_DropToGround(CarController* self, const Method*)
{
    Ref<CarController>(self)->DropToGround();
}
void CarController_EnablePhysics(CarController* self, const Method*)
{
    Ref<CarController>(self)->EnablePhysics();
}
void CarController_FreezePhysics(CarController* self, const Method*)
{
    Ref<CarController>(self)->FreezePhysics();
}
void CarController_ClearSkidMarks(CarController* self, const Method*)
{
    Ref<CarController>(self)->ClearSkidMarks();
}
void CarController_SetPhysicMaterialA(CarController* self, const Method*)
{
    Ref<CarController>(self)->SetPhysicMaterialA();
}
void CarController_SetPhysicMaterialB(CarController* self, const Method*)
{
    Ref<CarController>(self)->SetPhysicMaterialB();
}
void CarController_ApplySpec(CarController* self, const Method*)
{
    Ref<CarController>(self)->ApplySpec();
}
void CarController_ApplyQualityLevel(CarController* self, int32_t level, const Method*)
{
    Ref<CarController>(self)->ApplyQualityLevel(level);
}
void CarController_SetLayerOnSelf(CarController* self, vantor::ManagedString* layer, const Method*)
{
    Ref<CarController>(self)->SetLayerOnSelf(layer);
}
// Takes no self argument because SetLayer is static, and it is registered below as a static method
// to match.
void CarController_SetLayer(ke::GameObject* target, vantor::ManagedString* layer, const Method*)
{
    CarController::SetLayer(target, layer);
}
vantor::Object* CarController_ResetCameraNextFrame(CarController* self, const Method*)
{
    return Ref<CarController>(self)->ResetCameraNextFrame();
}
bool CameraResetIterator_MoveNext(CameraResetIterator* self, const Method*)
{
    return Ref<CameraResetIterator>(self)->MoveNext();
}
// Gives the wait object after the first MoveNext and null once the iterator has finished.
Ref<vantor::Object> CameraResetIterator_get_Current(CameraResetIterator* self, const Method*)
{
    return Ref<CameraResetIterator>(self)->GetCurrent();
}
void CameraResetIterator_Reset(CameraResetIterator* self, const Method*)
{
    Ref<CameraResetIterator>(self)->Reset();
}
} // namespace

// Registers the delegate with the runtime under the given name. The adapters above must be
// declared before this table, since it takes their addresses.
VANTOR_CLASS_BEGIN(ObjectHitHandler, "", "ObjectHitHandler", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &ObjectHitHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &ObjectHitHandler_Invoke)
VANTOR_CLASS_END()

CarSetupSettings* CarController::GetSetupSettings()
{
    // Created on first request and then kept, so callers share one object, never get null, and see
    // each other's changes to it.
    if (setupSettings.Get() == nullptr)
        setupSettings = vantor::New<CarSetupSettings>();
    return setupSettings.Get();
}

namespace
{
CarSetupSettings* CarController_GetSetupSettings(CarController* self, const vantor::Method*)
{
    return vantor::Ref<CarController>(self)->GetSetupSettings();
}
} // namespace

// Registers the settings object that GetSetupSettings creates, with its three values as public
// fields.
VANTOR_CLASS_BEGIN(CarSetupSettings, "", "CarSetupSettings", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(firstFlag, vantor::kFieldPublic)
VANTOR_FIELD(secondFlag, vantor::kFieldPublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarController, "", "CarController", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(objectHitEvent, vantor::kFieldPublic)
VANTOR_FIELD(collisionEvent, vantor::kFieldPublic)
VANTOR_FIELD(hardHitEvent, vantor::kFieldPublic)
VANTOR_FIELD(overturnedEvent, vantor::kFieldPublic)
VANTOR_FIELD(threeWheelsOffEvent, vantor::kFieldPublic)
VANTOR_FIELD(fourWheelsOffEvent, vantor::kFieldPublic)
VANTOR_FIELD(triggerZoneEvent, vantor::kFieldPublic)
VANTOR_FIELD(penaltyEvent, vantor::kFieldPublic)
VANTOR_FIELD(garageCar, vantor::kFieldPublic)
VANTOR_FIELD(spec, vantor::kFieldPublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(gearbox, vantor::kFieldPublic)
VANTOR_FIELD(backfire, vantor::kFieldPublic)
VANTOR_FIELD(steering, vantor::kFieldPublic)
VANTOR_FIELD(ghost, vantor::kFieldPublic)
VANTOR_FIELD(bodyMotion, vantor::kFieldPublic)
VANTOR_FIELD(wheelFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelRR, vantor::kFieldPublic)
VANTOR_FIELD(tyreFL, vantor::kFieldPublic)
VANTOR_FIELD(tyreFR, vantor::kFieldPublic)
VANTOR_FIELD(tyreRL, vantor::kFieldPublic)
VANTOR_FIELD(tyreRR, vantor::kFieldPublic)
VANTOR_FIELD(bodyObject, vantor::kFieldPublic)
VANTOR_FIELD(body, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRR, vantor::kFieldPublic)
VANTOR_FIELD(rig, vantor::kFieldPublic)
VANTOR_FIELD(companion, vantor::kFieldPublic)
VANTOR_FIELD(paintPart, vantor::kFieldPublic)
VANTOR_FIELD(secondPaintPart, vantor::kFieldPublic)
VANTOR_FIELD(qualityPart, vantor::kFieldPublic)
VANTOR_FIELD(rimParts, vantor::kFieldPublic)
VANTOR_FIELD(qualityObjectA, vantor::kFieldPublic)
VANTOR_FIELD(qualityObjectB, vantor::kFieldPublic)
VANTOR_FIELD(waypointDriver, vantor::kFieldPublic)
VANTOR_FIELD(frozen, vantor::kFieldPublic)
VANTOR_FIELD(autoDriven, vantor::kFieldPublic)
VANTOR_FIELD(offTrackPenalty, vantor::kFieldPublic)
VANTOR_FIELD(collisionPenalty, vantor::kFieldPublic)
VANTOR_FIELD(impactSounds, vantor::kFieldPublic)
VANTOR_FIELD(collisionCount, vantor::kFieldPublic)
VANTOR_FIELD(overturnedTime, vantor::kFieldPublic)
VANTOR_FIELD(setupSettings, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarController_ctor)
VANTOR_METHOD("Awake", &CarController_Awake)
VANTOR_METHOD("Start", &CarController_Start)
VANTOR_METHOD("Update", &CarController_Update)
VANTOR_METHOD("OnBodyCollision", &CarController_OnBodyCollision)
VANTOR_METHOD("OnBodyCollisionStay", &CarController_OnBodyCollisionStay)
VANTOR_METHOD("SetPose", &CarController_SetPose)
VANTOR_METHOD("DropToGround", &CarController_DropToGround)
VANTOR_METHOD("EnablePhysics", &CarController_EnablePhysics)
VANTOR_METHOD("FreezePhysics", &CarController_FreezePhysics)
VANTOR_METHOD("ClearSkidMarks", &CarController_ClearSkidMarks)
VANTOR_METHOD("SetPhysicMaterialA", &CarController_SetPhysicMaterialA)
VANTOR_METHOD("SetPhysicMaterialB", &CarController_SetPhysicMaterialB)
VANTOR_METHOD("ApplySpec", &CarController_ApplySpec)
VANTOR_METHOD("ApplyQualityLevel", &CarController_ApplyQualityLevel)
VANTOR_METHOD("SetLayerOnSelf", &CarController_SetLayerOnSelf)
VANTOR_STATIC_METHOD("SetLayer", &CarController_SetLayer)
VANTOR_METHOD("ResetCameraNextFrame", &CarController_ResetCameraNextFrame)
VANTOR_METHOD("GetSetupSettings", &CarController_GetSetupSettings)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraResetIterator, "", "CarController/CameraResetIterator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &CameraResetIterator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &CameraResetIterator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &CameraResetIterator_Reset)
VANTOR_CLASS_END()
} // namespace game
