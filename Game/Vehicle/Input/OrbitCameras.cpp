/*
 * Turns touches and mouse drags into camera orbits and object panning, one step per frame. Both
 * orbit cameras add pointer movement to a yaw and a pitch speed, damp those speeds, add them to
 * the angles read back from the transform, limit the pitch and then derive the position from the
 * new rotation, so the transform itself holds the orbit angles between frames. The pan works in
 * world points and keeps its last move as velocity after release. Gates decide through a delegate
 * whether a screen point counts. The functions and tables at the end expose these members to the
 * runtime by name.
 */
#include "Game/Vehicle/Input/OrbitCameras.h"

#include <cmath>

#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
// The pitch limits as the orbit cameras apply them: at or below the minimum it becomes the minimum, at or
// above the maximum the maximum (an angle the engine reports as 359 lands on the maximum).
float LimitPitch(float pitch, float minPitch, float maxPitch)
{
    // The limit is applied before the angle is written, so with a minimum of 0.1 no negative pitch
    // reaches the transform to be read back near 360. A pitch of 5 with a step of -8 gives -3 and
    // becomes 0.1.
    if (pitch <= minPitch)
        pitch = minPitch;
    if (pitch >= maxPitch)
        pitch = maxPitch;
    return pitch;
}

// Position = pivot - forward × distance + up × height, with the rotation (pitch, yaw, 0).
void PlaceOnOrbit(ke::Transform* transform, Vector3 pivot, float pitch, float yaw, float distance,
                  float height)
{
    Ref<ke::Transform> own(transform);
    // The rotation must be set before the axes are read, since the position is built from the new
    // forward and up axes. Distance 8 and height 0.7 put the object 8 units back along its own
    // view axis and 0.7 along its own up axis.
    own->set_rotation(ke::Quaternion::FromEulerDegrees(pitch, yaw, 0.0f));
    Vector3 position = pivot;
    position = Vector3::Subtract(position, Vector3::MultiplyByScalar(own->GetForwardAxis(), distance));
    position = Vector3::Add(position, Vector3::MultiplyByScalar(own->GetUpAxis(), height));
    own->set_position(position);
}

// Serves twice: as the predicate the rectangle gate installs in its constructor and as the
// registered Contains method.
bool RectGate_Contains(RectInputGate* self, Vector3 point, const Method*)
{
    return Ref<RectInputGate>(self)->Contains(point);
}
} // namespace

ScreenPointPredicate* ScreenPointPredicate::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<ScreenPointPredicate>(target, method);
}

bool ScreenPointPredicate::Invoke(Vector3 point)
{
    return vantor::DelegateInvoke<bool>(this, point);
}

// Goes through the stored delegate rather than a virtual call, so a gate's behaviour depends on
// what its accepts field holds, not on its type.
bool InputGate::Accepts(InputGate* gate, Vector3 point)
{
    return Ref<ScreenPointPredicate>(Ref<InputGate>(gate)->accepts)->Invoke(point);
}

void RectInputGate::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Binding the delegate to this object lets callers that hold only an InputGate reach this
    // gate's rectangle. The rectangle is read at each call, so later changes to it take effect at
    // once.
    accepts = ScreenPointPredicate::New(this, vantor::MethodOf<&RectGate_Contains>());
}

void TouchOrbitCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    distance = 8.0f;
    fieldOfView = 25.0f;
    minPitch = 0.1f;
    maxPitch = 60.0f;
    minDistance = 1.0f;
    maxDistance = 20.0f;
    orbitEnabled = true;
    damping = 4.0f;
}

// Resets the view whichever value is passed: distance goes to the middle of its range (1 + 19 ×
// 0.5 = 10.5 with the defaults) and the rotation to pitch 8, yaw 180. The position follows only at
// the next ApplyOrbit, which Update does not reach while the orbit is disabled.
void TouchOrbitCamera::SetOrbitEnabled(bool value)
{
    orbitEnabled = value;
    distance = minDistance + (maxDistance - minDistance) * 0.5f;
    Ref<ke::Camera>(vantor::As<ke::Camera>(get_camera()))->set_fieldOfView(fieldOfView);
    Ref<ke::Transform>(GetTransform())->set_rotation(ke::Quaternion::FromEulerDegrees(8.0f, 180.0f, 0.0f));
}

