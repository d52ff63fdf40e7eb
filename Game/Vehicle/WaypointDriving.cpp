/*
 * Drives a car along a chain of marker objects. The course gathers its child objects as markers in
 * Awake and publishes itself in a static; the driver picks that up in Start, so the course has to
 * be awake first. Each Update then chooses the current marker and turns the steer value towards a
 * limit on one side or the other. The index, the last distance and the steer value carry over
 * between frames.
 */
#include "Game/Vehicle/WaypointDriving.h"

#include "Game/Data/GarageCar.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Mathf;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// The course that woke last. A driver copies it once in Start, so a later course does not redirect
// drivers already running.
vantor::Ref<WaypointCourse> WaypointCourse::instance;

namespace
{
constexpr float kNearDistance = 12.0f; // [m] markers this close may be skipped
constexpr float kPassDistance = 6.0f;  // [m] a marker this close is passed
constexpr float kSkipBearing = 80.0f;  // [degrees]
constexpr float kTurnGain = 16.0f;     // steering degrees per second per degree of bearing

// Uses the renderer and its material without a check, so each marker needs both.
void Paint(ke::GameObject* marker, ke::Color color)
{
    Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(Ref<ke::GameObject>(marker)->get_renderer());
    Ref<ke::Material>(renderer->get_material())->SetMainColor(color);
}
} // namespace

void WaypointCourse::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    markers = vantor::New<MarkerList>();
}

// Direct children become markers in child order, which is therefore the driving order.
void WaypointCourse::Awake()
{
    instance = this;
    Ref<ke::Transform> own = GetTransform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        markers->Add(Ref<ke::Transform>(own->GetChild(i))->GetGameObject());
}

// The car is fetched first because the remaining steps go through it. Both front wheel objects
// need at least one child, whose transform serves as the reference for the bearings.
void WaypointDriver::Start()
{
    car = GetComponent<CarController>();
    car->waypointDriver = this;
    car->autoDriven = true;
    course = WaypointCourse::instance;
    leftRef = Ref<ke::Transform>(car->wheelObjFL)->GetChild(0);
    rightRef = Ref<ke::Transform>(car->wheelObjFR)->GetChild(0);
}

void WaypointDriver::Update()
{
    PickTarget();
    SteerToTarget();
}

void WaypointDriver::PickTarget()
{
    currentMarker = Ref<WaypointCourse::MarkerList>(Ref<WaypointCourse>(course)->markers)->At(index);
    Paint(currentMarker.Get(), ke::Color{1.0f, 0.0f, 0.0f, 1.0f});
    Ref<ke::Transform> body = car->body;
    const Vector3 markerPosition = Ref<ke::Transform>(currentMarker->get_transform())->get_position();
    const Vector3 toMarker = Vector3::Subtract(markerPosition, body->get_position());
    // toMarker is not normalised, so the projection grows with the distance ahead and is negative
    // for a marker behind the car. It is held against a new random number each frame. The distance
    // here is still the one from the previous frame, as it is refreshed below.
    if (Vector3::Dot(toMarker, body->GetForwardAxis()) < ke::Random::get_value() && distance < kNearDistance)
        Advance();
    distance = Vector3::Distance(body->get_position(), markerPosition);
    if (distance < kPassDistance)
        Advance();
}

// The marker being left is painted white before the index moves on. After the last one the course
// starts over: with 4 markers, index 3 becomes 4 and is then set to 0.
void WaypointDriver::Advance()
{
    Ref<WaypointCourse::MarkerList> list = Ref<WaypointCourse>(course)->markers;
    Paint(list->At(index).Get(), ke::Color{1.0f, 1.0f, 1.0f, 1.0f});
    const int32_t old = index++;
    if (old >= list->Count() - 1)
        index = 0;
}