void TouchOrbitCamera::Update()
{
    if (!orbitEnabled)
        return;
    const float dt = ke::Time::get_deltaTime();
    const int32_t count = ke::Input::get_touchCount();
    // With no touch, or with three or more, neither branch runs and the camera just coasts on its
    // damped speeds.
    if (count == 1)
    {
        const ke::Touch touch = ke::Input::GetTouch(0);
        const Vector3 position = TouchPoint(touch);
        // The landing point is the baseline for the first move; without it the first delta would
        // span the gap from the previous touch.
        if (touch.m_Phase == kTouchBegan)
            lastTouchPosition = position;
        if (touch.m_Phase == kTouchMoved)
        {
            drag = ke::Vector2{position.x - lastTouchPosition.x, position.y - lastTouchPosition.y};
            lastTouchPosition = position;
            // Moves add to the speed instead of setting it: 10 pixels at a frame time of 0.02 s
            // add 0.4. Pitch takes the opposite sign, so a drag towards larger y lowers it.
            yawSpeed += drag.x * dt * 2.0f;
            pitchSpeed -= drag.y * dt * 2.0f;
        }
    }
    else if (count == 2)
    {
        const ke::Touch a = ke::Input::GetTouch(0);
        const ke::Touch b = ke::Input::GetTouch(1);
        const float d = Vector3::Distance(TouchPoint(a), TouchPoint(b));
        // Either finger landing restarts the measurement, so the first pinch move compares with
        // the spacing of this pair.
        if (a.m_Phase == kTouchBegan || b.m_Phase == kTouchBegan)
            lastPinchDistance = d;
        if (a.m_Phase == kTouchMoved || b.m_Phase == kTouchMoved)
        {
            // The magnitude is taken here and the direction chosen below: fingers closing by 100
            // pixels at 0.02 s move the camera 2 units away, fingers spreading bring it nearer.
            // Each direction can pass only one limit, so only that one is checked.
            const float change = std::fabs(lastPinchDistance - d) * dt;
            if (d < lastPinchDistance)
            {
                distance += change;
                if (distance >= maxDistance)
                    distance = maxDistance;
            }
            else
            {
                distance -= change;
                if (distance <= minDistance)
                    distance = minDistance;
            }
            lastPinchDistance = d;
        }
        // When one finger lifts, the other may go on as a single touch without a new began phase.
        // Its position therefore becomes the drag baseline, and the speeds are cleared so the
        // pinch does not end in a spin.
        if (a.m_Phase == kTouchEnded || a.m_Phase == kTouchCanceled)
        {
            yawSpeed = 0.0f;
            pitchSpeed = 0.0f;
            lastTouchPosition = TouchPoint(b);
        }
        if (b.m_Phase == kTouchEnded || b.m_Phase == kTouchCanceled)
        {
            yawSpeed = 0.0f;
            pitchSpeed = 0.0f;
            lastTouchPosition = TouchPoint(a);
        }
    }
    // Runs every enabled frame, with or without touches, so inertia and a changed distance both
    // show.
    ApplyOrbit();
}

void TouchOrbitCamera::ApplyOrbit()
{
    const float dt = ke::Time::get_deltaTime();
    // Each frame keeps 1 - dt × damping of the speed: at 0.02 s and damping 4 that is 0.92, so 0.4
    // becomes 0.368. The speed keeps its sign only while dt × damping stays below 1.
    yawSpeed -= yawSpeed * dt * damping;
    pitchSpeed -= pitchSpeed * dt * damping;
    Ref<ke::Transform> own(GetTransform());
    // The angles come from the transform, so a rotation set elsewhere, as in SetOrbitEnabled, is
    // where the orbit continues. Any roll is dropped, because the new rotation is built with roll
    // 0.
    const Vector3 e = own->GetEulerAngles();
    pitchStep = pitchSpeed;
    yawStep = yawSpeed;
    const float pitch = LimitPitch(e.x + pitchStep, minPitch, maxPitch);
    PlaceOnOrbit(own.Get(), pivot, pitch, e.y + yawStep, distance, height);
}

void MouseOrbitCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    distance = 8.0f;
    height = 0.7f;
    damping = 4.0f;
    minPitch = 0.1f;
    maxPitch = 60.0f;
}

// Keeps the current rotation and moves only the position, with no pitch limit applied. It is also
// registered as Start, so the object sits on its orbit before any drag.
void MouseOrbitCamera::PlaceAtPivot()
{
    Ref<ke::Transform> own(GetTransform());
    Vector3 position = Vector3::Subtract(pivot, Vector3::MultiplyByScalar(own->GetForwardAxis(), distance));
    position = Vector3::Add(position, Vector3::MultiplyByScalar(own->GetUpAxis(), height));
    own->set_position(position);
}

void MouseOrbitCamera::Update()
{
    const float dt = ke::Time::get_deltaTime();
    const Vector3 p = ke::Input::get_mousePosition();
    // The null test comes first because Accepts needs a gate; with none assigned, the whole screen
    // is accepted. A refusal blocks only new drag input, while damping and placement below still
    // run.
    const bool blocked = gate.Get() != nullptr && !InputGate::Accepts(gate.Get(), p);
    if (!blocked)
    {
        if (ke::Input::GetMouseButtonDown(0))
            lastMousePosition = ke::Input::get_mousePosition();
        if (ke::Input::GetMouseButton(0))
        {
            const Vector3 mouse = ke::Input::get_mousePosition();
            drag = ke::Vector2{mouse.x - lastMousePosition.x, mouse.y - lastMousePosition.y};
            lastMousePosition = mouse;
            yawSpeed += drag.x * dt * 2.0f;
            pitchSpeed -= drag.y * dt * 2.0f;
        }
    }
    // Updated even when the gate refuses the point, so a held drag that comes back into the gate
    // continues from the previous frame's position instead of jumping.
    lastMousePosition = p;
    yawSpeed -= yawSpeed * dt * damping;
    pitchSpeed -= pitchSpeed * dt * damping;
    // Unlike the touch camera, the step is scaled by frame time: the factor dt × 40 is 1 at 0.025
    // s and 0.8 at 0.02 s, where a damped speed of 0.368 turns the camera by about 0.294 degrees.
    pitchStep = pitchSpeed * dt * 40.0f;
    yawStep = yawSpeed * dt * 40.0f;
    Ref<ke::Transform> own(GetTransform());
    const Vector3 e = own->GetEulerAngles();
    const float pitch = LimitPitch(e.x + pitchStep, minPitch, maxPitch);
    PlaceOnOrbit(own.Get(), pivot, pitch, e.y + yawStep, distance, height);
}

void DragPan::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    panEnabled = true;
    settled = true;
    damping = 4.0f;
}

void DragPan::Update()
{
    const Vector3 p = ke::Input::get_mousePosition();
    // Reads the mouse and the camera afresh at each call, and needs panCamera only when a press or
    // a hold asks for a point.
    const auto worldPoint = [this] { return panCamera->ScreenToWorldPoint(ke::Input::get_mousePosition()); };
    Ref<ke::Transform> own(GetTransform());
    // The gate is asked last, so it is needed only while the button is pressed or held and panning
    // is enabled.
    if (ke::Input::GetMouseButtonDown(0) && panEnabled && InputGate::Accepts(gate.Get(), p))
    {
        lastWorldPosition = worldPoint();
        settled = true;
    }
    const bool held = ke::Input::GetMouseButton(0);
    // While the pointer is held outside the gate the baseline follows it, so re-entry causes no
    // jump. The frame then takes the released path below, with rubber band and inertia.
    if (held && panEnabled && !InputGate::Accepts(gate.Get(), p))
        lastWorldPosition = worldPoint();
    if (held && panEnabled && InputGate::Accepts(gate.Get(), p))
    {
        const Vector3 world = worldPoint();
        deltaX = world.x - lastWorldPosition.x;
        deltaY = world.y - lastWorldPosition.y;
        velocity = ke::Vector2{deltaX, deltaY};
        lastWorldPosition = world;
        // The test is on one frame's move, not on the sum since the press: 0.15 in a frame clears
        // settled, while a steady 0.05 per frame leaves it true.
        if (std::fabs(deltaX) > kTapDistance || std::fabs(deltaY) > kTapDistance)
            settled = false;
        Vector3 position = own->get_position();
        // Resistance past an edge: the axis that is already outside moves at half the pointer's
        // pace, so a move of 0.4 becomes 0.2. The position before this move decides.
        if (position.x < minBounds.x || position.x > maxBounds.x)
            velocity.x *= 0.5f;
        if (position.y < minBounds.y || position.y > maxBounds.y)
            velocity.y *= 0.5f;
        own->set_position(Vector3{position.x + velocity.x, position.y + velocity.y, position.z});
        // Leaves before the pull-back and damping, so neither works against the hand. The velocity
        // of this last move stays stored and becomes the inertia on release.
        return;
    }
    // Released: the rubber band pulls back towards the corner passed, one pull per edge in this order.
    Vector3 position = own->get_position();
    // Moves the whole vector a fifth of the way to the corner, y and z included: x at -1 with a
    // minimum of 0 becomes -0.8. Later edge tests see the position already pulled.
    const auto pull = [&position](Vector3 corner)
    {
        position =
            Vector3::Add(position, Vector3::MultiplyByScalar(Vector3::Subtract(corner, position), kPullBack));
    };
    if (position.x < minBounds.x)
        pull(minBounds);
    if (position.x > maxBounds.x)
        pull(maxBounds);
    if (position.y < minBounds.y)
        pull(minBounds);
    if (position.y > maxBounds.y)
        pull(maxBounds);
    const float dt = ke::Time::get_deltaTime();
    velocity.x -= velocity.x * dt * damping;
    velocity.y -= velocity.y * dt * damping;
    // Damping alone only multiplies the velocity and would leave a tiny drift for a long time.
    // Cutting it to exactly zero is what lets the equality test below report the object as
    // settled.
    if (std::fabs(velocity.x) <= kSettleSpeed)
        velocity.x = 0.0f;
    if (std::fabs(velocity.y) <= kSettleSpeed)
        velocity.y = 0.0f;
    if (velocity.x == 0.0f && velocity.y == 0.0f)
        settled = true;
    // The velocity is a distance per frame and is added without frame time; z comes from the
    // pulled position.
    own->set_position(Vector3{position.x + velocity.x, position.y + velocity.y, position.z});
}