void WaypointDriver::SteerToTarget()
{
    if (!currentMarker)
        return;
    // Equal bearings cancel out; 10 on the right and -20 on the left give 15.
    const float diff =
        (Bearing(rightRef.Get(), currentMarker.Get()) - Bearing(leftRef.Get(), currentMarker.Get())) * 0.5f;
    // A near marker this far to the side is given up, and steer keeps its value for this frame.
    if (Mathf::Abs(diff) > kSkipBearing && distance < kNearDistance)
    {
        Advance();
        return;
    }
    // The step grows with the bearing: 10 degrees over 0.02 s gives 10 * 0.02 * 16 = 3.2.
    const float d = Mathf::Abs(diff) * ke::Time::get_deltaTime() * kTurnGain;
    const float m = Ref<GarageCar>(car->garageCar)->setupValue;
    // A positive difference lowers steer, and the clamp acts on the side being approached: -28
    // less 3.2 stops at -30 when m is 30. A difference of 0 makes the step 0.
    if (diff > 0.0f)
        steer = Mathf::Max(steer - d, -m);
    else
        steer = Mathf::Min(steer + d, m);
}

// Works in the reference's own space and ignores height: 0 is straight along its +z, positive lies
// towards +x, and a local x = 1, z = 1 gives 45.
float WaypointDriver::Bearing(ke::Transform* reference, ke::GameObject* target)
{
    const Vector3 position = Ref<ke::Transform>(Ref<ke::GameObject>(target)->get_transform())->get_position();
    const Vector3 local = Ref<ke::Transform>(reference)->InverseTransformPoint(position);
    return Mathf::Atan2(local.x, local.z) * 57.29578f;
}

namespace
{
void WaypointCourse_ctor(WaypointCourse* self, const Method*)
{
    Ref<WaypointCourse>(self)->Construct();
}
void WaypointCourse_Awake(WaypointCourse* self, const Method*)
{
    Ref<WaypointCourse>(self)->Awake();
}
// Runs the base constructor alone; car, course and the two references are filled in by Start.
void WaypointDriver_ctor(WaypointDriver* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<WaypointDriver>(self).Get());
}
void WaypointDriver_Start(WaypointDriver* self, const Method*)
{
    Ref<WaypointDriver>(self)->Start();
}
void WaypointDriver_Update(WaypointDriver* self, const Method*)
{
    Ref<WaypointDriver>(self)->Update();
}
void WaypointDriver_PickTarget(WaypointDriver* self, const Method*)
{
    Ref<WaypointDriver>(self)->PickTarget();
}
void WaypointDriver_SteerToTarget(WaypointDriver* self, const Method*)
{
    Ref<WaypointDriver>(self)->SteerToTarget();
}
void WaypointDriver_Advance(WaypointDriver* self, const Method*)
{
    Ref<WaypointDriver>(self)->Advance();
}
// Bearing is static, so its wrapper takes no self and is registered with VANTOR_STATIC_METHOD.
float WaypointDriver_Bearing(ke::Transform* reference, ke::GameObject* target, const Method*)
{
    return WaypointDriver::Bearing(reference, target);
}
} // namespace

VANTOR_CLASS_BEGIN(WaypointCourse, "", "WaypointCourse", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(markers, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &WaypointCourse_ctor)
VANTOR_METHOD("Awake", &WaypointCourse_Awake)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(WaypointDriver, "", "WaypointDriver", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(currentMarker, vantor::kFieldPublic)
VANTOR_FIELD(steer, vantor::kFieldPublic)
VANTOR_FIELD(distance, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(course, vantor::kFieldPublic)
VANTOR_FIELD(leftRef, vantor::kFieldPublic)
VANTOR_FIELD(rightRef, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &WaypointDriver_ctor)
VANTOR_METHOD("Start", &WaypointDriver_Start)
VANTOR_METHOD("Update", &WaypointDriver_Update)
VANTOR_METHOD("PickTarget", &WaypointDriver_PickTarget)
VANTOR_METHOD("SteerToTarget", &WaypointDriver_SteerToTarget)
VANTOR_METHOD("Advance", &WaypointDriver_Advance)
VANTOR_STATIC_METHOD("Bearing", &WaypointDriver_Bearing)
VANTOR_CLASS_END()
} // namespace game