namespace
{
// Adapters from here on give each member the plain function form the tables register, with the
// object first and the method record last. This one receives the method as an untyped pointer and
// casts it back for the delegate.
void ScreenPointPredicate_ctor(ScreenPointPredicate* self, vantor::Object* target, void* method,
                               const Method*)
{
    vantor::DelegateInitialize(Ref<ScreenPointPredicate>(self).ptr, target,
                               static_cast<const Method*>(method));
}
bool ScreenPointPredicate_Invoke(ScreenPointPredicate* self, Vector3 point, const Method*)
{
    return Ref<ScreenPointPredicate>(self)->Invoke(point);
}
// Leaves accepts unassigned, so a plain gate needs a predicate set from outside before it is
// asked, unlike the rectangle gate.
void InputGate_ctor(InputGate* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<InputGate>(self).Get());
}
void RectInputGate_ctor(RectInputGate* self, const Method*)
{
    Ref<RectInputGate>(self)->Construct();
}
void TouchOrbitCamera_ctor(TouchOrbitCamera* self, const Method*)
{
    Ref<TouchOrbitCamera>(self)->Construct();
}
bool TouchOrbitCamera_IsOrbitEnabled(TouchOrbitCamera* self, const Method*)
{
    return Ref<TouchOrbitCamera>(self)->IsOrbitEnabled();
}
void TouchOrbitCamera_SetOrbitEnabled(TouchOrbitCamera* self, bool value, const Method*)
{
    Ref<TouchOrbitCamera>(self)->SetOrbitEnabled(value);
}
void TouchOrbitCamera_Update(TouchOrbitCamera* self, const Method*)
{
    Ref<TouchOrbitCamera>(self)->Update();
}
void TouchOrbitCamera_ApplyOrbit(TouchOrbitCamera* self, const Method*)
{
    Ref<TouchOrbitCamera>(self)->ApplyOrbit();
}
void MouseOrbitCamera_ctor(MouseOrbitCamera* self, const Method*)
{
    Ref<MouseOrbitCamera>(self)->Construct();
}
void MouseOrbitCamera_PlaceAtPivot(MouseOrbitCamera* self, const Method*)
{
    Ref<MouseOrbitCamera>(self)->PlaceAtPivot();
}
void MouseOrbitCamera_Update(MouseOrbitCamera* self, const Method*)
{
    Ref<MouseOrbitCamera>(self)->Update();
}
void DragPan_ctor(DragPan* self, const Method*)
{
    Ref<DragPan>(self)->Construct();
}
void DragPan_Update(DragPan* self, const Method*)
{
    Ref<DragPan>(self)->Update();
}
} // namespace

// The tables tie each name to a field or adapter, so renaming a member means keeping its entry in
// step. RectInputGate names InputGate as its parent and lists only its own rectangle, as accepts
// is registered there.
VANTOR_CLASS_BEGIN(ScreenPointPredicate, "", "ScreenPointPredicate", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &ScreenPointPredicate_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &ScreenPointPredicate_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(InputGate, "", "InputGate", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(accepts, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &InputGate_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RectInputGate, "", "RectInputGate", InputGate, vantor::kTypePublic)
VANTOR_FIELD(screenRect, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RectInputGate_ctor)
VANTOR_METHOD("Contains", &RectGate_Contains)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchOrbitCamera, "", "TouchOrbitCamera", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(distance, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(pivot, vantor::kFieldPublic)
VANTOR_FIELD(fieldOfView, vantor::kFieldPublic)
VANTOR_FIELD(minPitch, vantor::kFieldPublic)
VANTOR_FIELD(maxPitch, vantor::kFieldPublic)
VANTOR_FIELD(minDistance, vantor::kFieldPublic)
VANTOR_FIELD(maxDistance, vantor::kFieldPublic)
VANTOR_FIELD(lastTouchPosition, vantor::kFieldPublic)
VANTOR_FIELD(orbitEnabled, vantor::kFieldPublic)
VANTOR_FIELD(drag, vantor::kFieldPublic)
VANTOR_FIELD(yawSpeed, vantor::kFieldPublic)
VANTOR_FIELD(pitchSpeed, vantor::kFieldPublic)
VANTOR_FIELD(damping, vantor::kFieldPublic)
VANTOR_FIELD(yawStep, vantor::kFieldPublic)
VANTOR_FIELD(pitchStep, vantor::kFieldPublic)
VANTOR_FIELD(lastPinchDistance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TouchOrbitCamera_ctor)
VANTOR_METHOD("IsOrbitEnabled", &TouchOrbitCamera_IsOrbitEnabled)
VANTOR_METHOD("SetOrbitEnabled", &TouchOrbitCamera_SetOrbitEnabled)
VANTOR_METHOD("Update", &TouchOrbitCamera_Update)
VANTOR_METHOD("ApplyOrbit", &TouchOrbitCamera_ApplyOrbit)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MouseOrbitCamera, "", "MouseOrbitCamera", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(pivot, vantor::kFieldPublic)
VANTOR_FIELD(gate, vantor::kFieldPublic)
VANTOR_FIELD(distance, vantor::kFieldPublic)
VANTOR_FIELD(lastMousePosition, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(drag, vantor::kFieldPublic)
VANTOR_FIELD(yawSpeed, vantor::kFieldPublic)
VANTOR_FIELD(pitchSpeed, vantor::kFieldPublic)
VANTOR_FIELD(damping, vantor::kFieldPublic)
VANTOR_FIELD(yawStep, vantor::kFieldPublic)
VANTOR_FIELD(pitchStep, vantor::kFieldPublic)
VANTOR_FIELD(minPitch, vantor::kFieldPublic)
VANTOR_FIELD(maxPitch, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &MouseOrbitCamera_ctor)
// Placed once when it starts.
VANTOR_METHOD("Start", &MouseOrbitCamera_PlaceAtPivot)
VANTOR_METHOD("PlaceAtPivot", &MouseOrbitCamera_PlaceAtPivot)
VANTOR_METHOD("Update", &MouseOrbitCamera_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DragPan, "", "DragPan", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(panCamera, vantor::kFieldPublic)
VANTOR_FIELD(gate, vantor::kFieldPublic)
VANTOR_FIELD(panEnabled, vantor::kFieldPublic)
VANTOR_FIELD(minBounds, vantor::kFieldPublic)
VANTOR_FIELD(maxBounds, vantor::kFieldPublic)
VANTOR_FIELD(settled, vantor::kFieldPublic)
VANTOR_FIELD(lastWorldPosition, vantor::kFieldPublic)
VANTOR_FIELD(deltaX, vantor::kFieldPublic)
VANTOR_FIELD(deltaY, vantor::kFieldPublic)
VANTOR_FIELD(velocity, vantor::kFieldPublic)
VANTOR_FIELD(damping, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &DragPan_ctor)
VANTOR_METHOD("Update", &DragPan_Update)
VANTOR_CLASS_END()
} // namespace game
